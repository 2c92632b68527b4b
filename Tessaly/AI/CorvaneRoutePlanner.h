#pragma once
// The route planner: for one AI request, which answerers are tried and in which order.
// A pure function of its inputs (no settings, network or clock): the user's engine
// choice first; on-device work unless the device model cannot take it, the device is
// overloaded or the work asks for the cloud; no cloud provider without consent, while
// offline or under private-only processing (a provider test excepted); the user's own
// provider, then every usable provider as fail-over, best first for the priority; the
// device model as the last resort; backed-off provider-model pairs skipped.
//
// A local server (Ollama, LM Studio) whose address is not on this machine or the
// user's own network counts as a cloud provider here: it needs consent, is left out
// while offline and under private-only processing (`remoteLocalServers`).
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/CorvaneRoute.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>

class CorvaneAIRouter {
public:
    struct Inputs {
        CorvaneAIEngine engine = CorvaneAIEngine::smart;
        CorvaneAIPriority priority = CorvaneAIPriority::balanced;
        bool privateOnly = false;
        CorvaneAITask task = CorvaneAITask::standard;
        // Characters of the prompt plus the final system text.
        qint64 promptCharacters = 0;
        bool appleAvailable = false;
        bool appleFits = false;
        CorvaneDeviceConditions conditions;
        std::set<CorvaneProvider> connected;
        std::optional<CorvaneProvider> selected;
        std::optional<bool> cloudConsent;  // absent: never answered
        std::set<CorvaneProvider> optedIn;
        std::optional<CorvaneProvider> forced;
        std::optional<QString> forcedModel;
        bool allowFailover = true;
        // The model id to ask of a provider at a tier (a cheap table lookup).
        std::function<QString(CorvaneProvider, CorvaneProviderTier)> resolveModel;
        // Display name + "|" + model id of pairs whose back-off has not expired.
        QSet<QString> backedOff;
        // Local servers configured with an address outside this machine and the local network.
        std::set<CorvaneProvider> remoteLocalServers;
    };

    static QList<CorvaneRouteStep> plan(const Inputs& inputs);
    // Up to this many characters (prompt and system text) a request counts as short.
    static constexpr qint64 kShortPromptCharacters = 5000;

    // Whether a provider may be planned: connected; a local server always (unless its
    // address is remote); a cloud provider only when the cloud is allowed, DeepSeek
    // only when opted in and selected or forced.
    static bool isAllowed(CorvaneProvider provider, const Inputs& inputs, bool cloudAllowed);
    // The allowed connected providers, DeepSeek excepted, in catalogue order.
    static QList<CorvaneProvider> failoverCandidates(const Inputs& inputs, bool cloudAllowed);
    // The provider of a single cloud step: the selected one when allowed, else the best candidate.
    static std::optional<CorvaneProvider> pickProvider(const Inputs& inputs, bool cloudAllowed);

    static int providerScore(CorvaneProvider provider, CorvaneAIPriority priority);
    // Higher score first; equal scores in catalogue order.
    static bool ranksBefore(CorvaneProvider a, CorvaneProvider b, CorvaneAIPriority priority);

    // A provider that runs on this machine or the user's own network for these inputs.
    static bool runsLocally(CorvaneProvider provider, const Inputs& inputs);
};

// Why the device should hand work to the cloud, in order: "device is hot",
// "memory is low", "Low Power Mode is on".
QStringList offloadReasons(const CorvaneDeviceConditions& conditions);
