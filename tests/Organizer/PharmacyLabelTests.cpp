// Labels as US and UK pharmacies print them, read as pasted text and as pictures: the
// pictures are drawn by ImageMagick in several fonts (monospace ones among them),
// slightly turned and blurred, and read through the app's text recognition.
#include "System/TextRecognition/TextRecognizer.h"
#include "Tessaly/Organizer/PrescriptionParser.h"
#include "tests/Organizer/MedicationFixture.h"
#include "tests/Support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pharmacy_label_tests {

// One label with the answers expected from it. A field left out of the pairs is not compared, so
// labels that print no discard date have no entry for one.
struct PrintedLabel {
    const char* what;
    // Becomes the calendar's default locale before the text is parsed, because it settles the
    // order of day and month: 3/4/2025 on an en_US label means 2025-03-04, while 5/3/2025 on an
    // en_GB one means 2025-03-05.
    const char* locale;
    const char* text;
    // field name -> the value a person reads off the label
    std::vector<std::pair<const char*, const char*>> fields;
};

// Builds the table on the first call and hands out the same one afterwards, so references to it
// stay valid. The field names must be ones that fieldText knows; a new label is picked up by both
// tests and by totalFields without further change.
const std::vector<PrintedLabel>& printedLabels() {
    // Expected values are what the reader makes of the print, not copies of it: NO REFILLS becomes
    // 0 and dates become ISO days. Some are worked out: EVERY 8 HOURS also gives perDay 24 / 8 =
    // 3, and 21 capsules at 3 a day until finished give a course of 7 days. For a range such as 4
    // to 6 hours, or ONE or TWO tablets, the lower number is expected.
    static const std::vector<PrintedLabel> labels{
        {"US chain, capsules three times daily",
         "en_US",
         "CVS pharmacy #04521\n"
         "1200 MAIN ST SPRINGFIELD, MA 01103\n"
         "PH: (413) 555-0142\n"
         "RX# 7023418             DATE: 3/4/2025\n"
         "PATIENT: SARAH JONES\n"
         "AMOXICILLIN 500MG CAPSULES\n"
         "TAKE 1 CAPSULE BY MOUTH THREE TIMES DAILY\n"
         "UNTIL ALL TAKEN\n"
         "QTY: 30            NO REFILLS\n"
         "DR. ROBERT CHEN\n"
         "DISCARD AFTER: 3/4/2026",
         {{"name", "Amoxicillin"},
          {"strength", "500mg"},
          {"form", "capsule"},
          {"dose", "1"},
          {"perDay", "3"},
          {"quantity", "30"},
          {"refills", "0"},
          {"rx", "7023418"},
          {"prescriber", "Dr Robert Chen"},
          {"pharmacy", "Cvs Pharmacy"},
          {"phone", "(413) 555-0142"},
          {"patient", "Sarah Jones"},
          {"filled", "2025-03-04"},
          {"discard", "2026-03-04"}}},
        {"US chain, two tablets 2 times daily, prescriber with a degree",
         "en_US",
         "Walgreens #07731\n"
         "456 OAK AVE AUSTIN TX 78701   (512) 555-0199\n"
         "Rx: 0491827-07731     Filled: 12/4/2025\n"
         "Patient: JOHN A MILLER\n"
         "METFORMIN ER 500MG TAB\n"
         "TAKE 2 TABLETS BY MOUTH 2 TIMES DAILY WITH MEALS\n"
         "Qty: 120    Refills: 5\n"
         "Prescriber: KAREN PATEL MD\n"
         "Use by 12/4/2026",
         {{"name", "Metformin ER"},
          {"strength", "500mg"},
          {"form", "tablet"},
          {"dose", "2"},
          {"perDay", "2"},
          {"withFood", "yes"},
          {"quantity", "120"},
          {"refills", "5"},
          {"rx", "0491827-07731"},
          {"prescriber", "Dr Karen Patel"},
          {"pharmacy", "Walgreens"},
          {"phone", "(512) 555-0199"},
          {"patient", "John A Miller"},
          {"filled", "2025-12-04"},
          {"discard", "2026-12-04"}}},
        {"US suspension every 8 hours",
         "en_US",
         "RITE AID PHARMACY #3380   TEL 215-555-0167\n"
         "RX 6620391   DATE FILLED 03/11/2025\n"
         "FOR: EMMA DAVIS\n"
         "AMOXICILLIN 250MG/5ML SUSP\n"
         "GIVE 5 ML BY MOUTH EVERY 8 HOURS FOR 10 DAYS\n"
         "SHAKE WELL AND REFRIGERATE\n"
         "QTY 150 ML    REFILLS 0\n"
         "DR MARIA GONZALEZ\n"
         "DISCARD AFTER 03/25/2025",
         {{"name", "Amoxicillin"},
          {"strength", "250mg/5ml"},
          {"form", "mL"},
          {"dose", "5"},
          {"everyHours", "8"},
          {"perDay", "3"},
          {"course", "10"},
          {"quantity", "150"},
          {"refills", "0"},
          {"rx", "6620391"},
          {"prescriber", "Dr Maria Gonzalez"},
          {"pharmacy", "Rite Aid Pharmacy"},
          {"phone", "215-555-0167"},
          {"patient", "Emma Davis"},
          {"filled", "2025-03-11"},
          {"discard", "2025-03-25"}}},
        {"US inhaler as needed",
         "en_US",
         "Kroger Pharmacy   (859) 555-0123\n"
         "Rx #: 5518842    Date: 1/15/2025\n"
         "Patient: ROBERT T KING\n"
         "ALBUTEROL SULFATE HFA 90 MCG/ACT INHALER\n"
         "INHALE 2 PUFFS BY MOUTH EVERY 4 TO 6 HOURS AS NEEDED FOR SHORTNESS OF BREATH\n"
         "Qty: 1 inhaler   Refills: 2\n"
         "Prescribed by: Dr. L. Nguyen",
         {{"name", "Albuterol Sulfate Hfa"},
          {"strength", "90 mcg/act"},
          {"form", "puff"},
          {"dose", "2"},
          {"everyHours", "4"},
          {"asNeeded", "yes"},
          {"quantity", "1"},
          {"refills", "2"},
          {"rx", "5518842"},
          {"prescriber", "Dr L Nguyen"},
          {"pharmacy", "Kroger Pharmacy"},
          {"phone", "(859) 555-0123"},
          {"patient", "Robert T King"},
          {"filled", "2025-01-15"}}},
        {"US tablets four times daily as needed",
         "en_US",
         "WALMART PHARMACY 10-2231\n"
         "(479) 555-0110\n"
         "RX 3300917     FILLED 7/9/2025\n"
         "PATIENT: MARIA LOPEZ\n"
         "IBUPROFEN 600 MG TABLET\n"
         "TAKE 1 TABLET BY MOUTH FOUR TIMES DAILY AS NEEDED FOR PAIN. TAKE WITH FOOD\n"
         "QTY 40   REFILLS 1\n"
         "DR. ALAN REED",
         {{"name", "Ibuprofen"},
          {"strength", "600 mg"},
          {"form", "tablet"},
          {"dose", "1"},
          {"perDay", "4"},
          {"asNeeded", "yes"},
          {"withFood", "yes"},
          {"quantity", "40"},
          {"refills", "1"},
          {"rx", "3300917"},
          {"prescriber", "Dr Alan Reed"},
          {"pharmacy", "Walmart Pharmacy"},
          {"phone", "(479) 555-0110"},
          {"patient", "Maria Lopez"},
          {"filled", "2025-07-09"}}},
        {"US capsules 3 times daily, one-digit day",
         "en_US",
         "Costco Pharmacy #118\n"
         "Phone: 425-555-0100\n"
         "Rx# 8841203   Date Filled: 10/2/2025\n"
         "Patient: DAVID CHO\n"
         "GABAPENTIN 300 MG CAPSULE\n"
         "TAKE 1 CAPSULE BY MOUTH 3 TIMES DAILY\n"
         "Qty: 90   Refills: 3\n"
         "Dr. Susan Park\n"
         "Discard after: 10/2/2026",
         {{"name", "Gabapentin"},
          {"strength", "300 mg"},
          {"form", "capsule"},
          {"dose", "1"},
          {"perDay", "3"},
          {"quantity", "90"},
          {"refills", "3"},
          {"rx", "8841203"},
          {"prescriber", "Dr Susan Park"},
          {"pharmacy", "Costco Pharmacy"},
          {"phone", "425-555-0100"},
          {"patient", "David Cho"},
          {"filled", "2025-10-02"},
          {"discard", "2026-10-02"}}},
        {"UK chain, one each morning",
         "en_GB",
         "Sertraline 50mg tablets\n"
         "28 tablets\n"
         "Take ONE tablet each morning\n"
         "Mrs Sarah Jones                    12/3/2025\n"
         "Boots UK Ltd, 12 High Street, Leeds LS1 4AB. Tel: 0113 245 6789\n"
         "Keep out of the reach and sight of children",
         {{"name", "Sertraline"},
          {"strength", "50mg"},
          {"form", "tablet"},
          {"dose", "1"},
          {"perDay", "1"},
          {"quantity", "28"},
          {"pharmacy", "Boots Uk Ltd"},
          {"phone", "0113 245 6789"},
          {"patient", "Sarah Jones"},
          {"filled", "2025-03-12"}}},
        {"UK chain, three times a day until finished",
         "en_GB",
         "Amoxicillin 500mg capsules\n"
         "21 capsules\n"
         "Take ONE capsule THREE times a day until finished\n"
         "Mr John Smith                5/3/2025\n"
         "LloydsPharmacy, 3 Market Sq, York YO1 8AA  01904 620111\n"
         "Keep out of the reach and sight of children",
         {{"name", "Amoxicillin"},
          {"strength", "500mg"},
          {"form", "capsule"},
          {"dose", "1"},
          {"perDay", "3"},
          {"course", "7"},
          {"quantity", "21"},
          {"pharmacy", "Lloydspharmacy"},
          {"phone", "01904 620111"},
          {"patient", "John Smith"},
          {"filled", "2025-03-05"}}},
        {"UK inhaler when required",
         "en_GB",
         "Salbutamol 100micrograms/dose inhaler CFC free\n"
         "1 inhaler\n"
         "Inhale TWO doses when required\n"
         "Ms Priya Shah                   28/2/2025\n"
         "Superdrug Pharmacy, 45 King St, Manchester M2 4LQ  0161 834 2211",
         {{"name", "Salbutamol"},
          {"strength", "100micrograms/dose"},
          {"form", "puff"},
          {"dose", "2"},
          {"asNeeded", "yes"},
          {"quantity", "1"},
          {"pharmacy", "Superdrug Pharmacy"},
          {"phone", "0161 834 2211"},
          {"patient", "Priya Shah"},
          {"filled", "2025-02-28"}}},
        {"UK one or two every 4 to 6 hours",
         "en_GB",
         "Paracetamol 500mg tablets\n"
         "32 tablets\n"
         "Take ONE or TWO tablets every 4 to 6 hours when required.\n"
         "Do not take more than 8 tablets in 24 hours\n"
         "Miss Chloe Evans           9/1/2025\n"
         "Well Pharmacy, 8 Church Rd, Bristol BS5 9JA  0117 955 0123",
         {{"name", "Paracetamol"},
          {"strength", "500mg"},
          {"form", "tablet"},
          {"dose", "1"},
          {"everyHours", "4"},
          {"asNeeded", "yes"},
          {"quantity", "32"},
          {"pharmacy", "Well Pharmacy"},
          {"phone", "0117 955 0123"},
          {"patient", "Chloe Evans"},
          {"filled", "2025-01-09"}}},
        {"UK four times a day on an empty stomach",
         "en_GB",
         "Flucloxacillin 500mg capsules\n"
         "28 capsules\n"
         "Take ONE capsule FOUR times a day\n"
         "Take at least 1 hour before food or on an empty stomach\n"
         "Mr Tom Hart          14/4/2025\n"
         "Rowlands Pharmacy 22 Bridge St Chester CH1 1NQ  01244 312456",
         {{"name", "Flucloxacillin"},
          {"strength", "500mg"},
          {"form", "capsule"},
          {"dose", "1"},
          {"perDay", "4"},
          {"emptyStomach", "yes"},
          {"quantity", "28"},
          {"pharmacy", "Rowlands Pharmacy"},
          {"phone", "01244 312456"},
          {"patient", "Tom Hart"},
          {"filled", "2025-04-14"}}},
    };
    return labels;
}

