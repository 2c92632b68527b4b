/*
 * Holds the expense list in memory, writes it back after additions and deletions, and caches the
 * current month's sum. A change takes one of two routes through change(): with no read running it
 * is applied and saved at once, otherwise m_load takes it over and the completion callback in
 * loadExpenses() saves. Construction starts the first read and registers a reloader, so the stored
 * list can be read again later.
 */
#include "Tessaly/Secretary/ExpenseTracker.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/SecretaryStorage.h"

#include <QPointer>
#include <algorithm>

using ts::Calendar;

ExpenseTracker& ExpenseTracker::shared() {
    static ExpenseTracker* tracker = new ExpenseTracker(SecureStore::shared(), {}, nullptr, true);
    return *tracker;
}

ExpenseTracker::ExpenseTracker(SecureStore& store, Clock clock, QObject* parent, bool inBackground)
    : QObject(parent), m_store(store), m_clock(std::move(clock)), m_inBackground(inBackground) {
    loadExpenses();
    // The store may outlive the tracker; the guarded pointer turns a late reload into no action.
    m_store.registerReloader([self = QPointer<ExpenseTracker>(this)] {
        if (self) self->loadExpenses();
    });
}

ExpenseTracker::~ExpenseTracker() = default;

QDateTime ExpenseTracker::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void ExpenseTracker::setExpenses(QList<Expense> expenses) {
    m_expenses = std::move(expenses);
    Q_EMIT expensesChanged();
    Q_EMIT changed();
}

void ExpenseTracker::setBudgets(QList<Budget> budgets) {
    m_budgets = std::move(budgets);
    Q_EMIT budgetsChanged();
    Q_EMIT changed();
}

bool ExpenseTracker::addExpense(const Expense& expense) {
    if (!secretary::acceptsRecord(expense, QStringLiteral("an expense"))) return false;
    // The expense is captured by copy because the change may run after this call has returned,
    // once a pending read is back.
    change([this, expense] { m_expenses.append(expense); });
    Q_EMIT expensesChanged();
    Q_EMIT changed();
    return true;
}

void ExpenseTracker::deleteExpense(const QUuid& id) {
    const auto matches = [id](const Expense& e) { return e.id == id; };
    // Checked before the removal, since afterwards the list cannot tell whether anything matched.
    const bool listed = std::any_of(m_expenses.cbegin(), m_expenses.cend(), matches);
    change([this, matches] { m_expenses.removeIf(matches); });
    if (listed) {
        Q_EMIT expensesChanged();
        Q_EMIT changed();
    }
}

void ExpenseTracker::change(const std::function<void()>& apply) {
    if (m_load.keep(apply)) return;
    apply();
    clearTotalThisMonth();
    saveExpenses();
}

double ExpenseTracker::totalThisMonth() {
    const ts::DateComponents today = Calendar::components(now());
    const QDate month(today.year, today.month, 1);
    if (m_totalThisMonth && m_totalMonth == month) return *m_totalThisMonth;
    const QDateTime start = Calendar::dateAt(month, 0, 0);
    // The range is half open: in December it runs from 1 December 00:00 up to, but not including,
    // 1 January 00:00 of the next year.
    const QDateTime end = Calendar::dateAt(month.addMonths(1), 0, 0);
    double total = 0.0;
    for (const Expense& e : m_expenses)
        if (e.date >= start && e.date < end) total += e.amount;
    m_totalThisMonth = total;
    m_totalMonth = month;
    return total;
}

void ExpenseTracker::saveExpenses() {
    // Saving during a read would overwrite the stored list with one that lacks the records still
    // being fetched.
    if (!m_load.isLoading()) secretary::saveRecords(m_expenses, expensesKey, m_store);
}

void ExpenseTracker::loadExpenses() {
    SecureStore* store = &m_store;
    // This may run on a worker thread, so it captures the store alone and does not touch the
    // tracker.
    auto read = [store] { return loadStoredValue<QList<Expense>>(expensesKey, *store); };
    m_load.read(
        this, m_inBackground, read,
        [](ExpenseTracker& self, std::optional<QList<Expense>> stored) { self.publish(std::move(stored)); },
        [](ExpenseTracker& self, bool changedMeanwhile) {
            if (!changedMeanwhile) return;
            // The changes made while it was out are applied over it now.
            self.clearTotalThisMonth();
            self.saveExpenses();
            Q_EMIT self.expensesChanged();
            Q_EMIT self.changed();
        });
}

// Without a stored value the list stays as it is and no signal is sent.
void ExpenseTracker::publish(std::optional<QList<Expense>> stored) {
    clearTotalThisMonth();
    if (stored) {
        m_expenses = std::move(*stored);
        Q_EMIT expensesChanged();
        Q_EMIT changed();
    }
}

#include "moc_ExpenseTracker.cpp"
