/*
 * Holds habits and their completions as two lists, plus an index from habit id to the set of days
 * completed, which the streak, rate and due figures look days up in. A change to the lists goes
 * through change(), which hands it to the loader while a read is out, or else applies it, renews
 * the index and saves. Signals come after that, so slots that query the tracker see the new state.
 * Loading runs the other way: read, publish, then rebuild and save again if changes arrived
 * meanwhile. The index must be renewed whenever the completions list is replaced or edited.
 */
#include "Tessaly/Life/HabitTracker.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using ts::Calendar;

namespace {

QDateTime dayStart(const QDateTime& date) { return Calendar::startOfDay(date); }
// The start of day is taken again after stepping back because a day may not begin at midnight
// where clocks change, and index lookups need the exact same instant that dayStart() yields.
QDateTime dayBefore(const QDateTime& day) { return Calendar::startOfDay(Calendar::addDays(day, -1)); }

// Scheduling and cancelling both build the identifier here, so a pending reminder can be found
// from the habit's id alone. With another format, cancelling would miss requests already pending
// under the old one.
QString reminderIdentifier(const QUuid& id) { return QStringLiteral("habit_") + ts::json::uuidText(id); }

}  // namespace

HabitTracker& HabitTracker::shared() {
    // The instance is never deleted, so it stays usable by other static objects while the program
    // shuts down.
    static HabitTracker* tracker = new HabitTracker(SecureStore::shared(), {}, {}, {}, nullptr, true);
    return *tracker;
}

HabitTracker::HabitTracker(SecureStore& store, Clock clock, Ask ask, ProfileSource profile, QObject* parent,
                           bool inBackground)
    : QObject(parent),
      m_store(store),
      m_clock(std::move(clock)),
      m_ask(std::move(ask)),
      m_profile(std::move(profile)),
      m_inBackground(inBackground) {
    if (!m_ask) m_ask = life::sharedEngineAsk();
    // The profile is read when a prompt is built, not here, so later edits to it reach the next
    // suggestions request.
    if (!m_profile)
        m_profile = [] {
            const UserProfile& p = ProfileManager::shared().profile();
            return Profile{p.headline, p.yearsOfExperience};
        };
    load();
    // The store keeps this closure and may outlive the tracker. The guarded pointer turns a reload
    // after destruction into a no-op.
    m_store.registerReloader([self = QPointer<HabitTracker>(this)] {
        if (self) self->load();
    });
}

QDateTime HabitTracker::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void HabitTracker::setHabits(QList<Habit> habits) {
    m_habits = std::move(habits);
    Q_EMIT habitsChanged();
    Q_EMIT changed();
}

void HabitTracker::setCompletions(QList<HabitCompletion> completions) {
    m_completions = std::move(completions);
    // The index is rebuilt before the signals, since a slot may call isCompleted() or
    // currentStreak() straight away.
    rebuildCompletedDays();
    Q_EMIT completionsChanged();
    Q_EMIT changed();
}

// ---- persistence ------------------------------------------------------------------------

void HabitTracker::load() {
    // The reader captures the store alone and calls a static helper, so the worker thread touches
    // none of the tracker's members.
    SecureStore* store = &m_store;
    // The day index of a year of completions is built with them, off the window's thread.
    auto read = [store] {
        Stored stored{loadStoredValue<QList<Habit>>(habitsKey, *store),
                      loadStoredValue<QList<HabitCompletion>>(completionsKey, *store),
                      {}};
        if (stored.completions) stored.days = completedDaysOf(*stored.completions);
        return stored;
    };
    m_load.read(
        this, m_inBackground, read, [](HabitTracker& self, Stored stored) { self.publish(std::move(stored)); },
        [](HabitTracker& self, bool changedMeanwhile) {
            // Changes held during the read left change() early, without its index rebuild and
            // saves, so both are made up for here. With no such changes the lists are what was
            // just read, and writing them back would gain nothing.
            if (!changedMeanwhile) return;
            // The changes made while it was out are on top now.
            self.rebuildCompletedDays();
            self.saveHabits();
            self.saveCompletions();
            Q_EMIT self.habitsChanged();
            Q_EMIT self.completionsChanged();
            Q_EMIT self.changed();
        });
}

