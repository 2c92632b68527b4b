#include "Tessaly/Connections/MailText.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <cstring>
#include <gmime/gmime.h>
#include <memory>
#include <mutex>
#include <unicode/ucnv.h>

namespace {

// GMime is set up once, at the first message read.
void initGmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

bool isA(GMimeObject* object, GType type) {
    return object && g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(object), type);
}

// Nesting deeper than this is not searched for a body.
constexpr int kMaxDepth = 32;
const QString kCRLF = QStringLiteral("\r\n");

// UTF-8 text of bytes, invalid sequences replaced.
QString lenientUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString windows1252(const QByteArray& bytes) { return ts::fromWindows1252(bytes); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text without spaces and tabs at either end.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

// Runs of white space (no-break spaces included) as one space, none at the ends.
QString collapseWhiteSpace(const QString& text) { return text.simplified(); }

// ---- character sets

enum class Ending {
    complete,  // bytes that end in the middle of a character are not text
    cut,       // the bytes may stop inside a character: that last piece is dropped
};

// The bytes in the named character set through ICU; none when the set is unknown or,
// when `strict`, the bytes are not text in it (else such bytes become U+FFFD).
std::optional<QString> icuDecode(const QByteArray& bytes, const char* charset, bool strict, Ending ending) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(charset, &status), ucnv_close);
    if (U_FAILURE(status) || !converter) return std::nullopt;
    if (strict) {
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status)) return std::nullopt;
    }
    QString out;
    out.resize(bytes.size() + 16);
    const char* source = bytes.constData();
    const char* const sourceEnd = source + bytes.size();
    qsizetype written = 0;
    for (;;) {
        auto* const begin = reinterpret_cast<UChar*>(out.data());
        UChar* target = begin + written;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, begin + out.size(), &source, sourceEnd, nullptr,
                       ending == Ending::complete, &status);
        written = target - begin;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        break;
    }
    out.truncate(written);
    return out;
}

// Latin-1 and its names, read as Windows-1252 as mail readers do (ISO-8859-15 and the
// other 8859 sets are sets of their own).
bool isLatin1Family(const QString& name) {
    static const QStringList names{"iso-8859-1",   "iso8859-1", "iso_8859-1", "iso_8859-1:1987", "latin1",
                                   "latin-1",      "l1",        "cp819",      "ibm819",          "iso-ir-100",
                                   "windows-1252", "cp1252",    "x-cp1252"};
    return names.contains(name);
}

bool isUnicodeDefault(const QString& name) { return name.isEmpty() || name == u"utf-8" || name == u"utf8"; }

// Body bytes in the part's character set. A set that names no known encoding, or none,
// reads as UTF-8 and then Windows-1252; bytes that are not text in the named set are
// tried as UTF-8 and then read with U+FFFD for what does not decode.
QString decodeBody(const QByteArray& bytes, const QString& charset) {
    const QString name = charset.trimmed().toLower();
    if (isLatin1Family(name)) return windows1252(bytes);
    const QByteArray icuName = name.toLatin1();
    if (!isUnicodeDefault(name)) {
        if (std::optional<QString> text = icuDecode(bytes, icuName.constData(), true, Ending::cut)) return *text;
    }
    if (std::optional<QString> text = icuDecode(bytes, "UTF-8", true, Ending::cut)) return *text;
    if (isUnicodeDefault(name) || name == u"us-ascii" || name == u"ascii") return windows1252(bytes);
    if (std::optional<QString> text = icuDecode(bytes, icuName.constData(), false, Ending::cut)) return *text;
    return windows1252(bytes);
}

// ---- MIME

QByteArray lowerText(const char* text) { return QByteArray(text ? text : "").toLower(); }

bool isAttachment(GMimeObject* object) {
    return lowerText(g_mime_object_get_disposition(object)).trimmed() == "attachment";
}

// The message's body: its first plain-text part in tree order, else its first HTML
// part; attachments are skipped, and of a multipart/related only its start part counts.
struct FoundBody {
    GMimePart* plain = nullptr;
    GMimePart* html = nullptr;
};

