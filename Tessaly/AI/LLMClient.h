#pragma once
// The facade through which feature code reaches the AI engine: the text request
// (`complete`, also named `generate`), mirrors of the engine's busy flag and route
// report for screens, and the provider and model picks for heavy and critical work.
#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAIClient.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class LLMSettingsManager;

class LLMClient : public QObject {
    Q_OBJECT
public:
    // The provider, model and label for a task weight; `critical` is true for critical work.
    struct RouteDescription {
        CorvaneProvider provider;
        QString model;
        QString label;
        bool critical = false;
    };

    // The one facade over the shared engine and the AI screens' settings model.
    static LLMClient& shared();
    LLMClient(CorvaneAIClient& core, LLMSettingsManager& settings, QObject* parent = nullptr);

    CorvaneAIClient& core() const { return m_core; }
    bool isProcessing() const { return m_isProcessing; }
    const std::optional<CorvaneRouteReport>& lastRoute() const { return m_lastRoute; }

    // Cleans the prompt and asks the engine (standard task, 8192 output tokens); returns
    // the answer text. Engine errors arrive as LLMError; a cancellation as ts::CancelledError.
    QCoro::Task<QString> complete(QString prompt, std::optional<QString> system = std::nullopt, bool writing = false,
                                  std::optional<CorvaneProvider> provider = std::nullopt,
                                  std::optional<QString> model = std::nullopt, bool allowFailover = true,
                                  ts::CancellationToken cancel = {});
    QCoro::Task<QString> generate(QString prompt, std::optional<QString> system = std::nullopt, bool writing = false,
                                  std::optional<CorvaneProvider> provider = std::nullopt,
                                  std::optional<QString> model = std::nullopt, bool allowFailover = true,
                                  ts::CancellationToken cancel = {}) {
        return complete(std::move(prompt), std::move(system), writing, provider, std::move(model), allowFailover,
                        std::move(cancel));
    }

    RouteDescription routeDescription(CorvaneAITask task) const;
    // The first of Anthropic, OpenAI and Google Gemini with a stored key.
    std::optional<CorvaneProvider> bestKeyedProvider() const;
    // The first of Google Gemini, OpenAI and Anthropic with a stored key.
    std::optional<CorvaneProvider> deepReasoningProvider() const;

Q_SIGNALS:
    void isProcessingChanged(bool processing);
    void lastRouteChanged();

private:
    std::optional<CorvaneProvider> firstKeyed(std::initializer_list<CorvaneProvider> providers) const;

    CorvaneAIClient& m_core;
    LLMSettingsManager& m_settings;
    bool m_isProcessing = false;
    std::optional<CorvaneRouteReport> m_lastRoute;
};

// An inert object kept for the screens that still observe it; nothing changes its flags.
class TSAdvertisingService : public QObject {
    Q_OBJECT
public:
    static TSAdvertisingService& shared();
    bool canRequestAds() const { return false; }
    bool privacyOptionsRequired() const { return false; }
};
