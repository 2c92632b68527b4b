/*
 * Settles each text on its first call and keeps it, fallback included, so the application's
 * version and build property have to be set before anyone asks.
 */
#include "Tessaly/Platform/AppVersion.h"

#include <QCoreApplication>

namespace ts {

QString versionText(const QVariant& value, const QString& fallback) {
    // Nothing is converted: a build number stored as the integer 42 gives the fallback, not "42".
    if (value.typeId() != QMetaType::QString) return fallback;
    const QString text = value.toString();
    return text.isEmpty() ? fallback : text;
}

QString appVersionString() {
    static const QString version = versionText(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0"));
    return version;
}

QString appBuildNumber() {
    static const QString build =
        versionText(qApp ? qApp->property(kBuildNumberProperty) : QVariant(), QStringLiteral("1"));
    return build;
}

}  // namespace ts
