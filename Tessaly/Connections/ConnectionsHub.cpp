/*
 * Keeps the connected mail accounts, the social data and the calendar digest in memory, stores the
 * first two in protected files, and derives digests and work signals from them. State is changed
 * on the hub's thread; slow work runs on workers, and long coroutines hold a QPointer to notice a
 * hub destroyed meanwhile. Reading the files starts in the constructor: until it ends, saveMail()
 * and saveSocial() do nothing, and changes wait in untilRead() or are queued through m_load.
 * Generation counters drop calendar and insight results that a later run has overtaken.
 */
#include "Tessaly/Connections/ConnectionsHub.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Connections/ConnectionsSummary.h"
#include "Tessaly/Connections/HolisticPillars.h"
#include "Tessaly/Connections/IMAPInbox.h"
#include "Tessaly/Connections/SocialImport.h"
#include "Tessaly/Connections/SocialPublicFetch.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Secretary/CalendarManager.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

// What the import's worker hands back: the activities, or the failure's text.
struct SocialImportOutcome {
    QList<SocialActivity> activities;
    // Set when the import threw; activities is then empty, and importSocial leaves the platform's
    // stored data as it was.
    std::optional<QString> error;
};

// One account's part of a mail synchronisation: what its fetch returned, or the text of
// its failure.
template <typename T>
struct AccountSync {
    // Empty when the credential or the fetch failed. An inbox without messages still counts as
    // fetched, so syncMail can tell "nothing there" from "not reached".
    std::optional<T> fetched;
    QString failure;
};

// Reads the account's credential, then fetches with it; any failure is kept as its text.
template <typename Credential, typename T>
QCoro::Task<AccountSync<T>> syncMailAccount(QCoro::Task<Credential> credential,
                                            std::function<QCoro::Task<T>(Credential)> fetch) {
    // The credential is awaited inside the try as well, so a missing token or a failed refresh
    // ends as failure text like a network error. That lets syncMail await many of these in turn
    // without one account's exception stopping the rest. The fetch function is a by-value
    // parameter, so its captures live in this coroutine's frame for as long as the fetch runs.
    AccountSync<T> outcome;
    try {
        Credential value = co_await std::move(credential);
        QCoro::Task<T> fetching = fetch(std::move(value));
        outcome.fetched = co_await std::move(fetching);
    } catch (...) {
        outcome.failure = ts::errorDescription(std::current_exception());
    }
    co_return outcome;
}

namespace {

// The Microsoft consumer domains that refuse app passwords: a setting.
const std::array<const char*, 4> kMicrosoftConsumerDomains{"outlook.com", "hotmail.com", "live.com", "msn.com"};

// Expects a lower-case domain, since the comparison is case-sensitive; addIMAPAccount lowers the
// address first.
bool isMicrosoftConsumerDomain(const QString& domain) {
    for (const char* entry : kMicrosoftConsumerDomains) {
        // Country variants match by the part up to the first dot: "live.com" gives the prefix
        // "live.", so "live.co.uk" is found, while "alive.com" and "livemail.com" are not. The dot
        // at the end of the prefix is what keeps the last one out.
        const QString full = QString::fromLatin1(entry);
        if (domain == full || domain.startsWith(full.section(u'.', 0, 0) + u'.')) return true;
    }
    return false;
}

// One manager for the mail and social requests, created at the first call and never deleted. A
// QNetworkAccessManager belongs to the thread that creates it, so calls have to come from the
// hub's thread.
QNetworkAccessManager* hubNetwork() {
    static QNetworkAccessManager* network = new QNetworkAccessManager;
    return network;
}

// Fills in just the clients the setup left empty, so a caller can replace one of them and keep the
// standard ones for the rest. The hub calls these five without a null check and relies on this
// step. A present clientID function may still answer with no ID, which callers do have to handle.
ConnectionsHub::MailClients withStandardClients(ConnectionsHub::MailClients clients) {
    if (!clients.fetchAPIInbox)
        clients.fetchAPIInbox = [](MailProvider provider, OAuthToken token) {
            return fetchAPIInbox(provider, std::move(token), hubNetwork());
        };
    if (!clients.fetchIMAPInbox)
        clients.fetchIMAPInbox = [](IMAPAccount account, QString password, int limit, QDateTime now) {
            return fetchIMAPInbox(std::move(account), std::move(password), limit, std::move(now));
        };
    if (!clients.clientID)
        clients.clientID = [](MailProvider provider) { return OAuthConfig::buildClientID(provider); };
    if (!clients.authorize)
        clients.authorize = [](OAuthConfig config) {
            return OAuthAuthenticator::shared().authorize(std::move(config));
        };
    if (!clients.refresh)
        clients.refresh = [](OAuthToken token, OAuthConfig config) {
            return OAuthAuthenticator::shared().refresh(std::move(token), std::move(config));
        };
    return clients;
}

ConnectionsHub::SocialClients withStandardSocialClients(ConnectionsHub::SocialClients clients) {
    if (!clients.fetchPublic)
        clients.fetchPublic = [](QString handle, SocialPlatform platform) {
            return SocialPublicFetch::fetch(std::move(handle), platform, hubNetwork());
        };
    return clients;
}

// Gives only the two scores a standard reader, because holisticPillars() calls them unchecked. The
// readers appMeetings, ownNames and applicationDates may stay empty and are tested where they are
// used. The scores are asked for at each call, so they follow the intelligence hub's current
// state.
ConnectionsHub::Readers withStandardReaders(ConnectionsHub::Readers readers) {
    if (!readers.workScore)
        readers.workScore = [] { return workHealthScore(TessalyIntelligenceHub::shared().workSignals()); };
    if (!readers.lifeScore)
        readers.lifeScore = [] {
            const TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
            return LifeAnalyzer::totalScore(LifeAnalyzer::pillarScores(hub.lifeSnapshot(), hub.lifeSignals()));
        };
    return readers;
}

}  // namespace

// Holds isBusy() for its lifetime, on every path out of an operation.
class ConnectionsHub::BusyMark {
public:
    // m_busy counts overlapping operations, and only the steps from 0 to 1 and back to 0 are
    // announced. connectProvider holds a mark while syncMail takes a second one: the count goes 0,
    // 1, 2, 1, 0 and changed() is emitted twice, not four times. As a local of a coroutine the
    // mark lives in its frame, so it lasts across each co_await.
    explicit BusyMark(ConnectionsHub* hub) : m_hub(hub) {
        if (m_hub->m_busy++ == 0) Q_EMIT m_hub->changed();
    }
    // A hub gone while the work ran is left alone.
    ~BusyMark() {
        if (m_hub && --m_hub->m_busy == 0) Q_EMIT m_hub->changed();
    }
    // A copied mark would count down twice for one count up and end the busy state of another
    // operation.
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    QPointer<ConnectionsHub> m_hub;
};

// The hub for the whole app, created at the first call and kept until the process ends. The final
// true is inBackground: the stored files are read on a worker, so the first caller gets a hub that
// may still be empty.
ConnectionsHub& ConnectionsHub::shared() {
    static ConnectionsHub* hub = new ConnectionsHub(Setup{CalendarManager::shared(),
                                                          KeychainManager::shared(),
                                                          ts::FileProtection::standard(),
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          true});
    return *hub;
}

QString ConnectionsHub::defaultDirectory() { return ts::paths::dataFolder() + QStringLiteral("/Connections"); }

