// The device's own model reads a label again: the record, the reading and the merge.
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/Organizer/PrescriptionAIResult.h"
#include "Tessaly/Organizer/PrescriptionParser.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The source that merge stamps on a value taken from the model. It sits at namespace scope, so the
// lambdas in the case table can read it without a capture.
const QString mark = PrescriptionParser::onDeviceSource;

// Gathers warnings for as long as it lives and drops lines of other levels. The sink holds this
// object's address, so the object has to stay where it was built: a copy would get no new lines.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level level, const QString& line) {
            if (level == TSAppLogger::Level::warning) lines << line;
        });
    }
    // The empty sink replaces the one that points here. Without it, a warning logged after the
    // test would be written into a destroyed list.
    ~LogCapture() { TSAppLogger::setSinkForTesting({}); }
};

// The fake model answers with text, so the record becomes the JSON that the reading has to decode
// again.
QString labelJson(const AIMedicationLabel& label) { return label.generatedContent().jsonString(); }

}  // namespace

// Numbers that stand for "not stated" turn into empty optionals, and which number does so depends
// on the field: 0 times a day comes out empty, while 0 refills is a real answer and -1 is what
// leaves refills empty.
TEST(OnDeviceLabelReading, RecordBecomesPlainOptionalValues) {
    AIMedicationLabel label;
    label.timesPerDay = 0;
    label.refills = -1;
    PrescriptionAIResult r = PrescriptionAIResult::from(label);
    EXPECT_FALSE(r.timesPerDay);
    EXPECT_FALSE(r.refills);
    EXPECT_FALSE(r.asNeeded);
    EXPECT_FALSE(r.unitsPerDose);
    label.refills = 0;
    label.asNeeded = true;
    label.unitsPerDose = 0.5;
    r = PrescriptionAIResult::from(label);
    EXPECT_EQ(r.refills, 0);
    EXPECT_EQ(r.asNeeded, true);
    EXPECT_EQ(r.unitsPerDose, 0.5);

    QStringList names;
    // Joining keeps the order, so this pins the sequence of the properties as well as their names.
    // A property added to the record has to be added here at its own place.
    for (const auto& p : AIMedicationLabel::generationSchema().properties) names << p.name;
    EXPECT_EQ(names.join(u','), QStringLiteral("name,strength,unitsPerDose,form,timesPerDay,everyHours,asNeeded,"
                                               "durationDays,daysSupply,quantity,refills"));
    EXPECT_EQ(AIMedicationLabel::fromContent(label.generatedContent()), label);
    // A name alone is not enough: content that lacks the other properties throws instead of being
    // filled up with defaults.
    EXPECT_THROW(AIMedicationLabel::fromContent(ts::GeneratedContent(QJsonObject{{"name", "x"}})), ts::GenerationError);
}

// One fake and one log serve all the steps, and both keep growing, so each count below includes
// what the earlier steps left behind.
TEST(OnDeviceLabelReading, ReadingUnavailableTooLongFailingAndAnswering) {
    ts::ScopedFakeLanguageModel fake;
    LogCapture log;

    fake->availabilityValue =
        ts::LanguageModelAvailability::unavailable(ts::LanguageModelAvailability::Reason::turnedOff);
    EXPECT_FALSE(ts::test::run(PrescriptionParser::readOnDevice(QStringLiteral("AMOXICILLIN"))));
    // An unavailable model ends the reading before a request is made, and without a warning.
    EXPECT_TRUE(fake->requests.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());

    // Only the first 3,000 characters go to the model.
    fake->availabilityValue = ts::LanguageModelAvailability::makeAvailable();
    AIMedicationLabel label;
    label.name = QStringLiteral("Amoxicillin");
    label.quantity = 30;
    fake->answer(labelJson(label));
    const QString longText = QString(5000, u'A');
    const auto read = ts::test::run(PrescriptionParser::readOnDevice(longText));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Amoxicillin"));
    EXPECT_EQ(read->quantity, 30);
    ASSERT_EQ(fake->requests.size(), 1);
    // The cut applies to the label text alone: the prompt is the heading plus 3,000 letters, not
    // 3,000 characters in total.
    EXPECT_EQ(fake->requests[0].prompt, QStringLiteral("LABEL TEXT:\n") + QString(3000, u'A'));
    EXPECT_EQ(fake->requests[0].instructions, PrescriptionParser::onDeviceInstructions);
    EXPECT_TRUE(fake->requests[0].schema);
    EXPECT_TRUE(log.lines.isEmpty());

    // A context too small for the text: nothing asked, nothing logged.
    fake->contextSizeValue = 1200;
    EXPECT_FALSE(ts::test::run(PrescriptionParser::readOnDevice(longText)));
    // Still the single request of the reading before, so the size is checked ahead of asking the
    // model.
    EXPECT_EQ(fake->requests.size(), 1);
    EXPECT_TRUE(log.lines.isEmpty());
    // Lifts the limit, so that the small context cannot be what stops the next reading.
    fake->contextSizeValue.reset();

    fake->fail(ts::GenerationError(ts::GenerationError::Kind::rateLimited));
    EXPECT_FALSE(ts::test::run(PrescriptionParser::readOnDevice(QStringLiteral("AMOXICILLIN"))));
    // A failed request also gives the caller no value, but unlike the two quiet exits above it
    // leaves a warning with the error's text. The assert keeps lines[0] from being read out of an
    // empty list.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(
        QStringLiteral("On-device label reading failed: The on-device model is busy. Try again shortly.")))
        << log.lines[0].toStdString();
}

