/*
 * Walks a zip held in memory from one local file header to the next and hands folders and decoded
 * files to callbacks. The central directory is consulted just for entries whose header leaves the
 * sizes to a trailing data descriptor. The ZipSink form of walkZip does the work; the visitor form
 * and unzipEntries wrap it with sinks that collect in memory or write to disk. For a file the sink
 * gets begin, then its pieces, then end, whose flag tells whether to keep what was written.
 */
#include "OfficeZip.h"

#include "Tessaly/Documents/ZipFormat.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <limits>

namespace office {
namespace {

using zip::kLocalHeaderSize;
// Bit 3 of an entry's flags: the sizes follow the data instead of standing in the local header.
constexpr quint16 kDataDescriptorFlag = 0x0008;

using zip::u16;
using zip::u32;

// The bounds are checked first, so an offset at or past the end gives false; a negative one must
// not be passed. 3,4 marks a local header, 1,2 a directory entry, 7,8 a data descriptor.
bool signatureAt(QByteArrayView data, qsizetype at, char third, char fourth) {
    return at + 4 <= data.size() && data[at] == 'P' && data[at + 1] == 'K' && data[at + 2] == third &&
           data[at + 3] == fourth;
}

struct Sizes {
    qint64 compressed = 0;
    qint64 uncompressed = 0;
};

// Sizes of the entries by the offset of their local header, from the central
// directory; offsets are moved by the bytes found before the archive proper.
QHash<qint64, Sizes> centralDirectorySizes(QByteArrayView data) {
    QHash<qint64, Sizes> sizes;
    const qsizetype tailStart = std::max<qsizetype>(0, data.size() - zip::kLongestTail);
    const std::optional<qsizetype> found = zip::findEndRecord(data.sliced(tailStart));
    if (!found) return sizes;
    // The record was found relative to the tail, so its position is moved back to one in the whole
    // data.
    const qsizetype end = tailStart + *found;
    const qint64 directorySize = u32(data, end + 12);
    const qint64 directoryOffset = u32(data, end + 16);
    // The start is counted back from the end record, because the stated offset is off when bytes
    // precede the archive. With 100 such bytes, an end record at 1150, size 50 and stated offset
    // 1000, the start is 1100 and the shift 100; an entry stated at 0 is then keyed at 100.
    const qint64 directoryStart = end - directorySize;
    if (directoryStart < 0) return sizes;
    const qint64 shift = directoryStart - directoryOffset;
    const QByteArrayView directory = data.sliced(directoryStart, directorySize);
    constexpr quint64 kLargest = quint64(std::numeric_limits<qint64>::max() / 2);
    for (const zip::DirectoryEntry& entry : zip::readDirectory(directory, std::numeric_limits<quint64>::max())) {
        // Half the range leaves room to add an offset and a size in qint64 without overflow.
        if (entry.compressedSize > kLargest || entry.size > kLargest || entry.localHeaderOffset > kLargest) continue;
        sizes.insert(qint64(entry.localHeaderOffset) + shift, {qint64(entry.compressedSize), qint64(entry.size)});
    }
    return sizes;
}

}  // namespace

// The sink may already hold pieces when decoding fails, so callers must look at the result before
// keeping them. With none of complete, cutShort and tooLarge set, the data was damaged or zlib
// could not start.
InflateResult inflateRaw(QByteArrayView input, qint64 cap, const std::function<void(QByteArrayView)>& sink) {
    InflateResult result;
    z_stream stream{};
    // Negative window bits select raw deflate, without zlib header or checksum, which is how zip
    // stores it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return result;
    constexpr qsizetype kChunk = 64 * 1024;
    char buffer[kChunk];
    const char* next = input.data();
    qsizetype left = input.size();
    for (;;) {
        // zlib counts its input in a uInt, so larger inputs are fed in parts of at most 1 GiB.
        if (stream.avail_in == 0 && left > 0) {
            const uInt take = uInt(std::min<qsizetype>(left, qsizetype(1) << 30));
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
            stream.avail_in = take;
            next += take;
            left -= take;
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = uInt(kChunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = kChunk - qsizetype(stream.avail_out);
        // Checked before the sink is called, so it never gets more than cap bytes. With a cap of
        // 100000, a first piece of 65536 passes and a second full one would make 131072: it is
        // withheld.
        if (result.produced + produced > cap) {
            result.tooLarge = true;
            break;
        }
        if (produced > 0) sink(QByteArrayView(buffer, produced));
        result.produced += produced;
        if (status == Z_STREAM_END) {
            result.complete = true;
            break;
        }
        const bool inputDone = stream.avail_in == 0 && left == 0;
        // Used-up input alone does not mean a cut: zlib may still hold output that did not fit the
        // buffer. The loop goes on until a call yields nothing more.
        if ((status == Z_OK && produced == 0 && inputDone) || (status == Z_BUF_ERROR && inputDone)) {
            result.cutShort = true;
            break;
        }
        if (status != Z_OK) break;  // damaged data
    }
    result.consumed = qint64(stream.total_in);
    inflateEnd(&stream);
    return result;
}

InflateResult inflateRaw(QByteArrayView input, qint64 cap) {
    QByteArray out;
    InflateResult result = inflateRaw(input, cap, [&out](QByteArrayView piece) { out.append(piece); });
    // A complete stream of no bytes still sets data, to an empty array. A cut one sets it when
    // something was decoded, so data alone does not prove the entry whole.
    if (result.complete || (result.cutShort && !out.isEmpty())) result.data = std::move(out);
    return result;
}

// Resolves "." and ".." by text alone: "a/./b//../c" becomes "a/c", while "../x" is refused for
// climbing above the root. The result can be empty, as for "a/..", and callers must handle that.
std::optional<QString> safeEntryPath(QStringView name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0))) return std::nullopt;
    QStringList parts;
    for (QStringView part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") {
            if (parts.isEmpty()) return std::nullopt;
            parts.removeLast();
            continue;
        }
        parts.append(part.toString());
    }
    return parts.join(u'/');
}

