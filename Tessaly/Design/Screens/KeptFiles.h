#pragma once
// What the program draws or asks of fontconfig once and keeps from one start to the next,
// in files of the cache folder: their common fingerprint, their writing, and bounded
// reading of such a file.
#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <optional>

namespace ts::design {

// What fonts drawn and matched depend on beyond what was asked: Qt's version, the
// program's file and name, the platform, fontconfig's version, configuration files and font
// folders as they stand on disk, and the languages and desktop it takes from the
// environment. Call once fontconfig is set up.
QByteArray fontFingerprint();
// Adds a line with the file's path, change time and size (or that it is missing) to a
// fingerprint.
void addFileStamp(QByteArray& fingerprint, const QByteArray& path);

// Writes a kept file whole (ts::paths::writeFileAtomically, which makes a private folder),
// first removing the temporaries that writes of it cut short left beside it. One kept file
// is written at a time, so no write of it is under way then: a start is the one process of
// its data folder.
bool writeKeptFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A regular file's bytes, when it holds at most `mostBytes` (it is read one byte past the
// bound, so a file that grew meanwhile is caught too).
std::optional<QByteArray> readKeptFile(const QString& path, qint64 mostBytes);
// A block as QDataStream writes a QByteArray (its length, then its bytes), refused when its
// length runs past what is left of the stream.
bool readKeptBlock(QDataStream& in, QByteArray& block);
// Reads a kept file's opening (its magic, its layout's version and the fingerprint it was
// written under, fontFingerprint()'s form): true when all three are these.
bool readKeptHeader(QDataStream& in, quint32 magic, quint32 version, const QByteArray& fingerprint);

}  // namespace ts::design
