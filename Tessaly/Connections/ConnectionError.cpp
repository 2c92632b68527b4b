/*
 * Builds the errors of the connections layer through named factories, which pair a kind with a
 * finished sentence for the user. The private constructor hands that sentence to the base class
 * and keeps kind, detail and status for code that branches on them or compares errors.
 */
#include "Tessaly/Connections/ConnectionError.h"

ConnectionError::ConnectionError(Kind kind, QString text, QString detail, int status)
    : ts::UserFacingError(std::move(text)), m_kind(kind), m_detail(std::move(detail)), m_status(status) {}

ConnectionError ConnectionError::setupNeeded(const QString& name) {
    return {Kind::setupNeeded, name + QStringLiteral(" sign-in isn't set up in this build yet."), name};
}

ConnectionError ConnectionError::authFailed(const QString& message) {
    return {Kind::authFailed, QStringLiteral("Sign-in failed: ") + message, message};
}

// 401 and 403 share one sentence because reconnecting is the answer to both; 500 reads "The
// service returned an error (HTTP 500)." The number stays available in status() either way.
ConnectionError ConnectionError::http(int status) {
    const QString text = status == 401 || status == 403
                             ? QStringLiteral("Access expired or was revoked. Reconnect the account.")
                             : QStringLiteral("The service returned an error (HTTP %1).").arg(status);
    return {Kind::http, text, {}, status};
}

// Without a reason detail() stays empty, which is how ConnectionsHub::connectProvider tells a
// plain cancel from one the service explained.
ConnectionError ConnectionError::authCancelled(const QString& reason) {
    if (reason.isEmpty()) return {Kind::authCancelled, QStringLiteral("Sign-in was cancelled.")};
    return {Kind::authCancelled, QStringLiteral("Sign-in was cancelled: ") + reason, reason};
}

ConnectionError ConnectionError::notConnected() {
    return {Kind::notConnected, QStringLiteral("This account isn't connected.")};
}

ConnectionError ConnectionError::badResponse() {
    return {Kind::badResponse, QStringLiteral("The service sent an unexpected response.")};
}

ConnectionError ConnectionError::unsupportedArchive() {
    return {Kind::unsupportedArchive,
            QStringLiteral("No readable activity was found. Choose the ZIP, folder, or JSON/CSV files from the "
                           "platform's data download.")};
}

ConnectionError ConnectionError::signInExpired() {
    return {Kind::signInExpired, QStringLiteral("The sign-in expired or was revoked. Sign in again.")};
}
