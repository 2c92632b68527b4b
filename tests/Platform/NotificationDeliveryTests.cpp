// Delivery through a real notification server: python3-dbusmock's notification daemon
// on a private session bus started for these tests, and the reminder agent as a
// second process (this test program started again on one test, below).
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Platform/NotifierAgent.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/NotificationServer.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ts::notifications;

namespace {

// Set only in the environment of the agent's process. Its presence makes NotifierAgentProcess run
// its body, and its value is the parent's home folder, so that both processes work on the same
// files.
const QString kChildHomeVariable = QStringLiteral("TESSALY_NOTIFIER_TEST_HOME");
const QString kServer = ts::test::NotificationServer::service;
const QString kServerPath = ts::test::NotificationServer::path;

// Parent and agent both take the path from here, so they reach the same data key and the agent can
// open what the parent sealed.
QString keychainFile(const QString& home) { return QDir(home).filePath(QStringLiteral("data/keychain.json")); }

using NotifyCall = ts::test::NotificationServer::NotifyCall;

}  // namespace

// One private bus and one notification server for the whole suite.
class NotificationDeliveryTest : public testing::Test {
protected:
    // Owned by the suite: created before its first test and deleted after its last. testBus() and
    // notifyCalls() dereference it without a check.
    static inline ts::test::NotificationServer* s_server = nullptr;
    static inline QString s_address;

    static void SetUpTestSuite() {
        s_server = new ts::test::NotificationServer(QStringLiteral("notification-test"));
        s_server->start();
        s_address = s_server->address();
    }

    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    static QDBusConnection testBus() { return s_server->bus(); }

