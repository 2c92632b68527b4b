/*
 * Resolves the application's folders from the environment on each call, and reads, replaces, sets
 * aside and removes files with POSIX calls. The folder functions only build paths;
 * ensurePrivateFolder() creates them, and writeFileAtomicallyFrom() calls it for the target's
 * parent. Both write functions end there: it fills a locked temporary, syncs it, renames it over
 * the target and syncs the folder, in that order. The clean-up functions test that lock to tell a
 * write in progress from one that died.
 */
#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts::paths {

namespace {

const QString kAppFolder = QStringLiteral("Tessaly");

QString underHome(const QString& sub) {
    const QString h = home();
    return h.isEmpty() ? QString() : QDir(h).filePath(sub);
}

QString xdg(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // A relative value is ignored like an unset one, so the result does not depend on the working
    // directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
    return QDir(QDir::homePath()).filePath(fallbackUnderHome);
}

}  // namespace

QString home() { return qEnvironmentVariable("TESSALY_HOME"); }

// With TESSALY_HOME=/tmp/t the answer is /tmp/t/data, without the application's folder name;
// otherwise XDG_DATA_HOME=/x gives /x/Tessaly.
QString dataFolder() {
    const QString h = underHome(QStringLiteral("data"));
    if (!h.isEmpty()) return h;
    return QDir(xdg("XDG_DATA_HOME", QStringLiteral(".local/share"))).filePath(kAppFolder);
}

QString documentsFolder() {
    const QString h = underHome(QStringLiteral("Documents/Tessaly"));
    if (!h.isEmpty()) return h;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
    return QDir(docs).filePath(kAppFolder);
}

QString cacheFolder() {
    const QString h = underHome(QStringLiteral("cache"));
    if (!h.isEmpty()) return h;
    return QDir(xdg("XDG_CACHE_HOME", QStringLiteral(".cache"))).filePath(kAppFolder);
}

QString configFolder() {
    const QString h = underHome(QStringLiteral("config"));
    if (!h.isEmpty()) return h;
    return QDir(xdg("XDG_CONFIG_HOME", QStringLiteral(".config"))).filePath(kAppFolder);
}

QString groupContainer() { return QDir(dataFolder()).filePath(QStringLiteral("Group")); }

QString temporaryFolder() {
    const QString h = underHome(QStringLiteral("tmp"));
    if (!h.isEmpty()) return h;
    return QDir(cacheFolder()).filePath(QStringLiteral("tmp"));
}

QString runtimeFolder() {
    const QString h = underHome(QStringLiteral("run"));
    if (!h.isEmpty()) return h;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return QDir(runtime).filePath(kAppFolder);
    return QDir(cacheFolder()).filePath(QStringLiteral("run"));
}

// Calls itself for a missing parent first: for /a/b/c with only /a present, it makes /a/b and then
// /a/b/c. The root is its own parent, which ends the recursion. A folder that already exists is
// accepted with whatever mode it has.
bool ensurePrivateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    QFileInfo info(path);
    if (info.isDir()) return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !QFileInfo(parent).isDir() && !ensurePrivateFolder(parent)) return false;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    // EEXIST is let through because another process may have made the folder since the check; the
    // fresh QFileInfo below then decides, and refuses a plain file of that name.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    return QFileInfo(path).isDir();
}

