// The review form's state and rules without widgets: loading, the double-check, the
// steppers, the reviewed draft, the notes and enabling rules, and the save.
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/PrescriptionAIResult.h"
#include "Tessaly/Organizer/PrescriptionReview.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "tests/Organizer/MedicationFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>

using organizer_test::at;

namespace {

// The directions say 30 days, but 40 tablets at two a day last 40 / 2 = 20 days. The supply, and
// the refill dates built on it, must follow the quantity and not the printed length.
const QString fullLabel = QStringLiteral(
    "GREENLEAF PHARMACY  (555) 123-4567\n"
    "RX# 6012345\n"
    "LISINOPRIL 10 MG TABLET\n"
    "TAKE ONE TABLET BY MOUTH TWICE DAILY FOR 30 DAYS\n"
    "QTY: 40   REFILLS: 3\n"
    "DISCARD AFTER: 02/20/2026");

}  // namespace

// Owns the stores and lends raw pointers to every review it makes, so a review has to be gone
// before TearDown. The tests hold theirs in locals, which end with the test body.
struct PrescriptionReviewTest : organizer_test::OrganizerFixture {
    std::unique_ptr<ts::Preferences> preferences;
    std::unique_ptr<MedicationStore> meds;
    std::unique_ptr<RenewalStore> renewals;

    void SetUp() override {
        OrganizerFixture::SetUp();
        preferences = std::make_unique<ts::Preferences>(QDir(ts::test::homeFolder()).filePath("review.json"));
        meds = std::make_unique<MedicationStore>(false);
        // The clock is read on each call and not copied here, so a test can set the date after
        // SetUp has run. With no backing store the renewals live in memory alone.
        renewals = std::make_unique<RenewalStore>(nullptr, false, [this] { return clock; });
    }
    void TearDown() override {
        renewals.reset();
        meds.reset();
        OrganizerFixture::TearDown();
    }
    // Calls load() before handing the form over, so a test sees the parsed fields at once and
    // whatever it sets afterwards counts as an edit by the user.
    std::unique_ptr<PrescriptionReview> review(const QString& text) {
        auto r = std::make_unique<PrescriptionReview>(text, meds.get(), renewals.get(), preferences.get(),
                                                      [this] { return clock; });
        r->load();
        return r;
    }
};

namespace {

// Writes each renewal as its name and lead days, such as "Refill Lisinopril:5/1". Both orders are
// kept, so a comparison also checks how the store sorts its items. Without lead days nothing
// follows the colon.
QStringList leads(const QList<RenewalItem>& items) {
    QStringList out;
    for (const RenewalItem& item : items) {
        QStringList days;
        for (int d : item.leadDays) days << QString::number(d);
        out << item.name + QLatin1Char(':') + days.join(u'/');
    }
    return out;
}

}  // namespace

