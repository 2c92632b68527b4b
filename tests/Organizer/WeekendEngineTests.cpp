/*
 * Checks how the weekend plan is put together: which days it covers, which ideas fill the parts of
 * each day, and how forecast, chores, filters and a seed steer the choice. The engine gets its
 * input as arguments, so most tests pass fixed days and ideas and compare the whole plan as lines
 * of text. The titles expected there depend on the order and number of the built-in ideas, because
 * the choice is an index into the remaining ones. The last test covers the planner's first seed,
 * which depends on a default locale that outlives the call.
 */
#include "Tessaly/Organizer/WeekendEngine.h"
#include "Tessaly/Organizer/WeekendPlanner.h"

#include "System/Foundation/Formatters.h"
#include "tests/Organizer/OrganizerFixture.h"

namespace weekend_engine_tests {

using organizer_fixture::local;
namespace W = WeekendEngine;

struct WeekendEngineTest : organizer_fixture::OrganizerFixture {
    // The weekend of 11 and 12 May 2024.
    const QDateTime saturday = local(2024, 5, 11);
    const QDateTime sunday = local(2024, 5, 12);
    // One line for a pick, such as "Sat Afternoon Picnic in the park / No forecast yet", so that a
    // single comparison covers day, part, title, reason and order.
    QStringList lines(const QList<W::Pick>& picks) {
        QStringList out;
        for (const W::Pick& p : picks)
            out << ts::Formatters::withSkeleton(p.day, "EEE") + u' ' + p.part + u' ' + p.idea.title + " / " + p.reason;
        return out;
    }
    DayWeather day(QDateTime date, int code, double tMax, int rain) { return DayWeather{date, code, tMax, 5, rain}; }
};

TEST_F(WeekendEngineTest, TheWeekendDaysForEveryWeekday) {
    // 6 May 2024 is a Monday, so this runs to Friday, and each day gives the coming weekend.
    for (int d = 6; d <= 10; ++d)
        EXPECT_EQ(W::weekendDays(local(2024, 5, d, 15)), (QList<QDateTime>{saturday, sunday})) << d;
    EXPECT_EQ(W::weekendDays(local(2024, 5, 11, 23, 59)), (QList<QDateTime>{saturday, sunday}));
    // From its first minute Sunday stands alone: the Saturday just over is not offered, nor is the
    // next weekend.
    EXPECT_EQ(W::weekendDays(local(2024, 5, 12, 0, 0)), (QList<QDateTime>{sunday}));
}

TEST_F(WeekendEngineTest, TheWorkedPlans) {
    const QList<WeekendIdea>& all = W::builtInIdeas();
    // Stops the test here, since with another number of ideas the titles below would change for no
    // fault of the planning.
    ASSERT_EQ(all.size(), 29);
    const QList<QDateTime> days = W::weekendDays(saturday);
    EXPECT_EQ(lines(W::picks(days, {}, all, false, false, {}, 0, 0)),
              (QStringList{"Sat Afternoon Picnic in the park / No forecast yet",
                           "Sat Later Call or visit family / Time with people you like",
                           "Sun Afternoon Walk or hike a new trail / No forecast yet",
                           "Sun Evening Board games or puzzle / Time with people you like"}));

    // Sunday's forecast is stamped 01:00 while the planned day starts at 00:00, so the two must be
    // matched by calendar day and not by equal times.
    const QList<DayWeather> forecast{day(saturday, 61, 17, 80), day(sunday.addSecs(3600), 0, 24, 10)};
    EXPECT_EQ(lines(W::picks(days, forecast, all, false, false, {}, 2, 0)),
              (QStringList{"Sat Morning Declutter one room or drawer / 2 chores due — get them done early",
                           "Sat Afternoon Library visit & pick three books / Rain, 17° — an indoor plan",
                           "Sat Later Call or visit family / Time with people you like",
                           "Sun Afternoon Outdoor sports with friends / Clear, 24° — good for being outside",
                           "Sun Evening Board games or puzzle / Time with people you like"}));

    // On a Sunday only that day's two parts are planned. Both filters are on and the seed is 5, so
    // the titles differ from the first plan.
    EXPECT_EQ(lines(W::picks(W::weekendDays(sunday), {}, all, true, true, {}, 0, 5)),
              (QStringList{"Sun Afternoon Walk or hike a new trail / No forecast yet",
                           "Sun Evening Lazy morning: no alarms, long breakfast / Recharge"}));
}

TEST_F(WeekendEngineTest, ChoresFiltersAndLeftOutTitles) {
    const QList<WeekendIdea>& all = W::builtInIdeas();
    const QList<QDateTime> days{saturday, sunday};
    const QList<W::Pick> one = W::picks(days, {}, all, false, false, {}, 1, 0);
    ASSERT_EQ(one.first().part, QStringLiteral("Morning"));
    EXPECT_EQ(one.first().reason, QStringLiteral("1 chore due — get them done early"));
    // Two days are planned, but the chores get a morning on the first one only.
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const W::Pick& p) { return p.part == "Morning"; }), 1);

    // With the titles of all errands left out nothing can fill the morning, so it is dropped even
    // with three chores due.
    QSet<QString> noErrands;
    for (const WeekendIdea& i : all)
        if (i.kind == WeekendKind::errands) noErrands << i.title;
    const QList<W::Pick> none = W::picks(days, {}, all, false, false, noErrands, 3, 0);
    EXPECT_NE(none.first().part, QStringLiteral("Morning"));

    for (const W::Pick& p : W::picks(days, {}, all, true, true, {}, 2, 9)) {
        EXPECT_EQ(p.idea.cost, WeekendCost::free) << p.idea.title.toStdString();
        EXPECT_TRUE(p.idea.kidFriendly) << p.idea.title.toStdString();
    }

    // Used up: later parts are simply missing.
    const QList<WeekendIdea> two{all[0], all[20]};
    // Two ideas fill Saturday's two parts, and Sunday gets nothing because a title is not used
    // twice in a plan.
    EXPECT_EQ(lines(W::picks(days, {}, two, false, false, {}, 0, 0)),
              (QStringList{"Sat Afternoon Walk or hike a new trail / No forecast yet",
                           "Sat Later Call or visit family / Time with people you like"}));
}

