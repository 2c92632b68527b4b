// The inbox fetch against a real Dovecot on 127.0.0.1, with its own certificate and a
// mailbox seeded through Python's imaplib.
#include "Tessaly/Connections/IMAPInbox.h"
#include "tests/Connections/DovecotFixture.h"
#include "tests/Connections/HubFixture.h"

#include <gtest/gtest.h>

using namespace imap_test::dovecot;

// Runs the real inbox fetch against a live mail server, first directly and then through a
// ConnectionsHub. The static fetch() drives the coroutine to its end and turns a thrown IMAPError
// into a value, so a test can compare messages and errors alike. Server, port and seeded mailbox
// come from the base fixture, and the expected UIDs depend on the order in which it seeded them.
class IMAPDovecotTest : public imap_test::DovecotFixture {
protected:
    // Messages are assigned only when the fetch returns, so an outcome with an error has an empty
    // list.
    struct Outcome {
        QList<EmailMessage> messages;
        std::optional<IMAPError> error;
    };
    static Outcome fetch(QString user, QString password, IMAPSettings settings) {
        // The lambda captures nothing and takes its inputs by value: parameters are kept in the
        // coroutine's own frame across each suspension, captures would not be.
        const auto run = [](IMAPAccount account, QString password, IMAPSettings settings) -> QCoro::Task<Outcome> {
            Outcome outcome;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            try {
                outcome.messages = co_await fetchIMAPInbox(account, password, 40, now, settings);
            } catch (const IMAPError& e) {
                outcome.error = e;
            }
            co_return outcome;
        };
        // The fixed account id makes message ids predictable, such as "ACCOUNT-1#48" for UID 48.
        const IMAPAccount account{QStringLiteral("ACCOUNT-1"), std::move(user), IMAPPreset::other,
                                  QStringLiteral("127.0.0.1"), s_port};
        return ts::test::run(run(account, std::move(password), std::move(settings)));
    }
};

TEST_F(IMAPDovecotTest, FetchesTheNewestFortyOfTheLastThreeWeeks) {
    const Outcome outcome = fetch(kUser, kPassword, imap_test::trustingSettings());
    // The streamed text is evaluated only when the assertion fails, so the error is dereferenced
    // only when there is one.
    ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString() << "\n" << log().toStdString();
    const QList<EmailMessage>& messages = outcome.messages;
    ASSERT_EQ(messages.size(), 40);

    // Three old messages took UIDs 1-3; the 45 recent ones 4-48; the 40 highest are 9-48.
    QSet<QString> ids;
    for (const EmailMessage& m : messages) ids << m.id;
    QSet<QString> expected;
    for (int uid = 9; uid <= 48; ++uid) expected << QStringLiteral("ACCOUNT-1#%1").arg(uid);
    EXPECT_EQ(ids, expected);
    // Newest first, with no two dates equal.
    for (qsizetype i = 1; i < messages.size(); ++i) EXPECT_GT(messages[i - 1].date, messages[i].date);
    for (const EmailMessage& m : messages) EXPECT_GT(m.date, s_seededAt.addDays(-21));

    // Keyed by the part after the "#". A missing UID yields a default message from value(), so the
    // checks below fail on content instead of crashing.
    QHash<QString, EmailMessage> byUID;
    for (const EmailMessage& m : messages) byUID.insert(m.id.section(u'#', 1), m);
    const EmailMessage encoded = byUID.value("48");
    EXPECT_EQ(encoded.subject, QStringLiteral("Hello, wörld"));
    EXPECT_EQ(encoded.fromName, QStringLiteral("René Dupont"));
    EXPECT_EQ(encoded.fromAddress, QStringLiteral("rene@example.test"));
    EXPECT_EQ(encoded.snippet, QStringLiteral("Café crème, merci beaucoup."));
    EXPECT_EQ(byUID.value("47").snippet, QStringLiteral("Grüße aus Köln"));
    EXPECT_EQ(byUID.value("46").snippet, QStringLiteral("Only HTML & more"));
    EXPECT_FALSE(byUID.value("45").isUnread);
    EXPECT_TRUE(byUID.value("45").isImportant);
    // %3C and %3E are the escaped angle brackets around the message's own id. The numbers in the
    // seeded texts trail the UIDs by the three old messages: k41 has UID 44, "Message 40" has UID
    // 43.
    EXPECT_EQ(byUID.value("44").webLink, QStringLiteral("message://%3Ck41@example.test%3E"));
    EXPECT_EQ(byUID.value("43").subject, QStringLiteral("Message 40"));
    EXPECT_EQ(byUID.value("43").fromName, QStringLiteral("Sender"));
    EXPECT_TRUE(byUID.value("43").isUnread);
    EXPECT_FALSE(byUID.value("43").isImportant);
    EXPECT_FALSE(byUID.value("43").webLink);

    // Read-only: only the message seeded as seen is seen.
    EXPECT_EQ(peer({"seen"}), std::optional<QString>(QStringLiteral("45")));
}

