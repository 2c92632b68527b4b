/*
 * Feeds label texts to PrescriptionParser::parse and compares the draft it returns, first one
 * reading rule at a time, then number and date formats, then whole labels. Many expected fields
 * pair a value with the piece of label it was read from, so a right number taken from the wrong
 * words still fails. The calendar's default locale is shared state that the reading of numeric
 * dates depends on, so the tests that vary it set it before they parse. The last tests call the
 * parser's text helpers directly, down to the behaviour of the pattern engine under them.
 */
#include "Tessaly/Organizer/PrescriptionParser.h"

#include "tests/Organizer/MedicationFixture.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using organizer_test::at;
using TimeOfDay = PrescriptionDraft::TimeOfDay;

namespace prescription_parser_tests {

// Builds the expected field with value and source together, so one EXPECT_EQ covers both. Leaving
// the source out gives nullopt, the mark of a value that was worked out and not read off the
// label. A string literal needs the type spelled out, as in field<QString>, because it would
// otherwise be deduced as const char*.
template <typename T>
ParsedField<T> field(T value, std::optional<QString> source = std::nullopt) {
    return ParsedField<T>{std::move(value), std::move(source)};
}
// The draft's counts are optional, so the type is named here: a bare int would be deduced as
// ParsedField<int>, a different type.
ParsedField<std::optional<int>> count(int value, const char* source) {
    return field<std::optional<int>>(value, source);
}

// Dates read off a label carry no time and are expected as midnight of that day.
QDateTime day(int y, int m, int d) { return at(y, m, d, 0, 0); }

// One text with its own check. The check is a function because the cases look at different fields;
// what it does not mention is not tested.
struct LabelCase {
    const char* what;
    const char* text;
    std::function<void(const PrescriptionDraft&)> check;
};

}  // namespace prescription_parser_tests

using namespace prescription_parser_tests;

