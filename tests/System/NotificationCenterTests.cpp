/*
 * Drives the notification centre against a real state file in the test home, with a fixed clock,
 * an in-memory keychain and a bus address where nothing listens. Most tests follow one path:
 * change a centre, call waitForFile() so that its worker has finished with the file, then open a
 * second centre on the same folder and compare what it reads. The centre answers from memory, so a
 * check made before that wait says nothing about the disk. The authorisation answer is the
 * exception: it travels through the shared preferences.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ts::notifications;

// Members are built in the order they are declared: the keychain needs the backend, and the
// protection needs the keychain. Keep that order when adding or moving one.
struct NotificationCenterTest : testing::Test {
    // Centres read this through a lambda, not as a copy, so a test that changes it moves the time
    // for centres that already exist.
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("notifications"));
    ts::Preferences prefs{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    // The service name is half of what finds the data key again: another FileProtection on the
    // same keychain and the same name opens the same files.
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};

    // Another process on the same file, once it has read it.
    std::unique_ptr<NotificationCenter> makeCenter(QString bus = QStringLiteral("unix:path=/nonexistent/bus"),
                                                   ts::FileProtection* sealing = nullptr) {
        // The clock lambda holds a pointer to the fixture, so a centre made here must be gone
        // before the fixture is.
        auto center = std::make_unique<NotificationCenter>(NotificationCenter::Options{
            folder, &prefs, [this] { return clock; }, bus, sealing ? sealing : &protection});
        // Without this wait a test would see an empty list that only means "not read yet".
        center->waitForFile();
        return center;
    }

    // Without a trigger the request is due at once, which the delivery tests below rely on.
    static NotificationRequest request(const QString& id, std::optional<CalendarTrigger> trigger = std::nullopt) {
        NotificationRequest r;
        r.identifier = id;
        r.content.title = QStringLiteral("Title ") + id;
        r.content.body = QStringLiteral("Body ") + id;
        r.trigger = trigger;
        return r;
    }
    // Year, month, day and weekday stay unset and so put no condition on the date: the time
    // matches on every day.
    static CalendarTrigger daily(int hour, int minute) {
        CalendarTrigger t;
        t.hour = hour;
        t.minute = minute;
        t.repeats = true;
        return t;
    }
    // Keeps the order of the list, so comparing the result with a QStringList checks order as well
    // as content.
    static QStringList ids(const QList<NotificationRequest>& requests) {
        QStringList out;
        for (const auto& r : requests) out.append(r.identifier);
        return out;
    }
};

TEST_F(NotificationCenterTest, PendingRequestsAreReplacedRemovedAndKeptAcrossInstances) {
    auto center = makeCenter();
    int changes = 0;
    // The count is compared without running an event loop, so the signal has to come before add()
    // returns. The replacement counts as one change, not as a removal and an addition.
    QObject::connect(center.get(), &NotificationCenter::changed, [&] { ++changes; });
    // Local time of the test run decides the order; 23:59 and 00:01 are apart by a day either way.
    ASSERT_TRUE(center->add(request(QStringLiteral("late"), daily(23, 59))));
    ASSERT_TRUE(center->add(request(QStringLiteral("early"), daily(0, 1))));
    // The identifier decides what is replaced: "late" exists already, so two requests remain after
    // three calls.
    NotificationRequest replacement = request(QStringLiteral("late"), daily(23, 58));
    replacement.content.body = QStringLiteral("replaced");
    ASSERT_TRUE(center->add(replacement));
    EXPECT_EQ(changes, 3);

    // The second centre reads the file once in makeCenter(); it must hold all three changes by
    // then.
    center->waitForFile();
    auto other = makeCenter();  // another process on the same file
    const auto pending = other->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 2);
    // Looked up by identifier because the position depends on the time zone of the machine.
    EXPECT_EQ(pending.at(ids(pending).indexOf(QStringLiteral("late"))).content.body, QStringLiteral("replaced"));
    // A daily trigger fires within 24 hours of the clock. In UTC, for example, 10:00 on 6 May
    // leads to 23:58 on the same day.
    EXPECT_LT(*other->nextFireDate(QStringLiteral("late")), clock.addDays(1));
    EXPECT_GT(*other->nextFireDate(QStringLiteral("late")), clock);

    // The unknown identifier must be passed over without keeping "late" from being removed.
    other->removePendingNotificationRequests({QStringLiteral("late"), QStringLiteral("unknown")});
    other->waitForFile();
    // The first centre reads the file again when its folder changes.
    EXPECT_TRUE(ts::test::waitUntil(
        [&] { return ids(center->pendingNotificationRequests()) == QStringList{QStringLiteral("early")}; }));
    // Clears pending and delivered alike, and memory shows it at once, so no wait is needed before
    // the checks.
    center->removeAllNotifications();
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    EXPECT_TRUE(center->deliveredNotifications().isEmpty());
}

// Memory may not have read the file yet: a removal still reaches what the file holds.
TEST_F(NotificationCenterTest, RemovalsMadeBeforeTheFirstReadReachTheFile) {
    {
        // The block ends the writer's life before the next centre opens the file; its destruction
        // writes what is still due.
        auto writer = makeCenter();
        for (const QString& id :
             {QStringLiteral("keep"), QStringLiteral("drop.1"), QStringLiteral("drop.2"), QStringLiteral("gone")})
            ASSERT_TRUE(writer->add(request(id)));
    }
    // Built by hand because makeCenter() waits for the file, and this test needs the moment before
    // the first read.
    NotificationCenter center(
        NotificationCenter::Options{folder, &prefs, [this] { return clock; }, QString(), &protection});
    // The file holds four requests while memory shows none; isLoaded() is what tells "not read
    // yet" from "nothing there".
    EXPECT_FALSE(center.isLoaded());
    EXPECT_TRUE(center.pendingNotificationRequests().isEmpty());
    // Memory holds nothing to match yet, so the centre has to keep the predicate and apply it to
    // what it reads. It runs after this call has returned and therefore must not refer to
    // short-lived locals; this one captures nothing. Of the four requests, drop.1 and drop.2 go
    // here, "gone" goes by its identifier, and "keep" is left.
    center.removePendingNotificationRequestsIf(
        [](const NotificationRequest& r) { return r.identifier.startsWith(QStringLiteral("drop.")); });
    center.removePendingNotificationRequests({QStringLiteral("gone")});
    center.waitForFile();
    EXPECT_TRUE(center.isLoaded());
    // This line checks the memory of the centre, the next one what reached the file.
    EXPECT_EQ(ids(center.pendingNotificationRequests()), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(ids(makeCenter()->pendingNotificationRequests()), QStringList{QStringLiteral("keep")});
}

TEST_F(NotificationCenterTest, ATriggerThatNeverFiresIsRefused) {
    auto center = makeCenter();
    // The fixed year leaves a single candidate, 1 January 2020 at 9:00, which is over four years
    // before the clock.
    CalendarTrigger past;
    past.year = 2020;
    past.month = 1;
    past.day = 1;
    past.hour = 9;
    past.minute = 0;
    QString error;
    EXPECT_FALSE(center->add(request(QStringLiteral("old"), past), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
}

TEST_F(NotificationCenterTest, CategoriesAreOnePerIdentifier) {
    auto center = makeCenter();
    // For a repeated identifier the last entry wins and also keeps its own place: "a", "b", "a"
    // becomes "b", then "a" with the text "two".
    center->setNotificationCategories({{QStringLiteral("a"), QStringLiteral("one")},
                                       {QStringLiteral("b"), QString()},
                                       {QStringLiteral("a"), QStringLiteral("two")}});
    center->waitForFile();
    const auto categories = makeCenter()->notificationCategories();
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories.at(0).identifier, QStringLiteral("b"));
    EXPECT_EQ(categories.at(1).hiddenPreviewsBodyPlaceholder, QStringLiteral("two"));

    // Registering the same categories again (each start does) leaves the file alone.
    const QString file = QDir(folder).filePath(QStringLiteral("notifications.json"));
    // The time is set back by a minute because a rewrite so soon after the first could carry
    // nearly the same time stamp and go unnoticed.
    const QDateTime written = QFileInfo(file).lastModified();
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadOnly) &&
                touched.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
    touched.close();
    center->setNotificationCategories(categories);
    center->waitForFile();
    EXPECT_EQ(QFileInfo(file).lastModified(), written.addSecs(-60));
    // The counterpart of the check above: dropping "a" is a real change, so the file is written
    // and its time moves.
    center->setNotificationCategories({categories.at(0)});
    center->waitForFile();
    EXPECT_NE(QFileInfo(file).lastModified(), written.addSecs(-60));
}

TEST_F(NotificationCenterTest, AnUnreadableFileIsKeptAsideAndTheCenterStartsEmpty) {
    // No centre has run yet in this test, so the folder has to be made before the broken file can
    // be put in it.
    ASSERT_TRUE(ts::paths::ensurePrivateFolder(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("notifications.json"));
    ASSERT_TRUE(ts::paths::writeFileAtomically(file, QByteArrayLiteral("{\"pending\": 12")));
    auto center = makeCenter();
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    // The copy must match byte for byte, so that nothing of the unreadable file is lost.
    QFile aside(file + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArrayLiteral("{\"pending\": 12"));
    // With the broken file out of the way, writing is allowed again and a fresh file takes the old
    // name.
    EXPECT_TRUE(center->add(request(QStringLiteral("new"))));
    center->waitForFile();
    EXPECT_EQ(ids(makeCenter()->pendingNotificationRequests()), QStringList{QStringLiteral("new")});
}

// Titles and bodies are as private as the records they come from: the file is sealed,
// and another process (the reminder agent) reads it through the same layer. While its
// data key cannot be had, the file reads as empty and is never written.
TEST_F(NotificationCenterTest, TheStateFileIsSealedAndReadThroughTheSameLayer) {
    NotificationRequest r = request(QStringLiteral("passport"));
    r.content.title = QStringLiteral("Renew passport PLAINTEXT-MARK");
    // The temporary centre is destroyed at the end of this statement, which writes the file before
    // the next line opens it.
    ASSERT_TRUE(makeCenter()->add(r));
    QFile file(QDir(folder).filePath(QStringLiteral("notifications.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for the last check of the test, which compares the file with these bytes.
    const QByteArray onDisk = file.readAll();
    file.close();
    EXPECT_TRUE(ts::FileProtection::isSealed(onDisk));
    EXPECT_FALSE(onDisk.contains("PLAINTEXT-MARK"));

    // Stands for the other process: it has only the keychain and the service name in common with
    // the object that sealed the file.
    ts::FileProtection agentSide(keychain, protection.service());
    const auto pending = makeCenter({}, &agentSide)->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].content.title, r.content.title);

    backend->setLocked(true);
    // A new object is needed: the ones above have already used the data key, so they cannot show
    // what happens when it was never obtained.
    ts::FileProtection lockedOut(keychain, protection.service());
    auto locked = makeCenter({}, &lockedOut);
    EXPECT_TRUE(locked->pendingNotificationRequests().isEmpty());
    QString error;
    // Refused at once, because reading the file has already shown that it cannot be opened. The
    // next test has no file to read, and there the same call succeeds.
    EXPECT_FALSE(locked->add(request(QStringLiteral("other")), &error));
    EXPECT_EQ(error, QStringLiteral("the notifications file cannot be written"));
    // An empty list is now what memory holds and what was asked for, yet it must not replace the
    // sealed file.
    locked->removeAllPendingNotificationRequests();
    locked->waitForFile();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), onDisk);
}

// Before anything tells that the file cannot be written, a request is kept: the refusal
// is reported, the request stays pending here and is written once the file opens.
TEST_F(NotificationCenterTest, ARefusedWriteIsReportedKeptAndWrittenLater) {
    backend->setLocked(true);
    ts::FileProtection lockedOut(keychain, protection.service());
    auto center = makeCenter({}, &lockedOut);  // no file yet: it reads as empty
    QStringList failures;
    QObject::connect(center.get(), &NotificationCenter::writeFailed, [&](const QString& why) { failures << why; });
    ASSERT_TRUE(center->add(request(QStringLiteral("kept"))));
    center->waitForFile();
    EXPECT_EQ(failures, QStringList{QStringLiteral("the notifications file cannot be written")});
    EXPECT_EQ(ids(center->pendingNotificationRequests()), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("notifications.json"))));

    // Unlocking alone writes nothing; the next wait makes the new attempt.
    backend->setLocked(false);
    center->waitForFile();  // tries again, as it does at quit
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(ids(makeCenter()->pendingNotificationRequests()), QStringList{QStringLiteral("kept")});
}

// The calling thread (the UI thread of the application, this test's thread) never reads
// or writes the file: the centre answers from memory and works on the file on its worker.
TEST_F(NotificationCenterTest, TheCallingThreadNeverTouchesTheFile) {
    QStringList onUiThread;
    // The handler is static and refers to a local list, so the previous one has to be put back
    // before the test ends.
    const auto previous =
        NotificationStateFile::setUiThreadCallHandler([&](const QString& call) { onUiThread << call; });
    {
        NotificationRequest repeating = request(QStringLiteral("daily"), daily(9, 0));
        auto center = makeCenter();
        ASSERT_TRUE(center->add(request(QStringLiteral("now"))));
        ASSERT_TRUE(center->add(repeating));
        center->setNotificationCategories({{QStringLiteral("a"), QString()}});
        // Asked before any wait: both requests are counted from memory alone.
        EXPECT_EQ(center->pendingNotificationRequests().size(), 2);
        EXPECT_TRUE(center->nextFireDate(QStringLiteral("daily")).has_value());
        center->deliverDueNotifications();
        center->waitForFile();
        center->removePendingNotificationRequests({QStringLiteral("daily")});
        center->removeAllDeliveredNotifications();
    }  // written at destruction, on the worker too
    EXPECT_TRUE(onUiThread.isEmpty()) << onUiThread.join(u'\n').toStdString();
    // The check itself: a read made here is reported.
    NotificationStateFile(folder, protection).read();
    // Shows that the handler does report, without which the empty list above would prove nothing.
    EXPECT_EQ(onUiThread.size(), 1);
    NotificationStateFile::setUiThreadCallHandler(previous);
}

TEST_F(NotificationCenterTest, WithoutANotificationServerADueRequestWaits) {
    auto center = makeCenter();
    ASSERT_TRUE(center->add(request(QStringLiteral("now"))));
    // The request leaves the pending list when it is claimed and comes back when showing it fails.
    // That return arrives through the event loop, hence the polling below.
    center->deliverDueNotifications();
    center->waitForFile();  // claimed on the worker, then shown here: the server is missing
    EXPECT_TRUE(ts::test::waitUntil(
        [&] { return ids(center->pendingNotificationRequests()) == QStringList{QStringLiteral("now")}; }));
    EXPECT_TRUE(center->deliveredNotifications().isEmpty());
    // Putting the request back is a second change to the file, so it needs its own wait before
    // another centre reads.
    center->waitForFile();
    EXPECT_EQ(ids(makeCenter()->pendingNotificationRequests()), QStringList{QStringLiteral("now")});
}

TEST_F(NotificationCenterTest, AuthorisationIsAskedOnceAndKept) {
    auto center = makeCenter();
    EXPECT_EQ(center->authorizationStatus(), AuthorizationStatus::notDetermined);
    int asked = 0;
    center->setAuthorizationPrompt([&asked]() -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    });
    EXPECT_FALSE(ts::test::run(center->requestAuthorization()));
    // Answered from the stored refusal; the prompt does not run a second time.
    EXPECT_FALSE(ts::test::run(center->requestAuthorization()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(makeCenter()->authorizationStatus(), AuthorizationStatus::denied);

    // Without this the stored refusal would answer again and the case without a prompt would never
    // be reached.
    prefs.remove(QStringLiteral("notifications.authorizationStatus"));
    center->setAuthorizationPrompt({});  // Linux asks nothing: granted
    EXPECT_TRUE(ts::test::run(center->requestAuthorization()));
    EXPECT_EQ(center->authorizationStatus(), AuthorizationStatus::authorized);
}
