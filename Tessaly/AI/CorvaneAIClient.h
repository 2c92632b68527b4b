#pragma once
// The one engine through which every feature asks for AI text. A request gets the
// user's reply-language instruction, may be answered by demo mode, is planned into
// ordered route steps (on-device model or a provider), and the steps are tried one
// after the other: cloud steps are masked, each provider request gets one retry for
// passing faults, a missing model or an exhausted quota backs the pair off for an
// hour, every attempt is accounted in the usage log, and the report of how the request
// ended is published as lastRoute.
//
// Requests are never queued; several may run at once. isProcessing is true while any
// of them runs. A cancellation token is checked before every step and during the pause
// between two tries, and aborts a provider request in flight.
#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneRequestSpec.h"
#include "Tessaly/AI/CorvaneRoutePlanner.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CorvaneModelCatalog;
class CorvaneAIUsage;

// The answer of one request.
struct CorvaneAIResponse {
    QString text;
    CorvaneRoute route = CorvaneRoute::apple();
    std::optional<QString> model;  // absent for the device model; "demo" for a demo answer
    qint64 latencyMs = 0;          // the answering attempt only
    qint64 maskedDetails = 0;
    bool fromDemo = false;
    std::optional<CorvaneTokenUsage> usage;  // only what the provider reported

    // Who answered, as screens and the command line name it: the route's name, or
    // "Demo Mode (sample answer)" for a sample of the demo mode, never a model.
    QString answeredBy() const;

    bool operator==(const CorvaneAIResponse&) const = default;
};

class CorvaneAIClient : public QObject {
    Q_OBJECT
public:
    // One request. The defaults are those every feature of the application uses.
    struct Request {
        QString prompt;
        std::optional<QString> system;
        bool writing = false;  // written output: the write-language setting applies
        CorvaneAITask task = CorvaneAITask::standard;
        std::optional<CorvaneProvider> provider;  // forced provider
        std::optional<QString> model;             // forced model of that provider
        bool allowFailover = true;
        qint64 maxOutputTokens = 8192;
        std::optional<double> temperature;
        std::optional<CorvaneEffort> effort;  // absent: the planned step's effort
        QList<CorvaneAttachment> attachments;
    };

    // What one successful attempt gives back.
    struct AttemptResult {
        QString text;
        qint64 maskedCount = 0;
        std::optional<CorvaneTokenUsage> usage;
    };

    static constexpr int kBackoffSeconds = 3600;

    // The one engine over the shared settings, model catalogue and usage log.
    static CorvaneAIClient& shared();
    CorvaneAIClient(CorvaneAISettings& settings, CorvaneModelCatalog& catalog, CorvaneAIUsage& usage,
                    QObject* parent = nullptr);

    bool isProcessing() const { return m_running > 0; }
    const std::optional<CorvaneRouteReport>& lastRoute() const { return m_lastRoute; }

    CorvaneAISettings& settings() const { return m_settings; }
    CorvaneModelCatalog& catalog() const { return m_catalog; }
    CorvaneAIUsage& usage() const { return m_usage; }

    void setTransport(std::shared_ptr<CorvaneAITransport> transport) { m_transport = std::move(transport); }
    void setConditions(std::function<CorvaneDeviceConditions()> conditions) { m_conditions = std::move(conditions); }
    // The models a local server said it has, as last fetched: the server's address
    // ("localhost:11434") and the model names. Nothing when no list was fetched.
    struct InstalledModels {
        QString server;
        QStringList models;
    };
    using InstalledModelsLookup = std::function<std::optional<InstalledModels>(CorvaneProvider)>;
    void setInstalledModels(InstalledModelsLookup lookup) { m_installedModels = std::move(lookup); }
    // The failure line of a local server that has no such model, naming what it has;
    // nothing when its list is unknown or has the model.
    std::optional<QString> missingModelLine(CorvaneProvider provider, const QString& model) const;
    // The back-off table: display name + "|" + model id -> skipped until.
    const QHash<QString, QDateTime>& backoff() const { return m_backoff; }
    void setBackoff(QHash<QString, QDateTime> backoff) { m_backoff = std::move(backoff); }
    // The pause between two tries of a provider request (1 second).
    void setRetryDelayForTesting(int msecs) { m_retryDelayMs = msecs; }

    // Asks for an answer. Throws CorvaneAIError (cloudConsentRequired, appleUnavailable,
    // notConfigured for an empty plan; allFailed when every step failed) or ts::CancelledError.
    QCoro::Task<CorvaneAIResponse> ask(Request request, ts::CancellationToken cancel = {});