TEST(PrescriptionParser, EachRuleOfTheReader) {
    const organizer_test::ZoneScope zone;
    // The sources of dose counts come in two kinds. Words in capitals are quoted from the text in
    // upper case, even where the label has small letters, as with q8h and Q8H; phrases in small
    // letters, such as at bedtime or weekly, are the reader's own wording for the rule that
    // matched.
    const LabelCase cases[] = {
        {"empty text", "", [](const PrescriptionDraft& d) { EXPECT_EQ(d, PrescriptionDraft()); }},
        {"blank lines", " \n\t\r\n ", [](const PrescriptionDraft& d) { EXPECT_EQ(d, PrescriptionDraft()); }},
        {"medicine line", "Amoxicillin 500mg Capsules\nTAKE ONE CAPSULE THREE TIMES A DAY",
         [](const PrescriptionDraft& d) {
             // Name and strength give the whole medicine line as their source, in its printed
             // case, while the count gives the matched words alone.
             EXPECT_EQ(d.name, field<QString>("Amoxicillin", "Amoxicillin 500mg Capsules"));
             EXPECT_EQ(d.strength, field<QString>("500mg", "Amoxicillin 500mg Capsules"));
             EXPECT_EQ(d.form, "capsule");
             EXPECT_EQ(d.timesPerDay, count(3, "THREE TIMES A DAY"));
         }},
        {"noise and TAKE lines are never the medicine line",
         "RX 1234567 LISINOPRIL 10MG TABLETS\n"
         "TAKE 1 TABLET LISINOPRIL 10 MG\nDR LISINOPRIL 10MG",
         [](const PrescriptionDraft& d) { EXPECT_FALSE(d.name.found()); }},
        {"the earlier of two best lines", "ATORVASTATIN 20 MG TABLET\nSIMVASTATIN 40 MG TABLET",
         [](const PrescriptionDraft& d) { EXPECT_EQ(d.name.value, "Atorvastatin"); }},
        {"suffixes in capitals", "METFORMIN HCL ER 500 MG TABLETS",
         [](const PrescriptionDraft& d) {
             // HCL and ER keep their capitals while the rest of the name goes to title case.
             EXPECT_EQ(d.name.value, "Metformin HCL ER");
             EXPECT_EQ(d.form, "tablet");
         }},
        {"1-2 tablets every 4 to 6 hours", "TAKE 1-2 TABLETS BY MOUTH EVERY 4 TO 6 HOURS AS NEEDED",
         [](const PrescriptionDraft& d) {
             // Of a range the lower dose counts, and the full range is kept as text with an en
             // dash.
             EXPECT_EQ(d.unitsPerDose, field(1.0, "1-2 TABLETS"));
             EXPECT_EQ(d.doseRange, QStringLiteral("1–2 tablets"));
             EXPECT_EQ(d.everyHours, 4);
             // The lower interval gives 24 / 4 = 6 a day. dosesPerDay still answers 0 below, as
             // the dose is taken when needed and not on a schedule.
             EXPECT_EQ(d.timesPerDay, count(6, "EVERY 4 TO 6 HOURS"));
             EXPECT_TRUE(d.asNeeded);
             EXPECT_EQ(d.dosesPerDay(), 0);
         }},
        {"a range the wrong way round", "TAKE 2-1 TABLETS DAILY",
         [](const PrescriptionDraft& d) {
             EXPECT_FALSE(d.doseRange);
             // A range that falls is not taken as one. The dose becomes 1, with the whole
             // directions as its source.
             EXPECT_EQ(d.unitsPerDose, field(1.0, "TAKE 2-1 TABLETS DAILY"));
         }},
        {"twice daily", "TAKE ONE TABLET TWICE DAILY",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.unitsPerDose, field(1.0, "TAKE ONE TABLET TWICE DAILY"));
             EXPECT_EQ(d.timesPerDay, count(2, "TWICE DAILY"));
         }},
        {"half a tablet, no directions", "1/2 TAB q8h",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.unitsPerDose, field(0.5, "1/2 TAB"));
             EXPECT_EQ(d.everyHours, 8);
             EXPECT_EQ(d.timesPerDay, count(3, "Q8H"));
         }},
        {"every 30 hours is no interval", "TAKE 1 TABLET EVERY 30 HOURS ONCE DAILY",
         [](const PrescriptionDraft& d) {
             // An interval of 30 hours is refused, which leaves the count to ONCE DAILY.
             EXPECT_FALSE(d.everyHours);
             EXPECT_EQ(d.timesPerDay, count(1, "ONCE DAILY"));
         }},
        {"bedtime", "TAKE 1 TABLET AT BEDTIME",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.timeOfDay, TimeOfDay::bedtime);
             EXPECT_EQ(d.timesPerDay, count(1, "at bedtime"));
             EXPECT_TRUE(d.slots.isEmpty());
         }},
        {"morning and bedtime", "TAKE 1 TABLET IN THE MORNING AND AT BEDTIME",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.timesPerDay, count(2, "morning and bedtime"));
             EXPECT_EQ(d.slots, (QList<TimeOfDay>{TimeOfDay::morning, TimeOfDay::bedtime}));
             // With two named times the slots carry them and timeOfDay stays unset; the bedtime
             // case above is the reverse, with a timeOfDay and no slots.
             EXPECT_FALSE(d.timeOfDay);
         }},
        {"evening", "TAKE 1 TABLET EVERY EVENING",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.timeOfDay, TimeOfDay::evening);
             EXPECT_EQ(d.timesPerDay, count(1, "in the evening"));
         }},
        {"three times a day with meals", "TAKE 1 CAPSULE THREE TIMES A DAY WITH MEALS",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.timesPerDay, count(3, "THREE TIMES A DAY"));
             EXPECT_EQ(d.slots, (QList<TimeOfDay>{TimeOfDay::morning, TimeOfDay::noon, TimeOfDay::evening}));
             EXPECT_TRUE(d.withFood);
             EXPECT_EQ(d.warnings.value(0), "Take with food or a meal");
         }},
        {"on a named day", "TAKE 1 TABLET ON MONDAY",
         [](const PrescriptionDraft& d) {
             // Weekdays count from Sunday as 1, so Monday is 2. The word ON matters for a lone
             // singular day: the next case drops it and no weekday is set.
             EXPECT_EQ(d.weekdays, QList<int>{2});
             EXPECT_EQ(d.timesPerDay, count(1, "on named days"));
         }},
        {"a day without ON", "TAKE 1 TABLET MONDAY",
         [](const PrescriptionDraft& d) { EXPECT_TRUE(d.weekdays.isEmpty()); }},
        {"two named days", "TAKE 1 TABLET TUESDAYS AND FRIDAYS",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.weekdays, (QList<int>{3, 6}));
         }},
        {"weekly", "TAKE 1 TABLET ONCE A WEEK",
         [](const PrescriptionDraft& d) {
             EXPECT_TRUE(d.weekly);
             EXPECT_EQ(d.timesPerDay, count(1, "weekly"));
             // One dose in seven days; 1.0 / 7 has no exact binary form, hence the comparison with
             // a tolerance.
             EXPECT_DOUBLE_EQ(d.dosesPerDay(), 1.0 / 7);
         }},
        {"weekly on a named day", "TAKE 1 TABLET WEEKLY ON SUNDAY",
         [](const PrescriptionDraft& d) {
             // A named day replaces the weekly flag, so the same rhythm is not described twice.
             EXPECT_FALSE(d.weekly);
             EXPECT_EQ(d.weekdays, QList<int>{1});
         }},
        {"twice a week", "TAKE 1 TABLET TWICE A WEEK",
         [](const PrescriptionDraft& d) {
             // A number of times a week is turned into fixed days, here Monday and Thursday. The
             // count then means doses on such a day, which is 1 and not 2.
             EXPECT_EQ(d.weekdays, (QList<int>{2, 5}));
             EXPECT_EQ(d.timesPerDay, count(1, "TWICE A WEEK"));
         }},
        {"three times a week", "TAKE 1 TABLET THREE TIMES A WEEK",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.weekdays, (QList<int>{2, 4, 6}));
         }},
        {"every other day", "TAKE 1 TABLET EVERY OTHER DAY",
         [](const PrescriptionDraft& d) {
             EXPECT_TRUE(d.alternateDays);
             EXPECT_EQ(d.timesPerDay, count(1, "every other day"));
             EXPECT_EQ(d.dosesPerDay(), 0.5);
         }},
        {"no refills", "NO REFILLS", [](const PrescriptionDraft& d) { EXPECT_EQ(d.refills, count(0, "No refills")); }},
        {"0 refills", "0 REFILLS", [](const PrescriptionDraft& d) { EXPECT_EQ(d.refills, count(0, "No refills")); }},
        {"refills: 2", "REFILLS: 2", [](const PrescriptionDraft& d) { EXPECT_EQ(d.refills, count(2, "REFILLS: 2")); }},
        {"3 refills", "3 REFILLS LEFT BEFORE 06/01/2025",
         [](const PrescriptionDraft& d) { EXPECT_EQ(d.refills, count(3, "3 REFILLS")); }},
        {"format characters", "AMOXI\u200BCILLIN 500MG CAPSULES\u202E\nPATIENT: \u202EJOHN\u2066 SMITH",
         [](const PrescriptionDraft& d) {
             // Invisible format characters, such as the zero-width space inside this name, are
             // dropped before reading, or they would stay in the name and the patient. The source
             // shows the cleaned line as well.
             EXPECT_EQ(d.name.value, "Amoxicillin");
             EXPECT_EQ(d.name.source, QStringLiteral("AMOXICILLIN 500MG CAPSULES"));
             EXPECT_EQ(d.patient, "John Smith");
         }},
        {"recognition errors", "L1SINOPRIL 5OO MG\nTAKE l TABLET DAILY",
         [](const PrescriptionDraft& d) {
             // Misread letters are put right before the parsing: O among digits becomes 0 and a
             // lone l becomes 1. The source carries the corrected text too.
             EXPECT_EQ(d.strength.value, "500 mg");
             EXPECT_EQ(d.unitsPerDose.value, 1.0);
             EXPECT_EQ(d.unitsPerDose.source, QStringLiteral("TAKE 1 TABLET DAILY"));
         }},
        {"computed days' supply", "TAKE 1 TABLET TWICE DAILY\nQTY: 30",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.quantity, count(30, "QTY: 30"));
             // Worked out as 30 tablets / 2 a day = 15, so it has no source. A supply printed on
             // the label goes first: the next case expects the printed 30.
             EXPECT_EQ(d.daysSupply, field<std::optional<int>>(15));
         }},
        {"printed days' supply", "TAKE 1 TABLET TWICE DAILY\nQTY: 30\n30 DAY SUPPLY",
         [](const PrescriptionDraft& d) { EXPECT_EQ(d.daysSupply, count(30, "30 DAY SUPPLY")); }},
        {"until finished", "TAKE 1 CAPSULE THREE TIMES A DAY UNTIL FINISHED\nQTY 21",
         [](const PrescriptionDraft& d) {
             EXPECT_TRUE(d.untilFinished);
             EXPECT_EQ(d.daysSupply.value, 7);
             // Until finished has no length of its own and takes it from the supply: 21 capsules /
             // 3 a day = 7 days.
             EXPECT_EQ(d.durationDays, count(7, "until finished"));
             EXPECT_TRUE(d.warnings.contains("Finish the whole course"));
         }},
        {"course length", "TAKE 1 TABLET DAILY FOR 2 WEEKS",
         [](const PrescriptionDraft& d) { EXPECT_EQ(d.durationDays, count(14, "FOR 2 WEEKS")); }},
        {"prescriber", "DR. JANE SMITH QTY 30",
         [](const PrescriptionDraft& d) { EXPECT_EQ(d.prescriber, "Dr Jane Smith"); }},
        {"pharmacy and its telephone", "GREENLEAF PHARMACY (555) 123-4567\n",
         [](const PrescriptionDraft& d) {
             EXPECT_EQ(d.pharmacy, "Greenleaf Pharmacy");
             EXPECT_EQ(d.pharmacyPhone, "(555) 123-4567");
         }},
        {"a patient's name ends with its line", "PATIENT: JOHN\nDOE",
         [](const PrescriptionDraft& d) { EXPECT_EQ(d.patient, "John"); }},
        {"dates by name", "FILLED JAN 5, 2025\nDISCARD AFTER 5 March 2026\nREFILL BY: 2025-02-01",
         [](const PrescriptionDraft& d) {
             // A month name or the year-first form settles the order of day and month, so these
             // dates need no locale.
             EXPECT_EQ(d.filled, day(2025, 1, 5));
             EXPECT_EQ(d.discardAfter, day(2026, 3, 5));
             EXPECT_EQ(d.refillDate, day(2025, 2, 1));
         }},
        {"warnings", "MAY CAUSE DROWSINESS. AVOID ALCOHOL.\nTAKE ON AN EMPTY STOMACH WITH A FULL GLASS OF WATER",
         [](const PrescriptionDraft& d) {
             // The order is the reader's own: the empty stomach comes first, though the label
             // prints it after drowsiness and alcohol.
             EXPECT_EQ(d.warnings, (QStringList{"Take on an empty stomach", "May cause drowsiness", "Avoid alcohol",
                                                "Take with plenty of water"}));
         }},
    };
    for (const LabelCase& c : cases) {
        // Adds the case name to a failure inside the check, which would otherwise point just to a
        // line of the lambda.
        SCOPED_TRACE(c.what);
        c.check(PrescriptionParser::parse(QString::fromUtf8(c.text)));
    }
}

