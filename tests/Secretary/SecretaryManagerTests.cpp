#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Secretary/ReminderNotifications.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace secretary_manager_tests {

using namespace ts;
using secretary_fixture::SecretaryFixture;

SecretaryTask task(const QString& title, TaskPriority priority = TaskPriority::medium,
                   std::optional<QDateTime> due = std::nullopt, bool done = false) {
    return test::makeTask(title, priority, TaskCategory::general, due, done, QDateTime::currentDateTimeUtc());
}

SecretaryReminder reminder(const QString& title, const QDateTime& when, bool done = false,
                           RepeatInterval repeat = RepeatInterval::none) {
    return test::makeReminder(title, when, done, repeat, QDateTime::currentDateTimeUtc());
}

Meeting meeting(const QString& title, const QDateTime& start, MeetingStatus status = MeetingStatus::scheduled) {
    return test::makeMeeting(title, start, status, QDateTime::currentDateTimeUtc());
}

template <typename T>
QStringList titles(const QList<T>& list) {
    QStringList out;
    for (const auto& e : list) out << e.title;
    return out;
}

struct SecretaryManagerTest : SecretaryFixture {
    std::unique_ptr<SecretaryManager> manager;
    void SetUp() override {
        SecretaryFixture::SetUp();
        manager = std::make_unique<SecretaryManager>(store, clockFunction());
    }
    void TearDown() override {
        manager.reset();
        SecretaryFixture::TearDown();
    }
};

// A long list's derived lists are found in runs at once: joined, they are the lists one
// pass in list order finds, across every boundary between runs.
TEST_F(SecretaryManagerTest, ALongListsDerivedListsAreThoseOfOnePass) {
    const QDateTime now = clock.toUTC();
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 90001; ++i) {
        // Due from two days before today to two days after, some undated, some done.
        std::optional<QDateTime> due = at(4 + i % 5, i % 24, (i * 7) % 60);
        if (i % 11 == 0) due.reset();
        tasks << task(QString::number(i), TaskPriority(i % 4), due, i % 9 == 0);
    }
    manager->setTasks(tasks);
    manager->invalidateDerivedLists();

    QList<qsizetype> today, overdue, open;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const SecretaryTask& t = tasks[i];
        if (t.dueDate && *t.dueDate >= at(6, 0, 0) && *t.dueDate < at(7, 0, 0)) today << i;
        if (t.dueDate && !t.isCompleted && *t.dueDate < now) overdue << i;
        if (!t.isCompleted) open << i;
    }
    // Urgent first; list order within a priority.
    std::stable_sort(open.begin(), open.end(),
                     [&](qsizetype a, qsizetype b) { return tasks[a].priority > tasks[b].priority; });
    ASSERT_GT(today.size(), 10000);
    ASSERT_GT(overdue.size(), 10000);
    EXPECT_EQ(manager->todayTaskPositions(), today);
    EXPECT_EQ(manager->overdueTaskPositions(), overdue);
    EXPECT_EQ(manager->pendingTaskPositions(), open);
}

TEST_F(SecretaryManagerTest, DerivedListsAtTheirBoundaries) {
    const QDateTime now = clock.toUTC();
    manager->setTasks({
        task(QStringLiteral("due now"), TaskPriority::low, now),
        task(QStringLiteral("a moment ago"), TaskPriority::high, now.addMSecs(-1)),
        task(QStringLiteral("done today"), TaskPriority::urgent, at(6, 8, 0), true),
        task(QStringLiteral("no date"), TaskPriority::medium),
        task(QStringLiteral("tomorrow"), TaskPriority::high, at(7, 0, 0)),
        task(QStringLiteral("added last"), TaskPriority::urgent, at(5, 23, 59, 59, 999)),
    });
    manager->setReminders({
        reminder(QStringLiteral("exactly now"), now),
        reminder(QStringLiteral("done tomorrow"), at(7, 9, 0), true),
        reminder(QStringLiteral("later today"), at(6, 18, 0)),
        reminder(QStringLiteral("also later today"), at(6, 18, 0)),
    });
    manager->setMeetings({
        meeting(QStringLiteral("cancelled tonight"), at(6, 20, 0), MeetingStatus::cancelled),
        meeting(QStringLiteral("early"), at(6, 0, 0)),
        meeting(QStringLiteral("yesterday"), at(5, 23, 59)),
        meeting(QStringLiteral("now"), now),
    });
    manager->invalidateDerivedLists();

    EXPECT_EQ(titles(manager->pendingTasks()),
              (QStringList{QStringLiteral("added last"), QStringLiteral("a moment ago"), QStringLiteral("tomorrow"),
                           QStringLiteral("no date"), QStringLiteral("due now")}));
    EXPECT_EQ(titles(manager->todayTasks()),
              (QStringList{QStringLiteral("due now"), QStringLiteral("a moment ago"), QStringLiteral("done today")}));
    EXPECT_EQ(titles(manager->overdueTasks()),
              (QStringList{QStringLiteral("a moment ago"), QStringLiteral("added last")}));
    // The heads of the lists, without the whole lists.
    EXPECT_EQ(titles(manager->pendingTasks(2)),
              (QStringList{QStringLiteral("added last"), QStringLiteral("a moment ago")}));
    EXPECT_EQ(titles(manager->todayTasks(1)), QStringList{QStringLiteral("due now")});
    EXPECT_EQ(titles(manager->overdueTasks(1)), QStringList{QStringLiteral("a moment ago")});
    EXPECT_EQ(manager->overdueTasks(9).size(), 2);
    EXPECT_TRUE(manager->overdueTasks(-1).isEmpty());
    EXPECT_EQ(titles(manager->upcomingReminders()),
              (QStringList{QStringLiteral("later today"), QStringLiteral("also later today"),
                           QStringLiteral("done tomorrow")}));
    EXPECT_EQ(titles(manager->todayMeetings()),
              (QStringList{QStringLiteral("early"), QStringLiteral("now"), QStringLiteral("cancelled tonight")}));
    EXPECT_EQ(titles(manager->upcomingMeetings()), (QStringList{QStringLiteral("cancelled tonight")}));
}

TEST_F(SecretaryManagerTest, DerivedListsStayCachedWithinADayAndRenewAtLocalMidnight) {
    clock = at(6, 23, 59, 59);
    manager->setTasks({task(QStringLiteral("tonight"), TaskPriority::low, at(6, 23, 59, 59, 500)),
                       task(QStringLiteral("tomorrow morning"), TaskPriority::low, at(7, 0, 0, 30))});
    manager->invalidateDerivedLists();
    EXPECT_EQ(titles(manager->todayTasks()), QStringList{QStringLiteral("tonight")});

    // A writer that forgets to invalidate sees the cached list for the rest of the day.
    auto tasks = manager->tasks();
    tasks.append(task(QStringLiteral("unannounced"), TaskPriority::low, at(6, 23, 59, 59, 900)));
    manager->setTasks(tasks);
    EXPECT_EQ(titles(manager->todayTasks()), QStringList{QStringLiteral("tonight")});

    // After local midnight "today" is the new day, without any writer.
    clock = at(7, 0, 0, 1);
    EXPECT_EQ(titles(manager->todayTasks()), QStringList{QStringLiteral("tomorrow morning")});
    EXPECT_EQ(titles(manager->overdueTasks()), (QStringList{QStringLiteral("tonight"), QStringLiteral("unannounced")}));
}

