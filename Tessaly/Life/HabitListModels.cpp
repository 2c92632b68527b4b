/*
 * Offers the tracker's habits to views as two flat list models, plus the hub's texts. Each model
 * holds a snapshot of its rows and rebuilds it whole on either tracker signal. If the ids and
 * their order are unchanged it reports changed data, otherwise it resets, so ticking off a habit
 * does not disturb the view. Completion is asked of the tracker when a row is read, while streaks
 * and rates are computed during the rebuild and stored in the rows.
 */
#include "Tessaly/Life/HabitListModels.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Life/HabitTracker.h"

namespace {

// Order counts: the same ids in another sequence are not the same rows, since views address rows
// by position. The two getters let lists of different types be compared.
template <typename A, typename B>
bool sameIds(const QList<A>& a, const QList<B>& b, auto idA, auto idB) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (idA(a[i]) != idB(b[i])) return false;
    return true;
}

}  // namespace

// ---- today's habits ---------------------------------------------------------------------

TodayHabitsModel::TodayHabitsModel(HabitTracker& tracker, QObject* parent)
    : QAbstractListModel(parent), m_tracker(tracker) {
    // Filled without any signal, as no view can be attached during construction.
    m_rows = tracker.habitsDueToday();
    connect(&tracker, &HabitTracker::habitsChanged, this, &TodayHabitsModel::reload);
    connect(&tracker, &HabitTracker::completionsChanged, this, &TodayHabitsModel::reload);
}

void TodayHabitsModel::reload() {
    QList<Habit> next = m_tracker.habitsDueToday();
    const auto id = [](const Habit& h) { return h.id; };
    if (!sameIds(next, m_rows, id, id)) {
        // The rows may only be swapped between the begin and end calls, so that views drop their
        // old indexes first.
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    // Same rows: only their texts or completion changed, and the selection stays.
    m_rows = std::move(next);
    // An empty list has no last row to name, so nothing is announced. Without a role list, views
    // take all roles as changed.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// A valid parent is a row, and rows have no children in a flat list.
int TodayHabitsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant TodayHabitsModel::data(const QModelIndex& index, int role) const {
    // Refuses invalid, foreign and out-of-range indexes, which keeps the row access below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Habit& h = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return h.name;
    case Qt::AccessibleTextRole:
        return QString(h.name +
                       (m_tracker.isCompleted(h.id, m_tracker.now()) ? QStringLiteral(", done today") : QString()));
    case IdRole: return h.id;
    case GoalRole: return h.goalDescription;
    case CompletedRole: return m_tracker.isCompleted(h.id, m_tracker.now());
    case IconRole: return h.icon;
    case ColorNameRole: return h.color();
    default: return {};
    }
}

QHash<int, QByteArray> TodayHabitsModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "habitId"},
                  {GoalRole, "goal"},
                  {CompletedRole, "completed"},
                  {IconRole, "icon"},
                  {ColorNameRole, "colorName"}});
    return names;
}

// ---- streak lines -------------------------------------------------------------------------

HabitStreaksModel::HabitStreaksModel(HabitTracker& tracker, QObject* parent)
    : QAbstractListModel(parent), m_tracker(tracker) {
    // Shares the rebuild path, which here starts from no rows.
    reload();
    connect(&tracker, &HabitTracker::habitsChanged, this, &HabitStreaksModel::reload);
    connect(&tracker, &HabitTracker::completionsChanged, this, &HabitStreaksModel::reload);
}

void HabitStreaksModel::reload() {
    QList<Row> next;
    // The 30 days must match the wording of the accessible text in data().
    for (const Habit& h : m_tracker.activeHabits())
        next.append({h, m_tracker.currentStreak(h.id), m_tracker.completionRate(h, 30)});
    const auto id = [](const Row& r) { return r.habit.id; };
    if (!sameIds(next, m_rows, id, id)) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    // Stored even when the ids match, because a completion changes the streak and rate of a row
    // that stays in place.
    m_rows = std::move(next);
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

int HabitStreaksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant HabitStreaksModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return r.habit.name;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, streak %2 days, %3 over 30 days")
            .arg(r.habit.name)
            .arg(r.streak)
            .arg(HabitHub::percentText(r.rate));
    case IdRole: return r.habit.id;
    case IconRole: return r.habit.icon;
    case ColorNameRole: return r.habit.color();
    case StreakRole: return r.streak;
    // A compact form for display, such as "7d"; StreakRole gives the bare number.
    case StreakTextRole: return QString(QString::number(r.streak) + u'd');
    case RateTextRole: return HabitHub::percentText(r.rate);
    default: return {};
    }
}

QHash<int, QByteArray> HabitStreaksModel::roleNames() const {
    // Starts from the base names so that the standard roles, such as display, stay reachable by
    // name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "habitId"},
                  {IconRole, "icon"},
                  {ColorNameRole, "colorName"},
                  {StreakRole, "streak"},
                  {StreakTextRole, "streakText"},
                  {RateTextRole, "rateText"}});
    return names;
}

namespace HabitHub {

QString progressLine(const HabitTracker& tracker) {
    const QList<Habit> due = tracker.habitsDueToday();
    // Read once, so all habits are measured against the same moment.
    const QDateTime now = tracker.now();
    const auto done =
        std::count_if(due.begin(), due.end(), [&](const Habit& h) { return tracker.isCompleted(h.id, now); });
    // Without this case the line would read "0/0 habits"; the text tells having no active habits
    // from having a free day.
    if (due.isEmpty())
        return tracker.activeHabits().isEmpty() ? QStringLiteral("No habits yet")
                                                : QStringLiteral("No habits due today");
    return QStringLiteral("%1/%2 habits").arg(done).arg(due.size());
}

QString percentText(double fraction) { return ts::design::formatPercent(fraction); }

}  // namespace HabitHub

#include "moc_HabitListModels.cpp"
