/*
 * Runs JobAlertService from file to notification: saved searches are read from JSON, a refresh
 * asks the job feeds, and the filtered, scored and sorted listings go back into the searches and
 * the file, with a notification where allowed. A case calls seed() before service(), since the
 * constructor reads the file or starts that read. Stubbed replies are chosen by URL path from
 * bodies. Time comes from clock, which the service and the notification centre read through
 * closures, so a case moves time by assigning to it. Other cases check the location filter, the
 * source addresses and the notification texts on their own.
 */
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Foundation/Calendar.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Career/CareerJobsService.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Career/CareerFixture.h"
#include "tests/Support/NotificationServer.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using career_test::ids;

using career_test::readRaw;
using career_test::writeRaw;
using ts::notifications::NotificationCenter;

namespace {

// A fixed zone makes the results independent of the machine: the fixture's 10:00 on 6 May 2024 is
// 08:00 UTC, as summer time applies.
QTimeZone zone() { return QTimeZone("Europe/Berlin"); }

// Listing i gets the id 1000 + i and is known to the service as remotive-(1000 + i). The day is 1
// + i % 28, which stays within March: i = 0 gives the 1st, i = 27 the 28th and i = 28 the 1st
// again, so long replies contain equal dates. There is no description, so no skill can match in
// it.
QByteArray remotiveReply(int count, const QString& title = QStringLiteral("Data Engineer")) {
    QJsonArray jobs;
    for (int i = 0; i < count; ++i)
        jobs.append(QJsonObject{
            {"id", 1000 + i},
            {"url", QStringLiteral("https://r.example/%1").arg(i)},
            {"title", title},
            {"company_name", QStringLiteral("Co%1").arg(i)},
            {"publication_date", QStringLiteral("2024-03-%1T12:00:00").arg(1 + i % 28, 2, 10, QChar(u'0'))}});
    return QJsonDocument(QJsonObject{{"jobs", jobs}}).toJson(QJsonDocument::Compact);
}

SavedJobSearch search(const QString& keywords, bool alerts = true, bool remoteOnly = true) {
    SavedJobSearch s;
    s.keywords = keywords;
    s.alertsEnabled = alerts;
    s.remoteOnly = remoteOnly;
    return s;
}

}  // namespace

// A service on the test's folder with a set clock, fixed skills, a notification centre
// without a bus, and a stand-in downloader answering by path.
class JobAlertTest : public testing::Test {
protected:
    // Declared first and so destroyed last, because the centre below holds a pointer to
    // p.protection.
    career_test::Protection p;
    // The service's own settings, such as feed hosts. They are separate from
    // Preferences::standard(), where authorise() writes.
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/jobs.json"))};
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), zone());
    QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/job-searches.json"));
    std::unique_ptr<NotificationCenter> center;
    QHash<QString, QByteArray> bodies;  // by path; a missing path fails
    // Paths in the order they were asked for, including downloads that then failed.
    QStringList fetched;
    int asked = 0;

    void SetUp() override {
        ts::Calendar::setDefaultTimeZone(zone());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        // The time closure reads clock at each call, so later changes to it reach the centre too.
        center = std::make_unique<NotificationCenter>(
            NotificationCenter::Options{NotificationCenter::defaultFolder(), nullptr, [this] { return clock; },
                                        QStringLiteral("unix:path=/nonexistent"), &p.protection});
        // Would grant permission, but counts the question; the cases that look at asked expect it
        // to stay 0.
        center->setAuthorizationPrompt([this]() -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        });
        NotificationCenter::setSharedForTesting(center.get());
    }
    void TearDown() override {
        // The centre is destroyed with the fixture, after TearDown. Left in place, the shared
        // pointer would lead the next user to a deleted object.
        NotificationCenter::setSharedForTesting(nullptr);
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }

    // Writes the file directly, past the service, so it has to run before the service that should
    // read it is made.
    void seed(const QList<SavedJobSearch>& searches) { writeRaw(path, *ts::json::encode(searches)); }

    // With inBackground false the searches are there when this returns; with true they arrive
    // later. The closures hold this, so a service must not outlive the fixture, and the cases keep
    // it in a local variable. A second call gives a fresh reader of the same file, which serves as
    // a restart.
    std::unique_ptr<JobAlertService> service(bool stubbed = true, bool inBackground = false) {
        auto s = std::make_unique<JobAlertService>(path, p.protection, preferences, nullptr, nullptr, inBackground);
        s->setClock([this] { return clock; });
        // With two skills, one that matches is worth 25 points, the score the minimum-score
        // listing relies on.
        s->setSkillsSource([] { return QStringList{QStringLiteral("SQL"), QStringLiteral("Spark")}; });
        if (stubbed)
            s->fetcher = [this](QUrl url, ts::CancellationToken cancel) -> QCoro::Task<QByteArray> {
                // Noted before the wait and the failure, so a cancelled or refused download still
                // counts as tried.
                fetched << url.path();
                // Suspends as a real download would, and passes the token on so that a cancelled
                // refresh fails here instead of getting a body.
                co_await ts::sleepFor(1, cancel);
                if (!bodies.contains(url.path())) throw std::runtime_error("500");
                co_return bodies.value(url.path());
            };
        return s;
    }

    static void authorise() {
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
    }
    // Looks in both lists, because a posted request may be still pending or already delivered when
    // a case asks.
    QStringList posted() const {
        QStringList out;
        for (const auto& r : center->pendingNotificationRequests()) out << r.identifier;
        for (const auto& d : center->deliveredNotifications()) out << d.request.identifier;
        return out;
    }
};

