/*
 * Builds the path of the life widget's JSON inside the shared container; without a container there
 * is no path.
 */
#include "System/Widgets/LifeWidgetSnapshot.h"

#include "System/Widgets/WidgetCenter.h"

#include <QDir>

std::optional<QString> lifeWidgetSnapshotURL() {
    const auto container = ts::WidgetCenter::applicationGroupContainer(ts::WidgetCenter::applicationGroupIdentifier());
    if (!container) return std::nullopt;
    return QDir(*container).filePath(QStringLiteral("life-widget.json"));
}