TEST_F(SecretaryManagerTest, MidnightTimerTellsScreensToReadTheListsAgain) {
    clock = at(6, 23, 59, 59, 850);
    SecretaryManager late(store, clockFunction());
    QSignalSpy spy(&late, &SecretaryManager::derivedListsChanged);
    // The timer wakes while the clock still reads the old day: no news, it waits on.
    test::waitUntil([] { return false; }, 400);
    EXPECT_EQ(spy.count(), 0);
    clock = at(7, 0, 0, 1);
    EXPECT_TRUE(test::waitUntil([&] { return spy.count() == 1; }, 3000));
}

TEST_F(SecretaryManagerTest, TaskOperationsFollowTheFirstMatchAndSaveTheList) {
    const SecretaryTask first = task(QStringLiteral("first"));
    SecretaryTask twin = task(QStringLiteral("twin"));
    twin.id = first.id;
    manager->setTasks({first, twin});

    SecretaryTask renamed = first;
    renamed.title = QStringLiteral("renamed");
    manager->updateTask(renamed);
    EXPECT_EQ(titles(manager->tasks()), (QStringList{QStringLiteral("renamed"), QStringLiteral("twin")}));

    QSignalSpy events(manager.get(), &SecretaryManager::significantEvent);
    manager->toggleTaskCompletion(first.id);
    EXPECT_TRUE(manager->tasks()[0].isCompleted);
    EXPECT_EQ(manager->tasks()[0].completedAt, clock);
    EXPECT_FALSE(manager->tasks()[1].isCompleted);
    manager->toggleTaskCompletion(first.id);
    EXPECT_FALSE(manager->tasks()[0].completedAt);
    clock = clock.addSecs(60);
    manager->toggleTaskCompletion(first.id);
    EXPECT_EQ(manager->tasks()[0].completedAt, clock);
    EXPECT_EQ(events.count(), 2);

    const auto saved = storedTasks();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 2);
    EXPECT_TRUE((*saved)[0].isCompleted);

    // Unknown ids: update and toggle save nothing; delete rewrites the stored list anyway.
    store.setData(QByteArray("[]"), SecretaryManager::tasksKey);
    manager->updateTask(task(QStringLiteral("stranger")));
    manager->toggleTaskCompletion(QUuid::createUuid());
    EXPECT_EQ(stored(SecretaryManager::tasksKey), QByteArray("[]"));
    EXPECT_EQ(store.journalLength(SecretaryManager::tasksKey), 0);
    manager->deleteTask(QUuid::createUuid());
    EXPECT_EQ(storedTasks()->size(), 2);

    manager->deleteTask(first.id);
    EXPECT_TRUE(manager->tasks().isEmpty());
}

// A save holds no copy of the tasks once it returns (the list is on disk then): the next
// change edits the same records instead of copying the whole list.
TEST_F(SecretaryManagerTest, AChangeAfterASaveEditsTheListInPlace) {
    const SecretaryTask first = task(QStringLiteral("first"));
    manager->addTask(first);
    manager->addTask(task(QStringLiteral("second")));
    store.waitForWrites();
    ASSERT_FALSE(store.hasPending(SecretaryManager::tasksKey));
    const SecretaryTask* records = manager->tasks().constData();

    manager->toggleTaskCompletion(first.id);
    EXPECT_EQ(manager->tasks().constData(), records);
    manager->updateTask([&] {
        SecretaryTask renamed = manager->tasks()[1];
        renamed.title = QStringLiteral("renamed");
        return renamed;
    }());
    EXPECT_EQ(manager->tasks().constData(), records);

    const auto saved = storedTasks();
    ASSERT_TRUE(saved);
    EXPECT_EQ(titles(*saved), (QStringList{QStringLiteral("first"), QStringLiteral("renamed")}));
    EXPECT_TRUE((*saved)[0].isCompleted);
    manager->toggleTaskCompletion(first.id);
    EXPECT_FALSE(storedTasks()->at(0).isCompleted);
}

TEST_F(SecretaryManagerTest, UnreadableStoredListIsKeptAsideAndReplacedByTheNextSave) {
    const QByteArray bad = R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"x"}])";
    store.setData(bad, SecretaryManager::remindersKey);
    const SecretaryTask kept = task(QStringLiteral("kept"));
    store.setData(*json::encode(QList<SecretaryTask>{kept}), SecretaryManager::tasksKey);

    SecretaryManager reopened(store, clockFunction());
    EXPECT_TRUE(reopened.reminders().isEmpty());
    EXPECT_EQ(titles(reopened.tasks()), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(stored(SecretaryManager::remindersKey + QStringLiteral(".unreadable")), bad);

    reopened.addReminder(reminder(QStringLiteral("new"), at(7, 9, 0)));
    EXPECT_EQ(titles(*secretary::decodeReminderList(stored(SecretaryManager::remindersKey))),
              QStringList{QStringLiteral("new")});
    EXPECT_EQ(stored(SecretaryManager::remindersKey + QStringLiteral(".unreadable")), bad);
}

TEST_F(SecretaryManagerTest, ARestoreFollowedByTheReloaderShowsTheRestoredLists) {
    manager->addTask(task(QStringLiteral("before"), TaskPriority::low, at(6, 12, 0)));
    EXPECT_EQ(manager->todayTasks().size(), 1);

    store.setData(
        *json::encode(QList<SecretaryTask>{task(QStringLiteral("restored A"), TaskPriority::low, at(6, 15, 0)),
                                           task(QStringLiteral("restored B"), TaskPriority::urgent, at(6, 9, 0))}),
        SecretaryManager::tasksKey);
    store.setData(*json::encode(QList<Meeting>{meeting(QStringLiteral("restored meeting"), at(6, 16, 0))}),
                  SecretaryManager::meetingsKey);
    store.runReloaders();

    EXPECT_EQ(titles(manager->tasks()), (QStringList{QStringLiteral("restored A"), QStringLiteral("restored B")}));
    EXPECT_EQ(titles(manager->todayTasks()), (QStringList{QStringLiteral("restored A"), QStringLiteral("restored B")}));
    EXPECT_EQ(titles(manager->pendingTasks()),
              (QStringList{QStringLiteral("restored B"), QStringLiteral("restored A")}));
    EXPECT_EQ(titles(manager->overdueTasks()), QStringList{QStringLiteral("restored B")});
    EXPECT_EQ(titles(manager->upcomingMeetings()), QStringList{QStringLiteral("restored meeting")});
}

