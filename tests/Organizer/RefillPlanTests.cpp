/*
 * Checks how a prescription draft turns into refill advice and into notes for the user. The first
 * test feeds a table of drafts to refillPlan with a fixed "now" and compares whole plans, dates
 * and sentence together, then runs a second table for the lead days alone. The second test reads
 * the draft's own notes, where both the wording and the order count. The helpers build drafts and
 * dates relative to 3 March 2025, so an expected date reads as a number of days from then.
 */
#include "Tessaly/Organizer/PrescriptionParser.h"

#include "tests/Organizer/MedicationFixture.h"

#include <gtest/gtest.h>

using organizer_test::at;

namespace refill_plan_tests {

// The start of the day `offset` days from the test's today, 3 March 2025.
QDateTime today(int offset) { return ts::Calendar::addDays(at(2025, 3, 3, 0, 0), offset, organizer_test::berlin()); }

// An absent refill count and a count of 0 are different inputs: the first leaves refills out of
// the sentence, the second says that none are left.
PrescriptionDraft supplied(std::optional<int> days, std::optional<QDateTime> filled = std::nullopt,
                           std::optional<int> refills = std::nullopt) {
    PrescriptionDraft d;
    d.daysSupply.value = days;
    d.filled = filled;
    d.refills.value = refills;
    return d;
}

}  // namespace refill_plan_tests

using namespace refill_plan_tests;

TEST(RefillPlan, SupplyFillDateRefillsAndTheLabelsDates) {
    const organizer_test::ZoneScope zone;
    // Mid-morning on purpose for the comparison: the expected dates are midnights, so the plan has
    // to drop the time of day.
    const QDateTime now = at(2025, 3, 3, 10);
    PrescriptionDraft asNeeded = supplied(30);
    // As needed outranks the 30-day supply: the plan has no run-out date and keeps only the refill
    // date set here.
    asNeeded.asNeeded = true;
    asNeeded.refillDate = today(20);
    PrescriptionDraft course = supplied(10);
    // A supply as long as the course needs no refill, so there is no order date and the lead is 0.
    course.durationDays.value = 10;
    PrescriptionDraft printedRefillDate = supplied(30, std::nullopt, 1);
    // A refill date on the label replaces the computed order date: day 5 instead of 30 - 7 = 23.
    // The run-out stays at day 30.
    printedRefillDate.refillDate = today(5);
    PrescriptionDraft lapsing = supplied(30);
    // Refills lapse on day 10, before the run-out on day 30, which adds a warning. The next draft
    // has the same date but no refills to lose, so its sentence must stay as it is.
    lapsing.refillsExpire = today(10);
    PrescriptionDraft lapsingNone = supplied(30, std::nullopt, 0);
    lapsingNone.refillsExpire = today(10);

    // Each plan is filled by position: days of supply, run-out, order date, lead days, course
    // covered, sentence. Filled 10 days ago, a 30-day supply runs out on day 20 and is ordered on
    // day 20 - 7 = 13. A fill date counts up to 89 days back (100 - 89 = 11); at 90 days or in the
    // future the supply starts today. An order date that would fall before today becomes today.
    const struct {
        const char* what;
        PrescriptionDraft draft;
        PrescriptionParser::RefillPlan plan;
    } cases[] = {
        {"as needed",
         asNeeded,
         {std::nullopt, std::nullopt, today(20), 7, false, "Taken only when needed — check the supply now and then."}},
        {"no supply",
         supplied(std::nullopt),
         {std::nullopt, std::nullopt, std::nullopt, 7, false, "Add the quantity to know when it runs out."}},
        {"a supply of 0",
         supplied(0),
         {std::nullopt, std::nullopt, std::nullopt, 7, false, "Add the quantity to know when it runs out."}},
        {"course covered",
         course,
         {10, today(10), std::nullopt, 0, true, "This supply covers the whole 10-day course — no refill needed."}},
        {"filled 10 days ago, 2 refills",
         supplied(30, now.addDays(-10), 2),
         {30, today(20), today(13), 7, false,
          "2 refills left. Order around Mar 16, 2025; this supply runs out about Mar 23, 2025."}},
        {"one refill and a printed refill date",
         printedRefillDate,
         {30, today(30), today(5), 7, false,
          "1 refill left. Order around Mar 8, 2025; this supply runs out about Apr 2, 2025."}},
        {"a fill in the future is ignored",
         supplied(8, now.addDays(1)),
         {8, today(8), today(6), 2, false, "Runs out about Mar 11, 2025. Order more around Mar 9, 2025."}},
        {"a fill 90 days ago is ignored",
         supplied(28, now.addDays(-90)),
         {28, today(28), today(21), 7, false, "Runs out about Mar 31, 2025. Order more around Mar 24, 2025."}},
        {"a fill 89 days ago counts",
         supplied(100, now.addDays(-89)),
         {100, today(11), today(4), 7, false, "Runs out about Mar 14, 2025. Order more around Mar 7, 2025."}},
        {"a reminder in the past moves to today",
         supplied(5, now.addDays(-5)),
         {5, today(0), today(0), 1, false, "Runs out about Mar 3, 2025. Order more around Mar 3, 2025."}},
        {"no refills",
         supplied(30, std::nullopt, 0),
         {30, today(30), today(23), 7, false,
          "No refills left. Ask your prescriber for a new prescription before Apr 2, 2025."}},
        {"refills expiring before the run-out",
         lapsing,
         {30, today(30), today(23), 7, false,
          "Runs out about Apr 2, 2025. Order more around Mar 26, 2025. Your refills expire Mar 13, 2025 — use them "
          "before then."}},
        {"no refills never gets the expiry sentence",
         lapsingNone,
         {30, today(30), today(23), 7, false,
          "No refills left. Ask your prescriber for a new prescription before Apr 2, 2025."}},
    };
    for (const auto& c : cases) EXPECT_EQ(PrescriptionParser::refillPlan(c.draft, now), c.plan) << c.what;

    // The lead is a quarter of the supply, rounded down and held between 1 and 7: 27 / 4 gives 6,
    // 28 / 4 gives 7, and 90 stays at 7.
    const std::pair<int, int> leads[] = {{4, 1}, {5, 1}, {8, 2}, {27, 6}, {28, 7}, {90, 7}};
    for (const auto& [days, lead] : leads)
        EXPECT_EQ(PrescriptionParser::refillPlan(supplied(days), now).leadDays, lead) << days;
}

