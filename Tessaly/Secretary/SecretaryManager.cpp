/*
 * Keeps tasks, reminders, meetings, notes and email drafts in memory, saves them to a SecureStore
 * and works out lists such as today's tasks. A typical change passes through `m_load`, which holds
 * it back while a read is under way, then edits the list, drops the cached answers built from it,
 * emits signals and saves. Task answers are cached as positions in the list, and `checkDay` drops
 * cached answers once the clock leaves their day. A read runs in two steps: `readLists` fills a
 * `Loaded` without touching the manager, then `publishLoaded` moves it in.
 */
#include "Tessaly/Secretary/SecretaryManager.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/CountText.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Runs.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/ReminderNotifications.h"
#include "Tessaly/Secretary/SecretaryStorage.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>
#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

using ts::Calendar;

namespace {

// Tasks per run of the pass that finds the derived task lists, and the most runs.
constexpr std::size_t kTasksPerRun = 12500;
constexpr unsigned kMostRuns = 8;

// The records that `keep` picks, stably ordered by `key` (a number, smallest first):
// the sort moves pairs of key and index, never the records.
template <typename T>
QList<T> pickedInOrder(const QList<T>& list, auto&& keep, auto&& key) {
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        if (keep(list[i])) order.emplace_back(key(list[i]), i);
    // Only the keys are compared, so records with equal keys keep their list order: keys 30, 10,
    // 10 give the pairs (10,1), (10,2), (30,0), and the records come out as 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> out;
    out.reserve(qsizetype(order.size()));
    for (const auto& [k, i] : order) out.append(list[i]);
    return out;
}

// The reminders due after `time`, soonest first.
QList<SecretaryReminder> remindersAfter(const QList<SecretaryReminder>& reminders, const QDateTime& time) {
    // The limit is turned into a key once, outside the filter, which runs for each record. The
    // test is strict: a reminder due exactly at `time` is left out.
    const qint64 after = ts::timeOrderKey(time);
    return pickedInOrder(
        reminders, [&](const SecretaryReminder& r) { return ts::timeOrderKey(r.reminderDate) > after; },
        [](const SecretaryReminder& r) { return ts::timeOrderKey(r.reminderDate); });
}

template <typename T>
bool removeAllWithId(QList<T>& list, const QUuid& id) {
    // Takes out duplicates of the id too, unlike `replaceFirst`, which stops at the first match.
    // The result tells callers whether there is a change to announce.
    return list.removeIf([&](const T& e) { return e.id == id; }) > 0;
}

// Replaces the first record with the record's id; false when there is none.
template <typename T>
bool replaceFirst(QList<T>& list, const T& record) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& r) { return r.id == record.id; });
    if (it == list.end()) return false;
    *it = record;
    return true;
}

}  // namespace

namespace {
// Read once, while a manager is being constructed, so it has to be set before the first call of
// `shared()` to have an effect on that manager.
std::atomic<bool> loadInBackground{false};
}  // namespace

// What a background read found: a list when stored and decodable; `nothing` when
// nothing at all is stored (read, empty).
struct SecretaryManager::Loaded {
    std::optional<QList<SecretaryTask>> tasks;
    // The read tasks' lists and upcoming reminders, found on the worker for the day that
    // starts at `day`.
    std::optional<TaskListPositions> taskLists;
    // Kept with the derived lists so that `publishLoaded` can tell whether they still belong to
    // the current day.
    QDateTime day;
    std::optional<QList<SecretaryReminder>> reminders;
    std::optional<QList<SecretaryReminder>> upcomingReminders;
    std::optional<QList<Meeting>> meetings;
    std::optional<QList<QuickNote>> notes;
    std::optional<QList<EmailDraft>> emailDrafts;
    // Indexed in a fixed order that `readLists` and `publishLoaded` must share: 0 tasks, 1
    // reminders, 2 meetings, 3 notes, 4 email drafts.
    bool nothing[5] = {};
};

void SecretaryManager::setLoadInBackground(bool inBackground) { loadInBackground = inBackground; }

SecretaryManager& SecretaryManager::shared() {
    // Made on first use and never deleted, so no destructor of it runs while the program's other
    // statics are being torn down.
    static SecretaryManager* manager = new SecretaryManager(SecureStore::shared(), {}, nullptr);
    return *manager;
}

SecretaryManager::SecretaryManager(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    // Single changes of tasks go to the list's journal; a backup folds it in first.
    m_store.registerJournalFolder(tasksKey, m_tasks.encoder(tasksKey));
    m_midnight.setSingleShot(true);
    // A coarse timer may fire up to 5% early (over an hour on a day's wait).
    m_midnight.setTimerType(Qt::PreciseTimer);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        // Not yet midnight by the clock (an early wake-up, or a clock set back): wait on.
        if (now() < m_nextMidnight) return scheduleMidnight();
        // The caches go before the signals, because a slot may ask for the lists at once and would
        // otherwise get yesterday's.
        invalidateDerivedLists();
        Q_EMIT derivedListsChanged();
        Q_EMIT changed();
        scheduleMidnight();
    });
    // A briefing already made counts the meetings as they now stand.
    connect(this, &SecretaryManager::meetingsChanged, this, [this] {
        // This runs inside `meetingsChanged`, so whoever emits that signal after a change must
        // drop the cached meeting lists first. During a read it does nothing, since `finishRead`
        // makes the briefing again once at the end. There is no loop: making a briefing does not
        // emit `meetingsChanged`.
        if (m_dailyBriefing && !m_load.isLoading()) makeDailyBriefing();
    });
    // The choice between the two ways of loading is fixed here and captured by value, so it also
    // holds for later reloads. A manager on a store other than the shared one does not load in the
    // background, whatever the flag says.
    m_store.loadNowAndOnReload(this, [this, background = loadInBackground && &store == &SecureStore::shared()] {
        background ? loadAllInBackground() : loadAll();
    });
    scheduleMidnight();
}

