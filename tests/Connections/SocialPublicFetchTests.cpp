// Public Bluesky and Mastodon profiles against a stand-in on 127.0.0.1 that answers in
// the services' shapes over TLS.
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/SocialPublicFetch.h"
#include "tests/Connections/LoopbackTLS.h"
#include "tests/Connections/Printers.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

struct Answer {
    int status = 200;
    QByteArray body;
};

// Answers each GET by its path and query; every request target is kept.
class SocialStandIn : public QObject {
public:
    SocialStandIn() {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(imap_test::testCertificate().certificate);
        configuration.setPrivateKey(imap_test::testCertificate().key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        // QSslServer reports a connection here once its TLS handshake is done. One signal may
        // stand for several waiting sockets, hence the loop.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
        });
        // Port 0 lets the system choose a free one, so port() and server() have a meaningful value
        // only after this call.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // Keyed by the exact target, query included. A target without an entry is answered with 404
    // and an empty object, so a wrongly built URL shows as a failed request.
    QMap<QString, Answer> answers;
    QStringList targets;

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        // One buffer per connection, shared with the handler because serve() returns before the
        // request arrives. A request may come in pieces, so nothing is answered until the blank
        // line that ends the headers.
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
            pending->append(socket->readAll());
            if (!pending->contains("\r\n\r\n")) return;
            // The second word of the request line, as sent: percent escapes stay undecoded, so
            // tests can check how a path was encoded.
            const QString target = QString::fromLatin1(pending->split(' ').value(1));
            targets << target;
            const Answer answer = answers.value(target, Answer{404, "{}"});
            socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                          " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
            socket->disconnectFromHost();
        });
    }
    QSslServer m_server;
};

namespace {

QByteArray json(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson();
}

// Counts stand beside "record" inside "post", while the mark of a repost stands outside "post", on
// the item itself.
QJsonObject feedItem(const QJsonObject& record, const QJsonObject& counts = {}, bool repost = false) {
    QJsonObject post = counts;
    post["record"] = record;
    QJsonObject item{{"post", post}};
    if (repost) item["reason"] = QJsonObject{{"$type", "app.bsky.feed.defs#reasonRepost"}};
    return item;
}

}  // namespace