// A list that the read did not yield stays as it is in memory, and its own signal is not sent.
// changed() is sent either way.
void HabitTracker::publish(Stored stored) {
    if (stored.habits) m_habits = std::move(*stored.habits);
    // Observers read streaks and completions when told: the day index is renewed first.
    if (stored.completions) {
        m_completions = std::move(*stored.completions);
        m_completedDays = std::move(stored.days);
    } else {
        // With no completions read, there is no ready-made index either, so it is derived from the
        // list being kept.
        rebuildCompletedDays();
    }
    // Moving the list out leaves the optional engaged, so this test still tells whether habits
    // were read.
    if (stored.habits) Q_EMIT habitsChanged();
    if (stored.completions) Q_EMIT completionsChanged();
    Q_EMIT changed();
}

void HabitTracker::change(const std::function<void()>& apply, int lists) {
    // A held closure may run after the caller has returned. Closures passed in must therefore
    // capture their values by copy and look up list positions when they run.
    if (m_load.keep(apply)) return;
    apply();
    // The flags are bits: deleting a habit passes 1 | 2 = 3 and takes all three branches, while
    // adding one passes 1 and saves only the habits.
    if (lists & completionList) rebuildCompletedDays();
    if (lists & habitList) saveHabits();
    if (lists & completionList) saveCompletions();
}

void HabitTracker::saveHabits() {
    // During a read the list in memory may lack what is stored, and writing it then would
    // overwrite the stored habits.
    if (!m_load.isLoading()) saveStoredValue(m_habits, habitsKey, m_store);
}
void HabitTracker::saveCompletions() {
    if (!m_load.isLoading()) saveStoredValue(m_completions, completionsKey, m_store);
}

HabitTracker::CompletedDays HabitTracker::completedDaysOf(const QList<HabitCompletion>& completions) {
    CompletedDays days;
    // Completions at 09:00 and 21:00 on one day fall on the same key, so the set counts days, not
    // entries. The habit's set is created by the first completion met.
    for (const HabitCompletion& c : completions) days[c.habitId].insert(dayStart(c.date));
    return days;
}

void HabitTracker::rebuildCompletedDays() { m_completedDays = completedDaysOf(m_completions); }

// Gives null for a habit without completions. The pointer leads into the index and must not be
// kept across a rebuild, which replaces the sets.
const QSet<QDateTime>* HabitTracker::daysOf(const QUuid& habitId) const {
    const auto it = m_completedDays.constFind(habitId);
    return it == m_completedDays.constEnd() ? nullptr : &*it;
}

// ---- changes ------------------------------------------------------------------------------

std::optional<QString> HabitTracker::addHabit(const Habit& habit) {
    // Infinity and NaN are turned away before anything is touched. A habit without a target
    // passes.
    if (habit.targetValue && !std::isfinite(*habit.targetValue)) return QStringLiteral("The target must be a number.");
    change([this, habit] { m_habits.prepend(habit); }, habitList);
    Q_EMIT habitsChanged();
    Q_EMIT changed();
    scheduleReminder(habit);
    return std::nullopt;
}

void HabitTracker::toggleCompletion(const QUuid& habitId, const QDateTime& date) {
    HabitCompletion completion;
    // Toggling at 18:40 stores the start of that day. A second toggle at 07:10 on the same day
    // finds it, because the match below is by day and not by time.
    completion.habitId = habitId;
    completion.date = dayStart(date);
    // Removes the day's completion or adds this one, on the lists as they are when applied.
    const auto toggle = [this, completion, date] {
        const auto it = std::find_if(m_completions.begin(), m_completions.end(), [&](const HabitCompletion& c) {
            return c.habitId == completion.habitId && Calendar::isSameDay(c.date, date);
        });
        if (it == m_completions.end())
            m_completions.append(completion);
        else
            m_completions.erase(it);
    };
    // Must be read before the change, which flips the answer. Only an addition sends
    // significantEvent(), after the other signals.
    const bool adding = !isCompleted(habitId, date);
    change(toggle, completionList);
    Q_EMIT completionsChanged();
    Q_EMIT changed();
    if (adding) Q_EMIT significantEvent();
}

