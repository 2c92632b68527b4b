/*
 * Checks the life of a renewal: its status by days left, its place in the sorted list, and the
 * reminders scheduled for it. Upserting or deleting a renewal in a persisting store also brings
 * the notification center's pending requests in line, so many tests change an item and then read
 * the center. Requests are matched to a renewal through an identifier that starts with its id. The
 * clock stands at 6 May 2024, 10:00, and the dates are given as days from there.
 */
#include "Tessaly/Organizer/RenewalStore.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace renewal_tests {

using organizer_fixture::local;
using Phase = RenewalItem::Status::Phase;

// The kind defaults to passport whatever the name says, which is why a renewal called "Lease" can
// have a body that starts with "Passport".
RenewalItem renewal(QString name, QDateTime expires, QList<int> leadDays = {},
                    RenewalKind kind = RenewalKind::passport) {
    RenewalItem r;
    r.name = std::move(name);
    r.kind = kind;
    r.expires = std::move(expires);
    r.leadDays = std::move(leadDays);
    return r;
}

struct RenewalStoreTest : organizer_fixture::OrganizerFixture {
    std::unique_ptr<RenewalStore> renewals;
    void SetUp() override {
        OrganizerFixture::SetUp();
        // At ten o'clock the nine o'clock reminder of the same day is already past, so a lead day
        // that falls on today would give none.
        clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), secretary_fixture::berlin());
        renewals = std::make_unique<RenewalStore>(&store, false, clockUtc());
    }
    // Noon by default, which is later than the nine o'clock reminders, so a title counts the full
    // number of lead days.
    QDateTime today(int days, int hour = 12, int minute = 0) const {
        return ts::Calendar::setTime(ts::Calendar::addDays(clock.toUTC(), days), hour, minute);
    }
    // Filters by the identifier prefix of one renewal, so its reminders can be counted while those
    // of others are pending too.
    QList<ts::notifications::NotificationRequest> pending(const RenewalItem& r) {
        QList<ts::notifications::NotificationRequest> out;
        for (const auto& request : center->pendingNotificationRequests())
            if (request.identifier.startsWith(RenewalItem::reminderIdentifierPrefix(r.id))) out << request;
        return out;
    }
};

TEST_F(RenewalStoreTest, StatusByCalendarDaysAndLeadDays) {
    // The smallest lead day is the limit for due soon and the largest the limit for coming up, in
    // whatever order they are listed: with 90, 180 and 30, day 30 is due soon, 31 to 180 coming
    // up, 181 later. Without lead days the limits are 7 and 30. A single lead day makes both
    // limits equal, so coming up never occurs. Expired counts the days past as a positive number.
    const struct {
        int daysLeft;
        QList<int> leadDays;
        RenewalItem::Status status;
    } cases[] = {
        {0, {180, 90, 30}, {Phase::dueSoon, 0}},
        {-1, {}, {Phase::expired, 1}},
        {-400, {30}, {Phase::expired, 400}},
        {7, {}, {Phase::dueSoon, 7}},
        {8, {}, {Phase::comingUp, 8}},
        {30, {}, {Phase::comingUp, 30}},
        {31, {}, {Phase::later, 31}},
        {30, {90, 180, 30}, {Phase::dueSoon, 30}},
        {31, {90, 180, 30}, {Phase::comingUp, 31}},
        {180, {180, 30, 90}, {Phase::comingUp, 180}},
        {181, {30, 90, 180}, {Phase::later, 181}},
        {14, {14}, {Phase::dueSoon, 14}},
        {15, {14}, {Phase::later, 15}},
    };
    for (const auto& c : cases) {
        // The first and last minute of the day must give the same status. With 0 days left, 00:01
        // is already behind the clock, yet the renewal is due soon and not expired.
        for (const auto& [hour, minute] : {std::pair{0, 1}, std::pair{23, 59}}) {
            const RenewalItem r = renewal("Passport", today(c.daysLeft, hour, minute), c.leadDays);
            EXPECT_EQ(r.status(clock), c.status) << c.daysLeft << " days at " << hour;
        }
    }
    // Across the autumn change of the clocks the days still count by the calendar.
    EXPECT_EQ(renewal("x", local(2024, 10, 28, 0, 30)).status(local(2024, 10, 26, 23, 30)),
              (RenewalItem::Status{Phase::dueSoon, 2}));
}

