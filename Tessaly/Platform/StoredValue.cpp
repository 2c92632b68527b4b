/*
 * Holds the non-template parts of loading and saving stored values, so the header needs neither
 * the logger nor the notices.
 */
#include "Tessaly/Platform/StoredValue.h"

#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/TSAppLogger.h"

namespace ts::detail {

void keepUnreadableCopy(const QString& key, const QByteArray& bytes, SecureStore& store) {
    // The suffix gives the copy its own file: "a/b" is kept in "a_b.unreadable.json", beside
    // "a_b.json".
    const QString copyKey = key + QStringLiteral(".unreadable");
    if (!store.data(copyKey)) store.setData(bytes, copyKey);
    TSAppLogger::shared().logWarning(
        QStringLiteral("Couldn't read %1; kept a backup copy (%2 bytes)").arg(key).arg(bytes.size()));
    store.notices().keptAside(key, store.filePath(copyKey));
}

void logEncodingFailure(const QString& key, const QString& error) {
    TSAppLogger::shared().logError(QStringLiteral("Couldn't encode %1: %2").arg(key, error));
}

}  // namespace ts::detail
