#include "Tessaly/App/ShareImport.h"

#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/HouseholdPack.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace ts::app {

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
        title = url.isValid() && !url.host().isEmpty() ? url.host() : capture.payload;
    } else {
        title = firstCharacters(capture.payload, 80);
    }
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = firstCharacters(title, 300);
    task.description = isLink ? QStringLiteral("Shared link: ") + capture.payload : capture.payload;
    task.priority = TaskPriority::medium;
    task.category = TaskCategory::general;
    task.createdAt = QDateTime::currentDateTimeUtc();
    secretary.addTask(task);  // saves and renews the derived lists
    return true;
}

}  // namespace

bool importSharedFile(const PendingCapture& item, SecretaryManager& secretary, const DocumentImporter& importDocument) {
    const ShareCapture& capture = item.capture;
    if (!capture.isFileLike()) return importLinkOrText(capture, secretary);
    if (!item.fileURL) return false;
    // The inbox keeps its copies sealed: the importers read a private plain copy.
    const auto opened = CorvaneShareInbox::openSideFile(*item.fileURL);
    if (!opened) return false;
    const QString path = opened->path;
    if (HouseholdPack::isPackFile(path)) {
        try {
            const HouseholdPack pack = HouseholdPack::read(path);
            if (pack.version == 1) {
                pack.importItems(secretary);
                return true;
            }
        } catch (const HouseholdPackError&) {
            // Not a pack after all: the document import decides.
        }
    }
    return importDocument && importDocument(path);
}

}  // namespace ts::app
