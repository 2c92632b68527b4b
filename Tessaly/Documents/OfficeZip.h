#pragma once
// The office reader's own ZIP reading: a walk over the local file headers from the
// archive's first byte, raw DEFLATE through zlib, entries written under one folder.
// The central directory only supplies the sizes of entries written with a data
// descriptor (flag bit 3: sizes 0 in the local header).
#include "Tessaly/Documents/ZipFormat.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace office {

// An entry that inflates beyond the entry cap is skipped, and so are entries that would
// take the whole beyond the total cap.
using ZipLimits = zip::Limits;

struct InflateResult {
    std::optional<QByteArray> data;  // nothing when nothing could be decoded
    bool tooLarge = false;           // decoding passed the cap and stopped
    bool complete = false;           // the stream's end was reached
    bool cutShort = false;           // the input ended inside the stream
    qint64 consumed = 0;             // input bytes up to the end of the stream
    qint64 produced = 0;             // bytes decoded
};

// What a walk left out, so that its caller never takes a part of a package for the whole.
struct ZipReport {
    int damaged = 0;   // entries whose data could not be decoded in full
    int tooLarge = 0;  // entries skipped by the caps
};

// Decodes one raw DEFLATE stream (RFC 1951, no header or checksum), at most `cap` bytes.
// A stream cut short gives what was decoded before the cut.
InflateResult inflateRaw(QByteArrayView input, qint64 cap);
// The same, handing the decoded bytes to `sink` a piece at a time (`data` stays empty).
InflateResult inflateRaw(QByteArrayView input, qint64 cap, const std::function<void(QByteArrayView)>& sink);

// The entry's path below the destination, cleaned, or nothing for a name that is
// empty, absolute, holds NUL or a backslash, or leads outside by "..". Folder names
// keep no trailing slash.
std::optional<QString> safeEntryPath(QStringView name);

// Walks the archive and hands each readable entry to `visit` with its safe path; a
// folder has isFolder true and no content. A deflated entry that is damaged or cut short
// is skipped, never handed over as its stored bytes; `report` counts what was skipped.
// Returns true when at least one file entry was reached.
using ZipVisitor = std::function<void(const QString& path, bool isFolder, const QByteArray& content)>;
bool walkZip(QByteArrayView archive, const ZipVisitor& visit, const ZipLimits& limits = {},
             ZipReport* report = nullptr);
// The same, with each file entry's content handed over a piece at a time, so that a large
// entry is never held whole: `begin` names the entry, `write` gives its pieces, and `end`
// tells whether it was whole (else what was given stands for nothing and is dropped).
struct ZipSink {
    std::function<void(const QString& path)> folder;
    std::function<void(const QString& path)> begin;
    std::function<void(QByteArrayView piece)> write;
    std::function<void(bool whole)> end;
};
bool walkZip(QByteArrayView archive, const ZipSink& sink, const ZipLimits& limits = {}, ZipReport* report = nullptr);

// Expands the archive into the existing folder `destination`, each entry written as it
// is decoded and removed again when it turns out damaged; writing failures are ignored.
// Returns what walkZip returns.
bool unzipEntries(QByteArrayView archive, const QString& destination, const ZipLimits& limits = {},
                  ZipReport* report = nullptr);

}  // namespace office
