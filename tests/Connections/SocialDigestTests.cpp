// The social digest, its derived trend and peak hour, the social findings and the
// results plan's action lines.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Connections/PlanActionLine.h"
#include "Tessaly/Connections/SocialDigest.h"
#include "tests/Connections/Printers.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using SKind = SocialActivity::Kind;
// Wednesday 16 December 2026, noon.
const QDateTime kSocialNow(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
// In seconds. The dates here are in UTC, which has no clock changes, so going back by whole days
// keeps the hour at noon.
constexpr qint64 kDay = 86400;

// Passing {} as the platform gives a value-initialised platform, not the default argument
// instagram. Tests that do so do not depend on the platform.
SocialActivity act(SKind kind, const QDateTime& date, SocialPlatform platform = SocialPlatform::instagram,
                   std::optional<QString> text = {}, std::optional<QString> counterpart = {},
                   std::optional<int> engagement = {}) {
    return {platform, kind, date, std::move(text), std::move(counterpart), engagement};
}

// Positive seconds go back in time: 3600 gives 11:00 on the same day.
SocialActivity ago(SKind kind, qint64 seconds, SocialPlatform platform = SocialPlatform::instagram) {
    return act(kind, kSocialNow.addSecs(-seconds), platform);
}

// The messages lie one second apart, going further back from secondsAgo, so a batch has distinct
// times but stays within one window.
QList<SocialActivity> messages(const QString& who, int count, qint64 secondsAgo) {
    QList<SocialActivity> out;
    for (int i = 0; i < count; ++i) out.append(act(SKind::message, kSocialNow.addSecs(-secondsAgo - i), {}, {}, who));
    return out;
}

// Fixes the time and zone and names no one as the user. Tests about the user's own names call make
// directly.
SocialDigest digestOf(const QList<SocialActivity>& activities) {
    return SocialDigest::make(activities, kSocialNow, QTimeZone::utc());
}

}  // namespace

// Sets US English for tests that compare weekday names or finding texts, and clears it afterwards
// so that the setting does not leak into other tests.
class SocialLocale : public ::testing::Test {
protected:
    void SetUp() override { ts::Calendar::setDefaultLocale("en_US"); }
    void TearDown() override { ts::Calendar::setDefaultLocale({}); }
};

TEST(SocialDigestMake, Empty) {
    const SocialDigest digest = digestOf({});
    EXPECT_EQ(digest, SocialDigest{});
    EXPECT_EQ(digest.hourHistogram, QList<int>(24, 0));
    EXPECT_FALSE(digest.changePercent());
    // With no activity the peak hour is absent and not 0, which would read as midnight.
    EXPECT_FALSE(digest.peakHour());
    EXPECT_TRUE(digest.suggestions(true, true).size() == 1);  // only the job-search network finding
    EXPECT_TRUE(digest.suggestions(false, true).isEmpty());
}