TEST_F(JobAlertTest, RefreshFiltersScoresSortsAndCountsUnseenBeforeTheCap) {
    // With the extra listing below this makes 62, two more than a search keeps. The text "]}"
    // occurs once in the compact reply, at its end, so replace() adds the extra listing as the
    // last element of jobs.
    QByteArray reply = remotiveReply(61);
    // One more at exactly the minimum score (title misses both keywords: 0 + 25 for one skill of two).
    reply.replace("]}", R"(,{"id":1,"url":"https://r.example/min","title":"Analyst","company_name":"Min",
        "description":"sql"}]})");
    bodies.insert(QStringLiteral("/api/remote-jobs"), reply);
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    SavedJobSearch s = search(QStringLiteral("data engineer"));
    s.minimumScore = 25;
    s.seenIDs = {QStringLiteral("remotive-1000"), QStringLiteral("remotive-1001")};
    seed({s});
    auto alerts = service();
    ts::test::run(alerts->refreshSearch(s, false, false));
    const SavedJobSearch& stored = alerts->searches()[0];
    ASSERT_EQ(stored.results.size(), 60);
    // Counting after the cut would give less: the cut drops the 25-point listing and one dated 1
    // March, while the seen remotive-1001, dated 2 March, stays among the 60.
    EXPECT_EQ(stored.newCount, 60);  // 62 kept, two seen
    EXPECT_EQ(stored.lastChecked, clock);
    // Both words of "data engineer" are in the title, which gives 50; without a description no
    // skill adds to it.
    EXPECT_EQ(stored.results[0].matchScore, 50);
    // Equal scores: later publication first.
    EXPECT_GE(*stored.results[0].publishedAt, *stored.results[1].publishedAt);
    EXPECT_FALSE(alerts->error());
    EXPECT_FALSE(alerts->isRefreshing());

    // The listing at the minimum score stays when the cut leaves room.
    clock = clock.addSecs(6 * 3600);
    // Six hours on, the cached reply is too old to be used, so this new body is fetched instead of
    // the 62 listings being reused.
    bodies.insert(QStringLiteral("/api/remote-jobs"),
                  remotiveReply(2).replace("]}", R"(,{"id":1,"url":"https://r.example/min",
        "title":"Analyst","company_name":"Min","description":"sql"}]})"));
    // s is still the seeded copy without results; the refresh updates the stored entry that
    // belongs to it.
    ts::test::run(alerts->refreshSearch(s, false, true));
    EXPECT_EQ(ids(alerts->searches()[0].results), (QStringList{"remotive-1001", "remotive-1000", "remotive-1"}));
    EXPECT_EQ(alerts->searches()[0].results[2].matchScore, 25);
    // remotive-1000 and remotive-1001 are in seenIDs. remotive-1 was in the first reply as well
    // but still counts as new, since a refresh does not mark listings as seen.
    EXPECT_EQ(alerts->searches()[0].newCount, 1);

    // A restart reads the saved file.
    EXPECT_EQ(service()->searches(), alerts->searches());
}

