/*
 * Turns each kind of AI failure into two texts: the full sentence for the user, composed once at
 * construction and handed to the base class, and a short reason for failure lines. Errors are made
 * through static factories, since the constructor is private, and each factory fills in just the
 * payload its kind uses. The free functions take an exception_ptr and rethrow it to learn the
 * concrete type, so one call handles several error classes and has an answer for foreign ones too.
 */
#include "Tessaly/AI/CorvaneAIError.h"

#include "System/Foundation/Text.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneRequestSpec.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

namespace {

// Where the on-device model cannot exist, the texts ask only for a provider.
QString noAIText() {
    return TSAppleIntelligence::isSupported()
               ? QStringLiteral(
                     "No AI is available. Turn on On-Device Intelligence or connect a provider in AI "
                     "Settings.")
               : QStringLiteral("No AI is available. Connect a provider in AI Settings.");
}
// Stands in for a notConfigured error that carries no reason of its own; noAIText plays the same
// part for an allFailed error without lines.
QString notSetUpText() {
    return TSAppleIntelligence::isSupported()
               ? QStringLiteral("No AI is set up. Turn on On-Device Intelligence or add a provider key in AI Settings.")
               : QStringLiteral("No AI is set up. Add a provider key in AI Settings.");
}

// Takes the payload as parameters because it runs while the base class is being built, before any
// member of the error exists.
QString describe(CorvaneAIError::Kind kind, int status, const std::optional<QString>& body, const QString& reason,
                 const QStringList& lines) {
    using K = CorvaneAIError::Kind;
    switch (kind) {
    case K::appleUnavailable: return reason;
    case K::http:
        // Tests whether a body is present, not whether it has text: status 500 with an empty body
        // reads "HTTP 500: ", without a body "HTTP error 500". The cut at 200 keeps a long error
        // page out of the message.
        if (body)
            return QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(": ") +
                   ts::graphemePrefix(*body, 200);
        return QStringLiteral("HTTP error ") + QString::number(status);
    case K::allFailed:
        if (lines.isEmpty()) return noAIText();
        // The closing full stop is added here, so lines should come without one. The lines "A" and
        // "B" give "Every connected AI failed — A; B."
        if (lines.size() == 1) return QStringLiteral("AI request failed — ") + lines.first() + u'.';
        return QStringLiteral("Every connected AI failed — ") + lines.join(QStringLiteral("; ")) + u'.';
    case K::notConfigured: return reason.isEmpty() ? notSetUpText() : reason;
    case K::cloudConsentRequired:
        if (TSAppleIntelligence::isSupported())
            return QStringLiteral(
                "This needs a cloud AI, and you haven't allowed sending data to one. Allow it in AI "
                "Settings › Privacy, or use On-Device Intelligence.");
        // With no on-device model to fall back on, the way out named besides consent is a local
        // server, which needs none while it stays on the user's own network.
        return QStringLiteral(
            "This needs a cloud AI, and you haven't allowed sending data to one. Allow it in the Privacy Center, or "
            "connect a local AI server in AI Settings.");
    case K::unreadable: return LLMError::unreadableAnswerText();
    case K::offline: return QStringLiteral("You're offline.");
    }
    // The switch has no default, so a compiler can warn when a new Kind lacks a text. This return
    // serves only a value outside the enum.
    return {};
}

}  // namespace

// The base initialiser runs first and reads body, reason and lines before the member initialisers
// move them away. The message is fixed from then on, so the payload has no setters that could make
// the two disagree.
CorvaneAIError::CorvaneAIError(Kind kind, int status, std::optional<QString> body, QString reason, QStringList lines)
    : ts::UserFacingError(describe(kind, status, body, reason, lines)),
      m_kind(kind),
      m_status(status),
      m_body(std::move(body)),
      m_reason(std::move(reason)),
      m_lines(std::move(lines)) {}