TEST_F(PrescriptionReviewTest, AFullLabelNeedsNoDoubleCheckAndSavesAMedicationWithTwoRenewals) {
    ts::ScopedFakeLanguageModel fake;
    // The label's discard date, 20 February 2026, is still ahead of this day. That is a condition
    // for the second renewal, the one for the expiry.
    clock = at(2025, 3, 3, 9);
    auto r = review(fullLabel);
    EXPECT_FALSE(r->checkingAI());
    // A check would start from the event loop's next pass and ask the model at once.
    QCoreApplication::processEvents();
    EXPECT_FALSE(r->checkingAI());
    EXPECT_TRUE(fake->requests.isEmpty());
    EXPECT_EQ(r->name, QStringLiteral("Lisinopril"));
    EXPECT_EQ(r->times, (QList<DoseTime>{{8, 0}, {20, 0}}));
    // 40 tablets over the two times in the form give 20.
    EXPECT_EQ(r->reviewedDraft().daysSupply.value, 20);
    EXPECT_EQ(r->addButtonText(), QStringLiteral("Create Reminders"));
    EXPECT_TRUE(r->showsRefill());
    EXPECT_TRUE(r->showsRefillSwitch());

    // The spaces and the tab must be gone from the returned line, the stored medication and the
    // renewal names.
    r->name = QStringLiteral("  Lisinopril\t");
    r->person = QStringLiteral("Maria");
    QString handed;
    QObject::connect(r.get(), &PrescriptionReview::saved, [&](const QString& line) { handed = line; });
    const auto line = r->saveMedication();
    ASSERT_TRUE(line);
    EXPECT_EQ(handed, *line);
    // The times come from the same helper the form's line is compared with, so the hour format
    // doesn't matter here. The next check pins down a literal time, in case the helper itself goes
    // wrong.
    EXPECT_EQ(*line, QStringLiteral("Lisinopril — ") + doseTimeText(8, 0) + QStringLiteral(", ") + doseTimeText(20, 0));
    EXPECT_TRUE(line->contains(QStringLiteral("8:00")));
    ASSERT_EQ(meds->meds().size(), 1);
    const Medication& m = meds->meds().first();
    EXPECT_EQ(m.name, QStringLiteral("Lisinopril"));
    EXPECT_EQ(m.person, QStringLiteral("Maria"));
    // 20 days' supply: order five days ahead, again the day before.
    EXPECT_EQ(leads(renewals->items()),
              (QStringList{QStringLiteral("Refill Lisinopril:5/1"), QStringLiteral("Lisinopril expires:14/3")}));
    for (const RenewalItem& item : renewals->items()) {
        // The person typed into the form and the RX number read from the label go onto both
        // renewals, not just the refill.
        EXPECT_EQ(item.owner, QStringLiteral("Maria"));
        EXPECT_EQ(item.reference, QStringLiteral("6012345"));
    }
    const RenewalItem refill = renewals->items().first();
    EXPECT_TRUE(refill.notes.endsWith(QStringLiteral(" Pharmacy: (555) 123-4567."))) << refill.notes.toStdString();

    // A second click before the host closes the form stores nothing more.
    EXPECT_FALSE(r->canSave());
    EXPECT_FALSE(r->saveMedication());
    EXPECT_EQ(meds->meds().size(), 1);
    EXPECT_EQ(renewals->items().size(), 2);
}

TEST_F(PrescriptionReviewTest, SaveRulesForShortSuppliesPastDatesAndAsNeeded) {
    clock = at(2025, 3, 3, 9);
    // Three days' supply: lead 1 and 1.
    auto shortSupply =
        review(QStringLiteral("LISINOPRIL 10 MG TABLET\nTAKE ONE TABLET TWICE DAILY\nQTY: 6\n"
                              "DISCARD AFTER: 02/20/2024"));
    shortSupply->refillReminder = true;
    ASSERT_TRUE(shortSupply->saveMedication());
    // Six tablets at two a day last 3 days. The early lead can't drop below 1, so it equals the
    // day-before lead and both stay in the list. No expiry renewal joins it, because the discard
    // date in 2024 is already past.
    EXPECT_EQ(leads(renewals->items()), QStringList{QStringLiteral("Refill Lisinopril:1/1")});

    // The words "as needed" win over the printed interval and quantity: no times are required to
    // save, no refill is offered, and the renewal count stays at the one from the first label.
    auto prn = review(QStringLiteral("ALBUTEROL HFA 90 MCG INHALER\nINHALE 2 PUFFS EVERY 4 HOURS AS NEEDED\nQTY: 200"));
    EXPECT_EQ(prn->addButtonText(), QStringLiteral("Add Medication"));
    EXPECT_FALSE(prn->showsRefill());
    EXPECT_TRUE(prn->canSave());
    const auto line = prn->saveMedication();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->endsWith(QStringLiteral(" — as needed")));
    EXPECT_EQ(renewals->items().size(), 1);

    // Refill and expiry switched off: the medication alone.
    auto off = review(fullLabel);
    off->refillReminder = false;
    off->expiryReminder = false;
    ASSERT_TRUE(off->saveMedication());
    EXPECT_EQ(renewals->items().size(), 1);
    // The same Lisinopril label saved again becomes an entry of its own and isn't merged with the
    // first: Lisinopril, Albuterol, Lisinopril.
    EXPECT_EQ(meds->meds().size(), 3);
}

