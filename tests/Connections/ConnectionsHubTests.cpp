// The connections hub's mail state, files, synchronisation and accounts, with scripted
// mail clients, an in-memory keyring and a vdir of its own.
#include "tests/Connections/HubFixture.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

namespace hub_test {

// Each row writes mail.json first and builds the hub afterwards, because the hub reads the file
// while make runs and the getters are checked straight away. A missing imap key is accepted and
// the message beside it still loads, while a missing messages key discards the gmail account too.
TEST(ConnectionsHubFiles, LoadKeepsKnownProvidersAndDropsWhatDoesNotDecode) {
    struct Case {
        const char* name;
        const char* json;
        QList<MailProvider> providers;
        int imapAccounts;
        int messages;
    } cases[] = {
        {"unknown provider dropped",
         R"({"accounts":{"gmail":"me@gmail.com","yahoo":"Y"},"messages":[]})",
         {MailProvider::gmail},
         0,
         0},
        {"no imap key",
         R"({"accounts":{},"messages":[{"id":"1","provider":"gmail","fromName":"","fromAddress":"a@b",
             "subject":"s","snippet":"","date":0,"isUnread":true,"isImportant":false,"labels":[]}]})",
         {},
         0,
         1},
        {"imap accounts",
         R"({"accounts":{},"messages":[],"imap":[{"id":"A1","email":"me@fastmail.com","preset":"fastmail",
             "host":"imap.fastmail.com","port":993}]})",
         {},
         1,
         0},
        {"no messages key: whole file ignored", R"({"accounts":{"gmail":"Gmail"}})", {}, 0, 0},
        {"one malformed message: whole file ignored",
         R"({"accounts":{"gmail":"Gmail"},"messages":[{"id":"1"}]})",
         {},
         0,
         0},
    };
    for (const Case& c : cases) {
        // A new fixture for each row keeps one row's file out of the next row's hub.
        HubFixture f;
        f.writeMailFile(c.json);
        ConnectionsHub& hub = f.make();
        EXPECT_EQ(hub.mailAccounts().keys(), c.providers) << c.name;
        EXPECT_EQ(hub.imapAccounts().size(), c.imapAccounts) << c.name;
        EXPECT_EQ(hub.messages().size(), c.messages) << c.name;
    }
}

// The unknown yahoo entry is dropped on load, so the save that follows writes back gmail alone.
// There is no syncedAt key until a sync has run.
TEST(ConnectionsHubFiles, SavesAccountsAsAnObjectAndDatesFrom2001) {
    HubFixture f;
    f.writeMailFile(R"({"accounts":{"gmail":"Gmail","yahoo":"Y"},"messages":[]})");
    ConnectionsHub& hub = f.make();
    hub.saveMail();
    QJsonObject saved = f.readMailFile();
    EXPECT_EQ(saved.value("accounts").toObject(), (QJsonObject{{"gmail", "Gmail"}}));
    EXPECT_EQ(saved.value("imap").toArray(), QJsonArray());
    EXPECT_FALSE(saved.contains("syncedAt"));

    // The message date and the hub's clock are both set to reference(), the zero point of the
    // stored dates, so the message and the sync time are both saved as 0.
    f.script.api[MailProvider::gmail] = [] {
        return MailAPIInbox{{message("g1", MailProvider::gmail, reference())}, {}};
    };
    f.clock = reference();
    f.storeToken(MailProvider::gmail, f.token(3600));
    ts::test::run(hub.syncMail());
    saved = f.readMailFile();
    EXPECT_EQ(saved.value("syncedAt").toDouble(), 0.0);
    EXPECT_EQ(saved.value("messages").toArray()[0].toObject().value("date").toDouble(), 0.0);
}

// A file that does not decode is kept aside before the next save replaces it.
TEST(ConnectionsHubFiles, AnUndecodableFileIsKeptAside) {
    HubFixture f;
    f.writeMailFile("{not json");
    ConnectionsHub& hub = f.make();
    EXPECT_TRUE(hub.mailAccounts().isEmpty());
    hub.saveMail();
    // The copy must hold the old bytes unchanged, while mail.json itself now holds a fresh state
    // that decodes.
    const QString aside = f.directory() + QStringLiteral("/mail.json.unreadable");
    ASSERT_TRUE(QFile::exists(aside));
    EXPECT_EQ(f.protection.readFile(aside).data, QByteArray("{not json"));
    EXPECT_TRUE(f.readMailFile().contains("messages"));
}

TEST(ConnectionsHubFiles, EraseAllLeavesNoFileAndNoSecret) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    f.connectGmail();
    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@fastmail.com")));
    // No social data was saved here, so an empty file is put in place to give the erase something
    // to remove.
    QFile social(f.directory() + QStringLiteral("/social.json"));
    ASSERT_TRUE(social.open(QIODevice::WriteOnly));
    social.close();
    // The sync time is taken before the erase because it is the one value expected to survive it;
    // accounts, messages, files and secrets all go.
    const std::optional<QDateTime> synced = hub.lastEmailSync();
    ASSERT_TRUE(synced);

    hub.eraseAll();
    // Secrets are removed on the keychain thread, so it has to finish before the backend is asked
    // what is left.
    ts::test::drainKeychainThread();
    EXPECT_FALSE(QFile::exists(f.directory() + QStringLiteral("/mail.json")));
    EXPECT_FALSE(QFile::exists(f.directory() + QStringLiteral("/social.json")));
    EXPECT_TRUE(f.secretsBackend->accounts(f.service).accounts.isEmpty());
    EXPECT_FALSE(hub.hasAnyConnection());
    EXPECT_TRUE(hub.messages().isEmpty());
    EXPECT_EQ(hub.lastEmailSync(), synced);
}

}  // namespace hub_test