// The application's store reads its lists on a worker: the lists arrive with one
// loadingChanged(), and a change made while a read runs waits for it, so the change
// neither replaces lists not yet read nor is lost to them.
TEST_F(SecretaryManagerTest, BackgroundLoadingNeverLosesAChangeMadeMeanwhile) {
    manager->addTask(task(QStringLiteral("stored A")));
    manager->addTask(task(QStringLiteral("stored B")));
    manager->addReminder(reminder(QStringLiteral("stored reminder"), clock.addSecs(3600)));
    SecureStore::setSharedForTesting(&store);
    SecretaryManager::setLoadInBackground(true);
    {
        SecretaryManager loading(store, clockFunction());
        QSignalSpy loadingChanged(&loading, &SecretaryManager::loadingChanged);
        EXPECT_TRUE(loading.isLoading());
        EXPECT_TRUE(test::waitUntil([&] { return !loading.isLoading(); }));
        EXPECT_EQ(loadingChanged.count(), 1);
        EXPECT_EQ(titles(loading.tasks()), (QStringList{QStringLiteral("stored A"), QStringLiteral("stored B")}));
        EXPECT_EQ(titles(loading.upcomingReminders()), QStringList{QStringLiteral("stored reminder")});

        store.runReloaders();  // a restore or an unlocked keyring reads again, in the background
        EXPECT_TRUE(test::waitUntil([&] { return loading.isLoading(); }));
        const QByteArray before = *store.data(SecretaryManager::tasksKey);
        loading.addTask(task(QStringLiteral("added while loading")));
        EXPECT_EQ(*store.data(SecretaryManager::tasksKey), before) << "nothing written over what is read";
        EXPECT_TRUE(test::waitUntil([&] { return !loading.isLoading(); }));
        const QStringList all{QStringLiteral("stored A"), QStringLiteral("stored B"),
                              QStringLiteral("added while loading")};
        EXPECT_EQ(titles(loading.tasks()), all);
        EXPECT_EQ(titles(*storedTasks()), all);
        EXPECT_FALSE(store.hasPending(SecretaryManager::tasksKey));
    }
    SecretaryManager::setLoadInBackground(false);
    SecureStore::setSharedForTesting(nullptr);
}

// A briefing made while the lists are still being read counts them once they arrive, in
// the background or read again on the spot.
TEST_F(SecretaryManagerTest, ABriefingMadeBeforeTheListsAreReadCountsThemOnceTheyArrive) {
    manager->addTask(task(QStringLiteral("late"), TaskPriority::low, at(5, 9, 0)));
    manager->addReminder(reminder(QStringLiteral("tonight"), at(6, 18, 0)));
    const auto countsEverything = [](const SecretaryManager& m, int overdue) {
        ASSERT_TRUE(m.dailyBriefing());
        EXPECT_EQ(m.dailyBriefing()->overdueCount, overdue);
        EXPECT_EQ(m.dailyBriefing()->remindersCount, 1);
        EXPECT_EQ(m.dailyBriefing()->highlights.value(0),
                  QStringLiteral("\u26A0\uFE0F You have %1 overdue task").arg(overdue) + (overdue > 1 ? "s" : ""));
    };
    SecureStore::setSharedForTesting(&store);
    SecretaryManager::setLoadInBackground(true);
    {
        SecretaryManager loading(store, clockFunction());
        ASSERT_TRUE(loading.isLoading());
        test::run(loading.generateDailyBriefing());
        ASSERT_TRUE(loading.dailyBriefing());
        EXPECT_EQ(loading.dailyBriefing()->overdueCount, 0);  // nothing read yet
        QSignalSpy remade(&loading, &SecretaryManager::dailyBriefingChanged);
        ASSERT_TRUE(test::waitUntil([&] { return !loading.isLoading(); }));
        countsEverything(loading, 1);
        EXPECT_EQ(remade.count(), 1);

        // Read again (a restore, an unlocked keyring) after another change to the stored list.
        manager->addTask(task(QStringLiteral("later"), TaskPriority::low, at(5, 10, 0)));
        loading.loadAll();
        countsEverything(loading, 2);
    }
    SecretaryManager::setLoadInBackground(false);
    SecureStore::setSharedForTesting(nullptr);
    {
        // No briefing asked for: none is made by a read.
        SecretaryManager read(store, clockFunction());
        read.loadAll();
        EXPECT_FALSE(read.dailyBriefing());
    }
}

// A background read finds the task lists and the upcoming reminders with the lists; they
// stand only for the day they were found for.
TEST_F(SecretaryManagerTest, ListsFoundWithABackgroundReadStandForTheirDay) {
    clock = at(6, 23, 59, 0);
    for (const SecretaryTask& t : {task(QStringLiteral("tonight"), TaskPriority::low, at(6, 23, 59, 30)),
                                   task(QStringLiteral("yesterday"), TaskPriority::high, at(5, 12, 0)),
                                   task(QStringLiteral("done tonight"), TaskPriority::urgent, at(6, 23, 0), true),
                                   task(QStringLiteral("undated"), TaskPriority::urgent),
                                   task(QStringLiteral("tomorrow"), TaskPriority::medium, at(7, 9, 0))})
        manager->addTask(t);
    for (const SecretaryReminder& r :
         {reminder(QStringLiteral("tomorrow's call"), at(7, 9, 0)), reminder(QStringLiteral("at noon"), at(6, 12, 0)),
          reminder(QStringLiteral("in half a minute"), at(6, 23, 59, 30))})
        manager->addReminder(r);
    SecureStore::setSharedForTesting(&store);
    SecretaryManager::setLoadInBackground(true);
    {
        SecretaryManager read(store, clockFunction());
        ASSERT_TRUE(test::waitUntil([&] { return !read.isLoading(); }));
        EXPECT_EQ(titles(read.pendingTasks()), (QStringList{QStringLiteral("undated"), QStringLiteral("yesterday"),
                                                            QStringLiteral("tomorrow"), QStringLiteral("tonight")}));
        EXPECT_EQ(titles(read.todayTasks()), (QStringList{QStringLiteral("tonight"), QStringLiteral("done tonight")}));
        EXPECT_EQ(titles(read.overdueTasks()), QStringList{QStringLiteral("yesterday")});
        EXPECT_EQ(titles(read.upcomingReminders()),
                  (QStringList{QStringLiteral("in half a minute"), QStringLiteral("tomorrow's call")}));
    }
    {
        // The read starts before midnight and its lists arrive after it.
        SecretaryManager late(store, clockFunction());
        clock = at(7, 0, 0, 1);
        ASSERT_TRUE(test::waitUntil([&] { return !late.isLoading(); }));
        EXPECT_EQ(titles(late.todayTasks()), QStringList{QStringLiteral("tomorrow")});
        EXPECT_EQ(titles(late.overdueTasks()), (QStringList{QStringLiteral("tonight"), QStringLiteral("yesterday")}));
        EXPECT_EQ(titles(late.upcomingReminders()), QStringList{QStringLiteral("tomorrow's call")});
    }
    SecretaryManager::setLoadInBackground(false);
    SecureStore::setSharedForTesting(nullptr);
}

