#pragma once
// The application's version and build number as the about rows show them: the version
// the program was built as (the application's version) and the build number it was
// given (the application's "buildNumber" property), each read once and kept; "1.0.0" and
// "1" when the program carries none.
#include <QString>
#include <QVariant>

namespace ts {

inline constexpr const char* kBuildNumberProperty = "buildNumber";

QString appVersionString();
QString appBuildNumber();

// A value that is a non-empty text, else the fallback.
QString versionText(const QVariant& value, const QString& fallback);

}  // namespace ts
