/*
 * Checks how a life snapshot becomes a list of dated reminder plans, and how those plans become
 * pending notification requests. The planning tests call planAutopilot directly with a snapshot
 * that carries its own current time, and look up single plans by the end of their identifier. The
 * scheduling tests go through a notification center installed as the shared one, with a fixed
 * clock and permission granted by a preference. What ties the two halves together is the
 * identifier prefix: scheduling replaces the requests that carry it and leaves others alone.
 */
#include "Tessaly/Life/LifeAutopilot.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Keychain/Keychain.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using LifeAutopilot::Plan;
using ts::Calendar;
using namespace ts::notifications;

namespace {

// Expected times are Berlin wall-clock times. SetUp makes this zone the calendar's default too, so
// both sides agree on where a day starts.
QTimeZone zone() { return QTimeZone("Europe/Berlin"); }
// Monday 6 May 2024, 10:00 in Berlin.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2024, 5, day), QTime(hour, minute), zone()); }

// Turns on all six groups of reminders, so a plan missing from the result is missing because of
// the snapshot.
QList<Plan> planAll(const LifeSnapshot& s) { return planAutopilot(s, true, true, true, true, true, true); }

// Looks a plan up by what follows the common prefix. A misspelt suffix gives nullopt just as an
// absent plan does, so a check that something is absent needs the exact spelling.
std::optional<Plan> find(const QList<Plan>& plans, const QString& suffix) {
    for (const Plan& p : plans)
        if (p.identifier == LifeAutopilot::kIdentifierPrefix + suffix) return p;
    return std::nullopt;
}

// Turns minutes after midnight into check-ins on successive days from 1 May, one a day: 420 is
// 07:00 on the 1st, 1438 is 23:58. The list must stay short enough for the days to fit in May.
QList<QDateTime> times(const QList<int>& minutes) {
    QList<QDateTime> out;
    int day = 1;
    for (int m : minutes) out.append(at(day++, m / 60, m % 60));
    return out;
}

// A habit named Run on a streak, due and not done today.
LifeSnapshot::HabitInfo habit(const QUuid& id, int streak) {
    LifeSnapshot::HabitInfo h;
    h.id = id;
    h.name = QStringLiteral("Run");
    h.streak = streak;
    h.dueToday = true;
    return h;
}

// The seeded week: two subscriptions, a habit on a streak, two dates, check-ins, goals.
LifeSnapshot seededWeek(const QDateTime& now) {
    LifeSnapshot s = LifeSnapshot::empty(now);
    // The third field is the renewal, the fourth the end of the trial. NewsPlus has no renewal,
    // and its trial ends in 36 hours, so a reminder two days ahead would already be in the past.
    s.subscriptions = {{QStringLiteral("Streamly"), 12.5, at(11, 8), at(10, 8)},
                       {QStringLiteral("NewsPlus"), 4, std::nullopt, now.addSecs(36 * 3600)}};
    s.habits = {habit(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")), 5)};
    // The last field is the lead in days.
    s.importantDates = {{QStringLiteral("Anniversary"), at(12, 0), 0},
                        {QStringLiteral("Mum's birthday"), at(20, 0), 5}};
    // With an even count the later of the two middle values is used: of 420, 430, 450 and 480 that
    // is 450, or 07:30. Their mean, 440, would give 07:20.
    s.morningCheckIns = times({420, 430, 450, 480});
    s.eveningCheckIns = times({1438, 1438, 1438});
    s.goalsCheckInDue = 2;
    return s;
}

}  // namespace

// Gives each test its own notification center over an in-memory keychain. The center gets a
// pointer to `protection`, which is therefore declared first and destroyed after it.
class LifeAutopilotTest : public testing::Test {
protected:
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    std::unique_ptr<NotificationCenter> center;
    // The center reads this through a callback, so its idea of the current time is fixed at Monday
    // 10:00 and not taken from the system.
    QDateTime clock = at(6, 10);

    void SetUp() override {
        Calendar::setDefaultTimeZone(zone());
        Calendar::setDefaultLocale(QStringLiteral("en_US"));
        // The bus address names a socket that doesn't exist, which keeps the test away from the
        // desktop's real notification service.
        center = std::make_unique<NotificationCenter>(
            NotificationCenter::Options{NotificationCenter::defaultFolder(), nullptr, [this] { return clock; },
                                        QStringLiteral("unix:path=/nonexistent"), &protection});
        // The autopilot functions take no center as an argument, so they can reach this one only
        // as the shared one.
        NotificationCenter::setSharedForTesting(center.get());
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
    }
    // Clears the process-wide settings, so the next test doesn't inherit them. The shared pointer
    // must go before the center it points to is destroyed, and the snapshot source may hold a
    // reference to a local of a test body that has already ended.
    void TearDown() override {
        NotificationCenter::setSharedForTesting(nullptr);
        Calendar::setDefaultTimeZone(QTimeZone());
        Calendar::setDefaultLocale(QString());
        LifeAutopilot::setSnapshotSource({});
    }
    QList<NotificationRequest> pending() const { return center->pendingNotificationRequests(); }
};

TEST_F(LifeAutopilotTest, ASeededWeekPlansWhatTheTableGives) {
    const QList<Plan> plans = planAll(seededWeek(at(6, 10)));
    QStringList ids;
    for (const Plan& p : plans) ids.append(p.identifier.mid(LifeAutopilot::kIdentifierPrefix.size()));
    // Plans come out group by group, not by date: the trial reminder for the 8th stands before the
    // streak reminder for the 6th. The order matters because scheduling takes plans from the front
    // when there are too many.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("trial.Streamly"), QStringLiteral("renew.Streamly"),
                                QStringLiteral("streak.11111111-2222-3333-4444-555555555555"),
                                QStringLiteral("date.Anniversary"), QStringLiteral("date.Mum's birthday"),
                                QStringLiteral("weekly-review"), QStringLiteral("checkin.morning"),
                                QStringLiteral("checkin.evening"), QStringLiteral("goal-checkin")}));
    const auto trial = find(plans, QStringLiteral("trial.Streamly"));
    EXPECT_EQ(trial->date, at(8, 8));  // two days before, at the trial end's time
    EXPECT_EQ(trial->title, QStringLiteral("Streamly trial ends in 2 days"));
    EXPECT_EQ(find(plans, QStringLiteral("renew.Streamly"))->body, QStringLiteral("$12.50/month — still worth it?"));
    EXPECT_FALSE(find(plans, QStringLiteral("trial.NewsPlus")));  // two days before has passed
    const auto streak = find(plans, QStringLiteral("streak.11111111-2222-3333-4444-555555555555"));
    // The streak reminder is for the evening of the same day, 20:00, while the habit can still be
    // done.
    EXPECT_EQ(streak->date, at(6, 20));
    EXPECT_EQ(streak->title, QStringLiteral("Keep your 5-day streak"));
    EXPECT_EQ(streak->body, QStringLiteral("Run isn't done yet today."));
    // Lead 0 fires the day before and says so; lead 5 fires five days before.
    EXPECT_EQ(find(plans, QStringLiteral("date.Anniversary"))->date, at(11, 9));
    EXPECT_EQ(find(plans, QStringLiteral("date.Anniversary"))->title, QStringLiteral("Anniversary tomorrow"));
    EXPECT_EQ(find(plans, QStringLiteral("date.Mum's birthday"))->date, at(15, 9));
    EXPECT_EQ(find(plans, QStringLiteral("date.Mum's birthday"))->title, QStringLiteral("Mum's birthday in 5 days"));
    // The 12th is the Sunday of this week; the goal check-in below comes an hour before the
    // review.
    EXPECT_EQ(find(plans, QStringLiteral("weekly-review"))->date, at(12, 18));
    EXPECT_EQ(find(plans, QStringLiteral("checkin.morning"))->date, at(7, 7, 30));  // 07:30 has passed today
    EXPECT_EQ(find(plans, QStringLiteral("checkin.evening"))->date, at(6, 23));     // 1438 clamps to 23:00
    const auto goals = find(plans, QStringLiteral("goal-checkin"));
    EXPECT_EQ(goals->date, at(12, 17));
    EXPECT_EQ(goals->body, QStringLiteral("Update this week's numbers for 2 goals — 2 minutes."));
}

