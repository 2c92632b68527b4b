// The hub's social data: imports on a worker, linked handles, and the live refresh.
#include "Tessaly/Connections/SocialImport.h"
#include "Tessaly/Platform/DataNotices.h"
#include "tests/Connections/HubFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hub_social_test {

SocialPlatformData live(const QString& handle, int followers, const QDateTime& date) {
    SocialPlatformData data;
    data.activities = {SocialActivity{SocialPlatform::mastodon, SocialActivity::Kind::post, date,
                                      QStringLiteral("from ") + handle, std::nullopt, 0}};
    data.profile = SocialProfile{handle, followers, 1, 2};
    data.source = QStringLiteral("live");
    return data;
}

class ConnectionsHubSocialTest : public testing::Test {
protected:
    void SetUp() override {
        f.social = script.clients();
        f.make();
    }
    // A JSON export of `count` liked posts of the last days.
    QString exportFile(int count) {
        QByteArray json = "[";
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + QByteArray(R"({"timestamp":)") +
                    QByteArray::number(f.clock.toSecsSinceEpoch() - 86400 * (i + 1)) + '}';
        const QString path = files.filePath(QStringLiteral("liked_posts_%1.json").arg(count));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(json + ']');
        return path;
    }
    QJsonObject socialFile() {
        return QJsonDocument::fromJson(f.protection.readFile(f.directory() + QStringLiteral("/social.json")).data)
            .object();
    }

    // Both linked handles answer with a new profile, each fetch once the gate opens.
    void answerBothHandlesAfterAWait() {
        script.answers[QStringLiteral("@ana@example.test")] = live(QStringLiteral("@ana@example.test"), 20, f.clock);
        script.answers[QStringLiteral("bo.test")] = live(QStringLiteral("bo.test"), 10, f.clock);
        gate.setInterval(20);
        gate.start();
        script.gate = &gate;
    }

    QTimer gate;  // outlives the hub, whose fetches may wait for it
    hub_test::HubFixture f;
    hub_test::PublicScript script;
    QTemporaryDir files;
};

}  // namespace hub_social_test

using namespace hub_social_test;

TEST_F(ConnectionsHubSocialTest, ImportKeepsALinkedProfile) {
    ConnectionsHub& hub = *f.hub;
    script.answers[QStringLiteral("@ana@example.test")] = live(QStringLiteral("@ana@example.test"), 7, f.clock);
    ts::test::run(hub.linkSocialHandle(QStringLiteral("@ana@example.test"), SocialPlatform::mastodon));
    ASSERT_EQ(hub.social().value(SocialPlatform::mastodon).source, QStringLiteral("live"));

    QList<bool> busy;
    QObject::connect(&hub, &ConnectionsHub::changed, &hub, [&] { busy << hub.isBusy(); });
    ts::test::run(hub.importSocial({exportFile(3)}, SocialPlatform::mastodon));
    const SocialPlatformData stored = hub.social().value(SocialPlatform::mastodon);
    EXPECT_EQ(stored.source, QStringLiteral("archive"));
    EXPECT_EQ(stored.activities.size(), 3);
    EXPECT_EQ(stored.activities[0].kind, SocialActivity::Kind::like);
    ASSERT_TRUE(stored.profile);
    EXPECT_EQ(stored.profile->followers, 7);
    EXPECT_FALSE(hub.lastError());
    EXPECT_FALSE(hub.isBusy());
    EXPECT_TRUE(busy.contains(true));
    EXPECT_EQ(socialFile().value(QStringLiteral("mastodon")).toObject().value(QStringLiteral("source")).toString(),
              QStringLiteral("archive"));

    // A first import of another platform has no profile.
    ts::test::run(hub.importSocial({exportFile(2)}, SocialPlatform::instagram));
    EXPECT_FALSE(hub.social().value(SocialPlatform::instagram).profile);
    EXPECT_EQ(hub.socialDigest().total30, 5);  // the digest follows the save
}

