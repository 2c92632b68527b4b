#pragma once
// The secretary stores' shared rules for records: a record with a number that is not
// finite is refused where it is made, and a list is saved only when it encodes, so what
// was stored before stays. Both failures are logged in the secretary category.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QMutex>
#include <cmath>
#include <functional>
#include <memory>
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

// A list that its store's worker encodes as it stands when the worker comes to it. The
// worker takes its copy (shared, so cheap) under the lock, and every change holds the
// lock, so a change made while a save waits edits the list in place: the UI thread never
// copies a large list because a save still holds it.
template <typename T>
class SavedList {
public:
    const QList<T>& list() const { return m_shared->list; }
    // Runs `change` on the list; gives what it gives.
    template <typename F>
    decltype(auto) edit(F&& change) {
        QMutexLocker lock(&m_shared->mutex);
        return change(m_shared->list);
    }
    void assign(QList<T> list) {
        edit([&](QList<T>& mine) { mine = std::move(list); });
    }
    // Saves under the key as saveRecords() does.
    void save(const QString& key, SecureStore& store) const {
        if (!allNumbersFinite(list())) return saveRecords(list(), key, store);
        storeLater(key, store, [shared = m_shared, key]() -> std::optional<QByteArray> {
            QList<T> now;
            {
                QMutexLocker lock(&shared->mutex);
                now = shared->list;
            }
            QString error;
            auto bytes = ts::json::encode(now, &error);
            if (!bytes) logEncodingFailure(key, error);
            return bytes;
        });
    }

private:
    struct Shared {
        QMutex mutex;
        QList<T> list;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace secretary
