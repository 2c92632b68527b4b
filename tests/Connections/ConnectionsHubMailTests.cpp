// Mail synchronisation, token validity, accounts and the launch refresh of the hub.
#include "tests/Connections/HubFixture.h"

#include <gtest/gtest.h>

namespace hub_test {

TEST(ConnectionsHubSync, ProvidersInOrderAndAFailingAccountKeepsItsMessages) {
    HubFixture f;
    // The file must exist before the hub is made, as the hub loads it then. It holds one old
    // message per provider, so the result shows whose messages were replaced and whose were kept.
    f.writeMailFile(R"({"accounts":{"outlook":"Outlook","gmail":"Gmail"},"messages":[
        {"id":"old-g","provider":"gmail","fromName":"","fromAddress":"a@b","subject":"s","snippet":"","date":10,
         "isUnread":true,"isImportant":false,"labels":[]},
        {"id":"old-o","provider":"outlook","fromName":"","fromAddress":"a@b","subject":"s","snippet":"","date":20,
         "isUnread":true,"isImportant":false,"labels":[]}]})");
    ConnectionsHub& hub = f.make();
    f.storeToken(MailProvider::gmail, f.token(3600));
    // Ten seconds left is inside the sixty-second margin, so the hub tries to refresh before it
    // fetches. The Gmail token has an hour left and is used as it is.
    f.storeToken(MailProvider::outlook, f.token(10));  // expiring: the refresh fails
    f.script.api[MailProvider::gmail] = [&] {
        return MailAPIInbox{{message("new-g1", MailProvider::gmail, f.clock.addSecs(-60)),
                             message("new-g2", MailProvider::gmail, f.clock)},
                            QStringLiteral("me@gmail.com")};
    };
    // An answer is ready here, but the failed refresh must stop the account before its fetch, so
    // "outlook" is absent from the calls below.
    f.script.api[MailProvider::outlook] = [&] { return MailAPIInbox{}; };

    ts::test::run(hub.syncMail());
    // The accounts' fetches run side by side, each after its own sign-in: which calls first
    // is up to the keychain's answers. Their outcomes are taken in account order.
    QStringList calls = f.script.calls;
    calls.sort();
    EXPECT_EQ(calls, (QStringList{"gmail", "refresh"}));
    // Gmail's fetch replaces "old-g", while "old-o" survives Outlook's failure. The list runs from
    // newest to oldest: new-g2 is at the clock, new-g1 a minute earlier.
    EXPECT_EQ(ids(hub.messages()), (QStringList{"new-g2", "new-g1", "old-o"}));
    EXPECT_EQ(hub.lastError(), QStringLiteral("Outlook: Sign-in failed: refresh refused"));
    EXPECT_FALSE(hub.lastEmailSync());          // not a successful synchronisation
    EXPECT_TRUE(hub.signInNeeded().isEmpty());  // a refresh that may work next time
    // The address that came with the inbox replaces the placeholder "Gmail" from the file.
    EXPECT_EQ(hub.mailAccounts().value(MailProvider::gmail), QStringLiteral("me@gmail.com"));
    EXPECT_FALSE(hub.isBusy());
}

TEST(ConnectionsHubSync, EachFailingIMAPAccountIsOneLineAndNoConnectionChangesNothing) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    // With no account at all, a sync calls no service and records no time.
    ts::test::run(hub.syncMail());
    EXPECT_FALSE(hub.lastEmailSync());
    EXPECT_TRUE(f.script.calls.isEmpty());

    ASSERT_TRUE(f.addIMAP(QStringLiteral("one@fastmail.com")));
    ASSERT_TRUE(f.addIMAP(QStringLiteral("two@fastmail.com")));
    // Without a scripted answer an address behaves like a server that refuses the connection. Both
    // accounts have their first message by now.
    f.script.imap.clear();
    // The second account's password is gone: it fails without reaching the server.
    f.secrets.remove(ConnectionsHub::passwordAccount(hub.imapAccounts()[1].id));
    // The removal has to reach the keyring before the sync reads the password, or the second
    // account might still find it.
    ts::test::drainKeychainThread();
    // Adding the accounts has already logged calls, so the log starts empty and shows this sync
    // alone.
    f.script.calls.clear();
    ts::test::run(hub.syncMail());
    EXPECT_EQ(f.script.calls, QStringList{"one@fastmail.com"});
    // One line per failing account, in account order, each opening with the address so that the
    // user can tell them apart.
    EXPECT_EQ(hub.lastError(), QStringLiteral("one@fastmail.com: Couldn't reach the mail server (refused).\n"
                                              "two@fastmail.com: ") +
                                   IMAPError::authentication().message());
    EXPECT_EQ(hub.messages().size(), 2);  // both kept their previous message
}

