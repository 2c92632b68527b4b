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
        for (const char16_t* c = run; c < p; ++c) out += char(*c);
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
        run = p;
        while (p < end && *p >= 0x80) {
            if (QChar::isHighSurrogate(*p)) {
                if (p + 1 == end || !QChar::isLowSurrogate(p[1])) return false;
                p += 2;
            } else if (QChar::isLowSurrogate(*p)) {
                return false;
            } else {
                ++p;
            }
        }
        out += QStringView(run, p).toUtf8();
    }
    out += '"';
    return true;
}

}  // namespace ts::json
