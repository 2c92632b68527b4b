#pragma once
// The ZIP format as both ZIP readers of the application read it: little-endian fields,
// the end record's search, the central directory's records with their ZIP64 values,
// and raw DEFLATE decoded to a size known in advance.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace zip {

constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kCentralHeaderSize = 46;
constexpr qsizetype kLocalHeaderSize = 30;
// The end record and the longest comment it can carry.
constexpr qsizetype kLongestTail = kEndRecordSize + 0xFFFF;
constexpr quint32 kLocalSignature = 0x04034B50;
constexpr quint32 kCentralSignature = 0x02014B50;
constexpr quint32 kEndSignature = 0x06054B50;
constexpr quint32 kZip64LocatorSignature = 0x07064B50;
constexpr quint32 kZip64EndSignature = 0x06064B50;

// Fields at `at`; the caller has checked that they lie inside the bytes.
quint16 u16(QByteArrayView data, qsizetype at);
quint32 u32(QByteArrayView data, qsizetype at);
quint64 u64(QByteArrayView data, qsizetype at);
// The four bytes at `at` lie inside the bytes and hold the signature.
bool hasSignature(QByteArrayView data, qsizetype at, quint32 signature);

// The end record nearest the end that still has its 22 bytes, searched backwards from
// the block's length minus 22; none in a shorter block or without the signature.
std::optional<qsizetype> findEndRecord(QByteArrayView tail);

// The bounds one read of an archive keeps to, whichever reader walks it: no member
// larger than `maxEntrySize` once decoded, no more than `maxTotalSize` decoded in all.
struct Limits {
    qint64 maxEntrySize = qint64(64) << 20;
    qint64 maxTotalSize = qint64(256) << 20;
};

// The running total of decoded bytes of one archive read.
class Budget {
public:
    explicit Budget(const Limits& limits = {}) : m_limits(limits) {}
    const Limits& limits() const { return m_limits; }
    qint64 used() const { return m_used; }
    // Whether a member of `size` decoded bytes fits the entry cap and what is left of the total.
    bool fits(qint64 size) const;
    // Counts a member of `size` bytes; false, counting nothing, when it does not fit.
    bool take(qint64 size);

private:
    Limits m_limits;
    qint64 m_used = 0;
};

// One member as the central directory lists it.
struct DirectoryEntry {
    QString path;            // the stored name as UTF-8, bad sequences replaced
    quint16 nameLength = 0;  // the stored name's bytes
    quint16 method = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 localHeaderOffset = 0;
};

// The records of the directory bytes, at most `count`. Every read stays inside the
// bytes: a record that does not fit, a wrong signature or a ZIP64 value past its field
// ends the walk quietly with the records before it.
QList<DirectoryEntry> readDirectory(QByteArrayView directory, quint64 count);

// Whether two members share bytes: each member's local header, name and data must end
// before the next member (by offset) begins, and the last before `directoryOffset`. An
// archive whose directory points several members at the same data is a bomb, not a
// download.
bool membersOverlap(const QList<DirectoryEntry>& entries, quint64 directoryOffset);

// Raw DEFLATE (RFC 1951) decoded into exactly `size` bytes: empty bytes for size 0, the
// first `size` bytes of a longer stream, nothing when fewer come out or the data is bad.
std::optional<QByteArray> inflateExact(QByteArrayView input, quint64 size);

}  // namespace zip
