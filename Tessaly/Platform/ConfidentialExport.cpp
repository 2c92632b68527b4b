/*
 * Prepares documents and text for leaving the app, as the watermark and encryption preferences
 * ask. protectShareItems passes each item to protectShareItem, which chooses by type: local file
 * URLs go to protectedExportURL, PDF bytes to protectPDF and text to appendExportFooter, while
 * other items pass unchanged. protectPDF stamps and then encrypts, and writeExport stores the
 * result in a private temporary folder that cleanExportsFolder removes. The PDF engine is loaded
 * on first use and shared by later calls.
 */
#include "Tessaly/Platform/ConfidentialExport.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/LazyLibrary.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/PdfProtection/PdfProtectionEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStringDecoder>
#include <cmath>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stamping and encrypting module (on qpdf), opened with the first protected export.
const PdfProtectionEngine* pdfProtection() {
    // Static because the engine's code lives in the library, which must stay loaded as long as the
    // pointer is used. The second static keeps a null result too, so a failed load is not tried
    // again and callers have to test for null.
    static ts::LazyLibrary module(QByteArray(TS_MODULE_DIR "/libtessaly_pdfprotection.so"));
    static const PdfProtectionEngine* const loaded =
        ts::moduleEngine<PdfProtectionEngine>(module, "tessalyPdfProtection", "PDF protection");
    return loaded;
}

// A preference that was never set reads as false, so stamping and encrypting both start switched
// off.
bool setting(const QString& key) { return ts::Preferences::standard().boolValue(key).value_or(false); }

// Reports false through ok for a failed open and for a failed read; in the second case the
// returned bytes may be incomplete.
QByteArray readFile(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok) return {};
    QByteArray bytes = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

// A folder of ours that nobody else can reach: created 0700, refused when it is a link,
// not a folder or another user's, and narrowed to 0700 when it was wider.
bool privateFolder(const QString& path) {
    if (!ts::paths::ensurePrivateFolder(path)) return false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // lstat looks at the path itself, so a link to a folder fails the S_ISDIR test instead of
    // passing as its target.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    // The mask compares permission bits only: 0700 needs no call, while 0755 is narrowed by chmod.
    return (st.st_mode & 0777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}

}  // namespace

bool isPDFData(const QByteArray& data) { return data.startsWith("%PDF"); }

QString exportFooterLine(const QDateTime& date) {
    return QStringLiteral("Exported from Tessaly on ") +
           ts::Formatters::dateTime(date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short) +
           QStringLiteral(" · Confidential");
}

QString appendExportFooter(const QString& text) {
    // Empty text stays empty, so a share without content doesn't turn into a lone footer.
    if (!setting(kWatermarkExportsKey) || text.isEmpty()) return text;
    return text + QStringLiteral("\n\n— ") + exportFooterLine(QDateTime::currentDateTimeUtc());
}