// Read on the worker pool: until the searches are in, a refresh waits for them and nothing
// is written over the file; then the refresh goes on with the stored search.
TEST_F(JobAlertTest, RefreshesWaitForTheSearchesReadInTheBackground) {
    bodies.insert(QStringLiteral("/api/remote-jobs"), remotiveReply(2));
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    SavedJobSearch s = search(QStringLiteral("data engineer"));
    s.seenIDs = {QStringLiteral("remotive-1000")};
    seed({s, search(QStringLiteral("analyst"), false)});
    const QByteArray before = readRaw(path);

    auto alerts = service(true, true);
    int announced = 0;
    QObject::connect(alerts.get(), &JobAlertService::changed, [&] { ++announced; });
    ASSERT_TRUE(alerts->isLoading());
    EXPECT_TRUE(alerts->searches().isEmpty());
    // A QCoro task runs at once up to its first suspension, so this refresh is already waiting for
    // the read when save() is called.
    QCoro::Task<void> refresh = alerts->refreshSearch(s, false, true);
    // The list in memory is still empty, and writing it now would wipe both seeded searches.
    alerts->save();
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_EQ(readRaw(path), before);

    ts::test::drainWorkers();
    ts::test::run(std::move(refresh));
    EXPECT_FALSE(alerts->isLoading());
    EXPECT_GE(announced, 1);
    ASSERT_EQ(alerts->searches().size(), 2);
    const SavedJobSearch& refreshed = alerts->searches()[0];
    EXPECT_EQ(ids(refreshed.results), (QStringList{"remotive-1001", "remotive-1000"}));
    EXPECT_EQ(refreshed.newCount, 1);
    EXPECT_EQ(refreshed.seenIDs, s.seenIDs);
    EXPECT_EQ(alerts->searches()[1].keywords, QStringLiteral("analyst"));
    EXPECT_EQ(service()->searches(), alerts->searches());
}

TEST_F(JobAlertTest, TheHalfHourWindowAndUnknownSearches) {
    bodies.insert(QStringLiteral("/api/remote-jobs"), remotiveReply(1));
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    SavedJobSearch withResults = search(QStringLiteral("data"));
    // 09:31 against a clock of 10:00, just inside the half hour.
    withResults.lastChecked = clock.addSecs(-29 * 60);
    withResults.results = {
        JobListing{"remotive-9", "Old", "", "", QUrl("https://r.example/9"), "Remotive", {}, {}, "", true, "", 50, {}}};
    SavedJobSearch empty = search(QStringLiteral("data"));
    empty.lastChecked = withResults.lastChecked;
    seed({withResults, empty});
    auto alerts = service();
    // Skipped, because the last check is recent and there are results to show.
    ts::test::run(alerts->refreshSearch(withResults, true, false));
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_EQ(alerts->searches()[0], withResults);
    // Equally recent but without results, so the window does not hold it back. It makes two
    // downloads, as a remote-only search leaves out the Muse pages.
    ts::test::run(alerts->refreshSearch(empty, true, false));
    EXPECT_EQ(fetched.size(), 2);
    // Forcing passes over the window but not the feed cache. Both searches say "data", so the
    // reply fetched for the empty one serves here too, and its listing replaces remotive-9.
    ts::test::run(alerts->refreshSearch(withResults, true, true));  // forced: from the cache
    EXPECT_EQ(ids(alerts->searches()[0].results), QStringList{"remotive-1000"});

    const QByteArray before = readRaw(path);
    // This search is not in the stored list, so the refresh neither adds it nor writes the file.
    ts::test::run(alerts->refreshSearch(search(QStringLiteral("unknown")), true, true));
    EXPECT_EQ(readRaw(path), before);
    EXPECT_EQ(alerts->searches().size(), 2);
}

TEST_F(JobAlertTest, OneFailingSourceIsNoErrorButAnOutageKeepsWhatTheUserHad) {
    bodies.insert(QStringLiteral("/api/remote-jobs"), remotiveReply(3));  // Arbeitnow fails
    SavedJobSearch s = search(QStringLiteral("data engineer"));
    seed({s});
    auto alerts = service();
    ts::test::run(alerts->refreshSearch(s, false, false));
    EXPECT_FALSE(alerts->error());
    // A copy, because the stored entry itself is compared with it after the next refresh.
    const SavedJobSearch before = alerts->searches()[0];
    EXPECT_EQ(before.results.size(), 3);

    bodies.clear();
    // Without this step the cached Remotive reply would still answer and there would be no outage.
    clock = clock.addSecs(6 * 3600);
    ts::test::run(alerts->refreshSearch(s, false, true));
    EXPECT_EQ(alerts->error(), JobAlertService::unreachableMessage);
    EXPECT_EQ(alerts->searches()[0], before);  // results, count and lastChecked kept
    // A reader refusing the body is a failure too; one good source clears the error.
    bodies.insert(QStringLiteral("/api/remote-jobs"), "<html>");
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    // The clock has not moved since the outage, yet the feeds are asked again, as a failure is not
    // cached. Arbeitnow's empty list counts as an answer, so the three kept listings give way to
    // none.
    ts::test::run(alerts->refreshSearch(s, false, true));
    EXPECT_FALSE(alerts->error());
    EXPECT_TRUE(alerts->searches()[0].results.isEmpty());
}

