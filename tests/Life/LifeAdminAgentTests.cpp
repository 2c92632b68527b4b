/*
 * Checks LifeAdminAgent and the records it keeps: JSON coding, date windows, monthly totals,
 * payments, reminders, loading and the prompts sent to the engine. The agent gets its time,
 * answers and headline through callbacks that read the fixture, so a test steers a live agent by
 * changing `clock`, `answer`, `failure` or `headline`. Results are read back from the agent's
 * lists, the stored bytes, the pending notifications and the recorded asks. An agent reads the
 * store when it is built, so stored data is planted before make() is called again, or taken in
 * later by running the store's reloaders.
 */
#include "Tessaly/Life/LifeAdminAgent.h"

#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/LLMError.h"
#include "tests/AI/Caught.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

namespace life_admin_tests {

using secretary_fixture::berlin;
using ts::notifications::NotificationRequest;

// Wall-clock time in Berlin, returned in UTC. QDateTime compares instants, so these values can be
// checked against a `clock` held in Berlin time: local(2024, 5, 1, 9) is 07:00 UTC and equals
// 09:00 in Berlin.
QDateTime local(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin()).toUTC();
}

// The defaults describe a bill that counts toward the monthly total and moves to a new due date
// when paid. Frequency and the recurring flag are separate, and tests combine them freely, such as
// a one-time bill marked recurring.
Bill bill(QString name, double amount, QDateTime due, BillFrequency frequency = BillFrequency::monthly,
          bool recurring = true) {
    Bill b;
    b.name = std::move(name);
    b.amount = amount;
    b.dueDate = std::move(due);
    b.frequency = frequency;
    b.isRecurring = recurring;
    return b;
}

// The audit prompt prints the category, so it is fixed here; a test that expects another label,
// such as "Cloud Storage", sets the field afterwards.
Subscription subscription(QString name, double amount, SubscriptionCycle cycle,
                          SubscriptionStatus status = SubscriptionStatus::active) {
    Subscription s;
    s.name = std::move(name);
    s.amount = amount;
    s.billingCycle = cycle;
    s.status = status;
    s.category = SubscriptionCategory::music;
    return s;
}

// Keeps the order of the list, so comparing the result with a QStringList checks sorting as well
// as membership.
QStringList names(const QList<Bill>& bills) {
    QStringList out;
    for (const Bill& b : bills) out << b.name;
    return out;
}

// The store on the fixture's protected store and clock; the engine is a fake that
// records every ask and answers from `answer` (or throws `failure`).
struct LifeAdminTest : secretary_fixture::SecretaryFixture {
    QList<CorvaneAIClient::Request> asked;
    // The spaces at both ends let a test tell whether an answer is passed on untrimmed.
    QString answer = QStringLiteral(" Looks fine. ");
    // Null means the engine answers. Once set, it applies to later asks until a test replaces it.
    std::exception_ptr failure;
    QString headline = QStringLiteral("Product Manager");
    // Declared last and so destroyed first: its callbacks hold `this` and read the members above.
    std::unique_ptr<LifeAdminAgent> agent;

    void SetUp() override {
        // The base goes first because make() hands its store and clock to the agent.
        SecretaryFixture::SetUp();
        agent = make();
    }
    // With `inBackground` the new agent is still loading and its lists are empty; otherwise the
    // stored lists are there as soon as it is built.
    std::unique_ptr<LifeAdminAgent> make(bool inBackground = false) {
        return std::make_unique<LifeAdminAgent>(
            store, clockFunction(),
            [this](CorvaneAIClient::Request request) -> QCoro::Task<CorvaneAIResponse> {
                // Recorded before `failure` is looked at, so an ask that ends in an exception is
                // in the list too.
                asked << request;
                // The co_return below makes this lambda a coroutine, so the exception is kept in
                // the returned task and surfaces where the agent awaits it, not at the call.
                if (failure) std::rethrow_exception(failure);
                CorvaneAIResponse response;
                response.text = answer;
                co_return response;
            },
            [this] { return headline; }, nullptr, inBackground);
    }
    // Returns a copy, or nothing when no pending request has the identifier. A request without a
    // trigger is found as well, which is how immediate delivery is checked.
    std::optional<NotificationRequest> pending(const QString& identifier) const {
        for (const NotificationRequest& r : center->pendingNotificationRequests())
            if (r.identifier == identifier) return r;
        return std::nullopt;
    }
};

}  // namespace life_admin_tests
using namespace life_admin_tests;