TEST_F(IMAPDovecotTest, LoginOutcomes) {
    const Outcome wrong = fetch(kUser, QStringLiteral("not-the-password"), imap_test::trustingSettings());
    EXPECT_EQ(wrong.error, IMAPError::authentication());

    // A password beyond ASCII goes as a literal; the user's inbox is empty.
    const Outcome umlaut = fetch(kUmlautUser, kUmlautPassword, imap_test::trustingSettings());
    EXPECT_FALSE(umlaut.error) << umlaut.error->message().toStdString();
    EXPECT_TRUE(umlaut.messages.isEmpty());

    // Without the test's certificate the server is not trusted.
    const Outcome untrusted = fetch(kUser, kPassword, IMAPSettings{});
    ASSERT_TRUE(untrusted.error);
    EXPECT_EQ(untrusted.error->kind(), IMAPError::Kind::connection);
    EXPECT_TRUE(untrusted.error->message().startsWith(QStringLiteral("Couldn't reach the mail server (")));
    EXPECT_FALSE(untrusted.error->detail().isEmpty());
}

// The hub adds an account only once the server took its password, keeps the password in
// the keyring and fetches with it again later.
TEST_F(IMAPDovecotTest, TheHubAddsAnAccountTheServerAccepts) {
    hub_test::HubFixture f;
    ConnectionsHub::MailClients clients = f.clients();
    // Replaces just the IMAP part of the scripted clients with the real fetch. The limit and the
    // time still come from the hub and are passed on unchanged.
    clients.fetchIMAPInbox = [](IMAPAccount account, QString password, int limit, QDateTime now) {
        return fetchIMAPInbox(std::move(account), std::move(password), limit, std::move(now),
                              imap_test::trustingSettings());
    };
    ConnectionsHub& hub = f.make(clients);
    const auto add = [&](const QString& password) {
        return ts::test::run(
            hub.addIMAPAccount(kUser, password, IMAPPreset::other, QStringLiteral("127.0.0.1"), s_port));
    };

    EXPECT_FALSE(add(QStringLiteral("not-the-password")));
    EXPECT_EQ(hub.lastError(), IMAPError::authentication().message());
    EXPECT_TRUE(hub.imapAccounts().isEmpty());
    // Keyring work is queued on another thread; without waiting for it, the empty list could
    // merely mean that a write had not run yet.
    ts::test::drainKeychainThread();
    EXPECT_TRUE(f.secretsBackend->accounts(f.service).accounts.isEmpty());

    ASSERT_TRUE(add(kPassword)) << hub.lastError().value_or(QString()).toStdString();
    ASSERT_EQ(hub.imapAccounts().size(), 1);
    EXPECT_EQ(f.secret(ConnectionsHub::passwordAccount(hub.imapAccounts()[0].id)), kPassword);
    // Adding the account has already fetched its mail; no separate sync was asked for.
    EXPECT_EQ(hub.messages().size(), 40);

    // make() destroys the previous hub before building the next one over the same folder and
    // keyring, so the reference `hub` dangles from here on and the lines below go through f.hub.
    f.make(clients);  // a later start reads the account back and synchronises it
    ASSERT_EQ(f.hub->imapAccounts().size(), 1);
    ts::test::run(f.hub->syncMail());
    EXPECT_FALSE(f.hub->lastError()) << f.hub->lastError()->toStdString();
    EXPECT_EQ(f.hub->messages().size(), 40);
}
