/*
 * Keeps each shared item as sealed files in one folder and turns them back into entries.
 * shareFileIntoInbox checks a file on disk, copies its bytes into a side file and has store write
 * the JSON capture beside it. Reading goes the other way: list finds the candidates, read opens
 * and decodes one, and pending puts the results in order of age. consume deletes what belongs to
 * an item. The folder is the only record of the items, so each call looks at it afresh, and the id
 * in a capture must agree with its file name.
 */
#include "Tessaly/Sync/ShareInbox.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ShareCapture ShareCapture::make(Kind kind, QString payload, std::optional<QString> title,
                                std::optional<QString> utiHint, std::optional<QString> sourceApp) {
    ShareCapture c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.payload = std::move(payload);
    c.title = std::move(title);
    c.utiHint = std::move(utiHint);
    c.sourceApp = std::move(sourceApp);
    // Taken in UTC, so the stored time does not depend on the zone of the program that shares;
    // sortOldestFirst orders the inbox by it.
    c.capturedAt = QDateTime::currentDateTimeUtc();
    return c;
}

namespace CorvaneShareInbox {

namespace {

QString uuidText(const QUuid& id) { return ts::json::uuidText(id); }

// Null stands for the standard protection. An item has to be read through a protection that can
// open what the writing one sealed.
ts::FileProtection& sealing(ts::FileProtection* protection) {
    return protection ? *protection : ts::FileProtection::standard();
}

// What sealing adds to a file: its mark, nonce and tag, well within this.
constexpr qint64 kSealedFileOverhead = 4096;

// A name of the form of UUID text (either letter case), as the inbox names files.
std::optional<QUuid> uuidOfName(const QString& name) {
    // Compiled once, at the first call. The form is checked before parsing: 8-4-4-4-12 hex digits,
    // so a UUID in braces gives nothing.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(name).hasMatch()) return std::nullopt;
    return ts::json::parseUuid(name);
}

}  // namespace

// Keeps a payload inside the inbox folder: read and consume join a payload to the folder path only
// after this test, so "../x" or "a/b" is not turned into a path elsewhere.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

// The group identifier only decides whether there is an inbox. It is not part of the path, so two
// different non-empty identifiers give the same folder.
std::optional<QString> directory(const QString& appGroup) {
    if (appGroup.isEmpty()) return std::nullopt;
    return QDir(ts::paths::groupContainer()).filePath(QStringLiteral("IncomingShares"));
}

std::optional<QString> store(ShareCapture capture, const std::optional<QByteArray>& fileData, const QString& appGroup,
                             ts::FileProtection* protection) {
    const auto folder = directory(appGroup);
    if (!folder) return std::nullopt;
    ts::paths::ensurePrivateFolder(*folder);
    if (fileData) {
        // The UUID in front keeps two items of the same name apart: two files offered as
        // "notes.pdf" become two side files.
        const QString sideName = uuidText(capture.id) + u'-' + capture.payload;
        const QString side = QDir(*folder).filePath(sideName);
        // A name with "/" points into a folder that does not exist: the write fails.
        sealing(protection).writeFile(side, *fileData);
        // From here on the payload is the full side name, "<UUID>-notes.pdf", which read and
        // consume join to the folder. `capture` is a copy, so the caller's own capture keeps the
        // offered name.
        capture.payload = QFileInfo(side).fileName();
    }
    const auto bytes = ts::json::encode(capture);
    if (!bytes) return std::nullopt;
    const QString path = QDir(*folder).filePath(uuidText(capture.id) + QStringLiteral(".json"));
    sealing(protection).writeFile(path, *bytes);
    return path;
}

// The caller must hold the result for as long as anything reads `path`: QTemporaryDir deletes the
// folder and the copy in it when the object goes. The same removal clears up after the early
// returns below.
std::unique_ptr<OpenedSideFile> openSideFile(const QString& path, ts::FileProtection* protection) {
    const QString temporary = ts::paths::temporaryFolder();
    if (!ts::paths::ensurePrivateFolder(temporary)) return nullptr;
    // QTemporaryDir replaces the six X with random characters, so two opened files of the same
    // name get a folder each.
    auto opened = std::make_unique<OpenedSideFile>(QDir(temporary).filePath(QStringLiteral("shared-XXXXXX")));
    if (!opened->folder.isValid()) return nullptr;
    // The inbox names a side file "<UUID>-<name>": the copy takes the name.
    const QString name = QFileInfo(path).fileName();
    // 37 is the 36 characters of the UUID text and the dash, and ">" asks for at least one
    // character after them. "<UUID>-a.pdf" has 42 characters and is copied as "a.pdf"; a name of
    // another form is kept whole.
    const bool named = name.size() > 37 && name[36] == u'-' && uuidOfName(name.left(36));
    opened->path = opened->folder.filePath(named ? name.mid(37) : name);
    // Only a regular file of the inbox itself (no link, pipe or device), at most a shared
    // file's size once sealed.
    const qint64 maximum = maximumSharedFileBytes() + kSealedFileOverhead;
    QFile side;
    if (!ts::paths::openRegularFile(side, path, {maximum, QStringLiteral("shared"), false}, nullptr)) return nullptr;
    QFile copy(opened->path);
    // The copy holds unsealed bytes, so its access is cut down to the owner before the first of
    // them is written.
    if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return nullptr;
    // Flushed before the answer is given: an error on the last buffered bytes then fails here and
    // not unnoticed in QFile's destructor, and the importer, which opens the path itself, finds
    // the whole copy.
    if (!sealing(protection).readFileInto(side, copy).ok() || !copy.flush() || copy.size() > maximum) return nullptr;
    return opened;
}

QList<ListedCapture> list(const QString& appGroup) {
    const auto folder = directory(appGroup);
    if (!folder) return {};
    const QDir dir(*folder);
    if (!dir.exists()) return {};
    // Size and time go with each path, so that the coordinator can tell a file it has read from
    // one that has changed.
    QList<ListedCapture> listed;
    // QDir::System also lists pipes, sockets and broken links. They are not sorted out here: read
    // refuses what is not a regular file.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (info.suffix() == u"json")
            listed.append(ListedCapture{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()});
    return listed;
}

// A failure at any step gives nothing and leaves the file in place, so a capture whose key is not
// at hand now can still be read by a later call.
std::optional<ShareInboxEntry> read(const ListedCapture& listed, ts::FileProtection* protection) {
    // Not waited on (a pipe), followed (a link) or read whole past a capture's size.
    const std::optional<QByteArray> bytes =
        ts::paths::readRegularFile(listed.path, {kMaximumCaptureFileBytes, QStringLiteral("read"), false}, nullptr);
    if (!bytes) return std::nullopt;
    const ts::ProtectedRead file = sealing(protection).open(*bytes);
    if (!file.ok()) return std::nullopt;
    auto capture = ts::json::decode<ShareCapture>(file.data);
    if (!capture) return std::nullopt;
    const QFileInfo info(listed.path);
    // The name wins over the id in the JSON because consume builds the file name from the id; with
    // a differing id the file would stay behind and be listed again.
    if (const auto named = uuidOfName(info.completeBaseName())) capture->id = *named;
    ShareInboxEntry entry{*capture, std::nullopt};
    // A file-like capture whose payload is not a plain name is still listed, only without a side
    // file path.
    if (capture->isFileLike() && isPlainFileName(capture->payload)) entry.file = info.dir().filePath(capture->payload);
    return entry;
}

// Captures of the same time keep the order they came in; for pending that is the order by name
// from list.
void sortOldestFirst(QList<ShareInboxEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const ShareInboxEntry& a, const ShareInboxEntry& b) {
        return a.capture.capturedAt < b.capture.capturedAt;
    });
}

