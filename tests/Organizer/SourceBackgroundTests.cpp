// The background source refresh end to end: a feed on a loopback HTTPS stand-in, the
// scheduler's launch of the refresh task, the alert on python3-dbusmock's notification
// daemon on a private session bus, and the glance widget's file.
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "Tessaly/Organizer/OrganizerGlance.h"
#include "Tessaly/Organizer/SourceRefreshSteps.h"
#include "tests/Organizer/DigestFixture.h"
#include "tests/Support/NotificationServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace source_background_tests {

// Titles go into the XML as they are, so they must not contain characters such as & or <. The guid
// is the title in Base64, so a title served again keeps its guid and can be recognised as the same
// item. The item counts rely on that: two feeds that share "Weekly notes" end up as 2 items, not
// 3.
QByteArray rss(const QStringList& titles) {
    QByteArray out = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Safety</title>";
    for (const QString& title : titles)
        out += "<item><title>" + title.toUtf8() + "</title><guid>" + title.toUtf8().toBase64() + "</guid></item>";
    return out + "</channel></rss>";
}

// The feed process, its folder and the notification daemon are started once and shared by the
// suite's tests; the notification centre, scheduler and glance path are set up again for each
// test. A test therefore compares the daemon's calls with a count taken beforehand, not with zero.
struct SourceBackgroundTest : digest_fixture::DigestFixture {
    static inline QTemporaryDir* s_folder = nullptr;
    static inline QProcess* s_feeds = nullptr;
    static inline QString s_authority;
    static inline ts::test::NotificationServer* s_notifications = nullptr;

