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
#include <zlib.h>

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

// A body of zeros at the best ratio deflate has (about 1000:1), gzip or zlib: each
// megabyte is compressed alone (a full flush), so its bytes are the same every time.
class Bomb {
public:
    explicit Bomb(bool gzip) : m_pieces(pieces(gzip)), m_gzip(gzip) {}

    bool finished() const { return m_next > segmentCount + 1; }

    // The next piece of the body: the head, a megabyte's segment or the end.
    QByteArray next() {
        const qint64 index = m_next++;
        if (index == 0) return m_pieces.head;
        if (index < segmentCount) return m_pieces.segment;
        if (index > segmentCount) return {};
        // The last block and the check of all that was packed.
        QByteArray tail("\x03\x00", 2);
        quint32 crc = crc32(0, nullptr, 0), adler = adler32(0, nullptr, 0);
        const uLong crcOfSegment = crc32(0, reinterpret_cast<const Bytef*>(zeros().constData()), uInt(zeros().size()));
        const uLong adlerOfSegment =
            adler32(1, reinterpret_cast<const Bytef*>(zeros().constData()), uInt(zeros().size()));
        for (qint64 i = 0; i < segmentCount; ++i) {
            crc = quint32(crc32_combine(crc, crcOfSegment, zeros().size()));
            adler = quint32(adler32_combine(adler, adlerOfSegment, zeros().size()));
        }
        const auto put = [&tail](quint32 value, bool bigEndian) {
            for (int i = 0; i < 4; ++i) tail.append(char(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
        };
        if (m_gzip) {
            put(crc, false);
            put(quint32(MisbehavingServer::bombInflatedBytes), false);
        } else {
            put(adler, true);
        }
        return tail;
    }

private:
    static constexpr qint64 segmentCount = MisbehavingServer::bombInflatedBytes >> 20;
    struct Pieces {
        QByteArray head;     // the stream's header and its first segment
        QByteArray segment;  // every later one
    };

    static const QByteArray& zeros() {
        static const QByteArray bytes(1 << 20, '\0');
        return bytes;
    }

    static Pieces make(bool gzip) {
        Pieces made;
        z_stream stream{};
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return made;
        for (QByteArray* into : {&made.head, &made.segment}) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros().constData()));
            stream.avail_in = uInt(zeros().size());
            char buffer[16 * 1024];
            do {
                stream.next_out = reinterpret_cast<Bytef*>(buffer);
                stream.avail_out = sizeof buffer;
                deflate(&stream, Z_FULL_FLUSH);
                into->append(buffer, qsizetype(sizeof buffer - stream.avail_out));
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return made;
    }

    static const Pieces& pieces(bool gzip) {
        static const Pieces gzipPieces = make(true), zlibPieces = make(false);
        return gzip ? gzipPieces : zlibPieces;
    }

    const Pieces& m_pieces;
    bool m_gzip;
    qint64 m_next = 0;
};

QByteArray chunk(const QByteArray& bytes) { return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n"; }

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
                    std::shared_ptr<Bomb> bomb;
                    if (m_behaviour == Behaviour::gzipBomb || m_behaviour == Behaviour::deflateBomb)
                        bomb = std::make_shared<Bomb>(m_behaviour == Behaviour::gzipBomb);
                    const auto pump = [socket, queued, bomb] {
                        while (socket->state() == QAbstractSocket::ConnectedState && queued() < kQueuedBytes) {
                            if (!bomb) {
                                socket->write(chunk(QByteArray(kChunkBytes, ' ')));
                                continue;
                            }
                            if (bomb->finished()) break;
                            const QByteArray bytes = bomb->next();
                            socket->write(bytes.isEmpty() ? QByteArray("0\r\n\r\n") : chunk(bytes));
                        }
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
                        case Behaviour::gzipBomb:
                        case Behaviour::deflateBomb:
                            socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n") +
                                          (m_behaviour == Behaviour::gzipBomb      ? "Content-Encoding: gzip\r\n"
                                           : m_behaviour == Behaviour::deflateBomb ? "Content-Encoding: deflate\r\n"
                                                                                   : "") +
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
    if (m_behaviour == Behaviour::stall || m_behaviour == Behaviour::trickle) return;
    waitUntil([this] { return m_sent > 0; });
    // A bomb's 256 KB are 256 MB unpacked.
    const bool bomb = m_behaviour != Behaviour::endlessChunked;
    holdCallerWhileSending(m_sent + (bomb ? kHeldBytes / 256 : kHeldBytes), 1500);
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
