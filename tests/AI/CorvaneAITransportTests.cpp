/*
 * Runs the network transport against fake and misbehaving servers on this machine, checking what
 * comes back as a reply and what comes back as an error. A finished exchange yields a status and a
 * body whatever the status is; an exchange that breaks off yields an error that tells a timeout
 * from a lost connection, or a separate cancellation error. Each test starts a send, which is a
 * coroutine, and drives it to its end with a helper that waits for the result or catches the
 * failure. Long timeouts are cut to milliseconds by a testing cap, so that the failure paths end
 * quickly.
 */
#include "Tessaly/AI/CorvaneAITransport.h"

#include "tests/AI/Caught.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Support/MisbehavingServer.h"
#include "tests/Support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The 150-second timeout is far longer than a test should wait, so a test that needs a timeout
// lowers it through the transport's testing cap.
CorvaneProviderRequest postTo(const QString& base) {
    CorvaneProviderRequest r;
    r.url = QUrl(base + QStringLiteral("/v1/chat/completions"));
    r.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer k-1"}};
    r.body = "{\"model\":\"m\"}";
    r.timeoutSeconds = 150;
    return r;
}

}  // namespace

// The two queued replies are handed out in order, one per request. The 404 must arrive as an
// ordinary reply with its body intact, because an error status is not thrown by the transport.
TEST(Transport, SendsTheRequestAndReturnsAnyStatus) {
    FakeProviderServer server;
    server.enqueue(FakeProviderServer::ok(QStringLiteral("hi")));
    server.enqueue(FakeProviderServer::status(404, "{\"error\":\"no model\"}"));
    CorvaneNetworkTransport transport;

    const auto ok = ts::test::run(transport.send(postTo(server.baseURL()), {}));
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body, FakeProviderServer::chatReply(QStringLiteral("hi")));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/v1/chat/completions");
    EXPECT_EQ(seen.headers.value("authorization"), "Bearer k-1");
    EXPECT_EQ(seen.body, "{\"model\":\"m\"}");

    const auto missing = ts::test::run(transport.send(postTo(server.baseURL()), {}));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.body, "{\"error\":\"no model\"}");
}

TEST(Transport, TellsATimeoutFromACancellation) {
    FakeProviderServer server;
    server.setDefaultReply({200, {}, 0, true});
    CorvaneNetworkTransport transport;
    // Cuts the request's 150 seconds to 300 ms, so the silent server leads to a timeout almost at
    // once.
    transport.setTimeoutCapForTesting(300);

    const auto timedOut = caughtFrom(transport.send(postTo(server.baseURL()), {})).as<CorvaneTransportError>();
    ASSERT_TRUE(timedOut);
    EXPECT_TRUE(timedOut->isTimeout());

    // The cap must now be well above the 50 ms at which the cancellation fires, or the timeout
    // could end the request first and the wrong error would be seen.
    transport.setTimeoutCapForTesting(5000);
    ts::CancellationSource source;
    QTimer::singleShot(50, [&source] { source.cancel(); });
    QElapsedTimer clock;
    clock.start();
    const auto cancelled = caughtFrom(transport.send(postTo(server.baseURL()), source.token()));
    EXPECT_TRUE(cancelled.as<ts::CancelledError>());
    EXPECT_LT(clock.elapsed(), 4000);  // aborted at once, not at the timeout
    // The cancelled request had reached the server too, so this is the abort of a running exchange
    // and not of one that never started.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(Transport, ARefusedConnectionIsAConnectionError) {
    QTcpServer closed;
    // Port 0 lets the system pick a free port. The number is read before close(), since a closed
    // server reports port 0, and after close() nothing listens there any more.
    closed.listen(QHostAddress::LocalHost, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    CorvaneNetworkTransport transport;
    const auto failure = caughtFrom(transport.send(postTo(base), {})).as<CorvaneTransportError>();
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isTimeout());
}

TEST(Transport, ARequestWhoseTransportGoesEndsWithAConnectionError) {
    FakeProviderServer server;
    server.setDefaultReply({200, {}, 0, true});  // never answers
    auto transport = std::make_unique<CorvaneNetworkTransport>();
    std::optional<Caught> outcome;
    // The task and the result slot are passed as parameters, not captured: parameters live in the
    // coroutine's own frame, while captures would go with the temporary lambda at the end of this
    // statement.
    auto waiting = [](QCoro::Task<Caught> task, std::optional<Caught>& into) -> QCoro::Task<void> {
        into = co_await std::move(task);
    }(catching(transport->send(postTo(server.baseURL()), {})), outcome);
    // The transport may go only once the request has reached the server; otherwise no reply would
    // be pending and the case under test would not arise.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !server.requests().isEmpty(); }));
    transport.reset();  // its pending reply goes with it
    ASSERT_TRUE(ts::test::waitUntil([&] { return outcome.has_value(); }));
    const auto failure = outcome->as<CorvaneTransportError>();
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isTimeout());
}