void HabitTracker::deleteHabit(const QUuid& habitId) {
    // Both removals sit in one closure, so they are held or applied together and the habit's
    // completions do not stay behind without it.
    change(
        [this, habitId] {
            m_habits.removeIf([&](const Habit& h) { return h.id == habitId; });
            m_completions.removeIf([&](const HabitCompletion& c) { return c.habitId == habitId; });
        },
        habitList | completionList);
    Q_EMIT habitsChanged();
    Q_EMIT completionsChanged();
    Q_EMIT changed();
    cancelReminder(habitId);
}

void HabitTracker::restoreHabit(const Habit& habit, qsizetype position, const QList<HabitCompletion>& completions) {
    // Captures only the tracker, so the copy inside the change below searches the list as it
    // stands when that closure runs.
    const auto listed = [this](const QUuid& id) {
        return std::any_of(m_habits.begin(), m_habits.end(), [&](const Habit& h) { return h.id == id; });
    };
    if (listed(habit.id)) return;
    change(
        [this, listed, habit, position, completions] {
            // Checked again because a held change runs over the lists just read, which may already
            // contain this id. Inserting then would list the habit twice.
            if (listed(habit.id)) return;
            // The upper bound is the size itself, which means appending: in a list of 3, position
            // 5 becomes 3 and -1 becomes 0.
            m_habits.insert(std::clamp<qsizetype>(position, 0, m_habits.size()), habit);
            // Completions of other habits in the given list are passed over, so a caller may hand
            // in a wider list.
            for (const HabitCompletion& c : completions)
                if (c.habitId == habit.id) m_completions.append(c);
        },
        habitList | completionList);
    Q_EMIT habitsChanged();
    Q_EMIT completionsChanged();
    Q_EMIT changed();
    scheduleReminder(habit);
}

// ---- derived figures ----------------------------------------------------------------------

QList<Habit> HabitTracker::activeHabits() const {
    QList<Habit> out;
    for (const Habit& h : m_habits)
        if (!h.isArchived) out.append(h);
    return out;
}

QList<Habit> HabitTracker::habitsDueToday() const {
    const int weekday = Calendar::weekday(now());
    QList<Habit> out;
    for (const Habit& h : activeHabits())
        if (h.isDue(weekday)) out.append(h);
    return out;
}

bool HabitTracker::isCompleted(const QUuid& habitId, const QDateTime& date) const {
    // No entry in the index means no completion on any day, so a null set answers false.
    const QSet<QDateTime>* days = daysOf(habitId);
    return days && days->contains(dayStart(date));
}

int HabitTracker::currentStreak(const QUuid& habitId) const {
    QDateTime day = dayStart(now());
    // A day still open does not break the streak. With the 13th and 14th done and the 15th not
    // yet, the count on the 15th starts from the 14th and gives 2; once the 15th is done it gives
    // 3.
    if (!isCompleted(habitId, day)) day = dayBefore(day);
    const QSet<QDateTime>* days = daysOf(habitId);
    if (!days) return 0;
    int count = 0;
    while (days->contains(day)) {
        // Tested before counting, so the result never exceeds maxCurrentStreak however long the
        // history is.
        if (count == maxCurrentStreak) return count;
        ++count;
        day = dayBefore(day);
        // Stepping back past the earliest date the calendar can express gives an invalid day,
        // which ends the walk.
        if (!day.isValid()) break;
    }
    return count;
}

