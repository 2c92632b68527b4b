// The ZIP reader on arbitrary bytes: the directory walk from the end record, the raw
// directory records, and every member read with a small limit. Nothing may be read past
// the bytes, and no member may pass the limit.
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/ZipArchive.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr quint64 kLimit = 1 << 16;
    for (const zip::DirectoryEntry& entry : zip::readDirectory(bytes, std::numeric_limits<quint64>::max()))
        if (entry.path.isNull()) std::abort();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        const QList<ZipArchive::Entry> entries = ZipArchive::readEntries(buffer, QStringLiteral("fuzz.zip"));
        for (const ZipArchive::Entry& entry : entries) {
            const std::optional<QByteArray> member =
                ZipArchive::readMember(buffer, entry, kLimit, QStringLiteral("fuzz.zip"));
            if (member && quint64(member->size()) > kLimit) std::abort();
            if (member && entry.method == 8 && quint64(member->size()) != entry.size) std::abort();
        }
    } catch (const ConnectionError&) {
    } catch (const FileReadError&) {}
    return 0;
}
