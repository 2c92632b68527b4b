#include "Tessaly/Secretary/SecretaryManager.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/ReminderNotifications.h"
#include "Tessaly/Secretary/SecretaryStorage.h"

#include <QPointer>
#include <algorithm>

using ts::Calendar;

namespace {

template <typename T>
QList<T> filtered(const QList<T>& list, auto&& keep) {
    QList<T> out;
    out.reserve(list.size());
    for (const T& e : list)
        if (keep(e)) out.append(e);
    return out;
}

template <typename T>
QList<T> stableSorted(QList<T> list, auto&& less) {
    std::stable_sort(list.begin(), list.end(), less);
    return list;
}

template <typename T>
bool removeAllWithId(QList<T>& list, const QUuid& id) {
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

SecretaryManager& SecretaryManager::shared() {
    static SecretaryManager* manager = new SecretaryManager(SecureStore::shared());
    return *manager;
}

SecretaryManager::SecretaryManager(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    m_midnight.setSingleShot(true);
    // A coarse timer may fire up to 5% early (over an hour on a day's wait).
    m_midnight.setTimerType(Qt::PreciseTimer);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        // Not yet midnight by the clock (an early wake-up, or a clock set back): wait on.
        if (now() < m_nextMidnight) return scheduleMidnight();
        invalidateDerivedLists();
        Q_EMIT derivedListsChanged();
        Q_EMIT changed();
        scheduleMidnight();
    });
    loadAll();
    m_store.registerReloader([self = QPointer<SecretaryManager>(this)] {
        if (self) self->loadAll();
    });
    scheduleMidnight();
}

SecretaryManager::~SecretaryManager() = default;

QDateTime SecretaryManager::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// ---- published state -------------------------------------------------------------------

#define TS_SECRETARY_SETTER(Setter, Member, Type, Signal) \
    void SecretaryManager::Setter(QList<Type> value) {    \
        Member = std::move(value);                        \
        Q_EMIT Signal();                                  \
        Q_EMIT changed();                                 \
    }
TS_SECRETARY_SETTER(setTasks, m_tasks, SecretaryTask, tasksChanged)
TS_SECRETARY_SETTER(setReminders, m_reminders, SecretaryReminder, remindersChanged)
TS_SECRETARY_SETTER(setMeetings, m_meetings, Meeting, meetingsChanged)
TS_SECRETARY_SETTER(setNotes, m_notes, QuickNote, notesChanged)
TS_SECRETARY_SETTER(setEmailDrafts, m_emailDrafts, EmailDraft, emailDraftsChanged)
TS_SECRETARY_SETTER(setContacts, m_contacts, SecretaryContact, contactsChanged)
TS_SECRETARY_SETTER(setVoiceMemos, m_voiceMemos, VoiceMemo, voiceMemosChanged)
#undef TS_SECRETARY_SETTER

// ---- operations ------------------------------------------------------------------------

void SecretaryManager::invalidateDerivedLists() {
    m_pendingTasks.reset();
    m_todayTasks.reset();
    m_overdueTasks.reset();
    m_upcomingReminders.reset();
    m_todayMeetings.reset();
    m_upcomingMeetings.reset();
}

void SecretaryManager::updateTask(const SecretaryTask& task) {
    if (!replaceFirst(m_tasks, task)) return;
    invalidateDerivedLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    saveTasks();
}

void SecretaryManager::deleteTask(const QUuid& id) {
    const bool removed = removeAllWithId(m_tasks, id);
    invalidateDerivedLists();
    if (removed) {
        Q_EMIT tasksChanged();
        Q_EMIT changed();
    }
    saveTasks();
}

void SecretaryManager::toggleTaskCompletion(const QUuid& id) {
    auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const SecretaryTask& t) { return t.id == id; });
    if (it == m_tasks.end()) return;
    it->isCompleted = !it->isCompleted;
    if (it->isCompleted)
        it->completedAt = now();
    else
        it->completedAt.reset();
    const bool completed = it->isCompleted;
    invalidateDerivedLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    if (completed) Q_EMIT significantEvent();
    saveTasks();
}

void SecretaryManager::deleteReminder(const QUuid& id) {
    const bool removed = removeAllWithId(m_reminders, id);
    invalidateDerivedLists();
    if (removed) {
        Q_EMIT remindersChanged();
        Q_EMIT changed();
    }
    saveReminders();
    withdrawReminderNotification(id);
}

void SecretaryManager::setReminderCompleted(const QUuid& id, bool completed) {
    auto it =
        std::find_if(m_reminders.begin(), m_reminders.end(), [&](const SecretaryReminder& r) { return r.id == id; });
    if (it == m_reminders.end() || it->isCompleted == completed) return;
    it->isCompleted = completed;
    const SecretaryReminder reminder = *it;
    invalidateDerivedLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    if (completed)
        withdrawReminderNotification(id);
    else
        scheduleReminderNotification(reminder);
}

void SecretaryManager::addTask(const SecretaryTask& task) {
    m_tasks.append(task);
    invalidateDerivedLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    saveTasks();
}

