// The Gmail and Graph inbox clients: their readers, and the requests against a stand-in
// on 127.0.0.1 that answers in the services' shapes.
#include "Tessaly/Connections/MailAPIClient.h"
#include "tests/Connections/Printers.h"
#include "tests/Connections/PythonPeer.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MailAPIReaders, GmailMessages) {
    // The limit is 300 characters: 298 x's and the first two of "&amp;".
    const QString longSnippet = QString(298, u'x') + QStringLiteral("&amp;rest");
    // Header names match in any case and the first match wins, so "SUBJECT" gives the subject and
    // the later "Subject" is ignored. The sender has no display name and a trailing space. The
    // labels lack UNREAD, so the message counts as read.
    const QJsonObject message{
        {"id", "abc"},
        {"labelIds", QJsonArray{"INBOX", "IMPORTANT"}},
        {"snippet", longSnippet},
        {"internalDate", "1797400000000"},
        {"payload",
         QJsonObject{{"headers", QJsonArray{QJsonObject{{"name", "SUBJECT"}, {"value", "Hi"}},
                                            QJsonObject{{"name", "Subject"}, {"value", "Second"}},
                                            QJsonObject{{"name", "From"}, {"value", "bare@example.test "}}}}}}};
    const EmailMessage parsed = parseGmailMessage(QJsonDocument(message).toJson());
    EXPECT_EQ(parsed.subject, QStringLiteral("Hi"));
    EXPECT_EQ(parsed.fromName, QString());
    EXPECT_EQ(parsed.fromAddress, QStringLiteral("bare@example.test"));
    EXPECT_EQ(parsed.snippet, QString(298, u'x') + QStringLiteral("&a"));  // cut before the entities
    EXPECT_EQ(parsed.date, QDateTime::fromMSecsSinceEpoch(1797400000000, Qt::UTC));
    EXPECT_FALSE(parsed.isUnread);
    EXPECT_TRUE(parsed.isImportant);
    EXPECT_EQ(parsed.webLink, QStringLiteral("https://mail.google.com/mail/u/0/#all/abc"));
    // The reader leaves the account open, as the JSON does not name one.
    EXPECT_FALSE(parsed.accountID);

    // The empty string stands for leaving the field out. Zero, a missing date, text that is no
    // number and a number too large all fall back to the time of parsing.
    for (const char* date : {"0", "", "soon", "99999999999999999999999"}) {
        QJsonObject undated = message;
        if (*date)
            undated["internalDate"] = date;
        else
            undated.remove("internalDate");
        EXPECT_LE(qAbs(parseGmailMessage(QJsonDocument(undated).toJson()).date.secsTo(QDateTime::currentDateTimeUtc())),
                  60);
    }
    // Not JSON, JSON that is not an object, and an id that is not a string.
    for (const QByteArray& bad : {QByteArray("<html>"), QByteArray("[]"), QByteArray(R"({"id":7})")}) {
        try {
            parseGmailMessage(bad);
            // Reached only if the reader did not throw.
            ADD_FAILURE() << bad.constData();
        } catch (const ConnectionError& e) {
            EXPECT_EQ(e, ConnectionError::badResponse());
        }
    }
    // Entries whose id is missing or not a string are skipped, and the order of the others is
    // kept.
    EXPECT_EQ(gmailMessageIDs(R"({"messages":[{"id":"a"},{"id":7},{"x":1},{"id":"b"}]})"), (QStringList{"a", "b"}));
    // For Gmail an object without "messages" means an empty inbox. The Graph reader differs: it
    // needs "value", so "{}" is among its failures below.
    EXPECT_TRUE(gmailMessageIDs(R"({"resultSizeEstimate":0})").isEmpty());
    // A list answer that does not read is a failure, not an empty inbox.
    for (const QByteArray& bad :
         {QByteArray("<html>"), QByteArray(R"([{"id":"a"}])"), QByteArray("{}"), QByteArray(R"({"value":{}})")}) {
        EXPECT_THROW(graphMessages(bad), ConnectionError) << bad.constData();
    }
    for (const QByteArray& bad : {QByteArray("<html>"), QByteArray("[]"), QByteArray(R"({"messages":{}})")}) {
        EXPECT_THROW(gmailMessageIDs(bad), ConnectionError) << bad.constData();
    }
    EXPECT_TRUE(graphMessages(R"({"value":[]})").isEmpty());
}

