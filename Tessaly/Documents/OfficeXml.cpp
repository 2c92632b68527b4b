/*
 * Turns the XML parts of Word, Excel, PowerPoint and OpenDocument files into plain paragraphs,
 * sheets, slides and cell tables. The Word and OpenDocument extractors walk the token stream and
 * gather text in a ParagraphStack, while slide texts and Dublin Core values are picked from the
 * raw text by pattern. A workbook takes several steps: workbookSheetParts names the sheet parts in
 * order, the shared strings, cell formats and date system are read from their own parts, and
 * parseSheetRows needs those three to turn stored values into shown text. Broken XML ends a walk
 * early but keeps what was gathered, and a `wellFormed` argument, where there is one, tells the
 * caller.
 */
#include "OfficeXml.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace office {
namespace {

// Elements are matched by namespace URI and local name, so the prefix a document binds to a
// namespace makes no difference.
const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kCompatibilityNs = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

// Meant to be asked after the read loop: atEnd() is also true once the reader has met an error, so
// only hasError() tells a finished part from a broken one.
void tellWellFormed(const QXmlStreamReader& xml, bool* wellFormed) {
    if (wellFormed) *wellFormed = !xml.hasError();
}

// Zero, values past the Unicode range and the surrogate halves are refused, since none of them
// stands for a character on its own.
bool validCodePoint(qint64 code) { return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

// Paragraphs that may nest (a text box inside a paragraph): each open paragraph
// collects its own text, and a closed one is kept when something is left after trimming.
class ParagraphStack {
public:
    void open() { m_open.append(QString()); }
    bool isOpen() const { return !m_open.isEmpty(); }
    // Text met while no paragraph is open, such as the white space between elements, is dropped
    // here, so callers need not check first.
    void append(QStringView text) {
        if (!m_open.isEmpty()) m_open.last().append(text);
    }
    // A nested paragraph closes before the one around it and so comes first in the result. The
    // outer one keeps its text from before and after the nested one as a single string.
    void close() {
        if (m_open.isEmpty()) return;
        const QString text = m_open.takeLast().trimmed();
        if (!text.isEmpty()) m_done.append(text);
    }
    // Closes whatever is still open, so a part that breaks off inside a paragraph still gives the
    // text read so far.
    QStringList finish() {
        while (!m_open.isEmpty()) close();
        return m_done;
    }

private:
    QStringList m_open;
    QStringList m_done;
};

}  // namespace

// Decodes in a single pass: the scan goes on behind each replacement, so "&amp;lt;" becomes "&lt;"
// and is not decoded a second time. An ampersand that starts no known entity stays as it is.
QString decodeEntities(QStringView text) {
    if (!text.contains(u'&')) return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'&') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype semicolon = text.indexOf(u';', i + 1);
        // The semicolon must lie within 12 characters of the ampersand; otherwise the ampersand is
        // ordinary text, and a distant semicolon is not taken for its end.
        if (semicolon < 0 || semicolon - i > 12) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView name = text.sliced(i + 1, semicolon - i - 1);
        QString replacement;
        if (name == u"amp")
            replacement = QStringLiteral("&");
        else if (name == u"lt")
            replacement = QStringLiteral("<");
        else if (name == u"gt")
            replacement = QStringLiteral(">");
        else if (name == u"quot")
            replacement = QStringLiteral("\"");
        else if (name == u"apos")
            replacement = QStringLiteral("'");
        else if (name.size() > 1 && name[0] == u'#') {
            // For "&#x41;" the name is "#x41", the digits are "41" and the code is 65, giving "A";
            // "&#65;" gets there in decimal. The digits are checked one by one because toLongLong
            // alone would also take a sign.
            const bool hex = name[1] == u'x' || name[1] == u'X';
            const QStringView digits = name.sliced(hex ? 2 : 1);
            bool ok = !digits.isEmpty();
            for (const QChar d : digits)
                ok = ok && (hex ? d.isDigit() || QStringLiteral("abcdefABCDEF").contains(d) : (d >= u'0' && d <= u'9'));
            const qint64 code = ok ? digits.toLongLong(&ok, hex ? 16 : 10) : 0;
            if (ok && validCodePoint(code)) {
                const char32_t point = char32_t(code);
                replacement = QString::fromUcs4(&point, 1);
            }
        }
        // Null means that no branch above matched or that the code was not valid. Only the
        // ampersand is copied, and the characters after it pass through the loop as plain text.
        if (replacement.isNull()) {
            out.append(c);
            ++i;
            continue;
        }
        out.append(replacement);
        i = semicolon + 1;
    }
    return out;
}

