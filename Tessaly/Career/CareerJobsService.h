#pragma once
// The job search: the saved searches in "Career/job-searches.json" (sealed), refreshed
// against three public job feeds through a six-hour feed cache, scored against the
// search keywords and the user's skills, and announced in one notification per search.
// The background job-alert task is the only thing that refreshes them.
#include "System/Foundation/Cancellation.h"
#include "System/Network/HttpFetch.h"
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Career/JobListing.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;
class SecureStore;
namespace ts {
class BackgroundTask;
class BackgroundTaskScheduler;
class FileProtection;
class Preferences;
}  // namespace ts

struct JobMatch {
    int score = 0;              // 0 to 100
    QStringList matchedSkills;  // as listed in the skills, in their order
    bool operator==(const JobMatch&) const = default;
};

class JobAlertService : public QObject {
    Q_OBJECT
public:
    enum class Feed { remotive, arbeitnow, muse };
    // One feed request of a search: the feed cache's key, the address and its reader.
    struct Source {
        QString cacheKey;
        QString address;
        Feed feed = Feed::remotive;
        bool operator==(const Source&) const = default;
    };
    struct CacheEntry {
        QDateTime fetched;
        QList<JobListing> listings;
    };
    // Downloads one address; throws on a transport error or a status outside 200 to 299.
    using Fetcher = std::function<QCoro::Task<QByteArray>(QUrl, ts::CancellationToken)>;

    inline static const QString unreachableMessage =
        QStringLiteral("Couldn't reach job sources. Check your connection and try again.");
    inline static const QString deepLink = QStringLiteral("tessaly://career");

    static JobAlertService& shared();
    // <data folder>/Career/job-searches.json
    static QString defaultPath();
    // Reads the file; an undecodable one is kept aside and the list starts empty. Read
    // again when a locked file opens and after a restore (through `reloads`).
    // `inBackground` reads it on the worker pool: the searches are empty until `changed`
    // says they are in, the refreshes wait for them, and nothing is written before.
    JobAlertService(QString path, ts::FileProtection& protection, ts::Preferences& preferences,
                    SecureStore* reloads = nullptr, QObject* parent = nullptr, bool inBackground = false);
    ~JobAlertService() override;

    const QList<SavedJobSearch>& searches() const { return m_searches; }
    // A read of the file is out.
    bool isLoading() const { return m_load.isLoading(); }
    bool isRefreshing() const { return m_isRefreshing; }
    // The unreachable message after a fetch in which every source failed.
    const std::optional<QString>& error() const { return m_error; }
    // New matches of the searches whose alerts are on.
    int totalNewCount() const;
    const QString& path() const { return m_file.path(); }

    // Writes every search; a failure is logged and memory keeps its state. Nothing while a
    // read is out: the file would lose what was not read yet.
    void save();
    void reload();

    // Feed hosts are settings ("job_feed_host_<feed>": host, or host:port); HTTPS always.
    static QString hostKey(Feed feed);
    static QString defaultHost(Feed feed);
    QString host(Feed feed) const;
    // Remotive and Arbeitnow, then unless remote-only The Muse pages 1 and 2.
    QList<Source> sources(const SavedJobSearch& search) const;

    // The default fetcher: a GET with the job alerts' User-Agent, bounded by the feed limits.
    // A failed, cut, late or too large answer throws.
    QCoro::Task<QByteArray> fetchFeedData(QUrl url, ts::CancellationToken cancel = {});
    // At most 16 MB, a minute for the whole answer and 25 seconds of silence.
    static constexpr ts::network::FetchLimits feedLimits{16 << 20, 60000, 25000};
    // The listings of every source (fresh cache entries first, else a download), repeats
    // dropped; sets error() when every source failed. Never throws.
    QCoro::Task<QList<JobListing>> fetchListings(SavedJobSearch search, ts::CancellationToken cancel = {});
    // Refreshes the stored search with the given id: location filter, scores, minimum score,
    // sort, at most 60 results with the count of unseen ones, save, then the notification.
    // Held back within 30 minutes of a refresh that kept results, unless forced. When
    // every source fails the search keeps its previous results. Never throws.
    QCoro::Task<void> refreshSearch(SavedJobSearch search, bool notify, bool force, ts::CancellationToken cancel = {});
    // Posts one notification for the search's new matches when notifications are allowed
    // (never asks).
    QCoro::Task<void> notifyNewMatches(SavedJobSearch search, QList<JobListing> newMatches);
    static ts::notifications::NotificationRequest newMatchRequest(const SavedJobSearch& search,
                                                                  const QList<JobListing>& newMatches);
    // The search's location rule.
    static bool keepsLocation(const SavedJobSearch& search, const JobListing& listing);

    // The user's skills (at most 25, repeats dropped without regard to case): those of
    // the resumes and the profile, else those after "skills" in the first career document.
    static QStringList profileSkills();
    static QStringList skillsFrom(const QList<QStringList>& resumeSkills, const QStringList& profileSkills,
                                  const QString& firstDocumentBody);
    // Half from the keyword words found in the title, half from the skills found in the
    // title, tags and snippet. Pure.
    static JobMatch scoreListing(const JobListing& listing, const QString& keywords, const QStringList& skills);

    // The background task: "<bundle identifier>.jobalerts", six hours apart.
    static QString taskIdentifier();
    static void scheduleJobAlerts(ts::BackgroundTaskScheduler& scheduler);
    static void scheduleJobAlerts();
    // Submits the next request, then refreshes every alert search one after another; the
    // task completes with failure when it expired. A task of another kind fails at once.
    void handleJobAlertTask(ts::BackgroundTask* task, ts::BackgroundTaskScheduler& scheduler);
    static void handleJobAlertTaskShared(ts::BackgroundTask* task);

    // Tests: the downloader, the clock, the skills, the certificates trusted for the feeds.
    Fetcher fetcher;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setSkillsSource(std::function<QStringList()> skills) { m_skills = std::move(skills); }
    void setTrustedCertificates(QList<QSslCertificate> certificates) { m_trusted = std::move(certificates); }
    void setFeedLimitsForTesting(ts::network::FetchLimits limits) { m_feedLimits = limits; }
    const QHash<QString, CacheEntry>& feedCache() const { return m_feedCache; }

Q_SIGNALS:
    void changed();
    // The newest read of the file is in.
    void readEnded();

private:
    void load();
    QCoro::Task<void> untilRead();
    QDateTime now() const;
    QList<SavedJobSearch>::iterator findSearch(const QUuid& id);
    QCoro::Task<void> refreshAlertSearches(ts::CancellationToken cancel);

    SealedRecordFile m_file;
    ts::Preferences& m_preferences;
    const bool m_inBackground = false;
    BackgroundLoad m_load;
    QList<SavedJobSearch> m_searches;
    bool m_isRefreshing = false;
    std::optional<QString> m_error;
    QHash<QString, CacheEntry> m_feedCache;
    QNetworkAccessManager* m_network = nullptr;
    std::function<QDateTime()> m_clock;
    std::function<QStringList()> m_skills;
    QList<QSslCertificate> m_trusted;
    ts::network::FetchLimits m_feedLimits = feedLimits;
};
