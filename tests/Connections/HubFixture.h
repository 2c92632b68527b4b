#pragma once
// A connections hub over scripted mail clients, an in-memory keyring (the data key in
// a keyring of its own, so the secrets' keyring can fail alone) and a fresh vdir.
#include "System/Calendar/CalendarStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "tests/Connections/Printers.h"
#include "tests/Support/TestSupport.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <memory>

namespace hub_test {

inline QDateTime reference() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC); }

inline EmailMessage message(const QString& id, MailProvider provider, const QDateTime& date,
                            std::optional<QString> accountID = std::nullopt) {
    EmailMessage m;
    m.id = id;
    m.provider = provider;
    m.fromAddress = QStringLiteral("sender@example.test");
    m.subject = id;
    m.date = date;
    m.accountID = std::move(accountID);
    return m;
}

inline QStringList ids(const QList<EmailMessage>& messages) {
    QStringList out;
    for (const EmailMessage& m : messages) out << m.id;
    return out;
}

// What the fake clients answer. A missing entry answers with an error.
struct MailScript {
    QMap<MailProvider, std::function<MailAPIInbox()>> api;
    // By address, lower case; given the password the hub sent.
    QMap<QString, std::function<QList<EmailMessage>(const IMAPAccount&, const QString&)>> imap;
    std::optional<QString> clientID = QStringLiteral("client-id");
    std::function<OAuthToken()> authorize;
    std::function<OAuthToken(const OAuthToken&)> refresh;
    // When set, every fetch waits for its timeout first.
    QTimer* gate = nullptr;
    QStringList calls;
};

// Scripted public profiles: a handle's answer, or an error when none is set. Each call
// is noted; with a gate set, every fetch waits for it first.
struct PublicScript {
    QMap<QString, SocialPlatformData> answers;
    QStringList calls;
    QTimer* gate = nullptr;
    int missingStatus = 429;  // the HTTP status of a handle without an answer

    ConnectionsHub::SocialClients clients() {
        PublicScript* s = this;
        // The script comes in as an argument: the closure lives in the hub, which may be
        // gone when the fetch resumes.
        const auto fetch = [](PublicScript* script, QString handle) -> QCoro::Task<SocialPlatformData> {
            script->calls << handle;
            if (script->gate) co_await qCoro(script->gate, &QTimer::timeout);
            if (!script->answers.contains(handle)) throw ConnectionError::http(script->missingStatus);
            co_return script->answers.value(handle);
        };
        return {[s, fetch](QString handle, SocialPlatform) { return fetch(s, std::move(handle)); }};
    }
};

struct HubFixture {
    QString service = QStringLiteral("app.test.hub");
    std::shared_ptr<ts::MemoryKeychainBackend> dataKeyBackend = std::make_shared<ts::MemoryKeychainBackend>();
    std::shared_ptr<ts::MemoryKeychainBackend> secretsBackend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain dataKeychain{dataKeyBackend};
    ts::Keychain secretsKeychain{secretsBackend};
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/prefs.json")};
    KeychainManager secrets{service, QStringLiteral("app.test.legacy"), secretsKeychain, prefs, false};
    ts::FileProtection protection{dataKeychain, QStringLiteral("app.test.dataprotection")};
    ts::calendar::CalendarStore store{ts::test::homeFolder() + QStringLiteral("/vdir"), prefs};
    CalendarManager calendar{store};
    QDateTime clock = QDateTime::currentDateTimeUtc();
    MailScript script;
    ConnectionsHub::Readers readers{{}, [] { return 50; }, [] { return 60; }, {}};
    ConnectionsHub::SocialClients social;
    std::unique_ptr<ConnectionsHub> hub;

