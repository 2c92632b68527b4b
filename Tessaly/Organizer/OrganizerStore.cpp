#include "Tessaly/Organizer/OrganizerStore.h"

OrganizerStore::OrganizerStore(SecureStore* store, bool background, QObject* parent)
    : QObject(parent), m_store(store), m_background(background) {}

void OrganizerStore::change(const std::function<void()>& apply) {
    apply();
    if (!m_load.keep(apply) && persists()) save();
    Q_EMIT changed();
}

void OrganizerStore::finishRead(quint64 generation, const std::function<void()>& publish) {
    // Only the newest read is published: an older one read what a later one replaces.
    const std::optional<bool> changedMeanwhile = m_load.finish(generation, publish);
    if (!changedMeanwhile) return;
    if (*changedMeanwhile) save();
    Q_EMIT changed();
    Q_EMIT loaded();
}

#include "moc_OrganizerStore.cpp"
