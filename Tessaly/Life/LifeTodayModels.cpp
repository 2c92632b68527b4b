/*
 * Turns the stored journal, mood, goal and planning data into what a day's screen shows, and
 * writes the user's input back. The check-in classes keep typed input in their own fields and
 * reach the stores when a mood is picked or save() runs. The two row lists for actions and
 * coming-up items hold copies replaced whole by a setter, plus a set of ids marked since. The
 * journal list holds no copy and reads its store on each call, with the search model filtering on
 * a role it supplies. Time comes from an injected clock or a `now` argument.
 */
#include "Tessaly/Life/LifeTodayModels.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"

#include <QLocale>
#include <cmath>

using ts::Calendar;

// ---- daily check-in ------------------------------------------------------------------------

DailyCheckIn::DailyCheckIn(DailyRitualStore& journal, HealthWellnessAgent& wellness, Clock clock)
    : m_journal(journal), m_wellness(wellness), m_clock(std::move(clock)) {
    // An empty clock falls back to the current UTC time. This must come before the phase is set,
    // because now() calls the clock. The texts stay empty until prefill() is called.
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    m_phase = phaseAt(now());
}

// The hour alone decides: 14:59 is still morning, 15:00 is evening, and 00:30 is morning again.
DailyCheckIn::Phase DailyCheckIn::phaseAt(const QDateTime& moment) {
    return Calendar::components(moment).hour >= 15 ? Phase::evening : Phase::morning;
}

void DailyCheckIn::setPhase(Phase phase) {
    // Choosing the current phase again returns early, so typed texts and the saved flag survive; a
    // real change refills all three texts from the journal.
    if (phase == m_phase) return;
    m_phase = phase;
    m_saved = false;
    prefill();
}

void DailyCheckIn::prefill() {
    const std::optional<JournalEntry> entry = m_journal.entry(now());
    intention = entry ? entry->intention : QString();
    gratitude = entry ? entry->gratitude : QString();
    reflection = entry ? entry->reflection : QString();
    // This snapshot is what refill() and save() compare against to tell an edited text from an
    // untouched one, so it must be taken right after the fields are filled.
    m_prefilled = {intention, gratitude, reflection};
    // Without a mood today the energy keeps its present value.
    if (const auto mood = m_wellness.todaysMood()) energy = mood->energy;
}

void DailyCheckIn::refill() {
    const std::optional<JournalEntry> entry = m_journal.entry(now());
    // Each text is judged on its own. With "Walk" filled in and "Run" now stored, an untouched
    // "Walk" becomes "Run" and so does its snapshot, while a typed "Walk far" stays and still
    // counts as edited. Energy is not touched here.
    const auto refill = [](QString& text, QString& prefilled, const QString& stored) {
        if (text != prefilled) return;  // edited: left as typed
        text = stored;
        prefilled = stored;
    };
    refill(intention, m_prefilled.intention, entry ? entry->intention : QString());
    refill(gratitude, m_prefilled.gratitude, entry ? entry->gratitude : QString());
    refill(reflection, m_prefilled.reflection, entry ? entry->reflection : QString());
}

std::optional<MoodLevel> DailyCheckIn::mood() const {
    const std::optional<JournalEntry> entry = m_journal.entry(now());
    return entry ? entry->mood : std::nullopt;
}

void DailyCheckIn::selectMood(MoodLevel mood) {
    // One moment serves both stores, so the journal mood and the mood entry fall on the same day
    // even around midnight. The journal mood is replaced, while addMoodEntry is called again for
    // each tap.
    const QDateTime at = now();
    m_journal.update(at, [mood](JournalEntry& e) { e.mood = mood; });
    MoodEntry entry;
    entry.mood = mood;
    entry.energy = energy;
    entry.date = at;
    m_wellness.addMoodEntry(entry);
}

std::optional<SleepLog> DailyCheckIn::lastNightSleep() const { return m_wellness.lastNightSleep(); }