SecretaryManager::~SecretaryManager() = default;

// Time is taken from here throughout, so a clock passed to the constructor governs the day limits,
// the overdue test and the briefing alike.
QDateTime SecretaryManager::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// ---- published state -------------------------------------------------------------------

#define TS_SECRETARY_SETTER(Setter, Member, Type, Signal)      \
    void SecretaryManager::Setter(QList<Type> value) {         \
        if (m_load.keep([=, this] { Setter(value); })) return; \
        Member = std::move(value);                             \
        Q_EMIT Signal();                                       \
        Q_EMIT changed();                                      \
    }
void SecretaryManager::setTasks(QList<SecretaryTask> tasks) {
    // The pattern used by the changing methods: while a read is under way, `keep` takes a closure
    // that repeats the call and returns true, and nothing more happens now. The closure captures
    // by copy because the caller's arguments may be gone by the time it runs.
    if (m_load.keep([=, this] { setTasks(tasks); })) return;
    m_tasks.assign(std::move(tasks));
    Q_EMIT tasksChanged();
    Q_EMIT changed();
}
// The macro's setters differ only in member, type and signal. Tasks have a hand-written setter
// because `m_tasks` is a SavedList and is filled through `assign`.
TS_SECRETARY_SETTER(setReminders, m_reminders, SecretaryReminder, remindersChanged)
TS_SECRETARY_SETTER(setMeetings, m_meetings, Meeting, meetingsChanged)
TS_SECRETARY_SETTER(setNotes, m_notes, QuickNote, notesChanged)
TS_SECRETARY_SETTER(setEmailDrafts, m_emailDrafts, EmailDraft, emailDraftsChanged)
TS_SECRETARY_SETTER(setContacts, m_contacts, SecretaryContact, contactsChanged)
TS_SECRETARY_SETTER(setVoiceMemos, m_voiceMemos, VoiceMemo, voiceMemosChanged)
#undef TS_SECRETARY_SETTER

// ---- operations ------------------------------------------------------------------------

void SecretaryManager::invalidateDerivedLists() {
    // Used when the day or the clock changes, which affects every cached list. A change of records
    // calls just the function for its own kind, so the other lists need not be found again.
    invalidateTaskLists();
    invalidateReminderLists();
    invalidateMeetingLists();
}

void SecretaryManager::invalidateTaskLists() {
    // Resets positions and copied records together: positions are indexes into the task list, and
    // one insertion or removal would make them point at other tasks.
    m_pendingTasks = {};
    m_todayTasks = {};
    m_overdueTasks = {};
}

void SecretaryManager::invalidateReminderLists() { m_upcomingReminders.reset(); }

void SecretaryManager::invalidateMeetingLists() {
    m_todayMeetings.reset();
    m_upcomingMeetings.reset();
}

void SecretaryManager::updateTask(const SecretaryTask& task) {
    if (m_load.keep([=, this] { updateTask(task); })) return;
    // With an unknown id nothing is announced or saved; the task is not added. With duplicates
    // only the first record is replaced.
    if (!m_tasks.edit([&](QList<SecretaryTask>& tasks) { return replaceFirst(tasks, task); })) return;
    invalidateTaskLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    m_tasks.saveRecord(task, tasksKey, m_store);
}

void SecretaryManager::deleteTask(const QUuid& id) {
    if (m_load.keep([=, this] { deleteTask(id); })) return;
    const bool removed = m_tasks.edit([&](QList<SecretaryTask>& tasks) { return removeAllWithId(tasks, id); });
    invalidateTaskLists();
    if (removed) {
        Q_EMIT tasksChanged();
        Q_EMIT changed();
        // A removal that did something needs just one journal entry with the id. When no record
        // matched there is no change to enter, and the other branch writes the list itself.
        m_tasks.saveRemoval(id, tasksKey, m_store);
    } else {
        saveTasks();  // the whole list, as it stands here
    }
}

void SecretaryManager::toggleTaskCompletion(const QUuid& id) {
    if (m_load.keep([=, this] { toggleTaskCompletion(id); })) return;
    const QList<SecretaryTask>& all = m_tasks.list();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const SecretaryTask& t) { return t.id == id; });
    if (found == all.cend()) return;
    // The position is kept rather than the iterator: writing through the non-const list inside
    // `edit` may detach the QList's shared data, and an iterator into the old data must not be
    // used for the new one.
    const qsizetype at = found - all.cbegin();
    const QDateTime current = now();
    // The lambda returns a copy of the changed record, so the signal and the save below do not
    // depend on where the task sits once slots have run.
    const SecretaryTask changedTask = m_tasks.edit([&](QList<SecretaryTask>& tasks) {
        SecretaryTask& task = tasks[at];
        task.isCompleted = !task.isCompleted;
        if (task.isCompleted)
            task.completedAt = current;
        else
            task.completedAt.reset();
        return task;
    });
    invalidateTaskLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    // Sent for completing a task, not for opening it again.
    if (changedTask.isCompleted) Q_EMIT significantEvent();
    m_tasks.saveRecord(changedTask, tasksKey, m_store);
}

