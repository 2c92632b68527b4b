/*
 * Plays the mail server for the IMAP tests inside the test process, over real TLS on the loopback
 * address. The certificate is made once and used on both ends: the server presents it and
 * trustingSettings() makes the client accept it. Each accepted connection goes to serve(), which
 * splits the incoming bytes into lines, records them and writes back what the script returns.
 * Everything runs on the event loop of the thread that created the server, so nothing is answered
 * while that loop stands still.
 */
#include "tests/Connections/LoopbackTLS.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace imap_test {

const TestCertificate& testCertificate() {
    // Runs once, and a failed attempt is kept as well, so openssl is not tried again. The object
    // is never destroyed, which keeps the returned reference valid to the end of the program.
    static TestCertificate* made = [] {
        auto* t = new TestCertificate;
        t->certificatePath = t->folder.filePath(QStringLiteral("cert.pem"));
        t->keyPath = t->folder.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       t->keyPath, "-out", t->certificatePath, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        // Also taken when openssl cannot be started. The certificate and key stay null, which
        // valid() reports.
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) return t;
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(t->certificatePath);
        if (!certificates.isEmpty()) t->certificate = certificates.first();
        QFile key(t->keyPath);
        if (key.open(QIODevice::ReadOnly)) t->key = QSslKey(key.readAll(), QSsl::Ec);
        return t;
    }();
    return *made;
}

IMAPSettings trustingSettings() {
    IMAPSettings settings;
    // A self-signed certificate is its own issuer, so it can serve as the CA.
    settings.extraCACertificates = {testCertificate().certificate};
    return settings;
}

ScriptedIMAPServer::ScriptedIMAPServer(Mode mode) : m_mode(mode) {
    if (mode == Mode::noHandshake) {
        m_server = std::make_unique<QTcpServer>();
    } else {
        auto tls = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(testCertificate().certificate);
        configuration.setPrivateKey(testCertificate().key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(configuration);
        m_server = std::move(tls);
    }
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) serve(socket);
    });
    // Port 0 lets the system choose a free one, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedIMAPServer::port() const { return m_server->serverPort(); }

void ScriptedIMAPServer::serve(QTcpSocket* socket) {
    ++connections;
    // The socket is now deleted with this object.
    socket->setParent(this);
    if (m_mode == Mode::noHandshake) return;
    // Sound because the one mode with a plain QTcpServer has returned above.
    auto* tls = static_cast<QSslSocket*>(socket);
    if (m_mode == Mode::closeAtOnce) {
        // If the handshake is already over, the encrypted signal will not come again, so both
        // states are handled.
        if (tls->isEncrypted())
            tls->disconnectFromHost();
        else
            QObject::connect(tls, &QSslSocket::encrypted, tls, [tls] { tls->disconnectFromHost(); });
        return;
    }
    // Holds an unfinished line between reads, one buffer for each connection.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(tls, &QSslSocket::readyRead, tls, [this, tls, pending] {
        pending->append(tls->readAll());
        qsizetype end;
        while ((end = pending->indexOf("\r\n")) >= 0) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 2);
            received << line;
            const QByteArray reply = answer ? answer(line) : QByteArray();
            if (reply.isEmpty()) continue;
            if (oneByteWrites)
                sendSlowly(tls, reply);
            else
                tls->write(reply);
        }
    });
}

void ScriptedIMAPServer::sendSlowly(QTcpSocket* socket, QByteArray bytes) {
    QPointer<QTcpSocket> guard(socket);
    // Byte i is written after byteInterval * i milliseconds, so with 2 ms byte 100 goes out at 200
    // ms. The guard covers a socket deleted in the meantime, and the flush keeps neighbouring
    // bytes from being sent together.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        QTimer::singleShot(int(byteInterval * i), this, [guard, byte = bytes.mid(i, 1)] {
            if (guard) {
                guard->write(byte);
                guard->flush();
            }
        });
}

}  // namespace imap_test
