/*
 * Follows the secretary's email features from the text a user types to what leaves the program:
 * the prompt sent to the AI engine, the saved draft, the mailto link, the shared files and the
 * HTML of a preview. The generation tests run SecretaryManager against a RecordingEngine, which
 * keeps the requests and returns or throws what the test has set. The composer, assist and
 * Markdown tests need neither and work on plain state objects and free functions. Expected values
 * are written out in full, so a change of a single byte in a prompt or link shows.
 */
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Secretary/EmailComposerModel.h"
#include "Tessaly/Secretary/InlineMarkdown.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/AI/Caught.h"
#include "tests/Secretary/RecordingEngine.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDir>
#include <QFile>

namespace email_writer_tests {

using secretary_fixture::RecordingEngine;
using secretary_fixture::SecretaryFixture;

// The base class builds the store and clock before these members use them. The engine is declared
// last and so destroyed first, which removes its hook while the manager still exists.
struct EmailWriterTest : SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};
    RecordingEngine engine;
};

// The common end of the expected prompts. It brings the two line feeds that separate it from the
// tone line.
const QString tail = QStringLiteral(
    "\n\nInclude:\n- Appropriate greeting\n- Clear and concise body\n- Professional closing\n\nReturn only the email "
    "content, no explanations.");

TEST_F(EmailWriterTest, SendsTheExactPromptWithTheWriterArguments) {
    struct Case {
        QString context;
        EmailTone tone;
        QString prompt;
    };
    // Contexts go in as typed, with inner line feeds and trailing blanks kept. In the last case
    // "<SCRIPT", "JavaScript:" and the control character 1 are cut out, while the ">" and the tab
    // stay, which gives "see >x go", a tab and "done".
    const QList<Case> cases{
        {QStringLiteral("Thank Anna for the review"), EmailTone::thankful,
         QStringLiteral("Write a professional email with the following context:\nThank Anna for the review\n\nTone: "
                        "Thankful") +
             tail},
        {QStringLiteral("two\nlines "), EmailTone::followUp,
         QStringLiteral("Write a professional email with the following context:\ntwo\nlines \n\nTone: Follow Up") +
             tail},
        // An empty context leaves its line empty: three line feeds before the tone line.
        {QString(), EmailTone::professional,
         QStringLiteral("Write a professional email with the following context:\n\n\nTone: Professional") + tail},
        // Script fragments in any case and control characters never reach the engine.
        {QStringLiteral("see <SCRIPT>x JavaScript:go\x01\tdone"), EmailTone::formal,
         QStringLiteral("Write a professional email with the following context:\nsee >x go\tdone\n\nTone: Formal") +
             tail},
    };
    // The blank lines at both ends would vanish if the answer were trimmed on its way back.
    engine.answer = QStringLiteral("\n\nDear Anna,\n\nThanks!\n\n");
    for (const Case& c : cases) {
        // Cleared in each round, so that a size of 1 below means one request for this case.
        engine.requests.clear();
        const QString text = ts::test::run(secretary.generateEmail(c.context, c.tone));
        EXPECT_EQ(text, engine.answer) << "answer returned unchanged";
        ASSERT_EQ(engine.requests.size(), 1);
        const CorvaneAIClient::Request& r = engine.requests[0];
        EXPECT_EQ(r.prompt.toUtf8(), c.prompt.toUtf8());
        EXPECT_FALSE(r.system.has_value());
        EXPECT_TRUE(r.writing);
        EXPECT_EQ(r.task, CorvaneAITask::standard);
        EXPECT_FALSE(r.provider.has_value());
        EXPECT_FALSE(r.model.has_value());
        EXPECT_TRUE(r.allowFailover);
        EXPECT_EQ(r.maxOutputTokens, 8192);
        EXPECT_FALSE(r.temperature.has_value());
        EXPECT_FALSE(r.effort.has_value());
        EXPECT_TRUE(r.attachments.isEmpty());
    }
}