void SecretaryManager::deleteReminder(const QUuid& id) {
    if (m_load.keep([=, this] { deleteReminder(id); })) return;
    const bool removed = removeAllWithId(m_reminders, id);
    invalidateReminderLists();
    if (removed) {
        Q_EMIT remindersChanged();
        Q_EMIT changed();
    }
    saveReminders();
    // Withdrawn even when no record matched, and after the save. If the program stops between the
    // two steps, a notification without a record remains, which is the case `withdrawOrphansOnce`
    // deals with.
    withdrawReminderNotification(id);
}

void SecretaryManager::setReminderCompleted(const QUuid& id, bool completed) {
    if (m_load.keep([=, this] { setReminderCompleted(id, completed); })) return;
    auto it =
        std::find_if(m_reminders.begin(), m_reminders.end(), [&](const SecretaryReminder& r) { return r.id == id; });
    // Setting the state a reminder already has is a no-op, so repeated calls neither write the
    // list nor touch the notification.
    if (it == m_reminders.end() || it->isCompleted == completed) return;
    it->isCompleted = completed;
    // Copied before the signals, since a slot may change `m_reminders` and leave `it` dangling,
    // while the reminder is still needed for the notification below.
    const SecretaryReminder reminder = *it;
    invalidateReminderLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    if (completed)
        withdrawReminderNotification(id);
    else
        scheduleReminderNotification(reminder);
}

void SecretaryManager::addTask(const SecretaryTask& task) {
    if (m_load.keep([=, this] { addTask(task); })) return;
    // A second record with a known id is more than a journal entry says: the whole list.
    const bool known = m_tasks.edit([&](QList<SecretaryTask>& tasks) {
        // The search has to come before the append; afterwards the new task would find itself and
        // every addition would write the whole list.
        const bool had =
            std::any_of(tasks.cbegin(), tasks.cend(), [&](const SecretaryTask& t) { return t.id == task.id; });
        tasks.append(task);
        return had;
    });
    invalidateTaskLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    if (known)
        saveTasks();
    else
        m_tasks.saveRecord(task, tasksKey, m_store);
}

void SecretaryManager::addReminder(const SecretaryReminder& reminder) {
    if (m_load.keep([=, this] { addReminder(reminder); })) return;
    m_reminders.append(reminder);
    invalidateReminderLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    scheduleReminderNotification(reminder);
}

void SecretaryManager::updateReminder(const SecretaryReminder& reminder) {
    if (m_load.keep([=, this] { updateReminder(reminder); })) return;
    auto it = std::find_if(m_reminders.begin(), m_reminders.end(),
                           [&](const SecretaryReminder& r) { return r.id == reminder.id; });
    // An unknown id ends here, before the notification is scheduled, so no notification is set up
    // for a reminder that is not in the list.
    if (it == m_reminders.end()) return;
    *it = reminder;
    invalidateReminderLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    scheduleReminderNotification(reminder);
}

bool SecretaryManager::addMeeting(const Meeting& meeting) {
    // Checked before `keep`, so a refused meeting gets its false answer even during a read. A true
    // answer during a read means that the meeting is held back, not yet in the list; the repeated
    // call then goes through this check again.
    if (!secretary::acceptsRecord(meeting, QStringLiteral("a meeting"))) return false;
    if (m_load.keep([=, this] { addMeeting(meeting); })) return true;
    m_meetings.append(meeting);
    // Must come before `meetingsChanged`: the constructor's slot for that signal remakes an
    // existing briefing from `todayMeetings`, which would otherwise return the cached list without
    // this meeting.
    invalidateMeetingLists();
    Q_EMIT meetingsChanged();
    Q_EMIT changed();
    saveMeetings();
    return true;
}

void SecretaryManager::addNote(const QuickNote& note) {
    if (m_load.keep([=, this] { addNote(note); })) return;
    // Notes go in front, as email drafts do, so the latest added comes first; tasks, reminders and
    // meetings are appended.
    m_notes.prepend(note);
    Q_EMIT notesChanged();
    Q_EMIT changed();
    saveNotes();
}

void SecretaryManager::updateNote(const QuickNote& note) {
    if (m_load.keep([=, this] { updateNote(note); })) return;
    if (!replaceFirst(m_notes, note)) return;
    Q_EMIT notesChanged();
    Q_EMIT changed();
    saveNotes();
}

void SecretaryManager::deleteNote(const QUuid& id) {
    if (m_load.keep([=, this] { deleteNote(id); })) return;
    if (removeAllWithId(m_notes, id)) {
        Q_EMIT notesChanged();
        Q_EMIT changed();
    }
    saveNotes();
}

void SecretaryManager::addEmailDraft(const EmailDraft& draft) {
    if (m_load.keep([=, this] { addEmailDraft(draft); })) return;
    m_emailDrafts.prepend(draft);
    Q_EMIT emailDraftsChanged();
    Q_EMIT changed();
    saveEmailDrafts();
}

void SecretaryManager::updateEmailDraft(const EmailDraft& draft) {
    if (m_load.keep([=, this] { updateEmailDraft(draft); })) return;
    if (!replaceFirst(m_emailDrafts, draft)) return;
    Q_EMIT emailDraftsChanged();
    Q_EMIT changed();
    saveEmailDrafts();
}