TEST(PrescriptionParser, NumericDatesFollowTheLocalesOrder) {
    const organizer_test::ZoneScope zone;
    // Day and month are both at most 12 here, so either order gives a real day and the locale
    // decides: 03/04 is 4 March or 3 April. The second date has a two-digit year, read as 2025.
    const QString label = QStringLiteral("DATE FILLED: 03/04/2025\nREFILLS EXPIRE 04/05/25");
    const struct {
        const char* locale;
        QDateTime filled, expire;
    } cases[] = {
        {"en_US", day(2025, 3, 4), day(2025, 4, 5)},
        {"en_GB", day(2025, 4, 3), day(2025, 5, 4)},
        {"de_DE", day(2025, 4, 3), day(2025, 5, 4)},
    };
    for (const auto& c : cases) {
        ts::Calendar::setDefaultLocale(QString::fromLatin1(c.locale));
        const PrescriptionDraft d = PrescriptionParser::parse(label);
        EXPECT_EQ(d.filled, c.filled) << c.locale;
        EXPECT_EQ(d.refillsExpire, c.expire) << c.locale;
        EXPECT_EQ(PrescriptionParser::parse(QStringLiteral("FILLED JAN 5, 2025")).filled, day(2025, 1, 5)) << c.locale;
    }
    // There is no month 13 in either order, so no date results, instead of one rolled over into
    // the next year.
    EXPECT_FALSE(PrescriptionParser::parse(QStringLiteral("DATE FILLED: 13/13/2025")).filled);

    // One-digit days and months, as most printers write them.
    const struct {
        const char* locale;
        const char* text;
        QDateTime filled;
    } short_[] = {
        {"en_US", "DATE: 12/4/2025", day(2025, 12, 4)}, {"en_US", "DATE: 3/4/2025", day(2025, 3, 4)},
        {"en_US", "DATE: 3/4/25", day(2025, 3, 4)},     {"en_US", "DATE: 13/4/2025", day(2025, 4, 13)},
        {"en_GB", "Date: 12/4/2025", day(2025, 4, 12)}, {"en_GB", "Date: 3/4/2025", day(2025, 4, 3)},
        {"en_GB", "Date: 28/2/2025", day(2025, 2, 28)}, {"en_GB", "Date: 3.4.2025", day(2025, 4, 3)},
    };
    // 13/4/2025 under en_US is the odd one: 13 cannot be a month, so the order is swapped and 13
    // April comes out. The en_GB dates also cover full stops as separators.
    for (const auto& c : short_) {
        ts::Calendar::setDefaultLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(PrescriptionParser::parse(QString::fromLatin1(c.text)).filled, c.filled) << c.locale << " " << c.text;
    }
}

