#pragma once
// Taking in an item of the share inbox (the Shared Items sheet's Add): links and texts
// become tasks; a household pack file adds its items; any other file goes to the work
// documents, which take only PDFs. True when the item was taken in and may leave the
// inbox.
#include <QString>
#include <functional>

class SecretaryManager;
struct PendingCapture;

namespace ts::app {

// Copies a file into the work documents; false (with the store's own error shown) when
// it is no PDF or cannot be read.
using DocumentImporter = std::function<bool(const QString& path)>;

bool importSharedFile(const PendingCapture& item, SecretaryManager& secretary, const DocumentImporter& importDocument);

// The first `count` user-perceived characters of the text.
QString firstCharacters(const QString& text, int count);

}  // namespace ts::app