int HabitTracker::longestStreak(const QUuid& habitId) const {
    QList<QDateTime> dates;
    for (const HabitCompletion& c : m_completions)
        if (c.habitId == habitId) dates.append(c.date);
    // The list is in order of entry, not of date, and the gaps below are only meaningful between
    // neighbours in time.
    std::sort(dates.begin(), dates.end());
    if (dates.size() < 2) return static_cast<int>(dates.size());
    int best = 1, run = 1;
    for (qsizetype i = 1; i < dates.size(); ++i) {
        const int gap = Calendar::daysBetween(dayStart(dates[i - 1]), dayStart(dates[i]));
        // A gap of 0 is a second completion on the same day and leaves the run alone. Days 1, 2,
        // 2, 3, 6 give gaps 1, 0, 1, 3, so the run goes 2, 2, 3, 1 and the best is 3.
        if (gap == 1) {
            best = std::max(best, ++run);
        } else if (gap >= 2) {
            run = 1;
        }
    }
    return best;
}

std::optional<double> HabitTracker::completionRateIfAny(const Habit& habit, int days) const {
    if (days <= 0) return std::nullopt;
    const QDateTime at = now();
    QDateTime point = Calendar::addDays(at, -days);
    // A window too long for the date range falls back to the present moment. The creation day
    // below can still move the start back.
    if (!point.isValid()) point = at;
    // The window opens no earlier than the day the habit was made (at the clock's time of
    // day, so today stays out of the due days); a creation time past the clock is ignored.
    bool madeToday = false;
    if (habit.createdAt.isValid() && habit.createdAt <= at) {
        const int age = Calendar::daysBetween(habit.createdAt, at);
        // With a window of 30 days, a habit made on 12 March at 09:00 and read on 15 March at
        // 10:00 has age 3, so the window opens on 12 March at 10:00 instead of in February.
        if (age < days) point = Calendar::addDays(at, -age);
        madeToday = age == 0;
    }
    // Completions are keyed by the start of their day, so the limit is too. Comparing with the
    // time of day in point would drop the first day's completion.
    const QDateTime firstDay = dayStart(point);
    int completed = 0;
    if (const QSet<QDateTime>* done = daysOf(habit.id))
        completed = static_cast<int>(
            std::count_if(done->begin(), done->end(), [&](const QDateTime& d) { return d >= firstDay; }));
    int due = 0;
    const QDateTime today = dayStart(at);
    // The point keeps the clock's time of day. Read on 15 March at 10:00 over 7 days, it runs from
    // the 8th to the 14th at 10:00 and stops at the 15th, which lies after that day's start: 7 due
    // days for a daily habit.
    while (point.isValid() && point <= today) {
        if (habit.isDue(Calendar::weekday(point))) ++due;
        point = Calendar::addDays(point, 1);
    }
    // A habit made today has no due day behind it yet: done today is all of it.
    if (due == 0 && madeToday && completed > 0) return 1.0;
    if (due == 0) return completed > 0 ? std::optional<double>(0.0) : std::nullopt;
    // Today's completion and those on days not due can push the count past the due days: 8
    // completed over 7 due is held at 1, while 5 over 7 gives about 0.71.
    return std::min(static_cast<double>(completed) / due, 1.0);
}

double HabitTracker::completionRate(const Habit& habit, int days) const {
    return completionRateIfAny(habit, days).value_or(0);
}

double HabitTracker::todayCompletionFraction() const {
    const QList<Habit> due = habitsDueToday();
    // A day with nothing due counts as fully done, which also avoids dividing by zero and lets
    // perfectDayStreak() start from today.
    if (due.isEmpty()) return 1;
    const QDateTime today = dayStart(now());
    const auto done = std::count_if(due.begin(), due.end(), [&](const Habit& h) { return isCompleted(h.id, today); });
    return static_cast<double>(done) / static_cast<double>(due.size());
}