TEST_F(SecretaryManagerTest, NonFiniteNumbersAreRefusedAndNeverReplaceTheStoredList) {
    Meeting bad = meeting(QStringLiteral("forever"), at(6, 12, 0));
    bad.duration = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(manager->addMeeting(bad));
    EXPECT_TRUE(manager->meetings().isEmpty());
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].startsWith(QStringLiteral("[secretary]")));

    ASSERT_TRUE(manager->addMeeting(meeting(QStringLiteral("sane"), at(6, 12, 0))));
    const QByteArray before = stored(SecretaryManager::meetingsKey);
    // A writer that appends directly: the list cannot be encoded, so the stored one stays.
    manager->setMeetings(manager->meetings() + QList<Meeting>{bad});
    manager->saveMeetings();
    EXPECT_EQ(stored(SecretaryManager::meetingsKey), before);
    ASSERT_EQ(logLines.size(), 2);
    EXPECT_TRUE(logLines[1].contains(QStringLiteral("Couldn't encode secretary_meetings")));
}

TEST_F(SecretaryManagerTest, AReminderIsPendingUnderItsIdentifierUntilDeletedOrDone) {
    const SecretaryReminder r = reminder(QStringLiteral("Call the bank"), clock.addSecs(60));
    manager->addReminder(r);
    const QString id = json::uuidText(r.id);
    auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].identifier, id);
    EXPECT_EQ(pending[0].identifier, id.toUpper());
    EXPECT_EQ(pending[0].content.title, QStringLiteral("Reminder"));
    EXPECT_EQ(pending[0].content.body, QStringLiteral("Call the bank"));
    EXPECT_EQ(center->nextFireDate(id), at(6, 10, 1));

    manager->setReminderCompleted(r.id, true);
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    manager->setReminderCompleted(r.id, false);
    EXPECT_EQ(center->pendingNotificationRequests().size(), 1);

    // A lower-case identifier matches nothing; deleting the reminder withdraws it.
    center->removePendingNotificationRequests({id.toLower()});
    EXPECT_EQ(center->pendingNotificationRequests().size(), 1);
    manager->deleteReminder(r.id);
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    EXPECT_TRUE(manager->reminders().isEmpty());
}

// A kill right after adding a reminder loses the reminder (its save waits) but not its
// notification. At the next start, pending reminder notifications without a reminder
// are withdrawn; notifications of the stored reminders and of other kinds stay.
TEST_F(SecretaryManagerTest, AtStartPendingNotificationsOfLostRemindersAreWithdrawn) {
    const SecretaryReminder kept = reminder(QStringLiteral("Kept"), clock.addSecs(3600));
    manager->addReminder(kept);
    manager->addReminder(reminder(QStringLiteral("Lost in a kill"), clock.addSecs(7200)));
    store.setData(QJsonDocument(QJsonArray{*json::toJsonValue(kept)}).toJson(), SecretaryManager::remindersKey);
    notifications::NotificationRequest followUp;  // another feature's notification, also named by a UUID
    followUp.identifier = json::uuidText(QUuid::createUuid());
    followUp.content.title = QStringLiteral("Follow up");
    followUp.trigger = reminderNotificationRequest(kept).trigger;
    ASSERT_TRUE(center->add(followUp));
    ASSERT_EQ(center->pendingNotificationRequests().size(), 3);

    // The next start, whose window's first frame is awaited: the withdrawal waits for it,
    // and then keeps a reminder added meanwhile.
    static std::vector<std::function<void()>> held;
    held.clear();
    ts::setFirstFrameGate([](const QObject*, std::function<void()> work) { held.push_back(std::move(work)); });
    manager = std::make_unique<SecretaryManager>(store, clockFunction());
    EXPECT_EQ(center->pendingNotificationRequests().size(), 3);
    const SecretaryReminder added = reminder(QStringLiteral("Added before the frame"), clock.addSecs(600));
    manager->addReminder(added);
    ts::setFirstFrameGate(nullptr);
    ASSERT_EQ(held.size(), 1u);
    held.front()();
    QStringList pending;
    for (const auto& r : center->pendingNotificationRequests()) pending << r.identifier;
    pending.sort();
    QStringList expected{json::uuidText(kept.id), json::uuidText(added.id), followUp.identifier};
    expected.sort();
    EXPECT_EQ(pending, expected);
}

// While the list cannot be read, nothing is withdrawn.
TEST_F(SecretaryManagerTest, NothingIsWithdrawnWhileTheRemindersCannotBeRead) {
    manager->addReminder(reminder(QStringLiteral("Stored"), clock.addSecs(3600)));
    store.flush();
    const QString file = store.filePath(SecretaryManager::remindersKey);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));  // a file that cannot be read now
    manager = std::make_unique<SecretaryManager>(store, clockFunction());
    EXPECT_TRUE(manager->reminders().isEmpty());
    EXPECT_EQ(center->pendingNotificationRequests().size(), 1);
}

