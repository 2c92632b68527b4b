#pragma once
// The one error of the connections layer, each case with the sentence the user sees,
// and the tokens of one OAuth sign-in.
#include "System/Foundation/Errors.h"
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QString>
#include <optional>

class ConnectionError : public ts::UserFacingError {
public:
    enum class Kind {
        setupNeeded,
        authFailed,
        http,
        authCancelled,
        notConnected,
        badResponse,
        unsupportedArchive,
        signInExpired
    };

    static ConnectionError setupNeeded(const QString& name);
    static ConnectionError authFailed(const QString& message);
    static ConnectionError http(int status);
    // With the service's reason when it gave one.
    static ConnectionError authCancelled(const QString& reason = {});
    static ConnectionError notConnected();
    static ConnectionError badResponse();
    static ConnectionError unsupportedArchive();
    // The service no longer accepts the stored sign-in: only a new sign-in helps.
    static ConnectionError signInExpired();

    Kind kind() const { return m_kind; }
    // The text payload of setupNeeded, authFailed and authCancelled.
    const QString& detail() const { return m_detail; }
    // The payload of http.
    int status() const { return m_status; }
    bool operator==(const ConnectionError& other) const {
        return m_kind == other.m_kind && m_detail == other.m_detail && m_status == other.m_status;
    }

private:
    ConnectionError(Kind kind, QString text, QString detail = {}, int status = 0);
    Kind m_kind;
    QString m_detail;
    int m_status;
};

// Lives only in the keyring and in memory, never in a file or a log.
struct OAuthToken {
    QString accessToken;
    std::optional<QString> refreshToken;
    QDateTime expiresAt;
    bool operator==(const OAuthToken&) const = default;
};
TS_JSON_FIELDS(OAuthToken, accessToken, refreshToken, expiresAt)
