#pragma once
// What the household stores share: each keeps its whole state as one value under one
// protected-store key, loads it through loadStoredValue (undecodable bytes are kept
// under "<key>.unreadable" and the store keeps its state), loads again whenever the
// protected store runs its reloaders, and saves the whole value after every change.
//
// A store on no protected store does not persist: it never loads, saves or registers.
// The application's stores read on a worker, so the window never waits on the disk; a
// change made while a read is under way waits for it, is applied over what the read
// brings, and is saved then.
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace organizer {
// Replaces the first record with the value's id where it stands, or adds the value (at
// the end, or at the front).
template <typename T>
void putById(QList<T>& records, const T& value, bool atFront = false) {
    auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == value.id; });
    if (it != records.end())
        *it = value;
    else if (atFront)
        records.prepend(value);
    else
        records.append(value);
}
// Puts a record back at a position (clamped), replacing one with its id; for undo.
template <typename T>
void restoreAt(QList<T>& records, const T& value, qsizetype position) {
    records.removeIf([&](const T& r) { return r.id == value.id; });
    records.insert(std::clamp<qsizetype>(position, 0, records.size()), value);
}
// Removes every record with the id; the others keep their order.
template <typename T>
void removeById(QList<T>& records, const QUuid& id) {
    records.removeIf([&](const T& r) { return r.id == id; });
}
// Whether the value can be stored: JSON holds no number that is not finite.
template <typename T>
bool encodable(const T& value) {
    return ts::json::encode(value).has_value();
}
}  // namespace organizer

class OrganizerStore : public QObject {
    Q_OBJECT
public:
    bool persists() const { return m_store != nullptr; }
    bool isLoading() const { return m_load.isLoading(); }

Q_SIGNALS:
    // After every change of the published state, also after a load.
    void changed();
    // A read on the worker was published.
    void loaded();

protected:
    OrganizerStore(SecureStore* store, bool background, QObject* parent);

    // Loads the value under the key now (or on the worker) and again on every reload;
    // `publish` takes a value that came back.
    template <typename T>
    void startLoading(const QString& key, std::function<void(T)> publish) {
        if (!m_store) return;
        auto load = [this, key, publish] {
            SecureStore* store = m_store;
            m_load.read(
                this, m_background, [store, key] { return loadStoredValue<T>(key, *store); },
                [publish](OrganizerStore&, std::optional<T> value) {
                    if (value) publish(std::move(*value));
                },
                [](OrganizerStore& self, bool changedMeanwhile) { self.finishRead(changedMeanwhile); });
        };
        load();
        m_store->registerReloader([guard = QPointer<OrganizerStore>(this), load] {
            if (guard) load();
        });
    }

    // Applies one change, saves and announces it.
    void change(const std::function<void()>& apply);
    // Writes the whole state (only when the store persists).
    virtual void save() = 0;
    SecureStore* secureStore() const { return m_store; }

private:
    // The newest read is published (with the changes made meanwhile over it).
    void finishRead(bool changedMeanwhile);

    SecureStore* m_store;
    bool m_background;
    BackgroundLoad m_load;
};
