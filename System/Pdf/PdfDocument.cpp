#include "PdfDocument.h"

#include <poppler-qt6.h>

#include <algorithm>

namespace ts {

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::open(const QString& path) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked()) return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

std::unique_ptr<PdfDocument> PdfDocument::openData(const QByteArray& bytes) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked()) return nullptr;
    auto opened = std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
    opened->m_data = bytes;  // Poppler reads from these bytes for as long as the document lives
    return opened;
}

int PdfDocument::pageCount() const { return m_document->numPages(); }

std::optional<QString> PdfDocument::pageText(int index) const {
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page) return std::nullopt;
    return page->text(QRectF());
}

QImage PdfDocument::renderPage(int index, QSize bounds, double* dotsPerInch) const {
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0 || bounds.isEmpty()) return {};
    const double scale = std::min(bounds.width() / points.width(), bounds.height() / points.height());
    const double dpi = 72.0 * scale;
    if (dotsPerInch) *dotsPerInch = dpi;
    return page->renderToImage(dpi, dpi);
}

PdfDocument::Information PdfDocument::information() const {
    Information info;
    const QStringList keys = m_document->infoKeys();
    auto text = [&](const QString& key) -> std::optional<QString> {
        if (!keys.contains(key)) return std::nullopt;
        return m_document->info(key);
    };
    info.title = text(QStringLiteral("Title"));
    info.author = text(QStringLiteral("Author"));
    info.subject = text(QStringLiteral("Subject"));
    if (const QDateTime created = m_document->creationDate(); created.isValid()) info.creationDate = created.toUTC();
    return info;
}

}  // namespace ts
