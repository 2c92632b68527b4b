/*
 * Picks the name the application shows to its user: one function reads what the running Qt
 * application reports, the other takes the first non-empty choice.
 */
#include "System/Foundation/BundleIdentifier.h"

#include <QCoreApplication>
#include <QVariant>

namespace ts {

QString applicationName(const std::optional<QString>& displayName, const std::optional<QString>& bundleName,
                        const QString& fallback) {
    if (displayName && !displayName->isEmpty()) return *displayName;
    if (bundleName && !bundleName->isEmpty()) return *bundleName;
    return fallback;
}

QString applicationName(const QString& fallback) {
    std::optional<QString> displayName;
    std::optional<QString> bundleName;
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        // A GUI application has a display name; the core application has none.
        const QVariant display = app->property("applicationDisplayName");
        // An invalid value means the object has no such property, so the display name stays unset
        // and the bundle name is tried next.
        if (display.isValid()) displayName = display.toString();
        bundleName = QCoreApplication::applicationName();
    }
    return applicationName(displayName, bundleName, fallback);
}

}  // namespace ts