TEST(LifeAdminRecords, StrictCodingOfStoredLists) {
    Bill b = bill(QStringLiteral("Rent"), 900, local(2024, 5, 1, 9));
    const QByteArray billJson = ts::json::encode(QList<Bill>{b}).value();
    // An unset optional is left out of the JSON altogether, and decoding takes the missing key as
    // unset rather than as an error.
    EXPECT_FALSE(billJson.contains("lastPaidDate"));
    const auto back = ts::json::decode<QList<Bill>>(billJson);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->first().lastPaidDate);
    EXPECT_EQ(back->first().dueDate, b.dueDate);
    // Enum text is matched by exact case. The replacement works on a copy, which leaves billJson
    // as it was.
    EXPECT_FALSE(ts::json::decode<QList<Bill>>(QByteArray(billJson).replace("\"Monthly\"", "\"monthly\"")));

    // A cycle that belongs to bills only fails the whole subscription list.
    const QList<Subscription> subs{subscription(QStringLiteral("A"), 5, SubscriptionCycle::monthly),
                                   subscription(QStringLiteral("B"), 6, SubscriptionCycle::weekly)};
    // Not const, because the replace below edits these bytes in place; the intact list therefore
    // has to be decoded before that.
    QByteArray subsJson = ts::json::encode(subs).value();
    ASSERT_TRUE(ts::json::decode<QList<Subscription>>(subsJson));
    EXPECT_FALSE(ts::json::decode<QList<Subscription>>(subsJson.replace("\"Weekly\"", "\"Bi-weekly\"")));

    ImportantDate date;
    date.title = QStringLiteral("Passport");
    date.date = local(2025, 1, 1, 9);
    date.isRecurring = true;
    EXPECT_TRUE(ts::json::decode<ImportantDate>(ts::json::encode(date).value())->isRecurring);
}

TEST(LifeAdminRecords, WarrantyDaysRemainingCountsWholeDays) {
    const QDateTime now = local(2024, 3, 30, 12);  // DST begins the next night in Berlin
    // Whole days are counted on the local calendar, so the zone has to be set before
    // daysRemaining() runs. This is a plain TEST without the fixture, so it sets the default
    // itself.
    ts::Calendar::setDefaultTimeZone(berlin());
    // Partial days are cut toward zero on both sides: 36 hours ahead gives 1, and 36 hours back
    // gives -1, not -2. Without an expiry there is no count at all, which is different from 0.
    struct Case {
        std::optional<QDateTime> expiry;
        std::optional<int> days;
    } cases[] = {
        {now.addSecs(36 * 3600), 1},
        {now.addSecs(-36 * 3600), -1},
        {std::nullopt, std::nullopt},
        // 23 hours on reach the same wall-clock time tomorrow over the clock change: a whole day.
        {now.addSecs(23 * 3600), 1},
        {now.addSecs(22 * 3600), 0},
        {local(2024, 4, 1, 12), 2},
        {local(2024, 4, 1, 11), 1},
    };
    for (const Case& c : cases) {
        Warranty w;
        w.expiryDate = c.expiry;
        EXPECT_EQ(w.daysRemaining(now), c.days) << (c.expiry ? c.expiry->toString(Qt::ISODate).toStdString() : "none");
    }
    // Clears the default again for the tests that run later. A failing EXPECT does not leave the
    // function, so this line is still reached.
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

TEST_F(LifeAdminTest, QueriesAcrossMonthEndsAndAClockChange) {
    // Berlin moves to summer time on 31 March 2024: 14 calendar days from 25 March 10:00
    // end on 8 April 10:00 summer time, an hour before 14 × 24 hours.
    clock = QDateTime(QDate(2024, 3, 25), QTime(10, 0), berlin());
    // Both ends of the window count: a bill due exactly now is upcoming and not overdue, and one
    // due on 8 April at 10:00 is still in. Payment takes a one-time bill off the overdue list, but
    // the paid "month end" bill stays upcoming because its date is ahead.
    struct Case {
        const char* name;
        QDateTime due;
        bool paidOnce;
        bool overdue;
        bool upcoming;
    } cases[] = {
        {"now", clock.toUTC(), false, false, true},
        {"a minute ago", clock.addSecs(-60), false, true, false},
        {"last month's end", local(2024, 2, 29, 23, 59), false, true, false},
        {"paid one-time, past", local(2024, 3, 20, 9), true, false, false},
        {"end of window", local(2024, 4, 8, 10), false, false, true},
        {"a minute after it", local(2024, 4, 8, 10, 1), false, false, false},
        {"within 14 × 24 hours only", local(2024, 4, 8, 10, 30), false, false, false},
        {"month end", local(2024, 3, 31, 23, 59), true, false, true},
    };
    QList<Bill> bills;
    for (const Case& c : cases) {
        Bill b = bill(QString::fromLatin1(c.name), 10, c.due, BillFrequency::oneTime, false);
        // This payment lies before the due dates it is used with, 20 and 31 March. For a one-time
        // bill, having been paid at all is what counts.
        if (c.paidOnce) b.lastPaidDate = local(2024, 3, 1, 9);
        bills << b;
    }
    agent->setBills(bills);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(agent->overdueBills()).contains(QString::fromLatin1(c.name)), c.overdue);
        EXPECT_EQ(names(agent->upcomingBills()).contains(QString::fromLatin1(c.name)), c.upcoming);
    }
    // Sorted by due date: the oldest overdue first, the nearest upcoming first.
    EXPECT_EQ(names(agent->overdueBills()), (QStringList{"last month's end", "a minute ago"}));
    EXPECT_EQ(names(agent->upcomingBills()), (QStringList{"now", "month end", "end of window"}));

    // Warranties and dates: 30 calendar days, none without an expiry, none in the past.
    Warranty noExpiry, inTen, expired, edge;
    inTen.expiryDate = ts::Calendar::addDays(clock, 10);
    expired.expiryDate = clock.addDays(-1);
    // Thirty calendar days after 25 March 10:00 is 24 April 10:00 summer time, so this expiry sits
    // exactly on the end of the window and counts.
    edge.expiryDate = local(2024, 4, 24, 10);
    // Passed in out of order, so the result also shows the sorting by expiry: inTen on 4 April
    // comes before edge on 24 April.
    agent->setWarranties({noExpiry, edge, expired, inTen});
    const QList<Warranty> expiring = agent->expiringWarranties();
    ASSERT_EQ(expiring.size(), 2);
    EXPECT_EQ(expiring[0].id, inTen.id);
    EXPECT_EQ(expiring[1].id, edge.id);

    ImportantDate yesterday, soon;
    yesterday.date = clock.addDays(-1);
    // The query does not roll a recurring date forward to its next occurrence: yesterday's date
    // stays out even with this flag.
    yesterday.isRecurring = true;
    soon.date = local(2024, 4, 2, 8);
    agent->setImportantDates({yesterday, soon});
    ASSERT_EQ(agent->upcomingDates().size(), 1);
    EXPECT_EQ(agent->upcomingDates()[0].id, soon.id);
}