ConnectionsHub::ConnectionsHub(CalendarManager& calendar, Clock clock, QObject* parent)
    : ConnectionsHub(
          Setup{calendar, KeychainManager::shared(), ts::FileProtection::standard(), {}, {}, std::move(clock)},
          parent) {}

// An empty directory in the setup stands for the default folder. Both record files lie in that one
// directory, so a hub given its own directory shares no file with the standard one.
ConnectionsHub::ConnectionsHub(Setup setup, QObject* parent)
    : QObject(parent),
      m_calendar(setup.calendar),
      m_keychain(setup.keychain),
      m_clients(withStandardClients(std::move(setup.clients))),
      m_clock(std::move(setup.clock)),
      m_directory(setup.directory.isEmpty() ? defaultDirectory() : setup.directory),
      m_mailFile(m_directory + QStringLiteral("/mail.json"), setup.protection, QStringLiteral("ConnectionsHub")),
      m_socialFile(m_directory + QStringLiteral("/social.json"), setup.protection,
                   QStringLiteral("ConnectionsHub social")),
      m_socialClients(withStandardSocialClients(std::move(setup.social))),
      m_readers(withStandardReaders(std::move(setup.readers))) {
    // Asked here so that the pillars and the summary know the permission from the start; the
    // digest itself stays empty until loadCalendarDigest() has run.
    m_calendarAuthorized = m_calendar.eventStore().authorizationStatus(ts::calendar::EntityType::event) ==
                           ts::calendar::AuthorizationStatus::fullAccess;
    m_inBackground = setup.inBackground;
    createExcludedDirectory(m_directory);
    read(m_inBackground);
    // Either file becoming readable reads both again, as read() installs mail and social data
    // together. The background read emits changed() in its own last step, the direct one doesn't,
    // hence the emit here.
    const auto reload = [this] {
        read(m_inBackground);
        if (!m_inBackground) Q_EMIT changed();
    };
    m_mailFile.reloadWhenReadable(this, nullptr, reload);
    m_socialFile.reloadWhenReadable(this, nullptr, reload);
}

QString ConnectionsHub::providerLabel(MailProvider provider) {
    switch (provider) {
    case MailProvider::gmail: return QStringLiteral("Gmail");
    case MailProvider::outlook: return QStringLiteral("Outlook");
    case MailProvider::imap: break;
    }
    return QStringLiteral("Email");
}

// Names the keyring entry that validToken, connectProvider and disconnect share. Changing the
// prefix or the raw value would leave stored sign-ins out of reach.
QString ConnectionsHub::tokenAccount(MailProvider provider) {
    return QStringLiteral("oauth_token_") + ts::rawValue(provider);
}

// Built from the account's ID, not its address. addIMAPAccount reuses the ID of a known address,
// so a new password overwrites the old entry instead of leaving it behind.
QString ConnectionsHub::passwordAccount(const QString& imapAccountID) {
    return QStringLiteral("imap_password_") + imapAccountID;
}

// Readers missing from the new set fall back to the standard ones, not to those set before. The
// insights are rebuilt at once because they draw on the own names and the application dates.
void ConnectionsHub::setReaders(Readers readers) {
    m_readers = withStandardReaders(std::move(readers));
    rebuildInsights();
}

// Changes the flag alone. holisticPillars() and assistantSummary() leave the calendar out while it
// is false, whatever the digest still holds.
void ConnectionsHub::setCalendarAuthorized(bool authorized) {
    m_calendarAuthorized = authorized;
    Q_EMIT changed();
}

// ---- the mail file

std::optional<ConnectionsHub::MailCache> ConnectionsHub::decodeMailCache(const QByteArray& bytes) {
    return ts::json::decode<MailCache>(bytes);
}

// Replaces the whole mail state instead of merging, so a second read can't leave accounts of the
// first behind. Without a cache the state is simply empty.
void ConnectionsHub::applyMail(std::optional<MailCache> cache) {
    m_mailAccounts.clear();
    m_imapAccounts.clear();
    m_messages.clear();
    m_lastEmailSync.reset();
    m_signInNeeded.clear();
    if (!cache) return;
    // A raw value that names no known provider is skipped, so one unknown entry doesn't cost the
    // user the other accounts.
    for (auto it = cache->accounts.cbegin(); it != cache->accounts.cend(); ++it)
        if (const auto provider = ts::enumFromRaw<MailProvider>(it.key())) m_mailAccounts.insert(*provider, it.value());
    m_messages = cache->messages;
    m_lastEmailSync = cache->syncedAt;
    m_imapAccounts = cache->imap.value_or(QList<IMAPAccount>());
    const QMap<QString, QString> signInNeeded = cache->signInNeeded.value_or(QMap<QString, QString>());
    // A note that a sign-in is needed counts only together with its account; for a provider that
    // isn't connected it is dropped. This relies on m_mailAccounts being filled above.
    for (auto it = signInNeeded.cbegin(); it != signInNeeded.cend(); ++it)
        if (const auto provider = ts::enumFromRaw<MailProvider>(it.key());
            provider && m_mailAccounts.contains(*provider))
            m_signInNeeded.insert(*provider, it.value());
}

void ConnectionsHub::saveMail() {
    if (isReading()) return;  // nothing replaces the file before it is read
    MailCache cache;
    for (auto it = m_mailAccounts.cbegin(); it != m_mailAccounts.cend(); ++it)
        cache.accounts.insert(ts::rawValue(it.key()), it.value());
    cache.messages = m_messages;
    cache.syncedAt = m_lastEmailSync;
    cache.imap = m_imapAccounts;
    // The map is left out when no provider needs a sign-in, and applyMail reads a missing map as
    // an empty one.
    if (!m_signInNeeded.isEmpty()) {
        cache.signInNeeded.emplace();
        for (auto it = m_signInNeeded.cbegin(); it != m_signInNeeded.cend(); ++it)
            cache.signInNeeded->insert(ts::rawValue(it.key()), it.value());
    }
    QDir().mkpath(m_directory);
    QString error;
    // A failed encoding yields no bytes, and its reason travels with them into the record file's
    // write.
    const std::optional<QByteArray> bytes = ts::json::encode(cache, &error);
    m_mailFile.write(bytes, error);
}

// Treats two kinds of trouble differently: an unknown platform is passed over, but a known one
// whose data doesn't decode fails the whole file. read() then reports the contents as undecodable
// instead of taking over a part of them.
std::optional<QMap<SocialPlatform, SocialPlatformData>> ConnectionsHub::decodeSocial(const QByteArray& bytes) {
    const std::optional<QJsonValue> value = ts::json::fromBytes(bytes, nullptr);
    if (!value || !value->isObject()) return std::nullopt;
    const QJsonObject object = value->toObject();
    QMap<SocialPlatform, SocialPlatformData> social;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<SocialPlatform> platform = ts::enumFromRaw<SocialPlatform>(it.key());
        if (!platform) continue;
        std::optional<SocialPlatformData> data = ts::json::fromJsonValue<SocialPlatformData>(it.value());
        if (!data) return std::nullopt;
        social.insert(*platform, std::move(*data));
    }
    return social;
}

// Carries the result of one read from the worker to the hub's thread: the outcome for each file,
// and the decoded contents when there were any.
struct ConnectionsHub::Stored {
    SealedRecordFile::Fetched mailFile;
    SealedRecordFile::Fetched socialFile;
    std::optional<MailCache> mail;
    std::optional<QMap<SocialPlatform, SocialPlatformData>> social;
};

