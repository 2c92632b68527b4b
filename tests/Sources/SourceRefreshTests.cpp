// Adding, refreshing and syncing sources against a stand-in server on 127.0.0.1 that
// speaks HTTPS with a certificate made for the test (the only extra one trusted).
#include "Tessaly/Sources/SourceFetch.h"
#include "Tessaly/Sources/SourceHub.h"
#include "tests/Sources/SourcesFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace sources_test;

namespace {

// A source without an error reads as "none". The id must belong to a source the hub holds, because
// the result of the lookup is dereferenced unchecked.
QString refreshError(SourceHub& hub, const QUuid& id) { return hub.source(id)->lastError.value_or("none"); }

}  // namespace

// One server process and one folder serve the whole suite, while each test gets its own hub and
// its own position in the request log. Tests steer the server through files: they rewrite
// routes.json while it runs, then read requests.log to see what was asked of it. The suite
// therefore cannot run its tests side by side within the same folder.
class SourceRefreshTest : public StoreFixture {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline QProcess* s_server = nullptr;
    // Host and port of the running server. It stays empty when the server did not start, and SetUp
    // looks at that before every test.
    static inline QString s_authority;

    static QString file(const QString& name) { return s_folder->filePath(name); }

    // The routes file is written before the server starts, so the server finds one from the
    // beginning. The server's first line of output is its port; its error output is forwarded to
    // the console, which keeps it out of that line.
    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        writeRoutes({});
        s_server = new QProcess;
        s_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_server->start(ts::test::systemPython(),
                        {QStringLiteral(TESSALY_TEST_DATA "/source_server.py"), s_folder->path()});
        // Waits up to 20 seconds for the port. A start that fails is not reported here but leaves
        // the authority empty.
        if (s_server->waitForReadyRead(20000))
            s_authority = "127.0.0.1:" + QString::fromLatin1(s_server->readLine().trimmed());
    }
    // The process is asked to stop and killed if it is still there after three seconds. The folder
    // goes last because the server works in it.
    static void TearDownTestSuite() {
        if (s_server) {
            s_server->terminate();
            if (!s_server->waitForFinished(3000)) s_server->kill();
            delete s_server;
            s_server = nullptr;
        }
        delete s_folder;
    }
    // Replaces the whole table, so a path that is not named again stops being served;
    // writeRoutes({}) turns every path into a 404. The function returns void because ASSERT_TRUE
    // needs that.
    static void writeRoutes(const QJsonObject& routes) {
        QFile f(file("routes.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(routes).toJson());
    }
    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QJsonObject fixtureRoute(const char* name) {
        return QJsonObject{{"file", QString(QStringLiteral(TESSALY_TEST_DATA "/") + QString::fromLatin1(name))}};
    }

    // Every job board host and the news search host point at the local server, so inputs such as
    // "greenhouse:acme-labs" reach it without leaving the computer. The server's certificate must
    // be added before the first fetch, or the HTTPS connection would be refused.
    void SetUp() override {
        if (s_authority.isEmpty()) TS_PEER_MISSING("the HTTPS stand-in (python3, python3-cryptography) did not start");
        SourceHosts hosts;
        hosts.greenhouseAPI = hosts.leverAPI = hosts.leverEUAPI = hosts.ashbyAPI = hosts.newsSearch = s_authority;
        hub.setHosts(hosts);
        hub.setExtraTrustedCertificates(QSslCertificate::fromPath(file("cert.pem")));
        requests();  // forget earlier tests' requests
    }

    QString address(const QString& path) const { return "https://" + s_authority + path; }

    // The requests the server received since the last call: path with query, and agent.
    QList<std::pair<QString, QString>> requests() {
        QFile f(file("requests.log"));
        QList<std::pair<QString, QString>> out;
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Reads on from the first line not yet seen. The log only grows during the suite, so a new
        // fixture, starting at 0, first meets the lines of earlier tests; the call in SetUp skips
        // those.
        for (qsizetype i = m_seen; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(lines[i]).object();
            out.append({o["path"].toString(), o["agent"].toString()});
        }
        // The log ends in a line break, so split gives an empty last element that is not a
        // request. With "a\nb\n" there are three elements and the position becomes 2, exactly
        // where the next request will stand.
        m_seen = lines.size() - 1;
        return out;
    }
    // Drops the query so that tests can compare bare paths. It reads through requests() and so
    // uses the entries up: a second call gives only what arrived in between.
    QStringList requestedPaths() {
        QStringList out;
        for (const auto& [path, agent] : requests()) out << path.section(u'?', 0, 0);
        return out;
    }

    // A fetch that fails does not make this throw: the source is still added and carries the
    // message in lastError. Input that is refused outright throws instead, and addFailure is there
    // for that.
    DataSource add(SourceKind kind, const QString& input, const QString& name = {}) {
        return ts::test::run(hub.add(kind, name, input));
    }

    // The message an add fails with, or "added" (waited for inside a coroutine: a task
    // that ends in an exception is rethrown there).
    QString addFailure(SourceKind kind, const QString& input) {
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // copies parameters into its own frame. Captures would stay in the lambda object and be
        // lost if that ended before the task did.
        const auto attempt = [](SourceHub* hub, SourceKind kind, QString input) -> QCoro::Task<QString> {
            try {
                QCoro::Task<DataSource> adding = hub->add(kind, QString(), input);
                co_await std::move(adding);
                co_return QStringLiteral("added");
            } catch (const SourceResolver::ResolveError& e) {
                co_return e.message();
            }
        };
        return ts::test::run(attempt(&hub, kind, input));
    }

    // The default fetcher's outcome for a path: its failure, or "fetched N bytes".
    QString fetchOutcome(const QString& path, qint64 maxBytes, SourceFetchDeadlines deadlines = {}) {
        // Calls the fetch function directly, past the hub, so that a test can choose the byte
        // limit and the deadlines itself and see the number of bytes received.
        const auto attempt = [](QUrl url, qint64 maxBytes, QList<QSslCertificate> trusted,
                                SourceFetchDeadlines deadlines) -> QCoro::Task<QString> {
            try {
                QCoro::Task<QByteArray> fetching = sourceFetch(url, maxBytes, trusted, deadlines);
                const QByteArray body = co_await std::move(fetching);
                co_return QStringLiteral("fetched %1 bytes").arg(body.size());
            } catch (const SourceResolver::ResolveError& e) {
                co_return e.message();
            }
        };
        return ts::test::run(
            attempt(QUrl(address(path)), maxBytes, QSslCertificate::fromPath(file("cert.pem")), deadlines));
    }

    // The store belongs to the base class, so it is built before the hub that points at it and
    // destroyed after it.
    SourceHub hub{true, &store};
    qsizetype m_seen = 0;
};

TEST_F(SourceRefreshTest, EveryKindIsAddedAndSynced) {
    // The event's date is taken from the real clock, because add is given no time and a fixed date
    // would sooner or later fall outside the calendar's window.
    const QDateTime tomorrow = QDateTime::currentDateTimeUtc().addDays(1);
    writeFile("cal.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:game\r\nDTSTART:" +
                             tomorrow.toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() +
                             "\r\nSUMMARY:Game\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const QByteArray board = QJsonDocument(QJsonObject{{"jobs", QJsonArray{QJsonObject{
                                                                    {"id", 7},
                                                                    {"title", "Engineer"},
                                                                    {"absolute_url", "https://jobs.example.com/7"},
                                                                }}}})
                                 .toJson();
    writeRoutes({{"/feed.xml", fixtureRoute("rss2.xml")},
                 {"/cal.ics", QJsonObject{{"file", file("cal.ics")}}},
                 {"/v1/boards/acme-labs/jobs", QJsonObject{{"body", QString::fromUtf8(board)}}},
                 {"/rss/search", fixtureRoute("rss1.rdf")},
                 {"/page.html", QJsonObject{{"body", "<p>A page worth watching closely</p>"}}}});

    // The space and the line break around the address must not be stored; the check of feed.input
    // below compares with the bare address.
    const DataSource feed = add(SourceKind::feed, " " + address("/feed.xml") + "\n");
    // webcal is the scheme calendar links often carry. It has to be fetched over https like the
    // others, which the successful sync below shows.
    const DataSource calendar = add(SourceKind::calendar, address("/cal.ics").replace("https://", "webcal://"));
    const DataSource jobs = add(SourceKind::jobBoard, "greenhouse:acme-labs");
    const DataSource news = add(SourceKind::news, "local news");
    const DataSource page = add(SourceKind::webPage, address("/page.html"), "My page");
    const DataSource link = add(SourceKind::appLink, "zoommtg://zoom.us/join");
    // A Shortcut has no host on this computer: adding one is refused with the reason.
    EXPECT_EQ(addFailure(SourceKind::appLink, "shortcut: Home"), SourceResolver::shortcutsUnavailable);

    const auto fetched = requests();
    // Six sources were added but only five are fetched: an app link has nothing to download. The
    // adds ran one after the other, so the requests stand in the order of the calls and can be
    // checked by index.
    ASSERT_EQ(fetched.size(), 5);
    EXPECT_TRUE(fetched[0].second.startsWith("Tessaly/1.0 (+https://")) << fetched[0].second.toStdString();
    EXPECT_EQ(fetched[2].first, "/v1/boards/acme-labs/jobs?content=true");
    EXPECT_TRUE(fetched[3].first.startsWith("/rss/search?q=local%20news&hl="));

    // Without a given name the source is named from its input: a feed by its host without the
    // port, a board by its slug ("acme-labs" gives "Acme Labs"), a search by its words.
    EXPECT_EQ(feed.name, "127.0.0.1");
    EXPECT_EQ(feed.input, address("/feed.xml"));
    EXPECT_EQ(jobs.name, "Acme Labs");
    EXPECT_EQ(news.name, "News: local news");
    EXPECT_EQ(page.name, "My page");
    EXPECT_EQ(link.name, "zoom.us");
    for (const DataSource& s : {feed, calendar, jobs, news, page}) {
        EXPECT_TRUE(s.lastSynced) << s.name.toStdString();
        EXPECT_FALSE(s.lastError) << s.lastError.value_or("").toStdString();
    }
    // The app link was never fetched, so it has no sync time, and that is not an error.
    EXPECT_FALSE(link.lastSynced);
    EXPECT_EQ(hub.items(feed.id).size(), 4);
    ASSERT_EQ(hub.items(calendar.id).size(), 1);
    EXPECT_EQ(hub.items(calendar.id)[0].title, "Game");
    ASSERT_EQ(hub.items(jobs.id).size(), 1);
    EXPECT_EQ(hub.items(jobs.id)[0].job->id, "gh-7");
    EXPECT_EQ(hub.items(news.id).size(), 2);
    EXPECT_EQ(hub.items(page.id).size(), 1);
    EXPECT_TRUE(hub.pageTexts().contains(page.id));
    EXPECT_TRUE(hub.source(page.id)->pageHash);

    // Fresh sources are not fetched again unless forced; forced, each once in order.
    ts::test::run(hub.sync(false));
    EXPECT_TRUE(requests().isEmpty());
    ts::test::run(hub.sync(true));
    QStringList paths = requestedPaths();
    // The sources of one sync are fetched side by side, so the order in which they reach the
    // server is not fixed. Sorting leaves a check of which paths were asked for and that each came
    // once.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/cal.ics", "/feed.xml", "/page.html", "/rss/search", "/v1/boards/acme-labs/jobs"}));
    EXPECT_TRUE(hub.syncing().isEmpty());

    // A paused source is skipped by a sync but refreshed when asked for by itself.
    hub.setEnabled(feed.id, false);
    ts::test::run(hub.sync(true));
    // Reading the paths here also clears the sync's requests, so the next check sees only those of
    // the single refresh.
    EXPECT_FALSE(requestedPaths().contains("/feed.xml"));
    ts::test::run(hub.refresh(feed.id, true));
    EXPECT_EQ(requestedPaths(), QStringList{"/feed.xml"});

    // The same input again (case and spaces aside) is refused; as another kind it is not.
    EXPECT_EQ(addFailure(SourceKind::feed, "  " + address("/FEED.xml") + " "),
              "You're already connected to this source.");
    EXPECT_EQ(addFailure(SourceKind::calendar, "http://127.0.0.1/x.ics"),
              "Only secure (https) addresses are supported.");
    // The address is already in use by the feed above, but a source counts as a duplicate only
    // within its own kind.
    EXPECT_EQ(add(SourceKind::webPage, address("/feed.xml")).kind, SourceKind::webPage);

    // Everything survived in the stored record.
    SourceHub again(true, &store);
    // Six sources from the start plus the web page just added make seven; the refused ones left
    // nothing behind. A second hub on the same store has to find them without any fetch.
    EXPECT_EQ(again.sources().size(), 7);
    EXPECT_EQ(again.items(), hub.items());
}

