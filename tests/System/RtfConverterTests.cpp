/*
 * Gives small RTF documents to rtfToPlainText and compares the whole text that comes back. The
 * function returns an optional: a text, which may be empty, for input that opens as RTF, and
 * nothing for input that does not. The first test checks the texts from a table of named cases,
 * the second the line between an empty text and none.
 */
#include "System/RichText/RtfConverter.h"

#include <gtest/gtest.h>

using ts::rtfToPlainText;

// GoogleTest finds this overload through the global namespace, where QString lives, and calls it
// to show both texts of a failed comparison.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

TEST(RtfConverter, PlainTextOfDocuments) {
    const struct {
        const char* name;
        // Built from a C string, so the bytes end at the first NUL: a case cannot hold one.
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"paragraph marks", R"({\rtf1\ansi Hello\par World\par})", "Hello\nWorld\n"},
        {"an empty paragraph", R"({\rtf1 A\par\par B})", "A\n\nB"},
        {"line, tab, page, raw line breaks", "{\\rtf1 a\\line b\\tab c\\page d\r\ne\\\nf}",
         "a\nb\tc\nd"
         "e\nf"},
        {"escapes and symbols", R"({\rtf1 \{x\} \\ a\~b \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         QStringLiteral("{x} \\ a\u00A0b —–•‘’“”")},
        {"code page 1252 by default", R"({\rtf1\ansi Caf\'e9 \'80 \'93q\'94})", QStringLiteral("Café € “q”")},
        {"declared code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", QStringLiteral("Привет")},
        {"a font's charset",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times;}{\f1\fcharset204 Arial Cyr;}}\f0 \'e9 {\f1 \'cf\'f0\'e8}\'e9})",
         QStringLiteral("é Приé")},
        {"double-byte code page", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'93\'fa})", QStringLiteral("あ日")},
        {"\\u with one fallback", R"({\rtf1 caf\u233?s})", QStringLiteral("cafés")},
        {"\\u with \\uc0 and \\uc2", R"({\rtf1 {\uc0\u233 x}{\uc2\u233\'3f\'3fy}\u233?z})", QStringLiteral("éxéyéz")},
        {"\\u negative and surrogates", R"({\rtf1 \u-3913?\u-10179?\u-8704?})", QStringLiteral("\uF0B7\U0001F600")},
        {"skipped destinations",
         R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s1 Heading;}})"
         R"({\info{\title Secret}{\author Ann}}{\*\generator Writer;}{\header Top}{\footer Bottom})"
         R"({\*\unknown hidden}Body\par})",
         "Body\n"},
        {"pictures and binary data",
         "{\\rtf1 A{\\pict\\pngblip 89504e47}{\\*\\shppict{\\pict\\bin4 ab}c}}B{\\object{\\*\\objdata 0102}{\\result "
         "R}}}",
         "AB"},
        {"fields keep their result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}} end})",
         "link end"},
        {"tables", R"({\rtf1 \trowd\cellx1000\cellx2000 A\cell B\cell\row \trowd C\cell D\cell\row})", "A\nB\nC\nD\n"},
        {"leading white space, no closing brace", "\n {\\rtf1 open", "open"},
    };
    // EXPECT, not ASSERT, so one failing case does not hide those after it.
    for (const auto& c : cases) EXPECT_EQ(rtfToPlainText(c.rtf), c.text) << c.name;
}

TEST(RtfConverter, RefusesWhatIsNoRtf) {
    for (const QByteArray& data :
         {QByteArray(), QByteArray("plain text"), QByteArray("{\\rtx1 x}"), QByteArray("{rtf1}")})
        EXPECT_EQ(rtfToPlainText(data), std::nullopt) << data.constData();
    // A document without text is still RTF: the optional holds an empty string.
    EXPECT_EQ(rtfToPlainText("{\\rtf1}"), QString(""));
}