// Matches the raw text, so the prefix must be "dc" and the start tag must have no attributes. The
// first match counts. An element with start and end tags but no content gives an empty string,
// while a missing or self-closing one gives nothing.
std::optional<QString> dublinCoreValue(const QString& part, QStringView element) {
    const QString name = QRegularExpression::escape(element.toString());
    const QRegularExpression pattern(QStringLiteral("<dc:%1>([^<]*)</dc:%1>").arg(name));
    const QRegularExpressionMatch match = pattern.match(part);
    if (!match.hasMatch()) return std::nullopt;
    return decodeEntities(match.capturedView(1));
}

QStringList extractWordParagraphs(const QString& body, bool* wellFormed) {
    QXmlStreamReader xml(body);
    ParagraphStack paragraphs;
    // Only characters inside w:t count, which keeps out other text in the part, such as field
    // instructions.
    int textDepth = 0;  // inside w:t
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            // Alternate content holds the same thing twice, as a choice and as a fallback for
            // older readers. Without this skip a text box stored both ways would have its text
            // read twice.
            if (xml.namespaceUri() == kCompatibilityNs && name == u"Fallback") {
                xml.skipCurrentElement();
                continue;
            }
            if (xml.namespaceUri() != kWordNs) continue;
            // A w:tab without attributes is a tab character in a run. One with attributes defines
            // a tab stop in the paragraph's properties and must not add text, although the
            // paragraph is already open at that point.
            if (name == u"p")
                paragraphs.open();
            else if (name == u"t")
                ++textDepth;
            else if (name == u"tab" && xml.attributes().isEmpty())
                paragraphs.append(u"\t");
            else if (name == u"br" || name == u"cr")
                paragraphs.append(u"\n");
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.namespaceUri() != kWordNs) continue;
            if (xml.name() == u"p")
                paragraphs.close();
            else if (xml.name() == u"t")
                textDepth = std::max(0, textDepth - 1);
        } else if (token == QXmlStreamReader::Characters && textDepth > 0) {
            paragraphs.append(xml.text());
        }
    }
    tellWellFormed(xml, wellFormed);
    return paragraphs.finish();
}

