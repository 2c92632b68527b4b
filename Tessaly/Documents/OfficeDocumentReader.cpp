/*
 * Turns an office, RTF or text file into paragraphs, tables and images with their counts. read()
 * picks the kind by extension and runs readDocument() on a worker, which gathers the file's facts
 * and calls the reader for that format. Package formats go through readPackage(), which expands
 * them into a private folder that lives no longer than the read; RTF and plain text go through
 * textContent(). A failure travels as a non-empty message beside an empty content, and read()
 * turns it into no document. The current document is replaced only after a read without a message.
 */
#include "OfficeDocumentReader.h"

#include "OfficeXml.h"
#include "OfficeZip.h"
#include "RegularFile.h"
#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "System/RichText/RtfConverter.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using Content = OfficeDocumentContent;
using Style = OfficeDocumentContent::Paragraph::ParagraphStyle;

namespace {

// The largest package file and the largest text file read.
constexpr qint64 kLargestPackage = qint64(256) << 20;
// A shift by 20 counts in MiB: 64 << 20 is 67,108,864 bytes.
constexpr qint64 kLargestText = qint64(64) << 20;

// Strict by design of its result: a file that can't be opened and one with a single invalid
// sequence both give nothing, while an empty file gives an empty string.
std::optional<QString> readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the decoder's result becomes a QString, so hasError() means
    // something only after this line. Stateless makes a sequence cut off at the end an error too.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

// The folder one package read expands into, removed when the read ends.
class PackageFolder {
public:
    // A constructor can't return failure, so callers must ask created() before using the folder.
    // mkdir() fails on a name that exists, so success proves the folder is new and belongs to this
    // object. Mode 0700 keeps it to the current user.
    PackageFolder() {
        const QString root = ts::paths::temporaryFolder();
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_path = QDir(root).filePath(name);
        if (!ts::paths::ensurePrivateFolder(root)) {
            m_error = QStringLiteral("The folder “%1” couldn't be created.").arg(root);
        } else if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0) {
            m_error = QStringLiteral("The folder “%1” couldn't be created: %2")
                          .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            m_created = true;
        }
    }
    ~PackageFolder() {
        // Without the flag, a failed mkdir() would lead to deleting a folder this object didn't
        // make.
        if (m_created) OfficeDocumentReader::removeTemporaryFolder(m_path);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // reads from it.
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    bool created() const { return m_created; }
    const QString& error() const { return m_error; }
    QString file(const QString& part) const { return QDir(m_path).filePath(part); }

    // Expands the package file into the folder; false, with `why` told, when the file
    // cannot be read, holds no file entry or is damaged or too large in part.
    bool expand(const QString& packagePath, QString* why) const {
        // The caller passes a non-null, empty `why`: the result is whether it is still empty at
        // the end, so text left in it would read as a failure.
        const QString name = QFileInfo(packagePath).fileName();
        QFile file;
        QString reason;
        if (!documents::openRegularFile(file, packagePath, kLargestPackage, &reason)) {
            *why = QStringLiteral("“%1” couldn't be read: %2.").arg(name, reason);
            return false;
        }
        office::ZipReport report;
        bool reached = false;
        // Mapping spares a copy of a package that may be 256 MiB. When mapping fails, the bytes
        // are read into memory instead; an empty file takes neither branch and ends as "not a
        // package".
        if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
            reached = office::unzipEntries(
                QByteArrayView(reinterpret_cast<const char*>(mapped), qsizetype(file.size())), m_path, {}, &report);
            // The mapping has to last until unzipEntries() returns, since the view points straight
            // into it.
            file.unmap(const_cast<uchar*>(mapped));
        } else if (file.size() > 0) {
            reached = office::unzipEntries(file.readAll(), m_path, {}, &report);
        }
        // The order picks the message. Nothing expanded and nothing reported means this is no
        // package; otherwise damage is named before size. One bad entry fails the package even if
        // the rest was expanded.
        if (!reached && report.damaged == 0 && report.tooLarge == 0)
            *why = QStringLiteral("“%1” isn't a document package that can be read.").arg(name);
        else if (report.damaged > 0)
            *why = QStringLiteral("“%1” is damaged: part of it couldn't be decompressed.").arg(name);
        else if (report.tooLarge > 0)
            *why = QStringLiteral("“%1” is too large to read: its parts pass %2 each or %3 in all.")
                       .arg(name, documents::byteSize(zip::Limits{}.maxEntrySize),
                            documents::byteSize(zip::Limits{}.maxTotalSize));
        return why->isEmpty();
    }

private:
    QString m_path;
    QString m_error;
    bool m_created = false;
};

