#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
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
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
    return QDir(QDir::homePath()).filePath(fallbackUnderHome);
}

}  // namespace

QString home() { return qEnvironmentVariable("TESSALY_HOME"); }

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

bool ensurePrivateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    QFileInfo info(path);
    if (info.isDir()) return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !QFileInfo(parent).isDir() && !ensurePrivateFolder(parent))
        return false;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    return QFileInfo(path).isDir();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    if (!ensurePrivateFolder(info.absolutePath())) {
        if (error) *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace ts::paths