TEST_F(SecretaryManagerTest, RepeatingRemindersFireOnTheirCalendarRule) {
    // Monday 6 May 2024, 09:30:45 in Berlin; the seconds are dropped.
    const QDateTime when = at(6, 9, 30, 45);
    struct Case {
        RepeatInterval repeat;
        QDateTime after;  // the next firing strictly after this
        QDateTime expected;
    } cases[] = {
        {RepeatInterval::none, at(6, 9, 0), at(6, 9, 30)},
        {RepeatInterval::daily, at(6, 9, 31), at(7, 9, 30)},
        // Monday to Friday: Friday goes on to Monday, as does the weekend.
        {RepeatInterval::weekdays, at(6, 9, 31), at(7, 9, 30)},
        {RepeatInterval::weekdays, at(9, 9, 30), at(10, 9, 30)},
        {RepeatInterval::weekdays, at(10, 9, 30), at(13, 9, 30)},
        {RepeatInterval::weekdays, at(11, 12, 0), at(13, 9, 30)},
        {RepeatInterval::weekly, at(6, 9, 31), at(13, 9, 30)},
        {RepeatInterval::monthly, at(6, 9, 31),
         QDateTime(QDate(2024, 6, 6), QTime(9, 30), secretary_fixture::berlin())},
        {RepeatInterval::yearly, at(6, 9, 31), QDateTime(QDate(2025, 5, 6), QTime(9, 30), secretary_fixture::berlin())},
    };
    const auto berlinAt = [](int year, int month, int day) {
        return QDateTime(QDate(year, month, day), QTime(9, 30), secretary_fixture::berlin()).toUTC();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.repeat).toStdString());
        const auto request = reminderNotificationRequest(reminder(QStringLiteral("Stand-up"), when, false, c.repeat));
        ASSERT_TRUE(request.trigger);
        EXPECT_EQ(request.trigger->repeats, c.repeat != RepeatInterval::none);
        EXPECT_EQ(request.trigger->minute, 30);
        EXPECT_EQ(notifications::nextFireDate(*request.trigger, c.after), c.expected.toUTC());
    }
    // A day the month lacks falls on its last day, as month arithmetic clamps: the 31st
    // fires on 30 June, 29 February on the 28th in other years.
    struct Clamped {
        RepeatInterval repeat;
        QDateTime start, after, expected;
    } clamped[] = {
        {RepeatInterval::monthly, berlinAt(2024, 5, 31), berlinAt(2024, 5, 31), berlinAt(2024, 6, 30)},
        {RepeatInterval::monthly, berlinAt(2024, 1, 31), berlinAt(2024, 1, 31), berlinAt(2024, 2, 29)},
        {RepeatInterval::monthly, berlinAt(2024, 5, 31), berlinAt(2024, 6, 30), berlinAt(2024, 7, 31)},
        {RepeatInterval::yearly, berlinAt(2024, 2, 29), berlinAt(2024, 2, 29), berlinAt(2025, 2, 28)},
        {RepeatInterval::yearly, berlinAt(2024, 2, 29), berlinAt(2027, 3, 1), berlinAt(2028, 2, 29)},
    };
    for (const auto& c : clamped) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " after " +
                     c.after.toString(Qt::ISODate).toStdString());
        const auto request = reminderNotificationRequest(reminder(QStringLiteral("Rent"), c.start, false, c.repeat));
        EXPECT_EQ(notifications::nextFireDate(*request.trigger, c.after), c.expected);
        const auto back = json::decode<notifications::CalendarTrigger>(*json::encode(*request.trigger));
        ASSERT_TRUE(back);
        EXPECT_EQ(notifications::nextFireDate(*back, c.after), c.expected) << "stored and read back";
    }

    // A repeating reminder keeps firing after its first time; a one-time one does not.
    const auto daily =
        reminderNotificationRequest(reminder(QStringLiteral("Pills"), when, false, RepeatInterval::daily));
    EXPECT_TRUE(notifications::nextFireDate(*daily.trigger, at(20, 12, 0)));
    const auto once = reminderNotificationRequest(reminder(QStringLiteral("Once"), when));
    EXPECT_FALSE(notifications::nextFireDate(*once.trigger, at(20, 12, 0)));

    // A repeating reminder dated later starts on its own date, not at the next match from now.
    for (RepeatInterval repeat : {RepeatInterval::daily, RepeatInterval::weekdays, RepeatInterval::weekly}) {
        SCOPED_TRACE(rawValue(repeat).toStdString());
        const auto later =
            reminderNotificationRequest(reminder(QStringLiteral("Later"), at(20, 9, 30, 45), false, repeat));
        EXPECT_EQ(notifications::nextFireDate(*later.trigger, at(6, 10, 0)), at(20, 9, 30).toUTC());
        const auto back = json::decode<notifications::CalendarTrigger>(*json::encode(*later.trigger));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->notBefore, later.trigger->notBefore);
        EXPECT_EQ(back->weekdays, later.trigger->weekdays);
    }
}

TEST_F(SecretaryManagerTest, BriefingCountsAndHighlights) {
    struct Greeting {
        int hour, minute;
        const char* text;
    } greetings[] = {{0, 30, "Good morning"},    {11, 59, "Good morning"}, {12, 0, "Good afternoon"},
                     {16, 59, "Good afternoon"}, {17, 0, "Good evening"},  {23, 59, "Good evening"}};
    for (const auto& g : greetings) {
        clock = at(6, g.hour, g.minute);
        EXPECT_EQ(manager->briefingGreeting(), QString::fromLatin1(g.text)) << g.hour << ":" << g.minute;
    }

    clock = at(6, 14, 0);
    test::run(manager->generateDailyBriefing());
    ASSERT_TRUE(manager->dailyBriefing());
    EXPECT_TRUE(manager->dailyBriefing()->highlights.isEmpty());
    const QUuid firstId = manager->dailyBriefing()->id;

    manager->setTasks({task(QStringLiteral("late 1"), TaskPriority::low, at(3, 9, 0)),
                       task(QStringLiteral("late 2"), TaskPriority::low, at(4, 9, 0))});
    manager->setMeetings(
        {meeting(QStringLiteral("Review"), at(6, 11, 0)), meeting(QStringLiteral("Standup"), at(6, 9, 30))});
    manager->setReminders(
        {reminder(QStringLiteral("done"), at(6, 8, 0), true), reminder(QStringLiteral("tomorrow"), at(7, 8, 0))});
    manager->invalidateDerivedLists();
    test::run(manager->generateDailyBriefing());
    const DailyBriefing b = *manager->dailyBriefing();
    EXPECT_NE(b.id, firstId);
    EXPECT_EQ(b.greeting, QStringLiteral("Good afternoon"));
    EXPECT_EQ(b.overdueCount, 2);
    EXPECT_EQ(b.meetingsCount, 2);
    EXPECT_EQ(b.tasksCount, 0);
    EXPECT_EQ(b.remindersCount, 1);
    // Both meetings are over at 2 PM: none is "next".
    ASSERT_EQ(b.highlights.size(), 3);
    EXPECT_EQ(b.highlights[0], QStringLiteral("\u26A0\uFE0F You have 2 overdue tasks"));
    EXPECT_EQ(b.highlights[1], QStringLiteral("\U0001F4C5 2 meetings scheduled today"));
    EXPECT_EQ(b.highlights[2], QStringLiteral("\U0001F514 1 reminder for today"));

    // A meeting added later today: the briefing counts it at once and names it as next,
    // in the short time of en_US.
    Meeting later = meeting(QStringLiteral("Design review"), at(6, 16, 0));
    manager->addMeeting(later);
    {
        const DailyBriefing renewed = *manager->dailyBriefing();
        EXPECT_EQ(renewed.meetingsCount, 3);
        ASSERT_EQ(renewed.highlights.size(), 4);
        EXPECT_EQ(renewed.highlights[1], QStringLiteral("\U0001F4C5 3 meetings scheduled today"));
        EXPECT_TRUE(renewed.highlights[2].startsWith(QStringLiteral("Next: Design review at 4:00")))
            << renewed.highlights[2].toStdString();
        EXPECT_TRUE(renewed.highlights[2].endsWith(QStringLiteral("PM")));
    }
    manager->deleteMeeting(later.id);
    EXPECT_EQ(manager->dailyBriefing()->meetingsCount, 2);

    // A completed task due today still counts; counts come from the caches.
    auto tasks = manager->tasks();
    tasks.append(task(QStringLiteral("done today"), TaskPriority::low, at(6, 8, 0), true));
    manager->setTasks(tasks);
    test::run(manager->generateDailyBriefing());
    EXPECT_EQ(manager->dailyBriefing()->tasksCount, 0);
    manager->invalidateDerivedLists();
    test::run(manager->generateDailyBriefing());
    EXPECT_EQ(manager->dailyBriefing()->tasksCount, 1);
    EXPECT_EQ(manager->dailyBriefing()->highlights.last(), QStringLiteral("\U0001F514 1 reminder for today"));
    EXPECT_TRUE(manager->dailyBriefing()->highlights.contains(QStringLiteral("\u2705 1 task due today")));

    // The signs the dashboard has read ahead from the emoji font are those the lines open with.
    for (const QString& line : b.highlights + manager->dailyBriefing()->highlights) {
        if (line.startsWith(QStringLiteral("Next: "))) continue;
        EXPECT_TRUE(SecretaryManager::briefingSigns().contains(line.section(u' ', 0, 0))) << line.toStdString();
    }
}

