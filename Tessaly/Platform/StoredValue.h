#pragma once
// loadStoredValue: the one way a store reads its whole state back from the protected
// store. Bytes that do not decode as T are kept once under "<key>.unreadable" (an
// existing copy is never replaced), a warning is logged on every failed load, and the
// caller starts empty. Missing data gives nothing, without copy or log.
#include "System/Foundation/Json.h"
#include "Tessaly/Platform/SecureStore.h"

#include <optional>

namespace ts::detail {
void keepUnreadableCopy(const QString& key, const QByteArray& bytes, SecureStore& store);
}

template <typename T>
std::optional<T> loadStoredValue(const QString& key, SecureStore& store = SecureStore::shared()) {
    const std::optional<QByteArray> bytes = store.data(key);
    if (!bytes) return std::nullopt;
    if (std::optional<T> value = ts::json::decode<T>(*bytes)) return value;
    ts::detail::keepUnreadableCopy(key, *bytes, store);
    return std::nullopt;
}