// A Gmail message's header texts and HTML-escaped snippet decode as the IMAP ones do.
TEST(MailAPIReaders, GmailTextIsDecoded) {
    const QJsonObject message{
        {"id", "m1"},
        {"snippet", "It&#39;s here &mdash; don&rsquo;t wait &amp;lt;3"},
        {"payload",
         QJsonObject{{"headers",
                      QJsonArray{QJsonObject{{"name", "Subject"}, {"value", "=?UTF-8?B?Q2Fmww==?= =?UTF-8?B?qQ==?="}},
                                 QJsonObject{{"name", "From"}, {"value", "jdoe@example.test (John Doe)"}}}}}}};
    const EmailMessage parsed = parseGmailMessage(QJsonDocument(message).toJson());
    // The two encoded words come out as one: the space that separates them belongs to the encoding
    // and not to the text.
    EXPECT_EQ(parsed.subject, QStringLiteral("Café"));
    // The name may also stand in parentheses after the address.
    EXPECT_EQ(parsed.fromName, QStringLiteral("John Doe"));
    EXPECT_EQ(parsed.fromAddress, QStringLiteral("jdoe@example.test"));
    // Entities are decoded once. "&amp;lt;" becomes "&lt;" and must not be decoded again to "<".
    EXPECT_EQ(parsed.snippet, QStringLiteral("It's here — don’t wait &lt;3"));
}

TEST(MailAPIReaders, StoredTokens) {
    const std::optional<OAuthToken> token = decodeStoredToken(R"({"accessToken":"A","expiresAt":10.5})");
    ASSERT_TRUE(token);
    EXPECT_FALSE(token->refreshToken);
    // Expiry is stored as seconds since the start of 2001 in UTC, fractions included: 10.5 is ten
    // and a half seconds after midnight.
    EXPECT_EQ(token->expiresAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10, 500), Qt::UTC));
    // The expiry is required, while the refresh token may be missing.
    EXPECT_FALSE(decodeStoredToken(R"({"accessToken":"A"})"));
    EXPECT_FALSE(decodeStoredToken("not json"));
}

// Starts one Python server for the whole suite and talks to it over HTTP and through two files:
// "mode" selects what it serves, and "requests.log" records what it was asked. A test sets the
// mode if needed, calls fetch() and reads requests().
class MailAPIStandInTest : public testing::Test {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline imap_test::PythonPeer* s_server = nullptr;
    static inline int s_port = 0;

    static QString file(const char* name) { return s_folder->filePath(QString::fromLatin1(name)); }

    static void SetUpTestSuite() {
        // Must come first, since file() builds its paths from this folder.
        s_folder = new QTemporaryDir;
        // Written before the process starts, so the file it is given already exists.
        setMode("full");
        s_server = new imap_test::PythonPeer;
        // If the start fails, s_port stays 0, and SetUp takes that as a missing peer.
        if (s_server->start(TESSALY_TEST_DATA "/mail_api_server.py", {file("requests.log"), file("mode")}))
            s_port = s_server->port();
    }
    static void TearDownTestSuite() {
        // The process goes before the folder that holds its files.
        delete s_server;
        s_server = nullptr;
        delete s_folder;
    }
    static void setMode(const char* mode) {
        QFile f(file("mode"));
        // Opening for writing truncates the file, so the new mode replaces the old one entirely.
        if (f.open(QIODevice::WriteOnly)) f.write(mode);
    }

    void SetUp() override {
        if (!s_port) TS_PEER_MISSING("python3 for the mail API stand-in");
        // Process and folder are shared, so a mode set by the previous test would still be in
        // force.
        setMode("full");
        // Requests logged by earlier tests would otherwise add to the exact counts checked below.
        QFile::remove(file("requests.log"));
    }

