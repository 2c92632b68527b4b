// Mail text decoding: header fields, encoded words, quoted-printable, snippets.
#include "Tessaly/Connections/MailText.h"
#include "tests/Connections/Printers.h"

#include <gtest/gtest.h>

TEST(MailText, HeaderFields) {
    const QHash<QString, QString> fields = parseHeaderFields(
        " orphan continuation: kept as a field\r\n"
        "Subject: first\r\n"
        "From: Ann\r\n"
        "\t <ann@example.test>  \r\n"
        "SUBJECT:   second\t\r\n"
        "no colon here\r\n");
    EXPECT_EQ(fields.value("from"), QStringLiteral("Ann <ann@example.test>"));
    EXPECT_EQ(fields.value("subject"), QStringLiteral("second"));
    EXPECT_EQ(fields.value(" orphan continuation"), QStringLiteral("kept as a field"));
    EXPECT_EQ(fields.size(), 3);
}

TEST(MailText, EncodedWords) {
    const QList<std::pair<QString, QString>> cases{
        {"plain =? text ?= stays", "plain =? text ?= stays"},
        {"no encoded words", "no encoded words"},
        {"=?UTF-8?B?SGVsbG8s?= =?UTF-8?B?IHdvcmxk?=", "Hello, world"},  // adjacent B-words, space dropped
        {"=?ISO-8859-1?Q?Caf=E9_cr=E8me?=", "Café crème"},
        {"Re: =?utf-8?q?=C3=A9t=C3=A9?= news", "Re: été news"},
        {"=?UTF-8?B?SGk?=", "Hi"},               // padded to four
        {"=?UTF-8?B?***?=", "=?UTF-8?B?***?="},  // bad Base64 stays
        {"=?windows-1252?Q?=80?=", "€"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decodeEncodedWords(in), out) << in.toStdString();
}

TEST(MailText, QuotedPrintableAndCharsets) {
    EXPECT_EQ(decodeQuotedPrintable("caf=C3=A9=\r\n au =\nlait"), QByteArray("caf\xC3\xA9 au lait"));
    EXPECT_EQ(decodeQuotedPrintable("a=3d=zz="), QByteArray("a==zz="));
    EXPECT_EQ(decodeQuotedPrintable("end=4"), QByteArray("end=4"));
    EXPECT_EQ(decodeText("\xE9", "ISO-8859-1"), QStringLiteral("é"));
    EXPECT_EQ(decodeText("\xC3\xA9", "utf-8"), QStringLiteral("é"));
    EXPECT_EQ(decodeText("\xE9t\xE9", "utf-8"), QStringLiteral("été"));  // not UTF-8: Windows-1252
}

TEST(MailText, InternalDates) {
    EXPECT_EQ(parseInternalDate(" 5-Dec-2026 09:30:00 +0100"), QDateTime(QDate(2026, 12, 5), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(parseInternalDate("17-jul-1996 02:44:25 -0700"),
              QDateTime(QDate(1996, 7, 17), QTime(9, 44, 25), Qt::UTC));
    for (const char* bad : {"", "5-Foo-2026 09:30:00 +0100", "31-Feb-2026 09:30:00 +0000", "5-Dec-2026 09:30 +0100"})
        EXPECT_FALSE(parseInternalDate(QString::fromLatin1(bad))) << bad;
}

TEST(MailText, BodySnippets) {
    const QByteArray alternative =
        "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>HTML part</p>\r\n"
        "--b1\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n\r\n"
        "Plain caf=E9\r\n--b1--\r\n";
    const QByteArray htmlOnly = "--xyz\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                QByteArray("<div>Hi&nbsp;<b>there</b> &amp;lt;3</div>").toBase64() + "\r\n--xyz--\r\n";
    const QList<std::pair<QByteArray, QString>> cases{
        {"Hello\r\n\r\n  world\t!", "Hello world !"},
        {"caf=C3=A9 au lait", "café au lait"},
        {"caf=c3=a9", "caf=c3=a9"},                // lower-case escapes alone are not taken as quoted-printable
        {"SGVsbG8gd29ybGQ=", "SGVsbG8gd29ybGQ="},  // single part: its Base64 is not known
        {alternative, "Plain café"},
        {htmlOnly, "Hi there <3"},
        {"<style>p{color:red}</style><p>Visible&#39;s &quot;text&quot;</p>", "Visible's \"text\""},
        {" \r\n\t ", ""},
    };
    for (const auto& [body, snippet] : cases) EXPECT_EQ(bodySnippet(body, 300), snippet) << body.constData();
    EXPECT_EQ(bodySnippet(QByteArray(1000, 'a'), 300).size(), 300);
    EXPECT_EQ(bodySnippet("ab cd", 4), QStringLiteral("ab c"));
}

TEST(MailText, Mailboxes) {
    const QList<std::tuple<QString, QString, QString>> cases{
        {"\"Ann Lee\" <ann@example.test>", "Ann Lee", "ann@example.test"},
        {"<only@example.test>", "", "only@example.test"},
        {"Odd <a> Name < b@example.test >", "Odd <a> Name", " b@example.test "},  // the last < and >
        {"  bare@example.test\t", "", "bare@example.test"},
        {"Broken > order <", "", "Broken > order <"},
        {"", "", ""},
    };
    for (const auto& [from, name, address] : cases)
        EXPECT_EQ(splitMailbox(from), (Mailbox{name, address})) << from.toStdString();
}
