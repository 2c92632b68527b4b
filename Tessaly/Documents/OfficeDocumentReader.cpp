#include "OfficeDocumentReader.h"

#include "OfficeXml.h"
#include "OfficeZip.h"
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

std::optional<QString> readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

// The folder one package read expands into, removed when the read ends.
class PackageFolder {
public:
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
        if (m_created) OfficeDocumentReader::removeTemporaryFolder(m_path);
    }
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    bool created() const { return m_created; }
    const QString& error() const { return m_error; }
    QString file(const QString& part) const { return QDir(m_path).filePath(part); }

    // Expands the package file into the folder; false when the file cannot be read or
    // holds no file entry.
    bool expand(const QString& packagePath) const {
        QFile file(packagePath);
        if (!file.open(QIODevice::ReadOnly)) return false;
        if (file.size() == 0) return false;
        if (const uchar* mapped = file.map(0, file.size())) {
            const bool ok = office::unzipEntries(
                QByteArrayView(reinterpret_cast<const char*>(mapped), qsizetype(file.size())), m_path);
            file.unmap(const_cast<uchar*>(mapped));
            return ok;
        }
        return office::unzipEntries(file.readAll(), m_path);
    }

private:
    QString m_path;
    QString m_error;
    bool m_created = false;
};

Style styleOfMarker(const QString& text) {
    const QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("# "))) return Style::heading1;
    if (t.startsWith(QStringLiteral("## "))) return Style::heading2;
    if (t.startsWith(QStringLiteral("- ")) || t.startsWith(QStringLiteral("\u2022 "))) return Style::listItem;
    return Style::normal;
}

QString joinedTexts(const QList<Content::Paragraph>& paragraphs) {
    QStringList texts;
    texts.reserve(paragraphs.size());
    for (const auto& p : paragraphs) texts.append(p.text);
    return texts.join(u' ');
}

// Title and author from a Dublin Core properties part, when it reads as UTF-8.
void readProperties(Content& content, const QString& partPath) {
    if (const auto part = readUtf8(partPath)) {
        content.title = office::dublinCoreValue(*part, u"title");
        content.author = office::dublinCoreValue(*part, u"creator");
    }
}

// A word-processing package: the body part's paragraphs (styled by their leading
// marker when `markerStyles`), title and author from the properties part, counted.
Content readTextPackage(const PackageFolder& folder, const QString& bodyPart, const QString& propertiesPart,
                        QStringList (*extract)(const QString&), bool markerStyles) {
    const auto body = readUtf8(folder.file(bodyPart));
    if (!body) return {};
    Content content;
    readProperties(content, folder.file(propertiesPart));
    for (const QString& text : extract(*body))
        content.paragraphs.append({text, markerStyles ? styleOfMarker(text) : Style::normal});
    content.count(joinedTexts(content.paragraphs), true);
    return content;
}

// RTF and plain text: a paragraph per piece between two line feeds, the whole text counted.
Content textContent(const QString& text) {
    Content content;
    for (const QString& piece : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        content.paragraphs.append({piece, Style::normal});
    content.count(text, true);
    return content;
}

// A package reader: the folder is made and the package expanded, or the empty content
// comes back (with `folderError` told when the folder could not be made).
template <typename ReadParts>
Content readPackage(const QString& path, QString* folderError, const QString& errorPrefix, ReadParts readParts) {
    PackageFolder folder;
    if (!folder.created()) {
        if (folderError && !errorPrefix.isEmpty()) *folderError = errorPrefix + folder.error();
        return {};
    }
    if (!folder.expand(path)) return {};
    return readParts(folder);
}

}  // namespace

QString OfficeDocumentContent::plainText() const {
    QStringList texts;
    texts.reserve(paragraphs.size());
    for (const auto& p : paragraphs) texts.append(p.text);
    return texts.join(QStringLiteral("\n\n"));
}

void OfficeDocumentContent::count(const QString& text, bool pageRule) {
    wordCount = int(std::min<qsizetype>(ts::wordCount(text), INT_MAX));
    characterCount = int(std::min<qsizetype>(ts::graphemeCount(text), INT_MAX));
    if (pageRule) pageCount = std::max(1, wordCount / 250);
}

OfficeDocumentReader& OfficeDocumentReader::shared() {
    static OfficeDocumentReader* instance = new OfficeDocumentReader;
    return *instance;
}

OfficeDocumentReader::OfficeDocumentReader(QObject* parent) : QObject(parent) {}

std::optional<OfficeDocumentType> OfficeDocumentReader::documentType(QStringView extension) {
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
    if (--m_loading == 0) Q_EMIT isLoadingChanged();
}