TEST_F(EmailWriterTest, EngineErrorsArriveAsLLMErrorsAndCancellationStays) {
    // The engine rethrows this pointer on each request. A CorvaneAIError must come out translated
    // to the matching LLMError kind.
    engine.error = std::make_exception_ptr(CorvaneAIError::notConfigured());
    auto caught = caughtFrom(secretary.generateEmail(QStringLiteral("x"), EmailTone::casual));
    ASSERT_TRUE(caught.as<LLMError>());
    EXPECT_EQ(caught.as<LLMError>()->kind(), LLMError::Kind::notConfigured);

    // An error that already is an LLMError keeps its status and text.
    engine.error = std::make_exception_ptr(LLMError::httpError(500, QStringLiteral("down")));
    caught = caughtFrom(secretary.generateEmail(QStringLiteral("x"), EmailTone::casual));
    ASSERT_TRUE(caught.as<LLMError>());
    EXPECT_EQ(*caught.as<LLMError>(), LLMError::httpError(500, QStringLiteral("down")));

    // Cancellation must not be wrapped as an LLMError, or a caller could not tell a stopped
    // request from a failed one.
    engine.error = std::make_exception_ptr(ts::CancelledError());
    caught = caughtFrom(secretary.generateEmail(QStringLiteral("x"), EmailTone::casual));
    EXPECT_TRUE(caught.as<ts::CancelledError>());
    EXPECT_FALSE(caught.as<LLMError>());
}

// ---- composer --------------------------------------------------------------------------------

TEST(EmailComposer, MailLinkCarriesTheExactEncodedBytes) {
    // Blanks become %20 and not a plus sign, which stays a literal plus here. "&", "=" and "?"
    // inside a value are escaped so that they cannot end the field, a line feed is %0A, and other
    // letters are escaped per UTF-8 byte: Ä gives %C3%84. The "@" and the comma between recipients
    // stay readable.
    EXPECT_EQ(
        secretary::mailtoLink(QStringLiteral("a@b.org, c@d.org"), QStringLiteral("Q&A = fun?"),
                              QStringLiteral("Line 1\nÄ/ß ~!$'()*+,;:@")),
        QByteArrayLiteral("mailto:a@b.org,%20c@d.org?subject=Q%26A%20%3D%20fun%3F&body=Line%201%0A%C3%84%2F%C3%9F%"
                          "20~!$'()*+,;:@"));
    // Both fields are written even when they are empty.
    EXPECT_EQ(secretary::mailtoLink({}, {}, {}), QByteArrayLiteral("mailto:?subject=&body="));
    // The URL handed over keeps those bytes.
    EmailComposerState state;
    state.to = QStringLiteral("x@y.z");
    state.subject = QStringLiteral("a b");
    state.emailBody = QStringLiteral("100% & more");
    ASSERT_TRUE(state.mailLink());
    // The percent sign is escaped once: "100%" becomes "100%25", and QUrl does not encode it
    // again.
    EXPECT_EQ(state.mailLink()->toEncoded(), QByteArrayLiteral("mailto:x@y.z?subject=a%20b&body=100%25%20%26%20more"));
}

TEST(EmailComposer, SavesRecipientsSplitAndEnablesByPlainEmptiness) {
    EmailComposerState state;
    EXPECT_FALSE(state.canSave());
    state.to = QStringLiteral("a@b.c, d@e.f,,");
    // Recipients alone are not enough to save.
    EXPECT_FALSE(state.canSave());
    // A single blank counts as a subject, because the check does not trim.
    state.subject = QStringLiteral(" ");
    EXPECT_TRUE(state.canSave());
    EXPECT_TRUE(state.showsSend());
    state.emailBody = QStringLiteral(" body ");
    state.tone = EmailTone::urgent;
    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);
    const EmailDraft d = state.build(now);
    // The blank after the comma is trimmed off, and the empty pieces from the two trailing commas
    // are dropped.
    EXPECT_EQ(d.to, (QStringList{QStringLiteral("a@b.c"), QStringLiteral("d@e.f")}));
    EXPECT_EQ(d.subject, QStringLiteral(" "));
    EXPECT_EQ(d.body, QStringLiteral(" body "));
    EXPECT_EQ(d.tone, EmailTone::urgent);
    EXPECT_EQ(d.status, DraftStatus::draft);
    EXPECT_TRUE(d.cc.isEmpty() && d.bcc.isEmpty());
    EXPECT_EQ(d.createdAt, now);
    EXPECT_EQ(d.updatedAt, now);
    state.to = QStringLiteral("a@b.c,  ,d@e.f");
    // Empty pieces are dropped before trimming. The piece of two blanks survives the split and is
    // then trimmed to an empty entry, so three recipients remain.
    EXPECT_EQ(state.build(now).to, (QStringList{QStringLiteral("a@b.c"), QString(), QStringLiteral("d@e.f")}));
}

