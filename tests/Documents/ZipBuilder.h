/*
 * Turns a list of entries into the bytes of an archive held in memory. build writes each entry's
 * header and data to one buffer while it collects the central directory in a second, then appends
 * that directory and the end record. The optional fields of an entry replace what would be
 * computed from its data, so headers and content can be made to disagree. Sizes and offsets are 32
 * bits wide.
 */
#pragma once
// Writes small ZIP archives byte by byte, hostile ones included.
#include <zlib.h>

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <optional>

namespace ziptest {

struct Entry {
    // Only the name is required: an entry without more is an empty, deflated one. Method 8 makes
    // build compress the data; with another method the data is written as it is.
    Entry(QByteArray name, QByteArray data = {}, quint16 method = 8, bool descriptor = false,
          std::optional<quint32> claimedSize = {}, std::optional<QByteArray> storedBytes = {})
        : name(std::move(name)),
          data(std::move(data)),
          method(method),
          descriptor(descriptor),
          claimedSize(claimedSize),
          storedBytes(std::move(storedBytes)) {}
    QByteArray name;
    QByteArray data;  // uncompressed
    quint16 method;
    bool descriptor;                        // sizes 0 in the local header, a data descriptor after the data
    std::optional<quint32> claimedSize;     // the uncompressed size the headers state
    std::optional<QByteArray> storedBytes;  // the bytes written as the entry's data, as they stand
};

// The negative window size gives a bare deflate stream without the zlib header and checksum, which
// is the form ZIP entries hold.
inline QByteArray rawDeflate(const QByteArray& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound plus some room lets the single Z_FINISH call below write everything; the buffer
    // is then cut to the bytes produced.
    QByteArray out(qsizetype(deflateBound(&s, uLong(data.size()))) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// `size` zero bytes, deflated a chunk at a time (never held whole).
inline QByteArray rawDeflateZeros(qint64 size) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        const uInt take = uInt(std::min<qint64>(left, zeros.size()));
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        s.avail_in = take;
        left -= take;
        // The last chunk must carry Z_FINISH to end the stream. For 2.5 MiB that is the third
        // round; for a size of 0 it is the first, with no input.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            s.next_out = reinterpret_cast<Bytef*>(buffer);
            s.avail_out = sizeof buffer;
            // A buffer filled to the brim may mean that more output is waiting, so the inner loop
            // repeats until some room is left.
            deflate(&s, flush);
            out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
        } while (s.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&s);
    return out;
}

// Low byte first, as ZIP wants it: 0x0304 is written as 04 03. Higher bits are dropped.
inline void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The archive, with a central directory and end record unless `central` is false.
inline QByteArray build(const QList<Entry>& entries, bool central = true) {
    QByteArray out;
    QByteArray directory;
    for (const Entry& e : entries) {
        const QByteArray stored = e.storedBytes ? *e.storedBytes : e.method == 8 ? rawDeflate(e.data) : e.data;
        // Always taken over the uncompressed data, even when storedBytes replaces what is written.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        const quint32 size = e.claimedSize.value_or(quint32(e.data.size()));
        // Must be read before the local header is appended, since the directory points to where
        // that header starts.
        const quint32 offset = quint32(out.size());
        auto header = [&](QByteArray& h, bool local) {
            put16(h, 20);                              // version needed
            put16(h, e.descriptor ? 0x0808 : 0x0800);  // flags: UTF-8 names, descriptor
            put16(h, e.method);
            put16(h, 0);
            put16(h, 0x21);
            // Only the local header is blanked; the directory states the real values even for an
            // entry with a descriptor.
            const bool zero = local && e.descriptor;
            put32(h, zero ? 0 : crc);
            put32(h, zero ? 0 : quint32(stored.size()));
            put32(h, zero ? 0 : size);
            put16(h, quint32(e.name.size()));
            put16(h, 0);
        };
        put32(out, 0x04034b50);
        header(out, true);
        out.append(e.name);
        out.append(stored);
        if (e.descriptor) {
            put32(out, 0x08074b50);
            put32(out, crc);
            put32(out, quint32(stored.size()));
            put32(out, size);
        }
        put32(directory, 0x02014b50);
        put16(directory, 20);
        header(directory, false);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory.append(e.name);
    }
    // Stops after the entries, leaving an archive that can only be read from its local headers.
    if (!central) return out;
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

}  // namespace ziptest
