#pragma once
// The one store of the secretary's records: tasks, reminders, meetings, quick notes
// and e-mail drafts (kept in the protected store under "secretary_*" keys), contacts,
// voice memos and the latest daily briefing (memory only), and six derived lists
// cached until they are invalidated.
//
// Writers change a published list, call its save operation, call
// invalidateDerivedLists() after a change of tasks, reminders or meetings, and call
// scheduleReminderNotification() after adding a reminder (addReminder() does all of
// it). Reminders are removed with deleteReminder(), which withdraws the notification.
//
// The derived lists that depend on the day ("today", and with them everything computed
// the day before) are invalidated at local midnight, so they never show yesterday.
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Secretary/SecretaryRecords.h"
#include "Tessaly/Secretary/SecretaryStorage.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class SecureStore;

class SecretaryManager : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static SecretaryManager& shared();

    // A store on the given protected store; `clock` gives the current time (the system
    // clock when empty). Loads the lists and registers its reload closure.
    explicit SecretaryManager(SecureStore& store, Clock clock = {}, QObject* parent = nullptr);
    ~SecretaryManager() override;

    inline static const QString tasksKey = QStringLiteral("secretary_tasks");
    inline static const QString remindersKey = QStringLiteral("secretary_reminders");
    inline static const QString meetingsKey = QStringLiteral("secretary_meetings");
    inline static const QString notesKey = QStringLiteral("secretary_notes");
    inline static const QString emailDraftsKey = QStringLiteral("secretary_email_drafts");

    // ---- published state: each setter replaces the value and announces the change ----
    // The setters neither save nor renew derived lists: they are for tests. Every change
    // goes through one of the operations below, which save.
    const QList<SecretaryTask>& tasks() const { return m_tasks.list(); }
    void setTasks(QList<SecretaryTask> tasks);
    const QList<SecretaryReminder>& reminders() const { return m_reminders; }
    void setReminders(QList<SecretaryReminder> reminders);
    const QList<Meeting>& meetings() const { return m_meetings; }
    void setMeetings(QList<Meeting> meetings);
    const QList<QuickNote>& notes() const { return m_notes; }
    void setNotes(QList<QuickNote> notes);
    const QList<EmailDraft>& emailDrafts() const { return m_emailDrafts; }
    void setEmailDrafts(QList<EmailDraft> drafts);
    const QList<SecretaryContact>& contacts() const { return m_contacts; }
    void setContacts(QList<SecretaryContact> contacts);
    const std::optional<DailyBriefing>& dailyBriefing() const { return m_dailyBriefing; }
    const QList<VoiceMemo>& voiceMemos() const { return m_voiceMemos; }
    void setVoiceMemos(QList<VoiceMemo> memos);

    QDateTime now() const;

    // ---- operations ----------------------------------------------------------------
    // Clears the six cached derived lists; announces nothing.
    void invalidateDerivedLists();
    // Replaces the first task with the task's id; nothing happens when there is none.
    void updateTask(const SecretaryTask& task);
    // Removes every task with the id; saves even when nothing matched.
    void deleteTask(const QUuid& id);
    // Flips completion of the first task with the id (completedAt now, or none).
    void toggleTaskCompletion(const QUuid& id);
    // Removes every reminder with the id, saves, and withdraws its pending notification.
    void deleteReminder(const QUuid& id);
    // Marks the first reminder with the id done or open; a done reminder's pending
    // notification is withdrawn, a reopened one is scheduled again.
    void setReminderCompleted(const QUuid& id, bool completed);

    // Convenience writers that keep the writer contract. A record with a number that is
    // not finite (a meeting's duration) is refused: false, and an error is logged.
    void addTask(const SecretaryTask& task);
    void addReminder(const SecretaryReminder& reminder);
    // Replaces the first reminder with the reminder's id, saves and schedules its
    // notification again (it follows the new title and date); nothing for an unknown id.
    void updateReminder(const SecretaryReminder& reminder);
    bool addMeeting(const Meeting& meeting);
    // Puts the note at the front (newest first) and saves the notes.
    void addNote(const QuickNote& note);
    // Replaces the first note with the note's id and saves; nothing for an unknown id.
    void updateNote(const QuickNote& note);
    // Removes every note with the id and saves.
    void deleteNote(const QUuid& id);
    // The same three for e-mail drafts (newest first).
    void addEmailDraft(const EmailDraft& draft);
    void updateEmailDraft(const EmailDraft& draft);
    void deleteEmailDraft(const QUuid& id);
    // Appends several records with one save (imports). Reminders get their notification
    // only while open and due after now or repeating: a finished or past one gets none.
    void addTasks(const QList<SecretaryTask>& tasks);
    void addReminders(const QList<SecretaryReminder>& reminders);
    // Puts tasks back where they stood (an undone deletion): each at its position in
    // the list, in ascending order of positions, clamped to the list's end; one save.
    void restoreTasks(const QList<std::pair<qsizetype, SecretaryTask>>& tasks);
    // Removes every meeting with the id and saves.
    void deleteMeeting(const QUuid& id);

    // ---- derived lists (cached) -----------------------------------------------------
    // The task lists are kept as positions in tasks(): renewing them copies no record.
    // The lists of records are made from the positions when first asked for.
    QList<SecretaryTask> pendingTasks();  // open tasks, urgent first, stable
    QList<SecretaryTask> todayTasks();    // due today, done or not
    QList<SecretaryTask> overdueTasks();  // open and due strictly before now
    // The first `limit` tasks of each list, and the sizes of the lists, without the whole lists.
    QList<SecretaryTask> pendingTasks(qsizetype limit);
    QList<SecretaryTask> todayTasks(qsizetype limit);
    QList<SecretaryTask> overdueTasks(qsizetype limit);
    qsizetype pendingTaskCount();
    qsizetype todayTaskCount();
    qsizetype overdueTaskCount();
    // Positions in tasks() of the three lists (valid until the tasks change).
    const QList<qsizetype>& pendingTaskPositions();
    const QList<qsizetype>& todayTaskPositions();
    const QList<qsizetype>& overdueTaskPositions();
    QList<SecretaryReminder> upcomingReminders();  // strictly after now, soonest first
    QList<Meeting> todayMeetings();                // starting today, earliest first
    QList<Meeting> upcomingMeetings();             // starting strictly after now, earliest first

    // ---- daily briefing ---------------------------------------------------------------
    // Builds the day's summary from the derived lists and publishes it as dailyBriefing().
    // One made before the lists were read is made again as they arrive.
    QCoro::Task<void> generateDailyBriefing();
    // The same, at once.
    void makeDailyBriefing();
    QString briefingGreeting() const;
    // The signs the briefing's highlights begin with (emoji, drawn from a fallback font).
    static QStringList briefingSigns();

    // ---- AI e-mail writer -------------------------------------------------------------
    // The engine's text of an e-mail about `context` (as typed) in the tone. Engine
    // errors arrive as LLMError; a cancellation stays a cancellation.
    QCoro::Task<QString> generateEmail(QString context, EmailTone tone);

    // ---- persistence --------------------------------------------------------------------
    void saveTasks();
    void saveReminders();
    void saveMeetings();
    void saveNotes();
    void saveEmailDrafts();
    // Reads the five stored lists; undecodable bytes are kept aside under the key
    // followed by ".unreadable" and leave the list as it was.
    void loadAll();

    // The application's store (shared()) reads and decodes its lists on a worker and
    // publishes them on the main thread, so the window never waits for them; set before
    // the first shared(). Until they arrive isLoading() is true, and a change made
    // meanwhile waits for them and is made on what they bring, so it never replaces lists
    // not yet read.
    static void setLoadInBackground(bool inBackground);
    // Reads the lists on a worker, as loadAll() would; loadingChanged() follows.
    void loadAllInBackground();
    bool isLoading() const { return m_load.isLoading(); }
    // Publishes a background read that has ended; never waits. True when no read is left
    // running.
    bool publishIfRead();