// A failed synchronisation neither claims a sync time nor holds off the next refresh.
TEST(ConnectionsHubSync, OnlyASuccessfulSyncRecordsItsTime) {
    HubFixture f;
    f.make();
    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@fastmail.com")));
    const QDateTime added = f.clock;
    // Adding an account fetches its mail, and that counts as a successful sync.
    EXPECT_EQ(f.hub->lastEmailSync(), added);

    f.clock = f.clock.addSecs(3600);
    // Taking the answer out makes the server refuse, and keeping it lets the test put the same
    // answer back later.
    const auto answer = f.script.imap.take(QStringLiteral("me@fastmail.com"));  // the server refuses
    ts::test::run(f.hub->syncMail());
    EXPECT_TRUE(f.hub->lastError());
    EXPECT_EQ(f.hub->lastEmailSync(), added);
    // A new hub reads the time from the file, so this shows that the failed sync did not store a
    // new one either.
    f.make();
    EXPECT_EQ(f.hub->lastEmailSync(), added);

    // The next refresh, a minute later, tries again.
    f.clock = f.clock.addSecs(60);
    f.script.imap.insert(QStringLiteral("me@fastmail.com"), answer);
    f.script.calls.clear();
    ts::test::run(f.hub->refreshIfStale());
    EXPECT_EQ(f.script.calls, QStringList{"me@fastmail.com"});
    EXPECT_FALSE(f.hub->lastError());
    EXPECT_EQ(f.hub->lastEmailSync(), f.clock);
}

// A refresh the service refuses for good: the account waits for a new sign-in instead of
// failing at every synchronisation, across a restart, and a sign-in ends the wait.
TEST(ConnectionsHubSync, ARefusedRefreshWaitsForANewSignIn) {
    // Two refusals that trying again cannot cure. Compare the "refresh refused" failure in the
    // first test, which leaves signInNeeded empty.
    const QList<ConnectionError> refusals{ConnectionError::signInExpired(), ConnectionError::http(401)};
    for (const ConnectionError& refusal : refusals) {
        SCOPED_TRACE(refusal.message().toStdString());
        HubFixture f;
        f.make();
        f.script.api[MailProvider::gmail] = [&] {
            return MailAPIInbox{{message("g1", MailProvider::gmail, f.clock)}, QStringLiteral("me@gmail.com")};
        };
        f.connectGmail();
        ASSERT_EQ(ids(f.hub->messages()), QStringList{"g1"});
        const QDateTime synced = f.clock;
        // Two hours on, the token has run out, so the next sync must refresh it first.
        f.clock = f.clock.addSecs(7200);
        f.script.refresh = [&](const OAuthToken&) -> OAuthToken { throw refusal; };
        f.script.calls.clear();
        ts::test::run(f.hub->syncMail());
        // The log holds the refresh and no "gmail", so no fetch is tried with the old token.
        EXPECT_EQ(f.script.calls, QStringList{"refresh"});
        EXPECT_EQ(f.hub->lastError(), QStringLiteral("Gmail: ") + refusal.message());
        // The reason is kept with the provider, so the message can still be shown when later syncs
        // skip the account.
        EXPECT_EQ(f.hub->signInNeeded(), (QMap<MailProvider, QString>{{MailProvider::gmail, refusal.message()}}));
        EXPECT_EQ(f.hub->lastEmailSync(), synced);

        f.script.calls.clear();
        // A second sync, a restart and a refresh must all leave the service alone. The last
        // success is two hours old, so the silence at refreshIfStale comes from the waiting
        // account and not from fresh mail.
        ts::test::run(f.hub->syncMail());
        f.make();
        EXPECT_EQ(f.hub->signInNeeded().keys(), QList<MailProvider>{MailProvider::gmail});
        ts::test::run(f.hub->refreshIfStale());
        EXPECT_TRUE(f.script.calls.isEmpty());
        EXPECT_EQ(ids(f.hub->messages()), QStringList{"g1"});

        ts::test::run(f.hub->connectProvider(MailProvider::gmail));
        EXPECT_TRUE(f.hub->signInNeeded().isEmpty());
        // The new sign-in brings its own token, so the fetch follows at once without a refresh.
        EXPECT_EQ(f.script.calls, QStringList{"gmail"});
        EXPECT_EQ(f.hub->lastEmailSync(), f.clock);
        // The key is dropped from the file altogether, so a restart does not bring the wait back.
        EXPECT_FALSE(f.readMailFile().contains(QStringLiteral("signInNeeded")));
    }
}

