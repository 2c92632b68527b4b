/*
 * Builds the ordered list of attempts for one request without touching outside state, so the same
 * inputs give the same plan. The task and priority first fix a model tier and an effort, which
 * provider steps share. A provider test returns at once; otherwise a forced provider or the engine
 * choice lays down the opening steps, and ranked fail-over providers follow. Duplicates are then
 * dropped, the device model is added if still absent, and backed-off pairs are filtered out last.
 * Each stage relies on the order left by the one before, because the earliest step for a route is
 * the one kept.
 */
#include "Tessaly/AI/CorvaneRoutePlanner.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by the provider's enum value, so the rows must stay in step with the enum: a provider
// added or moved there needs the same change here, or scores are read from the wrong row.
struct Rating {
    int speed;
    int quality;
};

// Speed and quality ratings in catalogue order.
constexpr std::array<Rating, 14> kPlannerRatings{{
    {4, 5},  // openAI
    {3, 5},  // anthropic
    {4, 4},  // googleGemini
    {5, 4},  // groq
    {4, 3},  // togetherAI
    {3, 3},  // openRouter
    {2, 2},  // huggingFace
    {4, 4},  // mistral
    {3, 4},  // xai
    {4, 4},  // deepSeek
    {3, 5},  // meta
    {5, 4},  // cloudflare
    {3, 3},  // ollamaLocal
    {3, 3},  // lmStudio
}};

struct TierEffort {
    CorvaneProviderTier tier;
    CorvaneEffort effort;
};

// Priority shifts the result within a task, except for critical work, which gets the best tier and
// high effort regardless. Heavy work, for instance, gets best/high under quality, standard/medium
// under balanced and standard/low under speed, while quick work is treated alike under speed and
// balanced.
TierEffort tierAndEffort(CorvaneAITask task, CorvaneAIPriority priority) {
    using T = CorvaneProviderTier;
    using E = CorvaneEffort;
    const bool quality = priority == CorvaneAIPriority::quality;
    switch (task) {
    case CorvaneAITask::quick: return quality ? TierEffort{T::standard, E::medium} : TierEffort{T::fast, E::low};
    case CorvaneAITask::standard: return quality ? TierEffort{T::standard, E::medium} : TierEffort{T::standard, E::low};
    case CorvaneAITask::heavy:
        if (quality) return {T::best, E::high};
        return priority == CorvaneAIPriority::balanced ? TierEffort{T::standard, E::medium}
                                                       : TierEffort{T::standard, E::low};
    case CorvaneAITask::critical: return {T::best, E::high};
    }
    return {T::standard, E::low};
}

const QString kPlannerOnDevice = QStringLiteral("On-Device Intelligence");
const QString kPlannerCloudFallback = QStringLiteral("On-device if the cloud fails");
const QString kPlannerDash = QStringLiteral(" — ");

bool sameRoute(const CorvaneRouteStep& a, const CorvaneRouteStep& b) { return a.route == b.route; }

bool hasOnDevice(const QList<CorvaneRouteStep>& steps) {
    return std::any_of(steps.begin(), steps.end(), [](const CorvaneRouteStep& s) { return s.route.isApple(); });
}

}  // namespace

QStringList offloadReasons(const CorvaneDeviceConditions& conditions) {
    QStringList reasons;
    // The comparison relies on the enum's rising order, so critical counts as hot too. The memory
    // limit below is exclusive: 700 MB is still enough, 699 is low.
    if (conditions.thermal >= CorvaneThermalState::serious) reasons << QStringLiteral("device is hot");
    if (conditions.availableMemoryMB < 700) reasons << QStringLiteral("memory is low");
    if (conditions.lowPowerMode) reasons << QStringLiteral("Low Power Mode is on");
    return reasons;
}

bool CorvaneAIRouter::runsLocally(CorvaneProvider provider, const Inputs& inputs) {
    return corvane::isLocal(provider) && !inputs.remoteLocalServers.contains(provider);
}