QList<ShareInboxEntry> pending(const QString& appGroup, ts::FileProtection* protection) {
    QList<ShareInboxEntry> entries;
    for (const ListedCapture& listed : list(appGroup))
        if (std::optional<ShareInboxEntry> entry = read(listed, protection)) entries.append(std::move(*entry));
    sortOldestFirst(entries);
    return entries;
}

void consume(const ShareCapture& capture, const QString& appGroup) {
    const auto folder = directory(appGroup);
    if (!folder) return;
    const QDir dir(*folder);
    // Listing reads a capture file named in either letter case; removing must find it too.
    const QString name = uuidText(capture.id);
    // The capture goes before its side file: if only the first removal succeeds, bytes are left
    // that no capture names, and not an entry whose bytes are gone.
    QFile::remove(dir.filePath(name + QStringLiteral(".json")));
    QFile::remove(dir.filePath(name.toLower() + QStringLiteral(".json")));
    if (capture.isFileLike() && isPlainFileName(capture.payload)) QFile::remove(dir.filePath(capture.payload));
}

ShareCaptureKind kind(const QString& type) {
    using K = ShareCaptureKind;
    if (type == u"public.url") return K::url;
    if (type == u"com.adobe.pdf") return K::pdf;
    if (type == u"public.plain-text" || type == u"public.utf8-plain-text" || type == u"public.text") return K::text;
    // The few other type identifiers worth knowing, then MIME types (this platform's types).
    static const QHash<QString, K> identifiers{
        {QStringLiteral("public.image"), K::image},  {QStringLiteral("public.png"), K::image},
        {QStringLiteral("public.jpeg"), K::image},   {QStringLiteral("public.heic"), K::image},
        {QStringLiteral("public.html"), K::text},    {QStringLiteral("public.rtf"), K::text},
        {QStringLiteral("public.file-url"), K::url}, {QStringLiteral("public.zip-archive"), K::file},
        {QStringLiteral("public.data"), K::file},
    };
    if (const auto it = identifiers.constFind(type); it != identifiers.constEnd()) return *it;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    // A name the MIME database does not know counts as a file, the kind that assumes nothing about
    // the content.
    if (!mime.isValid()) return K::file;
    // Images are tested before text because types overlap: image/svg+xml is XML and so inherits
    // text/plain, and would come out as text if that test ran first.
    if (mime.inherits(QStringLiteral("image/png")) || mime.name().startsWith(QLatin1String("image/"))) return K::image;
    if (mime.inherits(QStringLiteral("application/pdf"))) return K::pdf;
    if (mime.inherits(QStringLiteral("text/plain"))) return K::text;
    if (mime.inherits(QStringLiteral("x-scheme-handler/http")) || mime.name() == u"text/uri-list") return K::url;
    return K::file;
}

}  // namespace CorvaneShareInbox