void SecretaryManager::deleteEmailDraft(const QUuid& id) {
    if (m_load.keep([=, this] { deleteEmailDraft(id); })) return;
    if (removeAllWithId(m_emailDrafts, id)) {
        Q_EMIT emailDraftsChanged();
        Q_EMIT changed();
    }
    saveEmailDrafts();
}

void SecretaryManager::addTasks(const QList<SecretaryTask>& tasks) {
    if (m_load.keep([=, this] { addTasks(tasks); })) return;
    // An empty batch returns before `edit`, so it causes no signals and no write.
    if (tasks.isEmpty()) return;
    m_tasks.edit([&](QList<SecretaryTask>& all) { all.append(tasks); });
    invalidateTaskLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    // A batch is written as one whole list instead of one journal entry per task, which also
    // covers ids that are already known.
    saveTasks();
}

void SecretaryManager::restoreTasks(const QList<std::pair<qsizetype, SecretaryTask>>& tasks) {
    if (m_load.keep([=, this] { restoreTasks(tasks); })) return;
    if (tasks.isEmpty()) return;
    // Tasks go in one after another, and each position refers to the list as it stands by then.
    // Ascending positions therefore restore the old places: A, D with (1,B), (2,C) becomes A, B,
    // C, D, while the reverse order would give A, B, D, C. The clamp puts a task at the end when
    // the list has become shorter than its position, and at the front for a negative one.
    m_tasks.edit([&](QList<SecretaryTask>& all) {
        for (const auto& [position, task] : tasks) all.insert(std::clamp<qsizetype>(position, 0, all.size()), task);
    });
    invalidateTaskLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    saveTasks();
}

void SecretaryManager::deleteMeeting(const QUuid& id) {
    if (m_load.keep([=, this] { deleteMeeting(id); })) return;
    const bool removed = removeAllWithId(m_meetings, id);
    invalidateMeetingLists();
    if (removed) {
        Q_EMIT meetingsChanged();
        Q_EMIT changed();
    }
    saveMeetings();
}

void SecretaryManager::addReminders(const QList<SecretaryReminder>& reminders) {
    if (m_load.keep([=, this] { addReminders(reminders); })) return;
    if (reminders.isEmpty()) return;
    m_reminders.append(reminders);
    invalidateReminderLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    // The time is read once so that the whole batch is judged against the same moment. Completed
    // reminders get no notification, and one whose date has passed gets one only if it repeats.
    const QDateTime current = now();
    for (const SecretaryReminder& r : reminders)
        if (!r.isCompleted && (r.reminderDate > current || r.repeatInterval != RepeatInterval::none))
            scheduleReminderNotification(r);
}

// ---- derived lists ---------------------------------------------------------------------

void SecretaryManager::checkDay() {
    const QDateTime current = now();
    // The day runs from its start up to, but not including, the next day's start. The lower limit
    // matters as well: a clock set back to the day before also drops the lists. On the first call
    // `m_cacheDay` is not valid yet, so the limits are set then.
    if (m_cacheDay.isValid() && current >= m_cacheDay && current < m_cacheNextDay) return;
    invalidateDerivedLists();
    // `findTaskLists` and `todayMeetings` take their limits from these two members, so `checkDay`
    // has to run before them.
    m_cacheDay = Calendar::startOfDay(current);
    m_cacheNextDay = Calendar::startOfNextDay(current);
}

void SecretaryManager::scheduleMidnight() {
    const QDateTime current = now();
    const QDateTime target = Calendar::startOfNextDay(current);
    // Remembered for the timer's slot, which compares it with the clock to tell a real change of
    // day from an early wake-up.
    m_nextMidnight = target;
    // A day can last 25 hours when clocks go back, hence the upper limit; its 90,000,000 ms fit an
    // int. A negative distance becomes 0, since a timer cannot wait a negative time. Should the
    // wait still end too soon, the slot schedules another.
    const qint64 wait = std::clamp<qint64>(current.msecsTo(target), 0, 25LL * 3600 * 1000);
    m_midnight.start(static_cast<int>(wait));
}

// Expects `rows.positions` to be filled, and reads the whole list when `limit` is negative.
QList<SecretaryTask> SecretaryManager::recordsAt(TaskRows& rows, qsizetype limit) const {
    const QList<SecretaryTask>& all = m_tasks.list();
    const qsizetype count = limit < 0 ? rows.positions->size() : std::min(limit, rows.positions->size());
    // The copy of the full list is shared between calls. With 5 positions, a limit of 9 gives a
    // count of 5 and uses or fills `rows.records`; a limit of 2 copies two records and caches
    // nothing, as a partial list must not pass for the full one.
    if (count == rows.positions->size() && rows.records) return *rows.records;
    QList<SecretaryTask> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) out.append(all[(*rows.positions)[i]]);
    if (count == rows.positions->size()) rows.records = out;
    return out;
}

