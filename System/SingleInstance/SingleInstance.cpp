/*
 * Lets one process per folder act as the primary and carries messages and requests to it over a
 * local socket. claim() tries forward() and becomePrimary() in turn: the file lock decides who is
 * primary, the socket only carries data. Data travels as frames of a four-byte big-endian length
 * and a JSON body. An array holds messages, which take() acknowledges and deliver() queues for
 * messagesReceived; an object is a request, which answer() passes to the handler and answers with
 * a frame of its own.
 */
#include "System/SingleInstance/SingleInstance.h"

#include "System/Paths/Paths.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

const QString kSocketName = QStringLiteral("tessaly.sock");
const QString kLockName = QStringLiteral("tessaly.lock");
const QByteArray kAck = QByteArrayLiteral("ok\n");

// Takes the instance lock: flock() on the file, which the kernel lets go when the process
// ends however it ends, so there is no stale lock to clear and nothing to sync to disk.
// The file says who holds it as Qt's lock file does, which earlier versions took it with
// (they flock it too); the file stays when the lock goes. The descriptor, or -1.
int takeInstanceLock(const QString& path) {
    // There is no O_TRUNC, since a process that then fails to get the lock must not wipe the
    // holder's details. O_CLOEXEC keeps a program started from here from inheriting the
    // descriptor, which would hold the lock after this process ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    // Like every file of this user's: readable by the user alone.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                              QSysInfo::bootUniqueId() + '\n';
    // Emptied only once the lock is held, so that a shorter text leaves no tail of the previous
    // holder's. A failed write is ignored because the flock, not the text, is the lock.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, holder.constData(), size_t(holder.size()));
    }
    // The descriptor has to stay open for as long as the lock is wanted: closing it lets the lock
    // go.
    return fd;
}

// Shared by frame() and fitsHandOver(), so the size that is checked is the size that is sent.
QByteArray frameBody(const QStringList& messages) {
    return QJsonDocument(QJsonArray::fromStringList(messages)).toJson(QJsonDocument::Compact);
}

// The length counts the body without its own four bytes: the body ["a"] is sent as 00 00 00 05 and
// then five bytes.
QByteArray framed(const QByteArray& body) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

QByteArray frame(const QStringList& messages) { return framed(frameBody(messages)); }

QByteArray frame(const QJsonObject& object) { return framed(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// Whether the process at the other end of the socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket) {
    // The kernel supplies these credentials, not the peer's own data. If they cannot be read, the
    // answer is no.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? paths::runtimeFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() {
    // The server closes before the lock goes. In the other order a new primary could already be
    // listening at this path, and closing here would remove its socket file.
    if (m_server) m_server->close();
    if (m_lock >= 0) ::close(m_lock);
}

QString SingleInstance::socketPath() const { return QDir(m_folder).filePath(kSocketName); }

bool SingleInstance::folderIsPrivate(QString* error) const {
    if (!paths::ensurePrivateFolder(m_folder)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(m_folder);
        return false;
    }
    const QByteArray native = QFile::encodeName(m_folder);
    struct stat st {};
    // lstat() looks at the path itself, so a symbolic link fails the folder test even when it
    // points to a folder of this user.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        if (error) *error = QStringLiteral("%1 is not a folder of this user").arg(m_folder);
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (error) *error = QStringLiteral("cannot make %1 private").arg(m_folder);
        return false;
    }
    return true;
}

// Applies the limits before anything is sent; the byte limit is the one take() holds a frame to.
// `why` is written only on failure and may be null.
bool SingleInstance::fitsHandOver(const QStringList& messages, QString* why) {
    if (messages.size() > kMaximumLinksPerHandOver) {
        if (why)
            *why = QStringLiteral("too many links and files to hand over at once (%1; at most %2)")
                       .arg(messages.size())
                       .arg(kMaximumLinksPerHandOver);
        return false;
    }
    const qsizetype bytes = frameBody(messages).size();
    if (bytes <= kMaximumMessageBytes) return true;
    if (why)
        *why = QStringLiteral(
                   "the links and files to hand over to the running instance are too large "
                   "(%1 bytes; at most %2)")
                   .arg(bytes)
                   .arg(kMaximumMessageBytes);
    return false;
}