// Goes through a good fetch, an HTTP error, a body that is no feed, and a good fetch again. A
// failure may change only the error text; items and sync time must stay as the last success left
// them.
TEST_F(SourceRefreshTest, FailuresLandOnTheSourceAndKeepItsItems) {
    writeRoutes({{"/feed.xml", fixtureRoute("rss2.xml")}});
    const DataSource feed = add(SourceKind::feed, address("/feed.xml"));
    const QList<SourceItem> items = hub.items(feed.id);
    ASSERT_EQ(items.size(), 4);

    writeRoutes({});
    ts::test::run(hub.refresh(feed.id, true));
    EXPECT_EQ(refreshError(hub, feed.id), "The source answered with an error (404).");
    EXPECT_EQ(hub.items(feed.id), items);
    // The sync time marks the last success and not the last attempt; moving it here would make a
    // failed source look fresh.
    EXPECT_EQ(hub.source(feed.id)->lastSynced, feed.lastSynced);

    writeRoutes({{"/feed.xml", QJsonObject{{"body", "<html>no feed</html>"}}}});
    ts::test::run(hub.refresh(feed.id, true));
    EXPECT_EQ(refreshError(hub, feed.id), "No feed entries were found at this address.");

    // A last refresh in the future does not keep the source fresh.
    writeRoutes({{"/feed.xml", fixtureRoute("rss2.xml")}});
    // The hub hands out a copy of its list, so the edited list must be set again to take effect.
    QList<DataSource> sources = hub.sources();
    // Such a time can arise when the computer's clock is set back. Measured simply by age, the
    // source would count as fresh until the clock caught up.
    sources[0].lastSynced = QDateTime::currentDateTimeUtc().addDays(1);
    hub.setSources(sources);
    // Both failed refreshes above also asked for /feed.xml. Their entries are used up here so that
    // the check below can see only the sync's request.
    requests();
    ts::test::run(hub.sync(false));
    EXPECT_EQ(requestedPaths(), QStringList{"/feed.xml"});
    // A refresh that succeeds clears the error of the one before.
    EXPECT_EQ(refreshError(hub, feed.id), "none");

    // A server that is not there: the error line does not carry the address.
    const DataSource gone = add(SourceKind::feed, "https://127.0.0.1:1/private-token/feed.xml");
    EXPECT_EQ(gone.lastError, "The source's server refused the connection.");
    EXPECT_TRUE(hub.items(gone.id).isEmpty());
}