// The open tasks (urgent first, in list order within a priority: a stable sort by
// priority, counted in one pass) and today's tasks depend on the list and the day only:
// whichever of them is missing is found in the same pass over the tasks, and so are the
// overdue tasks (open and due before now) when asked for, so a screen asking for all
// three reads the records once.
void SecretaryManager::findTaskLists(bool withOverdue) {
    // Only missing lists are searched for. `pending` and `today` are looked for even if the caller
    // wants just one of them, because the pass over the records costs more than the second test.
    const bool pending = !m_pendingTasks.positions, today = !m_todayTasks.positions;
    const bool overdue = withOverdue && !m_overdueTasks.positions;
    if (!pending && !today && !overdue) return;
    TaskListPositions found =
        findTaskPositions(m_tasks.list(), pending, today, overdue, ts::timeOrderKey(m_cacheDay),
                          ts::timeOrderKey(m_cacheNextDay), overdue ? ts::timeOrderKey(now()) : 0);
    // A list that was not asked for comes back empty-handed, and the check keeps it from wiping
    // positions that are already cached.
    if (found.pending) m_pendingTasks.positions = std::move(found.pending);
    if (found.today) m_todayTasks.positions = std::move(found.today);
    if (found.overdue) m_overdueTasks.positions = std::move(found.overdue);
}

// Works from its arguments alone and uses no member, which lets `readLists` run it on a worker
// while the manager goes on being used. The times are order keys: `start` and `end` limit the day,
// and `current` matters only when `overdue` is set.
SecretaryManager::TaskListPositions SecretaryManager::findTaskPositions(const QList<SecretaryTask>& all, bool pending,
                                                                        bool today, bool overdue, qint64 start,
                                                                        qint64 end, qint64 current) {
    // Relies on `urgent` being the highest priority value; a value outside the range is clamped to
    // the nearest level below, so it cannot index past the arrays.
    constexpr int levels = int(TaskPriority::urgent) + 1;
    // A long list is read in runs at once (the pass reads every record: tens of megabytes at
    // 100,000 tasks), each run's finds in list order, joined in run order.
    struct Run {
        // Slot 0 stays 0 and slot k counts the tasks of the k-th most urgent level. This shift by
        // one is what lets the running sum further down turn counts into start positions.
        std::array<qsizetype, levels + 1> first{};
        QList<qsizetype> todays, overdues;
    };
    const unsigned runs = ts::runsFor(size_t(all.size()), kTasksPerRun, kMostRuns);
    // Rounded up so that the runs cover the whole list: 10 tasks in 3 runs give 4 per run, that is
    // 0 to 3, 4 to 7 and 8 to 9. `runs` must be at least 1.
    const qsizetype perRun = (all.size() + runs - 1) / runs;
    std::vector<Run> found(runs);
    std::vector<qint8> levelAt;  // each open task's priority, -1 for the others
    // Shared by the runs without a lock, which works because each run writes only the elements of
    // its own range and each element is a separate byte.
    if (pending) levelAt.assign(size_t(all.size()), -1);
    ts::inRuns(runs, [&](unsigned run) {
        Run& mine = found[run];
        // The last run is cut off at the list's end; a run that would start beyond it has an empty
        // loop.
        const qsizetype last = std::min(all.size(), (run + 1) * perRun);
        for (qsizetype i = run * perRun; i < last; ++i) {
            const SecretaryTask& t = all[i];
            if (pending && !t.isCompleted) {
                const int l = std::clamp(int(ts::rawValue(t.priority)), 0, levels - 1);
                levelAt[size_t(i)] = qint8(l);
                ++mine.first[size_t(levels - 1 - l) + 1];
            }
            if (today && task_due::within(t, start, end)) mine.todays.append(i);
            if (overdue && task_due::overdue(t, current)) mine.overdues.append(i);
        }
    });
    TaskListPositions lists;
    const auto joined = [&](QList<qsizetype> Run::*part) {
        // Runs cover rising ranges, so appending them in run order yields rising positions, the
        // same as a single pass would.
        QList<qsizetype> out = std::move(found[0].*part);
        for (unsigned run = 1; run < runs; ++run) out.append(found[run].*part);
        return out;
    };
    if (today) lists.today = joined(&Run::todays);
    if (overdue) lists.overdue = joined(&Run::overdues);
    if (!pending) return lists;
    std::array<qsizetype, levels + 1> first{};
    for (const Run& run : found)
        for (size_t k = 1; k < first.size(); ++k) first[k] += run.first[k];
    // Turns counts into start positions. With four levels holding 2, 1, 0 and 3 open tasks, the
    // slots 0, 2, 1, 0, 3 become 0, 2, 3, 3, 6: urgent tasks start at 0, the next level at 2, the
    // lowest at 3, and the last slot is the total of 6.
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    QList<qsizetype> out(first.back());
    // Walks the tasks in list order and moves a level's start on by one after each placement,
    // which keeps list order within a priority and fills each slot of `out` once.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (const int l = levelAt[size_t(i)]; l >= 0) out[first[size_t(levels - 1 - l)]++] = i;
    lists.pending = std::move(out);
    return lists;
}

// The reference points into the cache and holds only until the task lists are invalidated, so a
// caller that changes tasks while walking the positions needs a copy.
const QList<qsizetype>& SecretaryManager::pendingTaskPositions() {
    checkDay();
    findTaskLists(false);
    return *m_pendingTasks.positions;
}

const QList<qsizetype>& SecretaryManager::todayTaskPositions() {
    checkDay();
    findTaskLists(false);
    return *m_todayTasks.positions;
}

const QList<qsizetype>& SecretaryManager::overdueTaskPositions() {
    checkDay();
    findTaskLists(true);
    return *m_overdueTasks.positions;
}