// Works in three steps. The first function fetches and decodes with nothing but the captured paths
// and protection, so it doesn't touch the hub's data from a worker. The second installs the result
// in the hub, and the third wakes those waiting and rebuilds the insights.
void ConnectionsHub::read(bool inBackground) {
    m_load.read(
        this, inBackground,
        [mail = m_mailFile.path(), social = m_socialFile.path(), protection = &m_mailFile.protection()] {
            Stored stored;
            // The decoder returns false for bytes it can't decode, which tells fetch that the
            // contents are unusable; the decoded value itself comes back through the captured
            // reference.
            stored.mailFile = SealedRecordFile::fetch(mail, *protection, [&](const QByteArray& bytes) {
                stored.mail = decodeMailCache(bytes);
                return stored.mail.has_value();
            });
            stored.socialFile = SealedRecordFile::fetch(social, *protection, [&](const QByteArray& bytes) {
                stored.social = decodeSocial(bytes);
                return stored.social.has_value();
            });
            // What was decoded goes back; the files' bytes are let go of here.
            stored.mailFile.file.data.clear();
            stored.socialFile.file.data.clear();
            return stored;
        },
        [](ConnectionsHub& self, Stored stored) {
            // A file that is missing or didn't decode leaves its optional empty, and the matching
            // state in memory becomes empty with it.
            self.m_mailFile.settle(stored.mailFile);
            self.m_socialFile.settle(stored.socialFile);
            self.applyMail(std::move(stored.mail));
            self.m_social = std::move(stored.social).value_or(QMap<SocialPlatform, SocialPlatformData>());
        },
        [inBackground](ConnectionsHub& self, bool) {
            // Wakes the coroutines waiting in untilRead(). A direct read then rebuilds the
            // insights before it returns; a background read announces the data first and emits
            // changed() again once a worker has built the insights.
            Q_EMIT self.readEnded();
            if (!inBackground) return self.rebuildInsights();
            Q_EMIT self.changed();
            QCoro::Task<void> rebuilding = self.rebuildInsightsOnWorker();
            QCoro::connect(std::move(rebuilding), &self, [hub = &self] { Q_EMIT hub->changed(); });
        });
}

// Returns at once when no read is out. The condition is tested again after every wake-up, because
// another read may have started before this resumes. It also ends when the hub is destroyed, so
// callers must check their own pointer before they touch a member.
QCoro::Task<void> ConnectionsHub::untilRead() {
    QPointer<ConnectionsHub> self(this);
    while (self && self->isReading()) co_await qCoro(self.data(), &ConnectionsHub::readEnded);
}

// Replaces the data in memory; the file and the insights keep their state until something saves or
// rebuilds.
void ConnectionsHub::setSocial(QMap<SocialPlatform, SocialPlatformData> social) {
    m_social = std::move(social);
    Q_EMIT changed();
}

// One platform that can't be encoded fails the whole map, so no file is written that silently
// lacks a platform. It takes the data as an argument and uses no hub state, which lets
// saveSocialOnWorker run it on a worker.
std::optional<QByteArray> ConnectionsHub::encodeSocial(const QMap<SocialPlatform, SocialPlatformData>& social,
                                                       QString* error) {
    QJsonObject object;
    for (auto it = social.cbegin(); it != social.cend(); ++it) {
        const std::optional<QJsonValue> value = ts::json::toJsonValue(it.value(), error);
        if (!value) return std::nullopt;
        object.insert(ts::rawValue(it.key()), *value);
    }
    return ts::json::toBytes(object);
}

// The direct counterpart of saveSocialOnWorker(): encoding and the rebuild of the insights happen
// on the calling thread.
void ConnectionsHub::saveSocial() {
    if (isReading()) return;  // nothing replaces the file before it is read
    QString error;
    const std::optional<QByteArray> bytes = encodeSocial(m_social, &error);
    QDir().mkpath(m_directory);
    m_socialFile.write(bytes, error);
    rebuildInsights();
    Q_EMIT changed();
}

// Replaces one platform's activities with those of a downloaded archive. The order is parse, wait
// for the stored data, swap in memory, save, and undo if the save failed; a failed parse changes
// nothing but m_lastError.
QCoro::Task<void> ConnectionsHub::importSocial(QStringList locations, SocialPlatform platform) {
    QPointer<ConnectionsHub> self(this);
    const BusyMark busy(this);
    const QDateTime moment = now();
    // The files are read on a worker; only the activities come back to this thread.
    QFuture<SocialImportOutcome> reading = QtConcurrent::run(&ts::workerPool(), [locations, platform, moment] {
        SocialImportOutcome outcome;
        try {
            outcome.activities = SocialImport::activities(locations, platform, moment);
        } catch (...) {
            outcome.error = ts::errorDescription(std::current_exception());
        }
        return outcome;
    });
    const SocialImportOutcome outcome = co_await reading;
    if (!self) co_return;
    // The stored data has to be in before the map is changed: a read that ended later would
    // overwrite the import, and a profile linked earlier couldn't be found below.
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    if (!self) co_return;
    if (outcome.error) {
        m_lastError = outcome.error;
        Q_EMIT changed();
        co_return;
    }
    SocialPlatformData data;
    data.activities = outcome.activities;
    // The import brings activities but no profile, so the one known from an earlier link is
    // carried over. With the source set to "archive", refreshLiveSocial() passes this platform
    // over from now on.
    if (const auto previous = m_social.constFind(platform); previous != m_social.constEnd())
        data.profile = previous->profile;
    data.source = QStringLiteral("archive");
    data.updatedAt = now();
    // The state before the import, copied ahead of the insert. An empty optional means the
    // platform wasn't there, and the undo has to tell the cases apart: earlier data is put back,
    // while a new platform is removed again.
    const auto previous = m_social.constFind(platform);
    const std::optional<SocialPlatformData> before =
        previous == m_social.constEnd() ? std::nullopt : std::optional<SocialPlatformData>(*previous);
    m_social.insert(platform, std::move(data));
    m_lastError.reset();
    QCoro::Task<bool> saving = saveSocialOnWorker();
    const bool saved = co_await std::move(saving);
    if (!self || saved) co_return;
    // Nothing was saved: the import is undone, and says so.
    if (before)
        m_social.insert(platform, *before);
    else
        m_social.remove(platform);
    m_lastError = socialNotSavedText();
    // saveSocialOnWorker() started a rebuild with the imported activities in it, so the insights
    // are built once more from the restored data.
    QCoro::Task<void> rebuilding = rebuildInsightsOnWorker();
    co_await std::move(rebuilding);
    if (self) Q_EMIT changed();
}

QString ConnectionsHub::socialNotSavedText() {
    return QStringLiteral("The social data could not be saved, so nothing was imported.");
}

// Writes the social data and rebuilds the insights side by side, and returns whether the write
// succeeded. A failure sets m_lastError, but a success doesn't clear it; importSocial and
// linkSocialHandle reset it before they call.
QCoro::Task<bool> ConnectionsHub::saveSocialOnWorker() {
    QPointer<ConnectionsHub> self(this);
    QDir().mkpath(m_directory);
    // The lambda holds its own copy of the map, so later changes on the hub's thread don't reach
    // the encoding. The write is started before the rebuild and awaited after it, which lets both
    // run at once.
    QFuture<bool> writing =
        m_socialFile.writeOnWorker([social = m_social](QString* error) { return encodeSocial(social, error); });
    QCoro::Task<void> rebuilding = rebuildInsightsOnWorker();
    co_await std::move(rebuilding);
    const bool saved = co_await writing;
    if (!self) co_return saved;
    if (!saved) m_lastError = socialNotSavedText();
    Q_EMIT changed();
    co_return saved;
}

