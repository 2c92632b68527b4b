#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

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

QString cleanOutsideText(QStringView text, qsizetype maxCharacters) {
    QString cleaned;
    // Enough for the cap: a cluster rarely holds more than a few code units.
    cleaned.reserve(std::min<qsizetype>(text.size(), maxCharacters * 4 + 16));
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const QChar::Category category = QChar::category(c);
        const bool space = QChar::isSpace(c);
        if (space) {
            pendingSpace = !cleaned.isEmpty();
        } else if (category != QChar::Other_Control && category != QChar::Other_Format &&
                   category != QChar::Other_Surrogate) {
            if (pendingSpace) cleaned.append(u' ');
            pendingSpace = false;
            cleaned.append(text.mid(i, units));
            // Past the cap's worth of code units, the cap cannot grow the text back.
            if (cleaned.size() > maxCharacters * 8 + 64) break;
        }
        i += units - 1;
    }
    if (simpleGraphemeCount(cleaned).value_or(maxCharacters + 1) <= maxCharacters) return cleaned;
    return graphemePrefix(cleaned, maxCharacters);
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

QString stripHTMLToText(const QString& html) {
    using O = QRegularExpression;
    static const O blocks(QStringLiteral(R"(<(nav|script|style|svg)\b[^>]*>.*?</\1\s*>)"),
                          O::CaseInsensitiveOption | O::DotMatchesEverythingOption);
    static const O breaks(QStringLiteral(R"(<br\s*/?>|</(p|div|li|h[1-6])\s*>)"), O::CaseInsensitiveOption);
    static const O tags(QStringLiteral("<[^>]+>"));
    static const O spaces(QStringLiteral(R"([ \t\f\v\r\x{00A0}]+)"));
    QString text = html;
    text.remove(blocks);
    text.replace(breaks, QStringLiteral("\n"));
    text.replace(tags, QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line = line.replace(spaces, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(u'\n');
}

}  // namespace ts
