#pragma once
// The damaged kept files that every reader of them refuses alike.
#include <QByteArray>
#include <QtEndian>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ts::test {

struct KeptFileCase {
    const char* what;
    QByteArray bytes;
    QByteArray fingerprint;  // the one the reader is given
};

// Where a kept file's opening (its magic, version and fingerprint) ends.
inline int keptHeaderEnd(const QByteArray& file) { return 12 + int(qFromBigEndian<quint32>(file.constData() + 8)); }

// The file with `bytes` written over it at `at`.
inline QByteArray withBytesAt(const QByteArray& file, int at, const QByteArray& bytes) {
    return QByteArray(file).replace(at, bytes.size(), bytes);
}

// The file with `by` added to the 32-bit number at `at`.
inline QByteArray withNumberAdded(const QByteArray& file, int at, qint32 by) {
    QByteArray bytes = file;
    qToBigEndian<qint32>(qFromBigEndian<qint32>(bytes.constData() + at) + by, bytes.data() + at);
    return bytes;
}

// The file cut or grown, or written under another magic, layout version or fingerprint,
// then the reader's own cases, each given `fingerprint`.
inline std::vector<KeptFileCase> damagedKeptFiles(const QByteArray& file, const QByteArray& fingerprint,
                                                  std::initializer_list<std::pair<const char*, QByteArray>> own) {
    const auto changed = [&file](int at, const QByteArray& bytes) { return withBytesAt(file, at, bytes); };
    std::vector<KeptFileCase> cases{
        {"empty", {}, fingerprint},
        {"cut in the fingerprint", file.left(14), fingerprint},
        {"cut in half", file.left(file.size() / 2), fingerprint},
        {"one byte short", file.chopped(1), fingerprint},
        {"one byte more", file + 'x', fingerprint},
        {"another magic", changed(0, "XXXX"), fingerprint},
        {"another version", changed(4, QByteArray("\0\0\0\x09", 4)), fingerprint},
        {"another fingerprint", file, fingerprint + " since changed"},
    };
    for (const auto& [what, bytes] : own) cases.push_back({what, bytes, fingerprint});
    return cases;
}

}  // namespace ts::test
