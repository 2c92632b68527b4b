#pragma once
// A read-only ZIP reader: opening lists the central directory, and each member is read
// later on its own, stored or DEFLATE, ZIP64 sizes and offsets included. No file stays
// open between calls, so a value can be kept, copied and used from any thread.
#include "System/Foundation/Errors.h"
#include "Tessaly/Documents/ZipFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QIODevice;

// A file that could not be opened, positioned or read, with the system's reason.
class FileReadError : public ts::UserFacingError {
public:
    FileReadError(const QString& path, const QString& reason);
};

struct ZipArchive {
    using Entry = zip::DirectoryEntry;

    // A central directory larger than this is refused.
    static constexpr quint64 kLargestDirectory = 0x1FFFFFFF;

    QString url;  // the archive file
    QList<Entry> entries;

    // Reads the directory once. Throws ConnectionError::unsupportedArchive for a file
    // that is not a ZIP archive or whose directory is too large, FileReadError for one
    // whose members overlap (several members made of the same bytes) or that cannot be read.
    static ZipArchive open(const QString& path);
    // The member's bytes; nothing when its stored or uncompressed size is above `limit`,
    // its local header is damaged, its method is neither 0 nor 8 or its data does not
    // decode to its size. Throws FileReadError.
    std::optional<QByteArray> data(const Entry& entry, quint64 limit) const;

    // The same over an open device; `name` is only for errors.
    static QList<Entry> readEntries(QIODevice& device, const QString& name);
    static std::optional<QByteArray> readMember(QIODevice& device, const Entry& entry, quint64 limit,
                                                const QString& name);
};
