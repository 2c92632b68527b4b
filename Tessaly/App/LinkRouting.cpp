#include "Tessaly/App/LinkRouting.h"

#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/ScreenLinks.h"

namespace ts::app {

void handleOpenURL(const QString& link, AppRouter& router, AssistantInbox& inbox, RootLinkTarget& root) {
    // 1. Share hand-over: the host exactly "share", whatever the scheme.
    if (hostAsWritten(link) == u"share") {
        root.refreshShareInbox();
        return;
    }
    const QUrl url(link);
    // A screen of its own ("tessaly://ai-settings").
    if (openScreenLink(url)) return;
    // 2. Assistant question.
    if (inbox.handle(url)) {
        router.setSelectedTab(TessalyTab::assistant);
        router.syncSectionFromTab();
        return;
    }
    // 3. Area.
    if (const auto tab = appRoute(url)) {
        router.setSelectedTab(*tab);
        router.syncSectionFromTab();
    }
    // 4. Hand-off: every link that gets here replaces a waiting one (or clears it).
    root.setIncomingHandoff(IncomingHandoff::fromUrl(url));
    // 5. Shared list or chores.
    if (auto shared = parseSharedLink(url)) {
        router.setSection(RootSection::life);
        root.setSharedImport(std::move(shared));
    }
}

}  // namespace ts::app
