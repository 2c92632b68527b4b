#pragma once
// The system search index as a private local index: searchable items (identifier,
// domain, title, description, keywords, expiration) kept in one file of the cache
// folder, sealed like every protected file (an older plain index is still read), mode
// 0600 in a 0700 folder, written atomically. Items past their expiration
// are neither found nor kept. Queries match every word of the query at the start of a
// word of the title, description or keywords, ignoring case.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ts {
class FileProtection;
}

namespace ts::search {

struct SearchableItem {
    QString uniqueIdentifier;
    QString domainIdentifier;
    QString title;
    QString contentDescription;
    QStringList keywords;
    std::optional<QDateTime> expirationDate;  // none: never expires
    bool operator==(const SearchableItem&) const = default;
};

class SearchIndex {
public:
    // <cache folder>/SearchIndex/items.json
    static SearchIndex& defaultIndex();
    // Sealed with `protection`, the application's standard one unless given.
    explicit SearchIndex(QString path, FileProtection* protection = nullptr);

    QString path() const { return m_path; }
    // Adds the items, replacing those with the same identifier. False when the file
    // cannot be written (the index then stays as it was).
    bool indexItems(const QList<SearchableItem>& items);
    // Removes every item of these domains.
    bool deleteItems(const QStringList& domainIdentifiers);
    // Replaces every item of the domain with `items` (of that domain), in one write.
    bool replaceDomain(const QString& domainIdentifier, const QList<SearchableItem>& items);

    QList<SearchableItem> items(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    QList<SearchableItem> search(const QString& query, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

private:
    QList<SearchableItem> load() const;
    bool store(const QList<SearchableItem>& items);
    // Keeps the unexpired items that `drop` leaves and whose identifiers are not added, then the added ones.
    bool replace(const std::function<bool(const SearchableItem&)>& drop, const QList<SearchableItem>& added);

    QString m_path;
    FileProtection* m_protection;
    // The writes come one at a time (the caller's single writer).
    bool m_temporariesCleared = false;
};

}  // namespace ts::search
