/*
 * Holds sources, items and page texts in memory and mirrors them as one record in a store. The
 * constructor registers read() with the store; read() goes through m_load and hands a decoded
 * record to publish(), which replaces all three and signals. A method that changes them first
 * offers itself to m_load.keep() and returns if it was taken, to be called again after the read.
 * Otherwise it changes memory, then signals, and the user's changes end in save(), while the bare
 * setters and merge() leave saving to their caller.
 */
#include "Tessaly/Sources/SourceHub.h"

#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <limits>

// Made on the first call and not deleted here, so its destructor does not run at exit, when other
// statics may already be gone.
SourceHub& SourceHub::shared() {
    static SourceHub* hub = new SourceHub(true, &SecureStore::shared());
    return *hub;
}

// Without `persists` a passed store is ignored; with it, a null store means the shared one. From
// here on a null m_store alone marks a hub that stays in memory.
SourceHub::SourceHub(bool persists, SecureStore* store, QObject* parent)
    : QObject(parent), m_store(persists ? (store ? store : &SecureStore::shared()) : nullptr) {
    if (!m_store) return;
    // The application's store is read on a worker; a store of a test, at once.
    m_store->loadNowAndOnReload(
        this, [this, background = m_store == &SecureStore::shared() && QCoreApplication::instance() != nullptr] {
            // The flag is captured once, at construction: a hub made on the shared store before
            // the application object exists keeps reading at once, on later reloads too.
            read(background);
        });
}

SourceHub::~SourceHub() = default;

// ---- bare setters ---------------------------------------------------------------------------
// Each change made while the record is read waits for it and is made on what it brings.

void SourceHub::setSources(QList<DataSource> sources) {
    // The closure copies the arguments, so it can run after the caller's own values are gone. It
    // calls this same method again, which then goes past this line.
    if (m_load.keep([=, this] { setSources(sources); })) return;
    m_sources = std::move(sources);
    announceSources();
}

void SourceHub::setItems(QList<SourceItem> items) {
    if (m_load.keep([=, this] { setItems(items); })) return;
    m_items = std::move(items);
    announceItems();
}

void SourceHub::setPageTexts(QMap<QUuid, QString> texts) {
    if (m_load.keep([=, this] { setPageTexts(texts); })) return;
    m_pageTexts = std::move(texts);
}

// No wait for a read here: the syncing set is not part of the record, so a read does not replace
// it.
void SourceHub::setSyncing(QSet<QUuid> syncing) {
    m_syncing = std::move(syncing);
    Q_EMIT syncingChanged();
    Q_EMIT changed();
}

void SourceHub::announceSources() {
    Q_EMIT sourcesChanged();
    Q_EMIT changed();
}

void SourceHub::announceItems() {
    Q_EMIT itemsChanged();
    Q_EMIT changed();
}

// ---- reading ------------------------------------------------------------------------------------

QList<DataSource> SourceHub::sources(const QSet<SourceKind>& kinds) const {
    QList<DataSource> out;
    for (const DataSource& s : m_sources)
        if (kinds.contains(s.kind)) out.append(s);
    return out;
}

std::optional<DataSource> SourceHub::source(const QUuid& id) const {
    for (const DataSource& s : m_sources)
        if (s.id == id) return s;
    return std::nullopt;
}

QList<SourceItem> SourceHub::items(const QUuid& sourceID) const {
    QList<SourceItem> out;
    for (const SourceItem& item : m_items)
        if (item.sourceID == sourceID) out.append(item);
    return out;
}

int SourceHub::unreadCount(const QUuid& sourceID) const {
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [&](const SourceItem& item) {
        return item.sourceID == sourceID && !item.isRead;
    }));
}

void SourceHub::sortNewestFirst(QList<SourceItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const SourceItem& a, const SourceItem& b) {
        // An item without a date takes part with its first-seen time: seen at 12:00, it comes
        // before one dated 11:00. The strict comparison is what leaves equal times in their order.
        return a.date.value_or(a.firstSeen) > b.date.value_or(b.firstSeen);
    });
}

void SourceHub::sortSoonestFirst(QList<SourceItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const SourceItem& a, const SourceItem& b) {
        // True only when a alone has a date; two undated items compare as equal and keep their
        // order. The next line may dereference both dates only because of this test.
        if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
        return *a.date < *b.date;
    });
}

