/*
 * Drives a browser sign-in from the random verifier to a finished token, and renews tokens later.
 * The authorize method opens a loopback session, sends the browser to the provider, waits for the
 * callback and trades its code for a token through exchangeCode. That method and refresh both go
 * through postForm, which returns the body of any HTTP answer so that the parsing functions can
 * tell a refusal from a success. One session is held at a time, and starting another sign-in
 * cancels and replaces it. Failures travel as exceptions out of the awaited tasks.
 */
#include "Tessaly/Connections/OAuthAuthenticator.h"

#include "System/Foundation/BundleIdentifier.h"
#include "Tessaly/AI/KeychainManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#ifndef TESSALY_GOOGLE_CLIENT_ID
#define TESSALY_GOOGLE_CLIENT_ID ""
#endif
#ifndef TESSALY_MICROSOFT_CLIENT_ID
#define TESSALY_MICROSOFT_CLIENT_ID ""
#endif

namespace {

// Deletion waits for the event loop, because a session can be replaced while its own code is still
// on the call stack.
void deleteSessionSoon(ts::WebAuthSession* session) {
    if (session) session->deleteLater();
}

}  // namespace

std::optional<QString> OAuthConfig::buildClientID(MailProvider provider) {
    switch (provider) {
    case MailProvider::gmail: return clientIDFromValue(QString::fromUtf8(TESSALY_GOOGLE_CLIENT_ID));
    case MailProvider::outlook: return clientIDFromValue(QString::fromUtf8(TESSALY_MICROSOFT_CLIENT_ID));
    case MailProvider::imap: break;
    }
    return std::nullopt;
}

void saveOAuthToken(const OAuthToken& token, MailProvider provider, KeychainManager& keychain) {
    const std::optional<QByteArray> json = ts::json::encode(token);
    // If encoding fails nothing is written, so an earlier stored token stays in place.
    if (!json) return;
    keychain.save(QString::fromUtf8(*json), QStringLiteral("oauth_token_") + ts::rawValue(provider));
}

OAuthAuthenticator& OAuthAuthenticator::shared() {
    // Deliberately not destroyed at exit, when the Qt application its network objects depend on
    // may already be gone.
    static OAuthAuthenticator* authenticator = new OAuthAuthenticator;
    return *authenticator;
}

