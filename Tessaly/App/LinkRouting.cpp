#include "Tessaly/App/LinkRouting.h"

#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Life/AppRouter.h"

#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>

namespace ts::app {

namespace {

SharedLinkParser& sharedLinkParser() {
    static SharedLinkParser parser;
    return parser;
}

}  // namespace

std::optional<TessalyTab> appRoute(const QUrl& url) {
    static const QHash<QString, TessalyTab> hosts{
        {QStringLiteral("today"), TessalyTab::today},        {QStringLiteral("home"), TessalyTab::today},
        {QStringLiteral("task"), TessalyTab::today},         {QStringLiteral("tasks"), TessalyTab::today},
        {QStringLiteral("reminder"), TessalyTab::today},     {QStringLiteral("assistant"), TessalyTab::assistant},
        {QStringLiteral("ai"), TessalyTab::assistant},       {QStringLiteral("workflows"), TessalyTab::assistant},
        {QStringLiteral("career"), TessalyTab::career},      {QStringLiteral("work"), TessalyTab::work},
        {QStringLiteral("documents"), TessalyTab::work},     {QStringLiteral("capture"), TessalyTab::work},
        {QStringLiteral("contracts"), TessalyTab::work},     {QStringLiteral("life"), TessalyTab::life},
    };
    if (url.scheme().isEmpty() || !IncomingHandoff::acceptsScheme(url.scheme())) return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return std::nullopt;
    const auto it = hosts.constFind(host);
    return it == hosts.constEnd() ? std::nullopt : std::optional<TessalyTab>(*it);
}

QString hostAsWritten(const QString& link) {
    // [scheme:]//[userinfo@]host[:port][/path][?query][#fragment]
    static const QRegularExpression authority(
        QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.\\-]*:)?//([^/?#]*)"));
    const auto match = authority.match(link);
    if (!match.hasMatch()) return {};
    QString host = match.captured(1);
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0) host = host.mid(at + 1);
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        return close < 0 ? QString() : host.left(close + 1);
    }
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0) host.truncate(colon);
    return QUrl::fromPercentEncoding(host.toUtf8());
}

void setSharedLinkParser(SharedLinkParser parser) { sharedLinkParser() = std::move(parser); }

std::optional<SharedImportRequest> parseSharedLink(const QUrl& url) {
    const auto& parser = sharedLinkParser();
    return parser ? parser(url) : std::nullopt;
}

void handleOpenURL(const QString& link, AppRouter& router, AssistantInbox& inbox, RootLinkTarget& root) {
    // 1. Share hand-over: the host exactly "share", whatever the scheme.
    if (hostAsWritten(link) == u"share") {
        root.refreshShareInbox();
        return;
    }
    const QUrl url(link);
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

namespace ts::app {

std::optional<QString> openRequestForArgument(const QString& argument) {
    if (argument.isEmpty()) return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    if (scheme.match(argument).hasMatch()) {
        const QUrl url(argument);
        if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).absoluteFilePath();
        return argument;
    }
    return QFileInfo(argument).absoluteFilePath();
}

bool isFileRequest(const QString& request) { return request.startsWith(u'/'); }

}  // namespace ts::app
