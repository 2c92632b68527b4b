// Mail text decoding: header fields, encoded words, quoted-printable, snippets; messages
// made by Python's email package and compared with what that package reads.
#include "System/Foundation/Text.h"
#include "Tessaly/Connections/IMAPResponse.h"
#include "Tessaly/Connections/MailText.h"
#include "tests/Connections/Printers.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the mail decoders at two levels. The first tests pass short literals to the single
// functions for header fields, encoded words, transfer encodings, dates, snippets and mailboxes.
// Later ones let python3 act as a second reader: mail_peer.py makes messages and reads them,
// asFetched cuts each down to what an inbox fetch returns, and makeIMAPMessage must agree field by
// field. Fixed expected texts follow, so that a mistake shared by both readers still shows. The
// last test covers bodies that are damaged or cut short.
const QString kMailPeer = QStringLiteral(TESSALY_SOURCE_DIR "/tests/Connections/data/mail_peer.py");

// Runs python3 with the arguments (and `input` on its standard input); its output, or
// none when it failed.
std::optional<QByteArray> python(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    // Python's error text goes to the test's own error stream, so the returned bytes hold standard
    // output alone and parse as JSON.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ts::test::systemPython(), arguments);
    if (!process.waitForStarted(15000)) return std::nullopt;
    process.write(input);
    // Ends the script's input. A script that reads standard input to its end, as json.load does,
    // would otherwise wait until the 60-second limit.
    process.closeWriteChannel();
    // A timeout, or any exit code but 0, gives no value. A script that succeeds without printing
    // gives an empty array, which still counts as a result.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

// A message as the inbox fetch receives it: the header fields its FETCH names, and the
// body's first 4,096 bytes.
std::pair<QByteArray, QByteArray> asFetched(const QByteArray& message) {
    // The field list comes from the real fetch command, so these tests follow it when a field is
    // added there. The capture runs to the first closing parenthesis.
    static const QRegularExpression fieldList(QStringLiteral("HEADER\\.FIELDS \\(([^)]*)\\)"));
    const QStringList wanted =
        fieldList.match(imapFetchCommand({1}, QStringLiteral("mail.example.test"))).captured(1).toLower().split(u' ');
    // The message needs CRLF line ends and a blank line: the header is what stands before that
    // line, and the body starts four bytes after this position.
    const qsizetype end = message.indexOf("\r\n\r\n");
    QByteArray header;
    bool keep = false;
    for (const QByteArray& line : message.left(end).split('\n')) {
        // A line that starts with a space or tab continues the field above it, so `keep` holds its
        // value. After "Subject: a" the line "\tb" is kept too; after an unwanted field it is
        // dropped with it.
        if (!line.startsWith(' ') && !line.startsWith('\t'))
            keep = wanted.contains(QString::fromLatin1(line.left(line.indexOf(':'))).toLower());
        if (keep) header += line + '\n';
    }
    // The cut at 4,096 bytes ignores character and encoding borders, so a long body may end inside
    // a character or a Base64 group.
    return {header + "\r\n", message.mid(end + 4).left(4096)};
}

}  // namespace

TEST(MailText, HeaderFields) {
    const QHash<QString, QString> fields = parseHeaderFields(
        " orphan continuation: kept as a field\r\n"
        "Subject: first\r\n"
        "From: Ann\r\n"
        "\t <ann@example.test>  \r\n"
        "SUBJECT:   second\t\r\n"
        "no colon here\r\n");
    // Names are looked up in lower case. The folded line is joined with one space, and the blanks
    // at its end are gone.
    EXPECT_EQ(fields.value("from"), QStringLiteral("Ann <ann@example.test>"));
    // When a field comes twice, the later value replaces the earlier one.
    EXPECT_EQ(fields.value("subject"), QStringLiteral("second"));
    EXPECT_EQ(fields.value(" orphan continuation"), QStringLiteral("kept as a field"));
    // The fields are the orphan, "from" and "subject". The second subject adds no entry, and
    // neither does the line without a colon.
    EXPECT_EQ(fields.size(), 3);
}