// Returns true when at least one file was delivered whole; folders do not count. The report is
// filled even when the walk stops early.
bool walkZip(QByteArrayView data, const ZipSink& sink, const ZipLimits& limits, ZipReport* report) {
    std::optional<QHash<qint64, Sizes>> central;  // read on the first entry with a data descriptor
    int files = 0;
    zip::Budget budget(limits);
    ZipReport skipped;
    qsizetype offset = 0;
    const qsizetype length = data.size();
    while (offset < length - kLocalHeaderSize) {
        if (!signatureAt(data, offset, 3, 4)) {
            if (data[offset] == 'P' && data[offset + 1] == 'K') break;  // central directory, descriptor, end record
            // Other bytes, such as a stub before the archive, are passed one at a time.
            ++offset;
            continue;
        }
        const quint16 flags = u16(data, offset + 6);
        const quint16 method = u16(data, offset + 8);
        qint64 compressedSize = u32(data, offset + 18);
        const qsizetype nameLength = u16(data, offset + 26);
        const qsizetype extraLength = u16(data, offset + 28);
        const qsizetype nameStart = offset + kLocalHeaderSize;
        if (nameStart + nameLength > length) {
            ++skipped.damaged;  // the archive was cut inside an entry
            break;
        }
        // May lie past the end, since just the name was checked; the test of dataEnd below catches
        // that before the data is sliced.
        const qsizetype dataStart = nameStart + nameLength + extraLength;

        const bool descriptor = flags & kDataDescriptorFlag;
        std::optional<InflateResult> inflated;
        if (descriptor) {
            if (!central) central = centralDirectorySizes(data);
            if (const auto it = central->constFind(offset); it != central->constEnd()) {
                compressedSize = it->compressed;
            } else if (method == 8 && dataStart <= length) {
                // No directory entry: the stream's own end tells where the data ends.
                inflated = inflateRaw(data.sliced(dataStart), limits.maxEntrySize);
                // Without a decoded end the next header cannot be located, so the walk stops here.
                if (!inflated->data) {
                    ++(inflated->tooLarge ? skipped.tooLarge : skipped.damaged);
                    break;
                }
                // A stream cut by the end of the data also gets here with its partial content;
                // deliver counts it as damaged.
                compressedSize = inflated->consumed;
            } else {
                ++skipped.damaged;  // nothing tells where its data ends
                break;
            }
        }
        qint64 dataEnd = qint64(dataStart) + compressedSize;
        // A descriptor takes 12 bytes, or 16 with its signature, and is stepped over unless
        // another header follows directly. With data ending at 500 and a signature there, the next
        // offset is 516.
        auto nextOffset = [&]() -> qsizetype {
            qsizetype next = qsizetype(dataEnd);
            if (descriptor && !signatureAt(data, next, 3, 4) && !signatureAt(data, next, 1, 2))
                next += signatureAt(data, next, 7, 8) ? 16 : 12;
            return next;
        };

        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(data.sliced(nameStart, nameLength));
        if (utf8.hasError()) {
            // Names that are not UTF-8 are passed over without being counted. The maximum with
            // offset + 1 makes the loop advance in any case.
            offset = std::max(nextOffset(), offset + 1);
            continue;
        }
        if (dataEnd > length) {
            ++skipped.damaged;
            break;
        }
        const std::optional<QString> path = safeEntryPath(name);
        if (!path || (path->isEmpty() && !name.endsWith(u'/'))) {
            offset = std::max(nextOffset(), offset + 1);
            continue;
        }
        if (name.endsWith(u'/')) {
            // An empty path is the root itself, as from "./", and needs no call.
            if (!path->isEmpty()) sink.folder(*path);
            offset = std::max(nextOffset(), offset + 1);
            continue;
        }

        const QByteArrayView stored = data.sliced(dataStart, qsizetype(compressedSize));
        // The content goes to the sink a piece at a time; an entry that turns out damaged or
        // too large is dropped there, never kept in part.
        bool whole = false;
        // Settles an entry's fate once its decoding has ended. The order matters: the budget is
        // charged just for entries that are complete and within the entry limit.
        auto deliver = [&](qint64 size, bool complete, bool entryTooLarge) {
            if (entryTooLarge)
                ++skipped.tooLarge;
            else if (!complete)
                ++skipped.damaged;  // neither its stored bytes nor the part before a cut stand for it
            else if (!budget.take(size))
                ++skipped.tooLarge;
            else
                whole = true;
        };
        if (method == 8 && !inflated) {
            sink.begin(*path);
            qint64 decoded = 0;
            // Decoding goes on after writing has stopped, so that the report can still tell a
            // damaged entry from one that is too large.
            const InflateResult streamed = inflateRaw(stored, limits.maxEntrySize, [&](QByteArrayView piece) {
                decoded += piece.size();
                if (budget.fits(decoded)) sink.write(piece);  // past the caps the rest is only checked
            });
            deliver(streamed.produced, streamed.complete, streamed.tooLarge);
            sink.end(whole);
        } else if (method == 8 || stored.size() <= limits.maxEntrySize) {
            // An entry whose end only its stream told was decoded whole already.
            const QByteArrayView content = method == 8 ? QByteArrayView(*inflated->data) : stored;
            deliver(content.size(), method != 8 || inflated->complete, method == 8 && inflated->tooLarge);
            // The outcome is known before begin here, so the sink never hears of a dropped entry.
            if (whole) {
                sink.begin(*path);
                sink.write(content);
                sink.end(true);
            }
        } else {
            ++skipped.tooLarge;
        }
        if (whole) ++files;
        offset = std::max(nextOffset(), offset + 1);
    }
    if (report) *report = skipped;
    return files > 0;
}