QList<SourceItem> SourceHub::latestItems(const QSet<SourceKind>& kinds, int limit) const {
    QSet<QUuid> ids;
    for (const DataSource& s : m_sources)
        if (s.enabled && kinds.contains(s.kind)) ids.insert(s.id);
    QList<SourceItem> out;
    // Keeps a negative limit away from the resize below.
    if (limit <= 0) return out;
    for (const SourceItem& item : m_items)
        if (ids.contains(item.sourceID)) out.append(item);
    sortNewestFirst(out);
    // Cut only after sorting, so the oldest items are the ones dropped.
    if (out.size() > limit) out.resize(limit);
    return out;
}

QList<SourceItem> SourceHub::upcomingEvents(int days, const QDateTime& from) const {
    QSet<QUuid> ids;
    for (const DataSource& s : m_sources)
        if (s.enabled && s.kind == SourceKind::calendar) ids.insert(s.id);
    // Widened before multiplying, so a large count of days does not overflow an int. Days are
    // fixed spans of 86400 seconds: 7 days are 604800 seconds, whatever the clocks do in between.
    const QDateTime windowEnd = from.addSecs(qint64(days) * 86400);
    QList<SourceItem> out;
    for (const SourceItem& item : m_items) {
        if (!ids.contains(item.sourceID) || !item.date) continue;
        // An event without an end is treated as a moment, ending when it starts.
        const QDateTime end = item.endDate.value_or(*item.date);
        // Both bounds count. From Monday 09:00 with one day, an event from 08:00 to 09:30 is in,
        // one that ended at 08:59 is out, and one starting Tuesday at 09:00 is still in.
        if (end >= from && *item.date <= windowEnd) out.append(item);
    }
    sortSoonestFirst(out);
    return out;
}

// ---- changes -----------------------------------------------------------------------------------

DataSource* SourceHub::findSource(const QUuid& id) {
    const auto it = std::find_if(m_sources.begin(), m_sources.end(), [&](const DataSource& s) { return s.id == id; });
    // The pointer leads into m_sources and holds only until that list changes, so callers use it
    // at once and do not keep it.
    return it == m_sources.end() ? nullptr : &*it;
}

void SourceHub::remove(const QUuid& id) {
    if (m_load.keep([=, this] { remove(id); })) return;
    // Both removals are noted first and signalled after the page text is gone, so listeners see
    // the source removed completely.
    const bool removedSource = m_sources.removeIf([&](const DataSource& s) { return s.id == id; }) > 0;
    const bool removedItems = m_items.removeIf([&](const SourceItem& item) { return item.sourceID == id; }) > 0;
    m_pageTexts.remove(id);
    if (removedSource) Q_EMIT sourcesChanged();
    if (removedItems) Q_EMIT itemsChanged();
    Q_EMIT changed();
    save();
}

void SourceHub::setEnabled(const QUuid& id, bool enabled) {
    if (m_load.keep([=, this] { setEnabled(id, enabled); })) return;
    DataSource* source = findSource(id);
    if (!source) return;
    source->enabled = enabled;
    announceSources();
    save();
}

void SourceHub::rename(const QUuid& id, const QString& name) {
    if (m_load.keep([=, this] { rename(id, name); })) return;
    DataSource* source = findSource(id);
    if (!source) return;
    // Also true for an empty name, which is refused too. Other white space, such as a no-break
    // space, counts as a name.
    const bool blank = std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    if (blank) return;
    source->name = name;
    announceSources();
    save();
}

void SourceHub::markRead(const QString& itemID) {
    if (m_load.keep([=, this] { markRead(itemID); })) return;
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [&](const SourceItem& item) { return item.id == itemID; });
    if (it == m_items.end() || it->isRead) return;
    it->isRead = true;
    announceItems();
    save();
}

void SourceHub::markAllRead(const QUuid& sourceID) {
    if (m_load.keep([=, this] { markAllRead(sourceID); })) return;
    bool changedAny = false;
    for (SourceItem& item : m_items) {
        if (item.sourceID != sourceID || item.isRead) continue;
        item.isRead = true;
        changedAny = true;
    }
    // Signals and saves once after the loop, however many items were marked.
    if (!changedAny) return;
    announceItems();
    save();
}