    static QString file(const QString& name) { return s_folder->filePath(name); }

    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        // Written before the process starts, so routes.json is there from the first request on.
        routes({});
        s_feeds = new QProcess;
        s_feeds->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_feeds->start(ts::test::systemPython(),
                       {QStringLiteral(TESSALY_SOURCE_DIR "/tests/Sources/data/source_server.py"), s_folder->path()});
        // The process prints its port as a first line. If nothing arrives within 20 seconds,
        // s_authority stays empty, and SetUp reports the peer as missing for each test.
        if (s_feeds->waitForReadyRead(20000))
            s_authority = QStringLiteral("127.0.0.1:") + QString::fromLatin1(s_feeds->readLine().trimmed());
        s_notifications = new ts::test::NotificationServer(QStringLiteral("source-background-test"));
        s_notifications->start();
    }
    static void TearDownTestSuite() {
        if (s_feeds) {
            // Ended before the folder is deleted, as the process was started on it. One that has
            // not finished 3 seconds after terminate is killed.
            s_feeds->terminate();
            if (!s_feeds->waitForFinished(3000)) s_feeds->kill();
            delete s_feeds;
            s_feeds = nullptr;
        }
        delete s_notifications;
        s_notifications = nullptr;
        delete s_folder;
    }
    // Replaces the whole route table, so routes from an earlier call are gone. The file is closed
    // when f leaves scope, which puts the new table on disk before the call returns. A failed open
    // ends only this helper; the calling test runs on with the failure recorded.
    static void routes(const QJsonObject& routes) {
        QFile f(file(QStringLiteral("routes.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(routes).toJson());
    }
    static void serveFeed(const QStringList& titles, const QString& hold = {}) {
        QJsonObject route{{"body", QString::fromUtf8(rss(titles))}};
        if (!hold.isEmpty()) route.insert("hold", hold);
        routes(QJsonObject{{"/feed.xml", route}});
    }

    std::unique_ptr<ts::notifications::NotificationCenter> busCenter;
    std::unique_ptr<ts::BackgroundTaskScheduler> scheduler;
    QString glancePath;
    int glanceWrites = 0;
    const QString identifier = QStringLiteral("app.test.sources");

    void SetUp() override {
        DigestFixture::SetUp();
        if (s_authority.isEmpty()) TS_PEER_MISSING("the HTTPS stand-in (python3, python3-cryptography) did not start");
        if (!s_notifications->isRunning()) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");
        // The clock is passed as a lambda, so the centre follows it when it is set further down
        // and when a test moves it.
        busCenter =
            std::make_unique<ts::notifications::NotificationCenter>(ts::notifications::NotificationCenter::Options{
                QDir(ts::test::homeFolder()).filePath(QStringLiteral("BusNotifications")), nullptr,
                [this] { return clock; }, s_notifications->address(), &protection});
        ts::notifications::NotificationCenter::setSharedForTesting(busCenter.get());
        // The centre may start with alerts already on record in its folder. Counting them here
        // makes deliveredAfter react only to alerts added by this test.
        for (const auto& delivered : busCenter->deliveredNotifications())
            if (delivered.request.identifier == SourceBackground::alertIdentifier(identifier)) ++m_alertsSeen;
        // Daytime for the budget.
        clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), secretary_fixture::berlin());
        hub->setExtraTrustedCertificates(QSslCertificate::fromPath(file(QStringLiteral("cert.pem"))));
        glancePath = QDir(ts::test::homeFolder()).filePath(QStringLiteral("group/glance-widget.json"));
        QFile::remove(glancePath);
        scheduler = std::make_unique<ts::BackgroundTaskScheduler>(
            QDir(ts::test::homeFolder()).filePath(QStringLiteral("background-tasks.json")));
        scheduler->registerTask(identifier, [this](ts::BackgroundTask* task) {
            SourceBackground::handleRefreshTask(
                task, [this] { SourceBackground::scheduleRefresh(*scheduler, identifier, now()); },
                sourceRefreshSteps(reads(), *hub, *lists, writer()), SourceBackground::alertIdentifier(identifier));
        });
    }
    void TearDown() override {
        // The fixture's centre becomes the shared one again before busCenter is destroyed; the
        // other way round the shared pointer would dangle. It also comes before the fixture's own
        // TearDown, while center is still there to hand over.
        ts::notifications::NotificationCenter::setSharedForTesting(center.get());
        busCenter.reset();
        DigestFixture::TearDown();
    }

    // Reads and writes both pass through protection, and a read that fails counts as no stored
    // glance. The lambdas hold this, so the writer must not outlive the fixture.
    GlanceSnapshotWriter writer() {
        GlanceSnapshotWriter::Options options;
        options.path = [this] { return std::optional(glancePath); };
        options.readFile = [this](const QString& path) -> std::optional<QByteArray> {
            const ts::ProtectedRead read = protection.readFile(path);
            return read.ok() ? std::optional(read.data) : std::nullopt;
        };
        options.writeFile = [this](const QString& path, const QByteArray& bytes) {
            ++glanceWrites;
            return protection.writeFile(path, bytes);
        };
        return GlanceSnapshotWriter(std::move(options));
    }
    std::optional<GlanceSnapshot> storedGlance() {
        const ts::ProtectedRead read = protection.readFile(glancePath);
        return read.ok() ? ts::json::decode<GlanceSnapshot>(read.data) : std::nullopt;
    }

    // A feed source added (and fetched once) with `titles`, its last sync an hour ago.
    void addFeed(const QStringList& titles) {
        serveFeed(titles);
        ts::test::run(hub->add(SourceKind::feed, QStringLiteral("Safety"),
                               QStringLiteral("https://") + s_authority + QStringLiteral("/feed.xml")));
        ageSources();
    }
    // Moves each last sync back one hour from where it stands, so repeated calls add up. A source
    // that has never synced has no time to move and stays that way.
    void ageSources() {
        QList<DataSource> sources = hub->sources();
        for (DataSource& source : sources)
            if (source.lastSynced) source.lastSynced = source.lastSynced->addSecs(-3600);
        hub->setSources(sources);
    }
    // Launches the task and waits for it; its completion.
    std::optional<bool> runTask(const std::function<void()>& whileRunning = {}) {
        ts::BackgroundTask* task = scheduler->fireForTesting(identifier);
        if (!task) return std::nullopt;
        // Read before connecting: a task that finished during its launch has already sent the
        // signal, and the wait below would run its full 20 seconds for nothing.
        std::optional<bool> completion = task->completion();
        QObject::connect(task, &ts::BackgroundTask::completed, [&completion](bool success) { completion = success; });
        if (whileRunning) whileRunning();
        ts::test::waitUntil([&] { return completion.has_value(); }, 20000);
        return completion;
    }
    // The Notify calls the server got for what is due now; none without waiting when the
    // centre delivered no source alert.
    QList<ts::test::NotificationServer::NotifyCall> deliveredAfter(qsizetype before) {
        busCenter->deliverDueNotifications();
        busCenter->waitForFile();
        const QString alert = SourceBackground::alertIdentifier(identifier);
        qsizetype alerts = 0;
        for (const auto& delivered : busCenter->deliveredNotifications())
            if (delivered.request.identifier == alert) ++alerts;
        // The alerts on record are compared with the last count. A step from 0 to 1 means a Notify
        // call is on its way and worth waiting for; 1 and still 1 returns an empty list at once,
        // without sitting out a timeout.
        if (alerts == m_alertsSeen) return {};
        m_alertsSeen = alerts;
        ts::test::waitUntil([&] { return s_notifications->notifyCalls().size() > before; });
        return s_notifications->notifyCalls().mid(before);
    }
    qsizetype m_alertsSeen = 0;
};