TEST_F(SourceRefreshTest, BodiesAreLimitedByKind) {
    // The board and the feed get the same four million bytes of padding, so only the limit for
    // their kind can explain why one loads and the other fails.
    writeRoutes({{"/v1/boards/big/jobs", QJsonObject{{"body", "{\"jobs\": []}"}, {"pad", 4000000}}},
                 {"/big.xml", QJsonObject{{"file", QStringLiteral(TESSALY_TEST_DATA "/rss2.xml")}, {"pad", 4000000}}},
                 {"/endless.xml", QJsonObject{{"endless", true}}}});
    EXPECT_FALSE(add(SourceKind::jobBoard, "greenhouse:big").lastError);
    EXPECT_EQ(add(SourceKind::feed, address("/big.xml")).lastError, "The source is too large to load.");
    // This body has no end, so the limit must be applied while bytes arrive; a check after the
    // download would never be reached.
    EXPECT_EQ(add(SourceKind::feed, address("/endless.xml")).lastError, "The source is too large to load.");
}

// The entries are an hour apart and listed oldest first. With 250 of them and room for 200,
// entries 0 to 49 must go, so a limit that simply took the first 200 of the file would fail here.
TEST_F(SourceRefreshTest, AFeedKeepsItsNewest200Items) {
    QByteArray xml = "<rss><channel>";
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 250; ++i)
        xml += QStringLiteral("<item><title>Entry %1</title><guid>%1</guid><pubDate>%2</pubDate></item>")
                   .arg(i)
                   .arg(base.addSecs(i * 3600).toString(Qt::ISODate))
                   .toUtf8();
    writeFile("many.xml", xml + "</channel></rss>");
    writeRoutes({{"/many.xml", QJsonObject{{"file", file("many.xml")}}}});
    const DataSource feed = add(SourceKind::feed, address("/many.xml"));
    const QList<SourceItem> items = hub.items(feed.id);
    ASSERT_EQ(items.size(), 200);
    EXPECT_EQ(items.first().title, "Entry 249");
    EXPECT_EQ(items.last().title, "Entry 50");
}

