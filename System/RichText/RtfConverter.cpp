/*
 * Turns RTF bytes into plain text in one forward pass, keeping paragraph breaks and special
 * characters and dropping formatting. The entry point tests the signature, then the converter's
 * loop sends braces to a stack of group states, backslashes to the control parser and other
 * characters to the text path. Bytes of a code page are not decoded at once: they gather in a
 * pending run, and that run must be flushed before anything else is appended, or the output order
 * breaks. The font table has to come before the text that uses it, because it fills the map that
 * turns a font number into a code page.
 */
#include "RtfConverter.h"

#include <unicode/ucnv.h>

#include <QHash>
#include <array>
#include <string_view>
#include <vector>

namespace ts {
namespace {

constexpr int kDefaultCodePage = 1252;

// The code page of a font's \fcharset; 0 for "the document's own".
int codePageOfCharset(int charset) {
    // Charset 0 answers 1252, not 0, so such a font overrides the document's code page: under
    // \ansicpg1251, text in a \fcharset0 font is still decoded as 1252. For an unlisted charset
    // the caller stores nothing.
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Decodes bytes of a Windows (or Mac) code page through ICU; unknown pages as 1252.
QString decodeCodePage(const QByteArray& bytes, int codePage) {
    if (bytes.isEmpty()) return {};
    // Names are tried in order until one opens and converts. Page 10000 has its own list because
    // its converter is not named after the number.
    const std::array<std::string, 3> names =
        codePage == 10000 ? std::array<std::string, 3>{"macintosh", "macos-0_2-10.2", "cp1252"}
                          : std::array<std::string, 3>{"cp" + std::to_string(codePage),
                                                       "windows-" + std::to_string(codePage), "cp1252"};
    for (const std::string& name : names) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.c_str(), &status);
        if (U_FAILURE(status) || !converter) continue;
        // Room for two UTF-16 units per byte plus a terminator. A result that still does not fit
        // counts as a failure and moves on to the next name.
        QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                             bytes.constData(), int32_t(bytes.size()), &status);
        ucnv_close(converter);
        if (U_FAILURE(status)) continue;
        out.truncate(length);
        return out;
    }
    // Reached only when no converter worked; Latin-1 maps each byte to one character, so the text
    // keeps its length.
    return QString::fromLatin1(bytes);
}

// Destinations whose text is not part of the document's body.
bool isSkippedDestination(std::string_view word) {
    static constexpr std::array<std::string_view, 44> skipped{"fonttbl",
                                                              "colortbl",
                                                              "stylesheet",
                                                              "info",
                                                              "pict",
                                                              "header",
                                                              "headerl",
                                                              "headerr",
                                                              "headerf",
                                                              "footer",
                                                              "footerl",
                                                              "footerr",
                                                              "footerf",
                                                              "footnote",
                                                              "annotation",
                                                              "listtable",
                                                              "listoverridetable",
                                                              "revtbl",
                                                              "rsidtbl",
                                                              "generator",
                                                              "xmlnstbl",
                                                              "themedata",
                                                              "colorschememapping",
                                                              "datastore",
                                                              "latentstyles",
                                                              "pgdsctbl",
                                                              "fldinst",
                                                              "filetbl",
                                                              "nonshppict",
                                                              "shpinst",
                                                              "template",
                                                              "userprops",
                                                              "docvar",
                                                              "mmathPr",
                                                              "object",
                                                              "objdata",
                                                              "atnauthor",
                                                              "atnid",
                                                              "bkmkstart",
                                                              "bkmkend",
                                                              "field_instruction",
                                                              "pn",
                                                              "xe",
                                                              "tc"};
    for (std::string_view s : skipped)
        if (s == word) return true;
    return false;
}

struct GroupState {
    bool skip = false;
    bool fontTable = false;
    int unicodeSkip = 1;  // \uc: fallback characters after each \u
    int codePage = 0;     // 0: the document's own
};

// Good for one run: the output, the font map and the group stack are not reset. It holds only a
// view, so the caller's bytes must outlive it.
class Converter {
public:
    explicit Converter(QByteArrayView data) : m_data(data) {}

    QString run() {
        // A base entry beneath the document's own group, so that state() has something to return
        // before the first brace is read.
        m_states.push_back({});
        qsizetype i = 0;
        const qsizetype n = m_data.size();
        while (i < n) {
            const char c = m_data[i];
            if (c == '{') {
                flushBytes();
                m_fallbackLeft = 0;
                m_states.push_back(m_states.back());
                ++i;
            } else if (c == '}') {
                flushBytes();
                m_fallbackLeft = 0;
                m_states.pop_back();
                if (m_states.empty()) break;  // the document's closing brace
                ++i;
            } else if (c == '\\') {
                i = control(i + 1);
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks are only layout of the source. They neither flush the pending
                // bytes nor use up a fallback, so a double-byte character whose two escapes are
                // split over two lines still decodes as one.
                ++i;
            } else {
                if (!consumeFallback()) text(c);
                ++i;
            }
        }
        flushBytes();
        return m_out;
    }

private:
    GroupState& state() { return m_states.back(); }