TEST_F(RenewalStoreTest, NeedsAttentionKeepsUnrenewedRenewalsThatAreNotLaterEarliestFirst) {
    RenewalItem longAgo = renewal("Old visa", today(-900));
    // Expired by far, and left out only because it is renewed. "Far" drops out for the other
    // reason, being later than the 30-day limit.
    longAgo.renewed = true;
    renewals->upsert(renewal("Lease", today(20)), false);
    renewals->upsert(renewal("Far", today(200)), false);
    renewals->upsert(longAgo, false);
    renewals->upsert(renewal("Licence", today(-3)), false);
    renewals->upsert(renewal("Domain", today(5)), false);
    QStringList names;
    for (const RenewalItem& r : renewals->needsAttention()) names << r.name;
    EXPECT_EQ(names, (QStringList{"Licence", "Domain", "Lease"}));
}

TEST_F(RenewalStoreTest, UpsertKeepsTheListByExpiryAndDeleteRemovesEveryCopy) {
    RenewalItem a = renewal("A", today(10)), b = renewal("B", today(20));
    renewals->upsert(b, false);
    renewals->upsert(a, false);
    // Same id with a later date: the upsert replaces the entry and moves it behind B, so the list
    // still has two items.
    a.expires = today(30);
    renewals->upsert(a, false);
    QStringList names;
    for (const RenewalItem& r : renewals->items()) names << r.name;
    EXPECT_EQ(names, (QStringList{"B", "A"}));
    // A copy shares its id, and an upsert would replace the first entry instead of adding a
    // second. The pair is therefore written straight into the storage and read back by the
    // reloaders.
    RenewalItem twin = a;
    twin.name = QStringLiteral("A twin");
    store.setData(ts::json::encode(QList<RenewalItem>{a, twin, b}).value(), RenewalStore::key);
    store.runReloaders();
    ASSERT_EQ(renewals->items().size(), 3);
    renewals->deleteRenewal(a.id);
    ASSERT_EQ(renewals->items().size(), 1);
    // The deletion must reach the stored data as well as the list in memory.
    EXPECT_EQ(ts::json::decode<QList<RenewalItem>>(stored(RenewalStore::key)), renewals->items());
}

TEST_F(RenewalStoreTest, RemindersAtNineOnTheLeadDaysStillAhead) {
    // Expiry is on day 100, so the leads fall on days 70, -80 and 10. The past one is dropped and
    // the rest are sorted, earliest first.
    const RenewalItem passport = renewal("Passport", today(100, 15), {30, 180, 90});
    renewals->upsert(passport);
    const QList<QDateTime> moments = passport.reminderDates(clock);
    EXPECT_EQ(moments, (QList<QDateTime>{today(10, 9), today(70, 9)}));
    QStringList expected;
    // The identifier holds the moment in seconds, so a reminder that moves to another time gets a
    // new identifier and the old one can be told apart.
    for (const QDateTime& m : moments)
        expected
            << QStringLiteral("tessaly.renewal.%1.%2").arg(ts::json::uuidText(passport.id)).arg(m.toSecsSinceEpoch());
    EXPECT_EQ(pendingIdentifiers(), expected);
    const auto requests = pending(passport);
    ASSERT_EQ(requests.size(), 2);
    const auto& first = requests[0];
    // From 16 May at 9:00 to 14 August at 15:00 is 90 days and 6 hours; the hours left over don't
    // count.
    EXPECT_EQ(first.content.title, QStringLiteral("Passport expires in 90 days"));
    EXPECT_EQ(first.content.body, QStringLiteral("Passport — expires August 14, 2024. Start the renewal now."));
    EXPECT_EQ(first.content.userInfo.value(QStringLiteral("deeplink")).toString(), QStringLiteral("tessaly://life"));
    EXPECT_EQ(first.content.sound, ts::notifications::kDefaultSound);
    ASSERT_TRUE(first.trigger);
    // The trigger holds calendar fields and not an instant. The last check turns them back into
    // the moment they came from.
    EXPECT_EQ(first.trigger->day, 16);
    EXPECT_EQ(first.trigger->month, 5);
    EXPECT_EQ(first.trigger->hour, 9);
    EXPECT_EQ(first.trigger->minute, 0);
    EXPECT_FALSE(first.trigger->repeats);
    EXPECT_EQ(center->nextFireDate(first.identifier), today(10, 9));
}

