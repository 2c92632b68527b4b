/*
 * Checks the dated checklist that TripPrep::steps derives from a trip, an international flag, an
 * optional passport expiry and the current time. The same trip is run with different flags and
 * expiries to show which steps appear, when they fall due and which are critical. Further tests
 * cover the helpers around it: choosing the passport expiry that counts, and spreading the
 * remaining budget over the days left. The current time is passed in as an argument, so results
 * don't depend on the day the tests run.
 */
#include "Tessaly/Organizer/TripPrep.h"

#include "System/Foundation/Calendar.h"
#include "tests/Organizer/OrganizerFixture.h"

namespace trip_prep_tests {

using organizer_fixture::local;

struct TripPrepTest : organizer_fixture::OrganizerFixture {
    const QDateTime now = local(2024, 5, 6, 10);
    // Midnight of the day that now falls in. Due dates are compared with this, so a step that kept
    // the 10:00 of now would fail.
    const QDateTime today = local(2024, 5, 6);
    // Packing list, budget and expenses stay at their defaults until a test sets them. Whether the
    // trip is international is a separate argument to steps, so Japan also serves for the domestic
    // cases.
    TripPrep::Trip trip(QDateTime start, QDateTime end) {
        TripPrep::Trip t;
        t.destination = QStringLiteral("Japan");
        t.startDate = start;
        t.endDate = end;
        return t;
    }
    // Each step as "<days from today> <title>".
    QStringList plan(const QList<TripPrep::Step>& steps) {
        QStringList out;
        for (const TripPrep::Step& s : steps)
            out << QString::number(ts::Calendar::daysBetween(today, s.due)) + u' ' + s.title;
        return out;
    }
};

TEST_F(TripPrepTest, AnInternationalTripInAHundredDays) {
    // 14 August is 100 days after 6 May, so a step's lead time is 100 minus its number: 60 days
    // for the passport check, 21 for insurance, 0 for the house checklist.
    const TripPrep::Trip t = trip(local(2024, 8, 14, 9, 30), local(2024, 8, 21, 18));
    const QList<TripPrep::Step> checked = TripPrep::steps(t, true, local(2030, 1, 1), now);
    EXPECT_EQ(plan(checked),
              (QStringList{"40 Check passport validity", "55 Check visa & entry rules", "79 Buy travel insurance",
                           "86 Arrange home & pet care", "93 Set up roaming or an eSIM",
                           "93 Tell your bank you're travelling", "97 Download tickets, maps & bookings", "98 Pack",
                           "99 Check in & charge devices", "100 Leaving the house checklist"}));
    EXPECT_EQ(checked[0].detail, QStringLiteral("Valid for 6+ months after your return."));
    EXPECT_FALSE(checked[0].critical);
    EXPECT_EQ(checked[1].detail, QStringLiteral("Visas, electronic travel authorisations, vaccinations and transit "
                                                "rules for Japan."));
    // The trip starts at 9:30, yet the step is due at midnight: due dates drop the time of day.
    EXPECT_EQ(checked.last().due, local(2024, 8, 14));

    // An expiry too close to the return swaps the check for a renewal with a longer lead, 90 days
    // instead of 60, hence day 10.
    const QList<TripPrep::Step> renew = TripPrep::steps(t, true, local(2024, 12, 1), now);
    EXPECT_EQ(plan(renew).first(), QStringLiteral("10 Renew your passport now"));
    EXPECT_TRUE(renew.first().critical);

    // With no known expiry the step is critical too, but its detail asks for the passport to be
    // added.
    const QList<TripPrep::Step> unknown = TripPrep::steps(t, true, std::nullopt, now);
    EXPECT_EQ(unknown.first().detail,
              QStringLiteral("Add your passport in Renewals so this is checked automatically."));
    EXPECT_TRUE(unknown.first().critical);

    // A domestic trip loses the passport, visa and roaming steps, and the other seven keep their
    // dates.
    const QList<TripPrep::Step> home = TripPrep::steps(t, false, std::nullopt, now);
    EXPECT_EQ(plan(home), (QStringList{"79 Buy travel insurance", "86 Arrange home & pet care",
                                       "93 Tell your bank you're travelling", "97 Download tickets, maps & bookings",
                                       "98 Pack", "99 Check in & charge devices", "100 Leaving the house checklist"}));
    EXPECT_TRUE(std::none_of(home.begin(), home.end(), [](const TripPrep::Step& s) { return s.critical; }));
}

TEST_F(TripPrepTest, StartingTodayOrInThePast) {
    const QList<TripPrep::Step> todays =
        TripPrep::steps(trip(local(2024, 5, 6, 20), local(2024, 5, 9)), true, std::nullopt, now);
    QStringList added;
    for (const TripPrep::Step& s : todays) {
        EXPECT_EQ(s.due, today) << s.title.toStdString();
        added << s.title;
    }
    // Dates that would lie in the past are moved up to today, so every step ties and lead time no
    // longer sets the order: roaming, 7 days ahead, now comes before insurance, 21 days ahead.
    EXPECT_EQ(added.mid(0, 3),
              (QStringList{"Check passport validity", "Check visa & entry rules", "Set up roaming or an eSIM"}));
    EXPECT_EQ(added.last(), QStringLiteral("Leaving the house checklist"));

    const QList<TripPrep::Step> begun =
        TripPrep::steps(trip(local(2024, 5, 3, 8), local(2024, 5, 9)), false, std::nullopt, now);
    // The house checklist keeps the real start date, 3 May, instead of moving to today, and
    // therefore sorts first. The loop starts at 1 to skip it.
    EXPECT_EQ(begun.first().title, QStringLiteral("Leaving the house checklist"));
    EXPECT_EQ(begun.first().due, local(2024, 5, 3));
    for (qsizetype i = 1; i < begun.size(); ++i) EXPECT_EQ(begun[i].due, today);
}

TEST_F(TripPrepTest, APassportMustLastSixMonthsPastTheReturn) {
    const QDateTime end = local(2024, 8, 21, 18);
    const TripPrep::Trip t = trip(local(2024, 8, 14), end);
    // Exactly six calendar months after the return, and still enough; one day less is flagged. A
    // count of 180 days would end on 17 February and wrongly accept the 20th.
    const QDateTime limit = local(2025, 2, 21, 18);
    EXPECT_EQ(TripPrep::steps(t, true, limit, now).first().title, QStringLiteral("Check passport validity"));
    const QList<TripPrep::Step> flagged = TripPrep::steps(t, true, limit.addDays(-1), now);
    EXPECT_EQ(flagged.first().title, QStringLiteral("Renew your passport now"));
    EXPECT_EQ(flagged.first().detail, QStringLiteral("It expires Feb 20, 2025 — under 6 months after you return. "
                                                     "Many countries won't let you in."));
    const TripPrep::Step expired = TripPrep::steps(t, true, local(2023, 1, 2), now).first();
    EXPECT_EQ(expired.title, QStringLiteral("Renew your passport now"));
    EXPECT_TRUE(expired.critical);
    EXPECT_TRUE(expired.detail.contains(QStringLiteral("Jan 2, 2023")));
}

TEST_F(TripPrepTest, ThePassportIsTheLatestNotRenewedOne) {
    const auto item = [](RenewalKind kind, QDateTime expires, bool renewed) {
        RenewalItem r;
        r.kind = kind;
        r.expires = expires;
        r.renewed = renewed;
        return r;
    };
    EXPECT_FALSE(TripPrep::passportExpiry({}));
    // Neither item counts: the passport is already renewed and the other is a visa.
    EXPECT_FALSE(TripPrep::passportExpiry(
        {item(RenewalKind::passport, local(2030, 1, 1), true), item(RenewalKind::visa, local(2030, 1, 1), false)}));
    // 2031 is the latest date but belongs to a renewed passport, so 2028 wins over 2026.
    EXPECT_EQ(TripPrep::passportExpiry({item(RenewalKind::passport, local(2026, 1, 1), false),
                                        item(RenewalKind::passport, local(2031, 1, 1), true),
                                        item(RenewalKind::passport, local(2028, 1, 1), false)}),
              local(2028, 1, 1));
}

TEST_F(TripPrepTest, PackingStatus) {
    TripPrep::Trip t = trip(local(2024, 6, 1), local(2024, 6, 3));
    // Captures t by reference, so a call made after the packing list changes sees the new list.
    // The detail is returned as a copy, since the steps it comes from end with the call.
    const auto packDetail = [&] {
        const auto steps = TripPrep::steps(t, false, std::nullopt, now);
        return std::find_if(steps.begin(), steps.end(), [](const TripPrep::Step& s) { return s.title == "Pack"; })
            ->detail;
    };
    EXPECT_EQ(packDetail(), QStringLiteral("Start a packing list from a template."));
    t.packingList = {{true}, {false}, {true}, {false}, {false}};
    EXPECT_EQ(packDetail(), QStringLiteral("2 of 5 packed."));
}

TEST_F(TripPrepTest, DailyBudgetLeft) {
    TripPrep::Trip t = trip(local(2024, 5, 13, 8), local(2024, 5, 15, 20));  // Monday to Wednesday
    // Without a budget there is no daily figure at all, which differs from the 0 of an overspent
    // one.
    EXPECT_FALSE(TripPrep::dailyBudgetLeft(t, now));
    t.budget = 300;
    t.expenses = {{100}, {20}};
    // 300 less 120 spent leaves 180. Before departure it is shared over all three days, first and
    // last included: 60 each. On the 14th two days remain, giving 90.
    EXPECT_EQ(TripPrep::dailyBudgetLeft(t, now), 60);
    EXPECT_EQ(TripPrep::dailyBudgetLeft(t, local(2024, 5, 14, 12)), 90);  // from today on
    EXPECT_EQ(TripPrep::dailyBudgetLeft(t, local(2024, 5, 20)), 180);     // over: the whole remainder
    t.expenses.append(TripPrep::TravelExpense{400});
    // Spending is now 520 against 300, and the result stops at 0 instead of going negative.
    EXPECT_EQ(TripPrep::dailyBudgetLeft(t, now), 0);
}

}  // namespace trip_prep_tests
