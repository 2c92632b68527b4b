#include "Tessaly/Sync/ShareInbox.h"

#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>

ShareCapture ShareCapture::make(Kind kind, QString payload, std::optional<QString> title,
                                std::optional<QString> utiHint, std::optional<QString> sourceApp) {
    ShareCapture c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.payload = std::move(payload);
    c.title = std::move(title);
    c.utiHint = std::move(utiHint);
    c.sourceApp = std::move(sourceApp);
    c.capturedAt = QDateTime::currentDateTimeUtc();
    return c;
}

namespace CorvaneShareInbox {

namespace {

QString uuidText(const QUuid& id) { return ts::json::uuidText(id); }

// A name of the form of UUID text (either letter case), as the inbox names files.
std::optional<QUuid> uuidOfName(const QString& name) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(name).hasMatch()) return std::nullopt;
    return ts::json::parseUuid(name);
}

}  // namespace

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

std::optional<QString> directory(const QString& appGroup) {
    if (appGroup.isEmpty()) return std::nullopt;
    return QDir(ts::paths::groupContainer()).filePath(QStringLiteral("IncomingShares"));
}

std::optional<QString> store(ShareCapture capture, const std::optional<QByteArray>& fileData, const QString& appGroup) {
    const auto folder = directory(appGroup);
    if (!folder) return std::nullopt;
    ts::paths::ensurePrivateFolder(*folder);
    if (fileData) {
        const QString sideName = uuidText(capture.id) + u'-' + capture.payload;
        const QString side = QDir(*folder).filePath(sideName);
        // A name with "/" points into a folder that does not exist: the write fails.
        ts::paths::writeFileAtomically(side, *fileData);
        capture.payload = QFileInfo(side).fileName();
    }
    const auto bytes = ts::json::encode(capture);
    if (!bytes) return std::nullopt;
    const QString path = QDir(*folder).filePath(uuidText(capture.id) + QStringLiteral(".json"));
    ts::paths::writeFileAtomically(path, *bytes);
    return path;
}

QList<ShareInboxEntry> pending(const QString& appGroup) {
    const auto folder = directory(appGroup);
    if (!folder) return {};
    const QDir dir(*folder);
    if (!dir.exists()) return {};
    QList<ShareInboxEntry> entries;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (info.suffix() != u"json") continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        auto capture = ts::json::decode<ShareCapture>(file.readAll());
        if (!capture) continue;
        if (const auto named = uuidOfName(info.completeBaseName())) capture->id = *named;
        ShareInboxEntry entry{*capture, std::nullopt};
        if (capture->isFileLike() && isPlainFileName(capture->payload)) entry.file = dir.filePath(capture->payload);
        entries.append(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const ShareInboxEntry& a, const ShareInboxEntry& b) {
        return a.capture.capturedAt < b.capture.capturedAt;
    });
    return entries;
}

void consume(const ShareCapture& capture, const QString& appGroup) {
    const auto folder = directory(appGroup);
    if (!folder) return;
    const QDir dir(*folder);
    // Listing reads a capture file named in either letter case; removing must find it too.
    const QString name = uuidText(capture.id);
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
    if (!mime.isValid()) return K::file;
    if (mime.inherits(QStringLiteral("image/png")) || mime.name().startsWith(QLatin1String("image/"))) return K::image;
    if (mime.inherits(QStringLiteral("application/pdf"))) return K::pdf;
    if (mime.inherits(QStringLiteral("text/plain"))) return K::text;
    if (mime.inherits(QStringLiteral("x-scheme-handler/http")) || mime.name() == u"text/uri-list") return K::url;
    return K::file;
}

}  // namespace CorvaneShareInbox

std::optional<ShareCapture> shareFileIntoInbox(const QString& path, const QString& appGroup, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<ShareCapture> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists()) return fail(QStringLiteral("no such file"));
    if (info.isDir()) return fail(QStringLiteral("it is a folder, not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    // Files are shared as file-like kinds only: a text file stays a file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFileNameAndData(info.fileName(), bytes);
    ShareCaptureKind kind = CorvaneShareInbox::kind(mime.name());
    if (kind != ShareCaptureKind::pdf && kind != ShareCaptureKind::image) kind = ShareCaptureKind::file;
    ShareCapture capture =
        ShareCapture::make(kind, info.fileName(), info.fileName(), mime.name(), QStringLiteral("tessaly"));
    const auto stored = CorvaneShareInbox::store(capture, bytes, appGroup);
    const QString side =
        QFileInfo(stored.value_or(QString())).dir().filePath(ts::json::uuidText(capture.id) + u'-' + info.fileName());
    if (!stored || !QFile::exists(*stored) || !QFile::exists(side)) {
        QFile::remove(side);
        if (stored) QFile::remove(*stored);
        return fail(QStringLiteral("the shared items folder cannot be written"));
    }
    capture.payload = QFileInfo(side).fileName();
    return capture;
}