TEST(PrescriptionParser, DosesADayAndStrengthsAsLabelsPrintThem) {
    const organizer_test::ZoneScope zone;
    // Numbers are read as digits, as words and with an X. An interval is turned into a count, 24 /
    // 6 = 4 for EVERY SIX HOURS, and a plain DAILY means 1.
    const std::pair<const char*, int> perDay[] = {
        {"TAKE 1 CAPSULE THREE TIMES DAILY", 3}, {"TAKE 1 TABLET FOUR TIMES DAILY", 4},
        {"TAKE 2 TABLETS 2 TIMES DAILY", 2},     {"TAKE 1 CAPSULE 3 TIMES DAILY", 3},
        {"TAKE 1 TABLET 4X DAILY", 4},           {"Take ONE capsule THREE times a day", 3},
        {"TAKE 1 TABLET ONE TIME DAILY", 1},     {"TAKE 1 TABLET BY MOUTH EVERY 8 HOURS", 3},
        {"TAKE 1 TABLET EVERY SIX HOURS", 4},    {"TAKE 1 TABLET DAILY", 1},
    };
    for (const auto& [text, count] : perDay)
        EXPECT_EQ(PrescriptionParser::parse(QString::fromLatin1(text)).timesPerDay.value, count) << text;

    // What follows the slash belongs to the strength: cut at 250mg, the suspension would lose the
    // 5 ml it refers to. Units come out in small letters, while spaces stay as printed.
    const std::pair<const char*, const char*> strengths[] = {
        {"AMOXICILLIN 250MG/5ML SUSP", "250mg/5ml"},
        {"ALBUTEROL HFA 90 MCG/ACT INHALER", "90 mcg/act"},
        {"FLUTICASONE 50 MCG/SPRAY NASAL SPRAY", "50 mcg/spray"},
        {"Salbutamol 100micrograms/dose inhaler", "100micrograms/dose"},
        {"FENTANYL 25 MCG/HR PATCH", "25 mcg/hr"},
        {"LISINOPRIL 10 MG TABLET", "10 mg"},
        {"HYDROCORTISONE 1% CREAM", "1%"},
    };
    for (const auto& [line, strength] : strengths)
        EXPECT_EQ(PrescriptionParser::parse(QString::fromUtf8(line)).strength.value, QString::fromUtf8(strength))
            << line;
}

