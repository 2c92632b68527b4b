#pragma once
// The one store of the user's connections: the Gmail and Outlook sign-ins, the IMAP
// accounts, the merged recent inbox, the calendar load of the next seven days with the
// calendar accounts, and what is derived from them.
//
// Mail state lives in "mail.json" and social data in "social.json" in the hub's folder,
// both sealed like every record file; secrets (tokens, app passwords) only in the
// keyring. The calendar is read again from the device calendar at every load and never
// stored. Operations report their one user-facing outcome through isBusy() and
// lastError().
#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/Cancellation.h"
#include "Tessaly/Connections/CalendarDigest.h"
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/EmailDigest.h"
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/IMAPAccount.h"
#include "Tessaly/Connections/MailAPIClient.h"
#include "Tessaly/Connections/OAuthAuthenticator.h"
#include "Tessaly/Connections/SocialDigest.h"
#include "Tessaly/Connections/SocialRecords.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

class CalendarManager;
class KeychainManager;
namespace ts {
class FileProtection;
}

class ConnectionsHub : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The clients the hub talks to; unset ones are the application's own.
    struct MailClients {
        std::function<QCoro::Task<MailAPIInbox>(MailProvider, OAuthToken)> fetchAPIInbox;
        std::function<QCoro::Task<QList<EmailMessage>>(IMAPAccount, QString password, int limit, QDateTime now)>
            fetchIMAPInbox;
        std::function<std::optional<QString>(MailProvider)> clientID;
        std::function<QCoro::Task<OAuthToken>(OAuthConfig)> authorize;
        std::function<QCoro::Task<OAuthToken>(OAuthToken, OAuthConfig)> refresh;
    };

    // What the insights read beyond the hub. Unset: no job applications, and the
    // intelligence hub's work and life scores.
    struct Readers {
        std::function<QList<QDateTime>()> applicationDates;  // when each job application was sent
        std::function<int()> workScore;
        std::function<int()> lifeScore;
        std::function<QStringList()> ownNames;  // the user's own names, left out of the people they talk with
        // The meetings the app keeps (meetingEvents), counted with the device calendar's.
        std::function<QList<CalendarEventInfo>()> appMeetings;
    };

    // The public profile reader; unset: SocialPublicFetch on the hub's network.
    struct SocialClients {
        std::function<QCoro::Task<SocialPlatformData>(QString handle, SocialPlatform)> fetchPublic;
    };

    struct Setup {
        CalendarManager& calendar;
        KeychainManager& keychain;
        ts::FileProtection& protection;
        QString directory;  // <data folder>/Connections when empty
        MailClients clients;
        Clock clock;
        Readers readers = {};
        SocialClients social = {};
        // Both files are read on the worker pool (the application's hub), else at once.
        bool inBackground = false;
    };

    // The file layout of "mail.json".
    struct MailCache {
        QMap<QString, QString> accounts;  // provider raw value -> label
        QList<EmailMessage> messages;
        std::optional<QDateTime> syncedAt;
        std::optional<QList<IMAPAccount>> imap;
        std::optional<QMap<QString, QString>> signInNeeded;  // provider raw value -> reason
    };

    static constexpr int kIMAPFetchLimit = 40;
    static constexpr qint64 kStaleMailSeconds = 1800;
    static constexpr qint64 kTokenMarginSeconds = 60;
    static constexpr int kFocusMinimumMinutes = 30;
    static constexpr int kFocusMaximumMinutes = 90;
    static constexpr qint64 kRecentApplicationSeconds = 5184000;  // 60 days
    inline static const QString kIncompleteIMAPText =
        QStringLiteral("Enter your email address, app password and mail server.");
    inline static const QString kMicrosoftConsumerText = QStringLiteral(
        "Outlook.com and Hotmail only allow Microsoft sign-in, so they can't connect with an app password.");
    inline static const QString kPasswordNotKeptText =
        QStringLiteral("The app password couldn't be saved in the keyring, so the account wasn't added.");
    inline static const QString kRenewalNotKeptText =
        QStringLiteral("The renewed sign-in couldn't be saved in the keyring. Sign in again.");
    inline static const QString kFocusTitle = QStringLiteral("Focus time");
    inline static const QString kFocusNotes = QStringLiteral("Blocked by Tessaly");

    static ConnectionsHub& shared();
    // <data folder>/Connections
    static QString defaultDirectory();

    // Creates the folder and loads both files. While they are read in the background the
    // hub shows neither; what changes the mail or the social data waits for them, and
    // nothing is written over them before they are in.
    explicit ConnectionsHub(Setup setup, QObject* parent = nullptr);
    // On the application's keyring, file protection and folder.
    explicit ConnectionsHub(CalendarManager& calendar, Clock clock = {}, QObject* parent = nullptr);
    // Waits for the calendar reads and writes under way (they use the calendar store).
    ~ConnectionsHub() override;

    const QString& directory() const { return m_directory; }
    // Unset readers fall back as in Setup.
    void setReaders(Readers readers);

    // ---- published state
    const QMap<MailProvider, QString>& mailAccounts() const { return m_mailAccounts; }
    const QList<IMAPAccount>& imapAccounts() const { return m_imapAccounts; }
    const QList<EmailMessage>& messages() const { return m_messages; }
    // The end of the last synchronisation in which every account reached succeeded.
    const std::optional<QDateTime>& lastEmailSync() const { return m_lastEmailSync; }
    // The signed-in providers whose sign-in the service no longer takes, with the reason:
    // they are not synced until the user signs in again.
    const QMap<MailProvider, QString>& signInNeeded() const { return m_signInNeeded; }
    const EmailDigest& emailDigest() const { return m_emailDigest; }
    const CalendarDigest& calendarDigest() const { return m_calendarDigest; }
    const QList<CalendarAccountInfo>& calendarAccounts() const { return m_calendarAccounts; }
    const QMap<SocialPlatform, SocialPlatformData>& social() const { return m_social; }
    const SocialDigest& socialDigest() const { return m_socialDigest; }
    // The inbox, calendar and social findings, in that order.
    const QList<WorkSignal>& signals() const { return m_signals; }
    bool calendarAuthorized() const { return m_calendarAuthorized; }
    // The onboarding flow and the connections screens write their own access answer here
    // before they load the calendar.
    void setCalendarAuthorized(bool authorized);
    bool isBusy() const { return m_busy > 0; }
    // The files are being read in the background.
    bool isReading() const { return m_load.isLoading(); }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // A mail account of any kind is connected (calendar and social data do not count).
    bool hasAnyConnection() const { return !m_mailAccounts.isEmpty() || !m_imapAccounts.isEmpty(); }
    // The sign-in client identifier of a provider; none when browser sign-in is not set up.
    std::optional<QString> clientID(MailProvider provider) const { return m_clients.clientID(provider); }

    // The label of a provider's account right after sign-in, and in failure lines.
    static QString providerLabel(MailProvider provider);
    static QString tokenAccount(MailProvider provider);
    static QString passwordAccount(const QString& imapAccountID);

    // ---- mail
    // Fetches every connected account's inbox one after another and merges them newest
    // first; a failing account keeps its old messages and adds one line to lastError().
    QCoro::Task<void> syncMail();
    // The stored token, refreshed when it expires within 60 seconds. Throws
    // ConnectionError::notConnected without one, or the refresh's error. A refresh the
    // service refuses for good, or a renewed refresh token the keyring did not keep,
    // marks the provider in signInNeeded().
    QCoro::Task<OAuthToken> validToken(MailProvider provider);
    // Browser sign-in, token to the keyring, then a synchronisation.
    QCoro::Task<void> connectProvider(MailProvider provider);
    // Tests the account by fetching its inbox, then keeps its password and the account.
    // Cancelled, it returns false at once and keeps and reports nothing; the fetch under
    // way ends on its own and its outcome is dropped.
    QCoro::Task<bool> addIMAPAccount(QString email, QString password, IMAPPreset preset, std::optional<QString> host,
                                     quint16 port, ts::CancellationToken cancel = {});
    void removeIMAPAccount(const IMAPAccount& account);
    void disconnect(MailProvider provider);
    void saveMail();
    // The connections screens replace the social data (removing a platform), then save.
    void setSocial(QMap<SocialPlatform, SocialPlatformData> social);
    // Writes "social.json" and renews the insights.
    void saveSocial();
    // The same from the data as it is now, but the file is encoded, sealed and written,
    // and the insights renewed, on workers: a large download takes longer than a frame.
    // changed() once both are done, unless the hub is gone. False, with lastError() set,
    // when the file could not be written.
    QCoro::Task<bool> saveSocialOnWorker();
    // lastError() when the social data could not be written.
    static QString socialNotSavedText();
    // Reads a data download (files, folders, ZIP archives) on a worker thread and stores
    // its activities as the platform's "archive" data, keeping a linked profile; the file
    // is then encoded and written, and the insights renewed, on workers (the data changes
    // on this thread, and the insights when they come unless a later rebuild came first).
    // A failure (a file that could not be written too) keeps the old data and sets
    // lastError(). A hub gone meanwhile takes
    // nothing and writes nothing more.
    QCoro::Task<void> importSocial(QStringList locations, SocialPlatform platform);
    // Fetches the handle's public profile and stores it as the platform's "live" data.
    QCoro::Task<void> linkSocialHandle(QString handle, SocialPlatform platform);
    // Fetches every linked handle again, one after another, and saves once. Failures
    // keep the old data silently; a platform removed meanwhile stays removed.
    QCoro::Task<void> refreshLiveSocial();
    // Disconnects everything and deletes the hub's files with the copies kept aside of them.
    void eraseAll();

    // ---- calendar
    // Reads access, then the next seven days and the calendar accounts again on a worker
    // (changed() when they arrive; a later load supersedes an earlier one).
    QCoro::Task<void> loadCalendarDigest();
    // A calendar read is under way.
    bool isCalendarLoading() const { return m_calendarLoads > 0; }
    // A "Focus time" event of up to 90 minutes at the start of the day's largest free
    // block, when it is at least 30 minutes, written on a worker; the calendar is read
    // again once it is written. Throws ts::UserFacingError without calendar access or
    // when the event cannot be saved.
    QCoro::Task<void> addFocusBlock(CalendarDayLoad day);
    // The calendar digest always; mail when a mail account is connected and the last
    // synchronisation is missing or more than 1800 seconds old.
    QCoro::Task<void> refreshIfStale();

    // ---- insights
    // Renews the inbox and social digests and the findings.
    void rebuildInsights();
    // The same, built on a worker from the data as it is now; published on this thread
    // when no later rebuild has been started meanwhile and the hub still lives.
    QCoro::Task<void> rebuildInsightsOnWorker();
    // The whole-picture pillars, built afresh at every read.
    QList<HolisticPillar> holisticPillars() const;
    // The connected data in a few lines for the assistant.
    QString assistantSummary() const;
    // The kind shown for a calendar account of this source.
    static QString calendarAccountKind(const ts::calendar::CalendarSource& source);

    // The stored layout; none when the bytes do not decode.
    static std::optional<MailCache> decodeMailCache(const QByteArray& bytes);
    // "social.json": platform raw value -> data; unknown platforms are dropped, a value
    // that does not decode makes the whole file undecodable.
    static std::optional<QMap<SocialPlatform, SocialPlatformData>> decodeSocial(const QByteArray& bytes);