void SingleInstance::deliver(const QStringList& messages) {
    if (messages.isEmpty()) {
        // An empty hand-over still queues one empty batch, so messagesReceived is emitted for a
        // start without links.
        m_waiting.append(QStringList());
    } else {
        const QStringList taken = messages.mid(0, kMaximumLinksPerHandOver);
        if (taken.size() < messages.size())
            qWarning("tessaly: a hand-over of %lld links was cut to %d", qlonglong(messages.size()),
                     kMaximumLinksPerHandOver);
        // Cut into batches that keep their order: if kLinksPerTurn were 20, 45 links would go out
        // as 20, 20 and 5.
        for (qsizetype at = 0; at < taken.size(); at += kLinksPerTurn) m_waiting.append(taken.mid(at, kLinksPerTurn));
    }
    // A turn is already scheduled and will reach the new batches; a second timer would start a
    // second chain through the same queue.
    if (m_delivering) return;
    m_delivering = true;
    QTimer::singleShot(0, this, &SingleInstance::deliverNext);
}

void SingleInstance::deliverNext() {
    if (m_waiting.isEmpty()) {
        m_delivering = false;
        return;
    }
    const QStringList batch = m_waiting.takeFirst();
    // The next batch waits for the next turn: what came meanwhile (input, a signal) goes first.
    QTimer::singleShot(0, this, &SingleInstance::deliverNext);
    // Emitted last, with the next turn already scheduled, so a slot that runs its own event loop
    // does not hold back the remaining batches.
    Q_EMIT messagesReceived(batch);
}

// Blocks without needing an event loop. The timeout applies separately to connecting, writing and
// waiting for the reply, so a call can last about three times as long.
bool SingleInstance::forward(const QStringList& messages, int timeoutMSecs) const {
    if (!fitsHandOver(messages) || !folderIsPrivate()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMSecs)) return false;
    socket.write(frame(messages));
    if (!socket.waitForBytesWritten(timeoutMSecs)) return false;
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray reply;
    // The acknowledgement may arrive in pieces; a partial one does not count as success.
    while (reply.size() < kAck.size() && elapsed.elapsed() < timeoutMSecs) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMSecs - elapsed.elapsed())))) break;
        reply += socket.read(kAck.size() - reply.size());
    }
    return reply.startsWith(kAck);
}

// noInstance means that nothing was sent: the request was too large, the folder was not private or
// no connection was made. Once the write has begun, failures are noAnswer, because the running
// instance may have received the request.
SingleInstance::RequestOutcome SingleInstance::request(const QJsonObject& request, QJsonObject* answer,
                                                       int timeoutMSecs) const {
    const QByteArray bytes = frame(request);
    if (bytes.size() - 4 > kMaximumMessageBytes || !folderIsPrivate()) return RequestOutcome::noInstance;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(std::min(timeoutMSecs, 1000))) return RequestOutcome::noInstance;
    socket.write(bytes);
    QElapsedTimer elapsed;
    elapsed.start();
    // Writing and reading share one time budget, which starts after the connection. The floor of 1
    // matters because Qt's wait functions take -1 as no time limit.
    const auto left = [&] { return int(std::max<qint64>(1, timeoutMSecs - elapsed.elapsed())); };
    if (!socket.waitForBytesWritten(left())) return RequestOutcome::noAnswer;
    QByteArray reply;
    while (elapsed.elapsed() < timeoutMSecs) {
        // What has arrived is examined before more is read. An answer of {} is complete at six
        // bytes: four of length and two of body.
        if (reply.size() >= 4) {
            const quint32 length = qFromBigEndian<quint32>(reply.constData());
            if (length > kMaximumMessageBytes) return RequestOutcome::noAnswer;
            if (reply.size() >= qsizetype(4 + length)) {
                const QJsonDocument doc = QJsonDocument::fromJson(reply.mid(4, length));
                if (!doc.isObject()) return RequestOutcome::noAnswer;
                if (answer) *answer = doc.object();
                return RequestOutcome::answered;
            }
        }
        // Data may already have been buffered while the request was being written; waiting then
        // would be for further data that need not come.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(left())) break;
        reply += socket.read(4 + kMaximumMessageBytes - reply.size());
    }
    return RequestOutcome::noAnswer;
}

