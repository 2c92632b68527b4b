/*
 * Decides whether a link can be opened, by its scheme or by asking xdg-mime, and hands it to the
 * desktop only then; a test function, once set, answers for both calls.
 */
#include "Tessaly/Platform/Screens/CompanionLinks.h"

#include <QDesktopServices>
#include <QProcess>

namespace companion {

namespace {
std::function<bool(const QUrl&)>& testOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
}  // namespace

bool canOpen(const QUrl& url) {
    if (!url.isValid()) return false;
    if (testOpener()) return testOpener()(url);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") return true;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    return query.waitForFinished(2000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

bool open(const QUrl& url) {
    if (testOpener()) return testOpener()(url);
    return canOpen(url) && QDesktopServices::openUrl(url);
}

void setOpenerForTesting(std::function<bool(const QUrl&)> handles) { testOpener() = std::move(handles); }

}  // namespace companion