TEST(MailText, EncodedWords) {
    // A Q-word holds bytes in its named set: E9 is "é" in ISO-8859-1, C3 A9 is "é" in UTF-8, and
    // 80 is "€" in windows-1252. An underscore stands for a space. White space goes only between
    // two encoded words, so the blanks around the word in "Re: … news" stay.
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
    // An "=" at a line end joins the lines, with CRLF or a bare LF. The blanks next to the break
    // are text and stay.
    EXPECT_EQ(decodeQuotedPrintable("caf=C3=A9=\r\n au =\nlait"), QByteArray("caf\xC3\xA9 au lait"));
    // "=3d" becomes "=" although its digit is in lower case. "=zz" and the last "=" are no escapes
    // and stay as written, which gives "a=" + "=zz" + "=".
    EXPECT_EQ(decodeQuotedPrintable("a=3d=zz="), QByteArray("a==zz="));
    EXPECT_EQ(decodeQuotedPrintable("end=4"), QByteArray("end=4"));
    EXPECT_EQ(decodeText("\xE9", "ISO-8859-1"), QStringLiteral("é"));
    EXPECT_EQ(decodeText("\xC3\xA9", "utf-8"), QStringLiteral("é"));
    // E9 opens a three-byte UTF-8 sequence that "t" cannot continue, so the whole text is read in
    // the other set.
    EXPECT_EQ(decodeText("\xE9t\xE9", "utf-8"), QStringLiteral("été"));  // not UTF-8: Windows-1252
    // Other sets by their names, not as Windows-1252; bytes that are not text in a named set give none.
    EXPECT_EQ(decodeText("\xA4 \xBD", "ISO-8859-15"), QStringLiteral("€ œ"));
    EXPECT_EQ(decodeText("\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r"), QStringLiteral("Привет"));
    EXPECT_EQ(decodeText("\x82\xA0", "Shift_JIS"), QStringLiteral("あ"));
    // 82 is the first half of a two-byte character. decodeText refuses it, while messageSnippet
    // drops such a cut end and keeps the text before it.
    EXPECT_FALSE(decodeText("\x82", "Shift_JIS"));
}

TEST(MailText, InternalDates) {
    // A one-digit day may be padded with a space. The offset is taken off to reach UTC: 09:30 at
    // +0100 is 08:30.
    EXPECT_EQ(parseInternalDate(" 5-Dec-2026 09:30:00 +0100"), QDateTime(QDate(2026, 12, 5), QTime(8, 30), Qt::UTC));
    // Month names match in any case. A negative offset adds time: 02:44:25 at -0700 is 09:44:25.
    EXPECT_EQ(parseInternalDate("17-jul-1996 02:44:25 -0700"),
              QDateTime(QDate(1996, 7, 17), QTime(9, 44, 25), Qt::UTC));
    // In turn: empty, an unknown month, a day that February lacks, and a time without seconds.
    for (const char* bad : {"", "5-Foo-2026 09:30:00 +0100", "31-Feb-2026 09:30:00 +0000", "5-Dec-2026 09:30 +0100"})
        EXPECT_FALSE(parseInternalDate(QString::fromLatin1(bad))) << bad;
}

TEST(MailText, BodySnippets) {
    // The plain part must win although the HTML part stands first. No header is passed, so the
    // boundary has to be found in the body itself.
    const QByteArray alternative =
        "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>HTML part</p>\r\n"
        "--b1\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n\r\n"
        "Plain caf=E9\r\n--b1--\r\n";
    // Only the part's content is Base64. After decoding, the tags go and "&nbsp;" turns into an
    // ordinary space.
    const QByteArray htmlOnly = "--xyz\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                QByteArray("<div>Hi&nbsp;<b>there</b> &amp;lt;3</div>").toBase64() + "\r\n--xyz--\r\n";
    const QList<std::pair<QByteArray, QString>> cases{
        {"Hello\r\n\r\n  world\t!", "Hello world !"},
        {"caf=C3=A9 au lait", "café au lait"},
        {"caf=c3=a9", "caf=c3=a9"},                // lower-case escapes alone are not taken as quoted-printable
        {"SGVsbG8gd29ybGQ=", "SGVsbG8gd29ybGQ="},  // single part: its Base64 is not known
        {alternative, "Plain café"},
        {htmlOnly, "Hi there &lt;3"},  // "&amp;lt;" is one reference
        {"<style>p{color:red}</style><p>Visible&#39;s &quot;text&quot;</p>", "Visible's \"text\""},
        {" \r\n\t ", ""},
    };
    for (const auto& [body, snippet] : cases) EXPECT_EQ(bodySnippet(body, 300), snippet) << body.constData();
    EXPECT_EQ(bodySnippet(QByteArray(1000, 'a'), 300).size(), 300);
    // The limit counts characters after white space is collapsed, and it may cut a word: "ab cd"
    // at 4 gives "ab c".
    EXPECT_EQ(bodySnippet("ab cd", 4), QStringLiteral("ab c"));
}