void OfficeDocumentReader::setError(std::optional<QString> error) {
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

QCoro::Task<std::optional<OfficeDocument>> OfficeDocumentReader::read(QString path) {
    if (m_loading++ == 0) Q_EMIT isLoadingChanged();
    setError(std::nullopt);
    const QString extension = QFileInfo(path).suffix().toLower();
    const std::optional<DocumentType> type = documentType(extension);
    if (!type) {
        setError(QStringLiteral("Unsupported file format: .") + extension);
        endLoading();
        co_return std::nullopt;
    }
    const DocumentType kind = *type;
    QFuture<std::pair<OfficeDocument, QString>> future = QtConcurrent::run(&ts::workerPool(), [path, kind] {
        QString error;
        OfficeDocument document = readDocument(path, kind, &error);
        return std::pair{std::move(document), std::move(error)};
    });
    const std::pair<OfficeDocument, QString> result = co_await future;
    if (!result.second.isEmpty()) setError(result.second);
    m_currentDocument = result.first;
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
    if (info.exists()) {
        document.fileSize = info.size();
        if (const QDateTime born = info.birthTime(); born.isValid()) document.createdDate = born.toUTC();
        if (const QDateTime modified = info.lastModified(); modified.isValid())
            document.modifiedDate = modified.toUTC();
    }
    switch (type) {
    case DocumentType::docx: document.content = readWordDocument(path, error); break;
    case DocumentType::xlsx:
    case DocumentType::ods: document.content = readSpreadsheet(path, type); break;
    case DocumentType::pptx:
    case DocumentType::odp: document.content = readPresentation(path, type); break;
    case DocumentType::odt: document.content = readOpenDocumentText(path, error); break;
    case DocumentType::rtf: document.content = readRichText(path); break;
    case DocumentType::txt: document.content = readPlainText(path); break;
    }
    return document;
}

Content OfficeDocumentReader::readWordDocument(const QString& path, QString* error) {
    return readPackage(path, error, QStringLiteral("Failed to parse DOCX: "), [](const PackageFolder& folder) {
        Content content = readTextPackage(folder, QStringLiteral("word/document.xml"),
                                          QStringLiteral("docProps/core.xml"), office::extractWordParagraphs, true);
        const QDir media(folder.file(QStringLiteral("word/media")));
        for (const QFileInfo& entry :
             media.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            QFile file(entry.filePath());
            if (entry.isFile() && file.open(QIODevice::ReadOnly))
                content.images.append({file.readAll(), entry.fileName()});
        }
        return content;
    });
}

Content OfficeDocumentReader::readOpenDocumentText(const QString& path, QString* error) {
    return readPackage(path, error, QStringLiteral("Failed to parse ODT: "), [](const PackageFolder& folder) {
        return readTextPackage(folder, QStringLiteral("content.xml"), QStringLiteral("meta.xml"),
                               office::extractOpenDocumentParagraphs, false);
    });
}

Content OfficeDocumentReader::readSpreadsheet(const QString& path, DocumentType type) {
    return readPackage(path, nullptr, {}, [type](const PackageFolder& folder) {
        Content content;
        if (type == DocumentType::xlsx) {
            const auto shared = readUtf8(folder.file(QStringLiteral("xl/sharedStrings.xml")));
            const QStringList strings = shared ? office::parseSharedStrings(*shared) : QStringList();
            if (const auto sheet = readUtf8(folder.file(QStringLiteral("xl/worksheets/sheet1.xml")))) {
                const QList<QStringList> rows = office::parseSheetRows(*sheet, strings);
                if (!rows.isEmpty()) content.tables.append({rows});
            }
        }
        for (const auto& table : std::as_const(content.tables))
            for (const QStringList& row : table.rows) content.paragraphs.append({row.join(u'\t'), Style::normal});
        content.count(joinedTexts(content.paragraphs), false);
        content.pageCount = 1;
        return content;
    });
}

Content OfficeDocumentReader::readPresentation(const QString& path, DocumentType type) {
    return readPackage(path, nullptr, {}, [type](const PackageFolder& folder) {
        Content content;
        const QDir slides(folder.file(QStringLiteral("ppt/slides")));
        if (type == DocumentType::pptx && slides.exists()) {
            // slideN.xml parts only, in the order of N.
            static const QRegularExpression slideName(QStringLiteral("^slide([0-9]{1,9})\\.xml$"));
            QList<std::pair<int, QString>> parts;
            for (const QString& name : slides.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (const auto match = slideName.match(name); match.hasMatch())
                    parts.append({match.captured(1).toInt(), name});
            }
            std::stable_sort(parts.begin(), parts.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            content.pageCount = int(parts.size());
            int number = 0;
            for (const auto& part : std::as_const(parts)) {
                const auto text = readUtf8(slides.filePath(part.second));
                if (!text) continue;
                content.paragraphs.append({QStringLiteral("--- Slide %1 ---").arg(++number), Style::heading2});
                for (const QString& line : office::extractSlideTexts(*text))
                    content.paragraphs.append({line, Style::normal});
            }
        }
        content.count(joinedTexts(content.paragraphs), false);
        return content;
    });
}

Content OfficeDocumentReader::readRichText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const std::optional<QString> text = ts::rtfToPlainText(file.readAll());
    if (!text) return {};
    return textContent(*text);
}

Content OfficeDocumentReader::readPlainText(const QString& path) {
    const std::optional<QString> text = readUtf8(path);
    if (!text) return {};
    return textContent(*text);
}

void OfficeDocumentReader::removeTemporaryFolder(const QString& folder) { QDir(folder).removeRecursively(); }

#include "moc_OfficeDocumentReader.cpp"