// The keyring refuses the renewed token: a service that renews refresh tokens no longer
// takes the stored one, so the account asks for a new sign-in; otherwise the sync goes on.
TEST(ConnectionsHubSync, ARenewedTokenTheKeyringRefuses) {
    for (const bool renewsRefreshToken : {false, true}) {
        SCOPED_TRACE(renewsRefreshToken);
        HubFixture f;
        f.make();
        f.connectGmail();
        f.clock = f.clock.addSecs(7200);
        f.script.refresh = [&](const OAuthToken& old) {
            // The keyring starts failing inside the refresh, after the stored token has been read.
            // Failing earlier would test a token that cannot be read instead of one that cannot be
            // saved.
            f.secretsBackend->setFailing(true);
            // In the first round the service returns the same refresh token, in the second a new
            // one, "R2", which is lost when the keyring refuses it.
            return OAuthToken{QStringLiteral("fresh"), renewsRefreshToken ? QStringLiteral("R2") : old.refreshToken,
                              f.clock.addSecs(3600)};
        };
        f.script.calls.clear();
        ts::test::run(f.hub->syncMail());
        // The keyring must work again before the check below can read what it holds.
        f.secretsBackend->setFailing(false);
        const std::optional<QString> stored = f.secret(ConnectionsHub::tokenAccount(MailProvider::gmail));
        ASSERT_TRUE(stored);
        // In both rounds the old token is still stored whole: a refused write must not damage it.
        EXPECT_EQ(decodeStoredToken(*stored)->accessToken, QStringLiteral("access"));
        if (renewsRefreshToken) {
            // The sync stops after the refresh, as the stored refresh token is no longer good for
            // another one.
            EXPECT_EQ(f.script.calls, QStringList{"refresh"});
            EXPECT_EQ(f.hub->lastError(), QStringLiteral("Gmail: ") + ConnectionsHub::kRenewalNotKeptText);
            EXPECT_EQ(f.hub->signInNeeded().value(MailProvider::gmail), ConnectionsHub::kRenewalNotKeptText);
        } else {
            // The fresh access token serves this sync from memory. The stored refresh token still
            // works, so a later sync can renew again and the user need not hear of it.
            EXPECT_EQ(f.script.calls, (QStringList{"refresh", "gmail"}));
            EXPECT_FALSE(f.hub->lastError());
            EXPECT_TRUE(f.hub->signInNeeded().isEmpty());
        }
    }
}

