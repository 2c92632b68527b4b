/*
 * Follows the forgetful digest from the stores to the notification centre. makeInput collects what
 * matters at a given moment, morningText and eveningText turn such an input into a title and body
 * or into nothing, requests gives the notifications for an instant, and schedule leaves them
 * pending in the centre. The tests pass the instant explicitly, so results depend on that argument
 * and not on the fixture's clock alone.
 */
#include "Tessaly/Organizer/ForgetfulDigest.h"

#include "tests/Organizer/DigestFixture.h"

namespace forgetful_digest_tests {

using digest_fixture::local;
using ForgetfulDigest::Event;
using ForgetfulDigest::Input;
using ForgetfulDigest::Text;

struct ForgetfulDigestTest : digest_fixture::DigestFixture {
    // The pending digest requests by identifier.
    QMap<QString, ts::notifications::NotificationRequest> pendingDigests() {
        // Filtering by prefix keeps other pending notifications out of the counts. The map holds
        // one request per identifier.
        QMap<QString, ts::notifications::NotificationRequest> out;
        for (const auto& request : center->pendingNotificationRequests())
            if (request.identifier.startsWith(QStringLiteral("tessaly.digest.")))
                out.insert(request.identifier, request);
        return out;
    }
    // nullopt means that no request has this identifier, which the tests use to tell a digest left
    // out from one with some other text.
    std::optional<QString> body(const QList<ts::notifications::NotificationRequest>& requests, const QString& id) {
        for (const auto& request : requests)
            if (request.identifier == id) return request.content.body;
        return std::nullopt;
    }
};

TEST_F(ForgetfulDigestTest, SchedulingPlansTheNextMorningAndEveningFromPendingRequests) {
    addChore(QStringLiteral("Water plants"), std::nullopt);       // never done: due every morning
    addTask(QStringLiteral("File taxes"), local(2024, 5, 1, 9));  // overdue: every evening
    // Each row gives an instant and the days of May on which the next digests fall. At 07:44 both
    // are still ahead on the 6th. At exactly 07:45 the morning one counts as past and moves to the
    // 7th, while 20:00 is still to come. At 21:00 both have gone by, so both move to the 7th.
    const struct {
        QDateTime at;
        int morningDay;
        int eveningDay;
    } cases[] = {
        {local(2024, 5, 6, 7, 44), 6, 6},
        {local(2024, 5, 6, 7, 45, 0), 7, 6},
        {local(2024, 5, 6, 21, 0), 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        // The clock moves with the instant passed in, so the stores and the scheduler agree on the
        // time.
        clock = c.at;
        // Requests from the previous row are still pending here, so the days checked below must
        // come from this call and not from the earlier one.
        ForgetfulDigest::schedule(c.at, reads());
        const auto pending = pendingDigests();
        ASSERT_EQ(pending.size(), 2);
        // value() returns a copy, which the reference keeps alive to the end of the loop body. A
        // missing identifier would give a default request, so the triggers are checked before they
        // are dereferenced.
        const auto& morning = pending.value(ForgetfulDigest::morningIdentifier);
        const auto& evening = pending.value(ForgetfulDigest::eveningIdentifier);
        ASSERT_TRUE(morning.trigger && evening.trigger);
        EXPECT_EQ(std::tuple(morning.trigger->day, morning.trigger->hour, morning.trigger->minute),
                  std::tuple(std::optional(c.morningDay), std::optional(7), std::optional(45)));
        EXPECT_EQ(std::tuple(evening.trigger->day, evening.trigger->hour, evening.trigger->minute),
                  std::tuple(std::optional(c.eveningDay), std::optional(20), std::optional(0)));
        // The text belongs to one particular day, so the request must fire once and not come back
        // with stale content.
        EXPECT_FALSE(morning.trigger->repeats);
        // The number counts the overdue task but not the chore: one task and one chore give 1, not
        // 2.
        EXPECT_EQ(morning.content.title, QStringLiteral("Don't forget today (1)"));
        EXPECT_EQ(evening.content.body, QStringLiteral("Still open: 1 overdue item"));
        EXPECT_EQ(morning.content.sound, ts::notifications::kDefaultSound);
        EXPECT_EQ(morning.content.userInfo.value(QStringLiteral("deeplink")).toString(),
                  QStringLiteral("tessaly://today"));
    }
}

TEST_F(ForgetfulDigestTest, SwitchedOffSchedulingOnlyRemovesAndNothingToSayGivesNoRequest) {
    addChore(QStringLiteral("Water plants"), std::nullopt);
    ForgetfulDigest::schedule(now(), reads());
    ASSERT_EQ(pendingDigests().size(), 1);  // nothing for the evening
    preferences.set(ForgetfulDigest::enabledKey, false);
    // The request from the first call is still pending, so an empty result needs an actual removal
    // and not just the absence of a new request.
    ForgetfulDigest::schedule(now(), reads());
    EXPECT_TRUE(pendingDigests().isEmpty());
    // Another type than a Boolean counts as on.
    preferences.set(ForgetfulDigest::enabledKey, QStringLiteral("no"));
    // At 10:00 this morning's digest is past, so the one request is tomorrow's; a chore alone
    // gives the evening nothing to say.
    ForgetfulDigest::schedule(now(), reads());
    EXPECT_EQ(pendingDigests().size(), 1);
}

// Overdue is judged by day at the moment the digest fires. Asked at 15:00 on the 6th, the next
// evening is still the 6th, the task's own day, so it isn't overdue yet; the next morning is the
// 7th, so it is. Asked at 21:00, both digests fall on the 7th and both report it.
TEST_F(ForgetfulDigestTest, ATaskDueThisMorningIsOverdueForTomorrowOnly) {
    addTask(QStringLiteral("Pay rent"), local(2024, 5, 6, 10));
    const auto at3pm = ForgetfulDigest::requests(local(2024, 5, 6, 15), reads());
    EXPECT_EQ(body(at3pm, ForgetfulDigest::morningIdentifier), QStringLiteral("Overdue: Pay rent"));
    EXPECT_EQ(body(at3pm, ForgetfulDigest::eveningIdentifier), std::nullopt);
    const auto at9pm = ForgetfulDigest::requests(local(2024, 5, 6, 21), reads());
    EXPECT_EQ(body(at9pm, ForgetfulDigest::morningIdentifier), QStringLiteral("Overdue: Pay rent"));
    EXPECT_EQ(body(at9pm, ForgetfulDigest::eveningIdentifier), QStringLiteral("Still open: 1 overdue item"));
}

TEST_F(ForgetfulDigestTest, MorningAndEveningTexts) {
    Input full;
    // Four events at 09:00, 10:00, 11:00 and 12:00, one more than the body will show.
    for (int i = 0; i < 4; ++i) full.eventsToday << Event{QStringLiteral("Event %1").arg(i), local(2024, 5, 6, 9 + i)};
    full.overdue = {QStringLiteral("O1"), QStringLiteral("O2"), QStringLiteral("O3")};
    for (int i = 0; i < 5; ++i) full.dueToday << QStringLiteral("D%1").arg(i);
    full.renewalsUrgent = {QStringLiteral("Passport"), QStringLiteral("Lease")};
    full.choresDue = {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")};
    const auto morning = ForgetfulDigest::morningText(full);
    ASSERT_TRUE(morning);
    // Events, overdue and due tasks are counted: 4 + 3 + 5 = 12. The two renewals and three chores
    // are left out of the number, and so is any cut made to the body.
    EXPECT_EQ(morning->title, QStringLiteral("Don't forget today (12)"));
    // The body stops at five lines. Three of the four events come first, then two of the three
    // overdue tasks, which leaves no room for the due tasks, renewals and chores.
    EXPECT_EQ(morning->body.split(u'\n'), QStringList({shortTime(local(2024, 5, 6, 9)) + QStringLiteral(" Event 0"),
                                                       shortTime(local(2024, 5, 6, 10)) + QStringLiteral(" Event 1"),
                                                       shortTime(local(2024, 5, 6, 11)) + QStringLiteral(" Event 2"),
                                                       QStringLiteral("Overdue: O1"), QStringLiteral("Overdue: O2")}));

    Input chore;
    chore.choresDue = {QStringLiteral("Bins")};
    // A chore is enough for a digest but isn't counted, so the title has no number in brackets.
    EXPECT_EQ(ForgetfulDigest::morningText(chore),
              (Text{QStringLiteral("Don't forget today"), QStringLiteral("Chore: Bins")}));
    Input renewal;
    renewal.renewalsUrgent = {QStringLiteral("Passport")};
    EXPECT_EQ(ForgetfulDigest::morningText(renewal)->body, QStringLiteral("Renew: Passport"));
    // With nothing to say there is no text at all, rather than a title over an empty body.
    EXPECT_EQ(ForgetfulDigest::morningText(Input{}), std::nullopt);
    EXPECT_EQ(ForgetfulDigest::eveningText(Input{}), std::nullopt);

    Input evening;
    evening.overdue = {QStringLiteral("O1")};
    EXPECT_EQ(ForgetfulDigest::eveningText(evening),
              (Text{QStringLiteral("Get tomorrow ready"), QStringLiteral("Still open: 1 overdue item")}));
    // The evening gives overdue tasks as a number, not by name, so three of them still take one
    // line, now in the plural.
    evening.overdue << QStringLiteral("O2") << QStringLiteral("O3");
    evening.eventsTomorrow = {Event{QStringLiteral("Dentist"), local(2024, 5, 7, 9)}};
    evening.dueTomorrow = {QStringLiteral("Call Ana")};
    // Two routines are offered but the body names just the first.
    evening.routines = {QStringLiteral("Kids bed routine"), QStringLiteral("Bedtime")};
    EXPECT_EQ(ForgetfulDigest::eveningText(evening)->body.split(u'\n'),
              QStringList({QStringLiteral("Tomorrow ") + shortTime(local(2024, 5, 7, 9)) + QStringLiteral(": Dentist"),
                           QStringLiteral("Due tomorrow: Call Ana"), QStringLiteral("Still open: 3 overdue items"),
                           QStringLiteral("Tonight: Kids bed routine")}));
}

// Each record below probes one rule of the gathering; those missing from the expected lists matter
// as much as those in them.
TEST_F(ForgetfulDigestTest, TheInputGathersTheStoresForItsMoment) {
    // The input is built for 07:45 while the clock stands at 10:00. Events at 08:00 therefore
    // still count as ahead, and the 07:30 stand-up as past.
    const QDateTime morning = ForgetfulDigest::morningMoment(local(2024, 5, 6, 6));
    ASSERT_EQ(morning, local(2024, 5, 6, 7, 45));
    addMeeting(QStringLiteral("Stand-up"), local(2024, 5, 6, 7, 30));
    addMeeting(QStringLiteral("Review"), local(2024, 5, 6, 8));
    addEvent(QStringLiteral("School run"), local(2024, 5, 6, 8));
    addEvent(QStringLiteral("Swimming"), local(2024, 5, 7, 17));
    // Added after both 08:00 entries and expected after them: meetings and calendar events are
    // merged into one list by time, not listed kind by kind.
    addMeeting(QStringLiteral("Lunch"), local(2024, 5, 6, 12));
    // Due today and later than 07:45, so being done is the one thing that keeps it out of
    // dueToday.
    addTask(QStringLiteral("Done already"), local(2024, 5, 6, 9), true);
    addTask(QStringLiteral("No date"), std::nullopt);
    // Tomorrow runs up to, but not including, the next midnight: 23:59 on the 7th is in, and 00:00
    // on the 8th is out.
    addTask(QStringLiteral("Tomorrow's"), local(2024, 5, 7, 23, 59));
    addTask(QStringLiteral("Day after"), local(2024, 5, 8, 0, 0));
    // A weekly chore last done on 20 April has been due since the 27th. Index 3 with two assignees
    // wraps to 1, which gives Sam.
    addChore(QStringLiteral("Bins"), local(2024, 4, 20), ChoreFrequency::weekly,
             {QStringLiteral("Ana"), QStringLiteral("Sam")}, 3);
    addChore(QStringLiteral("Sweep"), std::nullopt);
    addChore(QStringLiteral("Dishes"), local(2024, 5, 6, 7), ChoreFrequency::daily);  // done today
    // With no name given, the kind's title stands in, hence "Passport" in the expected list. It
    // expires in 14 days, the next one more than a year away.
    addRenewal(QString(), local(2024, 5, 20, 12));
    addRenewal(QStringLiteral("Far off"), local(2025, 5, 20, 12));
    // Of the three lists, just this one is a routine for the evening: "Morning" resets daily but
    // isn't about bedtime, and "Bed linen" has the word but doesn't reset daily.
    addList(QStringLiteral("Kids bed routine"), true);
    addList(QStringLiteral("Morning"), true);
    addList(QStringLiteral("Bed linen"), false);

    const Input input = ForgetfulDigest::makeInput(morning, reads());
    EXPECT_EQ(input.eventsToday, (QList<Event>{{QStringLiteral("Review"), local(2024, 5, 6, 8)},
                                               {QStringLiteral("School run"), local(2024, 5, 6, 8)},
                                               {QStringLiteral("Lunch"), local(2024, 5, 6, 12)}}));
    EXPECT_EQ(input.eventsTomorrow, (QList<Event>{{QStringLiteral("Swimming"), local(2024, 5, 7, 17)}}));
    EXPECT_TRUE(input.dueToday.isEmpty());
    EXPECT_EQ(input.dueTomorrow, QStringList{QStringLiteral("Tomorrow's")});
    EXPECT_EQ(input.choresDue, (QStringList{QStringLiteral("Bins (Sam)"), QStringLiteral("Sweep")}));
    EXPECT_EQ(input.renewalsUrgent, QStringList{QStringLiteral("Passport")});
    EXPECT_EQ(input.routines, QStringList{QStringLiteral("Kids bed routine")});
}

}  // namespace forgetful_digest_tests