TEST(SocialDigestMake, WindowsAndKinds) {
    // This post lies after now. It stays out of the totals and the histogram, yet it counts as a
    // late night, for its platform and in the average engagement.
    SocialActivity future = act(SKind::post, kSocialNow.addSecs(1), SocialPlatform::x, "rocketry", {}, 10);
    future.date = QDateTime(QDate(2026, 12, 17), QTime(0, 30), QTimeZone::utc());  // after now, late at night
    const QList<SocialActivity> all{
        future,
        ago(SKind::like, 3600),
        ago(SKind::message, 7200),
        ago(SKind::connection, 7200),
        ago(SKind::view, 30 * kDay),  // exactly 30 days: the month before
        ago(SKind::view, 60 * kDay),  // exactly 60 days: neither
        ago(SKind::post, 365 * kDay, SocialPlatform::youtube),
    };
    const SocialDigest d = digestOf(all);
    // The like, the message and the connection. A window excludes its older edge: the view exactly
    // 30 days back falls into the previous window, and the one at 60 days into neither.
    EXPECT_EQ(d.total30, 3);
    EXPECT_EQ(d.previous30, 1);
    EXPECT_EQ(d.created30, 0);
    EXPECT_EQ(d.consumed30, 1);
    EXPECT_EQ(d.newConnections30, 1);
    EXPECT_EQ(d.lateNights14, 1);
    EXPECT_EQ(d.hourHistogram[11], 1);
    // The message and the connection, both two hours before noon.
    EXPECT_EQ(d.hourHistogram[10], 2);
    EXPECT_EQ(d.hourHistogram[0], 0);
    EXPECT_EQ(d.averageEngagement, 10.0);
    // After the platform come the last 30 days, the 30 before, created and consumed. YouTube is
    // listed with zeros because its only post is a year old.
    const QList<SocialDigest::PlatformStat> expected{
        {SocialPlatform::instagram, 3, 1, 0, 1},
        {SocialPlatform::x, 1, 0, 1, 0},
        {SocialPlatform::youtube, 0, 0, 0, 0},
    };
    EXPECT_EQ(d.platforms, expected);
    QList<SocialActivity> instagram;
    for (const SocialActivity& a : all)
        if (a.platform == SocialPlatform::instagram) instagram.append(a);
    EXPECT_EQ(SocialDigest::PlatformStat::make(SocialPlatform::instagram, instagram, kSocialNow, 86400), expected[0]);
    // With a shorter day the same activities fall into other windows.
    EXPECT_EQ(SocialDigest::PlatformStat::make(SocialPlatform::instagram, instagram, kSocialNow, 3600).last30, 3);
    // Thirty days of 3600 seconds make 30 hours, so the three recent activities still fit, while
    // the view from 30 real days ago lies beyond even the 60-hour edge.
    EXPECT_EQ(SocialDigest::PlatformStat::make(SocialPlatform::instagram, instagram, kSocialNow, 3600).previous30, 0);
}

// Shows which figures stop at now. The totals, the histogram and the weekday ignore later
// activities; the platform counts, people, interests and average engagement include them.
TEST(SocialDigestMake, OneSecondAfterNow) {
    const QDateTime next = kSocialNow.addSecs(1);
    const SocialDigest d = digestOf({act(SKind::message, next, SocialPlatform::x, {}, "Zed"),
                                     act(SKind::search, next, SocialPlatform::x, "kayak"),
                                     act(SKind::post, next, SocialPlatform::x, {}, {}, 4)});
    EXPECT_EQ(d.total30, 0);
    EXPECT_EQ(d.created30, 0);
    EXPECT_EQ(d.consumed30, 0);
    EXPECT_EQ(d.hourHistogram, QList<int>(24, 0));
    EXPECT_EQ(d.platforms, (QList<SocialDigest::PlatformStat>{{SocialPlatform::x, 3, 0, 1, 1}}));
    EXPECT_EQ(d.topPeople, QStringList{"Zed"});
    EXPECT_EQ(d.interests, QStringList{"kayak"});
    EXPECT_EQ(d.averageEngagement, 4.0);
    EXPECT_FALSE(d.busiestWeekday);
}

TEST_F(SocialLocale, BusiestWeekdayNeedsFive) {
    QList<SocialActivity> tuesdays;
    // One day before the fixed Wednesday is Tuesday 15 December. Four activities are one short of
    // what a busiest weekday needs, and the one from 8 days back, also a Tuesday, completes the
    // five.
    for (int i = 0; i < 4; ++i) tuesdays.append(ago(SKind::like, kDay + i));
    EXPECT_FALSE(digestOf(tuesdays).busiestWeekday);
    tuesdays.append(ago(SKind::like, 8 * kDay));
    EXPECT_EQ(digestOf(tuesdays).busiestWeekday, "Tuesday");
    // Weekdays count from Sunday as 1, so Tuesday is 3, whereas QDate::dayOfWeek would give 2.
    EXPECT_EQ(tuesdays.first().weekday(QTimeZone::utc()), 3);
}

