// The inbox fetch against a real Dovecot on 127.0.0.1, with its own certificate and a
// mailbox seeded through Python's imaplib.
#include "Tessaly/Connections/IMAPInbox.h"
#include "tests/Connections/HubFixture.h"
#include "tests/Connections/LoopbackTLS.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <pwd.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

const QString kDovecot = QStringLiteral("/usr/sbin/dovecot");
const QString kUser = QStringLiteral("user@example.test");
const QString kPassword = QStringLiteral("app-password");
const QString kUmlautUser = QStringLiteral("umlaut@example.test");
const QString kUmlautPassword = QStringLiteral("grün-pässword");

bool writeTextFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool acceptsConnections(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

}  // namespace

class IMAPDovecotTest : public testing::Test {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline QProcess* s_dovecot = nullptr;
    static inline quint16 s_port = 0;
    static inline QString s_problem;
    static inline QDateTime s_seededAt;

    static QString path(const QString& name) { return s_folder->filePath(name); }

    // A private Dovecot: its own folders, a passwd-file with the two users and one
    // maildir each, TLS only. As root its processes run as Debian's dovecot users.
    static void SetUpTestSuite() {
        if (!QFile::exists(kDovecot)) {
            s_problem = "dovecot-imapd is not installed";
            return;
        }
        if (!imap_test::testCertificate().valid()) {
            s_problem = "openssl could not make the test certificate";
            return;
        }
        s_folder = new QTemporaryDir;
        const bool root = geteuid() == 0;
        QString internalUser = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name), loginUser = internalUser;
        uid_t mailUID = geteuid();
        gid_t mailGID = getegid();
        if (root) {
            const passwd* dovecot = getpwnam("dovecot");
            if (!dovecot || !getpwnam("dovenull")) {
                s_problem = "the dovecot and dovenull users are missing";
                return;
            }
            internalUser = QStringLiteral("dovecot");
            loginUser = QStringLiteral("dovenull");
            mailUID = dovecot->pw_uid;
            mailGID = dovecot->pw_gid;
            // The login processes reach their sockets through this folder.
            QFile::setPermissions(s_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                        QFile::ExeOther);
        }
        QDir(s_folder->path()).mkpath(QStringLiteral("run"));
        QDir(s_folder->path()).mkpath(QStringLiteral("mail"));
        if (root && chown(QFile::encodeName(path("mail")).constData(), mailUID, mailGID) != 0) {
            s_problem = "could not hand the mail folder to the dovecot user";
            return;
        }
        writeTextFile(path("passwd"),
                      kUser + ":{PLAIN}" + kPassword + "\n" + kUmlautUser + ":{PLAIN}" + kUmlautPassword + "\n");
        s_port = freeLoopbackPort();
        const QString config =
            QStringLiteral(R"(protocols = imap
listen = 127.0.0.1
base_dir = %1/run
state_dir = %1/run
log_path = %1/dovecot.log
default_internal_user = %2
default_internal_group = %2
default_login_user = %3
first_valid_uid = 1
ssl = required
ssl_cert = <%4
ssl_key = <%5
auth_mechanisms = plain
auth_failure_delay = 0
passdb {
  driver = passwd-file
  args = %1/passwd
}
userdb {
  driver = static
  args = uid=%6 gid=%7 home=%1/mail/%u
}
mail_location = maildir:%1/mail/%u/Maildir
service imap-login {
  chroot =
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = %8
    ssl = yes
  }
}
service anvil {
  chroot =
}
)")
                .arg(s_folder->path(), internalUser, loginUser, imap_test::testCertificate().certificatePath,
                     imap_test::testCertificate().keyPath)
                .arg(mailUID)
                .arg(mailGID)
                .arg(s_port);
        writeTextFile(path("dovecot.conf"), config);
        s_dovecot = new QProcess;
        s_dovecot->setProcessChannelMode(QProcess::ForwardedChannels);
        s_dovecot->start(kDovecot, {"-F", "-c", path("dovecot.conf")});
        if (!s_dovecot->waitForStarted(5000)) {
            s_problem = "dovecot did not start";
            return;
        }
        for (int i = 0; i < 50 && !acceptsConnections(s_port); ++i) QThread::msleep(100);
        if (!acceptsConnections(s_port)) {
            s_problem = "dovecot is not listening: " + log();
            return;
        }
        s_seededAt = QDateTime::currentDateTimeUtc();
        if (!peer({"seed", QString::number(s_seededAt.toSecsSinceEpoch())}))
            s_problem = "seeding the mailbox failed: " + log();
    }

    static void TearDownTestSuite() {
        if (s_dovecot) {
            s_dovecot->terminate();
            if (!s_dovecot->waitForFinished(5000)) s_dovecot->kill();
            s_dovecot->waitForFinished(2000);
            delete s_dovecot;
            s_dovecot = nullptr;
        }
        delete s_folder;
        s_folder = nullptr;
    }

    static QString log() {
        QFile file(path("dovecot.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
    }

    // Runs the imaplib helper as the test user; its output, or none on failure.
    static std::optional<QString> peer(QStringList arguments) {
        QProcess python;
        python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        python.start(ts::test::systemPython(),
                     QStringList{TESSALY_TEST_DATA "/imap_peer.py", QString::number(s_port),
                                 imap_test::testCertificate().certificatePath, kUser, kPassword} +
                         arguments);
        if (!python.waitForFinished(60000) || python.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }

    void SetUp() override {
        if (!s_problem.isEmpty()) TS_PEER_MISSING(s_problem.toStdString());
    }

    struct Outcome {
        QList<EmailMessage> messages;
        std::optional<IMAPError> error;
    };
    static Outcome fetch(QString user, QString password, IMAPSettings settings) {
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
        const IMAPAccount account{QStringLiteral("ACCOUNT-1"), std::move(user), IMAPPreset::other,
                                  QStringLiteral("127.0.0.1"), s_port};
        return ts::test::run(run(account, std::move(password), std::move(settings)));
    }
};

TEST_F(IMAPDovecotTest, FetchesTheNewestFortyOfTheLastThreeWeeks) {
    const Outcome outcome = fetch(kUser, kPassword, imap_test::trustingSettings());
    ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString() << "\n" << log().toStdString();
    const QList<EmailMessage>& messages = outcome.messages;
    ASSERT_EQ(messages.size(), 40);

    // Three old messages took UIDs 1-3; the 45 recent ones 4-48; the 40 highest are 9-48.
    QSet<QString> ids;
    for (const EmailMessage& m : messages) ids << m.id;
    QSet<QString> expected;
    for (int uid = 9; uid <= 48; ++uid) expected << QStringLiteral("ACCOUNT-1#%1").arg(uid);
    EXPECT_EQ(ids, expected);
    for (qsizetype i = 1; i < messages.size(); ++i) EXPECT_GT(messages[i - 1].date, messages[i].date);
    for (const EmailMessage& m : messages) EXPECT_GT(m.date, s_seededAt.addDays(-21));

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
    ts::test::drainKeychainThread();
    EXPECT_TRUE(f.secretsBackend->accounts(f.service).accounts.isEmpty());

    ASSERT_TRUE(add(kPassword)) << hub.lastError().value_or(QString()).toStdString();
    ASSERT_EQ(hub.imapAccounts().size(), 1);
    EXPECT_EQ(f.secret(ConnectionsHub::passwordAccount(hub.imapAccounts()[0].id)), kPassword);
    EXPECT_EQ(hub.messages().size(), 40);

    f.make(clients);  // a later start reads the account back and synchronises it
    ASSERT_EQ(f.hub->imapAccounts().size(), 1);
    ts::test::run(f.hub->syncMail());
    EXPECT_FALSE(f.hub->lastError()) << f.hub->lastError()->toStdString();
    EXPECT_EQ(f.hub->messages().size(), 40);
}
