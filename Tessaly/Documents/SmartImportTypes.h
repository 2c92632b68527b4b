/*
 * Declares plain value types that carry a document from extraction to formatted output, with the
 * enums that classify them and an error that carries its own user text. ExtractedContent and
 * FormattedDocument are filled field by field and compute nothing, so counts and text agree only
 * if the code that fills them keeps them so. The EnumTable specialisations attach texts to the
 * enumerators, and ImportError is built through its named factories.
 */
#pragma once
// The value types of the smart document importer: what an extraction gives, the
// output formats and writing styles of AI formatting, its result, and the import error.
#include "System/Foundation/Errors.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Documents/TextTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class SmartImportOutputFormat { pdf, docx, txt, markdown, html };

template <>
struct ts::EnumTable<SmartImportOutputFormat> {
    using E = SmartImportOutputFormat;
    // std::array takes its length from the list, so a new enumerator needs only its own entry here
    // to get its texts and symbol.
    static constexpr std::array cases{
        EnumCase<E>{E::pdf, "PDF Document", "PDF Document", "doc.fill"},
        EnumCase<E>{E::docx, "Word Document", "Word Document", "doc.text.fill"},
        EnumCase<E>{E::txt, "Plain Text", "Plain Text", "doc.plaintext"},
        EnumCase<E>{E::markdown, "Markdown", "Markdown", "text.alignleft"},
        EnumCase<E>{E::html, "HTML", "HTML", "globe"},
    };
};

// The file name extension of a format, without the dot.
QString fileExtension(SmartImportOutputFormat format);

enum class SmartImportDocumentStyle { professional, academic, business, creative, minimal, formal };

template <>
struct ts::EnumTable<SmartImportDocumentStyle> {
    using E = SmartImportDocumentStyle;
    static constexpr std::array cases{
        EnumCase<E>{E::professional, "Professional", "Professional", "briefcase.fill"},
        EnumCase<E>{E::academic, "Academic", "Academic", "graduationcap.fill"},
        EnumCase<E>{E::business, "Business", "Business", "building.2.fill"},
        EnumCase<E>{E::creative, "Creative", "Creative", "paintbrush.fill"},
        EnumCase<E>{E::minimal, "Minimal", "Minimal", "square.fill"},
        EnumCase<E>{E::formal, "Formal", "Formal", "seal.fill"},
    };
};

// The line shown on a style's card, also part of the AI prompt.
QString styleDescription(SmartImportDocumentStyle style);

enum class ExtractedSourceType { pdf, image, word, text, powerpoint, excel, unknown };

template <>
struct ts::EnumTable<ExtractedSourceType> {
    using E = ExtractedSourceType;
    static constexpr std::array cases{
        EnumCase<E>{E::pdf, "PDF", "PDF"},
        EnumCase<E>{E::image, "Image", "Image"},
        EnumCase<E>{E::word, "Word", "Word"},
        EnumCase<E>{E::text, "Text", "Text"},
        EnumCase<E>{E::powerpoint, "PowerPoint", "PowerPoint"},
        EnumCase<E>{E::excel, "Excel", "Excel"},
        EnumCase<E>{E::unknown, "Unknown", "Unknown"},
    };
};

struct ExtractedContent {
    using SourceType = ExtractedSourceType;
    // An unset optional is distinct from a present but empty text, and the defaulted comparison
    // treats the two as different.
    struct DocumentMetadata {
        std::optional<QString> title;
        std::optional<QString> author;
        std::optional<QString> subject;
        std::optional<QDateTime> creationDate;
        // Not optional, so 0 also stands for a count that was not set.
        int pageCount = 0;
        friend bool operator==(const DocumentMetadata&, const DocumentMetadata&) = default;
    };
    struct ContentSection {
        enum class SectionType { heading, paragraph, list, table, quote };
        std::optional<QString> title;
        QString content;
        // Text with no special structure can leave this at its default.
        SectionType type = SectionType::paragraph;
        friend bool operator==(const ContentSection&, const ContentSection&) = default;
    };

    QString sourcePath;  // the file as it was passed in
    SourceType sourceType = SourceType::unknown;
    QString rawText;
    DocumentMetadata metadata;
    QList<ContentSection> sections;
    QList<TextTable> tables;  // a spreadsheet's sheets
    // Stored, not derived: a change to rawText updates neither count.
    int wordCount = 0;
    int characterCount = 0;
};

struct FormattedDocument {
    QString title;
    QString content;
    SmartImportOutputFormat format = SmartImportOutputFormat::pdf;
    SmartImportDocumentStyle style = SmartImportDocumentStyle::professional;
    QDateTime generatedAt;
    int wordCount = 0;
};

// The importer's own failures; the message is the user text.
class ImportError : public ts::UserFacingError {
public:
    enum class Kind { unsupportedFormat, failedToRead, llmError, ocrFailed };

    // The message adds the dot itself, so the extension is passed without one: "xyz" gives
    // "Unsupported file format: .xyz".
    static ImportError unsupportedFormat(const QString& extension) {
        return {Kind::unsupportedFormat, QStringLiteral("Unsupported file format: .") + extension};
    }
    // Passes its text on unchanged, while llmError puts a prefix before it: "timeout" becomes "AI
    // formatting error: timeout" there.
    static ImportError failedToRead(const QString& message) { return {Kind::failedToRead, message}; }
    static ImportError llmError(const QString& message) {
        return {Kind::llmError, QStringLiteral("AI formatting error: ") + message};
    }
    static ImportError ocrFailed() { return {Kind::ocrFailed, QStringLiteral("Failed to extract text from image")}; }

    Kind kind() const noexcept { return m_kind; }
    QString errorDescription() const { return message(); }

private:
    // Private, so a new error comes from one of the factories and its kind matches the wording of
    // its message.
    ImportError(Kind kind, QString message) : UserFacingError(std::move(message)), m_kind(kind) {}
    Kind m_kind;
};
