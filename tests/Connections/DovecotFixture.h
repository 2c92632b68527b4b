/*
 * Brings up a mail server in SetUpTestSuite as a chain of steps: certificate, temporary folder,
 * accounts, configuration, process, open port, seeded mailbox. The first step that fails leaves
 * its reason in s_problem and ends the chain, and SetUp then reports that reason for each test.
 * Server, folder and port are static, so the tests of a suite share one mailbox and see what
 * earlier tests changed in it. Tests reach the server through s_port, and peer() reaches the same
 * mailbox through a separate client. TearDownTestSuite also copes with a chain that stopped
 * halfway.
 */
#pragma once
// A private Dovecot on 127.0.0.1 for the IMAP tests: its own folders, certificate and
// passwd-file with two users, TLS only, and a mailbox seeded through Python's imaplib.
// Started once per test suite; a test whose peer is missing fails under CI.
#include "tests/Connections/LoopbackTLS.h"
#include "tests/Support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <pwd.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace imap_test {

namespace dovecot {

inline const QString kDovecot = QStringLiteral("/usr/sbin/dovecot");
inline const QString kUser = QStringLiteral("user@example.test");
inline const QString kPassword = QStringLiteral("app-password");
// The second user has a password outside ASCII, so that a login depends on its encoding: the
// passwd-file holds it as UTF-8.
inline const QString kUmlautUser = QStringLiteral("umlaut@example.test");
inline const QString kUmlautPassword = QStringLiteral("grün-pässword");

// Compares bytes, not characters, because an umlaut takes two bytes in UTF-8: the 13 characters of
// kUmlautPassword are 15 bytes.
inline bool writeTextFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Port 0 lets the system choose. The probe stops listening when it goes out of scope, which leaves
// the port for Dovecot to bind.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Checks the TCP connection alone, without a TLS handshake, and waits at most 200 ms.
inline bool acceptsConnections(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

}  // namespace dovecot
using namespace dovecot;

// The suite's server; a test fails in SetUp when it could not start.
class DovecotFixture : public testing::Test {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline QProcess* s_dovecot = nullptr;
    static inline quint16 s_port = 0;
    // Empty means that the server is running and seeded.
    static inline QString s_problem;
    // The moment handed to the seeding helper in whole seconds, kept so that tests can work out
    // expected message dates.
    static inline QDateTime s_seededAt;

    // Needs s_folder, so it may be called only between its creation in SetUpTestSuite and the end
    // of the suite. The same holds for log().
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
        // Dovecot creates each user's maildir below this folder under the uid and gid from the
        // userdb entry, so the folder must belong to them. Without root it already does.
        if (root && chown(QFile::encodeName(path("mail")).constData(), mailUID, mailGID) != 0) {
            s_problem = "could not hand the mail folder to the dovecot user";
            return;
        }
        writeTextFile(path("passwd"),
                      kUser + ":{PLAIN}" + kPassword + "\n" + kUmlautUser + ":{PLAIN}" + kUmlautPassword + "\n");
        s_port = freeLoopbackPort();
        // The first arg call fills %1 to %5 at once, and the later ones fill %6, %7 and %8 in
        // turn, so their order matters. Dovecot's own %u has no digit and passes through
        // untouched. Port 0 switches the plain IMAP listener off, first_valid_uid admits the low
        // uids of system users, and auth_failure_delay lets tests of wrong passwords finish
        // without a pause.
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
        // The -F flag keeps Dovecot in the foreground, so that QProcess holds the real server
        // process and can stop it later.
        s_dovecot->start(kDovecot, {"-F", "-c", path("dovecot.conf")});
        if (!s_dovecot->waitForStarted(5000)) {
            s_problem = "dovecot did not start";
            return;
        }
        // Having started does not mean listening yet. Up to 50 tries with 100 ms between them give
        // about 5 seconds when connections are refused at once.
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
            // The server must be gone before its folder is deleted, since it keeps its sockets,
            // log and mail there. It gets 5 seconds to end by itself before it is killed.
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
        // The last 2000 bytes are enough to show why a start failed; a log that cannot be opened
        // gives an empty text.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
    }

    // Runs the imaplib helper as the test user; its output, or none on failure.
    static std::optional<QString> peer(QStringList arguments) {
        QProcess python;
        python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        python.start(ts::test::systemPython(),
                     QStringList{TESSALY_SOURCE_DIR "/tests/Connections/data/imap_peer.py", QString::number(s_port),
                                 imap_test::testCertificate().certificatePath, kUser, kPassword} +
                         arguments);
        // A helper still running after 60 seconds counts as failed, and the QProcess destructor
        // then kills it.
        if (!python.waitForFinished(60000) || python.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }

    // A derived fixture with its own SetUp has to call this one, or its tests run without a
    // server.
    void SetUp() override {
        if (!s_problem.isEmpty()) TS_PEER_MISSING(s_problem.toStdString());
    }
};

}  // namespace imap_test
