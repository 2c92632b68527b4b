/*
 * Keeps the secretary's reminders and one to-do list of the calendar in step. The sync service
 * runs pass, which waits for the links and reminders to load, finds or makes the list, reads it on
 * a worker thread, lets ReminderMerge plan the operations and applies them one by one. It then
 * reads the list again, so that the saved links hold the fingerprints of what both sides now
 * contain. While watching is on, calendar changes ask the service for another run after a quiet
 * delay. Links pair a reminder with a to-do and are the memory that later passes compare against.
 */
#include "Tessaly/Sync/ReminderListSync.h"

#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/ReminderSyncService.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using ts::calendar::CalendarStore;
using ts::calendar::Todo;
using Op = ReminderMerge::Op;

namespace {

// The pointer leads into the secretary's own list, so callers copy the reminder before they change
// the store.
const SecretaryReminder* reminderWithID(const SecretaryManager& secretary, const QUuid& id) {
    for (const SecretaryReminder& r : secretary.reminders())
        if (r.id == id) return &r;
    return nullptr;
}

// The to-do's values from a reminder: its date as due moment and as the one alarm. The
// repeat interval is not written.
void fill(Todo& todo, const SecretaryReminder& reminder) {
    todo.title = reminder.title;
    todo.notes = reminder.notes;
    todo.completed = reminder.isCompleted;
    todo.due = reminder.reminderDate;
    todo.alarm = reminder.reminderDate;
}

// Compares canonically, so an accent that is merely stored differently does not count as an edit
// and overwrite the to-do's text.
bool sameText(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// What changed in the reminder since the last sync (`was`), carried into the to-do;
// everything else stays as the to-do has it. A moved due moves an alarm that was at the
// old due.
void carryChanges(Todo& todo, const SecretaryReminder& reminder, const ReminderFingerprint& was) {
    const ReminderFingerprint now = ReminderFingerprint::of(reminder);
    if (!sameText(now.title, was.title)) todo.title = reminder.title;
    if (!sameText(now.notes, was.notes)) todo.notes = reminder.notes;
    if (now.completed != was.completed) todo.completed = reminder.isCompleted;
    // Rounds down to whole minutes, also before 1970: 125 gives 2, -1 and -60 give -1, -61 gives
    // -2. Plain division would put -59 to 59 into one minute. No due stays distinct from any
    // minute.
    const auto minute = [](std::optional<qint64> secs) {
        return secs ? std::optional(*secs >= 0 ? *secs / 60 : -((-*secs + 59) / 60)) : std::nullopt;
    };
    if (minute(now.dueEpoch) != minute(was.dueEpoch)) {
        const auto epoch = [](const std::optional<QDateTime>& t) {
            return t ? std::optional(t->toSecsSinceEpoch()) : std::nullopt;
        };
        if (todo.alarm && minute(epoch(todo.alarm)) == minute(epoch(todo.due))) todo.alarm = reminder.reminderDate;
        todo.due = reminder.reminderDate;
    }
}

}  // namespace

// Made on first use and never deleted, so it needs no place in the order of teardown at exit.
ReminderListSync& ReminderListSync::shared() {
    static ReminderListSync* sync = new ReminderListSync(ReminderSyncService::shared(), SecretaryManager::shared(),
                                                         CalendarStore::shared(), &SecureStore::shared(), true);
    return *sync;
}

ReminderListSync::ReminderListSync(ReminderSyncService& service, SecretaryManager& secretary, CalendarStore& calendar,
                                   SecureStore* store, bool background, Delay delay, QObject* parent)
    : QObject(parent),
      m_service(service),
      m_secretary(secretary),
      m_calendar(calendar),
      m_store(store),
      m_background(background),
      m_delay(std::move(delay)) {
    // The default delay is a single-shot timer; the function it returns cancels the wait.
    if (!m_delay)
        m_delay = [this](std::chrono::milliseconds after, std::function<void()> work) -> std::function<void()> {
            QPointer<QTimer> timer = new QTimer(this);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [timer, work = std::move(work)] {
                timer->deleteLater();
                work();
            });
            timer->start(after);
            // Once the timer has fired and been deleted the guarded pointer is null, so a late
            // cancel does nothing.
            return [timer] {
                if (timer) timer->deleteLater();
            };
        };
    connect(&m_calendar, &CalendarStore::changed, this, &ReminderListSync::calendarChanged);
    // The service drives this object: the first function runs one pass, the second turns watching
    // on or off.
    service.setSyncRun([this](ReminderSyncService& s) { return pass(s); }, [this](bool on) { watch(on); });
    // Without a store the links live in memory only and count as loaded at once; otherwise pass
    // would wait for a signal that never comes.
    if (m_store)
        m_store->loadNowAndOnReload(this, [this] { loadLinks(); });
    else
        m_linksLoaded = true;
}

