/*
 * Turns a pharmacy label into medication values with the on-device model, then lets those values
 * fill gaps in a draft the pattern reader made. The schema asks for a fixed set of properties,
 * fromContent reads them into a label record, and PrescriptionAIResult::from turns the "not
 * stated" markers into unset optionals. readOnDevice runs that chain and yields nothing when it
 * cannot finish. merge is a separate, synchronous step: it breaks the label text into words and
 * numbers, tests the model's values against them or against fixed limits, and leaves values the
 * draft already holds in place. Its steps depend on their order, since later ones read fields set
 * by earlier ones.
 */
#include "Tessaly/Organizer/PrescriptionAIResult.h"

#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Organizer/PrescriptionParser.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

using ts::GenerationValueType;
using ts::schemaProperty;

// The property names here must stay the same as the keys in fromContent and generatedContent. The
// descriptions also set the "not stated" markers that PrescriptionAIResult::from relies on: empty
// text, 0, and -1 for refills, where 0 is a real answer.
ts::GenerationSchema AIMedicationLabel::generationSchema() {
    ts::GenerationSchema schema;
    schema.typeName = QStringLiteral("AIMedicationLabel");
    schema.properties = {
        schemaProperty("name",
                       "Medicine name exactly as printed (generic or brand), without strength or form. Empty if not "
                       "on the label.",
                       GenerationValueType::string()),
        schemaProperty("strength", "Strength exactly as printed, e.g. '500 mg' or '5 mg/5 mL'. Empty if not printed.",
                       GenerationValueType::string()),
        schemaProperty("unitsPerDose", "Amount taken each time, e.g. 1, 2 or 0.5. 0 if not stated.",
                       GenerationValueType::number()),
        schemaProperty("form",
                       "Form of each unit: tablet, capsule, mL, puff, drop, spray, patch or unit. Empty if unclear.",
                       GenerationValueType::string()),
        schemaProperty("timesPerDay", "Times per day. 0 if not stated or only as needed.",
                       GenerationValueType::integer()),
        schemaProperty("everyHours", "Hours between doses when the label says 'every N hours'. 0 otherwise.",
                       GenerationValueType::integer()),
        schemaProperty("asNeeded", "True only if the label says as needed / when required / PRN.",
                       GenerationValueType::boolean()),
        schemaProperty("durationDays",
                       "Length of the course in days ('for 7 days' = 7, 'for 2 weeks' = 14). 0 if not stated.",
                       GenerationValueType::integer()),
        schemaProperty("daysSupply", "Days' supply if printed (e.g. '30 day supply'). 0 if not printed.",
                       GenerationValueType::integer()),
        schemaProperty("quantity", "Quantity dispensed (number of tablets/capsules/mL). 0 if not printed.",
                       GenerationValueType::integer()),
        schemaProperty("refills", "Number of refills remaining. -1 if not printed.", GenerationValueType::integer()),
    };
    return schema;
}

AIMedicationLabel AIMedicationLabel::fromContent(const ts::GeneratedContent& content) {
    AIMedicationLabel label;
    label.name = content.value<QString>(QStringLiteral("name"));
    label.strength = content.value<QString>(QStringLiteral("strength"));
    label.unitsPerDose = content.value<double>(QStringLiteral("unitsPerDose"));
    label.form = content.value<QString>(QStringLiteral("form"));
    label.timesPerDay = content.value<qint64>(QStringLiteral("timesPerDay"));
    label.everyHours = content.value<qint64>(QStringLiteral("everyHours"));
    label.asNeeded = content.value<bool>(QStringLiteral("asNeeded"));
    label.durationDays = content.value<qint64>(QStringLiteral("durationDays"));
    label.daysSupply = content.value<qint64>(QStringLiteral("daysSupply"));
    label.quantity = content.value<qint64>(QStringLiteral("quantity"));
    label.refills = content.value<qint64>(QStringLiteral("refills"));
    return label;
}