TEST_F(SourceRefreshTest, ASourceRemovedDuringItsFetchGetsNothing) {
    writeRoutes({{"/slow.html", QJsonObject{{"body", "<p>A page that answers slowly</p>"}, {"stall", 1.5}}}});
    DataSource page = source(SourceKind::webPage, "Slow");
    page.input = address("/slow.html");
    hub.setSources({page});
    // The task runs up to its first wait as soon as it is created, so the source is already marked
    // as syncing on the next line, before anything awaits it.
    QCoro::Task<> refreshing = hub.refresh(page.id, true);
    EXPECT_TRUE(hub.syncing().contains(page.id));
    // Waits until the request has reached the server, which then holds its answer for 1.5 seconds.
    // The removal below thus falls in the middle of the fetch and not before it.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !requests().isEmpty(); }));
    // A second refresh while the first runs returns at once.
    ts::test::run(hub.refresh(page.id, true));
    hub.remove(page.id);
    // The answer still arrives, but for a source the hub no longer knows. The refresh must end
    // normally and store neither items nor page text, and the syncing mark must go as well.
    ts::test::run(std::move(refreshing));
    EXPECT_TRUE(hub.items().isEmpty());
    EXPECT_TRUE(hub.pageTexts().isEmpty());
    EXPECT_TRUE(hub.syncing().isEmpty());
    EXPECT_TRUE(hub.sources().isEmpty());
}

