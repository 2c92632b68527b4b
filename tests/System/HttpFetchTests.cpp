// The shared fetch against servers on 127.0.0.1 that stall, trickle or never end.
#include "System/Network/HttpFetch.h"

#include "tests/Support/MisbehavingServer.h"
#include "tests/Support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <zlib.h>
#include <gtest/gtest.h>

namespace {

using ts::network::FetchLimits;
using ts::network::FetchResult;
using ts::test::MisbehavingServer;
using Behaviour = MisbehavingServer::Behaviour;

QString endName(FetchResult::End end) {
    switch (end) {
    case FetchResult::End::answered: return QStringLiteral("answered");
    case FetchResult::End::tooLarge: return QStringLiteral("too large");
    case FetchResult::End::timedOut: return QStringLiteral("timed out");
    case FetchResult::End::closed: return QStringLiteral("closed");
    case FetchResult::End::failed: return QStringLiteral("failed");
    }
    return {};
}

// Fetches through a manager of the coroutine's own and deletes it the moment the fetch
// comes back, as a caller that is done may: safe only when the fetch never comes back
// inside one of the reply's signals.
QCoro::Task<FetchResult> fetchAndDropManager(QUrl url, FetchLimits limits) {
    auto manager = std::make_unique<QNetworkAccessManager>();
    QCoro::Task<FetchResult> fetching = ts::network::fetch(QNetworkRequest(url), limits, {}, manager.get());
    FetchResult result = co_await std::move(fetching);
    manager.reset();
    co_return result;
}

QCoro::Task<FetchResult> fetchOwn(QUrl url, FetchLimits limits) {
    QCoro::Task<FetchResult> fetching = ts::network::fetch(QNetworkRequest(url), limits);
    co_return co_await std::move(fetching);
}

// Answers every request with the same head and body, then closes.
class OneAnswerServer {
public:
    OneAnswerServer(QByteArray head, QByteArray body) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, head, body] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, body] {
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 200 OK\r\n" + head + "Connection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    QByteArray request;

private:
    QTcpServer m_server;
};