// Fetches the public data first and replaces the platform's entry only when that worked, so a
// failed fetch leaves earlier data alone. The new entry takes the place of the whole old one,
// activities of an imported archive included.
QCoro::Task<void> ConnectionsHub::linkSocialHandle(QString handle, SocialPlatform platform) {
    QPointer<ConnectionsHub> self(this);
    const BusyMark busy(this);
    std::optional<SocialPlatformData> data;
    try {
        QCoro::Task<SocialPlatformData> fetching = m_socialClients.fetchPublic(handle, platform);
        data = co_await std::move(fetching);
    } catch (...) {
        if (!self) co_return;
        m_lastError = ts::errorDescription(std::current_exception());
        Q_EMIT changed();
        co_return;
    }
    if (!self) co_return;
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    if (!self) co_return;
    m_social.insert(platform, std::move(*data));
    m_lastError.reset();
    QCoro::Task<bool> saving = saveSocialOnWorker();
    co_await std::move(saving);
}

QCoro::Task<void> ConnectionsHub::refreshLiveSocial() {
    QPointer<ConnectionsHub> self(this);
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    if (!self) co_return;
    // Copied out before the first fetch: m_social can change during each co_await, and an iterator
    // into it might then be invalid.
    QList<std::pair<SocialPlatform, QString>> linked;
    for (auto it = m_social.cbegin(); it != m_social.cend(); ++it)
        if (it->source == u"live" && it->profile) linked.append({it.key(), it->profile->handle});
    for (qsizetype i = 0; i < linked.size(); ++i) {
        const SocialPlatform platform = linked[i].first;
        const QString handle = linked[i].second;
        try {
            QCoro::Task<SocialPlatformData> fetching = m_socialClients.fetchPublic(handle, platform);
            SocialPlatformData data = co_await std::move(fetching);
            if (!self) co_return;
            // A platform the user removed while this ran stays removed.
            if (m_social.contains(platform)) m_social.insert(platform, std::move(data));
        } catch (...) {
            // A failed fetch keeps the platform's earlier data and goes on with the next one,
            // without setting m_lastError.
            if (!self) co_return;
        }
    }
    QCoro::Task<bool> saving = saveSocialOnWorker();
    co_await std::move(saving);
}

void ConnectionsHub::eraseAll() {
    // A read still out brings nothing: the files are gone.
    if (isReading()) {
        // Dropped first because disconnect() would otherwise be queued behind the read instead of
        // running now. Coroutines in untilRead() still wait for the read's end, so readEnded is
        // emitted by hand.
        m_load.dropRead();
        Q_EMIT readEnded();
    }
    // Removes the keyring entries along with the accounts. disconnect() saves the mail file as it
    // goes, so the files must be erased after this loop, or an emptied one would be written anew.
    for (MailProvider provider : {MailProvider::gmail, MailProvider::outlook, MailProvider::imap}) disconnect(provider);
    m_social.clear();
    // The files go with the copies kept aside of them.
    m_mailFile.erase();
    m_socialFile.erase();
    rebuildInsights();
    Q_EMIT changed();
}

// ---- keyring

QCoro::Task<std::optional<QString>> ConnectionsHub::readSecret(QString account) {
    // The lambda gets the keychain's address and not the hub, so a read that outlasts the hub
    // doesn't reach into it. An empty answer is passed on, and callers turn it into an error that
    // fits their account.
    KeychainManager* keychain = &m_keychain;
    QFuture<std::optional<QString>> answer =
        ts::KeychainThread::run([keychain, account] { return keychain->read(account); });
    const std::optional<QString> secret = co_await answer;
    co_return secret;
}

// ---- synchronisation

void ConnectionsHub::sortNewestFirst(QList<EmailMessage>& messages) const {
    // The sort is stable, so messages with the same date keep the order in which their accounts
    // were collected.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const EmailMessage& a, const EmailMessage& b) { return a.date > b.date; });
}

// Gives a token the service should still accept: the stored one while it lasts, otherwise a
// refreshed one that is put into the keyring first. A missing or unreadable token throws
// notConnected, and syncMailAccount turns what is thrown here into the account's failure text.
QCoro::Task<OAuthToken> ConnectionsHub::validToken(MailProvider provider) {
    QCoro::Task<std::optional<QString>> reading = readSecret(tokenAccount(provider));
    const std::optional<QString> stored = co_await std::move(reading);
    const std::optional<OAuthToken> token = stored ? decodeStoredToken(*stored) : std::nullopt;
    if (!token) throw ConnectionError::notConnected();
    // The margin keeps a token from running out between this check and the request that uses it.
    // Were it 60 seconds, a token expiring at 10:00:00 would be used up to 09:59:00 and refreshed
    // from then on.
    if (now() < token->expiresAt.addSecs(-kTokenMarginSeconds)) co_return *token;
    // Without a client ID no refresh can be asked for; the old token is handed out, and the
    // service decides whether it still takes it.
    const std::optional<QString> clientID = m_clients.clientID(provider);
    if (!clientID) co_return *token;
    const OAuthConfig config = OAuthConfig::make(provider, *clientID);
    OAuthToken fresh;
    try {
        QCoro::Task<OAuthToken> refreshing = m_clients.refresh(*token, config);
        fresh = co_await std::move(refreshing);
    } catch (const ConnectionError& e) {
        // Only a new sign-in helps: trying again at every synchronisation would not.
        if (e.kind() == ConnectionError::Kind::signInExpired ||
            (e.kind() == ConnectionError::Kind::http && e.status() == 401))
            needSignIn(provider, e.message());
        // Passed on in either case: needSignIn() marks the provider for later runs, while the
        // exception ends the current one. Other failures, such as a 500, leave no mark, so the
        // next synchronisation tries the refresh again.
        throw;
    }
    const std::optional<QByteArray> encoded = ts::json::encode(fresh);
    bool kept = false;
    if (encoded) {
        QCoro::Task<bool> saving = m_keychain.saveAsync(QString::fromUtf8(*encoded), tokenAccount(provider));
        kept = co_await std::move(saving);
    }
    // A service that renews refresh tokens no longer takes the stored one.
    if (!kept && fresh.refreshToken != token->refreshToken) {
        needSignIn(provider, kRenewalNotKeptText);
        throw ts::UserFacingError(kRenewalNotKeptText);
    }
    // Also reached when the save failed but the refresh token stayed the same: the fresh token
    // serves this run, and the stored one can be refreshed again next time.
    co_return fresh;
}

// Marks a provider whose stored sign-in is no use any more. syncMail() leaves it out until
// connectProvider or disconnect removes the mark, and saving it keeps this so after a restart. A
// provider disconnected meanwhile is ignored, so no mark outlives its account.
void ConnectionsHub::needSignIn(MailProvider provider, const QString& reason) {
    // While the files are read, the change waits for what they bring.
    if (m_load.keep([=, this] { needSignIn(provider, reason); })) return;
    if (!m_mailAccounts.contains(provider)) return;
    m_signInNeeded.insert(provider, reason);
    saveMail();
    Q_EMIT changed();
}