namespace {

const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kDrawNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kPresentationNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:presentation:1.0");

// The paragraphs of an OpenDocument part as the reader meets them: text:p and text:h
// open one, text:s gives its spaces, text:tab a tab, text:line-break a line feed; white
// space in a paragraph collapses to one space. Comments and tracked deletions are skipped.
class OpenDocumentText {
public:
    // Handles the reader's current token when it belongs to the text; true when it did.
    bool handle(QXmlStreamReader& xml, QXmlStreamReader::TokenType token) {
        static const QRegularExpression whiteRun(QStringLiteral("[ \\t\\r\\n]+"));
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QStringView ns = xml.namespaceUri();
            // The skip comes before the push onto m_inText: skipCurrentElement() also consumes the
            // end tag, so this class never sees an end that would pop the entry.
            if ((ns == kOfficeNs && name == u"annotation") || (ns == kTextNs && name == u"tracked-changes")) {
                xml.skipCurrentElement();
                return true;
            }
            // Pushed for elements of every namespace, because the end branch pops for every one.
            // Characters are judged by the innermost element: those in a text:span count, those in
            // a drawing's title inside the same paragraph do not.
            m_inText.append(ns == kTextNs);
            if (ns != kTextNs) return false;
            if (name == u"p" || name == u"h") {
                m_paragraphs.open();
            } else if (name == u"s") {
                bool ok = false;
                const int count = xml.attributes().value(kTextNs, QLatin1String("c")).toInt(&ok);
                // A missing, unreadable or non-positive count means one space. The cap of 1000
                // keeps a huge number in the file from allocating a huge string.
                m_paragraphs.append(QString(ok && count > 0 ? std::min(count, 1000) : 1, u' '));
            } else if (name == u"tab") {
                m_paragraphs.append(u"\t");
            } else if (name == u"line-break") {
                m_paragraphs.append(u"\n");
            }
            return true;
        }
        if (token == QXmlStreamReader::EndElement) {
            // The list can be empty here: a cell or slide handler is created after its own start
            // tag was read, yet it is offered the matching end tag. That end belongs to another
            // namespace, so the return below is false and the caller closes the cell or slide.
            if (!m_inText.isEmpty()) m_inText.removeLast();
            if (xml.namespaceUri() == kTextNs && (xml.name() == u"p" || xml.name() == u"h")) m_paragraphs.close();
            return xml.namespaceUri() == kTextNs;
        }
        if (token == QXmlStreamReader::Characters && !m_inText.isEmpty() && m_inText.last()) {
            m_paragraphs.append(xml.text().toString().replace(whiteRun, QStringLiteral(" ")));
            return true;
        }
        return false;
    }
    // The paragraphs closed since the last call.
    QStringList take() { return std::exchange(m_paragraphs, {}).finish(); }

private:
    ParagraphStack m_paragraphs;
    QList<bool> m_inText;  // per open element: whether it is a text element, whose characters count
};

}  // namespace

QStringList extractOpenDocumentParagraphs(const QString& body, bool* wellFormed) {
    QXmlStreamReader xml(body);
    OpenDocumentText text;
    while (!xml.atEnd()) text.handle(xml, xml.readNext());
    tellWellFormed(xml, wellFormed);
    return text.take();
}

// Gives each sheet as rows of filled cells. Since empty cells are left out, an index into a row is
// not a column number. `maxCells` bounds what the repeat counts can expand to, as a few bytes of
// XML can ask for millions of copies.
QList<QList<QStringList>> extractOpenDocumentSheets(const QString& body, bool* wellFormed, qsizetype maxCells) {
    QXmlStreamReader xml(body);
    QList<QList<QStringList>> sheets;
    std::optional<QList<QStringList>> sheet;
    std::optional<QStringList> row;
    int rowRepeat = 1;
    std::optional<OpenDocumentText> cell;
    int cellRepeat = 1;
    qsizetype cells = 0;
    // A missing, unreadable or smaller count gives 1, and a larger one is held to INT_MAX so that
    // the narrowing to int cannot overflow.
    auto repeat = [](const QXmlStreamReader& reader, const char* attribute) {
        bool ok = false;
        const qint64 count = reader.attributes().value(kTableNs, QLatin1String(attribute)).toLongLong(&ok);
        return ok && count > 1 ? int(std::min<qint64>(count, INT_MAX)) : 1;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // An open cell sees each token first. Table elements are not its own, so handle() answers
        // false for them and they reach the code below, which ends the cell.
        if (cell && cell->handle(xml, token)) continue;
        const bool tableElement = xml.namespaceUri() == kTableNs;
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement && tableElement) {
            if (name == u"table") {
                sheet = QList<QStringList>();
            } else if (name == u"table-row" && sheet) {
                row = QStringList();
                rowRepeat = repeat(xml, "number-rows-repeated");
            } else if ((name == u"table-cell" || name == u"covered-table-cell") && row) {
                cell.emplace();
                cellRepeat = repeat(xml, "number-columns-repeated");
            }
        } else if (token == QXmlStreamReader::EndElement && tableElement) {
            if ((name == u"table-cell" || name == u"covered-table-cell") && cell) {
                // A cell may hold several paragraphs; they become the lines of one string.
                const QString text = cell->take().join(u'\n');
                cell.reset();
                // Empty cells are left out, however often they repeat.
                for (int i = 0; !text.isEmpty() && i < cellRepeat && cells < maxCells; ++i, ++cells) row->append(text);
            } else if (name == u"table-row" && row) {
                // The row's own cells are counted already; each repeat counts them again.
                for (int i = 0; !row->isEmpty() && i < rowRepeat && (i == 0 || cells < maxCells); ++i) {
                    // A row of one cell repeated over 3 columns has counted 3 cells already. With
                    // a row repeat of 2 the second copy adds 3 more, making 6. Copies are added
                    // whole, so the total can pass `maxCells` by less than one row.
                    sheet->append(*row);
                    if (i > 0) cells += row->size();
                }
                row.reset();
            } else if (name == u"table" && sheet) {
                // A sheet without any text is dropped, so positions in the result can differ from
                // those in the file.
                if (!sheet->isEmpty()) sheets.append(*sheet);
                sheet.reset();
            }
        }
    }
    tellWellFormed(xml, wellFormed);
    return sheets;
}

