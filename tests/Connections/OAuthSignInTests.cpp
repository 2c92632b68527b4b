// The browser sign-in against an Authlib authorization server on 127.0.0.1; the test's
// "browser" follows the server's redirect to the app's loopback listener.
#include "Tessaly/Connections/OAuthAuthenticator.h"
#include "tests/Connections/Printers.h"
#include "tests/Connections/PythonPeer.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>

class OAuthSignInTest : public testing::Test {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline imap_test::PythonPeer* s_server = nullptr;
    // Stays 0 when the server did not start; SetUp checks this before each test.
    static inline int s_port = 0;

    static QString logPath() { return s_folder->filePath(QStringLiteral("requests.log")); }

    static void SetUpTestSuite() {
        // Comes before the server, whose log path lies in this folder.
        s_folder = new QTemporaryDir;
        s_server = new imap_test::PythonPeer;
        if (s_server->start(TESSALY_TEST_DATA "/oauth_server.py", {logPath()})) s_port = s_server->port();
    }
    static void TearDownTestSuite() {
        // The server goes first, since its log is inside the folder deleted next.
        delete s_server;
        s_server = nullptr;
        delete s_folder;
    }

    void SetUp() override {
        if (!s_port) TS_PEER_MISSING("python3-flask and python3-authlib for the sign-in server");
        // Drops what earlier tests logged, so a test's request counts start from zero.
        QFile::remove(logPath());
    }

    // The requests the server logged since the test began.
    static QList<QJsonObject> requests() {
        QFile file(logPath());
        QList<QJsonObject> out;
        // No file means that nothing was logged. Tests that expect no request rely on the empty
        // list.
        if (!file.open(QIODevice::ReadOnly)) return out;
        // The log holds one JSON object per line; the line break at its end leaves an empty piece
        // to skip.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
        return out;
    }

    OAuthConfig config(MailProvider provider) const {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(s_port);
        OAuthEndpoints endpoints;
        // Both providers point to the same local server, so any difference between their requests
        // comes from OAuthConfig::make.
        endpoints.googleAuthorize = endpoints.microsoftAuthorize = QUrl(base + "/authorize");
        endpoints.googleToken = endpoints.microsoftToken = QUrl(base + "/token");
        return OAuthConfig::make(provider, QStringLiteral("client-1"), endpoints);
    }

    // A browser that asks the server (at `path` in place of "/authorize") and follows its
    // redirect, after `rewrite` changes it; the page it then shows lands in `page`.
    ts::WebAuthSession::BrowserOpener browser(std::function<QUrl(QUrl)> rewrite = {},
                                              const QString& path = QStringLiteral("/authorize")) {
        return [this, rewrite, path](const QUrl& url) {
            // Kept as the authenticator built it, before the path is replaced.
            opened = url;
            QUrl asked = url;
            // Only the path changes. The query stays, so "/deny" receives the same state and
            // redirect address as "/authorize" would.
            asked.setPath(path);
            QNetworkRequest request(asked);
            // With automatic redirects the network manager would go to the listener by itself, and
            // `rewrite` would have no chance to change the address.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = network.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, rewrite] {
                // The reply is still emitting its signal here, so it is deleted later from the
                // event loop.
                reply->deleteLater();
                QUrl next = reply->header(QNetworkRequest::LocationHeader).toUrl();
                if (rewrite) next = rewrite(next);
                redirect = next;
                visit(next, page);
            });
            // Reports that the browser opened, before any answer has come. The sign-in then waits
            // for the redirect.
            return true;
        };
    }
    // `done` tells a page that has arrived from one still awaited; a status of 0 alone could mean
    // either.
    struct Page {
        int status = 0;
        QString text;
        bool done = false;
    };
    void visit(const QUrl& url, Page& into) {
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        // `into` is held by reference until the reply finishes, so the caller's Page must stay
        // alive and in place until then.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &into] {
            reply->deleteLater();
            // A request without an HTTP answer gives status 0 but still sets `done`, so waiting
            // tests go on to their checks.
            into = {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    QString::fromUtf8(reply->readAll()), true};
        });
    }
    // The page the browser shows once the sign-in has ended.
    Page shownPage() {
        // The page is a separate reply and may arrive after the sign-in has returned. A timeout
        // counts as a failure, and the page is returned as it stands.
        EXPECT_TRUE(ts::test::waitUntil([&] { return page.done; }, 20000));
        return page;
    }

    // One of the two is set: the token on success, the error on a ConnectionError. Tests check
    // `error` before they read `token`.
    struct Outcome {
        std::optional<OAuthToken> token;
        std::optional<ConnectionError> error;
    };
    Outcome signIn(OAuthAuthenticator& authenticator, OAuthConfig config) {
        // The lambda captures nothing: the config moves into the coroutine's own frame, and the
        // authenticator stays a reference that has to outlive the run.
        const auto run = [](OAuthAuthenticator& a, OAuthConfig c) -> QCoro::Task<Outcome> {
            Outcome outcome;
            try {
                outcome.token = co_await a.authorize(std::move(c));
            } catch (const ConnectionError& e) {
                // Only ConnectionError becomes an outcome; another exception leaves the coroutine.
                outcome.error = e;
            }
            co_return outcome;
        };
        return ts::test::run(run(authenticator, std::move(config)));
    }
    Outcome refresh(OAuthAuthenticator& authenticator, OAuthToken token, OAuthConfig config) {
        // Built like signIn, with the token also moved into the coroutine, so the caller's copy
        // can still be compared with the renewed one.
        const auto run = [](OAuthAuthenticator& a, OAuthToken t, OAuthConfig c) -> QCoro::Task<Outcome> {
            Outcome outcome;
            try {
                outcome.token = co_await a.refresh(std::move(t), std::move(c));
            } catch (const ConnectionError& e) {
                outcome.error = e;
            }
            co_return outcome;
        };
        return ts::test::run(run(authenticator, std::move(token), std::move(config)));
    }

    QNetworkAccessManager network;
    QUrl opened;
    // The address visited last, after any rewrite; its port is that of the authenticator's
    // listener.
    QUrl redirect;
    Page page;
};