// Walks back day by day and judges each one by the habits active now. Archived habits drop out of
// past days too, and a day on which a due habit was not completed ends the streak.
int HabitTracker::perfectDayStreak() const {
    const QList<Habit> active = activeHabits();
    if (active.isEmpty()) return 0;
    const bool neverDue = std::all_of(active.begin(), active.end(), [](const Habit& h) {
        return h.frequency == HabitFrequency::custom && h.scheduledDays.isEmpty();
    });
    if (neverDue) return 0;
    QDateTime day = dayStart(now());
    // An unfinished today is left out instead of ending the streak, as in currentStreak().
    if (todayCompletionFraction() < 1) day = dayBefore(day);
    int count = 0;
    // The limit is on calendar days walked, including those that add nothing, so the result is at
    // most perfectDayLookback.
    for (int step = 0; step < perfectDayLookback && day.isValid(); ++step) {
        const int weekday = Calendar::weekday(day);
        bool anyDue = false;
        for (const Habit& h : active) {
            if (!h.isDue(weekday)) continue;
            anyDue = true;
            if (!isCompleted(h.id, day)) return count;
        }
        // Days without due habits neither count nor break the run. For one habit due on weekdays
        // and done Thursday, Friday and Monday, Monday's walk skips the weekend and gives 3 if
        // Wednesday was missed.
        if (anyDue) ++count;
        day = dayBefore(day);
    }
    return count;
}

// ---- reminders ------------------------------------------------------------------------------

std::optional<ts::notifications::NotificationRequest> HabitTracker::reminderRequest(const Habit& habit) {
    if (!habit.reminderTime) return std::nullopt;
    ts::notifications::NotificationRequest request;
    request.identifier = reminderIdentifier(habit.id);
    request.content.title = habit.name;
    request.content.body = habit.goalDescription.isEmpty() ? reminderBody : habit.goalDescription;
    request.content.sound = ts::notifications::kDefaultSound;
    // Only the hour and minute are used, so the date held in reminderTime has no effect: 5 March
    // 07:30 repeats daily at 07:30.
    const ts::DateComponents c = Calendar::components(*habit.reminderTime);
    ts::notifications::CalendarTrigger trigger;
    trigger.hour = c.hour;
    trigger.minute = c.minute;
    trigger.repeats = true;
    request.trigger = trigger;
    return request;
}

void HabitTracker::scheduleReminder(const Habit& habit) {
    // Does nothing for a habit without a reminder time. It does not withdraw a request already
    // pending; cancelReminder() is for that.
    if (const auto request = reminderRequest(habit)) scheduleNotification(*request, true);
}

void HabitTracker::cancelReminder(const QUuid& habitId) {
    ts::notifications::NotificationCenter::shared().removePendingNotificationRequests({reminderIdentifier(habitId)});
}

// ---- AI ---------------------------------------------------------------------------------------

const QString HabitTracker::coachingSystemText = QStringLiteral(
    "You are an expert habit coach and behavioral psychologist. Use data-driven insights. Be encouraging but honest. "
    "Give actionable, specific advice.");
const QString HabitTracker::suggestionsSystemText = QStringLiteral(
    "You are a peak performance coach specializing in professional development habits. Suggest evidence-based habits "
    "that are actionable and measurable.");