QList<QStringList> extractOpenDocumentSlides(const QString& body, bool* wellFormed) {
    QXmlStreamReader xml(body);
    QList<QStringList> slides;
    std::optional<OpenDocumentText> slide;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Tested before the slide sees the token, since speaker notes lie inside the page and
        // their paragraphs would otherwise join the slide's own text.
        if (token == QXmlStreamReader::StartElement && xml.namespaceUri() == kPresentationNs &&
            xml.name() == u"notes") {
            xml.skipCurrentElement();
            continue;
        }
        if (slide && slide->handle(xml, token)) continue;
        if (xml.namespaceUri() != kDrawNs || xml.name() != u"page") continue;
        if (token == QXmlStreamReader::StartElement) {
            slide.emplace();
        } else if (token == QXmlStreamReader::EndElement && slide) {
            // A page without text is kept as an empty list, so an index in the result stays the
            // slide's position.
            slides.append(slide->take());
            slide.reset();
        }
    }
    tellWellFormed(xml, wellFormed);
    return slides;
}

namespace {

// Hands each shared-string item's text to `add`, which answers false to stop; whether the
// part was read to its end as XML.
template <typename Add>
bool readSharedStrings(QXmlStreamReader& xml, Add add) {
    // The view given to `add` points into this buffer, which the next item clears, so it holds
    // good only during the call.
    QString item;  // the si being read, one buffer for every item
    bool inItem = false;
    int textDepth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"si") {
                item.clear();
                inItem = true;
            } else if (xml.name() == u"rPh") {
                // Phonetic guides have w:t-like text elements of their own, which would be mixed
                // into the string they annotate.
                xml.skipCurrentElement();
            } else if (xml.name() == u"t" && inItem) {
                ++textDepth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"si" && inItem) {
                // An item's runs are joined: "ab" and "c" give "abc". Empty items are handed over
                // too, because cells refer to strings by position and a dropped one would shift
                // all that follow.
                if (!add(QStringView(item))) return false;
                inItem = false;
            } else if (xml.name() == u"t") {
                textDepth = std::max(0, textDepth - 1);
            }
        } else if (token == QXmlStreamReader::Characters && textDepth > 0 && inItem) {
            item.append(xml.text());
        }
    }
    return !xml.hasError();
}

}  // namespace

QStringList parseSharedStrings(const QString& part, bool* wellFormed) {
    QXmlStreamReader xml(part);
    QStringList strings;
    const bool read = readSharedStrings(xml, [&strings](QStringView text) {
        strings.append(text.toString());
        return true;
    });
    if (wellFormed) *wellFormed = read;
    return strings;
}

// Puts all strings into one row, row 0, which is where the TextTable overloads of stringCount and
// stringAt look them up. `wellFormed` is also false when the table refused a string or the row
// could not be closed.
TextTable parseSharedStringTable(QIODevice* part, bool* wellFormed) {
    QXmlStreamReader xml(part);
    TextTable strings(INT_MAX);
    const bool read = readSharedStrings(xml, [&strings](QStringView text) { return strings.appendCell(text); });
    const bool closed = strings.endRow();
    strings.squeeze();
    if (wellFormed) *wellFormed = read && closed;
    return strings;
}