TEST(SocialDigestMake, PeopleTopAndDrifting) {
    QList<SocialActivity> all;
    // Drifting takes at least ten older messages and no recent one. Nine has too few, Back wrote
    // yesterday, Close has no older ones, and Old's twelve lie too far back at 250 days. Only Ten
    // remains.
    all += messages("Nine", 9, 100 * kDay);
    all += messages("Ten", 10, 100 * kDay);
    all += messages("Back", 10, 100 * kDay);
    all += messages("Back", 1, kDay);
    all += messages("Close", 3, kDay);
    all += messages("Old", 12, 250 * kDay);
    all.append(ago(SKind::message, 60));  // no counterpart
    const SocialDigest d = digestOf(all);
    EXPECT_EQ(d.driftingPeople, QStringList{"Ten"});
    // Only recent messages rank people: Close has 3 and Back 1. Counting Back's ten older ones
    // would put that name first.
    EXPECT_EQ(d.topPeople, (QStringList{"Close", "Back"}));

    QList<SocialActivity> many;
    // All six have enough old messages, but E and F wrote within the last hours or so. Of the four
    // who drift, the list keeps three, and the tie goes to A, B and C.
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) many += messages(name, 10, 70 * kDay);
    many += messages("F", 2, 3600);
    many += messages("E", 1, 3600);
    const SocialDigest crowd = digestOf(many);
    EXPECT_EQ(crowd.driftingPeople, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(crowd.topPeople, (QStringList{"F", "E"}));
}

// The user's own messages carry their own name as the sender: they are not one of the
// people the user talks with, by name or by handle.
TEST(SocialDigestMake, TheUserIsNotAPersonTheyTalkWith) {
    QList<SocialActivity> all;
    all += messages("Alex Smith", 20, kDay);
    all += messages("@alexs", 15, kDay);
    all += messages("Sam", 3, kDay);
    all += messages("alex smith", 12, 100 * kDay);
    all += messages("Robin", 10, 100 * kDay);
    // Without the user's names, their own messages lead the list with 20 and 15.
    EXPECT_EQ(digestOf(all).topPeople, (QStringList{"Alex Smith", "@alexs", "Sam"}));
    // Names match regardless of case, and a leading @ is ignored: "alexs" removes "@alexs", and
    // "Alex Smith" also removes the lower-case sender, whose 12 old messages would otherwise make
    // them a drifting person.
    const SocialDigest d =
        SocialDigest::make(all, kSocialNow, QTimeZone::utc(), {QStringLiteral("Alex Smith"), QStringLiteral("alexs")});
    EXPECT_EQ(d.topPeople, QStringList{"Sam"});
    EXPECT_EQ(d.driftingPeople, QStringList{"Robin"});
}

TEST(SocialDigestMake, Interests) {
    // A search gives a word 3 points; a post, like or view gives 1. "cooking" reaches only 2 from
    // two posts and is left out. "cat" collects 4 but is too short, like "dog". Upper and lower
    // case count together, and "garden's" counts as "garden".
    const QList<SocialActivity> all{
        act(SKind::search, kSocialNow.addSecs(-60), {}, "Running shoes VIDEO"),
        act(SKind::post, kSocialNow.addSecs(-60), {}, "Cooking https://x.test/photo"),
        act(SKind::post, kSocialNow.addSecs(-60), {}, "cooking again, cat"),
        act(SKind::like, kSocialNow.addSecs(-60), {}, "garden"),
        act(SKind::view, kSocialNow.addSecs(-60), {}, "garden"),
        act(SKind::post, kSocialNow.addSecs(-60), {}, "garden's photo"),
        act(SKind::comment, kSocialNow.addSecs(-60), {}, "garden garden garden"),  // comments do not count
        act(SKind::search, kSocialNow.addSecs(-100 * kDay), {}, "ancient"),        // older than 90 days
        act(SKind::search, kSocialNow.addSecs(-60), {}, "cat dog éclair"),
        act(SKind::search, kSocialNow.addSecs(-60), {}, "Garden"),
    };
    const SocialDigest d = digestOf(all);
    ASSERT_FALSE(d.interests.isEmpty());
    EXPECT_EQ(d.interests.first(), "garden");  // 1 + 1 + 1 + 3
    // Compared as sets because the three words that follow have 3 points each, and their order is
    // not part of this check.
    EXPECT_EQ(QSet<QString>(d.interests.begin(), d.interests.end()),
              (QSet<QString>{"running", "shoes", "éclair", "garden"}));
    EXPECT_TRUE(socialStopWords().contains("video"));
    // Pins the size of the list, so adding or removing a stop word means changing this number too.
    EXPECT_EQ(socialStopWords().size(), 40);
}

