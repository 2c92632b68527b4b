#pragma once
// The browser sign-in of Gmail and Outlook: OAuth 2.0 authorization code with PKCE (S256)
// over a loopback redirect, the token requests and the reading of their answers.
#include "System/Network/HttpFetch.h"
#include "System/WebAuthSession/WebAuthSession.h"
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/EmailMessage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

class KeychainManager;
class QNetworkAccessManager;

// The providers' sign-in endpoints and the Gmail scope: settings of the build.
struct OAuthEndpoints {
    QUrl googleAuthorize{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl googleToken{QStringLiteral("https://oauth2.googleapis.com/token")};
    QString gmailScope = QStringLiteral("https://www.googleapis.com/auth/gmail.readonly");
    QUrl microsoftAuthorize{QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/authorize")};
    QUrl microsoftToken{QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/token")};
};

using OAuthFields = QList<QPair<QString, QString>>;

struct OAuthConfig {
    QUrl authorizeURL;
    QUrl tokenURL;
    QString clientID;
    // Set by the sign-in to its loopback address ("http://127.0.0.1:<port>/oauth2redirect").
    QString redirectURI;
    QStringList scopes;
    QMap<QString, QString> extraParams;  // further authorization query items, by name
    bool scopeOnTokenRequest = false;

    // The settings of a provider (Outlook's, or Google's for any other).
    static OAuthConfig make(MailProvider provider, QString clientID, const OAuthEndpoints& endpoints = {});
    // The build's client identifier of the provider; none for IMAP or when unset.
    static std::optional<QString> buildClientID(MailProvider provider);
    // The rule for a configured value: text, trimmed, neither empty nor an unfilled "$(…)".
    static std::optional<QString> clientIDFromValue(const QVariant& value);
};

// A new PKCE code verifier (43 base64url characters); none when the system's secure
// random source fails.
std::optional<QString> pkceVerifier();
// The S256 challenge of a verifier.
QString pkceChallenge(const QString& verifier);
// The form body of a token request: names as they are, values percent-encoded.
QByteArray tokenFormBody(const OAuthFields& fields);
// The authorization address with its query items in the fixed order.
QUrl authorizationURL(const OAuthConfig& config, const QString& state, const QString& challenge);
// The code of a sign-in callback. Throws ConnectionError::authFailed, or authCancelled when
// the user denied access (with the service's reason, when it gave one).
QString authorizationCode(const QUrl& callback, const QString& state);
// A token endpoint's answer to a token. Throws ConnectionError.
OAuthToken parseTokenResponse(const QByteArray& body, const std::optional<QString>& refreshToken, const QDateTime& now);
// The OAuth error code ("error") of a token endpoint's answer, if it has one.
std::optional<QString> tokenErrorCode(const QByteArray& body);
// Stores the token as its JSON text under "oauth_token_" + the provider's raw value.
void saveOAuthToken(const OAuthToken& token, MailProvider provider, KeychainManager& keychain);

class OAuthAuthenticator {
public:
    static OAuthAuthenticator& shared();
    // Without a network manager, one of its own; without an opener, the desktop browser.
    explicit OAuthAuthenticator(QNetworkAccessManager* network = nullptr,
                                ts::WebAuthSession::BrowserOpener opener = {});
    ~OAuthAuthenticator();

    // Runs the browser sign-in and exchanges the code, then answers the browser with the
    // outcome. Throws ConnectionError, or the transport's error of a token request.
    QCoro::Task<OAuthToken> authorize(OAuthConfig config);
    // A new access token for a stored one; an answer without a refresh token keeps the old one.
    // A refresh token the service refuses (invalid_grant) throws ConnectionError::signInExpired.
    QCoro::Task<OAuthToken> refresh(OAuthToken token, OAuthConfig config);
    // Ends the sign-in in progress as cancelled.
    void cancel();
    // The sign-in in progress, if any.
    ts::WebAuthSession* session() const { return m_session.get(); }

    // The most of a token endpoint's answer that is read, and the time it may take whole.
    static constexpr ts::network::FetchLimits kTokenAnswerLimits{1024 * 1024, 60000};
    // POSTs the form to the token endpoint and returns the answer's body whatever its status.
    // An answer beyond the limit is cut off and throws ConnectionError::authFailed; one that
    // takes longer than a minute, or no answer, throws ts::UserFacingError.
    QCoro::Task<QByteArray> postForm(OAuthFields fields, QUrl url);
    void setTokenAnswerLimitsForTesting(ts::network::FetchLimits limits) { m_tokenLimits = limits; }

private:
    QCoro::Task<OAuthToken> exchangeCode(QString code, QString verifier, OAuthConfig config);

    QNetworkAccessManager* m_network;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    ts::WebAuthSession::BrowserOpener m_opener;
    std::unique_ptr<ts::WebAuthSession, void (*)(ts::WebAuthSession*)> m_session;
    ts::network::FetchLimits m_tokenLimits = kTokenAnswerLimits;
};