void findBody(GMimeObject* object, FoundBody& found, int depth) {
    if (!object || found.plain || depth > kMaxDepth || isAttachment(object)) return;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) return;
    const QByteArray media = lowerText(g_mime_content_type_get_media_type(type));
    const QByteArray subtype = lowerText(g_mime_content_type_get_media_subtype(type));
    if (media == "text") {
        if (!isA(object, g_mime_part_get_type())) return;
        if (subtype == "plain")
            found.plain = reinterpret_cast<GMimePart*>(object);
        else if (subtype == "html" && !found.html)
            found.html = reinterpret_cast<GMimePart*>(object);
        return;
    }
    if (media != "multipart" || !isA(object, g_mime_multipart_get_type())) return;
    auto* multipart = reinterpret_cast<GMimeMultipart*>(object);
    const int count = g_mime_multipart_get_count(multipart);
    if (subtype != "related") {
        for (int i = 0; i < count && !found.plain; ++i)
            findBody(g_mime_multipart_get_part(multipart, i), found, depth + 1);
        return;
    }
    GMimeObject* start = count > 0 ? g_mime_multipart_get_part(multipart, 0) : nullptr;
    QByteArray startID = QByteArray(g_mime_content_type_get_parameter(type, "start")).trimmed();
    if (startID.startsWith('<') && startID.endsWith('>')) startID = startID.mid(1, startID.size() - 2);
    for (int i = 0; i < count && !startID.isEmpty(); ++i) {
        GMimeObject* part = g_mime_multipart_get_part(multipart, i);
        if (part && startID == g_mime_object_get_content_id(part)) {
            start = part;
            break;
        }
    }
    findBody(start, found, depth + 1);
}

QByteArray streamBytes(GMimeStream* stream) {
    GByteArray* array = g_mime_stream_mem_get_byte_array(reinterpret_cast<GMimeStreamMem*>(stream));
    return array ? QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len)) : QByteArray();
}

// Base64 content holds only its alphabet, padding and white space.
bool isBase64Text(const QByteArray& encoded) {
    return std::all_of(encoded.begin(), encoded.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
}

// The part's text: its content decoded from its transfer encoding and character set;
// none when its Base64 is damaged.
std::optional<QString> partText(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return QString();
    if (g_mime_part_get_content_encoding(part) == GMIME_CONTENT_ENCODING_BASE64) {
        GMimeStream* encoded = g_mime_data_wrapper_get_stream(content);
        const Owned<GMimeStream> copy(g_mime_stream_mem_new());
        if (!encoded || g_mime_stream_reset(encoded) < 0 || g_mime_stream_write_to_stream(encoded, copy.get()) < 0 ||
            !isBase64Text(streamBytes(copy.get())))
            return std::nullopt;
    }
    const Owned<GMimeStream> decoded(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, decoded.get()) < 0) return std::nullopt;
    GMimeContentType* type = g_mime_object_get_content_type(reinterpret_cast<GMimeObject*>(part));
    const char* charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr;
    return decodeBody(streamBytes(decoded.get()), QString::fromUtf8(charset ? charset : ""));
}

// The header value's encoded words decoded by GMime.
QString decodeHeaderText(const QString& value) {
    if (value.isEmpty()) return value;
    const QByteArray utf8 = value.toUtf8();
    char* decoded = g_mime_utils_header_decode_text(nullptr, utf8.constData());
    if (!decoded) return value;
    QString text = QString::fromUtf8(decoded);
    g_free(decoded);
    return text;
}

// The visible text of a whole message's body; none when it has no body to show or the
// body does not decode.
std::optional<QString> bodyText(const QByteArray& raw) {
    const Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const Owned<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message) return std::nullopt;
    FoundBody found;
    findBody(g_mime_message_get_mime_part(message.get()), found, 0);
    GMimePart* part = found.plain ? found.plain : found.html;
    if (!part) return std::nullopt;
    std::optional<QString> text = partText(part);
    if (text && !found.plain) text = ts::stripHTMLToText(*text);
    return text;
}

}  // namespace

