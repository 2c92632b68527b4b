#include "Tessaly/AI/LLMUsageTracker.h"

#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace usage_tracker_tests {

LLMUsageRecord record(QString provider, bool success, qint64 latency, QDateTime when = QDateTime::currentDateTimeUtc(),
                      std::optional<QString> error = std::nullopt) {
    LLMUsageRecord r;
    r.id = QUuid::createUuid();
    r.provider = std::move(provider);
    r.model = QStringLiteral("m1");
    r.promptTokens = 10;
    r.completionTokens = 5;
    r.latencyMs = latency;
    r.success = success;
    r.errorMessage = std::move(error);
    r.estimatedCost = 0.25;
    r.timestamp = when;
    return r;
}

struct TrackerTest : testing::Test {
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/prefs.json")};
};

}  // namespace usage_tracker_tests
using namespace usage_tracker_tests;

TEST_F(TrackerTest, EmptySnapshotShowsNeutralFigures) {
    LLMUsageTracker tracker(prefs);
    const QString s = tracker.snapshotText();
    EXPECT_TRUE(s.startsWith(QString(35, QChar(0x2550)) + u'\n' + QStringLiteral("  Tessaly LLM MONITOR SNAPSHOT\n")));
    for (const char* expected :
         {"Total Requests:   0\n", "Total Tokens:     0\n", "Success Rate:     100.0%\n", "Failures:         0\n",
          "Avg Latency:      0ms\n", "Est. Total Cost:  $0.0000\n", "Requests:  0\n", "Tokens:    0\n"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(s.endsWith(QStringLiteral("🏢 BY PROVIDER (Last 30d)\n") + QString(18, QChar(0x2500)) + u'\n'));
    EXPECT_FALSE(s.contains(QStringLiteral("RECENT FAILURES")));
}

TEST_F(TrackerTest, AveragesCountWhatEachFigureAsksFor) {
    LLMUsageTracker tracker(prefs);
    tracker.setRecords({record(QStringLiteral("OpenAI"), false, 900), record(QStringLiteral("OpenAI"), true, 100)});
    EXPECT_DOUBLE_EQ(tracker.successRate(), 50);
    EXPECT_EQ(tracker.averageLatency(), 100);  // only successful calls
    const auto days = tracker.dailySummaries(7);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].avgLatencyMs, 500);  // every call of the day
    EXPECT_EQ(days[0].totalRequests, 2);
    EXPECT_EQ(days[0].failures, 1);
    EXPECT_EQ(days[0].totalTokens, 30);
    EXPECT_EQ(tracker.todayRequestCount(), 2);
    EXPECT_EQ(tracker.todayTokens(), 30);
    EXPECT_DOUBLE_EQ(tracker.totalCost(), 0.5);

    tracker.setRecords({record(QStringLiteral("A"), true, 1), record(QStringLiteral("A"), true, 1),
                        record(QStringLiteral("A"), true, 2)});
    EXPECT_EQ(tracker.averageLatency(), 1);
}

TEST_F(TrackerTest, PeriodsStartAtTheSameTimeOfDayAndProvidersAreCaseSensitive) {
    LLMUsageTracker tracker(prefs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    tracker.setRecords({
        record(QStringLiteral("OpenAI"), true, 10, ts::Calendar::addDays(now, -7).addSecs(-3600)),  // before the period
        record(QStringLiteral("OpenAI"), true, 10, ts::Calendar::addDays(now, -7).addSecs(60)),
        record(QStringLiteral("openai"), true, 10, now),
        record(QStringLiteral("openai"), true, 10, now),
        record(QStringLiteral("Groq (Free)"), false, 10, now.addDays(-3)),
    });
    const auto stats = tracker.providerStats(7);
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[0].provider, QStringLiteral("openai"));
    EXPECT_EQ(stats[0].totalRequests, 2);
    for (const auto& p : stats) {
        if (p.provider == QStringLiteral("OpenAI")) {
            EXPECT_EQ(p.totalRequests, 1);
        }
    }

    const auto days = tracker.dailySummaries(7);
    ASSERT_GE(days.size(), 2);
    for (int i = 1; i < days.size(); ++i) EXPECT_LT(days[i - 1].date, days[i].date);
    qint64 total = 0;
    for (const auto& d : days) total += d.totalRequests;
    EXPECT_EQ(total, 4);
}

TEST_F(TrackerTest, SnapshotListsTheLastTenFailuresNewestFirst) {
    LLMUsageTracker tracker(prefs);
    QList<LLMUsageRecord> records;
    for (int i = 0; i < 15; ++i)
        records.append(record(QStringLiteral("P%1").arg(i), false, 5, QDateTime::currentDateTimeUtc(),
                              i == 14 ? std::optional<QString>(QString(150, u'x')) : std::nullopt));
    tracker.setRecords(records);
    const auto failures = tracker.recentFailures(10);
    ASSERT_EQ(failures.size(), 10);
    EXPECT_EQ(failures.first().provider, QStringLiteral("P14"));
    EXPECT_EQ(failures.last().provider, QStringLiteral("P5"));

    const QString s = tracker.snapshotText();
    const QString section = s.mid(s.indexOf(QStringLiteral("❌ RECENT FAILURES")));
    EXPECT_EQ(section.count(QStringLiteral("/m1\n")), 10);
    EXPECT_FALSE(section.contains(QStringLiteral("] P4/")));
    EXPECT_EQ(section.count(QStringLiteral("  → ")), 1);
    EXPECT_TRUE(section.contains(QStringLiteral("  → ") + QString(100, u'x') + u'\n'));
    EXPECT_LT(section.indexOf(QStringLiteral("] P14/")), section.indexOf(QStringLiteral("] P13/")));
    EXPECT_TRUE(s.contains(QStringLiteral("  Avg Latency: 5ms  |  Success: 0.0%  |  Cost: $0.2500\n")));
}

TEST_F(TrackerTest, StoredListSurvivesARestartAndBadDataIsLeftAlone) {
    {
        LLMUsageTracker tracker(prefs);
        tracker.setRecords(
            {record(QStringLiteral("OpenAI"), false, 7, QDateTime::currentDateTimeUtc(), QStringLiteral("boom"))});
        tracker.save();
    }
    LLMUsageTracker again(prefs);
    ASSERT_EQ(again.records().size(), 1);
    EXPECT_EQ(again.records()[0].errorMessage, QStringLiteral("boom"));
    EXPECT_EQ(again.records()[0].latencyMs, 7);

    again.setRecords({});
    again.save();
    EXPECT_EQ(prefs.dataValue(QString::fromLatin1(LLMUsageTracker::kStorageKey)), QByteArray("[]"));

    prefs.set(QString::fromLatin1(LLMUsageTracker::kStorageKey), QByteArray("{not json"));
    LLMUsageTracker broken(prefs);
    EXPECT_TRUE(broken.records().isEmpty());
    EXPECT_EQ(prefs.dataValue(QString::fromLatin1(LLMUsageTracker::kStorageKey)), QByteArray("{not json"));
}
