#pragma once
// Where the document library keeps a folder ("Generated", "Captures"): asked of the
// provider the library sets up. Until one is set, no folder is known and callers
// report that the library is not available.
#include <QString>
#include <functional>
#include <optional>

namespace library {

// Answers the folder's path, created when missing, or nothing.
using FolderProvider = std::function<std::optional<QString>(const QString& folderName)>;

void setFolderProvider(FolderProvider provider);
std::optional<QString> folder(const QString& folderName);

inline const QString kGeneratedFolder = QStringLiteral("Generated");

}  // namespace library
