#pragma once
// The glance widget: the title and the first rows of the application's glance snapshot
// (three in the small family, four otherwise), opening the snapshot's link when clicked.
#include "System/Widgets/GlanceSnapshot.h"
#include "TessalyWidgets/WidgetBundle.h"

#include <optional>

class QWidget;

namespace tessaly_widgets {

inline const QString kGlanceSetUpText = QStringLiteral("Open the app to set up this widget.");

// Shown in the gallery while there is no glance file.
GlanceSnapshot glancePlaceholder();

struct GlanceEntry {
    QDateTime date;
    std::optional<GlanceSnapshot> snapshot;  // none: nothing to show yet
};
// Placed: the file's snapshot or none; in the gallery the placeholder stands in.
GlanceEntry glanceEntry(const WidgetContext& context);

QWidget* glanceWidgetView(const GlanceEntry& entry, const WidgetContext& context, WidgetActions& actions);

}  // namespace tessaly_widgets
