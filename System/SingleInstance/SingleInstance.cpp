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
#include <QPointer>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    // Written over what the last holder wrote and then cut to its length, not emptied first:
    // emptying frees the file's block, which a file system mounted to discard freed blocks
    // does at once, on this thread.
    if (::pwrite(fd, holder.constData(), size_t(holder.size()), 0) == ssize_t(holder.size())) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, off_t(holder.size()));
    }
    return fd;
}

// The address of the socket at `path`; false when the path is too long for one.
bool socketAddress(const QString& path, sockaddr_un* address) {
    const QByteArray native = QFile::encodeName(path);
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof address->sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

// A listening socket at `path`, readable and writable by this user alone, or -1 (with
// errno set). As Qt's user-access option makes it, without the folder that option makes
// and removes around it (removing a folder frees its block, which may be discarded on
// this thread): the socket lies in a folder of this user's alone, and it takes no
// connection before it is narrowed.
int listeningSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address;
    if (!socketAddress(path, &address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

QByteArray frameBody(const QStringList& messages) {
    return QJsonDocument(QJsonArray::fromStringList(messages)).toJson(QJsonDocument::Compact);
}

QByteArray framed(const QByteArray& body) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

QByteArray frame(const QStringList& messages) { return framed(frameBody(messages)); }

QByteArray frame(const QJsonObject& object) { return framed(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// Whether the process at the other end of the socket runs as this user.
bool peerIsThisUser(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

// The client's end of a connection to the running instance: blocking calls, each bounded
// by the time it is given.
class Client {
public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() {
        if (m_fd >= 0) ::close(m_fd);
    }

    // Connects to the socket at `path`; false when nothing listens there. A running
    // instance whose queue of connections is full is waited for.
    bool connectTo(const QString& path, int timeoutMSecs) {
        sockaddr_un address;
        if (!socketAddress(path, &address)) return false;
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0) return false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            if (errno == EINTR) continue;
            if (errno == EINPROGRESS) {
                int failure = 0;
                socklen_t length = sizeof failure;
                return wait(POLLOUT, timeoutMSecs) &&
                       ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
            }
            if (errno != EAGAIN || elapsed.elapsed() >= timeoutMSecs) return false;
            ::poll(nullptr, 0, 10);
        }
        return true;
    }

    // Writes all of `bytes` within the time.
    bool send(const QByteArray& bytes, int timeoutMSecs) {
        QElapsedTimer elapsed;
        elapsed.start();
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                if (!wait(POLLOUT, timeoutMSecs - elapsed.elapsed())) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // Appends what has come, waiting for it until `timeoutMSecs` after `since` started;
    // false at the end of the time or of the connection with nothing more.
    bool receive(QByteArray* into, const QElapsedTimer& since, int timeoutMSecs) {
        while (true) {
            char chunk[16 * 1024];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                into->append(chunk, n);
                return true;
            }
            if (n == 0) return false;
            if (errno == EINTR) continue;
            if (errno != EAGAIN || !wait(POLLIN, timeoutMSecs - since.elapsed())) return false;
        }
    }

private:
    bool wait(short events, qint64 timeoutMSecs) {
        if (timeoutMSecs <= 0) return false;
        pollfd one{m_fd, events, 0};
        int ready;
        do ready = ::poll(&one, 1, int(timeoutMSecs));
        while (ready < 0 && errno == EINTR);
        return ready > 0;
    }

    int m_fd = -1;
};

}  // namespace

// One connection of a later start, read as it comes and written without waiting on it.
class SingleInstance::Connection : public QObject {
public:
    Connection(int fd, QObject* parent)
        : QObject(parent), m_fd(fd), m_read(fd, QSocketNotifier::Read), m_write(fd, QSocketNotifier::Write) {
        m_write.setEnabled(false);
        connect(&m_read, &QSocketNotifier::activated, this, &Connection::readMore);
        connect(&m_write, &QSocketNotifier::activated, this, &Connection::writeMore);
    }
    ~Connection() override { close(); }

    int descriptor() const { return m_fd; }
    // Still connected, with nothing asked to end it.
    bool isOpen() const { return m_fd >= 0 && !m_ending; }
    // What has come and not been taken.
    QByteArray& received() { return m_received; }
    // Called after bytes came (the connection still open).
    void setOnReceived(std::function<void()> onReceived) { m_onReceived = std::move(onReceived); }

    // Writes `bytes`, then ends the connection.
    void sendAndEnd(const QByteArray& bytes) {
        if (!isOpen()) return;
        m_sending += bytes;
        m_ending = true;
        m_read.setEnabled(false);  // nothing more is taken; a peer that leaves fails the write
        writeMore();
    }
    // Ends the connection now, dropping what waits to be written.
    void abort() {
        close();
        deleteLater();
    }

private:
    void readMore() {
        bool ended = false;
        const qsizetype before = m_received.size();
        // At most one frame's worth per turn: a peer that keeps writing cannot hold this
        // thread or grow the buffer past it (the rest waits for the next turn).
        while (m_received.size() < 4 + kMaximumMessageBytes) {
            char chunk[64 * 1024];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                m_received.append(chunk, n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            ended = n == 0 || errno != EAGAIN;
            break;
        }
        // What came before the end is taken first.
        if (m_received.size() > before && m_onReceived) {
            QPointer<Connection> alive(this);
            m_onReceived();
            if (!alive || m_fd < 0) return;
        }
        if (ended) abort();
    }

    void writeMore() {
        while (!m_sending.isEmpty()) {
            const ssize_t n = ::send(m_fd, m_sending.constData(), size_t(m_sending.size()), MSG_NOSIGNAL);
            if (n > 0) {
                m_sending.remove(0, n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                m_write.setEnabled(true);
                return;
            } else {
                break;  // the peer went away: nothing more to write
            }
        }
        if (m_ending) abort();
    }

    void close() {
        if (m_fd < 0) return;
        m_read.setEnabled(false);
        m_write.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    QSocketNotifier m_read, m_write;
    QByteArray m_received, m_sending;
    std::function<void()> m_onReceived;
    bool m_ending = false;
};

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? paths::runtimeFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (m_listener >= 0) {
        delete m_listening;
        ::close(m_listener);
        // Still holding the lock: the socket is this instance's own.
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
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
        m_waiting.append(QStringList());
    } else {
        const QStringList taken = messages.mid(0, kMaximumLinksPerHandOver);
        if (taken.size() < messages.size())
            qWarning("tessaly: a hand-over of %lld links was cut to %d", qlonglong(messages.size()),
                     kMaximumLinksPerHandOver);
        for (qsizetype at = 0; at < taken.size(); at += kLinksPerTurn) m_waiting.append(taken.mid(at, kLinksPerTurn));
    }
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
    Q_EMIT messagesReceived(batch);
}

bool SingleInstance::forward(const QStringList& messages, int timeoutMSecs) const {
    if (!fitsHandOver(messages) || !folderIsPrivate()) return false;
    Client client;
    if (!client.connectTo(socketPath(), timeoutMSecs) || !client.send(frame(messages), timeoutMSecs)) return false;
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray reply;
    while (reply.size() < kAck.size() && client.receive(&reply, elapsed, timeoutMSecs)) {}
    return reply.startsWith(kAck);
}

SingleInstance::RequestOutcome SingleInstance::request(const QJsonObject& request, QJsonObject* answer,
                                                       int timeoutMSecs) const {
    const QByteArray bytes = frame(request);
    if (bytes.size() - 4 > kMaximumMessageBytes || !folderIsPrivate()) return RequestOutcome::noInstance;
    Client client;
    if (!client.connectTo(socketPath(), std::min(timeoutMSecs, 1000))) return RequestOutcome::noInstance;
    QElapsedTimer elapsed;
    elapsed.start();
    if (!client.send(bytes, timeoutMSecs)) return RequestOutcome::noAnswer;
    QByteArray reply;
    do {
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
    } while (client.receive(&reply, elapsed, timeoutMSecs));
    return RequestOutcome::noAnswer;
}

bool SingleInstance::becomePrimary(QString* error) {
    if (m_listener >= 0) return true;
    if (!folderIsPrivate(error)) return false;
    const int lock = takeInstanceLock(QDir(m_folder).filePath(kLockName));
    if (lock < 0) {
        if (error) *error = QStringLiteral("another instance is running");
        return false;
    }
    // Holding the lock, any socket left in the folder is stale.
    ::unlink(QFile::encodeName(socketPath()).constData());
    const int socket = listeningSocket(socketPath());
    if (socket < 0) {
        if (error) *error = QStringLiteral("cannot listen on %1: %2").arg(socketPath(), qt_error_string(errno));
        ::close(lock);
        return false;
    }
    m_lock = lock;
    m_listener = socket;
    m_listening = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::acceptConnection);
    return true;
}

SingleInstance::Role SingleInstance::claim(const QStringList& messages, QString* error) {
    QElapsedTimer elapsed;
    elapsed.start();
    const bool fits = fitsHandOver(messages);
    while (true) {
        if (fits && forward(messages, 1000)) return Role::forwarded;
        if (becomePrimary(error)) return Role::primary;
        // The running instance would refuse it: say so rather than wait for it.
        if (!fits && folderIsPrivate()) {
            fitsHandOver(messages, error);
            return Role::failed;
        }
        if (!folderIsPrivate(error) || elapsed.elapsed() > 5000) return Role::failed;
        QThread::msleep(100);  // another instance is starting: wait for its socket
    }
}

void SingleInstance::acceptConnection() {
    while (true) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none waiting, or out of descriptors until one closes
        }
        take(new Connection(fd, this));
    }
}

void SingleInstance::take(Connection* connection) {
    auto* deadline = new QTimer(connection);
    deadline->setSingleShot(true);
    deadline->start(5000);
    connect(deadline, &QTimer::timeout, connection, [connection] { connection->abort(); });
    connection->setOnReceived([this, connection, deadline] {
        QByteArray& buffer = connection->received();
        if (buffer.size() < 4) return;
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length > kMaximumMessageBytes) {
            connection->abort();
            return;
        }
        if (buffer.size() < qsizetype(4 + length)) return;
        const QJsonDocument doc = QJsonDocument::fromJson(buffer.mid(4, length));
        buffer.clear();
        if (doc.isObject()) {
            deadline->stop();
            if (!m_requestHandler || !peerIsThisUser(connection->descriptor())) {
                connection->abort();
                return;
            }
            answer(connection, doc.object());
            return;
        }
        if (!doc.isArray()) {
            connection->abort();
            return;
        }
        QStringList messages;
        for (const auto& v : doc.array())
            if (v.isString()) messages.append(v.toString());
        connection->sendAndEnd(kAck);
        deliver(messages);
    });
}

QCoro::Task<> SingleInstance::answer(Connection* connection, QJsonObject request) {
    QPointer<Connection> guard(connection);
    const QJsonObject reply = co_await m_requestHandler(std::move(request));
    if (!guard || !guard->isOpen()) co_return;
    guard->sendAndEnd(frame(reply));
}

}  // namespace ts

#include "moc_SingleInstance.cpp"
