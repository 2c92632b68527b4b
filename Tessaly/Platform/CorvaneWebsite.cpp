/*
 * Hands out the stored site address only when it parses strictly as https with a host; otherwise
 * the built-in address is used.
 */
#include "Tessaly/Platform/CorvaneWebsite.h"

#include "System/Preferences/Preferences.h"

namespace corvane {

QUrl websiteURL(ts::Preferences& preferences) {
    const QUrl stored(preferences.stringValue(websiteKey, QString()), QUrl::StrictMode);
    if (stored.isValid() && stored.scheme() == u"https" && !stored.host().isEmpty()) return stored;
    return QUrl(defaultWebsite);
}

QUrl websiteURL() { return websiteURL(ts::Preferences::standard()); }

}  // namespace corvane
