#include "Tessaly/AI/CorvaneRoutePlanner.h"

#include <gtest/gtest.h>

namespace {

using P = CorvaneProvider;
using Inputs = CorvaneAIRouter::Inputs;

// A usable device model, online, consent given, balanced smart engine, standard task.
Inputs baseInputs() {
    Inputs in;
    in.appleAvailable = true;
    in.appleFits = true;
    in.cloudConsent = true;
    in.conditions.isOnline = true;
    in.conditions.availableMemoryMB = 4096;
    in.resolveModel = [](CorvaneProvider p, CorvaneProviderTier tier) -> QString {
        return corvane::shortName(p) + u'/' + ts::rawValue(tier);
    };
    return in;
}

// "route|reason", with "*" after a trimmed step.
QStringList describe(const QList<CorvaneRouteStep>& steps) {
    QStringList out;
    for (const auto& s : steps) {
        const auto provider = s.route.asProvider();
        out << (provider ? corvane::shortName(*provider) : QStringLiteral("device")) + u'|' + s.reason +
                   (s.trimmed ? QStringLiteral("*") : QString());
    }
    return out;
}

struct Case {
    const char* name;
    std::function<void(Inputs&)> setup;
    QStringList expected;
};

}  // namespace

TEST(RoutePlanner, CaseTable) {
    const std::vector<Case> cases{
        // Smart engine.
        {"smart standard task stays on the device, fail-over best first",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
         },
         {"device|Quick task: private and free on-device", "OpenAI|Failover: OpenAI", "Groq|Failover: Groq"}},
        {"the selected provider follows the device",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
             in.selected = P::groq;
         },
         {"device|Quick task: private and free on-device", "Groq|Your provider: Groq", "OpenAI|Failover: OpenAI"}},
        {"heavy task of 5000 characters is short enough",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
             in.task = CorvaneAITask::heavy;
             in.promptCharacters = 5000;
         },
         {"device|Short enough for on-device", "OpenAI|Failover: OpenAI", "Groq|Failover: Groq"}},
        {"heavy task of 5001 characters goes to the cloud",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
             in.task = CorvaneAITask::heavy;
             in.promptCharacters = 5001;
         },
         {"OpenAI|Long document — the cloud handles it better", "device|On-device if the cloud fails",
          "Groq|Failover: Groq"}},
        {"consent never answered plans no cloud provider",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
             in.cloudConsent.reset();
         },
         {"device|Quick task: private and free on-device"}},
        {"consent refused and no device model gives nothing",
         [](Inputs& in) {
             in.connected = {P::groq};
             in.cloudConsent = false;
             in.appleAvailable = false;
         },
         {}},
        {"offline: the selected cloud provider is out, a local server stays",
         [](Inputs& in) {
             in.connected = {P::openAI, P::ollamaLocal};
             in.selected = P::openAI;
             in.conditions.isOnline = false;
         },
         {"device|Offline — on-device", "Ollama|Failover: Ollama"}},
        {"private-only puts the device before a local server",
         [](Inputs& in) {
             in.connected = {P::ollamaLocal, P::openAI};
             in.selected = P::ollamaLocal;
             in.privateOnly = true;
             in.task = CorvaneAITask::critical;
         },
         {"device|On-Device Intelligence", "Ollama|Critical work — best cloud model"}},
        {"a hot device in Low Power Mode offloads",
         [](Inputs& in) {
             in.connected = {P::openAI};
             in.conditions.thermal = CorvaneThermalState::serious;
             in.conditions.lowPowerMode = true;
         },
         {"OpenAI|Offloading to the cloud: device is hot, Low Power Mode is on",
          "device|On-device if the cloud fails"}},
        {"offloading with nothing connected keeps the device fallback",
         [](Inputs& in) { in.conditions.availableMemoryMB = 699; },
         {"device|On-device if the cloud fails"}},
        {"Low Data Mode stays on the device",
         [](Inputs& in) {
             in.connected = {P::groq};
             in.conditions.isNetworkConstrained = true;
             in.task = CorvaneAITask::critical;
         },
         {"device|Low Data Mode — on-device", "Groq|Failover: Groq"}},
        {"quality heavy work goes to the cloud",
         [](Inputs& in) {
             in.connected = {P::groq};
             in.priority = CorvaneAIPriority::quality;
             in.task = CorvaneAITask::heavy;
         },
         {"Groq|Quality mode: deep work in the cloud", "device|On-device if the cloud fails"}},
        {"device model unavailable: cloud pick",
         [](Inputs& in) {
             in.connected = {P::groq, P::anthropic};
             in.appleAvailable = false;
         },
         {"Groq|On-Device Intelligence isn't available — cloud", "Claude|Failover: Claude"}},
        {"prompt too long for the device: cloud, then the shortened last resort",
         [](Inputs& in) {
             in.connected = {P::groq};
             in.appleFits = false;
         },
         {"Groq|Too large for on-device — cloud", "device|Last resort: on-device with a shortened prompt*"}},
        {"prompt too long and nothing connected: only the last resort",
         [](Inputs& in) { in.appleFits = false; },
         {"device|Last resort: on-device with a shortened prompt*"}},
        // DeepSeek opt-in.
        {"DeepSeek opted in but not selected is never planned",
         [](Inputs& in) {
             in.connected = {P::deepSeek};
             in.optedIn = {P::deepSeek};
         },
         {"device|Quick task: private and free on-device"}},
        {"DeepSeek selected without opt-in is not allowed",
         [](Inputs& in) {
             in.connected = {P::deepSeek};
             in.selected = P::deepSeek;
             in.engine = CorvaneAIEngine::custom;
         },
         {"device|On-device if DeepSeek fails"}},
        {"DeepSeek selected and opted in under the custom engine",
         [](Inputs& in) {
             in.connected = {P::deepSeek, P::groq};
             in.optedIn = {P::deepSeek};
             in.selected = P::deepSeek;
             in.engine = CorvaneAIEngine::custom;
         },
         {"DeepSeek|Your provider: DeepSeek", "device|On-device if DeepSeek fails", "Groq|Failover: Groq"}},
        // The other engines.
        {"on-device engine with a selected provider",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::apple;
             in.connected = {P::groq, P::openAI};
             in.selected = P::groq;
         },
         {"device|On-Device Intelligence", "Groq|Groq if on-device fails", "OpenAI|Failover: OpenAI"}},
        {"on-device engine while the device model is unavailable",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::apple;
             in.connected = {P::groq};
             in.selected = P::groq;
             in.appleAvailable = false;
         },
         {"Groq|On-Device Intelligence isn't available — Groq"}},
        {"on-device engine with a prompt too long for it",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::apple;
             in.connected = {P::groq};
             in.selected = P::groq;
             in.appleFits = false;
         },
         {"Groq|Too large for on-device — Groq", "device|Last resort: on-device with a shortened prompt*"}},
        {"Gemini engine",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::gemini;
             in.connected = {P::googleGemini, P::groq};
         },
         {"Gemini|Gemini", "device|On-device if Gemini fails", "Groq|Failover: Groq"}},
        {"Gemini engine offline",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::gemini;
             in.connected = {P::googleGemini};
             in.conditions.isOnline = false;
         },
         {"device|Offline — on-device instead of Gemini"}},
        {"custom engine with its provider",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::custom;
             in.connected = {P::groq, P::mistral};
             in.selected = P::mistral;
         },
         {"Mistral|Your provider: Mistral", "device|On-device if Mistral fails", "Groq|Failover: Groq"}},
        {"custom engine without a selection",
         [](Inputs& in) {
             in.engine = CorvaneAIEngine::custom;
             in.connected = {P::groq};
         },
         {"device|On-device if your provider fails", "Groq|Failover: Groq"}},
        // Forced providers.
        {"a provider test plans exactly that provider, connected or not",
         [](Inputs& in) {
             in.forced = P::openAI;
             in.forcedModel = QStringLiteral("o3");
             in.allowFailover = false;
             in.cloudConsent.reset();
         },
         {"OpenAI|Testing OpenAI"}},
        {"a cloud provider test under private-only plans nothing",
         [](Inputs& in) {
             in.forced = P::openAI;
             in.allowFailover = false;
             in.privateOnly = true;
         },
         {}},
        {"a local server test under private-only is planned",
         [](Inputs& in) {
             in.forced = P::lmStudio;
             in.allowFailover = false;
             in.privateOnly = true;
         },
         {"LM Studio|Testing LM Studio"}},
        {"a forced provider with fail-over skips the engine rules",
         [](Inputs& in) {
             in.forced = P::anthropic;
             in.connected = {P::anthropic, P::groq};
             in.task = CorvaneAITask::heavy;
         },
         {"Claude|Claude requested", "device|On-Device Intelligence", "Groq|Failover: Groq"}},
        {"a forced provider that is not allowed is ignored",
         [](Inputs& in) {
             in.forced = P::anthropic;
             in.connected = {P::groq};
         },
         {"device|Quick task: private and free on-device", "Groq|Failover: Groq"}},
        // A local server entry that points at a cloud address is cloud.
        {"a remote local server is excluded under private-only",
         [](Inputs& in) {
             in.connected = {P::ollamaLocal};
             in.selected = P::ollamaLocal;
             in.remoteLocalServers = {P::ollamaLocal};
             in.privateOnly = true;
         },
         {"device|Quick task: private and free on-device"}},
        {"a remote local server needs consent",
         [](Inputs& in) {
             in.connected = {P::ollamaLocal};
             in.remoteLocalServers = {P::ollamaLocal};
             in.appleAvailable = false;
             in.cloudConsent.reset();
         },
         {}},
        {"a remote local server with consent is planned",
         [](Inputs& in) {
             in.connected = {P::ollamaLocal};
             in.remoteLocalServers = {P::ollamaLocal};
             in.appleAvailable = false;
         },
         {"Ollama|On-Device Intelligence isn't available — cloud"}},
        {"a remote local server test under private-only plans nothing",
         [](Inputs& in) {
             in.forced = P::ollamaLocal;
             in.allowFailover = false;
             in.privateOnly = true;
             in.remoteLocalServers = {P::ollamaLocal};
         },
         {}},
        // Back-off.
        {"a backed-off pair is dropped",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
             in.backedOff = {QStringLiteral("OpenAI|OpenAI/Default")};
         },
         {"device|Quick task: private and free on-device", "Groq|Failover: Groq"}},
        {"a back-off for another model keeps the step",
         [](Inputs& in) {
             in.connected = {P::openAI};
             in.backedOff = {QStringLiteral("OpenAI|OpenAI/Best")};
         },
         {"device|Quick task: private and free on-device", "OpenAI|Failover: OpenAI"}},
        {"when everything is backed off the unfiltered list is kept",
         [](Inputs& in) {
             in.connected = {P::groq, P::openAI};
             in.appleAvailable = false;
             in.backedOff = {QStringLiteral("OpenAI|OpenAI/Default"), QStringLiteral("Groq (Free)|Groq/Default")};
         },
         {"OpenAI|On-Device Intelligence isn't available — cloud", "Groq|Failover: Groq"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in = baseInputs();
        c.setup(in);
        EXPECT_EQ(describe(CorvaneAIRouter::plan(in)).join(u'\n'), c.expected.join(u'\n'));
    }
}

