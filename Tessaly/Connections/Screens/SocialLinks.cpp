/*
 * Matches a one-element path by exact name and passes the screen type, parent and title on to
 * screenWindow.
 */
#include "Tessaly/Connections/Screens/SocialLinks.h"

#include "Tessaly/Connections/Screens/CalendarInsightsView.h"
#include "Tessaly/Connections/Screens/SocialHandleDialog.h"
#include "Tessaly/Connections/Screens/SocialHubView.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"

bool openLifeDataScreenLink(const QStringList& path, QWidget* parent) {
    // Longer paths open nothing, and the check keeps first() from being called on an empty list.
    if (path.size() != 1) return false;
    if (path.first() == u"calendar") {
        ts::design::screenWindow<CalendarInsightsView>(parent, QStringLiteral("Calendar Insights"));
        return true;
    }
    if (path.first() == u"social") {
        ts::design::screenWindow<SocialHubView>(parent, QStringLiteral("Social & Digital Life"));
        return true;
    }
    return false;
}