namespace {

// What a number format's code shows: its letters outside quoted text, escapes and
// bracketed parts ([h] and [mm] excepted), in the first section. Digits make it a number
// format ("General", "0.00"), shown as a percentage when it has a percent sign.
CellDateFormat formatOfCode(QStringView code) {
    CellDateFormat format;
    bool months = false, digits = false, afterPoint = false, percent = false;
    int decimals = 0;
    // "yyyy-mm-dd" gives a date; "h:mm" gives a time only, its "m" being minutes; "0.00%" gives a
    // percentage with 2 decimals; "General" counts as a number through its "g".
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u';') break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0) break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is a literal, a width or a
            // fill, so a "d" there must not be taken for a day.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) break;
            const QString inside = code.sliced(i + 1, close - i - 1).toString().toLower();
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inside).hasMatch()) {
                format.time = true;
                format.seconds = format.seconds || inside.startsWith(u's');
            }
            i = close;
        } else if (c == u'g' || c == u'0' || c == u'#' || c == u'?') {
            digits = true;
            decimals += afterPoint && c != u'g';
        } else if (digits) {
            // Once a digit placeholder or "g" was seen, the date letters no longer matter; only
            // the point and the percent sign do.
            afterPoint = afterPoint || c == u'.';
            percent = percent || c == u'%';
        } else if (c == u'y' || c == u'd' || c == u'e') {
            format.date = true;
        } else if (c == u'h') {
            format.time = true;
        } else if (c == u's') {
            format.time = format.seconds = true;
        } else if (c == u'm') {
            months = true;
        }
    }
    // A percentDecimals of -1 marks a plain number, which formatDateSerial leaves as it is stored.
    if (digits) return {false, false, false, percent ? decimals : -1};
    // "m" is minutes in a format that shows hours or seconds, else months.
    if (months && !format.time) format.date = true;
    return format;
}

// Covers formats that a style may name by id without a numFmt entry. The values are date, time,
// seconds and, for the two percentages, the decimals: 22 is a date with a time but no seconds. An
// id not listed gets the default format.
CellDateFormat builtInDateFormat(int id) {
    switch (id) {
    case 9: return {false, false, false, 0};
    case 10: return {false, false, false, 2};
    case 14:
    case 15:
    case 16:
    case 17: return {true, false, false};
    case 18:
    case 20: return {false, true, false};
    case 19:
    case 21:
    case 45:
    case 46:
    case 47: return {false, true, true};
    case 22: return {true, true, false};
    default: return {};
    }
}

}  // namespace

// The position in the result is what a cell's "s" attribute refers to, so each xf in cellXfs must
// add exactly one entry, even when its id cannot be read. The flag keeps out the xf elements of
// other lists, and a format defined in the part goes before a built-in one of the same id.
QList<CellDateFormat> parseCellDateFormats(const QString& styles) {
    QXmlStreamReader xml(styles);
    QHash<int, CellDateFormat> custom;
    QList<CellDateFormat> formats;
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"numFmt") {
                bool ok = false;
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt(&ok);
                if (ok) custom.insert(id, formatOfCode(xml.attributes().value(QLatin1String("formatCode"))));
            } else if (name == u"cellXfs") {
                inCellFormats = true;
            } else if (name == u"xf" && inCellFormats) {
                bool ok = false;
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt(&ok);
                formats.append(!ok ? CellDateFormat{} : custom.contains(id) ? custom.value(id) : builtInDateFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    return formats;
}

// The first workbookPr decides; without it, or without the attribute, the dates count from 1900.
bool usesDate1904(const QString& workbook) {
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"workbookPr") {
            const QStringView value = xml.attributes().value(QLatin1String("date1904"));
            return value == u"1" || value == u"true";
        }
    }
    return false;
}