TEST_F(SourceRefreshTest, ACutDownloadReplacesNothing) {
    // Ten events; the second answer announces the whole file but sends the first three.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    QByteArray cut;
    for (int i = 0; i < 10; ++i) {
        ics += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) +
               "\r\nDTSTART:" + start.addDays(i).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() + "\r\nSUMMARY:Event " +
               QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
        // After event 2 the copy holds three events and gets its own closing line, so it is a
        // well-formed calendar. Nothing in its text shows that seven events are missing; only the
        // announced length does.
        if (i == 2) cut = ics + "END:VCALENDAR\r\n";
    }
    ics += "END:VCALENDAR\r\n";
    writeFile("whole.ics", ics);
    writeFile("cut.ics", cut);
    writeRoutes({{"/cal.ics", QJsonObject{{"file", file("whole.ics")}}}});
    const DataSource calendar = add(SourceKind::calendar, address("/cal.ics"));
    ASSERT_EQ(hub.items(calendar.id).size(), 10);

    // The server announces the size of the whole file and sends the shorter one.
    writeRoutes({{"/cal.ics", QJsonObject{{"file", file("cut.ics")}, {"announce", ics.size()}}}});
    ts::test::run(hub.refresh(calendar.id, true));
    EXPECT_EQ(refreshError(hub, calendar.id), sourceIncompleteMessage);
    // Had the short body been taken, the seven events it lacks could have been dropped from the
    // calendar as if they had been cancelled.
    EXPECT_EQ(hub.items(calendar.id).size(), 10);
    EXPECT_EQ(hub.source(calendar.id)->lastSynced, calendar.lastSynced);

    // A feed file that itself breaks off is not taken in part either.
    writeRoutes({{"/cut.xml", fixtureRoute("cut.xml")}});
    const DataSource feed = add(SourceKind::feed, address("/cut.xml"));
    // Here the transfer itself is complete and the content is what breaks off, so the message
    // comes from the parser and differs from the one for a cut download.
    EXPECT_EQ(feed.lastError, "The feed at this address is damaged or incomplete.");
    // The source is added all the same, but without a sync time, since no refresh has succeeded
    // yet.
    EXPECT_FALSE(feed.lastSynced);
    EXPECT_TRUE(hub.items(feed.id).isEmpty());
}

