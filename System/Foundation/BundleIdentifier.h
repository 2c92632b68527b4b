#pragma once
#include <QString>
#include <optional>

namespace ts {
// The application's bundle identifier when no setting gives another one.
inline constexpr const char* kDefaultBundleIdentifier = "app.tessaly.Tessaly";

// The application's name as the user sees it: the display name when there is a non-empty
// one, else the bundle (application) name when non-empty, else the fallback.
QString applicationName(const std::optional<QString>& displayName, const std::optional<QString>& bundleName,
                        const QString& fallback);
// The same for the running application (a core application has no display name).
QString applicationName(const QString& fallback);
}  // namespace ts
