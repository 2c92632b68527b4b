#pragma once
// The one store of the information sources: the user's sources, the items fetched from
// them, the sources being refreshed right now and the last text of every watched page,
// kept as one record in the protected store under "corvane_sources_v1". It answers the
// other areas' queries (sources of a kind, newest items, upcoming events, unread counts)
// and the small changes of the screens (remove, pause, rename, mark read); each change
// saves.
//
// The application's instance (shared()) reads its record on a worker and publishes it on
// the main thread, so the window never waits for the disk; a change made before it
// arrives first waits for it, so it never replaces a record not yet read.
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Sources/SourceFetch.h"
#include "Tessaly/Sources/SourceRecords.h"
#include "Tessaly/Sources/SourceResolver.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <functional>
#include <memory>

class SecureStore;

class SourceHub : public QObject {
    Q_OBJECT
public:
    // Downloads an address; fails when the body is larger than the limit. Unset: sourceFetch().
    using Fetcher = std::function<QCoro::Task<QByteArray>(QUrl address, qint64 maxBytes)>;

    inline static const QString key = QStringLiteral("corvane_sources_v1");

    static SourceHub& shared();
    // A store that loads, reloads and saves through `store` when `persists` is true, and
    // stays in memory only otherwise.
    explicit SourceHub(bool persists, SecureStore* store = nullptr, QObject* parent = nullptr);
    ~SourceHub() override;

    const QList<DataSource>& sources() const { return m_sources; }
    const QList<SourceItem>& items() const { return m_items; }
    const QSet<QUuid>& syncing() const { return m_syncing; }
    const QMap<QUuid, QString>& pageTexts() const { return m_pageTexts; }
    bool persists() const { return m_store != nullptr; }
    bool isLoading() const { return m_load.isLoading(); }

    const Fetcher& fetcher() const { return m_fetcher; }
    void setFetcher(Fetcher fetcher) { m_fetcher = std::move(fetcher); }

    // Bare setters: they neither save nor check anything (tests).
    void setSources(QList<DataSource> sources);
    void setItems(QList<SourceItem> items);
    void setPageTexts(QMap<QUuid, QString> texts);
    void setSyncing(QSet<QUuid> syncing);

    // ---- reading ------------------------------------------------------------------------
    // Sources of the kinds in stored order, paused ones included.
    QList<DataSource> sources(const QSet<SourceKind>& kinds) const;
    std::optional<DataSource> source(const QUuid& id) const;
    QList<SourceItem> items(const QUuid& sourceID) const;
    int unreadCount(const QUuid& sourceID) const;
    // Items of the enabled sources of the kinds, newest first, at most `limit`.
    QList<SourceItem> latestItems(const QSet<SourceKind>& kinds, int limit) const;
    // Items of enabled calendars that overlap [from, from + days], soonest first.
    QList<SourceItem> upcomingEvents(int days, const QDateTime& from) const;

    // Newest first by date, else first-seen time; equal dates keep their order.
    static void sortNewestFirst(QList<SourceItem>& items);
    // Soonest first by date; items without one last; equal dates keep their order.
    static void sortSoonestFirst(QList<SourceItem>& items);

    // ---- changes -----------------------------------------------------------------------
    // Removes the source, its items and its page text; saves in any case.
    void remove(const QUuid& id);
    // Pauses or resumes the first source with the id and saves; no such source: nothing.
    void setEnabled(const QUuid& id, bool enabled);
    // A name blank after trimming spaces and tabs changes nothing; otherwise the name is
    // stored exactly as passed.
    void rename(const QUuid& id, const QString& name);
    // Saves only when the item was unread.
    void markRead(const QString& itemID);
    // Saves once when at least one item changed.
    void markAllRead(const QUuid& sourceID);
    // Merges freshly parsed items of one source: earlier read marks and first-seen times
    // are kept; without `replacing` the earlier items stay too; first occurrence of an id
    // wins; newest first, at most `limit`; the source's items move to the end. Does not save.
    void merge(const QList<SourceItem>& fresh, const QUuid& sourceID, bool replacing, int limit);

