#pragma once
// What the PDF protection module (lib/libtessaly_pdfprotection.so, built on qpdf) offers
// the confidential export: opened with the first protected export, so qpdf loads only then.
#include <QByteArray>
#include <QString>
#include <optional>

struct PdfProtectionEngine {
    // The stamp and the footer on every page; nothing for data that is no readable PDF.
    std::optional<QByteArray> (*watermark)(const QByteArray& data, const QString& footer);
    // Encrypted with the password (AES-256); nothing when it cannot be.
    std::optional<QByteArray> (*encrypt)(const QByteArray& data, const QString& password);
};

// The module's one entry point.
extern "C" const PdfProtectionEngine* tessalyPdfProtection();