TEST_F(LifeAdminTest, MonthlyTotalsOfMixedCycles) {
    // Cycles are brought to a month: weekly times 52/12, biweekly times 26/12, quarterly divided
    // by 3, semiannual by 6, annual by 12. That gives 43.33 + 21.67 + 10 + 10 + 10 + 7.50 =
    // 102.50. The one-time bill and the one not marked recurring add nothing.
    agent->setBills({bill("w", 10, clock, BillFrequency::weekly), bill("b", 10, clock, BillFrequency::biweekly),
                     bill("q", 30, clock, BillFrequency::quarterly), bill("s", 60, clock, BillFrequency::semiannually),
                     bill("a", 120, clock, BillFrequency::annually), bill("m", 7.5, clock, BillFrequency::monthly),
                     bill("o", 99, clock, BillFrequency::oneTime),
                     bill("not recurring", 50, clock, BillFrequency::monthly, false)});
    EXPECT_NEAR(agent->monthlyBillsTotal(), 10 * 52.0 / 12 + 10 * 26.0 / 12 + 10 + 10 + 10 + 7.5, 1e-9);

    // Trial and cancelled subscriptions are left out of both the active list and the total. The
    // lifetime one is active, so four are listed, but it has no monthly share: 43.33 + 10 + 10 =
    // 63.33.
    agent->setSubscriptions({subscription("trial", 9.99, SubscriptionCycle::monthly, SubscriptionStatus::trial),
                             subscription("life", 200, SubscriptionCycle::lifetime),
                             subscription("weekly", 10, SubscriptionCycle::weekly),
                             subscription("quarter", 30, SubscriptionCycle::quarterly),
                             subscription("year", 120, SubscriptionCycle::annually),
                             subscription("gone", 8, SubscriptionCycle::monthly, SubscriptionStatus::cancelled)});
    EXPECT_EQ(agent->activeSubscriptions().size(), 4);
    EXPECT_NEAR(agent->monthlySubscriptionsTotal(), 10 * 52.0 / 12 + 10 + 10, 1e-9);

    agent->setBills({});
    agent->setSubscriptions({});
    EXPECT_EQ(agent->monthlyBillsTotal(), 0);
    EXPECT_EQ(agent->monthlySubscriptionsTotal(), 0);
}

