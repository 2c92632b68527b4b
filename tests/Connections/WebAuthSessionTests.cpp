// The loopback listener of the browser sign-in.
#include "System/WebAuthSession/WebAuthSession.h"
#include "tests/Support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

// The callback handed to the session plays the browser: it requests a stray path first, then the
// redirect. The stray path gets 404 and leaves the wait running. The redirect ends the wait, but
// its own reply stays open until answerBrowser is called.
TEST(WebAuthSession, WaitsOnLoopbackForTheRedirectOnly) {
    QNetworkAccessManager network;
    QList<int> statuses;
    // Codes are appended as replies finish, not as they are sent, so the list shows the order of
    // the answers. deleteLater is used because the reply is still emitting finished when the
    // lambda runs.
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
        // The timer fires after this callback has returned, so base, a local of it, must be
        // captured by value. visit outlives the wait and can be taken by reference.
        QTimer::singleShot(
            100, [&, base] { visit(QUrl(base.toString() + QStringLiteral("/oauth2redirect?code=a%20b&state=S"))); });
        return true;
    });
    // Listening comes first because the URL given to start is built from the port in redirectURI.
    ASSERT_TRUE(session.listen());
    const QUrl redirect(session.redirectURI());
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(redirect.path(), QStringLiteral("/oauth2redirect"));

    const ts::WebAuthSession::Result result =
        ts::test::run(session.start(QUrl(QStringLiteral("http://127.0.0.1:%1/authorize?x=1").arg(redirect.port()))));
    EXPECT_EQ(result.status, ts::WebAuthSession::Result::Status::callback);
    EXPECT_EQ(result.callback.query(QUrl::FullyDecoded), QStringLiteral("code=a b&state=S"));
    // The listener is already closed here while the redirect's connection is still waiting for its
    // page, so closing must not drop that connection.
    EXPECT_FALSE(session.isListening());
    // The redirect waits for the outcome's page.
    EXPECT_TRUE(ts::test::waitUntil([&] { return statuses.size() == 1; }));
    session.answerBrowser(ts::WebAuthSession::Page::signedIn);
    EXPECT_TRUE(ts::test::waitUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (QList<int>{404, 200}));
}

// Requests without the sign-in's state are answered with an error page and do not end
// the wait; the one with it does.
TEST(WebAuthSession, OnlyTheRedirectWithTheStateEndsTheWait) {
    QNetworkAccessManager network;
    QList<std::pair<int, QString>> answers;
    const auto visit = [&](const QUrl& url) {
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&answers, reply] {
            answers.append({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            QString::fromUtf8(reply->readAll())});
            reply->deleteLater();
        });
    };
    ts::WebAuthSession session([](const QUrl&) { return true; });
    ASSERT_TRUE(session.listen());
    const QString redirect = session.redirectURI();
    // The task is kept instead of being run to its end, so the loop below can send requests while
    // the wait is pending. The state to match is the one in this URL, "S 1" once decoded.
    QCoro::Task<ts::WebAuthSession::Result> waiting =
        session.start(QUrl(redirect + QStringLiteral("?response_type=code&state=S%201")));
    // In turn: no state, a different state, an empty one, an error without a state, and one that
    // differs only in case.
    for (const char* query : {"code=x", "code=x&state=S2", "state=&code=x", "error=access_denied", "state=s%201"}) {
        SCOPED_TRACE(query);
        // Each query waits for its own answer before the next is sent, so answers.last() belongs
        // to the query being checked.
        const qsizetype before = answers.size();
        visit(QUrl(redirect + u'?' + QLatin1String(query)));
        ASSERT_TRUE(ts::test::waitUntil([&] { return answers.size() == before + 1; }));
        EXPECT_EQ(answers.last().first, 400);
        EXPECT_TRUE(session.isListening());
    }
    // The state appears twice: the first value matches and is the one that counts, and the later
    // "other" stays in the callback's query.
    visit(QUrl(redirect + QStringLiteral("?state=S%201&code=real&state=other")));
    const ts::WebAuthSession::Result result = ts::test::run(std::move(waiting));
    EXPECT_EQ(result.status, ts::WebAuthSession::Result::Status::callback);
    EXPECT_EQ(result.callback.query(QUrl::FullyDecoded), QStringLiteral("state=S 1&code=real&state=other"));
    session.answerBrowser(ts::WebAuthSession::Page::cancelled, QStringLiteral("You <said> no"));
    // Five refusals from the loop plus the held redirect make six.
    ASSERT_TRUE(ts::test::waitUntil([&] { return answers.size() == 6; }));
    EXPECT_EQ(answers.last().first, 200);
    // The message is escaped before it goes into the page, so "<said>" shows up as text and not as
    // a tag.
    EXPECT_TRUE(answers.last().second.contains(QStringLiteral("<h1>Sign-in cancelled</h1><p>You &lt;said&gt; no</p>")))
        << answers.last().second.toStdString();
}

// The opener reports success but nothing visits the listener, so only the time limit can end the
// wait. The limit is set before start, and running out also closes the listener.
TEST(WebAuthSession, EndsAtItsTimeLimit) {
    ts::WebAuthSession session([](const QUrl&) { return true; });
    session.setTimeLimit(50);
    ASSERT_TRUE(session.listen());
    const ts::WebAuthSession::Result result = ts::test::run(session.start(QUrl(session.redirectURI() + "?state=S")));
    EXPECT_EQ(result.status, ts::WebAuthSession::Result::Status::failed);
    EXPECT_EQ(result.message, QStringLiteral("The browser sign-in timed out."));
    EXPECT_FALSE(session.isListening());
}
