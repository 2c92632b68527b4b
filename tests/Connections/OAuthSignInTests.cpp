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
#include <gtest/gtest.h>

class OAuthSignInTest : public testing::Test {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline imap_test::PythonPeer* s_server = nullptr;
    static inline int s_port = 0;

    static QString logPath() { return s_folder->filePath(QStringLiteral("requests.log")); }

    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        s_server = new imap_test::PythonPeer;
        if (s_server->start(TESSALY_TEST_DATA "/oauth_server.py", {logPath()})) s_port = s_server->port();
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        delete s_folder;
    }

    void SetUp() override {
        if (!s_port) TS_PEER_MISSING("python3-flask and python3-authlib for the sign-in server");
        QFile::remove(logPath());
    }

    // The requests the server logged since the test began.
    static QList<QJsonObject> requests() {
        QFile file(logPath());
        QList<QJsonObject> out;
        if (!file.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
        return out;
    }

    OAuthConfig config(MailProvider provider) const {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(s_port);
        OAuthEndpoints endpoints;
        endpoints.googleAuthorize = endpoints.microsoftAuthorize = QUrl(base + "/authorize");
        endpoints.googleToken = endpoints.microsoftToken = QUrl(base + "/token");
        return OAuthConfig::make(provider, QStringLiteral("client-1"), endpoints);
    }

    // A browser that asks the server and follows its redirect, after `rewrite` changes it.
    ts::WebAuthSession::BrowserOpener browser(std::function<QUrl(QUrl)> rewrite = {}) {
        return [this, rewrite](const QUrl& url) {
            opened = url;
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = network.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, rewrite] {
                reply->deleteLater();
                QUrl next = reply->header(QNetworkRequest::LocationHeader).toUrl();
                if (rewrite) next = rewrite(next);
                redirect = next;
                QNetworkReply* second = network.get(QNetworkRequest(next));
                QObject::connect(second, &QNetworkReply::finished, second, &QObject::deleteLater);
            });
            return true;
        };
    }

    struct Outcome {
        std::optional<OAuthToken> token;
        std::optional<ConnectionError> error;
    };
    Outcome signIn(OAuthAuthenticator& authenticator, OAuthConfig config) {
        const auto run = [](OAuthAuthenticator& a, OAuthConfig c) -> QCoro::Task<Outcome> {
            Outcome outcome;
            try {
                outcome.token = co_await a.authorize(std::move(c));
            } catch (const ConnectionError& e) {
                outcome.error = e;
            }
            co_return outcome;
        };
        return ts::test::run(run(authenticator, std::move(config)));
    }
    Outcome refresh(OAuthAuthenticator& authenticator, OAuthToken token, OAuthConfig config) {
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
    QUrl redirect;
};

TEST_F(OAuthSignInTest, SignInAndRefresh) {
    for (MailProvider provider : {MailProvider::gmail, MailProvider::outlook}) {
        SCOPED_TRACE(ts::rawValue(provider).toStdString());
        QFile::remove(logPath());
        OAuthAuthenticator authenticator(&network, browser());
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Outcome first = signIn(authenticator, config(provider));
        ASSERT_FALSE(first.error) << first.error->message().toStdString();
        ASSERT_TRUE(first.token->refreshToken);
        EXPECT_FALSE(first.token->accessToken.isEmpty());
        EXPECT_GE(first.token->expiresAt, before.addSecs(3000));

        // The redirect came to the loopback listener, which is closed now.
        EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(redirect.path(), QStringLiteral("/oauth2redirect"));
        EXPECT_EQ(QUrlQuery(opened).queryItemValue("redirect_uri", QUrl::FullyDecoded),
                  redirect.adjusted(QUrl::RemoveQuery).toString());
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        EXPECT_FALSE(probe.waitForConnected(500));

        const QList<QJsonObject> sent = requests();
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[1]["grant_type"].toString(), QStringLiteral("authorization_code"));
        EXPECT_EQ(sent[1]["content_type"].toString(), QStringLiteral("application/x-www-form-urlencoded"));
        EXPECT_EQ(sent[1]["scope"].toString(),
                  provider == MailProvider::outlook ? QStringLiteral("offline_access User.Read Mail.Read") : QString());

        // The server sends no new refresh token: the old one is kept.
        const Outcome renewed = refresh(authenticator, *first.token, config(provider));
        ASSERT_FALSE(renewed.error) << renewed.error->message().toStdString();
        EXPECT_NE(renewed.token->accessToken, first.token->accessToken);
        EXPECT_EQ(renewed.token->refreshToken, first.token->refreshToken);
        EXPECT_EQ(requests().last()["grant_type"].toString(), QStringLiteral("refresh_token"));
    }
}

TEST_F(OAuthSignInTest, RefreshFailures) {
    OAuthAuthenticator authenticator(&network, browser());
    const Outcome none = refresh(authenticator, OAuthToken{"A", std::nullopt, {}}, config(MailProvider::gmail));
    EXPECT_EQ(none.error, ConnectionError::http(401));
    EXPECT_TRUE(requests().isEmpty());

    const Outcome unknown = refresh(authenticator, OAuthToken{"A", "not-issued", {}}, config(MailProvider::gmail));
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->kind(), ConnectionError::Kind::authFailed);
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(OAuthSignInTest, CallbacksThatFail) {
    const auto withQuery = [](std::function<void(QUrlQuery&)> change) {
        return [change](QUrl url) {
            QUrlQuery query(url);
            change(query);
            url.setQuery(query);
            return url;
        };
    };
    const QList<std::pair<std::function<QUrl(QUrl)>, QString>> cases{
        {withQuery([](QUrlQuery& q) { q.addQueryItem("error", "access_denied"); }), "Sign-in failed: access_denied"},
        {withQuery([](QUrlQuery& q) {
             q.removeAllQueryItems("state");
             q.addQueryItem("state", "forged");
         }),
         "Sign-in failed: invalid response"},
        {withQuery([](QUrlQuery& q) { q.removeAllQueryItems("state"); }), "Sign-in failed: invalid response"},
        {withQuery([](QUrlQuery& q) { q.removeAllQueryItems("code"); }), "Sign-in failed: invalid response"},
    };
    for (const auto& [rewrite, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        OAuthAuthenticator authenticator(&network, browser(rewrite));
        const Outcome outcome = signIn(authenticator, config(MailProvider::gmail));
        ASSERT_TRUE(outcome.error) << redirect.toString().toStdString();
        EXPECT_EQ(outcome.error->message(), text);
    }
}

TEST_F(OAuthSignInTest, CancelAndNoBrowser) {
    OAuthAuthenticator waiting(&network, [](const QUrl&) { return true; });
    QTimer::singleShot(100, [&] {
        ASSERT_TRUE(waiting.session());
        EXPECT_TRUE(waiting.session()->isListening());
        waiting.cancel();
    });
    const Outcome cancelled = signIn(waiting, config(MailProvider::outlook));
    EXPECT_EQ(cancelled.error, ConnectionError::authCancelled());
    EXPECT_FALSE(waiting.session()->isListening());

    OAuthAuthenticator noBrowser(&network, [](const QUrl&) { return false; });
    const Outcome refused = signIn(noBrowser, config(MailProvider::gmail));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->message(), QStringLiteral("Sign-in failed: The sign-in sheet couldn't open."));
    EXPECT_FALSE(noBrowser.session()->isListening());
    EXPECT_TRUE(requests().isEmpty());
}