TEST(RoutePlanner, StepsCarryTheTierEffortAndForcedModel) {
    struct TierCase {
        CorvaneAITask task;
        CorvaneAIPriority priority;
        const char* model;
        CorvaneEffort effort;
    };
    const std::vector<TierCase> table{
        {CorvaneAITask::quick, CorvaneAIPriority::speed, "Groq/Fast", CorvaneEffort::low},
        {CorvaneAITask::quick, CorvaneAIPriority::balanced, "Groq/Fast", CorvaneEffort::low},
        {CorvaneAITask::quick, CorvaneAIPriority::quality, "Groq/Default", CorvaneEffort::medium},
        {CorvaneAITask::standard, CorvaneAIPriority::speed, "Groq/Default", CorvaneEffort::low},
        {CorvaneAITask::standard, CorvaneAIPriority::quality, "Groq/Default", CorvaneEffort::medium},
        {CorvaneAITask::heavy, CorvaneAIPriority::speed, "Groq/Default", CorvaneEffort::low},
        {CorvaneAITask::heavy, CorvaneAIPriority::balanced, "Groq/Default", CorvaneEffort::medium},
        {CorvaneAITask::heavy, CorvaneAIPriority::quality, "Groq/Best", CorvaneEffort::high},
        {CorvaneAITask::critical, CorvaneAIPriority::speed, "Groq/Best", CorvaneEffort::high},
        {CorvaneAITask::critical, CorvaneAIPriority::balanced, "Groq/Best", CorvaneEffort::high},
    };
    for (const auto& t : table) {
        Inputs in = baseInputs();
        in.connected = {P::groq};
        in.task = t.task;
        in.priority = t.priority;
        const auto steps = CorvaneAIRouter::plan(in);
        const auto groq =
            std::find_if(steps.begin(), steps.end(), [](const auto& s) { return s.route.asProvider() == P::groq; });
        ASSERT_NE(groq, steps.end());
        EXPECT_EQ(groq->model, QString::fromLatin1(t.model)) << t.model;
        EXPECT_EQ(groq->effort, t.effort) << t.model;
        for (const auto& s : steps)
            if (s.route.isApple()) {
                EXPECT_FALSE(s.model);
                EXPECT_FALSE(s.effort);
            }
    }

    Inputs in = baseInputs();
    in.forced = P::openAI;
    in.forcedModel = QStringLiteral("o3");
    in.connected = {P::openAI, P::groq};
    const auto steps = CorvaneAIRouter::plan(in);
    EXPECT_EQ(steps[0].model, QStringLiteral("o3"));
    EXPECT_EQ(steps.last().model, QStringLiteral("Groq/Default"));
}