namespace {

// The temporary file of a write: "<name>.tmp-XXXXXX" beside the target.
constexpr char kTemporaryInfix[] = ".tmp-";

std::function<void(AtomicWriteStep, const QString&)>& atomicWriteHook() {
    static std::function<void(AtomicWriteStep, const QString&)> hook;
    return hook;
}

void reach(AtomicWriteStep step, const QString& path) {
    if (const auto& hook = atomicWriteHook()) hook(step, path);
}

// write() may take fewer bytes than offered, so the loop advances by what was taken: if 4 of 10
// bytes are accepted, 6 remain from data + 4. An interrupted call is repeated, and a size of zero
// succeeds without a call.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The temporary of a write beside `target` ("<target>.tmp-XXXXXX", mode 0600), open and
// locked while it is written, so that a store opening the folder meanwhile (which removes
// what killed writes left behind) leaves it alone. One removed before it was locked is
// made again. Where the file system has no locks it is used unlocked.
int openLockedTemporary(const QByteArray& target, QByteArray& temporary) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // mkostemp() overwrites the X's in place, so the template is built anew for each attempt
        // and the caller gets the final name through `temporary`.
        temporary = target + kTemporaryInfix + "XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX) != 0) return fd;
        struct stat status {};
        // A link count of 0 means the name was unlinked between the creation and the lock; writing
        // on would fill a file that the later rename could not find.
        if (::fstat(fd, &status) == 0 && status.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

void setAtomicWriteHookForTesting(std::function<void(AtomicWriteStep step, const QString& path)> hook) {
    atomicWriteHook() = std::move(hook);
}

bool isAtomicWriteTemporary(const QString& fileName) {
    // ".tmp-" and the six letters or digits mkstemp put in place of its X's, at the end.
    constexpr qsizetype kRandom = 6;
    const QLatin1StringView infix(kTemporaryInfix);
    const QStringView name(fileName);
    // The six random characters are cut off and the infix must end what is left:
    // "a.json.tmp-Ab3dE9" leaves "a.json.tmp-". The length is tested first, since chopped() must
    // not be asked for more characters than there are.
    if (name.size() < infix.size() + kRandom || name.chopped(kRandom).right(infix.size()) != infix) return false;
    return std::all_of(name.end() - kRandom, name.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    return writeFileAtomicallyFrom(
        path,
        [&](const ChunkWriter& write, QString*) {
            // Cut in two only so that the hook can run in between: 5 bytes go as 2 and 3. Empty
            // input still ends in an empty file.
            const qsizetype half = bytes.size() / 2;
            if (!write(bytes.constData(), half)) return false;
            reach(AtomicWriteStep::partlyWritten, path);
            return write(bytes.constData() + half, bytes.size() - half);
        },
        error);
}

// The answer of `produce` alone decides whether the file is replaced, so it has to pass on a false
// from `write`. Once the temporary exists, each return has either renamed it or tried to unlink
// it.
bool writeFileAtomicallyFrom(const QString& path,
                             const std::function<bool(const ChunkWriter& write, QString* why)>& produce,
                             QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Links are resolved before the temporary is named: a rename onto a link would replace the
    // link itself, and the temporary has to lie in the real file's folder for the rename to stay
    // on one file system.
    QFileInfo info(path);
    // A link is written through, to the file it names.
    for (int depth = 0; depth < 32 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    if (info.isDir()) return fail(QStringLiteral("%1 is a folder").arg(path));
    if (!ensurePrivateFolder(info.absolutePath()))
        return fail(QStringLiteral("cannot create folder %1").arg(info.absolutePath()));
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temporary;
    const int fd = openLockedTemporary(target, temporary);
    if (fd < 0) return fail(QStringLiteral("cannot create a file beside %1: %2").arg(path, errnoText()));
    // Closed (and so unlocked) once renamed, or removed.
    const auto closeAtEnd = qScopeGuard([fd] { ::close(fd); });
    QString why;
    bool diskFailed = false;
    const ChunkWriter write = [&](const char* data, qsizetype size) {
        if (writeAll(fd, data, size)) return true;
        diskFailed = true;
        why = errnoText();
        return false;
    };
    bool written = produce(write, &why);
    // Synced before the rename; otherwise a power cut could leave the new name on disk with
    // contents that never got there.
    if (written && ::fsync(fd) != 0) {
        written = false;
        diskFailed = true;
        why = errnoText();
    }
    if (!written) {
        ::unlink(temporary.constData());
        // A disk error is wrapped with the path, while a reason given by `produce` itself is
        // passed on as it is.
        return fail(diskFailed || why.isEmpty() ? QStringLiteral("cannot write %1: %2").arg(path, why) : why);
    }
    reach(AtomicWriteStep::beforeRename, path);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        // Kept before unlink(), which can change errno.
        const QString renameError = errnoText();
        ::unlink(temporary.constData());
        return fail(QStringLiteral("cannot replace %1: %2").arg(path, renameError));
    }
    // The rename itself reaches the disk with the folder.
    syncFolder(info.absolutePath());
    // The file is already replaced here, so the outcome of the folder sync does not turn the write
    // into a failure.
    reach(AtomicWriteStep::renamed, path);
    return true;
}

namespace {

// Removes the temporaries of the folder (not below it) whose names `ours` takes.
int removeTemporaries(const QDir& dir, const std::function<bool(const QString& name)>& ours) {
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!isAtomicWriteTemporary(name) || !ours(name)) continue;
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        // O_NONBLOCK keeps the open from waiting on a pipe with such a name, and O_NOFOLLOW
        // refuses a link put there after the listing.
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A write still going on holds its temporary locked: only a dead one's is removed.
        const bool left = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        // Unlinked while the lock is still held, so that a writer waiting for it in
        // openLockedTemporary() then finds a link count of 0 and makes a new temporary.
        if (left && ::unlink(file.constData()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

}  // namespace

int removeAtomicWriteTemporaries(const QString& folder) {
    return removeTemporaries(QDir(folder), [](const QString&) { return true; });
}

int removeAtomicWriteTemporariesOf(const QString& path) {
    const QFileInfo file(path);
    // "<name>.tmp-" and six characters: not those of a longer name that starts alike.
    const QString prefix = file.fileName() + QLatin1String(kTemporaryInfix);
    return removeTemporaries(file.absoluteDir(), [&](const QString& name) {
        return name.size() == prefix.size() + 6 && name.startsWith(prefix);
    });
}

QStringList asideCopies(const QString& path) {
    const QFileInfo file(path);
    const QString stem = file.fileName() + QStringLiteral(".unreadable");
    QList<std::pair<int, QString>> found;
    const QDir dir = file.absoluteDir();
    for (const QString& name : dir.entryList({stem + u'*'}, QDir::Files | QDir::System | QDir::Hidden)) {
        if (name == stem) {
            found.append({1, dir.filePath(name)});
            continue;
        }
        // "<name>.unreadable.N", N from 2
        if (name.size() <= stem.size() + 1 || name.at(stem.size()) != u'.') continue;
        bool number = false;
        const int n = QStringView(name).mid(stem.size() + 1).toInt(&number);
        // Turning the number back into text refuses spellings that keepAside() does not produce,
        // such as ".02".
        if (number && n >= 2 && QString::number(n) == QStringView(name).mid(stem.size() + 1))
            found.append({n, dir.filePath(name)});
    }
    // Ordered by number, as a sort by name would put ".10" before ".2".
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [n, aside] : found) out.append(aside);
    return out;
}

bool removeWithAsideCopies(const QString& path) {
    const auto removed = [](const QString& file) {
        // A file that was not there counts as removed. exists() follows links and is false for a
        // dangling one, so isSymLink() is asked as well.
        return QFile::remove(file) || !(QFileInfo::exists(file) || QFileInfo(file).isSymLink());
    };
    bool gone = removed(path);
    // removed(aside) stands before `gone` so that each copy is tried even after an earlier removal
    // failed.
    for (const QString& aside : asideCopies(path)) gone = removed(aside) && gone;
    // The unlink reaches the disk with the folder.
    const QString folder = QFileInfo(path).absolutePath();
    return (syncFolder(folder) || !QFileInfo::exists(folder)) && gone;
}

bool syncFolder(const QString& folder) {
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

std::optional<QString> keepAside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    // Tries ".unreadable", then ".unreadable.2" up to ".unreadable.999"; with all of them taken
    // the file stays where it is.
    for (int n = 1; n < 1000; ++n) {
        const QString aside =
            path + QStringLiteral(".unreadable") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        struct stat st {};
        if (::lstat(QFile::encodeName(aside).constData(), &st) == 0) continue;  // an earlier copy stays
        if (::rename(from.constData(), QFile::encodeName(aside).constData()) != 0) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

// The C locale fixes the decimal point that the replacement looks for. Units step by 1024, so
// 1610612736 bytes give "1.5 GB".
QString byteSize(qint64 bytes) {
    // "64 MB" rather than "64.0 MB"; "1.5 GB" keeps its fraction.
    return QLocale::c()
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat)
        .replace(QStringLiteral(".0 "), QStringLiteral(" "));
}

bool openRegularFile(QFile& file, const QString& path, const RegularFileRules& rules, QString* why) {
    auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    // Opened without waiting (a pipe would hold the open until a writer came), then checked.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (rules.followLinks ? 0 : O_NOFOLLOW);
    // The checks below use the open descriptor rather than the path, so they hold for the very
    // file that is read, even if the path comes to name another one meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return fail(errno == ELOOP && !rules.followLinks ? QStringLiteral("it is a link, not a regular file")
                                                         : QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder, not a file")
                                        : QStringLiteral("it is not a regular file"));
    }
    if (st.st_size > rules.maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("it is %1, more than the %2 that can be %3")
                        .arg(byteSize(st.st_size), byteSize(rules.maxBytes), rules.verb));
    }
    // Once this open succeeds, the QFile owns the descriptor and closes it; until then each
    // refusal closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, const RegularFileRules& rules, QString* why) {
    QFile file;
    if (!openRegularFile(file, path, rules, why)) return std::nullopt;
    // The extra byte tells a file at the cap from one beyond it: with maxBytes 10, a read of 10
    // bytes is accepted and one of 11 is refused.
    QByteArray bytes = file.read(rules.maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (why) *why = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > rules.maxBytes) {
        if (why)
            *why = QStringLiteral("it is more than the %1 that can be %2").arg(byteSize(rules.maxBytes), rules.verb);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace ts::paths