QList<SecretaryTask> SecretaryManager::pendingTasks() {
    // Called for its effect: it fills the positions that `recordsAt` dereferences. The other
    // record getters depend on the same order.
    pendingTaskPositions();
    return recordsAt(m_pendingTasks);
}

QList<SecretaryTask> SecretaryManager::pendingTasks(qsizetype limit) {
    pendingTaskPositions();
    // A negative limit means "everything" to `recordsAt`, so it is raised to 0 here and gives an
    // empty list.
    return recordsAt(m_pendingTasks, std::max<qsizetype>(limit, 0));
}

QList<SecretaryTask> SecretaryManager::todayTasks() {
    todayTaskPositions();
    return recordsAt(m_todayTasks);
}

QList<SecretaryTask> SecretaryManager::todayTasks(qsizetype limit) {
    todayTaskPositions();
    return recordsAt(m_todayTasks, std::max<qsizetype>(limit, 0));
}

QList<SecretaryTask> SecretaryManager::overdueTasks(qsizetype limit) {
    overdueTaskPositions();
    return recordsAt(m_overdueTasks, std::max<qsizetype>(limit, 0));
}

QList<SecretaryTask> SecretaryManager::overdueTasks() {
    overdueTaskPositions();
    return recordsAt(m_overdueTasks);
}

qsizetype SecretaryManager::pendingTaskCount() { return pendingTaskPositions().size(); }
qsizetype SecretaryManager::todayTaskCount() { return todayTaskPositions().size(); }
qsizetype SecretaryManager::overdueTaskCount() { return overdueTaskPositions().size(); }

QList<SecretaryReminder> SecretaryManager::upcomingReminders() {
    checkDay();
    // `now()` is read only when the list is missing; the answer is then reused until reminders are
    // invalidated or the day changes.
    if (!m_upcomingReminders) m_upcomingReminders = remindersAfter(m_reminders, now());
    return *m_upcomingReminders;
}

namespace {
qint64 startKey(const Meeting& m) { return ts::timeOrderKey(m.startTime); }

const QString kOverdueSign = QStringLiteral("\u26A0\uFE0F");
const QString kMeetingSign = QStringLiteral("\U0001F4C5");
const QString kTaskSign = QStringLiteral("\u2705");
const QString kReminderSign = QStringLiteral("\U0001F514");
}  // namespace

// The signs stand in the order in which `makeDailyBriefing` adds its highlights. The "Next" line
// begins with no sign.
QStringList SecretaryManager::briefingSigns() { return {kOverdueSign, kMeetingSign, kTaskSign, kReminderSign}; }

QList<Meeting> SecretaryManager::todayMeetings() {
    checkDay();
    if (!m_todayMeetings) {
        const qint64 start = ts::timeOrderKey(m_cacheDay), end = ts::timeOrderKey(m_cacheNextDay);
        m_todayMeetings = pickedInOrder(
            m_meetings,
            [&](const Meeting& m) {
                const qint64 at = ts::timeOrderKey(m.startTime);
                // The end is excluded, so a meeting that starts exactly at midnight belongs to the
                // day it opens and not to both.
                return at >= start && at < end;
            },
            startKey);
    }
    return *m_todayMeetings;
}

QList<Meeting> SecretaryManager::upcomingMeetings() {
    checkDay();
    if (!m_upcomingMeetings) {
        const qint64 current = ts::timeOrderKey(now());
        // Not limited to today: every meeting that starts later than now is included, and one
        // starting at this very moment is not.
        m_upcomingMeetings = pickedInOrder(
            m_meetings, [&](const Meeting& m) { return ts::timeOrderKey(m.startTime) > current; }, startKey);
    }
    return *m_upcomingMeetings;
}

// ---- daily briefing ----------------------------------------------------------------------

