/*
 * Keeps the checklists in memory and changes them through the base class's change(), to which each
 * edit is passed as a function. Loading and save() use the same key, so both must keep the same
 * stored form.
 */
#include "Tessaly/Organizer/ListStore.h"

#include "System/Foundation/Calendar.h"

#include <QCoreApplication>

ListStore& ListStore::shared() {
    // Created on first use and deliberately not deleted, so no destructor runs at exit. Background
    // loading is chosen only when an application object already exists.
    static auto* instance = new ListStore(&SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

ListStore::ListStore(SecureStore* store, bool background, Clock clock, QObject* parent)
    : OrganizerStore(store, background, parent), m_clock(std::move(clock)) {
    startLoading<QList<OrganizerList>>(key, [this](QList<OrganizerList> lists) { m_lists = std::move(lists); });
}

void ListStore::upsert(const OrganizerList& list) {
    OrganizerList stamped = list;
    stamped.updated = now();
    change([this, stamped] { organizer::putById(m_lists, stamped, true); });
}

void ListStore::deleteList(const OrganizerList& list) {
    change([this, id = list.id] { organizer::removeById(m_lists, id); });
}

void ListStore::restore(const OrganizerList& list, qsizetype position) {
    change([this, list, position] { organizer::restoreAt(m_lists, list, position); });
}

void ListStore::applyDailyResets(const QDateTime& now) {
    const QDateTime today = ts::Calendar::startOfDay(now);
    // upsert changes m_lists, so the loop walks a copy.
    const QList<OrganizerList> current = m_lists;
    for (const OrganizerList& list : current) {
        if (list.resetsDaily != true) continue;
        // Makes repeated calls on one day harmless: the first stores the start of today, which
        // later ones find here.
        if (list.lastReset && *list.lastReset >= today) continue;
        OrganizerList reset = list;
        for (OrganizerList::Item& item : reset.items) item.done = false;
        reset.lastReset = today;
        upsert(reset);
    }
}

void ListStore::save() {
    if (SecureStore* store = secureStore()) saveStoredValue(m_lists, key, *store);
}

#include "moc_ListStore.cpp"
