#include "Tessaly/Connections/OAuthAuthenticator.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Foundation/Text.h"
#include "Tessaly/AI/KeychainManager.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QUuid>
#include <cmath>
#include <openssl/rand.h>

#ifndef TESSALY_GOOGLE_CLIENT_ID
#define TESSALY_GOOGLE_CLIENT_ID ""
#endif
#ifndef TESSALY_MICROSOFT_CLIENT_ID
#define TESSALY_MICROSOFT_CLIENT_ID ""
#endif

namespace {

constexpr int kTokenTimeoutMs = 60000;
constexpr double kDefaultLifetime = 3600;

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void deleteSessionSoon(ts::WebAuthSession* session) {
    if (session) session->deleteLater();
}

}  // namespace

OAuthConfig OAuthConfig::make(MailProvider provider, QString clientID, const OAuthEndpoints& endpoints) {
    OAuthConfig config;
    config.clientID = std::move(clientID);
    if (provider == MailProvider::outlook) {
        config.authorizeURL = endpoints.microsoftAuthorize;
        config.tokenURL = endpoints.microsoftToken;
        config.scopes = {"offline_access", "User.Read", "Mail.Read"};
        config.scopeOnTokenRequest = true;
    } else {
        config.authorizeURL = endpoints.googleAuthorize;
        config.tokenURL = endpoints.googleToken;
        config.scopes = {"openid", "email", endpoints.gmailScope};
        config.extraParams = {{"access_type", "offline"}, {"prompt", "consent"}};
    }
    return config;
}

std::optional<QString> OAuthConfig::clientIDFromValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("$("))) return std::nullopt;
    return trimmed;
}

std::optional<QString> OAuthConfig::buildClientID(MailProvider provider) {
    switch (provider) {
    case MailProvider::gmail: return clientIDFromValue(QString::fromUtf8(TESSALY_GOOGLE_CLIENT_ID));
    case MailProvider::outlook: return clientIDFromValue(QString::fromUtf8(TESSALY_MICROSOFT_CLIENT_ID));
    case MailProvider::imap: break;
    }
    return std::nullopt;
}

std::optional<QString> pkceVerifier() {
    QByteArray bytes(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1) return std::nullopt;
    return base64Url(bytes);
}

QString pkceChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QByteArray tokenFormBody(const OAuthFields& fields) {
    QByteArrayList pairs;
    for (const auto& [name, value] : fields) pairs << name.toUtf8() + '=' + QUrl::toPercentEncoding(value, "!$'()*,;@");
    return pairs.join('&');
}

QUrl authorizationURL(const OAuthConfig& config, const QString& state, const QString& challenge) {
    OAuthFields items{{"client_id", config.clientID},
                      {"redirect_uri", config.redirectURI},
                      {"response_type", "code"},
                      {"scope", config.scopes.join(u' ')},
                      {"state", state},
                      {"code_challenge", challenge},
                      {"code_challenge_method", "S256"}};
    for (auto it = config.extraParams.cbegin(); it != config.extraParams.cend(); ++it)
        items << qMakePair(it.key(), *it);
    QByteArrayList query;
    for (const auto& [name, value] : items)
        query << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    QUrl url = config.authorizeURL;
    url.setQuery(QString::fromLatin1(query.join('&')), QUrl::StrictMode);
    return url;
}

QString authorizationCode(const QUrl& callback, const QString& state) {
    const QUrlQuery query(callback);
    const auto first = [&](const QString& name) -> std::optional<QString> {
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            if (key == name) return value;
        return std::nullopt;
    };
    if (const std::optional<QString> error = first(QStringLiteral("error")); error && !error->isEmpty())
        throw ConnectionError::authFailed(*error);
    const std::optional<QString> returned = first(QStringLiteral("state"));
    if (!returned || returned->isEmpty() || *returned != state)
        throw ConnectionError::authFailed(QStringLiteral("invalid response"));
    const std::optional<QString> code = first(QStringLiteral("code"));
    if (!code || code->isEmpty()) throw ConnectionError::authFailed(QStringLiteral("invalid response"));
    return *code;
}