QString SecretaryManager::briefingGreeting() const {
    const int hour = Calendar::components(now()).hour;
    // Hours 0 to 11 are morning, 12 to 16 afternoon and 17 to 23 evening, so 11:59 and 12:00 get
    // different greetings.
    if (hour < 12) return QStringLiteral("Good morning");
    if (hour < 17) return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QCoro::Task<void> SecretaryManager::generateDailyBriefing() {
    // The work is done here without suspending, and a QCoro task starts at once, so the briefing
    // is ready when the call returns, awaited or not.
    makeDailyBriefing();
    co_return;
}

void SecretaryManager::makeDailyBriefing() {
    DailyBriefing b;
    b.id = QUuid::createUuid();
    // The moment is fixed once and used for the reminders' day and for the next meeting, so these
    // agree even if the clock moves on meanwhile.
    b.date = now();
    // Counts only: no task record is copied.
    const qsizetype todayCount = todayTaskCount();
    const qsizetype overdue = overdueTaskCount();
    const auto meetings = todayMeetings();
    const QDateTime start = Calendar::startOfDay(b.date), end = Calendar::startOfNextDay(b.date);
    int reminders = 0;
    for (const SecretaryReminder& r : m_reminders)
        if (r.reminderDate >= start && r.reminderDate < end) ++reminders;

    b.tasksCount = static_cast<int>(todayCount);
    b.meetingsCount = static_cast<int>(meetings.size());
    b.remindersCount = reminders;
    b.overdueCount = static_cast<int>(overdue);
    if (b.overdueCount > 0)
        b.highlights << kOverdueSign + u' ' +
                            ts::countText("SecretaryManager", "You have %n overdue task", "You have %n overdue tasks",
                                          b.overdueCount);
    if (b.meetingsCount > 0) {
        b.highlights << kMeetingSign + u' ' +
                            ts::countText("SecretaryManager", "%n meeting scheduled today",
                                          "%n meetings scheduled today", b.meetingsCount);
        // The next is the first still to start; past ones are not "next".
        const qint64 current = ts::timeOrderKey(b.date);
        // `todayMeetings` is ordered by start, so the first match is the soonest. At 10:00, with
        // meetings at 9:00 and 11:00, the count is 2 and the line names the one at 11:00; after
        // the last start there is no such line.
        const auto next = std::find_if(meetings.begin(), meetings.end(),
                                       [&](const Meeting& m) { return ts::timeOrderKey(m.startTime) > current; });
        if (next != meetings.end())
            b.highlights << QStringLiteral("Next: %1 at %2").arg(next->title, ts::Formatters::time(next->startTime));
    }
    if (b.tasksCount > 0)
        b.highlights << kTaskSign + u' ' +
                            ts::countText("SecretaryManager", "%n task due today", "%n tasks due today", b.tasksCount);
    if (b.remindersCount > 0)
        b.highlights << kReminderSign + u' ' +
                            ts::countText("SecretaryManager", "%n reminder for today", "%n reminders for today",
                                          b.remindersCount);
    b.greeting = briefingGreeting();

    m_dailyBriefing = std::move(b);
    Q_EMIT dailyBriefingChanged();
    Q_EMIT changed();
}

// ---- persistence -----------------------------------------------------------------------

namespace {
template <typename T>
void replaceStoredList(QList<T>& list, QList<T> with) {
    list = std::move(with);
}
template <typename T>
void replaceStoredList(secretary::SavedList<T>& list, QList<T> with) {
    // A list that has just been read already matches the store, and the SavedList is told so after
    // the assignment.
    list.assign(std::move(with));
    list.markStored();
}
template <typename T>
struct StoredListRecord;
template <typename T>
struct StoredListRecord<QList<T>> {
    using type = T;
};
template <typename T>
struct StoredListRecord<secretary::SavedList<T>> {
    using type = T;
};
}  // namespace

namespace {
// The task list keeps a journal of single changes beside its file.
template <typename T>
std::optional<QList<T>> loadStoredList(const QString& key, SecureStore& store, QByteArray* decoded = nullptr) {
    // Only the tasks go through the journal, and only this path fills `decoded`. Reading them with
    // the plain loader would miss changes that stand in the journal alone.
    if (key == SecretaryManager::tasksKey) return secretary::loadJournaledList<T>(key, store, decoded);
    return secretary::loadList<T>(key, store);
}
}  // namespace

void SecretaryManager::saveTasks() {
    if (isLoading()) return;  // written once the read is in, with the changes made meanwhile
    m_tasks.save(tasksKey, m_store);
}
void SecretaryManager::saveReminders() {
    if (isLoading()) return;  // written once the read is in, with the changes made meanwhile
    secretary::saveRecords(m_reminders, remindersKey, m_store);
}
void SecretaryManager::saveMeetings() {
    if (isLoading()) return;  // written once the read is in, with the changes made meanwhile
    secretary::saveRecords(m_meetings, meetingsKey, m_store);
}
void SecretaryManager::saveNotes() {
    if (isLoading()) return;  // written once the read is in, with the changes made meanwhile
    secretary::saveRecords(m_notes, notesKey, m_store);
}
void SecretaryManager::saveEmailDrafts() {
    if (isLoading()) return;  // written once the read is in, with the changes made meanwhile
    secretary::saveRecords(m_emailDrafts, emailDraftsKey, m_store);
}

void SecretaryManager::loadAll() {
    // Reads with the same three parts as `loadAllInBackground`: the reader, the publishing of its
    // result and the closing step. A change to one of them thus affects both ways of loading.
    m_load.read(
        this, false, readLists(), [](SecretaryManager& self, Loaded loaded) { self.publishLoaded(std::move(loaded)); },
        [](SecretaryManager& self, bool) { self.finishRead(); });
}

void SecretaryManager::finishRead() {
    // A briefing made before the lists were read counts them now.
    if (m_dailyBriefing) makeDailyBriefing();
    // Announces the end only if a start was announced, and clears the flag in the same step, so a
    // read through `loadAll` alone emits no `loadingChanged`.
    if (std::exchange(m_announcedLoading, false)) Q_EMIT loadingChanged();
}

// A reminder whose save a kill cut short may have left its notification behind. The first
// time the list could be read, such notifications are withdrawn: after the window's first
// frame, against the list as it is then.
void SecretaryManager::withdrawOrphansOnce() {
    if (m_orphansWithdrawn) return;
    // Set when the withdrawal is scheduled, not when it runs, so that a reload in between does not
    // schedule a second one.
    m_orphansWithdrawn = true;
    ts::afterAwaitedFirstFrame(this, [this] { withdrawOrphanedReminderNotifications(m_reminders); });
}

// ---- background loading ------------------------------------------------------------------

std::function<SecretaryManager::Loaded()> SecretaryManager::readLists() const {
    // Captures the store and the time but not `this`, since the closure may run on a worker: the
    // manager's lists stay untouched there, and the clock is asked on the calling thread.
    return [store = &m_store, at = now()] {
        Loaded loaded;
        // The bytes the tasks came from go last, once the lists are on their way: unmapping
        // megabytes takes milliseconds, which the lists would otherwise wait for.
        QByteArray taskBytes;
        const auto read = [store]<typename T>(std::optional<QList<T>>& list, bool& nothing, const QString& key,
                                              QByteArray* decoded = nullptr) {
            list = loadStoredList<T>(key, *store, decoded);
            // True only if the store is not locked for the key and holds no data for it. A locked
            // list, or one that is stored but cannot be decoded, leaves both results unset, so it
            // is not mistaken for an empty one.
            nothing = !list && !store->isLocked(key) && !store->data(key);
        };
        // Set before the second thread starts. From then on the two threads write different
        // members of `loaded` and different elements of `nothing`, so no lock is needed.
        loaded.day = Calendar::startOfDay(at);
        // The other lists are read beside the tasks, on a thread of their own.
        std::thread others([&loaded, &read, &at] {
            read(loaded.reminders, loaded.nothing[1], remindersKey);
            if (loaded.reminders) loaded.upcomingReminders = remindersAfter(*loaded.reminders, at);
            read(loaded.meetings, loaded.nothing[2], meetingsKey);
            read(loaded.notes, loaded.nothing[3], notesKey);
            read(loaded.emailDrafts, loaded.nothing[4], emailDraftsKey);
        });
        read(loaded.tasks, loaded.nothing[0], tasksKey, &taskBytes);
        // The task lists the screens ask for first, found here rather than in the UI
        // thread's first pass over a long list.
        if (loaded.tasks) {
            loaded.taskLists = findTaskPositions(*loaded.tasks, true, true, true, ts::timeOrderKey(loaded.day),
                                                 ts::timeOrderKey(Calendar::startOfNextDay(at)), ts::timeOrderKey(at));
        }
        // Has to come before the return: the thread refers to `loaded`, `read` and `at`, which
        // live in this call, and its lists are complete only after the join.
        others.join();
        ts::releaseOnWorker(std::move(taskBytes));
        return loaded;
    };
}

void SecretaryManager::loadAllInBackground() {
    m_load.readForFirstFrame(
        this, readLists(), [](SecretaryManager& self, Loaded loaded) { self.publishLoaded(std::move(loaded)); },
        [](SecretaryManager& self, bool) { self.finishRead(); });
    // The exchange lets the signal out only for the first of several overlapping reads;
    // `finishRead` resets the flag.
    if (!std::exchange(m_announcedLoading, true)) Q_EMIT loadingChanged();
}

bool SecretaryManager::publishIfRead() { return m_load.publishIfRead(); }

template <typename L, typename T>
bool SecretaryManager::publish(L& list, std::optional<QList<T>>& read, bool nothingStored,
                               void (SecretaryManager::*signal)(), const std::function<void()>& derived) {
    // Without a list to publish, the one in memory is left as it is and nothing is announced. The
    // result says whether the stored state is known: true if the list was read or nothing is
    // stored, false if it could not be read.
    if (!read) return nothingStored;
    replaceStoredList(list, std::move(*read));
    // Only this list's derived lists: another list's, found already, stand.
    if constexpr (std::is_same_v<T, SecretaryTask>)
        invalidateTaskLists();
    else if constexpr (std::is_same_v<T, SecretaryReminder>)
        invalidateReminderLists();
    else if constexpr (std::is_same_v<T, Meeting>)
        invalidateMeetingLists();
    // Runs after the invalidation, which would wipe what it puts in, and before the signals, so
    // that slots already find the prepared lists.
    if (derived) derived();
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
    return true;
}

void SecretaryManager::publishLoaded(Loaded loaded) {
    // The lists found on the worker stand when they were found for the current day.
    publish(m_tasks, loaded.tasks, loaded.nothing[0], &SecretaryManager::tasksChanged, [&] {
        // Brings `m_cacheDay` up to date before the comparison, and does so first because it may
        // clear the caches filled below. If a read begins at 23:59:59 and is published at
        // 00:00:01, `loaded.day` is the day before, so its lists are dropped and found again when
        // asked for.
        checkDay();
        if (!loaded.taskLists || loaded.day != m_cacheDay) return;
        m_pendingTasks.positions = std::move(loaded.taskLists->pending);
        m_todayTasks.positions = std::move(loaded.taskLists->today);
        m_overdueTasks.positions = std::move(loaded.taskLists->overdue);
    });
    // Orphans are looked for only when the stored state of the reminders is known. After a failed
    // read the list in memory may lack stored reminders, and their notifications would be
    // withdrawn as orphans.
    if (publish(m_reminders, loaded.reminders, loaded.nothing[1], &SecretaryManager::remindersChanged, [&] {
            checkDay();
            if (loaded.upcomingReminders && loaded.day == m_cacheDay)
                m_upcomingReminders = std::move(loaded.upcomingReminders);
        }))
        withdrawOrphansOnce();
    publish(m_meetings, loaded.meetings, loaded.nothing[2], &SecretaryManager::meetingsChanged);
    publish(m_notes, loaded.notes, loaded.nothing[3], &SecretaryManager::notesChanged);
    publish(m_emailDrafts, loaded.emailDrafts, loaded.nothing[4], &SecretaryManager::emailDraftsChanged);
}

#include "moc_SecretaryManager.cpp"