TEST_F(LifeAutopilotTest, EdgesOfTheGroups) {
    // At 20:30 the streak reminder's hour, 20:00, has passed, so a streak of 9 still gets no plan.
    LifeSnapshot s = LifeSnapshot::empty(at(6, 20, 30));
    s.habits = {habit(QUuid::createUuid(), 9)};
    s.goalsCheckInDue = 1;
    s.morningCheckIns = times({420, 430});  // too few: 08:30
    s.morningDoneToday = true;
    auto plans = planAll(s);
    EXPECT_FALSE(find(plans, QStringLiteral("streak.") + s.habits.first().id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(find(plans, QStringLiteral("goal-checkin"))->body,
              QStringLiteral("Update this week's numbers for 1 goal — 2 minutes."));
    // Two check-ins don't make a usual time, so the fixed 08:30 is used; it has passed today and
    // moves to the 7th.
    EXPECT_EQ(find(plans, QStringLiteral("checkin.morning"))->date, at(7, 8, 30));

    struct Median {
        QList<int> minutes;
        QTime expected;
    };
    // 453 minutes is 07:33 and is rounded to 455, or 07:35. 312 is 05:12 and is raised to the
    // earliest time allowed, 06:00.
    for (const Median& m : {Median{{450, 453, 460}, QTime(7, 35)}, Median{{300, 312, 320}, QTime(6, 0)}}) {
        // At 05:00 both expected times are still ahead, so the plan stays on the 6th.
        LifeSnapshot one = LifeSnapshot::empty(at(6, 5));
        one.morningCheckIns = times(m.minutes);
        EXPECT_EQ(find(planAll(one), QStringLiteral("checkin.morning"))->date,
                  QDateTime(QDate(2024, 5, 6), m.expected, zone()));
    }
    // A morning time less than a minute away moves to tomorrow.
    LifeSnapshot close = LifeSnapshot::empty(at(6, 8, 29).addSecs(30));
    EXPECT_EQ(find(planAll(close), QStringLiteral("checkin.morning"))->date, at(7, 8, 30));
    EXPECT_TRUE(planAutopilot(seededWeek(at(6, 10)), false, false, false, false, false, false).isEmpty());
}

TEST_F(LifeAutopilotTest, SchedulingReplacesTheWholeSetAndASecondRunLeavesTheSame) {
    const LifeSnapshot week = seededWeek(clock);
    ts::Preferences::standard().set(LifeAutopilot::kStreaksKey, false);
    // The source ignores the time it is given and returns the same week, so two runs differ only
    // if scheduling itself does. It holds `week` by reference, which has to outlive both runs.
    LifeAutopilot::setSnapshotSource([&](const QDateTime&) { return week; });
    CalendarTrigger later;
    later.year = 2030;
    later.month = 1;
    later.day = 1;
    later.hour = 9;
    // An identifier without the autopilot's prefix and a date far ahead: this request has to
    // survive each reschedule and the final clearing.
    NotificationRequest other{QStringLiteral("reminder.1"), {}, later};
    other.content.title = QStringLiteral("Other");
    ASSERT_TRUE(center->add(other));

    ts::test::run(LifeAutopilot::reschedule());
    const auto first = pending();
    ts::test::run(LifeAutopilot::reschedule());
    const auto second = pending();
    // Each request is written as identifier@date, so the comparison catches duplicates, lost
    // requests, shifted dates and a changed order.
    QStringList a, b;
    for (const auto& r : first)
        a.append(r.identifier + u'@' + center->nextFireDate(r.identifier)->toString(Qt::ISODate));
    for (const auto& r : second)
        b.append(r.identifier + u'@' + center->nextFireDate(r.identifier)->toString(Qt::ISODate));
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.size(), 9);  // eight plans without the streak saver, and the other request
    EXPECT_TRUE(a.join(u' ').contains(QStringLiteral("reminder.1")));
    EXPECT_FALSE(a.join(u' ').contains(QStringLiteral("streak.")));

    // Details hidden: the private texts; all off: everything of the autopilot goes.
    ts::Preferences::standard().set(kHideNotificationDetailsKey, true);
    ts::test::run(LifeAutopilot::reschedule());
    for (const auto& r : pending()) {
        // The foreign request keeps its own title and has to be left out of this check.
        if (!r.identifier.startsWith(LifeAutopilot::kIdentifierPrefix)) continue;
        EXPECT_EQ(r.content.title, kHiddenNotificationTitle);
    }
    // An empty list still removes the requests of earlier runs, which is how turning everything
    // off takes effect.
    EXPECT_EQ(ts::test::run(LifeAutopilot::schedule({}, false)), 0);
    ASSERT_EQ(pending().size(), 1);
    EXPECT_EQ(pending().first().identifier, QStringLiteral("reminder.1"));
}

TEST_F(LifeAutopilotTest, OnlySixtyAreAddedAndNothingWithoutPermission) {
    QList<Plan> plans;
    // Seventy plans on successive days, so the list order is also the date order. The first sixty,
    // 0 to 59, are kept; 59 and 60 are the two sides of the limit.
    for (int i = 0; i < 70; ++i)
        plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("date.%1").arg(i), QStringLiteral("t"),
                      QStringLiteral("b"), clock.addDays(1 + i)});
    EXPECT_EQ(ts::test::run(LifeAutopilot::schedule(plans, false)), 60);
    EXPECT_TRUE(center->nextFireDate(LifeAutopilot::kIdentifierPrefix + QStringLiteral("date.59")));
    EXPECT_FALSE(center->nextFireDate(LifeAutopilot::kIdentifierPrefix + QStringLiteral("date.60")));

    ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"), QStringLiteral("denied"));
    // Returns 0 because nothing may be added, yet the sixty requests from before are gone: removal
    // can't depend on the permission.
    EXPECT_EQ(ts::test::run(LifeAutopilot::schedule(plans, true)), 0);
    EXPECT_TRUE(pending().isEmpty());  // the old requests are still removed
}