OAuthToken parseTokenResponse(const QByteArray& body, const std::optional<QString>& refreshToken,
                              const QDateTime& now) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) throw ConnectionError::badResponse();
    const QJsonObject object = document.object();
    if (object.value("error_description").isString())
        throw ConnectionError::authFailed(object.value("error_description").toString());
    if (object.value("error").isString()) throw ConnectionError::authFailed(object.value("error").toString());
    if (!object.value("access_token").isString()) throw ConnectionError::badResponse();

    double lifetime = kDefaultLifetime;
    const QJsonValue expires = object.value("expires_in");
    if (expires.isDouble() && std::isfinite(expires.toDouble()))
        lifetime = expires.toDouble();
    else if (expires.isString())
        lifetime = ts::parseDouble(expires.toString()).value_or(kDefaultLifetime);

    OAuthToken token;
    token.accessToken = object.value("access_token").toString();
    token.refreshToken = object.value("refresh_token").isString()
                             ? std::optional<QString>(object.value("refresh_token").toString())
                             : refreshToken;
    token.expiresAt = now.addMSecs(qint64(std::llround(lifetime * 1000)));
    return token;
}

void saveOAuthToken(const OAuthToken& token, MailProvider provider, KeychainManager& keychain) {
    const std::optional<QByteArray> json = ts::json::encode(token);
    if (!json) return;
    keychain.save(QString::fromUtf8(*json), QStringLiteral("oauth_token_") + ts::rawValue(provider));
}

OAuthAuthenticator& OAuthAuthenticator::shared() {
    static OAuthAuthenticator* authenticator = new OAuthAuthenticator;
    return *authenticator;
}

OAuthAuthenticator::OAuthAuthenticator(QNetworkAccessManager* network, ts::WebAuthSession::BrowserOpener opener)
    : m_network(network), m_opener(std::move(opener)), m_session(nullptr, deleteSessionSoon) {
    if (!m_network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
}

OAuthAuthenticator::~OAuthAuthenticator() = default;

void OAuthAuthenticator::cancel() {
    if (m_session) m_session->cancel();
}

QCoro::Task<OAuthToken> OAuthAuthenticator::authorize(OAuthConfig config) {
    const std::optional<QString> verifier = pkceVerifier();
    if (!verifier) throw ConnectionError::authFailed(QStringLiteral("no secure random numbers are available"));
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    // A new sign-in replaces the one before; a waiting one ends as cancelled.
    cancel();
    m_session.reset(new ts::WebAuthSession(m_opener));
    ts::WebAuthSession* session = m_session.get();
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
    const QString code = authorizationCode(result.callback, state);
    co_return co_await exchangeCode(code, *verifier, config);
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
    co_return parseTokenResponse(body, std::nullopt, QDateTime::currentDateTimeUtc());
}

QCoro::Task<OAuthToken> OAuthAuthenticator::refresh(OAuthToken token, OAuthConfig config) {
    if (!token.refreshToken) throw ConnectionError::http(401);
    OAuthFields fields{
        {"client_id", config.clientID}, {"refresh_token", *token.refreshToken}, {"grant_type", "refresh_token"}};
    if (config.scopeOnTokenRequest) fields << qMakePair(QStringLiteral("scope"), config.scopes.join(u' '));
    const QUrl tokenURL = config.tokenURL;
    const QByteArray body = co_await postForm(std::move(fields), tokenURL);
    co_return parseTokenResponse(body, token.refreshToken, QDateTime::currentDateTimeUtc());
}

QCoro::Task<QByteArray> OAuthAuthenticator::postForm(OAuthFields fields, QUrl url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTokenTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_network->post(request, tokenFormBody(fields)),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    // Any HTTP answer is read by the caller; only a failed transport is an error here.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw ts::UserFacingError(reply->errorString());
    co_return reply->readAll();
}
