#pragma once
// The secretary stores' shared rules for records: a record with a number that is not
// finite is refused where it is made, and a list is saved only when it encodes, so what
// was stored before stays. Both failures are logged in the secretary category.
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QUuid>
#include <algorithm>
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

// The task list's own encoding: "TSTASKB1", then the records in a binary layout that
// reads many times faster than JSON. A list stored as JSON (by an older version) still
// loads and takes this encoding at its next whole write. Nothing when a record has no
// valid creation date (JSON refuses it too).
std::optional<QByteArray> encodeTaskList(const QList<SecretaryTask>& list, QString* error = nullptr);
std::optional<QList<SecretaryTask>> decodeTaskList(const QByteArray& bytes);
// The reminder list's, alike: "TSREMB01", then the records; a list stored as JSON still
// loads. Nothing when a reminder has no valid date or creation date.
std::optional<QByteArray> encodeReminderList(const QList<SecretaryReminder>& list, QString* error = nullptr);
std::optional<QList<SecretaryReminder>> decodeReminderList(const QByteArray& bytes);

// A list's stored bytes: the lists' own encodings for tasks and reminders, JSON for
// every other list.
template <typename T>
std::optional<QByteArray> encodeList(const QList<T>& list, QString* error = nullptr) {
    if constexpr (std::is_same_v<T, SecretaryTask>)
        return encodeTaskList(list, error);
    else if constexpr (std::is_same_v<T, SecretaryReminder>)
        return encodeReminderList(list, error);
    else
        return ts::json::encode(list, error);
}
template <typename T>
std::optional<QList<T>> decodeList(const QByteArray& bytes) {
    if constexpr (std::is_same_v<T, SecretaryTask>)
        return decodeTaskList(bytes);
    else if constexpr (std::is_same_v<T, SecretaryReminder>)
        return decodeReminderList(bytes);
    else
        return ts::json::decode<QList<T>>(bytes);
}

// Reads the list stored under the key in its encoding; nothing when nothing is stored.
// Bytes that do not decode are kept aside as loadStoredValue() keeps them.
template <typename T>
std::optional<QList<T>> loadList(const QString& key, SecureStore& store) {
    const std::optional<QByteArray> bytes = store.data(key);
    if (!bytes) return std::nullopt;
    if (std::optional<QList<T>> list = decodeList<T>(*bytes)) return list;
    ts::detail::keepUnreadableCopy(key, *bytes, store);
    return std::nullopt;
}

// Journal entries of a list of records with ids: a record put (it replaces the first
// record with its id, or is appended) and an id removed (every record with it goes).
// Replayed on a list that already holds them, they change nothing.
QByteArray journalPut(const QJsonValue& record);
QByteArray journalRemove(const QUuid& id);
// An entry read back: the record of a put (`removed` empty), or the removed id.
struct JournalStep {
    QJsonValue put;
    std::optional<QUuid> removed;
};
std::optional<JournalStep> readJournalStep(const QByteArray& entry);
// Entries the journal may hold for a list of `size` records before it folds into the list.
qsizetype journalBound(qsizetype size);

// Replays journal entries on the list, in order; stops at an entry that does not decode.
// Gives the number replayed.
template <typename T>
qsizetype replayJournal(QList<T>& list, const QList<QByteArray>& entries) {
    if (entries.isEmpty()) return 0;
    // Positions by id, built once: a journal of thousands of entries over a large list
    // never searches the list per entry.
    QHash<QUuid, qsizetype> at;
    at.reserve(list.size());
    bool duplicates = false;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!at.contains(list[i].id))
            at.insert(list[i].id, i);
        else
            duplicates = true;
    std::vector<char> gone(size_t(list.size()), 0);
    qsizetype replayed = 0;
    for (const QByteArray& entry : entries) {
        const std::optional<JournalStep> step = readJournalStep(entry);
        if (!step) break;
        if (step->removed) {
            if (duplicates) {
                list.removeIf([&](const T& r) { return r.id == *step->removed; });
            } else if (auto found = at.find(*step->removed); found != at.end()) {
                gone[size_t(*found)] = 1;
                at.erase(found);
            }
        } else {
            std::optional<T> record = ts::json::fromJsonValue<T>(step->put);
            if (!record) break;
            if (duplicates) {
                auto it = std::find_if(list.begin(), list.end(), [&](const T& r) { return r.id == record->id; });
                if (it != list.end())
                    *it = std::move(*record);
                else
                    list.append(std::move(*record));
            } else if (auto found = at.constFind(record->id); found != at.constEnd()) {
                list[*found] = std::move(*record);
            } else {
                at.insert(record->id, list.size());
                list.append(std::move(*record));
                gone.push_back(0);
            }
        }
        ++replayed;
    }
    if (!duplicates && std::find(gone.begin(), gone.end(), 1) != gone.end()) {
        qsizetype i = 0;
        list.removeIf([&](const T&) { return gone[size_t(i++)] != 0; });
    }
    return replayed;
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

