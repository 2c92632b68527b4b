// tessaly-widgets: shows the placed Tessaly widgets on the desktop. "--gallery" opens
// the widget gallery (of the host already running, when there is one); "--capture
// FOLDER" writes a picture of every widget and family and quits.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/CommandLine.h"
#include "System/Paths/Paths.h"
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "TessalyWidgets/Host/ScreenLockWatcher.h"
#include "TessalyWidgets/Host/WidgetCapture.h"
#include "TessalyWidgets/Host/WidgetGallery.h"
#include "TessalyWidgets/Host/WidgetHost.h"
#include "TessalyWidgets/Host/WidgetLauncher.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPluginLoader>
#include <QPointer>
#include <QTimer>
#include <cstdio>

// Registers the statically linked bundle; without this line staticInstances() would not list it
// and loadBundle() would return null.
Q_IMPORT_PLUGIN(TessalyWidgetsBundle)

using namespace tessaly_widgets;

namespace {

// Returns the first static plug-in that is a WidgetBundle, or null. Qt keeps the instance, so the
// caller must not delete it.
WidgetBundle* loadBundle() {
    for (QObject* instance : QPluginLoader::staticInstances())
        if (auto* bundle = qobject_cast<WidgetBundle*>(instance)) return bundle;
    return nullptr;
}

const QCommandLineOption kGallery(QStringLiteral("gallery"), QStringLiteral("Open the widget gallery."));
const QCommandLineOption kCapture(QStringLiteral("capture"),
                                  QStringLiteral("Write a picture of every widget and family into FOLDER."),
                                  QStringLiteral("FOLDER"));

// Used twice: for the options answered before an application object exists, and for the real
// parser, so both know the same options.
void describeOptions(QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    parser.setApplicationDescription(QStringLiteral("Shows the Tessaly widgets on the desktop."));
    parser.addHelpOption();
    parser.addOptions({kGallery, kCapture});
}

}  // namespace

int main(int argc, char** argv) {
    // Help and a bad option print without a display.
    ts::answerPrintOnlyOptions(argc, argv, &describeOptions);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tessaly Widgets"));
    // The process must outlive the gallery window while widgets are placed; the connections below
    // quit it once none are left.
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);

    WidgetBundle* bundle = loadBundle();
    if (!bundle) {
        std::fputs("tessaly-widgets: the widget plug-in could not be loaded\n", stderr);
        return 1;
    }
    ts::design::loadSymbolFont();
    // Declared before the host because the views call it through a reference; locals are destroyed
    // in reverse order, so it outlives them.
    WidgetLauncher launcher;
    // Handled before the single instance is claimed, so pictures can be written while a host is
    // running.
    if (parser.isSet(kCapture)) {
        const auto written = captureWidgets(*bundle, launcher, parser.value(kCapture));
        if (!written) {
            std::fputs("tessaly-widgets: the pictures could not be written\n", stderr);
            return 1;
        }
        for (const QString& path : *written) std::printf("%s\n", qPrintable(path));
        return 0;
    }

    // One host per user: a later start hands its wish to the running one.
    ts::SingleInstance instance(QDir(ts::paths::runtimeFolder()).filePath(QStringLiteral("widgets")));
    QString why;
    const QStringList wish = parser.isSet(kGallery) ? QStringList{QStringLiteral("--gallery")} : QStringList();
    switch (instance.claim(wish, &why)) {
    case ts::SingleInstance::Role::forwarded: return 0;
    case ts::SingleInstance::Role::failed: std::fprintf(stderr, "tessaly-widgets: %s\n", qPrintable(why)); return 1;
    case ts::SingleInstance::Role::primary: break;
    }

    // The snapshot files are sealed: the data key is read off the UI thread, and the
    // widgets are drawn again once it is there.
    ts::FileProtection& protection = ts::FileProtection::standard();
    protection.setLoadInBackground(true);
    WidgetHost host(*bundle, launcher);
    // The key listener may outlast the host, so it checks a guarded pointer. The check runs inside
    // the queued call, on the UI thread, where the host is also destroyed.
    QPointer<WidgetHost> guard(&host);
    protection.addKeyListener([guard] {
        QMetaObject::invokeMethod(
            qApp,
            [guard] {
                if (guard) guard->reloadAll();
            },
            Qt::QueuedConnection);
    });
    ScreenLockWatcher lock(QDBusConnection::sessionBus());
    // Set before restore(), so that a start on a locked screen draws no private details first.
    host.setLockWatcher(&lock);
    host.restore();

    // Becomes null when the closed gallery deletes itself, so the next request builds a new one,
    // while a request with the gallery open only brings it forward.
    QPointer<WidgetGallery> shown;
    const auto openGallery = [&] {
        if (!shown) {
            shown = new WidgetGallery(host);
            shown->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(shown, &QDialog::finished, &app, [&host] {
                if (host.placements().isEmpty()) QApplication::quit();
            });
        }
        shown->show();
        shown->raise();
        shown->activateWindow();
    };
    QObject::connect(&host, &WidgetHost::galleryRequested, &app, openGallery);
    // Removing the last widget ends the program; placing one also emits this signal, but the list
    // is then not empty.
    QObject::connect(&host, &WidgetHost::placementsChanged, &app, [&host] {
        if (host.placements().isEmpty()) QApplication::quit();
    });
    QObject::connect(&instance, &ts::SingleInstance::messagesReceived, &app, [&](const QStringList& messages) {
        if (messages.contains(QStringLiteral("--gallery"))) openGallery();
    });
    // With nothing placed there would be no window at all, so the gallery opens unasked.
    if (parser.isSet(kGallery) || host.placements().isEmpty()) openGallery();
    return QApplication::exec();
}