class SocialPublicFetchTest : public testing::Test {
protected:
    void SetUp() override {
        if (!imap_test::testCertificate().valid()) TS_PEER_MISSING("openssl for the test certificate");
        // Trusts the stand-in's own certificate and nothing else.
        QObject::connect(&network, &QNetworkAccessManager::sslErrors, &network,
                         [](QNetworkReply* reply, const QList<QSslError>& errors) {
                             // One error about any other certificate is enough to return without
                             // ignoring, and the request then fails.
                             for (const QSslError& e : errors)
                                 if (e.certificate() != imap_test::testCertificate().certificate) return;
                             reply->ignoreSslErrors(errors);
                         });
        settings.blueskyAPI = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(standIn.port()));
        settings.exampleMastodonServer = QStringLiteral("example.social");
    }
    // waitFor does not carry a coroutine's exception out: it is caught inside and rethrown.
    struct Caught {
        std::exception_ptr error;
    };
    // The handle and settings are taken by value because a coroutine can outlive its caller's
    // arguments; `network` and `out` are pointers and must live until the task ends, which fetch()
    // sees to by running it to completion.
    static QCoro::Task<Caught> capture(QString handle, SocialPlatform platform, QNetworkAccessManager* network,
                                       SocialPublicSettings settings, SocialPlatformData* out) {
        try {
            *out = co_await SocialPublicFetch::fetch(handle, platform, network, settings);
        } catch (...) {
            co_return Caught{std::current_exception()};
        }
        co_return Caught{};
    }
    // Turns the coroutine into a plain call: runs it to its end, then rethrows here, where a test
    // can catch the error in the usual way.
    SocialPlatformData fetch(const QString& handle, SocialPlatform platform) {
        SocialPlatformData data;
        const Caught caught = ts::test::run(capture(handle, platform, &network, settings, &data));
        if (caught.error) std::rethrow_exception(caught.error);
        return data;
    }
    // The error a fetch throws, or nothing.
    std::optional<ConnectionError> failure(const QString& handle, SocialPlatform platform) {
        // Other exception types pass through, which is why the check of a non-JSON body calls
        // fetch() itself. An empty result means the fetch succeeded.
        try {
            fetch(handle, platform);
        } catch (const ConnectionError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so the network manager goes before the server it
    // talks to.
    SocialStandIn standIn;
    QNetworkAccessManager network;
    SocialPublicSettings settings;
};

TEST_F(SocialPublicFetchTest, Bluesky) {
    const QString profile = QStringLiteral("/xrpc/app.bsky.actor.getProfile?actor=alice.example.test");
    const QString feed = QStringLiteral("/xrpc/app.bsky.feed.getAuthorFeed?actor=alice.example.test&limit=100");
    standIn.answers[profile] = {200, json(QJsonObject{{"followersCount", 10}, {"followsCount", 4}})};
    const QJsonObject reply{{"parent", QJsonObject{}}};
    // Five items go in and three come out: the one with an unreadable date and the one whose
    // "post" is not an object are dropped, and the rest keep their order.
    standIn.answers[feed] = {
        200,
        json(QJsonObject{
            {"feed", QJsonArray{
                         feedItem({{"createdAt", "2024-05-01T10:00:00.000Z"}, {"text", QString(170, u'b')}},
                                  {{"likeCount", 2}, {"replyCount", 1}, {"repostCount", 3}}),
                         feedItem({{"createdAt", "not a date"}, {"text", "dropped"}}),
                         feedItem({{"createdAt", "2024-04-30T10:00:00Z"}, {"reply", reply}}),
                         feedItem({{"createdAt", "2024-04-29T10:00:00Z"}, {"reply", reply}, {"text", "re"}}, {}, true),
                         QJsonObject{{"post", "not an object"}},
                     }}})};
    const SocialPlatformData data = fetch(QStringLiteral(" \t@alice.example.test "), SocialPlatform::bluesky);
    EXPECT_EQ(standIn.targets, (QStringList{profile, feed}));
    EXPECT_EQ(data.source, QStringLiteral("live"));
    // The last count stays unset because the profile answer names no number of posts.
    EXPECT_EQ(data.profile, (SocialProfile{QStringLiteral("alice.example.test"), 10, 4, std::nullopt}));
    ASSERT_EQ(data.activities.size(), 3);
    EXPECT_EQ(data.activities[0].kind, SocialActivity::Kind::post);
    EXPECT_EQ(data.activities[0].text, QString(160, u'b'));
    EXPECT_EQ(data.activities[0].engagement, 6);
    EXPECT_EQ(data.activities[1].kind, SocialActivity::Kind::comment);
    EXPECT_EQ(data.activities[1].engagement, 0);  // no counts at all: 0, not none
    EXPECT_FALSE(data.activities[1].text);
    EXPECT_EQ(data.activities[2].kind, SocialActivity::Kind::share);  // a repost of a reply
    EXPECT_EQ(data.activities[2].platform, SocialPlatform::bluesky);
}

TEST_F(SocialPublicFetchTest, Mastodon) {
    const QString lookup = QStringLiteral("/api/v1/accounts/lookup?acct=ana");
    // An id with a slash stays one path segment.
    const QString statuses = QStringLiteral("/api/v1/accounts/12%2F..%2Fadmin/statuses?limit=40");
    // Unescaped, the id 12/../admin would step up in the path and ask for another account's
    // statuses; with each slash sent as %2F the request still names this id.
    standIn.answers[lookup] = {
        200, json(QJsonObject{
                 {"id", "12/../admin"}, {"followers_count", 7}, {"following_count", 3}, {"statuses_count", 99}})};
    // Three of the four are kept. The last has a number as "created_at", which is refused here
    // although the import's date reader takes such numbers.
    standIn.answers[statuses] = {
        200, json(QJsonArray{
                 QJsonObject{{"created_at", "2024-05-01T10:00:00.000Z"},
                             {"content", "<p>Tom &amp; Jerry &amp;lt;3 <a href=\"https://x\">it&#39;s</a></p>"},
                             {"favourites_count", 3},
                             {"replies_count", 2}},
                 QJsonObject{{"created_at", "2024-04-30T10:00:00Z"}, {"content", ""}, {"reblog", QJsonObject{}}},
                 QJsonObject{{"created_at", "2024-04-29T10:00:00Z"}, {"in_reply_to_id", "5"}},
                 QJsonObject{{"created_at", 1714000000}},
             })};
    // Surrounding blanks and both leading @ signs go, and what remains splits at the @ into the
    // account and the server to ask, port included. The profile shows it again with a single @ in
    // front.
    const SocialPlatformData data =
        fetch(QStringLiteral("  @@ana@") + standIn.server() + u' ', SocialPlatform::mastodon);
    EXPECT_EQ(standIn.targets, (QStringList{lookup, statuses}));
    EXPECT_EQ(data.profile, (SocialProfile{QStringLiteral("@ana@") + standIn.server(), 7, 3, 99}));
    ASSERT_EQ(data.activities.size(), 3);
    // Tags are removed and entities become characters, while the words inside the link stay.
    EXPECT_EQ(data.activities[0].text, QStringLiteral("Tom & Jerry <3 it's"));
    EXPECT_EQ(data.activities[0].engagement, 5);
    // The presence of a "reblog" object is enough to mark a share, even when that object is empty.
    EXPECT_EQ(data.activities[1].kind, SocialActivity::Kind::share);
    EXPECT_EQ(data.activities[1].text, QString(""));
    EXPECT_EQ(data.activities[1].engagement, 0);
    EXPECT_EQ(data.activities[2].kind, SocialActivity::Kind::comment);
}

TEST_F(SocialPublicFetchTest, BadMastodonHandlesMakeNoRequest) {
    const ConnectionError hint =
        ConnectionError::authFailed(QStringLiteral("Use the full handle, like @name@example.social"));
    // Some lack a server or have one part too many; others carry a path, query, fragment,
    // password, address literal or space, or a port that is empty or above 65535. Each must end
    // with the same hint, whose sample server matches the one in the settings.
    for (const QString handle :
         {"ana", "@ana@", "a@b@c", "ana@host/path", "ana@host?x=1", "ana@evil.test#frag", "ana@[::1]", "ana@host:99999",
          "ana@host:", "ana@ho st", "ana@user:pw@host", "ana@-host.test"}) {
        SCOPED_TRACE(handle.toStdString());
        EXPECT_EQ(failure(handle, SocialPlatform::mastodon), hint);
    }
    EXPECT_TRUE(standIn.targets.isEmpty());
    EXPECT_EQ(SocialPublicFetch::mastodonServer(QStringLiteral("Mastodon.Example:8443")),
              QStringLiteral("mastodon.example:8443"));
}

TEST_F(SocialPublicFetchTest, Failures) {
    const QString lookup = QStringLiteral("/api/v1/accounts/lookup?acct=ana");
    const QString handle = QStringLiteral("ana@") + standIn.server();
    struct Case {
        Answer answer;
        ConnectionError error;
        QString text;
    };
    // 404 becomes a message about the handle, while 429 keeps its number. A 200 does not suffice:
    // the answer must be an object whose "id" is a string, so a missing id, the number 12 and an
    // array are all unexpected responses.
    const QList<Case> cases{
        {{404, "{}"},
         ConnectionError::authFailed(SocialPublicFetch::kAccountNotFound),
         QStringLiteral("Sign-in failed: Account not found. Check the handle.")},
        {{429, "{}"}, ConnectionError::http(429), QStringLiteral("The service returned an error (HTTP 429).")},
        {{200, R"({"username":"ana"})"},
         ConnectionError::badResponse(),
         QStringLiteral("The service sent an unexpected response.")},
        {{200, R"({"id":12})"},
         ConnectionError::badResponse(),
         QStringLiteral("The service sent an unexpected response.")},
        {{200, "[]"}, ConnectionError::badResponse(), QStringLiteral("The service sent an unexpected response.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        standIn.answers[lookup] = c.answer;
        const std::optional<ConnectionError> error = failure(handle, SocialPlatform::mastodon);
        EXPECT_EQ(error, c.error);
        if (error) {
            EXPECT_EQ(error->message(), c.text);
        }
    }
    // A body that is not JSON throws the parser's error.
    standIn.answers[lookup] = {200, "<html>"};
    // ConnectionError is caught first, so the second handler sees other user-facing errors and the
    // two cannot be confused.
    try {
        fetch(handle, SocialPlatform::mastodon);
        ADD_FAILURE() << "fetched";
    } catch (const ConnectionError&) {
        ADD_FAILURE() << "a connection error";
    } catch (const ts::UserFacingError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }

    const std::optional<ConnectionError> instagram = failure(QStringLiteral("ana"), SocialPlatform::instagram);
    ASSERT_TRUE(instagram);
    EXPECT_EQ(instagram->message(), QStringLiteral("Instagram sign-in isn't set up in this build yet."));
}
