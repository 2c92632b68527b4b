#pragma once
// Taking in an item of the share inbox (the Shared Items sheet's Add): links and texts
// become tasks; a household pack file adds its items; any other file goes to the work
// documents, which take only PDFs. The item's file is opened off the window's thread, and
// the answer comes once what it added is on disk: true when the item was taken in and may
// leave the inbox; false when nothing was, or when the disk refused it (the store undoes
// it, and the data notices tell why).
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class SecretaryManager;
class SecureStore;
struct PendingCapture;

namespace ts::app {

// Copies a file into the work documents; false (with the store's own error shown) when
// it is no PDF or cannot be read.
using DocumentImporter = std::function<QCoro::Task<bool>(QString path)>;

QCoro::Task<bool> importSharedFile(PendingCapture item, SecretaryManager& secretary, DocumentImporter importDocument,
                                   SecureStore& store);

// The first `count` user-perceived characters of the text.
QString firstCharacters(const QString& text, int count);

}  // namespace ts::app
