#pragma once
// The secretary stores' shared rules for records: a record with a number that is not
// finite is refused where it is made, and a list is saved only when it encodes, so what
// was stored before stays. Both failures are logged in the secretary category.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <cmath>
#include <functional>
#include <optional>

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

// Gives the store a copy of the list (shared, so cheap) that its worker encodes.
void storeLater(const QString& key, SecureStore& store, std::function<std::optional<QByteArray>()> encode);

// True when no number of the records (a field or an optional field) is infinite or NaN.
template <typename T>
bool allNumbersFinite(const QList<T>& list) {
    bool finite = true;
    for (const T& record : list) {
        tsVisitFields(const_cast<T&>(record), [&](const char*, const auto& field) {
            using F = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_floating_point_v<F>) {
                finite = finite && std::isfinite(field);
            } else if constexpr (requires {
                                     typename F::value_type;
                                     field.has_value();
                                 }) {
                if constexpr (std::is_floating_point_v<typename F::value_type>)
                    finite = finite && (!field || std::isfinite(*field));
            }
        });
        if (!finite) return false;
    }
    return true;
}

// Writes the list as a JSON array under the key; a list that cannot be encoded is not
// written. The encoding happens on the store's worker; a list with a number that JSON
// cannot hold is refused here, at once.
template <typename T>
void saveRecords(const QList<T>& list, const QString& key, SecureStore& store) {
    if (!allNumbersFinite(list)) {
        QString error;
        const auto bytes = ts::json::encode(list, &error);
        if (!bytes) return logEncodingFailure(key, error);
        return storeEncoded(*bytes, key, store);
    }
    storeLater(key, store, [list, key]() -> std::optional<QByteArray> {
        QString error;
        auto bytes = ts::json::encode(list, &error);
        if (!bytes) logEncodingFailure(key, error);
        return bytes;
    });
}

}  // namespace secretary