// An absent number becomes the empty string and not 0, which keeps a label that says NO REFILLS
// apart from one where no refill count was found.
QString optionalNumber(const std::optional<int>& value) { return value ? QString::number(*value) : QString(); }

// The draft holds dates as moments in time, so the moment is taken into the calendar's zone before
// its day is read. Read in another zone, midnight on 4 March could come out as 3 March. Without a
// date the text is empty.
QString dayText(const std::optional<QDateTime>& date) {
    return date ? date->toTimeZone(ts::Calendar::resolvedZone({})).date().toString(Qt::ISODate) : QString();
}

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

// Turns one field of the draft into the text form used by the label table, so that numbers, flags,
// dates and strings can be compared in one loop. A new field name in the table needs an entry here
// as well.
QString fieldText(const PrescriptionDraft& d, const QString& field) {
    // The lambdas hold the draft by reference and are rebuilt for this call, so they must not
    // outlive it. The dose goes through PrescriptionParser::numberText, so 2.0 is compared as 2.
    const std::vector<std::pair<const char*, std::function<QString()>>> readers{
        {"name", [&] { return d.name.value; }},
        {"strength", [&] { return d.strength.value; }},
        {"form", [&] { return d.form; }},
        {"dose", [&] { return PrescriptionParser::numberText(d.unitsPerDose.value); }},
        {"perDay", [&] { return optionalNumber(d.timesPerDay.value); }},
        {"everyHours", [&] { return optionalNumber(d.everyHours); }},
        {"asNeeded", [&] { return yesNo(d.asNeeded); }},
        {"withFood", [&] { return yesNo(d.withFood); }},
        {"emptyStomach", [&] { return yesNo(d.emptyStomach); }},
        {"course", [&] { return optionalNumber(d.durationDays.value); }},
        {"quantity", [&] { return optionalNumber(d.quantity.value); }},
        {"refills", [&] { return optionalNumber(d.refills.value); }},
        {"rx", [&] { return d.rxNumber; }},
        {"prescriber", [&] { return d.prescriber; }},
        {"pharmacy", [&] { return d.pharmacy; }},
        {"phone", [&] { return d.pharmacyPhone; }},
        {"patient", [&] { return d.patient; }},
        {"filled", [&] { return dayText(d.filled); }},
        {"discard", [&] { return dayText(d.discardAfter); }},
    };
    for (const auto& [name, read] : readers)
        if (field == QLatin1String(name)) return read();
    // A misspelt name in the table ends here. ADD_FAILURE marks the test as failed but lets it run
    // on, and the empty string returned then differs from the expected value too, since the table
    // has no empty ones.
    ADD_FAILURE() << "no such field " << field.toStdString();
    return {};
}

