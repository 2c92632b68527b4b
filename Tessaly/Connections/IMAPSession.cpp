#include "Tessaly/Connections/IMAPSession.h"

#include "Tessaly/Connections/IMAPResponse.h"

#include "System/Foundation/Text.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <charconv>

namespace {

constexpr qint64 kReceiveChunk = 262144;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Deleted once control is back in the event loop: a read may end inside a socket signal.
template <typename T>
void deleteSoon(T* object) {
    if (object) object->deleteLater();
}

}  // namespace

IMAPSession::IMAPSession(QString host, quint16 port, IMAPSettings settings)
    : m_host(std::move(host)),
      m_port(port == 0 ? imap_settings::defaultPort : port),
      m_settings(std::move(settings)),
      m_context(new QObject, deleteSoon<QObject>),
      m_socket(new QSslSocket, deleteSoon<QSslSocket>),
      m_waitTimer(new QTimer(m_context.get())) {
    m_waitTimer->setSingleShot(true);
    QObject::connect(m_waitTimer, &QTimer::timeout, m_context.get(), [this] { wake(true); });
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_settings.extraCACertificates.isEmpty()) tls.addCaCertificates(m_settings.extraCACertificates);
    m_socket->setSslConfiguration(tls);

    QObject* context = m_context.get();
    const auto news = [this] { wake(false); };
    QObject::connect(m_socket.get(), &QSslSocket::encrypted, context, news);
    QObject::connect(m_socket.get(), &QSslSocket::readyRead, context, news);
    QObject::connect(m_socket.get(), &QSslSocket::disconnected, context, news);
    QObject::connect(m_socket.get(), &QSslSocket::sslErrors, context, [this](const QList<QSslError>& errors) {
        if (!m_failure && !errors.isEmpty()) m_failure = errors.first().errorString();
        wake(false);
    });
    QObject::connect(m_socket.get(), &QSslSocket::errorOccurred, context, [this](QAbstractSocket::SocketError error) {
        if (!m_failure)
            m_failure = error == QAbstractSocket::RemoteHostClosedError ? QStringLiteral("closed by server")
                                                                        : m_socket->errorString();
        wake(false);
    });
}

IMAPSession::~IMAPSession() {
    // Signals of a socket that lives on until the event loop deletes it reach no one.
    *m_alive = false;
    QObject::disconnect(m_socket.get(), nullptr, m_context.get(), nullptr);
    m_waitTimer->stop();
    m_socket->abort();
}

void IMAPSession::Wait::await_suspend(std::coroutine_handle<> waiting) {
    session.m_waiting = waiting;
    session.m_timedOut = false;
    session.m_waitTimer->start(timeout);
}

// Resumes the waiting read from the event loop, once, and never after the session ended.
void IMAPSession::wake(bool timedOut) {
    if (!m_waiting) return;
    const std::coroutine_handle<> waiting = std::exchange(m_waiting, {});
    m_waitTimer->stop();
    m_timedOut = timedOut;
    QMetaObject::invokeMethod(
        m_context.get(),
        [waiting, alive = m_alive] {
            if (*alive) waiting.resume();
        },
        Qt::QueuedConnection);
}

void IMAPSession::cancel() { m_socket->abort(); }

void IMAPSession::fail(IMAPError error) {
    cancel();
    throw error;
}

std::chrono::milliseconds IMAPSession::waitLimit(std::chrono::milliseconds limit) {
    if (m_deadline.hasExpired()) fail(IMAPError::timeout());
    if (m_deadline.isForever()) return limit;
    return std::min(limit, std::chrono::milliseconds(m_deadline.remainingTime()));
}