qint64 maximumSharedFileBytes() {
    const qint64 set = ts::Preferences::standard().integerValue(QStringLiteral("share.maximumFileBytes"), 0);
    // Zero, a negative number and a missing setting all give the default, so the setting cannot
    // switch the limit off.
    return set > 0 ? set : kDefaultMaximumSharedFileBytes;
}

namespace {

QString kindOfNonRegular(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

QString byteCount(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

}  // namespace

// Looks at the path twice. lstat and stat give each refusal its own message before anything is
// opened; the checks after open then decide, since they speak of the opened file whatever happens
// to the path.
std::optional<ShareCapture> shareFileIntoInbox(const QString& path, const QString& appGroup, QString* error,
                                               QString* linkTarget, ShareFileOptions options) {
    auto fail = [error](const QString& why) -> std::optional<ShareCapture> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Zero is a limit like any other and lets only empty files through; just a negative number
    // asks for the setting.
    const qint64 maximum = options.maximumBytes >= 0 ? options.maximumBytes : maximumSharedFileBytes();
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return fail(QStringLiteral("no such file"));
    // A link is followed, and the file it names is said, so that nothing is shared unseen.
    QString source = path;
    QString named;  // "it is a link to ..., which "
    if (S_ISLNK(st.st_mode)) {
        // Resolves a whole chain of links at once and gives an empty text when the target is
        // missing. The result names no link, so O_NOFOLLOW below accepts it.
        source = QFileInfo(path).canonicalFilePath();
        if (source.isEmpty()) return fail(QStringLiteral("it is a link to a file that does not exist"));
        named = QStringLiteral("it is a link to %1, which is ").arg(source);
        if (linkTarget) *linkTarget = source;
        // `st` described the link until now; from here the type and size tests speak of its
        // target.
        if (::stat(QFile::encodeName(source).constData(), &st) != 0) return fail(named + QStringLiteral("gone"));
    }
    if (S_ISDIR(st.st_mode))
        return fail((named.isEmpty() ? QStringLiteral("it is ") : named) + QStringLiteral("a folder, not a file"));
    if (!S_ISREG(st.st_mode))
        return fail((named.isEmpty() ? QStringLiteral("it is ") : named) + kindOfNonRegular(st.st_mode) +
                    QStringLiteral(", not a regular file"));
    const QString tooLarge = QStringLiteral(
        "it is %1, more than the %2 that can be shared (the setting "
        "share.maximumFileBytes raises the limit)");
    if (st.st_size > maximum) return fail(tooLarge.arg(byteCount(st.st_size), byteCount(maximum)));

    // Opened without waiting (a pipe put in its place meanwhile), then checked again.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    // With O_NOFOLLOW, open also fails when a link has been put in the file's place since the look
    // above; the system's error text becomes the reason.
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // On success `file` owns the descriptor and closes it on every return below. If it does not
    // take it over, the descriptor is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"));
    if (st.st_size > maximum) return fail(tooLarge.arg(byteCount(st.st_size), byteCount(maximum)));

    const QFileInfo info(source);
    // Files are shared as file-like kinds only: a text file stays a file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFileNameAndData(info.fileName(), file.peek(4096));
    // The 4096 bytes for the content type were peeked, not read, so the copy below still begins at
    // the first byte.
    ShareCaptureKind kind = CorvaneShareInbox::kind(mime.name());
    // The kind must be file-like, or read would give the entry no side file path and consume would
    // leave the bytes behind.
    if (kind != ShareCaptureKind::pdf && kind != ShareCaptureKind::image) kind = ShareCaptureKind::file;
    ShareCapture capture =
        ShareCapture::make(kind, info.fileName(), info.fileName(), mime.name(), QStringLiteral("tessaly"));

    const auto folder = CorvaneShareInbox::directory(appGroup);
    if (!folder || !ts::paths::ensurePrivateFolder(*folder))
        return fail(QStringLiteral("the shared items folder cannot be written"));
    const QString side = QDir(*folder).filePath(ts::json::uuidText(capture.id) + u'-' + info.fileName());
    ts::FileProtection& protection = options.protection ? *options.protection : ts::FileProtection::standard();
    QString why;
    // The limit is passed on because the file can still grow after its size was checked.
    if (!protection.writeFileFrom(file, side, &why, maximum)) {
        QFile::remove(side);
        return fail(QStringLiteral("the shared items folder cannot be written: ") + why);
    }
    // store gets no bytes and then leaves the payload alone, so the side file's name has to be in
    // it already.
    capture.payload = QFileInfo(side).fileName();
    const auto stored = CorvaneShareInbox::store(capture, std::nullopt, appGroup, &protection);
    // store gives a path without saying whether the write succeeded, so the file itself is looked
    // for; without it the side file is taken back too.
    if (!stored || !QFile::exists(*stored)) {
        QFile::remove(side);
        if (stored) QFile::remove(*stored);
        return fail(QStringLiteral("the shared items folder cannot be written"));
    }
    return capture;
}
