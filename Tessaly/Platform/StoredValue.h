#pragma once
// loadStoredValue: the one way a store reads its whole state back from the protected
// store. Bytes that do not decode as T are kept once under "<key>.unreadable" (an
// existing copy is never replaced), a warning is logged and a notice names the copy on
// every failed load, and the caller starts empty. Missing data gives nothing, without copy or log.
#include "System/Foundation/Json.h"
#include "Tessaly/Platform/SecureStore.h"

#include <optional>

namespace ts::detail {
void keepUnreadableCopy(const QString& key, const QByteArray& bytes, SecureStore& store);
void logEncodingFailure(const QString& key, const QString& error);
}  // namespace ts::detail

template <typename T>
std::optional<T> loadStoredValue(const QString& key, SecureStore& store = SecureStore::shared()) {
    const std::optional<QByteArray> bytes = store.data(key);
    if (!bytes) return std::nullopt;
    if (std::optional<T> value = ts::json::decode<T>(*bytes)) return value;
    ts::detail::keepUnreadableCopy(key, *bytes, store);
    return std::nullopt;
}

// Encodes the value and stores it under the key. A value that cannot be encoded (a
// number that is not finite) is not written, so what was stored stays; the failure is
// logged and the result is false. False too when the store refuses the write (its key
// could not be read).
template <typename T>
bool saveStoredValue(const T& value, const QString& key, SecureStore& store = SecureStore::shared()) {
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(value, &error);
    if (!bytes) {
        ts::detail::logEncodingFailure(key, error);
        return false;
    }
    return store.setData(*bytes, key);
}
