#pragma once
// The monthly budget planner: income and method, this month's spending and safe amount per
// day, bucket progress, warnings, the plan's lines per bucket, unmatched spending and the
// savings goals. Every edit replaces the whole plan in the plan store and goes onto the
// window's undo stack; every figure is computed again at each change.
#include "Tessaly/Organizer/BudgetPlannerEngine.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class BudgetLinesModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QVBoxLayout;
class SavingsGoalsModel;

class BudgetPlannerView : public QWidget {
    Q_OBJECT
public:
    // What the screen reads besides the plan; empty functions read the shared expense and
    // life-admin stores and the system clock.
    struct Sources {
        std::function<QList<BudgetPlannerEngine::Spend>(const QDateTime& now)> spending;
        std::function<double(const QDateTime& now)> billsDue;
        std::function<QDateTime()> clock;
        // Announces a change of what `spending` reads.
        QObject* spendingStore = nullptr;
    };

    explicit BudgetPlannerView(QWidget* parent = nullptr);  // the shared stores
    BudgetPlannerView(BudgetPlanStore& store, Sources sources, QWidget* parent = nullptr);

    // Replaces the plan and records the change for undo.
    void apply(const MonthlyBudget& plan, const QString& text);

public Q_SLOTS:
    void refresh();

public:
    BudgetLinesModel* linesModel(BudgetBucket bucket) const;
    SavingsGoalsModel* goalsModel() const { return m_goals; }

private:
    QDateTime now() const;
    void commitIncome();
    QWidget* bucketSection(BudgetBucket bucket);

    QPointer<BudgetPlanStore> m_store;
    Sources m_sources;
    QLineEdit* m_income;
    QComboBox* m_method;
    QLabel* m_methodFooter;
    QWidget* m_thisMonth;
    QLabel* m_spent;
    QLabel* m_safeName;
    QLabel* m_safe;
    QWidget* m_notAssignedRow;
    QLabel* m_notAssigned;
    QList<QLabel*> m_bucketAmounts;
    QList<QProgressBar*> m_bucketBars;
    QWidget* m_warnings;
    QVBoxLayout* m_warningRows;
    QList<BudgetLinesModel*> m_lines;
    QList<QTableView*> m_lineTables;
    QWidget* m_unmatched;
    QLabel* m_unmatchedAmount;
    SavingsGoalsModel* m_goals;
    QTableView* m_goalTable;
};
