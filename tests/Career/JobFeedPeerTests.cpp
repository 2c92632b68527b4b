// The job alert service against a stand-in for the three feeds: a python3 HTTPS server on
// 127.0.0.1 with a certificate made for the test, the only one the service trusts.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Career/CareerJobsService.h"
#include "tests/Career/CareerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One line of the server's log, decoded. The query stays as it came over the wire, so its
// percent-encoding can be compared letter for letter, while params holds the values the server
// read out of it.
struct Request {
    QString path;
    QString query;
    QJsonObject params;
    QString agent;
};

}  // namespace

class JobFeedPeerTest : public testing::Test {
protected:
    // The folder, the server and its port are shared by the whole suite, because a certificate and
    // a process per test would be slow. The port stays 0 unless the server has announced one, and
    // SetUp takes 0 to mean that there is no server.
    static inline QTemporaryDir* s_folder = nullptr;
    static inline QProcess* s_server = nullptr;
    static inline int s_port = 0;

    // Valid only between SetUpTestSuite and TearDownTestSuite, while s_folder exists.
    static QString file(const char* name) { return s_folder->filePath(QString::fromLatin1(name)); }

    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        QProcess openssl;
        // The key is left without a passphrase so that the server can load it unattended. The
        // address must stand in subjectAltName as an IP entry, since a TLS client checks a numeric
        // host against that entry.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       file("key.pem"), "-out", file("cert.pem"), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        // Returning here leaves s_server null and s_port 0, which both TearDownTestSuite and SetUp
        // handle.
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) return;
        // The routes are written before the server starts, so the file is there for the first
        // request.
        writeRoutes({});
        s_server = new QProcess;
        // Errors go to the test's own output, which leaves standard output free for the one line
        // that carries the port.
        s_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_server->start(ts::test::systemPython(), {QStringLiteral(TESSALY_TEST_DATA "/job_feed_server.py"),
                                                   s_folder->path(), file("cert.pem"), file("key.pem")});
        // The server prints its port as its first line. A timeout, or a line that is not a number,
        // leaves 0.
        if (s_server->waitForReadyRead(10000)) s_port = s_server->readLine().trimmed().toInt();
    }
    static void TearDownTestSuite() {
        // The process ends before its folder is removed, as the certificate, the routes and the
        // log lie in there.
        if (s_server) {
            s_server->terminate();
            if (!s_server->waitForFinished(3000)) s_server->kill();
            delete s_server;
            s_server = nullptr;
        }
        delete s_folder;
    }

    // Paths answered 200 with a fixture file, or with the given status.
    static void writeRoutes(const QHash<QString, int>& failing) {
        QJsonObject routes{
            {"/api/remote-jobs", QJsonObject{{"status", 200}, {"file", TESSALY_TEST_DATA "/remotive.json"}}},
            {"/api/job-board-api", QJsonObject{{"status", 200}, {"file", TESSALY_TEST_DATA "/arbeitnow.json"}}},
            {"/api/public/jobs", QJsonObject{{"status", 200}, {"file", TESSALY_TEST_DATA "/muse.json"}}},
        };
        // Inserting replaces the entry of the same path, so a failing route loses its fixture file
        // and carries a status alone. An empty map therefore puts the three feeds back to 200.
        for (auto it = failing.begin(); it != failing.end(); ++it)
            routes.insert(it.key(), QJsonObject{{"status", *it}});
        career_test::writeRaw(file("routes.json"), QJsonDocument(routes).toJson());
    }
    // The requests the server received since the last call.
    QList<Request> requests() {
        QList<Request> out;
        const QList<QByteArray> lines = career_test::readRaw(file("requests.log")).split('\n');
        // m_seen is the number of log lines already handed out, so reading resumes at the first
        // new one.
        for (qsizetype i = m_seen; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(lines[i]).object();
            out << Request{o["path"].toString(), o["query"].toString(), o["params"].toObject(), o["agent"].toString()};
        }
        // The log ends with a line break, so the split leaves an empty last piece that is no
        // request. Two requests give three pieces and m_seen becomes 2; an empty log gives one
        // piece and 0.
        m_seen = lines.size() - 1;
        return out;
    }

    void SetUp() override {
        if (!s_port) TS_PEER_MISSING("openssl or python3 for the job feed stand-in");
        // A test may have left failing routes behind, and the server outlives it.
        writeRoutes({});
        // The log grows over the whole suite while m_seen starts at 0 in each test. This call
        // discards what earlier tests sent; without it the counts below would include their
        // requests.
        requests();
        // Each feed's host is read from the preferences, which is how the service is led to the
        // local port instead of the public sites.
        for (auto feed :
             {JobAlertService::Feed::remotive, JobAlertService::Feed::arbeitnow, JobAlertService::Feed::muse})
            preferences.set(JobAlertService::hostKey(feed), QStringLiteral("127.0.0.1:%1").arg(s_port));
    }

    std::unique_ptr<JobAlertService> service(const QList<SavedJobSearch>& searches) {
        // The searches are on disk before the service is built on the same path.
        career_test::writeRaw(path, *ts::json::encode(searches));
        auto s = std::make_unique<JobAlertService>(path, p.protection, preferences);
        // The clock is read through the fixture on each call, so a test moves time by assigning to
        // it after the service is made.
        s->setClock([this] { return clock; });
        s->setSkillsSource([] { return QStringList{QStringLiteral("SQL")}; });
        s->setTrustedCertificates(QSslCertificate::fromPath(file("cert.pem")));
        return s;
    }

    career_test::Protection p;
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/jobs.json"))};
    QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/job-searches.json"));
    QDateTime clock = QDateTime::currentDateTimeUtc();
    qsizetype m_seen = 0;
};