    struct Logged {
        QString path;
        QString authorization;
    };
    static QList<Logged> requests() {
        QFile f(file("requests.log"));
        QList<Logged> out;
        // No log file means that nothing has been requested, so this is an empty list and not an
        // error.
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The newline that ends the last record leaves an empty piece after the split.
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            out << Logged{o["path"].toString(), o["authorization"].toString()};
        }
        return out;
    }

    MailAPIHosts hosts() const {
        MailAPIHosts h;
        // Both services share one port, and the request path tells them apart.
        h.gmailAPI = h.graph = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(s_port));
        return h;
    }

    struct Outcome {
        MailAPIInbox inbox;
        std::optional<ConnectionError> error;
    };
    Outcome fetch(MailProvider provider) {
        // Captures nothing and takes its arguments by value, so the coroutine does not depend on
        // the lambda object. The network manager is passed as a pointer and belongs to the
        // fixture, which outlives the run.
        const auto run = [](MailProvider p, QNetworkAccessManager* n, MailAPIHosts h) -> QCoro::Task<Outcome> {
            Outcome outcome;
            // Valid for ten more minutes and without a refresh token, so the fetch has to work
            // with the token as given.
            const OAuthToken token{"TOKEN-1", std::nullopt, QDateTime::currentDateTimeUtc().addSecs(600)};
            try {
                outcome.inbox = co_await fetchAPIInbox(p, token, n, h);
            } catch (const ConnectionError& e) {
                outcome.error = e;
            }
            co_return outcome;
        };
        return ts::test::run(run(provider, &network, hosts()));
    }

    QNetworkAccessManager network;
};

TEST_F(MailAPIStandInTest, GmailInbox) {
    const Outcome outcome = fetch(MailProvider::gmail);
    ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString();
    const QList<EmailMessage>& messages = outcome.inbox.messages;
    ASSERT_EQ(messages.size(), 37);  // 40 listed, 3 unreadable
    for (qsizetype i = 1; i < messages.size(); ++i) EXPECT_GE(messages[i - 1].date, messages[i].date);
    // Comes from the profile request, as the messages do not tell whose inbox it is.
    EXPECT_EQ(outcome.inbox.address, QStringLiteral("me@gmail.example.test"));

    // Found by id, because the list is ordered by date and the place of m5 is not fixed here.
    const auto m5 = std::find_if(messages.begin(), messages.end(), [](const EmailMessage& m) { return m.id == "m5"; });
    ASSERT_NE(m5, messages.end());
    EXPECT_EQ(m5->snippet, QStringLiteral("Hello & welcome 'm5'"));
    EXPECT_EQ(m5->fromName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(m5->fromAddress, QStringLiteral("ann@example.test"));
    EXPECT_TRUE(m5->isUnread);
    EXPECT_TRUE(m5->isImportant);
    EXPECT_EQ(m5->labels, (QStringList{"INBOX", "UNREAD", "IMPORTANT"}));

    const QList<Logged> sent = requests();
    // 1 + 40 + 1. The three unreadable messages were requested too and dropped afterwards, so they
    // do not fail the fetch.
    ASSERT_EQ(sent.size(), 42);  // the list, 40 messages, the profile
    EXPECT_EQ(sent.first().path,
              QStringLiteral("/gmail/v1/users/me/messages?maxResults=40&q=in%3Ainbox%20newer_than%3A21d"));
    EXPECT_EQ(sent.last().path, QStringLiteral("/gmail/v1/users/me/profile"));
    // The message requests between the list and the profile are collected and searched, so the
    // test does not depend on their order.
    QStringList paths;
    for (const Logged& r : sent) {
        EXPECT_EQ(r.authorization, QStringLiteral("Bearer TOKEN-1"));
        paths << r.path;
    }
    // An id with "/" and "?" stays one path segment.
    EXPECT_TRUE(
        paths.contains(QStringLiteral("/gmail/v1/users/me/messages/odd%2Fid%3Fx?format=metadata&"
                                      "metadataHeaders=From&metadataHeaders=Subject&metadataHeaders=Date")));
}

TEST_F(MailAPIStandInTest, EmptyGmailInboxStillReadsTheProfile) {
    setMode("empty");
    const Outcome outcome = fetch(MailProvider::gmail);
    ASSERT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.inbox.messages.isEmpty());
    EXPECT_EQ(outcome.inbox.address, QStringLiteral("me@gmail.example.test"));
    // The list and the profile, with no message requests between them.
    EXPECT_EQ(requests().size(), 2);
}

