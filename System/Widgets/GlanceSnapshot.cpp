/*
 * Makes a copy of a snapshot with its row details removed, leaving the original as it was, and
 * names its JSON file once the shared container folder exists.
 */
#include "System/Widgets/GlanceSnapshot.h"

#include "System/Widgets/WidgetCenter.h"

#include <QDir>

GlanceSnapshot GlanceSnapshot::withoutDetails() const {
    GlanceSnapshot copy = *this;
    for (Row& row : copy.rows) row.detail.reset();
    copy.showDetails = false;
    return copy;
}

std::optional<QString> glanceWidgetSnapshotURL() {
    const auto container = ts::WidgetCenter::applicationGroupContainer(ts::WidgetCenter::applicationGroupIdentifier());
    if (!container) return std::nullopt;
    return QDir(*container).filePath(QStringLiteral("glance-widget.json"));
}