TEST_F(PrescriptionReviewTest, EnablingRulesNotesAndSteppers) {
    // This text yields neither a name nor a frequency, so each condition for saving can be met one
    // at a time below.
    auto r = review(QStringLiteral("TAKE AS DIRECTED"));
    EXPECT_FALSE(r->canSave());
    const QString nameNote = QStringLiteral("Medicine name wasn't found — type it from the label.");
    EXPECT_TRUE(r->reviewNotes().contains(nameNote));
    r->name = QStringLiteral("   ");
    EXPECT_FALSE(r->canSave());
    // The note follows the name now in the form, not what the label gave, so typing one clears it.
    r->name = QStringLiteral("Vitamin D");
    EXPECT_FALSE(r->reviewNotes().contains(nameNote));
    EXPECT_FALSE(r->canSave());  // no times
    // Times are added out of order and 8:00 twice. The list must come out sorted with the repeat
    // dropped, since the save line and the supply are worked out from it.
    r->newTime = QTime(20, 0);
    r->addTime();
    r->newTime = QTime(8, 0);
    r->addTime();
    r->addTime();
    r->newTime = QTime(7, 30);
    r->addTime();
    EXPECT_EQ(r->times, (QList<DoseTime>{{7, 30}, {8, 0}, {20, 0}}));
    EXPECT_TRUE(r->canSave());
    // Choosing some days without picking one blocks the save again, even with a name and times in
    // place.
    r->someDays = true;
    EXPECT_FALSE(r->canSave());
    EXPECT_TRUE(r->reviewNotes().contains(PrescriptionReview::pickDaysNote));
    // Toggling inserts in weekday order, whichever day is clicked first, and a second toggle takes
    // the day out.
    r->toggleWeekday(6);
    r->toggleWeekday(2);
    EXPECT_EQ(r->weekdays, (QList<int>{2, 6}));
    EXPECT_TRUE(r->canSave());
    r->toggleWeekday(6);
    EXPECT_EQ(r->weekdays, QList<int>{2});

    // A label without a frequency spreads no times: a wake-up step empties the list.
    r->stepWakeHour(1);
    EXPECT_TRUE(r->times.isEmpty());
    EXPECT_EQ(r->wakeLabel(), QStringLiteral("Wake-up 9:00 · bedtime 22:00"));
    // The wake-up hour stops at both ends: five steps up from 9 would reach 14 but end at 11, and
    // ten down from there would reach 1 but end at 4.
    for (int i = 0; i < 5; ++i) r->stepWakeHour(1);
    EXPECT_EQ(r->wakeHour(), 11);
    for (int i = 0; i < 10; ++i) r->stepWakeHour(-1);
    EXPECT_EQ(r->wakeHour(), 4);

    EXPECT_EQ(r->daysLabel(), QStringLiteral("No end date"));
    // An unset length counts as 0 for the stepper: one step up gives 1, and one step down from 1
    // clears it again instead of storing 0.
    r->stepDays(1);
    EXPECT_EQ(r->daysLabel(), QStringLiteral("For 1 days"));
    r->stepDays(-1);
    EXPECT_EQ(r->daysLabel(), QStringLiteral("No end date"));
    r->units = 2;
    r->stepQuantity(1);
    r->quantity = 30;
    EXPECT_EQ(r->quantityLabel(), QStringLiteral("Quantity: 30 (≈15 doses)"));
    // The dose count divides by at least half a unit: 10 / 0.25 would be 40, but 10 / 0.5 gives
    // the 20 shown.
    r->units = 0.25;
    r->quantity = 10;
    EXPECT_EQ(r->quantityLabel(), QStringLiteral("Quantity: 10 (≈20 doses)"));
    // A step down from below the range lands on the lowest amount, 0.5. The upper end is 10.
    r->stepUnits(-1);
    EXPECT_EQ(r->units, 0.5);
    r->units = 10;
    r->stepUnits(1);
    EXPECT_EQ(r->units, 10);
    r->units = 1;
    EXPECT_TRUE(r->reviewNotes().contains(QStringLiteral("Amount per dose wasn't found — 1 is assumed.")));
}

