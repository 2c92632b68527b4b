/*
 * Stores searchable items as one JSON list in a protected file and answers prefix queries over it.
 * No items are held in memory: a query loads and decodes the whole file, and a change loads the
 * list, filters it and writes it all back through store(). Changes must therefore not overlap, or
 * the later write would undo the earlier one.
 */
#include "System/Search/SearchIndex.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Json.h"
#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <utility>

namespace ts::search {

TS_JSON_FIELDS(SearchableItem, uniqueIdentifier, domainIdentifier, title, contentDescription, keywords, expirationDate)

namespace {

// Case-folded runs of letters and digits: "C++ Guide-2" gives "c", "guide" and "2".
QStringList words(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return text.toCaseFolded().split(separators, Qt::SkipEmptyParts);
}

// The query words may hit different fields in any order: "yo new" finds an item titled "News from
// York". An empty query list would match everything, so search() returns before that.
bool matches(const SearchableItem& item, const QStringList& queryWords) {
    QStringList itemWords = words(item.title) + words(item.contentDescription);
    for (const QString& k : item.keywords) itemWords += words(k);
    return std::all_of(queryWords.begin(), queryWords.end(), [&](const QString& q) {
        return std::any_of(itemWords.begin(), itemWords.end(), [&](const QString& w) { return w.startsWith(q); });
    });
}

}  // namespace

SearchIndex& SearchIndex::defaultIndex() {
    static SearchIndex* index =
        new SearchIndex(QDir(ts::paths::cacheFolder()).filePath(QStringLiteral("SearchIndex/items.json")));
    return *index;
}

// The protection object is not owned and must outlive the index.
SearchIndex::SearchIndex(QString path, FileProtection* protection)
    : m_path(std::move(path)), m_protection(protection ? protection : &FileProtection::standard()) {}

QList<SearchableItem> SearchIndex::load() const {
    const ProtectedRead file = m_protection->readFile(m_path);
    if (!file.ok()) return {};
    // An index that cannot be read is rebuilt by the next indexing; nothing in it is lost.
    return ts::json::decode<QList<SearchableItem>>(file.data).value_or(QList<SearchableItem>());
}

bool SearchIndex::store(const QList<SearchableItem>& items) {
    const std::optional<QByteArray> bytes = ts::json::encode(items);
    // Encoding and the folder come first, so a failure in either leaves the existing file
    // untouched.
    if (!bytes || !ts::paths::ensurePrivateFolder(QFileInfo(m_path).absolutePath())) return false;
    // What writes that a kill cut short left beside the file goes with the first write.
    if (!std::exchange(m_temporariesCleared, true)) ts::paths::removeAtomicWriteTemporariesOf(m_path);
    return m_protection->writeFile(m_path, *bytes);
}

bool SearchIndex::indexItems(const QList<SearchableItem>& added) {
    return replace([](const SearchableItem&) { return false; }, added);
}

bool SearchIndex::deleteItems(const QStringList& domains) {
    QList<SearchableItem> kept = load();
    kept.removeIf([&](const SearchableItem& i) { return domains.contains(i.domainIdentifier); });
    return store(kept);
}

bool SearchIndex::replaceDomain(const QString& domain, const QList<SearchableItem>& added) {
    return replace([&](const SearchableItem& i) { return i.domainIdentifier == domain; }, added);
}

bool SearchIndex::replace(const std::function<bool(const SearchableItem&)>& drop, const QList<SearchableItem>& added) {
    QList<SearchableItem> kept = items();
    QSet<QString> ids;
    for (const SearchableItem& i : added) ids.insert(i.uniqueIdentifier);
    // Old entries give way to added ones by identifier, whatever their domain, so an item can move
    // to another domain without leaving a copy behind.
    kept.removeIf([&](const SearchableItem& i) { return drop(i) || ids.contains(i.uniqueIdentifier); });
    return store(kept + added);
}

QList<SearchableItem> SearchIndex::items(const QDateTime& now) const {
    QList<SearchableItem> all = load();
    // The limit is inclusive: an item expiring exactly at `now` is already gone.
    all.removeIf([&](const SearchableItem& i) { return i.expirationDate && *i.expirationDate <= now; });
    return all;
}

QList<SearchableItem> SearchIndex::search(const QString& query, const QDateTime& now) const {
    const QStringList queryWords = words(query);
    // A query of punctuation alone, such as "--", has no words and finds nothing.
    if (queryWords.isEmpty()) return {};
    QList<SearchableItem> found = items(now);
    found.removeIf([&](const SearchableItem& i) { return !matches(i, queryWords); });
    return found;
}

}  // namespace ts::search