// The import's file, digests and findings are built on workers: they are what the hub
// builds on the spot from the same data.
TEST_F(ConnectionsHubSocialTest, ImportPublishesWhatTheSpotBuildGives) {
    ConnectionsHub& hub = *f.hub;
    ts::test::run(hub.importSocial({exportFile(40)}, SocialPlatform::instagram));
    ts::test::run(hub.importSocial({exportFile(12)}, SocialPlatform::mastodon));
    const SocialDigest digest = hub.socialDigest();
    const QList<WorkSignal> findings = hub.signals();
    const std::optional<QMap<SocialPlatform, SocialPlatformData>> stored =
        ConnectionsHub::decodeSocial(f.protection.readFile(f.directory() + QStringLiteral("/social.json")).data);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->keys(), hub.social().keys());
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        EXPECT_EQ(it->activities, hub.social().value(it.key()).activities);
        EXPECT_EQ(it->source, hub.social().value(it.key()).source);
    }
    EXPECT_GT(digest.total30, 12);
    hub.rebuildInsights();
    EXPECT_EQ(hub.socialDigest(), digest);
    EXPECT_EQ(hub.signals(), findings);
}

// The application's hub reads its files on a worker: until they are in it shows neither,
// writes nothing over them, and an import waits for them; an erase drops the read.
TEST_F(ConnectionsHubSocialTest, FilesReadInTheBackgroundComeInBeforeAnImportApplies) {
    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@example.test")));
    ts::test::run(f.hub->importSocial({exportFile(3)}, SocialPlatform::mastodon));
    const QString mailPath = f.directory() + QStringLiteral("/mail.json");
    const QByteArray mail = f.protection.readFile(mailPath).data;
    ASSERT_FALSE(mail.isEmpty());
    {
        ts::test::WorkersHeld workers;
        ConnectionsHub& hub = f.make(f.clients(), true);
        EXPECT_TRUE(hub.isReading());
        EXPECT_TRUE(hub.social().isEmpty());
        EXPECT_FALSE(hub.hasAnyConnection());
        hub.saveMail();
        QCoro::Task<void> importing = hub.importSocial({exportFile(2)}, SocialPlatform::instagram);
        workers.release();
        ts::test::run(std::move(importing));
        EXPECT_FALSE(hub.isReading());
        ASSERT_EQ(hub.imapAccounts().size(), 1);
        EXPECT_EQ(hub.messages().size(), 1);
        EXPECT_EQ(hub.social().value(SocialPlatform::mastodon).activities.size(), 3);
        EXPECT_EQ(hub.social().value(SocialPlatform::instagram).activities.size(), 2);
        EXPECT_EQ(hub.socialDigest().total30, 5);
        EXPECT_EQ(f.protection.readFile(mailPath).data, mail);
        EXPECT_EQ(socialFile().keys(), (QStringList{"instagram", "mastodon"}));
    }
    ts::test::WorkersHeld workers;
    ConnectionsHub& hub = f.make(f.clients(), true);
    hub.eraseAll();
    EXPECT_FALSE(hub.isReading());
    workers.release();
    ts::test::drainWorkers();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hub.social().isEmpty());
    EXPECT_FALSE(hub.hasAnyConnection());
}

// A hub closed while the download is read takes nothing and writes nothing.
TEST_F(ConnectionsHubSocialTest, ImportOfAClosedHubPublishesNothing) {
    const QString file = f.directory() + QStringLiteral("/social.json");
    // The workers are held until the hub is gone, so the read cannot be done before the
    // import first waits for it (it would then go on at once, with the hub still there).
    ts::test::WorkersHeld workers;
    QCoro::Task<void> importing = f.hub->importSocial({exportFile(5)}, SocialPlatform::bluesky);
    f.hub.reset();
    workers.release();
    ts::test::run(std::move(importing));
    EXPECT_EQ(f.protection.readFile(file).status, ts::ProtectedRead::Status::notFound);
}