    // ---- refresh -------------------------------------------------------------------------
    // Adds a source (refused with the resolver's error, or when a source of the kind has
    // the same input ignoring case) and, unless it is a quick link, refreshes it once.
    // Returns the source as stored afterwards.
    QCoro::Task<DataSource> add(SourceKind kind, QString name, QString input);
    // Refreshes every enabled source but quick links, up to `syncLanes` side by side, so a
    // slow source never holds up the others.
    QCoro::Task<> sync(bool force);
    // Fetches, parses off the main thread and merges one source; failures land on the
    // source as its error line. A refresh under way, or one less than 30 minutes old
    // (unless forced), is not repeated.
    QCoro::Task<> refresh(QUuid id, bool force);

    static constexpr qint64 refreshInterval = 1800;  // seconds
    static constexpr int syncLanes = 4;
    static qint64 byteLimit(SourceKind kind);
    static int itemLimit(SourceKind kind);

    // The hosts the resolver builds addresses with (the settings unless set; tests).
    void setHosts(std::optional<SourceHosts> hosts) { m_hosts = std::move(hosts); }
    SourceHosts hosts() const { return m_hosts ? *m_hosts : SourceHosts::standard(); }
    // Certificates the default fetcher trusts besides the system's (tests).
    void setExtraTrustedCertificates(QList<QSslCertificate> certificates) { m_trusted = std::move(certificates); }
    // The default fetcher's time-out for silence and deadline for a whole transfer (tests).
    void setFetchDeadlines(SourceFetchDeadlines deadlines) { m_deadlines = deadlines; }

    // ---- parsing of fetched data (any thread) ------------------------------------------------
    // Turns the bytes fetched for a source into items by kind; throws
    // SourceResolver::ResolveError. `previousPageText` is a watched page's last text.
    static SourceParseResult parse(const QByteArray& bytes, const DataSource& source,
                                   const std::optional<QString>& previousPageText, const QDateTime& now,
                                   const SourceHosts& hosts = SourceHosts::standard());
    // The lines of more than 11 characters, trimmed of spaces and tabs.
    static QStringList meaningfulLines(const QString& text);
    // SHA-256 of the meaningful lines joined by line feeds, lower-case hexadecimal.
    static QString pageDigest(const QString& text);
    // Meaningful lines of the new text not among those of the old, at most `limit`.
    static QStringList newLines(const QString& oldText, const QString& newText, int limit);

    // ---- persistence ------------------------------------------------------------------------
    // Replaces sources, items and page texts by the stored record when one can be read.
    void load();
    // Nothing is written while a read is out: what changed meanwhile is written after it.
    void save();
    // Reads the record on a worker; it is published on the main thread, with the changes
    // made meanwhile on it.
    void loadInBackground() { read(true); }

Q_SIGNALS:
    void sourcesChanged();
    void itemsChanged();
    void syncingChanged();
    // After every change of any published value.
    void changed();
    void loadingChanged();

private:
    // Reads the record at once or on a worker (published on the main thread).
    void read(bool inBackground);
    // Until no read is out; at once when none is.
    QCoro::Task<> untilRead();
    void publish(SourceStorage storage);
    DataSource* findSource(const QUuid& id);
    void announceSources();
    void announceItems();
    void setSyncingOf(const QUuid& id, bool syncing);
    // Refreshes the pending sources one by one until none is left (one lane of a sync).
    QCoro::Task<> syncLane(std::shared_ptr<QList<QUuid>> pending, bool force);
    // Ends a refresh: error line or success, one save, out of syncing.
    void finishRefresh(const QUuid& id, std::optional<QString> error);

    SecureStore* m_store = nullptr;
    QList<DataSource> m_sources;
    QList<SourceItem> m_items;
    QSet<QUuid> m_syncing;
    QMap<QUuid, QString> m_pageTexts;
    Fetcher m_fetcher;
    std::optional<SourceHosts> m_hosts;
    QList<QSslCertificate> m_trusted;
    SourceFetchDeadlines m_deadlines;
    BackgroundLoad m_load;
};