    // A failed ASSERT here keeps the test body from running. The server's log is not cleared
    // between tests, so its present length is kept as the starting point for newCalls().
    void SetUp() override {
        ASSERT_FALSE(s_address.isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(s_server->isRunning()) << "the notification server did not start";
        baseline = notifyCalls().size();
    }

    // Every Notify call the server received since the suite started.
    static QList<NotifyCall> notifyCalls() { return s_server->notifyCalls(); }
    // With three calls from earlier tests the baseline is 3, and the list starts at the fourth.
    QList<NotifyCall> newCalls() const { return notifyCalls().mid(baseline); }

    // The clock is read through the pointer each time, so a test moves time by assigning to its
    // variable, which must outlive the centre. Centres made here share the default folder and
    // therefore the state file.
    std::unique_ptr<NotificationCenter> makeCenter(QDateTime* clock) {
        return std::make_unique<NotificationCenter>(NotificationCenter::Options{
            NotificationCenter::defaultFolder(), nullptr, [clock] { return *clock; }, s_address, &protection});
    }

    // The sealed state file's data key, in a keychain file the agent's process uses too.
    ts::Keychain keychain{std::make_shared<ts::FileKeychainBackend>(keychainFile(ts::test::homeFolder()))};
    // Declared after the keychain because it is built from it, and members are initialised in
    // order of declaration.
    ts::FileProtection protection{keychain, ts::FileProtection::defaultService()};

    static NotificationRequest request(const QString& id, const QString& title, const QString& body,
                                       std::optional<CalendarTrigger> trigger = std::nullopt) {
        NotificationRequest r;
        r.identifier = id;
        r.content.title = title;
        r.content.body = body;
        r.content.sound = kDefaultSound;
        r.trigger = trigger;
        return r;
    }
    // Drops the seconds, so the trigger fires at the start of the minute: 10:04:37 becomes 10:04.
    // A repeating trigger leaves the date fields unset and so matches the same time on every day.
    static CalendarTrigger minuteOf(const QDateTime& date, bool repeats = false) {
        const QDateTime local = date.toLocalTime();
        CalendarTrigger t;
        if (!repeats) {
            t.year = local.date().year();
            t.month = local.date().month();
            t.day = local.date().day();
        }
        t.hour = local.time().hour();
        t.minute = local.time().minute();
        t.repeats = repeats;
        return t;
    }

    qsizetype baseline = 0;
};

TEST_F(NotificationDeliveryTest, ARequestOneMinuteAheadIsShownOnceAndNotAgainByTheAgent) {
    // The application's clock runs ten minutes behind, so both requests are already due
    // for the agent, which runs on the real clock: only the claim keeps it from A.
    QDateTime clock = QDateTime::currentDateTimeUtc().addSecs(-600);
    auto center = makeCenter(&clock);
    QStringList shown;
    QObject::connect(center.get(), &NotificationCenter::delivered, [&](const QString& id) { shown.append(id); });
    // A full minute ahead, because the trigger falls back to the start of its minute. At 10:00:40
    // this gives 10:01:40, which fires at 10:01:00 and is still in the future.
    const QDateTime fireA = clock.addSecs(60);
    ASSERT_TRUE(center->add(request(QStringLiteral("A"), QStringLiteral("Call the bank"),
                                    QStringLiteral("About the loan"), minuteOf(fireA))));
    ASSERT_TRUE(center->add(request(QStringLiteral("B"), QStringLiteral("Water the plants"), QStringLiteral("Balcony"),
                                    minuteOf(clock.addSecs(180)))));

    center->deliverDueNotifications();
    // The condition is never true, so this runs the event loop for the whole 200 ms. An unwanted
    // notification gets time to arrive before the check that there is none.
    ts::test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(newCalls().isEmpty());

    // Moves the clock exactly to the due time of A. B lies two minutes later and stays pending.
    clock = *center->nextFireDate(QStringLiteral("A"));
    ASSERT_LE(clock, fireA);
    center->deliverDueNotifications();
    // Delivery is reported through the event loop, so the signal has to be waited for before the
    // centre is destroyed.
    ASSERT_TRUE(ts::test::waitUntil([&] { return shown.contains(QStringLiteral("A")); }));
    center.reset();  // the application closes

    QProcess agent;
    // The bus address sends the agent to the private server instead of the user's own session, and
    // the offscreen platform lets it start without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildHomeVariable, ts::test::homeFolder());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), s_address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    agent.setProcessEnvironment(env);
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The filter limits the child to the agent test. Without it the child would run this test as
    // well and start a further child.
    agent.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NotifierAgentProcess.*")});
    ASSERT_TRUE(agent.waitForFinished(30000));
    // The child's exit code is that of its test run, so a failed expectation there shows up here
    // together with its output.
    EXPECT_EQ(agent.exitCode(), 0) << agent.readAllStandardOutput().toStdString();

    const auto calls = newCalls();
    // One call from each process: A from this one, B from the agent. A third would mean that the
    // agent had shown A again.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].summary, QStringLiteral("Call the bank"));
    EXPECT_EQ(calls[0].body, QStringLiteral("About the loan"));
    EXPECT_EQ(calls[1].summary, QStringLiteral("Water the plants"));  // came due while nothing ran
    EXPECT_TRUE(calls[0].actions.contains(QStringLiteral("default")));

    // A new centre sees only what the file holds, so this checks the state left by both processes.
    // The file has to be read before the lists are compared.
    auto after = makeCenter(&clock);
    after->waitForFile();
    EXPECT_TRUE(after->isLoaded());
    EXPECT_TRUE(after->pendingNotificationRequests().isEmpty());
    EXPECT_EQ(after->deliveredNotifications().size(), 2);
}

// Runs only as the agent process of the test above.
TEST(NotifierAgentProcess, DeliversForTheDeliveryTest) {
    const QString home = qEnvironmentVariable(kChildHomeVariable.toLatin1().constData());
    // In an ordinary run of the whole program the variable is absent and the test is skipped.
    if (home.isEmpty()) GTEST_SKIP() << "the reminder agent's process in NotificationDeliveryTest";
    // Home folder and keychain must be in place before the agent starts, since it works with what
    // they point to.
    qputenv("TESSALY_HOME", home.toUtf8());
    ts::Keychain::standard().setBackend(std::make_shared<ts::FileKeychainBackend>(keychainFile(home)));
    // Set before the call below, which returns only when the event loop ends. The agent has these
    // 1.5 seconds to deliver B.
    QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
    int argc = 0;
    EXPECT_EQ(runNotifierAgent(argc, nullptr), 0);
}

TEST_F(NotificationDeliveryTest, HiddenDetailsReachTheServerAsPlaceholdersOnly) {
    QDateTime clock = QDateTime::currentDateTimeUtc();
    auto center = makeCenter(&clock);
    // scheduleNotification takes no centre as an argument, so the test's own centre is made the
    // shared one.
    NotificationCenter::setSharedForTesting(center.get());
    ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"), QStringLiteral("authorized"));
    ts::Preferences::standard().set(kHideNotificationDetailsKey, true);
    NotificationRequest r = request(QStringLiteral("rx"), QStringLiteral("Refill Metformin"),
                                    QStringLiteral("Dose 500 mg"), minuteOf(clock.addSecs(60)));
    r.content.subtitle = QStringLiteral("Medication");
    r.content.userInfo.insert(kDeepLinkKey, QStringLiteral("tessaly://life"));
    scheduleNotification(r, true);
    // Goes past the trigger, which was set 60 seconds ahead.
    clock = clock.addSecs(120);
    bool delivered = false;
    QObject::connect(center.get(), &NotificationCenter::delivered, [&] { delivered = true; });
    center->deliverDueNotifications();
    ASSERT_TRUE(ts::test::waitUntil([&] { return delivered; }));
    // The shared pointer does not own the centre and must be cleared before the centre goes out of
    // scope.
    NotificationCenter::setSharedForTesting(nullptr);

    const auto calls = newCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].summary, QStringLiteral("Tessaly"));
    EXPECT_EQ(calls[0].body, QStringLiteral("You have a reminder. Open Tessaly to see it."));
    // The words come from the title, the body and the subtitle, so a leak from any of the three is
    // noticed.
    for (const QString& secret : {QStringLiteral("Metformin"), QStringLiteral("500"), QStringLiteral("Medication")})
        EXPECT_FALSE(calls[0].summary.contains(secret) || calls[0].body.contains(secret));
}