TEST(SocialDigestMake, LateNightsCountNights) {
    const QDateTime monday(QDate(2026, 12, 14), QTime(23, 30), QTimeZone::utc());
    // 6000 seconds after 23:30 is 01:10 on Tuesday. That belongs to the night that began on
    // Monday, so the two likes make one night although their dates differ.
    const SocialDigest one = digestOf({act(SKind::like, monday), act(SKind::like, monday.addSecs(6000)),
                                       act(SKind::like, monday.addSecs(-9 * 3600))});  // 14:30 is not late
    EXPECT_EQ(one.lateNights14, 1);
    // Monday and Sunday are two nights; the one 20 days earlier is outside the 14-day window.
    EXPECT_EQ(digestOf({act(SKind::like, monday), act(SKind::like, monday.addDays(-1)),
                        act(SKind::like, monday.addDays(-20))})
                  .lateNights14,
              2);
}

// The change is a percentage of the previous count: 30 after 20 gives 50, and 0 after 20 gives
// -100. Below 20 previous activities there is no trend, as 19 shows. On a tie for the peak, the
// earlier hour wins, here 9 over 21.
TEST(SocialDigestMake, TrendAndPeakHour) {
    const struct {
        int total, previous;
        std::optional<int> change;
    } trends[] = {{30, 19, std::nullopt}, {30, 20, 50}, {10, 20, -50}, {21, 20, 5}, {0, 20, -100}, {28, 20, 40}};
    for (const auto& t : trends) {
        SocialDigest d;
        d.total30 = t.total;
        d.previous30 = t.previous;
        EXPECT_EQ(d.changePercent(), t.change) << t.total << "/" << t.previous;
    }
    SocialDigest d;
    d.hourHistogram[21] = 4;
    d.hourHistogram[9] = 4;
    d.hourHistogram[3] = 2;
    EXPECT_EQ(d.peakHour(), 9);
}

