// The mail APIs' and the public social readers' GETs against servers on 127.0.0.1 that
// stall, trickle or never end.
#include "Tessaly/Connections/MailAPIClient.h"
#include "Tessaly/Connections/OAuthAuthenticator.h"
#include "Tessaly/Connections/SocialPublicFetch.h"
#include "tests/Support/MisbehavingServer.h"
#include "tests/Support/TestSupport.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace {

using ts::test::MisbehavingServer;
using Behaviour = MisbehavingServer::Behaviour;

// Reduces a fetch to one comparable string. A fetch that wrongly succeeds gives its size, which
// then shows up in the failed comparison. Only UserFacingError is turned into text; other
// exceptions pass through to the caller.
QCoro::Task<std::string> outcome(QCoro::Task<QByteArray> task) {
    try {
        const QByteArray body = co_await std::move(task);
        co_return std::to_string(body.size()) + " bytes";
    } catch (const ts::UserFacingError& e) {
        co_return e.message().toStdString();
    }
}

}  // namespace

TEST(ServiceFetch, StalledTricklingAndEndlessAnswersFailAtTheirLimits) {
    // Each row makes one limit tight and leaves the others far away. The stall meets the third
    // number, 300, and the trickle the second, 400, because bytes that keep arriving would hold
    // off a limit on silence. The endless answers and the bombs meet 1 << 20, which is 1048576
    // bytes.
    const struct {
        Behaviour behaviour;
        ts::network::FetchLimits limits;
        const char* failure;
    } cases[] = {
        {Behaviour::stall, {1 << 20, 60000, 300}, "The service took too long to answer."},
        {Behaviour::trickle, {1 << 20, 400, 60000}, "The service took too long to answer."},
        {Behaviour::endlessChunked, {1 << 20, 60000, 60000}, "The service's answer is too large."},
        {Behaviour::gzipBomb, {1 << 20, 60000, 60000}, "The service's answer is too large."},
        {Behaviour::deflateBomb, {1 << 20, 60000, 60000}, "The service's answer is too large."},
    };
    QNetworkAccessManager network;
    for (const auto& c : cases)
        for (const bool social : {false, true}) {
            // A new server for each fetch keeps its count of sent bytes from including an earlier
            // one.
            MisbehavingServer server(c.behaviour);
            const QUrl url = server.base().resolved(QUrl(QStringLiteral("/gmail/v1/users/me/profile")));
            QCoro::Task<QByteArray> get = social ? SocialPublicFetch::get(&network, url.toString(), c.limits)
                                                 : authorizedGET(&network, url, QStringLiteral("token"), c.limits);
            // QCoro tasks start running when they are called, so the request is already under way
            // before the server is asked to hold the caller.
            QCoro::Task<std::string> fetching = outcome(std::move(get));
            server.holdCallerOnceSending();
            EXPECT_EQ(ts::test::run(std::move(fetching)), c.failure) << int(c.behaviour) << social;
            // An error text alone is not enough: the client must also have stopped taking data, so
            // the server's own count is checked against the same limit.
            EXPECT_TRUE(server.sentNoMoreThan(c.limits.maxBytes)) << server.bytesSent() << " bytes sent";
        }
}

TEST(ServiceFetch, StalledTricklingAndEndlessTokenAnswersFailAtTheirLimits) {
    // Token answers have a single time limit, which has to catch both the stall and the trickle.
    // Exceeding the size is reported as a failed sign-in, while running out of time has a text of
    // its own.
    const struct {
        Behaviour behaviour;
        ts::network::FetchLimits limits;
        const char* failure;
    } cases[] = {
        {Behaviour::stall, {1 << 20, 300}, "The sign-in service took too long to answer."},
        {Behaviour::trickle, {1 << 20, 400}, "The sign-in service took too long to answer."},
        {Behaviour::endlessChunked,
         {1 << 20, 60000},
         "Sign-in failed: The sign-in service sent an answer larger than 1 MB."},
        {Behaviour::gzipBomb, {1 << 20, 60000}, "Sign-in failed: The sign-in service sent an answer larger than 1 MB."},
    };
    QNetworkAccessManager network;
    OAuthAuthenticator authenticator(&network);
    for (const auto& c : cases) {
        MisbehavingServer server(c.behaviour);
        // One authenticator serves all rows, so the limits must be set before each post. Otherwise
        // the endless answer would run under the 400 left by the trickle row and could end with
        // the wrong message.
        authenticator.setTokenAnswerLimitsForTesting(c.limits);
        QCoro::Task<QByteArray> posting = authenticator.postForm(
            {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}}, server.base().resolved(QUrl("/token")));
        QCoro::Task<std::string> fetching = outcome(std::move(posting));
        server.holdCallerOnceSending();
        EXPECT_EQ(ts::test::run(std::move(fetching)), c.failure) << int(c.behaviour);
        EXPECT_TRUE(server.sentNoMoreThan(c.limits.maxBytes)) << server.bytesSent() << " bytes sent";
    }
}