// Fetches every connected account and replaces the message list in one step at the end. An account
// that fails or waits for a sign-in contributes the messages already known from it, so a lost
// connection doesn't empty the inbox.
QCoro::Task<void> ConnectionsHub::syncMail() {
    QPointer<ConnectionsHub> alive(this);
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    if (!alive || !hasAnyConnection()) co_return;
    const BusyMark busy(this);
    QList<EmailMessage> collected;
    QStringList failures;
    // Stays false when no account answered, for instance when the only provider waits for a new
    // sign-in; no synchronisation time is recorded then.
    bool fetchedAny = false;

    // Every account's fetch starts at once, so a slow server holds up only its own
    // account; the outcomes are taken in account order.
    const QList<MailProvider> providers = m_mailAccounts.keys();  // ordered by raw value
    std::vector<QCoro::Task<AccountSync<MailAPIInbox>>> apiSyncs;
    QList<MailProvider> fetchedProviders;
    for (const MailProvider provider : providers) {
        // Until the user signs in again the service would refuse the stored sign-in.
        if (m_signInNeeded.contains(provider)) {
            // Carried over by hand, because m_messages is replaced as a whole below.
            for (const EmailMessage& message : std::as_const(m_messages))
                if (message.provider == provider) collected.append(message);
            continue;
        }
        // Runs parallel to apiSyncs: the same index means the same provider. Skipped providers are
        // in neither list.
        fetchedProviders.append(provider);
        std::function<QCoro::Task<MailAPIInbox>(OAuthToken)> fetch = [this, provider](OAuthToken token) {
            return m_clients.fetchAPIInbox(provider, std::move(token));
        };
        // A QCoro task runs from its call up to the first suspension, so this starts the work; the
        // loop below merely collects the outcomes.
        QCoro::Task<OAuthToken> token = validToken(provider);
        apiSyncs.push_back(syncMailAccount(std::move(token), std::move(fetch)));
    }
    std::vector<std::pair<IMAPAccount, QCoro::Task<AccountSync<QList<EmailMessage>>>>> imapSyncs;
    // Starts the accounts that have no entry in imapSyncs yet, going by position. With two
    // accounts the first call starts 0 and 1; if a third is appended while those run, the next
    // call begins at 2 and starts that one alone.
    const std::function<void()> startIMAPSyncs = [&] {
        for (qsizetype i = qsizetype(imapSyncs.size()); i < m_imapAccounts.size(); ++i) {
            const IMAPAccount account = m_imapAccounts[i];
            std::function<QCoro::Task<QList<EmailMessage>>(std::optional<QString>)> fetch =
                [this, account](std::optional<QString> password) {
                    // A password missing from the keyring is reported like a refused one, so the
                    // account appears among the failures instead of dropping out unnoticed.
                    if (!password) throw IMAPError::authentication();
                    return m_clients.fetchIMAPInbox(account, *password, kIMAPFetchLimit, now());
                };
            QCoro::Task<std::optional<QString>> password = readSecret(passwordAccount(account.id));
            imapSyncs.emplace_back(account, syncMailAccount(std::move(password), std::move(fetch)));
        }
    };
    startIMAPSyncs();

    for (qsizetype i = 0; i < fetchedProviders.size(); ++i) {
        const MailProvider provider = fetchedProviders[i];
        const AccountSync<MailAPIInbox> outcome = co_await std::move(apiSyncs[size_t(i)]);
        if (outcome.fetched) {
            collected += outcome.fetched->messages;
            fetchedAny = true;
            // Replaces the provider's label, which connectProvider entered, with the address the
            // service gave. The contains() test matters: operator[] would bring back a provider
            // disconnected during the fetch.
            if (outcome.fetched->address && m_mailAccounts.contains(provider))
                m_mailAccounts[provider] = *outcome.fetched->address;
            continue;
        }
        failures << providerLabel(provider) + QStringLiteral(": ") + outcome.failure;
        for (const EmailMessage& message : std::as_const(m_messages))
            if (message.provider == provider) collected.append(message);
    }

    // By position: an account added meanwhile is reached as well.
    for (size_t i = 0; i < imapSyncs.size(); ++i) {
        const IMAPAccount account = imapSyncs[i].first;
        const AccountSync<QList<EmailMessage>> outcome = co_await std::move(imapSyncs[i].second);
        if (outcome.fetched) {
            collected += *outcome.fetched;
            fetchedAny = true;
        } else {
            failures << account.email + QStringLiteral(": ") + outcome.failure;
            for (const EmailMessage& message : std::as_const(m_messages))
                if (message.accountID == account.id) collected.append(message);
        }
        // Runs once the last known account is done. If accounts were added in the meantime, the
        // vector grows, and the loop, which asks for its size each time, carries on with them.
        if (i + 1 == imapSyncs.size()) startIMAPSyncs();
    }

    // Only accounts still connected now keep messages: one disconnected while this ran
    // stays disconnected.
    QSet<QString> imapIDs;
    for (const IMAPAccount& account : std::as_const(m_imapAccounts)) imapIDs.insert(account.id);
    collected.removeIf([&](const EmailMessage& message) {
        // An IMAP message without an account ID can't be matched to a connected account and is
        // dropped as well.
        if (message.provider == MailProvider::imap) return !message.accountID || !imapIDs.contains(*message.accountID);
        return !m_mailAccounts.contains(message.provider);
    });
    sortNewestFirst(collected);
    m_messages = std::move(collected);
    // A failed synchronisation is due again at the next refresh.
    if (fetchedAny && failures.isEmpty()) m_lastEmailSync = now();
    // One line for each failed account, starting with the provider's label or the address; a run
    // without failures clears the text of an earlier one.
    m_lastError = failures.isEmpty() ? std::nullopt : std::optional<QString>(failures.join(u'\n'));
    saveMail();
    // The insights read every social activity too: a worker rebuilds them.
    QPointer<ConnectionsHub> self(this);
    QCoro::Task<void> rebuilding = rebuildInsightsOnWorker();
    co_await std::move(rebuilding);
    if (self) Q_EMIT changed();
}

// ---- accounts

QCoro::Task<void> ConnectionsHub::connectProvider(MailProvider provider) {
    // Signs in to a provider in an order that keeps half-finished states out: authorise, save the
    // token in the keyring, list the account, then fetch its mail. Without a client ID it stops
    // before the sign-in and says that setup is needed.
    const std::optional<QString> clientID = m_clients.clientID(provider);
    if (!clientID) {
        m_lastError = ConnectionError::setupNeeded(providerLabel(provider)).message();
        Q_EMIT changed();
        co_return;
    }
    const BusyMark busy(this);
    std::optional<OAuthToken> token;
    try {
        const OAuthConfig config = OAuthConfig::make(provider, *clientID);
        QCoro::Task<OAuthToken> signingIn = m_clients.authorize(config);
        token = co_await std::move(signingIn);
    } catch (const ConnectionError& e) {
        // A cancel is no error, unless the service said why.
        if (e.kind() == ConnectionError::Kind::authCancelled && e.detail().isEmpty())
            m_lastError.reset();
        else
            m_lastError = e.message();
    } catch (...) {
        m_lastError = ts::errorDescription(std::current_exception());
    }
    // Empty after a cancel as well as after a failure; m_lastError was settled in the handlers
    // above, so only the announcement is left.
    if (!token) {
        Q_EMIT changed();
        co_return;
    }
    // A sign-in whose token the keyring refused would fail at every synchronisation.
    const std::optional<QByteArray> encoded = ts::json::encode(*token);
    // Stays false when the token can't be encoded, so that case ends in the same message as a
    // refused save.
    bool kept = false;
    if (encoded) {
        QCoro::Task<bool> saving = m_keychain.saveAsync(QString::fromUtf8(*encoded), tokenAccount(provider));
        kept = co_await std::move(saving);
    }
    if (!kept) {
        m_lastError = QStringLiteral("The sign-in couldn't be saved in the keyring, so ") + providerLabel(provider) +
                      QStringLiteral(" wasn't connected.");
        Q_EMIT changed();
        co_return;
    }
    QPointer<ConnectionsHub> alive(this);
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    if (!alive) co_return;
    // The label stands in for the address until the first synchronisation brings the real one.
    m_mailAccounts.insert(provider, providerLabel(provider));
    // Has to go before syncMail(), which would skip the provider as long as the mark stands.
    m_signInNeeded.remove(provider);
    m_lastError.reset();
    // Shows the new account before the first fetch, which may take a while.
    Q_EMIT changed();
    QCoro::Task<void> syncing = syncMail();
    co_await std::move(syncing);
}