// Writes the list under the key in its encoding (encodeList()); a list that cannot be
// encoded is not written. The encoding happens on the store's worker; a list with a
// number that JSON cannot hold is refused here, at once.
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
        auto bytes = encodeList(list, &error);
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
    // Replaces the list; until it is saved whole (or marked as the stored list), changes
    // are saved whole too, since the stored list may differ from it.
    void assign(QList<T> list) {
        edit([&](QList<T>& mine) { mine = std::move(list); });
        m_synced = false;
    }
    // The list is what the store holds (it was just read from it).
    void markStored() { m_synced = true; }
    // Saves under the key as saveRecords() does.
    void save(const QString& key, SecureStore& store) {
        m_synced = true;
        if (!allNumbersFinite(list())) return saveRecords(list(), key, store);
        storeLater(key, store, encoder(key));
    }
    // The whole list as it stands when called (on any thread).
    std::function<std::optional<QByteArray>()> encoder(const QString& key) const {
        return [shared = m_shared, key]() -> std::optional<QByteArray> {
            QList<T> now;
            {
                QMutexLocker lock(&shared->mutex);
                now = shared->list;
            }
            QString error;
            auto bytes = encodeList(now, &error);
            if (!bytes) logEncodingFailure(key, error);
            return bytes;
        };
    }
    // Saves one record's change as a journal entry (a write in proportion to the change),
    // or the whole list when the record does not encode. Once the journal has grown to its
    // bound it folds into the list: a whole write the store's worker makes, the journal
    // holding every change until it is done. `record` is the record as it now stands in the
    // list.
    void saveRecord(const T& record, const QString& key, SecureStore& store) {
        const std::optional<QJsonValue> json = ts::json::toJsonValue(record);
        if (!json) return save(key, store);
        appendEntry(journalPut(*json), key, store);
    }
    // Saves the removal of every record with the id, as saveRecord() does.
    void saveRemoval(const QUuid& id, const QString& key, SecureStore& store) {
        appendEntry(journalRemove(id), key, store);
    }

private:
    void appendEntry(const QByteArray& entry, const QString& key, SecureStore& store);
    bool m_synced = false;  // the store holds this list (entries may follow it)

    struct Shared {
        QMutex mutex;
        QList<T> list;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// Appends the entry (on disk when this returns); once the journal holds `bound` entries,
// `fold` (the whole list) is set as a derived value, written on the store's worker.
void appendJournalEntry(const QByteArray& entry, const QString& key, SecureStore& store, qsizetype bound,
                        std::function<std::optional<QByteArray>()> fold);

template <typename T>
void SavedList<T>::appendEntry(const QByteArray& entry, const QString& key, SecureStore& store) {
    if (!m_synced) return save(key, store);
    appendJournalEntry(entry, key, store, journalBound(list().size()), encoder(key));
}

// Reads the list and replays its journal; nothing when nothing is stored (or the key is
// locked). Bytes that do not decode are kept aside as loadStoredValue() keeps them. With
// `decoded`, the bytes the list was decoded from are handed there, for the caller to let go
// of once the list is on its way: unmapping the megabytes of a long list takes milliseconds.
template <typename T>
std::optional<QList<T>> loadJournaledList(const QString& key, SecureStore& store, QByteArray* decoded = nullptr) {
    SecureStore::JournaledValue read = store.journaledData(key);
    std::optional<QList<T>> list;
    if (read.value) {
        list = decodeList<T>(*read.value);
        if (!list) {
            ts::detail::keepUnreadableCopy(key, *read.value, store);
            return std::nullopt;
        }
        if (decoded) *decoded = std::move(*read.value);
    } else if (!read.entries.isEmpty()) {
        list.emplace();
    }
    if (list) replayJournal(*list, read.entries);
    return list;
}

}  // namespace secretary