// Each call gives a new id, so documents made from the same path still count as different
// attachments.
ManagedDocument document(const QString& name, const QString& relativePath) {
    ManagedDocument d;
    d.id = QUuid::createUuid();
    d.name = name;
    d.fileExtension = QStringLiteral("pdf");
    d.relativePath = relativePath;
    return d;
}

TEST(EmailComposer, SharesOnlyFilesThatExistInsideTheImportedFolder) {
    const QDir home(ts::test::homeFolder());
    ASSERT_TRUE(home.mkpath(QStringLiteral("lib/Imported")));
    const QString folder = home.filePath(QStringLiteral("lib/Imported"));
    const auto write = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write(QDir(folder).filePath(QStringLiteral("A_offer.pdf")));
    write(home.filePath(QStringLiteral("secret.txt")));
    // The link lies inside the folder but its target lies outside, so a check of the path text
    // alone would let it through.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("secret.txt")), QDir(folder).filePath(QStringLiteral("L"))));

    EmailComposerState state;
    state.emailBody = QStringLiteral("See attached");
    const ManagedDocument kept = document(QStringLiteral("Offer"), QStringLiteral("A_offer.pdf"));
    state.attach(kept);
    state.attach(kept);  // once only
    // None of these seven may be shared: they climb out, are absolute, name the parent folder,
    // contain a ".." step, link outside, do not exist or are empty. The "sub/../A_offer.pdf" entry
    // is refused although it would shorten to the good file.
    for (const QString& path :
         {QStringLiteral("../../secret.txt"), QStringLiteral("/etc/passwd"), QStringLiteral(".."),
          QStringLiteral("sub/../A_offer.pdf"), QStringLiteral("L"), QStringLiteral("missing.pdf"), QString()})
        state.attach(document(path, path));
    // Attaching does not check the path, so the list holds the one kept document plus the seven
    // bad ones. The filter works later, in shareItems.
    EXPECT_EQ(state.attachedDocs.size(), 8);
    const QVariantList items = state.shareItems(folder);
    // The body text comes first, then the one file that passed.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toString(), QStringLiteral("See attached"));
    EXPECT_EQ(items[1].toUrl(), QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("A_offer.pdf"))));

    state.detach(kept.id);
    EXPECT_EQ(state.attachedDocs.size(), 7);
    state.attachedDocs.clear();
    state.emailBody.clear();
    // With no body and no documents the list still holds one item, the empty text.
    EXPECT_EQ(state.shareItems(folder), QVariantList{QString()});
}

// Walks the state through two runs. begin() starts one and refuses while the context is empty or a
// run is open; fail() or succeed() closes it, after which begin() works again.
TEST(EmailAssist, AFailureStaysApartAndGenerateStaysForAnotherTry) {
    EmailAssistState s;
    EXPECT_FALSE(s.canGenerate());
    EXPECT_FALSE(s.begin());
    // As with the subject, one blank is enough.
    s.context = QStringLiteral(" ");
    ASSERT_TRUE(s.begin());
    EXPECT_FALSE(s.begin()) << "no second start while one runs";
    s.fail(QStringLiteral("No AI provider is set up."));
    EXPECT_EQ(s.error, QStringLiteral("Failed to generate: No AI provider is set up."));
    EXPECT_TRUE(s.preview.isEmpty());
    EXPECT_FALSE(s.showsUseThis());
    EXPECT_TRUE(s.canGenerate());
    ASSERT_TRUE(s.begin());
    // A new start clears the message of the failed run.
    EXPECT_TRUE(s.error.isEmpty());
    s.succeed(QStringLiteral("Hello"));
    EXPECT_TRUE(s.showsUseThis());
    EXPECT_EQ(s.preview, QStringLiteral("Hello"));
}

