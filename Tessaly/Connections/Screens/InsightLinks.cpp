/*
 * Opens one of two insight screens by an exact, case-sensitive match of a single path segment; the
 * size test comes first because first() needs a list that is not empty.
 */
#include "Tessaly/Connections/Screens/InboxInsightsView.h"
#include "Tessaly/Connections/Screens/WholePictureView.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"

bool openInsightScreenLink(const QStringList& path, QWidget* parent) {
    if (path.size() != 1) return false;
    if (path.first() == u"inbox") {
        ts::design::screenWindow<InboxInsightsView>(parent, QStringLiteral("Inbox Insights"));
        return true;
    }
    if (path.first() == u"whole-picture") {
        ts::design::screenWindow<WholePictureView>(parent, QStringLiteral("Holistic Picture"));
        return true;
    }
    return false;
}
