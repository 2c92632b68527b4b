#pragma once
// Reading PDF files: pages, their text layers, the document's information and pages
// rendered to images, over Poppler. One object is used from one thread at a time.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace ts {

namespace pdf_engine {
struct Document;
}

class PdfDocument {
public:
    // Nothing when the file cannot be opened as a PDF (or needs a password).
    static std::unique_ptr<PdfDocument> open(const QString& path);
    // The same for bytes in memory.
    static std::unique_ptr<PdfDocument> openData(const QByteArray& bytes);
    ~PdfDocument();

    int pageCount() const;
    // The page's text layer; nothing when the page cannot be had.
    std::optional<QString> pageText(int index) const;
    // The page rendered to fit `bounds` (pixels), its proportions kept; a null image when
    // the page cannot be had or drawn. `dotsPerInch` receives the resolution used.
    QImage renderPage(int index, QSize bounds, double* dotsPerInch = nullptr) const;

    struct Information {
        std::optional<QString> title;
        std::optional<QString> author;
        std::optional<QString> subject;
        std::optional<QDateTime> creationDate;  // UTC
    };
    Information information() const;

private:
    struct Close {
        void operator()(pdf_engine::Document* document) const;
    };
    explicit PdfDocument(pdf_engine::Document* document);
    QByteArray m_data;  // before the document, so it outlives it
    std::unique_ptr<pdf_engine::Document, Close> m_document;
};

}  // namespace ts
