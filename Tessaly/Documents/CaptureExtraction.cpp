/*
 * Turns page images into text, reads text into a capture record by fixed rules, and carries that
 * record to and from JSON. The text from recognizeText is what extractOnDevice is made to read;
 * its record can then serve as the base from which merged fills the gaps of one parsed by
 * fromJson. Amounts found in page text and amounts given as JSON strings are read under the same
 * default locale. No call depends on an earlier one.
 */
#include "CaptureExtraction.h"

#include "System/DataDetection/DataDetector.h"
#include "System/Foundation/AmountReader.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"
#include "System/TextRecognition/TextRecognizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Pairs each text field with its JSON key for both toJson and fromJson, so the two directions
// can't drift apart. A text field without a row here is neither written nor read; merged keeps its
// own, shorter list.
const QList<std::pair<QString CaptureExtraction::*, const char*>> kTextFields{
    {&CaptureExtraction::title, "title"},       {&CaptureExtraction::summary, "summary"},
    {&CaptureExtraction::merchant, "merchant"}, {&CaptureExtraction::expenseCategory, "expenseCategory"},
    {&CaptureExtraction::name, "name"},         {&CaptureExtraction::jobTitle, "jobTitle"},
    {&CaptureExtraction::company, "company"},   {&CaptureExtraction::email, "email"},
    {&CaptureExtraction::phone, "phone"},       {&CaptureExtraction::website, "website"},
};

// Case-sensitive, and a word also matches inside a longer one, so callers pass lower-cased text
// and lower-case words.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

// The first non-empty piece between line feeds; a line feed after a carriage return
// belongs to one line break with it and splits nothing.
QString firstLine(const QString& text) {
    qsizetype start = 0;
    // The index runs one past the last character so that the end of the text closes the last line
    // too. For "\n\nAb\nC" the start moves to 1, then 2, and the feed at 4 gives "Ab". A line of
    // spaces counts as non-empty.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'));
        if (!end) continue;
        if (i > start) return text.mid(start, i - start);
        start = i + 1;
    }
    return {};
}

}  // namespace

namespace {

ts::DecimalMark localeDecimalMark() { return ts::decimalMarkOf(QLocale(ts::Calendar::defaultLocale())); }
bool localeGroupsWithSpace() { return ts::groupsWithSpace(QLocale(ts::Calendar::defaultLocale())); }

}  // namespace

std::optional<double> CaptureExtraction::parseAmount(QStringView text) {
    // The text as one amount ("$1,234.56", "12,50 EUR"), else the first amount in it.
    const ts::DecimalMark mark = localeDecimalMark();
    // The whole text is tried first; the search below it is for an amount with other words around
    // it.
    if (const std::optional<ts::AmountReading> reading = ts::readAmount(text, mark)) return std::abs(reading->value);
    const QList<ts::FoundAmount> found = ts::findAmounts(text, mark, localeGroupsWithSpace());
    if (found.isEmpty()) return std::nullopt;
    return found.front().reading.value;
}

QJsonObject CaptureExtraction::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("kind"), ts::rawValue(kind));
    for (const auto& [field, key] : kTextFields) object.insert(QLatin1String(key), this->*field);
    if (amount) object.insert(QStringLiteral("amount"), *amount);
    object.insert(QStringLiteral("tasks"), QJsonArray::fromStringList(tasks));
    return object;
}

std::optional<CaptureExtraction> CaptureExtraction::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Bytes that don't parse give a null document, which fails this test just as a top-level array
    // does.
    if (!document.isObject()) return std::nullopt;
    return fromJson(document.object());
}

CaptureExtraction CaptureExtraction::fromJson(const QJsonObject& object) {
    CaptureExtraction e;
    if (const QJsonValue kind = object.value(QStringLiteral("kind")); kind.isString()) {
        const QString given = kind.toString();
        for (const CaptureKind k : ts::allCases<CaptureKind>()) {
            const QString name = ts::rawValue(k);
            // Case and spaces are forgiven: "business card" and "BusinessCard" both give Business
            // Card. A kind that matches none leaves the default, document.
            if (given.compare(name, Qt::CaseInsensitive) == 0 ||
                given.compare(QString(name).remove(u' '), Qt::CaseInsensitive) == 0) {
                e.kind = k;
                break;
            }
        }
    }
    for (const auto& [field, key] : kTextFields) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A null, a number or a missing key becomes an empty string, which merged can later fill
        // for the fields it covers.
        e.*field = value.isString() ? value.toString() : QString();
    }
    if (const QJsonValue amount = object.value(QStringLiteral("amount")); amount.isDouble())
        e.amount = amount.toDouble();
    else if (amount.isString())
        e.amount = parseAmount(amount.toString());
    if (const QJsonValue tasks = object.value(QStringLiteral("tasks")); tasks.isArray()) {
        QStringList list;
        // One element that isn't text discards the whole list: ["Call", 3] leaves no tasks rather
        // than a blank one.
        bool allText = true;
        for (const QJsonValue& t : tasks.toArray()) {
            allText = allText && t.isString();
            list.append(t.toString());
        }
        if (allText) e.tasks = list;
    }
    return e;
}

