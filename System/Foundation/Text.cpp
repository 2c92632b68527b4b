#include "System/Foundation/Text.h"

#include "System/Foundation/HtmlEntities.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ts {

std::optional<qsizetype> simpleGraphemeCount(QStringView text) {
    // Below U+0300 every character stands alone, but for CR LF (no combining marks,
    // joiners, surrogates or Hangul there): count without a boundary finder.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x300) return std::nullopt;
        if (!(c == u'\n' && i > 0 && text[i - 1] == u'\r')) ++count;
    }
    return count;
}

qsizetype graphemeCount(const QString& text) {
    if (const std::optional<qsizetype> count = simpleGraphemeCount(text)) return *count;
    return graphemeCountByFinder(text);
}

qsizetype graphemeCountByFinder(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    // The finder sets up every character it is given: only a head of the text is given,
    // larger until it holds `count` clusters. A boundary before the head's end is one of
    // the whole text (it depends on the characters before it and the one after it).
    for (qsizetype window = std::max<qsizetype>(64, count * 4);; window *= 2) {
        const bool whole = window >= text.size();
        const qsizetype length = whole ? text.size() : window;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), length);
        qsizetype seen = 0;
        qsizetype pos = 0;
        while (seen < count) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1 || (!whole && next >= length)) break;
            pos = next;
            ++seen;
        }
        if (seen == count) return text.left(pos);
        if (whole) return text;
    }
}

QString graphemeSuffix(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype seen = 0;
    qsizetype pos = text.size();
    while (seen < count) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous == -1) return text;
        pos = previous;
        if (previous == 0) return text;
        ++seen;
    }
    return text.mid(pos);
}

qsizetype wordCount(QStringView text) {
    // QChar::isSpace is exactly that set: Zs, Zl, Zp, U+0009 to U+000D and U+0085.
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord) ++count;
        inWord = !space;
    }
    return count;
}

QByteArray base64UrlEncode(const QByteArray& data, bool padding) {
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!padding) options |= QByteArray::OmitTrailingEquals;
    return data.toBase64(options);
}