TEST(RefillPlan, DraftNotesSayWhatToCheck) {
    const QString name = QStringLiteral("Medicine name wasn't found — type it from the label.");
    const QString often = QStringLiteral("How often to take it wasn't found — check the directions.");
    const QString amount = QStringLiteral("Amount per dose wasn't found — 1 is assumed.");
    EXPECT_EQ(PrescriptionDraft().notes(), (QStringList{name, often, amount}));

    PrescriptionDraft asNeeded;
    // Without a schedule neither the frequency nor the amount is asked for; a missing name still
    // is.
    asNeeded.asNeeded = true;
    EXPECT_EQ(asNeeded.notes(), QStringList{name});

    PrescriptionDraft weekly;
    // Weekly already answers how often, so only that note goes.
    weekly.weekly = true;
    EXPECT_EQ(weekly.notes(), (QStringList{name, amount}));

    PrescriptionDraft ranged;
    ranged.name = {QStringLiteral("Ibuprofen"), QStringLiteral("IBUPROFEN 200 MG")};
    ranged.timesPerDay = {3, QStringLiteral("TID")};
    // The lower end of the range is the value set. As an amount was found, the range note takes
    // the place of the "1 is assumed" note.
    ranged.unitsPerDose = {1.0, QStringLiteral("1-2 TABLETS")};
    ranged.doseRange = QStringLiteral("1–2 tablets");
    ranged.alternateDays = true;
    EXPECT_EQ(ranged.notes(), (QStringList{"The label allows 1–2 tablets per dose — the lower amount is set. Change it "
                                           "if your doctor told you otherwise.",
                                           "Taken every other day — pick the reminder days below."}));
}