TEST_F(ConnectionsHubSocialTest, FailuresKeepTheOldData) {
    ConnectionsHub& hub = *f.hub;
    ts::test::run(hub.importSocial({exportFile(2)}, SocialPlatform::bluesky));
    const QList<SocialActivity> before = hub.social().value(SocialPlatform::bluesky).activities;

    const QString fake = files.filePath(QStringLiteral("download.zip"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an archive");
    file.close();
    ts::test::run(hub.importSocial({fake}, SocialPlatform::bluesky));
    EXPECT_EQ(hub.lastError(), ConnectionError::unsupportedArchive().message());
    EXPECT_EQ(hub.social().value(SocialPlatform::bluesky).activities, before);
    EXPECT_FALSE(hub.isBusy());

    ts::test::run(hub.linkSocialHandle(QStringLiteral("nobody.test"), SocialPlatform::bluesky));
    EXPECT_EQ(hub.lastError(), ConnectionError::http(429).message());
    EXPECT_EQ(hub.social().value(SocialPlatform::bluesky).source, QStringLiteral("archive"));

    // A link replaces the archive.
    script.answers[QStringLiteral("bo.test")] = live(QStringLiteral("bo.test"), 3, f.clock);
    ts::test::run(hub.linkSocialHandle(QStringLiteral("bo.test"), SocialPlatform::bluesky));
    EXPECT_FALSE(hub.lastError());
    EXPECT_EQ(hub.social().value(SocialPlatform::bluesky).source, QStringLiteral("live"));
    EXPECT_EQ(hub.social().value(SocialPlatform::bluesky).activities.size(), 1);
}

TEST_F(ConnectionsHubSocialTest, RefreshFetchesLiveEntriesAndSavesOnce) {
    ConnectionsHub& hub = *f.hub;
    QMap<SocialPlatform, SocialPlatformData> social;
    social[SocialPlatform::bluesky] = live(QStringLiteral("bo.test"), 1, f.clock.addDays(-3));
    social[SocialPlatform::mastodon] = live(QStringLiteral("@ana@example.test"), 2, f.clock.addDays(-3));
    social[SocialPlatform::instagram] = live(QStringLiteral("insta"), 3, f.clock.addDays(-3));
    social[SocialPlatform::instagram].source = QStringLiteral("archive");
    social[SocialPlatform::x] = SocialPlatformData{{}, std::nullopt, QStringLiteral("live"), f.clock};
    hub.setSocial(social);
    hub.saveSocial();
    ts::test::run(hub.linkSocialHandle(QStringLiteral("fails"), SocialPlatform::threads));  // sets lastError
    const std::optional<QString> error = hub.lastError();
    ASSERT_TRUE(error);
    script.calls.clear();

    script.answers[QStringLiteral("bo.test")] = live(QStringLiteral("bo.test"), 10, f.clock);
    QSignalSpy changes(&hub, &ConnectionsHub::changed);
    ts::test::run(hub.refreshLiveSocial());
    EXPECT_EQ(script.calls, (QStringList{"bo.test", "@ana@example.test"}));
    EXPECT_EQ(hub.social().value(SocialPlatform::bluesky).profile->followers, 10);
    EXPECT_EQ(hub.social().value(SocialPlatform::mastodon).profile, social.value(SocialPlatform::mastodon).profile);
    EXPECT_EQ(hub.social().value(SocialPlatform::mastodon).updatedAt, social.value(SocialPlatform::mastodon).updatedAt);
    EXPECT_EQ(hub.lastError(), error);
    EXPECT_EQ(changes.size(), 1);  // one save at the end
    EXPECT_EQ(socialFile()
                  .value(QStringLiteral("bluesky"))
                  .toObject()
                  .value(QStringLiteral("profile"))
                  .toObject()
                  .value(QStringLiteral("followers"))
                  .toInt(),
              10);

    // With only archive data nothing is fetched, and the file is still written once.
    hub.setSocial({{SocialPlatform::instagram, social.value(SocialPlatform::instagram)}});
    script.calls.clear();
    QSignalSpy again(&hub, &ConnectionsHub::changed);
    ts::test::run(hub.refreshLiveSocial());
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(again.size(), 1);
    EXPECT_EQ(socialFile().keys(), QStringList{QStringLiteral("instagram")});
}

TEST_F(ConnectionsHubSocialTest, RemovalDuringRefreshStaysRemoved) {
    ConnectionsHub& hub = *f.hub;
    hub.setSocial({{SocialPlatform::mastodon, live(QStringLiteral("@ana@example.test"), 2, f.clock)},
                   {SocialPlatform::bluesky, live(QStringLiteral("bo.test"), 1, f.clock)}});
    answerBothHandlesAfterAWait();

    QCoro::Task<void> refreshing = hub.refreshLiveSocial();  // waits at the first fetch
    ASSERT_EQ(script.calls.size(), 1);
    QMap<SocialPlatform, SocialPlatformData> remaining = hub.social();
    remaining.remove(SocialPlatform::bluesky);
    remaining.remove(SocialPlatform::mastodon);
    hub.setSocial(remaining);
    hub.saveSocial();
    ts::test::run(std::move(refreshing));
    EXPECT_EQ(script.calls.size(), 2);
    EXPECT_TRUE(hub.social().isEmpty());
    EXPECT_TRUE(socialFile().isEmpty());
}

TEST_F(ConnectionsHubSocialTest, AHubGoneWhileItsFetchesRunIsLeftAlone) {
    f.hub->setSocial({{SocialPlatform::mastodon, live(QStringLiteral("@ana@example.test"), 2, f.clock)},
                      {SocialPlatform::instagram, live(QStringLiteral("cy.test"), 1, f.clock)}});
    answerBothHandlesAfterAWait();
    // The refresh's first fetch fails once the hub is gone: it fetches nothing more.
    script.answers.remove(QStringLiteral("@ana@example.test"));

    // Both wait at their fetch while the hub goes; they end without it and write nothing.
    QCoro::Task<void> refreshing = f.hub->refreshLiveSocial();
    QCoro::Task<void> linking = f.hub->linkSocialHandle(QStringLiteral("bo.test"), SocialPlatform::bluesky);
    ASSERT_EQ(script.calls.size(), 2);
    f.hub.reset();
    ts::test::run(std::move(refreshing));
    ts::test::run(std::move(linking));
    EXPECT_EQ(script.calls.size(), 2);
    EXPECT_TRUE(socialFile().isEmpty());
}

// An import whose file cannot be written (a folder stands in its place) is no success: the
// data stays as it was, the import says so, and the data notices hear why.
TEST_F(ConnectionsHubSocialTest, AnImportThatCannotBeSavedShowsTheFailure) {
    ConnectionsHub& hub = *f.hub;
    ts::test::run(hub.importSocial({exportFile(2)}, SocialPlatform::bluesky));
    ASSERT_FALSE(hub.lastError());
    const QList<SocialActivity> before = hub.social().value(SocialPlatform::bluesky).activities;
    ASSERT_TRUE(QFile::remove(f.directory() + QStringLiteral("/social.json")));
    ASSERT_TRUE(QDir().mkpath(f.directory() + QStringLiteral("/social.json/inside")));
    const quint64 refused = DataNotices::shared().refusedWrites();

    ts::test::run(hub.importSocial({exportFile(5)}, SocialPlatform::bluesky));
    EXPECT_EQ(hub.lastError(), ConnectionsHub::socialNotSavedText());
    EXPECT_EQ(hub.social().value(SocialPlatform::bluesky).activities, before);
    ts::test::run(hub.importSocial({exportFile(3)}, SocialPlatform::mastodon));
    EXPECT_EQ(hub.lastError(), ConnectionsHub::socialNotSavedText());
    EXPECT_FALSE(hub.social().contains(SocialPlatform::mastodon));
    EXPECT_GE(DataNotices::shared().refusedWrites(), refused + 2);
    EXPECT_FALSE(hub.isBusy());
}