void DailyCheckIn::save() {
    // Read once, so that all the writes below go to the same day's entry even if midnight passes
    // meanwhile.
    const QDateTime at = now();
    const bool morning = m_phase == Phase::morning;
    // Decided before anything is written, as the journal's hours and the wellness log must agree
    // on it. An evening save, or a night already logged, leaves both alone.
    const bool logSleep = morning && !m_wellness.lastNightSleep();
    // Only the texts edited since they were filled in (or saved) are written: the change
    // may run again on the day's entry as read from the file, whose other texts stay.
    const auto edited = [](const QString& text, QString& filled) -> std::optional<QString> {
        // No value means "leave the stored text"; an empty string is a value, so a text the user
        // cleared does overwrite the stored one.
        if (text == filled) return std::nullopt;
        filled = text.trimmed();
        return filled;
    };
    std::optional<QString> newIntention, newGratitude, newReflection;
    if (morning) {
        newIntention = edited(intention, m_prefilled.intention);
    } else {
        newGratitude = edited(gratitude, m_prefilled.gratitude);
        newReflection = edited(reflection, m_prefilled.reflection);
    }
    const std::optional<double> sleep = logSleep ? std::optional<double>(sleepHours) : std::nullopt;
    // Everything is captured by value, and the function only assigns fixed values, so running it a
    // second time gives the same entry.
    m_journal.update(at, [morning, at, newIntention, newGratitude, newReflection, sleep](JournalEntry& e) {
        if (morning) {
            // A repeated save keeps the time of the first one.
            if (!e.morningAt) e.morningAt = at;
            if (newIntention) e.intention = *newIntention;
            if (sleep) e.sleepHours = sleep;
        } else {
            if (!e.eveningAt) e.eveningAt = at;
            if (newGratitude) e.gratitude = *newGratitude;
            if (newReflection) e.reflection = *newReflection;
        }
    });
    if (logSleep) {
        // The log needs a start and an end, so waking is taken as 07:00 today and the start is
        // counted back: 7.5 hours is -27000 seconds, giving 23:30 the evening before when no clock
        // change lies between. If 07:00 can't be formed, the moment of saving is the end.
        QDateTime wake = Calendar::setTime(at, 7, 0, 0);
        if (!wake.isValid()) wake = at;
        m_wellness.logSleep(wake.addSecs(qint64(std::llround(-sleepHours * 3600))), wake, sleepQuality);
    }
    // Read back after the update above, so a mood already in the entry prevents the default.
    const std::optional<JournalEntry> entry = m_journal.entry(at);
    if (!entry || !entry->mood)
        m_journal.update(at, [](JournalEntry& e) {
            // Tested again inside the update, because the entry it receives may hold a mood that
            // the read above did not see.
            if (!e.mood) e.mood = MoodLevel::okay;
        });
    m_saved = true;
}

// ---- suggested next actions ----------------------------------------------------------------

LifeActionsModel::LifeActionsModel(QObject* parent) : QAbstractListModel(parent) {}

void LifeActionsModel::setActions(const QList<WorkSignal>& actions, const QString& dismissed, const QString& history,
                                  const QDateTime& now) {
    // The smaller steps are worked out first, then dismissals are removed, and the limit of four
    // applies last.
    const auto steps = LifeDailyFocus::smallerFirstSteps(actions, LifeDailyFocus::decodeActionHistory(history), now);
    const auto hidden = LifeDailyFocus::dismissedActionKeys(dismissed, now);
    QList<WorkSignal> visible = LifeDailyFocus::undismissedActions(steps, hidden, 4);
    // Marks are carried over for ids still visible and dropped for the rest, so an action that
    // leaves the list and returns later starts unmarked. This has to run before `visible` is moved
    // away.
    QSet<QString> kept;
    for (const WorkSignal& s : visible)
        if (m_added.contains(s.id())) kept.insert(s.id());
    beginResetModel();
    m_rows = std::move(visible);
    m_added = std::move(kept);
    endResetModel();
}

int LifeActionsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant LifeActionsModel::data(const QModelIndex& index, int role) const {
    // An index left over from before a reset, with a row now out of range, gets an empty value
    // instead of reaching at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const WorkSignal& s = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return s.title;
    case Qt::AccessibleTextRole:
        // The explicit QString gives both branches one type, even where + yields a string builder.
        return s.detail.isEmpty() ? s.title : QString(s.title + QStringLiteral(". ") + s.detail);
    case IdRole: return s.id();
    case DetailRole: return s.detail;
    case SeverityRole: return int(s.severity);
    case SuggestedTaskRole: return s.suggestedTask ? QVariant(*s.suggestedTask) : QVariant();
    case AddedRole: return m_added.contains(s.id());
    default: return {};
    }
}