OAuthAuthenticator::OAuthAuthenticator(QNetworkAccessManager* network, ts::WebAuthSession::BrowserOpener opener)
    : m_network(network), m_opener(std::move(opener)), m_session(nullptr, deleteSessionSoon) {
    // A manager passed in isn't owned and must outlive this object. Only one created here is held
    // by m_ownNetwork.
    if (!m_network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
}

OAuthAuthenticator::~OAuthAuthenticator() = default;

void OAuthAuthenticator::cancel() {
    // The session object stays until the next sign-in replaces it, so session() can still return
    // it after a cancel.
    if (m_session) m_session->cancel();
}

QCoro::Task<OAuthToken> OAuthAuthenticator::authorize(OAuthConfig config) {
    // The verifier stays in this coroutine until the code exchange. The browser only sees its
    // hash, so an intercepted code can't be redeemed without it.
    const std::optional<QString> verifier = pkceVerifier();
    if (!verifier) throw ConnectionError::authFailed(QStringLiteral("no secure random numbers are available"));
    // A fresh value for each sign-in, which the callback must bring back unchanged.
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    // A new sign-in replaces the one before; a waiting one ends as cancelled.
    cancel();
    m_session.reset(new ts::WebAuthSession(m_opener));
    ts::WebAuthSession* session = m_session.get();
    // Listening comes before the redirect address is read, because the address contains the port.
    // It goes into this call's own copy of config, and the same text is sent again in the
    // exchange, where OAuth requires it to match the one in the authorization request.
    if (!session->listen()) throw ConnectionError::authFailed(QStringLiteral("The sign-in sheet couldn't open."));
    config.redirectURI = session->redirectURI();
    const QUrl url = authorizationURL(config, state, pkceChallenge(*verifier));
    if (!url.isValid()) throw ConnectionError::badResponse();

    const ts::WebAuthSession::Result result = co_await session->start(url);
    switch (result.status) {
    case ts::WebAuthSession::Result::Status::callback: break;
    case ts::WebAuthSession::Result::Status::cancelled: throw ConnectionError::authCancelled();
    case ts::WebAuthSession::Result::Status::couldNotOpen:
        throw ConnectionError::authFailed(QStringLiteral("The sign-in sheet couldn't open."));
    case ts::WebAuthSession::Result::Status::failed:
        throw ConnectionError::authFailed(result.message.isEmpty() ? QStringLiteral("unknown error") : result.message);
    }
    // The browser waits on its redirect for the page that says how the sign-in ended.
    const QPointer<ts::WebAuthSession> browser(session);
    using Page = ts::WebAuthSession::Page;
    try {
        const QString code = authorizationCode(result.callback, state);
        QCoro::Task<OAuthToken> exchanging = exchangeCode(code, *verifier, config);
        const OAuthToken token = co_await std::move(exchanging);
        // Sent only once the token has been read, so the page doesn't report success for a code
        // the service then refuses.
        if (browser) browser->answerBrowser(Page::signedIn);
        co_return token;
    } catch (const ConnectionError& e) {
        if (browser) {
            // Reached when the callback reports access_denied. A session cancelled while waiting
            // has already thrown above, before there was a redirect to answer.
            if (e.kind() == ConnectionError::Kind::authCancelled)
                browser->answerBrowser(Page::cancelled, e.detail());
            else
                browser->answerBrowser(Page::failed, e.detail().isEmpty() ? e.message() : e.detail());
        }
        throw;
    } catch (...) {
        // Covers errors of other types, such as the ts::UserFacingError that postForm throws for a
        // timeout or a failed connection.
        if (browser) browser->answerBrowser(Page::failed, ts::errorDescription(std::current_exception()));
        throw;
    }
}

QCoro::Task<OAuthToken> OAuthAuthenticator::exchangeCode(QString code, QString verifier, OAuthConfig config) {
    OAuthFields fields{{"client_id", config.clientID},
                       {"code", code},
                       {"code_verifier", verifier},
                       {"grant_type", "authorization_code"},
                       {"redirect_uri", config.redirectURI}};
    if (config.scopeOnTokenRequest) fields << qMakePair(QStringLiteral("scope"), config.scopes.join(u' '));
    const QUrl tokenURL = config.tokenURL;
    const QByteArray body = co_await postForm(std::move(fields), tokenURL);
    // There is no earlier refresh token to fall back on here, so the result has one only if the
    // answer does.
    co_return parseTokenResponse(body, std::nullopt, QDateTime::currentDateTimeUtc());
}

QCoro::Task<OAuthToken> OAuthAuthenticator::refresh(OAuthToken token, OAuthConfig config) {
    // With nothing to send, this fails as an unauthorized request would, without touching the
    // network.
    if (!token.refreshToken) throw ConnectionError::http(401);
    OAuthFields fields{
        {"client_id", config.clientID}, {"refresh_token", *token.refreshToken}, {"grant_type", "refresh_token"}};
    if (config.scopeOnTokenRequest) fields << qMakePair(QStringLiteral("scope"), config.scopes.join(u' '));
    const QUrl tokenURL = config.tokenURL;
    const QByteArray body = co_await postForm(std::move(fields), tokenURL);
    // Checked before parsing, which would turn the same answer into a general authFailed and hide
    // that the user has to sign in again.
    if (tokenErrorCode(body) == u"invalid_grant") throw ConnectionError::signInExpired();
    // The lifetime is counted from when the answer has arrived, not from when the request was
    // sent.
    co_return parseTokenResponse(body, token.refreshToken, QDateTime::currentDateTimeUtc());
}

QCoro::Task<QByteArray> OAuthAuthenticator::postForm(OAuthFields fields, QUrl url) {
    using ts::network::FetchResult;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The answer is taken as it arrives and no further than the cap.
    QCoro::Task<FetchResult> exchange =
        ts::network::fetch(request, m_tokenLimits, {}, m_network, QByteArrayLiteral("POST"), tokenFormBody(fields));
    const FetchResult answer = co_await std::move(exchange);
    // The limit is shown in whole megabytes and at least 1: 1,048,576 bytes reads as 1, and so
    // does a limit of 2048 bytes, which would otherwise round down to 0.
    if (answer.end == FetchResult::End::tooLarge)
        throw ConnectionError::authFailed(QStringLiteral("The sign-in service sent an answer larger than %1 MB.")
                                              .arg(std::max<qint64>(1, m_tokenLimits.maxBytes / (1024 * 1024))));
    if (answer.end == FetchResult::End::timedOut)
        throw ts::UserFacingError(QStringLiteral("The sign-in service took too long to answer."));
    // Any HTTP answer is read by the caller; only a failed transport is an error here.
    if (answer.status == 0) throw ts::UserFacingError(answer.errorText);
    // An HTTP 400 also ends up here, as token endpoints put their error code in the body of such
    // answers.
    co_return answer.body;
}
