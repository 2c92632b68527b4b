/*
 * Checks a link's scheme and host, offers its path to two other screen handlers, then answers the
 * bare link and add-email itself. A registered callback feeds app links into the same function.
 */
#include "Tessaly/Connections/Screens/ConnectionsLinks.h"

#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "Tessaly/Connections/Screens/InboxInsightsView.h"
#include "Tessaly/Connections/Screens/SocialLinks.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QPointer>

using ts::design::screenWindow;

bool openConnectionsLink(const QUrl& url, QWidget* parent) {
    if (url.scheme().compare(QLatin1String("tessaly"), Qt::CaseInsensitive) != 0) return false;
    if (url.host().toLower() != u"connected-apps") return false;
    const QStringList path = url.path().split(u'/', Qt::SkipEmptyParts);
    if (openInsightScreenLink(path, parent)) return true;
    if (openLifeDataScreenLink(path, parent)) return true;
    // Reached once both handlers above have declined the path; /add-email/x has two parts and is
    // refused.
    if (path.size() > 1) return false;
    if (!path.isEmpty() && path.first().toLower() != u"add-email") return false;
    auto* view = screenWindow<LifeConnectionsView>(parent, QStringLiteral("Connected Apps"));
    if (!path.isEmpty()) view->addEmailAccount();
    return true;
}

void registerConnectionsLinks(QWidget* root) {
    // Turns null when the root widget is destroyed, so a later link opens without a parent.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("connected-apps"),
                                [guard](const QUrl& url) { openConnectionsLink(url, guard); });
}