std::optional<QByteArray> base64UrlDecode(QByteArrayView text) {
    QByteArray input = text.toByteArray();
    if (input.contains('=')) {
        if (input.size() % 4 != 0) return std::nullopt;
    } else if (input.size() % 4 == 1) {
        return std::nullopt;
    }
    auto r =
        QByteArray::fromBase64Encoding(input, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    return *r;
}

std::optional<double> parseDouble(QStringView text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || bytes.front() == ' ' || bytes.front() == '+') return std::nullopt;
    double value = 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(QStringView text) {
    const QByteArray bytes = text.toLatin1();
    qint64 value = 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin == end) return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

QString fromWindows1252(QByteArrayView bytes) {
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return out;
}

bool isSpaceNotLineBreak(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

namespace {

char32_t codePointAt(QStringView text, qsizetype i, qsizetype& units) {
    units = 1;
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    return c;
}

// Format characters kept besides the joiners: the visible signs written before numbers.
bool isKeptFormat(char32_t c) {
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 || c == 0x08E2 ||
           c == 0x110BD || c == 0x110CD;
}

bool isTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// The code units of the run of tag characters at i. It is kept only as an emoji tag
// sequence (after a symbol, ended by CANCEL TAG, a flag's few letters): tags anywhere
// else are text no one sees.
qsizetype tagRun(QStringView text, qsizetype i, bool afterSymbol, bool& keep) {
    qsizetype k = i, count = 0;
    char32_t last = 0;
    while (k < text.size()) {
        qsizetype units = 1;
        const char32_t c = codePointAt(text, k, units);
        if (!isTag(c)) break;
        last = c;
        k += units;
        ++count;
    }
    keep = afterSymbol && last == 0xE007F && count <= 32;
    return k - i;
}

// The length of the escape sequence (ECMA-48) at i, 0 when none starts there: ESC or CSI
// with its parameters and final byte; a control string (OSC, DCS, SOS, PM, APC) up to its
// terminator (BEL or ST) or the end of the text; ESC with intermediates and a final.
qsizetype escapeLength(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    const auto at = [&](qsizetype k) -> char16_t { return k < text.size() ? text[k].unicode() : 0; };
    qsizetype k = i + 1;
    bool csi = c == 0x9B, string = c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F;
    if (c == 0x1B) {
        const char16_t next = at(k);
        if (next == u'[') {
            csi = true;
            ++k;
        } else if (next == u']' || next == u'P' || next == u'X' || next == u'^' || next == u'_') {
            string = true;
            ++k;
        } else {
            while (at(k) >= 0x20 && at(k) <= 0x2F) ++k;
            if (at(k) >= 0x30 && at(k) <= 0x7E) return k + 1 - i;
            return 1;
        }
    }
    if (csi) {
        while (at(k) >= 0x30 && at(k) <= 0x3F) ++k;
        while (at(k) >= 0x20 && at(k) <= 0x2F) ++k;
        return (at(k) >= 0x40 && at(k) <= 0x7E ? k + 1 : k) - i;
    }
    if (string) {
        for (; k < text.size(); ++k) {
            const char16_t d = text[k].unicode();
            if (d == 0x07 || d == 0x9C) return k + 1 - i;
            if (d == 0x1B && at(k + 1) == u'\\') return k + 2 - i;
        }
        return text.size() - i;
    }
    return 0;
}

enum class Layout { folded, asWritten };

QString cleaned(QStringView text, qsizetype maxCharacters, Layout layout) {
    QString out;
    const bool capped = maxCharacters >= 0;
    // Enough for the cap: a cluster rarely holds more than a few code units.
    out.reserve(capped ? std::min<qsizetype>(text.size(), maxCharacters * 4 + 16) : text.size());
    bool pendingSpace = false;
    bool afterSymbol = false;  // the last character kept is a symbol (an emoji)
    QString joiners;           // joiners wait for a character to join on both sides
    for (qsizetype i = 0; i < text.size();) {
        if (const qsizetype escape = escapeLength(text, i)) {
            i += escape;
            continue;
        }
        qsizetype units = 1;
        const char32_t c = codePointAt(text, i, units);
        if (isTag(c)) {
            bool keep = false;
            const qsizetype run = tagRun(text, i, afterSymbol, keep);
            if (keep) out.append(text.mid(i, run));
            i += run;
            afterSymbol = false;
            continue;
        }
        const QStringView piece = text.mid(i, units);
        i += units;
        // A joiner (emoji sequences, Persian, Arabic and Indic words) is kept between two
        // characters, where it joins something.
        if (c == 0x200C || c == 0x200D) {
            if (!out.isEmpty() && !pendingSpace && !out.back().isSpace()) joiners.append(piece);
            continue;
        }
        if (layout == Layout::asWritten) {
            if (c == u'\r' || c == u'\t' || c == u'\n') {
                joiners.clear();
                out.append(c == u'\r' ? QStringView(u"\n") : piece);
                if (c == u'\r' && i < text.size() && text[i] == u'\n') ++i;
                continue;
            }
        } else if (QChar::isSpace(c)) {
            joiners.clear();
            pendingSpace = !out.isEmpty();
            continue;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Surrogate ||
            (category == QChar::Other_Format && !isKeptFormat(c)))
            continue;
        if (pendingSpace) out.append(u' ');
        pendingSpace = false;
        if (!QChar::isSpace(c)) out.append(joiners);
        joiners.clear();
        out.append(piece);
        afterSymbol = category == QChar::Symbol_Other;
        // Past the cap's worth of code units, the cap cannot grow the text back.
        if (capped && out.size() > maxCharacters * 8 + 64) break;
    }
    if (!capped || simpleGraphemeCount(out).value_or(maxCharacters + 1) <= maxCharacters) return out;
    return graphemePrefix(out, maxCharacters);
}

}  // namespace

QString cleanOutsideText(QStringView text, qsizetype maxCharacters) {
    return cleaned(text, maxCharacters, Layout::folded);
}

QString cleanOutsideTextAsWritten(QStringView text, qsizetype maxCharacters) {
    return cleaned(text, maxCharacters, Layout::asWritten);
}

QString trimmedOfSpaces(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceNotLineBreak(text[from])) ++from;
    while (to > from && isSpaceNotLineBreak(text[to - 1])) --to;
    return text.mid(from, to - from);
}

QString capitalizedWords(const QString& text) {
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            c = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A numeric character reference's character, as the HTML standard reads it.
QString numericReference(QStringView digits, int base) {
    char32_t number = 0;
    bool tooLarge = false;
    for (QChar c : digits) {
        const int value = hexValue(char(c.unicode() < 0x80 ? c.unicode() : 0));
        number = number * base + char32_t(value);
        if (number > 0x10FFFF) {
            tooLarge = true;
            break;
        }
    }
    using namespace html_entities;
    const Replacement* const numericEnd = kNumeric + kNumericCount;
    const Replacement* replaced =
        std::find_if(kNumeric, numericEnd, [&](const Replacement& r) { return r.number == number; });
    if (!tooLarge && replaced != numericEnd) return QString::fromUcs4(&replaced->character, 1);
    if (tooLarge || (number >= 0xD800 && number <= 0xDFFF)) return QString(QChar(0xFFFD));
    if (std::binary_search(kDropped, kDropped + kDroppedCount, number)) return {};
    return QString::fromUcs4(&number, 1);
}

// The UTF-8 value of a named reference (name with or without its ";"), or null.
const char* namedReference(const QByteArray& name) {
    using namespace html_entities;
    const Entity* const end = kNamed + kNamedCount;
    const Entity* found = std::lower_bound(kNamed, end, name, [](const Entity& entity, const QByteArray& key) {
        return std::strcmp(entity.name, key.constData()) < 0;
    });
    return found != end && name == found->name ? found->value : nullptr;
}

QString characterReference(const QString& reference) {
    if (reference.startsWith(u'#')) {
        QStringView digits = QStringView(reference).mid(1);
        if (digits.endsWith(u';')) digits.chop(1);
        if (digits.startsWith(u'x') || digits.startsWith(u'X')) return numericReference(digits.mid(1), 16);
        return numericReference(digits, 10);
    }
    const QByteArray name = reference.toUtf8();
    if (const char* value = namedReference(name)) return QString::fromUtf8(value);
    // The longest known name at its start (the references that may go without ";").
    for (qsizetype length = name.size() - 1; length > 1; --length)
        if (const char* value = namedReference(name.left(length)))
            return QString::fromUtf8(value) + QString::fromUtf8(name.mid(length));
    return u'&' + reference;
}

}  // namespace

QString decodeHTMLEntities(const QString& text) {
    if (!text.contains(u'&')) return text;
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]+;?|#[xX][0-9a-fA-F]+;?|[^\\t\\n\\f <&#;]{1,32};?)"));
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += characterReference(m.captured(1));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString stripHTMLToText(const QString& html) {
    using O = QRegularExpression;
    static const O comments(QStringLiteral("<!--.*?-->"), O::DotMatchesEverythingOption);
    static const O blocks(QStringLiteral(R"(<(nav|script|style|svg)\b[^>]*>.*?</\1\s*>)"),
                          O::CaseInsensitiveOption | O::DotMatchesEverythingOption);
    static const O breaks(QStringLiteral(R"(<br\s*/?>|</(p|div|li|h[1-6])\s*>)"), O::CaseInsensitiveOption);
    static const O tags(QStringLiteral("<[^>]+>"));
    static const O spaces(QStringLiteral(R"([ \t\f\v\r\x{00A0}]+)"));
    QString text = html;
    text.remove(comments);
    text.remove(blocks);
    text.replace(breaks, QStringLiteral("\n"));
    text.replace(tags, QStringLiteral(" "));
    text = decodeHTMLEntities(text);
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line = line.replace(spaces, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(u'\n');
}

}  // namespace ts
