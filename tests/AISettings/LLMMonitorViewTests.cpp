#include "Tessaly/AISettings/Screens/LLMMonitorView.h"

#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/LLMUsageTracker.h"
#include "Tessaly/AISettings/LLMMonitorFigures.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimeZone>
#include <ctime>

namespace figures = ts::aisettings::monitor;
using figures::CellFill;
using figures::CellTone;

namespace {

LLMUsageRecord record(const QString& provider, qint64 tokens, bool success, const QDateTime& when,
                      std::optional<QString> error = std::nullopt) {
    LLMUsageRecord r;
    r.id = QUuid::createUuid();
    r.provider = provider;
    r.model = QStringLiteral("model-a");
    r.promptTokens = tokens / 2;
    r.completionTokens = tokens - tokens / 2;
    r.latencyMs = 200;
    r.success = success;
    r.errorMessage = std::move(error);
    r.estimatedCost = 0.0001;
    r.timestamp = when;
    return r;
}

QStringList labelTexts(QWidget* root, const QString& name) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>(name)) texts.append(label->text());
    return texts;
}

}  // namespace

TEST(LLMMonitorFigures, TokenCountsCostsAndPercentages) {
    const std::pair<qint64, const char*> tokens[] = {{-5, "-5"},        {0, "0"},          {999, "999"},
                                                     {1000, "1.0K"},    {12345, "12.3K"},  {999950, "1000.0K"},
                                                     {1000000, "1.0M"}, {1500000, "1.5M"}, {2500000, "2.5M"}};
    for (const auto& [value, expected] : tokens) EXPECT_EQ(figures::formatTokens(value), QString::fromLatin1(expected));
    EXPECT_EQ(figures::formatCost(0.00012), QStringLiteral("$0.0001"));
    EXPECT_EQ(figures::formatCost(0), QStringLiteral("$0.0000"));
    EXPECT_EQ(figures::formatPercent(25), QStringLiteral("25.0%"));

    // Success is good at an exact 95 %: 19 of 20 is, 1,899 of 2,000 (shown 95.0%) is not.
    ProviderStats nineteen{QUuid(), QStringLiteral("Groq"), 20, 0, 1, 0, 0};
    ProviderStats almost{QUuid(), QStringLiteral("Groq"), 2000, 0, 101, 0, 0};
    ProviderStats none{QUuid(), QStringLiteral("Groq"), 0, 0, 0, 0, 0};
    EXPECT_TRUE(figures::successIsGood(nineteen));
    EXPECT_EQ(figures::formatPercent(figures::successPercent(almost)), QStringLiteral("95.0%"));
    EXPECT_FALSE(figures::successIsGood(almost));
    EXPECT_EQ(figures::successPercent(none), 0);
    EXPECT_FALSE(figures::successIsGood(none));
    EXPECT_EQ(figures::providerSymbol(QStringLiteral("Somebody Else")), QStringLiteral("cpu"));
}

TEST(LLMMonitorFigures, CalendarCellsBarsAndShape) {
    struct Cell {
        bool failed;
        double intensity;
        CellFill fill;
    };
    const Cell cells[] = {
        {true, 0, {CellTone::red, 0.3}},           {true, 1, {CellTone::red, 1}},   {false, 1, {CellTone::blue, 0.85}},
        {false, 0.000001, {CellTone::blue, 0.15}}, {false, 0, {CellTone::grey, 1}},
    };
    for (const Cell& c : cells) {
        const CellFill fill = figures::calendarCellColor(c.failed, c.intensity);
        EXPECT_EQ(fill.tone, c.fill.tone);
        EXPECT_DOUBLE_EQ(fill.opacity, c.fill.opacity);
    }
    EXPECT_EQ(figures::peakTokens({}), 1);

    // 2026-12-13 is a Sunday.
    const QDate saturday(2026, 12, 19);
    const auto week = figures::calendarShape(7, saturday);
    EXPECT_EQ(week.cells, 7);
    EXPECT_EQ(week.firstDay, QDate(2026, 12, 13));
    EXPECT_EQ(week.leadingBlanks, 0);
    const auto month = figures::calendarShape(30, QDate(2026, 12, 16));
    EXPECT_EQ(month.cells, 28);
    EXPECT_EQ(month.firstDay, QDate(2026, 11, 19));
    EXPECT_EQ(month.leadingBlanks, 4);  // a Thursday
    EXPECT_EQ(figures::calendarShape(3650, saturday).cells, 84);

    DailyUsageSummary quiet{QUuid(), {}, 100, 1, 0, 0, 0};
    DailyUsageSummary busy{QUuid(), {}, 1000, 1, 0, 0, 0};
    DailyUsageSummary failed{QUuid(), {}, 10, 1, 1, 0, 0};
    const QList<DailyUsageSummary> period{quiet, busy, failed};  // average 370
    EXPECT_EQ(figures::barTone(quiet, period), figures::BarTone::normal);
    EXPECT_EQ(figures::barTone(busy, period), figures::BarTone::high);
    EXPECT_EQ(figures::barTone(failed, period), figures::BarTone::failed);
}