void LifeActionsModel::markAdded(const QString& id) {
    // The id is remembered even if no row has it now; the next setActions() drops it unless it is
    // visible by then.
    m_added.insert(id);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).id() == id) Q_EMIT dataChanged(index(r), index(r), {AddedRole});
}

// ---- coming up -------------------------------------------------------------------------------

ComingUpModel::ComingUpModel(QObject* parent) : QAbstractListModel(parent) {}

void ComingUpModel::setItems(const QList<LifeComingUpItem>& items, const QDateTime& now) {
    // mid() returns the whole list when it has fewer items.
    QList<LifeComingUpItem> rows = items.mid(0, shownItems);
    QSet<QString> kept;
    for (const LifeComingUpItem& i : rows)
        if (m_paid.contains(i.id)) kept.insert(i.id);
    beginResetModel();
    m_rows = std::move(rows);
    // Captions are built in data() against this moment, so relative dates and rows stay in step
    // until the next setItems().
    m_now = now;
    m_paid = std::move(kept);
    endResetModel();
}

int ComingUpModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QString ComingUpModel::symbol(LifeComingUpItem::Kind kind) {
    using K = LifeComingUpItem::Kind;
    // There is no default case, so compilers that check enum switches can point out a kind without
    // a symbol.
    switch (kind) {
    case K::bill: return QStringLiteral("creditcard");
    case K::trial: return QStringLiteral("hourglass");
    case K::renewal: return QStringLiteral("arrow.triangle.2.circlepath");
    case K::date: return QStringLiteral("gift");
    case K::warranty: return QStringLiteral("shield.lefthalf.filled");
    case K::trip: return QStringLiteral("airplane");
    }
    return {};
}

QString ComingUpModel::caption(const LifeComingUpItem& item, const QDateTime& now) {
    return (item.overdue ? QStringLiteral("Overdue · ") : QString()) + ts::Formatters::relativeDate(item.date, now) +
           QStringLiteral(" · ") + item.detail;
}

QVariant ComingUpModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LifeComingUpItem& i = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return i.title;
    case Qt::AccessibleTextRole: return QString(i.title + QStringLiteral(", ") + caption(i, m_now));
    case IdRole: return i.id;
    case CaptionRole: return caption(i, m_now);
    case SymbolRole: return symbol(i.kind);
    case OverdueRole: return i.overdue;
    case IsBillRole: return i.kind == LifeComingUpItem::Kind::bill;
    case BillIdRole: return i.billID;
    case PaidRole: return m_paid.contains(i.id);
    default: return {};
    }
}

void ComingUpModel::markPaid(const QString& id) {
    // Only the display mark changes here; no store is written, and the mark lasts across
    // setItems() calls while the item stays among those shown.
    m_paid.insert(id);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).id == id) Q_EMIT dataChanged(index(r), index(r), {PaidRole});
}

// ---- journal -------------------------------------------------------------------------------

JournalListModel::JournalListModel(DailyRitualStore& journal, QObject* parent)
    : QAbstractListModel(parent), m_journal(journal) {
    // Rows come straight from the store, so a change there resets the whole list. Passing `this`
    // as context ends the connection with the model. The store must outlive the model.
    connect(&journal, &DailyRitualStore::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int JournalListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_journal.entries().size());
}

// The row is not checked here, so callers must pass one below rowCount().
const JournalEntry& JournalListModel::entry(int row) const { return m_journal.entries().at(row); }

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const JournalEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole: return ts::Formatters::date(e.date, ts::DatePlace::row);
    case Qt::AccessibleTextRole: {
        QStringList parts{ts::Formatters::date(e.date, ts::DatePlace::row)};
        if (e.mood) parts << ts::displayText(*e.mood);
        // Empty texts are skipped, so the joined sentence has no stray separators.
        for (const QString& text : {e.intention, e.gratitude, e.reflection})
            if (!text.isEmpty()) parts << text;
        return parts.join(QStringLiteral(". "));
    }
    case IdRole: return e.id;
    // The spaces keep the last word of one text from merging with the first of the next. A search
    // can span the border: "run sun" finds intention "Run" with gratitude "Sun".
    case SearchTextRole: return QString(e.intention + u' ' + e.gratitude + u' ' + e.reflection);
    default: return {};
    }
}

void JournalSearchModel::setSearch(const QString& search) {
    if (search == m_search) return;
    m_search = search;
    invalidateFilter();
}