// Nothing means that the value has no date, time or percentage form and the caller should show it
// as stored. With a date and time format, 45292.5 gives "2024-01-01 12:00".
std::optional<QString> formatDateSerial(QStringView value, const CellDateFormat& format, bool date1904) {
    if (!format.date && !format.time) {
        if (format.percentDecimals < 0) return std::nullopt;
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number)) return std::nullopt;
        // 0.125 with one decimal gives "12.5%".
        return QString::number(number * 100, 'f', std::min(format.percentDecimals, 15)) + u'%';
    }
    bool ok = false;
    const double serial = value.trimmed().toDouble(&ok);
    // Up to the year 9999.
    if (!ok || !std::isfinite(serial) || serial < 0 || serial >= 2958466) return std::nullopt;
    // Rounds to whole seconds before splitting off the day, so that a carry reaches the date:
    // 1.999999 becomes 172800 seconds, which is day 2 at 00:00:00 and not day 1 at 24:00.
    qint64 seconds = std::llround(serial * 86400.0);
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days >= 61) {
        date = QDate(1899, 12, 30).addDays(days);  // past the 29 February 1900 the serials count
    } else {
        // Serial 1 is 1 January 1900 and 59 is 28 February. Serial 60, the day the calendar lacks,
        // comes out as 1 March, the same as 61.
        date = QDate(1899, 12, 31).addDays(days);
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    QStringList parts;
    if (format.date) parts.append(date.toString(Qt::ISODate));
    if (format.time) parts.append(time.toString(format.seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm")));
    return parts.join(u' ');
}

// The order is that of the sheet elements in the workbook; the relationships only say which part
// each id means. A sheet whose id has no usable worksheet target is left out.
QStringList workbookSheetParts(const QString& workbook, const QString& relationships) {
    QHash<QString, QString> targets;  // relationship id -> worksheet part
    QXmlStreamReader rels(relationships);
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != u"Relationship") continue;
        const QXmlStreamAttributes attributes = rels.attributes();
        if (!attributes.value(QLatin1String("Type")).endsWith(u"/worksheet") ||
            attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QString target = attributes.value(QLatin1String("Target")).toString();
        // Targets are relative to the workbook's folder unless they start with a slash:
        // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
        // "xl/worksheets/sheet1.xml".
        const QString part = QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
        // After cleaning, a path that climbs out of the package still starts with "..":
        // "../../a.xml" becomes "../a.xml" and is dropped.
        if (part.isEmpty() || part.startsWith(QLatin1String("..")) || part.startsWith(u'/')) continue;
        targets.insert(attributes.value(QLatin1String("Id")).toString(), part);
    }
    QStringList parts;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet") continue;
        // The relationship is named by r:id, the only attribute of that local name.
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id")
                if (const auto it = targets.constFind(attribute.value().toString());
                    it != targets.constEnd() && !parts.contains(*it))
                    parts.append(*it);
    }
    return parts;
}