// The marker counts only with its space: "# Plan" is heading1, "## Plan" heading2, "#Plan" normal.
// "## " can't match the first test, as its second character is "#". The marker itself stays in the
// paragraph's text.
Style styleOfMarker(const QString& text) {
    const QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("# "))) return Style::heading1;
    if (t.startsWith(QStringLiteral("## "))) return Style::heading2;
    if (t.startsWith(QStringLiteral("- ")) || t.startsWith(QStringLiteral("\u2022 "))) return Style::listItem;
    return Style::normal;
}

// Serves the counts alone, where one space separates paragraphs; plainText() joins with blank
// lines instead.
QString joinedTexts(const QList<Content::Paragraph>& paragraphs) {
    QStringList texts;
    texts.reserve(paragraphs.size());
    for (const auto& p : paragraphs) texts.append(p.text);
    return texts.join(u' ');
}

// The counts of the tables' rows as one text of the rows joined with spaces, as for
// paragraphs; that text is made only when a character needs the boundary finder.
void countRows(Content& content) {
    // Words are summed row by row, as a space between rows never joins two words. Characters are
    // summed the same way while the rows are simple; the first row without a simple count makes
    // that sum useless, and the second pass replaces it.
    qsizetype words = 0, characters = 0, rows = 0;
    bool simple = true;
    for (const TextTable& table : std::as_const(content.tables)) {
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            const QStringView row = table.rowText(r);
            words += ts::wordCount(row);
            if (simple) {
                const std::optional<qsizetype> count = ts::simpleGraphemeCount(row);
                simple = count.has_value();
                characters += count.value_or(0);
            }
            ++rows;
        }
    }
    if (simple) {
        // Rows "ab" and "cde" give 2 + 3 characters and 1 space, 6 in all. The lower bound of 0
        // covers tables without rows, where rows - 1 would be -1.
        characters += std::max<qsizetype>(0, rows - 1);  // the spaces between rows
    } else {
        QString joined;
        bool first = true;
        for (const TextTable& table : std::as_const(content.tables))
            for (qsizetype r = 0; r < table.rowCount(); ++r) {
                // True only for the first row over all tables, so the text has no leading space
                // and the spaces match the rows - 1 of the simple path.
                if (!std::exchange(first, false)) joined += u' ';
                joined += table.rowText(r);
            }
        characters = ts::graphemeCount(joined);
    }
    // The totals are wider than the int fields, so they are capped at INT_MAX instead of wrapping
    // to a negative number.
    content.wordCount = int(std::min<qsizetype>(words, INT_MAX));
    content.characterCount = int(std::min<qsizetype>(characters, INT_MAX));
}

// Title and author from a Dublin Core properties part, when it reads as UTF-8.
void readProperties(Content& content, const QString& partPath) {
    // The properties are optional: a part that is missing or isn't UTF-8 leaves title and author
    // untouched and doesn't fail the read.
    if (const auto part = readUtf8(partPath)) {
        content.title = office::dublinCoreValue(*part, u"title");
        content.author = office::dublinCoreValue(*part, u"creator");
    }
}

