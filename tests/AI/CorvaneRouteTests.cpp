/*
 * Pins exact strings and values: enum raw texts, legacy engine names, route names with their
 * equality and hashes, the one-line report summary, and the device conditions that follow from
 * network path reports. The expectations are literals, so a changed label, separator or fallback
 * number fails here. The network test drives a single monitor through successive path updates and
 * reads it both directly and through snapshots, so the order of its steps matters.
 */
#include "Tessaly/AI/CorvaneNetworkMonitor.h"
#include "Tessaly/AI/CorvaneRoute.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(CorvaneRoute, EnumerationsAndLegacyEngineNames) {
    EXPECT_EQ(ts::rawValue(CorvaneAIEngine::apple), QStringLiteral("On-Device Intelligence"));
    EXPECT_EQ(ts::enumFromRaw<CorvaneAIEngine>(u"Custom Provider"), CorvaneAIEngine::custom);
    EXPECT_EQ(ts::enumFromRaw<CorvaneAIPriority>(u"balanced"), std::nullopt);
    EXPECT_EQ(ts::enumFromRaw<CorvaneAITask>(u"critical"), CorvaneAITask::critical);

    // Names match by listed spelling, not by ignoring case: "Smart" and "smart" are both accepted
    // while "SMART" is not, and "onDevice" works where "ondevice" does not. An unknown or null
    // name gives nullopt instead of a default engine, which leaves the fallback to the caller.
    const std::vector<std::pair<QString, std::optional<CorvaneAIEngine>>> legacy{
        {QStringLiteral("Smart"), CorvaneAIEngine::smart},
        {QStringLiteral("smart"), CorvaneAIEngine::smart},
        {QStringLiteral("SMART"), std::nullopt},
        {QStringLiteral("Apple"), CorvaneAIEngine::apple},
        {QStringLiteral("Apple Intelligence"), CorvaneAIEngine::apple},
        {QStringLiteral("On-Device Intelligence"), CorvaneAIEngine::apple},
        {QStringLiteral("onDevice"), CorvaneAIEngine::apple},
        {QStringLiteral("Gemini"), CorvaneAIEngine::gemini},
        {QStringLiteral("Google Gemini"), CorvaneAIEngine::gemini},
        {QStringLiteral("Custom"), CorvaneAIEngine::custom},
        {QStringLiteral("provider"), CorvaneAIEngine::custom},
        {QStringLiteral("Custom Provider"), CorvaneAIEngine::custom},
        {QStringLiteral("ondevice"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [name, engine] : legacy)
        EXPECT_EQ(corvane::engineFromLegacyName(name), engine) << name.toStdString();
}

TEST(CorvaneRoute, NamesEqualityAndHashing) {
    EXPECT_EQ(CorvaneRoute::apple().name(), QStringLiteral("On-Device Intelligence"));
    EXPECT_EQ(CorvaneRoute::provider(CorvaneProvider::anthropic).name(), QStringLiteral("Claude"));
    EXPECT_EQ(CorvaneRoute::provider(CorvaneProvider::lmStudio).name(), QStringLiteral("LM Studio"));
    EXPECT_EQ(CorvaneRoute::provider(CorvaneProvider::groq), CorvaneRoute::provider(CorvaneProvider::groq));
    EXPECT_NE(CorvaneRoute::provider(CorvaneProvider::groq), CorvaneRoute::apple());
    EXPECT_NE(CorvaneRoute::provider(CorvaneProvider::groq), CorvaneRoute::provider(CorvaneProvider::openAI));

    // Both routes go in twice, built by separate calls. The size stays at 2 only if equality and
    // qHash agree, because QSet looks for a duplicate by hash first.
    QSet<CorvaneRoute> routes{CorvaneRoute::apple(), CorvaneRoute::provider(CorvaneProvider::groq)};
    routes.insert(CorvaneRoute::provider(CorvaneProvider::groq));
    routes.insert(CorvaneRoute::apple());
    EXPECT_EQ(routes.size(), 2);
    EXPECT_EQ(qHash(CorvaneRoute::provider(CorvaneProvider::groq)), qHashMulti(0, 1, QStringLiteral("Groq (Free)")));
}

TEST(CorvaneRoute, ReportSummaryLines) {
    struct Case {
        CorvaneRouteReport report;
        QString line;
    };
    const QString rejected = QStringLiteral("OpenAI: API key rejected");
    // The masked count picks the wording: 0 leaves the part out, 1 gives "detail", 2 gives
    // "details". Earlier failures follow "after:" when an engine answered, and a dash when none
    // did, joined by "; ". The last number never reaches the line, as the 12 in the first case
    // shows.
    const std::vector<Case> cases{
        {{QStringLiteral("On-Device Intelligence"), QStringLiteral("on-device"), std::nullopt, {}, 0, 12},
         QStringLiteral("On-Device Intelligence · on-device")},
        {{QStringLiteral("On-Device Intelligence"), std::nullopt, std::nullopt, {}, 0, 0},
         QStringLiteral("On-Device Intelligence")},
        {{QStringLiteral("Groq"), QStringLiteral("m1"), std::nullopt, {rejected}, 2, 0},
         QStringLiteral("Groq · m1 · 2 private details masked (after: OpenAI: API key rejected)")},
        {{QStringLiteral("Groq"), std::nullopt, std::nullopt, {}, 1, 0},
         QStringLiteral("Groq · 1 private detail masked")},
        {{std::nullopt, std::nullopt, std::nullopt, {}, 0, 0}, QStringLiteral("No AI could answer")},
        {{std::nullopt, std::nullopt, std::nullopt, {rejected, QStringLiteral("Groq: offline")}, 0, 0},
         QStringLiteral("No AI could answer — OpenAI: API key rejected; Groq: offline")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.report.summary(), c.line);
}

TEST(CorvaneNetworkMonitor, FlagsFollowPathReportsAndMemoryIsInMiB) {
    CorvaneNetwork network;
    auto snapshot = CorvaneDeviceConditions::current(network);
    // Before any path report the monitor counts as online and unconstrained.
    EXPECT_TRUE(snapshot.isOnline);
    EXPECT_FALSE(snapshot.isNetworkConstrained);
    EXPECT_GT(snapshot.availableMemoryMB, 0);

    using S = CorvaneNetwork::Path::Status;
    network.pathDidUpdate({S::unsatisfied, false});
    EXPECT_FALSE(CorvaneDeviceConditions::current(network).isOnline);
    // A path that still requires a connection counts as offline, just like an unsatisfied one.
    network.pathDidUpdate({S::requiresConnection, false});
    EXPECT_FALSE(network.isOnline());
    network.pathDidUpdate({S::satisfied, true});
    snapshot = CorvaneDeviceConditions::current(network);
    EXPECT_TRUE(snapshot.isOnline);
    EXPECT_TRUE(snapshot.isNetworkConstrained);

    // One MiB is 1048576 bytes, so 734003200 is exactly 700 and one byte less rounds down to 699.
    // Zero and negative readings fall back to 4096.
    EXPECT_EQ(corvane::availableMemoryMB(734003200), 700);
    EXPECT_EQ(corvane::availableMemoryMB(734003199), 699);
    EXPECT_EQ(corvane::availableMemoryMB(0), 4096);
    EXPECT_EQ(corvane::availableMemoryMB(-5), 4096);
}