    // A fallback character after \uN is dropped; true when this one was.
    bool consumeFallback() {
        if (m_fallbackLeft <= 0) return false;
        --m_fallbackLeft;
        return true;
    }

    void text(char c) {
        // Font names inside the font table are dropped here, as is the text of skipped
        // destinations.
        if (state().skip || state().fontTable) return;
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            m_bytes.append(c);
            m_bytesCodePage = codePage();
            return;
        }
        // An ASCII character goes straight to the output, so the bytes waiting before it must be
        // decoded first.
        flushBytes();
        m_out.append(QLatin1Char(c));
    }

    // Takes a byte from a \'hh escape. Values below 0x80 join the run too, since they can be the
    // second half of a character: \'83\'41 on page 932 is one katakana letter, not a stray byte
    // and an "A".
    void byte(unsigned char b) {
        if (state().skip || state().fontTable) return;
        const int page = codePage();
        // A run is decoded with a single page, so a font change between two escapes closes the old
        // run first.
        if (!m_bytes.isEmpty() && m_bytesCodePage != page) flushBytes();
        m_bytes.append(char(b));
        m_bytesCodePage = page;
    }

    void append(QStringView s) {
        if (state().skip || state().fontTable) return;
        flushBytes();
        m_out.append(s);
    }

    // Uses the page recorded with the bytes, not the current one, because the font may have
    // changed since they were gathered.
    void flushBytes() {
        if (m_bytes.isEmpty()) return;
        m_out.append(decodeCodePage(m_bytes, m_bytesCodePage));
        m_bytes.clear();
    }

    // The document's page is looked up at the time of use, so a group that holds 0 follows a later
    // \ansicpg.
    int codePage() const {
        const int page = m_states.back().codePage;
        return page != 0 ? page : m_documentCodePage;
    }

    void paragraphEnd() { append(u"\n"); }

    // Ends a row without doubling the break its last cell already wrote: "a\cell b\cell\row" gives
    // "a", "b" and one line break after each. Nothing is added at the very start of the output.
    void rowEnd() {
        if (state().skip || state().fontTable) return;
        flushBytes();
        if (!m_out.isEmpty() && !m_out.endsWith(QLatin1Char('\n'))) m_out.append(QLatin1Char('\n'));
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads the control word or symbol after a backslash at `i`; returns where the next token starts.
    qsizetype control(qsizetype i) {
        const qsizetype n = m_data.size();
        if (i >= n) return n;
        const char c = m_data[i];
        if (!isLetter(c)) return symbol(i);

        const qsizetype start = i;
        while (i < n && isLetter(m_data[i]) && i - start < 32) ++i;
        const std::string word(m_data.data() + start, size_t(i - start));
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        // A minus sign belongs to the word only when a digit follows; in "\tab-x" the hyphen stays
        // in the text.
        if (i < n && m_data[i] == '-' && i + 1 < n && isDigit(m_data[i + 1])) {
            negative = true;
            ++i;
        }
        const qsizetype digitsStart = i;
        while (i < n && isDigit(m_data[i])) {
            // Digits past the tenth are read but not counted, which keeps the value within range
            // and keeps the rest of the number out of the text.
            if (i - digitsStart < 10) param = param * 10 + (m_data[i] - '0');
            ++i;
        }
        hasParam = i > digitsStart;
        if (negative) param = -param;
        // One space ends the control word and is part of it; a second space is text.
        if (i < n && m_data[i] == ' ') ++i;

        // Must come before the other handling: the raw bytes may contain braces and backslashes
        // that would upset the group stack if parsed. A missing or negative length skips nothing,
        // and one that is too long stops at the end of the data.
        if (word == "bin") {  // raw binary data follows, in any state
            const qsizetype skip = hasParam && param > 0 ? qsizetype(param) : 0;
            return std::min(n, i + skip);
        }
        // A whole control word counts as one fallback character and is then not carried out.
        if (consumeFallback()) return i;
        controlWord(word, hasParam ? std::optional<long long>(param) : std::nullopt);
        return i;
    }

    qsizetype symbol(qsizetype i) {
        const qsizetype n = m_data.size();
        const char c = m_data[i];
        if (c == '\'') {
            const int high = i + 1 < n ? hexValue(m_data[i + 1]) : -1;
            const int low = i + 2 < n ? hexValue(m_data[i + 2]) : -1;
            // Without two hex digits only the apostrophe is passed over, and what follows is read
            // as ordinary input.
            if (high < 0 || low < 0) return i + 1;
            // The four characters of the escape count as a single fallback character.
            if (!consumeFallback()) byte(static_cast<unsigned char>(high * 16 + low));
            return i + 3;
        }
        if (c == '*') {
            state().skip = true;  // an optional destination this reader does not know
            return i + 1;
        }
        if (consumeFallback()) return i + 1;
        switch (c) {
        case '\\': append(u"\\"); break;
        case '{': append(u"{"); break;
        case '}': append(u"}"); break;
        case '~': append(u"\u00A0"); break;
        case '_': append(u"\u2011"); break;
        // A backslash before a line break means a paragraph. For CR LF only the CR is taken here;
        // the main loop ignores the LF, so one break results.
        case '\n':
        case '\r': paragraphEnd(); break;
        default: break;  // \- optional hyphen, \| \: and others add nothing
        }
        return i + 1;
    }

    void controlWord(const std::string& word, std::optional<long long> param) {
        GroupState& s = state();
        if (isSkippedDestination(word)) {
            if (word == "fonttbl") {
                // Not marked as skipped, because the words inside are still needed to build the
                // font map. The flag is copied into the nested group of each font.
                s.fontTable = true;
                return;
            }
            s.skip = true;
            return;
        }
        if (s.fontTable) {
            // Remembers which font the following \fcharset or \cpg describes. "{\f1\fcharset204
            // Arial;}" stores 1251 for font 1, so a later \f1 makes \'cf a Cyrillic letter. If
            // both words are present, the later one wins.
            if (word == "f" && param)
                m_definingFont = int(*param);
            else if (word == "fcharset" && param) {
                if (const int page = codePageOfCharset(int(*param)); page != 0)
                    m_fontCodePages.insert(m_definingFont, page);
            } else if (word == "cpg" && param && *param > 0)
                m_fontCodePages.insert(m_definingFont, int(*param));
            return;
        }
        if (const std::optional<std::u16string_view> text = wordText(word)) {
            append(*text);
        } else if (word == "par" || word == "sect" || word == "page" || word == "line") {
            paragraphEnd();
        } else if (word == "cell" || word == "nestcell") {
            paragraphEnd();  // each cell is a paragraph of its own
        } else if (word == "row" || word == "nestrow") {
            rowEnd();
        } else if (word == "u" && param) {
            long long code = *param;
            if (code < 0) code += 65536;
            if (code >= 0 && code <= 0xFFFF) appendUnit(char16_t(code));
            m_fallbackLeft = s.unicodeSkip;
        } else if (word == "uc" && param) {
            s.unicodeSkip = int(std::clamp<long long>(*param, 0, 16));
        } else if (word == "ansicpg" && param && *param > 0) {
            m_documentCodePage = int(*param);
        } else if (const int page = documentCodePageWord(word); page != 0) {
            m_documentCodePage = page;
        } else if (word == "f" && param) {
            // A font without an entry yields 0, which returns the group to the document's page.
            s.codePage = m_fontCodePages.value(int(*param), 0);
        }
    }

    // Control words that stand for a character.
    static std::optional<std::u16string_view> wordText(std::string_view word) {
        static constexpr std::pair<std::string_view, std::u16string_view> table[]{
            {"tab", u"\t"},         {"emdash", u"\u2014"},  {"endash", u"\u2013"},    {"bullet", u"\u2022"},
            {"lquote", u"\u2018"},  {"rquote", u"\u2019"},  {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"},
            {"emspace", u"\u2003"}, {"enspace", u"\u2002"}, {"qmspace", u"\u2005"},
        };
        for (const auto& [name, text] : table)
            if (name == word) return text;
        return std::nullopt;
    }

    // The character sets named by a control word of the header.
    static int documentCodePageWord(std::string_view word) {
        if (word == "mac") return 10000;
        if (word == "pc") return 437;
        if (word == "pca") return 850;
        // 0 means that the word names no character set, and the caller goes on to its next test.
        return 0;
    }

    void appendUnit(char16_t unit) {
        if (state().skip || state().fontTable) return;
        flushBytes();
        m_out.append(QChar(unit));
    }

    QByteArrayView m_data;
    std::vector<GroupState> m_states;
    QString m_out;
    QByteArray m_bytes;  // \'hh bytes waiting to be decoded together
    int m_bytesCodePage = kDefaultCodePage;
    int m_documentCodePage = kDefaultCodePage;
    int m_fallbackLeft = 0;
    int m_definingFont = 0;
    QHash<int, int> m_fontCodePages;
};

}  // namespace

std::optional<QString> rtfToPlainText(QByteArrayView rtf) {
    qsizetype start = 0;
    while (start < rtf.size() && (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n'))
        ++start;
    // No value means that the input is not RTF, while an RTF document without text gives an empty
    // string. Only the opening is tested; the version digit is not looked at.
    if (!rtf.sliced(start).startsWith("{\\rtf")) return std::nullopt;
    return Converter(rtf.sliced(start)).run();
}

}  // namespace ts