void SecretaryManager::addReminder(const SecretaryReminder& reminder) {
    m_reminders.append(reminder);
    invalidateDerivedLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    scheduleReminderNotification(reminder);
}

bool SecretaryManager::addMeeting(const Meeting& meeting) {
    if (!secretary::acceptsRecord(meeting, QStringLiteral("a meeting"))) return false;
    m_meetings.append(meeting);
    invalidateDerivedLists();
    Q_EMIT meetingsChanged();
    Q_EMIT changed();
    saveMeetings();
    return true;
}

void SecretaryManager::addNote(const QuickNote& note) {
    m_notes.prepend(note);
    Q_EMIT notesChanged();
    Q_EMIT changed();
    saveNotes();
}

void SecretaryManager::updateNote(const QuickNote& note) {
    if (!replaceFirst(m_notes, note)) return;
    Q_EMIT notesChanged();
    Q_EMIT changed();
    saveNotes();
}

void SecretaryManager::deleteNote(const QUuid& id) {
    if (removeAllWithId(m_notes, id)) {
        Q_EMIT notesChanged();
        Q_EMIT changed();
    }
    saveNotes();
}

void SecretaryManager::addEmailDraft(const EmailDraft& draft) {
    m_emailDrafts.prepend(draft);
    Q_EMIT emailDraftsChanged();
    Q_EMIT changed();
    saveEmailDrafts();
}

void SecretaryManager::updateEmailDraft(const EmailDraft& draft) {
    if (!replaceFirst(m_emailDrafts, draft)) return;
    Q_EMIT emailDraftsChanged();
    Q_EMIT changed();
    saveEmailDrafts();
}

void SecretaryManager::deleteEmailDraft(const QUuid& id) {
    if (removeAllWithId(m_emailDrafts, id)) {
        Q_EMIT emailDraftsChanged();
        Q_EMIT changed();
    }
    saveEmailDrafts();
}

void SecretaryManager::addTasks(const QList<SecretaryTask>& tasks) {
    if (tasks.isEmpty()) return;
    m_tasks.append(tasks);
    invalidateDerivedLists();
    Q_EMIT tasksChanged();
    Q_EMIT changed();
    saveTasks();
}

void SecretaryManager::addReminders(const QList<SecretaryReminder>& reminders) {
    if (reminders.isEmpty()) return;
    m_reminders.append(reminders);
    invalidateDerivedLists();
    Q_EMIT remindersChanged();
    Q_EMIT changed();
    saveReminders();
    const QDateTime current = now();
    for (const SecretaryReminder& r : reminders)
        if (!r.isCompleted && (r.reminderDate > current || r.repeatInterval != RepeatInterval::none))
            scheduleReminderNotification(r);
}

// ---- derived lists ---------------------------------------------------------------------

void SecretaryManager::checkDay() {
    const QDateTime current = now();
    if (m_cacheDay.isValid() && current >= m_cacheDay && current < m_cacheNextDay) return;
    invalidateDerivedLists();
    m_cacheDay = Calendar::startOfDay(current);
    m_cacheNextDay = Calendar::startOfNextDay(current);
}

void SecretaryManager::scheduleMidnight() {
    const QDateTime current = now();
    const QDateTime target = Calendar::startOfNextDay(current);
    m_nextMidnight = target;
    const qint64 wait = std::clamp<qint64>(current.msecsTo(target), 0, 25LL * 3600 * 1000);
    m_midnight.start(static_cast<int>(wait));
}

QList<SecretaryTask> SecretaryManager::pendingTasks() {
    checkDay();
    if (!m_pendingTasks)
        m_pendingTasks = stableSorted(filtered(m_tasks, [](const SecretaryTask& t) { return !t.isCompleted; }),
                                      [](const SecretaryTask& a, const SecretaryTask& b) {
                                          return ts::rawValue(a.priority) > ts::rawValue(b.priority);
                                      });
    return *m_pendingTasks;
}

QList<SecretaryTask> SecretaryManager::todayTasks() {
    checkDay();
    if (!m_todayTasks) {
        const QDateTime start = m_cacheDay, end = m_cacheNextDay;
        m_todayTasks = filtered(
            m_tasks, [&](const SecretaryTask& t) { return t.dueDate && *t.dueDate >= start && *t.dueDate < end; });
    }
    return *m_todayTasks;
}

QList<SecretaryTask> SecretaryManager::overdueTasks() {
    checkDay();
    if (!m_overdueTasks) {
        const QDateTime current = now();
        m_overdueTasks = filtered(
            m_tasks, [&](const SecretaryTask& t) { return t.dueDate && !t.isCompleted && *t.dueDate < current; });
    }
    return *m_overdueTasks;
}