TEST(Transport, SendsThroughACallersManagerAndLeavesItBehind) {
    FakeProviderServer server;
    server.enqueue(FakeProviderServer::ok(QStringLiteral("one")));
    server.enqueue(FakeProviderServer::ok(QStringLiteral("two")));
    QNetworkAccessManager manager;
    int finished = 0;
    // Counts the replies that finish on the caller's own manager, which shows that the transport
    // sends through it and not through one of its own.
    QObject::connect(&manager, &QNetworkAccessManager::finished, [&finished] { ++finished; });
    QPointer<QNetworkAccessManager> alive(&manager);

    auto transport = std::make_unique<CorvaneNetworkTransport>(&manager);
    const auto first = ts::test::run(transport->send(postTo(server.baseURL()), {}));
    EXPECT_EQ(first.body, FakeProviderServer::chatReply(QStringLiteral("one")));
    EXPECT_EQ(finished, 1);
    transport.reset();
    // The QPointer turns null if the manager is destroyed, so this fails if the transport took its
    // caller's manager along.
    ASSERT_TRUE(alive);

    CorvaneNetworkTransport again(&manager);
    const auto second = ts::test::run(again.send(postTo(server.baseURL()), {}));
    EXPECT_EQ(second.body, FakeProviderServer::chatReply(QStringLiteral("two")));
    EXPECT_EQ(finished, 2);
}

// A model's answer may take long while data moves, but not for ever; a model list or probe
// ends at its timeout even when data trickles; no answer is taken past the byte limit.
TEST(Transport, StalledTricklingAndEndlessAnswersEndAtTheirLimits) {
    using ts::test::MisbehavingServer;
    using B = MisbehavingServer::Behaviour;
    using Kind = CorvaneTransportError::Kind;
    // Silence and slow data end as timeouts; data without end, plain or compressed, ends as a
    // connection error because the byte limit stops it.
    const struct {
        B behaviour;
        bool probe;
        Kind kind;
    } cases[] = {
        {B::stall, false, Kind::timedOut},
        {B::trickle, false, Kind::timedOut},
        {B::endlessChunked, false, Kind::connection},
        {B::stall, true, Kind::timedOut},
        {B::trickle, true, Kind::timedOut},
        {B::endlessChunked, true, Kind::connection},
        {B::gzipBomb, false, Kind::connection},
        {B::deflateBomb, true, Kind::connection},
    };
    constexpr qint64 limit = 1 << 20;
    for (const auto& c : cases) {
        MisbehavingServer server(c.behaviour);
        // The chat transport: silence capped at 300 ms, the whole exchange at 500 ms; the
        // probe's: its 60-second timeout capped at 400 ms bounds the whole exchange. An endless
        // answer gets the full minute: the cap, not a clock, is to end it.
        const bool endless = c.behaviour != B::stall && c.behaviour != B::trickle;
        CorvaneTransportLimits limits =
            c.probe ? CorvaneTransportLimits::probes() : CorvaneTransportLimits{limit, endless ? 60000 : 500, false};
        // Both kinds of transport get the same limit of 1,048,576 bytes, replacing whatever limit
        // the probe settings bring, so one check on the bytes sent fits each row.
        limits.maxBytes = limit;
        CorvaneNetworkTransport transport(nullptr, limits);
        if (!endless) transport.setTimeoutCapForTesting(c.probe ? 400 : 300);
        CorvaneProviderRequest request = postTo(server.base().toString());
        request.timeoutSeconds = 60;
        if (c.probe) {
            request.method = "GET";
            request.body.clear();
        }
        // The send is started first and only then is the server told to hold the caller; the task
        // is waited for last, so the failure is collected after the server has begun its answer.
        QCoro::Task<Caught> sending = catching(transport.send(request, {}));
        server.holdCallerOnceSending();
        const auto failure = ts::test::run(std::move(sending)).as<CorvaneTransportError>();
        ASSERT_TRUE(failure) << int(c.behaviour) << c.probe;
        EXPECT_EQ(failure->kind(), c.kind) << int(c.behaviour) << c.probe << failure->description().toStdString();
        // For the compressed answers too, the count is of bytes sent by the server.
        EXPECT_TRUE(server.sentNoMoreThan(limit)) << server.bytesSent() << " bytes sent";
    }
}
