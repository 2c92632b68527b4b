#pragma once
// The habit hub's lists over the habit tracker: today's habits (those due today, with
// their completion) and the streak lines of the active habits, and the hub's progress
// line. The models follow every change the tracker announces.
#include "Tessaly/Life/HabitRecords.h"

#include <QAbstractListModel>

class HabitTracker;

// The habits due today, in the tracker's order.
class TodayHabitsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, GoalRole, CompletedRole, IconRole, ColorNameRole };
    explicit TodayHabitsModel(HabitTracker& tracker, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const Habit& habit(int row) const { return m_rows.at(row); }

private:
    void reload();
    HabitTracker& m_tracker;
    QList<Habit> m_rows;
};

// One streak line per active habit, in the tracker's order.
class HabitStreaksModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, IconRole, ColorNameRole, StreakRole, StreakTextRole, RateTextRole };
    explicit HabitStreaksModel(HabitTracker& tracker, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        Habit habit;
        int streak = 0;
        double rate = 0;
    };
    void reload();
    HabitTracker& m_tracker;
    QList<Row> m_rows;
};

namespace HabitHub {
// "2/5 habits": today's completed habits over the habits due today.
QString progressLine(const HabitTracker& tracker);
// A fraction as a whole percent in the user's locale ("40%").
QString percentText(double fraction);
}  // namespace HabitHub