void SourceHub::merge(const QList<SourceItem>& fresh, const QUuid& sourceID, bool replacing, int limit) {
    if (m_load.keep([=, this] { merge(fresh, sourceID, replacing, limit); })) return;
    QList<SourceItem> old;
    QList<SourceItem> others;
    // Splits the list by owner; the order within each part is kept.
    for (const SourceItem& item : std::as_const(m_items)) (item.sourceID == sourceID ? old : others).append(item);
    // The pointers lead into `old`, which must stay unchanged while this map is in use.
    QHash<QString, const SourceItem*> oldByID;
    for (const SourceItem& item : std::as_const(old))
        if (!oldByID.contains(item.id)) oldByID.insert(item.id, &item);

    QList<SourceItem> merged;
    QSet<QString> freshIDs;
    for (SourceItem item : fresh) {
        // An id not seen before gives null, and the item keeps the read mark and first-seen time
        // it came with.
        if (const SourceItem* before = oldByID.value(item.id)) {
            item.isRead = before->isRead;
            item.firstSeen = before->firstSeen;
        }
        freshIDs.insert(item.id);
        merged.append(std::move(item));
    }
    // Earlier items follow the fresh ones, and those fetched again are skipped, so the fresh text
    // replaces the old. When replacing, what the source no longer lists disappears.
    if (!replacing)
        for (const SourceItem& item : std::as_const(old))
            if (!freshIDs.contains(item.id)) merged.append(item);

    // The fetch itself can repeat an id. This runs before the sort, so the first occurrence is the
    // first one delivered, not the newest.
    QSet<QString> seen;
    merged.removeIf([&](const SourceItem& item) {
        if (seen.contains(item.id)) return true;
        seen.insert(item.id);
        return false;
    });
    sortNewestFirst(merged);
    // With limit 3, two fresh and two earlier items lose the oldest of the four. A negative limit
    // counts as 0 and leaves the source without items.
    if (merged.size() > std::max(limit, 0)) merged.resize(std::max(limit, 0));
    m_items = std::move(others) + merged;
    announceItems();
}

// ---- persistence -----------------------------------------------------------------------------

void SourceHub::publish(SourceStorage storage) {
    // All three are replaced before the first signal, so a listener does not see new sources
    // beside old items.
    m_sources = std::move(storage.sources);
    m_items = std::move(storage.items);
    m_pageTexts = std::move(storage.pageTexts);
    Q_EMIT sourcesChanged();
    Q_EMIT itemsChanged();
    Q_EMIT changed();
}

void SourceHub::load() { read(false); }

void SourceHub::read(bool inBackground) {
    if (!m_store) return;
    // Noted before the read starts, because the read itself changes the answer.
    const bool wasLoading = isLoading();
    // The reading function captures the store and not the hub, as it may run on a worker; the hub
    // is touched only in the two functions after it.
    m_load.read(
        this, inBackground, [store = m_store] { return loadStoredValue<SourceStorage>(key, *store); },
        [](SourceHub& self, std::optional<SourceStorage> storage) {
            // Without a readable record, what is in memory stays.
            if (storage) self.publish(std::move(*storage));
        },
        [wasLoading, inBackground](SourceHub& self, bool changedMeanwhile) {
            // save() writes nothing while a read is out, so this one call writes what the waiting
            // changes made.
            if (changedMeanwhile) self.save();
            // A read made at once with no other under way did not announce a start, so it does not
            // announce an end either.
            if (inBackground || wasLoading) Q_EMIT self.loadingChanged();
        });
    // Announces only the step from idle to loading; a second read started during the first adds no
    // signal.
    if (isLoading() && !wasLoading) Q_EMIT loadingChanged();
}

void SourceHub::save() {
    // Nothing replaces the stored record before it is read: the changes made meanwhile
    // are made on what the read brings, and saved then.
    if (!m_store || isLoading()) return;
    // The three parts are written together. The syncing set is left out, so a refresh under way is
    // not remembered after a restart.
    saveStoredValue(SourceStorage{m_sources, m_items, m_pageTexts}, key, *m_store);
}

#include "moc_SourceHub.cpp"