// Every account's fetch starts before any has ended: one slow server holds up no other.
TEST(ConnectionsHubSync, AccountsAreFetchedSideBySide) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    f.script.api[MailProvider::gmail] = [&] { return MailAPIInbox{{message("g", MailProvider::gmail, f.clock)}, {}}; };
    f.connectGmail();
    ASSERT_TRUE(f.addIMAP(QStringLiteral("one@fastmail.com")));
    ASSERT_TRUE(f.addIMAP(QStringLiteral("two@fastmail.com")));

    QTimer gate;
    // The gate is not started yet, so a fetch that waits for it stays held. It is set after the
    // accounts are added, because their first fetches would otherwise hang.
    gate.setSingleShot(true);
    f.script.gate = &gate;
    f.script.calls.clear();
    // Holding the task instead of running it to its end lets the test look at the calls while the
    // fetches are pending.
    QCoro::Task<void> sync = hub.syncMail();
    const QStringList all{"gmail", "one@fastmail.com", "two@fastmail.com"};
    // The result is kept and checked later. An assertion here would leave the test with the sync
    // unfinished and the script still pointing at a timer that is gone.
    const bool allStarted = ts::test::waitUntil(
        [&] {
            return std::all_of(all.begin(), all.end(), [&](const QString& c) { return f.script.calls.contains(c); });
        },
        20000);
    gate.setSingleShot(false);  // opens for every fetch, however late it starts
    gate.start(0);
    ts::test::run(std::move(sync));
    gate.stop();
    EXPECT_TRUE(allStarted) << f.script.calls.join(u',').toStdString();
    EXPECT_FALSE(hub.lastError());
    // One message from each of the three accounts, so no fetch overwrote the result of another.
    EXPECT_EQ(ids(hub.messages()).size(), 3);
}

TEST(ConnectionsHubSync, TokensAreRefreshedWithinSixtySecondsOfExpiry) {
    // "used" is the access token handed to the caller and "stored" the one in the keyring
    // afterwards. With 30 seconds left both are renewed, with 61 neither is.
    struct Case {
        qint64 secondsLeft;
        bool clientID;
        QString used;
        QString stored;
    } cases[] = {
        {30, true, "fresh", "fresh"},
        {61, true, "access", "access"},
        {-600, false, "access", "access"},  // no client id: the stored token as it is
    };
    for (const Case& c : cases) {
        HubFixture f;
        ConnectionsHub& hub = f.make();
        f.storeToken(MailProvider::gmail, f.token(c.secondsLeft));
        if (!c.clientID) f.script.clientID.reset();
        // The script answers in every case, so a refresh that should not happen would show up as
        // "fresh".
        f.script.refresh = [&](const OAuthToken&) { return f.token(3600, QStringLiteral("fresh")); };
        const OAuthToken token = ts::test::run(hub.validToken(MailProvider::gmail));
        EXPECT_EQ(token.accessToken, c.used) << c.secondsLeft;
        const std::optional<QString> stored = f.secret(ConnectionsHub::tokenAccount(MailProvider::gmail));
        ASSERT_TRUE(stored);
        // A renewed token must also be saved, or the next call would start from the expiring one
        // again.
        EXPECT_EQ(decodeStoredToken(*stored)->accessToken, c.stored) << c.secondsLeft;
    }
    HubFixture none;
    ConnectionsHub& hub = none.make();
    // Turns the exception into a value that can be compared. The hub is passed as a parameter
    // because a coroutine copies its parameters into its own frame, while captures stay in the
    // lambda object.
    const auto missing = [](ConnectionsHub* hub) -> QCoro::Task<std::optional<ConnectionError>> {
        try {
            co_await hub->validToken(MailProvider::outlook);
        } catch (const ConnectionError& e) {
            co_return e;
        }
        co_return std::nullopt;
    };
    // Asking for a token of a provider that was never connected throws notConnected, with no
    // attempt to sign in.
    EXPECT_EQ(ts::test::run(missing(&hub)), ConnectionError::notConnected());
}

// A synchronisation waiting on the server while the account is disconnected must not
// bring the account's messages back.
TEST(ConnectionsHubSync, ADisconnectDuringAHeldSyncStaysDisconnected) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    f.script.api[MailProvider::gmail] = [&] { return MailAPIInbox{{message("g", MailProvider::gmail, f.clock)}, {}}; };
    f.connectGmail();
    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@fastmail.com")));
    ASSERT_EQ(hub.messages().size(), 2);

    // The gate goes in after both accounts have fetched once, so it holds the sync below and not
    // the setup.
    QTimer gate;
    gate.setSingleShot(true);
    f.script.gate = &gate;
    f.script.calls.clear();
    QCoro::Task<void> sync = hub.syncMail();
    // The task runs up to its first wait when it is called, so the hub is busy before the event
    // loop turns.
    EXPECT_TRUE(hub.isBusy());
    // The disconnects must come while a fetch is under way. Without this wait they could land
    // before any fetch had begun, which is a different case.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !f.script.calls.isEmpty(); }));
    hub.disconnect(MailProvider::gmail);
    hub.disconnect(MailProvider::imap);
    // The held answers arrive now, for accounts that no longer exist, and the hub has to drop
    // them.
    gate.start(0);
    ts::test::run(std::move(sync));
    EXPECT_TRUE(hub.messages().isEmpty());
    EXPECT_FALSE(hub.hasAnyConnection());
    EXPECT_FALSE(hub.isBusy());
    // The file is checked as well: messages written back there would return at the next start.
    EXPECT_TRUE(f.readMailFile().value("messages").toArray().isEmpty());
}

