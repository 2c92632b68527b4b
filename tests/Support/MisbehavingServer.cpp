#include "tests/Support/MisbehavingServer.h"

#include "tests/Support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace ts::test {

namespace {

struct Certificate {
    QSslCertificate certificate;
    QSslKey key;
};

// Made by openssl on first use; null when it cannot be.
const Certificate& certificate() {
    static const Certificate made = [] {
        Certificate out;
        QTemporaryDir folder;
        const QString cert = folder.filePath(QStringLiteral("cert.pem")),
                      key = folder.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
             "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) return out;
        const QList<QSslCertificate> read = QSslCertificate::fromPath(cert);
        QFile keyFile(key);
        if (read.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) return out;
        out.certificate = read.first();
        out.key = QSslKey(keyFile.readAll(), QSsl::Ec);
        return out;
    }();
    return made;
}

constexpr qint64 kChunkBytes = 64 * 1024;
constexpr qint64 kQueuedBytes = 256 * 1024;
constexpr qint64 kHeldBytes = 64 * 1024 * 1024;
constexpr qint64 kBufferedBytes = 24 * 1024 * 1024;

}  // namespace

struct MisbehavingServer::Worker {
    std::unique_ptr<QTcpServer> server;
};

MisbehavingServer::MisbehavingServer(Behaviour behaviour, bool tls) : m_behaviour(behaviour), m_tls(tls) {
    if (tls && certificate().certificate.isNull()) return;
    m_thread.start();
    m_context = std::make_unique<QObject>();
    m_context->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            m_worker = new Worker;
            if (m_tls) {
                auto server = std::make_unique<QSslServer>();
                QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
                configuration.setLocalCertificate(certificate().certificate);
                configuration.setPrivateKey(certificate().key);
                configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
                // As public servers do: HTTP/2 for a client that offers it (this server then
                // fails it: it speaks HTTP/1.1 only), HTTP/1.1 otherwise.
                configuration.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, "http/1.1"});
                server->setSslConfiguration(configuration);
                m_worker->server = std::move(server);
            } else {
                m_worker->server = std::make_unique<QTcpServer>();
            }
            QTcpServer* server = m_worker->server.get();
            QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this, server] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    ++m_open;
                    auto request = std::make_shared<QByteArray>();
                    auto answered = std::make_shared<bool>(false);
                    // Over TLS what waits for the network is the encrypted bytes.
                    auto* tlsSocket = qobject_cast<QSslSocket*>(socket);
                    const auto queued = [socket, tlsSocket] {
                        return socket->bytesToWrite() + (tlsSocket ? tlsSocket->encryptedBytesToWrite() : 0);
                    };
                    const auto pump = [socket, queued] {
                        while (socket->state() == QAbstractSocket::ConnectedState && queued() < kQueuedBytes)
                            socket->write(QByteArray::number(kChunkBytes, 16) + "\r\n" + QByteArray(kChunkBytes, ' ') +
                                          "\r\n");
                    };
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                        request->append(socket->readAll());
                        if (*answered || !request->contains("\r\n\r\n")) return;
                        *answered = true;
                        ++m_requests;
                        switch (m_behaviour) {
                        case Behaviour::stall: break;
                        case Behaviour::trickle: {
                            socket->write(
                                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Content-Length: 100000000\r\n\r\n");
                            auto* every = new QTimer(socket);
                            QObject::connect(every, &QTimer::timeout, socket, [this, socket] {
                                socket->write(" ");
                                ++m_sent;
                            });
                            every->start(50);
                            break;
                        }
                        case Behaviour::endlessChunked:
                            socket->write(
                                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n");
                            if (tlsSocket)
                                QObject::connect(tlsSocket, &QSslSocket::encryptedBytesWritten, socket,
                                                 [this, pump](qint64 n) {
                                                     m_sent += n;
                                                     pump();
                                                 });
                            else
                                QObject::connect(socket, &QIODevice::bytesWritten, socket, [this, pump](qint64 n) {
                                    m_sent += n;
                                    pump();
                                });
                            pump();
                            break;
                        }
                    });
                    auto closed = std::make_shared<bool>(false);
                    const auto close = [this, socket, closed] {
                        if (std::exchange(*closed, true)) return;
                        --m_open;
                        socket->deleteLater();
                    };
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, close);
                    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, close);
                }
            });
            if (server->listen(QHostAddress::LocalHost, 0)) m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

MisbehavingServer::~MisbehavingServer() {
    if (!m_context) return;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            delete m_worker;
            m_worker = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool MisbehavingServer::holdCallerWhileSending(qint64 bytes, int msecs) const {
    QElapsedTimer clock;
    clock.start();
    while (m_sent < bytes && !clock.hasExpired(msecs)) QThread::msleep(5);
    return m_sent >= bytes;
}

void MisbehavingServer::holdCallerOnceSending() const {
    if (m_behaviour != Behaviour::endlessChunked) return;
    waitUntil([this] { return m_sent > 0; });
    holdCallerWhileSending(m_sent + kHeldBytes, 1500);
}

bool MisbehavingServer::sentNoMoreThan(qint64 limit) const {
    waitUntil([this] { return m_open == 0; });
    return m_open == 0 && m_sent <= limit + kBufferedBytes;
}

QString MisbehavingServer::authority() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

QUrl MisbehavingServer::base() const {
    return QUrl((m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + authority());
}

QList<QSslCertificate> MisbehavingServer::certificates() const {
    return m_tls ? QList<QSslCertificate>{certificate().certificate} : QList<QSslCertificate>{};
}

}  // namespace ts::test
