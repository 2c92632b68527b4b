#pragma once
// The budget planner's two editable lists over the plan store: the lines of one bucket
// (name, this month's spending, planned amount) and the savings goals (progress, saved,
// the monthly saving they need). An edit builds the whole new plan and hands it to the
// apply function (the store's setter unless the screen records it for undo).
#include "Tessaly/Organizer/BudgetPlannerFigures.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

namespace budget_models {
// Applies a new plan, named for the undo menu.
using Apply = std::function<void(const MonthlyBudget& plan, const QString& text)>;
}  // namespace budget_models

class BudgetLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SpentColumn, PlanColumn, ColumnCount };
    enum Role { OverRole = Qt::UserRole + 1, IdRole };  // OverRole: spent above a plan above 0

    BudgetLinesModel(BudgetPlanStore& store, BudgetBucket bucket, budget_models::Apply apply,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A name, or a plan read in the locale's currency; a plan that does not read as a
    // finite number is refused (false) and the stored amount stays.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    BudgetBucket bucket() const { return m_bucket; }
    void setSpending(const QHash<QUuid, double>& byLine);
    void addLine();
    void deleteRows(const QList<int>& rows);

private:
    void reload();

    QPointer<BudgetPlanStore> m_store;
    BudgetBucket m_bucket;
    budget_models::Apply m_apply;
    QList<BudgetLine> m_lines;
    QHash<QUuid, double> m_spent;
};

class SavingsGoalsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ProgressColumn, SavedColumn, PlanColumn, ColumnCount };
    enum Role { FractionRole = Qt::UserRole + 1, StepRole, MaximumRole };

    using Clock = std::function<QDateTime()>;
    SavingsGoalsModel(BudgetPlanStore& store, budget_models::Apply apply, Clock clock = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The saved amount, kept within the stepper's range.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void addGoal();
    void deleteRows(const QList<int>& rows);
    // "Save <amount> a month to reach it by <date>."
    static QString planText(const SavingsGoal& goal, const QDateTime& now, const QString& locale = {});

private:
    void reload();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    QPointer<BudgetPlanStore> m_store;
    budget_models::Apply m_apply;
    Clock m_clock;
    QList<SavingsGoal> m_goals;
};
