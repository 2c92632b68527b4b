// The job feeds' download against servers on 127.0.0.1 that stall, trickle or never end.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Career/CareerJobsService.h"
#include "tests/Career/CareerFixture.h"
#include "tests/Support/MisbehavingServer.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using ts::test::MisbehavingServer;
using Behaviour = MisbehavingServer::Behaviour;

// Turns a download into one text to compare: the body's size, or the exception's message. The URL
// is taken by value because the coroutine may resume after the caller's temporary is gone.
QCoro::Task<QString> outcome(JobAlertService* alerts, QUrl url) {
    try {
        QCoro::Task<QByteArray> fetching = alerts->fetchFeedData(url);
        const QByteArray body = co_await std::move(fetching);
        co_return QStringLiteral("%1 bytes").arg(body.size());
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
}

}  // namespace

TEST(JobFeedFetch, StalledTricklingAndEndlessFeedsFailAtTheirLimits) {
    career_test::Protection p;
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/jobs.json"))};
    JobAlertService alerts(QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/job-searches.json")),
                           p.protection, preferences);
    // Each case has one limit within reach. The silent server meets the third value, 300, the
    // trickling one the second, 400, and the other two the first, 1 << 20 or 1048576 bytes.
    const struct {
        Behaviour behaviour;
        ts::network::FetchLimits limits;
        const char* failure;
    } cases[] = {
        {Behaviour::stall, {1 << 20, 60000, 300}, "the feed took too long"},
        {Behaviour::trickle, {1 << 20, 400, 60000}, "the feed took too long"},
        {Behaviour::endlessChunked, {1 << 20, 60000, 60000}, "the feed is too large"},
        {Behaviour::gzipBomb, {1 << 20, 60000, 60000}, "the feed is too large"},
    };
    for (const auto& c : cases) {
        MisbehavingServer server(c.behaviour, true);
        if (!server.listening()) TS_PEER_MISSING("openssl, for the test certificate");
        // The certificates belong to this server, so they are set again for each one, before its
        // request starts.
        alerts.setTrustedCertificates(server.certificates());
        alerts.setFeedLimitsForTesting(c.limits);
        // The coroutine starts when it is called, so the request is under way before the next
        // line.
        QCoro::Task<QString> fetching =
            outcome(&alerts, server.base().resolved(QUrl(QStringLiteral("/api/job-board-api"))));
        server.holdCallerOnceSending();
        EXPECT_EQ(ts::test::run(std::move(fetching)).toStdString(), c.failure) << int(c.behaviour);
        // Shows that the download was broken off, not read to the end and judged afterwards.
        EXPECT_TRUE(server.sentNoMoreThan(c.limits.maxBytes)) << server.bytesSent() << " bytes sent";
    }
}