std::optional<QString> exportPDFPassword() {
    // Read into memory at launch; on the UI thread an answer still awaited reads as none.
    const ts::KeychainRead item = ts::Keychain::standard().cachedRead(ts::bundleIdentifier(), kExportPasswordAccount);
    if (!item.found()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens in this assignment, so hasError is meaningful only afterwards.
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // chunk.
    const QString text = decoder(item.data);
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QByteArray> watermarkPDF(const QByteArray& data, const QString& footer) {
    const PdfProtectionEngine* engine = pdfProtection();
    if (!engine) return std::nullopt;
    return engine->watermark(data, footer);
}

std::optional<QByteArray> encryptPDF(const QByteArray& data, const QString& password) {
    const PdfProtectionEngine* engine = pdfProtection();
    if (!engine) return std::nullopt;
    return engine->encrypt(data, password);
}

QByteArray protectPDF(const QByteArray& data) {
    QByteArray result = data;
    // Stamping comes first because the watermark call is given no password and so needs the
    // document while it is still unencrypted.
    if (setting(kWatermarkExportsKey)) {
        if (auto stamped = watermarkPDF(result, exportFooterLine(QDateTime::currentDateTimeUtc())))
            result = std::move(*stamped);
    }
    if (setting(kEncryptExportsKey)) {
        if (const auto password = exportPDFPassword()) {
            if (auto encrypted = encryptPDF(result, *password)) result = std::move(*encrypted);
        }
    }
    return result;
}

QString exportsFolder() { return QDir(ts::paths::temporaryFolder()).filePath(kExportsFolderName); }

QString writeExport(const QByteArray& data, const QString& name) {
    const QString folder = exportsFolder();
    // The parent is checked first and as strictly: another user able to write there could replace
    // the exports folder, whatever its own permissions.
    if (!privateFolder(ts::paths::temporaryFolder()) || !privateFolder(folder))
        throw ts::UserFacingError(QStringLiteral("Couldn't create the exports folder."));
    QString fileName = sanitizedFileName(name);
    if (fileName.isEmpty()) fileName = kFallbackExportName;
    if (!fileName.endsWith(QStringLiteral(".pdf"))) fileName += QStringLiteral(".pdf");
    const QString path = QDir(folder).filePath(fileName);
    // A fresh temporary file, created exclusively, renamed over any earlier export.
    QString error;
    if (!ts::paths::writeFileAtomically(path, data, &error)) throw ts::UserFacingError(error);
    return path;
}

QUrl protectedExportURL(const QUrl& url) {
    const bool stamp = setting(kWatermarkExportsKey);
    // Encryption counts only when a usable password exists. Without one, and with stamping off,
    // the original URL is returned and no copy is made.
    const bool encrypt = setting(kEncryptExportsKey) && exportPDFPassword().has_value();
    if (!stamp && !encrypt) return url;
    const QFileInfo info(url.toLocalFile());
    // The suffix is tested before reading, so other files are never loaded; the content is then
    // tested because a name proves nothing.
    if (info.suffix().toLower() != u"pdf") return url;
    bool ok = false;
    const QByteArray data = readFile(info.filePath(), &ok);
    if (!ok || !isPDFData(data)) return url;
    try {
        // The base name drops only the last suffix and writeExport adds it again: report.v2.pdf
        // becomes report.v2, then report.v2.pdf.
        return QUrl::fromLocalFile(writeExport(protectPDF(data), info.completeBaseName()));
    } catch (const ts::UserFacingError&) {
        return url;
    }
}

QVariant protectShareItem(const QVariant& item) {
    if (item.typeId() == QMetaType::QUrl) {
        const QUrl url = item.toUrl();
        return url.isLocalFile() ? QVariant(protectedExportURL(url)) : item;
    }
    if (item.typeId() == QMetaType::QByteArray && isPDFData(item.toByteArray())) {
        const QByteArray protectedData = protectPDF(item.toByteArray());
        // The library keeps a copy (its files stay plain); a failure there does not stop
        // the share.
        const QString copy = uniqueFileURL(libraryFolderPath(CorvaneFolder::generated), QStringLiteral("Export.pdf"));
        ts::paths::writeFileAtomically(copy, protectedData);
        try {
            // The item changes type here, from bytes to the URL of a file.
            return QUrl::fromLocalFile(writeExport(protectedData, kFallbackExportName));
        } catch (const ts::UserFacingError&) {
            return item;
        }
    }
    if (item.typeId() == QMetaType::QString) return appendExportFooter(item.toString());
    return item;
}

QVariantList protectShareItems(const QVariantList& items) {
    QVariantList protectedItems;
    protectedItems.reserve(items.size());
    for (const QVariant& item : items) protectedItems.append(protectShareItem(item));
    return protectedItems;
}

// Removes the folder itself, which writeExport creates again when needed. URLs handed out earlier
// stop working, so call this only when no share still needs its file.
void cleanExportsFolder() { QDir(exportsFolder()).removeRecursively(); }

void createExcludedDirectory(const QString& path) {
    if (!ts::paths::ensurePrivateFolder(path)) return;
    const QString tag = QDir(path).filePath(QStringLiteral("CACHEDIR.TAG"));
    if (QFileInfo::exists(tag)) return;
    // Backup tools that follow the CACHEDIR.TAG convention recognise the folder by this file name
    // and the exact start of its first line, so neither may be reworded. The second line is free
    // text.
    ts::paths::writeFileAtomically(tag, QByteArrayLiteral("Signature: 8a477f597d28d172789f06886806bc55\n"
                                                          "# Tessaly keeps this folder out of backups.\n"));
}

// Unlike setting(), this keeps an unanswered question (nullopt) apart from a refusal (false).
std::optional<bool> cloudAIConsentGiven() { return ts::Preferences::standard().boolValue(kCloudAIConsentKey); }