TEST_F(LifeAdminTest, PayingMovesRecurringBillsAndTheyFallDueAgain) {
    // The agent already exists, but it takes its time from the fixture, so this moves its "now" as
    // well.
    clock = QDateTime(QDate(2024, 1, 30), QTime(12, 0), berlin());
    Bill monthly = bill(QStringLiteral("Phone"), 40, local(2024, 1, 31, 9, 15));
    Bill biweekly = bill(QStringLiteral("Cleaner"), 60, local(2024, 1, 31, 9, 15), BillFrequency::biweekly);
    // One-time and yet marked recurring: the frequency decides, so paying it does not move the due
    // date.
    Bill once = bill(QStringLiteral("Repair"), 120, local(2024, 1, 29, 9), BillFrequency::oneTime, true);
    agent->setBills({monthly, biweekly, once});
    EXPECT_EQ(names(agent->overdueBills()), QStringList{QStringLiteral("Repair")});

    // Created after setBills(), so the spy counts payments alone: three known ids give three
    // signals, the unknown one none.
    QSignalSpy changes(agent.get(), &LifeAdminAgent::billsChanged);
    for (const Bill& b : {monthly, biweekly, once}) agent->markBillPaid(b.id);
    agent->markBillPaid(QUuid::createUuid());  // unknown: nothing
    EXPECT_EQ(changes.size(), 3);
    const QList<Bill>& bills = agent->bills();
    EXPECT_EQ(bills[0].dueDate, local(2024, 2, 29, 9, 15));  // 31 January + 1 month
    // Counted from the old due date, not from the payment: 31 January plus 14 days is 14 February,
    // while 14 days from the payment on 30 January would be the 13th.
    EXPECT_EQ(bills[1].dueDate, local(2024, 2, 14, 9, 15));
    EXPECT_EQ(bills[2].dueDate, once.dueDate);  // a one-time bill keeps its date
    for (const Bill& b : bills) {
        EXPECT_EQ(b.paidCount, 1);
        EXPECT_EQ(b.lastPaidDate, clock);
    }
    EXPECT_TRUE(agent->overdueBills().isEmpty());
    EXPECT_NEAR(agent->monthlyBillsTotal(), 40 + 60 * 26.0 / 12, 1e-9);  // the one-time bill adds nothing

    // The stored list is the paid one.
    EXPECT_EQ(ts::json::decode<QList<Bill>>(stored(LifeAdminAgent::billsKey))->at(0).dueDate,
              local(2024, 2, 29, 9, 15));

    // Paid once, due again: overdue after the new due date passes; the paid one-time bill never.
    clock = QDateTime(QDate(2024, 2, 29), QTime(9, 16), berlin());
    // It is one minute past Phone's new due time. An earlier payment does not keep a recurring
    // bill off this list, as it does a one-time bill. Cleaner, due on 14 February, is older and
    // comes first.
    EXPECT_EQ(names(agent->overdueBills()), (QStringList{QStringLiteral("Cleaner"), QStringLiteral("Phone")}));
    agent->markBillPaid(monthly.id);
    // February cut the day to 29, and the next month is counted from there, so the bill does not
    // return to the 31st.
    EXPECT_EQ(agent->bills()[0].dueDate, local(2024, 3, 29, 9, 15));
    EXPECT_EQ(agent->bills()[0].paidCount, 2);
    EXPECT_EQ(names(agent->overdueBills()), QStringList{QStringLiteral("Cleaner")});
}

TEST_F(LifeAdminTest, BadAmountsAreRefusedAndChangeNothing) {
    // NaN compares false with everything, so a check for amounts below zero would let it through,
    // and infinity as well; both need a check of their own.
    for (double amount : {-0.01, std::nan(""), std::numeric_limits<double>::infinity()}) {
        // addBill() returns an error text when it refuses and nothing when it accepts, so a true
        // value means refusal.
        const auto error = agent->addBill(bill(QStringLiteral("Bad"), amount, clock.addDays(5)));
        ASSERT_TRUE(error) << amount;
        EXPECT_FALSE(error->isEmpty());
        EXPECT_TRUE(agent->addSubscription(subscription(QStringLiteral("Bad"), amount, SubscriptionCycle::monthly)));
    }
    EXPECT_TRUE(agent->bills().isEmpty());
    EXPECT_TRUE(agent->subscriptions().isEmpty());
    // A refused bill leaves no trace outside the agent either: no bytes under the key and no
    // pending reminder.
    EXPECT_FALSE(store.data(LifeAdminAgent::billsKey));
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());

    // Zero is the lowest amount accepted.
    EXPECT_FALSE(agent->addBill(bill(QStringLiteral("Free"), 0, clock.addDays(5))));
    EXPECT_FALSE(agent->addBill(bill(QStringLiteral("Gas"), 30, clock.addDays(6))));
    // New bills go to the front, so Gas comes first although it falls due a day after Free.
    EXPECT_EQ(names(agent->bills()), (QStringList{QStringLiteral("Gas"), QStringLiteral("Free")}));
    EXPECT_EQ(ts::json::decode<QList<Bill>>(stored(LifeAdminAgent::billsKey))->size(), 2);
}