TEST_F(WeekendEngineTest, FairWeatherBoundaries) {
    const std::nullopt_t unknown = std::nullopt;
    // Both ends of each range are out: the maximum must lie above 3 and below 34, and the rain
    // chance below 50. The codes come in pairs around the rain groups, such as 67 (rain) and 68
    // (not rain).
    const struct {
        std::optional<int> code;
        std::optional<double> tMax;
        std::optional<int> rain;
        bool fair;
    } cases[] = {{0, 20, 49, true},
                 {0, 20, 50, false},
                 {0, 3, 0, false},
                 {0, 3.1, 0, true},
                 {0, 34, 0, false},
                 {0, 33.9, 0, true},
                 {51, 20, 0, false},
                 {67, 20, 0, false},
                 {68, 20, 0, true},
                 {80, 20, 0, false},
                 {83, 20, 0, true},
                 {95, 20, 0, false},
                 {71, 20, 0, true},
                 // What is not known is never taken for fair weather; the code tells rain without its chance.
                 {unknown, 20, 0, false},
                 {0, unknown, 0, false},
                 {0, 20, unknown, true},
                 {61, 20, unknown, false},
                 {unknown, unknown, unknown, false}};
    for (const auto& c : cases)
        EXPECT_EQ(W::isFair(DayWeather{saturday, c.code, c.tMax, 5, c.rain}), c.fair)
            << c.code.value_or(-1) << " " << c.tMax.value_or(-1) << " " << c.rain.value_or(-1);
}

// A forecast day that says nothing gives indoor ideas and says so; a day with no forecast
// at all keeps its outdoor ones.
TEST_F(WeekendEngineTest, AForecastThatSaysNothingGivesNoFairWeatherIdeas) {
    // Only the date is set, so code, temperatures and rain chance are all unknown; Sunday has no
    // entry at all.
    const QList<DayWeather> forecast{DayWeather{saturday}};
    EXPECT_EQ(lines(W::picks({saturday, sunday}, forecast, W::builtInIdeas(), false, false, {}, 0, 0)),
              (QStringList{"Sat Afternoon Library visit & pick three books / No forecast — an indoor plan",
                           "Sat Later Call or visit family / Time with people you like",
                           "Sun Afternoon Outdoor sports with friends / No forecast yet",
                           "Sun Evening Board games or puzzle / Time with people you like"}));
    // An unknown maximum drops out of the text, which otherwise would read "Rain, 17° — an indoor
    // plan".
    EXPECT_EQ(W::weatherReason(DayWeather{saturday, 61, std::nullopt, 5, std::nullopt}, false),
              QStringLiteral("Rain — an indoor plan"));
}

