/*
 * Decides whether a change takes effect now or waits for a running read.
 */
#include "Tessaly/Organizer/OrganizerStore.h"

OrganizerStore::OrganizerStore(SecureStore* store, bool background, QObject* parent)
    : QObject(parent), m_store(store), m_background(background) {}

void OrganizerStore::change(const std::function<void()>& apply) {
    if (m_load.keep(apply)) return;
    apply();
    if (persists()) save();
    Q_EMIT changed();
}

void OrganizerStore::finishRead(bool changedMeanwhile) {
    // Needs no persists() check, because startLoading begins no read without a store.
    if (changedMeanwhile) save();
    Q_EMIT changed();
    if (m_background) Q_EMIT loaded();
}

#include "moc_OrganizerStore.cpp"