void ReminderListSync::loadLinks() {
    m_load.read(
        this, m_background, [store = m_store] { return loadStoredValue<QList<ReminderLink>>(linksKey, *store); },
        [](ReminderListSync& self, std::optional<QList<ReminderLink>> links) {
            // A missing value gives an empty list, as before the first sync.
            self.m_links = links.value_or(QList<ReminderLink>());
        },
        [](ReminderListSync& self, bool) {
            // The flag is set before the signal, which wakes a pass suspended on linksLoaded.
            self.m_linksLoaded = true;
            Q_EMIT self.linksLoaded();
        });
}

void ReminderListSync::saveLinks() {
    if (m_store) saveStoredValue(m_links, linksKey, *m_store);
}

void ReminderListSync::watch(bool on) {
    m_watching = on;
    // Switching off also drops a run that is still waiting out its delay.
    if (!on && m_cancelPending) {
        m_cancelPending();
        m_cancelPending = {};
    }
}

void ReminderListSync::calendarChanged() {
    if (!m_watching || !m_service.isEnabled()) return;
    // Each change restarts the delay, so a burst of changes ends in a single run.
    if (m_cancelPending) m_cancelPending();
    m_cancelPending = m_delay(debounce, [self = QPointer<ReminderListSync>(this)] {
        if (!self) return;
        // Cleared first, because this cancel function belongs to a delay that is over and syncNow
        // may lead to new changes. Sync may also have been switched off during the wait, hence the
        // second test.
        self->m_cancelPending = {};
        if (self->m_service.isEnabled()) self->m_service.syncNow();
    });
}

// listID is taken by value because the coroutine outlives the call expression's references; error
// must stay valid until the task ends. The worker captures the calendar, not this object, and
// returns its message with the result, so the caller's string is written only after resuming. No
// member is used after the wait, and the caller checks whether the object still exists.
QCoro::Task<std::optional<QList<Todo>>> ReminderListSync::readList(QString listID, QString* error) {
    CalendarStore* calendar = &m_calendar;
    QFuture<std::pair<std::optional<QList<Todo>>, QString>> future =
        QtConcurrent::run(&ts::workerPool(), [calendar, listID] {
            QString why;
            std::optional<QList<Todo>> todos = calendar->todos(listID, &why);
            return std::make_pair(std::move(todos), why);
        });
    std::pair<std::optional<QList<Todo>>, QString> result = co_await future;
    if (error) *error = result.second;
    co_return std::move(result.first);
}