// The search location is split at commas, and the first part that is not empty is looked for in
// the listing's location, ignoring case but without trimming. A blank location filters nothing. A
// listing flagged as remote passes whatever its place, as Munich does for Berlin. A remote-only
// search wants that flag or the word "remote" in the location.
TEST(JobAlertLocation, FirstPartBeforeACommaOrRemote) {
    const auto listing = [](const char* location, bool remote) {
        JobListing l;
        l.location = QString::fromUtf8(location);
        l.isRemote = remote;
        return l;
    };
    const struct {
        const char* searchLocation;
        bool remoteOnly;
        const char* listingLocation;
        bool isRemote;
        bool kept;
    } cases[] = {
        {"Berlin, Germany", false, "Berlin", false, true},
        {"Berlin, Germany", false, "berlin-mitte", false, true},
        {"Berlin, Germany", false, "Germany", false, false},
        {"Berlin, Germany", false, "Munich", true, true},
        {"Berlin ,Germany", false, "Berlin", false, false},  // "Berlin " is sought
        {"Berlin ,Germany", false, "Berlin (Mitte)", false, true},
        {"   ", false, "Anywhere", false, true},
        {"", false, "Anywhere", false, true},
        {", Paris", false, "Paris", false, false},  // " Paris" is sought
        {", Paris", false, "Le Paris", false, true},
        {"", true, "Fully REMOTE", false, true},
        {"", true, "Berlin", false, false},
        {"", true, "Berlin", true, true},
    };
    for (const auto& c : cases) {
        SavedJobSearch s;
        s.location = QString::fromUtf8(c.searchLocation);
        s.remoteOnly = c.remoteOnly;
        EXPECT_EQ(JobAlertService::keepsLocation(s, listing(c.listingLocation, c.isRemote)), c.kept)
            << c.searchLocation << " / " << c.listingLocation;
    }
}

TEST_F(JobAlertTest, SourcesEncodeEverythingButUnreservedCharacters) {
    // Replaces the host and port of this one feed; its scheme, path and query stay as they are.
    preferences.set(JobAlertService::hostKey(JobAlertService::Feed::muse), QStringLiteral("127.0.0.1:8443"));
    auto alerts = service();
    SavedJobSearch s = search(QStringLiteral("C++ R&D"), true, false);
    // Three spaces are not an empty string, so they are sent as %20%20%20, although keepsLocation
    // treats the same text as no filter.
    s.location = QStringLiteral("   ");
    const auto sources = alerts->sources(s);
    // One Remotive request, one Arbeitnow request and two Muse pages, which join in because the
    // search is not remote-only.
    ASSERT_EQ(sources.size(), 4);
    // The cache key has the keywords in lower case, so searches differing only in case share a
    // reply, while the address keeps their case. A bare & would end the parameter and a bare + may
    // be read as a space, hence %26 and %2B.
    EXPECT_EQ(sources[0],
              (JobAlertService::Source{"remotive-c++ r&d",
                                       "https://remotive.com/api/remote-jobs?search=C%2B%2B%20R%26D&limit=100",
                                       JobAlertService::Feed::remotive}));
    EXPECT_EQ(sources[1].address, QStringLiteral("https://www.arbeitnow.com/api/job-board-api"));
    EXPECT_EQ(sources[2],
              (JobAlertService::Source{"muse-   -1", "https://127.0.0.1:8443/api/public/jobs?page=1&location=%20%20%20",
                                       JobAlertService::Feed::muse}));
    EXPECT_EQ(sources[3].cacheKey, QStringLiteral("muse-   -2"));
    // An empty location drops the parameter altogether instead of sending it without a value.
    s.location.clear();
    EXPECT_EQ(alerts->sources(s)[3].address, QStringLiteral("https://127.0.0.1:8443/api/public/jobs?page=2"));
}