Q_SIGNALS:
    void changed();
    // The findings changed.
    void signalsChanged();
    // The files' background read is over (read, or dropped by an erase).
    void readEnded();

private:
    class BusyMark;
    struct InsightsInput;
    struct Insights;
    InsightsInput insightsInput() const;
    static Insights buildInsights(const InsightsInput& input);
    void publishInsights(Insights insights);
    // "social.json": platform raw value -> data.
    static std::optional<QByteArray> encodeSocial(const QMap<SocialPlatform, SocialPlatformData>& social,
                                                  QString* error);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    void applyMail(std::optional<MailCache> cache);
    struct Stored;
    // Reads both files (at once, or on the worker pool) and publishes them, then their
    // insights.
    void read(bool inBackground);
    // Until the background read is over; at once when none is out.
    QCoro::Task<void> untilRead();
    void sortNewestFirst(QList<EmailMessage>& messages) const;
    QCoro::Task<std::optional<QString>> readSecret(QString account);
    void needSignIn(MailProvider provider, const QString& reason);

    CalendarManager& m_calendar;
    KeychainManager& m_keychain;
    MailClients m_clients;
    Clock m_clock;
    QString m_directory;
    SealedRecordFile m_mailFile;
    SealedRecordFile m_socialFile;
    SocialClients m_socialClients;
    Readers m_readers;

    QMap<MailProvider, QString> m_mailAccounts;
    QList<IMAPAccount> m_imapAccounts;
    QList<EmailMessage> m_messages;
    std::optional<QDateTime> m_lastEmailSync;
    QMap<MailProvider, QString> m_signInNeeded;
    EmailDigest m_emailDigest;
    CalendarDigest m_calendarDigest;
    QList<CalendarAccountInfo> m_calendarAccounts;
    QMap<SocialPlatform, SocialPlatformData> m_social;
    SocialDigest m_socialDigest;
    QList<WorkSignal> m_signals;
    bool m_calendarAuthorized = false;
    int m_calendarLoads = 0;
    quint64 m_calendarGeneration = 0;
    quint64 m_insightsGeneration = 0;
    bool m_inBackground = false;
    BackgroundLoad m_load;
    QList<QFuture<void>> m_calendarWork;  // reads and writes on workers
    int m_busy = 0;
    std::optional<QString> m_lastError;
};

TS_JSON_FIELDS(ConnectionsHub::MailCache, accounts, messages, syncedAt, imap, signInNeeded)