TEST(PrescriptionParser, WholeLabelsInCommonLayouts) {
    const organizer_test::ZoneScope zone;
    const PrescriptionDraft us =
        PrescriptionParser::parse(QStringLiteral("GREENLEAF PHARMACY  (555) 123-4567\n"
                                                 "RX# 6012345  DATE FILLED: 02/20/2025\n"
                                                 "PATIENT: MARIA LOPEZ\n"
                                                 "LISINOPRIL 10 MG TABLET\n"
                                                 "TAKE ONE TABLET BY MOUTH\n"
                                                 "ONCE DAILY IN THE MORNING\n"
                                                 "QTY: 30   REFILLS: 3\n"
                                                 "DR. ALAN REED\n"
                                                 "DISCARD AFTER: 02/20/2026"));
    EXPECT_EQ(us.name, field<QString>("Lisinopril", "LISINOPRIL 10 MG TABLET"));
    EXPECT_EQ(us.strength.value, "10 mg");
    // The two printed lines are joined by one space, and the quantity line ends them.
    EXPECT_EQ(us.directions, "TAKE ONE TABLET BY MOUTH ONCE DAILY IN THE MORNING");
    EXPECT_EQ(us.timesPerDay, count(1, "ONCE DAILY"));
    EXPECT_EQ(us.timeOfDay, TimeOfDay::morning);
    EXPECT_EQ(us.quantity.value, 30);
    EXPECT_EQ(us.refills, count(3, "REFILLS: 3"));
    EXPECT_EQ(us.daysSupply.value, 30);
    EXPECT_EQ(us.rxNumber, "6012345");
    EXPECT_EQ(us.prescriber, "Dr Alan Reed");
    EXPECT_EQ(us.pharmacy, "Greenleaf Pharmacy");
    EXPECT_EQ(us.pharmacyPhone, "(555) 123-4567");
    EXPECT_EQ(us.patient, "Maria Lopez");
    EXPECT_EQ(us.filled, day(2025, 2, 20));
    EXPECT_EQ(us.discardAfter, day(2026, 2, 20));
    EXPECT_TRUE(us.notes().isEmpty());

    // Set before the parse, so that 05/03/2025 is read as 5 March. It stays in force for the
    // inhaler below, which has no date.
    ts::Calendar::setDefaultLocale(QStringLiteral("en_GB"));
    const PrescriptionDraft uk =
        PrescriptionParser::parse(QStringLiteral("Boots Pharmacy\n"
                                                 "Amoxicillin 250mg Capsules\n"
                                                 "Take ONE capsule three times a day\n"
                                                 "until all taken\n"
                                                 "21 capsules\n"
                                                 "Mr Tom Hart   05/03/2025\n"
                                                 "Keep out of the reach and sight of children"));
    EXPECT_EQ(uk.name.value, "Amoxicillin");
    EXPECT_EQ(uk.strength.value, "250mg");
    EXPECT_EQ(uk.form, "capsule");
    // The quantity and the patient's line are not directions.
    EXPECT_EQ(uk.directions, "TAKE ONE CAPSULE THREE TIMES A DAY UNTIL ALL TAKEN");
    // Found without the word QTY, from a line that holds just a number and a form.
    EXPECT_EQ(uk.quantity.value, 21);
    EXPECT_EQ(uk.patient, "Tom Hart");
    EXPECT_EQ(uk.filled, day(2025, 3, 5));
    EXPECT_EQ(uk.timesPerDay.value, 3);
    EXPECT_TRUE(uk.untilFinished);
    EXPECT_EQ(uk.pharmacy, "Boots Pharmacy");
    // The line about children adds no warning; the one entry comes from the words until all taken.
    EXPECT_EQ(uk.warnings, QStringList{"Finish the whole course"});

    const PrescriptionDraft inhaler = PrescriptionParser::parse(QStringLiteral(
        "ALBUTEROL HFA 90 MCG INHALER\nINHALE 2 PUFFS EVERY 4 HOURS AS NEEDED FOR WHEEZING\nSHAKE WELL BEFORE USE\n"
        "RX 7781234 REFILLS: 1"));
    EXPECT_EQ(inhaler.name.value, "Albuterol Hfa");
    EXPECT_EQ(inhaler.form, "puff");
    EXPECT_EQ(inhaler.unitsPerDose.value, 2.0);
    EXPECT_EQ(inhaler.everyHours, 4);
    EXPECT_TRUE(inhaler.asNeeded);
    EXPECT_EQ(inhaler.warnings, QStringList{"Shake well before use"});
    EXPECT_EQ(inhaler.refills.value, 1);
}

