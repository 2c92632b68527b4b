#include "System/Foundation/JsonString.h"

#include <QChar>

namespace ts::json {

bool appendString(QByteArray& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t* run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\') ++p;
        if (p > run) {
            // The plain ASCII run, narrowed in one go.
            const qsizetype at = out.size();
            out.resize(at + (p - run));
            char* to = out.data() + at;
            for (const char16_t* c = run; c < p; ++c) *to++ = char(*c);
        }
        if (p == end) break;
        const char16_t u = *p;
        if (u < 0x80) {
            out += '\\';
            switch (u) {
            case u'"': out += '"'; break;
            case u'\\': out += '\\'; break;
            case 0x8: out += 'b'; break;
            case 0xc: out += 'f'; break;
            case 0xa: out += 'n'; break;
            case 0xd: out += 'r'; break;
            case 0x9: out += 't'; break;
            default:
                out += "u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            }
            ++p;
            continue;
        }
        // Non-ASCII characters, written as UTF-8.
        while (p < end && *p >= 0x80) {
            char32_t code = *p;
            if (QChar::isHighSurrogate(*p)) {
                if (p + 1 == end || !QChar::isLowSurrogate(p[1])) return false;
                code = QChar::surrogateToUcs4(p[0], p[1]);
                p += 2;
            } else if (QChar::isLowSurrogate(*p)) {
                return false;
            } else {
                ++p;
            }
            if (code < 0x800) {
                out += char(0xc0 | (code >> 6));
            } else if (code < 0x10000) {
                out += char(0xe0 | (code >> 12));
                out += char(0x80 | ((code >> 6) & 0x3f));
            } else {
                out += char(0xf0 | (code >> 18));
                out += char(0x80 | ((code >> 12) & 0x3f));
                out += char(0x80 | ((code >> 6) & 0x3f));
            }
            out += char(0x80 | (code & 0x3f));
        }
    }
    out += '"';
    return true;
}

}  // namespace ts::json