namespace {

// The fetched messages, or nothing when `cancel` fires first (the fetch then ends on its
// own and its outcome is dropped). The fetch's failure is rethrown.
QCoro::Task<std::optional<QList<EmailMessage>>> fetchUnlessCancelled(QCoro::Task<QList<EmailMessage>> fetching,
                                                                     ts::CancellationToken cancel, QObject* context) {
    // Shared by this function, the cancel handler and the coroutine around the fetch. It is held
    // by shared_ptr because after a cancel the fetch runs on and still writes its outcome here
    // when this function has long returned.
    struct Race {
        QPromise<void> settled;
        bool done = false;
        std::optional<QList<EmailMessage>> messages;
        std::exception_ptr failure;
        // Both the cancel and the end of the fetch arrive here. The exchange lets the first one
        // finish the promise and turns the second into a no-op.
        void settle() {
            if (std::exchange(done, true)) return;
            settled.finish();
        }
    };
    auto race = std::make_shared<Race>();
    race->settled.start();
    QFuture<void> settled = race->settled.future();
    // Registered after the promise was started and its future taken, so a cancel from here on
    // finds both ready.
    const int handler = cancel.onCancel([race] { race->settle(); });
    // Takes the task and the race as parameters instead of captures: a coroutine keeps its
    // parameters in its frame, while a lambda's captures vanish with the lambda object at the end
    // of the statement below.
    auto awaitFetch = [](QCoro::Task<QList<EmailMessage>> task, std::shared_ptr<Race> race) -> QCoro::Task<> {
        try {
            QList<EmailMessage> got = co_await std::move(task);
            race->messages = std::move(got);
        } catch (...) {
            race->failure = std::current_exception();
        }
        race->settle();
    };
    QCoro::connect(awaitFetch(std::move(fetching), race), context, [] {});
    co_await settled;
    // Releases the handler's share of the race once the outcome is settled.
    cancel.removeHandler(handler);
    // Tested before the outcome, so a cancel wins even if the messages or a failure came in at the
    // same moment.
    if (cancel.isCancelled()) co_return std::nullopt;
    if (race->failure) std::rethrow_exception(race->failure);
    co_return std::move(race->messages);
}

}  // namespace

// Adds an account only after a real fetch with its credentials succeeded and the keyring took the
// password. False means that nothing was added: m_lastError then holds the reason, except after a
// cancel, which sets none. An address already present is updated in place of being added twice.
QCoro::Task<bool> ConnectionsHub::addIMAPAccount(QString email, QString password, IMAPPreset preset,
                                                 std::optional<QString> host, quint16 port,
                                                 ts::CancellationToken cancel) {
    email = email.trimmed();
    // Removes spaces inside the password too, since app passwords are often shown in groups: "abcd
    // efgh" becomes "abcdefgh".
    password.remove(u' ');
    // A typed host comes first, and a blank one falls back to the preset's server. A preset
    // without a server leaves the name empty, and the check below refuses the input.
    QString server = host ? host->trimmed() : QString();
    if (server.isEmpty()) server = defaultIMAPServer(preset).value_or(QString());
    if (!email.contains(u'@') || password.isEmpty() || server.isEmpty()) {
        m_lastError = kIncompleteIMAPText;
        Q_EMIT changed();
        co_return false;
    }
    // Lowered because the domain check compares exactly. Skipping empty parts means an input of
    // just "@" yields no pieces at all, so last() must not be called on it.
    const QStringList pieces = email.toLower().split(u'@', Qt::SkipEmptyParts);
    const QString domain = pieces.isEmpty() ? QString() : pieces.last();
    if (isMicrosoftConsumerDomain(domain)) {
        m_lastError = kMicrosoftConsumerText;
        Q_EMIT changed();
        co_return false;
    }

    QPointer<ConnectionsHub> alive(this);
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    if (!alive) co_return false;
    const BusyMark busy(this);
    IMAPAccount account = IMAPAccount::make(email, preset, server, port);
    // The same address, in whatever case, keeps its ID. The new password then overwrites the old
    // keyring entry, and the old messages are found by that ID and replaced.
    for (const IMAPAccount& existing : std::as_const(m_imapAccounts))
        if (existing.email.compare(email, Qt::CaseInsensitive) == 0) account.id = existing.id;

    // This first fetch doubles as the test of server, address and password; its messages are kept,
    // so no second fetch is needed.
    std::optional<QList<EmailMessage>> answer;
    try {
        QCoro::Task<QList<EmailMessage>> fetching = m_clients.fetchIMAPInbox(account, password, kIMAPFetchLimit, now());
        QCoro::Task<std::optional<QList<EmailMessage>>> racing =
            fetchUnlessCancelled(std::move(fetching), cancel, this);
        answer = co_await std::move(racing);
    } catch (...) {
        m_lastError = ts::errorDescription(std::current_exception());
        Q_EMIT changed();
        co_return false;
    }
    if (!answer) co_return false;  // cancelled
    QList<EmailMessage> fetched = std::move(*answer);
    // Without its password in the keyring the account could never be fetched again.
    QCoro::Task<bool> saving = m_keychain.saveAsync(password, passwordAccount(account.id));
    const bool kept = co_await std::move(saving);
    if (!kept) {
        m_lastError = kPasswordNotKeptText;
        Q_EMIT changed();
        co_return false;
    }
    // Takes out an earlier entry with the same ID before appending, so an ID occurs once in the
    // list.
    m_imapAccounts.removeIf([&](const IMAPAccount& a) { return a.id == account.id; });
    m_imapAccounts.append(account);
    // Messages without an account ID are left alone, as an empty optional doesn't equal any ID.
    m_messages.removeIf([&](const EmailMessage& m) { return m.accountID == account.id; });
    m_messages += fetched;
    sortNewestFirst(m_messages);
    m_lastEmailSync = now();
    m_lastError.reset();
    saveMail();
    QPointer<ConnectionsHub> self(this);
    QCoro::Task<void> rebuilding = rebuildInsightsOnWorker();
    co_await std::move(rebuilding);
    if (self) Q_EMIT changed();
    co_return true;
}

// While the files are being read the removal is queued with a copy of the account, since the
// caller's reference may be gone by then. Run directly, it would be undone when the stored
// accounts are installed.
void ConnectionsHub::removeIMAPAccount(const IMAPAccount& account) {
    if (m_load.keep([=, this] { removeIMAPAccount(account); })) return;
    m_keychain.remove(passwordAccount(account.id));
    m_imapAccounts.removeIf([&](const IMAPAccount& a) { return a.id == account.id; });
    m_messages.removeIf([&](const EmailMessage& m) { return m.accountID == account.id; });
    saveMail();
    rebuildInsights();
    Q_EMIT changed();
}