TEST(PrescriptionParser, LooksLikeLabelBothWays) {
    const organizer_test::ZoneScope zone;
    // Directions alone, or a medicine with its strength alone, do not make a label. In the texts
    // that pass, the strength has company: a prescription number, directions or a quantity.
    EXPECT_FALSE(PrescriptionParser::looksLikeLabel(QStringLiteral("TAKE 1 TABLET TWICE DAILY")));
    EXPECT_FALSE(PrescriptionParser::looksLikeLabel(QStringLiteral("Dear Sam,\nsee you at 5 on Monday.")));
    EXPECT_FALSE(PrescriptionParser::looksLikeLabel(QStringLiteral("METFORMIN 500 MG")));
    EXPECT_TRUE(PrescriptionParser::looksLikeLabel(QStringLiteral("RX 1234567\nMETFORMIN 500 MG")));
    EXPECT_TRUE(PrescriptionParser::looksLikeLabel(QStringLiteral("METFORMIN 500 MG\nTAKE 1 TABLET TWICE DAILY")));
    EXPECT_TRUE(PrescriptionParser::looksLikeLabel(QStringLiteral("IBUPROFEN 200 MG TABLETS\nQTY 30")));
}

TEST(PrescriptionParser, TheHelpersOfTheReader) {
    EXPECT_EQ(PrescriptionParser::tidyName(QStringLiteral("  metformin HCL  er ")), "Metformin HCL ER");
    // Forms become the unit a dose is counted in: an inhaler gives puff and a suspension mL. The
    // input may be shortened, plural or in small letters.
    const std::pair<const char*, const char*> forms[] = {
        {"TABS", "tablet"}, {"CAPLETS", "caplet"}, {"caps", "capsule"}, {"INHALER", "puff"}, {"DROPS", "drop"},
        {"SUSP", "mL"},     {"ML", "mL"},          {"TSP", "teaspoon"}, {"UNITS", "unit"},   {"CREAM", "cream"},
        {"TBSP", "tbsp"},   {"PATCHES", "patch"},  {"SPRAYS", "spray"},
    };
    for (const auto& [word, form] : forms) EXPECT_EQ(PrescriptionParser::normalizedForm(word), form) << word;
    EXPECT_EQ(PrescriptionParser::numberText(0.5), "½");
    EXPECT_EQ(PrescriptionParser::numberText(2), "2");
    EXPECT_EQ(PrescriptionParser::numberText(1.5), "1.5");
    // 1e20 is past the range of a 64-bit integer, so a whole number of this size cannot be written
    // by way of one; the exponent form is expected.
    EXPECT_EQ(PrescriptionParser::numberText(1e20), "1e+20");
    // The O is changed next to digits and the l where it stands alone; the letters of CAPSULE
    // stay. Runs of spaces and tabs shrink to one space.
    EXPECT_EQ(PrescriptionParser::fixRecognitionErrors(QStringLiteral("  5OO   mg\tl CAPSULE  ")), "500 mg 1 CAPSULE");
    EXPECT_TRUE(PrescriptionParser::isLabelNoise(QStringLiteral("DATE: TODAY")));
    EXPECT_TRUE(PrescriptionParser::isLabelNoise(QStringLiteral("CALL 555-123-4567")));
    EXPECT_TRUE(PrescriptionParser::isLabelNoise(QStringLiteral("LOT NDC: 1234")));
    EXPECT_FALSE(PrescriptionParser::isLabelNoise(QStringLiteral("METFORMIN 500 MG")));
    // The list starts with the whole match, followed by the groups. A group that took no part
    // stays as an empty string, so the later ones keep their index. The match ignores case: the
    // pattern has b and the text B.
    EXPECT_EQ(PrescriptionParser::captures(QStringLiteral("(a)|(b)"), QStringLiteral("xB")),
              (QStringList{"B", "", "B"}));
    // A malformed pattern gives no result, the same as a text that does not match.
    EXPECT_FALSE(PrescriptionParser::captures(QStringLiteral("(unclosed"), QStringLiteral("unclosed")));
}

