/*
 * Checks the log of AI requests, which keeps totals per route and a newest-first list of recent
 * entries, and the way it is stored in the preferences. A record changes the log in memory at once
 * and marks a save as pending; the save runs on a later turn of the event loop, or when the log is
 * destroyed. Tests therefore wait for the pending flag to clear, or end the log's scope, before
 * they read the stored bytes. The hand-written encoders are compared byte for byte with the
 * generic JSON encoding. One further test covers the consent centre's list of waiting providers.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "tests/Support/TestSupport.h"

#include <QSignalSpy>
#include <limits>
#include <random>
#include <gtest/gtest.h>

namespace ai_usage_tests {

// The path is declared before the preferences because members are initialised in that order and
// the preferences are opened on it. Tests reopen the same path to see what really reached the
// file.
struct UsageTest : testing::Test {
    QString path = ts::test::homeFolder() + QStringLiteral("/usage.json");
    ts::Preferences prefs{path};
};

const CorvaneRoute openAI = CorvaneRoute::provider(CorvaneProvider::openAI);

}  // namespace ai_usage_tests
using namespace ai_usage_tests;

TEST_F(UsageTest, TotalsTokensAndCostPerRoute) {
    CorvaneAIUsage usage(prefs);
    // Without reported token counts they are estimated at four characters a token, rounded down:
    // 400 / 4 = 100 for the prompt, and 203 / 4 = 50.75, which gives 50 for the answer.
    usage.recordSuccess(openAI, QStringLiteral("gpt"), 120, QString(400, u'p'), QString(203, u'a'), std::nullopt);
    const auto s = usage.stats().at(QStringLiteral("OpenAI"));
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.failures, 0);
    EXPECT_EQ(s.totalLatencyMs, 120);
    EXPECT_EQ(s.inputTokens, 100);
    EXPECT_EQ(s.outputTokens, 50);
    EXPECT_DOUBLE_EQ(s.estimatedCost, 0.0006);

    // Both texts are empty, so an estimate would give no tokens and no cost; the 0.009 can only
    // come from the reported counts of 1000 and 500.
    usage.recordSuccess(CorvaneRoute::provider(CorvaneProvider::anthropic), QStringLiteral("c"), 10, QString(),
                        QString(), CorvaneTokenUsage{1000, 500});
    EXPECT_DOUBLE_EQ(usage.stats().at(QStringLiteral("Claude")).estimatedCost, 0.009);

    usage.recordSuccess(CorvaneRoute::provider(CorvaneProvider::groq), QStringLiteral("g"), 5, QString(40, u'x'),
                        QString(3, u'y'), std::nullopt);
    EXPECT_EQ(usage.stats().at(QStringLiteral("Groq")).inputTokens, 10);
    EXPECT_EQ(usage.stats().at(QStringLiteral("Groq")).outputTokens, 0);  // under 4 characters
    // Ten input tokens were counted, yet the cost stays zero: tokens alone do not make a cost on
    // this route.
    EXPECT_EQ(usage.stats().at(QStringLiteral("Groq")).estimatedCost, 0.0);

    // On-device: tokens (user-perceived characters) but no cost, and no model in the entry.
    usage.recordSuccess(CorvaneRoute::apple(), std::nullopt, 30, QStringLiteral("👨‍👩‍👧").repeated(8),
                        QString(), std::nullopt);
    // Each family emoji is one perceived character but eight UTF-16 units. Eight of them make 8 /
    // 4 = 2 tokens, where counting units would give 64 / 4 = 16.
    EXPECT_EQ(usage.stats().at(QStringLiteral("On-Device Intelligence")).inputTokens, 2);
    EXPECT_EQ(usage.stats().at(QStringLiteral("On-Device Intelligence")).estimatedCost, 0.0);
    EXPECT_FALSE(usage.recent().front().model.has_value());

    // A failure counts as a request and adds its time, 120 + 40 = 160 ms, but leaves the tokens as
    // they were.
    usage.recordFailure(openAI, QStringLiteral("gpt"), 40, QStringLiteral("API key rejected"));
    const auto after = usage.stats().at(QStringLiteral("OpenAI"));
    EXPECT_EQ(after.requests, 2);
    EXPECT_EQ(after.failures, 1);
    EXPECT_EQ(after.totalLatencyMs, 160);
    EXPECT_EQ(after.inputTokens, 100);
    EXPECT_FALSE(usage.recent().front().success);
    EXPECT_EQ(usage.recent().front().detail, QStringLiteral("API key rejected"));
    // Index 1 is the entry recorded just before the failure, the on-device success, and a success
    // carries no detail.
    EXPECT_FALSE(usage.recent()[1].detail.has_value());
}

TEST_F(UsageTest, KeepsTheNewestFiftyAndSurvivesARestart) {
    {
        CorvaneAIUsage usage(prefs);
        QSignalSpy spy(&usage, &CorvaneAIUsage::changed);
        // One record more than the list holds: m0 drops out, and m1 becomes the oldest. The change
        // signal comes once per record, even though saves are put off.
        for (int i = 0; i < 51; ++i)
            usage.recordFailure(openAI, QStringLiteral("m%1").arg(i), i, QStringLiteral("offline"));
        EXPECT_EQ(spy.count(), 51);
        ASSERT_EQ(usage.recent().size(), 50u);
        EXPECT_EQ(usage.recent().front().model, QStringLiteral("m50"));
        EXPECT_EQ(usage.recent().back().model, QStringLiteral("m1"));
    }
    // The log above has gone out of scope and written what was pending, so a second preferences
    // object can read it from the file.
    ts::Preferences reread(path);
    const auto bytes = reread.dataValue(QStringLiteral("corvane.ai.usage.v1"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->contains("\"recent\"") && bytes->contains("\"stats\"") && bytes->contains("\"totalLatencyMs\""));
    CorvaneAIUsage restarted(reread);
    EXPECT_EQ(restarted.recent().size(), 50u);
    EXPECT_EQ(restarted.recent().front().model, QStringLiteral("m50"));
    // The totals are not cut with the list: they still count all 51 requests while 50 entries
    // remain.
    EXPECT_EQ(restarted.stats().at(QStringLiteral("OpenAI")).requests, 51);
    EXPECT_EQ(restarted.stats().at(QStringLiteral("OpenAI")).failures, 51);
}

// The stored bytes are the stored form's own encoding, from a fresh log and from one read back.
TEST_F(UsageTest, StoredBytesAreTheEncodingOfTheWholeLog) {
    // Waits for the pending save, then builds the expected bytes from the log's present totals and
    // entries. Call it only while the log is alive and after the records it should cover.
    const auto stored = [&](const CorvaneAIUsage& usage) {
        EXPECT_TRUE(ts::test::waitUntil([&] { return !usage.hasPendingSave(); }));
        EXPECT_EQ(prefs.dataValue(QString::fromLatin1(CorvaneAIUsage::kStorageKey)),
                  ts::json::encode(CorvaneAIUsageSaved{usage.stats(), {usage.recent().begin(), usage.recent().end()}}));
    };
    {
        CorvaneAIUsage usage(prefs);
        // Clearing a log that has no entries must still store something: the encoding of an empty
        // log is expected under the key.
        usage.clear();
        stored(usage);
        usage.recordSuccess(openAI, QStringLiteral("gpt"), 12, QStringLiteral("p"), QStringLiteral("a"), std::nullopt);
        usage.recordSuccess(CorvaneRoute::apple(), std::nullopt, 3, QString(), QString(), CorvaneTokenUsage{7, 2});
        // The quotation mark and the brackets outside ASCII make this text one that cannot be
        // copied into JSON unchanged or byte by byte.
        usage.recordFailure(openAI, QStringLiteral("gpt"), 40, QStringLiteral("Quote \" and ⟦x⟧"));
        stored(usage);
    }
    CorvaneAIUsage restarted(prefs);
    ASSERT_EQ(restarted.recent().size(), 3u);
    // The new entry joins three that were read from storage, so the stored bytes must come out
    // right for a mix of both.
    restarted.recordFailure(CorvaneRoute::provider(CorvaneProvider::groq), QStringLiteral("g"), 1, QStringLiteral("x"));
    stored(restarted);
}

// No record saves inside the request that made it: records made within one turn of the
// event loop share one save at the next turn, and what is pending when the log goes is saved.
TEST_F(UsageTest, RecordsShareASaveAfterTheRequestAndNothingIsLost) {
    const QString key = QString::fromLatin1(CorvaneAIUsage::kStorageKey);
    int saves = 0;
    // The signal fires for other keys as well; only changes of the log's own key are counted as
    // saves.
    QObject::connect(&prefs, &ts::Preferences::changed, [&](const QString& changed) { saves += changed == key; });
    {
        CorvaneAIUsage usage(prefs);
        for (int i = 0; i < 60; ++i)
            usage.recordSuccess(openAI, QStringLiteral("m%1").arg(i), i, QStringLiteral("p"), QStringLiteral("a"),
                                std::nullopt);
        // The loop never returns to the event loop, so none of the 60 records can have been saved
        // yet.
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(usage.hasPendingSave());
        ASSERT_TRUE(ts::test::waitUntil([&] { return !usage.hasPendingSave(); }));
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(prefs.dataValue(key),
                  ts::json::encode(CorvaneAIUsageSaved{usage.stats(), {usage.recent().begin(), usage.recent().end()}}));

        // This record is left pending on purpose: the scope ends before the event loop turns, and
        // only the log's destruction can save it.
        usage.recordFailure(openAI, QStringLiteral("last"), 1, QStringLiteral("offline"));
        EXPECT_TRUE(usage.hasPendingSave());
    }
    ts::Preferences reread(path);
    CorvaneAIUsage restarted(reread);
    ASSERT_EQ(restarted.recent().size(), 50u);
    EXPECT_EQ(restarted.recent().front().model, QStringLiteral("last"));
    // The 60 successes and the last failure make 61, so neither the shared save nor the final one
    // lost a record.
    EXPECT_EQ(restarted.stats().at(QStringLiteral("OpenAI")).requests, 61);
}

// Entries are written without the JSON document when their texts allow; the bytes must be
// the generic encoding's.
TEST(CorvaneAIUsageEntry, DirectEncodingIsTheGenericEncoding) {
    // The dates below are offsets from this moment, so that they fall on it, a millisecond after
    // it, shortly before it and thousands of years to either side.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const QUuid id = QUuid::fromString(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
    using Entry = CorvaneAIUsageEntry;
    // The rows mix missing and empty texts, which differ: std::nullopt is no value, while
    // QString() is a value without characters. They also cover negative and largest latencies, a
    // null id, and texts that need escaping.
    const std::vector<Entry> cases{
        {id, reference, QStringLiteral("OpenAI"), QStringLiteral("gpt-4o"), 12, true, std::nullopt},
        {id, reference.addMSecs(1), QStringLiteral("Apple"), std::nullopt, 0, false, QStringLiteral("timed out")},
        {id, reference.addMSecs(-1500), QStringLiteral("Groq"), QStringLiteral("llama"), -3, true, std::nullopt},
        {id, reference.addSecs(789'654'321).addMSecs(987), QStringLiteral("r"), QStringLiteral("m/x:1"),
         std::numeric_limits<qint64>::max(), false, QStringLiteral("HTTP 429 {quota} ~ok")},
        {id, reference.addSecs(789'654'321), QString(), QString(), 1, true, QString()},
        {id, QDateTime::currentDateTimeUtc(), QStringLiteral("OpenAI"), QStringLiteral("gpt"), 700, true, std::nullopt},
        {QUuid::createUuid(), reference.addYears(-40).addMSecs(123), QStringLiteral("Mistral"), QStringLiteral("m"), 5,
         true, std::nullopt},
        {id, reference.addYears(3000), QStringLiteral("xAI"), QStringLiteral("grok"), 9, true, std::nullopt},
        {id, reference.addYears(-2000), QStringLiteral("xAI"), QStringLiteral("grok"), 9, true, std::nullopt},
        {id, reference.addYears(3000).addMSecs(7), QStringLiteral("xAI"), QStringLiteral("grok"), 9, true,
         std::nullopt},
        // Texts the JSON writer escapes or encodes.
        {id, reference, QStringLiteral("Quote \" here"), QStringLiteral("back\\slash"), 1, false,
         QStringLiteral("Line\nbreak\ttab \u0001 ⟦x⟧ é \u007F")},
        {id, reference, QStringLiteral("OpenAI"), QString(QChar(0xD800)), 1, true, std::nullopt},  // lone surrogate
        {QUuid(), reference, QStringLiteral("OpenAI"), std::nullopt, 1, true, std::nullopt},
    };
    for (const Entry& entry : cases) {
        const auto generic = ts::json::encode(entry);
        // Must hold before the comparison, whose failure message reads the value.
        ASSERT_TRUE(generic.has_value());
        EXPECT_EQ(CorvaneAIUsage::encodeEntry(entry), generic) << generic->toStdString();
    }
    // Dates with every count of milliseconds, on both sides of the reference date and far
    // from it, and ids with every digit.
    std::mt19937_64 random(38);
    // The generator has a fixed seed, so a round that fails will fail again on the next run.
    for (int i = 0; i < 4000; ++i) {
        // A quarter of the rounds stay within about 17 minutes of the reference date, a quarter
        // within about 95 years, and half reach out to some 950,000 years.
        const qint64 span = i % 4 == 0 ? 1'000'000 : i % 4 == 1 ? 3'000'000'000'000 : 30'000'000'000'000'000;
        // Gives a value from -span to span - 1; for the smallest span that is -1,000,000 to
        // 999,999 ms. It serves as the entry's latency as well, so large and negative integers are
        // covered too.
        const qint64 ms = qint64(random() % quint64(2 * span)) - span;
        QByteArray bytes(16, Qt::Uninitialized);
        for (char& byte : bytes) byte = char(random() & 0xff);
        const QUuid randomId = QUuid::fromRfc4122(bytes);
        const Entry entry{
            randomId, reference.addMSecs(ms), QStringLiteral("OpenAI"), QStringLiteral("gpt"), ms, true, std::nullopt};
        const auto generic = ts::json::encode(entry);
        ASSERT_TRUE(generic.has_value());
        ASSERT_EQ(CorvaneAIUsage::encodeEntry(entry), generic) << generic->toStdString();
    }
}

TEST(CorvaneAIUsageStats, DirectEncodingIsTheGenericEncoding) {
    using Stats = CorvaneAIUsageStats;
    // Covers the empty map, several routes whose order in the output must match, an empty route
    // name, and costs that are zero, negative, whole, very small or very large.
    const std::vector<std::map<QString, Stats>> cases{
        {},
        {{QStringLiteral("OpenAI"), Stats{3, 1, 1234, 40, 8, 0.192}}},
        {{QStringLiteral("OpenAI"), Stats{1, 0, 5, 7, 2, 0.0}},
         {QStringLiteral("apple"), Stats{2, 2, 0, 0, 0, 2.4e-05}},
         {QStringLiteral("Groq"), Stats{-1, 0, std::numeric_limits<qint64>::max(), 1, 1, 12345678.0}},
         {QStringLiteral("Z_9 x"), Stats{0, 0, 0, 0, 0, 1e300}},
         {QString(), Stats{1, 1, 1, 1, 1, -0.5}}},
        // Route names the JSON writer escapes or encodes.
        {{QStringLiteral("Quote \""), Stats{1, 0, 1, 1, 1, 0.1}}, {QStringLiteral("Ünï"), Stats{}}},
    };
    for (const auto& stats : cases) {
        const auto generic = ts::json::encode(stats);
        ASSERT_TRUE(generic.has_value());
        EXPECT_EQ(CorvaneAIUsage::encodeStats(stats), generic) << generic->toStdString();
    }
    // Costs of every size, fractions of a cent to sums beyond any real bill.
    std::mt19937_64 random(38);
    for (int i = 0; i < 4000; ++i) {
        // A whole number below 2^53, which a double holds exactly, is scaled by a power of two
        // from -100 to 19. Costs thus run from zero or tiny fractions to just under 2^72.
        const double cost = std::ldexp(double(random() % (quint64(1) << 53)), int(random() % 120) - 100);
        // Odd rounds use the cost as it is and even rounds its negative.
        const std::map<QString, Stats> stats{{QStringLiteral("OpenAI"), Stats{1, 0, 1, 1, 1, i % 2 ? cost : -cost}}};
        const auto generic = ts::json::encode(stats);
        ASSERT_TRUE(generic.has_value());
        ASSERT_EQ(CorvaneAIUsage::encodeStats(stats), generic) << generic->toStdString();
    }
}

TEST_F(UsageTest, UnreadableStoredLogStartsEmptyAndIsKeptAside) {
    prefs.set(QStringLiteral("corvane.ai.usage.v1"), QByteArray("{not json"));
    CorvaneAIUsage usage(prefs);
    EXPECT_TRUE(usage.stats().empty());
    // The copy is made when the log is constructed, before any record, because the next save
    // writes over the main key and the old bytes would be gone.
    EXPECT_EQ(prefs.dataValue(QStringLiteral("corvane.ai.usage.v1.unreadable")), QByteArray("{not json"));
    usage.recordSuccess(openAI, std::nullopt, 1, QString(), QString(), std::nullopt);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !usage.hasPendingSave(); }));
    // The save replaced the unreadable bytes with a valid log, so the restart finds the one new
    // entry.
    CorvaneAIUsage restarted(prefs);
    EXPECT_EQ(restarted.recent().size(), 1u);
}

// The second request overlaps the first: OpenAI is kept once and Groq is added, giving two
// providers. As the sheet is already up, no second signal is sent. Closing it changes only whether
// it is presented.
TEST(CorvaneConsentCenter, TwoRequestsPresentOneSheetAndClosingKeepsTheList) {
    CorvaneConsentCenter center;
    QSignalSpy presented(&center, &CorvaneConsentCenter::presentedChanged);
    center.ask({CorvaneProvider::openAI});
    center.ask({CorvaneProvider::openAI, CorvaneProvider::groq});
    EXPECT_TRUE(center.isPresented());
    EXPECT_EQ(presented.count(), 1);
    EXPECT_EQ(center.waitingProviders().size(), 2u);
    center.setPresented(false);
    EXPECT_FALSE(center.isPresented());
    EXPECT_EQ(center.waitingProviders().size(), 2u);
}

// Clearing the log (the privacy centre's "clear the AI usage logs") takes the copy kept
// aside of an unreadable log too.
TEST_F(UsageTest, ClearingTakesTheCopyKeptAsideOfAnUnreadableLog) {
    const QString key = QStringLiteral("corvane.ai.usage.v1");
    prefs.set(key, QByteArray("{not a log"));
    CorvaneAIUsage usage(prefs);
    // Makes sure the copy exists first; without this, its absence after clear() would prove
    // nothing.
    ASSERT_TRUE(prefs.contains(key + QStringLiteral(".unreadable")));
    // Gives the log an entry and a pending save, so that clear() has something to remove besides
    // the copy.
    usage.recordFailure(openAI, QStringLiteral("m"), 1, QStringLiteral("offline"));
    usage.clear();
    EXPECT_FALSE(prefs.contains(key + QStringLiteral(".unreadable")));
    EXPECT_TRUE(usage.recent().empty());
}