// `windowBits` as zlib takes them: 31 gzip, 15 a zlib stream, -15 bare deflate.
QByteArray packed(const QByteArray& text, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(text.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

}  // namespace

// A compressed answer is unpacked whole; one cut short, damaged or in a coding that was
// not asked for is no success.
TEST(HttpFetch, CompressedAnswersAreUnpackedAndDamagedOnesFail) {
    const QByteArray text = QByteArray("{\"name\": \"Gr\xc3\xbc\xc3\x9f e\"}").repeated(2000);
    const QByteArray gzip = packed(text, 31);
    const struct {
        const char* coding;
        QByteArray body;
        bool whole;
        QByteArray expected;
    } cases[] = {
        {"gzip", gzip, true, text},
        {"x-gzip", gzip, true, text},
        {"deflate", packed(text, 15), true, text},
        {"deflate", packed(text, -15), true, text},
        {"gzip", gzip + packed("tail", 31), true, text + "tail"},  // two members, as zcat reads them
        {"gzip", gzip.left(gzip.size() - 12), false, {}},          // cut short
        {"gzip", gzip.left(20) + QByteArray(40, 'x'), false, {}},  // damaged
        {"gzip", gzip + "junk after the end", false, {}},
        {"br", gzip, false, {}},
        {"identity", text, true, text},
    };
    for (const auto& c : cases) {
        OneAnswerServer server(QByteArray("Content-Encoding: ") + c.coding +
                                   "\r\nContent-Length: " + QByteArray::number(c.body.size()) + "\r\n",
                               c.body);
        const FetchResult result = ts::test::run(fetchOwn(server.base(), {1 << 20, 60000}));
        EXPECT_EQ(result.isWholeSuccess(), c.whole)
            << c.coding << " " << c.body.size() << " " << result.errorText.toStdString();
        if (c.whole) EXPECT_EQ(result.body, c.expected) << c.coding;
        EXPECT_TRUE(server.request.contains("Accept-Encoding: gzip, deflate\r\n"));
    }
}

// Each misbehaviour ends in its failure, through a manager of the fetch's own or a caller's
// that the caller deletes at once.
TEST(HttpFetch, StallsTricklesAndEndlessBodiesEndAtTheirLimits) {
    const struct {
        Behaviour behaviour;
        FetchLimits limits;
        FetchResult::End end;
    } cases[] = {
        {Behaviour::stall, {1 << 20, 300}, FetchResult::End::timedOut},
        {Behaviour::stall, {1 << 20, 60000, 300}, FetchResult::End::timedOut},  // silence
        {Behaviour::trickle, {1 << 20, 400, 60000}, FetchResult::End::timedOut},
        {Behaviour::endlessChunked, {256 * 1024, 60000}, FetchResult::End::tooLarge},
    };
    for (const auto& c : cases)
        for (bool ownManager : {true, false}) {
            MisbehavingServer server(c.behaviour);
            ASSERT_TRUE(server.listening());
            const QUrl url = server.base().resolved(QUrl(QStringLiteral("/forecast")));
            const FetchResult result =
                ts::test::run(ownManager ? fetchOwn(url, c.limits) : fetchAndDropManager(url, c.limits));
            EXPECT_EQ(endName(result.end), endName(c.end)) << int(c.behaviour) << ownManager;
            EXPECT_TRUE(result.body.isEmpty());
            EXPECT_FALSE(result.isWholeSuccess());
            EXPECT_EQ(server.requests(), 1);
            EXPECT_TRUE(ts::test::waitUntil([&] { return server.openConnections() == 0; }))
                << "the connection is left open " << int(c.behaviour);
        }
}

// The body is counted as it arrives: an endless one is cut off near the limit, however long
// the thread that reads it is busy, not after the transfer has taken in what the server could
// send meanwhile. So for a request with a body too, which Qt starts differently.
TEST(HttpFetch, AnEndlessBodyIsStoppedNearTheLimit) {
    constexpr qint64 limit = 1 << 20;
    for (bool tls : {false, true})
        for (const QByteArray verb : {QByteArray("GET"), QByteArray("POST")}) {
            MisbehavingServer server(Behaviour::endlessChunked, tls);
            if (!server.listening()) TS_PEER_MISSING("openssl, for the test certificate");
            QNetworkRequest request(server.base().resolved(QUrl(QStringLiteral("/endless"))));
            if (tls) {
                QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
                configuration.addCaCertificates(server.certificates());
                request.setSslConfiguration(configuration);
            }
            const QByteArray body = verb == "POST" ? QByteArray("grant_type=refresh_token") : QByteArray();
            QCoro::Task<FetchResult> fetching = ts::network::fetch(request, {limit, 60000}, {}, nullptr, verb, body);
            server.holdCallerOnceSending();
            const FetchResult result = ts::test::run(std::move(fetching));
            EXPECT_EQ(endName(result.end), endName(FetchResult::End::tooLarge)) << tls << verb.constData();
            EXPECT_TRUE(server.sentNoMoreThan(limit))
                << tls << verb.constData() << ": " << server.bytesSent() << " bytes sent";
        }
}

TEST(HttpFetch, KeepPrefixGivesTheBodysBeginning) {
    MisbehavingServer server(Behaviour::endlessChunked);
    FetchLimits limits{100000, 60000};
    limits.keepPrefix = true;
    const FetchResult result = ts::test::run(fetchOwn(server.base(), limits));
    EXPECT_EQ(endName(result.end), endName(FetchResult::End::tooLarge));
    EXPECT_EQ(result.body, QByteArray(100000, ' '));
}

TEST(HttpFetch, ACancelledOrLostExchangeEndsAtOnce) {
    MisbehavingServer server(Behaviour::stall);
    {
        ts::CancellationSource source;
        bool thrown = false;
        auto cancelled = [](QUrl url, ts::CancellationToken token, bool& thrown) -> QCoro::Task<void> {
            try {
                QCoro::Task<FetchResult> fetching = ts::network::fetch(QNetworkRequest(url), {1 << 20, 600000}, token);
                co_await std::move(fetching);
            } catch (const ts::CancelledError&) {
                thrown = true;
            }
        }(server.base(), source.token(), thrown);
        ASSERT_TRUE(ts::test::waitUntil([&] { return server.requests() == 1; }));
        source.cancel();
        ts::test::run(std::move(cancelled));
        EXPECT_TRUE(thrown);
    }
    {
        // The caller's manager goes while the server is silent.
        auto manager = std::make_unique<QNetworkAccessManager>();
        std::optional<FetchResult> result;
        auto waiting = [](QCoro::Task<FetchResult> task, std::optional<FetchResult>& into) -> QCoro::Task<void> {
            into = co_await std::move(task);
        }(ts::network::fetch(QNetworkRequest(server.base()), {1 << 20, 600000}, {}, manager.get()), result);
        ASSERT_TRUE(ts::test::waitUntil([&] { return server.requests() == 2; }));
        manager.reset();
        ASSERT_TRUE(ts::test::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(endName(result->end), endName(FetchResult::End::closed));
    }
}

// A compressed answer is counted as it unpacks: a bomb ends as too large at once, after a
// small part of what it would send, however long the reading thread was busy meanwhile.
TEST(HttpFetch, ACompressedBombEndsAsTooLarge) {
    for (Behaviour bomb : {Behaviour::gzipBomb, Behaviour::deflateBomb})
        for (bool ownManager : {true, false}) {
            MisbehavingServer server(bomb);
            ASSERT_TRUE(server.listening());
            const FetchLimits limits{1 << 20, 60000};
            const QUrl url = server.base().resolved(QUrl(QStringLiteral("/forecast")));
            QCoro::Task<FetchResult> fetching = ownManager ? fetchOwn(url, limits) : fetchAndDropManager(url, limits);
            server.holdCallerOnceSending();
            const FetchResult result = ts::test::run(std::move(fetching));
            EXPECT_EQ(endName(result.end), endName(FetchResult::End::tooLarge)) << int(bomb) << ownManager;
            EXPECT_TRUE(result.body.isEmpty());
            // What the sockets hold at most, far less than the bomb.
            EXPECT_TRUE(server.sentNoMoreThan(limits.maxBytes)) << server.bytesSent() << " bytes sent";
            EXPECT_LT(server.bytesSent(), MisbehavingServer::bombBytes / 2);
        }
}
