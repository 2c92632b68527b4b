#pragma once
// One IMAP conversation over TLS (from the first byte; no STARTTLS): opens with a time
// limit, sends tagged commands one at a time and collects each command's whole response
// (untagged lines and literals) up to its tagged completion line. Never shared or reused;
// destroying it drops the connection.
#include "Tessaly/Connections/IMAPAccount.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <coroutine>
#include <memory>

class QSslSocket;
class QTimer;

// Limits and trust of an IMAP conversation.
struct IMAPSettings {
    // The TLS connection must be ready within this.
    std::chrono::milliseconds openTimeout{15000};
    // A command that receives no byte for this long fails with `timeout`.
    std::chrono::milliseconds commandTimeout{30000};
    // The whole conversation, from the start of `open()`, ends within this or fails with
    // `timeout`: a server that trickles bytes is not waited for without end.
    std::chrono::milliseconds transferTimeout{120000};
    // The largest literal, and the largest whole response, a server may announce.
    qint64 maxLiteralBytes = 8 * 1024 * 1024;
    qint64 maxResponseBytes = 32 * 1024 * 1024;
    // Trusted besides the system's authorities (a test server's own certificate).
    QList<QSslCertificate> extraCACertificates;
};

// A command as written: the first piece follows the tag; each further piece is sent
// after the server's continuation request ("+"), the one before it ending in a
// synchronizing literal announcement "{n}". CR LF ends every piece.
struct IMAPCommand {
    QList<QByteArray> pieces;
};

class IMAPSession {
public:
    IMAPSession(QString host, quint16 port, IMAPSettings settings = {});
    ~IMAPSession();
    IMAPSession(const IMAPSession&) = delete;
    IMAPSession& operator=(const IMAPSession&) = delete;

    // Connects and completes the TLS handshake. Throws IMAPError (connection, timeout).
    QCoro::Task<void> open();
    // Runs one command (without its tag) and returns its whole response, ending with
    // the tagged completion line. Throws IMAPError.
    QCoro::Task<QByteArray> send(QString command);
    QCoro::Task<QByteArray> send(IMAPCommand command);
    // Drops the connection (also done when the session is destroyed).
    void cancel();

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

private:
    // Suspends until the socket has news (true) or the time passes (false).
    struct Wait {
        IMAPSession& session;
        std::chrono::milliseconds timeout;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        bool await_resume() const noexcept { return !session.m_timedOut; }
    };
    void wake(bool timedOut);

    QCoro::Task<QByteArray> readLine();
    QCoro::Task<QByteArray> readBytes(qint64 count);
    // Appends at least one received byte to the buffer.
    QCoro::Task<void> receive();
    void write(const QByteArray& bytes);
    [[noreturn]] void fail(IMAPError error);
    void checkSize(qint64 responseSize);
    // The wait for the next news: `limit`, or less when the conversation's deadline is nearer.
    std::chrono::milliseconds waitLimit(std::chrono::milliseconds limit);

    QString m_host;
    quint16 m_port;
    IMAPSettings m_settings;
    std::unique_ptr<QObject, void (*)(QObject*)> m_context;  // owns the wait timer
    std::unique_ptr<QSslSocket, void (*)(QSslSocket*)> m_socket;
    QTimer* m_waitTimer;
    std::coroutine_handle<> m_waiting;
    bool m_timedOut = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QByteArray m_buffer;
    int m_tag = 0;
    std::optional<QString> m_failure;  // the socket's first error
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
};
