#pragma once
// What the PDF module (lib/libtessaly_pdf.so, built on Poppler) offers PdfDocument: the
// module is opened with the first document, so Poppler loads only when a PDF is read.
#include "System/Pdf/PdfDocument.h"

namespace ts::pdf_engine {

struct Document;  // the module's own

struct Engine {
    Document* (*openFile)(const QString& path);
    // The bytes must outlive the document.
    Document* (*openData)(const QByteArray& bytes);
    void (*close)(Document* document);
    int (*pageCount)(const Document* document);
    std::optional<QString> (*pageText)(const Document* document, int index);
    QImage (*renderPage)(const Document* document, int index, QSize bounds, double* dotsPerInch);
    PdfDocument::Information (*information)(const Document* document);
};

}  // namespace ts::pdf_engine

// The module's one entry point.
extern "C" const ts::pdf_engine::Engine* tessalyPdfEngine();