namespace {

// What a cell's "t" attribute makes of its value.
enum class CellKind { number, shared, inlineText, other };

// A cell without a type is a number. Kinds under `other`, such as booleans, errors and formula
// strings, keep the text of their value unchanged.
CellKind cellKind(QStringView type) {
    if (type.isEmpty() || type == u"n") return CellKind::number;
    if (type == u"s") return CellKind::shared;
    if (type == u"inlineStr") return CellKind::inlineText;
    return CellKind::other;
}

// These overloads let readSheetRows take its shared strings from a list or from a table. The views
// they return do not own the text, so the strings must outlive their use.
qsizetype stringCount(const QStringList& strings) { return strings.size(); }
QStringView stringAt(const QStringList& strings, qsizetype index) { return strings[index]; }
qsizetype stringCount(const TextTable& strings) { return strings.cellCount(0); }
QStringView stringAt(const TextTable& strings, qsizetype index) { return strings.cell(0, index); }

template <typename Strings>
TextTable readSheetRows(QXmlStreamReader& xml, const Strings& sharedStrings, const QList<CellDateFormat>& dateFormats,
                        bool date1904, bool* wellFormed, qsizetype maxSize) {
    // A cell is added only when it has a value, and its reference is not read, so the place in a
    // row is the order among such cells, not the column. Reading stops as soon as the table is
    // full.
    TextTable table(maxSize);
    bool inRow = false;
    CellKind kind = CellKind::number;
    qint64 cellStyle = 0;
    // The cell's <v>, or its inline string, when it has one; one buffer for every cell.
    QString value;
    bool hasValue = false;
    enum class In { other, value, inlineText } in = In::other;
    while (!xml.atEnd() && !table.full()) {
        const auto token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"row") {
                table.dropOpenRow();
                inRow = true;
            } else if (name == u"c" && inRow) {
                const QXmlStreamAttributes attributes = xml.attributes();
                kind = cellKind(attributes.value(QLatin1String("t")));
                bool ok = false;
                cellStyle = attributes.value(QLatin1String("s")).toLongLong(&ok);
                if (!ok) cellStyle = 0;
                hasValue = false;
            } else if (name == u"v" && inRow) {
                value.clear();
                hasValue = true;
                in = In::value;
            } else if (name == u"rPh") {
                // Leaves out phonetic text here too, as it would be added to the inline string.
                xml.skipCurrentElement();
            } else if (name == u"is" && inRow) {
                // Clears the text left by an earlier cell, but only if this cell has no value yet;
                // the runs inside then add up in the same buffer.
                if (!hasValue) value.clear();
                hasValue = true;
            } else if (name == u"t" && inRow && hasValue && kind == CellKind::inlineText) {
                in = In::inlineText;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"v" || name == u"t") {
                in = In::other;
            } else if (name == u"c" && inRow) {
                if (hasValue) {
                    QStringView text = value;
                    // Declared outside the branch that fills it because `text` is only a view: the
                    // string must live until appendCell has been called.
                    std::optional<QString> date;
                    if (kind == CellKind::shared) {
                        bool ok = false;
                        const qint64 index = text.trimmed().toLongLong(&ok);
                        // An index outside the shared strings leaves `text` as it is, so the cell
                        // shows the index itself: with 3 strings "2" gives the third and "7" stays
                        // "7".
                        if (ok && index >= 0 && index < stringCount(sharedStrings))
                            text = stringAt(sharedStrings, qsizetype(index));
                    } else if (kind == CellKind::number && cellStyle >= 0 && cellStyle < dateFormats.size()) {
                        // Without a date, time or percentage form the stored number is kept.
                        if ((date = formatDateSerial(text, dateFormats[qsizetype(cellStyle)], date1904))) text = *date;
                    }
                    table.appendCell(text);
                }
                hasValue = false;
                kind = CellKind::number;
                cellStyle = 0;
            } else if (name == u"row" && inRow) {
                if (table.openRowCells() > 0) table.endRow();
                inRow = false;
            }
        } else if (token == QXmlStreamReader::Characters && in != In::other && hasValue) {
            value.append(xml.text());
        }
    }
    // A row still open at the end was never closed: it is not read.
    table.dropOpenRow();
    table.squeeze();
    // A full table counts as a failure as well, so the caller can tell rows cut off by the size
    // limit from a complete sheet.
    if (wellFormed) *wellFormed = !xml.hasError() && !table.full();
    return table;
}

}  // namespace

TextTable parseSheetRows(const QString& sheet, const QStringList& sharedStrings,
                         const QList<CellDateFormat>& dateFormats, bool date1904, bool* wellFormed, qsizetype maxSize) {
    QXmlStreamReader xml(sheet);
    return readSheetRows(xml, sharedStrings, dateFormats, date1904, wellFormed, maxSize);
}

TextTable parseSheetRows(QIODevice* sheet, const TextTable& sharedStrings, const QList<CellDateFormat>& dateFormats,
                         bool date1904, bool* wellFormed, qsizetype maxSize) {
    QXmlStreamReader xml(sheet);
    return readSheetRows(xml, sharedStrings, dateFormats, date1904, wellFormed, maxSize);
}

// Gives one entry per text run, so a sentence whose words differ in formatting comes back in
// several pieces. The match is on the raw text, which is why entities are decoded here, and runs
// left empty by trimming are dropped.
QStringList extractSlideTexts(const QString& slide) {
    static const QRegularExpression pattern(QStringLiteral("<a:t>([^<]*)</a:t>"));
    QStringList texts;
    for (auto it = pattern.globalMatch(slide); it.hasNext();) {
        const QString text = decodeEntities(it.next().capturedView(1)).trimmed();
        if (!text.isEmpty()) texts.append(text);
    }
    return texts;
}

}  // namespace office