    // The planner's inputs for one request (prompt and final system text), and the plan.
    // The inputs look models up in this client's settings when asked: plan while it lives.
    CorvaneAIRouter::Inputs routerInputs(const QString& prompt, const std::optional<QString>& system,
                                         CorvaneAITask task, std::optional<CorvaneProvider> provider,
                                         std::optional<QString> model, bool allowFailover);
    QList<CorvaneRouteStep> planRoutes(const QString& prompt, const std::optional<QString>& system, CorvaneAITask task,
                                       std::optional<CorvaneProvider> provider, std::optional<QString> model,
                                       bool allowFailover);

    // The connected providers a cloud request would need consent for; empty once given.
    std::vector<CorvaneProvider> providersAwaitingConsent() const;
    // Refreshes the model lists of connected providers fetched a day ago or never.
    QCoro::Task<void> refreshStaleCatalogs();

    // Whether requests to this provider stay on this machine or the user's own network:
    // a local server at a local address. Everything else is masked and needs consent.
    bool isOnPrivateNetwork(CorvaneProvider provider) const;

    // An attempt of the on-device step (the system text is the final one).
    QCoro::Task<AttemptResult> onDeviceAttempt(Request request, std::optional<QString> system,
                                               ts::CancellationToken cancel);
    // What an attempt of a provider step sends: the HTTP request, its prompt and system text
    // masked unless they stay on this machine or network (the mapping to put the details
    // back). Throws when offline or without a needed key.
    struct ProviderAttempt {
        CorvaneProviderRequest request;
        QList<std::pair<QString, QString>> mapping;  // each token and its detail, as CorvaneRedactor keeps them
    };
    ProviderAttempt prepareAttempt(CorvaneProvider provider, const CorvaneRouteStep& step, const Request& request,
                                   const std::optional<QString>& system);
    // The HTTP request of a provider step; throws CorvaneAIError::notConfigured without a needed key.
    CorvaneProviderRequest providerRequest(const CorvaneRequestSpec& spec) const;
    // Checks the status and reads the reply (text and reported token counts).
    static std::pair<QString, std::optional<CorvaneTokenUsage>> readReply(const CorvaneHTTPResponse& response,
                                                                          CorvaneProvider provider);
    // Backs a provider and model off for an hour after a missing model or an exhausted quota.
    void noteBackoff(const CorvaneRouteStep& step, std::exception_ptr error);

Q_SIGNALS:
    void isProcessingChanged(bool processing);
    void lastRouteChanged();

private:
    InstalledModelsLookup m_installedModels;
    class Running;
    // What a plan stands on besides the settled preferences: asked afresh for every request.
    struct PlanKey {
        CorvaneAISettings::KeyStamp keys;
        quint64 settingsPreferences = 0, catalogPreferences = 0;
        int revision = 0;
        const void* host = nullptr;
        CorvaneAIEngine engine{};
        CorvaneAIPriority priority{};
        CorvaneProvider selected{};
        std::set<CorvaneProvider> optedIn, connected, remoteLocalServers;
        bool appleAvailable = false, appleFits = false, shortPrompt = true;
        CorvaneDeviceConditions conditions;
        QSet<QString> backedOff;
        CorvaneAITask task{};
        std::optional<CorvaneProvider> forced;
        std::optional<QString> forcedModel;
        bool allowFailover = true;
        bool operator==(const PlanKey&) const = default;
    };
    // The inputs that change without a preference or key changing (device, network, local
    // servers, back-offs, the prompt's size); the rest comes from settledInputs.
    void volatileInputs(CorvaneAIRouter::Inputs& in, const QString& prompt, const std::optional<QString>& system);
    void settledInputs(CorvaneAIRouter::Inputs& in);
    PlanKey planKey(const CorvaneAIRouter::Inputs& in) const;
    void publish(CorvaneRouteReport report);
    std::exception_ptr emptyPlanError(const std::vector<CorvaneProvider>& awaiting);
    QString localBaseURL(CorvaneProvider provider) const;

    CorvaneAISettings& m_settings;
    CorvaneModelCatalog& m_catalog;
    CorvaneAIUsage& m_usage;
    std::shared_ptr<CorvaneAITransport> m_transport;
    std::function<CorvaneDeviceConditions()> m_conditions;
    QHash<QString, QDateTime> m_backoff;
    std::optional<CorvaneRouteReport> m_lastRoute;
    int m_running = 0;
    int m_retryDelayMs = 1000;
    // The last plan, reused while its key holds.
    std::optional<std::pair<PlanKey, QList<CorvaneRouteStep>>> m_planMemo;
    // The last provider request without its body, reused while what it was made of holds.
    struct RequestHead {
        CorvaneProvider provider{};
        QString model;
        bool stream = false;
        QString key;
        std::optional<QString> baseURL;
        QString appName;
        quint64 settingsPreferences = 0, standardPreferences = 0;
        CorvaneProviderRequest request;
    };
    mutable std::optional<RequestHead> m_requestHead;
};
