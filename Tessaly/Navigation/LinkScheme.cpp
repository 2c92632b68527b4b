/*
 * Sorts links and command-line arguments by their text. appRoute looks the host up in a fixed
 * table, while parseSharedLink defers to a parser held in one process-wide slot, which stays empty
 * until setSharedLinkParser fills it. openRequestForArgument yields a link or an absolute path,
 * and isFileRequest tells them apart by the leading slash.
 */
#include "Tessaly/Navigation/LinkScheme.h"

#include "Tessaly/Navigation/IncomingHandoff.h"

#include <QFileInfo>
#include <QHash>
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
        {QStringLiteral("today"), TessalyTab::today},    {QStringLiteral("home"), TessalyTab::today},
        {QStringLiteral("task"), TessalyTab::today},     {QStringLiteral("tasks"), TessalyTab::today},
        {QStringLiteral("reminder"), TessalyTab::today}, {QStringLiteral("assistant"), TessalyTab::assistant},
        {QStringLiteral("ai"), TessalyTab::assistant},   {QStringLiteral("workflows"), TessalyTab::assistant},
        {QStringLiteral("career"), TessalyTab::career},  {QStringLiteral("work"), TessalyTab::work},
        {QStringLiteral("documents"), TessalyTab::work}, {QStringLiteral("capture"), TessalyTab::work},
        {QStringLiteral("contracts"), TessalyTab::work}, {QStringLiteral("life"), TessalyTab::life},
    };
    if (url.scheme().isEmpty() || !IncomingHandoff::acceptsScheme(url.scheme())) return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return std::nullopt;
    const auto it = hosts.constFind(host);
    return it == hosts.constEnd() ? std::nullopt : std::optional<TessalyTab>(*it);
}

QString hostAsWritten(const QString& link) {
    // [scheme:]//[userinfo@]host[:port][/path][?query][#fragment]
    static const QRegularExpression authority(QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.\\-]*:)?//([^/?#]*)"));
    const auto match = authority.match(link);
    if (!match.hasMatch()) return {};
    QString host = match.captured(1);
    // The last "@" ends the user information: "a@b@Host" leaves "Host".
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0) host = host.mid(at + 1);
    // A bracketed IPv6 address has colons of its own, so it is cut at the bracket before the port
    // step: "[::1]:80" gives "[::1]", and a missing "]" gives an empty host.
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        return close < 0 ? QString() : host.left(close + 1);
    }
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0) host.truncate(colon);
    // Decoding comes after the port is cut, so an escaped colon ("%3A") stays in the host.
    return QUrl::fromPercentEncoding(host.toUtf8());
}

void setSharedLinkParser(SharedLinkParser parser) { sharedLinkParser() = std::move(parser); }

std::optional<SharedImportRequest> parseSharedLink(const QUrl& url) {
    const auto& parser = sharedLinkParser();
    return parser ? parser(url) : std::nullopt;
}

std::optional<QString> openRequestForArgument(const QString& argument) {
    if (argument.isEmpty()) return std::nullopt;
    // Two characters or more must precede the colon, so "C:/notes.txt" is taken as a path and not
    // as a link.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    if (scheme.match(argument).hasMatch()) {
        const QUrl url(argument);
        if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).absoluteFilePath();
        return argument;
    }
    // A relative path is resolved against the current working directory.
    return QFileInfo(argument).absoluteFilePath();
}

bool isFileRequest(const QString& request) { return request.startsWith(u'/'); }

}  // namespace ts::app