TEST_F(RenewalStoreTest, TitlesCountWholeDaysToTheExpiryMoment) {
    // Reminders fire at 9:00 and part days are cut off: an expiry at 8:00 with a lead of 30 is 29
    // days and 23 hours away, so the title says 29. One day takes the singular, 0 the plural. An
    // empty body means that row doesn't check it.
    const struct {
        QString name;
        QString owner;
        int lead;
        int hour;
        QString title;
        QString body;
    } cases[] = {
        {"Lease", "", 30, 8, "Lease expires in 29 days", "Passport — expires "},
        {"Lease", "Mo", 30, 9, "Lease expires in 30 days", "Passport · Mo — expires "},
        {"Lease", "", 1, 9, "Lease expires in 1 day", ""},
        {"Lease", "", 2, 8, "Lease expires in 1 day", ""},
        {"Lease", "", 0, 10, "Lease expires in 0 days", ""},
        {"", "", 30, 9, "Passport expires in 30 days", ""},  // an empty name reads as the kind
    };
    for (const auto& c : cases) {
        RenewalItem r = renewal(c.name, today(60, c.hour), {c.lead});
        r.owner = c.owner;
        const QList<QDateTime> moments = r.reminderDates(clock);
        ASSERT_EQ(moments.size(), 1) << c.title.toStdString();
        const auto request = r.reminderRequest(moments[0]);
        EXPECT_EQ(request.content.title, c.title);
        if (!c.body.isEmpty()) {
            EXPECT_TRUE(request.content.body.startsWith(c.body)) << request.content.body.toStdString();
        }
    }
    EXPECT_TRUE(renewal("x", today(60), {}).reminderDates(clock).isEmpty());  // no lead days, no reminders
    // Equal lead days are not merged in the list of moments. Both have the same time, so their
    // identifiers are the same too.
    EXPECT_EQ(renewal("x", today(60), {7, 7}).reminderDates(clock).size(), 2);
}

TEST_F(RenewalStoreTest, ReschedulingRemovesExactlyTheRemindersThatNoLongerMatch) {
    RenewalItem lease = renewal("Lease", today(100), {60, 30, 7}, RenewalKind::lease);
    const RenewalItem car = renewal("Car", today(50), {30, 7}, RenewalKind::vehicle);
    renewals->upsert(lease);
    renewals->upsert(car);
    // The car is never touched again, so its identifiers, taken now, must be found unchanged after
    // all the edits to the lease.
    const QStringList carReminders = [&] {
        QStringList out;
        for (const auto& r : pending(car)) out << r.identifier;
        return out;
    }();
    ASSERT_EQ(carReminders.size(), 2);
    ASSERT_EQ(pending(lease).size(), 3);
    // Moments come earliest first, so index 0 belongs to the longest lead, 60 days.
    const QString sixty = lease.reminderIdentifier(lease.reminderDates(clock)[0]);

    renewals->upsert(lease);  // unchanged: the same three
    EXPECT_EQ(pending(lease).size(), 3);
    lease.leadDays = {30, 7};
    renewals->upsert(lease);
    QStringList left;
    for (const auto& r : pending(lease)) left << r.identifier;
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(sixty));

    lease.renewed = true;
    renewals->upsert(lease);
    EXPECT_TRUE(pending(lease).isEmpty());
    // Undoing the renewal makes it eligible for reminders again, so the deletion that follows is
    // tried on a renewal that isn't already marked as done.
    lease.renewed = false;
    renewals->upsert(lease);
    renewals->deleteRenewal(lease.id);
    EXPECT_TRUE(pending(lease).isEmpty());
    QStringList carAfter;
    for (const auto& r : pending(car)) carAfter << r.identifier;
    EXPECT_EQ(carAfter, carReminders);
}

TEST_F(RenewalStoreTest, AStoreThatDoesNotPersistSchedulesNothing) {
    // Without a backing store the list still works in memory, but neither the notification center
    // nor the stored data may change.
    RenewalStore preview(nullptr, false, clockUtc());
    const RenewalItem r = renewal("Passport", today(100), {30});
    preview.upsert(r);
    EXPECT_EQ(preview.items().size(), 1);
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    EXPECT_FALSE(store.data(RenewalStore::key));
    renewals->upsert(r);
    EXPECT_EQ(pending(r).size(), 1);
    // Both stores know this id, but the reminder was scheduled by the persisting one. Deleting in
    // the preview must leave it pending.
    preview.deleteRenewal(r.id);
    EXPECT_EQ(pending(r).size(), 1);
}

}  // namespace renewal_tests
