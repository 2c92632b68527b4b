// The AI reading of a captured page against a provider stand-in on 127.0.0.1, and the
// filing of pages as a PDF, read back by poppler's and Tesseract's programs.
#include "FormattingFixture.h"
#include "QtPrinters.h"
#include "Tessaly/Documents/CaptureAIExtraction.h"
#include "Tessaly/Documents/CapturePDF.h"
#include "tests/Platform/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Compared as a whole log line, so any change to its wording fails the tests that use it.
const QString kWarning = QStringLiteral("[ai] Capture AI extraction unavailable; using on-device extraction");
// Read on the device, this text gives the kind receipt, the title and merchant "Corner Cafe" and
// the amount 12.5. Wherever those values turn up in an expectation although the reply did not send
// them, they came from the on-device reading.
const QString kReceipt = QStringLiteral("Corner Cafe\nLatte 4.50\nTotal 12.50\n");

// A page with one line of large text on it.
QImage textPage(const QString& text) {
    QImage image(1240, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Gives the program's standard output, or nothing when it is not installed, does not finish in
// time or exits with an error. Callers cannot tell these apart. A run that succeeds but prints
// nothing gives an empty string, which still counts as a result.
std::optional<QString> capturePeer(const QString& program, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    // The limit is in milliseconds, so a peer gets two minutes. The wait also returns false when
    // the process could not be started.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<int> pdfPages(const QString& path) {
    const std::optional<QString> info = capturePeer(QStringLiteral("pdfinfo"), {path});
    if (!info) return std::nullopt;
    // pdfinfo pads its labels with spaces, hence the open run of white space before the number.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(*info);
    return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
}

}  // namespace

struct CaptureAI : FormattingFixture {
    CaptureExtraction extract(const QString& reply, const QString& text, std::optional<CaptureKind> picked) {
        // The reply must be queued before the extraction runs, because the request is answered
        // from that queue. One call queues one reply.
        groq.enqueue(FakeProviderServer::ok(reply));
        return ts::test::run(extractWithAI(*llm, text, picked));
    }
};

TEST_F(CaptureAI, PromptAndSystemTextAreExact) {
    const QString head =
        QStringLiteral("Classify this captured page as one of: Receipt, Business Card, Contract, Document.");
    const QString rules = QStringLiteral(
        "\nReturn ONLY a JSON object with keys: kind, title, summary, amount (number or null), merchant, "
        "expenseCategory (one of Travel, Meals, Supplies, Software, Equipment, Entertainment, Other), name, jobTitle, "
        "company, email, phone, website, tasks (array of short action sentences with any deadline included, e.g. "
        "\"Pay invoice by 12 Oct\"). Use empty strings for unknown values. Never invent data that isn't on the "
        "page.\n\nPAGE TEXT:\n");
    // 11,999 letters and then characters of two code units each: the cut counts characters.
    const QString flag = QStringLiteral("🇳🇴");
    // A flag is one perceived character made of two code points, or four UTF-16 units. The limit
    // of 12,000 characters is thus reached by 11,999 letters and the first flag, which is 12,003
    // units; the second flag and the total after it are dropped. A cut at 12,000 units or code
    // points would split the first flag.
    const QString longText = QString(u'a').repeated(11999) + flag + flag + QStringLiteral("Total 80.00");
    extract(QStringLiteral("{}"), kReceipt, std::nullopt);
    extract(QStringLiteral("{}"), longText, CaptureKind::contract);
    // Stops the test here if a request is missing, since the lines below index both of them.
    ASSERT_EQ(groq.requests().size(), 2);
    EXPECT_EQ(sent(0).first, "You are Tessaly's private intake assistant. You output strict JSON only.");
    EXPECT_EQ(sent(0).second, head + rules + kReceipt);
    // A picked kind adds one sentence between the list of kinds and the rules; without a pick, as
    // in the first request, nothing stands there.
    EXPECT_EQ(sent(1).second,
              head + QStringLiteral(" The user says it is a Contract.") + rules + QString(u'a').repeated(11999) + flag);
    // The token limit may be sent under either key: the second key's value is the default for
    // reading the first.
    const QJsonObject body = groq.requests().at(0).json();
    EXPECT_EQ(
        body.value(QStringLiteral("max_tokens")).toInt(body.value(QStringLiteral("max_completion_tokens")).toInt()),
        8192);
}

TEST_F(CaptureAI, RepliesAndFallbacks) {
    // The amount 12.5 and the title "Corner Cafe" mark fields filled from the on-device reading; 3
    // and 1234.56 come from the reply. The kind is not filled that way: a reply object without a
    // usable kind gives document, although the device alone would say receipt.
    const struct {
        const char* name;
        QString reply;
        std::optional<CaptureKind> picked;
        CaptureKind kind;
        QString title;
        std::optional<double> amount;
        // A warning is expected when the reply has braces but what they enclose is not one JSON
        // object. A reply with no opening brace followed by a closing one falls back silently.
        bool warns;
    } cases[] = {
        {"prose around the object", "Sure! {\"kind\":\"Receipt\",\"title\":\"Cafe\",\"amount\":3} Enjoy.", std::nullopt,
         CaptureKind::receipt, "Cafe", 3, false},
        {"code fence", "```json\n{\"kind\":\"business card\",\"title\":\"Jo\"}\n```", std::nullopt,
         CaptureKind::businessCard, "Jo", 12.5, false},
        {"two objects", "{\"kind\":\"Receipt\"} {\"title\":\"x\"}", std::nullopt, CaptureKind::receipt, "Corner Cafe",
         12.5, true},
        {"no braces: the picked kind holds", "I cannot read this page.", CaptureKind::contract, CaptureKind::contract,
         "Corner Cafe", 12.5, false},
        {"no braces, none picked", "nothing", std::nullopt, CaptureKind::receipt, "Corner Cafe", 12.5, false},
        {"closing brace first", "} then {", CaptureKind::document, CaptureKind::document, "Corner Cafe", 12.5, false},
        {"picked kind wins", "{\"kind\":\"Document\"}", CaptureKind::receipt, CaptureKind::receipt, "Corner Cafe", 12.5,
         false},
        {"missing kind is a document", "{\"title\":\"T\"}", std::nullopt, CaptureKind::document, "T", 12.5, false},
        {"wrong types", "{\"kind\":7,\"title\":null,\"amount\":\"$1,234.56\",\"tasks\":[{\"a\":1}]}", std::nullopt,
         CaptureKind::document, "Corner Cafe", 1234.56, false},
        {"a space is a title", "{\"title\":\" \",\"amount\":null}", std::nullopt, CaptureKind::document, " ", 12.5,
         false},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the lines compared below belong to that case alone.
        LogCapture log;
        const CaptureExtraction e = extract(c.reply, kReceipt, c.picked);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.title, c.title) << c.name;
        EXPECT_EQ(e.amount, c.amount) << c.name;
        // Holds for the "wrong types" case too, where the reply's tasks array contains an object
        // instead of a string.
        EXPECT_TRUE(e.tasks.isEmpty()) << c.name;
        EXPECT_EQ(log.lines, c.warns ? QStringList{kWarning} : QStringList()) << c.name;
    }
}

