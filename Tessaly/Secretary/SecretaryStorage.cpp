#include "Tessaly/Secretary/SecretaryStorage.h"

#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"

namespace secretary {

void logRefusedRecord(const QString& what) {
    TSAppLogger::shared().logError(QStringLiteral("Refused %1 with a number that is not finite").arg(what),
                                   TSAppLogger::Category::secretary);
}

void logEncodingFailure(const QString& key, const QString& error) {
    TSAppLogger::shared().logError(QStringLiteral("Couldn't encode %1: %2").arg(key, error),
                                   TSAppLogger::Category::secretary);
}

void storeEncoded(const QByteArray& bytes, const QString& key, SecureStore& store) { store.setData(bytes, key); }

void storeLater(const QString& key, SecureStore& store, std::function<std::optional<QByteArray>()> encode) {
    store.setEncodedData(std::move(encode), key);
}

}  // namespace secretary