TEST_F(MailAPIStandInTest, GraphInbox) {
    const Outcome outcome = fetch(MailProvider::outlook);
    ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString();
    EXPECT_EQ(outcome.inbox.address, QStringLiteral("me@outlook.example.test"));  // "mail" is null
    const QList<EmailMessage>& messages = outcome.inbox.messages;
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].id, QStringLiteral("g1"));
    EXPECT_EQ(messages[0].provider, MailProvider::outlook);
    EXPECT_EQ(messages[0].fromName, QStringLiteral("Bo"));
    EXPECT_TRUE(messages[0].isUnread);
    EXPECT_TRUE(messages[0].isImportant);  // flagged
    // The categories become the labels.
    EXPECT_EQ(messages[0].labels, QStringList{"Blue"});
    EXPECT_EQ(messages[0].webLink, QStringLiteral("https://outlook.example.test/g1"));
    EXPECT_EQ(messages[1].date, QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(messages[1].isUnread);
    // Importance has two sources, the flag on the first message and the importance field here, and
    // either is enough.
    EXPECT_TRUE(messages[1].isImportant);   // "high"
    EXPECT_FALSE(messages[2].isImportant);  // "High" is not "high"
    EXPECT_FALSE(messages[2].isUnread);     // no isRead: read
    EXPECT_FALSE(messages[2].webLink);
    // Without a received date the time of parsing is used, as with Gmail.
    EXPECT_LE(qAbs(messages[2].date.secsTo(QDateTime::currentDateTimeUtc())), 60);

    const QList<Logged> sent = requests();
    // One list request brings the messages with all selected fields, so unlike Gmail there is no
    // request for each message. The second request reads the address.
    ASSERT_EQ(sent.size(), 2);
    // The dollar signs of the option names are sent as %24 and the commas between fields as %2C.
    EXPECT_EQ(sent[0].path, QStringLiteral("/v1.0/me/mailFolders/inbox/messages?%24top=40&%24orderby=receivedDateTime%"
                                           "20desc&%24select=id%2Csubject%2Cfrom%2CreceivedDateTime%2CbodyPreview%"
                                           "2CisRead%2Cimportance%2Cflag%2Ccategories%2CwebLink"));
    EXPECT_EQ(sent[1].path, QStringLiteral("/v1.0/me"));
    for (const Logged& r : sent) EXPECT_EQ(r.authorization, QStringLiteral("Bearer TOKEN-1"));
}

TEST_F(MailAPIStandInTest, AuthorizedGETStatuses) {
    // Returns nothing for a successful GET with an empty body. A body that is not empty is turned
    // into badResponse, so unexpected content shows up as a mismatch in the comparisons below.
    const auto get = [this](int status) -> std::optional<ConnectionError> {
        const auto run = [](QNetworkAccessManager* n, QUrl url) -> QCoro::Task<std::optional<ConnectionError>> {
            const QString token = QStringLiteral("T");
            try {
                const QByteArray body = co_await authorizedGET(n, url, token);
                if (!body.isEmpty()) co_return ConnectionError::badResponse();
            } catch (const ConnectionError& e) {
                co_return e;
            }
            co_return std::nullopt;
        };
        return ts::test::run(
            run(&network, QUrl(QStringLiteral("http://127.0.0.1:%1/status/%2").arg(s_port).arg(status))));
    };
    EXPECT_EQ(get(200), std::nullopt);  // an empty body is fine
    // 204 and 304 are not error statuses in HTTP, yet they are reported like 401 and 500, each
    // with its own number.
    for (int status : {204, 304, 401, 500}) EXPECT_EQ(get(status), ConnectionError::http(status)) << status;
    // IMAP accounts have no web API, so the fetch reports them as not connected.
    EXPECT_EQ(fetch(MailProvider::imap).error, ConnectionError::notConnected());
}