// For imap this removes each of the separate accounts; for the others it removes the one token,
// the account, its sign-in mark and its messages.
void ConnectionsHub::disconnect(MailProvider provider) {
    if (m_load.keep([=, this] { disconnect(provider); })) return;
    if (provider == MailProvider::imap) {
        // A copy, because removeIMAPAccount() takes entries out of m_imapAccounts while the loop
        // runs.
        const QList<IMAPAccount> accounts = m_imapAccounts;
        for (const IMAPAccount& account : accounts) removeIMAPAccount(account);
        return;
    }
    m_keychain.remove(tokenAccount(provider));
    m_mailAccounts.remove(provider);
    m_signInNeeded.remove(provider);
    m_messages.removeIf([&](const EmailMessage& m) { return m.provider == provider; });
    saveMail();
    rebuildInsights();
    Q_EMIT changed();
}

// ---- calendar

QCoro::Task<void> ConnectionsHub::addFocusBlock(CalendarDayLoad day) {
    // Does nothing when the day has no free stretch or too short a one. Otherwise it books the
    // start of the longest stretch, and failures are thrown to the caller instead of going to
    // m_lastError.
    if (!day.largestFreeStart || day.longestFreeMinutes < kFocusMinimumMinutes) co_return;
    const QDateTime start = *day.largestFreeStart;
    // Takes the whole gap up to the maximum. Were that 120 minutes, a gap of 200 minutes from
    // 13:00 would give a block until 15:00, while one of 95 minutes would be filled completely.
    const QDateTime end = start.addSecs(qint64(std::min(day.longestFreeMinutes, kFocusMaximumMinutes)) * 60);
    if (!m_calendar.isAuthorized())
        throw ts::UserFacingError(QStringLiteral("Allow calendar access to add a focus block."));
    // The store reads and writes the calendar's files: on a worker, never on the UI thread.
    ts::calendar::CalendarStore& store = m_calendar.eventStore();
    // Brings the worker's refusal back as text. It is shared because the worker may still write to
    // it after this coroutine has ended, and it is read here only once the work is done.
    auto refusal = std::make_shared<std::optional<QString>>();
    QFuture<void> writing = QtConcurrent::run(&ts::workerPool(), [&store, start, end, refusal] {
        const std::optional<ts::calendar::CalendarInfo> calendar = store.defaultCalendarForNewEvents();
        if (!calendar) {
            *refusal = QStringLiteral("There is no calendar to add the focus block to.");
            return;
        }
        ts::calendar::Event event;
        event.title = kFocusTitle;
        event.notes = kFocusNotes;
        event.startDate = start.toUTC();
        event.endDate = end.toUTC();
        event.calendarIdentifier = calendar->identifier;
        QString error;
        if (!store.saveEvent(event, &error)) *refusal = QStringLiteral("The focus block couldn't be saved: ") + error;
    });
    // Finished work is dropped at each new start, so the list doesn't grow; what remains is waited
    // for in the destructor.
    m_calendarWork.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_calendarWork << writing;
    QPointer<ConnectionsHub> self(this);
    co_await writing;
    if (!self) co_return;
    if (*refusal) throw ts::UserFacingError(**refusal);
    // Started without being awaited: the caller continues as soon as the event is stored, and
    // changed() follows when the new digest is in.
    loadCalendarDigest();
}

// The title is checked before the type, because a Google account may come in as plain CalDAV. A
// CalDAV source titled "iCloud" gives "iCloud", one titled "Work" gives "CalDAV". readCalendar
// compares the result with "Google" to set isGoogle, so that text has to stay the same in both
// places.
QString ConnectionsHub::calendarAccountKind(const ts::calendar::CalendarSource& source) {
    const QString title = source.title.toLower();
    if (title.contains(QStringLiteral("gmail")) || title.contains(QStringLiteral("google")))
        return QStringLiteral("Google");
    using T = ts::calendar::SourceType;
    switch (source.type) {
    case T::local: return QStringLiteral("On this device");
    case T::exchange: return QStringLiteral("Exchange / Outlook");
    case T::calDAV:
        return title.contains(QStringLiteral("icloud")) ? QStringLiteral("iCloud") : QStringLiteral("CalDAV");
    case T::subscribed: return QStringLiteral("Subscribed");
    case T::birthdays: return QStringLiteral("Birthdays");
    case T::other: break;
    }
    return QStringLiteral("Other");
}

namespace connections_calendar {

// Not in an anonymous namespace: the loading coroutine's frame holds one.
struct CalendarRead {
    CalendarDigest digest;
    QList<CalendarAccountInfo> accounts;
};

// The events of the next seven days with the app's own meetings, and the accounts; runs
// on a worker.
CalendarRead readCalendar(const ts::calendar::CalendarStore& store, const QDateTime& now,
                          const QList<CalendarEventInfo>& appMeetings) {
    // The window begins at midnight, not at the current time: on a Wednesday at 15:00 it runs from
    // Wednesday 00:00 to the next Wednesday 00:00, so this morning's meetings are included.
    const QDateTime start = ts::Calendar::startOfDay(now);
    const QDateTime end = ts::Calendar::addDays(start, 7);
    const QList<ts::calendar::CalendarInfo> calendars = store.calendars(ts::calendar::EntityType::event);
    QHash<QString, QString> calendarTitles;
    for (const ts::calendar::CalendarInfo& calendar : calendars)
        calendarTitles.insert(calendar.identifier, calendar.title);
    QList<CalendarEventInfo> events;
    for (const ts::calendar::Event& event : store.events(start, end)) {
        // An event marked as free takes up no time, so it must not add to the day's load.
        if (event.availability == ts::calendar::Availability::free) continue;
        events << CalendarEventInfo{event.title, event.startDate, event.endDate, event.isAllDay,
                                    calendarTitles.value(event.calendarIdentifier)};
    }
    CalendarRead read;
    read.digest.days = CalendarDayLoad::loads(withAppMeetings(std::move(events), appMeetings), now, 7, 9, 18);
    for (const ts::calendar::CalendarSource& source : store.sources()) {
        // The calendars were queried for events, so a source that has none for events counts 0 and
        // isn't listed as an account.
        const auto count = std::count_if(calendars.begin(), calendars.end(),
                                         [&](const ts::calendar::CalendarInfo& c) { return c.source == source; });
        if (count == 0) continue;
        const QString kind = ConnectionsHub::calendarAccountKind(source);
        read.accounts << CalendarAccountInfo{source.title, kind, int(count), kind == QStringLiteral("Google")};
    }
    std::sort(read.accounts.begin(), read.accounts.end(),
              [](const CalendarAccountInfo& a, const CalendarAccountInfo& b) { return a.title < b.title; });
    return read;
}

}  // namespace connections_calendar

using connections_calendar::CalendarRead;
using connections_calendar::readCalendar;

// Blocks until the calendar work has ended. The workers use the calendar store by reference, and
// waiting keeps them from outlasting the hub; a focus block being written is finished as well.
ConnectionsHub::~ConnectionsHub() {
    for (QFuture<void>& work : m_calendarWork) work.waitForFinished();
}