// merge gets the model's reading, a draft and the label text. It returns a new draft together with
// the names of the fields it filled. Fields such as the name and the strength are taken only with
// support in the label text.
TEST(OnDeviceLabelReading, MergeTakesOnlyWhatTheLabelBearsOut) {
    struct Case {
        const char* what;
        // The text in which merge looks for evidence. The form case has just "X" here, so a form
        // is taken without any.
        const char* label;
        std::function<void(PrescriptionAIResult&)> model;
        std::function<void(PrescriptionDraft&)> draft;
        // The names joined by commas in the order merge reports them, empty when nothing was taken
        // from the model.
        const char* filled;
        std::function<bool(const PrescriptionDraft&)> check;
    };
    const auto none = [](PrescriptionDraft&) {};
    // Several cases mark the limits. For units per dose, 0.5 and 8 get in, while 0.2 and 12 stay
    // out although the label prints them, and the draft keeps its default of 1. A course length
    // may be backed by another unit: 14 days by "2 WEEKS", 30 days by "1 MONTH".
    const Case cases[] = {
        {"name with evidence", "AMOXICILLIN 500MG CAPSULES", [](auto& r) { r.name = QStringLiteral("Amoxicillin"); },
         none, "name",
         [](const auto& d) { return d.name.value == QStringLiteral("Amoxicillin") && d.name.source == mark; }},
        {"name with a word the label lacks", "AMOXICILLIN 500MG",
         [](auto& r) { r.name = QStringLiteral("Amoxicillin Forte"); }, none, "",
         [](const auto& d) { return d.name.value.isEmpty(); }},
        {"name without a word of three letters", "AB 500MG", [](auto& r) { r.name = QStringLiteral("AB"); }, none, "",
         [](const auto& d) { return d.name.value.isEmpty(); }},
        {"name the patterns found", "AMOXICILLIN", [](auto& r) { r.name = QStringLiteral("Amoxicillin"); },
         [](auto& d) {
             // A name already in the draft stays, even though the label backs the model's name.
             d.name = {QStringLiteral("Other"), QStringLiteral("line")};
         },
         "", [](const auto& d) { return d.name.value == QStringLiteral("Other"); }},
        {"strength", "AMOXICILLIN 500MG", [](auto& r) { r.strength = QStringLiteral("500 MG"); }, none, "strength",
         [](const auto& d) { return d.strength.value == QStringLiteral("500 mg"); }},
        {"strength without digits", "AMOXICILLIN", [](auto& r) { r.strength = QStringLiteral("strong"); }, none, "",
         [](const auto& d) { return d.strength.value.isEmpty(); }},
        {"form", "X", [](auto& r) { r.form = QStringLiteral("ML"); }, none, "",
         [](const auto& d) { return d.form == QStringLiteral("mL"); }},
        {"0.5 without evidence", "TAKE HALF", [](auto& r) { r.unitsPerDose = 0.5; }, none, "amount per dose",
         [](const auto& d) { return d.unitsPerDose.value == 0.5 && d.unitsPerDose.source == mark; }},
        {"TWO in words", "TAKE TWO TABLETS", [](auto& r) { r.unitsPerDose = 2; }, none, "amount per dose",
         [](const auto& d) { return d.unitsPerDose.value == 2; }},
        {"eight as SIX", "TAKE SIX OR MORE", [](auto& r) { r.unitsPerDose = 8; }, none, "amount per dose",
         [](const auto& d) { return d.unitsPerDose.value == 8; }},
        {"12 never", "TAKE 12 TABLETS", [](auto& r) { r.unitsPerDose = 12; }, none, "",
         [](const auto& d) { return d.unitsPerDose.value == 1; }},
        {"0.2 never", "TAKE 0.2 ML", [](auto& r) { r.unitsPerDose = 0.2; }, none, "",
         [](const auto& d) { return d.unitsPerDose.value == 1; }},
        {"every 8 hours", "TAKE EVERY 8 HOURS",
         [](auto& r) {
             // The label shows the 8, so the interval wins over the model's own count: 24 / 8 = 3
             // times a day, not 2.
             r.everyHours = 8;
             r.timesPerDay = 2;
         },
         none, "how often",
         [](const auto& d) { return d.everyHours == 8 && d.timesPerDay.value == 3 && d.timesPerDay.source == mark; }},
        {"every-hours the label lacks falls back", "TAKE TWICE",
         [](auto& r) {
             // No 12 in the label, so the interval is dropped and the count of 2 is used instead.
             r.everyHours = 12;
             r.timesPerDay = 2;
         },
         none, "how often", [](const auto& d) { return !d.everyHours && d.timesPerDay.value == 2; }},
        {"as needed without the words", "TAKE 1 TABLET",
         [](auto& r) {
             // Without the words in the label the flag is ignored, and the frequency is filled as
             // if it had not been set. The 2 itself needs no evidence: the label says only "1
             // TABLET".
             r.asNeeded = true;
             r.timesPerDay = 2;
         },
         none, "how often", [](const auto& d) { return !d.asNeeded && d.timesPerDay.value == 2; }},
        {"as needed fills no frequency", "TAKE 1 AS NEEDED",
         [](auto& r) {
             // Once "as needed" is accepted, the count is left out, so the draft does not end up
             // with both.
             r.asNeeded = true;
             r.timesPerDay = 2;
         },
         none, "as needed", [](const auto& d) { return d.asNeeded && !d.timesPerDay.value; }},
        {"2 weeks", "FOR 2 WEEKS", [](auto& r) { r.durationDays = 14; }, none, "course length",
         [](const auto& d) { return d.durationDays.value == 14; }},
        {"1 month", "FOR 1 MONTH", [](auto& r) { r.durationDays = 30; }, none, "course length",
         [](const auto& d) { return d.durationDays.value == 30; }},
        {"10 days without a 10", "FOR A WHILE", [](auto& r) { r.durationDays = 10; }, none, "",
         [](const auto& d) { return !d.durationDays.value; }},
        {"no refills", "NO REFILLS", [](auto& r) { r.refills = 0; }, none, "refills",
         [](const auto& d) { return d.refills.value == 0; }},
        {"refills 25 never", "REFILLS 25", [](auto& r) { r.refills = 25; }, none, "",
         [](const auto& d) { return !d.refills.value; }},
        {"days' supply from the label ends the merge", "QTY 60 30 DAY SUPPLY",
         [](auto& r) {
             // The label's own 30 days stand. Computing them from 60 units at 4 a day would give
             // 15.
             r.daysSupply = 30;
             r.quantity = 60;
             r.timesPerDay = 4;
         },
         none, "how often,quantity,days' supply",
         [](const auto& d) { return d.daysSupply.value == 30 && d.daysSupply.source == mark; }},
        {"days' supply computed", "QTY 60",
         [](auto& r) {
             // With no days' supply from the model it is worked out: 60 / (2 × 1) = 30. A computed
             // value carries no source and is not listed as filled.
             r.quantity = 60;
             r.timesPerDay = 2;
         },
         none, "how often,quantity", [](const auto& d) { return d.daysSupply.value == 30 && !d.daysSupply.source; }},
        {"computed with at least a quarter", "QTY 60",
         [](auto& r) {
             r.quantity = 60;
             r.timesPerDay = 2;
         },
         [](auto& d) {
             // The divisor uses at least 0.25 units per dose: 60 / (2 × 0.25) = 120 days, where
             // 0.1 would give 300.
             d.unitsPerDose = {0.1, QStringLiteral("1/10")};
         },
         "how often,quantity", [](const auto& d) { return d.daysSupply.value == 120; }},
    };
    for (const Case& c : cases) {
        PrescriptionAIResult r;
        c.model(r);
        PrescriptionDraft draft;
        c.draft(draft);
        // Kept to show that merge works on its own copy and leaves the caller's draft as it was.
        const PrescriptionDraft before = draft;
        const auto [merged, filled] = PrescriptionParser::merge(r, draft, QString::fromUtf8(c.label));
        // An empty list joins to a null string, which Qt treats as equal to an empty one, so ""
        // stands for nothing filled.
        EXPECT_EQ(filled.join(u','), QString::fromUtf8(c.filled)) << c.what;
        EXPECT_TRUE(c.check(merged)) << c.what;
        EXPECT_EQ(draft, before) << c.what;
    }
}

// The word that can back a number in the label when the digits are not printed. The table above
// relies on it for "TAKE TWO TABLETS".
TEST(OnDeviceLabelReading, NumberWords) {
    // Below one there is no word, yet the merge accepts 0.5.
    EXPECT_EQ(PrescriptionParser::numberWord(0.5), QString());
    // The fraction is dropped, not rounded up to the word for 3.
    EXPECT_EQ(PrescriptionParser::numberWord(2.5), QStringLiteral("TWO"));
    // Larger numbers share the last word, which is why the case table takes 8 from "TAKE SIX OR
    // MORE".
    EXPECT_EQ(PrescriptionParser::numberWord(9), QStringLiteral("SIX"));
}