QString HabitTracker::coachingPrompt(const Habit& habit) const {
    QStringList recent;
    for (const HabitCompletion& c : m_completions)
        if (c.habitId == habit.id) recent.append(ts::Formatters::date(c.date, ts::DateStyle::Abbreviated));
    // Keeps the last 14 in list order: of 20 entries it starts at 6, and with 5 entries the
    // maximum holds the start at 0 instead of -9.
    recent = recent.mid(std::max<qsizetype>(0, recent.size() - 14));
    const QStringList lines{
        QStringLiteral("Provide personalized coaching for this habit:"),
        QString(),
        QStringLiteral("HABIT: ") + habit.name,
        QStringLiteral("CATEGORY: ") + ts::rawValue(habit.category),
        QStringLiteral("GOAL: ") + habit.goalDescription,
        QStringLiteral("FREQUENCY: ") + ts::rawValue(habit.frequency),
        QStringLiteral("CURRENT STREAK: ") + QString::number(currentStreak(habit.id)) + QStringLiteral(" days"),
        QStringLiteral("LONGEST STREAK: ") + QString::number(longestStreak(habit.id)) + QStringLiteral(" days"),
        QStringLiteral("30-DAY COMPLETION RATE: ") + ts::Formatters::percent(completionRate(habit, 30)),
        QStringLiteral("RECENT COMPLETIONS (last 14): ") +
            (recent.isEmpty() ? QStringLiteral("None") : recent.join(QStringLiteral(", "))),
        QString(),
        QStringLiteral("Provide:"),
        QStringLiteral("1. Performance assessment (2 sentences)"),
        QStringLiteral("2. What's working well"),
        QStringLiteral("3. One specific improvement suggestion"),
        QStringLiteral("4. Motivational insight based on their data"),
        QStringLiteral("5. A micro-challenge for the next 7 days"),
        QString(),
        QStringLiteral("Keep it concise, specific, and encouraging. No generic advice."),
    };
    return lines.join(QLatin1Char('\n'));
}

QString HabitTracker::suggestionsPrompt() const {
    const Profile profile = m_profile();
    QStringList names;
    for (const Habit& h : activeHabits()) names.append(h.name);
    const QStringList lines{
        QStringLiteral("Suggest 5 high-impact habits for this professional:"),
        QString(),
        QStringLiteral("ROLE: ") + profile.headline,
        QStringLiteral("EXPERIENCE: ") + QString::number(profile.yearsOfExperience) + QStringLiteral(" years"),
        QStringLiteral("CURRENT HABITS: ") +
            (names.isEmpty() ? QStringLiteral("None tracked yet") : names.join(QStringLiteral(", "))),
        QString(),
        QStringLiteral("For each suggestion, provide:"),
        QStringLiteral("- Habit name"),
        QStringLiteral("- Why it matters for their career stage"),
        QStringLiteral("- Recommended frequency"),
        QStringLiteral("- How to start small (2-minute version)"),
        QStringLiteral("- Expected impact after 30 days"),
        QString(),
        QStringLiteral("Focus on habits that compound over time and differentiate top performers."),
    };
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<QString> HabitTracker::habitCoaching(Habit habit) {
    // The prompt is built before the request is made, so it describes the lists as they are at the
    // call, whatever changes while the answer is awaited.
    return m_requests.ask(this, m_ask, coachingPrompt(habit), coachingSystemText);
}

QCoro::Task<QString> HabitTracker::suggestHabits() {
    return m_requests.ask(this, m_ask, suggestionsPrompt(), suggestionsSystemText);
}

// ---- the life analysis's view -------------------------------------------------------------------

QList<HabitReading::Habit> HabitTracker::Reading::activeHabits() const {
    QList<HabitReading::Habit> out;
    // The global qualifier is needed because HabitReading declares its own Habit, which would hide
    // the tracker's type here.
    for (const ::Habit& h : m_tracker.activeHabits()) out.append({h.id, h.name});
    return out;
}

QList<HabitReading::Completion> HabitTracker::Reading::completions() const {
    QList<Completion> out;
    for (const HabitCompletion& c : m_tracker.completions()) out.append({c.habitId, c.date});
    return out;
}

QSet<QUuid> HabitTracker::Reading::habitsDueToday() const {
    QSet<QUuid> out;
    for (const ::Habit& h : m_tracker.habitsDueToday()) out.insert(h.id);
    return out;
}

double HabitTracker::Reading::completionRate(const QUuid& habit, int days) const {
    // Searches all habits, archived ones included, since the rate needs the full record and not
    // just the id. An unknown id gives 0.
    for (const ::Habit& h : m_tracker.habits())
        if (h.id == habit) return m_tracker.completionRate(h, days);
    return 0;
}

#include "moc_HabitTracker.cpp"
