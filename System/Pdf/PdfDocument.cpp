/*
 * Forwards the calls of PdfDocument to the function table of the PDF module, which is loaded on
 * the first open. open() and openData() return null when the module or the document cannot be had,
 * so an existing object implies a loaded engine, and the other methods use engine() without a
 * check.
 */
#include "PdfDocument.h"

#include "System/Foundation/LazyLibrary.h"
#include "System/Pdf/PdfEngine.h"

namespace ts {

namespace {

// The PDF module, opened with the first document.
const pdf_engine::Engine* engine() {
    static LazyLibrary module(QByteArray(TS_MODULE_DIR "/libtessaly_pdf.so"));
    // The lookup runs once per process; a failed one is remembered as null and not tried again.
    static const pdf_engine::Engine* const loaded =
        moduleEngine<pdf_engine::Engine>(module, "tessalyPdfEngine", "PDF reading");
    return loaded;
}

}  // namespace

void PdfDocument::Close::operator()(pdf_engine::Document* document) const {
    if (document) engine()->close(document);
}

PdfDocument::PdfDocument(pdf_engine::Document* document) : m_document(document) {}
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::open(const QString& path) {
    const pdf_engine::Engine* pdf = engine();
    if (!pdf) return nullptr;
    pdf_engine::Document* document = pdf->openFile(path);
    if (!document) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<PdfDocument>(new PdfDocument(document));
}

std::unique_ptr<PdfDocument> PdfDocument::openData(const QByteArray& bytes) {
    const pdf_engine::Engine* pdf = engine();
    if (!pdf) return nullptr;
    // The engine reads from these bytes for as long as the document lives.
    QByteArray kept = bytes;
    // Moving `kept` into m_data afterwards hands over the same buffer, so the bytes given to the
    // engine stay in place.
    pdf_engine::Document* document = pdf->openData(kept);
    if (!document) return nullptr;
    auto opened = std::unique_ptr<PdfDocument>(new PdfDocument(document));
    opened->m_data = std::move(kept);
    return opened;
}

int PdfDocument::pageCount() const { return engine()->pageCount(m_document.get()); }

std::optional<QString> PdfDocument::pageText(int index) const { return engine()->pageText(m_document.get(), index); }

QImage PdfDocument::renderPage(int index, QSize bounds, double* dotsPerInch) const {
    return engine()->renderPage(m_document.get(), index, bounds, dotsPerInch);
}

PdfDocument::Information PdfDocument::information() const { return engine()->information(m_document.get()); }

}  // namespace ts
