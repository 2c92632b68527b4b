/*
 * Judges locality from the text of an address alone, without resolving names: the host is cut out,
 * parsed as a literal IP address and compared with the private ranges, and failing any step means
 * not local.
 */
#include "Tessaly/AI/CorvaneServerLocality.h"

#include <QHostAddress>
#include <QUrl>

namespace corvane {

namespace {

QString hostOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    if (trimmed.contains(QStringLiteral("://"))) return QUrl(trimmed, QUrl::StrictMode).host();
    // A bare host, possibly with a port or a bracketed IPv6 address.
    return QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode).host();
}

bool isPrivateAddress(const QHostAddress& address) {
    if (address.isLoopback()) return true;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        const QHostAddress a(v4);
        for (const char* net : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16", "127.0.0.0/8"})
            if (a.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(net)))) return true;
        return false;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    return address.isUniqueLocalUnicast() || address.isLinkLocal();
}

}  // namespace

bool isLocalNetworkAddress(const QString& baseURLOrHost) {
    const QString host = hostOf(baseURLOrHost);
    if (host.isEmpty()) return false;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    // Other host names fail to parse here and so count as remote.
    if (!address.setAddress(host)) return false;
    return isPrivateAddress(address);
}

bool isLocalRoute(CorvaneProvider provider, const QString& baseURL) {
    return isLocal(provider) && isLocalNetworkAddress(baseURL);
}

}  // namespace corvane
