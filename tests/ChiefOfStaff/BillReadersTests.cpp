// One bill walked through every store and screen model that reads bills: the life-admin
// store, the life snapshot, Today's signals, focus line and coming-up list, Finance's
// dues and 30-day total, and the chief of staff's proposals and morning brief. They all
// judge it overdue, or not, by the store's one rule.
#include "System/Foundation/Calendar.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/StaffAgents.h"
#include "Tessaly/Connections/MoneyOverview.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeDaily.h"
#include "Tessaly/Life/LifeSignals.h"
#include "Tessaly/Life/LifeSnapshot.h"
#include "tests/ChiefOfStaff/StaffFixture.h"

#include <gtest/gtest.h>

namespace bill_readers_tests {

namespace {

using staff_test::utc;

// What each reader makes of the store's bills at `now`.
struct Readings {
    bool storeOverdue = false;
    bool urgentSignal = false;     // Today's "overdue bill" signal
    bool focusToPay = false;       // Today's focus line asks to pay it
    bool comingUpOverdue = false;  // Today's coming-up row, marked overdue
    bool comingUpListed = false;
    bool financeOverdue = false;  // Finance's "Overdue bill" due
    double financeThirtyDays = 0;
    QStringList proposals;  // the chief of staff's
    QString brief;
};

Readings read(LifeAdminAgent& admin, const QDateTime& now) {
    Readings r;
    r.storeOverdue = !admin.overdueBills().isEmpty();

    LifeInputs inputs;
    inputs.lifeAdmin = &admin.reading();
    inputs.clock = now;
    const LifeSnapshot snapshot = makeLifeSnapshot(now, inputs);
    for (const WorkSignal& signal : lifeSignals(snapshot))
        if (signal.severity == WorkSignal::Severity::urgent && signal.title.contains(QStringLiteral("overdue bill")))
            r.urgentSignal = true;
    r.focusToPay = LifeDailyFocus::focus(snapshot, {}, true, 9).text.startsWith(QStringLiteral("Pay "));
    for (const LifeComingUpItem& item : LifeDailyFocus::comingUp(snapshot, 7))
        if (item.kind == LifeComingUpItem::Kind::bill) {
            r.comingUpListed = true;
            r.comingUpOverdue = item.overdue;
        }

    const MoneySummary money = MoneySummary::make({}, admin.bills(), {}, {}, {}, now);
    for (const MoneySummary::Due& due : money.upcoming)
        if (money_overview::isOverdueKind(due.kind)) r.financeOverdue = true;
    r.financeThirtyDays = money_overview::flexCalculator(money, {}, now).fixedMonthlyBills;

    StaffContext context;
    context.now = now;
    context.life = snapshot;
    const QList<Proposal> proposals = ChiefOfStaff::runAgents(context);
    for (const Proposal& p : proposals) r.proposals << p.title;
    r.brief = ChiefOfStaff::morningBrief(context, 0, 0, int(proposals.size()), 0);
    return r;
}

}  // namespace

TEST(BillReaders, EveryReaderJudgesAPaidBillByTheStoresRule) {
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    struct Case {
        const char* name;
        BillFrequency frequency;
        bool recurring;
        int dueDaysAgo;
        bool overdueWhenPaid;  // its current period still owes after the payment
        bool listedWhenPaid;   // Today and Finance still list it
    } cases[] = {
        // Paid once: nothing more to pay, its due date stays in the past.
        {"one-off", BillFrequency::oneTime, false, 2, false, false},
        // A month on from 40 days ago is still ten days ago: the next period is overdue.
        {"monthly, a period behind", BillFrequency::monthly, true, 40, true, true},
    };
    for (const Case& c : cases) {
        design_test::ProtectedStore s;
        const QDateTime now = utc(2024, 5, 6, 9);
        LifeAdminAgent admin(
            s.store, [&] { return now; }, {}, [] { return QString(); });
        Bill bill;
        bill.name = QStringLiteral("Passport fee");
        bill.amount = 120;
        bill.dueDate = now.addDays(-c.dueDaysAgo);
        bill.frequency = c.frequency;
        bill.isRecurring = c.recurring;
        ASSERT_FALSE(admin.addBill(bill)) << c.name;

        // Unpaid, every reader shows it overdue.
        const Readings unpaid = read(admin, now);
        EXPECT_TRUE(unpaid.storeOverdue) << c.name;
        EXPECT_TRUE(unpaid.urgentSignal) << c.name;
        EXPECT_TRUE(unpaid.focusToPay) << c.name;
        EXPECT_TRUE(unpaid.comingUpOverdue) << c.name;
        EXPECT_TRUE(unpaid.financeOverdue) << c.name;
        EXPECT_EQ(unpaid.financeThirtyDays, 120) << c.name;
        EXPECT_EQ(unpaid.proposals, QStringList{QStringLiteral("Pay overdue Passport fee")}) << c.name;
        EXPECT_EQ(unpaid.brief, QStringLiteral("Your day is clear. I have 1 suggestion for you.")) << c.name;

        admin.markBillPaid(bill.id);
        const Readings paid = read(admin, now);
        EXPECT_EQ(paid.storeOverdue, c.overdueWhenPaid) << c.name;
        EXPECT_EQ(paid.urgentSignal, c.overdueWhenPaid) << c.name;
        EXPECT_EQ(paid.focusToPay, c.overdueWhenPaid) << c.name;
        EXPECT_EQ(paid.comingUpListed, c.listedWhenPaid) << c.name;
        EXPECT_EQ(paid.comingUpOverdue, c.overdueWhenPaid) << c.name;
        EXPECT_EQ(paid.financeOverdue, c.overdueWhenPaid) << c.name;
        EXPECT_EQ(paid.financeThirtyDays, c.listedWhenPaid ? 120 : 0) << c.name;
        EXPECT_EQ(paid.proposals, c.overdueWhenPaid ? unpaid.proposals : QStringList()) << c.name;
        EXPECT_EQ(paid.brief, c.overdueWhenPaid ? unpaid.brief : QStringLiteral("Your day is clear.")) << c.name;
    }
    ts::Calendar::setDefaultTimeZone(QTimeZone());
    ts::Calendar::setDefaultLocale(QString());
}

// A one-off bill paid ahead of its due date is not asked for again.
TEST(BillReaders, APaidOneOffBillAheadOfItsDueDateIsNotAskedForAgain) {
    LifeSnapshot::BillInfo bill{QStringLiteral("Visa"), 80, utc(2024, 5, 8, 9), false, QUuid::createUuid()};
    bill.lastPaid = utc(2024, 5, 5, 9);
    LifeSnapshot snapshot = LifeSnapshot::empty(utc(2024, 5, 6, 9));
    snapshot.bills = {bill};
    EXPECT_TRUE(LifeDailyFocus::comingUp(snapshot, 7).isEmpty());
    const QList<WorkSignal> found = lifeSignals(snapshot);
    EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                             [](const WorkSignal& s) { return s.title.contains(QStringLiteral("bill")); }));
    StaffContext context;
    context.now = snapshot.now;
    context.life = snapshot;
    EXPECT_TRUE(moneyProposals(context).isEmpty());
}

}  // namespace bill_readers_tests