TEST_F(LifeAdminTest, ReminderRequests) {
    struct Case {
        const char* what;
        NotificationRequest request;
        QString identifier, title, body;
        std::optional<ts::notifications::CalendarTrigger> trigger;
    };
    // A bill's reminder falls three days before the due date and keeps the hour but drops the
    // minutes: 20 May 09:40 becomes 17 May, hour 9.
    Bill electricity = bill(QStringLiteral("Electricity"), 84.5, local(2024, 5, 20, 9, 40));
    ImportantDate today;
    today.title = QStringLiteral("Launch");
    today.date = local(2024, 5, 6, 16, 30);
    today.reminderDaysBefore = 0;
    ImportantDate noted = today;
    // Notes, when present, take the place of the "Upcoming: Launch" text in the body.
    noted.notes = QStringLiteral("Bring slides");
    noted.date = local(2024, 4, 2, 10);  // past: a request that never fires, as before
    Warranty tv;                         // 14 days before 15:00 on 30 October, across the clock change of the 27th
    tv.productName = QStringLiteral("TV");
    // Three days before 02:30 on 3 April is inside the gap of 31 March: the next hour.
    Bill overDst = bill(QStringLiteral("Tax"), 1200.456, local(2024, 4, 3, 2, 30));
    Warranty soon;
    soon.productName = QStringLiteral("Kettle");

    using T = ts::notifications::CalendarTrigger;
    // Sets the parts a request is expected to carry. The hour may stay unset, as for the warranty,
    // whose trigger names just the day.
    auto trigger = [](int y, int m, int d, std::optional<int> h) {
        T t;
        t.year = y;
        t.month = m;
        t.day = d;
        t.hour = h;
        return t;
    };
    const QDateTime now = clock;
    const Case cases[] = {
        {"bill", LifeAdminAgent::billReminderRequest(electricity, now), "bill_" + ts::json::uuidText(electricity.id),
         "Bill Due Soon", "Electricity: $84.50 due May 20, 2024", trigger(2024, 5, 17, 9)},
        {"bill over DST", LifeAdminAgent::billReminderRequest(overDst, now), "bill_" + ts::json::uuidText(overDst.id),
         "Bill Due Soon", "Tax: $1,200.46 due Apr 3, 2024", trigger(2024, 3, 31, 3)},
        {"date on the day", LifeAdminAgent::dateReminderRequest(today, now), "date_" + ts::json::uuidText(today.id),
         "Launch", "Upcoming: Launch", trigger(2024, 5, 6, 16)},
        {"past date", LifeAdminAgent::dateReminderRequest(noted, now), "date_" + ts::json::uuidText(noted.id), "Launch",
         "Bring slides", trigger(2024, 4, 2, 10)},
        {"warranty", LifeAdminAgent::warrantyReminderRequest(tv, local(2024, 10, 30, 15), now),
         "warranty_" + ts::json::uuidText(tv.id), "Warranty Expiring", "TV warranty expires Oct 30, 2024",
         trigger(2024, 10, 16, std::nullopt)},
        // The moment passed four days ago but the expiry is ahead: at once.
        {"warranty in 10 days", LifeAdminAgent::warrantyReminderRequest(soon, local(2024, 5, 16, 10), now),
         "warranty_" + ts::json::uuidText(soon.id), "Warranty Expiring", "Kettle warranty expires May 16, 2024",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.request.identifier, c.identifier);
        EXPECT_EQ(c.request.content.title, c.title);
        EXPECT_EQ(c.request.content.body, c.body);
        EXPECT_EQ(c.request.content.sound, ts::notifications::kDefaultSound);
        // Both sides are compared as JSON, so an absent trigger is told apart from one that merely
        // lacks an hour.
        EXPECT_EQ(ts::json::encode(c.request.trigger), ts::json::encode(c.trigger));
    }

    // The hour of a reminder whose moment has passed this morning, with the due date ahead.
    const Bill thisMorning = bill(QStringLiteral("Water"), 20, local(2024, 5, 9, 9, 59));
    EXPECT_FALSE(LifeAdminAgent::billReminderRequest(thisMorning, now).trigger);
    // Three days back is 6 May 10:59, which is still ahead, but the moment is compared after the
    // cut to the full hour.
    const Bill thisHour = bill(QStringLiteral("Water"), 20, local(2024, 5, 9, 10, 59));
    EXPECT_FALSE(LifeAdminAgent::billReminderRequest(thisHour, now).trigger);  // 10:00 is not ahead of 10:00
    // Here the cut hour is 11:00, one hour ahead, so the trigger stays.
    EXPECT_TRUE(LifeAdminAgent::billReminderRequest(bill("Water", 20, local(2024, 5, 9, 11, 0)), now).trigger);
}

