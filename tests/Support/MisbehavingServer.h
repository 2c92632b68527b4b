#pragma once
// An HTTP/1.1 server on 127.0.0.1 that answers every request badly in one way, on a thread
// of its own (so it goes on writing while the thread under test is busy, as a remote server
// does), over plain TCP or TLS with a certificate made for the test program by openssl. Over
// TLS it offers HTTP/2 first, as public servers do, and fails a client that takes it.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>

namespace ts::test {

class MisbehavingServer {
public:
    enum class Behaviour {
        stall,           // reads the request and never answers
        trickle,         // answers 200 with a long Content-Length, then a byte every 50 ms
        endlessChunked,  // answers 200 with a chunked body that never ends, written as fast as it is taken
        gzipBomb,        // answers 200 with Content-Encoding gzip: 100 MB that inflate to 100 GB of zeros
        deflateBomb,     // the same with Content-Encoding deflate (a zlib stream)
    };
    // The bytes a bomb's body inflates to, and about what it sends in all: more than the
    // sockets' buffers hold, so a client that stops reading is seen to stop.
    static constexpr qint64 bombInflatedBytes = qint64(100) << 30;
    static constexpr qint64 bombBytes = qint64(100) << 20;
    explicit MisbehavingServer(Behaviour behaviour, bool tls = false);
    ~MisbehavingServer();
    MisbehavingServer(const MisbehavingServer&) = delete;
    MisbehavingServer& operator=(const MisbehavingServer&) = delete;

    // False when it could not listen (or, for TLS, no certificate could be made).
    bool listening() const { return m_port != 0; }
    QString authority() const;  // "127.0.0.1:<port>"
    QUrl base() const;          // "http(s)://127.0.0.1:<port>"
    // The certificate to trust for the TLS server.
    QList<QSslCertificate> certificates() const;

    int requests() const { return m_requests; }
    // Body bytes the connections have taken so far.
    qint64 bytesSent() const { return m_sent; }
    // Connections still open.
    int openConnections() const { return m_open; }
    // Keeps the calling thread from its events until the server has sent `bytes` or `msecs`
    // have passed, as a busy window thread does: a transfer that reads ahead without bound
    // takes in all the server sends meanwhile. Returns whether the bytes were sent.
    bool holdCallerWhileSending(qint64 bytes, int msecs) const;
    // Once an endless body or a bomb has begun, holds the caller for a moment (1.5 s, or until
    // 64 MB more went, 256 KB of a bomb): long enough for a transfer without a bound to take in
    // far past any limit. Nothing for the other behaviours.
    void holdCallerOnceSending() const;
    // Once every connection has closed: whether the server sent no more than `limit` and
    // what the sockets' buffers on both sides hold (24 MB).
    bool sentNoMoreThan(qint64 limit) const;

private:
    struct Worker;
    Behaviour m_behaviour;
    bool m_tls;
    quint16 m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_open{0};
    QThread m_thread;
    std::unique_ptr<QObject> m_context;  // lives on m_thread
    Worker* m_worker = nullptr;          // made and deleted on m_thread
};

}  // namespace ts::test