TEST(InlineMarkdown, StylesInlineSyntaxEscapesTheRestAndOpensOnlyWebAndMailLinks) {
    // Strips the wrapper around the result: everything up to the first ">" and the last 7
    // characters. If the wrapper's closing tag changes its length, the 7 must change too.
    const auto html = [](const QString& text) {
        QString h = secretary::inlineMarkdownHtml(text);
        return h.mid(h.indexOf(u'>') + 1).chopped(7);
    };
    EXPECT_EQ(html(QStringLiteral("**Call** the *bank* `now`")),
              QStringLiteral("<b>Call</b> the <i>bank</i> <code>now</code>"));
    // Block syntax such as headings and list items stays plain text, and only the HTML special
    // characters are escaped.
    EXPECT_EQ(html(QStringLiteral("# Head\n- item <b>&")), QStringLiteral("# Head\n- item &lt;b&gt;&amp;"));
    EXPECT_EQ(html(QStringLiteral("[site](https://x.org/a?b=1&c=2)")),
              QStringLiteral("<a href=\"https://x.org/a?b=1&amp;c=2\">site</a>"));
    // Stars with blanks on both sides and underscores inside a word are not markers.
    EXPECT_EQ(html(QStringLiteral("2 * 3 * 4 and snake_case_name")), QStringLiteral("2 * 3 * 4 and snake_case_name"));
    // A target that is no web or mail address gives no link; the source text comes back escaped,
    // so the quote cannot close an attribute.
    EXPECT_EQ(html(QStringLiteral("[x](\"><script>)")), QStringLiteral("[x](&quot;&gt;&lt;script&gt;)"));
    // Covers nesting, backslash escapes, an empty code span left as it is, and a stray "[" that
    // becomes part of the link text. The last row has openers but no closer, as each star follows
    // a blank.
    const std::pair<const char*, const char*> more[] = {
        {"**bold *and italic* too**", "<b>bold <i>and italic</i> too</b>"},
        {"\\*not emphasis\\*", "*not emphasis*"},
        {"a `code` and `` empty", "a <code>code</code> and `` empty"},
        {"[a [b](https://x.org) c", "<a href=\"https://x.org\">a [b</a> c"},
        {"*a *b *c", "*a *b *c"},
    };
    for (const auto& [text, expected] : more) EXPECT_EQ(html(QString::fromUtf8(text)), QString::fromUtf8(expected));
    // Markers that never close are read once each (the speed is in bench/inline_markdown).
    for (const QString& unclosed : {QString(20000, u'['), QStringLiteral("*a ").repeated(7000),
                                    QStringLiteral("_a ").repeated(7000), QStringLiteral("[a](").repeated(5000)})
        EXPECT_EQ(html(unclosed), unclosed);

    EXPECT_TRUE(secretary::isOpenableLink(QUrl(QStringLiteral("https://x.org"))));
    // The case of the scheme does not matter.
    EXPECT_TRUE(secretary::isOpenableLink(QUrl(QStringLiteral("HTTP://x.org"))));
    EXPECT_TRUE(secretary::isOpenableLink(QUrl(QStringLiteral("mailto:a@b.c"))));
    // The list includes the tessaly scheme and an empty address, which has no scheme at all.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "tessaly://settings", "smb://host/x", ""})
        EXPECT_FALSE(secretary::isOpenableLink(QUrl(QString::fromLatin1(bad)))) << bad;
}

}  // namespace email_writer_tests
