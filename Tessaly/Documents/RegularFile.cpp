/*
 * Passes each call on to ts::paths with one set of rules for imports, so that opening and reading
 * refuse the same files.
 */
#include "Tessaly/Documents/RegularFile.h"

#include "System/Paths/Paths.h"

namespace documents {

namespace {

// The last rule is true, so a link is followed, unlike in readPictureFiles.
ts::paths::RegularFileRules importRules(qint64 maxBytes) { return {maxBytes, QStringLiteral("imported"), true}; }

}  // namespace

QString byteSize(qint64 bytes) { return ts::paths::byteSize(bytes); }

bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* why) {
    return ts::paths::openRegularFile(file, path, importRules(maxBytes), why);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* why) {
    return ts::paths::readRegularFile(path, importRules(maxBytes), why);
}

}  // namespace documents
