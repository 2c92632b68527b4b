/*
 * Decodes the parts of a ZIP archive from bytes the caller already holds; nothing here opens a
 * file. The steps build on each other: findEndRecord locates the end record in the archive's tail,
 * readDirectory turns the directory bytes into entries, membersOverlap checks those entries
 * against each other, and inflateExact decodes the data of one member. A Budget carries the
 * running total of decoded sizes from member to member, while the free functions keep no state
 * between calls.
 */
#include "Tessaly/Documents/ZipFormat.h"

#include <zlib.h>

#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace zip {
namespace {

// A 32-bit size or offset with this value says that the real one is in the ZIP64 extra block.
constexpr quint32 kWide32 = 0xFFFFFFFF;
constexpr quint16 kZip64ExtraID = 0x0001;

}  // namespace

// The quint8 casts matter where char is signed: without them a byte such as 0x80 would be widened
// to 0xFF80. The bytes 50 4B give 0x4B50.
quint16 u16(QByteArrayView data, qsizetype at) {
    return quint16(quint8(data[at])) | quint16(quint16(quint8(data[at + 1])) << 8);
}
quint32 u32(QByteArrayView data, qsizetype at) { return quint32(u16(data, at)) | quint32(u16(data, at + 2)) << 16; }
quint64 u64(QByteArrayView data, qsizetype at) { return quint64(u32(data, at)) | quint64(u32(data, at + 4)) << 32; }

// The range is tested first because u32 itself checks no bounds.
bool hasSignature(QByteArrayView data, qsizetype at, quint32 signature) {
    return at >= 0 && at + 4 <= data.size() && u32(data, at) == signature;
}

std::optional<qsizetype> findEndRecord(QByteArrayView tail) {
    for (qsizetype at = tail.size() - kEndRecordSize; at >= 0; --at)
        if (hasSignature(tail, at, kEndSignature)) return at;
    return std::nullopt;
}

QList<DirectoryEntry> readDirectory(QByteArrayView directory, quint64 count) {
    QList<DirectoryEntry> entries;
    const qsizetype length = directory.size();
    qsizetype at = 0;
    // Names are decoded independently: a sequence cut off at the end of one name must not run into
    // the next.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // `count` is only an upper limit. The walk also ends when the bytes run out, and no memory is
    // reserved from the number.
    while (quint64(entries.size()) < count) {
        if (length - at < kCentralHeaderSize || !hasSignature(directory, at, kCentralSignature)) break;
        DirectoryEntry entry;
        entry.method = u16(directory, at + 10);
        const quint32 compressed = u32(directory, at + 20);
        const quint32 size = u32(directory, at + 24);
        const qsizetype nameLength = u16(directory, at + 28);
        const qsizetype extraLength = u16(directory, at + 30);
        const qsizetype commentLength = u16(directory, at + 32);
        const quint32 offset = u32(directory, at + 42);
        const qsizetype nameStart = at + kCentralHeaderSize;
        const qsizetype extraStart = nameStart + nameLength;
        const qsizetype extraEnd = extraStart + extraLength;
        // Checked before the name is sliced, since slicing past the end is not allowed.
        if (extraEnd > length) break;
        entry.path = utf8.decode(directory.sliced(nameStart, nameLength));
        entry.nameLength = quint16(nameLength);
        utf8.resetState();
        entry.compressedSize = compressed;
        entry.size = size;
        entry.localHeaderOffset = offset;

        bool damaged = false;
        // A block is a 2-byte id, a 2-byte data size and the data. A size that runs past the area
        // makes the difference negative and ends the loop, as do fewer than 4 leftover bytes.
        for (qsizetype block = extraStart; !damaged && extraEnd - block >= 4;) {
            const quint16 id = u16(directory, block);
            const qsizetype dataSize = u16(directory, block + 2);
            if (id == kZip64ExtraID) {
                // Values are read only inside both the block and the extra area.
                const qsizetype end = std::min(block + 4 + dataSize, extraEnd);
                qsizetype value = block + 4;
                auto take = [&](quint64& field) {
                    if (value + 8 > end) {
                        damaged = true;
                        return;
                    }
                    field = u64(directory, value);
                    value += 8;
                };
                // The block holds just the values whose 32-bit field is full, in this order. With
                // size and offset full but not the compressed size, size is read from data byte 0
                // and offset from byte 8; a block of only 8 bytes is then damaged and the entry is
                // dropped.
                if (size == kWide32) take(entry.size);
                if (!damaged && compressed == kWide32) take(entry.compressedSize);
                if (!damaged && offset == kWide32) take(entry.localHeaderOffset);
            }
            block += 4 + dataSize;
        }
        if (damaged) break;
        entries.append(std::move(entry));
        // This may point past the end when the comment is cut short: the entry is kept, and the
        // length test of the next pass ends the walk.
        at = extraEnd + commentLength;
    }
    return entries;
}