TEST(ConnectionsHubAccounts, IMAPInputIsCleanedAndChecked) {
    // A host is needed with the "other" preset, and one of spaces counts as none. The Microsoft
    // check takes any ending, as in hotmail.co.uk and live.de, and ignores case, but it compares
    // the whole domain name: outlookmail.com and olive.com contain "outlook" and "live" and still
    // pass.
    struct Case {
        const char* email;
        const char* password;
        IMAPPreset preset;
        std::optional<QString> host;
        std::optional<QString> error;  // none: added
    } cases[] = {
        {"me@example.test", "pw", IMAPPreset::other, std::nullopt, ConnectionsHub::kIncompleteIMAPText},
        {"me@example.test", "pw", IMAPPreset::other, QStringLiteral("   "), ConnectionsHub::kIncompleteIMAPText},
        {"no-at-sign", "pw", IMAPPreset::fastmail, std::nullopt, ConnectionsHub::kIncompleteIMAPText},
        {"me@fastmail.com", "   ", IMAPPreset::fastmail, std::nullopt, ConnectionsHub::kIncompleteIMAPText},
        {"me@hotmail.co.uk", "pw", IMAPPreset::other, QStringLiteral("imap.x"), ConnectionsHub::kMicrosoftConsumerText},
        {"me@Outlook.com", "pw", IMAPPreset::other, QStringLiteral("imap.x"), ConnectionsHub::kMicrosoftConsumerText},
        {"me@msn.com", "pw", IMAPPreset::other, QStringLiteral("imap.x"), ConnectionsHub::kMicrosoftConsumerText},
        {"me@live.de", "pw", IMAPPreset::other, QStringLiteral("imap.x"), ConnectionsHub::kMicrosoftConsumerText},
        {"me@outlookmail.com", "pw", IMAPPreset::other, QStringLiteral("imap.x"), std::nullopt},
        {"me@olive.com", "pw", IMAPPreset::other, QStringLiteral("imap.x"), std::nullopt},
    };
    for (const Case& c : cases) {
        // A fixture per case keeps an account added by one row out of the count of the next.
        HubFixture f;
        ConnectionsHub& hub = f.make();
        f.script.imap[QString::fromLatin1(c.email).toLower()] = [](const IMAPAccount&, const QString&) {
            return QList<EmailMessage>{};
        };
        const bool added = ts::test::run(hub.addIMAPAccount(c.email, c.password, c.preset, c.host, 993));
        EXPECT_EQ(added, !c.error) << c.email;
        EXPECT_EQ(hub.lastError(), c.error) << c.email;
        EXPECT_EQ(hub.imapAccounts().size(), c.error ? 0 : 1) << c.email;
    }

    // Trimmed, case kept, spaces out of the password, one account per address.
    HubFixture f;
    ConnectionsHub& hub = f.make();
    QString sent;
    // Captures the password as the server gets it. App passwords are often shown in groups of
    // four, and the spaces must be gone before the login.
    f.script.imap["me@fastmail.com"] = [&](const IMAPAccount&, const QString& password) {
        sent = password;
        return QList<EmailMessage>{};
    };
    ASSERT_TRUE(ts::test::run(
        hub.addIMAPAccount("  Me@Fastmail.com\n", "abcd efgh ijkl mnop", IMAPPreset::fastmail, std::nullopt, 993)));
    EXPECT_EQ(sent, QStringLiteral("abcdefghijklmnop"));
    const IMAPAccount first = hub.imapAccounts().value(0);
    EXPECT_EQ(first.email, QStringLiteral("Me@Fastmail.com"));
    // No host was passed, so it comes from the preset.
    EXPECT_EQ(first.host, QStringLiteral("imap.fastmail.com"));
    // The keyring gets the cleaned password too, so later syncs log in with the same text that was
    // tested.
    EXPECT_EQ(f.secret(ConnectionsHub::passwordAccount(first.id)), QStringLiteral("abcdefghijklmnop"));
    // The same address in another case updates the account. The id stays, and with it the name of
    // the keyring entry, while the new spelling of the address is taken over.
    ASSERT_TRUE(ts::test::run(hub.addIMAPAccount("me@FASTMAIL.com", "x", IMAPPreset::fastmail, std::nullopt, 993)));
    ASSERT_EQ(hub.imapAccounts().size(), 1);
    EXPECT_EQ(hub.imapAccounts()[0].id, first.id);
    EXPECT_EQ(hub.imapAccounts()[0].email, QStringLiteral("me@FASTMAIL.com"));
}

