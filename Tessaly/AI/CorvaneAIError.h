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
    // `reason` names what stops the request (no provider connected, private processing
    // without a local server, ...); without one the text says nothing is set up.
    static CorvaneAIError notConfigured(QString reason = {}) {
        return CorvaneAIError(Kind::notConfigured, 0, std::nullopt, std::move(reason));
    }
    static CorvaneAIError cloudConsentRequired() { return CorvaneAIError(Kind::cloudConsentRequired); }
    static CorvaneAIError unreadable() { return CorvaneAIError(Kind::unreadable); }
    static CorvaneAIError offline() { return CorvaneAIError(Kind::offline); }

    Kind kind() const noexcept { return m_kind; }
    int status() const noexcept { return m_status; }
    const std::optional<QString>& body() const noexcept { return m_body; }
    // The reason of appleUnavailable and of notConfigured (empty when none was given).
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

// The texts of a request that no route can take, by what stops it.
namespace blocked {
QString noProvider();        // nothing connected
QString privateOnly();       // private processing on, no local server
QString noUsableProvider();  // connected providers all paused or not opted in
}  // namespace blocked

// True for an error the user mends in AI Settings (nothing set up, cloud AI not allowed,
// the on-device model unavailable, every provider failed): screens then offer to open them.
bool needsAISettings(std::exception_ptr error);
// The link that opens the AI Settings window (a button in the window; printed on the command line).
inline constexpr const char* kAISettingsLink = "tessaly://ai-settings";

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