CorvaneAIError CorvaneAIError::appleUnavailable(QString reason) {
    return CorvaneAIError(Kind::appleUnavailable, 0, std::nullopt, std::move(reason));
}
CorvaneAIError CorvaneAIError::http(int status, std::optional<QString> body) {
    return CorvaneAIError(Kind::http, status, std::move(body));
}
CorvaneAIError CorvaneAIError::allFailed(QStringList lines) {
    return CorvaneAIError(Kind::allFailed, 0, std::nullopt, {}, std::move(lines));
}

namespace corvane {

namespace blocked {
QString noProvider() { return QStringLiteral("No AI provider is connected. Connect one in AI Settings."); }
QString privateOnly() {
    return QStringLiteral(
        "Private processing is on, so only a local AI server may answer, and none is connected. Connect Ollama or "
        "LM Studio in AI Settings, or turn off “Keep AI processing private”.");
}
QString noUsableProvider() {
    return QStringLiteral(
        "None of your connected AI providers can take this request right now. See AI Settings › Diagnostics.");
}
}  // namespace blocked

// The pointer must not be null, as std::rethrow_exception requires. Of CorvaneAIError's kinds,
// http and offline answer false; a new kind does so too until it is listed here.
bool needsAISettings(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneAIError& e) {
        using K = CorvaneAIError::Kind;
        return e.kind() == K::notConfigured || e.kind() == K::cloudConsentRequired || e.kind() == K::appleUnavailable ||
               e.kind() == K::allFailed || e.kind() == K::unreadable;
    } catch (const LLMError& e) {
        using K = LLMError::Kind;
        // An unreadable answer may need another model, which AI Settings chooses.
        return e.kind() == K::notConfigured || e.kind() == K::cloudConsentRequired || e.kind() == K::appleUnavailable ||
               e.kind() == K::allProvidersFailed || e.kind() == K::parseError || e.kind() == K::invalidResponse;
    } catch (...) {}
    // Reached by every other exception type; the empty catch-all above keeps the rethrown error
    // from leaving this function.
    return false;
}

// Specific codes come first, then the 5xx range, then the bare number: 429 is a limit, 503 an
// outage, and 400 reads "HTTP 400".
QString statusReason(int status) {
    if (status == 401 || status == 403) return QStringLiteral("API key rejected");
    if (status == 404) return QStringLiteral("model not found");
    if (status == 429) return QStringLiteral("rate limit or quota reached");
    if (status >= 500 && status <= 599) return QStringLiteral("provider outage");
    return QStringLiteral("HTTP ") + QString::number(status);
}

QString transportReason(const CorvaneTransportError& e) {
    return e.isTimeout() ? QStringLiteral("timed out") : QStringLiteral("network error");
}

QString localizedDescription(std::exception_ptr error) { return ts::errorDescription(error); }

// Known types map to fixed short texts, while free text is mostly cut: a provider's own message to
// 80, the description of an unknown error to 120. An allFailed error keeps its whole sentence. As
// above, the pointer must not be null.
QString failureReason(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneAIError& e) {
        using K = CorvaneAIError::Kind;
        switch (e.kind()) {
        case K::http: return statusReason(e.status());
        case K::appleUnavailable: return e.reason();
        case K::allFailed: return e.errorDescription();
        case K::notConfigured: return QStringLiteral("not set up");
        case K::cloudConsentRequired: return QStringLiteral("cloud AI not allowed");
        case K::unreadable: return QStringLiteral("unreadable answer");
        case K::offline: return QStringLiteral("offline");
        }
    } catch (const CorvaneAIRequestError& e) {
        if (e.kind() == CorvaneAIRequestError::Kind::providerError) return ts::graphemePrefix(e.message(), 80);
        if (e.kind() == CorvaneAIRequestError::Kind::missingAccountID) return QStringLiteral("account ID missing");
        return QStringLiteral("unreadable answer");
    } catch (const CorvaneTransportError& e) {
        return transportReason(e);
    } catch (...) {}
    // The exception_ptr still holds the error after the catch block ends, so it can be examined a
    // second time here.
    return ts::graphemePrefix(localizedDescription(error), 120);
}

}  // namespace corvane