TEST_F(PrescriptionReviewTest, WeeklyAndEveryOtherDayLabelsAndTheReviewedSupply) {
    clock = at(2025, 3, 5, 9);  // a Wednesday
    auto weekly = review(QStringLiteral("ALENDRONATE 70 MG TABLET\nTAKE 1 TABLET ONCE WEEKLY"));
    EXPECT_TRUE(weekly->someDays);
    // A weekly label starts on the clock's own weekday. Days are numbered from Sunday as 1, so
    // Wednesday is 4.
    EXPECT_EQ(weekly->weekdays, QList<int>{4});
    auto other = review(QStringLiteral("PREDNISONE 5 MG TABLET\nTAKE 1 TABLET EVERY OTHER DAY"));
    EXPECT_TRUE(other->someDays);
    // Every other day fits no fixed set of weekdays, so none is guessed and the note asks the user
    // to pick.
    EXPECT_TRUE(other->weekdays.isEmpty());
    EXPECT_TRUE(other->reviewNotes().contains(PrescriptionReview::pickDaysNote));

    auto supply = review(QStringLiteral("METFORMIN 500 MG TABLET\nTAKE 1 TABLET TWICE DAILY"));
    supply->quantity = 30;
    EXPECT_EQ(supply->reviewedDraft().daysSupply.value, 15);
    supply->quantity = 7;
    // The form's three times replace the label's two: 7 / 3 is cut down to 2 full days, where two
    // a day would have given 3.
    supply->times = {{8, 0}, {13, 0}, {19, 0}};
    EXPECT_EQ(supply->reviewedDraft().daysSupply.value, 2);
}

TEST_F(PrescriptionReviewTest, TheDoubleCheckFillsBlanksAndKeepsTheUsersEdits) {
    ts::ScopedFakeLanguageModel fake;
    AIMedicationLabel label;
    label.name = QStringLiteral("Amoxicillin");
    label.timesPerDay = 3;
    label.durationDays = 14;
    label.quantity = 21;
    fake->answer(label.generatedContent().jsonString());
    auto r = review(QStringLiteral("AMOXICILLIN\nTAKE FOR 2 WEEKS\n21 CAPS"));
    // The form reports the check as running as soon as load() returns, before the event loop has
    // had a pass. The edits below therefore land while it is still open.
    EXPECT_TRUE(r->checkingAI());
    EXPECT_TRUE(r->statusText().startsWith(QStringLiteral("Double-checking")));
    r->days = 5;  // typed while the check runs
    r->times = {{9, 0}};
    ASSERT_TRUE(ts::test::waitUntil([&] { return !r->checkingAI(); }));
    EXPECT_EQ(fake->requests.size(), 1);
    // The reading said 14 days, but a length the user has typed is not overwritten.
    EXPECT_EQ(r->days, 5);
    EXPECT_EQ(r->name, QStringLiteral("Amoxicillin"));
    EXPECT_TRUE(r->draft().name.found());
    // The label gave no frequency: the list is spread again from the reading.
    EXPECT_EQ(r->times, (QList<DoseTime>{{8, 0}, {14, 0}, {20, 0}}));
    EXPECT_FALSE(r->aiFilled().isEmpty());
    EXPECT_TRUE(r->statusText().startsWith(QStringLiteral("On-Device Intelligence filled in ")));
    EXPECT_TRUE(r->statusText().endsWith(QStringLiteral(" from the label text. Please check them.")));

    // Unavailable: the check ends without a word and changes nothing.
    fake->availabilityValue = ts::LanguageModelAvailability::unavailable(ts::LanguageModelAvailability::Reason::other);
    auto quiet = review(QStringLiteral("SOMETHING"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !quiet->checkingAI(); }));
    EXPECT_TRUE(quiet->statusText().isEmpty());
    EXPECT_TRUE(quiet->name.isEmpty());
}
