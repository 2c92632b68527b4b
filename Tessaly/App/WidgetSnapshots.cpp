/*
 * Strips a glance snapshot of its row details and works out where the snapshot file lies in the
 * application group container.
 */
#include "Tessaly/App/WidgetSnapshots.h"

#include "System/Widgets/WidgetCenter.h"

#include <QDir>

GlanceSnapshot GlanceSnapshot::withoutDetails() const {
    // Works on a copy, so labels, values, link and update time are kept and the original stays as
    // it is.
    GlanceSnapshot copy = *this;
    for (Row& row : copy.rows) row.detail.reset();
    copy.showDetails = false;
    return copy;
}

namespace {
std::optional<QString> inContainer(const char* fileName) {
    const auto container = ts::WidgetCenter::applicationGroupContainer(ts::WidgetCenter::applicationGroupIdentifier());
    if (!container) return std::nullopt;
    return QDir(*container).filePath(QString::fromLatin1(fileName));
}
}  // namespace

std::optional<QString> glanceWidgetSnapshotURL() { return inContainer("glance-widget.json"); }