TEST_F(LifeAdminTest, RemindersGoThroughTheSubmitterAndPayingReplacesThem) {
    const Bill rent = bill(QStringLiteral("Rent"), 900, local(2024, 5, 20, 9, 40));
    ASSERT_FALSE(agent->addBill(rent));
    EXPECT_EQ(center->nextFireDate("bill_" + ts::json::uuidText(rent.id)), local(2024, 5, 17, 9));
    agent->markBillPaid(rent.id);
    // Paying moved the due date to 20 June. The new request has the same identifier as the one for
    // 17 May, so it replaces that one instead of standing beside it.
    ASSERT_EQ(center->pendingNotificationRequests().size(), 1);
    EXPECT_EQ(center->nextFireDate("bill_" + ts::json::uuidText(rent.id)), local(2024, 6, 17, 9));

    // A warranty with its moment passed is delivered at once, through the daily budget.
    Warranty kettle;
    kettle.productName = QStringLiteral("Kettle");
    kettle.expiryDate = ts::Calendar::addDays(clock, 10);
    agent->addWarranty(kettle);
    const auto immediate = pending("warranty_" + ts::json::uuidText(kettle.id));
    ASSERT_TRUE(immediate);
    EXPECT_FALSE(immediate->trigger);
    // A warranty without an expiry date gets no reminder.
    agent->addWarranty(Warranty{});
    // The two are the reminders for Rent and the kettle.
    EXPECT_EQ(center->pendingNotificationRequests().size(), 2);
}

TEST_F(LifeAdminTest, UndecodableListsAreKeptAsideAndReloadsReplaceLists) {
    // This parses as JSON, but the object lacks fields a subscription needs, so it is the strict
    // decoding that fails.
    const QByteArray damaged = R"([{"name":"x"}])";
    store.setData(damaged, LifeAdminAgent::subsKey);
    store.setData(ts::json::encode(QList<Bill>{bill("Rent", 900, clock)}).value(), LifeAdminAgent::billsKey);
    Warranty w;
    w.purchaseDate = clock;
    store.setData(ts::json::encode(QList<Warranty>{w}).value(), LifeAdminAgent::warrantiesKey);
    // The agent from SetUp() was built before these bytes were stored, so a new one has to read
    // them. One bad list does not keep the others from loading.
    agent = make();
    EXPECT_EQ(agent->bills().size(), 1);
    EXPECT_EQ(agent->warranties().size(), 1);
    EXPECT_TRUE(agent->subscriptions().isEmpty());
    // The bytes are copied unchanged to a second key, so a later save can overwrite the main key
    // without losing them.
    EXPECT_EQ(stored(LifeAdminAgent::subsKey + ".unreadable"), damaged);

    ASSERT_FALSE(agent->addSubscription(subscription("Music", 9.99, SubscriptionCycle::monthly)));
    EXPECT_EQ(stored(LifeAdminAgent::subsKey + ".unreadable"), damaged);
    // Holds the added subscription alone: nothing is salvaged from the damaged list.
    EXPECT_EQ(ts::json::decode<QList<Subscription>>(stored(LifeAdminAgent::subsKey))->size(), 1);

    // A restore writes other lists; the reload takes them, and keeps what it cannot read.
    store.setData(ts::json::encode(QList<Bill>{}).value(), LifeAdminAgent::billsKey);
    store.setData(QByteArray("{"), LifeAdminAgent::datesKey);
    QSignalSpy changed(agent.get(), &LifeAdminAgent::changed);
    // Writing to the store does not change the agent's lists by itself; the reloaders make it read
    // again. An empty stored list is a valid value and replaces Rent, while the subscription comes
    // back from the bytes saved above.
    store.runReloaders();
    EXPECT_TRUE(agent->bills().isEmpty());
    EXPECT_EQ(agent->subscriptions().size(), 1);
    // How many signals one reload sends is left open; there has to be at least one.
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(stored(LifeAdminAgent::datesKey + ".unreadable"), QByteArray("{"));
}

