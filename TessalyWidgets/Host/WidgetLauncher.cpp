/*
 * Turns a widget's request into command-line arguments for the application and starts that program
 * as a separate process. runIntent() and openLink() build their arguments with the static helpers,
 * then both go through start(), where a starter given to the constructor takes the place of
 * QProcess.
 */
#include "TessalyWidgets/Host/WidgetLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

namespace tessaly_widgets {

QString WidgetLauncher::applicationProgram() {
    const QString set = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSALY_PROGRAM"));
    if (!set.isEmpty()) return set;
    const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tessaly"));
    // The canonical path drops the ".." and follows symbolic links.
    if (QFileInfo(built).isExecutable()) return QFileInfo(built).canonicalFilePath();
    return QStringLiteral("tessaly");
}

QStringList WidgetLauncher::intentArguments(const QString& name, const QHash<QString, QString>& arguments) {
    QStringList out{QStringLiteral("intent"), name};
    QStringList keys = arguments.keys();
    // A QHash has no fixed order; sorting makes the same intent give the same command line, for
    // example a=1 before b=2.
    std::sort(keys.begin(), keys.end());
    for (const QString& key : keys) out << key + u'=' + arguments.value(key);
    return out;
}

QStringList WidgetLauncher::linkArguments(const QUrl& link) {
    if (link.isValid() && link.scheme() == QLatin1String("tessaly")) return {link.toString(QUrl::FullyEncoded)};
    return {};
}

WidgetLauncher::WidgetLauncher(QString program, Starter starter)
    : m_program(std::move(program)), m_starter(std::move(starter)) {}

void WidgetLauncher::runIntent(const QString& name, const QHash<QString, QString>& arguments) {
    start(intentArguments(name, arguments));
}

void WidgetLauncher::openLink(const QUrl& link) { start(linkArguments(link)); }

void WidgetLauncher::start(const QStringList& arguments) {
    if (m_starter) {
        m_starter(m_program, arguments);
        return;
    }
    QProcess::startDetached(m_program, arguments);
}

}  // namespace tessaly_widgets