// The failure of a part that is missing, not UTF-8 or not well-formed XML.
QString unreadablePart(const QString& path) {
    return QStringLiteral("“%1” is damaged: its content couldn't be read.").arg(QFileInfo(path).fileName());
}

// The kind an OpenDocument package names in its "mimetype" part, when it has one.
bool namesKind(const PackageFolder& folder, QLatin1StringView mediaType) {
    QFile file(folder.file(QStringLiteral("mimetype")));
    if (!file.open(QIODevice::ReadOnly)) return true;  // the part is optional
    // The kind is matched whole, after trimming a line end that some writers add. Reading 200
    // bytes bounds the work on an oversized part.
    return file.read(200).trimmed() == QByteArrayView(mediaType.data(), mediaType.size());
}

// A word-processing package: the body part's paragraphs (styled by their leading
// marker when `markerStyles`), title and author from the properties part, counted.
std::optional<Content> readTextPackage(const PackageFolder& folder, const QString& bodyPart,
                                       const QString& propertiesPart, QStringList (*extract)(const QString&, bool*),
                                       bool markerStyles) {
    // The body is required, unlike the properties: without it, or with XML that isn't well formed,
    // the result is nothing, and readPackage() turns that into a message.
    const auto body = readUtf8(folder.file(bodyPart));
    if (!body) return std::nullopt;
    bool wellFormed = false;
    const QStringList texts = extract(*body, &wellFormed);
    if (!wellFormed) return std::nullopt;
    Content content;
    readProperties(content, folder.file(propertiesPart));
    for (const QString& text : texts)
        content.paragraphs.append({text, markerStyles ? styleOfMarker(text) : Style::normal});
    // Pages aren't stored in what is read here, so they are estimated from the words.
    content.count(joinedTexts(content.paragraphs), true);
    return content;
}

// RTF and plain text: a paragraph per piece between two line feeds, the whole text counted.
Content textContent(const QString& text) {
    Content content;
    // Longer gaps leave no empty paragraphs: "a", four line feeds and "b" split into three pieces,
    // of which the empty middle one is skipped.
    for (const QString& piece : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        content.paragraphs.append({piece, Style::normal});
    // Counts the text as given, so line feeds between paragraphs are part of the character count.
    content.count(text, true);
    return content;
}

// A package reader: the folder is made and the package expanded, then `readParts` reads
// it (telling why it read nothing when the part is not merely damaged). Whatever cannot
// be read gives the empty content and a message in `error`.
template <typename ReadParts>
Content readPackage(const QString& path, QString* error, const QString& folderErrorPrefix, ReadParts readParts) {
    // `error` may be null; the caller then gets just the empty content.
    auto fail = [error](const QString& message) {
        if (error) *error = message;
        return Content();
    };
    // Lives until this function returns, on failure as well. `readParts` must therefore copy what
    // it needs into the content, because the expanded files are gone afterwards.
    PackageFolder folder;
    if (!folder.created()) return fail(folderErrorPrefix + folder.error());
    QString why;
    if (!folder.expand(path, &why)) return fail(why);
    std::optional<Content> content = readParts(folder, &why);
    // A reader that sets `why` chooses its own message; one that leaves it empty gets the general
    // one about damage.
    if (!content) return fail(why.isEmpty() ? unreadablePart(path) : why);
    return std::move(*content);
}

// Slides as paragraphs: per slide its marker, then its texts.
void appendSlides(Content& content, const QList<QStringList>& slides) {
    // Slides are numbered by position, not by part name: with slide1.xml and slide3.xml, the
    // second marker says "Slide 2". A slide without text still gets its marker.
    int number = 0;
    for (const QStringList& texts : slides) {
        content.paragraphs.append({QStringLiteral("--- Slide %1 ---").arg(++number), Style::heading2});
        for (const QString& text : texts) content.paragraphs.append({text, Style::normal});
    }
}

}  // namespace

