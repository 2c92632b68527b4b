/*
 * Turns one captured share into a task, pack items or an imported document, and answers once the
 * save has been awaited. Links and texts become a task directly, while a file is opened and probed
 * on a worker and then handed on by the coroutine. The save watch is created before anything is
 * added and awaited last, so the additions fall between the two.
 */
#include "Tessaly/App/ShareImport.h"

#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/HouseholdPack.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>

namespace ts::app {

// Steps over grapheme boundaries, so an emoji or a letter with combining marks is not cut in half.
// A text that runs out first is returned whole: "abc" with a count of 5 gives three boundaries,
// then −1, and taken stays at 3.
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    while (taken < count && finder.toNextBoundary() >= 0) ++taken;
    return taken < count ? text : text.left(finder.position());
}

namespace {

bool importLinkOrText(const ShareCapture& capture, SecretaryManager& secretary) {
    const bool isLink = capture.kind == ShareCaptureKind::url;
    QString title;
    if (capture.title) {
        title = *capture.title;
    } else if (isLink) {
        const QUrl url(capture.payload);
        // A link without a host, such as a mailto link, keeps its whole payload as the title.
        title = url.isValid() && !url.host().isEmpty() ? url.host() : capture.payload;
    } else {
        title = firstCharacters(capture.payload, 80);
    }
    SecretaryTask task;
    task.id = QUuid::createUuid();
    // Cut here as well, because a title that came with the capture or a long link has not been
    // shortened yet.
    task.title = firstCharacters(title, 300);
    task.description = isLink ? QStringLiteral("Shared link: ") + capture.payload : capture.payload;
    task.priority = TaskPriority::medium;
    task.category = TaskCategory::general;
    task.createdAt = QDateTime::currentDateTimeUtc();
    secretary.addTask(task);  // saves and renews the derived lists
    return true;
}

}  // namespace

// A shared item's plain copy, and the household pack it holds, if any.
struct SharedFileOpened {
    // Owns the opened copy; importSharedFile holds it until the document import, which is given
    // its path, has finished.
    std::unique_ptr<CorvaneShareInbox::OpenedSideFile> file;
    std::optional<HouseholdPack> pack;
};

// The item is taken by value so that it survives the suspensions; secretary and store are
// references that must stay alive until the coroutine ends.
QCoro::Task<bool> importSharedFile(PendingCapture item, SecretaryManager& secretary, DocumentImporter importDocument,
                                   SecureStore& store) {
    SecureStore::SaveWatch watch(store);
    const ShareCapture& capture = item.capture;
    bool added = false;
    if (!capture.isFileLike()) {
        added = importLinkOrText(capture, secretary);
    } else {
        if (!item.fileURL) co_return false;
        // The inbox keeps its copies sealed: the importers read a private plain copy,
        // opened (and read as a pack) on a worker.
        QFuture<std::shared_ptr<SharedFileOpened>> opening =
            QtConcurrent::run(&ts::workerPool(), [path = *item.fileURL] {
                // A shared pointer keeps the result copyable for the future, which the unique_ptr
                // inside would prevent. The worker uses its own copy of the path and does not
                // touch the secretary.
                auto opened = std::make_shared<SharedFileOpened>();
                opened->file = CorvaneShareInbox::openSideFile(path);
                if (opened->file && HouseholdPack::isPackFile(opened->file->path)) {
                    try {
                        HouseholdPack pack = HouseholdPack::read(opened->file->path);
                        // Another version leaves the pack empty, and the file goes on to the
                        // document import.
                        if (pack.version == 1) opened->pack = std::move(pack);
                    } catch (const HouseholdPackError&) {
                        // Not a pack after all: the document import decides.
                    }
                }
                return opened;
            });
        const std::shared_ptr<SharedFileOpened> opened = co_await opening;
        if (!opened->file) co_return false;
        if (opened->pack) {
            opened->pack->importItems(secretary);
            added = true;
        } else if (importDocument) {
            QCoro::Task<bool> importing = importDocument(opened->file->path);
            added = co_await std::move(importing);
        }
    }
    // Also taken when the file is no pack and no importer was given; there is no save to wait for
    // then.
    if (!added) co_return false;
    QCoro::Task<bool> saving = watch.saved();
    co_return co_await std::move(saving);
}

}  // namespace ts::app
