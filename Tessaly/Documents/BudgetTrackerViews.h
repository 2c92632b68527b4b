#pragma once
// The user's monthly work budgets: plans with items, kept as one JSON array in the
// protected store under "tessaly_budget_plans"; their figures, the plain-text report of
// a plan, the list models the budget screens show, and the AI budget estimate.
#include "System/Foundation/Json.h"
#include "Tessaly/Documents/ExpenseCategory.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>

class LLMClient;
class SecureStore;

struct BudgetItem {
    QUuid id;
    QString name;
    ExpenseCategory category = ExpenseCategory::other;
    double plannedAmount = 0;
    double actualAmount = 0;
    std::optional<QString> notes;
    int month = 1;  // 1 to 12
    int year = 2000;

    bool isOverPlan() const { return actualAmount > plannedAmount; }
};
TS_JSON_FIELDS(BudgetItem, id, name, category, plannedAmount, actualAmount, notes, month, year)

struct BudgetPlan {
    QUuid id;
    QString name;
    int month = 1;  // 1 to 12
    int year = 2000;
    double totalBudget = 0;
    QList<BudgetItem> items;
    QDateTime dateCreated;

    // Sums over the items in stored order.
    double plannedTotal() const;
    double spent() const;
    bool isOverBudget() const { return spent() > totalBudget; }
    double unallocated() const { return totalBudget - plannedTotal(); }
    // "MMMM yyyy" of the plan's first day in the locale ("March 2025"); today's month
    // when the month and year make no date.
    QString monthLabel(const QLocale& locale = QLocale()) const;
};
TS_JSON_FIELDS(BudgetPlan, id, name, month, year, totalBudget, items, dateCreated)

namespace budget {
// The amount as money (Formatters::money) in the locale, the user's when empty:
// "$1,234.50", "-$40.00".
QString money(double amount, const QString& locale = {});
// A whole typed amount in the C form ("250", "250.75", "-20", "2e3"); nothing for text
// with spaces, signs of money, grouping, a decimal comma, or no finite number.
std::optional<double> readAmount(const QString& text);
// The bar's fill: value ÷ total within 0…1; 0 when the total is not above 0.
double fillFraction(double value, double total);
// Categories in ascending order of their labels: Entertainment first, Travel last.
QList<ExpenseCategory> categoriesByLabel();
}  // namespace budget

class BudgetManager : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    inline static const QString key = QStringLiteral("tessaly_budget_plans");

    // The application's store: it reads on a worker, so the window never waits on it.
    static BudgetManager& shared();
    // Reads now (or, with `onWorker`, on a worker) and again whenever the protected store
    // runs its reloaders (a restore, protected data readable again).
    explicit BudgetManager(SecureStore& store, bool onWorker = false, Clock clock = {}, QObject* parent = nullptr);

    const QList<BudgetPlan>& plans() const { return m_plans; }
    bool isLoading() const { return m_load.isLoading(); }
    QDateTime now() const;

    // Appends the plan and saves.
    void addPlan(const BudgetPlan& plan);
    // Removes every plan with the id and saves (the way back of a new plan).
    void removePlan(const QUuid& id);
    // In the first plan with the id; with none nothing changes and nothing is saved.
    void addItem(const QUuid& planId, const BudgetItem& item);
    // Replaces the first item with the item's id as a whole; no such item: no change.
    void updateItem(const QUuid& planId, const BudgetItem& item);
    // Removes every item with the id; saves once the plan is found, even with no match.
    void deleteItem(const QUuid& planId, const QUuid& itemId);

    // The first stored plan of this month and year (local time); nothing when none is.
    std::optional<BudgetPlan> currentMonthPlan() const;
    // The plan's plain-text report, stamped with now() in the locale's long date and short time.
    QString generateReport(const BudgetPlan& plan, const QLocale& locale = QLocale()) const;

    // Reads the stored list: bytes that do not decode are kept under
    // "tessaly_budget_plans.unreadable" and the list stays as it was.
    void load();
    void save();
    // For tests: replaces the list without saving.
    void setPlans(QList<BudgetPlan> plans);

Q_SIGNALS:
    // After every change of the list, also after a load.
    void changed();

private:
    void startLoading();
    void read(bool inBackground);
    void change(const std::function<void()>& apply);

    SecureStore& m_store;
    bool m_onWorker;
    Clock m_clock;
    QList<BudgetPlan> m_plans;
    BackgroundLoad m_load;
};

// The plans in stored order: name, month label, total and spent.
class BudgetPlanListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, MonthLabelRole, TotalRole, SpentRole, OverBudgetRole };
    explicit BudgetPlanListModel(BudgetManager& manager, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const BudgetPlan& plan(int row) const { return m_plans.at(row); }

private:
    BudgetManager& m_manager;
    QList<BudgetPlan> m_plans;
};

// Items of one plan (at most `limit` of them, in stored order): name, category,
// planned and actual amounts, over plan.
class BudgetItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, CategoryRole, PlannedRole, ActualRole, OverPlanRole };
    explicit BudgetItemListModel(qsizetype limit = -1, QObject* parent = nullptr);
    void setItems(const QList<BudgetItem>& items);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const BudgetItem& item(int row) const { return m_items.at(row); }

private:
    qsizetype m_limit;
    QList<BudgetItem> m_items;
};

// The AI estimate of a budget for a described project or month: one request at a time;
// the answer, or "Error: " and the engine's message, is kept as plain text.
class BudgetEstimator : public QObject {
    Q_OBJECT
public:
    explicit BudgetEstimator(LLMClient& llm, QObject* parent = nullptr);

    static QString prompt(const QString& description);
    static QString systemText();

    QString description;
    const QString& result() const { return m_result; }
    bool isGenerating() const { return m_generating; }
    // Nothing while a request runs or with an empty description (spaces count as text).
    QCoro::Task<void> estimate();

Q_SIGNALS:
    void changed();

private:
    LLMClient& m_llm;
    QString m_result;
    bool m_generating = false;
};
