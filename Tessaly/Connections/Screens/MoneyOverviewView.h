#pragma once
// "Finance": the money summary (spending against last month, payments due in 30 days,
// subscriptions per month, the month's budget, reimbursable expenses, spending by
// category), links to the money screens, and two extra segments: "Flex & Leaks" (the
// flex calculator and the subscription radar) and "Progress" (the budget-efficiency
// chart). The segment is the integer preference "corvane.subtab", shared with the
// Planner's mode: a value other than 0, 1 and 2 selects no segment and shows the common
// content. Everything is recomputed whenever a store it reads changes.
#include "Tessaly/Connections/MoneyOverview.h"
#include "Tessaly/Connections/WorkspaceRecords.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

class ExpenseTracker;
class LifeAdminAgent;
class QStackedWidget;
class QVBoxLayout;
namespace ts {
class Preferences;
}

// Six bars of budget efficiency, bottom-aligned, each with its percentage and month.
class EfficiencyChart : public QWidget {
    Q_OBJECT
public:
    explicit EfficiencyChart(QList<money_overview::EfficiencyMonth> series, QWidget* parent = nullptr);
    const QList<money_overview::EfficiencyMonth>& series() const { return m_series; }
    QSize sizeHint() const override { return {360, 114}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<money_overview::EfficiencyMonth> m_series;
};

class MoneyOverviewView : public QWidget {
    Q_OBJECT
public:
    struct Stores {
        ExpenseTracker* expenses = nullptr;
        LifeAdminAgent* admin = nullptr;
        workspace::Readers readers;
        ts::Preferences* preferences = nullptr;
        std::function<QDateTime()> clock;
        // Opens a pushed screen; the view builds its own when empty.
        std::function<QWidget*()> makeExpenses;
        std::function<QWidget*()> makeBillsAndSubscriptions;
        std::function<QWidget*()> makeBudgetTracker;
    };
    inline static const QString modeKey = QStringLiteral("corvane.subtab");

    explicit MoneyOverviewView(QWidget* parent = nullptr);  // the application's stores
    explicit MoneyOverviewView(Stores stores, QWidget* parent = nullptr);

    // The stored segment as it stands (any integer; 0 when missing).
    int financeMode() const;
    void setFinanceMode(int mode);
    const MoneySummary& summary() const { return m_summary; }
    // Pushes the expense screen or the bills and subscriptions screen; back returns.
    void showExpenses();
    void showBillsAndSubscriptions();
    void showBudgetTracker();
    void showOverview();
    bool showsOverview() const;

    void refresh();

private:
    void push(QWidget* screen);
    Stores m_stores;
    MoneySummary m_summary;
    QStackedWidget* m_stack;
    QWidget* m_overview;
    QVBoxLayout* m_overviewColumn;
    QWidget* m_content = nullptr;
    QList<QPushButton*> m_modes;
};

// "tessaly://budget-tracker" shows the Finance section with the budget tracker pushed.
void registerBudgetTrackerLink(QWidget* root);