    // Each fixture has its own folder: a file sealed under another fixture's key would not open.
    QString folder =
        ts::test::homeFolder() + QStringLiteral("/Connections-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString directory() const { return folder; }

    ConnectionsHub::MailClients clients() {
        ConnectionsHub::MailClients c;
        MailScript* s = &script;
        c.fetchAPIInbox = [s](MailProvider provider, OAuthToken) -> QCoro::Task<MailAPIInbox> {
            s->calls << ts::rawValue(provider);
            if (s->gate) co_await qCoro(s->gate, &QTimer::timeout);
            if (!s->api.contains(provider)) throw ConnectionError::http(500);
            co_return s->api.value(provider)();
        };
        c.fetchIMAPInbox = [s](IMAPAccount account, QString password, int,
                               QDateTime) -> QCoro::Task<QList<EmailMessage>> {
            s->calls << account.email;
            if (s->gate) co_await qCoro(s->gate, &QTimer::timeout);
            const auto answer = s->imap.value(account.email.toLower());
            if (!answer) throw IMAPError::connection(QStringLiteral("refused"));
            co_return answer(account, password);
        };
        c.clientID = [s](MailProvider provider) { return provider == MailProvider::imap ? std::nullopt : s->clientID; };
        c.authorize = [s](OAuthConfig) -> QCoro::Task<OAuthToken> {
            if (!s->authorize) throw ConnectionError::authCancelled();
            co_return s->authorize();
        };
        c.refresh = [s](OAuthToken token, OAuthConfig) -> QCoro::Task<OAuthToken> {
            s->calls << QStringLiteral("refresh");
            if (!s->refresh) throw ConnectionError::authFailed(QStringLiteral("refresh refused"));
            co_return s->refresh(token);
        };
        return c;
    }

    // A sync still running (a screen shown starts one when the mail is stale) would
    // resume into the hub and keychain of a fixture that is gone.
    ~HubFixture() {
        if (hub) ts::test::waitUntil([this] { return !hub->isBusy(); }, 10000);
    }

    ConnectionsHub& make() { return make(clients()); }
    // `inBackground`: the files are read on the worker pool, as the application's hub reads them.
    ConnectionsHub& make(ConnectionsHub::MailClients with, bool inBackground = false) {
        hub.reset();
        hub = std::make_unique<ConnectionsHub>(ConnectionsHub::Setup{calendar, secrets, protection, directory(),
                                                                     std::move(with), [this] { return clock; }, readers,
                                                                     social, inBackground});
        return *hub;
    }

    void writeMailFile(const QByteArray& bytes) {
        QDir().mkpath(directory());
        protection.writeFile(directory() + QStringLiteral("/mail.json"), bytes);
    }
    QJsonObject readMailFile() {
        return QJsonDocument::fromJson(protection.readFile(directory() + QStringLiteral("/mail.json")).data).object();
    }

    OAuthToken token(qint64 secondsLeft, QString access = QStringLiteral("access")) const {
        return OAuthToken{std::move(access), QStringLiteral("refresh"), clock.addSecs(secondsLeft)};
    }
    // The secret as the keyring holds it, once queued work has run.
    std::optional<QString> secret(const QString& account) {
        ts::test::drainKeychainThread();
        const ts::KeychainRead read = secretsBackend->read(service, account);
        return read.found() ? std::optional<QString>(QString::fromUtf8(read.data)) : std::nullopt;
    }
    void storeToken(MailProvider provider, const OAuthToken& stored) {
        secrets.save(QString::fromUtf8(*ts::json::encode(stored)), ConnectionsHub::tokenAccount(provider));
        ts::test::drainKeychainThread();
    }

    // Signs in to Gmail with a scripted token; the inbox answers with no messages.
    void connectGmail() {
        script.authorize = [this] { return token(3600); };
        if (!script.api.contains(MailProvider::gmail)) script.api[MailProvider::gmail] = [] { return MailAPIInbox{}; };
        ts::test::run(hub->connectProvider(MailProvider::gmail));
    }
    // Adds an IMAP account whose inbox holds one message.
    bool addIMAP(const QString& email, const QString& password = QStringLiteral("app pass word"),
                 IMAPPreset preset = IMAPPreset::fastmail) {
        script.imap[email.trimmed().toLower()] = [this](const IMAPAccount& account, const QString&) {
            return QList<EmailMessage>{message(account.email + "#1", MailProvider::imap, clock, account.id)};
        };
        return ts::test::run(hub->addIMAPAccount(email, password, preset, std::nullopt, 993));
    }
};

}  // namespace hub_test
