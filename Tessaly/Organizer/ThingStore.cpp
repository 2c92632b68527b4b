/*
 * Holds the list of things in memory and keeps it stored under one key. The constructor starts a
 * load that fills m_things; upsert and deleteThing pass their edits as closures to change() of the
 * base class, and save() writes the whole list. search is static and sees only the list it is
 * given.
 */
#include "Tessaly/Organizer/ThingStore.h"

#include "System/Foundation/Text.h"

#include <QCoreApplication>

ThingStore& ThingStore::shared() {
    static auto* instance = new ThingStore(&SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

ThingStore::ThingStore(SecureStore* store, bool background, QObject* parent)
    : OrganizerStore(store, background, parent) {
    startLoading<QList<Thing>>(key, [this](QList<Thing> things) { m_things = std::move(things); });
}

void ThingStore::upsert(const Thing& thing) {
    // Captured by value, so the closure doesn't depend on the caller's reference.
    change([this, thing] { organizer::putById(m_things, thing); });
}

void ThingStore::deleteThing(const Thing& thing) {
    change([this, id = thing.id] { organizer::removeById(m_things, id); });
}

QList<Thing> ThingStore::search(const QString& query, const QList<Thing>& things) {
    const QString q = ts::trimmedOfSpaces(query).toLower();
    QList<Thing> out;
    if (q.isEmpty()) {
        out = things;
        std::stable_sort(out.begin(), out.end(), [](const Thing& a, const Thing& b) { return a.updated > b.updated; });
        return out;
    }
    for (const Thing& t : things)
        if ((t.name + u' ' + t.place + u' ' + t.note).toLower().contains(q)) out.append(t);
    // For "pa": "Passport", "paint", then "Old paint", since names compare case-sensitively.
    std::stable_sort(out.begin(), out.end(), [&](const Thing& a, const Thing& b) {
        const bool aBegins = a.name.toLower().startsWith(q), bBegins = b.name.toLower().startsWith(q);
        if (aBegins != bBegins) return aBegins;
        return a.name < b.name;
    });
    return out;
}

void ThingStore::save() {
    if (SecureStore* store = secureStore()) saveStoredValue(m_things, key, *store);
}

#include "moc_ThingStore.cpp"
