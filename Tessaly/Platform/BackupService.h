#pragma once
// The password-encrypted backup: every file of six folders of the data folder and,
// on request, of the five document library folders, as one sealed archive.
//
// File: "TESLYBK1", a 16-byte salt, then AES-256-GCM in combined form (12-byte nonce,
// ciphertext, 16-byte tag) under PBKDF2-HMAC-SHA256(password UTF-8, salt, 210,000, 32).
// Archive: u32 N, then N times u32 K, K bytes "root|path", u32 D, D bytes (big-endian).
// Entries hold the plain bytes of each file (protected files are opened first), so a
// backup opens on another machine with the password alone.
#include "System/Foundation/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class SecureStore;
namespace ts {
class FileProtection;
}

class BackupService {
public:
    struct Entry {
        QString root;  // "support" or "documents"
        QString path;  // below the root, "/"-separated, starting with the top folder
        QByteArray data;
        bool operator==(const Entry&) const = default;
    };

    class BackupError : public ts::UserFacingError {
    public:
        enum class Kind { wrongPassword, notABackup, empty, locked, tooLarge };
        explicit BackupError(Kind kind);
        Kind kind() const { return m_kind; }
        static QString text(Kind kind);

    private:
        Kind m_kind;
    };

    struct Roots {
        QString support;    // the data folder
        QString documents;  // the document library (~/Documents/Tessaly)
    };

    static const QByteArray magic;
    static const QStringList supportFolders;
    static const QStringList documentFolders;
    static constexpr int saltSize = 16;
    static constexpr int iterations = 210000;

    // Flushes the store, collects the folders and seals the archive. Throws `empty` when
    // nothing was found, `locked` when protected files exist but the data key cannot be had.
    static QByteArray makeBackup(const QString& password, bool includeDocuments);
    static QByteArray makeBackup(const QString& password, bool includeDocuments, const Roots& roots, SecureStore& store,
                                 ts::FileProtection& protection);
    // Throws notABackup (short file, wrong magic) or wrongPassword (tag fails).
    static QByteArray decrypt(const QByteArray& file, const QString& password);
    // Throws notABackup for a truncated archive or a key without "root|path".
    static QList<Entry> parseArchive(const QByteArray& archive);
    // Writes each admitted entry back (see BackupService.cpp for the path rules) and
    // returns how many files were written. Never throws. The caller runs the reloaders.
    static int restore(const QList<Entry>& entries, const QString& support, const QString& documents);
    static int restore(const QList<Entry>& entries, const QString& support, const QString& documents,
                       SecureStore& store, ts::FileProtection& protection);

    static Roots roots();
    static QString defaultFileName();

    // Steps, public for tests and the fuzz target.
    static void collect(const QString& root, const QString& folder, const QString& rootName, QList<Entry>& into,
                        ts::FileProtection& protection);
    static QByteArray archive(const QList<Entry>& entries);
    static QByteArray encrypt(const QByteArray& archive, const QString& password);
    static QByteArray deriveKey(const QString& password, const QByteArray& salt);
    static quint32 readUInt32(const QByteArray& data, qsizetype& at);
    static QByteArray readBytes(const QByteArray& data, qsizetype count, qsizetype& at);
};