// Gathers one entry at a time in memory and calls the visitor when it proved whole. Folders come
// with the flag true and no content.
bool walkZip(QByteArrayView archive, const ZipVisitor& visit, const ZipLimits& limits, ZipReport* report) {
    QString entry;
    QByteArray content;
    return walkZip(archive,
                   ZipSink{[&](const QString& path) { visit(path, true, {}); },
                           [&](const QString& path) {
                               entry = path;
                               content.clear();
                           },
                           [&](QByteArrayView piece) { content.append(piece); },
                           [&](bool whole) {
                               if (whole) visit(entry, false, content);
                               content = QByteArray();
                           }},
                   limits, report);
}

bool unzipEntries(QByteArrayView archive, const QString& destination, const ZipLimits& limits, ZipReport* report) {
    const QDir root(destination);
    QFile file;
    return walkZip(archive,
                   ZipSink{[&](const QString& path) { root.mkpath(path); },
                           [&](const QString& path) {
                               const QString target = root.filePath(path);
                               // The archive may list a file before its folder, or not list the
                               // folder at all.
                               root.mkpath(QFileInfo(target).path());
                               file.setFileName(target);
                               // A failed open leaves the file closed, which the next two
                               // callbacks take as the sign to do nothing.
                               if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.setFileName({});
                           },
                           [&](QByteArrayView piece) {
                               if (file.isOpen()) file.write(piece.data(), piece.size());
                           },
                           [&](bool whole) {
                               if (!file.isOpen()) return;
                               file.close();
                               // Pieces may already be on disk when the entry fails. An older file
                               // at that path was truncated on opening, so it is gone too.
                               if (!whole) file.remove();
                           }},
                   limits, report);
}

}  // namespace office
