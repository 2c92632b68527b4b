#include "System/Foundation/Text.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace ts;

TEST(Text, GraphemesCountWhatPeopleSee) {
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    const QString flagAndAccent = QString::fromUtf8("🇩🇪e\u0301");
    EXPECT_EQ(graphemeCount(family), 1);
    EXPECT_EQ(graphemeCount(flagAndAccent), 2);
    EXPECT_EQ(graphemeCount(QString()), 0);
    EXPECT_EQ(graphemePrefix(flagAndAccent, 1), QString::fromUtf8("🇩🇪"));
    EXPECT_EQ(graphemePrefix(family + QStringLiteral("ab"), 2), family + QStringLiteral("a"));
    EXPECT_EQ(graphemePrefix(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(graphemePrefix(QStringLiteral("ab"), 0), QString());
}

// The prefix reads only a head of the text, and a cluster that runs past it is still
// whole: long clusters, flags and a family at the head's edges give what the whole
// text's clusters give.
TEST(Text, GraphemePrefixOfALongTextIsTheWholeTextsPrefix) {
    QString text;
    for (int i = 0; i < 40; ++i)
        text +=
            QStringLiteral("e") + QString(i % 7 * 9, QChar(0x0301)) + QString::fromUtf8("🇩🇪👨‍👩‍👧x");
    text += QString(200000, u'a');
    for (const qsizetype count : {1, 3, 15, 16, 17, 63, 64, 65, 100, 159, 160, 161, 500}) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype pos = 0;
        for (qsizetype seen = 0; seen < count; ++seen) pos = finder.toNextBoundary();
        EXPECT_EQ(graphemePrefix(text, count), text.left(pos)) << count;
    }
}

// The quick count below U+0300 agrees with the boundary finder: every such character
// alone, beside a letter, CR, LF and itself, and at the edge where the quick path stops.
TEST(Text, QuickGraphemeCountAgreesWithTheFinder) {
    for (char16_t c = 0; c < 0x300; ++c) {
        const QString one(QChar{c});
        const QStringList texts{one, one + u'a', one + u'\r', one + u'\n', u'\r' + one, one + one, one + QChar(0x0301)};
        for (const QString& text : texts) {
            ASSERT_EQ(graphemeCount(text), graphemeCountByFinder(text)) << int(c);
        }
    }
    EXPECT_EQ(graphemeCount(QStringLiteral("a\r\nb\n\rc\r\r\n")), 8);
}

TEST(Text, WordsSplitAtEveryWhiteSpace) {
    const struct {
        QString text;
        qsizetype words;
    } cases[] = {
        {"", 0},
        {"  \t\n ", 0},
        {"one  two\tthree", 3},
        {"one\ntwo\rthree\vfour\ffive", 5},
        {QStringLiteral("a\u00A0b\u2028c\u2029d\u0085e\u3000f"), 6},
        {QStringLiteral("zero\u200Bwidth is no space"), 4},
    };
    for (const auto& c : cases) EXPECT_EQ(wordCount(c.text), c.words) << c.text.toStdString();
}

TEST(Text, Base64UrlWithAndWithoutPadding) {
    const QByteArray data("\xfb\xff\xfe", 3);
    EXPECT_EQ(base64UrlEncode(data), QByteArray("-__-"));
    EXPECT_EQ(base64UrlEncode("a"), QByteArray("YQ"));
    EXPECT_EQ(base64UrlEncode("a", true), QByteArray("YQ=="));
    EXPECT_EQ(*base64UrlDecode("YQ"), QByteArray("a"));
    EXPECT_EQ(*base64UrlDecode("YQ=="), QByteArray("a"));
    EXPECT_EQ(*base64UrlDecode("-__-"), data);
    EXPECT_FALSE(base64UrlDecode("Y"));
    EXPECT_FALSE(base64UrlDecode("+/+/"));
    EXPECT_FALSE(base64UrlDecode("YQ="));
}

TEST(Text, NumbersNeedFullConsumptionAndFiniteValues) {
    EXPECT_EQ(*parseDouble(u"12.5"), 12.5);
    EXPECT_EQ(*parseDouble(u"-0.25"), -0.25);
    for (const char16_t* bad : {u"", u"12.5x", u" 1", u"nan", u"inf", u"1e999", u"+1", u"1,5"})
        EXPECT_FALSE(parseDouble(bad)) << QString::fromUtf16(bad).toStdString();
    EXPECT_EQ(*parseInteger(u"-42"), -42);
    EXPECT_FALSE(parseInteger(u"4.2"));
    EXPECT_FALSE(parseInteger(u"99999999999999999999"));
}

TEST(Text, HtmlIsReducedToLines) {
    EXPECT_EQ(
        stripHTMLToText(QStringLiteral("<SCRIPT type=x>\nalert(1)\n</script>A<br/>B<div>C</DIV>&lt;b&gt; &quot;q&quot; "
                                       "&#39;s&#39;<svg><path/></svg>\n\n  x   y  ")),
        QStringLiteral("A\nB C\n<b> \"q\" 's'\nx y"));
    // Tags written as entities survive one pass and go with a second.
    EXPECT_EQ(stripHTMLToText(stripHTMLToText(QStringLiteral("&lt;p&gt;Hi&lt;/p&gt;"))), QStringLiteral("Hi"));
}

TEST(Text, OutsideTextLosesControlsAndFormatsAndKeepsItsCap) {
    // Each case: the text, its title, and the text as written.
    const struct {
        QString in;
        QString title;
        QString asWritten;
    } cases[] = {
        {QStringLiteral("  Buy\tmilk \n\n now "), QStringLiteral("Buy milk now"),
         QStringLiteral("  Buy\tmilk \n\n now ")},
        // Escape sequences go whole: CSI by ESC [ or U+009B, control strings to BEL, ST or the
        // end, and two-character escapes.
        {QStringLiteral("a\x1b[31mred\x07"), QStringLiteral("ared"), QStringLiteral("ared")},
        {QStringLiteral("Title\x1b[2J\x1b[31m"), QStringLiteral("Title"), QStringLiteral("Title")},
        {QString::fromUtf16(u"\u009B2J\u009B1;31mred"), QStringLiteral("red"), QStringLiteral("red")},
        {QStringLiteral("a\x1b]0;evil title\x07"
                        "b"),
         QStringLiteral("ab"), QStringLiteral("ab")},
        {QStringLiteral("a\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\b"), QStringLiteral("alinkb"),
         QStringLiteral("alinkb")},
        {QString::fromUtf16(u"a\u009D0;t\u009Cb\x1bPq#0\x1b\\c"), QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("a\x1b(Bb\x1b"
                        "7c"),
         QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("kept\x1b]2;to the end"), QStringLiteral("kept"), QStringLiteral("kept")},
        {QStringLiteral("bell\a esc\x1b[31m del\x7f c1\u0085!"), QStringLiteral("bell esc del c1 !"),
         QStringLiteral("bell esc del c1!")},
        {QStringLiteral("lone\rreturn, pair\r\nend\x0b\x0c"), QStringLiteral("lone return, pair end"),
         QStringLiteral("lone\nreturn, pair\nend")},
        {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("nul"), QStringLiteral("nul")},
        // Direction controls, zero-width space, BOM, soft hyphen and the other format characters.
        {QString::fromUtf16(u"invoice\u202Efdp.exe"), QStringLiteral("invoicefdp.exe"),
         QStringLiteral("invoicefdp.exe")},
        {QString::fromUtf16(u"zero\u200Bwidth\uFEFF\u200F\u200E"), QStringLiteral("zerowidth"),
         QStringLiteral("zerowidth")},
        {QString::fromUtf16(u"\u2066a\u2069\u061C\u180E\u00ADb\u2060\u202A\u202Cc"), QStringLiteral("abc"),
         QStringLiteral("abc")},
        {QString(QChar(0xD800)) + QStringLiteral("lone"), QStringLiteral("lone"), QStringLiteral("lone")},
        // Joiners, variation selectors, emoji tags and the signs before numbers stay.
        {QString::fromUtf16(u"caf\u00E9 \U0001F600"), QString::fromUtf16(u"caf\u00E9 \U0001F600"),
         QString::fromUtf16(u"caf\u00E9 \U0001F600")},
        {QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB coder"),
         QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB coder"),
         QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB coder")},
        {QString::fromUtf16(u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
         QString::fromUtf16(u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
         QString::fromUtf16(u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")},
        {QString::fromUtf16(u"\u0915\u094D\u200D\u0937"), QString::fromUtf16(u"\u0915\u094D\u200D\u0937"),
         QString::fromUtf16(u"\u0915\u094D\u200D\u0937")},
        {QString::fromUtf16(u"\u2764\uFE0F \u0031\uFE0F\u20E3"), QString::fromUtf16(u"\u2764\uFE0F \u0031\uFE0F\u20E3"),
         QString::fromUtf16(u"\u2764\uFE0F \u0031\uFE0F\u20E3")},
        {QString::fromUtf16(u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
         QString::fromUtf16(u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
         QString::fromUtf16(u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F")},
        // A joiner that joins nothing goes.
        {QString::fromUtf16(u"\u200D\u200Cx\u200D y\u200C"), QStringLiteral("x y"), QStringLiteral("x y")},
        // Tags outside an emoji tag sequence are hidden text.
        {QString::fromUtf16(u"tag\U000E0041\U000E0042 \U0001F3F4\U000E0067\U000E0062"),
         QString::fromUtf16(u"tag \U0001F3F4"), QString::fromUtf16(u"tag \U0001F3F4")},
        {QString::fromUtf16(u"\u0600\u0661\u0662"), QString::fromUtf16(u"\u0600\u0661\u0662"),
         QString::fromUtf16(u"\u0600\u0661\u0662")},
        // Only what a title cannot show: blank once cleaned.
        {QString::fromUtf16(u" \u200B\x1b[0m\u202E\t\uFEFF "), QString(), QStringLiteral(" \t ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanOutsideText(c.in), c.title) << c.in.toStdString();
        EXPECT_EQ(cleanOutsideTextAsWritten(c.in), c.asWritten) << c.in.toStdString();
    }

    EXPECT_EQ(cleanOutsideText(QString(100'000, QLatin1Char('x'))).size(), kOutsideTitleCharacters);
    // The cap counts what people see: a flag is one character, never cut in half.
    QString flags;
    for (int i = 0; i < 300; ++i) flags += QString::fromUtf16(u"\U0001F1EB\U0001F1F7");
    EXPECT_EQ(cleanOutsideText(flags, 3),
              QString::fromUtf16(u"\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"));
}
