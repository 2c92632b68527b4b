#pragma once
// Puts the open tasks, the people of the personal CRM and the recent and coming meetings
// into the system search index of the application's domain, rebuilding the whole domain
// at most once per 600 seconds unless forced. Indexing is off, and the domain emptied,
// while the privacy switch "privacy.spotlight" holds false or the app lock is on. While
// the lists are still being read nothing is built (and no throttle starts), so the
// first refresh after they arrive builds the index. The lists are taken on the calling
// thread; their items are formatted, and the index file written, where Sources::run puts
// the work.
#include "System/Search/SearchIndex.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QObject>
#include <functional>
#include <optional>

namespace ts {
class Preferences;
}

class SpotlightIndexer {
public:
    // A person of the personal CRM as the index shows it.
    struct Person {
        QUuid id;
        QString name;
        QString title;
        QString company;
    };
    // What the index is built from and who may stop it.
    struct Sources {
        std::function<QList<SecretaryTask>()> tasks;
        std::function<QList<Meeting>()> meetings;
        std::function<QList<Person>()> people;
        std::function<bool()> appLockEnabled;
        std::function<QDateTime()> clock;
        std::function<bool()> loading;  // the lists have not arrived yet
        // Runs the index's file work (read, seal, write) in the order given; at once on
        // the calling thread when empty. The application's indexer runs it on a worker.
        std::function<void(std::function<void()>)> run;
    };
    inline static const QString privacyKey = QStringLiteral("privacy.spotlight");
    static constexpr qint64 throttleSeconds = 600;
    static constexpr qint64 expirationSeconds = 2'592'000;
    static constexpr int maximumItems = 500;

    static SpotlightIndexer& shared();
    SpotlightIndexer(ts::search::SearchIndex& index, ts::Preferences& preferences, Sources sources);

    // The application's bundle identifier followed by ".items".
    static QString spotlightDomainIdentifier();

    void refreshSpotlightIndex(bool force);
    void removeSpotlightIndex();
    bool isSpotlightIndexingAllowed() const;
    QList<ts::search::SearchableItem> buildSpotlightItems() const;
    std::optional<QDateTime> lastSpotlightIndexDate() const { return m_lastIndexDate; }

private:
    struct Lists {
        QList<SecretaryTask> tasks;
        QList<Person> people;
        QList<Meeting> meetings;
    };
    Lists readLists() const;
    // From any thread.
    static QList<ts::search::SearchableItem> itemsOf(const Lists& lists, const QString& domain, const QDateTime& at);
    void run(std::function<void()> work);
    QDateTime now() const { return m_sources.clock ? m_sources.clock() : QDateTime::currentDateTimeUtc(); }

    ts::search::SearchIndex& m_index;
    ts::Preferences& m_preferences;
    Sources m_sources;
    std::optional<QDateTime> m_lastIndexDate;
};
