// The loopback listener of the browser sign-in.
#include "System/WebAuthSession/WebAuthSession.h"
#include "tests/Support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WebAuthSession, WaitsOnLoopbackForTheRedirectOnly) {
    QNetworkAccessManager network;
    QList<int> statuses;
    const auto visit = [&](const QUrl& url) {
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&statuses, reply] {
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
        });
    };
    ts::WebAuthSession session([&](const QUrl& url) {
        // The browser first asks for something else, then follows the redirect.
        const QUrl base(url.toString().section(u'?', 0, 0).replace(QStringLiteral("/authorize"), QString()));
        visit(QUrl(base.toString() + QStringLiteral("/favicon.ico")));
        QTimer::singleShot(
            100, [&, base] { visit(QUrl(base.toString() + QStringLiteral("/oauth2redirect?code=a%20b&state=S"))); });
        return true;
    });
    ASSERT_TRUE(session.listen());
    const QUrl redirect(session.redirectURI());
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(redirect.path(), QStringLiteral("/oauth2redirect"));

    const ts::WebAuthSession::Result result =
        ts::test::run(session.start(QUrl(QStringLiteral("http://127.0.0.1:%1/authorize?x=1").arg(redirect.port()))));
    EXPECT_EQ(result.status, ts::WebAuthSession::Result::Status::callback);
    EXPECT_EQ(result.callback.query(QUrl::FullyDecoded), QStringLiteral("code=a b&state=S"));
    EXPECT_FALSE(session.isListening());
    EXPECT_TRUE(ts::test::waitUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (QList<int>{404, 200}));
}
