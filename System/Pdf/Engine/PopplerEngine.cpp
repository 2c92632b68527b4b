// The PDF module: PdfDocument's work on Poppler.
#include "System/Pdf/PdfEngine.h"

#include <poppler-qt6.h>

#include <algorithm>

namespace ts::pdf_engine {

// The handle that the engine functions pass around; PdfDocument holds only a pointer to it.
struct Document {
    std::unique_ptr<Poppler::Document> poppler;
};

namespace {

Document* opened(std::unique_ptr<Poppler::Document> document) {
    // A locked document is freed here by its unique_ptr. Otherwise the raw pointer returned below
    // belongs to the caller, who gives it back through close().
    if (!document || document->isLocked()) return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return new Document{std::move(document)};
}

Document* openFile(const QString& path) { return opened(Poppler::Document::load(path)); }

Document* openData(const QByteArray& bytes) { return opened(Poppler::Document::loadFromData(bytes)); }

void close(Document* document) { delete document; }

int pageCount(const Document* document) { return document->poppler->numPages(); }

std::optional<QString> pageText(const Document* document, int index) {
    const std::unique_ptr<Poppler::Page> page = document->poppler->page(index);
    if (!page) return std::nullopt;
    // The text inside the page as shown. Poppler lays the text out on the turned page,
    // while its default area is the crop box before the turn, which cuts off most of a
    // page turned by a quarter.
    const QSizeF shown = page->pageSizeF();
    // A null rectangle asks Poppler for the text of the whole page, the fallback when the page has
    // no usable size.
    if (shown.width() <= 0 || shown.height() <= 0) return page->text(QRectF());
    return page->text(QRectF(QPointF(0, 0), shown));
}

QImage renderPage(const Document* document, int index, QSize bounds, double* dotsPerInch) {
    const std::unique_ptr<Poppler::Page> page = document->poppler->page(index);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0 || bounds.isEmpty()) return {};
    // Page sizes are in points, 72 to the inch, and the smaller ratio keeps both sides inside the
    // bounds: a page of 600 by 800 in 1200 by 1200 gives min(2, 1.5) = 1.5, so 108 dpi and an
    // image of 900 by 1200.
    const double scale = std::min(bounds.width() / points.width(), bounds.height() / points.height());
    const double dpi = 72.0 * scale;
    if (dotsPerInch) *dotsPerInch = dpi;
    return page->renderToImage(dpi, dpi);
}

PdfDocument::Information information(const Document* document) {
    const Poppler::Document& poppler = *document->poppler;
    PdfDocument::Information info;
    const QStringList keys = poppler.infoKeys();
    auto text = [&](const QString& key) -> std::optional<QString> {
        // A missing key gives nothing, so the caller can tell it from a key whose value is empty.
        if (!keys.contains(key)) return std::nullopt;
        return poppler.info(key);
    };
    info.title = text(QStringLiteral("Title"));
    info.author = text(QStringLiteral("Author"));
    info.subject = text(QStringLiteral("Subject"));
    if (const QDateTime created = poppler.creationDate(); created.isValid()) info.creationDate = created.toUTC();
    return info;
}

// Filled by position, so the order has to follow the members of Engine.
const Engine kEngine{openFile, openData, close, pageCount, pageText, renderPage, information};

}  // namespace

}  // namespace ts::pdf_engine

// C linkage keeps the name unmangled and default visibility exports it, so that it can be looked
// up as the plain string "tessalyPdfEngine".
extern "C" __attribute__((visibility("default"))) const ts::pdf_engine::Engine* tessalyPdfEngine() {
    return &ts::pdf_engine::kEngine;
}