// Compares every printed field with what the reader made of the text; answers how many were right.
int rightFields(const PrintedLabel& label, const QString& text, const char* how) {
    // Must come before the parse, which reads numeric dates in the order of the default locale.
    // The setting stays in place after the return, so each call sets its own and does not rely on
    // the label before it.
    ts::Calendar::setDefaultLocale(QString::fromLatin1(label.locale));
    const PrescriptionDraft d = PrescriptionParser::parse(text);
    int right = 0;
    for (const auto& [field, expected] : label.fields) {
        const QString got = fieldText(d, QString::fromLatin1(field));
        // EXPECT rather than ASSERT, so one wrong field does not hide the ones after it. The
        // message carries the parsed text: for a picture that is what the recognition read, which
        // helps to tell a misread character from a parsing error.
        EXPECT_EQ(got.toStdString(), std::string(expected)) << how << " / " << label.what << " / " << field << "\n"
                                                            << text.toStdString();
        right += got == QString::fromUtf8(expected);
    }
    return right;
}

// The denominator of the printed score, summed from the table so that it follows added labels and
// fields. The first label, for example, adds 14.
int totalFields() {
    int total = 0;
    for (const PrintedLabel& label : printedLabels()) total += int(label.fields.size());
    return total;
}

// The label drawn by ImageMagick in a font, turned by `degrees` and blurred; empty without it.
QString drawnLabel(const QString& text, const QString& font, double degrees, const QString& path) {
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) return {};
    QProcess convert;
    // The arguments go to the program as a list with no shell between, so the #, brackets and line
    // breaks of a label arrive as they are. Their order matters: font, size and colours have to be
    // set before label: draws the text, and the white border is added before the turn so that the
    // tilted lines keep a margin. The background colour also fills the corners that the turn opens
    // up.
    convert.start(QStringLiteral("convert"),
                  {QStringLiteral("-font"), font, QStringLiteral("-pointsize"), QStringLiteral("26"),
                   QStringLiteral("-background"), QStringLiteral("white"), QStringLiteral("-fill"),
                   QStringLiteral("black"), QStringLiteral("label:") + text, QStringLiteral("-bordercolor"),
                   QStringLiteral("white"), QStringLiteral("-border"), QStringLiteral("40"), QStringLiteral("-rotate"),
                   QString::number(degrees), QStringLiteral("-blur"), QStringLiteral("0x0.8"), path});
    // waitForFinished is false when the program could not start or ran past 120000 ms, and the
    // exit code is then not looked at. A nonzero code is treated the same way, and the caller gets
    // the empty path it would get without the tool.
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0) return {};
    return path;
}

}  // namespace pharmacy_label_tests