TEST_F(WeekendEngineTest, ChoosingSkipsUsedTitlesAndWrapsTheSeed) {
    const WeekendIdea a{"A", WeekendKind::home, WeekendCost::free, false, true, 1};
    const WeekendIdea b{"B", WeekendKind::home, WeekendCost::free, false, true, 1};
    const WeekendIdea c{"C", WeekendKind::home, WeekendCost::free, false, true, 1};
    // Shares only the title with `a`; the other fields differ, to show that the title alone
    // decides what counts as used.
    const WeekendIdea twin{"A", WeekendKind::rest, WeekendCost::low, true, false, 3};
    QSet<QString> used;
    // choose() adds the chosen title to `used`, which is why the next call finds nothing left for
    // the twin.
    EXPECT_EQ(W::choose({a, twin}, 0, used, 0), a);
    EXPECT_FALSE(W::choose({twin}, 0, used, 0));
    EXPECT_EQ(used, QSet<QString>{"A"});

    const QList<WeekendIdea> three{a, b, c};
    // The index is |31 * seed + salt| modulo the number of ideas not yet used. Each call gets an
    // empty set, so the results don't depend on each other.
    const auto pick = [&](qint64 salt, qint64 seed) {
        QSet<QString> none;
        return W::choose(three, salt, none, seed)->title;
    };
    EXPECT_EQ(pick(1, 0), "B");
    EXPECT_EQ(pick(1, 1), "C");                                   // 32 % 3
    EXPECT_EQ(pick(-4, 0), "B");                                  // |k|
    // The magnitude 2^63 doesn't fit a qint64, so it has to be taken unsigned; it leaves 2 when
    // divided by 3, which is "C".
    EXPECT_EQ(pick(std::numeric_limits<qint64>::min(), 0), "C");  // 2^63 % 3
    QSet<QString> none;
    const QList<WeekendIdea> five{a, b, c, WeekendIdea{"D"}, WeekendIdea{"E"}};
    // Divided by 5, 2^63 leaves 3 and 31 leaves 1, so the index is 2.
    EXPECT_EQ(W::choose(five, 0, none, std::numeric_limits<qint64>::max())->title, "C");  // wraps to 2^63 - 31
}

TEST_F(WeekendEngineTest, APickIsIdentifiedByDayPartAndTitle) {
    // The reason "x" is not part of the id, so a pick keeps its id when only the forecast text
    // changes.
    const W::Pick p{saturday, "Afternoon", W::builtInIdeas()[1], "x"};
    EXPECT_EQ(p.id(), QString::number(saturday.toSecsSinceEpoch()) + "|Afternoon|Picnic in the park");
}

// The first seed is the calendar's week of year (the locale's first weekday and first
// week), which differs from the ISO week around the new year.
TEST_F(WeekendEngineTest, TheFirstSeedIsTheCalendarsWeekOfYear) {
    // In the US a week starts on Sunday and the one with 1 January is the first, so Sunday 29
    // December 2024 is already in week 1. The German and British rows follow Monday weeks: 3
    // January 2021, a Sunday, is still in week 53, and the next day starts week 1.
    const struct {
        const char* locale;
        QDateTime now;
        int week;
    } cases[] = {
        {"en_US", local(2021, 1, 1, 12), 1},    // ISO: week 53 of 2020
        {"en_US", local(2024, 12, 29, 12), 1},  // a Sunday; ISO: week 52
        {"en_US", local(2024, 12, 28, 23, 59), 52}, {"en_US", local(2024, 5, 11, 12), 19},
        {"de_DE", local(2021, 1, 1, 12), 53},       {"en_GB", local(2021, 1, 3, 12), 53},
        {"en_GB", local(2021, 1, 4, 0, 30), 1},
    };
    for (const auto& c : cases) {
        // firstSeed() takes only the time and finds the locale in this default, so it must be set
        // before each call.
        ts::Calendar::setDefaultLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(WeekendPlanner::firstSeed(c.now), c.week) << c.locale << " " << c.now.toString().toStdString();
    }
    // The default is shared by the whole process, so it is put back for the tests that run after
    // this one.
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
}

}  // namespace weekend_engine_tests