TEST_F(SecretaryManagerTest, NotesAndEmailDraftsChangeThroughCallsThatSave) {
    auto note = [this](const QString& title) {
        QuickNote n;
        n.id = QUuid::createUuid();
        n.title = title;
        n.createdAt = n.updatedAt = clock;
        return n;
    };
    auto draft = [this](const QString& subject) {
        EmailDraft d;
        d.id = QUuid::createUuid();
        d.subject = subject;
        d.createdAt = d.updatedAt = clock;
        return d;
    };
    auto savedNotes = [this] {
        return titles(json::decode<QList<QuickNote>>(stored(SecretaryManager::notesKey)).value_or(QList<QuickNote>()));
    };
    auto savedDrafts = [this] {
        QStringList out;
        for (const auto& d :
             json::decode<QList<EmailDraft>>(stored(SecretaryManager::emailDraftsKey)).value_or(QList<EmailDraft>()))
            out << d.subject;
        return out;
    };
    QSignalSpy notes(manager.get(), &SecretaryManager::notesChanged);
    QSignalSpy drafts(manager.get(), &SecretaryManager::emailDraftsChanged);

    const QuickNote first = note(QStringLiteral("first"));
    manager->addNote(first);
    manager->addNote(note(QStringLiteral("second")));
    QuickNote renamed = first;
    renamed.title = QStringLiteral("renamed");
    manager->updateNote(renamed);
    EXPECT_EQ(savedNotes(), (QStringList{QStringLiteral("second"), QStringLiteral("renamed")}));
    manager->deleteNote(first.id);
    EXPECT_EQ(savedNotes(), QStringList{QStringLiteral("second")});
    manager->updateNote(note(QStringLiteral("stranger")));  // unknown id: nothing
    EXPECT_EQ(titles(manager->notes()), QStringList{QStringLiteral("second")});
    EXPECT_EQ(notes.count(), 4);

    const EmailDraft hello = draft(QStringLiteral("Hello"));
    manager->addEmailDraft(hello);
    manager->addEmailDraft(draft(QStringLiteral("Later")));
    EXPECT_EQ(savedDrafts(), (QStringList{QStringLiteral("Later"), QStringLiteral("Hello")}));
    EmailDraft sent = hello;
    sent.status = DraftStatus::sent;
    sent.subject = QStringLiteral("Hello again");
    manager->updateEmailDraft(sent);
    EXPECT_EQ(savedDrafts(), (QStringList{QStringLiteral("Later"), QStringLiteral("Hello again")}));
    manager->deleteEmailDraft(hello.id);
    EXPECT_EQ(savedDrafts(), QStringList{QStringLiteral("Later")});
    EXPECT_EQ(drafts.count(), 4);
}

// ---- the task list on disk ------------------------------------------------------------------

