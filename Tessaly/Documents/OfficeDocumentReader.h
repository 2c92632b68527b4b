#pragma once
// The office reader: a Word, Excel, PowerPoint, OpenDocument, RTF or plain-text file
// read into title, author, paragraphs with a style, tables (a spreadsheet's sheets),
// embedded images and counts of words, characters and pages. Packages are expanded by
// the reader's own ZIP walk (OfficeZip) into a folder of their own under the app's
// private temporary folder, removed on every path, and their XML parts read by OfficeXml.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Documents/TextTable.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

enum class OfficeDocumentType { docx, xlsx, pptx, odt, ods, odp, rtf, txt };

template <>
struct ts::EnumTable<OfficeDocumentType> {
    using E = OfficeDocumentType;
    static constexpr std::array cases{
        EnumCase<E>{E::docx, "Word Document"},           EnumCase<E>{E::xlsx, "Excel Spreadsheet"},
        EnumCase<E>{E::pptx, "PowerPoint Presentation"}, EnumCase<E>{E::odt, "OpenDocument Text"},
        EnumCase<E>{E::ods, "OpenDocument Spreadsheet"}, EnumCase<E>{E::odp, "OpenDocument Presentation"},
        EnumCase<E>{E::rtf, "Rich Text Format"},         EnumCase<E>{E::txt, "Plain Text"},
    };
};

struct OfficeDocumentContent {
    struct Paragraph {
        enum class ParagraphStyle { heading1, heading2, heading3, normal, quote, listItem };
        QString text;
        ParagraphStyle style = ParagraphStyle::normal;
        friend bool operator==(const Paragraph&, const Paragraph&) = default;
    };
    struct DocumentImage {
        QByteArray data;
        QString name;
    };

    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> subject;  // no reader fills it
    QStringList keywords;            // no reader fills them
    QList<Paragraph> paragraphs;     // a spreadsheet's text is in its tables alone
    QList<TextTable> tables;
    QList<DocumentImage> images;
    int pageCount = 0;
    int wordCount = 0;
    int characterCount = 0;

    // The paragraph texts joined with two line feeds.
    QString plainText() const;
    // Sets the word and character counts from `text`, and the page count by the page
    // rule (a page per 250 words, rounded down, at least 1) when `pageRule` is set.
    void count(const QString& text, bool pageRule);
};

struct OfficeDocument {
    QString path;  // the file that was read
    OfficeDocumentType type = OfficeDocumentType::txt;
    QString fileName;
    qint64 fileSize = 0;
    std::optional<QDateTime> createdDate;
    std::optional<QDateTime> modifiedDate;
    OfficeDocumentContent content;
};

class OfficeDocumentReader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
public:
    using DocumentType = OfficeDocumentType;
    using DocumentContent = OfficeDocumentContent;
    using Paragraph = OfficeDocumentContent::Paragraph;
    using ParagraphStyle = OfficeDocumentContent::Paragraph::ParagraphStyle;

    static OfficeDocumentReader& shared();
    explicit OfficeDocumentReader(QObject* parent = nullptr);

    bool isLoading() const { return m_loading > 0; }
    const std::optional<OfficeDocument>& currentDocument() const { return m_currentDocument; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // Reads the file, on a worker thread; nothing for an extension that names no kind
    // (then `error` says "Unsupported file format: .<ext>") and nothing for a file whose
    // content cannot be read (then `error` says why: not the kind it is named, damaged,
    // too large, not a regular file). Never throws.
    QCoro::Task<std::optional<OfficeDocument>> read(QString path);

    // The kind of a lower-cased extension without its dot.
    static std::optional<DocumentType> documentType(QStringView extension);

    // The format readers: each blocks, never throws, and gives the empty content for a
    // file it cannot read, with `error` saying why. Files are taken only when they are
    // regular files: a package up to 256 MB (its parts held to the ZIP limits), RTF and
    // plain text up to 64 MB.
    static DocumentContent readWordDocument(const QString& path, QString* error = nullptr);
    static DocumentContent readOpenDocumentText(const QString& path, QString* error = nullptr);
    static DocumentContent readSpreadsheet(const QString& path, DocumentType type, QString* error = nullptr);
    static DocumentContent readPresentation(const QString& path, DocumentType type, QString* error = nullptr);
    static DocumentContent readRichText(const QString& path, QString* error = nullptr);
    static DocumentContent readPlainText(const QString& path, QString* error = nullptr);
    // Reads the file as its kind, with the file's facts; `error` as above.
    static OfficeDocument readDocument(const QString& path, DocumentType type, QString* error = nullptr);

    // Deletes a folder and everything in it; a failure is ignored.
    static void removeTemporaryFolder(const QString& folder);

Q_SIGNALS:
    void isLoadingChanged();
    void currentDocumentChanged();
    void errorChanged();

private:
    void setError(std::optional<QString> error);
    void endLoading();

    int m_loading = 0;
    std::optional<OfficeDocument> m_currentDocument;
    std::optional<QString> m_error;
};