// Reads the coming days on a worker and installs the result unless a later call has started.
// Without full access it clears the digest and the accounts instead of showing old ones.
QCoro::Task<void> ConnectionsHub::loadCalendarDigest() {
    ts::calendar::CalendarStore& store = m_calendar.eventStore();
    // Raised before the permission check, so a refusal also invalidates loads still running. If
    // load 4 is reading when load 5 starts, 4 finds the counter at 5 when it ends and discards its
    // result.
    const quint64 generation = ++m_calendarGeneration;
    m_calendarAuthorized =
        store.authorizationStatus(ts::calendar::EntityType::event) == ts::calendar::AuthorizationStatus::fullAccess;
    if (!m_calendarAuthorized) {
        m_calendarDigest = {};
        m_calendarAccounts.clear();
        Q_EMIT changed();
        co_return;
    }
    const QDateTime now = this->now();
    QList<CalendarEventInfo> appMeetings;
    // Asked here on the hub's thread, before the worker starts; the worker gets the finished list.
    if (m_readers.appMeetings) appMeetings = m_readers.appMeetings();
    // The store parses the calendar's files: on a worker, never on the UI thread.
    auto result = std::make_shared<CalendarRead>();
    QFuture<void> reading = QtConcurrent::run(
        &ts::workerPool(), [&store, now, result, appMeetings] { *result = readCalendar(store, now, appMeetings); });
    m_calendarWork.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_calendarWork << reading;
    // Counts overlapping loads, so only the first of them announces that loading began.
    if (m_calendarLoads++ == 0) Q_EMIT changed();
    QPointer<ConnectionsHub> self(this);
    co_await reading;
    if (!self) co_return;
    // Counted down for outdated loads too, or the hub would seem to be loading forever.
    --m_calendarLoads;
    // A later load (or a refusal meanwhile) stands.
    if (generation == m_calendarGeneration) {
        m_calendarDigest = std::move(result->digest);
        m_calendarAccounts = std::move(result->accounts);
        // The digest feeds the work signals, so they are rebuilt before changed() is emitted.
        QCoro::Task<void> rebuilding = rebuildInsightsOnWorker();
        co_await std::move(rebuilding);
        if (!self) co_return;
    }
    Q_EMIT changed();
}

QCoro::Task<void> ConnectionsHub::refreshIfStale() {
    // The calendar is read on a worker while the mail syncs; both are in when this ends.
    QCoro::Task<void> calendar = loadCalendarDigest();
    QPointer<ConnectionsHub> alive(this);
    QCoro::Task<void> stored = untilRead();
    co_await std::move(stored);
    // Mail is fetched when it was never synchronised or the last time lies further back than the
    // limit; an age of exactly the limit still counts as fresh. The calendar has no such limit and
    // is loaded on each call.
    if (alive && hasAnyConnection() && !(m_lastEmailSync && m_lastEmailSync->secsTo(now()) <= kStaleMailSeconds)) {
        QCoro::Task<void> syncing = syncMail();
        co_await std::move(syncing);
    }
    // Awaited whether or not mail was fetched. The task watches the hub with its own pointer, so
    // it may be awaited after the hub is gone.
    co_await std::move(calendar);
}

// ---- insights

// What the insights are built from: the hub's data and what its readers answer, read on
// the main thread (the readers ask other stores).
struct ConnectionsHub::InsightsInput {
    // One instant for the whole build, so the mail, social and application checks measure from the
    // same moment.
    QDateTime now;
    QList<EmailMessage> messages;
    QMap<SocialPlatform, SocialPlatformData> social;
    QStringList ownNames;
    QList<QDateTime> applied;
    CalendarDigest calendar;
};

// The results of one build, kept together so that publishInsights() installs digests and signals
// from the same input.
struct ConnectionsHub::Insights {
    EmailDigest email;
    SocialDigest social;
    QList<WorkSignal> signals;
};

// Takes a snapshot on the hub's thread. Qt's containers share their data until one side changes
// it, so the copies cost little, and later changes don't reach a worker using them. Missing
// readers count as no names and no dates.
ConnectionsHub::InsightsInput ConnectionsHub::insightsInput() const {
    return {now(),
            m_messages,
            m_social,
            m_readers.ownNames ? m_readers.ownNames() : QStringList(),
            m_readers.applicationDates ? m_readers.applicationDates() : QList<QDateTime>(),
            m_calendarDigest};
}

// Depends on its input alone, which is why the same function serves the direct rebuild and the one
// on a worker.
ConnectionsHub::Insights ConnectionsHub::buildInsights(const InsightsInput& input) {
    Insights insights;
    insights.email = EmailDigest::make(input.messages, input.now);
    QList<SocialActivity> activities;
    QStringList ownNames = input.ownNames;
    for (const SocialPlatformData& data : input.social) {
        activities += data.activities;
        if (data.profile) ownNames << data.profile->handle;
    }
    insights.social = SocialDigest::make(activities, input.now, {}, ownNames);
    // One application within the limit is enough. A date three days back gives 259200 seconds; one
    // in the future gives a negative number and counts as recent too.
    const bool jobSearching = std::any_of(input.applied.begin(), input.applied.end(), [&](const QDateTime& date) {
        return date.secsTo(input.now) < kRecentApplicationSeconds;
    });
    // Mail, calendar, social: the order is fixed because publishInsights() compares whole lists,
    // and the same signals in another order would pass for a change.
    insights.signals = insights.email.suggestions(input.now);
    insights.signals += input.calendar.suggestions();
    insights.signals += insights.social.suggestions(jobSearching, input.social.contains(SocialPlatform::linkedin));
    return insights;
}

// The digests are replaced each time, but signalsChanged() is emitted only when the signals
// differ, so listeners aren't woken by a rebuild with the same outcome. Emitting changed() is left
// to the callers.
void ConnectionsHub::publishInsights(Insights insights) {
    m_emailDigest = std::move(insights.email);
    m_socialDigest = std::move(insights.social);
    if (insights.signals == m_signals) return;
    m_signals = std::move(insights.signals);
    Q_EMIT signalsChanged();
}

// Raising the counter makes a worker's build that is still running out of date, so its older
// result can't replace this one.
void ConnectionsHub::rebuildInsights() {
    ++m_insightsGeneration;
    publishInsights(buildInsights(insightsInput()));
}

// The input is copied before the worker starts, and the result is published only if no other
// rebuild began meanwhile. When builds 7 and 8 overlap, 7 returns without publishing, even if it
// ends last. Callers emit changed() themselves.
QCoro::Task<void> ConnectionsHub::rebuildInsightsOnWorker() {
    QPointer<ConnectionsHub> self(this);
    const quint64 generation = ++m_insightsGeneration;
    QFuture<Insights> building =
        QtConcurrent::run(&ts::workerPool(), [input = insightsInput()] { return buildInsights(input); });
    Insights insights = co_await building;
    if (self && generation == m_insightsGeneration) publishInsights(std::move(insights));
}

// An absent source is passed as an empty optional and not as an empty digest, so "not connected"
// stays distinct from "connected, but nothing there".
QList<HolisticPillar> ConnectionsHub::holisticPillars() const {
    return makeHolisticPillars(hasAnyConnection() ? std::optional(m_emailDigest) : std::nullopt,
                               m_calendarAuthorized ? std::optional(m_calendarDigest) : std::nullopt,
                               m_social.isEmpty() ? std::nullopt : std::optional(m_socialDigest), m_readers.workScore(),
                               m_readers.lifeScore());
}

// Follows the same rule for mail and calendar as holisticPillars(). The social digest is passed
// unconditionally, next to the list of platforms that shows whether there is data behind it.
QString ConnectionsHub::assistantSummary() const {
    return connectionsSummary(ConnectionsSummaryInput{
        hasAnyConnection() ? std::optional(m_emailDigest) : std::nullopt,
        m_calendarAuthorized ? std::optional(m_calendarDigest) : std::nullopt, m_social.keys(), m_socialDigest});
}

#include "moc_ConnectionsHub.cpp"