TEST_F(OAuthSignInTest, SignInAndRefresh) {
    for (MailProvider provider : {MailProvider::gmail, MailProvider::outlook}) {
        SCOPED_TRACE(ts::rawValue(provider).toStdString());
        // The second provider needs an empty log and a fresh page; otherwise the first one's
        // requests would be counted and its page accepted.
        QFile::remove(logPath());
        page = {};
        OAuthAuthenticator authenticator(&network, browser());
        // Taken before the sign-in, so the expiry check below can't fail because the exchange took
        // time.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Outcome first = signIn(authenticator, config(provider));
        // The text after << is evaluated only when the check fails, which is when `error` has a
        // value.
        ASSERT_FALSE(first.error) << first.error->message().toStdString();
        ASSERT_TRUE(first.token->refreshToken);
        EXPECT_FALSE(first.token->accessToken.isEmpty());
        EXPECT_GE(first.token->expiresAt, before.addSecs(3000));
        const Page shown = shownPage();
        EXPECT_EQ(shown.status, 200);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("You're signed in"))) << shown.text.toStdString();

        // The redirect came to the loopback listener, which is closed now.
        EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(redirect.path(), QStringLiteral("/oauth2redirect"));
        // The address announced to the server must be the one it redirected to. The redirect's
        // query is removed because the server added it.
        EXPECT_EQ(QUrlQuery(opened).queryItemValue("redirect_uri", QUrl::FullyDecoded),
                  redirect.adjusted(QUrl::RemoveQuery).toString());
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        // Connecting to the same port must fail, which shows that the listener doesn't outlast the
        // sign-in.
        EXPECT_FALSE(probe.waitForConnected(500));

        const QList<QJsonObject> sent = requests();
        // The authorize request comes first and the code exchange second, so index 1 below is the
        // token request.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[1]["grant_type"].toString(), QStringLiteral("authorization_code"));
        EXPECT_EQ(sent[1]["content_type"].toString(), QStringLiteral("application/x-www-form-urlencoded"));
        // Scopes go with the code exchange for Outlook only. A key missing from the log reads as
        // an empty string, which equals QString().
        EXPECT_EQ(sent[1]["scope"].toString(),
                  provider == MailProvider::outlook ? QStringLiteral("offline_access User.Read Mail.Read") : QString());

        // The server sends no new refresh token: the old one is kept.
        const Outcome renewed = refresh(authenticator, *first.token, config(provider));
        ASSERT_FALSE(renewed.error) << renewed.error->message().toStdString();
        // A new access token shows that the server was really asked, while the refresh token must
        // come through unchanged.
        EXPECT_NE(renewed.token->accessToken, first.token->accessToken);
        EXPECT_EQ(renewed.token->refreshToken, first.token->refreshToken);
        EXPECT_EQ(requests().last()["grant_type"].toString(), QStringLiteral("refresh_token"));
    }
}