// The order of the checks matters: a server that runs locally passes before the cloud switch is
// looked at, so it stays available offline and under private-only processing.
bool CorvaneAIRouter::isAllowed(CorvaneProvider provider, const Inputs& inputs, bool cloudAllowed) {
    if (!inputs.connected.contains(provider)) return false;
    if (runsLocally(provider, inputs)) return true;
    if (!cloudAllowed) return false;
    if (provider != CorvaneProvider::deepSeek) return true;
    // An opt-in alone is not enough; the user must also have selected the provider or the request
    // must force it. Automatic choice therefore cannot reach it.
    return inputs.optedIn.contains(provider) && (inputs.selected == provider || inputs.forced == provider);
}

QList<CorvaneProvider> CorvaneAIRouter::failoverCandidates(const Inputs& inputs, bool cloudAllowed) {
    QList<CorvaneProvider> out;
    // The set iterates in ascending enum order, which gives the result its catalogue order.
    for (CorvaneProvider p : inputs.connected)
        if (p != CorvaneProvider::deepSeek && isAllowed(p, inputs, cloudAllowed)) out.append(p);
    return out;
}

std::optional<CorvaneProvider> CorvaneAIRouter::pickProvider(const Inputs& inputs, bool cloudAllowed) {
    if (inputs.selected && isAllowed(*inputs.selected, inputs, cloudAllowed)) return inputs.selected;
    const auto candidates = failoverCandidates(inputs, cloudAllowed);
    if (candidates.isEmpty()) return std::nullopt;
    // ranksBefore acts as "less than", so the minimum is the best-ranked candidate. The empty list
    // has to be handled first, since the iterator returned for it could not be dereferenced.
    return *std::min_element(candidates.begin(), candidates.end(),
                             [&](CorvaneProvider a, CorvaneProvider b) { return ranksBefore(a, b, inputs.priority); });
}

// The favoured rating counts double. A provider rated speed 5 and quality 4 scores 14 for speed, 9
// for balanced and 13 for quality; one rated 4 and 5 scores 13, 9 and 14, so the two tie only
// under balanced.
int CorvaneAIRouter::providerScore(CorvaneProvider provider, CorvaneAIPriority priority) {
    const Rating r = kPlannerRatings[static_cast<size_t>(provider)];
    switch (priority) {
    case CorvaneAIPriority::speed: return 2 * r.speed + r.quality;
    case CorvaneAIPriority::balanced: return r.speed + r.quality;
    case CorvaneAIPriority::quality: return 2 * r.quality + r.speed;
    }
    return 0;
}

bool CorvaneAIRouter::ranksBefore(CorvaneProvider a, CorvaneProvider b, CorvaneAIPriority priority) {
    const int sa = providerScore(a, priority);
    const int sb = providerScore(b, priority);
    if (sa != sb) return sa > sb;
    // Breaking ties by enum value gives distinct providers a strict order, so sorting yields the
    // same plan every time.
    return static_cast<int>(a) < static_cast<int>(b);
}