QByteArray fileOf(SecureStore& store, const QString& key) {
    QFile f(store.filePath(key));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Single changes go to the journal, not the list's file; a new start replays them, and
// the derived lists follow every change.
TEST_F(SecretaryManagerTest, SingleTaskChangesAreJournaledAndReplayedOnTheNextStart) {
    const SecretaryTask a = task(QStringLiteral("a"), TaskPriority::low, at(6, 18, 0));
    SecretaryTask b = task(QStringLiteral("b"), TaskPriority::urgent, at(5, 9, 0));
    manager->addTask(a);  // the first save writes the whole list
    store.flush();
    const QByteArray file = fileOf(store, SecretaryManager::tasksKey);
    ASSERT_FALSE(file.isEmpty());

    manager->addTask(b);
    manager->addTask(task(QStringLiteral("c"), TaskPriority::high));
    EXPECT_EQ(manager->overdueTaskCount(), 1);  // b, due yesterday
    manager->toggleTaskCompletion(b.id);
    b = manager->tasks()[1];
    b.title = QStringLiteral("b renamed");
    manager->updateTask(b);
    manager->deleteTask(a.id);
    store.flush();
    EXPECT_EQ(fileOf(store, SecretaryManager::tasksKey), file);
    EXPECT_EQ(store.journalLength(SecretaryManager::tasksKey), 5);

    const QStringList expected{QStringLiteral("b renamed"), QStringLiteral("c")};
    EXPECT_EQ(titles(manager->tasks()), expected);
    EXPECT_EQ(titles(manager->pendingTasks()), QStringList{QStringLiteral("c")});
    EXPECT_EQ(manager->pendingTaskCount(), 1);
    EXPECT_EQ(manager->overdueTaskCount(), 0);
    EXPECT_TRUE(manager->todayTasks().isEmpty());
    EXPECT_EQ(manager->pendingTaskPositions(), QList<qsizetype>{1});

    SecretaryManager reopened(store, clockFunction());
    EXPECT_EQ(titles(reopened.tasks()), expected);
    EXPECT_TRUE(reopened.tasks()[0].isCompleted);
    EXPECT_EQ(reopened.tasks()[0].completedAt, clock);
    EXPECT_EQ(json::encode(reopened.tasks()), json::encode(manager->tasks()));
    // The reopened list goes on journaling over the same file.
    reopened.toggleTaskCompletion(b.id);
    store.flush();
    EXPECT_EQ(fileOf(store, SecretaryManager::tasksKey), file);
    EXPECT_FALSE(SecretaryManager(store, clockFunction()).tasks()[0].isCompleted);
}

// A list an older version stored as JSON loads as it is, journals over it, and takes the
// task encoding at the next whole write, with every field as it was.
TEST_F(SecretaryManagerTest, AListStoredAsJsonLoadsAndTakesTheTaskEncodingAtItsNextWholeWrite) {
    SecretaryTask full = task(QStringLiteral("Ünïcode ✓ title"), TaskPriority::urgent, at(6, 12, 30, 5, 123), true);
    full.description = QStringLiteral("line one\nline two");
    full.completedAt = at(6, 13, 0);
    full.category = TaskCategory::followUp;
    full.tags = {QStringLiteral("x"), QString()};
    full.attachments = {QStringLiteral("/tmp/a b.pdf")};
    const SecretaryTask bare = task(QStringLiteral(""));
    const QList<SecretaryTask> stored{full, bare};
    store.setData(*json::encode(stored), SecretaryManager::tasksKey);
    store.flush();

    SecretaryManager reopened(store, clockFunction());
    EXPECT_EQ(json::encode(reopened.tasks()), json::encode(stored));
    reopened.toggleTaskCompletion(bare.id);
    store.flush();
    EXPECT_TRUE(this->stored(SecretaryManager::tasksKey).startsWith('['));  // still the older file
    EXPECT_TRUE(SecretaryManager(store, clockFunction()).tasks()[1].isCompleted);

    reopened.saveTasks();
    store.flush();
    EXPECT_TRUE(this->stored(SecretaryManager::tasksKey).startsWith("TSTASKB1"));
    EXPECT_FALSE(QFile::exists(store.journalPath(SecretaryManager::tasksKey)));
    SecretaryManager converted(store, clockFunction());
    EXPECT_EQ(json::encode(converted.tasks()), json::encode(reopened.tasks()));

    // Damaged task-encoded bytes are not a list: kept aside, as undecodable JSON is.
    QByteArray damaged = this->stored(SecretaryManager::tasksKey);
    damaged.chop(3);
    EXPECT_EQ(secretary::decodeTaskList(damaged), std::nullopt);
    EXPECT_EQ(secretary::decodeTaskList(damaged + "xxxxxxx"), std::nullopt);
}

// Every cut copy of an encoding and one with a byte more are refused, and so is one whose
// stored name (`name`, as UTF-16) names no value once a letter is changed.
template <typename Decode>
void expectDamageRefused(const QByteArray& written, const QByteArray& name, Decode decode) {
    for (qsizetype cut = 8; cut < written.size(); ++cut) EXPECT_EQ(decode(written.first(cut)), std::nullopt) << cut;
    EXPECT_EQ(decode(written + '\0'), std::nullopt);
    QByteArray unknown = written;
    const qsizetype at = unknown.indexOf(name);
    ASSERT_GE(at, 0);
    unknown[at + 1] = 'X';
    EXPECT_EQ(decode(unknown), std::nullopt);
}

// The task encoding as earlier versions wrote it still reads, field for field, and a cut or
// overlong copy of it is refused, never read as a shorter or garbled list.
TEST_F(SecretaryManagerTest, TheTaskEncodingReadsWhatEarlierVersionsWroteAndRefusesDamage) {
    // Written by the previous version of the encoder: a full task and a bare one.
    const QByteArray written = QByteArray::fromHex(
        "54535441534b4231000000026f1c2a3b4d5e4f608a7b9c0d1e2f3a4b0000002400dc006e00ef0063006f006400650020"
        "27130020007400690074006c00650020d83dde000f00000022006c0069006e00650020006f006e0065000a006c006900"
        "6e0065002000740077006f000001900c6d414300000003000000120046006f006c006c006f0077002000550070000001"
        "90109c580000000002000000020078ffffffff0000000100000018002f0074006d0070002f006100200062002e007000"
        "6400660000018fd306f6800a1b2c3d0000400080000000000000010000000000000000000000000e00470065006e0065"
        "00720061006c00000000000000000000018fd63ef000");
    const std::optional<QList<SecretaryTask>> read = secretary::decodeTaskList(written);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    const SecretaryTask& full = read->at(0);
    EXPECT_EQ(full.id, QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}")));
    EXPECT_EQ(full.title, QStringLiteral("Ünïcode ✓ title \U0001F600"));
    EXPECT_EQ(full.description, QStringLiteral("line one\nline two"));
    EXPECT_EQ(full.dueDate, QDateTime(QDate(2024, 6, 12), QTime(12, 30, 5, 123), Qt::UTC));
    EXPECT_EQ(full.priority, TaskPriority::urgent);
    EXPECT_EQ(full.category, TaskCategory::followUp);
    EXPECT_TRUE(full.isCompleted);
    EXPECT_EQ(full.completedAt, QDateTime(QDate(2024, 6, 13), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(full.tags, (QStringList{QStringLiteral("x"), QString()}));
    EXPECT_TRUE(full.tags[1].isNull());
    EXPECT_EQ(full.attachments, QStringList{QStringLiteral("/tmp/a b.pdf")});
    EXPECT_EQ(full.createdAt, QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
    const SecretaryTask& bare = read->at(1);
    EXPECT_TRUE(bare.title.isEmpty());
    EXPECT_FALSE(bare.title.isNull());
    EXPECT_FALSE(bare.description || bare.dueDate || bare.completedAt || bare.isCompleted);
    EXPECT_EQ(bare.priority, TaskPriority::low);
    EXPECT_EQ(bare.category, TaskCategory::general);
    EXPECT_TRUE(bare.tags.isEmpty() && bare.attachments.isEmpty());
    // What is read is written back byte for byte.
    EXPECT_EQ(secretary::encodeTaskList(*read), written);

    expectDamageRefused(written, QByteArray::fromHex("0046006f006c006c006f0077002000550070"),  // "Follow Up"
                        &secretary::decodeTaskList);
}

// The reminders stored as JSON by an older version load as they are and take the
// reminder encoding at the next save, every field as it was; a reminder without a valid
// date refuses the save, so what was stored stays.
TEST_F(SecretaryManagerTest, RemindersStoredAsJsonLoadAndTakeTheReminderEncodingAtTheNextSave) {
    SecretaryReminder full =
        reminder(QStringLiteral("Ünïcode ✓ \U0001F600"), at(6, 12, 30, 5, 123), true, RepeatInterval::weekly);
    full.notes = QStringLiteral("line one\nline two");
    const SecretaryReminder bare = reminder(QString(), at(7, 9, 0));
    store.setData(*json::encode(QList<SecretaryReminder>{full, bare}), SecretaryManager::remindersKey);
    store.flush();

    SecretaryManager reopened(store, clockFunction());
    ASSERT_EQ(reopened.reminders().size(), 2);
    EXPECT_EQ(json::encode(reopened.reminders()), json::encode(QList<SecretaryReminder>{full, bare}));
    reopened.addReminder(reminder(QStringLiteral("new"), at(8, 9, 0)));
    store.flush();
    const QByteArray converted = stored(SecretaryManager::remindersKey);
    EXPECT_TRUE(converted.startsWith("TSREMB01"));
    SecretaryManager again(store, clockFunction());
    EXPECT_EQ(json::encode(again.reminders()), json::encode(reopened.reminders()));
    EXPECT_TRUE(again.reminders()[1].title.isEmpty());
    EXPECT_FALSE(again.reminders()[1].notes);

    SecretaryReminder undated = reminder(QStringLiteral("undated"), at(8, 9, 0));
    undated.reminderDate = QDateTime();
    EXPECT_EQ(secretary::encodeReminderList({full, undated}), std::nullopt);
    again.addReminder(undated);
    store.flush();
    EXPECT_EQ(stored(SecretaryManager::remindersKey), converted);
}

// The reminder encoding as this version writes it reads field for field and is written
// back byte for byte; a cut, overlong or altered copy is refused, never read as a shorter
// or garbled list.
TEST_F(SecretaryManagerTest, TheReminderEncodingReadsWhatItWroteAndRefusesDamage) {
    SecretaryReminder full;
    full.id = QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
    full.title = QStringLiteral("Ünïcode ✓ \U0001F600");
    full.notes = QStringLiteral("line one\nline two");
    full.reminderDate = QDateTime(QDate(2024, 6, 12), QTime(12, 30, 5, 123), Qt::UTC);
    full.repeatInterval = RepeatInterval::monthly;
    full.isCompleted = true;
    full.createdAt = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);
    SecretaryReminder bare;
    bare.id = QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000001}"));
    bare.title = QStringLiteral("");
    bare.reminderDate = QDateTime(QDate(2024, 6, 13), QTime(8, 0), Qt::UTC);
    bare.createdAt = QDateTime(QDate(2024, 6, 2), QTime(10, 0), Qt::UTC);
    const QByteArray written = QByteArray::fromHex(
        "545352454d423031000000026f1c2a3b4d5e4f608a7b9c0d1e2f3a4b0000001800dc006e00ef0063006f006400650020"
        "27130020d83dde000300000022006c0069006e00650020006f006e0065000a006c0069006e0065002000740077006f00"
        "0001900c6d41430000000e004d006f006e00740068006c00790000018fd306f6800a1b2c3d0000400080000000000000"
        "01000000000000000190109c580000000008004e006f006e00650000018fd8644100");

    const std::optional<QList<SecretaryReminder>> read = secretary::decodeReminderList(written);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ(json::encode(*read), json::encode(QList<SecretaryReminder>{full, bare}));
    EXPECT_EQ(read->at(0).reminderDate, full.reminderDate);
    EXPECT_EQ(read->at(0).notes, full.notes);
    EXPECT_FALSE(read->at(1).title.isNull());
    EXPECT_FALSE(read->at(1).notes || read->at(1).isCompleted);
    EXPECT_EQ(secretary::encodeReminderList(*read), written);

    expectDamageRefused(written, QByteArray::fromHex("004d006f006e00740068006c0079"),  // "Monthly"
                        &secretary::decodeReminderList);
}

// A large list is read in parts at once: every record lands in its place, and damage in
// any part refuses the whole list.
TEST_F(SecretaryManagerTest, ALargeTaskListReadsInPartsAsAWhole) {
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 70001; ++i) {
        SecretaryTask t = task(QStringLiteral("Task %1").arg(i), TaskPriority(i % 4), at(1 + i % 28, i % 24, i % 60));
        t.category = TaskCategory(i % 8);
        if (i % 7 == 0) t.description = QStringLiteral("note %1").arg(i);
        if (i % 5 == 0) t.dueDate.reset();
        if (i % 3 == 0) t.tags = {QStringLiteral("t%1").arg(i % 11)};
        tasks << t;
    }
    const QByteArray bytes = *secretary::encodeTaskList(tasks);
    const std::optional<QList<SecretaryTask>> read = secretary::decodeTaskList(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), tasks.size());
    EXPECT_EQ(read->at(70000).title, QStringLiteral("Task 70000"));
    EXPECT_EQ(secretary::encodeTaskList(*read), bytes);

    EXPECT_EQ(secretary::decodeTaskList(bytes.chopped(1)), std::nullopt);
    EXPECT_EQ(secretary::decodeTaskList(bytes + "x"), std::nullopt);
    // The last record's category no longer names one ("Email" becomes "Xmail").
    QByteArray damaged = bytes;
    const qsizetype name = damaged.lastIndexOf(QByteArray::fromHex("0045006d00610069006c"));
    ASSERT_GT(name, bytes.size() * 9 / 10);
    damaged[name + 1] = 'X';
    EXPECT_EQ(secretary::decodeTaskList(damaged), std::nullopt);
}

