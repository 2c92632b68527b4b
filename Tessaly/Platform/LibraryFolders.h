#pragma once
// The document library's five folders and the two file-name helpers that every writer
// into the library uses: the backup collects these folders, confidential exports keep
// a copy of shared PDF data in "Generated", and the document library owns the rest.
#include "System/Foundation/RawEnum.h"

#include <QString>
#include <QStringList>
#include <array>

enum class CorvaneFolder { generated, inProgress, workDocuments, captures, imported };

template <>
struct ts::EnumTable<CorvaneFolder> {
    static constexpr std::array cases{
        EnumCase<CorvaneFolder>{CorvaneFolder::generated, "Generated"},
        EnumCase<CorvaneFolder>{CorvaneFolder::inProgress, "In Progress"},
        EnumCase<CorvaneFolder>{CorvaneFolder::workDocuments, "Work Documents"},
        EnumCase<CorvaneFolder>{CorvaneFolder::captures, "Captures"},
        EnumCase<CorvaneFolder>{CorvaneFolder::imported, "Imported"},
    };
};

// The folder names, in order.
QStringList libraryFolderNames();
// The folder's path directly in the document library root.
QString libraryFolderPath(CorvaneFolder folder);

// Each of / \ : ? % * | " < > replaced by "-", surrounding white space trimmed (may be empty).
QString sanitizedFileName(const QString& name);

// A path in `folder` that no file occupies yet: the cleaned base name (fallback
// "Document") with the name's extension, then "<base> 2.<ext>", "<base> 3.<ext>" and so
// on. The folder is created (0700) when missing.
QString uniqueFileURL(const QString& folder, const QString& fileName);