// Either object can be destroyed while the coroutine is suspended, so both guards are tested after
// each wait before a member is touched. Failures to make or read the list go to recordError;
// passFinished is emitted only when the whole pass succeeds.
QCoro::Task<void> ReminderListSync::pass(ReminderSyncService& service) {
    QPointer<ReminderListSync> self(this);
    QPointer<ReminderSyncService> serviceGuard(&service);
    ++m_passes;
    if (!m_linksLoaded) {
        co_await qCoro(this, &ReminderListSync::linksLoaded);
        if (!self || !serviceGuard) co_return;
    }
    // The signal reports a change of the loading state, not its end, so the state is tested again.
    // Planning earlier would compare the to-dos with an incomplete list of reminders.
    while (m_secretary.isLoading()) {
        co_await qCoro(&m_secretary, &SecretaryManager::loadingChanged);
        if (!self || !serviceGuard) co_return;
    }

    CalendarStore* calendar = &m_calendar;
    QFuture<QList<ts::calendar::CalendarInfo>> listsRead = QtConcurrent::run(
        &ts::workerPool(), [calendar] { return calendar->calendars(ts::calendar::EntityType::reminder); });
    const QList<ts::calendar::CalendarInfo> lists = co_await listsRead;
    if (!self || !serviceGuard) co_return;
    QString listID;
    // The list is found by its title; if several share it, the first one is used.
    for (const auto& info : lists)
        if (info.title == listName) {
            listID = info.identifier;
            break;
        }
    if (listID.isEmpty()) {
        const auto made = m_calendar.createCalendar(listName);
        if (!made) {
            service.recordError(listFailedMessage());
            co_return;
        }
        listID = made->identifier;
        // The linked to-dos are not in a list just made: without their links nothing
        // is deleted for them, and what agrees on both sides is linked again.
        m_links.clear();
    }

    QString why;
    const std::optional<QList<Todo>> items = co_await readList(listID, &why);
    if (!self || !serviceGuard) co_return;
    // No value means the read failed, which is not the same as an empty list: taken as empty,
    // linked to-dos would appear to be deleted. The pass stops before any reminder or to-do is
    // changed.
    if (!items) {
        service.recordError(readFailedMessage() + why);
        co_return;
    }

    QList<RemoteReminder> remote;
    for (const Todo& t : *items) remote.append(RemoteReminder::of(t));
    ReminderMerge::Local local;
    for (const SecretaryReminder& r : m_secretary.reminders()) local.append({r.id, ReminderFingerprint::of(r)});
    for (const Op& op : ReminderMerge::plan(local, remote, m_links)) apply(op, listID, *items);
    m_links = ReminderMerge::prune(m_links, ReminderMerge::staleLinks(local, remote, m_links));

    // Saving can alter a to-do, as when a repeating one moves on, so the fingerprints come from
    // what the calendar now holds rather than from what was sent.
    const std::optional<QList<Todo>> after = co_await readList(listID, &why);
    if (!self || !serviceGuard) co_return;
    if (!after) {
        // The operations have already been carried out, so their links are kept even though the
        // fingerprints could not be refreshed.
        saveLinks();
        service.recordError(readFailedMessage() + why);
        co_return;
    }
    // Read afresh too, since pulls and deletions have changed the reminders since the plan was
    // made.
    QHash<QUuid, ReminderFingerprint> localNow;
    for (const SecretaryReminder& r : m_secretary.reminders()) localNow.insert(r.id, ReminderFingerprint::of(r));
    QHash<QString, ReminderFingerprint> remoteNow;
    for (const Todo& t : *after) remoteNow.insert(t.identifier, RemoteReminder::of(t).fingerprint());
    m_links = ReminderMerge::refresh(m_links, localNow, remoteNow);
    saveLinks();
    service.recordSync(QDateTime::currentDateTimeUtc());
    Q_EMIT passFinished();
}

