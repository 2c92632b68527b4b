#pragma once
// Links that open one screen: "tessaly://HOST" where a screen registered HOST. The
// screens module that owns a screen registers its opener when the window is built;
// link routing asks here before it looks at areas. Hosts compare in lower case.
#include <QString>
#include <QUrl>
#include <functional>

namespace ts::app {

using ScreenOpener = std::function<void(const QUrl& url)>;

// Replaces an opener registered for the same host; an empty opener removes it.
void registerScreenLink(const QString& host, ScreenOpener opener);
// Opens the screen of a "tessaly" link whose host is registered; false otherwise.
bool openScreenLink(const QUrl& url);

}  // namespace ts::app