QCoro::Task<void> IMAPSession::open() {
    m_deadline = QDeadlineTimer(m_settings.transferTimeout);
    const QDeadlineTimer deadline(m_settings.openTimeout);
    m_socket->connectToHostEncrypted(m_host, m_port);
    for (;;) {
        if (m_socket->isEncrypted()) co_return;
        if (m_failure) fail(IMAPError::connection(*m_failure));
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            fail(IMAPError::connection(QStringLiteral("closed by server")));
        if (deadline.hasExpired()) fail(IMAPError::timeout());
        const auto remaining = waitLimit(std::chrono::milliseconds(deadline.remainingTime()));
        const bool woken = co_await Wait{*this, remaining};
        if (!woken) fail(IMAPError::timeout());
    }
}

void IMAPSession::write(const QByteArray& bytes) {
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->write(bytes) != bytes.size())
        fail(IMAPError::connection(m_failure.value_or(m_socket->errorString())));
}

QCoro::Task<void> IMAPSession::receive() {
    for (;;) {
        if (m_deadline.hasExpired()) fail(IMAPError::timeout());
        if (m_socket->bytesAvailable() > 0) {
            m_buffer.append(m_socket->read(kReceiveChunk));
            co_return;
        }
        if (m_failure) fail(IMAPError::connection(*m_failure));
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            fail(IMAPError::connection(QStringLiteral("closed by server")));
        const auto limit = waitLimit(m_settings.commandTimeout);
        const bool woken = co_await Wait{*this, limit};
        if (!woken && m_socket->bytesAvailable() == 0) fail(IMAPError::timeout());
    }
}

void IMAPSession::checkSize(qint64 responseSize) {
    if (responseSize > m_settings.maxResponseBytes)
        fail(IMAPError::server(QStringLiteral("the response is too large")));
}

QCoro::Task<QByteArray> IMAPSession::readLine() {
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = m_buffer.indexOf(kLineEnd, from);
        if (end >= 0) {
            QByteArray line = m_buffer.left(end + 2);
            m_buffer.remove(0, end + 2);
            co_return line;
        }
        from = std::max<qsizetype>(0, m_buffer.size() - 1);
        checkSize(m_buffer.size());  // a line without end
        co_await receive();
    }
}

QCoro::Task<QByteArray> IMAPSession::readBytes(qint64 count) {
    while (m_buffer.size() < count) co_await receive();
    QByteArray bytes = m_buffer.left(count);
    m_buffer.remove(0, count);
    co_return bytes;
}

QCoro::Task<QByteArray> IMAPSession::send(QString command) { return send(IMAPCommand{{command.toUtf8()}}); }

QCoro::Task<QByteArray> IMAPSession::send(IMAPCommand command) {
    const QByteArray tag = QStringLiteral("M%1").arg(++m_tag, 3, 10, QLatin1Char('0')).toLatin1();
    const QByteArray completion = tag + ' ';
    const bool isLogin = !command.pieces.isEmpty() && command.pieces.first().startsWith("LOGIN");
    QByteArray response;
    qsizetype next = 0;  // the piece to write when the server asks for it

    write(completion + command.pieces.value(next++) + kLineEnd);
    for (;;) {
        const QByteArray line = co_await readLine();
        response.append(line);
        if (const std::optional<qint64> literal = imapLiteralLength(line)) {
            if (*literal < 0 || *literal > m_settings.maxLiteralBytes)
                fail(IMAPError::server(QStringLiteral("the server announced a literal of %1 bytes").arg(*literal)));
            checkSize(response.size() + *literal);
            const QByteArray bytes = co_await readBytes(*literal);
            response.append(bytes);
            continue;
        }
        checkSize(response.size());
        if (line.startsWith('+') && next < command.pieces.size()) {
            write(command.pieces[next++] + kLineEnd);
            continue;
        }
        if (!line.startsWith(completion)) continue;

        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QString::fromLatin1(tag) + u" OK")) co_return response;
        if (isLogin || text.toUpper().contains(QLatin1String("AUTHENTICATIONFAILED")))
            fail(IMAPError::authentication());
        fail(IMAPError::server(ts::graphemePrefix(text.mid(completion.size()), 120).trimmed()));
    }
}