// Carries out one operation. The reminder is looked up in the live store, the to-do in the items
// read before the plan; where a side that is needed is gone, the operation is dropped. A failed
// calendar write is logged and the pass goes on with the next operation.
void ReminderListSync::apply(const Op& op, const QString& listID, const QList<Todo>& items) {
    const auto item = [&]() -> const Todo* {
        for (const Todo& t : items)
            if (t.identifier == op.ekID) return &t;
        return nullptr;
    };
    QString error;
    switch (op.kind) {
    case Op::Kind::pushNew: {
        const SecretaryReminder* r = reminderWithID(m_secretary, op.localID);
        if (!r) return;
        Todo todo;
        todo.calendarIdentifier = listID;
        fill(todo, *r);
        if (m_calendar.saveTodo(todo, &error))
            m_links.append({r->id, todo.identifier, ReminderFingerprint::of(*r), ReminderFingerprint::of(*r)});
        else
            TSAppLogger::shared().logWarning(QStringLiteral("A reminder could not be written to the to-do list: ") +
                                             error);
        return;
    }
    case Op::Kind::pushUpdate: {
        const SecretaryReminder* r = reminderWithID(m_secretary, op.localID);
        const Todo* existing = item();
        const auto link = std::find_if(m_links.cbegin(), m_links.cend(),
                                       [&](const ReminderLink& l) { return l.localID == op.localID; });
        if (!r || !existing || link == m_links.cend()) return;
        // Starts from the to-do as it was read, so that what the reminder did not change, such as
        // an alarm of its own, survives the save.
        Todo todo = *existing;
        todo.calendarIdentifier = listID;
        // The reminder is compared with its own last state; a link without one falls back to the
        // to-do's fingerprint.
        carryChanges(todo, *r, link->localFingerprint.value_or(link->fingerprint));
        const bool completing = todo.completed && !existing->completed;
        if (!m_calendar.saveTodo(todo, &error)) {
            TSAppLogger::shared().logWarning(QStringLiteral("A to-do could not be updated: ") + error);
        } else if (completing && !todo.completed) {
            // A to-do that repeats there went on to its next occurrence: so does the reminder,
            // to the new due or, for a to-do without one, the new start.
            SecretaryReminder next = *r;
            next.isCompleted = false;
            if (const std::optional<QDateTime> moved = todo.due ? todo.due : todo.start) next.reminderDate = *moved;
            m_secretary.updateReminder(next);
        }
        return;
    }
    case Op::Kind::pullNew: {
        const RemoteReminder& from = *op.remote;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A to-do without a due is reminded of at its start, when it has one.
        const Todo* todo = item();
        QDateTime when = now;
        if (from.due)
            when = *from.due;
        else if (todo && todo->start)
            when = *todo->start;
        SecretaryReminder r{QUuid::createUuid(),  from.title,     from.notes, when,
                            RepeatInterval::none, from.completed, now};
        m_secretary.addReminder(r);
        // The two fingerprints can differ: a to-do with neither due nor start gives a reminder
        // dated now. Each side keeps its own, so that the filled-in date is not taken for an edit.
        m_links.append({r.id, from.ekID, from.fingerprint(), ReminderFingerprint::of(r)});
        return;
    }
    case Op::Kind::pullUpdate: {
        const SecretaryReminder* found = reminderWithID(m_secretary, op.localID);
        if (!found) return;
        // Working on a copy keeps the id, repeat interval and creation time, which the to-do does
        // not supply.
        SecretaryReminder r = *found;
        r.title = op.remote->title;
        r.notes = op.remote->notes;
        // A to-do without a due leaves the reminder's date as it is.
        if (op.remote->due) r.reminderDate = *op.remote->due;
        r.isCompleted = op.remote->completed;
        m_secretary.updateReminder(r);
        return;
    }
    case Op::Kind::deleteLocal:
        if (reminderWithID(m_secretary, op.localID)) m_secretary.deleteReminder(op.localID);
        return;
    case Op::Kind::deleteRemote:
        // A to-do missing from the items read needs no removal and gives no warning. The links are
        // left alone here; pass prunes them after the last operation.
        if (item() && !m_calendar.removeTodo(listID, op.ekID, &error))
            TSAppLogger::shared().logWarning(QStringLiteral("A to-do could not be removed: ") + error);
        return;
    case Op::Kind::link:
        // Pairs the two without writing to either. If the reminder is gone, the link has no local
        // fingerprint.
        if (const Todo* t = item()) {
            const SecretaryReminder* r = reminderWithID(m_secretary, op.localID);
            m_links.append({op.localID, op.ekID, RemoteReminder::of(*t).fingerprint(),
                            r ? std::optional(ReminderFingerprint::of(*r)) : std::nullopt});
        }
        return;
    }
}

#include "moc_ReminderListSync.cpp"
