/*
 * Copies tasks, people and meetings into one domain of the search index. A refresh passes three
 * gates in turn, permission, loading and throttle, then takes the lists on the calling thread and
 * hands over a closure that formats the items and replaces the domain. Removal goes through the
 * same runner, so it keeps its place among earlier writes as long as that runner keeps order. The
 * only state kept between calls is the time of the last refresh, which the calling thread alone
 * reads and sets.
 */
#include "Tessaly/ChiefOfStaff/SpotlightIndexer.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Json.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Secretary/SecretaryManager.h"

// The instance is built on the first call and never deleted, so it stays valid until the process
// ends. The sources are assembled on each call but used only on the first. No clock is given, so
// now() reads the current UTC time.
SpotlightIndexer& SpotlightIndexer::shared() {
    Sources sources;
    sources.tasks = [] { return SecretaryManager::shared().tasks(); };
    sources.meetings = [] { return SecretaryManager::shared().meetings(); };
    sources.appLockEnabled = [] { return TSAppLockService::shared().appLockEnabled(); };
    sources.people = [] {
        QList<Person> people;
        for (const CRMContact& c : PersonalCRM::shared().contacts()) people.append({c.id, c.name, c.title, c.company});
        return people;
    };
    sources.loading = [] { return SecretaryManager::shared().isLoading() || PersonalCRM::shared().isLoading(); };
    // One worker keeps the writes in order; a quit waits for the last one.
    sources.run = [](std::function<void()> work) { ts::orderedWriter().start(std::move(work)); };
    static SpotlightIndexer* instance =
        new SpotlightIndexer(ts::search::SearchIndex::defaultIndex(), ts::Preferences::standard(), sources);
    return *instance;
}

// Both references must outlive this object, and the index must also outlive any work still queued,
// because the closures hold a plain pointer to it.
SpotlightIndexer::SpotlightIndexer(ts::search::SearchIndex& index, ts::Preferences& preferences, Sources sources)
    : m_index(index), m_preferences(preferences), m_sources(std::move(sources)) {}

QString SpotlightIndexer::spotlightDomainIdentifier() {
    const QString bundle = ts::bundleIdentifier();
    return (bundle.isEmpty() ? QString::fromLatin1(ts::kDefaultBundleIdentifier) : bundle) + QStringLiteral(".items");
}

bool SpotlightIndexer::isSpotlightIndexingAllowed() const {
    if (m_preferences.boolValue(privacyKey) == false) return false;
    // An empty appLockEnabled source counts as no lock.
    return !(m_sources.appLockEnabled && m_sources.appLockEnabled());
}

// Permission is tested before the throttle, so a lock or a switched-off preference empties the
// domain at the next call however recent the last build was. FORCE skips only the throttle, not
// the permission or loading checks.
void SpotlightIndexer::refreshSpotlightIndex(bool force) {
    if (!isSpotlightIndexingAllowed()) {
        removeSpotlightIndex();
        return;
    }
    // An index of lists not read yet would stand empty for the whole throttle period.
    if (m_sources.loading && m_sources.loading()) return;
    const QDateTime at = now();
    // Built at 10:00:00, the index is left alone at 10:09:59 (599 seconds) and rebuilt at 10:10:00
    // (600 seconds).
    if (!force && m_lastIndexDate && m_lastIndexDate->secsTo(at) < throttleSeconds) return;
    m_lastIndexDate = at;
    // The lists are taken here (shared copies); their items are formatted with the write.
    run([index = &m_index, domain = spotlightDomainIdentifier(), lists = readLists(), at] {
        index->replaceDomain(domain, itemsOf(lists, domain, at));
    });
}

void SpotlightIndexer::removeSpotlightIndex() {
    // Forgetting the date lets the next permitted refresh build at once instead of leaving the
    // domain empty for the rest of the throttle period.
    m_lastIndexDate.reset();
    run([index = &m_index, domain = spotlightDomainIdentifier()] { index->deleteItems({domain}); });
}

void SpotlightIndexer::run(std::function<void()> work) {
    if (m_sources.run)
        m_sources.run(std::move(work));
    else
        work();
}

// A source that isn't set gives an empty list, not an error.
SpotlightIndexer::Lists SpotlightIndexer::readLists() const {
    Lists lists;
    if (m_sources.tasks) lists.tasks = m_sources.tasks();
    if (m_sources.people) lists.people = m_sources.people();
    if (m_sources.meetings) lists.meetings = m_sources.meetings();
    return lists;
}

QList<ts::search::SearchableItem> SpotlightIndexer::buildSpotlightItems() const {
    return itemsOf(readLists(), spotlightDomainIdentifier(), now());
}

// Works from its arguments alone, which is what lets it run off the calling thread. The limit of
// 500 is shared and filled in order: 480 open tasks and 30 people give 480 tasks, 20 people and no
// meetings.
QList<ts::search::SearchableItem> SpotlightIndexer::itemsOf(const Lists& lists, const QString& domain,
                                                            const QDateTime& at) {
    const QDateTime expires = at.addSecs(expirationSeconds);
    QList<ts::search::SearchableItem> items;
    auto add = [&](const QString& id, const QString& title, const QString& description, const QStringList& keywords) {
        items.append({id, domain, title, description, keywords, expires});
    };
    // Only the items kept are formatted.
    const auto full = [&] { return items.size() >= maximumItems; };
    // Walked as const: a shared list is not copied.
    for (const SecretaryTask& t : lists.tasks) {
        if (full()) break;
        if (t.isCompleted) continue;
        // The prefix tells the kinds apart within the one domain, so a task and a meeting can't
        // collide on an id.
        add(QStringLiteral("task:") + ts::json::uuidText(t.id), t.title,
            t.dueDate ? QStringLiteral("Task · due ") + ts::Formatters::date(*t.dueDate, ts::DateStyle::Abbreviated)
                      : QStringLiteral("Task"),
            {QStringLiteral("task"), QStringLiteral("tessaly")});
    }
    for (const Person& p : lists.people) {
        if (full()) break;
        QStringList parts;
        if (!p.title.isEmpty()) parts << p.title;
        if (!p.company.isEmpty()) parts << p.company;
        // The description joins title and company, shows whichever one is set, or falls back to
        // "Contact" when both are empty.
        add(QStringLiteral("person:") + ts::json::uuidText(p.id), p.name,
            parts.isEmpty() ? QStringLiteral("Contact") : parts.join(QStringLiteral(" · ")),
            {QStringLiteral("contact"), p.company});
    }
    for (const Meeting& m : lists.meetings) {
        if (full()) break;
        // 604,800 seconds are 7 days. A meeting that began exactly 7 days ago is left out; coming
        // meetings have no upper limit.
        if (m.startTime <= at.addSecs(-604'800)) continue;
        add(QStringLiteral("meeting:") + ts::json::uuidText(m.id), m.title,
            QStringLiteral("Meeting · ") +
                ts::Formatters::dateTime(m.startTime, ts::DateStyle::Abbreviated, ts::TimeStyle::Short),
            {QStringLiteral("meeting")});
    }
    return items;
}
