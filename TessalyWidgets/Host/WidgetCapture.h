#pragma once
// "--capture FOLDER": a picture of every widget in every family, placed as the host
// shows it, named "<kind>-<family>.png".
#include "TessalyWidgets/WidgetBundle.h"

#include <QStringList>

namespace tessaly_widgets {

// The files written; nothing when the folder cannot be made or a picture not written.
std::optional<QStringList> captureWidgets(WidgetBundle& bundle, WidgetActions& actions, const QString& folder,
                                          bool privacyReduced = false);

}  // namespace tessaly_widgets
