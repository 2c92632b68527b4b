#include "Tessaly/Organizer/OrganizerStore.h"

OrganizerStore::OrganizerStore(SecureStore* store, bool background, QObject* parent)
    : QObject(parent), m_store(store), m_background(background) {}

void OrganizerStore::change(const std::function<void()>& apply) {
    apply();
    if (isLoading())
        m_replay.append(apply);
    else if (persists())
        save();
    Q_EMIT changed();
}

quint64 OrganizerStore::beginRead() {
    ++m_loading;
    return ++m_generation;
}

void OrganizerStore::finishRead(quint64 generation, const std::function<void()>& publish) {
    --m_loading;
    // Only the newest read is published: an older one read what a later one replaces.
    if (generation != m_generation) return;
    if (publish) {
        publish();
        for (const auto& apply : std::as_const(m_replay)) apply();
    }
    const bool changedMeanwhile = !m_replay.isEmpty();
    m_replay.clear();
    if (changedMeanwhile) save();
    Q_EMIT changed();
    Q_EMIT loaded();
}

#include "moc_OrganizerStore.cpp"
