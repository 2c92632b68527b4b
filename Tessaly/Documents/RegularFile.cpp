#include "Tessaly/Documents/RegularFile.h"

#include <QLocale>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace documents {

QString byteSize(qint64 bytes) {
    // "64 MB" rather than "64.0 MB"; "1.5 GB" keeps its fraction.
    return QLocale::c()
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat)
        .replace(QStringLiteral(".0 "), QStringLiteral(" "));
}

bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* why) {
    auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    // Opened without waiting (a pipe would hold the open until a writer came), then checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder, not a file")
                                        : QStringLiteral("it is not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("it is %1, more than the %2 that can be imported")
                        .arg(byteSize(st.st_size), byteSize(maxBytes)));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* why) {
    QFile file;
    if (!openRegularFile(file, path, maxBytes, why)) return std::nullopt;
    // Read to at most one byte past the cap: a file that grew meanwhile is still refused.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (why) *why = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        if (why) *why = QStringLiteral("it is more than the %1 that can be imported").arg(byteSize(maxBytes));
        return std::nullopt;
    }
    return bytes;
}

}  // namespace documents
