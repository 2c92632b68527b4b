/*
 * Takes a prompt from feature code, cleans it, hands it to the AI engine and returns the plain
 * answer text, turning engine failures other than cancellation into LLMError. It also copies the
 * engine's busy flag and last route through signals, so that screens can observe this object
 * instead of the engine. Separately, it describes which provider and model suit a task weight,
 * judging by stored keys and settings; complete() does not consult that description.
 */
#include "Tessaly/AI/LLMClient.h"

#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Platform/TextSanitizer.h"

LLMClient& LLMClient::shared() {
    // Never deleted, so references to it stay valid until the process ends and no destructor runs
    // during static teardown.
    static LLMClient* client = new LLMClient(CorvaneAIClient::shared(), LLMSettingsManager::shared());
    return *client;
}

LLMClient::LLMClient(CorvaneAIClient& core, LLMSettingsManager& settings, QObject* parent)
    : QObject(parent), m_core(core), m_settings(settings) {
    auto mirrorProcessing = [this] {
        // An engine signal that brings no new value is not passed on, so observers hear real
        // changes alone.
        if (m_isProcessing == m_core.isProcessing()) return;
        m_isProcessing = m_core.isProcessing();
        Q_EMIT isProcessingChanged(m_isProcessing);
    };
    auto mirrorRoute = [this] {
        m_lastRoute = m_core.lastRoute();
        Q_EMIT lastRouteChanged();
    };
    // The first copy picks up a request or route the engine already had before this object
    // existed; the connections below report later changes only.
    mirrorProcessing();
    m_lastRoute = m_core.lastRoute();
    connect(&m_core, &CorvaneAIClient::isProcessingChanged, this, mirrorProcessing);
    connect(&m_core, &CorvaneAIClient::lastRouteChanged, this, mirrorRoute);
}

QCoro::Task<QString> LLMClient::complete(QString prompt, std::optional<QString> system, bool writing,
                                         std::optional<CorvaneProvider> provider, std::optional<QString> model,
                                         bool allowFailover, ts::CancellationToken cancel) {
    const QString cleaned = sanitizeUserText(prompt);
    // A prompt with nothing left after cleaning fails without reaching the engine. As this is a
    // coroutine, the caller meets the error when it awaits the task.
    if (cleaned.isEmpty()) throw LLMError::invalidResponse();
    CorvaneAIClient::Request request;
    request.prompt = cleaned;
    request.system = std::move(system);
    request.writing = writing;
    request.provider = provider;
    request.model = std::move(model);
    request.allowFailover = allowFailover;
    std::exception_ptr failure;
    try {
        const CorvaneAIResponse response = co_await m_core.ask(std::move(request), cancel);
        // Cancellation has its own handler ahead of the general one, so it does not go through
        // bridge() and callers can tell a stopped request from a failed one.
        co_return response.text;
    } catch (const ts::CancelledError&) {
        throw ts::CancelledError();
    } catch (...) {
        failure = std::current_exception();
    }
    std::rethrow_exception(LLMError::bridge(failure));
}

// The order of the list is the order of preference: the search stops at the first provider whose
// key is not empty.
std::optional<CorvaneProvider> LLMClient::firstKeyed(std::initializer_list<CorvaneProvider> providers) const {
    for (CorvaneProvider p : providers)
        if (!m_core.settings().keys().key(p).isEmpty()) return p;
    return std::nullopt;
}

std::optional<CorvaneProvider> LLMClient::bestKeyedProvider() const {
    return firstKeyed({CorvaneProvider::anthropic, CorvaneProvider::openAI, CorvaneProvider::googleGemini});
}

// Tries the same providers as bestKeyedProvider() in reverse order: with keys for both Anthropic
// and Google Gemini, this gives Gemini and the other gives Anthropic.
std::optional<CorvaneProvider> LLMClient::deepReasoningProvider() const {
    return firstKeyed({CorvaneProvider::googleGemini, CorvaneProvider::openAI, CorvaneProvider::anthropic});
}

LLMClient::RouteDescription LLMClient::routeDescription(CorvaneAITask task) const {
    const CorvaneProvider current = m_settings.selectedProvider();
    const QString currentModel = m_settings.selectedModel();
    if (task == CorvaneAITask::quick || task == CorvaneAITask::standard) {
        // No reason for being unavailable means that on-device AI can be used; the custom engine
        // choice still rules it out.
        const bool onDevice =
            !TSAppleIntelligence::unavailableReason() && m_settings.aiEngine() != CorvaneAIEngine::custom;
        if (task == CorvaneAITask::quick) {
            if (onDevice)
                return {current, currentModel, QStringLiteral("On-Device Intelligence for fast on-device answers"),
                        false};
            if (!m_core.settings().keys().key(CorvaneProvider::groq).isEmpty())
                return {CorvaneProvider::groq, m_core.settings().storedModel(CorvaneProvider::groq),
                        QStringLiteral("Groq for fast cloud answers"), false};
            return {current, currentModel, QStringLiteral("Current provider"), false};
        }
        if (onDevice)
            return {current, currentModel,
                    QStringLiteral("On-Device Intelligence (private, on-device), with automatic failover"), false};
        return {current, currentModel, QStringLiteral("Current provider (balanced)"), false};
    }
    // Task weights other than quick and standard arrive here. With no key among the three
    // providers the current choice is kept, and the critical mark with it.
    const bool critical = task == CorvaneAITask::critical;
    const auto deep = deepReasoningProvider();
    if (!deep) return {current, currentModel, QStringLiteral("Best available provider"), critical};
    // Critical work takes the provider's best model over the one stored in the settings; other
    // heavy work respects the stored one.
    const QString model = critical ? corvane::bestModel(*deep) : m_core.settings().storedModel(*deep);
    return {*deep, model, corvane::shortName(*deep) + u' ' + model + QStringLiteral(" for deep reasoning"), critical};
}

TSAdvertisingService& TSAdvertisingService::shared() {
    static TSAdvertisingService* service = new TSAdvertisingService;
    return *service;
}

#include "moc_LLMClient.cpp"