bool SingleInstance::becomePrimary(QString* error) {
    // m_server is set only after both the lock and the listening succeeded, so a repeated call has
    // nothing left to do.
    if (m_server) return true;
    if (!folderIsPrivate(error)) return false;
    const int lock = takeInstanceLock(QDir(m_folder).filePath(kLockName));
    if (lock < 0) {
        if (error) *error = QStringLiteral("another instance is running");
        return false;
    }
    // Holding the lock, any socket left in the folder is stale.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // On failure both server and lock are given back, so a later attempt, here or in another
    // process, can start afresh.
    if (!server->listen(socketPath())) {
        if (error) *error = QStringLiteral("cannot listen on %1: %2").arg(socketPath(), server->errorString());
        delete server;
        ::close(lock);
        return false;
    }
    m_lock = lock;
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

// Both attempts fail while another process holds the lock but does not listen yet, hence the loop.
// The five seconds are checked between rounds, so a blocking forward() can stretch them. With
// Role::primary the messages have not been delivered to anyone; that is left to the caller.
SingleInstance::Role SingleInstance::claim(const QStringList& messages, QString* error) {
    QElapsedTimer elapsed;
    elapsed.start();
    const bool fits = fitsHandOver(messages);
    while (true) {
        if (fits && forward(messages, 1000)) return Role::forwarded;
        if (becomePrimary(error)) return Role::primary;
        // The running instance would refuse it: say so rather than wait for it.
        if (!fits && folderIsPrivate()) {
            // Called again for its text, which replaces the message becomePrimary() put in
            // `error`.
            fitsHandOver(messages, error);
            return Role::failed;
        }
        if (!folderIsPrivate(error) || elapsed.elapsed() > 5000) return Role::failed;
        QThread::msleep(100);  // another instance is starting: wait for its socket
    }
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) take(socket);
}

void SingleInstance::take(QLocalSocket* socket) {
    // Taken over from the server that created it; the socket deletes itself once disconnected.
    socket->setParent(this);
    // At most one frame is held: a peer that keeps writing waits in the kernel's buffer,
    // neither growing this one nor holding this thread.
    socket->setReadBufferSize(4 + kMaximumMessageBytes);
    // Shared with the readyRead handler, which may run several times before a frame is complete.
    auto buffer = std::make_shared<QByteArray>();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Five seconds for the whole frame; arriving pieces do not restart the timer.
    deadline->start(5000);
    connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, deadline] {
        *buffer += socket->read(4 + kMaximumMessageBytes - buffer->size());
        if (buffer->size() < 4) return;
        const quint32 length = qFromBigEndian<quint32>(buffer->constData());
        // Checked before the length is used in a sum: 4 + 0xFFFFFFFF would wrap to 3 in 32 bits
        // and pass for a complete frame.
        if (length > kMaximumMessageBytes) {
            socket->abort();
            return;
        }
        if (buffer->size() < qsizetype(4 + length)) return;
        // One frame a connection: nothing more is read from it.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        // The deadline covers receiving only; the handler of a request may take longer than that.
        deadline->stop();
        const QJsonDocument doc = QJsonDocument::fromJson(buffer->mid(4, length));
        buffer->clear();
        if (doc.isObject()) {
            // Dropped without a reply, which request() reports as noAnswer.
            if (!m_requestHandler || !peerIsThisUser(*socket)) {
                socket->abort();
                return;
            }
            answer(socket, doc.object());
            return;
        }
        if (!doc.isArray()) {
            socket->abort();
            return;
        }
        QStringList messages;
        for (const auto& v : doc.array())
            if (v.isString()) messages.append(v.toString());
        // Acknowledges receipt, not handling: deliver() only queues, so the sender does not wait
        // for the slots.
        socket->write(kAck);
        socket->disconnectFromServer();  // once the acknowledgement has gone
        deliver(messages);
    });
}

// The request is taken by value because the coroutine outlives the caller's temporary. The socket
// can be deleted while the handler runs, so it is reached through a guarded pointer after the
// co_await.
QCoro::Task<> SingleInstance::answer(QLocalSocket* socket, QJsonObject request) {
    ++m_requestsInFlight;
    QPointer<QLocalSocket> guard(socket);
    const QJsonObject reply = co_await m_requestHandler(std::move(request));
    if (!guard || guard->state() != QLocalSocket::ConnectedState) {
        requestDone();
        co_return;
    }
    // Done once the answer has gone, or the asker left, or it took no answer in time.
    auto counted = std::make_shared<bool>(false);
    // One socket emits both disconnected and destroyed; the shared flag makes the two lower the
    // count once.
    const std::function<void()> done = [this, counted] {
        if (std::exchange(*counted, true)) return;
        requestDone();
    };
    // Connected before the write and the disconnect, so that a connection ending at once is still
    // counted.
    connect(guard, &QLocalSocket::disconnected, this, done);
    connect(guard, &QObject::destroyed, this, done);
    // A peer that never reads its answer would keep the request in flight; the abort emits
    // disconnected and so runs `done`.
    QTimer::singleShot(30000, guard.data(), &QLocalSocket::abort);
    guard->write(frame(reply));
    guard->disconnectFromServer();
}

// Emits each time the count falls back to zero, not just once in the object's life.
void SingleInstance::requestDone() {
    if (--m_requestsInFlight == 0) Q_EMIT requestsAnswered();
}

}  // namespace ts

#include "moc_SingleInstance.cpp"