TEST_F(JobAlertTest, NotificationTexts) {
    SavedJobSearch s = search(QStringLiteral("data engineer"));
    QList<JobListing> matches;
    for (int i = 0; i < 5; ++i)
        matches << JobListing{QStringLiteral("remotive-%1").arg(i),
                              QStringLiteral("Data Engineer %1").arg(i),
                              QStringLiteral("Acme"),
                              "",
                              QUrl("https://r.example"),
                              "Remotive",
                              {},
                              {},
                              "",
                              true,
                              "",
                              58 - i,
                              {}};
    const auto one = JobAlertService::newMatchRequest(s, matches.mid(0, 1));
    // The identifier depends on the search alone, so later requests for the same search carry the
    // same one.
    EXPECT_EQ(one.identifier, QStringLiteral("tessaly.jobs.") + s.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(one.content.title, QStringLiteral("1 new job match: data engineer"));
    EXPECT_EQ(one.content.body, QStringLiteral("Data Engineer 0 \u00B7 Acme (58% match)"));
    EXPECT_EQ(one.content.userInfo, (QJsonObject{{"deeplink", "tessaly://career"}}));
    EXPECT_EQ(one.content.sound, ts::notifications::kDefaultSound);
    EXPECT_FALSE(one.trigger);
    // The title counts all five matches, while the body names just the first three, in the order
    // given.
    const auto five = JobAlertService::newMatchRequest(s, matches);
    EXPECT_EQ(five.content.title, QStringLiteral("5 new job matches: data engineer"));
    EXPECT_EQ(five.content.body.split(u'\n'),
              (QStringList{"Data Engineer 0 \u00B7 Acme (58% match)", "Data Engineer 1 \u00B7 Acme (57% match)",
                           "Data Engineer 2 \u00B7 Acme (56% match)"}));
}

TEST_F(JobAlertTest, NewMatchesAreAnnouncedOnlyWhenNotificationsAreAllowed) {
    bodies.insert(QStringLiteral("/api/remote-jobs"), remotiveReply(2));
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    SavedJobSearch s = search(QStringLiteral("data engineer"));
    SavedJobSearch quiet = search(QStringLiteral("data engineer"), false);
    seed({s, quiet});
    auto alerts = service();
    ts::test::run(alerts->refreshSearch(s, true, false));
    // A refresh must not raise the permission question by itself; without permission it stays
    // silent.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_EQ(alerts->searches()[0].newCount, 2);  // stored all the same

    authorise();
    ts::test::run(alerts->refreshSearch(quiet, true, false));  // alerts off
    EXPECT_TRUE(posted().isEmpty());
    // Both searches hold two new listings, so counting the quiet one as well would give 4.
    EXPECT_EQ(alerts->totalNewCount(), 2);  // the search with alerts off does not count
    // Forced, as this search was checked at the same clock time. Its two listings were stored
    // earlier without a notice and are still announced, because they are not in seenIDs.
    ts::test::run(alerts->refreshSearch(s, true, true));
    EXPECT_EQ(posted(), QStringList{QStringLiteral("tessaly.jobs.") + ts::json::uuidText(s.id)});
    EXPECT_EQ(asked, 0);
}

TEST_F(JobAlertTest, AMatchReachesTheDesktopNotificationServer) {
    ts::test::NotificationServer server(QStringLiteral("job-alert-test"));
    server.start();
    if (server.address().isEmpty() || !server.isRunning()) TS_PEER_MISSING("dbus-daemon or python3-dbusmock");
    clock = QDateTime::currentDateTimeUtc();
    // Keeps the hour between 7 and 21 in Berlin: 21:59 stays, while 23:15 becomes noon of the same
    // day.
    if (clock.toTimeZone(zone()).time().hour() < 7 || clock.toTimeZone(zone()).time().hour() >= 22)
        clock = QDateTime(clock.toTimeZone(zone()).date(), QTime(12, 0), zone());
    center = std::make_unique<NotificationCenter>(NotificationCenter::Options{
        NotificationCenter::defaultFolder(), nullptr, [this] { return clock; }, server.address(), &p.protection});
    // Assigning center destroyed the one made in SetUp, so the shared pointer has to move to the
    // new centre before a refresh posts.
    NotificationCenter::setSharedForTesting(center.get());
    authorise();
    bodies.insert(QStringLiteral("/api/remote-jobs"), remotiveReply(1));
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    SavedJobSearch s = search(QStringLiteral("data engineer"));
    seed({s});
    auto alerts = service();
    ts::test::run(alerts->refreshSearch(s, true, false));
    center->deliverDueNotifications();
    // The call reaches the server over the bus, so its arrival is waited for instead of being
    // checked at once.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !server.notifyCalls().isEmpty(); }));
    EXPECT_EQ(server.notifyCalls().last().summary, QStringLiteral("1 new job match: data engineer"));
    EXPECT_TRUE(server.notifyCalls().last().body.contains(QStringLiteral("Co0 (50% match)")));
}

TEST_F(JobAlertTest, BackgroundTaskRefreshesAlertSearchesAfterSubmittingTheNext) {
    bodies.insert(QStringLiteral("/api/remote-jobs"), remotiveReply(1));
    bodies.insert(QStringLiteral("/api/job-board-api"), R"({"data":[]})");
    seed({search(QStringLiteral("alpha")), search(QStringLiteral("beta"), false), search(QStringLiteral("gamma"))});
    auto alerts = service();
    ts::BackgroundTaskScheduler scheduler(QDir(ts::test::homeFolder()).filePath(QStringLiteral("tasks.json")));
    scheduler.registerTask(JobAlertService::taskIdentifier(),
                           [&](ts::BackgroundTask* task) { alerts->handleJobAlertTask(task, scheduler); });
    EXPECT_EQ(JobAlertService::taskIdentifier(), QStringLiteral("app.tessaly.Tessaly.jobalerts"));

    const QDateTime submitted = QDateTime::currentDateTimeUtc();
    // When this returns, the handler has submitted the next run but downloaded nothing. With that
    // order, a run that fails or is cut short still leaves a next one.
    ts::BackgroundTask* task = scheduler.fireForTesting(JobAlertService::taskIdentifier());
    ASSERT_EQ(scheduler.pendingRequests().size(), 1);  // before any work
    // Six hours are 21600 s, measured from the real time and not from the fixture's clock; the 5 s
    // leave room for a slow machine.
    EXPECT_NEAR(submitted.secsTo(scheduler.pendingRequests()[0].earliestBeginDate), 6 * 3600, 5);
    EXPECT_TRUE(fetched.isEmpty());
    // The task may be deleted once it has completed, so a vanished task counts as finished.
    QPointer<ts::BackgroundTask> guard(task);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !guard || guard->isCompleted(); }));
    if (guard) {
        EXPECT_EQ(guard->completion(), true);
    }
    EXPECT_TRUE(alerts->searches()[0].lastChecked);
    EXPECT_FALSE(alerts->searches()[1].lastChecked);
    EXPECT_TRUE(alerts->searches()[2].lastChecked);

    // Expired: the loop still runs to its end (its downloads fail), then completes with failure.
    scheduler.cancel(JobAlertService::taskIdentifier());
    // Seven hours put both the half-hour window and the cached replies in the past, so the feeds
    // have to be asked again.
    clock = clock.addSecs(7 * 3600);
    fetched.clear();
    task = scheduler.fireForTesting(JobAlertService::taskIdentifier());
    guard = task;
    // Starts as true, so the check below passes only if the signal arrived with false. The signal
    // also delivers the result when the task is deleted before the wait ends.
    bool completion = true;
    QObject::connect(task, &ts::BackgroundTask::completed, [&](bool success) { completion = success; });
    scheduler.expireForTesting(JobAlertService::taskIdentifier());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !guard || guard->isCompleted(); }));
    EXPECT_FALSE(completion);
    EXPECT_EQ(fetched.size(), 4);  // two sources of each alert search were tried
    EXPECT_EQ(alerts->error(), JobAlertService::unreachableMessage);

    // A task of another kind fails at once and submits nothing.
    scheduler.cancel(JobAlertService::taskIdentifier());
    // The pending list was emptied just before, so finding it empty afterwards shows that this
    // task submitted nothing. Its result is there without any waiting.
    task = scheduler.fireForTesting(JobAlertService::taskIdentifier(), ts::BackgroundTask::Kind::processing);
    EXPECT_EQ(task->completion(), false);
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());
}

TEST_F(JobAlertTest, AnUndecodableFileIsKeptAsideAndTheListStartsEmpty) {
    // Valid JSON, but the id cannot be decoded, which fails the whole list. Its bytes are kept
    // under a second name, so a later save to the main path does not lose them.
    writeRaw(path, R"([{"id":"not a uuid"}])");
    auto alerts = service();
    EXPECT_TRUE(alerts->searches().isEmpty());
    EXPECT_EQ(readRaw(path + QStringLiteral(".unreadable")), QByteArray(R"([{"id":"not a uuid"}])"));
}
