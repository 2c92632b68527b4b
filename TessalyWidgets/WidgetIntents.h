#pragma once
// The intents the widgets' buttons run, declared as the application declares them: the
// same command names, titles and parameter. The plug-in performs nothing; the host hands
// them to the application ("tessaly intent NAME ARG=VALUE").
#include <QString>
#include <QStringList>

namespace tessaly_widgets {

struct WidgetIntent {
    QString name;  // the application's command name
    QString title;
    QStringList parameters;
};

inline const WidgetIntent logWaterIntent{QStringLiteral("log-water"), QStringLiteral("Log a Glass of Water"), {}};
inline const WidgetIntent completeHabitIntent{
    QStringLiteral("complete-habit"), QStringLiteral("Complete Habit"), {QStringLiteral("habitID")}};
inline const WidgetIntent endFocusIntent{QStringLiteral("end-focus"), QStringLiteral("End Focus Session"), {}};

}  // namespace tessaly_widgets
