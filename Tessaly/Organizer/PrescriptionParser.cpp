/*
 * Turns the recognised text of a pharmacy label into a draft by searching it with regular
 * expressions. The text is first mended and split into lines, kept as printed and in upper case,
 * and a chain of readers then fills one shared draft. Dose wording is sought in the directions
 * when there are some, and in the whole label otherwise. The readers build on each other: later
 * ones test or replace the count, source text and dates that earlier ones set, so their order in
 * parse() matters. The draft's own members then work out average use and what the user should
 * check.
 */
#include "Tessaly/Organizer/PrescriptionParser.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using Draft = PrescriptionDraft;
using TimeOfDay = PrescriptionDraft::TimeOfDay;

namespace PrescriptionParser {

namespace {

// ---- tables ---------------------------------------------------------------------------------

const QSet<QString>& medicineNames() {
    // Built once, on first use, and then shared. readMedicineLine looks up single runs of
    // lower-case letters, so an entry must be one lower-case word; "folic" and "vitamin" stand for
    // names of two words.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name : {"acetaminophen",
                                 "albuterol",
                                 "alendronate",
                                 "allopurinol",
                                 "alprazolam",
                                 "amitriptyline",
                                 "amlodipine",
                                 "amoxicillin",
                                 "anastrozole",
                                 "apixaban",
                                 "aripiprazole",
                                 "aspirin",
                                 "atenolol",
                                 "atorvastatin",
                                 "azithromycin",
                                 "baclofen",
                                 "budesonide",
                                 "bupropion",
                                 "buspirone",
                                 "carvedilol",
                                 "cefalexin",
                                 "cephalexin",
                                 "cetirizine",
                                 "ciprofloxacin",
                                 "citalopram",
                                 "clonazepam",
                                 "clopidogrel",
                                 "cyclobenzaprine",
                                 "dapagliflozin",
                                 "diclofenac",
                                 "digoxin",
                                 "doxycycline",
                                 "duloxetine",
                                 "empagliflozin",
                                 "enalapril",
                                 "escitalopram",
                                 "esomeprazole",
                                 "estradiol",
                                 "ezetimibe",
                                 "famotidine",
                                 "fenofibrate",
                                 "finasteride",
                                 "fluconazole",
                                 "fluoxetine",
                                 "fluticasone",
                                 "folic",
                                 "furosemide",
                                 "gabapentin",
                                 "glimepiride",
                                 "glipizide",
                                 "hydrochlorothiazide",
                                 "hydrocodone",
                                 "hydroxychloroquine",
                                 "ibuprofen",
                                 "insulin",
                                 "lamotrigine",
                                 "lansoprazole",
                                 "levetiracetam",
                                 "levothyroxine",
                                 "lisinopril",
                                 "loratadine",
                                 "lorazepam",
                                 "losartan",
                                 "meloxicam",
                                 "metformin",
                                 "methotrexate",
                                 "methylphenidate",
                                 "methylprednisolone",
                                 "metoprolol",
                                 "metronidazole",
                                 "mirtazapine",
                                 "montelukast",
                                 "naproxen",
                                 "nitrofurantoin",
                                 "olanzapine",
                                 "omeprazole",
                                 "ondansetron",
                                 "oxycodone",
                                 "pantoprazole",
                                 "paracetamol",
                                 "paroxetine",
                                 "penicillin",
                                 "pravastatin",
                                 "prednisolone",
                                 "prednisone",
                                 "pregabalin",
                                 "propranolol",
                                 "quetiapine",
                                 "ramipril",
                                 "ranitidine",
                                 "rivaroxaban",
                                 "rosuvastatin",
                                 "salbutamol",
                                 "sertraline",
                                 "simvastatin",
                                 "sitagliptin",
                                 "spironolactone",
                                 "sumatriptan",
                                 "tamsulosin",
                                 "tramadol",
                                 "trazodone",
                                 "valacyclovir",
                                 "valsartan",
                                 "venlafaxine",
                                 "vitamin",
                                 "warfarin",
                                 "zolpidem"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

// The match is exact and the keys are in upper case, so callers pass text from the upper-case
// lines. An unknown word gives no value instead of 0.
std::optional<double> numberWord(const QString& word) {
    static const QHash<QString, double> words{
        {QStringLiteral("ONE"), 1},        {QStringLiteral("TWO"), 2},        {QStringLiteral("THREE"), 3},
        {QStringLiteral("FOUR"), 4},       {QStringLiteral("FIVE"), 5},       {QStringLiteral("SIX"), 6},
        {QStringLiteral("HALF"), 0.5},     {QStringLiteral("A HALF"), 0.5},   {QStringLiteral("1/2"), 0.5},
        {QStringLiteral("ONE-HALF"), 0.5}, {QStringLiteral("ONE HALF"), 0.5},
    };
    const auto it = words.constFind(word);
    return it == words.constEnd() ? std::nullopt : std::optional<double>(*it);
}

// The order matters: readMedicineLine takes the form from the first entry of this list found on
// the line, not from the word printed first. Entries are matched as whole words, so singular and
// plural are both listed where both should count.
const QStringList formWords{
    QStringLiteral("TABLETS"),  QStringLiteral("TABLET"),   QStringLiteral("TABS"),     QStringLiteral("TAB"),
    QStringLiteral("CAPSULES"), QStringLiteral("CAPSULE"),  QStringLiteral("CAPS"),     QStringLiteral("CAP"),
    QStringLiteral("CAPLETS"),  QStringLiteral("SOFTGELS"), QStringLiteral("SOLUTION"), QStringLiteral("SUSPENSION"),
    QStringLiteral("SUSP"),     QStringLiteral("SYRUP"),    QStringLiteral("LIQUID"),   QStringLiteral("INHALER"),
    QStringLiteral("AEROSOL"),  QStringLiteral("CREAM"),    QStringLiteral("OINTMENT"), QStringLiteral("GEL"),
    QStringLiteral("DROPS"),    QStringLiteral("PATCH"),    QStringLiteral("SPRAY"),    QStringLiteral("INJECTION"),
    QStringLiteral("PEN"),      QStringLiteral("LOZENGES"),
};

// A line starts the directions when it begins with one of these followed by a space, so "USED"
// does not count as "USE".
const QStringList directionVerbs{
    QStringLiteral("TAKE"),    QStringLiteral("USE"),    QStringLiteral("APPLY"), QStringLiteral("INHALE"),
    QStringLiteral("INSTILL"), QStringLiteral("PLACE"),  QStringLiteral("CHEW"),  QStringLiteral("DISSOLVE"),
    QStringLiteral("INSERT"),  QStringLiteral("INJECT"), QStringLiteral("SPRAY"), QStringLiteral("GIVE"),
};

// isLabelNoise accepts these at the start of a line without a word boundary, so "REFILL" also
// covers "REFILLS". Elsewhere on a line the keyword needs a ":", "#" or "." after it.
const QStringList labelKeywords{
    QStringLiteral("RX"),       QStringLiteral("QTY"),     QStringLiteral("QUANTITY"),   QStringLiteral("REFILL"),
    QStringLiteral("DR"),       QStringLiteral("DOCTOR"),  QStringLiteral("PRESCRIBER"), QStringLiteral("FILLED"),
    QStringLiteral("DATE"),     QStringLiteral("DISCARD"), QStringLiteral("EXP"),        QStringLiteral("PHARMACY"),
    QStringLiteral("PATIENT"),  QStringLiteral("NDC"),     QStringLiteral("MFG"),        QStringLiteral("USE BY"),
    QStringLiteral("ORIGINAL"), QStringLiteral("STORE"),   QStringLiteral("KEEP"),       QStringLiteral("PH:"),
    QStringLiteral("TEL"),
};

// Kept in lower case because tidyName lowers its text before it looks here.
const QStringList capitalSuffixes{
    QStringLiteral("hcl"), QStringLiteral("er"), QStringLiteral("xr"), QStringLiteral("sr"),
    QStringLiteral("dr"),  QStringLiteral("xl"), QStringLiteral("cr"), QStringLiteral("od"),
};

// A strength keeps what it is per: "250MG/5ML", "90 MCG/ACT", "100MICROGRAMS/DOSE".
const QString strengthPattern = QStringLiteral(
    R"((\d+(?:[.,]\d+)?\s?(?:MG|MCG|MICROGRAMS?|µG|UG|G|ML|IU|UNITS?|%))"
    R"((?:\s?/\s?(?:\d+(?:[.,]\d+)?\s?)?(?:ML|MG|G|L|ACT(?:UATION)?|DOSE|SPRAY|PUFF|INH|HRS?|H|TAB(?:LET)?|CAP(?:SULE)?))?)"
    R"()(?!\w))");
// A US number ("(413) 555-0142", "215-555-0167", "+1 ...") or a UK one ("0113 245 6789",
// "01904 620111"), never a piece of a longer run of digits (a ZIP code, an Rx number).
const QString phonePattern =
    QStringLiteral(R"((?<![\d\w])(?:(?:\+\d{1,3}[\s.-]?|1[\s.-])?\(?\d{3}\)?[\s.-]?\d{3}[\s.-]?\d{4})"
                   R"(|(?:\+44\s?|0)\d{2,4}[\s-]?\d{3,4}[\s-]?\d{3,4})(?![\d\w]))");
// This brings exactly one capture group. readAmount appends it to its own patterns and reads the
// unit as group 3 of a range and group 2 of a single amount, so another capturing group here would
// shift those numbers.
const QString amountUnits = QStringLiteral(
    "(TABLETS?|TABS?|CAPSULES?|CAPS?|CAPLETS?|PUFFS?|DROPS?|SPRAYS?|ML|TEASPOONFULS?|TEASPOONS?|TSP|"
    "TABLESPOONFULS?|TABLESPOONS?|TBSP|PATCH(?:ES)?|UNITS?|SOFTGELS?|LOZENGES?|DOSES?)\\b");
// The words of a name: capitals, initials with or without a full stop, hyphens and apostrophes.
const QString nameWords = QStringLiteral("([A-Z][A-Z.'-]*(?:[ \\t]+[A-Z][A-Z.'-]*){0,3})");
// A courtesy title before a patient's name, as UK labels print it ("Mrs Sarah Jones  12/3/2025").
const QString titledName = QStringLiteral("^(?:MR|MRS|MS|MISS|MX|MASTER)\\.?[ \\t]+") + nameWords;
// A line that is only the quantity dispensed ("28 tablets", "1 inhaler").
const QString quantityLine = QStringLiteral(
    "^(\\d{1,4})\\s*(?:X\\s*)?(?:TABLETS?|TABS|CAPSULES?|CAPS|CAPLETS?|SOFTGELS?|INHALERS?|PATCH(?:ES)?|SACHETS?|"
    "LOZENGES?|PESSARIES|SUPPOSITORIES|ML)\\.?$");

// ---- patterns -------------------------------------------------------------------------------

// ICU's \b, \d and \s are Unicode-aware: so are these. The reader's patterns are a fixed
// set, each compiled once on each thread that reads labels and kept (a page of a capture
// is tested for a label while the window waits).
QRegularExpression compile(const QString& pattern, bool caseInsensitive) {
    // A table for each thread needs no lock. The two tables keep the case-sensitive and
    // case-insensitive builds of the same pattern text apart.
    thread_local QHash<QString, QRegularExpression> kept[2];
    QHash<QString, QRegularExpression>& table = kept[caseInsensitive ? 1 : 0];
    if (const auto it = table.constFind(pattern); it != table.constEnd()) return *it;
    // Only patterns made from outside text could fill it: they are not kept for long.
    if (table.size() >= 2048) table.clear();
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression made(pattern, options);
    // Compiles the pattern now, so the cost is paid once and the kept copy is ready to match.
    made.optimize();
    table.insert(pattern, made);
    return made;
}

// Case-sensitive search anywhere in the text.
bool found(const QString& pattern, const QString& text) {
    // An invalid pattern counts as not found. The patterns are written in upper case, so the text
    // passed in must be upper case as well; captures() ignores case instead.
    const QRegularExpression re = compile(pattern, false);
    return re.isValid() && re.match(text).hasMatch();
}

// Adds the larger words that only hours need, then falls back to the common number words. Values
// below 1 are refused, so "HALF" cannot become an interval of 0 hours.
std::optional<int> hoursWord(const QString& word) {
    static const QHash<QString, int> words{
        {QStringLiteral("EIGHT"), 8}, {QStringLiteral("TWELVE"), 12}, {QStringLiteral("TWENTY-FOUR"), 24}};
    if (const auto it = words.constFind(word); it != words.constEnd()) return *it;
    if (const std::optional<double> value = numberWord(word); value && *value >= 1) return static_cast<int>(*value);
    return std::nullopt;
}

// Digits are tried first and the number words second, so "2.5" and "TWO" can go through the same
// call.
std::optional<double> number(const QString& text) {
    if (std::optional<double> value = ts::parseDouble(text)) return value;
    return numberWord(text);
}

// The range is checked on the 64-bit value before it is narrowed, so a number too large for int
// gives no value and does not wrap.
std::optional<int> integer(const QString& text) {
    const std::optional<qint64> value = ts::parseInteger(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

bool isTrimmable(QChar c) { return c.isSpace() || c.isPunct(); }

// Only the two ends are trimmed and inner marks stay: "- CO-CODAMOL, " becomes "CO-CODAMOL". Text
// made only of spaces and punctuation becomes empty.
QString trimmedOfSpaceAndPunctuation(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isTrimmable(text[from])) ++from;
    while (to > from && isTrimmable(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// The word goes in unescaped, which lets readDays pass small patterns such as "FRI(?:DAY)?S?". An
// alternation at the top level would need its own group, or each \b would bind to one branch only.
QString wordPattern(const QString& word) { return QStringLiteral("\\b") + word + QStringLiteral("\\b"); }

// Every character of the platform's newline set ends a line.
QStringList splitLines(const QString& text) {
    // A carriage return and line feed pair splits twice and leaves an empty line between;
    // prepare() drops it.
    static const QRegularExpression newline(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(newline);
}

// ---- dates ----------------------------------------------------------------------------------

icu::UnicodeString unicode(const QString& text) {
    // Both string types hold UTF-16, so the code units are taken over without conversion. The
    // length is given explicitly, so the text is not cut at an embedded null.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

// Strict parsing of the whole text with a fixed format in en_US_POSIX, in the shared
// calendar's zone. A four-digit-year format does not take a shorter year (the two-digit
// formats after it read those).
// The formatters are made once for each format and zone on each thread, and kept.
std::optional<QDateTime> parseDate(const QString& text, const QString& format) {
    // The zone is part of the key, so a change of the shared calendar's zone leads to a new
    // formatter and not to one that still carries the old zone.
    const QByteArray zone = ts::Calendar::resolvedZone({}).id();
    thread_local std::map<std::pair<QString, QByteArray>, std::unique_ptr<icu::SimpleDateFormat>> kept;
    // This is a reference to the slot in the map. If making the formatter fails, the slot stays
    // null and the next call tries again.
    std::unique_ptr<icu::SimpleDateFormat>& formatter = kept[{format, zone}];
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(unicode(format), icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) return std::nullopt;
        // Without this ICU would roll impossible dates over, taking month 13 as January of the
        // next year, and the wrong format could win in date().
        made->setLenient(false);
        // The formatter takes ownership of the zone object, so it is not deleted here.
        made->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
        formatter = std::move(made);
    }
    icu::ParsePosition position(0);
    const UDate parsed = formatter->parse(unicode(text), position);
    // The parser may stop early and still report success, so the position must also have reached
    // the end of the text.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.size()) return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(parsed), Qt::UTC);
    if (!date.isValid()) return std::nullopt;
    // ICU reads "3/4/25" with "yyyy" as the year 25. Refusing years below 1000 leaves such a date
    // to the "yy" formats. The year is taken in the same zone the text was parsed in, since near
    // midnight the UTC date can fall in another year.
    if (format.contains(QStringLiteral("yyyy")) && date.toTimeZone(ts::Calendar::resolvedZone({})).date().year() < 1000)
        return std::nullopt;
    return date;
}

// Each word's first letter in upper case, the rest in lower case.
QString capitalized(const QString& text) { return ts::capitalizedWords(text); }

// Whether the shared calendar's locale writes a numeric date month first ("M/d/yy" in en_US,
// "dd/MM/y" in en_GB), by its own short date pattern.
bool writesMonthFirst() {
    // Answers are kept by locale, so a changed locale is looked up afresh and does not reuse the
    // earlier order.
    const QString locale = ts::Calendar::defaultLocale();
    thread_local QHash<QString, bool> known;
    if (const auto it = known.constFind(locale); it != known.constEnd()) return *it;
    const QString pattern = ts::Formatters::editorFormat(QStringLiteral("yMd"), locale);
    const qsizetype month = pattern.indexOf(QLatin1Char('M')), day = pattern.indexOf(QLatin1Char('d'));
    // The positions of the letters decide. If the pattern lacks either one, a locale with US
    // measurements is taken as month first.
    const bool first =
        month >= 0 && day >= 0 ? month < day : QLocale(locale).measurementSystem() == QLocale::ImperialUSSystem;
    known.insert(locale, first);
    return first;
}

// ---- the steps ------------------------------------------------------------------------------

struct Lines {
    QStringList lines;  // as printed, with recognition errors mended
    QStringList upper;
    QString whole;  // the upper lines joined with " \n "
};

// Blank lines are dropped from both lists together, so one index names the same line in "lines"
// and "upper". The readers depend on that when they match in upper case and keep the printed line
// as the source.
Lines prepare(const QString& text) {
    Lines out;
    for (const QString& raw : splitLines(text)) {
        const QString line = fixRecognitionErrors(raw);
        if (line.isEmpty()) continue;
        out.lines.append(line);
        out.upper.append(line.toUpper());
    }
    // The line break between the spaces counts as \s, so a pattern over the whole label can match
    // "QTY:" at the end of one line and its number at the start of the next.
    out.whole = out.upper.join(QStringLiteral(" \n "));
    return out;
}

// Scores the lines and takes the best one as the medicine's. A strength gives 2, a form word 1 and
// a known name 3, so "AMOXICILLIN 500MG CAPSULES" scores 6. With no line at 2 or more, name,
// strength and form stay as they were.
void readMedicineLine(Draft& d, const Lines& lines) {
    qsizetype best = -1;
    int bestScore = 0;
    for (qsizetype i = 0; i < lines.upper.size(); ++i) {
        const QString& upper = lines.upper[i];
        // "TAKE 1 TABLET (500 MG)" would score for its strength and form, so direction lines that
        // start this way are passed over, as are lines of label data.
        if (isLabelNoise(upper) || upper.startsWith(QStringLiteral("TAKE"))) continue;
        int score = found(strengthPattern, upper) ? 2 : 0;
        if (std::any_of(formWords.begin(), formWords.end(),
                        [&](const QString& w) { return found(wordPattern(w), upper); }))
            score += 1;
        const QString lower = upper.toLower();
        QString word;
        bool named = false;
        // The index runs one step past the end, so a name that closes the line is still looked up.
        // Any character that is not a letter ends a word, which lets "METFORMIN-500" yield
        // "metformin".
        for (qsizetype at = 0; at <= lower.size() && !named; ++at) {
            if (at < lower.size() && lower[at].isLetter()) {
                word += lower[at];
                continue;
            }
            named = medicineNames().contains(word);
            word.clear();
        }
        if (named) score += 3;
        // A form word alone is too little. The strict comparison keeps the earlier of two lines
        // with equal scores.
        if (score >= 2 && score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best < 0) return;
    const QString& line = lines.lines[best];
    const QString& upper = lines.upper[best];
    const QRegularExpressionMatch strength = compile(strengthPattern, false).match(upper);
    const QString strengthText = strength.hasMatch() ? strength.captured(0) : QString();
    // The name is what stands before the strength, or the whole line when there is no strength.
    // Form words are then removed: "METFORMIN TABLETS 500 MG" leaves "METFORMIN", which becomes
    // "Metformin".
    QString name = strength.hasMatch() ? upper.left(strength.capturedStart(0)) : upper;
    for (const QString& w : formWords) name.remove(compile(wordPattern(w), false));
    name = trimmedOfSpaceAndPunctuation(name);
    // A remainder of fewer than three characters is not taken as a name. The field then has no
    // source, so notes() asks for the name and looksLikeLabel() answers no.
    if (ts::graphemeCount(name) >= 3) d.name = {tidyName(name), line};
    if (!strengthText.isEmpty()) d.strength = {strengthText.toLower(), line};
    d.form.clear();
    // The search covers the whole line, so a form printed after the strength is found too, and it
    // is stored in the wording of normalizedForm().
    for (const QString& w : formWords) {
        if (found(wordPattern(w), upper)) {
            d.form = normalizedForm(w);
            break;
        }
    }
}

// Collects the first line that opens with a direction verb and the lines that continue it, four at
// most. Without such a line the directions stay empty and parse() searches the whole label for the
// dose.
void readDirections(Draft& d, const Lines& lines) {
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.upper.size() && first < 0; ++i)
        for (const QString& verb : directionVerbs)
            if (lines.upper[i].startsWith(verb + QLatin1Char(' '))) {
                // Setting this also ends the outer loop, whose condition tests it; the break
                // leaves only the loop over the verbs.
                first = i;
                break;
            }
    if (first < 0) return;
    QStringList taken{lines.upper[first]};
    for (qsizetype i = first + 1; i < lines.upper.size() && taken.size() < 4; ++i) {
        const QString& upper = lines.upper[i];
        // The quantity and the patient's line end the directions too.
        if (isLabelNoise(upper) || upper.size() < 3 || found(quantityLine, upper) || found(titledName, upper)) break;
        taken.append(upper);
    }
    // Joined with plain spaces, so a phrase broken over two printed lines, such as "TWICE" and
    // "DAILY", matches as one.
    d.directions = taken.join(QLatin1Char(' '));
}

// Tries a range of amounts first, then a single amount. The range has to come first: in "1 TO 2
// TABLETS" the single pattern would find "2 TABLETS" and set the higher amount.
void readAmount(Draft& d, const QString& doseText) {
    const QString range = QStringLiteral(
                              "\\b(\\d+(?:\\.\\d+)?|ONE|TWO|THREE|FOUR)\\s*(?:-|–|TO|OR)\\s*"
                              "(\\d+(?:\\.\\d+)?|TWO|THREE|FOUR|FIVE|SIX)\\s+") +
                          amountUnits;
    if (const auto g = captures(range, doseText)) {
        const std::optional<double> low = number((*g)[1]), high = number((*g)[2]);
        // Only a rising pair counts as a range. Anything else leaves doseRange unset, and the
        // single pattern below gets its turn.
        if (low && high && *high > *low) {
            // The lower amount is set and the range is kept as words: "1-2 TABLETS" gives 1 and
            // "1–2 tablets", which notes() shows to the user.
            d.unitsPerDose = {*low, (*g)[0]};
            const QString form = normalizedForm((*g)[3]);
            d.doseRange = numberText(*low) + QStringLiteral("–") + numberText(*high) + QLatin1Char(' ') + form +
                          (form == QStringLiteral("mL") ? QString() : QStringLiteral("s"));
            // A form already read from the medicine's line is kept; the unit in the directions
            // fills in when there was none.
            if (d.form.isEmpty()) d.form = form;
        }
    }
    if (d.doseRange) return;
    const QString single = QStringLiteral(
                               "\\b(?:TAKE|USE|INHALE|CHEW|PLACE|INSTILL|APPLY|GIVE)?\\s*"
                               "(\\d+(?:\\.\\d+)?|1/2|ONE-HALF|ONE HALF|A HALF|HALF|ONE|TWO|THREE|FOUR|FIVE|SIX)\\s+") +
                           amountUnits;
    // The verb is optional, so "2 PUFFS" matches without one. "HALF TABLET" gives 0.5 through the
    // number words. With no match the amount keeps its default of 1 and no source, which notes()
    // reports as assumed.
    if (const auto g = captures(single, doseText)) {
        if (const std::optional<double> amount = number((*g)[1])) {
            d.unitsPerDose = {*amount, d.directions.isEmpty() ? (*g)[0] : d.directions};
            if (d.form.isEmpty()) d.form = normalizedForm((*g)[2]);
        }
    }
}

// An interval in hours is looked for before a daily count and ends the search, as it sets both
// everyHours and timesPerDay. The steps after this test whether a count was found, so this must
// run before them.
void readFrequency(Draft& d, const QString& doseText) {
    // "EVERY 8 HOURS", "every four to six hours", "Q8H".
    const QString hoursNumber = QStringLiteral("(\\d{1,2}|ONE|TWO|THREE|FOUR|FIVE|SIX|EIGHT|TWELVE|TWENTY-FOUR)");
    // Group 1 holds the number after "EVERY" and group 2 the one in "Q8H"; the group that took no
    // part is empty. In "EVERY 4 TO 6 HOURS" the second number is matched but not captured, so 4
    // is used.
    if (const auto g =
            captures(QStringLiteral("\\bEVERY\\s+") + hoursNumber +
                         QStringLiteral("\\s*(?:(?:TO|-|OR)\\s*(?:\\d{1,2}|[A-Z]+)\\s*)?(?:HOURS?|HRS?|H)\\b|"
                                        "\\bQ(\\d{1,2})H\\b"),
                     doseText)) {
        const QString count = (*g)[1].isEmpty() ? (*g)[2] : (*g)[1];
        std::optional<int> hours = integer(count);
        if (!hours) hours = hoursWord(count);
        // The limits keep the division below from a zero divisor and its result at 1 or more.
        // "EVERY 48 HOURS" is not taken and the search goes on to the daily counts.
        if (hours && *hours >= 1 && *hours <= 24) {
            d.everyHours = *hours;
            // Whole doses in a day: 8 hours give 3 and 24 hours give 1.
            d.timesPerDay = {24 / *hours, (*g)[0]};
            return;
        }
    }
    // "3 TIMES DAILY", "THREE TIMES A DAY", "4X DAILY", "2 TIMES EACH DAY".
    const QString perDay = QStringLiteral("\\s*(?:X|TIMES?)\\s*(?:A|PER|EACH|EVERY)?\\s*(?:DAY|DAILY)\\b");
    const QString each = QStringLiteral("\\s*(?:A|PER|EACH|EVERY)?\\s*");
    // The order from high to low is needed because the pattern for 1 accepts a bare "DAILY". Tried
    // first, it would turn "3 TIMES DAILY" or "TWICE DAILY" into once a day.
    const std::pair<int, QString> counts[] = {
        {6, QStringLiteral("\\b(?:SIX|6)") + perDay},
        {5, QStringLiteral("\\b(?:FIVE|5)") + perDay},
        {4, QStringLiteral("\\b(?:FOUR|4)") + perDay + QStringLiteral("|\\bQID\\b|\\bQ\\.I\\.D\\b")},
        {3, QStringLiteral("\\b(?:THREE|3)") + perDay + QStringLiteral("|\\bTID\\b|\\bT\\.I\\.D\\b")},
        {2, QStringLiteral("\\bTWICE") + each + QStringLiteral("(?:DAY|DAILY)\\b|\\bTWICE DAILY\\b|\\b(?:TWO|2)") +
                perDay + QStringLiteral("|\\bBID\\b|\\bB\\.I\\.D\\b|\\bMORNING AND (?:EVENING|NIGHT)\\b")},
        {1, QStringLiteral("\\bONCE") + each + QStringLiteral("(?:DAY|DAILY)\\b|\\bONCE DAILY\\b|\\b(?:ONE|1)") +
                perDay + QStringLiteral("|\\bEVERY DAY\\b|\\bDAILY\\b|\\bEACH DAY\\b|\\bQD\\b|\\bA DAY\\b")},
    };
    for (const auto& [count, pattern] : counts) {
        if (!found(pattern, doseText)) continue;
        if (const auto g = captures(pattern, doseText)) d.timesPerDay = {count, (*g)[0]};
        // The first count that matches is final, even if a lower one would match as well.
        return;
    }
}

// Names one part of the day and, where readFrequency found no count, sets the count to 1. Morning
// and evening need a count of 1 or none; bedtime is noted for other counts too.
void readTimeOfDay(Draft& d, const QString& doseText) {
    const bool noCount = !d.timesPerDay.value;
    const bool once = noCount || *d.timesPerDay.value == 1;
    if (found(QStringLiteral("\\b(AT BEDTIME|AT NIGHT|NIGHTLY|EVERY NIGHT|QHS|BEFORE BED)\\b"), doseText)) {
        d.timeOfDay = TimeOfDay::bedtime;
        // readSlots compares this source text, and the two below, word for word to tell that the
        // count came from here. A change to any of them must be made there as well.
        if (noCount) d.timesPerDay = {1, QStringLiteral("at bedtime")};
    } else if (once && found(QStringLiteral("\\b(IN THE EVENING|EVERY EVENING)\\b"), doseText)) {
        d.timeOfDay = TimeOfDay::evening;
        if (noCount) d.timesPerDay = {1, QStringLiteral("in the evening")};
    } else if (once &&
               found(QStringLiteral("\\b(IN THE MORNING|EVERY MORNING|EACH MORNING|WITH BREAKFAST)\\b"), doseText)) {
        d.timeOfDay = TimeOfDay::morning;
        if (noCount) d.timesPerDay = {1, QStringLiteral("in the morning")};
    }
}

// Finds on which days the medicine is taken. Each step may replace the result of the one before:
// "ONCE WEEKLY ON MONDAY" first sets weekly, then the named day sets the weekdays and clears
// weekly again.
void readDays(Draft& d, const QString& doseText) {
    if (found(QStringLiteral("\\b(ONCE\\s*(?:A|PER|EVERY)\\s*WEEK|WEEKLY|EVERY WEEK|ONCE WEEKLY)\\b"), doseText)) {
        d.weekly = true;
        // The count is for a day on which a dose is due; dosesPerDay() divides it by 7 for the
        // average.
        d.timesPerDay = {1, QStringLiteral("weekly")};
    }
    bool named = false;
    if (!d.directions.isEmpty()) {
        // The place in the array plus 1 is the stored weekday, so Sunday must stay first. Sunday
        // is matched only in full, so the "SUN" of a sunlight warning does not name a day.
        const QString days[] = {
            QStringLiteral("SUNDAYS?"),
            QStringLiteral("MON(?:DAY)?S?"),
            QStringLiteral("TUE(?:S|SDAY)?S?"),
            QStringLiteral("WED(?:NESDAY)?S?"),
            QStringLiteral("THU(?:R|RS|RSDAY)?S?"),
            QStringLiteral("FRI(?:DAY)?S?"),
            QStringLiteral("SAT(?:URDAY)?S?"),
        };
        QList<int> foundDays;
        for (int i = 0; i < 7; ++i)
            if (found(wordPattern(days[i]), d.directions)) foundDays.append(i + 1);
        // One day name alone is weak evidence, so it also needs a word such as "ON" or "EVERY".
        // Two or more names are enough by themselves. Names are sought in the directions only,
        // where a printed date is less likely to bring one in.
        if (!foundDays.isEmpty() &&
            (foundDays.size() > 1 || found(QStringLiteral("\\b(ON|EVERY|EACH|WEEKLY|WEEK)\\b"), d.directions))) {
            d.weekdays = foundDays;
            d.weekly = false;
            // A count that was read earlier stays: "TWICE DAILY ON MONDAY" keeps 2.
            if (!d.timesPerDay.value) d.timesPerDay = {1, QStringLiteral("on named days")};
            named = true;
        }
    }
    // A bare number of days a week gets an even spread: twice becomes Monday and Thursday (2, 5),
    // three times Monday, Wednesday and Friday (2, 4, 6). Named days take precedence.
    if (!named) {
        if (const auto g = captures(
                QStringLiteral("\\b(TWICE|TWO|2|THREE|3)\\s*(?:TIMES|X)?\\s*(?:A|PER|EACH)\\s*WEEK\\b"), doseText)) {
            const QString n = (*g)[1];
            const bool twice = n == QStringLiteral("TWICE") || n == QStringLiteral("TWO") || n == QStringLiteral("2");
            d.weekdays = twice ? QList<int>{2, 5} : QList<int>{2, 4, 6};
            d.weekly = false;
            d.timesPerDay = {1, (*g)[0]};
        }
    }
    // No weekdays are stored here, since every other day does not repeat within a week.
    // dosesPerDay() halves the average and notes() asks the user to pick the days.
    if (found(QStringLiteral("\\b(EVERY OTHER DAY|ALTERNATE DAYS|EVERY 2 DAYS|EVERY SECOND DAY|QOD)\\b"), doseText)) {
        d.alternateDays = true;
        d.timesPerDay = {1, QStringLiteral("every other day")};
    }
}

// Gathers the parts of the day that the dose text names and keeps them when there are two or more
// and they agree with the count. It runs after readTimeOfDay and readDays because it judges the
// count they leave.
void readSlots(Draft& d, const QString& doseText) {
    const std::pair<TimeOfDay, QString> patterns[] = {
        {TimeOfDay::morning, QStringLiteral("\\b(MORNING|BREAKFAST|AM\\b|ON WAKING|WHEN YOU WAKE)")},
        {TimeOfDay::noon, QStringLiteral("\\b(NOON|MIDDAY|LUNCH)")},
        {TimeOfDay::evening, QStringLiteral("\\b(EVENING|DINNER|SUPPER|PM\\b)")},
        {TimeOfDay::bedtime, QStringLiteral("\\b(BEDTIME|AT NIGHT|NIGHTLY|BEFORE BED|QHS)")},
    };
    // Filled in the order of the table, so the slots run from morning to bedtime however the label
    // orders them.
    QList<TimeOfDay> slots;
    QStringList names;
    for (const auto& [slot, pattern] : patterns)
        if (found(pattern, doseText)) {
            slots.append(slot);
            names.append(ts::rawValue(slot));
        }
    const int count = static_cast<int>(slots.size());
    const QString joined = names.join(QStringLiteral(" and "));
    bool set = false;
    // An interval in hours already fixes the times, so slots are left out beside one.
    if (count >= 2 && !d.everyHours) {
        const std::optional<QString>& source = d.timesPerDay.source;
        // readTimeOfDay settles on one part of the day. For "1 TABLET IN THE MORNING AND 1 AT
        // BEDTIME" it leaves a count of 1 from "at bedtime"; here both slots are seen, the count
        // becomes 2 and the single time is cleared.
        const bool singleTime =
            source && (*source == QStringLiteral("in the morning") || *source == QStringLiteral("in the evening") ||
                       *source == QStringLiteral("at bedtime"));
        if (singleTime) {
            d.slots = slots;
            d.timeOfDay.reset();
            d.timesPerDay = {count, joined};
            set = true;
        } else if (!d.timesPerDay.value || *d.timesPerDay.value == count) {
            // The count matches the slots, as in "TWICE DAILY, MORNING AND EVENING", or there was
            // none. If they differ, the printed count stands and the slots stay empty. An existing
            // source is kept because it quotes the label.
            d.slots = slots;
            d.timesPerDay = {count, source ? source : std::optional<QString>(joined)};
            set = true;
        }
    }
    // Three doses a day tied to meals are placed at the three meals. The count and its source do
    // not change.
    if (!set && d.timesPerDay.value == 3 &&
        found(QStringLiteral("\\b(WITH|BEFORE|AFTER) (MEALS|EACH MEAL|FOOD)\\b"), doseText))
        d.slots = {TimeOfDay::morning, TimeOfDay::noon, TimeOfDay::evening};
}

// Reads the length of the course from the dose text and the instruction to finish it from the
// whole label, as that is often printed apart from the directions.
void readCourse(Draft& d, const QString& doseText, const QString& whole) {
    if (const auto g = captures(QStringLiteral("\\b(?:FOR|X)\\s*(\\d{1,3}|ONE|TWO|THREE|FOUR|FIVE|SIX)\\s*"
                                               "(DAYS?|D|WEEKS?|WKS?|MONTHS?)\\b"),
                                doseText)) {
        std::optional<int> count = integer((*g)[1]);
        // Digits failed, so the count is a word. The pattern admits only ONE to SIX here, so the
        // cast loses nothing.
        if (!count)
            if (const std::optional<double> word = numberWord((*g)[1])) count = static_cast<int>(*word);
        if (count) {
            const QString unit = (*g)[2].toUpper();
            // Months count as 30 days: "FOR 2 WEEKS" gives 14 and "FOR 1 MONTH" gives 30.
            const int days = unit.startsWith(u'W') ? *count * 7 : unit.startsWith(u'M') ? *count * 30 : *count;
            d.durationDays = {days, (*g)[0]};
        }
    }
    d.untilFinished = found(QStringLiteral("\\bUNTIL (?:ALL )?(?:TAKEN|FINISHED|GONE|COMPLETED)\\b|"
                                           "\\bFINISH (?:ALL|THE (?:WHOLE |FULL |ENTIRE )?COURSE)\\b|"
                                           "\\bCOMPLETE THE (?:WHOLE |FULL )?COURSE\\b"),
                            whole);
}

// Reads the days of supply, the quantity and the refills, each on its own. A value that was not
// found stays absent, which differs from a printed 0.
void readSupply(Draft& d, const Lines& lines) {
    const QString& whole = lines.whole;
    if (const auto g =
            captures(QStringLiteral("\\b(\\d{1,3})\\s*-?\\s*DAYS?'?\\s*SUPPLY\\b|"
                                    "\\bDAYS?'?\\s*SUPPLY\\s*[:.]?\\s*(\\d{1,3})\\b|\\bDS\\s*[:.]\\s*(\\d{1,3})\\b"),
                     whole)) {
        // Each of the three spellings has its own group and only one can match, so the group that
        // is not empty holds the number.
        const QString digits = !(*g)[1].isEmpty() ? (*g)[1] : !(*g)[2].isEmpty() ? (*g)[2] : (*g)[3];
        const std::optional<int> days = integer(digits);
        // A supply of 0 days is passed over, which leaves completeSupply() free to work the value
        // out.
        if (days && *days >= 1) d.daysSupply = {*days, (*g)[0]};
    }
    // A labelled quantity is preferred, then the "#30 TABS" style, then a line that holds nothing
    // but an amount.
    auto g = captures(QStringLiteral("\\b(?:QTY|QUANTITY|DISP(?:ENSED)?|QTY DISP)\\s*[:#.]?\\s*(\\d{1,4})\\b"), whole);
    if (!g) g = captures(QStringLiteral("#\\s?(\\d{1,4})\\s*(?:TABS?|CAPS?|TABLETS|CAPSULES)\\b"), whole);
    if (g) {
        if (const std::optional<int> quantity = integer((*g)[1])) d.quantity = {*quantity, (*g)[0]};
    } else {
        // The pattern is anchored with ^ and $, which match only at the ends of the text given, so
        // it is run on single lines and not on the joined label. The first such line ends the
        // search.
        for (const QString& upper : lines.upper)
            if (const auto q = captures(quantityLine, upper)) {
                if (const std::optional<int> quantity = integer((*q)[1])) d.quantity = {*quantity, (*q)[0]};
                break;
            }
    }

    // "REFILLS O": a zero recognised as the letter.
    if (found(QStringLiteral("\\b(NO REFILLS|REFILLS?\\s*[:.]?\\s*(?:NONE|NO|0|O)\\b|0 REFILLS)"), whole)) {
        // Tested before the numbers, so a stated zero is stored as found. The word boundary at the
        // front keeps "10 REFILLS" from matching as "0 REFILLS".
        d.refills = {0, QStringLiteral("No refills")};
    } else {
        // The number after the word is tried first ("REFILLS: 3"), then the number before it ("3
        // REFILLS").
        auto r = captures(QStringLiteral("\\bREFILLS?\\s*(?:LEFT|REMAINING)?\\s*[:.]?\\s*(\\d{1,2})\\b"), whole);
        if (!r) r = captures(QStringLiteral("\\b(\\d{1,2})\\s+REFILLS?\\b"), whole);
        if (r)
            if (const std::optional<int> refills = integer((*r)[1])) d.refills = {*refills, (*r)[0]};
    }
}

// The name from a prescriber or patient line: words that name something else after it, a
// title before it and degrees after it are left out.
QString personName(QString words) {
    // Cuts from the first label word onwards, so "JANE DOE DOB" keeps just the name. It needs a
    // space before the word, so the text never becomes empty through this step.
    words.remove(compile(QStringLiteral("\\s+(QTY|RX|REFILLS?|DATE|DOB|FILLED|DISCARD|NDC|PH|TEL|PHONE)\\b.*"), true));
    words.remove(compile(QStringLiteral("^(?:DR|DOCTOR)\\.?\\s+"), true));
    QStringList parts = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QSet<QString> degrees{QStringLiteral("MD"),   QStringLiteral("M.D."), QStringLiteral("DO"),
                                       QStringLiteral("D.O."), QStringLiteral("NP"),   QStringLiteral("PA"),
                                       QStringLiteral("PA-C"), QStringLiteral("FNP"),  QStringLiteral("APRN"),
                                       QStringLiteral("DDS"),  QStringLiteral("DMD"),  QStringLiteral("MBBS")};
    while (parts.size() > 1 && degrees.contains(parts.last().toUpper())) parts.removeLast();
    QString name = parts.join(QLatin1Char(' '));
    // Initials lose their full stops: "J. DOE" becomes "J Doe".
    name.remove(QLatin1Char('.'));
    return tidyName(name);
}

// The pharmacy's name on its line: up to a comma, a store number, a telephone number or its
// label, and no further than the word "pharmacy" or "chemist" (an address may follow).
QString pharmacyName(const QString& line) {
    // Patterns are matched on the upper-case copy, and the places found there are applied to the
    // printed line.
    const QString upper = line.toUpper();
    qsizetype end = line.size();
    // The earliest cut wins, whatever the order of the tests below, and an index of -1 for "not
    // found" changes nothing.
    const auto cutAt = [&](qsizetype at) {
        if (at >= 0) end = std::min(end, at);
    };
    cutAt(line.indexOf(QLatin1Char(',')));
    cutAt(line.indexOf(QLatin1Char('#')));
    for (const QString& pattern :
         {phonePattern, QStringLiteral("\\b(?:TEL|TELEPHONE|PHONE|PH)\\b"), QStringLiteral("\\s\\d[\\d-]*(?:\\s|$)")})
        if (const QRegularExpressionMatch m = compile(pattern, false).match(upper); m.hasMatch())
            cutAt(m.capturedStart(0));
    if (const QRegularExpressionMatch m = compile(QStringLiteral("PHARMACY|CHEMISTS?\\b"), false).match(upper);
        m.hasMatch())
        cutAt(m.capturedEnd(0));
    return tidyName(trimmedOfSpaceAndPunctuation(line.left(end)));
}

// Reads the prescription number, prescriber, pharmacy, telephone and patient. It must run after
// readDates, since the date on a titled patient line is used only when no labelled fill date was
// found.
void readPeople(Draft& d, const Lines& lines) {
    if (const auto g =
            captures(QStringLiteral("\\bRX\\s*(?:#|NO\\.?|NUMBER)?\\s*[:.]?\\s*([0-9][0-9-]{4,14})\\b"), lines.whole))
        d.rxNumber = (*g)[1];
    // Searched line by line, so the words of the name cannot run on into the next line. The
    // pattern leaves the title outside its group, so "Dr " is put in front again. The first
    // matching line is used.
    for (const QString& upper : lines.upper) {
        const auto g =
            captures(QStringLiteral("\\b(?:DR\\.?|DOCTOR|PRESCRIBER|PRESCRIBED BY)\\s*[:.]?\\s+") + nameWords, upper);
        if (!g) continue;
        d.prescriber = QStringLiteral("Dr ") + personName((*g)[1]);
        break;
    }
    for (qsizetype i = 0; i < lines.upper.size(); ++i) {
        if (!found(QStringLiteral("PHARMACY|CHEMIST|\\bCVS\\b|WALGREENS|BOOTS|RITE AID|LLOYDS|SUPERDRUG|KROGER|COSTCO|"
                                  "WALMART"),
                   lines.upper[i]))
            continue;
        // The line as printed is passed on, at the same index as the upper-case one that matched.
        d.pharmacy = pharmacyName(lines.lines[i]);
        break;
    }
    // A number after its label first ("PH: ...", "Tel: ..."), else the first one on the label.
    auto phone = captures(
        QStringLiteral("\\b(?:TEL|TELEPHONE|PHONE|PH)\\b\\.?\\s*[:.]?\\s*(") + phonePattern + QStringLiteral(")"),
        lines.whole);
    // phonePattern has no capturing groups of its own, so the parentheses added here make the
    // whole number group 1.
    if (!phone) phone = captures(QStringLiteral("(") + phonePattern + QStringLiteral(")"), lines.whole);
    if (phone) d.pharmacyPhone = (*phone)[1].trimmed();
    // The name's words stay on its line: across the " \n " joins they would take in the next line's first words.
    if (const auto g = captures(QStringLiteral("\\b(?:FOR|PATIENT|NAME)\\s*[:.]\\s*") + nameWords, lines.whole)) {
        // A patient named after a label such as "PATIENT:" settles it, and the lines with a title
        // are not searched.
        d.patient = personName((*g)[1]);
        return;
    }
    // UK labels print the patient with a title and the day the label was made on one line.
    for (const QString& upper : lines.upper) {
        // A line with a strength belongs to a medicine, even if its first letters read as a title.
        if (found(strengthPattern, upper)) continue;
        const auto g = captures(titledName, upper);
        if (!g) continue;
        d.patient = personName((*g)[1]);
        // The prefix is only a lookbehind, so a date anywhere on the line counts, provided it does
        // not begin inside a longer number or date.
        if (!d.filled) d.filled = date(QStringLiteral("(?<![\\d/.-])"), upper);
        break;
    }
}

// Each date is tied to the wording in front of it, and a wording without a readable date after it
// leaves the field absent. A plain "DATE" is taken as the fill date.
void readDates(Draft& d, const QString& whole) {
    d.filled = date(QStringLiteral("\\b(?:DATE FILLED|FILLED|FILL DATE|DATE)\\s*[:.]?\\s*"), whole);
    d.refillDate = date(QStringLiteral("\\b(?:REFILL (?:BY|BEFORE|DUE|ON OR AFTER|AFTER|ON)|MAY REFILL (?:ON|AFTER)|"
                                       "NEXT (?:REFILL|FILL)(?: DATE| DUE)?|REORDER BY)\\s*[:.]?\\s*"),
                        whole);
    d.refillsExpire = date(QStringLiteral("\\b(?:REFILLS? (?:EXPIRE|EXPIRES|VALID UNTIL|UNTIL)|NO REFILLS AFTER|"
                                          "RX EXPIRES|PRESCRIPTION EXPIRES)\\s*(?:ON)?\\s*[:.]?\\s*"),
                           whole);
    d.discardAfter =
        date(QStringLiteral(
                 "\\b(?:DISCARD AFTER|DISCARD BY|USE BEFORE|USE BY|EXP(?:IRES|IRY)?\\.?|BEST BEFORE)\\s*[:.]?\\s*"),
             whole);
}

// Turns phrases found anywhere on the label into fixed warnings. Their order is that of the table,
// and a phrase printed twice still gives one warning. The food flags must be set before this runs.
void readWarnings(Draft& d, const QString& whole) {
    const std::pair<const char*, const char*> warnings[] = {
        {"DROWS", "May cause drowsiness"},
        {"ALCOHOL", "Avoid alcohol"},
        {"DO NOT CRUSH|DO NOT CHEW|SWALLOW WHOLE", "Swallow whole — don't crush or chew"},
        {"PLENTY OF WATER|FULL GLASS OF WATER", "Take with plenty of water"},
        {"SUNLIGHT|SUN EXPOSURE", "Avoid prolonged sunlight"},
        {"GRAPEFRUIT", "Avoid grapefruit"},
        {"FINISH ALL|FINISH THE (?:WHOLE |FULL |ENTIRE )?COURSE|COMPLETE THE (?:WHOLE |FULL )?COURSE|"
         "UNTIL (?:ALL )?(?:TAKEN|FINISHED|GONE)",
         "Finish the whole course"},
        {"DAIRY|MILK OR ANTACIDS|ANTACIDS", "Keep apart from dairy/antacids"},
        {"DO NOT DRIVE|OPERATE MACHINERY", "Don't drive or operate machinery if affected"},
        {"REFRIGERATE|KEEP IN FRIDGE|STORE IN (?:A|THE) FRIDGE", "Keep in the fridge"},
        {"SHAKE WELL", "Shake well before use"},
    };
    // Both parts are read as UTF-8, which the dash in one of the warnings needs.
    for (const auto& [pattern, warning] : warnings)
        if (found(QString::fromUtf8(pattern), whole)) d.warnings.append(QString::fromUtf8(warning));
    if (d.emptyStomach) d.warnings.prepend(QStringLiteral("Take on an empty stomach"));
    // Prepended last, so the food warning stands first when the label gives both.
    if (d.withFood) d.warnings.prepend(QStringLiteral("Take with food or a meal"));
}

// Works out what the label did not state, so it runs once all the readers have finished: 30
// tablets, 1 per dose and 2 doses a day last 15 days. A printed days' supply is never replaced.
void completeSupply(Draft& d) {
    const double perDay = d.dosesPerDay();
    if (!d.daysSupply.value && d.quantity.value && perDay > 0) {
        // As-needed medicines average 0 and are kept out by the test above, so there is no
        // division by zero; the 0.25 floor guards against a zero amount. Part days are dropped.
        // The result gets no source, which marks it as computed.
        const double days = std::floor(*d.quantity.value / (perDay * std::max(0.25, d.unitsPerDose.value)));
        if (std::isfinite(days) && days >= 1 && days <= std::numeric_limits<int>::max())
            d.daysSupply.value = static_cast<int>(days);
    }
    // "Until finished" gives no length, so the supply stands in for it: 20 tablets at 2 a day make
    // a course of 10 days. A printed length takes precedence.
    if (d.untilFinished && d.daysSupply.value && !d.durationDays.value)
        d.durationDays = {*d.daysSupply.value, QStringLiteral("until finished")};
}

}  // namespace

// ---- the reader -------------------------------------------------------------------------------

QString capitalizedWords(const QString& text) { return capitalized(text); }

QString fixRecognitionErrors(const QString& line) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Controls and format characters (a right-to-left override, zero-width spaces) never
    // reach a name the reader gives.
    QString out = ts::cleanOutsideText(line, line.size());
    out.replace(spaces, QStringLiteral(" "));
    // The run must begin with a digit and be followed by a unit, so "5OO MG" becomes "500 MG"
    // while a word that contains an O is left alone. The unit is only looked at and is not part of
    // the match.
    const QRegularExpression zeros = compile(QStringLiteral("\\b\\d[\\dOo]*(?=\\s?(?:MG|MCG|ML|G|IU)\\b)"), true);
    QList<QRegularExpressionMatch> matches;
    for (auto it = zeros.globalMatch(out); it.hasNext();) matches.append(it.next());
    // Working back from the last match keeps the offsets of the earlier ones true while the text
    // is edited.
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        QString digits = m->captured(0);
        digits.replace(QLatin1Char('O'), QLatin1Char('0')).replace(QLatin1Char('o'), QLatin1Char('0'));
        out.replace(m->capturedStart(0), m->capturedLength(0), digits);
    }
    out.replace(compile(QStringLiteral("\\b[lI](?=\\s+(?:TABLET|TAB|CAPSULE|CAP|tablet|capsule)S?\\b)"), false),
                QStringLiteral("1"));
    return out;
}

// Tells lines of label data from lines about the medicine or its use; the medicine search passes
// them over and the directions end at them. The line must be in upper case. Any line with a
// telephone number or "PHARMACY" counts as well.
bool isLabelNoise(const QString& upperLine) {
    for (const QString& keyword : labelKeywords) {
        if (upperLine.startsWith(keyword)) return true;
        // The keyword is escaped because it is plain text here, unlike the small patterns given to
        // wordPattern().
        if (found(QStringLiteral("\\b") + QRegularExpression::escape(keyword) + QStringLiteral("\\b\\s*[:#.]"),
                  upperLine))
            return true;
    }
    return found(QStringLiteral("PHARMACY|") + phonePattern, upperLine);
}

// Index 0 is the whole match, which the readers keep as the source, and the groups follow. Case is
// ignored.
std::optional<QStringList> captures(const QString& pattern, const QString& text) {
    const QRegularExpression re = compile(pattern, true);
    if (!re.isValid()) return std::nullopt;
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QStringList groups;
    // A group that took no part gives an empty string, so the list has an entry for each group of
    // the pattern and callers can index it without checking its size.
    for (int i = 0; i <= re.captureCount(); ++i) groups.append(match.captured(i));
    return groups;
}

// Finds the first text shaped like a date directly after the prefix and tries the formats on it.
// The prefix must contain no capturing group, since the date is read as group 1.
std::optional<QDateTime> date(const QString& prefix, const QString& text) {
    const auto g = captures(prefix + QStringLiteral("(\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{2,4}|\\d{4}-\\d{2}-\\d{2}|"
                                                    "[A-Z]{3,9}\\.? \\d{1,2},? \\d{4}|\\d{1,2} [A-Z]{3,9} \\d{4})"),
                            text);
    if (!g) return std::nullopt;
    // This local hides the found() function for the rest of the body.
    const QString found = (*g)[1];
    // Days and months of one or two digits ("3/4/2025", "12/4/2025"), in the locale's order first.
    static const QStringList monthFirst{QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy"),
                                        QStringLiteral("d/M/yyyy"), QStringLiteral("d.M.yyyy")};
    static const QStringList dayFirst{QStringLiteral("d/M/yyyy"), QStringLiteral("d/M/yy"), QStringLiteral("d.M.yyyy"),
                                      QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy")};
    // The first format that fits wins, so the order settles "3/4/2025": March 4 where the month
    // comes first, 3 April elsewhere. "25/12/2025" fails as month first, since there is no month
    // 25, and is then read by the day-first format.
    QStringList formats = writesMonthFirst() ? monthFirst : dayFirst;
    formats << QStringLiteral("yyyy-MM-dd") << QStringLiteral("MMM d, yyyy") << QStringLiteral("MMM d yyyy")
            << QStringLiteral("MMMM d, yyyy") << QStringLiteral("d MMM yyyy") << QStringLiteral("d MMMM yyyy")
            << QStringLiteral("M-d-yyyy");
    // Label text is mostly in capitals, so "JAN 5, 2025" is tried as "Jan 5, 2025" first and then
    // as it was matched.
    const QString capital = capitalized(found);
    for (const QString& format : formats) {
        if (auto parsed = parseDate(capital, format)) return parsed;
        if (auto parsed = parseDate(found, format)) return parsed;
    }
    return std::nullopt;
}

// Runs the readers in the order they depend on. Amount, frequency, time of day, days and slots
// refine one another, dates come before people, the food flags before the warnings, and the supply
// is completed last. Text without any content gives the default draft.
PrescriptionDraft parse(const QString& text) {
    Draft d;
    const Lines lines = prepare(text);
    if (lines.lines.isEmpty()) return d;
    readMedicineLine(d, lines);
    readDirections(d, lines);
    // This may refer to d.directions itself, so a later step that changed the directions would
    // also change what the following steps search.
    const QString& doseText = d.directions.isEmpty() ? lines.whole : d.directions;
    readAmount(d, doseText);
    readFrequency(d, doseText);
    readTimeOfDay(d, doseText);
    readDays(d, doseText);
    readSlots(d, doseText);
    d.asNeeded = found(
        QStringLiteral("\\b(AS NEEDED|IF NEEDED|WHEN NEEDED|PRN|AS REQUIRED|WHEN REQUIRED|IF REQUIRED)\\b"), doseText);
    d.withFood =
        found(QStringLiteral(
                  "\\b(WITH FOOD|WITH MEALS?|WITH A MEAL|AFTER (?:MEALS|FOOD|EATING)|WITH BREAKFAST|WITH MILK)\\b"),
              lines.whole);
    d.emptyStomach = found(QStringLiteral("\\b(EMPTY STOMACH|BEFORE (?:MEALS|FOOD|BREAKFAST|EATING)|1 HOUR BEFORE)\\b"),
                           lines.whole);
    readCourse(d, doseText, lines.whole);
    readSupply(d, lines);
    readDates(d, lines.whole);
    readPeople(d, lines);
    readWarnings(d, lines.whole);
    completeSupply(d);
    return d;
}

// Does a full parse and asks for a name plus one sign of use: directions, a frequency, an interval
// or "as needed". A strength with a prescription number or a quantity will do too, so a name and
// strength alone are not enough.
bool looksLikeLabel(const QString& text) {
    const Draft d = parse(text);
    if (!d.name.found()) return false;
    return !d.directions.isEmpty() || d.timesPerDay.found() || d.everyHours || d.asNeeded ||
           (d.strength.found() && (!d.rxNumber.isEmpty() || d.quantity.found()));
}

// Lowers the text and raises the first letter of each word, while the listed suffixes go fully to
// capitals: "METOPROLOL ER" becomes "Metoprolol ER". Repeated spaces collapse to one.
QString tidyName(const QString& text) {
    QStringList pieces;
    for (const QString& piece : text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pieces.append(capitalSuffixes.contains(piece) ? piece.toUpper() : piece.left(1).toUpper() + piece.mid(1));
    return pieces.join(QLatin1Char(' '));
}

// Brings the many spellings to one singular word, so "TABS" and "TABLET" both give "tablet". A
// word that no rule covers comes back in lower case.
QString normalizedForm(const QString& word) {
    const QString w = word.toUpper();
    const auto starts = [&](std::initializer_list<const char*> prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const char* p) { return w.startsWith(QLatin1String(p)); });
    };
    // The longer beginnings must be tested first: "TABLESPOON" also starts with "TAB", and
    // "CAPLET" with "CAP".
    if (starts({"TABLESPOON"})) return QStringLiteral("tablespoon");
    if (starts({"TAB"})) return QStringLiteral("tablet");
    if (starts({"CAPL"})) return QStringLiteral("caplet");
    if (starts({"CAP"})) return QStringLiteral("capsule");
    // An inhaler is dosed in puffs, so the container's name gives the unit of one dose.
    if (starts({"PUFF", "INHAL", "AEROSOL"})) return QStringLiteral("puff");
    if (starts({"DROP"})) return QStringLiteral("drop");
    if (starts({"SPRAY"})) return QStringLiteral("spray");
    if (starts({"PATCH"})) return QStringLiteral("patch");
    // Liquids are measured out, so their form is the unit "mL"; doseText() leaves that without a
    // plural.
    if (w == QStringLiteral("ML") || starts({"SOLUTION", "SUSP", "SYRUP", "LIQUID"})) return QStringLiteral("mL");
    if (starts({"TEASPOON"}) || w == QStringLiteral("TSP")) return QStringLiteral("teaspoon");
    if (starts({"UNIT"})) return QStringLiteral("unit");
    return word.toLower();
}

// Whole numbers are written without decimals and 0.5 as "½". The size limit keeps the value within
// qint64, where the cast would otherwise be undefined.
QString numberText(double value) {
    if (value == 0.5) return QStringLiteral("½");
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return QString::number(static_cast<qint64>(value));
    // Uses the fewest digits that read back as the same value, so 2.5 stays "2.5".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace PrescriptionParser

// ---- the draft's own judgements -------------------------------------------------------------------

double PrescriptionDraft::dosesPerDay() const {
    // Zero tells completeSupply() that no length can be worked out from the quantity.
    if (asNeeded) return 0;
    double perDay = 0;
    if (everyHours && *everyHours > 0)
        perDay = std::max(1, 24 / *everyHours);
    else if (timesPerDay.value)
        perDay = *timesPerDay.value;
    else
        perDay = std::max<qsizetype>(1, slots.size());
    // The count for a dosing day is spread over all days, and the first pattern that applies is
    // used: every other day halves it, weekly divides by 7, and one dose on three weekdays gives
    // 3/7, about 0.43 a day.
    if (alternateDays) return perDay / 2;
    if (weekly) return perDay / 7;
    if (!weekdays.isEmpty()) return perDay * static_cast<double>(weekdays.size()) / 7;
    return perDay;
}

QStringList PrescriptionDraft::notes() const {
    QStringList out;
    if (!name.found()) out.append(QStringLiteral("Medicine name wasn't found — type it from the label."));
    // An as-needed medicine has no schedule to check, so the questions about frequency and amount
    // are left out.
    if (!asNeeded) {
        if (!timesPerDay.value && !everyHours && !weekly)
            out.append(QStringLiteral("How often to take it wasn't found — check the directions."));
        // Tests the source and not the value, because the default of 1 looks the same as a printed
        // 1.
        if (!unitsPerDose.found()) out.append(QStringLiteral("Amount per dose wasn't found — 1 is assumed."));
    }
    if (doseRange)
        out.append(QStringLiteral("The label allows ") + *doseRange +
                   QStringLiteral(" per dose — the lower amount is set. Change it if your doctor told you otherwise."));
    if (alternateDays) out.append(QStringLiteral("Taken every other day — pick the reminder days below."));
    return out;
}
