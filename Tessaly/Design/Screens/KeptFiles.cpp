#include "Tessaly/Design/Screens/KeptFiles.h"

#include "System/Paths/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts::design {

namespace {

// A path with its change time and size, or that it is missing.
void addStat(QByteArray& out, const QByteArray& path) {
    struct stat st {};
    out += path;
    if (::stat(path.constData(), &st) == 0)
        out += ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
               QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(st.st_size));
    else
        out += " missing";
    out += '\n';
}

void addStats(QByteArray& out, FcStrList* list) {
    if (!list) return;
    while (const FcChar8* path = FcStrListNext(list)) addStat(out, QByteArray(reinterpret_cast<const char*>(path)));
    FcStrListDone(list);
}

}  // namespace

void addFileStamp(QByteArray& fingerprint, const QByteArray& path) { addStat(fingerprint, path); }

QByteArray fontFingerprint() {
    QByteArray out = "qt " + QByteArray(qVersion()) + '\n';
    out += "platform " + QGuiApplication::platformName().toUtf8() + '\n';
    // The program's file, through the link the kernel keeps to it: safe from any thread.
    addStat(out, "/proc/self/exe");
    out += "fontconfig " + QByteArray::number(FcGetVersion()) + '\n';
    // The files fontconfig read, the folders it lists fonts from (a font added or removed
    // changes its folder), and the user's configuration, which may not exist yet.
    FcConfig* config = FcConfigGetCurrent();
    addStats(out, FcConfigGetConfigFiles(config));
    addStats(out, FcConfigGetFontDirs(config));
    const QByteArray configHome =
        qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") ? qgetenv("HOME") + "/.config" : qgetenv("XDG_CONFIG_HOME");
    addStat(out, configHome + "/fontconfig/fonts.conf");
    addStat(out, configHome + "/fontconfig/conf.d");
    // What fontconfig adds to each pattern it substitutes: the languages of the locale's
    // environment, the program's name and the desktop's.
    if (FcStrSet* languages = FcGetDefaultLangs()) {
        out += "languages";
        FcStrList* list = FcStrListCreate(languages);
        while (const FcChar8* language = list ? FcStrListNext(list) : nullptr)
            out += ' ' + QByteArray(reinterpret_cast<const char*>(language));
        if (list) FcStrListDone(list);
        FcStrSetDestroy(languages);
        out += '\n';
    }
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    out += "program " + QByteArray(program, length > 0 ? qsizetype(length) : 0) + '\n';
    out += "desktop " + qgetenv("XDG_CURRENT_DESKTOP") + '\n';
    return out;
}

bool writeKeptFile(const QString& path, const QByteArray& bytes, QString* error) {
    static QMutex writing;
    const QMutexLocker lock(&writing);
    ts::paths::removeAtomicWriteTemporariesOf(path);
    return ts::paths::writeFileAtomically(path, bytes, error);
}

std::optional<QByteArray> readKeptFile(const QString& path, qint64 mostBytes) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.read(mostBytes + 1);
    if (bytes.size() > mostBytes || file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool readKeptBlock(QDataStream& in, QByteArray& block) {
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok || qint64(length) > in.device()->bytesAvailable()) return false;
    block.resize(qsizetype(length));
    return in.readRawData(block.data(), int(length)) == int(length);
}

bool readKeptHeader(QDataStream& in, quint32 magic, quint32 version, const QByteArray& fingerprint) {
    quint32 writtenMagic = 0, writtenVersion = 0;
    QByteArray written;
    in >> writtenMagic >> writtenVersion;
    return in.status() == QDataStream::Ok && writtenMagic == magic && writtenVersion == version &&
           readKeptBlock(in, written) && written == fingerprint;
}

}  // namespace ts::design