TEST_F(SocialLocale, Findings) {
    // Returns the titles in the order of the findings, so the comparisons below also prove that no
    // other finding appeared.
    const auto titles = [](const SocialDigest& d, bool jobSearching = false, bool linkedIn = false) {
        QStringList out;
        for (const WorkSignal& s : d.suggestions(jobSearching, linkedIn)) out.append(s.title);
        return out;
    };
    SocialDigest d;
    d.newConnections30 = 1;
    d.lateNights14 = 3;
    EXPECT_TRUE(titles(d).isEmpty());
    // Four late nights are the least that is reported; three gave nothing above.
    d.lateNights14 = 4;
    EXPECT_EQ(titles(d), QStringList{"Late-night social use on 4 of the last 14 nights"});

    // With nothing created the divisor is 1, so 120 gives 120×; 120 / 7 is 17.1 and is shown as
    // 17. A ratio of 12 is too low to report, and 99 is too little consumption whatever the ratio.
    const struct {
        int created, consumed;
        const char* title;
    } ratios[] = {{0, 120, "You consume 120× more than you create"},
                  {7, 120, "You consume 17× more than you create"},
                  {10, 120, nullptr},
                  {0, 99, nullptr},
                  {0, 0, nullptr}};
    for (const auto& r : ratios) {
        SocialDigest c;
        c.newConnections30 = 1;
        c.created30 = r.created;
        c.consumed30 = r.consumed;
        EXPECT_EQ(titles(c), r.title ? QStringList{r.title} : QStringList{}) << r.created << "/" << r.consumed;
    }
    SocialDigest ratio;
    ratio.created30 = 7;
    ratio.consumed30 = 120;
    // The detail quotes the raw counts, not the rounded ratio of the title.
    EXPECT_EQ(ratio.suggestions(false, false)[0].detail, "120 views/likes/searches vs 7 posts or comments in 30 days.");

    SocialDigest rising;
    rising.newConnections30 = 1;
    rising.previous30 = 100;
    // 139 against 100 is a rise of 39%, one point under the level at which the finding appears.
    rising.total30 = 139;
    EXPECT_TRUE(titles(rising).isEmpty());
    rising.total30 = 140;
    const QList<WorkSignal> up = rising.suggestions(false, false);
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up[0].title, "Social activity up 40% this month");
    EXPECT_EQ(up[0].detail, "140 actions vs 100 the month before.");

    SocialDigest drifting;
    drifting.newConnections30 = 1;
    drifting.driftingPeople = {"Ann", "Bea", "Cy"};
    // The digest may name three drifting people, but only the first two become findings.
    EXPECT_EQ(titles(drifting),
              (QStringList{"You haven't messaged Ann in 2 months", "You haven't messaged Bea in 2 months"}));

    SocialDigest quiet;
    // This finding needs three things together: a job search, LinkedIn and no new connection. Each
    // check here takes one of them away.
    EXPECT_TRUE(titles(quiet, false, true).isEmpty());
    EXPECT_TRUE(titles(quiet, true, false).isEmpty());
    EXPECT_EQ(titles(quiet, true, true), QStringList{"No new LinkedIn connections in 30 days"});
    quiet.newConnections30 = 1;
    EXPECT_TRUE(titles(quiet, true, true).isEmpty());
}

TEST(PlanActionLines, Grammar) {
    // Longer than the 200 characters a title may have; the last row expects it cut there and not
    // refused.
    const QString long250(250, u'a');
    // The marker may follow a bullet but no other text, and its case is ignored. Days come from
    // the digits alone: "1–2" reads as 12 and "-3" as 3. 45 is capped at 30, but a number too long
    // to convert gives 0, as a missing one does. A line without a title yields no action.
    const struct {
        QString line;
        std::optional<PlanAction> action;
    } cases[] = {
        {"- ACTION: Call the bank | 3", PlanAction{"Call the bank", 3}},
        {"• action: Renew passport", PlanAction{"Renew passport", 0}},
        {"* Action:\tBook dentist\t|\tin 2 days", PlanAction{"Book dentist", 2}},
        {"ACTION: Plan | 1–2", PlanAction{"Plan", 12}},
        {"ACTION: Plan | 45", PlanAction{"Plan", 30}},
        {"ACTION: Plan | -3", PlanAction{"Plan", 3}},
        {"ACTION: Plan | soon", PlanAction{"Plan", 0}},
        {"ACTION: Plan | 99999999999999999999", PlanAction{"Plan", 0}},
        {"ACTION: Plan | a | 4", PlanAction{"Plan", 4}},
        {"ACTION: Plan |", PlanAction{"Plan", 0}},
        {"ACTION:|| Plan | 2", PlanAction{"Plan", 2}},
        {"ACTION: | 5", std::nullopt},
        {"ACTION:   ", std::nullopt},
        {"Next step: ACTION: call the landlord", std::nullopt},
        {"ACTIONS: nothing", std::nullopt},
        {"ACTION: " + long250 + " | 1", PlanAction{long250.left(200), 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePlanActionLine(c.line), c.action) << c.line.toStdString();
    // Lines that hold no action are skipped, the others keep their order, and a carriage return at
    // the end of a line does not disturb its number.
    EXPECT_EQ(parsePlanActions("Intro\n- ACTION: One | 1\r\nnoise\n• ACTION: Two"),
              (QList<PlanAction>{{"One", 1}, {"Two", 0}}));
}
