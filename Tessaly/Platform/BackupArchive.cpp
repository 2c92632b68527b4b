// The backup file format: archive, sealing, opening and parsing. No file system here.
#include "System/FileProtection/Crypto.h"
#include "Tessaly/Platform/BackupService.h"

#include <QtEndian>

namespace crypto = ts::crypto;

const QByteArray BackupService::magic = QByteArrayLiteral("TESLYBK1");
// Used at both ends: makeBackup collects these folders, and restore admits a support entry only
// when its first path component is listed here. Removing a name therefore also makes restore skip
// that folder in existing backups.
const QStringList BackupService::supportFolders = {
    QStringLiteral("SecureData"), QStringLiteral("Assistant"), QStringLiteral("Career"),
    QStringLiteral("Life"),       QStringLiteral("Research"),  QStringLiteral("Meetings"),
};

BackupService::BackupError::BackupError(Kind kind) : ts::UserFacingError(text(kind)), m_kind(kind) {}

QString BackupService::BackupError::text(Kind kind) {
    switch (kind) {
    case Kind::wrongPassword: return QStringLiteral("That password doesn't open this backup.");
    case Kind::notABackup: return QStringLiteral("This file isn't a Tessaly backup.");
    case Kind::empty: return QStringLiteral("There's nothing to back up yet.");
    case Kind::locked: return QStringLiteral("Your protected data can't be read right now, so no backup was made.");
    case Kind::tooLarge: return QStringLiteral("There's too much data for one backup file.");
    }
    return QString();
}

namespace {

// Writes four bytes, high byte first: 258 becomes 00 00 01 02. A size beyond 32 bits throws,
// because a wrapped length would make parseArchive lose its place in everything after it.
void appendUInt32(QByteArray& out, qsizetype value) {
    if (value < 0 || quint64(value) > 0xFFFFFFFFull)
        throw BackupService::BackupError(BackupService::BackupError::Kind::tooLarge);
    char be[4];
    qToBigEndian(quint32(value), be);
    out.append(be, 4);
}

}  // namespace

QByteArray BackupService::archive(const QList<Entry>& entries) {
    QByteArray out;
    appendUInt32(out, entries.size());
    for (const Entry& e : entries) {
        // parseArchive ends the root at a bar, so a path may hold bars but a root may not. Root
        // support, path Life/a.json and 3 data bytes take 4 + 19 + 4 + 3 = 30 bytes.
        const QByteArray key = (e.root + u'|' + e.path).toUtf8();
        appendUInt32(out, key.size());
        out.append(key);
        appendUInt32(out, e.data.size());
        out.append(e.data);
    }
    return out;
}

// The iteration count is not stored in the file, so changing it, or the password's encoding, would
// stop existing backups from opening.
QByteArray BackupService::deriveKey(const QString& password, const QByteArray& salt) {
    return crypto::pbkdf2Sha256(password.toUtf8(), salt, iterations, crypto::kKeySize);
}

QByteArray BackupService::encrypt(const QByteArray& archive, const QString& password) {
    const QByteArray salt = crypto::randomBytes(saltSize);
    const QByteArray nonce = crypto::randomBytes(crypto::kGcmNonceSize);
    const QByteArray key = deriveKey(password, salt);
    const auto sealed = salt.size() == saltSize && nonce.size() == crypto::kGcmNonceSize
                            ? crypto::aesGcmSeal(key, nonce, archive)
                            : std::nullopt;
    if (!sealed) throw BackupError(BackupError::Kind::tooLarge);
    return magic + salt + nonce + *sealed;
}

QByteArray BackupService::decrypt(const QByteArray& file, const QString& password) {
    const qsizetype header = magic.size() + saltSize;
    // The header is 8 + 16 = 24 bytes, and nonce and tag add 28, so 53 bytes is the least
    // accepted; even an archive without entries holds a 4-byte count. Testing this first also
    // spares a foreign file the slow key derivation.
    if (file.size() <= header + crypto::kGcmNonceSize + crypto::kGcmTagSize || !file.startsWith(magic))
        throw BackupError(BackupError::Kind::notABackup);
    const QByteArray key = deriveKey(password, file.mid(magic.size(), saltSize));
    auto plain =
        crypto::aesGcmOpen(key, file.mid(header, crypto::kGcmNonceSize), file.mid(header + crypto::kGcmNonceSize));
    // A failed tag can't tell a wrong password from damaged bytes, so both end here.
    if (!plain) throw BackupError(BackupError::Kind::wrongPassword);
    return *plain;
}

quint32 BackupService::readUInt32(const QByteArray& data, qsizetype& at) {
    if (at < 0 || data.size() - at < 4) throw BackupError(BackupError::Kind::notABackup);
    const quint32 value = qFromBigEndian<quint32>(data.constData() + at);
    at += 4;
    return value;
}

QByteArray BackupService::readBytes(const QByteArray& data, qsizetype count, qsizetype& at) {
    // Must come before mid, which would quietly return fewer bytes than asked for. Comparing with
    // what is left avoids an overflowing at + count.
    if (count < 0 || at < 0 || data.size() - at < count) throw BackupError(BackupError::Kind::notABackup);
    QByteArray out = data.mid(at, count);
    at += count;
    return out;
}

QList<BackupService::Entry> BackupService::parseArchive(const QByteArray& archive) {
    qsizetype at = 0;
    const quint32 count = readUInt32(archive, at);
    QList<Entry> entries;  // nothing reserved from the untrusted count
    for (quint32 i = 0; i < count; ++i) {
        // The position is passed by reference: the inner call moves it past the length before the
        // body of readBytes uses it.
        const QString key = QString::fromUtf8(readBytes(archive, readUInt32(archive, at), at));
        QByteArray data = readBytes(archive, readUInt32(archive, at), at);
        // "root|path": bars in front of the root are skipped; the first bar after it
        // ends the root; the rest, further bars included, is the path.
        qsizetype start = 0;
        while (start < key.size() && key.at(start) == u'|') ++start;
        // For |support|Life/a|b.json, start is 1 and bar is 8, giving root support and path
        // Life/a|b.json. A key such as support| is refused for its empty path.
        const qsizetype bar = key.indexOf(u'|', start);
        if (bar < 0 || bar + 1 >= key.size()) throw BackupError(BackupError::Kind::notABackup);
        entries.append(Entry{key.mid(start, bar - start), key.mid(bar + 1), std::move(data)});
    }
    return entries;
}