Q_SIGNALS:
    void tasksChanged();
    void remindersChanged();
    void meetingsChanged();
    void notesChanged();
    void emailDraftsChanged();
    void contactsChanged();
    void voiceMemosChanged();
    void dailyBriefingChanged();
    // The day changed: the derived lists were invalidated and screens should read them again.
    void derivedListsChanged();
    // After every change of any published value.
    void changed();
    // A task was completed (a moment worth counting for the review prompt).
    void significantEvent();
    // A background read started or was published (isLoading() changed).
    void loadingChanged();

private:
    struct Loaded;
    // What reads the lists (on any thread), as they stand now.
    std::function<Loaded()> readLists() const;
    // After the lists are published, with the changes made meanwhile on them.
    void finishRead();
    // `derived`, when given, fills derived lists after the list is replaced, before the signals.
    template <typename L, typename T>
    bool publish(L& list, std::optional<QList<T>>& read, bool nothingStored, void (SecretaryManager::*signal)(),
                 const std::function<void()>& derived = {});
    void publishLoaded(Loaded loaded);
    void checkDay();
    void findTaskLists(bool withOverdue);
    // The positions of the task lists asked for, found in one pass over `all`: the open
    // tasks (urgent first, stable), those due in [dayStart, dayEnd) and the open ones due
    // before `current` (all as ts::timeOrderKey values). From any thread.
    struct TaskListPositions {
        std::optional<QList<qsizetype>> pending, today, overdue;
    };
    static TaskListPositions findTaskPositions(const QList<SecretaryTask>& all, bool pending, bool today, bool overdue,
                                               qint64 dayStart, qint64 dayEnd, qint64 current);
    // Each change renews only the derived lists of what it changed.
    void invalidateTaskLists();
    void invalidateReminderLists();
    void invalidateMeetingLists();
    void scheduleMidnight();
    void withdrawOrphansOnce();

    SecureStore& m_store;
    Clock m_clock;
    QTimer m_midnight;
    QDateTime m_nextMidnight;
    bool m_orphansWithdrawn = false;

    // Changed in place while a save waits (see SavedList): the largest list.
    secretary::SavedList<SecretaryTask> m_tasks;
    QList<SecretaryReminder> m_reminders;
    QList<Meeting> m_meetings;
    QList<QuickNote> m_notes;
    QList<EmailDraft> m_emailDrafts;
    QList<SecretaryContact> m_contacts;
    std::optional<DailyBriefing> m_dailyBriefing;
    QList<VoiceMemo> m_voiceMemos;

    // The day the caches were computed on ([start, start of the next day)), and the caches.
    QDateTime m_cacheDay, m_cacheNextDay;
    struct TaskRows {
        std::optional<QList<qsizetype>> positions;
        std::optional<QList<SecretaryTask>> records;  // made from the positions on demand
    };
    TaskRows m_pendingTasks, m_todayTasks, m_overdueTasks;
    QList<SecretaryTask> recordsAt(TaskRows& rows, qsizetype limit = -1) const;
    std::optional<QList<SecretaryReminder>> m_upcomingReminders;
    std::optional<QList<Meeting>> m_todayMeetings, m_upcomingMeetings;

    BackgroundLoad m_load;
    bool m_announcedLoading = false;  // loadingChanged() told of a background read
};
