#pragma once
// Opening a file picked for import: only a regular file, opened without waiting on a
// pipe or device put in its place, and only up to a size.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace documents {

// Opens `file` on `path` for reading when it is a regular file of at most `maxBytes`;
// otherwise false, with `why` saying why not ("it is not a regular file", "it is 1.5 GB,
// more than the 64 MB …", the system's reason).
bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* why);
// The whole of such a file; nothing with `why` told when it cannot be had.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* why);
// A size for messages: "64 MB".
QString byteSize(qint64 bytes);

}  // namespace documents
