#pragma once
// Runs what the widgets ask: an intent through "tessaly intent NAME ARG=VALUE", a link
// through "tessaly LINK". Only "tessaly:" links are passed on; any other opens the
// application without a route.
#include "TessalyWidgets/WidgetBundle.h"

#include <QStringList>
#include <functional>

namespace tessaly_widgets {

class WidgetLauncher : public WidgetActions {
public:
    // Starts the program with the arguments, detached; false when it could not start.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The application program: $TESSALY_PROGRAM, else "tessaly" beside the host's
    // folder's parent (the build), else "tessaly" on the PATH.
    static QString applicationProgram();
    static QStringList intentArguments(const QString& name, const QHash<QString, QString>& arguments);
    static QStringList linkArguments(const QUrl& link);

    explicit WidgetLauncher(QString program = applicationProgram(), Starter starter = {});

    void runIntent(const QString& name, const QHash<QString, QString>& arguments) override;
    void openLink(const QUrl& link) override;

private:
    void start(const QStringList& arguments);

    QString m_program;
    Starter m_starter;
};

}  // namespace tessaly_widgets