// The patterns are written for ICU's engine: \b, \s and look-aheads behave the same in the
// one used here, case-insensitive matching included.
TEST(PrescriptionParser, ThePatternEngineAgreesWithTheLabelSyntax) {
    // Gives the whole match, or a marker that none of the texts here contains, so that a missing
    // match differs from an empty one.
    const auto first = [](const char* pattern, const QString& text) {
        const auto g = PrescriptionParser::captures(QString::fromUtf8(pattern), text);
        return g ? g->first() : QStringLiteral("<none>");
    };
    EXPECT_EQ(first("\\bTAB\\b", QStringLiteral("TABS TAB")), "TAB");
    EXPECT_EQ(first("\\bDAILY\\b", QStringLiteral("ONCE-DAILY")), "DAILY");
    // 10 is passed over because the X follows MG without a word boundary. The look-ahead checks
    // the unit without taking it, so the match is 20 and not 20MG.
    EXPECT_EQ(first("\\d+(?=\\s?MG\\b)", QStringLiteral("10 MGX 20MG")), "20");
    EXPECT_EQ(first("A\\sB", QStringLiteral("A\nB")), "A\nB");
    EXPECT_EQ(first("twice daily", QStringLiteral("TAKE TWICE DAILY")), "TWICE DAILY");
    EXPECT_EQ(first("\\b\\d+\\b", QStringLiteral("É12")), "<none>");  // a letter beyond ASCII is a word character
}