TEST(RoutePlanner, ThreeRankingsAndTies) {
    const std::vector<std::pair<CorvaneAIPriority, QStringList>> orders{
        {CorvaneAIPriority::speed,
         {"Groq", "Cloudflare", "OpenAI", "Gemini", "Mistral", "DeepSeek", "Claude", "Together", "Muse", "Grok",
          "OpenRouter", "Ollama", "LM Studio", "Hugging Face"}},
        {CorvaneAIPriority::balanced,
         {"OpenAI", "Groq", "Cloudflare", "Claude", "Gemini", "Mistral", "DeepSeek", "Muse", "Together", "Grok",
          "OpenRouter", "Ollama", "LM Studio", "Hugging Face"}},
        {CorvaneAIPriority::quality,
         {"OpenAI", "Claude", "Groq", "Muse", "Cloudflare", "Gemini", "Mistral", "DeepSeek", "Grok", "Together",
          "OpenRouter", "Ollama", "LM Studio", "Hugging Face"}},
    };
    for (const auto& [priority, expected] : orders) {
        auto providers = corvane::allProviders();
        std::reverse(providers.begin(), providers.end());  // the walk order must not matter
        std::sort(providers.begin(), providers.end(),
                  [&](P a, P b) { return CorvaneAIRouter::ranksBefore(a, b, priority); });
        QStringList names;
        for (P p : providers) names << corvane::shortName(p);
        EXPECT_EQ(names, expected);
    }
    EXPECT_EQ(CorvaneAIRouter::providerScore(P::anthropic, CorvaneAIPriority::speed), 11);
    EXPECT_EQ(CorvaneAIRouter::providerScore(P::togetherAI, CorvaneAIPriority::speed), 11);
    EXPECT_TRUE(CorvaneAIRouter::ranksBefore(P::anthropic, P::togetherAI, CorvaneAIPriority::speed));
    EXPECT_FALSE(CorvaneAIRouter::ranksBefore(P::togetherAI, P::anthropic, CorvaneAIPriority::speed));

    // With no selection the single cloud pick is the best candidate for the priority.
    Inputs in = baseInputs();
    in.appleAvailable = false;
    in.connected = {P::anthropic, P::groq, P::meta};
    in.priority = CorvaneAIPriority::speed;
    EXPECT_EQ(CorvaneAIRouter::pickProvider(in, true), P::groq);
    in.priority = CorvaneAIPriority::quality;
    EXPECT_EQ(CorvaneAIRouter::pickProvider(in, true), P::anthropic);
}

TEST(RoutePlanner, OffloadReasons) {
    CorvaneDeviceConditions c;
    c.availableMemoryMB = 700;
    c.thermal = CorvaneThermalState::fair;
    EXPECT_TRUE(offloadReasons(c).isEmpty());
    c.thermal = CorvaneThermalState::critical;
    c.availableMemoryMB = 699;
    c.lowPowerMode = true;
    EXPECT_EQ(offloadReasons(c), (QStringList{"device is hot", "memory is low", "Low Power Mode is on"}));
}