// Compares with what is left instead of adding to the total, so a huge size cannot overflow. With
// the default limits and 200 MiB used, 56 MiB still fits and 60 MiB does not, though it is under
// the entry cap.
bool Budget::fits(qint64 size) const {
    return size >= 0 && size <= m_limits.maxEntrySize && size <= m_limits.maxTotalSize - m_used;
}

bool Budget::take(qint64 size) {
    if (!fits(size)) return false;
    m_used += size;
    return true;
}

bool membersOverlap(const QList<DirectoryEntry>& entries, quint64 directoryOffset) {
    QList<const DirectoryEntry*> byOffset;
    byOffset.reserve(entries.size());
    for (const DirectoryEntry& entry : entries) byOffset.append(&entry);
    std::sort(byOffset.begin(), byOffset.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
        return a->localHeaderOffset < b->localHeaderOffset;
    });
    // With both values at most a quarter of the range, the sum below cannot wrap round and make an
    // end look small.
    constexpr quint64 kLargest = std::numeric_limits<quint64>::max() / 4;
    for (qsizetype i = 0; i < byOffset.size(); ++i) {
        const DirectoryEntry& entry = *byOffset[i];
        if (entry.localHeaderOffset > kLargest || entry.compressedSize > kLargest) return true;
        // A member at offset 0 with a 5-byte name and 100 data bytes ends at 135: a next member at
        // 135 is fine, one at 134 overlaps. Two entries with the same offset always overlap, and
        // gaps are allowed.
        const quint64 end =
            entry.localHeaderOffset + quint64(kLocalHeaderSize) + entry.nameLength + entry.compressedSize;
        const quint64 next = i + 1 < byOffset.size() ? byOffset[i + 1]->localHeaderOffset : directoryOffset;
        if (end > next) return true;
    }
    return false;
}

std::optional<QByteArray> inflateExact(QByteArrayView input, quint64 size) {
    if (size == 0) return QByteArray();
    if (size > quint64(std::numeric_limits<qsizetype>::max() / 2)) return std::nullopt;
    z_stream stream{};
    // The negative window size tells zlib to expect raw DEFLATE, without a zlib header or
    // checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    constexpr qsizetype kStep = qsizetype(1) << 30;  // zlib counts in 32 bits
    const char* nextIn = input.data();
    qsizetype leftIn = input.size();
    qsizetype produced = 0;
    bool failed = false;
    while (produced < out.size() && !failed) {
        // Refilled only once zlib has used up the last piece, so unread input is never skipped.
        if (stream.avail_in == 0 && leftIn > 0) {
            const qsizetype take = std::min(leftIn, kStep);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(nextIn));
            stream.avail_in = uInt(take);
            nextIn += take;
            leftIn -= take;
        }
        const qsizetype room = std::min(out.size() - produced, kStep);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = uInt(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        produced += room - qsizetype(stream.avail_out);
        // Tested before the status, because the last bytes can arrive together with the stream's
        // end, and a longer stream is to stop here.
        if (produced == out.size()) break;
        const bool inputDone = stream.avail_in == 0 && leftIn == 0;
        // Z_BUF_ERROR is a failure only when no input is left; otherwise the next pass supplies
        // more.
        if (status == Z_STREAM_END || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_NEED_DICT ||
            status == Z_STREAM_ERROR || (status == Z_BUF_ERROR && inputDone) || (status == Z_OK && inputDone))
            failed = true;
    }
    // The loop sets a flag instead of returning, so both outcomes come through here and release
    // zlib's state.
    inflateEnd(&stream);
    if (failed || produced != out.size()) return std::nullopt;
    return out;
}

}  // namespace zip