TEST_F(LifeAdminTest, ChangesWhileTheListsAreReadInTheBackgroundLandOnTopOfThem) {
    store.setData(ts::json::encode(QList<Bill>{bill("Rent", 900, clock)}).value(), LifeAdminAgent::billsKey);
    store.setData(
        ts::json::encode(QList<Subscription>{subscription("Music", 9.99, SubscriptionCycle::monthly)}).value(),
        LifeAdminAgent::subsKey);
    // Kept as raw bytes, so the comparison below would show a rewrite even if it decoded to an
    // equal list.
    const QByteArray storedBills = stored(LifeAdminAgent::billsKey);
    agent = make(true);
    ASSERT_TRUE(agent->isLoading());
    EXPECT_TRUE(agent->bills().isEmpty());

    // Before the read is back: a bill added and paid, a subscription added. Nothing is
    // written over what was not read yet.
    const Bill power = bill("Power", 60, clock);
    ASSERT_FALSE(agent->addBill(power));
    // The payment needs the bill added just before it, so the two changes have to survive the
    // merge in this order.
    agent->markBillPaid(power.id);
    ASSERT_FALSE(agent->addSubscription(subscription("News", 5, SubscriptionCycle::monthly)));
    EXPECT_EQ(stored(LifeAdminAgent::billsKey), storedBills);

    // Finished workers do not yet mean a finished load, so the test also waits for isLoading() to
    // turn false before it looks at the lists.
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !agent->isLoading(); }));
    ASSERT_EQ(agent->bills().size(), 2);
    // The order is that of an ordinary add, with the new bill in front of the stored one. The
    // payment is applied once, not again during the merge.
    EXPECT_EQ(agent->bills()[0].name, QStringLiteral("Power"));
    EXPECT_EQ(agent->bills()[0].paidCount, 1);
    EXPECT_EQ(agent->bills()[1].name, QStringLiteral("Rent"));
    EXPECT_EQ(agent->subscriptions().size(), 2);

    // Flushed before the next agent is built, so that it reads the merged lists from the store.
    // This shows the merge was saved and not just held in memory.
    store.flush();
    agent = make();
    ASSERT_EQ(agent->bills().size(), 2);
    EXPECT_EQ(agent->bills()[0].paidCount, 1);
    EXPECT_EQ(agent->subscriptions().size(), 2);
}