TEST(ConnectionsHubAccounts, AFailedTestOrKeyringWriteKeepsTheOldAccount) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@fastmail.com"), QStringLiteral("old")));
    const IMAPAccount old = hub.imapAccounts()[0];

    // The login test fails for an address that is already connected. The account, its message and
    // its password must come through untouched.
    f.script.imap["me@fastmail.com"] = [](const IMAPAccount&, const QString&) -> QList<EmailMessage> {
        throw IMAPError::authentication();
    };
    EXPECT_FALSE(
        ts::test::run(hub.addIMAPAccount("me@fastmail.com", "wrong", IMAPPreset::fastmail, std::nullopt, 993)));
    EXPECT_EQ(hub.lastError(), IMAPError::authentication().message());
    EXPECT_EQ(hub.imapAccounts(), QList<IMAPAccount>{old});
    EXPECT_EQ(hub.messages().size(), 1);
    // A password that fails the login must not replace the one that works, or the next sync would
    // fail as well.
    EXPECT_EQ(f.secret(ConnectionsHub::passwordAccount(old.id)), QStringLiteral("old"));

    // The keyring refuses the new password: nothing is added.
    f.secretsBackend->setFailing(true);
    // The login itself may succeed here, since the error checked below is the keyring's and not
    // the server's.
    EXPECT_FALSE(f.addIMAP(QStringLiteral("new@fastmail.com")));
    f.secretsBackend->setFailing(false);
    EXPECT_EQ(hub.lastError(), ConnectionsHub::kPasswordNotKeptText);
    EXPECT_EQ(hub.imapAccounts(), QList<IMAPAccount>{old});
    // The failed attempts must also clear the busy state, or the hub would look occupied for good.
    EXPECT_FALSE(hub.isBusy());
}