// At its bound the journal folds into the list: every change goes to the writer as a
// journal entry, and the whole write that folds them in waits for its timer (a quit does
// not wait for it), unless an entry it takes the place of still waits for the writer;
// then a new journal starts.
TEST_F(SecretaryManagerTest, AGrownJournalFoldsIntoTheListOnTheWorker) {
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 10; ++i) tasks << task(QStringLiteral("t%1").arg(i));
    manager->addTasks(tasks);
    store.flush();
    const qsizetype bound = secretary::journalBound(10);
    for (qsizetype i = 0; i + 1 < bound; ++i) manager->toggleTaskCompletion(tasks[i % 10].id);
    EXPECT_EQ(store.journalLength(SecretaryManager::tasksKey), bound - 1);
    store.waitForWrites();
    EXPECT_FALSE(store.hasPending(SecretaryManager::tasksKey));
    // The fold comes right after the entry it follows: both are written now.
    {
        SecureStore::Batch held(store);  // the entry still waits for the writer
        manager->toggleTaskCompletion(tasks[0].id);
    }
    EXPECT_EQ(store.journalLength(SecretaryManager::tasksKey), 0);
    store.waitForWrites();
    EXPECT_EQ(store.unsavedChanges(), 0) << "every change is on disk";
    EXPECT_FALSE(store.hasPending(SecretaryManager::tasksKey)) << "the fold went with the change";
    EXPECT_FALSE(QFile::exists(store.journalPath(SecretaryManager::tasksKey)));
    store.flush();
    EXPECT_FALSE(store.hasPending(SecretaryManager::tasksKey));
    EXPECT_FALSE(QFile::exists(store.journalPath(SecretaryManager::tasksKey)));
    EXPECT_EQ(json::encode(SecretaryManager(store, clockFunction()).tasks()), json::encode(manager->tasks()));
}

// Replay over a list that already holds the entries changes nothing; an undecodable entry
// ends the replay.
TEST(SecretaryJournalReplay, EntriesAreIdempotentAndAnUnreadableOneEndsTheReplay) {
    const QDateTime when = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    const SecretaryTask a =
        test::makeTask(QStringLiteral("a"), TaskPriority::low, TaskCategory::general, {}, false, when);
    SecretaryTask b = test::makeTask(QStringLiteral("b"), TaskPriority::low, TaskCategory::general, {}, false, when);
    const SecretaryTask c =
        test::makeTask(QStringLiteral("c"), TaskPriority::low, TaskCategory::general, {}, false, when);
    const QList<QByteArray> entries{secretary::journalPut(*json::toJsonValue(b)), secretary::journalRemove(a.id),
                                    secretary::journalPut(*json::toJsonValue(c))};
    QList<SecretaryTask> list{a};
    EXPECT_EQ(secretary::replayJournal(list, entries), 3);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(secretary::replayJournal(list, entries), 3);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));

    b.title = QStringLiteral("b2");
    QList<SecretaryTask> twins{a, a};  // duplicate ids take the slow path with the same rules
    EXPECT_EQ(secretary::replayJournal(
                  twins, {secretary::journalRemove(a.id), secretary::journalPut(*json::toJsonValue(b)),
                          QByteArray("{\"put\":{\"title\":1}}"), secretary::journalPut(*json::toJsonValue(c))}),
              2);
    EXPECT_EQ(titles(twins), QStringList{QStringLiteral("b2")});
}

}  // namespace secretary_manager_tests
