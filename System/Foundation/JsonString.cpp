/*
 * Turns UTF-16 text into a quoted, escaped UTF-8 JSON string in one pass. appendString grows the
 * array to the worst case, has writeString fill the new tail, then cuts the array at the returned
 * end. A null end, from a lone surrogate, cuts it back to its old length.
 */
#include "System/Foundation/JsonString.h"

#include <QChar>

namespace ts::json {

// Checks no bounds and adds no terminating zero; on nullptr, bytes already written stay in the
// buffer.
char* writeString(char* to, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    *to++ = '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t u = *p;
        if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
            *to++ = char(u);
            ++p;
            continue;
        }
        if (u < 0x80) {
            *to++ = '\\';
            switch (u) {
            case u'"': *to++ = '"'; break;
            case u'\\': *to++ = '\\'; break;
            case 0x8: *to++ = 'b'; break;
            case 0xc: *to++ = 'f'; break;
            case 0xa: *to++ = 'n'; break;
            case 0xd: *to++ = 'r'; break;
            case 0x9: *to++ = 't'; break;
            default:
                *to++ = 'u';
                *to++ = '0';
                *to++ = '0';
                *to++ = hex[u >> 4];
                *to++ = hex[u & 0xf];
            }
            ++p;
            continue;
        }
        // A non-ASCII character, written as UTF-8.
        char32_t code = u;
        if (QChar::isHighSurrogate(u)) {
            // The end is tested first, since a high surrogate may be the last unit.
            if (p + 1 == end || !QChar::isLowSurrogate(p[1])) return nullptr;
            code = QChar::surrogateToUcs4(p[0], p[1]);
            p += 2;
        } else if (QChar::isLowSurrogate(u)) {
            return nullptr;
        } else {
            ++p;
        }
        // The last six bits are written after the branches, for every length: U+00E9 gives 0xc3
        // here, then 0xa9.
        if (code < 0x800) {
            *to++ = char(0xc0 | (code >> 6));
        } else if (code < 0x10000) {
            *to++ = char(0xe0 | (code >> 12));
            *to++ = char(0x80 | ((code >> 6) & 0x3f));
        } else {
            *to++ = char(0xf0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3f));
            *to++ = char(0x80 | ((code >> 6) & 0x3f));
        }
        *to++ = char(0x80 | (code & 0x3f));
    }
    *to++ = '"';
    return to;
}

bool appendString(QByteArray& out, QStringView text) {
    // Written into room for the longest form, then cut to what was written.
    const qsizetype at = out.size();
    out.resize(at + maxStringSize(text.size()));
    // data() is taken after the resize, which may move the bytes.
    char* const end = writeString(out.data() + at, text);
    out.truncate(end ? end - out.constData() : at);
    return end != nullptr;
}

}  // namespace ts::json
