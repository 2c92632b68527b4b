#include "Tessaly/Secretary/ExpenseTracker.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/SecretaryStorage.h"

#include <QPointer>

using ts::Calendar;

ExpenseTracker& ExpenseTracker::shared() {
    static ExpenseTracker* tracker = new ExpenseTracker(SecureStore::shared());
    return *tracker;
}

ExpenseTracker::ExpenseTracker(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    loadExpenses();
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
    m_expenses.append(expense);
    clearTotalThisMonth();
    Q_EMIT expensesChanged();
    Q_EMIT changed();
    saveExpenses();
    return true;
}

void ExpenseTracker::deleteExpense(const QUuid& id) {
    const bool removed = m_expenses.removeIf([&](const Expense& e) { return e.id == id; }) > 0;
    clearTotalThisMonth();
    if (removed) {
        Q_EMIT expensesChanged();
        Q_EMIT changed();
    }
    saveExpenses();
}

double ExpenseTracker::totalThisMonth() {
    const ts::DateComponents today = Calendar::components(now());
    const QDate month(today.year, today.month, 1);
    if (m_totalThisMonth && m_totalMonth == month) return *m_totalThisMonth;
    const QDateTime start = Calendar::dateAt(month, 0, 0);
    const QDateTime end = Calendar::dateAt(month.addMonths(1), 0, 0);
    double total = 0.0;
    for (const Expense& e : m_expenses)
        if (e.date >= start && e.date < end) total += e.amount;
    m_totalThisMonth = total;
    m_totalMonth = month;
    return total;
}

void ExpenseTracker::saveExpenses() { secretary::saveRecords(m_expenses, expensesKey, m_store); }

void ExpenseTracker::loadExpenses() {
    if (auto stored = loadStoredValue<QList<Expense>>(expensesKey, m_store)) {
        m_expenses = std::move(*stored);
        clearTotalThisMonth();
        Q_EMIT expensesChanged();
        Q_EMIT changed();
    }
    clearTotalThisMonth();
}

#include "moc_ExpenseTracker.cpp"