TEST_F(SourceBackgroundTest, ARecallPostsOneAlertAndASecondRunWithinTwelveHoursNone) {
    // The first sync stores "Weekly notes", so the run below finds one new item, the recall, and
    // the alert's count is 1.
    addFeed({QStringLiteral("Weekly notes")});
    serveFeed({QStringLiteral("Weekly notes"), QStringLiteral("Kettle recall")});
    const qsizetype before = s_notifications->notifyCalls().size();
    EXPECT_EQ(runTask(), true);
    const auto calls = deliveredAfter(before);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].summary, QStringLiteral("1 new product recall"));
    EXPECT_EQ(calls[0].body, QStringLiteral("Kettle recall"));
    // The next run is requested three hours ahead, before the work.
    ASSERT_EQ(scheduler->pendingRequests().size(), 1);
    EXPECT_GE(scheduler->pendingRequests()[0].earliestBeginDate, now().addSecs(SourceBackground::runInterval - 5));

    clock = clock.addSecs(3600);
    ageSources();
    serveFeed({QStringLiteral("Weekly notes"), QStringLiteral("Kettle recall"), QStringLiteral("Crib recall")});
    const qsizetype second = s_notifications->notifyCalls().size();
    EXPECT_EQ(runTask(), true);
    // Three items show that the sync did take in "Crib recall", so the missing alert is not down
    // to a feed that went unread.
    EXPECT_EQ(hub->items().size(), 3);
    EXPECT_TRUE(deliveredAfter(second).isEmpty());
}

TEST_F(SourceBackgroundTest, AStoreEmptyBeforeTheSyncPostsNothingButWritesTheGlanceOnce) {
    routes({});  // the first fetch fails: no items
    ts::test::run(hub->add(SourceKind::feed, QStringLiteral("Safety"),
                           QStringLiteral("https://") + s_authority + QStringLiteral("/feed.xml")));
    ASSERT_TRUE(hub->items().isEmpty());
    ageSources();
    serveFeed({QStringLiteral("Kettle recall")});
    // Due a minute ago, so the glance's first row has a count of 1 and this title to show.
    addTask(QStringLiteral("Pay rent"), now().addSecs(-60));
    const qsizetype before = s_notifications->notifyCalls().size();
    EXPECT_EQ(runTask(), true);
    EXPECT_EQ(hub->items().size(), 1);
    EXPECT_TRUE(deliveredAfter(before).isEmpty());
    ASSERT_TRUE(storedGlance());
    EXPECT_EQ(storedGlance()->rows[0].detail, QStringLiteral("Pay rent"));
    EXPECT_EQ(glanceWrites, 1);

    // Only the time stamp differs: the file stays.
    EXPECT_EQ(runTask(), true);
    EXPECT_EQ(glanceWrites, 1);

    // Details off: the next write has none.
    preferences.set(GlanceSnapshotWriter::widgetDetailsKey, false);
    EXPECT_EQ(runTask(), true);
    EXPECT_EQ(glanceWrites, 2);
    ASSERT_TRUE(storedGlance());
    EXPECT_FALSE(storedGlance()->showDetails);
    EXPECT_EQ(storedGlance()->rows[0].value, QStringLiteral("1"));
    EXPECT_EQ(storedGlance()->rows[0].detail, std::nullopt);
}