TEST_F(LifeAdminTest, ReviewPromptsAreSentExactlyThroughTheEngine) {
    // Nothing active: "None tracked" and zero totals.
    agent->setSubscriptions({subscription("Try", 5, SubscriptionCycle::monthly, SubscriptionStatus::trial),
                             subscription("Old", 5, SubscriptionCycle::monthly, SubscriptionStatus::cancelled)});
    EXPECT_EQ(ts::test::run(agent->auditSubscriptions()), answer);  // untrimmed
    ASSERT_EQ(asked.size(), 1);
    // Shared by both audit prompts, which differ in the list and the totals that come before it.
    const QString tail = QStringLiteral(
        "\n\nProvide:\n1. Cost assessment \u2014 is this reasonable?\n2. Overlap detection \u2014 any redundant "
        "services?\n3. Savings opportunities \u2014 cheaper alternatives, unused services to cancel\n4. Missing "
        "essentials \u2014 important subscriptions they might need\n5. Optimization strategy \u2014 annual vs monthly "
        "savings, bundle opportunities");
    EXPECT_EQ(asked[0].prompt, QString(QStringLiteral("Audit these subscriptions for a professional:\n\nACTIVE "
                                                      "SUBSCRIPTIONS:\nNone tracked\n\nMONTHLY TOTAL: $0.00\nANNUAL "
                                                      "TOTAL: $0.00") +
                                       tail));
    EXPECT_EQ(asked[0].system, LifeAdminAgent::auditSystemText);
    EXPECT_FALSE(asked[0].writing);
    EXPECT_EQ(asked[0].task, CorvaneAITask::standard);
    EXPECT_FALSE(asked[0].provider);
    EXPECT_FALSE(asked[0].model);
    EXPECT_TRUE(asked[0].allowFailover);
    EXPECT_EQ(asked[0].maxOutputTokens, 8192);
    EXPECT_FALSE(asked[0].temperature);
    EXPECT_FALSE(asked[0].effort);
    EXPECT_TRUE(asked[0].attachments.isEmpty());

    Subscription weekly = subscription("Streamer", 10, SubscriptionCycle::weekly);
    // The name holds a zero-width space, which is gone from the prompt: it prints "Cloud".
    Subscription yearly = subscription(QStringLiteral("Cl\u200Boud"), 120, SubscriptionCycle::annually);
    yearly.category = SubscriptionCategory::cloud;
    agent->setSubscriptions({weekly, yearly});
    ts::test::run(agent->auditSubscriptions());
    // Totals are rounded when printed, not before: 43.333 + 10 shows as $53.33 a month, and twelve
    // times the unrounded sum is $640.00, where 12 × 53.33 would give 639.96.
    EXPECT_EQ(asked[1].prompt,
              QString(QStringLiteral("Audit these subscriptions for a professional:\n\nACTIVE SUBSCRIPTIONS:\n"
                                     "Streamer \u2014 $10.00/Weekly (Music)\nCloud \u2014 $120.00/Annually "
                                     "(Cloud Storage)\n\nMONTHLY TOTAL: $53.33\nANNUAL TOTAL: $640.00") +
                      tail));

    // Snapshot: counts of the queries now; a paid one-time bill in 5 days is upcoming.
    headline.clear();
    Bill paid = bill("Repair", 100, clock.addDays(5), BillFrequency::oneTime, false);
    paid.lastPaidDate = clock;
    // Repair is one-time and adds nothing, so the bills come to 50 + 12.40 = 62.40, and with 53.33
    // for subscriptions to 115.73. Later is 20 days off, beyond the 14-day window, and Late is
    // overdue, which leaves Repair as the one upcoming bill.
    agent->setBills({paid, bill("Later", 50, clock.addDays(20)), bill("Late", 12.4, clock.addDays(-2))});
    ts::test::run(agent->financialSnapshot());
    EXPECT_EQ(
        asked[2].prompt,
        QStringLiteral("Generate a life admin financial snapshot:\n\nMONTHLY BILLS: $62.40\nMONTHLY SUBSCRIPTIONS: "
                       "$53.33\nTOTAL MONTHLY FIXED COSTS: $115.73\nUPCOMING BILLS: 1\nOVERDUE BILLS: 1\n"
                       "EXPIRING WARRANTIES: 0\nUPCOMING IMPORTANT DATES: 0\n\nROLE: \n\nProvide:\n1. Financial "
                       "health summary\n2. Immediate actions needed (overdue items)\n3. This week's "
                       "priorities\n4. Money-saving tips specific to their situation\n5. Upcoming deadlines to "
                       "prepare for"));
    EXPECT_EQ(asked[2].system, LifeAdminAgent::snapshotSystemText);
}

TEST_F(LifeAdminTest, EngineErrorsArriveAsLLMErrorsNeverAsAnswers) {
    QSignalSpy processing(agent.get(), &LifeAdminAgent::isProcessingChanged);
    struct Case {
        std::exception_ptr thrown;
        LLMError::Kind kind;
    } cases[] = {
        {std::make_exception_ptr(CorvaneAIError::notConfigured()), LLMError::Kind::notConfigured},
        {std::make_exception_ptr(CorvaneAIError::cloudConsentRequired()), LLMError::Kind::cloudConsentRequired},
        {std::make_exception_ptr(CorvaneAIError::offline()), LLMError::Kind::networkUnavailable},
        {std::make_exception_ptr(CorvaneAIError::http(500)), LLMError::Kind::httpError},
    };
    for (const Case& c : cases) {
        failure = c.thrown;
        // The kinds are mapped rather than carried over by name: an offline engine arrives as
        // networkUnavailable, and status 500 as httpError.
        const auto error = caughtFrom(agent->financialSnapshot()).as<LLMError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        // The flag has to drop on the error path too, or the agent would look busy after a failed
        // ask.
        EXPECT_FALSE(agent->isProcessing());
    }
    EXPECT_EQ(processing.size(), 8);  // on and off for each

    // Cancellation keeps its own type instead of becoming an LLMError, so a caller can tell it
    // from a failure.
    failure = std::make_exception_ptr(ts::CancelledError());
    EXPECT_TRUE(caughtFrom(agent->auditSubscriptions()).as<ts::CancelledError>());
    EXPECT_FALSE(agent->isProcessing());
}
