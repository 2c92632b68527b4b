// The office reader's ZIP walk on arbitrary bytes, with small caps: every path it hands
// over must be relative and free of "..", and no entry may pass the caps.
#include "Tessaly/Documents/OfficeZip.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const office::ZipLimits limits{1 << 16, 1 << 18};
    qint64 total = 0;
    office::walkZip(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
        [&](const QString& path, bool, const QByteArray& content) {
            if (path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral(".."))) std::abort();
            if (content.size() > limits.maxEntrySize) std::abort();
            total += content.size();
        },
        limits);
    if (total > limits.maxTotalSize) std::abort();
    return 0;
}