TEST_F(SourceRefreshTest, CompressedBodiesAreUnpackedAndABombIsAFailure) {
    writeRoutes({{"/small.gz", QJsonObject{{"gzip", 5000}}}, {"/bomb.gz", QJsonObject{{"gzip", 200000000}}}});
    // The count is that of the unpacked body, not of the bytes sent.
    EXPECT_EQ(fetchOutcome("/small.gz", 3000000), "fetched 5000 bytes");
    // The limit counts the unpacked bytes: a bomb passes it and fails as too large.
    EXPECT_EQ(fetchOutcome("/bomb.gz", SourceHub::byteLimit(SourceKind::feed)), sourceTooLargeMessage);
}

// Both deadlines end in the same message, so each fetch keeps the deadline that is not under test
// far away. The trickle gets 1.5 seconds in all and a minute of silence; the silent server gets
// one second of silence and ten minutes in all.
TEST_F(SourceRefreshTest, FetchesHaveADeadlineForSilenceAndForTheWholeTransfer) {
    writeRoutes({{"/trickle.xml", QJsonObject{{"trickle", true}}},
                 {"/silent.xml", QJsonObject{{"body", "<rss/>"}, {"stall", 60}}}});
    // A byte every fifth of a second is never silent for a minute; the transfer's own
    // deadline ends it.
    EXPECT_EQ(fetchOutcome("/trickle.xml", 3000000, {60000, 1500}), sourceTimeoutMessage);
    EXPECT_EQ(fetchOutcome("/silent.xml", 3000000, {1000, 600000}), sourceTimeoutMessage);
    // The hub's refreshes use the deadlines it is given.
    hub.setFetchDeadlines({60000, 1500});
    // Through the hub the timeout does not throw but is stored on the source that was added.
    EXPECT_EQ(add(SourceKind::feed, address("/trickle.xml")).lastError, sourceTimeoutMessage);
}

TEST_F(SourceRefreshTest, ASlowSourceDoesNotHoldUpTheOthers) {
    writeRoutes(
        {{"/held.xml", QJsonObject{{"file", QStringLiteral(TESSALY_TEST_DATA "/rss2.xml")}, {"hold", file("release")}}},
         {"/quick.xml", fixtureRoute("rss1.rdf")}});
    // The server holds back /held.xml until this file exists, so one left in the shared folder
    // would release the answer at once.
    QFile::remove(file("release"));
    DataSource held = source(SourceKind::feed, "Held");
    held.input = address("/held.xml");
    DataSource quick = source(SourceKind::feed, "Quick");
    quick.input = address("/quick.xml");
    hub.setSources({held, quick});

    QCoro::Task<> syncing = hub.sync(true);
    // The quick source must finish while the other is still held. If the sync fetched one after
    // the other, starting with the held one, this wait would run out after a minute.
    ASSERT_TRUE(ts::test::waitUntil([&] { return hub.source(quick.id)->lastSynced.has_value(); }, 60000));
    EXPECT_TRUE(hub.syncing().contains(held.id));
    EXPECT_EQ(hub.items(quick.id).size(), 2);
    // The file may be empty, since its existence alone lets the held answer go. It must be written
    // before the sync is awaited, or the sync could not finish.
    writeFile("release", "");
    ts::test::run(std::move(syncing));
    EXPECT_TRUE(hub.source(held.id)->lastSynced);
    EXPECT_EQ(hub.items(held.id).size(), 4);
    EXPECT_TRUE(hub.syncing().isEmpty());
}
