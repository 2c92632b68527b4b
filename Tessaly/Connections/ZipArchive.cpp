/*
 * Lists a ZIP archive from its central directory and reads single members on demand. Opening goes
 * through readEntries, which finds the end record in the file's tail, takes the ZIP64 figures
 * where present and refuses overlapping members. Later, data opens the file again and hands it to
 * readMember, which starts from the entry's local header. The helpers turn failed seeks and reads
 * into FileReadError, while a member that can't be decoded comes back as nothing.
 */
#include "Tessaly/Connections/ZipArchive.h"

#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Documents/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <limits>

// The two-argument arg fills both places in one pass, so a %2 inside the file name stays as it is.
FileReadError::FileReadError(const QString& path, const QString& reason)
    : ts::UserFacingError(QStringLiteral("“%1” couldn't be read. %2").arg(QFileInfo(path).fileName(), reason)) {}

namespace {

constexpr qsizetype kZip64EndSize = 56;
constexpr qsizetype kLocatorSize = 20;

void seekOrThrow(QIODevice& device, quint64 offset, const QString& name) {
    // Above the qint64 maximum the cast would give a negative position.
    if (offset > quint64(std::numeric_limits<qint64>::max()) || !device.seek(qint64(offset)))
        throw FileReadError(name, device.errorString());
}

// Up to `count` bytes; fewer at the end of the device.
QByteArray readOrThrow(QIODevice& device, quint64 count, const QString& name) {
    // A file can be positioned past its end; the difference is then negative and counts as nothing
    // left. Bounding by what is left also keeps a huge count from reserving that much memory.
    const qint64 left = std::max<qint64>(0, device.size() - device.pos());
    const QByteArray bytes = device.read(qint64(std::min<quint64>(count, quint64(left))));
    // A failed read also returns few or no bytes, so the file's error is what tells it from the
    // end of the file.
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->error() != QFileDevice::NoError)
        throw FileReadError(name, device.errorString());
    return bytes;
}

class OpenFile {
public:
    // Only a regular file: opening a pipe would wait for a writer forever.
    explicit OpenFile(const QString& path) {
        QString why;
        if (!documents::openRegularFile(m_file, path, std::numeric_limits<qint64>::max(), &why))
            throw FileReadError(path, why.left(1).toUpper() + why.mid(1) + u'.');
    }
    QFile& file() { return m_file; }

private:
    QFile m_file;  // closed by its destructor; a failed close is of no interest
};

}  // namespace

QList<ZipArchive::Entry> ZipArchive::readEntries(QIODevice& device, const QString& name) {
    const qint64 fileSize = device.size();
    const qint64 tailLength = std::min<qint64>(fileSize, zip::kLongestTail);
    seekOrThrow(device, quint64(fileSize - tailLength), name);
    const QByteArray tail = readOrThrow(device, quint64(tailLength), name);
    const std::optional<qsizetype> end = zip::findEndRecord(tail);
    if (!end) throw ConnectionError::unsupportedArchive();

    quint64 count = zip::u16(tail, *end + 10);
    quint64 directorySize = zip::u32(tail, *end + 12);
    quint64 directoryOffset = zip::u32(tail, *end + 16);
    // The locator sits directly before the end record and holds the ZIP64 record's offset at its
    // byte 8, hence end - 20 + 8 = end - 12. The first test keeps the lookup inside the tail.
    if (*end >= kLocatorSize && zip::u32(tail, *end - kLocatorSize) == zip::kZip64LocatorSignature) {
        seekOrThrow(device, zip::u64(tail, *end - 12), name);
        const QByteArray record = readOrThrow(device, kZip64EndSize, name);
        if (record.size() == kZip64EndSize && zip::hasSignature(record, 0, zip::kZip64EndSignature)) {
            count = zip::u64(record, 32);
            directorySize = zip::u64(record, 40);
            directoryOffset = zip::u64(record, 48);
        }
    }
    // Tested before the read, since the size is only the archive's own claim.
    if (directorySize > kLargestDirectory) throw ConnectionError::unsupportedArchive();
    if (count == 0) return {};
    seekOrThrow(device, directoryOffset, name);
    const QByteArray directory = readOrThrow(device, directorySize, name);
    QList<Entry> entries = zip::readDirectory(directory, count);
    if (zip::membersOverlap(entries, directoryOffset))
        throw FileReadError(name, QStringLiteral("Its files overlap one another: the archive is damaged or made to "
                                                 "exhaust the computer."));
    return entries;
}

std::optional<QByteArray> ZipArchive::readMember(QIODevice& device, const Entry& entry, quint64 limit,
                                                 const QString& name) {
    if (entry.size > limit || entry.compressedSize > limit) return std::nullopt;
    seekOrThrow(device, entry.localHeaderOffset, name);
    const QByteArray header = readOrThrow(device, zip::kLocalHeaderSize, name);
    if (header.size() < zip::kLocalHeaderSize || !zip::hasSignature(header, 0, zip::kLocalSignature))
        return std::nullopt;
    // Both lengths come from the local header, as its extra field may differ from the directory's.
    // Offset 100, a 30-byte header, an 8-byte name and 20 extra bytes put the data at 158.
    const quint64 start = entry.localHeaderOffset + zip::kLocalHeaderSize + zip::u16(header, 26) + zip::u16(header, 28);
    if (start < entry.localHeaderOffset) return std::nullopt;  // past the largest offset
    seekOrThrow(device, start, name);
    QByteArray stored = readOrThrow(device, entry.compressedSize, name);
    switch (entry.method) {
    case 0: return stored;
    case 8: return zip::inflateExact(stored, entry.size);
    default: return std::nullopt;
    }
}

ZipArchive ZipArchive::open(const QString& path) {
    OpenFile file(path);
    return ZipArchive{path, readEntries(file.file(), path)};
}

std::optional<QByteArray> ZipArchive::data(const Entry& entry, quint64 limit) const {
    // Refuses before the file is opened; readMember repeats the test for callers with their own
    // device.
    if (entry.size > limit || entry.compressedSize > limit) return std::nullopt;
    OpenFile file(url);
    return readMember(file.file(), entry, limit, url);
}
