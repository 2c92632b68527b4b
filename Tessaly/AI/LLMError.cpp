/*
 * Builds the AI errors together with the sentence the user reads. Factories fill in the fields
 * their kind needs, and the constructor has describe() turn them into the message once, so the
 * wording reflects the on-device support found when the error was made.
 */
#include "Tessaly/AI/LLMError.h"

#include "System/Foundation/Text.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

#include <QCoreApplication>

namespace {

QString appDisplayName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("the app") : name;
}

}  // namespace

// The base class is initialised first, so describe() reads the arguments before the members below
// move them away. It must not read members, which do not exist yet at that point.
LLMError::LLMError(Kind kind, int code, std::optional<QString> detail, QString text, QStringList lines)
    : ts::UserFacingError(describe(kind, code, detail, text, lines)),
      m_kind(kind),
      m_code(code),
      m_detail(std::move(detail)),
      m_text(std::move(text)),
      m_lines(std::move(lines)) {}

QString LLMError::unreadableAnswerText() {
    return QStringLiteral(
        "The AI's answer was empty or unreadable. Try again, or choose another model or provider in AI Settings.");
}

LLMError LLMError::httpError(int code, std::optional<QString> detail) {
    return LLMError(Kind::httpError, code, std::move(detail));
}
// Kinds without an HTTP status carry the code 0.
LLMError LLMError::networkError(QString underlying) {
    return LLMError(Kind::networkError, 0, {}, std::move(underlying));
}
LLMError LLMError::appleUnavailable(QString text) { return LLMError(Kind::appleUnavailable, 0, {}, std::move(text)); }
LLMError LLMError::appleFailed(QString text) { return LLMError(Kind::appleFailed, 0, {}, std::move(text)); }
LLMError LLMError::allProvidersFailed(QStringList lines) {
    return LLMError(Kind::allProvidersFailed, 0, {}, {}, std::move(lines));
}

QString LLMError::describe(Kind kind, int code, const std::optional<QString>& detail, const QString& text,
                           const QStringList& lines) {
    switch (kind) {
    case Kind::httpError:
        // Code 429 with the detail "Too many requests" gives "HTTP 429: Too many requests"; with a
        // missing or empty detail it gives "HTTP error: 429". The limit of 200 keeps a long server
        // reply from filling the message.
        if (detail && !detail->isEmpty())
            return QStringLiteral("HTTP ") + QString::number(code) + QStringLiteral(": ") +
                   ts::graphemePrefix(*detail, 200);
        return QStringLiteral("HTTP error: ") + QString::number(code);
    case Kind::networkError: return QStringLiteral("Network error: ") + text;
    case Kind::appleUnavailable: return text;
    case Kind::appleFailed: return QStringLiteral("On-Device Intelligence: ") + text;
    case Kind::allProvidersFailed:
        // An empty list has no failures to report, so the message explains how to connect an AI
        // instead. On-device AI is suggested only where it is supported.
        if (lines.isEmpty())
            return TSAppleIntelligence::isSupported()
                       ? QStringLiteral(
                             "No AI is available. Turn on On-Device Intelligence or connect a provider in "
                             "AI Settings.")
                       : QStringLiteral("No AI is available. Connect a provider in AI Settings.");
        // The lines "A: x" and "B: y" become "Every connected AI failed — A: x; B: y", followed by
        // the pointer to Diagnostics.
        return QStringLiteral("Every connected AI failed — ") + lines.join(QStringLiteral("; ")) +
               QStringLiteral(". Check AI Settings > Diagnostics.");
    case Kind::notConfigured:
        // A text supplied with the error replaces the general advice.
        if (!text.isEmpty()) return text;
        return TSAppleIntelligence::isSupported()
                   ? QStringLiteral(
                         "No AI is set up. Turn on On-Device Intelligence or add a provider key in AI "
                         "Settings.")
                   : QStringLiteral("No AI is set up. Add a provider key in AI Settings.");
    case Kind::invalidURL: return QStringLiteral("Invalid API URL");
    case Kind::invalidResponse:
    case Kind::parseError: return unreadableAnswerText();
    case Kind::networkUnavailable:
        return QStringLiteral("No internet connection. Please check your network and try again.");
    case Kind::cloudConsentRequired:
        return QStringLiteral("This needs a cloud AI, and you haven't allowed ") + appDisplayName() +
               QStringLiteral(" to send data to one. Allow it in Settings › Security & Privacy › Privacy Center, or ") +
               (TSAppleIntelligence::isSupported() ? QStringLiteral("use On-Device Intelligence.")
                                                   : QStringLiteral("connect a local AI server in AI Settings."));
    }
    // Reached only for a value outside the listed kinds. With no default case, compilers can warn
    // when a new kind is added without a message.
    return {};
}
