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

namespace {

bool hasFiniteSleep(const JournalEntry& e) { return !e.sleepHours || std::isfinite(*e.sleepHours); }

}  // namespace

DailyRitualStore& DailyRitualStore::shared() {
    static DailyRitualStore* instance =
        new DailyRitualStore(defaultPath(), ts::FileProtection::standard(), &SecureStore::shared());
    return *instance;
}

QString DailyRitualStore::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Life/journal.json"));
}

DailyRitualStore::DailyRitualStore(QString path, ts::FileProtection& protection, SecureStore* reloads, QObject* parent)
    : QObject(parent), m_file(std::move(path), protection, QStringLiteral("DailyRitualStore")) {
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

void DailyRitualStore::sortNewestFirst(QList<JournalEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; });
}

void DailyRitualStore::load() {
    std::optional<QList<JournalEntry>> loaded;
    m_file.read([&](const QByteArray& bytes) {
        loaded = ts::json::decode<QList<JournalEntry>>(bytes);
        return loaded && std::all_of(loaded->begin(), loaded->end(), hasFiniteSleep);
    });
    m_entries = loaded.value_or(QList<JournalEntry>());
    sortNewestFirst(m_entries);
}

void DailyRitualStore::reload() {
    load();
    Q_EMIT changed();
}

std::optional<JournalEntry> DailyRitualStore::entry(const QDateTime& moment) const {
    for (const JournalEntry& e : m_entries)
        if (ts::Calendar::isSameDay(e.date, moment)) return e;
    return std::nullopt;
}

void DailyRitualStore::update(const QDateTime& moment, const std::function<void(JournalEntry&)>& change) {
    const QDateTime day = ts::Calendar::startOfDay(moment);
    JournalEntry e = entry(day).value_or(JournalEntry{});
    if (!e.date.isValid()) e.date = day;
    change(e);
    if (!hasFiniteSleep(e)) return;  // could never be saved again
    m_entries.removeIf([&](const JournalEntry& other) { return ts::Calendar::isSameDay(other.date, day); });
    if (!e.isEmpty()) m_entries.append(e);
    sortNewestFirst(m_entries);
    Q_EMIT changed();
    save();
}

void DailyRitualStore::remove(const QSet<QUuid>& ids) {
    if (m_entries.removeIf([&](const JournalEntry& e) { return ids.contains(e.id); }) == 0) return;
    Q_EMIT changed();
    save();
}

void DailyRitualStore::restore(const QList<JournalEntry>& entries) {
    qsizetype added = 0;
    for (const JournalEntry& e : entries) {
        const bool taken = std::any_of(m_entries.begin(), m_entries.end(), [&](const JournalEntry& other) {
            return other.id == e.id || ts::Calendar::isSameDay(other.date, e.date);
        });
        if (taken || !hasFiniteSleep(e)) continue;
        m_entries.append(e);
        ++added;
    }
    if (added == 0) return;
    sortNewestFirst(m_entries);
    Q_EMIT changed();
    save();
}

int DailyRitualStore::streak(const QDateTime& moment) const {
    DaySet days;
    for (const JournalEntry& e : m_entries) days.insert(ts::Calendar::startOfDay(e.date));
    return dayStreak(days, moment);
}

void DailyRitualStore::save() {
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(m_entries, &error);
    m_file.write(bytes, error);
}

#include "moc_DailyRitualStore.cpp"