TEST_F(OAuthSignInTest, RefreshFailures) {
    OAuthAuthenticator authenticator(&network, browser());
    // Without a refresh token there is nothing to send: the 401 is made locally, and the log stays
    // empty.
    const Outcome none = refresh(authenticator, OAuthToken{"A", std::nullopt, {}}, config(MailProvider::gmail));
    EXPECT_EQ(none.error, ConnectionError::http(401));
    EXPECT_TRUE(requests().isEmpty());

    // The server answers {"error":"invalid_grant"}: the stored sign-in is over.
    const Outcome unknown = refresh(authenticator, OAuthToken{"A", "not-issued", {}}, config(MailProvider::gmail));
    EXPECT_EQ(unknown.error, ConnectionError::signInExpired());
    // The first call sent nothing and this one was sent once, so a refused refresh isn't tried
    // again.
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(OAuthSignInTest, ARevokedRefreshTokenAsksForANewSignIn) {
    OAuthAuthenticator authenticator(&network, browser());
    const Outcome first = signIn(authenticator, config(MailProvider::outlook));
    ASSERT_FALSE(first.error) << first.error->message().toStdString();
    // The token has to work once before it is revoked, so that the failure below can be put down
    // to the revocation.
    ASSERT_FALSE(refresh(authenticator, *first.token, config(MailProvider::outlook)).error);

    QNetworkRequest revoke(QUrl(QStringLiteral("http://127.0.0.1:%1/revoke").arg(s_port)));
    revoke.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* revoked = network.post(revoke, tokenFormBody({{"token", *first.token->refreshToken}}));
    // The revocation must be complete before the next refresh, or that refresh could reach the
    // server first and succeed.
    ASSERT_TRUE(ts::test::waitUntil([&] { return revoked->isFinished(); }));
    EXPECT_EQ(revoked->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    revoked->deleteLater();

    const Outcome after = refresh(authenticator, *first.token, config(MailProvider::outlook));
    EXPECT_EQ(after.error, ConnectionError::signInExpired());
    EXPECT_EQ(after.error->message(), QStringLiteral("The sign-in expired or was revoked. Sign in again."));
}

// A well-formed token of 64 MB: the read stops at the cap and the sign-in says why.
TEST_F(OAuthSignInTest, AnOversizedTokenAnswerIsCutOff) {
    OAuthAuthenticator authenticator(&network, browser());
    OAuthConfig flooding = config(MailProvider::gmail);
    // Only the token address moves to the flooding route. A refresh goes straight there, so no
    // browser takes part.
    flooding.tokenURL.setPath(QStringLiteral("/token-flood"));
    const Outcome outcome = refresh(authenticator, OAuthToken{"A", "R", {}}, flooding);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->message(),
              QStringLiteral("Sign-in failed: The sign-in service sent an answer larger than 1 MB."));
}

TEST_F(OAuthSignInTest, CallbacksThatFail) {
    // Turns a change of the query into a `rewrite` for the browser. The state stays in the URL, so
    // the listener still takes the callback as its own and ends the sign-in.
    const auto withQuery = [](std::function<void(QUrlQuery&)> change) {
        return [change](QUrl url) {
            QUrlQuery query(url);
            change(query);
            url.setQuery(query);
            return url;
        };
    };
    // `text` is the error the caller gets; `pageHeading` and `pageDetail` are what the browser's
    // page must show for the same failure.
    struct Case {
        std::function<QUrl(QUrl)> rewrite;
        QString path;
        QString text;
        QString pageHeading;
        QString pageDetail;
    };
    // An error ends the sign-in even when a code is also present. Its description is preferred to
    // its bare name, so "invalid_scope" doesn't appear. The page escapes that text as HTML, while
    // the error message keeps "<needs>" as it came.
    const QList<Case> cases{
        // Authlib's refusal carries its error_description.
        {{},
         "/deny",
         "Sign-in was cancelled: The resource owner or authorization server denied the request",
         "Sign-in cancelled",
         "The resource owner or authorization server denied the request"},
        {withQuery([](QUrlQuery& q) { q.addQueryItem("error", "access_denied"); }), "/authorize",
         "Sign-in was cancelled.", "Sign-in cancelled", ""},
        {withQuery([](QUrlQuery& q) {
             q.addQueryItem("error", "invalid_scope");
             q.addQueryItem("error_description", "Mail.Read <needs> consent");
         }),
         "/authorize", "Sign-in failed: Mail.Read <needs> consent", "Sign-in failed",
         "Mail.Read &lt;needs&gt; consent"},
        {withQuery([](QUrlQuery& q) { q.addQueryItem("error", "server_error"); }), "/authorize",
         "Sign-in failed: server_error", "Sign-in failed", "server_error"},
        {withQuery([](QUrlQuery& q) { q.removeAllQueryItems("code"); }), "/authorize",
         "Sign-in failed: invalid response", "Sign-in failed", "invalid response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        page = {};
        OAuthAuthenticator authenticator(&network, browser(c.rewrite, c.path));
        const Outcome outcome = signIn(authenticator, config(MailProvider::gmail));
        ASSERT_TRUE(outcome.error) << redirect.toString().toStdString();
        EXPECT_EQ(outcome.error->message(), c.text);
        // The two must agree: a page headed "Sign-in cancelled" goes with the authCancelled kind,
        // and "Sign-in failed" with another kind.
        EXPECT_EQ(outcome.error->kind() == ConnectionError::Kind::authCancelled, c.pageHeading == "Sign-in cancelled");
        const Page shown = shownPage();
        EXPECT_TRUE(shown.text.contains("<h1>" + c.pageHeading + "</h1>")) << shown.text.toStdString();
        // An empty `pageDetail` is contained in any text, so for that case only the heading is
        // checked.
        EXPECT_TRUE(shown.text.contains(c.pageDetail)) << shown.text.toStdString();
        EXPECT_FALSE(shown.text.contains("signed in"));
    }
}

// Another program asks the redirect address first, with a forged state or none: it gets
// an error page, and the sign-in goes on to the browser's real redirect.
TEST_F(OAuthSignInTest, OnlyTheRedirectWithTheRequestsStateEndsTheSignIn) {
    // All three pages exist before the first visit. visit() keeps references to them, and a list
    // that grew later could move them.
    QList<Page> foreign{{}, {}, {}};
    const auto forge = [&](QUrl real) {
        QUrl forged = real;
        // A code with a wrong state, a code with no state, and an error with no state. The last
        // must not be able to cancel the sign-in.
        const QStringList queries{"code=evil&state=forged", "code=evil", "error=access_denied"};
        for (qsizetype i = 0; i < queries.size(); ++i) {
            forged.setQuery(queries[i]);
            visit(forged, foreign[i]);
        }
        // Waits inside the browser's own step, so all the forged requests are answered before the
        // real redirect is visited.
        EXPECT_TRUE(ts::test::waitUntil(
            [&] { return std::all_of(foreign.begin(), foreign.end(), [](const Page& p) { return p.done; }); }));
        return real;
    };
    OAuthAuthenticator authenticator(&network, browser(forge));
    const Outcome outcome = signIn(authenticator, config(MailProvider::gmail));
    ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString();
    EXPECT_TRUE(outcome.token->refreshToken);
    for (const Page& p : foreign) {
        EXPECT_EQ(p.status, 400);
        EXPECT_FALSE(p.text.contains("signed in"));
    }
    EXPECT_TRUE(shownPage().text.contains(QStringLiteral("You're signed in")));
}

TEST_F(OAuthSignInTest, CancelAndNoBrowser) {
    // This browser claims to have opened but visits nothing, so the sign-in would keep waiting
    // until it is cancelled.
    OAuthAuthenticator waiting(&network, [](const QUrl&) { return true; });
    // Fires while signIn below is waiting. By then the session must exist and be listening, so the
    // cancel meets a sign-in in progress.
    QTimer::singleShot(100, [&] {
        ASSERT_TRUE(waiting.session());
        EXPECT_TRUE(waiting.session()->isListening());
        waiting.cancel();
    });
    const Outcome cancelled = signIn(waiting, config(MailProvider::outlook));
    EXPECT_EQ(cancelled.error, ConnectionError::authCancelled());
    // The session can still be asked after the sign-in has ended, and it must have stopped
    // listening.
    EXPECT_FALSE(waiting.session()->isListening());

    // A browser that can't be opened ends the sign-in with an error of its own, not as a
    // cancellation.
    OAuthAuthenticator noBrowser(&network, [](const QUrl&) { return false; });
    const Outcome refused = signIn(noBrowser, config(MailProvider::gmail));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->message(), QStringLiteral("Sign-in failed: The sign-in sheet couldn't open."));
    EXPECT_FALSE(noBrowser.session()->isListening());
    // Covers both sign-ins of this test: neither reached the server.
    EXPECT_TRUE(requests().isEmpty());
}
