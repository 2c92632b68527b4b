/*
 * Holds the journal in memory and edits it there first, so readers see a change at once. Each edit
 * is a closure that says whether it changed anything: it runs on the current entries, then is
 * offered to the background load, which keeps it for the entries still being read. When no read is
 * out, the journal is saved directly instead. Edits leave the list sorted, which the lookup by day
 * relies on.
 */
#include "Tessaly/Life/DailyRitualStore.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Life/LifeDaily.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// A missing value passes; NaN and infinity do not, as JSON has no number for them.
bool hasFiniteSleep(const JournalEntry& e) { return !e.sleepHours || std::isfinite(*e.sleepHours); }

}  // namespace

DailyRitualStore& DailyRitualStore::shared() {
    static DailyRitualStore* instance =
        new DailyRitualStore(defaultPath(), ts::FileProtection::standard(), &SecureStore::shared(), nullptr, true);
    return *instance;
}

QString DailyRitualStore::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Life/journal.json"));
}

DailyRitualStore::DailyRitualStore(QString path, ts::FileProtection& protection, SecureStore* reloads, QObject* parent,
                                   bool inBackground)
    : QObject(parent),
      m_file(std::move(path), protection, QStringLiteral("DailyRitualStore")),
      m_inBackground(inBackground) {
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

// Entries with equal dates keep their order, so the one that entry() finds does not vary between
// sorts.
void DailyRitualStore::sortNewestFirst(QList<JournalEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; });
}

void DailyRitualStore::load() {
    // The entries shown when the read is handed over.
    const auto shown = std::make_shared<QList<JournalEntry>>();
    m_load.readFile<QList<JournalEntry>>(
        this, m_inBackground, m_file,
        [](QList<JournalEntry>& entries) {
            // One non-finite value refuses the whole list. This step captures nothing, so it
            // touches no member of the store.
            if (!std::all_of(entries.begin(), entries.end(), hasFiniteSleep)) return false;
            sortNewestFirst(entries);
            return true;
        },
        [shown](DailyRitualStore& self, std::optional<QList<JournalEntry>> entries) {
            *shown = std::exchange(self.m_entries, std::move(entries).value_or(QList<JournalEntry>()));
        },
        [shown](DailyRitualStore& self, bool changedMeanwhile) {
            // The edits made during the read are now on top of what was read, so the file is
            // behind the memory.
            if (changedMeanwhile) self.save();
            // Those who read the entries while the read was out hear of what it changed.
            if (self.m_inBackground && self.m_entries != *shown) Q_EMIT self.changed();
        });
}

void DailyRitualStore::reload() {
    load();
    // In the background case load() has only started the read, and its last step announces the
    // result.
    if (!m_inBackground) Q_EMIT changed();
}

std::optional<JournalEntry> DailyRitualStore::entry(const QDateTime& moment) const {
    for (const JournalEntry& e : m_entries)
        if (ts::Calendar::isSameDay(e.date, moment)) return e;
    return std::nullopt;
}

void DailyRitualStore::update(const QDateTime& moment, std::function<void(JournalEntry&)> change) {
    // A day without an entry gets this one, the same id each time the change runs.
    JournalEntry fresh;
    fresh.date = ts::Calendar::startOfDay(moment);
    // May run a second time after this call has returned, so it owns copies of the fresh entry and
    // the change.
    const auto apply = [this, fresh, change = std::move(change)] { return applyToDay(fresh, change); };
    // A refused change leaves the entries untouched, so nothing is announced, kept or saved.
    if (!apply()) return;
    Q_EMIT changed();
    if (!m_load.keep(apply)) save();
}

bool DailyRitualStore::applyToDay(const JournalEntry& fresh, const std::function<void(JournalEntry&)>& change) {
    // The change works on a copy, which lets the check below refuse it without undoing anything.
    JournalEntry e = entry(fresh.date).value_or(fresh);
    change(e);
    if (!hasFiniteSleep(e)) return false;  // could never be saved again
    // Drops every entry of the day, so duplicates from the file shrink to the one put back below.
    m_entries.removeIf([&](const JournalEntry& other) { return ts::Calendar::isSameDay(other.date, fresh.date); });
    if (!e.isEmpty()) m_entries.append(e);
    sortNewestFirst(m_entries);
    return true;
}

void DailyRitualStore::remove(const QSet<QUuid>& ids) {
    const auto apply = [this, ids] {
        return m_entries.removeIf([&](const JournalEntry& e) { return ids.contains(e.id); }) > 0;
    };
    const bool removed = apply();
    if (removed) Q_EMIT changed();
    // While a read is out, the ids may also name entries it brings.
    if (!m_load.keep(apply) && removed) save();
}

void DailyRitualStore::restore(const QList<JournalEntry>& entries) {
    const auto apply = [this, entries] {
        qsizetype added = 0;
        for (const JournalEntry& e : entries) {
            // Looks at the list as it grows: of two given entries for the same day, the first is
            // kept and the second skipped.
            const bool taken = std::any_of(m_entries.begin(), m_entries.end(), [&](const JournalEntry& other) {
                return other.id == e.id || ts::Calendar::isSameDay(other.date, e.date);
            });
            if (taken || !hasFiniteSleep(e)) continue;
            m_entries.append(e);
            ++added;
        }
        if (added > 0) sortNewestFirst(m_entries);
        return added > 0;
    };
    const bool added = apply();
    if (added) Q_EMIT changed();
    // The edit is offered before looking at the result, since an entry skipped here may still find
    // its place among the entries read.
    if (!m_load.keep(apply) && added) save();
}

int DailyRitualStore::streak(const QDateTime& moment) const {
    DaySet days;
    // Cut to the start of the day, so several entries on one day count once.
    for (const JournalEntry& e : m_entries) days.insert(ts::Calendar::startOfDay(e.date));
    return dayStreak(days, moment);
}

void DailyRitualStore::save() {
    if (m_load.isLoading()) return;  // nothing replaces the file before it is read
    QString error;
    // When encoding fails, the empty result and its reason both go on to the file's write.
    const std::optional<QByteArray> bytes = ts::json::encode(m_entries, &error);
    m_file.write(bytes, error);
}

#include "moc_DailyRitualStore.cpp"
