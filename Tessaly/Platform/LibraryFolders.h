#pragma once
// The document library: five folders under ts::paths::documentsFolder() into which the
// features save what they produce, with the operations over them (listing, space used,
// unique names, rename, move, the folder link and the launch tidy-up of an older layout).
// Everything reads the disk afresh; the library keeps no state of its own.
#include "System/Foundation/Errors.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <optional>

// The display slot holds the folder's subtitle; the raw value is its name on disk and title.
enum class CorvaneFolder { generated, inProgress, workDocuments, captures, imported };

template <>
struct ts::EnumTable<CorvaneFolder> {
    static constexpr std::array cases{
        EnumCase<CorvaneFolder>{CorvaneFolder::generated, "Generated", "Reports, letters and PDFs the app created",
                                "sparkles.rectangle.stack"},
        EnumCase<CorvaneFolder>{CorvaneFolder::inProgress, "In Progress", "Drafts you're still working on",
                                "pencil.and.list.clipboard"},
        EnumCase<CorvaneFolder>{CorvaneFolder::workDocuments, "Work Documents", "PDFs you read, sign and edit",
                                "doc.richtext"},
        EnumCase<CorvaneFolder>{CorvaneFolder::captures, "Captures", "Scanned paperwork", "doc.viewfinder"},
        EnumCase<CorvaneFolder>{CorvaneFolder::imported, "Imported", "Files you brought in", "tray.and.arrow.down"},
    };
};

QString folderSubtitle(CorvaneFolder folder);
// The folder's link name: its name in lower case with hyphens ("work-documents").
QString folderLinkName(CorvaneFolder folder);
std::optional<CorvaneFolder> folderFromLinkName(const QString& name);

// One regular file of a library folder.
struct StoredFile {
    QString url;   // the file's path; its identity
    QString name;  // the file name without its extension
    qint64 size = 0;
    QDateTime modified;  // UTC; invalid when the system reports none
    bool operator==(const StoredFile&) const = default;
};

// A rename or move that failed; `fileExists` when the target name is taken.
class LibraryFileError : public ts::UserFacingError {
public:
    LibraryFileError(QString message, bool fileExists) : UserFacingError(std::move(message)), m_exists(fileExists) {}
    bool fileExists() const { return m_exists; }

private:
    bool m_exists;
};

// The folder names, in order.
QStringList libraryFolderNames();
// The library root; resolved on every call and never created here.
QString libraryRootURL();
// The folder's path directly in the root (nothing is created).
QString libraryFolderPath(CorvaneFolder folder);
// The same, with the folder created (0700) when missing; a failure shows at the first write.
QString folderURL(CorvaneFolder folder);

// The folder's regular, non-hidden files, newest modified first; a folder that cannot be
// read gives none. Subfolders, links and hidden files are left out.
QList<StoredFile> listFiles(CorvaneFolder folder);
// The sizes of listFiles over the five folders.
qint64 libraryUsedBytes();
// The file:// link that opens the folder (or, with none, the root, which is not created)
// in the desktop's file manager.
QUrl filesAppURL(std::optional<CorvaneFolder> folder = std::nullopt);

// File names made from free text, by one cleaner under two sets of rules. Both replace
// each of / \ : ? % * | " < > by "-" and trim white space from both ends.
// The plain rules: nothing more, and the result may be empty.
QString sanitizedFileName(const QString& name);
// The library's rules, for the names its folders list: every control or format character
// replaced by "-" as well, dots trimmed from both ends too (no hidden file, no "..") and
// the name cut to 80 characters; the fallback when nothing is left.
QString sanitizedLibraryFileName(const QString& name, const QString& fallback);

// A path in the folder that no item occupies yet: the cleaned base name (fallback
// "Document") with the name's extension unchanged, then "<base> 2.<ext>" and so on. The
// folder is created (0700) when missing; nothing else is written.
QString uniqueFileURL(CorvaneFolder folder, const QString& fileName);
QString uniqueFileURL(const QString& folderPath, const QString& fileName);

// Renames the file within its folder to the cleaned name plus its current extension and
// answers the new path; the same path when the name is unchanged. Throws LibraryFileError
// (fileExists) for a taken name, or with the system's reason.
QString renameFile(const QString& path, const QString& newName);
// Moves the file into the folder under a unique name and answers the new path; throws
// LibraryFileError with the system's reason.
QString moveFile(const QString& path, CorvaneFolder folder);

// Brings the older layout into the five folders: loose files of the root go to
// "Generated" under unique names (hidden ones and "selftest-" ones stay), the contents of
// "*_Files" folders to "Imported" and of "*_Drafts" folders to "In Progress" (nothing
// replaces an existing item; an emptied legacy folder is removed). Never fails; touches
// nothing outside the root.
void migrateDocumentLibrary();
