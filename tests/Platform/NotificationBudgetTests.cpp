/*
 * Feeds notification requests to the budget filter at chosen times in May 2024 and checks whether
 * each passes, is moved to the morning or is refused. The filter keeps its memory in the
 * preferences object it is given, so steps that share a store depend on the steps before them. The
 * tests also read the stored keys directly, which ties them to the key names and value types.
 * Dates are built in one fixed zone, so the limits of day and night do not depend on the machine.
 */
#include "Tessaly/Platform/NotificationBudget.h"

#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using ts::notifications::CalendarTrigger;
using ts::notifications::NotificationRequest;

namespace {

const QTimeZone kBudgetZone("Europe/Berlin");

// Makes the filter's calendar agree with the zone used by at(). The destructor sets an empty zone
// rather than the previous one, so scopes are not meant to be nested.
struct ZoneScope {
    ZoneScope() { ts::Calendar::setDefaultTimeZone(kBudgetZone); }
    ~ZoneScope() { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
};

QDateTime at(int day, int hour, int minute) { return QDateTime(QDate(2024, 5, day), QTime(hour, minute), kBudgetZone); }

// Without a trigger the request counts as one to show now, which is the kind the budget limits.
// The title repeats the id so that a deferred result can be checked for unchanged content.
NotificationRequest immediate(const QString& id) {
    NotificationRequest r;
    r.identifier = id;
    r.content.title = QStringLiteral("Alert ") + id;
    return r;
}

}  // namespace

TEST(NotificationBudget, DailyTable) {
    ZoneScope zone;
    ts::Preferences defaults(QDir(ts::test::homeFolder()).filePath(QStringLiteral("budget.json")));
    // How each verdict shows in the result: deliver is a request without a trigger, deferred is a
    // request with one, drop is no request at all.
    enum Verdict { deliver, deferred, drop };
    struct Step {
        QDateTime now;
        const char* id;
        Verdict verdict;
        QDateTime deferredTo;
    };
    // 6 May 2024 is a Monday; every step runs against the same store, in order.
    const std::vector<Step> steps{
        {at(6, 8, 0), "a", deliver, {}},
        {at(6, 19, 59), "a", drop, {}},     // 11:59 after its delivery
        {at(6, 20, 0), "a", deliver, {}},   // exactly 12 hours: not less than the window
        {at(6, 21, 59), "b", deliver, {}},  // last minute of the day hours
        {at(6, 22, 0), "c", deferred, at(7, 7, 30)},
        {at(6, 23, 30), "c", drop, {}},  // seen when deferred, though not shown yet
        {at(7, 6, 59), "d", deferred, at(7, 7, 30)},
        {at(7, 7, 0), "e", deliver, {}},  // a new day: the count starts again
        {at(7, 7, 1), "f", deliver, {}},
        {at(7, 7, 2), "g", deliver, {}},
        {at(7, 7, 3), "h", deliver, {}},  // the fourth of the day (deferred ones do not count)
        {at(7, 18, 0), "i", drop, {}},    // the cap
        {at(8, 7, 0), "i", deliver, {}},  // a dropped request leaves no trace
        {at(8, 8, 0), "a", deliver, {}},  // its last delivery is 36 hours old
    };
    for (const Step& step : steps) {
        const QString id = QString::fromLatin1(step.id);
        const std::string where = step.now.toString(Qt::ISODate).toStdString() + " " + step.id;
        // Each call may change the store, so the filter runs exactly once per step.
        const auto result = NotificationBudget::filter(immediate(id), step.now, defaults);
        switch (step.verdict) {
        case drop: EXPECT_FALSE(result.has_value()) << where; break;
        case deliver:
            // Has to be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(result.has_value()) << where;
            EXPECT_FALSE(result->trigger.has_value()) << where;
            break;
        case deferred: {
            ASSERT_TRUE(result.has_value()) << where;
            ASSERT_TRUE(result->trigger.has_value()) << where;
            const CalendarTrigger& t = *result->trigger;
            // Both deferred steps end at 07:30 on the 7th: "c" at 22:00 on the 6th moves to the
            // next date, while "d" at 06:59 on the 7th stays on its own date.
            const QDateTime local = step.deferredTo;
            EXPECT_EQ(t.year, local.date().year()) << where;
            EXPECT_EQ(t.month, local.date().month()) << where;
            EXPECT_EQ(t.day, local.date().day()) << where;
            EXPECT_EQ(t.hour, 7) << where;
            EXPECT_EQ(t.minute, 30) << where;
            EXPECT_FALSE(t.repeats) << where;
            EXPECT_EQ(result->identifier, id) << where;
            EXPECT_EQ(result->content.title, QStringLiteral("Alert ") + id) << where;
            break;
        }
        }
    }
    // Entries older than a day are gone once the memory is stored again.
    const auto recent = defaults.dictionaryValue(QStringLiteral("corvane.notify.recent")).value();
    // The last step ran on the 8th at 08:00. The entry of "h" from the 7th at 07:03 is then almost
    // 25 hours old and gone, while "i" is one hour old.
    EXPECT_EQ(QStringList(recent.keys()), (QStringList{QStringLiteral("a"), QStringLiteral("i")}));
    // Counts the deliveries of the 8th only: "i" at 07:00 and "a" at 08:00.
    EXPECT_EQ(defaults.integerValue(QStringLiteral("corvane.notify.count")), 2);
    // The day is stored as the Unix time of local midnight in seconds. For 8 May in Berlin that is
    // 22:00 UTC on the 7th.
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("corvane.notify.day")),
              double(at(8, 0, 0).toMSecsSinceEpoch()) / 1000.0);
}

TEST(NotificationBudget, ScheduledRequestsPassUntouchedAndUnreadableMemoryCountsAsEmpty) {
    ZoneScope zone;
    ts::Preferences defaults(QDir(ts::test::homeFolder()).filePath(QStringLiteral("budget.json")));
    NotificationRequest scheduled = immediate(QStringLiteral("s"));
    scheduled.trigger = CalendarTrigger{};
    scheduled.trigger->hour = 9;
    // Six passes of one id at 23:30 would run into the night hours, the 12-hour window and the cap
    // of four if scheduled requests were counted.
    for (int i = 0; i < 6; ++i) {
        const auto result = NotificationBudget::filter(scheduled, at(6, 23, 30), defaults);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->trigger->hour, 9);
    }
    EXPECT_TRUE(defaults.keys().isEmpty());

    // A text stands where the filter keeps a number. It must be ignored, and the delivery then
    // replaces it with a number.
    defaults.set(QStringLiteral("corvane.notify.recent"), QVariantMap{{QStringLiteral("x"), QStringLiteral("soon")}});
    EXPECT_TRUE(NotificationBudget::filter(immediate(QStringLiteral("x")), at(6, 9, 0), defaults).has_value());
    const auto recent = defaults.dictionaryValue(QStringLiteral("corvane.notify.recent")).value();
    EXPECT_EQ(recent.value(QStringLiteral("x")).typeId(), QMetaType::Double);
}

TEST(NotificationBudget, DecisionsCompareByCaseAndDate) {
    const QDateTime d = at(6, 7, 30);
    EXPECT_EQ(NotificationBudget::Decision::deferTo(d), NotificationBudget::Decision::deferTo(d));
    // Two deferrals are equal only if their dates are too; one minute apart is already different.
    EXPECT_FALSE(NotificationBudget::Decision::deferTo(d) == NotificationBudget::Decision::deferTo(d.addSecs(60)));
    EXPECT_FALSE(NotificationBudget::Decision::drop() == NotificationBudget::Decision::deliverNow());
}
