#pragma once
// Where Tessaly keeps its files. Everything moves under $TESSALY_HOME when it is set.
//
//   dataFolder()        ~/.local/share/Tessaly          (Application Support)
//   documentsFolder()   ~/Documents/Tessaly             (the document library, never all of Documents)
//   cacheFolder()       ~/.cache/Tessaly
//   configFolder()      ~/.config/Tessaly               (preference suites)
//   groupContainer()    ~/.local/share/Tessaly/Group    (shared with the widget host)
//   temporaryFolder()   $XDG_RUNTIME_DIR/Tessaly or the cache's tmp folder, 0700
//   runtimeFolder()     per-user sockets, 0700
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ts::paths {

QString home();  // $TESSALY_HOME or the empty string
QString dataFolder();
QString documentsFolder();
QString cacheFolder();
QString configFolder();
QString groupContainer();
QString temporaryFolder();
QString runtimeFolder();

// Creates the folder and its missing parents with mode 0700; true when it exists afterwards.
bool ensurePrivateFolder(const QString& path);

// Writes the whole file or nothing, mode 0600, in a 0700 folder: the bytes go to a
// temporary file beside it ("<name>.tmp-XXXXXX"), reach the disk, and then replace the
// file by a rename. A process killed on the way leaves the old file and, at worst, a
// temporary file (see removeAtomicWriteTemporaries).
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for bytes that come in pieces: `produce` hands each piece to `write` (false
// when the disk refuses it) and answers false, with why, when it cannot go on; nothing
// then replaces the file.
using ChunkWriter = std::function<bool(const char* data, qsizetype size)>;
bool writeFileAtomicallyFrom(const QString& path,
                             const std::function<bool(const ChunkWriter& write, QString* why)>& produce,
                             QString* error = nullptr);

// True for the name of a temporary file that writeFileAtomically left behind.
bool isAtomicWriteTemporary(const QString& fileName);
// Removes such files from the folder (not below it); returns how many.
int removeAtomicWriteTemporaries(const QString& folder);
// Removes those of one file ("<name>.tmp-XXXXXX" beside it); returns how many. Only its
// one writer may call it, before a write: another write's temporary is not told apart.
int removeAtomicWriteTemporariesOf(const QString& path);

// Where a write stands when the hook runs: half the bytes are in the temporary file;
// all of them are on disk but the file is not replaced yet; the file is replaced.
enum class AtomicWriteStep { partlyWritten, beforeRename, renamed };
// Called at each step of every write of this process (tests stop a writer there).
void setAtomicWriteHookForTesting(std::function<void(AtomicWriteStep step, const QString& path)> hook);

// Moves a file that could not be read out of the way, to "<path>.unreadable" (or
// ".unreadable.2" and so on: an earlier copy is never replaced). Answers where it
// went, or nothing when it could not be moved (then it must not be overwritten either).
std::optional<QString> keepAside(const QString& path);
// The copies keepAside() made of the file at `path`, oldest first.
QStringList asideCopies(const QString& path);
// Erases a store's file: removes it and every copy kept aside of it, so nothing of the
// data stays behind, and syncs the folder. True when none of them is left.
bool removeWithAsideCopies(const QString& path);
// Syncs a folder, so a rename or an unlink in it reaches the disk; false when it could not.
bool syncFolder(const QString& folder);

// Opening a file that another program may have put there: only a regular file, opened
// without waiting on a pipe or device put in its place (nor through a link, unless
// `followLinks`), of at most `maxBytes`; otherwise false, with `why` saying why not ("it
// is not a regular file", "it is 1.5 GB, more than the 64 MB that can be <verb>", the
// system's reason).
struct RegularFileRules {
    qint64 maxBytes = 0;
    QString verb = QStringLiteral("read");  // in "more than the 64 MB that can be read"
    bool followLinks = true;
};
bool openRegularFile(QFile& file, const QString& path, const RegularFileRules& rules, QString* why);
// The whole of such a file, read to at most one byte past the cap (a file that grew
// meanwhile is refused too); nothing, with `why` told, when it cannot be had.
std::optional<QByteArray> readRegularFile(const QString& path, const RegularFileRules& rules, QString* why);
// A size for messages: "64 MB", "1.5 GB".
QString byteSize(qint64 bytes);

}  // namespace ts::paths