QString OfficeDocumentContent::plainText() const {
    QStringList texts;
    texts.reserve(paragraphs.size());
    for (const auto& p : paragraphs) texts.append(p.text);
    return texts.join(QStringLiteral("\n\n"));
}

void OfficeDocumentContent::count(const QString& text, bool pageRule) {
    // The word count is set first because the page rule uses it. At 250 words a page, rounded down
    // but at least 1, 100 words give 1 page, 500 give 2 and 749 still give 2.
    wordCount = int(std::min<qsizetype>(ts::wordCount(text), INT_MAX));
    characterCount = int(std::min<qsizetype>(ts::graphemeCount(text), INT_MAX));
    if (pageRule) pageCount = std::max(1, wordCount / 250);
}

OfficeDocumentReader& OfficeDocumentReader::shared() {
    // Never deleted, so no destructor runs at exit, when Qt objects it depends on may be gone
    // already.
    static OfficeDocumentReader* instance = new OfficeDocumentReader;
    return *instance;
}

OfficeDocumentReader::OfficeDocumentReader(QObject* parent) : QObject(parent) {}

std::optional<OfficeDocumentType> OfficeDocumentReader::documentType(QStringView extension) {
    // Expects the extension without its dot, in any case. "text" and "txt" lead to the same type;
    // an unknown or empty extension gives nothing.
    const QString ext = extension.toString().toLower();
    static const QList<std::pair<QString, DocumentType>> table{
        {QStringLiteral("docx"), DocumentType::docx}, {QStringLiteral("xlsx"), DocumentType::xlsx},
        {QStringLiteral("pptx"), DocumentType::pptx}, {QStringLiteral("odt"), DocumentType::odt},
        {QStringLiteral("ods"), DocumentType::ods},   {QStringLiteral("odp"), DocumentType::odp},
        {QStringLiteral("rtf"), DocumentType::rtf},   {QStringLiteral("txt"), DocumentType::txt},
        {QStringLiteral("text"), DocumentType::txt},
    };
    for (const auto& [name, type] : table)
        if (name == ext) return type;
    return std::nullopt;
}

void OfficeDocumentReader::endLoading() {
    // Reads can overlap, so loading is a counter and the signal marks its ends. For two
    // overlapping reads it goes 0, 1, 2, 1, 0 and signals at the first and the last step. Each way
    // out of read() must call this exactly once, or loading would never end.
    if (--m_loading == 0) Q_EMIT isLoadingChanged();
}

