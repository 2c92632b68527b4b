/*
 * Turns a file on disk into an ExtractedContent and has a language model rewrite that content as a
 * FormattedDocument. extractContent picks an extractor by the file's extension, and the extractors
 * push reading, rendering and converting onto the worker pool while the coroutine awaits them.
 * formatWithAI then takes the content, builds a system prompt and a user prompt and makes the
 * document from the reply. Both publish their step, progress and result through the setters, whose
 * signals listeners follow; extraction ends at progress 0.5 and formatting runs from 0.6 to 1.0. A
 * failed extraction only throws, while a failed formatting also publishes its error text.
 */
#include "SmartDocumentImporter.h"

#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Images/ImageLoader.h"
#include "System/Pdf/PdfDocument.h"
#include "System/TextRecognition/TextRecognizer.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Documents/OfficeDocumentReader.h"
#include "Tessaly/Documents/RegularFile.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <limits>
#include <memory>

using Section = ExtractedContent::ContentSection;
using SectionType = ExtractedContent::ContentSection::SectionType;

namespace {

// Limits the size at which a PDF page is drawn for text recognition.
constexpr QSize kPageImageBounds(2000, 2000);
// The largest text file read whole, as for the office reader's parts.
constexpr qint64 kLargestTextFile = qint64(64) << 20;

// The untitled paragraph sections of a text: one per non-empty piece between blank lines.
QList<Section> blockSections(const QString& text) {
    // Only two line feeds in a row separate pieces. Four in a row give no empty section between,
    // and an odd third one stays at the start of the next piece: "a\n\n\nb" gives "a" and "\nb".
    QList<Section> sections;
    for (const QString& piece : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        sections.append({std::nullopt, piece, SectionType::paragraph});
    return sections;
}

// Reads rawText, so that must be complete first. Characters are counted as the user sees them, a
// letter with a combining accent as one, and both counts stop at INT_MAX because the fields are
// ints.
void countText(ExtractedContent& content) {
    content.wordCount = int(std::min<qsizetype>(ts::wordCount(content.rawText), INT_MAX));
    content.characterCount = int(std::min<qsizetype>(ts::graphemeCount(content.rawText), INT_MAX));
}

// A record of text that came whole (a text file, a picture): titled by the file name.
ExtractedContent wholeTextContent(const QString& path, ExtractedSourceType type, const QString& text) {
    ExtractedContent content;
    content.sourcePath = path;
    content.sourceType = type;
    content.rawText = text;
    // Only the last extension is dropped: "notes.v2.txt" is titled "notes.v2".
    content.metadata.title = QFileInfo(path).completeBaseName();
    content.metadata.pageCount = 1;
    content.sections = blockSections(text);
    countText(content);
    return content;
}

// The fields every office extraction takes from the read document.
ExtractedContent officeContent(const QString& path, ExtractedSourceType type, const OfficeDocumentContent& read) {
    // The counts are the reader's own and are not made again from rawText. The text, subject,
    // sections and tables are left for the converter of each kind to fill.
    ExtractedContent content;
    content.sourcePath = path;
    content.sourceType = type;
    content.metadata.title = read.title;
    content.metadata.author = read.author;
    content.metadata.pageCount = read.pageCount;
    content.wordCount = read.wordCount;
    content.characterCount = read.characterCount;
    return content;
}

// A text file read as UTF-8, or the reason it cannot be.
std::pair<std::optional<QString>, QString> readUtf8File(const QString& path) {
    // Exactly one half of the pair is meaningful: the text with an empty reason, or no text with
    // the sentence to show the user.
    const QString name = QFileInfo(path).fileName();
    QString why;
    const std::optional<QByteArray> bytes = documents::readRegularFile(path, kLargestTextFile, &why);
    if (!bytes) return {std::nullopt, QStringLiteral("The file “%1” couldn't be opened: %2.").arg(name, why)};
    // A stateless decoder treats a character cut off at the end of the bytes as an error and does
    // not wait for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding itself happens when the result is turned into a QString, so hasError means
    // something only after this line.
    QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        return {std::nullopt,
                QStringLiteral("The file “%1” couldn't be opened because its text isn't UTF-8.").arg(name)};
    return {std::move(text), {}};
}

}  // namespace

// Gives the ending of an export's file name. For docx, writeWordPackage later replaces it with
// "rtf".
QString fileExtension(SmartImportOutputFormat format) {
    switch (format) {
    case SmartImportOutputFormat::pdf: return QStringLiteral("pdf");
    case SmartImportOutputFormat::docx: return QStringLiteral("docx");
    case SmartImportOutputFormat::txt: return QStringLiteral("txt");
    case SmartImportOutputFormat::markdown: return QStringLiteral("md");
    case SmartImportOutputFormat::html: return QStringLiteral("html");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can point
    // out a format that was added and not handled.
    return {};
}

// These sentences also go into the system prompt, so changing their wording changes what the model
// is asked to do.
QString styleDescription(SmartImportDocumentStyle style) {
    switch (style) {
    case SmartImportDocumentStyle::professional:
        return QStringLiteral("Clean, polished formatting suitable for business documents");
    case SmartImportDocumentStyle::academic:
        return QStringLiteral("Structured format with citations and formal language");
    case SmartImportDocumentStyle::business:
        return QStringLiteral("Corporate style with clear sections and bullet points");
    case SmartImportDocumentStyle::creative: return QStringLiteral("Engaging format with dynamic language");
    case SmartImportDocumentStyle::minimal: return QStringLiteral("Simple, clean formatting with minimal styling");
    case SmartImportDocumentStyle::formal: return QStringLiteral("Traditional formal document structure");
    }
    return {};
}

SmartDocumentImporter& SmartDocumentImporter::shared() {
    // Created on the first call and never deleted, so the object stays valid until the process
    // ends, whatever the order in which other statics are destroyed.
    static SmartDocumentImporter* instance =
        new SmartDocumentImporter(OfficeDocumentReader::shared(), LLMClient::shared());
    return *instance;
}

SmartDocumentImporter::SmartDocumentImporter(OfficeDocumentReader& officeReader, LLMClient& llmClient, QObject* parent)
    : QObject(parent), m_officeReader(officeReader), m_llmClient(llmClient) {}

// ---- published state ----------------------------------------------------------------------

void SmartDocumentImporter::setProcessing(bool processing) {
    // An unchanged value emits nothing, so listeners are not woken for repeats. The member is set
    // before the signal, so a slot that reads it back gets the new value.
    if (m_isProcessing == processing) return;
    m_isProcessing = processing;
    Q_EMIT isProcessingChanged();
}

void SmartDocumentImporter::setProgress(double progress) {
    // The exact comparison is enough here, because it only has to catch the same value being set
    // again.
    if (m_progress == progress) return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void SmartDocumentImporter::setCurrentStep(const QString& step) {
    if (m_currentStep == step) return;
    m_currentStep = step;
    Q_EMIT currentStepChanged();
}

void SmartDocumentImporter::setExtractedContent(std::optional<ExtractedContent> content) {
    // The new content is in place before the old one is handed to a worker, where freeing a long
    // text cannot hold up the caller's thread. Unlike the setters above, this one emits on each
    // call, without comparing the contents.
    ts::releaseOnWorker(std::exchange(m_extractedContent, std::move(content)));
    Q_EMIT extractedContentChanged();
}

void SmartDocumentImporter::setFormattedOutput(std::optional<FormattedDocument> output) {
    m_formattedOutput = std::move(output);
    Q_EMIT formattedOutputChanged();
}

void SmartDocumentImporter::setError(std::optional<QString> error, bool needsAISettings) {
    // The flag has meaning only beside an error, so clearing the error clears it too, whatever the
    // caller passed.
    needsAISettings = needsAISettings && error.has_value();
    if (m_error == error && m_errorNeedsAISettings == needsAISettings) return;
    m_error = std::move(error);
    m_errorNeedsAISettings = needsAISettings;
    Q_EMIT errorChanged();
}

// Clears the published state and nothing else: a running import is not stopped and still publishes
// its result when it ends.
void SmartDocumentImporter::reset() {
    setProcessing(false);
    setProgress(0);
    setCurrentStep({});
    setExtractedContent(std::nullopt);
    setFormattedOutput(std::nullopt);
    setError(std::nullopt);
}

// ---- extraction -----------------------------------------------------------------------------

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractContent(QString path) {
    // A new run first wipes the progress and the error of the last one. The earlier extracted
    // content and formatted output stay published; the content is replaced only when this run
    // succeeds.
    setProcessing(true);
    setProgress(0);
    setCurrentStep(QStringLiteral("Analyzing document..."));
    setError(std::nullopt);
    // Only the last part counts, in lower case: "Report.PDF" gives "pdf" and "data.tar.gz" gives
    // "gz", which is refused below.
    const QString extension = QFileInfo(path).suffix().toLower();
    using Extractor = QCoro::Task<ExtractedContent> (SmartDocumentImporter::*)(QString);
    // Each row ties extensions to the member function that reads them, so a further type needs an
    // entry here as well as its extractor.
    static const QList<std::pair<QStringList, Extractor>> extractors{
        {{QStringLiteral("pdf")}, &SmartDocumentImporter::extractPDFText},
        {{QStringLiteral("docx"), QStringLiteral("doc")}, &SmartDocumentImporter::extractWordText},
        {{QStringLiteral("txt"), QStringLiteral("text")}, &SmartDocumentImporter::extractPlainText},
        {{QStringLiteral("pptx"), QStringLiteral("ppt")}, &SmartDocumentImporter::extractPowerPointText},
        {{QStringLiteral("xlsx"), QStringLiteral("xls")}, &SmartDocumentImporter::extractExcelText},
        {{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"),
          QStringLiteral("heif"), QStringLiteral("tiff")},
         &SmartDocumentImporter::extractImageText},
    };
    Extractor extractor = nullptr;
    // The test for a null extractor makes the first matching row win.
    for (const auto& [extensions, candidate] : extractors)
        if (!extractor && extensions.contains(extension)) extractor = candidate;
    try {
        // Thrown inside the try block, so that the busy state set above is switched off for an
        // unknown type too.
        if (!extractor) throw ImportError::unsupportedFormat(extension);
        // Only regular files are read: opening a pipe would wait for a writer forever.
        QFuture<QString> checking = QtConcurrent::run(&ts::workerPool(), [path] {
            QFile file;
            QString why;
            // An empty reason means the file was accepted. The limit is the largest qint64, so
            // size is no ground for refusal at this point, and the file is closed again when the
            // lambda returns.
            documents::openRegularFile(file, path, std::numeric_limits<qint64>::max(), &why);
            return why;
        });
        const QString refused = co_await checking;
        if (!refused.isEmpty())
            throw ImportError::failedToRead(
                QStringLiteral("The file “%1” couldn't be opened: %2.").arg(QFileInfo(path).fileName(), refused));
        // The coroutine called through the pointer publishes its own steps on this object while it
        // runs.
        QCoro::Task<ExtractedContent> extraction = (this->*extractor)(path);
        ExtractedContent content = co_await std::move(extraction);
        setProgress(0.5);
        setCurrentStep(QStringLiteral("Content extracted successfully"));
        // The content is published before the busy state ends, so a listener that reacts to the
        // end of processing finds it there. It is copied, because the caller receives it as well.
        setExtractedContent(content);
        setProcessing(false);
        co_return content;
    } catch (...) {
        // Only the busy state is undone; step and progress keep their last values. The error is
        // left to the caller, who gets the original exception.
        setProcessing(false);
        throw;
    }
}

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractPDFText(QString path) {
    setCurrentStep(QStringLiteral("Reading PDF document..."));
    // The shared pointer lets each job on the pool hold the document for as long as it needs it.
    QFuture<std::shared_ptr<ts::PdfDocument>> opening = QtConcurrent::run(
        &ts::workerPool(), [path] { return std::shared_ptr<ts::PdfDocument>(ts::PdfDocument::open(path)); });
    std::shared_ptr<ts::PdfDocument> document = co_await opening;
    // The future keeps a copy of its result. Dropping it here leaves this coroutine's pointer as
    // the lasting one, so that the hand-over at the end can close the document on a worker.
    opening = {};
    if (!document) throw ImportError::failedToRead(QStringLiteral("Could not open PDF document"));

    ExtractedContent content;
    content.sourcePath = path;
    content.sourceType = ExtractedSourceType::pdf;
    const int pageCount = document->pageCount();
    for (int i = 0; i < pageCount; ++i) {
        // The pages fill the range up to 0.4 and the value shows what is already done: at the
        // sixth of ten pages, i is 5 and progress is 5 / 10 * 0.4 = 0.2.
        setProgress(double(i) / double(pageCount) * 0.4);
        setCurrentStep(QStringLiteral("Extracting page %1 of %2...").arg(i + 1).arg(pageCount));
        QFuture<std::optional<QString>> reading =
            QtConcurrent::run(&ts::workerPool(), [document, i] { return document->pageText(i); });
        const std::optional<QString> text = co_await reading;
        // No value at all means the page could not be read, and it is skipped. A page that was
        // read but holds only white space goes on to text recognition below.
        if (!text) continue;
        const QString pageTitle = QStringLiteral("Page %1").arg(i + 1);
        if (!text->trimmed().isEmpty()) {
            // The blank line keeps the text of neighbouring pages apart. The text goes in
            // untrimmed; trimming served only the test.
            content.rawText += *text + QStringLiteral("\n\n");
            content.sections.append({pageTitle, *text, SectionType::paragraph});
            continue;
        }
        setCurrentStep(QStringLiteral("Running OCR on page %1...").arg(i + 1));
        QFuture<QImage> rendering = QtConcurrent::run(&ts::workerPool(), [document, i] {
            double dpi = 0;
            QImage image = document->renderPage(i, kPageImageBounds, &dpi);
            // QImage stores its resolution in dots per metre and an inch is 0.0254 m, so 300 dpi
            // becomes 11811. With it set, the image carries the scale at which the page was drawn.
            const int dotsPerMeter = int(std::lround(dpi / 0.0254));
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            return image;
        });
        QImage image = co_await rendering;
        // A page that cannot be drawn adds nothing, and the import goes on with the next one.
        if (image.isNull()) continue;
        QString recognised;
        try {
            QCoro::Task<QString> recognition = performOCRAsync(std::move(image));
            recognised = co_await std::move(recognition);
        } catch (...) {
            continue;  // a page that cannot be recognised adds nothing
        }
        content.rawText += recognised + QStringLiteral("\n\n");
        // The title tells recognised pages from those with text of their own: "Page 3 (OCR)"
        // against "Page 3".
        content.sections.append({pageTitle + QStringLiteral(" (OCR)"), recognised, SectionType::paragraph});
    }
    // The counts of a long document's text take longer than a frame: a worker makes them.
    QFuture<ExtractedContent> finishing =
        QtConcurrent::run(&ts::workerPool(), [document, pageCount, content = std::move(content)]() mutable {
            const ts::PdfDocument::Information info = document->information();
            // The page count is that of the whole document, including pages that were skipped.
            content.metadata = {info.title, info.author, info.subject, info.creationDate, pageCount};
            countText(content);
            // A captured variable is not moved by a plain return, so without std::move the whole
            // text would be copied.
            return std::move(content);
        });
    // From here on only this result may be used, since the local content was moved into the job.
    ExtractedContent finished = co_await finishing;
    // Closing a long document takes milliseconds: a worker does it.
    ts::releaseOnWorker(std::move(document));
    co_return finished;
}

// The step is the line shown while reading; the failure text is the start of the message when it
// goes wrong.
QCoro::Task<OfficeDocument> SmartDocumentImporter::readOffice(QString path, QString step, QString failure) {
    setCurrentStep(step);
    QCoro::Task<std::optional<OfficeDocument>> reading = m_officeReader.read(path);
    std::optional<OfficeDocument> document = co_await std::move(reading);
    if (!document) {
        // The reader's reason, for a file of a kind it reads (not for .doc and the like).
        const bool known = OfficeDocumentReader::documentType(QFileInfo(path).suffix()).has_value();
        const QString reason = known ? m_officeReader.errorText() : QString();
        // The two parts are joined as sentences, such as "Could not open Word document. " followed
        // by the reader's reason. Without a reason the failure text stands alone.
        throw ImportError::failedToRead(reason.isEmpty() ? failure : failure + QStringLiteral(". ") + reason);
    }
    co_return std::move(*document);
}

// The common path of the three office kinds: read the file, then convert what was read. The
// converter runs on a worker thread, so it must work from its two arguments and leave the
// importer's published state alone.
QCoro::Task<ExtractedContent> SmartDocumentImporter::convertOffice(QString path, QString step, QString failure,
                                                                   ExtractedContent (*convert)(const QString&,
                                                                                               const OfficeDocument&)) {
    QCoro::Task<OfficeDocument> reading = readOffice(path, std::move(step), std::move(failure));
    // The document is moved into the job below and not used here afterwards, which spares a copy
    // of a large text.
    OfficeDocument document = co_await std::move(reading);
    // A large document's text takes longer than a frame to put together: a worker does it.
    QFuture<ExtractedContent> converting = QtConcurrent::run(
        &ts::workerPool(), [convert, path, document = std::move(document)] { return convert(path, document); });
    co_return co_await converting;
}

ExtractedContent SmartDocumentImporter::wordContent(const QString& path, const OfficeDocument& document) {
    const OfficeDocumentContent& read = document.content;
    ExtractedContent content = officeContent(path, ExtractedSourceType::word, read);
    content.metadata.subject = read.subject;
    content.rawText = read.plainText();
    using Style = OfficeDocumentContent::Paragraph::ParagraphStyle;
    for (const auto& p : read.paragraphs) {
        // The first three heading levels become heading sections; any other paragraph style counts
        // as plain text, and the level itself is not kept.
        const bool heading = p.style == Style::heading1 || p.style == Style::heading2 || p.style == Style::heading3;
        content.sections.append({std::nullopt, p.text, heading ? SectionType::heading : SectionType::paragraph});
    }
    content.tables = read.tables;
    return content;
}

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractWordText(QString path) {
    // No coroutine of its own: the task of convertOffice is handed straight back, and a failure
    // inside it surfaces where that task is awaited.
    return convertOffice(std::move(path), QStringLiteral("Reading Word document..."),
                         QStringLiteral("Could not open Word document"), &SmartDocumentImporter::wordContent);
}

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractPlainText(QString path) {
    setCurrentStep(QStringLiteral("Reading text file..."));
    // A long text's sections and counts take longer than a frame: the worker makes them too.
    QFuture<std::pair<std::optional<ExtractedContent>, QString>> reading =
        QtConcurrent::run(&ts::workerPool(), [path]() -> std::pair<std::optional<ExtractedContent>, QString> {
            const std::pair<std::optional<QString>, QString> text = readUtf8File(path);
            // The reason travels back as a value and is thrown only after the wait, outside the
            // job.
            if (!text.first) return {std::nullopt, text.second};
            return {wholeTextContent(path, ExtractedSourceType::text, *text.first), QString()};
        });
    const std::pair<std::optional<ExtractedContent>, QString> read = co_await reading;
    // The sentence from readUtf8File is already complete and names the file, so it is passed on
    // without a prefix.
    if (!read.first) throw ts::UserFacingError(read.second);
    co_return *read.first;
}

ExtractedContent SmartDocumentImporter::presentationContent(const QString& path, const OfficeDocument& document) {
    const OfficeDocumentContent& read = document.content;
    ExtractedContent content = officeContent(path, ExtractedSourceType::powerpoint, read);
    content.metadata.subject = read.subject;
    content.rawText = read.plainText();
    // Each paragraph entry of the reader stands for one slide here, and its place in the list
    // gives the number, from 1.
    for (qsizetype i = 0; i < read.paragraphs.size(); ++i)
        content.sections.append(
            {QStringLiteral("Slide %1").arg(i + 1), read.paragraphs[i].text, SectionType::paragraph});
    return content;
}

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractPowerPointText(QString path) {
    return convertOffice(std::move(path), QStringLiteral("Reading PowerPoint presentation..."),
                         QStringLiteral("Could not open PowerPoint document"),
                         &SmartDocumentImporter::presentationContent);
}

ExtractedContent SmartDocumentImporter::spreadsheetContent(const QString& path, const OfficeDocument& document) {
    const OfficeDocumentContent& read = document.content;
    ExtractedContent content = officeContent(path, ExtractedSourceType::excel, read);
    // Replaces the page count set by officeContent: for a workbook, each sheet counts as a page.
    // No sections are made; the cells go into rawText and tables.
    content.metadata.pageCount = int(read.tables.size());
    // The text of a large sheet is put together once, at its size, from the sheets' own
    // text (each row's cells joined with tabs, a line feed after each row); the sheets are
    // shared, not copied.
    qsizetype length = 0;
    // The 24 leaves room for each sheet's own lines: "Sheet 12:" with its line feed takes 10
    // characters and the feed after the sheet 1 more. A low estimate would cost only another
    // allocation.
    for (const TextTable& table : read.tables) length += 24 + table.text().size();
    content.rawText.reserve(length);
    for (qsizetype sheet = 0; sheet < read.tables.size(); ++sheet) {
        content.rawText += QStringLiteral("Sheet %1:\n").arg(sheet + 1);
        content.rawText += read.tables[sheet].text();
        // The extra line feed separates this sheet from the heading of the next.
        content.rawText += u'\n';
    }
    content.tables = read.tables;
    return content;
}

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractExcelText(QString path) {
    return convertOffice(std::move(path), QStringLiteral("Reading Excel spreadsheet..."),
                         QStringLiteral("Could not open Excel document"), &SmartDocumentImporter::spreadsheetContent);
}

QCoro::Task<ExtractedContent> SmartDocumentImporter::extractImageText(QString path) {
    setCurrentStep(QStringLiteral("Performing OCR on image..."));
    QFuture<QImage> loading = QtConcurrent::run(&ts::workerPool(), [path] { return ts::loadImage(path); });
    QImage image = co_await loading;
    // A null image is how a failed load shows itself, so it is turned into an error before
    // recognition starts.
    if (image.isNull()) throw ImportError::failedToRead(QStringLiteral("Could not load image"));
    QCoro::Task<QString> recognition = performOCRAsync(std::move(image));
    // For a single picture a failed recognition ends the import, whereas extractPDFText passes
    // over the page and goes on.
    const QString text = co_await std::move(recognition);
    co_return wholeTextContent(path, ExtractedSourceType::image, text);
}

QCoro::Task<QString> SmartDocumentImporter::performOCRAsync(QImage image) {
    QCoro::Task<QString> recognition = ts::recognizeTextAsync(std::move(image));
    co_return co_await std::move(recognition);
}

// Works through the shared importer, so its steps and progress show to whoever listens to that
// object.
QCoro::Task<QString> SmartDocumentImporter::readDocumentText(QString path) {
    SmartDocumentImporter& importer = shared();
    QCoro::Task<ExtractedContent> extraction = importer.extractContent(path);
    const ExtractedContent content = co_await std::move(extraction);
    // Clears the shared state once the text is in hand, including a formatted output from before.
    // The local content is a separate copy and survives it. When extraction throws, this line is
    // not reached.
    importer.reset();
    co_return content.rawText;
}

// ---- AI formatting ----------------------------------------------------------------------------

QString SmartDocumentImporter::formattingSystemPrompt(DocumentStyle style, OutputFormat format) {
    // PDF and Word share these instructions, which ask for structure and name no markup.
    static const QString documentInstructions = QStringLiteral(
        "Format the content with:\n- Clear section headings\n- Professional paragraph structure\n- Proper spacing and "
        "organization\n- Lists and bullet points where appropriate");
    QString instructions;
    switch (format) {
    case OutputFormat::pdf:
    case OutputFormat::docx: instructions = documentInstructions; break;
    case OutputFormat::txt:
        instructions = QStringLiteral(
            "Format as clean plain text with:\n- Clear section headers in CAPS\n- Proper line spacing\n- Indentation "
            "for structure\n- Dashes or asterisks for lists");
        break;
    case OutputFormat::markdown:
        instructions = QStringLiteral(
            "Format the output as proper Markdown with:\n- Clear headings using # syntax\n- Proper paragraph "
            "spacing\n- Bullet points and numbered lists where appropriate\n- Bold and italic for emphasis\n- Code "
            "blocks if technical content is present");
        break;
    case OutputFormat::html:
        instructions = QStringLiteral(
            "Format the output as clean HTML with:\n- Proper semantic tags (h1, h2, p, ul, ol, etc.)\n- Inline CSS for "
            "basic styling\n- Proper document structure");
        break;
    }
    // The order is fixed: the role, the style's name and description, the format's name and
    // instructions, and last the rules common to all formats.
    return QStringLiteral(
               "You are a professional document formatter. Your task is to take raw extracted text and transform it "
               "into a well-structured, professionally formatted document.\n\nStyle Guidelines for ") +
           ts::rawValue(style) + QStringLiteral(":\n") + styleDescription(style) +
           QStringLiteral("\n\nOutput Format: ") + ts::rawValue(format) + u'\n' + instructions +
           QStringLiteral(
               "\nImportant:\n- Preserve all factual information from the original\n- Improve grammar and "
               "clarity\n- Organize content logically\n- Remove redundancy\n- Make it professional and "
               "readable\n- Do NOT add information that wasn't in the original");
}

QString SmartDocumentImporter::formattingPrompt(const ExtractedContent& content,
                                                const std::optional<QString>& customInstructions) {
    QString prompt = QStringLiteral("Please format the following document content:\n\n");
    // Title and author lines appear only when the document has them, so the model is not shown
    // empty fields.
    if (content.metadata.title) prompt += QStringLiteral("Original Title: ") + *content.metadata.title + u'\n';
    if (content.metadata.author) prompt += QStringLiteral("Author: ") + *content.metadata.author + u'\n';
    // At most the first 15000 user-visible characters are sent; the rest of a longer document does
    // not reach the model. Cutting by grapheme keeps an accented letter or an emoji whole at the
    // end.
    prompt += QStringLiteral("\n--- CONTENT START ---\n") + ts::graphemePrefix(content.rawText, 15000) +
              QStringLiteral("\n--- CONTENT END ---\n");
    // Instructions that are missing or empty add no heading to the prompt.
    if (customInstructions && !customInstructions->isEmpty())
        prompt += QStringLiteral("\nAdditional Instructions: ") + *customInstructions;
    return prompt;
}

// Looks for a title in the first five lines of the reply, taking the first line that qualifies; a
// line of 100 characters or more is passed over unless it is a heading. The reply itself is not
// changed, so the title line stays in the content too.
QString SmartDocumentImporter::extractTitle(const QString& reply, const QString& fallback) {
    auto trimSpacesAndTabs = [](QString text) {
        qsizetype start = 0;
        qsizetype end = text.size();
        while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
        while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
        return text.mid(start, end - start);
    };
    const QStringList lines = reply.split(u'\n');
    for (qsizetype i = 0; i < std::min<qsizetype>(5, lines.size()); ++i) {
        const QString line = trimSpacesAndTabs(lines[i]);
        // The marks are removed at both ends: "## Plan ##" gives "Plan".
        if (line.startsWith(u'#')) return trimSpacesAndTabs(QString(line).remove(u'#'));
        if (line.startsWith(QStringLiteral("<h1>")))
            return trimSpacesAndTabs(QString(line).remove(QStringLiteral("<h1>")).remove(QStringLiteral("</h1>")));
        // An unmarked line serves when it is short: after a blank first line, "Annual Report" on
        // the second becomes the title.
        if (!line.isEmpty() && ts::graphemeCount(line) < 100) return line;
    }
    return fallback;
}

QCoro::Task<FormattedDocument> SmartDocumentImporter::formatWithAI(ExtractedContent content, OutputFormat format,
                                                                   DocumentStyle style,
                                                                   std::optional<QString> customInstructions,
                                                                   ts::CancellationToken cancel) {
    // The importer can be deleted while the request is running. This pointer then turns null,
    // which is the only way to tell after the wait.
    QPointer<SmartDocumentImporter> self(this);
    setProcessing(true);
    setCurrentStep(QStringLiteral("AI is formatting your document..."));
    setProgress(0.6);
    const QString system = formattingSystemPrompt(style, format);
    const QString prompt = formattingPrompt(content, customInstructions);
    QString reply;
    std::exception_ptr failure;
    try {
        // LLMClient sanitises the prompt (an empty result fails as invalidResponse) and
        // asks the engine with the standard task, fail-over and 8192 output tokens.
        QCoro::Task<QString> request =
            m_llmClient.complete(prompt, system, false, std::nullopt, std::nullopt, true, std::move(cancel));
        reply = co_await std::move(request);
    } catch (...) {
        // The exception is kept and not handled on the spot, because handling it touches members
        // and the importer must first be known to exist.
        failure = std::current_exception();
    }
    // Nothing of the object may be used on this path. The caller gets the request's own failure
    // or, if the reply did arrive, a cancellation.
    if (!self) {
        if (failure) std::rethrow_exception(failure);
        throw ts::CancelledError();
    }
    if (failure) {
        // Published before the busy state ends, so a listener sees the reason as soon as
        // processing stops. The flag tells whether the AI settings are the place to put it right.
        setError(QStringLiteral("Failed to format document: ") + ts::errorDescription(failure),
                 corvane::needsAISettings(failure));
        setProcessing(false);
        std::rethrow_exception(failure);
    }
    setProgress(0.9);
    setCurrentStep(QStringLiteral("Finalizing document..."));
    FormattedDocument document;
    // The title comes from the reply, else from the source document, else it is "Formatted
    // Document".
    document.title = extractTitle(reply, content.metadata.title.value_or(QStringLiteral("Formatted Document")));
    document.content = reply;
    document.format = format;
    document.style = style;
    // Kept in UTC, so the moment does not depend on the computer's time zone.
    document.generatedAt = QDateTime::currentDateTimeUtc();
    document.wordCount = int(std::min<qsizetype>(ts::wordCount(reply), INT_MAX));
    setProgress(1.0);
    setCurrentStep(QStringLiteral("Document ready!"));
    // The output is published before processing ends, in the same order as in extractContent, and
    // the caller gets a copy as well.
    setFormattedOutput(document);
    setProcessing(false);
    co_return document;
}

#include "moc_SmartDocumentImporter.cpp"