QList<SecretaryReminder> SecretaryManager::upcomingReminders() {
    checkDay();
    if (!m_upcomingReminders) {
        const QDateTime current = now();
        m_upcomingReminders = stableSorted(
            filtered(m_reminders, [&](const SecretaryReminder& r) { return r.reminderDate > current; }),
            [](const SecretaryReminder& a, const SecretaryReminder& b) { return a.reminderDate < b.reminderDate; });
    }
    return *m_upcomingReminders;
}

namespace {
bool startsEarlier(const Meeting& a, const Meeting& b) { return a.startTime < b.startTime; }
}  // namespace

QList<Meeting> SecretaryManager::todayMeetings() {
    checkDay();
    if (!m_todayMeetings) {
        const QDateTime start = m_cacheDay, end = m_cacheNextDay;
        m_todayMeetings = stableSorted(
            filtered(m_meetings, [&](const Meeting& m) { return m.startTime >= start && m.startTime < end; }),
            startsEarlier);
    }
    return *m_todayMeetings;
}

QList<Meeting> SecretaryManager::upcomingMeetings() {
    checkDay();
    if (!m_upcomingMeetings) {
        const QDateTime current = now();
        m_upcomingMeetings =
            stableSorted(filtered(m_meetings, [&](const Meeting& m) { return m.startTime > current; }), startsEarlier);
    }
    return *m_upcomingMeetings;
}

// ---- daily briefing ----------------------------------------------------------------------

QString SecretaryManager::briefingGreeting() const {
    const int hour = Calendar::components(now()).hour;
    if (hour < 12) return QStringLiteral("Good morning");
    if (hour < 17) return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QCoro::Task<void> SecretaryManager::generateDailyBriefing() {
    DailyBriefing b;
    b.id = QUuid::createUuid();
    b.date = now();
    const auto today = todayTasks();
    const auto overdue = overdueTasks();
    const auto meetings = todayMeetings();
    const QDateTime start = Calendar::startOfDay(b.date), end = Calendar::startOfNextDay(b.date);
    int reminders = 0;
    for (const SecretaryReminder& r : m_reminders)
        if (r.reminderDate >= start && r.reminderDate < end) ++reminders;

    b.tasksCount = static_cast<int>(today.size());
    b.meetingsCount = static_cast<int>(meetings.size());
    b.remindersCount = reminders;
    b.overdueCount = static_cast<int>(overdue.size());
    if (b.overdueCount > 0)
        b.highlights << QStringLiteral("\u26A0\uFE0F You have %1 overdue task(s)").arg(b.overdueCount);
    if (b.meetingsCount > 0) {
        b.highlights << QStringLiteral("\U0001F4C5 %1 meeting(s) scheduled today").arg(b.meetingsCount);
        b.highlights << QStringLiteral("Next: %1 at %2")
                            .arg(meetings.first().title, ts::Formatters::time(meetings.first().startTime));
    }
    if (b.tasksCount > 0) b.highlights << QStringLiteral("\u2705 %1 task(s) due today").arg(b.tasksCount);
    if (b.remindersCount > 0)
        b.highlights << QStringLiteral("\U0001F514 %1 reminder(s) for today").arg(b.remindersCount);
    b.greeting = briefingGreeting();

    m_dailyBriefing = std::move(b);
    Q_EMIT dailyBriefingChanged();
    Q_EMIT changed();
    co_return;
}

// ---- persistence -----------------------------------------------------------------------

template <typename T>
bool SecretaryManager::load(QList<T>& list, const QString& key, void (SecretaryManager::*signal)()) {
    auto stored = loadStoredValue<QList<T>>(key, m_store);
    if (!stored) return !m_store.isLocked(key) && !m_store.data(key);  // read: nothing is stored
    list = std::move(*stored);
    invalidateDerivedLists();
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
    return true;
}

void SecretaryManager::saveTasks() { secretary::saveRecords(m_tasks, tasksKey, m_store); }
void SecretaryManager::saveReminders() { secretary::saveRecords(m_reminders, remindersKey, m_store); }
void SecretaryManager::saveMeetings() { secretary::saveRecords(m_meetings, meetingsKey, m_store); }
void SecretaryManager::saveNotes() { secretary::saveRecords(m_notes, notesKey, m_store); }
void SecretaryManager::saveEmailDrafts() { secretary::saveRecords(m_emailDrafts, emailDraftsKey, m_store); }

void SecretaryManager::loadAll() {
    load(m_tasks, tasksKey, &SecretaryManager::tasksChanged);
    const bool remindersRead = load(m_reminders, remindersKey, &SecretaryManager::remindersChanged);
    // A reminder whose save a kill cut short may have left its notification behind. The
    // first time the list could be read, such notifications are withdrawn.
    if (remindersRead && !m_orphansWithdrawn) {
        m_orphansWithdrawn = true;
        withdrawOrphanedReminderNotifications(m_reminders);
    }
    load(m_meetings, meetingsKey, &SecretaryManager::meetingsChanged);
    load(m_notes, notesKey, &SecretaryManager::notesChanged);
    load(m_emailDrafts, emailDraftsKey, &SecretaryManager::emailDraftsChanged);
    invalidateDerivedLists();
}
