/*
 * Builds the texts sent during an OAuth sign-in and reads the ones that come back, without any
 * network access or stored state. The settings from make, together with a state and the challenge
 * derived from the verifier, become the authorization address. The callback to that sign-in is
 * reduced to a code, and the token endpoint's JSON to an OAuthToken. Input that can't be used ends
 * in a ConnectionError, except that the verifier, client identifier and error code helpers return
 * an empty optional.
 */
#include "Tessaly/Connections/OAuthAuthenticator.h"

#include "System/FileProtection/Crypto.h"
#include "System/Foundation/Text.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <cmath>

namespace {

constexpr double kDefaultLifetime = 3600;
// In seconds, like the default. Multiplied by 1000 for milliseconds it is 1e14, well within a
// qint64.
constexpr double kLongestLifetime = 1e11;

// Both the verifier and the challenge encode 32 bytes, which gives 43 characters once the padding
// is dropped.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

// The redirect address is left empty, since it is known only when the sign-in starts listening.
OAuthConfig OAuthConfig::make(MailProvider provider, QString clientID, const OAuthEndpoints& endpoints) {
    OAuthConfig config;
    config.clientID = std::move(clientID);
    if (provider == MailProvider::outlook) {
        config.authorizeURL = endpoints.microsoftAuthorize;
        config.tokenURL = endpoints.microsoftToken;
        // Microsoft issues a refresh token only when offline_access is among the scopes.
        config.scopes = {"offline_access", "User.Read", "Mail.Read"};
        config.scopeOnTokenRequest = true;
    } else {
        config.authorizeURL = endpoints.googleAuthorize;
        config.tokenURL = endpoints.googleToken;
        config.scopes = {"openid", "email", endpoints.gmailScope};
        // Google's counterpart: offline access asks for a refresh token, and the consent prompt
        // makes it issue one again for an account that has already agreed.
        config.extraParams = {{"access_type", "offline"}, {"prompt", "consent"}};
    }
    return config;
}

std::optional<QString> OAuthConfig::clientIDFromValue(const QVariant& value) {
    // A value of another type is refused, not converted. Trimming comes before the tests, so
    // blanks alone count as empty and a leading blank can't hide an unfilled "$(".
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("$("))) return std::nullopt;
    return trimmed;
}

std::optional<QString> pkceVerifier() {
    const QByteArray bytes = ts::crypto::randomBytes(32);
    if (bytes.isEmpty()) return std::nullopt;
    return base64Url(bytes);
}

QString pkceChallenge(const QString& verifier) {
    // The hash is taken over the verifier's text, not over the random bytes behind it, because the
    // service hashes the text it receives in the exchange.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QByteArray tokenFormBody(const OAuthFields& fields) {
    QByteArrayList pairs;
    // The listed characters stay as they are. Those that would break the form are still encoded:
    // "&" becomes %26, "=" becomes %3D and "+" becomes %2B. Names aren't encoded, so they must not
    // contain such characters.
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
    // QMap iterates by key, so the extra items follow the fixed ones in alphabetical order,
    // access_type before prompt.
    for (auto it = config.extraParams.cbegin(); it != config.extraParams.cend(); ++it)
        items << qMakePair(it.key(), *it);
    QByteArrayList query;
    for (const auto& [name, value] : items)
        query << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    QUrl url = config.authorizeURL;
    // The items are encoded already: "openid email" is openid%20email by now. Strict mode takes
    // the text as given instead of repairing it, and it replaces any query the configured address
    // had.
    url.setQuery(QString::fromLatin1(query.join('&')), QUrl::StrictMode);
    return url;
}

QString authorizationCode(const QUrl& callback, const QString& state) {
    // The query is form-encoded: "+" stands for a blank.
    const QUrlQuery query(callback);
    // Returns the first item of that name. The plus signs are replaced before percent-decoding, so
    // an encoded plus survives: "a+b%2Bc" reads as "a b+c". The other order would turn both into
    // blanks.
    const auto first = [&](const QString& name) -> std::optional<QString> {
        for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
            if (QUrl::fromPercentEncoding(key.toLatin1().replace('+', ' ')) == name)
                return QUrl::fromPercentEncoding(value.toLatin1().replace('+', ' '));
        return std::nullopt;
    };
    // An error item with no text counts as absent.
    if (const std::optional<QString> error = first(QStringLiteral("error")); error && !error->isEmpty()) {
        const QString reason = first(QStringLiteral("error_description")).value_or(QString());
        // The user said no in the browser.
        if (*error == u"access_denied") throw ConnectionError::authCancelled(reason);
        throw ConnectionError::authFailed(reason.isEmpty() ? *error : reason);
    }
    const std::optional<QString> returned = first(QStringLiteral("state"));
    // The state ties the callback to the request this sign-in sent, so a missing, empty or
    // different one is refused before the code is looked at.
    if (!returned || returned->isEmpty() || *returned != state)
        throw ConnectionError::authFailed(QStringLiteral("invalid response"));
    const std::optional<QString> code = first(QStringLiteral("code"));
    if (!code || code->isEmpty()) throw ConnectionError::authFailed(QStringLiteral("invalid response"));
    return *code;
}

std::optional<QString> tokenErrorCode(const QByteArray& body) {
    // A body that isn't a JSON object yields an empty object here and so no code. It doesn't
    // throw, which leaves judging the body to parseTokenResponse.
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
    return error.isString() ? std::optional<QString>(error.toString()) : std::nullopt;
}

OAuthToken parseTokenResponse(const QByteArray& body, const std::optional<QString>& refreshToken,
                              const QDateTime& now) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) throw ConnectionError::badResponse();
    const QJsonObject object = document.object();
    // The description is preferred to the bare error code because its text is meant for people.
    if (object.value("error_description").isString())
        throw ConnectionError::authFailed(object.value("error_description").toString());
    if (object.value("error").isString()) throw ConnectionError::authFailed(object.value("error").toString());
    if (!object.value("access_token").isString()) throw ConnectionError::badResponse();

    double lifetime = kDefaultLifetime;
    const QJsonValue expires = object.value("expires_in");
    // The lifetime is accepted as a number or as text, so 3599 and "3599" give the same result. If
    // it is missing or unreadable, the default of an hour stands.
    if (expires.isDouble() && std::isfinite(expires.toDouble()))
        lifetime = expires.toDouble();
    else if (expires.isString())
        lifetime = ts::parseDouble(expires.toString()).value_or(kDefaultLifetime);

    OAuthToken token;
    token.accessToken = object.value("access_token").toString();
    // A renewal often brings no new refresh token. Keeping the one passed in lets the next renewal
    // work.
    token.refreshToken = object.value("refresh_token").isString()
                             ? std::optional<QString>(object.value("refresh_token").toString())
                             : refreshToken;
    // Lifetimes beyond any date are not read.
    if (std::abs(lifetime) > kLongestLifetime) lifetime = kDefaultLifetime;
    token.expiresAt = now.addMSecs(qint64(std::llround(lifetime * 1000)));
    return token;
}
