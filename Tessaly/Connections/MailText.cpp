#include "Tessaly/Connections/MailText.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTimeZone>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// UTF-8 text of bytes, invalid sequences replaced.
QString lenientUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Windows-1252: Latin-1 with printable characters in 0x80-0x9F (unassigned bytes map
// to the control character of the same value).
QString windows1252(const QByteArray& bytes) {
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<QByteArray> strictBase64(const QByteArray& text) {
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

// The text without spaces and tabs at either end.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

QString collapseWhiteSpace(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString stripHTML(QString body) {
    static const QRegularExpression blocks(QStringLiteral("(?is)<(style|script)[^>]*>.*?</\\1>"));
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    body.replace(blocks, QStringLiteral(" "));
    body.replace(tags, QStringLiteral(" "));
    return replaceMailEntities(body);
}

enum class TransferEncoding { none, base64, quotedPrintable };

struct BodyPart {
    QString body;
    TransferEncoding encoding = TransferEncoding::none;
    bool isHTML = false;
    QString charset = QStringLiteral("utf-8");
};

// The part of a multipart body the snippet is made of, with what its header says.
BodyPart chooseBodyPart(const QString& text) {
    BodyPart part{text};
    QString boundary;
    for (const QString& line : text.split(kCRLF)) {
        if (line.startsWith(QLatin1String("--")) && line.size() > 2 && !line.contains(QLatin1Char(' '))) {
            boundary = line;
            break;
        }
    }
    if (boundary.isEmpty()) return part;

    QStringList pieces;
    for (const QString& piece : text.split(boundary)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("--")) pieces << trimmed;
    }
    QString chosen = text;
    if (!pieces.isEmpty()) {
        chosen = pieces.first();
        bool found = false;
        for (const char* wanted : {"content-type: text/plain", "content-type: text/html"}) {
            for (const QString& piece : pieces) {
                if (piece.toLower().contains(QLatin1String(wanted))) {
                    chosen = piece;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }

    const QStringList sections = chosen.split(QStringLiteral("\r\n\r\n"));
    const QString header = sections.first().toLower();
    if (header.contains(QLatin1String("content-type")) || header.contains(QLatin1String("content-transfer-encoding"))) {
        if (header.contains(QLatin1String("base64")))
            part.encoding = TransferEncoding::base64;
        else if (header.contains(QLatin1String("quoted-printable")))
            part.encoding = TransferEncoding::quotedPrintable;
        part.isHTML = header.contains(QLatin1String("text/html"));
        const qsizetype at = header.indexOf(QLatin1String("charset="));
        if (at >= 0) {
            QString name = header.mid(at + 8);
            static const QRegularExpression end(QStringLiteral(";| |\r\n"));
            const qsizetype stop = name.indexOf(end);
            if (stop >= 0) name.truncate(stop);
            name.remove(QLatin1Char('"'));
            part.charset = name;
        }
        part.body = sections.mid(1).join(QStringLiteral("\r\n\r\n"));
    } else {
        part.body = chosen;
    }
    const qsizetype cut = part.body.indexOf(boundary);
    if (cut >= 0) part.body.truncate(cut);
    return part;
}

}  // namespace

QHash<QString, QString> parseHeaderFields(const QByteArray& header) {
    QHash<QString, QString> fields;
    std::optional<QString> last;
    for (const QString& line : lenientUtf8(header).split(kCRLF)) {
        if (!line.isEmpty() && (line[0] == u' ' || line[0] == u'\t') && last) {
            fields[*last] += QLatin1Char(' ') + trimSpacesAndTabs(line);
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        last = line.left(colon).toLower();
        fields.insert(*last, trimSpacesAndTabs(line.mid(colon + 1)));
    }
    return fields;
}

std::optional<QDateTime> parseInternalDate(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})-([A-Za-z]{3})-(\\d{4}) (\\d{2}):(\\d{2}):(\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(trimSpacesAndTabs(text));
    if (!m.hasMatch()) return std::nullopt;
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const int month = int(months.indexOf(m.captured(2).toLower())) + 1;
    const QDate date(m.captured(3).toInt(), month, m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    const int hours = m.captured(8).toInt(), minutes = m.captured(9).toInt();
    if (month == 0 || !date.isValid() || !time.isValid() || hours > 23 || minutes > 59) return std::nullopt;
    const int offset = (m.captured(7) == u"-" ? -1 : 1) * (hours * 3600 + minutes * 60);
    return QDateTime(date, time, QTimeZone(offset)).toUTC();
}

QByteArray decodeQuotedPrintable(const QString& text) {
    QString soft = text;
    soft.remove(QStringLiteral("=\r\n"));
    soft.remove(QStringLiteral("=\n"));
    const QByteArray in = soft.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(in[i]);
    }
    return out;
}

std::optional<QString> decodeText(const QByteArray& bytes, const QString& charset) {
    const QString name = charset.toLower();
    if (name.contains(QLatin1String("8859-1")) || name.contains(QLatin1String("latin1")) ||
        name.contains(QLatin1String("windows-1252")))
        return windows1252(bytes);
    if (std::optional<QString> text = strictUtf8(bytes)) return text;
    return windows1252(bytes);
}

QString decodeEncodedWords(const QString& value) {
    if (!value.contains(QLatin1String("=?"))) return value;
    static const QRegularExpression between(QStringLiteral("\\?=\\s+=\\?"));
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    QString text = value;
    text.replace(between, QStringLiteral("?==?"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = word.globalMatch(text); it.hasNext();) matches << it.next();
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        const QString encoded = m->captured(3);
        std::optional<QByteArray> bytes;
        if (m->captured(2).toUpper() == u"B") {
            QByteArray padded = encoded.toLatin1();
            while (padded.size() % 4) padded.append('=');
            bytes = strictBase64(padded);
        } else {
            QString q = encoded;
            bytes = decodeQuotedPrintable(q.replace(QLatin1Char('_'), QLatin1Char(' ')));
        }
        if (!bytes) continue;
        const std::optional<QString> decoded = decodeText(*bytes, m->captured(1));
        if (!decoded) continue;
        text.replace(m->capturedStart(), m->capturedLength(), *decoded);
    }
    return text;
}

QString bodySnippet(const QByteArray& bytes, int limit) {
    BodyPart part = chooseBodyPart(lenientUtf8(bytes));

    static const QRegularExpression upperEscape(QStringLiteral("=[0-9A-F]{2}"));
    if (part.encoding == TransferEncoding::base64) {
        QByteArray compact;
        for (char c : part.body.toLatin1())
            if (!QChar::isSpace(uchar(c))) compact.append(c);
        compact.truncate(compact.size() - compact.size() % 4);
        if (std::optional<QByteArray> raw = strictBase64(compact))
            if (std::optional<QString> text = decodeText(*raw, part.charset)) part.body = *text;
    } else if (part.encoding == TransferEncoding::quotedPrintable || part.body.contains(QLatin1String("=\r\n")) ||
               part.body.contains(upperEscape)) {
        if (std::optional<QString> text = decodeText(decodeQuotedPrintable(part.body), part.charset)) part.body = *text;
    }

    if (part.isHTML || part.body.contains(QLatin1String("</")) || part.body.toLower().contains(QLatin1String("<div")))
        part.body = stripHTML(part.body);
    return ts::graphemePrefix(collapseWhiteSpace(part.body), limit);
}

QString replaceMailEntities(QString text) {
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

Mailbox splitMailbox(const QString& from) {
    const qsizetype open = from.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = from.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close >= 0 && open < close) {
        QString name = from.left(open);
        static const QRegularExpression edges(QStringLiteral("^[ \"]+|[ \"]+$"));
        name.remove(edges);
        return {name, from.mid(open + 1, close - open - 1)};
    }
    return {{}, trimSpacesAndTabs(from)};
}
