#pragma once
// The secretary stores' shared rules for records: a record with a number that is not
// finite is refused where it is made, and a list is saved only when it encodes, so what
// was stored before stays. Both failures are logged in the secretary category.
#include "Tessaly/Secretary/SecretaryRecords.h"

class SecureStore;

namespace secretary {

void logRefusedRecord(const QString& what);
void logEncodingFailure(const QString& key, const QString& error);
void storeEncoded(const QByteArray& bytes, const QString& key, SecureStore& store);

// True when the record can be stored; otherwise logs "Refused <what> ..." and gives false.
template <typename R>
bool acceptsRecord(const R& record, const QString& what) {
    if (hasOnlyFiniteNumbers(record)) return true;
    logRefusedRecord(what);
    return false;
}

// Writes the list as a JSON array under the key; a list that cannot be encoded is not written.
template <typename T>
void saveRecords(const QList<T>& list, const QString& key, SecureStore& store) {
    QString error;
    const auto bytes = ts::json::encode(list, &error);
    if (!bytes) return logEncodingFailure(key, error);
    storeEncoded(*bytes, key, store);
}

}  // namespace secretary
