#pragma once
// The Today segment's logic beside its screens: the daily check-in (phase, prefill, mood
// taps and saves into the journal and the wellness store), the suggested next actions and
// the coming-up items as list models over the state of today, the journal as a list
// model with its search filter, the weekly goal check-in, and the segment's texts.
#include "Tessaly/Life/LifeDaily.h"
#include "Tessaly/Life/LifeGoal.h"
#include "Tessaly/Life/WellnessRecords.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <functional>

class DailyRitualStore;
class HealthWellnessAgent;
class LifeGoalStore;

// ---- daily check-in ------------------------------------------------------------------------

class DailyCheckIn {
public:
    enum class Phase { morning, evening };
    using Clock = std::function<QDateTime()>;

    // The phase starts from the clock: evening from 15:00.
    DailyCheckIn(DailyRitualStore& journal, HealthWellnessAgent& wellness, Clock clock);
    static Phase phaseAt(const QDateTime& moment);

    Phase phase() const { return m_phase; }
    // A change of phase clears `saved` and prefills again.
    void setPhase(Phase phase);

    double sleepHours = 7.5;  // 2 to 12, steps of 0.5
    SleepQuality sleepQuality = SleepQuality::good;
    WellnessEnergyLevel energy = WellnessEnergyLevel::moderate;
    QString intention;
    QString gratitude;
    QString reflection;
    bool saved() const { return m_saved; }

    // Today's texts from the journal, and the energy of today's latest mood.
    void prefill();
    // Today's texts from the journal again, where they are as the last fill left them
    // (the journal changed under them: its read came back, a restore); edited ones stay.
    void refill();
    // Today's journal mood, or none.
    std::optional<MoodLevel> mood() const;
    // Sets today's journal mood and adds a mood entry with the chosen energy.
    void selectMood(MoodLevel mood);
    // Last night's sleep as logged, or none (the card then asks for it).
    std::optional<SleepLog> lastNightSleep() const;
    // Saves the current phase's part of today's entry (and last night's sleep, once);
    // an entry without a mood gets "okay". Of the texts, those edited since they were
    // filled in or saved are written.
    void save();

private:
    QDateTime now() const { return m_clock(); }
    DailyRitualStore& m_journal;
    HealthWellnessAgent& m_wellness;
    Clock m_clock;
    Phase m_phase;
    bool m_saved = false;
    struct Texts {
        QString intention;
        QString gratitude;
        QString reflection;
    };
    Texts m_prefilled;  // the texts as last filled in from the journal or saved
};

// ---- suggested next actions ----------------------------------------------------------------

// The actions the Today segment shows: today's actions with the smaller first steps, less
// the day's dismissals, at most four.
class LifeActionsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, DetailRole, SeverityRole, SuggestedTaskRole, AddedRole };
    explicit LifeActionsModel(QObject* parent = nullptr);

    // Rebuilds from today's actions and the two preference texts at `now`.
    void setActions(const QList<WorkSignal>& actions, const QString& dismissed, const QString& history,
                    const QDateTime& now);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const WorkSignal& action(int row) const { return m_rows.at(row); }
    // The row's task was added (kept while its id stays listed).
    void markAdded(const QString& id);

private:
    QList<WorkSignal> m_rows;
    QSet<QString> m_added;
};

// The coming-up items the Today segment lists (the first six).
class ComingUpModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, CaptionRole, SymbolRole, OverdueRole, IsBillRole, BillIdRole, PaidRole };
    static constexpr int shownItems = 6;
    explicit ComingUpModel(QObject* parent = nullptr);

    void setItems(const QList<LifeComingUpItem>& items, const QDateTime& now);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const LifeComingUpItem& item(int row) const { return m_rows.at(row); }
    // The row's bill was paid (kept while its id stays listed).
    void markPaid(const QString& id);
    static QString symbol(LifeComingUpItem::Kind kind);
    // "Overdue · " when overdue, the date relative to now, " · " and the detail.
    static QString caption(const LifeComingUpItem& item, const QDateTime& now);

private:
    QList<LifeComingUpItem> m_rows;
    QDateTime m_now;
    QSet<QString> m_paid;
};

// ---- journal -------------------------------------------------------------------------------

// The journal's entries, newest first.
class JournalListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SearchTextRole };
    explicit JournalListModel(DailyRitualStore& journal, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const JournalEntry& entry(int row) const;

private:
    DailyRitualStore& m_journal;
};

// The entries whose intention, gratitude and reflection (joined by spaces) hold the
// search text, ignoring case; the text is used as typed.
class JournalSearchModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSearch(const QString& search);
    QString search() const { return m_search; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString m_search;
};

// ---- weekly goal check-in ----------------------------------------------------------------------

class GoalCheckIn {
public:
    GoalCheckIn(LifeGoalStore& store, std::function<QDateTime()> clock);
    // The goals due for a check-in, or every goal with key results when none is due.
    QList<LifeGoal> goals() const;
    // A key result's number: the one typed, else the stored one.
    double value(const KeyResult& result) const;
    // Reads a typed number in the user's locale; nothing (and no change) for text that is
    // no finite number.
    bool setText(const QUuid& keyResult, const QString& text);
    void setValue(const QUuid& keyResult, double value) { m_values.insert(keyResult, value); }
    bool canSave() const { return !goals().isEmpty(); }
    // New values (negatives as 0) and a check-in moment for every goal shown; one save.
    void save();
    // "First check-in." or "Last check-in yesterday."
    static QString footer(const LifeGoal& goal, const QDateTime& now);

private:
    LifeGoalStore& m_store;
    std::function<QDateTime()> m_clock;
    QHash<QUuid, double> m_values;
};

// ---- texts ------------------------------------------------------------------------------------

namespace LifeTodayText {
QString streak(int days);                // "Check in today to start a streak" / "3-day check-in streak"
QString habitsCount(int done, int due);  // "2/4 habits"; empty without due habits
QString goalCheckIn(int due);            // "Weekly goal check-in · 2 goals"
QString actionsFooter(int visible, int all);
QString moreInLifeAdmin(int items);  // "1 more in Life Admin"; empty for 6 or fewer
// The last seven days, oldest first, and how many check-in days lie within the last week.
struct WeekDots {
    QList<QDateTime> days;
    QList<bool> filled;
    int count = 0;
};
WeekDots weekDots(const DaySet& days, const QDateTime& now);
}  // namespace LifeTodayText

template <>
struct ts::EnumTable<DailyCheckIn::Phase> {
    using E = DailyCheckIn::Phase;
    static constexpr std::array cases{
        EnumCase<E>{E::morning, "Morning", "Morning"},
        EnumCase<E>{E::evening, "Evening", "Evening"},
    };
};
