#pragma once
// The "tessaly" link scheme: which area a link names, its host as written, shared list
// links and command-line open requests. Reading a link stores nothing.
#include "Tessaly/Navigation/TessalyTab.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// A shared list or chore set waiting for confirmation in the shared-import sheet.
struct SharedImportRequest {
    QString id;
    QString kind;  // "list" or "chores"
    QString link;
    bool operator==(const SharedImportRequest&) const = default;
};

namespace ts::app {

// The area of a link's host: "today"/"home"/"task"/"tasks"/"reminder" today;
// "assistant"/"ai"/"workflows" assistant; "career"; "work"/"documents"/"capture"/
// "contracts" work; "life". Scheme and host compared in lower case; nothing for other
// schemes, links without a host and other hosts.
std::optional<TessalyTab> appRoute(const QUrl& url);

// The host of a link exactly as written (QUrl lower-cases it); empty when there is none.
QString hostAsWritten(const QString& link);

// Reads shared list and chore links; the household organizer installs its reader.
// Until then no link is a shared list.
using SharedLinkParser = std::function<std::optional<SharedImportRequest>(const QUrl&)>;
void setSharedLinkParser(SharedLinkParser parser);
std::optional<SharedImportRequest> parseSharedLink(const QUrl& url);

// A command-line argument as an open request: a link as written (any scheme but
// "file"), or the absolute path of a file (a path or a file: link). Nothing for an
// empty argument.
std::optional<QString> openRequestForArgument(const QString& argument);
// True for a request that names a file (an absolute path).
bool isFileRequest(const QString& request);

}  // namespace ts::app
