#pragma once
// Confidential exports: what the user shares leaves the application stamped and
// password-protected as the two export switches ask, and shared text gets a short
// confidentiality footer. Protection never blocks sharing: a step that cannot be
// carried out is skipped, silently, and the item goes out as it was.
//
// Export files are written in the private temporary folder's "Exports" (0700, removed
// at every launch); protecting a PDF works in memory, so no clear-text copy is left on
// disk between the steps.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

// Boolean, false when absent: stamp exported and shared PDFs, footer on shared text.
inline const QString kWatermarkExportsKey = QStringLiteral("ts_security_watermark_exports");
// Boolean, false when absent: protect exported and shared PDFs with the export password.
inline const QString kEncryptExportsKey = QStringLiteral("ts_security_encrypt_exports");
// Boolean or absent: the user's answer to the cloud-AI question.
inline const QString kCloudAIConsentKey = QStringLiteral("privacy.cloudAIConsent");
// The Keychain account of the export password, under the application's service.
inline const QString kExportPasswordAccount = QStringLiteral("export_pdf_password");
inline const QString kExportsFolderName = QStringLiteral("Exports");
inline const QString kFallbackExportName = QStringLiteral("Tessaly Export");
inline const QString kWatermarkText = QStringLiteral("CONFIDENTIAL");

// Items are QVariants holding a QUrl, PDF bytes (QByteArray), text (QString) or
// anything else; the list keeps its length and order.
QVariantList protectShareItems(const QVariantList& items);
// A file URL: protectedExportURL. PDF data: a protected copy kept in the library's
// "Generated" folder, and the protected bytes shared as an export file. Text: with the
// footer. Anything else (other URLs, other data): unchanged.
QVariant protectShareItem(const QVariant& item);
// A copy of a PDF file in the exports folder when a switch applies; else the URL itself.
// The user's own file is never changed.
QUrl protectedExportURL(const QUrl& url);
// Writes the data as "<sanitised name>.pdf" in the exports folder (a file of that name
// is replaced). Throws ts::UserFacingError when the folder or the file cannot be written.
QString writeExport(const QByteArray& data, const QString& name);

// Stamps (watermark switch) and then protects (encryption switch with a password) the
// data; each step that fails keeps the data of the step before.
QByteArray protectPDF(const QByteArray& data);
// Every page with the rotated "CONFIDENTIAL" stamp and the footer line drawn over its
// own content, at its own size. Nothing for data that does not open, has no pages or
// needs a password.
std::optional<QByteArray> watermarkPDF(const QByteArray& data, const QString& footer);
// The document protected with AES-256 under `password` (user and owner password).
// Nothing for data that does not open or is already encrypted.
std::optional<QByteArray> encryptPDF(const QByteArray& data, const QString& password);
bool isPDFData(const QByteArray& data);

// "Exported from Tessaly on <abbreviated date>, <short time> · Confidential".
QString exportFooterLine(const QDateTime& date);
// With the watermark switch on and text not empty: text, a blank line, "— " and the
// footer line for now. Otherwise the text unchanged.
QString appendExportFooter(const QString& text);

// The export password, or nothing when the item is absent, empty or unreadable.
std::optional<QString> exportPDFPassword();
QString exportsFolder();
// Removes the exports folder with everything in it; failures are ignored.
void cleanExportsFolder();

// Creates the folder (0700, with parents) and marks it as excluded from backups with a
// CACHEDIR.TAG, which backup tools skip. Never fails.
void createExcludedDirectory(const QString& path);

// The stored Boolean "privacy.cloudAIConsent", or nothing when absent or not a Boolean.
std::optional<bool> cloudAIConsentGiven();