TEST_F(CaptureAI, MergeKeepsTheReplysOwnFields) {
    const CaptureExtraction e = extract(
        QStringLiteral("{\"kind\":\"Receipt\",\"summary\":\"Coffee\",\"merchant\":\"\",\"expenseCategory\":\"meals\","
                       "\"company\":\"\",\"tasks\":[\"File it\",\"Pay by 12 Oct\"]}"),
        kReceipt, std::nullopt);
    // An empty string in the reply counts as unknown, so the merchant found on the device fills
    // it.
    EXPECT_EQ(e.merchant, "Corner Cafe");
    EXPECT_EQ(e.summary, "Coffee");
    EXPECT_EQ(e.expenseCategory, "meals");  // the screen, not the reading, replaces it
    EXPECT_EQ(e.tasks, (QStringList{"File it", "Pay by 12 Oct"}));
}

TEST_F(CaptureAI, AFailingEngineGivesTheOnDeviceReadingWithOneWarning) {
    LogCapture log;
    // A default reply rather than a queued one, so a repeated request would meet the same error.
    groq.setDefaultReply(FakeProviderServer::status(500, "{\"error\":\"down\"}"));
    const CaptureExtraction e = ts::test::run(extractWithAI(*llm, kReceipt, CaptureKind::document));
    // The expected value is built from the real on-device reading with the user's kind laid over
    // it, so every field that equality covers is checked, not just the kind.
    CaptureExtraction expected = extractOnDevice(kReceipt);
    expected.kind = CaptureKind::document;
    EXPECT_EQ(e, expected);
    EXPECT_EQ(log.lines.count(kWarning), 1) << log.lines.join(u'\n').toStdString();
}