namespace {

// The character set the header's Content-Type names; empty without one.
QString headerCharset(const QByteArray& header) {
    static const QRegularExpression charset(
        QStringLiteral(R"((?:^|\r\n)content-type:[^\r]*(?:\r\n[ \t][^\r]*)*?;\s*charset\s*=\s*"?([^";\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(header)).captured(1);
}

// A header line's raw bytes as mail readers read them: UTF-8 when they are UTF-8, else in
// the message's character set, else Windows-1252.
QString headerLineText(const QByteArray& line, const QString& charset) {
    if (std::optional<QString> text = icuDecode(line, "UTF-8", true, Ending::complete)) return *text;
    return decodeText(line, charset).value_or(windows1252(line));
}

}  // namespace

QHash<QString, QString> parseHeaderFields(const QByteArray& header) {
    QHash<QString, QString> fields;
    std::optional<QString> last;
    const QString charset = headerCharset(header);
    for (const QByteArray& bytes : header.split('\n')) {
        const QString line = headerLineText(bytes.endsWith('\r') ? bytes.chopped(1) : bytes, charset);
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
    const QString name = charset.trimmed().toLower();
    if (isLatin1Family(name)) return windows1252(bytes);
    if (!isUnicodeDefault(name)) {
        const QByteArray icuName = name.toLatin1();
        if (icuDecode({}, icuName.constData(), false, Ending::complete))  // a set ICU knows
            return icuDecode(bytes, icuName.constData(), true, Ending::complete);
    }
    if (std::optional<QString> text = icuDecode(bytes, "UTF-8", true, Ending::complete)) return text;
    return windows1252(bytes);
}

QString decodeEncodedWords(const QString& value) {
    if (!value.contains(QLatin1String("=?"))) return value;
    initGmime();
    // Adjacent words of one character set are joined as bytes first (a character may be
    // split between them) and given to GMime as one word. A word whose content cannot
    // decode stays as it is; the text around it is decoded on its own.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]*=*$"));
    QString decoded, pending, runCharset;
    std::optional<QByteArray> run;
    const auto closeRun = [&] {
        if (run)
            pending += QStringLiteral("=?") + runCharset + QStringLiteral("?B?") +
                       QString::fromLatin1(run->toBase64()) + QStringLiteral("?=");
        run.reset();
    };
    qsizetype last = 0;
    for (auto it = word.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringView gap = QStringView(value).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString charset = m.captured(1);
        QString encoded = m.captured(3);
        std::optional<QByteArray> bytes;
        if (m.captured(2).compare(QLatin1String("b"), Qt::CaseInsensitive) == 0) {
            if (base64.match(encoded).hasMatch() && encoded.size() % 4 != 1) {
                while (encoded.size() % 4) encoded += u'=';
                bytes = QByteArray::fromBase64(encoded.toLatin1());
            }
        } else {
            bytes = decodeQuotedPrintable(encoded.replace(u'_', u' '));
        }
        if (!bytes) {
            closeRun();
            decoded += decodeHeaderText(pending) + gap + m.captured(0);
            pending.clear();
            continue;
        }
        if (run && gap.trimmed().isEmpty() && charset.compare(runCharset, Qt::CaseInsensitive) == 0) {
            *run += *bytes;
            continue;
        }
        closeRun();
        pending += gap;
        runCharset = charset;
        run = *bytes;
    }
    closeRun();
    pending += QStringView(value).mid(last);
    return decoded + decodeHeaderText(pending);
}

QString messageSnippet(const QByteArray& header, const QByteArray& body, int limit) {
    initGmime();
    QByteArray raw = "MIME-Version: 1.0\r\n" + header;
    while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
    raw += "\r\n\r\n" + body;
    const std::optional<QString> text = bodyText(raw);
    return text ? ts::graphemePrefix(collapseWhiteSpace(*text), limit) : QString();
}

QString bodySnippet(const QByteArray& body, int limit) {
    // No header: what the body shows stands in for it.
    const QString text = lenientUtf8(body);
    for (const QString& line : text.split(kCRLF)) {
        if (line.startsWith(QLatin1String("--")) && line.size() > 2 && !line.contains(QLatin1Char(' '))) {
            QString boundary = line.mid(2);
            boundary.remove(QLatin1Char('"'));
            return messageSnippet("Content-Type: multipart/mixed; boundary=\"" + boundary.toUtf8() + '"', body, limit);
        }
    }
    QByteArray header;
    static const QRegularExpression upperEscape(QStringLiteral("=[0-9A-F]{2}"));
    if (text.contains(QLatin1String("</")) || text.toLower().contains(QLatin1String("<div")))
        header += "Content-Type: text/html\r\n";
    if (text.contains(QLatin1String("=\r\n")) || text.contains(upperEscape))
        header += "Content-Transfer-Encoding: quoted-printable\r\n";
    return messageSnippet(header, body, limit);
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
    const QString bare = trimSpacesAndTabs(from);
    // "address (comment)": the comment names the address.
    const qsizetype start = bare.indexOf(QLatin1Char('('));
    if (start >= 0) {
        QString comment;
        int depth = 0;
        qsizetype i = start;
        for (; i < bare.size(); ++i) {
            const QChar c = bare[i];
            if (c == u'\\' && i + 1 < bare.size()) {
                comment += bare[++i];
                continue;
            }
            if (c == u'(' && depth++ == 0) continue;
            if (c == u')' && --depth == 0) break;
            comment += c;
        }
        const QString address = trimSpacesAndTabs(bare.left(start) + bare.mid(i + 1));
        if (i < bare.size() && !address.isEmpty() && !address.contains(QLatin1Char(' ')))
            return {comment.trimmed(), address};
    }
    return {{}, bare};
}
