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

// The widget's own water intent, which writes the snapshots anew ("log-water" is the
// shortcut's, which does not).
inline const WidgetIntent logWaterIntent{QStringLiteral("log-glass"), QStringLiteral("Log a Glass of Water"), {}};
inline const WidgetIntent completeHabitIntent{
    QStringLiteral("complete-habit"), QStringLiteral("Complete Habit"), {QStringLiteral("habitID")}};
inline const WidgetIntent endFocusIntent{QStringLiteral("end-focus"), QStringLiteral("End Focus Session"), {}};
// Every intent the widgets run.
inline const WidgetIntent* const widgetIntents[] = {&logWaterIntent, &completeHabitIntent, &endFocusIntent};

}  // namespace tessaly_widgets