// The text fields not filled here, and the tasks, are ones extractOnDevice never sets. The kind is
// kept even when it is only the default.
CaptureExtraction CaptureExtraction::merged(const CaptureExtraction& base) const {
    CaptureExtraction result = *this;
    for (QString CaptureExtraction::*field :
         {&CaptureExtraction::title, &CaptureExtraction::merchant, &CaptureExtraction::name, &CaptureExtraction::email,
          &CaptureExtraction::phone, &CaptureExtraction::website})
        if ((result.*field).isEmpty()) result.*field = base.*field;
    if (!result.amount) result.amount = base.amount;
    return result;
}

CaptureExtraction extractOnDevice(const QString& text) {
    CaptureExtraction e;
    const QString lower = text.toLower();

    for (const ts::DetectedData& d : ts::detectData(text)) {
        if (d.kind == ts::DetectedData::Kind::phoneNumber) {
            // The first find wins for phone, e-mail and website alike; later ones are ignored.
            if (e.phone.isEmpty()) e.phone = d.phoneNumber;
            continue;
        }
        const QString scheme = d.url.scheme();
        if (scheme == u"mailto") {
            if (e.email.isEmpty()) e.email = d.url.toString().remove(QStringLiteral("mailto:"));
        } else if (e.website.isEmpty() && scheme.startsWith(QStringLiteral("http"))) {
            e.website = d.url.toString();
        }
    }

    // The last total: a keyword, at most 12 other characters, and an amount with two
    // decimals ("Amount due: 7.5" is none).
    static const QRegularExpression total(
        QStringLiteral(R"((?:total|amount due|balance due|grand total)[^\d]{0,12}(?=\d))"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<ts::FoundAmount> amounts = ts::findAmounts(text, localeDecimalMark(), localeGroupsWithSpace());
    for (auto it = total.globalMatch(text); it.hasNext();) {
        // The lookahead leaves the digit out of the match, so its end is the index of that digit:
        // 8 in "Total: $12.50". Amounts come from the same text, so their positions compare
        // directly. Later matches overwrite earlier ones, so "Subtotal 10.00" followed by "Total
        // 12.00" gives 12.
        const qsizetype at = it.next().capturedEnd(0);
        for (const ts::FoundAmount& amount : amounts)
            if (amount.position == at && amount.reading.fractionDigits == 2) e.amount = amount.reading.value;
    }

    const QString first = firstLine(text);
    // The order of these tests decides: contract words win even when a total was found, and that
    // amount then stays in the record.
    if (containsAny(lower, {"agreement", "hereinafter", "terms and conditions", "party", "contract"})) {
        e.kind = CaptureKind::contract;
        e.title = first.isEmpty() ? QStringLiteral("Contract") : first;
    } else if (e.amount || containsAny(lower, {"receipt", "subtotal", "tax", "total"})) {
        e.kind = CaptureKind::receipt;
        e.title = first.isEmpty() ? QStringLiteral("Receipt") : first;
        e.merchant = first;
    } else if (int(!e.email.isEmpty()) + int(!e.phone.isEmpty()) + int(!e.website.isEmpty()) >= 2 &&
               ts::graphemeCount(text) <= 499) {
        // A card carries more than one way to reach its person; a mail with a support
        // address or an order number is no card.
        e.kind = CaptureKind::businessCard;
        e.title = first;
        e.name = first;
    } else {
        e.kind = CaptureKind::document;
        // Only this title is shortened, because a plain document's first line may be a whole
        // paragraph.
        e.title = first.isEmpty() ? QStringLiteral("Captured Document") : ts::graphemePrefix(first, 80);
    }
    return e;
}

// The list is taken by value so that the coroutine owns its pages while suspended. Pages are
// recognised one after another, which keeps the texts in page order.
QCoro::Task<QString> recognizeText(QList<QImage> pages) {
    QStringList texts;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages[i].isNull()) continue;
        QString text;
        try {
            QCoro::Task<QString> recognition = ts::recognizeTextAsync(pages[i]);
            text = co_await std::move(recognition);
        } catch (...) {
            // a page that cannot be read adds nothing
        }
        if (!text.isEmpty()) texts.append(text);
    }
    co_return texts.join(QStringLiteral("\n\n"));
}
