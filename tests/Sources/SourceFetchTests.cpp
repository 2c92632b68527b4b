// The default download against servers on 127.0.0.1 that stall, trickle or never end.
#include "Tessaly/Sources/SourceFetch.h"
#include "Tessaly/Sources/SourceResolver.h"
#include "tests/Support/MisbehavingServer.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using ts::test::MisbehavingServer;
using Behaviour = MisbehavingServer::Behaviour;

// Turns the outcome into plain text so that one comparison covers success and failure: a body that
// arrives gives "fetched N bytes", a ResolveError gives its message. Another kind of exception is
// not caught and reaches whoever awaits the task.
QCoro::Task<QString> failure(QUrl url, qint64 maxBytes, QList<QSslCertificate> trusted,
                             SourceFetchDeadlines deadlines) {
    try {
        QCoro::Task<QByteArray> fetching = sourceFetch(url, maxBytes, trusted, deadlines);
        const QByteArray body = co_await std::move(fetching);
        co_return QStringLiteral("fetched %1 bytes").arg(body.size());
    } catch (const SourceResolver::ResolveError& e) {
        co_return e.message();
    }
}

}  // namespace

// The deadlines are in milliseconds, first for silence and then for the whole transfer. Each
// timeout case makes one of them short and leaves the other at a minute, so the short one must end
// the fetch. The size cases leave both at a minute, so the limit of 1,048,576 bytes has to act
// first.
TEST(SourceFetch, StalledTricklingAndEndlessSourcesFailAtTheirLimits) {
    const struct {
        Behaviour behaviour;
        SourceFetchDeadlines deadlines;
        QString message;
    } cases[] = {
        {Behaviour::stall, {300, 60000}, sourceTimeoutMessage},
        {Behaviour::stall, {60000, 300}, sourceTimeoutMessage},
        {Behaviour::trickle, {60000, 400}, sourceTimeoutMessage},
        {Behaviour::endlessChunked, {60000, 60000}, sourceTooLargeMessage},
        {Behaviour::gzipBomb, {60000, 60000}, sourceTooLargeMessage},
    };
    constexpr qint64 limit = 1 << 20;
    for (const auto& c : cases) {
        MisbehavingServer server(c.behaviour, true);
        if (!server.listening()) TS_PEER_MISSING("openssl, for the test certificate");
        QCoro::Task<QString> fetching = failure(server.base().resolved(QUrl(QStringLiteral("/feed.xml"))), limit,
                                                server.certificates(), c.deadlines);
        server.holdCallerOnceSending();
        EXPECT_EQ(ts::test::run(std::move(fetching)), c.message) << int(c.behaviour);
        // One request per case also shows that a failed fetch is not tried again.
        EXPECT_EQ(server.requests(), 1);
        EXPECT_TRUE(server.sentNoMoreThan(limit)) << server.bytesSent() << " bytes sent";
    }
}
