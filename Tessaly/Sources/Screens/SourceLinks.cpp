/*
 * Maps the application's own links to screens and returns whether the link was one of them. Scheme
 * and host are compared without regard to case, the path exactly.
 */
#include "Tessaly/Sources/Screens/SourceScreens.h"

#include "System/Foundation/RawEnum.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"

#include <QUrl>
#include <QUrlQuery>

using ts::design::screenWindow;

bool openSourcesLink(const QUrl& url, QWidget* parent) {
    if (url.scheme().compare(QLatin1String("tessaly"), Qt::CaseInsensitive) != 0) return false;
    const QString host = url.host().toLower();
    const QStringList path = url.path().split(u'/', Qt::SkipEmptyParts);
    if (host == u"subscribed-calendars" && path.isEmpty()) {
        screenWindow<CalendarFeedsView>(parent, QStringLiteral("Subscribed Calendars"));
        return true;
    }
    if (host != u"sources" || path.size() > 1) return false;
    if (path.isEmpty()) {
        screenWindow<SourcesHubView>(parent, QStringLiteral("Sources & Connections"));
        return true;
    }
    if (path.first() == u"add") {
        // A kind that is absent or unknown opens the add sheet on feed rather than rejecting the
        // link.
        const QString raw = QUrlQuery(url).queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
        const std::optional<SourceKind> kind = ts::enumFromRaw<SourceKind>(QStringView(raw));
        SourcesHubView* hub = screenWindow<SourcesHubView>(parent, QStringLiteral("Sources & Connections"));
        hub->showAdd({QUuid::createUuid(), kind.value_or(SourceKind::feed), {}, {}});
        return true;
    }
    // fromString() gives a null id for malformed text, so such a link is refused before a window
    // is opened.
    const QUuid id = QUuid::fromString(path.first());
    if (id.isNull()) return false;
    screenWindow<SourcesHubView>(parent, QStringLiteral("Sources & Connections"))->openSource(id);
    return true;
}