TEST_F(NotificationDeliveryTest, MarkupIsEscapedAndOnlyTheServerCanOpenTheLink) {
    QDateTime clock = QDateTime::currentDateTimeUtc();
    auto center = makeCenter(&clock);
    NotificationRequest r =
        request(QStringLiteral("m"), QStringLiteral("<b>Title</b>"), QStringLiteral("<i>Tom</i> & Jerry"));
    r.content.userInfo.insert(kDeepLinkKey, QStringLiteral("tessaly://today"));
    ASSERT_TRUE(center->add(r));
    QList<std::pair<QString, QUrl>> opened;
    QObject::connect(center.get(), &NotificationCenter::notificationActivated,
                     [&](const QString& id, const QUrl& link) {
                         opened.append({id, link});
                     });
    bool delivered = false;
    QObject::connect(center.get(), &NotificationCenter::delivered, [&] { delivered = true; });
    // The request has no trigger, so it is due at once and the clock can stay where it is.
    center->deliverDueNotifications();
    ASSERT_TRUE(ts::test::waitUntil([&] { return delivered; }));
    const auto all = notifyCalls();
    ASSERT_EQ(all.size(), baseline + 1);
    EXPECT_EQ(all.last().summary, QStringLiteral("<b>Title</b>"));  // the summary is never markup
    EXPECT_EQ(all.last().body, QStringLiteral("&lt;i&gt;Tom&lt;/i&gt; &amp; Jerry"));
    // The server numbers notifications 1, 2, ... (none of these tests replaces one).
    const uint id = uint(all.size());

    // Another peer on the bus sends the same signal: ignored.
    QDBusConnection intruder = QDBusConnection::connectToBus(s_address, QStringLiteral("notification-intruder"));
    QDBusMessage forged = QDBusMessage::createSignal(kServerPath, kServer, QStringLiteral("ActionInvoked"));
    forged << id << QStringLiteral("default");
    ASSERT_TRUE(intruder.send(forged));
    ts::test::waitUntil([&] { return !opened.isEmpty(); }, 300);
    EXPECT_TRUE(opened.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-intruder"));

    // EmitSignal makes the mock server send the signal itself, so it arrives from the connection
    // that showed the notification.
    QDBusMessage emit = QDBusMessage::createMethodCall(
        kServer, kServerPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    // The arguments are interface, signal name, D-Bus signature and values. "us" means an unsigned
    // 32-bit number and a string, so the id has to stay a uint inside its variant.
    emit << kServer << QStringLiteral("ActionInvoked") << QStringLiteral("us")
         << QVariant::fromValue(QVariantList{QVariant::fromValue(id), QStringLiteral("default")});
    const QDBusMessage reply = testBus().call(emit);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, QStringLiteral("m"));
    EXPECT_EQ(opened[0].second, QUrl(QStringLiteral("tessaly://today")));
}

TEST_F(NotificationDeliveryTest, ARepeatingRequestIsShownOncePerOccurrenceByOneOfTwoDeliverers) {
    QDateTime clock = QDateTime::currentDateTimeUtc();
    auto first = makeCenter(&clock);
    auto second = makeCenter(&clock);  // the same file, as the agent would have it
    const QDateTime fire = clock.addSecs(3600);
    ASSERT_TRUE(
        first->add(request(QStringLiteral("daily"), QStringLiteral("Stretch"), QString(), minuteOf(fire, true))));
    const QDateTime firstFire = *first->nextFireDate(QStringLiteral("daily"));
    int delivered = 0;
    // Both centres add to one counter, so it does not matter which of them delivers.
    for (auto* c : {first.get(), second.get()})
        QObject::connect(c, &NotificationCenter::delivered, [&] { ++delivered; });

    clock = firstFire.addSecs(1);
    // Both centres find the occurrence due within the same second, and only one may claim it. The
    // try a minute later checks that the claim still holds.
    first->deliverDueNotifications();
    second->deliverDueNotifications();
    clock = firstFire.addSecs(60);
    second->deliverDueNotifications();
    ASSERT_TRUE(ts::test::waitUntil([&] { return delivered >= 1; }));
    // Gives a second, unwanted delivery time to arrive before the exact count is checked.
    ts::test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(newCalls().size(), 1);
    const auto next = second->nextFireDate(QStringLiteral("daily"));
    ASSERT_TRUE(next);
    // The next occurrence is a calendar day later, which lasts 23 or 25 hours when the clocks
    // change, so the limits leave room around 24.
    EXPECT_GT(*next, firstFire.addSecs(22 * 3600));
    EXPECT_LT(*next, firstFire.addSecs(26 * 3600));

    clock = next->addSecs(1);
    // The centres now go in the opposite order, so the claim is also tested with the other one
    // first.
    second->deliverDueNotifications();
    first->deliverDueNotifications();
    ASSERT_TRUE(ts::test::waitUntil([&] { return delivered >= 2; }));
    ts::test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(newCalls().size(), 2);
    // A repeating request stays pending after it has been shown.
    EXPECT_EQ(first->pendingNotificationRequests().size(), 1);
}
