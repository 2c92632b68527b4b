#pragma once
// The one store of the user's expenses, kept in the protected store under
// "secretary_expenses", with the total spent in the current calendar month.
//
// Changes go through addExpense() and deleteExpense(), which save the list and clear the
// month's total; the application's tracker reads the list on the worker pool.
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QObject>
#include <functional>
#include <optional>

class SecureStore;

class ExpenseTracker : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static ExpenseTracker& shared();
    // `inBackground` reads the list on the worker pool (the application's tracker), else
    // at once.
    explicit ExpenseTracker(SecureStore& store, Clock clock = {}, QObject* parent = nullptr, bool inBackground = false);
    ~ExpenseTracker() override;

    inline static const QString expensesKey = QStringLiteral("secretary_expenses");

    const QList<Expense>& expenses() const { return m_expenses; }
    void setExpenses(QList<Expense> expenses);
    // Nothing fills the budgets yet; the list is published for the screens.
    const QList<Budget>& budgets() const { return m_budgets; }
    void setBudgets(QList<Budget> budgets);

    // Appends, saves and clears the month total. An expense whose amount is not a finite
    // number is refused (false) and an error is logged.
    bool addExpense(const Expense& expense);
    // Removes every expense with the id, saves (even when nothing matched), clears the total.
    void deleteExpense(const QUuid& id);
    // A background read is out: the list is what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }

    // The sum of this calendar month's amounts, cached until the list changes or the
    // month does.
    double totalThisMonth();
    void clearTotalThisMonth() { m_totalThisMonth.reset(); }

    // Nothing is written while a background read is out: what changed is written once it
    // is back.
    void saveExpenses();
    QDateTime now() const;
    // Reads the stored list; undecodable bytes are kept aside under the key followed by
    // ".unreadable" and leave the list as it was.
    void loadExpenses();

Q_SIGNALS:
    void expensesChanged();
    void budgetsChanged();
    void changed();

private:
    // Applies a change and writes the list; while a read is out, the change waits for it
    // and is applied over what it brings.
    void change(const std::function<void()>& apply);
    void publish(std::optional<QList<Expense>> stored);

    SecureStore& m_store;
    Clock m_clock;
    bool m_inBackground = false;
    BackgroundLoad m_load;
    QList<Expense> m_expenses;
    QList<Budget> m_budgets;
    std::optional<double> m_totalThisMonth;
    QDate m_totalMonth;  // the first day of the month the total belongs to
};
