#pragma once
// The request engine's error: one case per way an AI request can end badly, each with
// its fixed user text, and the short failure reasons of the route report and usage log.
#include "System/Foundation/Errors.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class CorvaneTransportError;

class CorvaneAIError : public ts::UserFacingError {
public:
    enum class Kind { appleUnavailable, http, allFailed, notConfigured, cloudConsentRequired, unreadable, offline };

    static CorvaneAIError appleUnavailable(QString reason);
    // An empty body counts as a body.
    static CorvaneAIError http(int status, std::optional<QString> body = std::nullopt);
    static CorvaneAIError allFailed(QStringList lines);
    static CorvaneAIError notConfigured() { return CorvaneAIError(Kind::notConfigured); }
    static CorvaneAIError cloudConsentRequired() { return CorvaneAIError(Kind::cloudConsentRequired); }
    static CorvaneAIError unreadable() { return CorvaneAIError(Kind::unreadable); }
    static CorvaneAIError offline() { return CorvaneAIError(Kind::offline); }

    Kind kind() const noexcept { return m_kind; }
    int status() const noexcept { return m_status; }
    const std::optional<QString>& body() const noexcept { return m_body; }
    const QString& reason() const noexcept { return m_reason; }
    const QStringList& lines() const noexcept { return m_lines; }
    QString errorDescription() const { return message(); }

    // Equal when the cases and their payloads are equal.
    bool operator==(const CorvaneAIError& other) const {
        return m_kind == other.m_kind && m_status == other.m_status && m_body == other.m_body &&
               m_reason == other.m_reason && m_lines == other.m_lines;
    }

private:
    explicit CorvaneAIError(Kind kind, int status = 0, std::optional<QString> body = std::nullopt, QString reason = {},
                            QStringList lines = {});

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_body;
    QString m_reason;
    QStringList m_lines;
};

namespace corvane {

// The short reason of a failed attempt, for the failure lines of the route report and
// the usage log (CorvaneAIClient.failureReason).
QString failureReason(std::exception_ptr error);

// The user text of any error: the message of an error a screen shows, the text of
// any other error.
QString localizedDescription(std::exception_ptr error);

// The short reason of an HTTP status and of a transport failure, shared with the older
// error's short reasons.
QString statusReason(int status);
QString transportReason(const CorvaneTransportError& error);

}  // namespace corvane