TEST(MailText, Mailboxes) {
    // Without a "<" that has a ">" after it, the whole trimmed text is the address and the name
    // stays empty. Blanks inside the brackets are kept, and quotes around the name are removed.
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

// Messages made by Python's email package (other charsets, transfer encodings, attachments,
// HTML) read as that package reads them.
TEST(MailText, MessagesReadAsPythonsEmailPackageReadsThem) {
    QTemporaryDir folder;
    if (!python({kMailPeer, "make", folder.path()})) TS_PEER_MISSING("python3 could not make the test messages");
    QStringList files;
    // Sorted by name, and passed to Python in this order, because readings and files are paired by
    // index below.
    for (const QString& name : QDir(folder.path()).entryList({"*.eml"}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    // An exact count, so that a message the script no longer makes fails here and doesn't just
    // shorten the loop.
    ASSERT_EQ(files.size(), 16);
    const std::optional<QByteArray> read = python(QStringList{kMailPeer, "read"} + files);
    ASSERT_TRUE(read);
    const QJsonArray readings = QJsonDocument::fromJson(*read).array();
    // Output that isn't a JSON array parses to an empty one and stops here, before any index is
    // used.
    ASSERT_EQ(readings.size(), files.size());

    const IMAPAccount account{"ACC", "me@example.test", IMAPPreset::other, "mail.example.test", 993};
    QHash<QString, EmailMessage> byFile;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Inside the loop this name hides the python() function.
        const QJsonObject python = readings[i].toObject();
        SCOPED_TRACE(python.value("file").toString().toStdString());
        QFile file(files[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto [header, body] = asFetched(file.readAll());
        // The first argument stands for the server's response line. Each message is built on its
        // own, so they can share UID 1.
        const std::optional<EmailMessage> message = makeIMAPMessage("* 1 FETCH (UID 1)", header, body, account);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->fromName, python.value("fromName").toString());
        EXPECT_EQ(message->fromAddress, python.value("fromAddress").toString());
        EXPECT_EQ(message->subject, python.value("subject").toString());
        EXPECT_EQ(message->snippet, python.value("snippet").toString());
        byFile.insert(python.value("file").toString(), *message);
    }
    // What each case is about, as it should read.
    EXPECT_EQ(byFile.value("single_base64.eml").snippet, QStringLiteral("Résumé attached, see you at the café."));
    // A name missing from the hash gives a default message, so a renamed file shows up as a wrong
    // text.
    EXPECT_EQ(byFile.value("single_latin1.eml").snippet, QStringLiteral("Mon résumé, très complet."));
    EXPECT_EQ(byFile.value("charset_shift_jis.eml").snippet, QStringLiteral("会議は明日の午後三時からです。"));
    EXPECT_EQ(byFile.value("charset_iso_2022_jp.eml").subject, QStringLiteral("お世話になっ"));
    EXPECT_EQ(byFile.value("charset_koi8_r.eml").snippet, QStringLiteral("Привет! Встреча переносится на пятницу."));
    EXPECT_EQ(byFile.value("split_words.eml").subject, QStringLiteral("Café au lait"));
    EXPECT_EQ(byFile.value("comment_sender.eml").fromName, QStringLiteral("John Doe"));
    EXPECT_EQ(byFile.value("mixed_alternative.eml").snippet, QStringLiteral("The plain body comes first."));
    EXPECT_EQ(byFile.value("html_then_attachment.eml").snippet, QStringLiteral("Only the HTML body & its words."));
    EXPECT_TRUE(byFile.value("html_entities.eml").snippet.startsWith(QStringLiteral("It’s here — don’t wait…")));
    // Raw 8-bit header bytes: UTF-8, the message's character set, else Windows-1252.
    EXPECT_EQ(byFile.value("header_utf8_raw.eml").fromName, QStringLiteral("François Dupont"));
    EXPECT_EQ(byFile.value("header_latin1_raw.eml").fromName, QStringLiteral("François Müller"));
    EXPECT_EQ(byFile.value("header_latin1_raw.eml").subject, QStringLiteral("Résumé et café"));
    // The curly apostrophe is byte 92 in Windows-1252 but a control code in ISO-8859-1, so reading
    // the name as Latin-1 would fail here.
    EXPECT_EQ(byFile.value("header_cp1252_raw.eml").fromName, QStringLiteral("Zoë O’Brien"));
    EXPECT_EQ(byFile.value("header_koi8_r_raw.eml").subject, QStringLiteral("Встреча"));
}

// Character references decode as Python's html.unescape reads them.
TEST(MailText, CharacterReferencesAsPythonReadsThem) {
    // Some references work without a semicolon: "&copyx" is "©x", and "&notit;" starts with "&not"
    // while "&notin;" is a name of its own. Among the numbers are zero, a surrogate, one past the
    // last code point (1114112) and one too large for 32 bits.
    const QStringList texts{
        "&rsquo;&mdash;&#8217;&#x2014;&hellip;",
        "&amp;lt; stays one level",
        "&copy &copyx &notit; &notin;",
        "&#0; &#128; &#150; &#xD800; &#1114112; &#99999999999; &#11;",
        "&unknown; & alone &#; &#x;",
        "&NotNestedGreaterGreater; &nbsp;&NBSP &Aacute;&aacute",
    };
    // json.dumps writes characters outside ASCII as escapes, so the comparison doesn't depend on
    // Python's output encoding.
    const std::optional<QByteArray> unescaped =
        python({"-c", "import html, json, sys; print(json.dumps([html.unescape(t) for t in json.load(sys.stdin)]))"},
               QJsonDocument(QJsonArray::fromStringList(texts)).toJson());
    if (!unescaped) TS_PEER_MISSING("python3 did not run");
    const QJsonArray expected = QJsonDocument::fromJson(*unescaped).array();
    ASSERT_EQ(expected.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ts::decodeHTMLEntities(texts[i]), expected[i].toString()) << texts[i].toStdString();
    EXPECT_EQ(ts::decodeHTMLEntities(QStringLiteral("It&rsquo;s &#8217;")), QStringLiteral("It’s ’"));
}

// A body that does not decode gives no snippet rather than its raw content.
TEST(MailText, UnreadableBodiesGiveNoSnippet) {
    const QByteArray base64 = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n";
    // "*" and "!" are outside the Base64 alphabet, and one such character is enough to give up the
    // whole body.
    EXPECT_EQ(messageSnippet(base64, "SGVsbG8*gd29y!bGQ=\r\n", 300), QString());
    // The 11 bytes encode to 16 characters. Of the 14 left, three full groups give 9 bytes, "Hello
    // wor", and the last two characters are dropped.
    EXPECT_EQ(messageSnippet(base64, QByteArray("Hello world").toBase64().left(14), 300), QStringLiteral("Hello wor"));
    EXPECT_EQ(messageSnippet("Content-Type: image/png\r\n", "\x89PNG", 300), QString());
    // Cut in the middle of a character, a quoted-printable escape or a Base64 group.
    EXPECT_EQ(messageSnippet("Content-Type: text/plain; charset=shift_jis\r\n", QByteArray("\x89\xef\x8b"), 300),
              QStringLiteral("会"));
    // C3 begins a two-byte character whose second byte was cut off. It is dropped, and so is the
    // space before it.
    EXPECT_EQ(messageSnippet("Content-Transfer-Encoding: quoted-printable\r\n", "caf=C3=A9 =C3", 300),
              QStringLiteral("café"));
}