// The reverse of fromContent, under the same keys, so a record written here can be read back by
// it.
ts::GeneratedContent AIMedicationLabel::generatedContent() const {
    return ts::GeneratedContent::properties({
        {QStringLiteral("name"), name},
        {QStringLiteral("strength"), strength},
        {QStringLiteral("unitsPerDose"), unitsPerDose},
        {QStringLiteral("form"), form},
        {QStringLiteral("timesPerDay"), timesPerDay},
        {QStringLiteral("everyHours"), everyHours},
        {QStringLiteral("asNeeded"), asNeeded},
        {QStringLiteral("durationDays"), durationDays},
        {QStringLiteral("daysSupply"), daysSupply},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("refills"), refills},
    });
}

namespace {

// A count the model gave, when at least `minimum` (and within int).
std::optional<int> counted(qint64 value, qint64 minimum = 1) {
    // The range is tested before the cast, so an oversized count becomes unset instead of
    // wrapping. With the default minimum, the marker 0 also becomes unset.
    if (value < minimum || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// What the label text holds, for the merge to test a value against.
struct LabelEvidence {
    QString upper;
    // Whole words, for exact lookups; `upper` keeps the full text for phrases and parts of words.
    QSet<QString> words;
    QSet<qint64> numbers;
};

// The maximal runs of characters that pass `keep`.
template <typename Keep>
QStringList runs(const QString& text, Keep keep) {
    QStringList out;
    QString run;
    for (const QChar c : text) {
        if (keep(c)) {
            run.append(c);
        } else if (!run.isEmpty()) {
            out.append(run);
            run.clear();
        }
    }
    // A run that reaches the end of the text has no following character to close it, so it is
    // added here.
    if (!run.isEmpty()) out.append(run);
    return out;
}

// Digits are read run by run, so "2.5 mg" gives 2 and 5, and "5 mg/5 mL" gives 5 twice. A run that
// does not convert, such as one too long for 64 bits, is left out.
QList<qint64> integersIn(const QString& text) {
    QList<qint64> out;
    for (const QString& run : runs(text, [](QChar c) { return c.isNumber(); })) {
        bool ok = false;
        const qint64 value = run.toLongLong(&ok, 10);
        if (ok) out.append(value);
    }
    return out;
}

// Everything is stored in upper case, so lookups must use upper case too. "500MG" is a single word
// here, yet its 500 is still found among the numbers.
LabelEvidence evidenceOf(const QString& labelText) {
    LabelEvidence e;
    e.upper = labelText.toUpper();
    for (const QString& word : runs(e.upper, [](QChar c) { return c.isLetterOrNumber(); })) e.words.insert(word);
    for (const qint64 n : integersIn(e.upper)) e.numbers.insert(n);
    return e;
}

}  // namespace

PrescriptionAIResult PrescriptionAIResult::from(const AIMedicationLabel& label) {
    PrescriptionAIResult r;
    r.name = label.name;
    r.strength = label.strength;
    r.form = label.form;
    // NaN fails the first comparison and infinity the second, so the stored amount is positive and
    // finite.
    if (label.unitsPerDose > 0 && std::isfinite(label.unitsPerDose)) r.unitsPerDose = label.unitsPerDose;
    r.timesPerDay = counted(label.timesPerDay);
    r.everyHours = counted(label.everyHours);
    // False stays unset, because the model's false does not tell "not as needed" from "not
    // stated".
    if (label.asNeeded) r.asNeeded = true;
    r.durationDays = counted(label.durationDays);
    r.daysSupply = counted(label.daysSupply);
    r.quantity = counted(label.quantity);
    // The minimum of 0 keeps "no refills" as a value, while the marker -1 becomes unset.
    r.refills = counted(label.refills, 0);
    return r;
}

namespace PrescriptionParser {

QString numberWord(double amount) {
    // The empty first entry lines the index up with the number: 2.5 is cut to 2 and gives "TWO",
    // and 9 is held to 6 and gives "SIX".
    static const QStringList words{QString(),
                                   QStringLiteral("ONE"),
                                   QStringLiteral("TWO"),
                                   QStringLiteral("THREE"),
                                   QStringLiteral("FOUR"),
                                   QStringLiteral("FIVE"),
                                   QStringLiteral("SIX")};
    // This must come before the cast below, which is undefined for NaN. It also means index 0 is
    // never used.
    if (!std::isfinite(amount) || amount < 1) return {};
    return words.at(static_cast<int>(std::min(6.0, std::trunc(amount))));
}

// The text is taken by value because the coroutine can suspend and outlive the caller's string.
QCoro::Task<std::optional<PrescriptionAIResult>> readOnDevice(QString text) {
    const QString kept = text.left(onDeviceTextLimit);
    ts::SystemLanguageModel& model = ts::SystemLanguageModel::defaultModel();
    if (!model.isAvailable()) co_return std::nullopt;
    // The fit is tested on the shortened text, the same text that goes into the prompt.
    if (!TSAppleIntelligence::fits(kept, onDeviceInstructions, false)) co_return std::nullopt;
    ts::LanguageModelSession session(model, {}, onDeviceInstructions);
    const QString prompt = QStringLiteral("LABEL TEXT:\n") + kept;
    const ts::GenerationSchema schema = AIMedicationLabel::generationSchema();
    std::exception_ptr failure;
    std::optional<PrescriptionAIResult> result;
    try {
        const ts::GeneratedContent content = co_await session.respond(prompt, schema, true, ts::GenerationOptions{});
        // The conversion sits inside the try as well, so a property missing from the answer ends
        // as a logged failure, just like a failed generation.
        result = PrescriptionAIResult::from(AIMedicationLabel::fromContent(content));
    } catch (...) {
        // The exception is held past the handler, so the logging and the early return run outside
        // it.
        failure = std::current_exception();
    }
    if (failure) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("On-device label reading failed: ") + TSAppleIntelligence::describeError(failure),
            TSAppLogger::Category::ai);
        co_return std::nullopt;
    }
    co_return result;
}

std::pair<PrescriptionDraft, QStringList> merge(const PrescriptionAIResult& result, const PrescriptionDraft& draft,
                                                const QString& labelText) {
    const LabelEvidence e = evidenceOf(labelText);
    // Work goes on in a copy; the caller's draft stays as it was and is consulted again for the
    // days' supply.
    PrescriptionDraft d = draft;
    QStringList filled;
    const auto hasNumber = [&](qint64 n) { return e.numbers.contains(n); };

    if (!d.name.found()) {
        const QStringList letters = runs(result.name.toUpper(), [](QChar c) { return c.isLetter(); });
        QStringList long3;
        for (const QString& run : letters)
            if (run.size() >= 3) long3.append(run);
        // Every letter run of three or more must be a whole word on the label; shorter ones are
        // ignored, so "Vitamin B12" needs just VITAMIN. The emptiness test matters because all_of
        // is true for an empty list, which would let a name with no long run through unchecked.
        const bool borne = !long3.isEmpty() && std::all_of(long3.begin(), long3.end(),
                                                           [&](const QString& w) { return e.words.contains(w); });
        if (borne) {
            d.name = {tidyName(result.name.trimmed()), onDeviceSource};
            filled << QStringLiteral("name");
        }
    }
    if (!d.strength.found() && !result.strength.isEmpty()) {
        const QList<qint64> numbers = integersIn(result.strength);
        // Each whole number in the strength must be on the label, so "2.5 mg" needs both 2 and 5.
        // A strength without digits is refused, since all_of would accept an empty list.
        if (!numbers.isEmpty() && std::all_of(numbers.begin(), numbers.end(), hasNumber)) {
            d.strength = {result.strength.toLower(), onDeviceSource};
            filled << QStringLiteral("strength");
        }
    }
    if (d.form.isEmpty()) {
        static const QStringList forms{QStringLiteral("tablet"), QStringLiteral("capsule"), QStringLiteral("ml"),
                                       QStringLiteral("puff"),   QStringLiteral("drop"),    QStringLiteral("spray"),
                                       QStringLiteral("patch"),  QStringLiteral("unit")};
        const QString form = result.form.toLower();
        // The form is checked against a closed list, not the label. Matching is in lower case, so
        // "ml" gets its usual spelling back.
        if (forms.contains(form)) d.form = form == QStringLiteral("ml") ? QStringLiteral("mL") : form;
    }
    if (!d.unitsPerDose.found() && result.unitsPerDose && *result.unitsPerDose >= 0.25 && *result.unitsPerDose <= 10) {
        const double v = *result.unitsPerDose;
        const QString word = numberWord(v);
        // The whole part is looked up as a digit or a word: 2.5 passes if the label has 2 or TWO.
        // 0.5 is accepted as it is, since its whole part is 0 and has no word.
        if (v == 0.5 || hasNumber(static_cast<qint64>(std::trunc(v))) || (!word.isEmpty() && e.upper.contains(word))) {
            d.unitsPerDose = {v, onDeviceSource};
            filled << QStringLiteral("amount per dose");
        }
    }
    // This comes before the frequency step, which is skipped once the draft is marked as needed.
    if (result.asNeeded.value_or(false) && !d.asNeeded) {
        static const QRegularExpression needed(QStringLiteral("NEEDED|PRN|REQUIRED"));
        if (needed.match(e.upper).hasMatch()) {
            d.asNeeded = true;
            filled << QStringLiteral("as needed");
        }
    }
    if (!d.timesPerDay.value && !d.everyHours && !d.asNeeded) {
        std::optional<int> times;
        // Hours win over times per day, but must be printed on the label. Every 8 hours gives 24 /
        // 8 = 3 times; every 5 gives 4, as the division drops the remainder.
        if (result.everyHours && *result.everyHours >= 1 && *result.everyHours <= 24 && hasNumber(*result.everyHours)) {
            d.everyHours = *result.everyHours;
            times = 24 / *result.everyHours;
        } else if (result.timesPerDay && *result.timesPerDay >= 1 && *result.timesPerDay <= 6) {
            times = *result.timesPerDay;
        }
        if (times) {
            d.timesPerDay = {*times, onDeviceSource};
            filled << QStringLiteral("how often");
        }
    }
    if (!d.durationDays.value && result.durationDays && *result.durationDays >= 1 && *result.durationDays <= 365) {
        const int days = *result.durationDays;
        // A course may be printed in days, weeks or months of 30 days: 14 passes with 14 or 2 on
        // the label, and 60 with 60 or 2.
        if (hasNumber(days) || (days % 7 == 0 && hasNumber(days / 7)) || (days % 30 == 0 && hasNumber(days / 30))) {
            d.durationDays = {days, onDeviceSource};
            filled << QStringLiteral("course length");
        }
    }
    if (!d.quantity.value && result.quantity && *result.quantity >= 1 && *result.quantity <= 2000 &&
        hasNumber(*result.quantity)) {
        d.quantity = {*result.quantity, onDeviceSource};
        filled << QStringLiteral("quantity");
    }
    if (!d.refills.value && result.refills && *result.refills >= 0 && *result.refills <= 24 &&
        (hasNumber(*result.refills) || (*result.refills == 0 && e.upper.contains(QStringLiteral("NO REFILL"))))) {
        d.refills = {*result.refills, onDeviceSource};
        filled << QStringLiteral("refills");
    }
    const bool hadSupply = draft.daysSupply.value.has_value();
    if (!d.daysSupply.found() && result.daysSupply && *result.daysSupply >= 1 && *result.daysSupply <= 365 &&
        hasNumber(*result.daysSupply)) {
        d.daysSupply = {*result.daysSupply, onDeviceSource};
        filled << QStringLiteral("days' supply");
        // Returning here keeps the printed supply from being replaced by the computed one below.
        return {d, filled};
    }
    // Taken from the merged draft, so it has to follow the steps that fill in frequency and
    // amount.
    const double perDay = d.dosesPerDay();
    if (!hadSupply && d.quantity.value && perDay > 0) {
        // 30 tablets at 3 doses a day of 2 each last floor(30 / 6) = 5 days, and 20 last 3, as a
        // part day is dropped. The floor of 0.25 on the amount keeps the divisor above zero.
        const double days = std::floor(*d.quantity.value / (perDay * std::max(0.25, d.unitsPerDose.value)));
        // The range is checked before the cast to int. The result has no source and is not listed
        // as filled, because it is worked out and not read from the label.
        if (std::isfinite(days) && days >= 0 && days <= std::numeric_limits<int>::max())
            d.daysSupply = {static_cast<int>(days), std::nullopt};
    }
    return {d, filled};
}

}  // namespace PrescriptionParser
