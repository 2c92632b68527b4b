#pragma once

namespace ts {
// The application's bundle identifier when no setting gives another one.
inline constexpr const char* kDefaultBundleIdentifier = "app.tessaly.Tessaly";
}  // namespace ts
