#pragma once
// The share inbox: a folder of the shared group container through which items shared
// from other programs (a link, a text, a file, a PDF, an image) wait until the user
// takes them in or throws them away in the Shared Items sheet.
//
// One capture file per item, "<UUID>.json" (the capture as JSON), and for a file-like
// item a side file "<UUID>-<offered name>" with its bytes, written first. Both are sealed
// like every protected file (plain files of earlier versions are still read). The writer
// side (`store`) serves `tessaly FILE` and anything else that shares into Tessaly; the
// application lists (`pending`), opens a side file (`openSideFile`) and removes
// (`consume`). Nothing here reports errors: a failure shows only in the result.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <optional>

enum class ShareCaptureKind { url, text, file, pdf, image };

template <>
struct ts::EnumTable<ShareCaptureKind> {
    using K = ShareCaptureKind;
    static constexpr std::array cases{
        EnumCase<K>{K::url, "url", "Url", "link"},        EnumCase<K>{K::text, "text", "Text", "text.quote"},
        EnumCase<K>{K::file, "file", "File", "doc"},      EnumCase<K>{K::pdf, "pdf", "Pdf", "doc.richtext"},
        EnumCase<K>{K::image, "image", "Image", "photo"},
    };
};

struct ShareCapture {
    using Kind = ShareCaptureKind;

    QUuid id;
    Kind kind = Kind::text;
    // url: the link; text: the text; file-like kinds: the side file's name once stored.
    QString payload;
    std::optional<QString> title;
    std::optional<QString> utiHint;
    std::optional<QString> sourceApp;
    QDateTime capturedAt;

    // A new capture with a random id, captured now.
    static ShareCapture make(Kind kind, QString payload, std::optional<QString> title = std::nullopt,
                             std::optional<QString> utiHint = std::nullopt,
                             std::optional<QString> sourceApp = std::nullopt);
    // file, pdf and image: only they can have a side file.
    bool isFileLike() const { return kind == Kind::file || kind == Kind::pdf || kind == Kind::image; }
};
TS_JSON_FIELDS(ShareCapture, id, kind, payload, title, utiHint, sourceApp, capturedAt)

struct ShareInboxEntry {
    ShareCapture capture;
    std::optional<QString> file;  // the side file's path, whether or not it exists
};

namespace ts {
class FileProtection;
}

namespace CorvaneShareInbox {

// The inbox folder ("IncomingShares" in the group container); nothing for an empty
// group identifier. The folder is not created here.
std::optional<QString> directory(const QString& appGroup);
// Writes the side file (when bytes are given; the payload then becomes its name) and then
// the capture file, each atomically. Gives the capture file's path; nothing when there
// is no inbox folder or the capture cannot be encoded.
std::optional<QString> store(ShareCapture capture, const std::optional<QByteArray>& fileData, const QString& appGroup,
                             ts::FileProtection* protection = nullptr);
// A capture file holds a link, a text or a side file's name: a larger one is none of the inbox's.
inline constexpr qint64 kMaximumCaptureFileBytes = 4LL << 20;
// A capture file as the folder lists it, read from its name and size without opening it.
struct ListedCapture {
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    bool sameFileAs(const ListedCapture& other) const {
        return path == other.path && size == other.size && modifiedMs == other.modifiedMs;
    }
};
// The capture files ("*.json") waiting, by name.
QList<ListedCapture> list(const QString& appGroup);
// One capture file read: only a regular file of at most kMaximumCaptureFileBytes that
// opens and decodes; a file named by UUID text takes that id. Nothing otherwise.
std::optional<ShareInboxEntry> read(const ListedCapture& listed, ts::FileProtection* protection = nullptr);
// The entries oldest first (stable).
void sortOldestFirst(QList<ShareInboxEntry>& entries);
// The readable captures, oldest first. Unreadable or undecodable files are skipped and
// left in place.
QList<ShareInboxEntry> pending(const QString& appGroup, ts::FileProtection* protection = nullptr);
// A side file's bytes, for importers that read a path: a plain copy under the file's
// own name in a private temporary folder, removed with the object.
struct OpenedSideFile {
    explicit OpenedSideFile(const QString& folderTemplate) : folder(folderTemplate) {}
    QTemporaryDir folder;
    QString path;
};
// Nothing when it cannot be opened.
std::unique_ptr<OpenedSideFile> openSideFile(const QString& path, ts::FileProtection* protection = nullptr);
// Deletes the capture file and, for a file-like capture with a plain file name as its
// payload, its side file. Errors are ignored.
void consume(const ShareCapture& capture, const QString& appGroup);
// The kind for a type identifier ("public.url", "com.adobe.pdf", ...), or for a MIME type.
ShareCaptureKind kind(const QString& typeIdentifier);
// True for a non-empty name without "/" that is neither "." nor "..".
bool isPlainFileName(const QString& name);

}  // namespace CorvaneShareInbox

// The largest file `tessaly FILE` shares: the setting "share.maximumFileBytes" of the
// standard preferences, 100 MB by default.
inline constexpr qint64 kDefaultMaximumSharedFileBytes = 100LL * 1000 * 1000;
qint64 maximumSharedFileBytes();

struct ShareFileOptions {
    qint64 maximumBytes = -1;  // negative: maximumSharedFileBytes()
    ts::FileProtection* protection = nullptr;
};

// Shares a file of this computer into the inbox (the command line's `tessaly FILE`): only
// a regular file up to the size limit, copied in pieces, stored with its name and a kind
// from its content type. A link is followed and the file it names is what is shared;
// `linkTarget` then gets that file's path, for the message. A pipe, a device or a folder
// is refused without being read. Throws nothing; on failure gives nothing and says why
// in `error`.
std::optional<ShareCapture> shareFileIntoInbox(const QString& path, const QString& appGroup, QString* error,
                                               QString* linkTarget = nullptr, ShareFileOptions options = {});