QList<CorvaneRouteStep> CorvaneAIRouter::plan(const Inputs& in) {
    const auto [tier, effort] = tierAndEffort(in.task, in.priority);
    const bool critical = in.task == CorvaneAITask::critical;
    // An absent consent is not equal to true, so a question never answered blocks the cloud just
    // as a refusal does.
    const bool cloudAllowed = in.cloudConsent == true && !in.privateOnly && in.conditions.isOnline;
    const bool onDeviceUsable = in.appleAvailable && in.appleFits;

    auto providerStep = [&](CorvaneProvider p, const QString& reason) {
        CorvaneRouteStep step;
        step.route = CorvaneRoute::provider(p);
        // A forced model applies only to the forced provider; fail-over steps in the same plan
        // still get a model for the tier. The caller's resolver comes next, and the built-in
        // lookup serves when none was supplied.
        step.model = (in.forced == p && in.forcedModel)
                         ? *in.forcedModel
                         : (in.resolveModel ? in.resolveModel(p, tier) : corvane::model(p, tier));
        step.effort = effort;
        step.reason = reason;
        step.trimmed = false;
        return step;
    };
    auto onDeviceStep = [](const QString& reason, bool trimmed = false) {
        CorvaneRouteStep step;
        step.route = CorvaneRoute::apple();
        step.reason = reason;
        step.trimmed = trimmed;
        return step;
    };
    auto allowed = [&](CorvaneProvider p) { return isAllowed(p, in, cloudAllowed); };

    QList<CorvaneRouteStep> steps;

    // A provider test: exactly the forced provider, unless it is cloud under private-only.
    if (in.forced && !in.allowFailover) {
        // Connection, consent, online state and back-off are not consulted for a test, so it can
        // try a provider that an ordinary plan would leave out. The single step has no fallback,
        // which keeps another answerer from hiding a failed test.
        if (runsLocally(*in.forced, in) || !in.privateOnly)
            return {providerStep(*in.forced, QStringLiteral("Testing ") + corvane::shortName(*in.forced))};
        return {};
    }

    // A forced provider that is not allowed does not end planning: the request falls through to
    // the engine choice as if nothing had been forced.
    if (in.forced && allowed(*in.forced)) {
        steps.append(providerStep(*in.forced, corvane::shortName(*in.forced) + QStringLiteral(" requested")));
        if (onDeviceUsable) steps.append(onDeviceStep(kPlannerOnDevice));
    } else {
        // Adds nothing when no provider is allowed, so callers that also add the device model
        // still end up with a usable step.
        auto cloudPick = [&](const QString& reason) {
            if (auto p = pickProvider(in, cloudAllowed)) steps.append(providerStep(*p, reason));
        };
        switch (in.engine) {
        case CorvaneAIEngine::apple:
            if (onDeviceUsable) steps.append(onDeviceStep(kPlannerOnDevice));
            if (in.selected && allowed(*in.selected)) {
                const QString name = corvane::shortName(*in.selected);
                QString reason;
                // The reason mirrors why the device model is not alone in the plan: it comes first
                // and may fail, it exists but the prompt does not fit, or it is unavailable.
                if (onDeviceUsable)
                    reason = name + QStringLiteral(" if on-device fails");
                else if (in.appleAvailable)
                    reason = QStringLiteral("Too large for on-device") + kPlannerDash + name;
                else
                    reason = QStringLiteral("On-Device Intelligence isn't available") + kPlannerDash + name;
                steps.append(providerStep(*in.selected, reason));
            }
            break;
        case CorvaneAIEngine::gemini:
            if (allowed(CorvaneProvider::googleGemini))
                steps.append(providerStep(CorvaneProvider::googleGemini, QStringLiteral("Gemini")));
            // Being offline already removed the cloud step above, so the wording changes from a
            // fallback to a replacement.
            if (onDeviceUsable)
                steps.append(onDeviceStep(in.conditions.isOnline
                                              ? QStringLiteral("On-device if Gemini fails")
                                              : QStringLiteral("Offline — on-device instead of Gemini")));
            break;
        case CorvaneAIEngine::custom:
            if (in.selected && allowed(*in.selected))
                steps.append(
                    providerStep(*in.selected, QStringLiteral("Your provider: ") + corvane::shortName(*in.selected)));
            if (onDeviceUsable)
                steps.append(
                    onDeviceStep(QStringLiteral("On-device if ") +
                                 (in.selected ? corvane::shortName(*in.selected) : QStringLiteral("your provider")) +
                                 QStringLiteral(" fails")));
            break;
        // The first matching branch decides, so the order sets precedence: connectivity, then
        // whether the device model can take the prompt, then device load, then data saving, and
        // only then the nature of the work. A hot device on a constrained network therefore still
        // offloads.
        case CorvaneAIEngine::smart: {
            const QStringList offload = offloadReasons(in.conditions);
            if (!in.conditions.isOnline) {
                if (onDeviceUsable) steps.append(onDeviceStep(QStringLiteral("Offline — on-device")));
            } else if (!onDeviceUsable) {
                cloudPick((in.appleAvailable ? QStringLiteral("Too large for on-device")
                                             : QStringLiteral("On-Device Intelligence isn't available")) +
                          QStringLiteral(" — cloud"));
            } else if (!offload.isEmpty()) {
                // From this branch on the device model is known to be usable, which is why its
                // steps are added without another check.
                cloudPick(QStringLiteral("Offloading to the cloud: ") + offload.join(QStringLiteral(", ")));
                steps.append(onDeviceStep(kPlannerCloudFallback));
            } else if (in.conditions.isNetworkConstrained) {
                steps.append(onDeviceStep(QStringLiteral("Low Data Mode — on-device")));
            } else if (critical) {
                cloudPick(QStringLiteral("Critical work — best cloud model"));
                steps.append(onDeviceStep(kPlannerCloudFallback));
            } else if (in.priority == CorvaneAIPriority::quality && in.task == CorvaneAITask::heavy) {
                cloudPick(QStringLiteral("Quality mode: deep work in the cloud"));
                steps.append(onDeviceStep(kPlannerCloudFallback));
            } else if (in.task == CorvaneAITask::quick || in.task == CorvaneAITask::standard) {
                steps.append(onDeviceStep(QStringLiteral("Quick task: private and free on-device")));
            } else if (in.promptCharacters <= kShortPromptCharacters) {
                steps.append(onDeviceStep(QStringLiteral("Short enough for on-device")));
            } else {
                cloudPick(QStringLiteral("Long document — the cloud handles it better"));
                steps.append(onDeviceStep(kPlannerCloudFallback));
            }
            break;
        }
        }

        // The user's own provider.
        if (in.selected && allowed(*in.selected) &&
            std::none_of(steps.begin(), steps.end(),
                         [&](const CorvaneRouteStep& s) { return s.route == CorvaneRoute::provider(*in.selected); }))
            steps.append(
                providerStep(*in.selected, QStringLiteral("Your provider: ") + corvane::shortName(*in.selected)));

        // Private-only processing puts the device first.
        if (in.privateOnly && onDeviceUsable && (steps.isEmpty() || !steps.first().route.isApple())) {
            // An on-device step further down carries a reason written for a fallback, so it is
            // removed and a fresh one put in front. Provider steps keep their relative order.
            steps.removeIf([](const CorvaneRouteStep& s) { return s.route.isApple(); });
            steps.prepend(onDeviceStep(kPlannerOnDevice));
        }
    }

    // Fail-over: every other usable provider, best first; the first step of a route wins.
    QList<CorvaneProvider> candidates = failoverCandidates(in, cloudAllowed);
    std::sort(candidates.begin(), candidates.end(),
              [&](CorvaneProvider a, CorvaneProvider b) { return ranksBefore(a, b, in.priority); });
    for (CorvaneProvider p : candidates)
        steps.append(providerStep(p, QStringLiteral("Failover: ") + corvane::shortName(p)));
    // Compares routes only, not models or reasons, so the earlier step keeps its more specific
    // reason. With two connected providers A and B, A ranked first, and a long heavy request under
    // balanced, the steps A, device, A, B become A, device, B.
    QList<CorvaneRouteStep> unique;
    for (const auto& step : steps)
        if (std::none_of(unique.begin(), unique.end(), [&](const CorvaneRouteStep& u) { return sameRoute(u, step); }))
            unique.append(step);
    steps = std::move(unique);

    if (onDeviceUsable && !hasOnDevice(steps)) steps.append(onDeviceStep(kPlannerOnDevice));
    // The trimmed flag marks that the full prompt does not fit. This step comes after every
    // provider, so a shortened prompt is tried only when the others have failed.
    if (in.appleAvailable && !in.appleFits && !hasOnDevice(steps))
        steps.append(onDeviceStep(QStringLiteral("Last resort: on-device with a shortened prompt"), true));

    // Back-off: skip provider-model pairs that recently reported a missing model or quota.
    if (in.backedOff.isEmpty()) return steps;
    QList<CorvaneRouteStep> filtered;
    for (const auto& step : steps) {
        const auto provider = step.route.asProvider();
        // The key must be built exactly as the entries of backedOff are: display name, "|", model
        // id. On-device steps have no provider and always pass.
        if (provider && step.model && in.backedOff.contains(corvane::displayName(*provider) + u'|' + *step.model))
            continue;
        filtered.append(step);
    }
    // If every step is backed off, the unfiltered plan is returned, since a retry may succeed
    // while an empty plan cannot.
    return filtered.isEmpty() ? steps : filtered;
}
