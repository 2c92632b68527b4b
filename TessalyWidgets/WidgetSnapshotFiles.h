#pragma once
// The plug-in's only access to the application's snapshot files: each call reads and
// decodes the file afresh; every failure (no container, no file, a file that is not a
// regular file, is larger than a snapshot, is not sealed, cannot be read or decoded)
// gives nothing. It never writes, and never asks for a reload.
#include "System/Widgets/GlanceSnapshot.h"
#include "System/Widgets/LifeWidgetSnapshot.h"

#include <optional>

namespace tessaly_widgets {

// A snapshot holds a few short lists: a larger file is none of the application's.
inline constexpr qint64 kMaximumSnapshotBytes = 1 << 20;

std::optional<LifeWidgetSnapshot> loadLifeSnapshot();
std::optional<GlanceSnapshot> loadGlanceSnapshot();

// The fixed life snapshot shown as placeholder and while no life file can be read; made
// once per process.
const LifeWidgetSnapshot& sampleLifeSnapshot();

}  // namespace tessaly_widgets
