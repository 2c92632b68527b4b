/*
 * Stores the notification state in a JSON file that two processes can change without losing each
 * other's work. A change runs through apply(): take the exclusive lock, load the file afresh, run
 * the callback on that state, and save only if the callback reports a change. read() takes the
 * shared lock instead. FileLock owns the descriptor behind either lock, so the lock object has to
 * outlive both the load and the save. A call from the UI thread is reported first and then carried
 * out.
 */
#include "System/Notifications/NotificationStateFile.h"

#include "System/Paths/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ts::notifications {

namespace {

const QString kFileName = QStringLiteral("notifications.json");
const QString kLockName = QStringLiteral("notifications.lock");

// Returns -1 on failure, which FileLock treats as not held. An flock belongs to the open file
// description, so without O_CLOEXEC a program started by this process would inherit the descriptor
// and keep the lock alive after it is closed here.
int openLockFile(const QString& path) {
    QFileInfo info(path);
    if (!paths::ensurePrivateFolder(info.absolutePath())) return -1;
    const QByteArray native = QFile::encodeName(path);
    return ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

int lockOperation(FileLock::Mode mode) { return mode == FileLock::Mode::shared ? LOCK_SH : LOCK_EX; }

// Built on first use, so it does not depend on the order of static initialisation.
UiThreadCheck& uiThreadCheck() {
    static UiThreadCheck check(QStringLiteral("notifications file"));
    return check;
}

void checkNotOnUiThread(const char* call) {
    uiThreadCheck().check(call, [](const QString& what) { qWarning("%s", qUtf8Printable(what)); });
}

}  // namespace

bool NotificationStateFile::onUiThread() { return uiThreadCheck().onUiThread(); }

std::function<void(const QString&)> NotificationStateFile::setUiThreadCallHandler(
    std::function<void(const QString&)> handler) {
    return uiThreadCheck().setHandler(std::move(handler));
}

NotificationStateFile::UiThreadCallsAllowed::UiThreadCallsAllowed() : UiThreadCheck::Allowed(uiThreadCheck()) {}

FileLock::FileLock(const QString& path, Mode mode) {
    m_fd = openLockFile(path);
    if (m_fd < 0) return;
    int rc;
    // A signal can interrupt the wait with EINTR, which is no refusal, so the wait starts again.
    do rc = ::flock(m_fd, lockOperation(mode));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) release();
}

FileLock FileLock::tryLock(const QString& path, Mode mode) {
    FileLock lock;
    lock.m_fd = openLockFile(path);
    if (lock.m_fd >= 0 && ::flock(lock.m_fd, lockOperation(mode) | LOCK_NB) != 0) lock.release();
    return lock;
}

// The source gives up its descriptor; otherwise both destructors would close the same number.
FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (m_fd >= 0) ::close(m_fd);  // closing the descriptor drops the lock
    // Makes a second release(), such as the destructor's after an explicit call, do nothing.
    m_fd = -1;
}

NotificationStateFile::NotificationStateFile(QString folder, FileProtection& protection)
    : m_folder(std::move(folder)), m_protection(protection) {}

QString NotificationStateFile::filePath() const { return QDir(m_folder).filePath(kFileName); }

NotificationState NotificationStateFile::read() const {
    checkNotOnUiThread("read");
    FileLock lock(QDir(m_folder).filePath(kLockName), FileLock::Mode::shared);
    // A file that cannot be opened looks empty here; apply() tells the two apart through
    // Outcome::available.
    return load().value_or(NotificationState{});
}

bool NotificationStateFile::update(const std::function<bool(NotificationState&)>& change) {
    const Outcome outcome = apply(change);
    return outcome.available && outcome.written;
}

NotificationStateFile::Outcome NotificationStateFile::apply(const std::function<bool(NotificationState&)>& change) {
    checkNotOnUiThread("change");
    Outcome outcome;
    FileLock lock(QDir(m_folder).filePath(kLockName), FileLock::Mode::exclusive);
    if (!lock.held()) return outcome;
    std::optional<NotificationState> state = load();
    if (!state) return outcome;
    outcome.available = true;
    outcome.state = std::move(*state);
    if (!change(outcome.state)) {
        outcome.written = true;
        return outcome;
    }
    // Under the exclusive lock no other write is under way: the temporaries of writes
    // that a kill cut short are no one's.
    if (!m_temporariesCleared.exchange(true)) paths::removeAtomicWriteTemporariesOf(filePath());
    // When the write is refused, the outcome still carries the changed state, with available true
    // and written false.
    outcome.written = save(outcome.state);
    return outcome;
}

// Nothing means the file must not be written. An empty state means a fresh start is allowed: there
// is no file, or the damaged one was kept aside.
std::optional<NotificationState> NotificationStateFile::load() const {
    const ProtectedRead read = m_protection.readFile(filePath());
    switch (read.status) {
    case ProtectedRead::Status::notFound: return NotificationState{};
    case ProtectedRead::Status::ok:
        // Data that opens but does not decode is treated like a damaged file.
        if (auto state = json::decode<NotificationState>(read.data)) return *state;
        break;
    case ProtectedRead::Status::damaged: break;
    case ProtectedRead::Status::locked:
    case ProtectedRead::Status::failed:
        return std::nullopt;  // an existing file that cannot be opened is never overwritten
    }
    // Unreadable: the file is kept aside before the state starts empty again.
    if (!paths::keepAside(filePath())) return std::nullopt;
    return NotificationState{};
}

bool NotificationStateFile::save(const NotificationState& state) const {
    const auto bytes = json::encode(state);
    if (!bytes) return false;
    return m_protection.writeFile(filePath(), *bytes);
}

}  // namespace ts::notifications
