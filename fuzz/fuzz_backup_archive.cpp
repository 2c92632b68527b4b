// The backup archive reader on arbitrary bytes (the plaintext a backup file opens to),
// and the file header checks. Whatever parses must archive back to the same entries.
#include "Tessaly/Platform/BackupService.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QList<BackupService::Entry> entries = BackupService::parseArchive(bytes);
        const QList<BackupService::Entry> again = BackupService::parseArchive(BackupService::archive(entries));
        if (again != entries) std::abort();
    } catch (const BackupService::BackupError& e) {
        if (e.kind() != BackupService::BackupError::Kind::notABackup) std::abort();
    }
    // Files that fail the size or magic check never reach the key derivation.
    if (!bytes.startsWith(BackupService::magic) || bytes.size() <= 52) {
        try {
            BackupService::decrypt(bytes, QStringLiteral("pw"));
            std::abort();
        } catch (const BackupService::BackupError& e) {
            if (e.kind() != BackupService::BackupError::Kind::notABackup) std::abort();
        }
    }
    return 0;
}