using namespace pharmacy_label_tests;

// Measures the parser alone, with no picture or recognition between. A field that fails here as
// well as in the picture test points to the parsing rules and not to the reading of the image.
TEST(PharmacyLabels, PastedTextGivesEveryPrintedField) {
    const organizer_test::ZoneScope zone;
    int right = 0;
    for (const PrintedLabel& label : printedLabels())
        right += rightFields(label, QString::fromUtf8(label.text), "text");
    std::printf("pasted labels: %d of %d fields right\n", right, totalFields());
}

// Sends the same labels through drawing, recognition and parsing, and holds them to the same
// answers as the pasted text. Each label is drawn once, in one font at one angle, so the fonts are
// spread over the labels.
TEST(PharmacyLabels, PicturesInOtherFontsTurnedAndBlurredGiveEveryPrintedField) {
    const organizer_test::ZoneScope zone;
    // Font and turn are picked with the same index, so a font keeps its angle: the label at index
    // 7 gets 7 % 5 = 2, the third font turned by 0.7 degrees, and so does the one at index 2.
    // Reordering the labels changes which text is drawn in which font.
    const QStringList fonts{QStringLiteral("DejaVu-Sans-Mono"), QStringLiteral("Nimbus-Mono-PS-Regular"),
                            QStringLiteral("DejaVu-Sans"), QStringLiteral("Nimbus-Sans-Regular"),
                            QStringLiteral("DejaVu-Serif")};
    // Small tilts to both sides, in degrees. The length has to stay at 5, or the fixed modulus
    // below has to change with it.
    const double turns[] = {1.5, -1.0, 0.7, -1.8, 1.2};
    // Owns the pictures: the folder and its content are removed when this object goes, so it is
    // declared outside the loop.
    QTemporaryDir folder;
    int right = 0, index = 0;
    for (const PrintedLabel& label : printedLabels()) {
        const QString font = fonts[index % fonts.size()];
        const QString path = drawnLabel(QString::fromUtf8(label.text), font, turns[index % 5],
                                        folder.filePath(QStringLiteral("label%1.png").arg(index)));
        // Raised after the font, the turn and the file name have been taken, since the three must
        // come from the same index.
        ++index;
        if (path.isEmpty()) TS_PEER_MISSING("ImageMagick's convert (imagemagick)");
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        QString error;
        const std::optional<QStringList> lines = ts::recognizeTextLines(image, &error);
        // An ASSERT, because lines is dereferenced below. A recognition that gives an empty list
        // passes here and then fails on the fields in rightFields.
        ASSERT_TRUE(lines) << error.toStdString();
        const std::string how = "picture in " + font.toStdString();
        // Joined with newlines, the recognized lines take the shape of pasted text, so the parser
        // sees line ends where the recognition found them.
        right += rightFields(label, lines->join(u'\n'), how.c_str());
    }
    std::printf("label pictures: %d of %d fields right\n", right, totalFields());
}
