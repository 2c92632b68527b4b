/*
 * Keeps one provider for the whole process in a function-local static, made on first use, and asks
 * it anew per call.
 */
#include "LibraryFolders.h"

namespace library {
namespace {

FolderProvider& provider() {
    static FolderProvider current;
    return current;
}

}  // namespace

void setFolderProvider(FolderProvider p) { provider() = std::move(p); }

std::optional<QString> folder(const QString& folderName) {
    if (!provider()) return std::nullopt;
    return provider()(folderName);
}

}  // namespace library
