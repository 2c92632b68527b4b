/*
 * Keeps one process-wide table from lower-case host to opener; openScreenLink calls the matching
 * opener with the whole link and reports true once it returns, whatever the opener itself did.
 */
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QHash>

namespace ts::app {

namespace {
QHash<QString, ScreenOpener>& openers() {
    static QHash<QString, ScreenOpener> table;
    return table;
}
}  // namespace

void registerScreenLink(const QString& host, ScreenOpener opener) {
    if (opener)
        openers().insert(host.toLower(), std::move(opener));
    else
        openers().remove(host.toLower());
}

bool openScreenLink(const QUrl& url) {
    if (url.scheme().toLower() != u"tessaly") return false;
    const auto it = openers().constFind(url.host().toLower());
    if (it == openers().constEnd()) return false;
    (*it)(url);
    return true;
}

}  // namespace ts::app