TEST(LLMMonitorView, FiguresFollowTheRecordsAndClearingEmptiesThem) {
    ts::Preferences& prefs = ts::Preferences::standard();
    LLMUsageTracker tracker(prefs);
    const QDateTime now = QDateTime::currentDateTime();
    QList<LLMUsageRecord> records;
    // A minute apart, but never before today's start (a run just after midnight).
    for (int i = 0; i < 3; ++i)
        records.append(
            record(QStringLiteral("Groq"), 1200, true, std::max(now.addSecs(-60 * i), now.date().startOfDay())));
    records.append(record(QStringLiteral("Anthropic"), 400, false, now, QString(400, u'e')));
    records.append(record(QStringLiteral("Groq"), 800, true, now.addDays(-20)));
    tracker.setRecords(records);

    LLMMonitorView view(tracker);
    view.resize(640, 900);
    view.show();
    EXPECT_EQ(labelTexts(view.page(), QStringLiteral("summaryValue")),
              (QStringList{QStringLiteral("5"), QStringLiteral("4.8K"), QStringLiteral("80.0%"),
                           QStringLiteral("200ms"), QStringLiteral("$0.0005"), QStringLiteral("1")}));
    EXPECT_EQ(view.page()->findChild<QLabel*>(QStringLiteral("today.Failures"))->text(), QStringLiteral("1"));
    ts::test::saveScreenshot(view, QStringLiteral("llm-monitor"));

    // Providers follow the time range; failures do not.
    view.setTab(figures::providers);
    EXPECT_NE(view.page()->findChild<QWidget*>(QStringLiteral("providerCard.Groq")), nullptr);
    EXPECT_EQ(labelTexts(view.page(), QStringLiteral("provider.Tokens")).first(), QStringLiteral("4.4K"));
    view.setTimeRange(7);
    EXPECT_EQ(labelTexts(view.page(), QStringLiteral("provider.Tokens")).first(), QStringLiteral("3.6K"));
    view.setTab(figures::failures);
    const auto failureCards = view.page()->findChildren<QWidget*>(QStringLiteral("failureCard"));
    ASSERT_EQ(failureCards.size(), 1);
    EXPECT_EQ(view.page()->findChild<QLabel*>(QStringLiteral("failureError"))->text().size(), 150);
    EXPECT_EQ(labelTexts(view.page(), QStringLiteral("summaryValue")),
              (QStringList{QStringLiteral("1"), QStringLiteral("20.0%")}));
    view.setTab(figures::calendar);
    EXPECT_EQ(labelTexts(view.page(), QStringLiteral("dailyUsage")).first(), QStringLiteral("4 req • 4.0K tokens"));

    view.clearAllData();
    EXPECT_TRUE(tracker.records().isEmpty());
    LLMUsageTracker reread(prefs);
    EXPECT_TRUE(reread.records().isEmpty());
    view.setTab(figures::overview);
    EXPECT_EQ(labelTexts(view.page(), QStringLiteral("summaryValue")),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("100.0%"), QStringLiteral("0ms"),
                           QStringLiteral("$0.0000"), QStringLiteral("0")}));
    view.setTab(figures::failures);
    EXPECT_NE(view.page()->findChild<QWidget*>(QStringLiteral("monitorEmptyState")), nullptr);
}

TEST(LLMMonitorView, SnapshotShowsTheTextOfItsMomentAndCopies) {
    LLMUsageTracker tracker(ts::Preferences::standard());
    tracker.setRecords({record(QStringLiteral("Groq"), 100, true, QDateTime::currentDateTime())});
    LLMMonitorView view(tracker);
    view.exportSnapshot();
    auto* sheet = view.snapshotSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), tracker.snapshotText());
    tracker.setRecords({});
    EXPECT_NE(sheet->text(), tracker.snapshotText());  // fixed for the sheet's life
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copy"));
    sheet->copy();
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copied!"));
    EXPECT_TRUE(ts::test::waitUntil([&] { return !sheet->copied(); }, 4000));
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copy"));
}

// East of UTC the first hours of a day are still the day before in UTC: the calendar counts
// its days where the user is, so today's tokens sit in today's weekday column.
TEST(LLMMonitorView, TheTokenCalendarCountsDaysWhereTheUserIs) {
    struct Zone {
        QByteArray before = qgetenv("TZ");
        bool had = qEnvironmentVariableIsSet("TZ");
        Zone(const char* name) {
            qputenv("TZ", name);
            tzset();
            ts::Calendar::setDefaultTimeZone(QTimeZone(name));
        }
        ~Zone() {
            if (had)
                qputenv("TZ", before);
            else
                qunsetenv("TZ");
            tzset();
            ts::Calendar::setDefaultTimeZone({});
        }
    } tokyo("Asia/Tokyo");
    // Friday 14 March 2025 at 08:00 in Tokyo is Thursday 23:00 in UTC.
    const QDateTime now(QDate(2025, 3, 14), QTime(8, 0), QTimeZone("Asia/Tokyo"));
    LLMUsageTracker tracker(ts::Preferences::standard());
    tracker.setRecords({record(QStringLiteral("Groq"), 1000, true, now.toUTC())});
    LLMMonitorView view(tracker);
    view.setClockForTesting([now] { return now; });
    view.setTimeRange(3650);  // twelve weeks of cells, ending today
    view.setTab(figures::calendar);
    view.resize(640, 900);
    view.show();
    QWidget* map = view.page()->findChild<QWidget*>(QStringLiteral("tokenCalendar"));
    ASSERT_TRUE(map);
    const QImage image = map->grab().toImage();
    const auto blue = [&](int slot) {
        const QColor c = image.pixelColor(figures::calendarCellRect(slot, map->width()).center().toPoint());
        return c.blue() > c.red() + 60;
    };
    // 84 days ending on a Friday begin on a Saturday: six blanks, and today is slot 89,
    // the last row's Friday column.
    EXPECT_TRUE(blue(89));
    EXPECT_FALSE(blue(88));                                                    // Thursday
    ts::test::saveScreenshot(view, QStringLiteral("monitor-calendar-tokyo"));  // a picture, no claim
}