TEST_F(SourceBackgroundTest, ExpiryDuringTheSyncSkipsAlertAndGlanceAndFails) {
    addFeed({QStringLiteral("Weekly notes")});
    const QString hold = file(QStringLiteral("release"));
    QFile::remove(hold);
    serveFeed({QStringLiteral("Weekly notes"), QStringLiteral("Kettle recall")}, hold);
    const qsizetype before = s_notifications->notifyCalls().size();
    const std::optional<bool> completion = runTask([&] {
        // The expiry must not come before the hub reports a source as syncing, or it would not
        // fall into the sync at all. The held answer keeps the sync open until then.
        ASSERT_TRUE(ts::test::waitUntil([&] { return !hub->syncing().isEmpty(); }, 10000));
        scheduler->expireForTesting(identifier);
        // Creating the empty file lets the held answer go. That happens after the expiry, so the
        // sync ends when the task has already expired.
        QFile release(hold);
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    });
    EXPECT_EQ(completion, false);
    EXPECT_EQ(hub->items().size(), 2);  // the sync itself ran to its end
    EXPECT_TRUE(deliveredAfter(before).isEmpty());
    EXPECT_EQ(glanceWrites, 0);
    EXPECT_FALSE(QFile::exists(glancePath));
}

}  // namespace source_background_tests

namespace source_background_tests {

struct SourceRunTest : digest_fixture::DigestFixture {};

TEST_F(SourceRunTest, WithoutSourcesToSyncARunStillResetsPlansAndWritesTheGlance) {
    DataSource link;
    link.kind = SourceKind::appLink;
    DataSource paused;
    paused.enabled = false;
    hub->setSources({link, paused});
    OrganizerList bedtime;
    bedtime.name = QStringLiteral("Bedtime");
    bedtime.resetsDaily = true;
    // Already ticked, so the daily reset has something to undo: done goes from true to false.
    bedtime.items = {OrganizerList::Item{QUuid::createUuid(), QStringLiteral("Teeth"), true}};
    lists->upsert(bedtime);
    addChore(QStringLiteral("Water plants"), std::nullopt);
    bool synced = false;
    std::optional<GlanceSnapshot> written;
    // The steps are the real ones except for the two replaced below: sync only notes that it was
    // called, and the glance is kept in a variable instead of a file. The default writer passed
    // here therefore writes nothing.
    SourceBackground::Steps steps = sourceRefreshSteps(reads(), *hub, *lists, GlanceSnapshotWriter());
    steps.sync = [&synced]() -> QCoro::Task<void> {
        synced = true;
        co_return;
    };
    steps.writeGlanceSnapshot = [&](const QDateTime& at) { written = makeGlanceSnapshot(at, reads()); };
    ts::test::run(SourceBackground::refreshAll(now(), {}, steps, QStringLiteral("app.test.sources.alert")));
    EXPECT_FALSE(synced);
    EXPECT_FALSE(lists->lists().first().items.first().done);
    // The chore in the morning, the bedtime list in the evening.
    EXPECT_EQ(pendingIdentifiers(),
              (QStringList{QStringLiteral("tessaly.digest.evening"), QStringLiteral("tessaly.digest.morning")}));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->rows[1].value, QStringLiteral("1"));
}

}  // namespace source_background_tests
