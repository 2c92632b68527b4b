/*
 * Turns the build's maker settings into links checked once, on first use; makerLink() and outside
 * callers share one test of what may be opened.
 */
#include "Tessaly/Platform/MakerInfo.h"

namespace ts {

bool isOpenableMakerLink(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mailto link has no host; its address is in the path, so that is what must not be empty.
    if (scheme == u"mailto") return !url.path().isEmpty();
    return (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

QUrl makerLink(const QString& text) {
    // Strict mode rejects malformed text instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    return isOpenableMakerLink(url) ? url : QUrl();
}

const MakerInfo& makerInfo() {
    static const MakerInfo info{makerLink(QStringLiteral(TESSALY_MAKER_WEBSITE)),
                                makerLink(QStringLiteral(TESSALY_MAKER_SUPPORT_MAIL)),
                                makerLink(QStringLiteral(TESSALY_MAKER_PRIVACY_POLICY)),
                                makerLink(QStringLiteral(TESSALY_MAKER_TERMS)),
                                QStringLiteral(TESSALY_MAKER_DEVELOPER),
                                QStringLiteral(TESSALY_MAKER_LEGAL_NOTICE)};
    return info;
}

}  // namespace ts
