// The older error's bridge from the engine's errors, and its short reasons.
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneRequestSpec.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

// Rethrowing is how the code learns the dynamic type held by the pointer, so `error` must not be
// null. Each handled engine error becomes a new LLMError that holds just the values passed on
// here.
std::exception_ptr LLMError::bridge(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneAIError& e) {
        using K = CorvaneAIError::Kind;
        switch (e.kind()) {
        // The status and body become code() and detail(); shortReason later builds its words from
        // the code alone.
        case K::http: return std::make_exception_ptr(LLMError::httpError(e.status(), e.body()));
        case K::appleUnavailable: return std::make_exception_ptr(LLMError::appleUnavailable(e.reason()));
        case K::allFailed: return std::make_exception_ptr(LLMError::allProvidersFailed(e.lines()));
        case K::notConfigured: return std::make_exception_ptr(LLMError::notConfigured(e.reason()));
        case K::cloudConsentRequired: return std::make_exception_ptr(LLMError::cloudConsentRequired());
        case K::unreadable: return std::make_exception_ptr(LLMError::invalidResponse());
        case K::offline: return std::make_exception_ptr(LLMError::networkUnavailable());
        }
    } catch (const CorvaneAIRequestError&) {
        // No reason is handed over, so text() of the result is empty.
        return std::make_exception_ptr(LLMError::parseError());
    } catch (...) {}
    return error;  // an LLMError, a cancellation or a network error, unchanged
}

// Accepts errors from before or after bridge: LLMError is answered by its kind, engine errors by
// the corvane helpers.
QString LLMError::shortReason(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const LLMError& e) {
        using K = LLMError::Kind;
        switch (e.kind()) {
        case K::httpError: return corvane::statusReason(e.code());
        // Both Apple kinds carry their own wording, which is returned as it stands.
        case K::appleUnavailable:
        case K::appleFailed: return e.text();
        case K::notConfigured: return QStringLiteral("not set up");
        case K::invalidResponse:
        case K::parseError: return QStringLiteral("unreadable answer");
        case K::networkUnavailable: return QStringLiteral("offline");
        case K::cloudConsentRequired: return QStringLiteral("cloud AI not allowed");
        // These kinds have no shorter form here, so the full user text is returned.
        case K::networkError:
        case K::allProvidersFailed:
        case K::invalidURL: return e.errorDescription();
        }
    } catch (const CorvaneAIError&) {
        return corvane::failureReason(error);
    } catch (const ts::GenerationError& e) {
        return TSAppleIntelligence::describeError(e);
    } catch (const CorvaneTransportError& e) {
        return corvane::transportReason(e);
    } catch (...) {}
    // Reached by any type not caught above.
    return corvane::localizedDescription(error);
}