bool JournalSearchModel::filterAcceptsRow(int row, const QModelIndex& parent) const {
    // `row` is a source row, and the source model must answer SearchTextRole, as JournalListModel
    // does. An empty search never asks it.
    if (m_search.isEmpty()) return true;
    const QString text = sourceModel()->index(row, 0, parent).data(JournalListModel::SearchTextRole).toString();
    return text.contains(m_search, Qt::CaseInsensitive);
}

// ---- weekly goal check-in ----------------------------------------------------------------------

GoalCheckIn::GoalCheckIn(LifeGoalStore& store, std::function<QDateTime()> clock)
    : m_store(store), m_clock(std::move(clock)) {
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

QList<LifeGoal> GoalCheckIn::goals() const {
    QList<LifeGoal> due = goalsDueForCheckIn(m_store.goals(), m_clock());
    // The fallback lets the user check in early; the list is empty only when no goal is due and
    // none has key results.
    if (!due.isEmpty()) return due;
    for (const LifeGoal& g : m_store.goals())
        if (!g.keyResults.isEmpty()) due << g;
    return due;
}

double GoalCheckIn::value(const KeyResult& result) const { return m_values.value(result.id, result.current); }

bool GoalCheckIn::setText(const QUuid& keyResult, const QString& text) {
    bool ok = false;
    // The default QLocale decides the decimal sign, so "1,5" is 1.5 under a German one. A refused
    // text leaves any number typed earlier in place.
    const double v = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return false;
    m_values.insert(keyResult, v);
    return true;
}

void GoalCheckIn::save() {
    QSet<QUuid> shown;
    // The goals are worked out afresh at save time, and with none of them the store is not called.
    for (const LifeGoal& g : goals()) shown.insert(g.id);
    if (shown.isEmpty()) return;
    m_store.checkIn(shown, m_values, m_clock());
}

QString GoalCheckIn::footer(const LifeGoal& goal, const QDateTime& now) {
    if (!goal.lastCheckIn) return QStringLiteral("First check-in.");
    return QStringLiteral("Last check-in ") + ts::Formatters::relativeDate(*goal.lastCheckIn, now) + u'.';
}

// ---- texts ------------------------------------------------------------------------------------

namespace LifeTodayText {

QString streak(int days) {
    // Zero and negative counts both give the invitation.
    return days <= 0 ? QStringLiteral("Check in today to start a streak")
                     : QString::number(days) + QStringLiteral("-day check-in streak");
}

QString habitsCount(int done, int due) {
    return due >= 1 ? QStringLiteral("%1/%2 habits").arg(done).arg(due) : QString();
}

QString goalCheckIn(int due) {
    // Only exactly 1 is singular, so 0 reads "0 goals".
    return QStringLiteral("Weekly goal check-in · %1 goal").arg(due) + (due == 1 ? QString() : QStringLiteral("s"));
}

QString actionsFooter(int visible, int all) {
    if (visible > 0) return QStringLiteral("Ranked across bills, health, habits, people, inbox and calendar.");
    // Reached when there are suggestions but none is visible; with no suggestions at all the
    // footer is empty.
    if (all > 0) return QStringLiteral("You set today's suggestions aside. Any that still matter come back tomorrow.");
    return {};
}

QString moreInLifeAdmin(int items) {
    // The 6 matches ComingUpModel::shownItems but is written separately, so change both together:
    // 7 items give "1 more".
    return items > 6 ? QString::number(items - 6) + QStringLiteral(" more in Life Admin") : QString();
}

WeekDots weekDots(const DaySet& days, const QDateTime& now) {
    WeekDots dots;
    const QDateTime today = Calendar::startOfDay(now);
    for (int i = 6; i >= 0; --i) {
        QDateTime d = Calendar::addDays(today, -i);
        // Falling back to today keeps seven dots even if a day can't be computed.
        if (!d.isValid()) d = today;
        dots.days << d;
        // A dot fills only on an exact match, so `days` must hold starts of days.
        dots.filled << days.contains(d);
    }
    // 604800 seconds are seven days of 24 hours. On a Wednesday at 10:00 the limit is 10:00 the
    // Wednesday before: that day's midnight is left out and Thursday's counts, which matches the
    // seven dots.
    const QDateTime weekAgo = now.addSecs(-604800);
    dots.count = int(std::count_if(days.begin(), days.end(), [&](const QDateTime& d) { return d > weekAgo; }));
    return dots;
}

}  // namespace LifeTodayText

#include "moc_LifeTodayModels.cpp"