TEST(ConnectionsHubAccounts, SignInOutcomes) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    // IMAP has no sign-in of this kind: accounts come in through addIMAPAccount, so the hub
    // answers with a setup message. It also leaves an error for the next step to clear.
    ts::test::run(hub.connectProvider(MailProvider::imap));
    EXPECT_EQ(hub.lastError(), ConnectionError::setupNeeded(QStringLiteral("Email")).message());

    // Cancelled: the error clears and nothing is connected.
    ts::test::run(hub.connectProvider(MailProvider::gmail));
    // A cancel without a reason is the user's own choice, so no error is shown, and the one left
    // by the IMAP attempt goes away.
    EXPECT_FALSE(hub.lastError());
    EXPECT_TRUE(hub.mailAccounts().isEmpty());
    // Denied, with the service's reason: that is shown.
    f.script.authorize = []() -> OAuthToken { throw ConnectionError::authCancelled(QStringLiteral("User declined")); };
    ts::test::run(hub.connectProvider(MailProvider::gmail));
    EXPECT_EQ(hub.lastError(), QStringLiteral("Sign-in was cancelled: User declined"));
    EXPECT_TRUE(hub.mailAccounts().isEmpty());

    // The keyring refuses the token: not connected, and said so.
    f.script.authorize = [&] { return f.token(3600); };
    f.secretsBackend->setFailing(true);
    ts::test::run(hub.connectProvider(MailProvider::outlook));
    f.secretsBackend->setFailing(false);
    // An account listed without a stored token could not sync, so a refused write must leave no
    // connection behind.
    EXPECT_TRUE(hub.mailAccounts().isEmpty());
    EXPECT_EQ(hub.lastError(),
              QStringLiteral("The sign-in couldn't be saved in the keyring, so Outlook wasn't connected."));

    // The inbox comes without an address, so the account falls back to the provider's name,
    // "Outlook", as its label.
    f.script.api[MailProvider::outlook] = [&] {
        return MailAPIInbox{{message("o", MailProvider::outlook, f.clock)}, {}};
    };
    ts::test::run(hub.connectProvider(MailProvider::outlook));
    // The successful sign-in clears the keyring error from the attempt before.
    EXPECT_FALSE(hub.lastError());
    EXPECT_EQ(hub.mailAccounts().value(MailProvider::outlook), QStringLiteral("Outlook"));
    EXPECT_EQ(ids(hub.messages()), QStringList{"o"});
    EXPECT_TRUE(f.secret(ConnectionsHub::tokenAccount(MailProvider::outlook)));

    // Disconnecting removes the messages and the stored token, so nothing is left in the keyring
    // for this account.
    hub.disconnect(MailProvider::outlook);
    EXPECT_TRUE(hub.messages().isEmpty());
    EXPECT_FALSE(f.secret(ConnectionsHub::tokenAccount(MailProvider::outlook)));
}

TEST(ConnectionsHubRefresh, MailIsSynchronisedWhenMoreThan1800SecondsOld) {
    // No syncedAgo means never synced, which counts as stale. The limit itself, 1800, is still
    // fresh and 1801 is not. A negative age is a sync time ahead of the clock, which must not set
    // off a refresh.
    struct Case {
        std::optional<qint64> syncedAgo;
        bool syncs;
    } cases[] = {{std::nullopt, true}, {1800, false}, {1801, true}, {-300, false}};
    for (const Case& c : cases) {
        HubFixture f;
        f.clock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
        // The account is written straight to the file, without addIMAPAccount, because adding it
        // would fetch mail and record a sync time of its own.
        f.writeMailFile(QJsonDocument(QJsonObject{{"accounts", QJsonObject()},
                                                  {"messages", QJsonArray()},
                                                  {"imap", QJsonArray{QJsonObject{{"id", "A"},
                                                                                  {"email", "me@fastmail.com"},
                                                                                  {"preset", "fastmail"},
                                                                                  {"host", "imap.fastmail.com"},
                                                                                  {"port", 993}}}}})
                            .toJson());
        // The first case leaves the key out of the file altogether, which is how a hub that has
        // never synced looks.
        if (c.syncedAgo) {
            QJsonObject file =
                QJsonDocument::fromJson(f.protection.readFile(f.directory() + "/mail.json").data).object();
            // The file counts seconds from reference(). For 1801 the sync time is 11:29:59, and
            // for -300 it is 12:05:00, five minutes after the clock.
            file.insert("syncedAt", double(reference().secsTo(f.clock.addSecs(-*c.syncedAgo))));
            f.writeMailFile(QJsonDocument(file).toJson());
        }
        // The id "A" ties this password to the account in the file. Without it the account would
        // fail before reaching the server, and the log would stay empty even when a sync is due.
        f.secrets.save(QStringLiteral("pw"), ConnectionsHub::passwordAccount(QStringLiteral("A")));
        f.script.imap["me@fastmail.com"] = [](const IMAPAccount&, const QString&) { return QList<EmailMessage>{}; };
        ConnectionsHub& hub = f.make();
        ts::test::run(hub.refreshIfStale());
        // The log tells whether a sync ran: one call to the server, or none. The trailing number
        // names the failing case, and 0 stands for the one that never synced.
        EXPECT_EQ(f.script.calls, c.syncs ? QStringList{"me@fastmail.com"} : QStringList()) << c.syncedAgo.value_or(0);
    }
}

}  // namespace hub_test