void OfficeDocumentReader::setError(std::optional<QString> error) {
    // An equal value raises no signal, so clearing an error that isn't set stays silent.
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

QCoro::Task<std::optional<OfficeDocument>> OfficeDocumentReader::read(QString path) {
    if (m_loading++ == 0) Q_EMIT isLoadingChanged();
    // Clears the message of an earlier read before the type check, which may set a new one at
    // once.
    setError(std::nullopt);
    const QString extension = QFileInfo(path).suffix().toLower();
    const std::optional<DocumentType> type = documentType(extension);
    if (!type) {
        setError(QStringLiteral("Unsupported file format: .") + extension);
        endLoading();
        co_return std::nullopt;
    }
    const DocumentType kind = *type;
    // The worker gets copies of the path and kind and works on its own document; the reader's
    // members change only after the await.
    QFuture<std::pair<OfficeDocument, QString>> future = QtConcurrent::run(&ts::workerPool(), [path, kind] {
        QString error;
        OfficeDocument document = readDocument(path, kind, &error);
        return std::pair{std::move(document), std::move(error)};
    });
    const std::pair<OfficeDocument, QString> result = co_await future;
    if (!result.second.isEmpty()) {
        // Content that could not be read is never handed on as an empty document.
        setError(result.second);
        endLoading();
        co_return std::nullopt;
    }
    // The new document is in place before the signal, so receivers already find it. The old one is
    // handed to releaseOnWorker() rather than destroyed by the assignment.
    ts::releaseOnWorker(std::exchange(m_currentDocument, result.first));
    Q_EMIT currentDocumentChanged();
    endLoading();
    co_return result.first;
}

OfficeDocument OfficeDocumentReader::readDocument(const QString& path, DocumentType type, QString* error) {
    OfficeDocument document;
    document.path = path;
    document.type = type;
    const QFileInfo info(path);
    document.fileName = info.fileName();
    // A missing file isn't an error yet: size and dates keep their defaults, and the format's
    // reader below reports the failure.
    if (info.exists()) {
        document.fileSize = info.size();
        // Some file systems keep no creation time; the date is then left unset. Valid dates are
        // stored in UTC.
        if (const QDateTime born = info.birthTime(); born.isValid()) document.createdDate = born.toUTC();
        if (const QDateTime modified = info.lastModified(); modified.isValid())
            document.modifiedDate = modified.toUTC();
    }
    switch (type) {
    case DocumentType::docx: document.content = readWordDocument(path, error); break;
    case DocumentType::xlsx:
    case DocumentType::ods: document.content = readSpreadsheet(path, type, error); break;
    case DocumentType::pptx:
    case DocumentType::odp: document.content = readPresentation(path, type, error); break;
    case DocumentType::odt: document.content = readOpenDocumentText(path, error); break;
    case DocumentType::rtf: document.content = readRichText(path, error); break;
    case DocumentType::txt: document.content = readPlainText(path, error); break;
    }
    return document;
}

Content OfficeDocumentReader::readWordDocument(const QString& path, QString* error) {
    return readPackage(
        path, error, QStringLiteral("Failed to parse DOCX: "), [](const PackageFolder& folder, QString*) {
            // Styles come from the markers at the start of the texts, so markers are switched on
            // here.
            std::optional<Content> content =
                readTextPackage(folder, QStringLiteral("word/document.xml"), QStringLiteral("docProps/core.xml"),
                                office::extractWordParagraphs, true);
            // Checked before the images, which are added to this same content.
            if (!content) return content;
            // A document without pictures has no media folder; its listing is empty and that is no
            // failure. An image that can't be opened is left out, and the text is still returned.
            const QDir media(folder.file(QStringLiteral("word/media")));
            for (const QFileInfo& entry :
                 media.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
                QFile file(entry.filePath());
                if (entry.isFile() && file.open(QIODevice::ReadOnly))
                    content->images.append({file.readAll(), entry.fileName()});
            }
            return content;
        });
}

Content OfficeDocumentReader::readOpenDocumentText(const QString& path, QString* error) {
    return readPackage(path, error, QStringLiteral("Failed to parse ODT: "), [](const PackageFolder& folder, QString*) {
        // A package that names another kind is turned down before its content is parsed; one
        // without a "mimetype" part goes on. With markers off, the paragraphs below are all
        // normal.
        if (!namesKind(folder, QLatin1StringView("application/vnd.oasis.opendocument.text")))
            return std::optional<Content>();
        return readTextPackage(folder, QStringLiteral("content.xml"), QStringLiteral("meta.xml"),
                               office::extractOpenDocumentParagraphs, false);
    });
}

Content OfficeDocumentReader::readSpreadsheet(const QString& path, DocumentType type, QString* error) {
    return readPackage(
        path, error, QStringLiteral("Failed to read the spreadsheet: "),
        [type, &path](const PackageFolder& folder, QString* why) -> std::optional<Content> {
            Content content;
            bool wellFormed = false;
            // Sets `why` as it returns nothing, so the reader is told about size and not about
            // damage.
            auto tooLarge = [&] {
                *why = QStringLiteral("“%1” is too large to read: its sheets' text passes %2.")
                           .arg(QFileInfo(path).fileName(), documents::byteSize(TextTable::kLargestText * 2));
                return std::nullopt;
            };
            if (type == DocumentType::xlsx) {
                // Every sheet in the workbook's order. The large parts are read from their
                // files a piece at a time; a damaged one fails the whole read, and the
                // sheets' text together is bounded.
                const auto workbook = readUtf8(folder.file(QStringLiteral("xl/workbook.xml")));
                const auto relationships = readUtf8(folder.file(QStringLiteral("xl/_rels/workbook.xml.rels")));
                QStringList parts;
                // Needs both parts: the workbook for the sheets and the relationships for their
                // files. If either is missing or they yield no sheet, the usual first sheet's path
                // is tried.
                if (workbook && relationships) parts = office::workbookSheetParts(*workbook, *relationships);
                if (parts.isEmpty()) parts = {QStringLiteral("xl/worksheets/sheet1.xml")};
                TextTable strings;
                // A workbook without text cells may lack this part, and the table then stays
                // empty. A part that exists but can't be opened or parsed fails the read, as cells
                // would otherwise lose their text.
                if (QFile shared(folder.file(QStringLiteral("xl/sharedStrings.xml"))); shared.exists()) {
                    if (!shared.open(QIODevice::ReadOnly)) return std::nullopt;
                    strings = office::parseSharedStringTable(&shared, &wellFormed);
                    if (!wellFormed) return std::nullopt;
                }
                // Styles are optional as well; without them the list of date formats is empty.
                const auto styles = readUtf8(folder.file(QStringLiteral("xl/styles.xml")));
                const QList<office::CellDateFormat> formats =
                    styles ? office::parseCellDateFormats(*styles) : QList<office::CellDateFormat>();
                const bool date1904 = workbook && office::usesDate1904(*workbook);
                // What is left of the limit for all sheets together. If the limit were 100 and the
                // first sheet took 40, the second would be parsed with room for 60.
                qsizetype room = TextTable::kLargestText;
                for (const QString& part : std::as_const(parts)) {
                    QFile sheet(folder.file(part));
                    if (!sheet.open(QIODevice::ReadOnly)) return std::nullopt;
                    TextTable rows = office::parseSheetRows(&sheet, strings, formats, date1904, &wellFormed, room);
                    // Tested before well-formedness, so a sheet that hits the limit is reported as
                    // too large and not as damaged.
                    if (rows.full()) return tooLarge();
                    if (!wellFormed) return std::nullopt;
                    // Must come before the move below, which may leave `rows` without its text.
                    room -= rows.text().size();
                    if (!rows.isEmpty()) content.tables.append(std::move(rows));
                }
                strings = TextTable();  // the rows hold their own text
            } else {
                // The other format keeps its sheets in one content part, which is read whole and
                // parsed in one go.
                if (!namesKind(folder, QLatin1StringView("application/vnd.oasis.opendocument.spreadsheet")))
                    return std::nullopt;
                const auto body = readUtf8(folder.file(QStringLiteral("content.xml")));
                if (!body) return std::nullopt;
                const QList<QList<QStringList>> sheets = office::extractOpenDocumentSheets(*body, &wellFormed);
                if (!wellFormed) return std::nullopt;
                for (const QList<QStringList>& rows : sheets) {
                    content.tables.append(TextTable(rows));
                    if (content.tables.last().full()) return tooLarge();
                }
            }
            // Runs once the tables are complete. The page count is a fixed 1, since the page rule
            // for running text isn't applied to sheets.
            countRows(content);
            content.pageCount = 1;
            return content;
        });
}

Content OfficeDocumentReader::readPresentation(const QString& path, DocumentType type, QString* error) {
    return readPackage(
        path, error, QStringLiteral("Failed to read the presentation: "),
        [type](const PackageFolder& folder, QString*) -> std::optional<Content> {
            Content content;
            if (type == DocumentType::odp) {
                if (!namesKind(folder, QLatin1StringView("application/vnd.oasis.opendocument.presentation")))
                    return std::nullopt;
                const auto body = readUtf8(folder.file(QStringLiteral("content.xml")));
                if (!body) return std::nullopt;
                bool wellFormed = false;
                const QList<QStringList> slides = office::extractOpenDocumentSlides(*body, &wellFormed);
                if (!wellFormed) return std::nullopt;
                // Pages are slides here, so count() is called below without its page rule, which
                // would overwrite this number.
                content.pageCount = int(slides.size());
                appendSlides(content, slides);
                content.count(joinedTexts(content.paragraphs), false);
                return content;
            }
            const QDir slidesFolder(folder.file(QStringLiteral("ppt/slides")));
            // With "ppt/presentation.xml" but no slides folder, the package counts as an empty
            // presentation: zero pages and no paragraphs.
            if (!slidesFolder.exists() && !QFileInfo::exists(folder.file(QStringLiteral("ppt/presentation.xml"))))
                return std::nullopt;  // no presentation at all
            // slideN.xml parts only, in the order of N.
            static const QRegularExpression slideName(QStringLiteral("^slide([0-9]{1,9})\\.xml$"));
            QList<std::pair<int, QString>> parts;
            for (const QString& name : slidesFolder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                // At most nine digits are accepted, so the largest number, 999,999,999, still fits
                // an int. Other entries, such as the "_rels" folder, don't match.
                if (const auto match = slideName.match(name); match.hasMatch())
                    parts.append({match.captured(1).toInt(), name});
            }
            // Name order would put slide10.xml before slide2.xml; sorting by number gives 2, then
            // 10. Being stable, the sort leaves equal numbers such as slide1.xml and slide01.xml
            // in listing order.
            std::stable_sort(parts.begin(), parts.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            QList<QStringList> slides;
            for (const auto& part : std::as_const(parts)) {
                const auto text = readUtf8(slidesFolder.filePath(part.second));
                // One unreadable slide fails the whole read, so a presentation is never returned
                // with a slide silently left out.
                if (!text) return std::nullopt;
                slides.append(office::extractSlideTexts(*text));
            }
            content.pageCount = int(parts.size());
            appendSlides(content, slides);
            // The slide markers are paragraphs too, so their words and characters are part of the
            // counts.
            content.count(joinedTexts(content.paragraphs), false);
            return content;
        });
}

Content OfficeDocumentReader::readRichText(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    QString why;
    const std::optional<QByteArray> bytes = documents::readRegularFile(path, kLargestText, &why);
    // Stays unset when the file can't be read or isn't RTF, and `why` then holds the message. An
    // empty result that converted properly is set and counts as success.
    std::optional<QString> text;
    if (!bytes)
        why = QStringLiteral("“%1” couldn't be read: %2.").arg(name, why);
    else if (!(text = ts::rtfToPlainText(*bytes)))
        why = QStringLiteral("“%1” isn't Rich Text Format that can be read.").arg(name);
    if (!text) {
        if (error) *error = why;
        return {};
    }
    return textContent(*text);
}

Content OfficeDocumentReader::readPlainText(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    QString why;
    // The size limit and the check for a regular file apply before the text is decoded.
    const std::optional<QByteArray> bytes = documents::readRegularFile(path, kLargestText, &why);
    if (!bytes) {
        if (error) *error = QStringLiteral("“%1” couldn't be read: %2.").arg(name, why);
        return {};
    }
    // Decodes as strictly as readUtf8(), but from bytes already read, so that a file that can't be
    // read and text that isn't UTF-8 get different messages.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError()) {
        if (error) *error = QStringLiteral("“%1” couldn't be read: its text isn't UTF-8.").arg(name);
        return {};
    }
    return textContent(text);
}

// Deletes the folder with all it holds, so it must be given nothing but a folder made for a single
// read.
void OfficeDocumentReader::removeTemporaryFolder(const QString& folder) { QDir(folder).removeRecursively(); }

#include "moc_OfficeDocumentReader.cpp"