TEST(CapturePDF, NamesAreOnePlainComponent) {
    // Slashes and backslashes become hyphens, a line break becomes a space, and control and
    // invisible formatting characters vanish. Dots are stripped from the front but kept elsewhere:
    // "../../x" turns into "..-..-x" and then "-..-x". A title with nothing left becomes
    // "Capture".
    const struct {
        QString title;
        QString base;
    } cases[] = {
        {"  Invoice 12/2025  ", "Invoice 12-2025"},
        {"..\\..//etc", "-..--etc"},
        {"../../x", "-..-x"},
        {"...hidden", "hidden"},
        {QString("a") + QChar(0) + "b\x01\nc", "ab c"},
        {QStringLiteral("Lease\u202Efdp.exe"), "Leasefdp.exe"},
        {QStringLiteral("\u200BInvoice\u2066 March\uFEFF"), "Invoice March"},
        {QStringLiteral("\u202E/\u200B."), "-."},
        {"   ", "Capture"},
        {"", "Capture"},
        {"..", "Capture"},
    };
    for (const auto& c : cases) EXPECT_EQ(capturePDFBaseName(c.title), c.base) << c.title.toStdString();
    const QString wide = QString(QStringLiteral("é")).repeated(150);  // 300 bytes
    // Two bytes each in UTF-8, so the 100 letters kept take 200 bytes.
    EXPECT_EQ(capturePDFBaseName(wide), QString(QStringLiteral("é")).repeated(100));
}

TEST(CapturePDF, SavesNeverReplaceAndPagesKeepTheirOrder) {
    QTemporaryDir dir;
    // This folder does not exist yet; the first save has to create it.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Captures"));
    // The null image in the middle must be skipped without leaving a blank page or disturbing the
    // order of the others.
    const QList<QImage> pages{textPage(QStringLiteral("FIRST")), QImage(), textPage(QStringLiteral("SECOND"))};
    // One fixed time for all the saves makes the suffix predictable and forces a clash on it as
    // well: plain name, then the seconds, then the seconds with 2 and with 3.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1766000000);
    QStringList paths;
    for (int i = 0; i < 4; ++i) paths << writeCapturePDF(pages, QStringLiteral("Lease / 2025"), folder, now);
    EXPECT_EQ(paths,
              (QStringList{folder + "/Lease - 2025.pdf", folder + "/Lease - 2025 1766000000.pdf",
                           folder + "/Lease - 2025 1766000000 2.pdf", folder + "/Lease - 2025 1766000000 3.pdf"}));
    // Hidden entries are counted too, so a leftover file whose name starts with a dot would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);  // no temporary left
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(paths.at(0)).constData(), &st), 0);
    // Captured pages are private: the owner may read and write, group and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::optional<int> count = pdfPages(paths.at(1));
    if (!count) TS_PEER_MISSING("pdfinfo (poppler-utils)");
    EXPECT_EQ(*count, 2);
    // The second page holds the third image: render it and read it back.
    const QString prefix = QDir(dir.path()).filePath(QStringLiteral("page"));
    // Renders page 2 alone. With -singlefile the output is named prefix.png, without a page
    // number, which is the name handed to tesseract next.
    if (!capturePeer(QStringLiteral("pdftoppm"),
                     {"-f", "2", "-l", "2", "-r", "150", "-png", "-singlefile", paths.at(1), prefix}))
        TS_PEER_MISSING("pdftoppm (poppler-utils)");
    // The "-" sends the recognised text to standard output, where capturePeer collects it.
    const std::optional<QString> read = capturePeer(QStringLiteral("tesseract"), {prefix + ".png", "-"});
    if (!read) TS_PEER_MISSING("tesseract (tesseract-ocr)");
    EXPECT_EQ(read->trimmed(), "SECOND");
}

TEST(CapturePDF, NoPageOrNoFolderIsAnError) {
    QTemporaryDir dir;
    // A list holding nothing but a null image counts as having no page.
    EXPECT_THROW(writeCapturePDF({QImage()}, QStringLiteral("x"), dir.path()), ts::UserFacingError);
    // A plain file stands where a parent folder would be needed, so the folder "sub" cannot be
    // created under it, whatever rights the test runs with.
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(writeCapturePDF({textPage(QStringLiteral("A"))}, QStringLiteral("x"), blocker.fileName() + "/sub"),
                 ts::UserFacingError);
}