TEST_F(JobFeedPeerTest, RequestsCacheKeysAndExactQueries) {
    SavedJobSearch remote;
    remote.keywords = QStringLiteral("C++ R&D");
    remote.remoteOnly = true;
    SavedJobSearch berlin;
    berlin.keywords = QStringLiteral("Data Engineer");
    berlin.location = QStringLiteral("Berlin, Germany");
    // The copy takes Berlin's id along, so it needs one of its own to count as a separate search.
    SavedJobSearch same = berlin;
    same.id = QUuid::createUuid();
    same.keywords = QStringLiteral("data engineer");
    auto alerts = service({remote, berlin, same});

    ts::test::run(alerts->refreshSearch(remote, false, false));
    QList<Request> sent = requests();
    // Two requests and not three: The Muse is not asked for this search, which is remote only and
    // names no location.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].path, QStringLiteral("/api/remote-jobs"));
    // The plus signs and the ampersand have to be escaped. A bare & would end the parameter after
    // "R", and a bare + is commonly read as a space.
    EXPECT_EQ(sent[0].query, QStringLiteral("search=C%2B%2B%20R%26D&limit=100"));
    EXPECT_EQ(sent[0].params["search"].toArray(), QJsonArray{"C++ R&D"});  // read intact
    EXPECT_EQ(sent[0].agent, QStringLiteral("Tessaly/1.0 (job alerts; +https://corvane.com)"));
    EXPECT_EQ(sent[1].path, QStringLiteral("/api/job-board-api"));
    // Arbeitnow is asked without any query, so its one reply serves searches with different
    // keywords and places.
    EXPECT_EQ(sent[1].query, QString());
    EXPECT_FALSE(alerts->error());
    // Remote only: Remotive listings, and Arbeitnow's remote one.
    QStringList kept;
    for (const JobListing& l : alerts->searches()[0].results) kept << l.id;
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"arbeitnow-remote-dev", "remotive-101", "remotive-102", "remotive-106"}));

    ts::test::run(alerts->refreshSearch(berlin, false, false));
    sent = requests();
    // One request to Remotive for the new keywords and two pages from The Muse for the location.
    ASSERT_EQ(sent.size(), 3);  // Arbeitnow from the cache
    EXPECT_EQ(sent[0].query, QStringLiteral("search=Data%20Engineer&limit=100"));
    EXPECT_EQ(sent[1].path, QStringLiteral("/api/public/jobs"));
    EXPECT_EQ(sent[1].query, QStringLiteral("page=1&location=Berlin%2C%20Germany"));
    EXPECT_EQ(sent[2].query, QStringLiteral("page=2&location=Berlin%2C%20Germany"));
    // Berlin, and everything remote.
    kept.clear();
    for (const JobListing& l : alerts->searches()[1].results) kept << l.id;
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"arbeitnow-data-engineer-berlin", "arbeitnow-remote-dev", "muse-7", "remotive-101",
                                 "remotive-102", "remotive-106"}));

    // Keywords differing in case share the Remotive entry: nothing is asked within six hours.
    ts::test::run(alerts->refreshSearch(same, false, false));
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(alerts->searches()[2].results, alerts->searches()[1].results);
    // Exactly six hours is already too old. All entries are fetched again: one request to
    // Remotive, one to Arbeitnow and two pages of The Muse, four in all.
    clock = clock.addSecs(6 * 3600);
    ts::test::run(alerts->refreshSearch(same, false, true));
    EXPECT_EQ(requests().size(), 4);
}

TEST_F(JobFeedPeerTest, FailingSources) {
    SavedJobSearch s;
    s.keywords = QStringLiteral("data engineer");
    s.remoteOnly = true;
    auto alerts = service({s});
    // The routes change while the server is running, so the test relies on it picking up the new
    // file.
    writeRoutes({{QStringLiteral("/api/job-board-api"), 500}});
    ts::test::run(alerts->refreshSearch(s, false, false));
    // One feed that answers is enough for a refresh without an error. The three results are
    // Remotive's.
    EXPECT_FALSE(alerts->error());
    const SavedJobSearch before = alerts->searches()[0];
    EXPECT_EQ(before.results.size(), 3);
    EXPECT_EQ(requests().size(), 2);

    // The cached Remotive entry has now expired, so both feeds must be asked again, and both fail.
    clock = clock.addSecs(6 * 3600);
    writeRoutes({{QStringLiteral("/api/job-board-api"), 500}, {QStringLiteral("/api/remote-jobs"), 503}});
    ts::test::run(alerts->refreshSearch(s, false, true));
    EXPECT_EQ(alerts->error(), JobAlertService::unreachableMessage);
    // The whole search is compared: a refresh in which no feed answered leaves the earlier results
    // as they were.
    EXPECT_EQ(alerts->searches()[0], before);
    EXPECT_EQ(requests().size(), 2);
    // The stale entry of the failed key is kept, not used.
    EXPECT_EQ(alerts->feedCache().value(QStringLiteral("remotive-data engineer")).listings.size(), 3);
}

TEST_F(JobFeedPeerTest, AServerWithAnotherCertificateIsNotTrusted) {
    SavedJobSearch s;
    s.remoteOnly = true;
    auto alerts = service({s});
    // This replaces the trust that service() set up. The certificate is self-signed, so the TLS
    // connection is refused, and the user sees the same message as for a server that is down.
    alerts->setTrustedCertificates({});  // the system's authorities only
    ts::test::run(alerts->refreshSearch(s, false, false));
    EXPECT_EQ(alerts->error(), JobAlertService::unreachableMessage);
}
