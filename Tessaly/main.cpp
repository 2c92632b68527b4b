#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "System/Preferences/Preferences.h"
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/App/AppDelegate.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/AskCommand.h"
#include "Tessaly/App/IntentCommand.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/FirstPaint.h"
#include "Tessaly/App/Screens/IntentValueDialog.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Design/Screens/QuietTurn.h"
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Platform/AppVersion.h"
#include "Tessaly/Platform/Screens/CalendarAccessPrompt.h"
#include "Tessaly/Platform/Screens/ScreenCapture.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"

#if __has_include("Tessaly/Platform/NotifierAgent.h")
#include "Tessaly/Platform/NotifierAgent.h"
#define TESSALY_HAS_NOTIFIER_AGENT 1
#endif

#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Settings/TSThemeManager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Links and files named on the command line, in the form handed to the running
// instance.
QStringList openRequests(const QStringList& arguments) {
    QStringList requests;
    for (const QString& argument : arguments) {
        if (const auto request = ts::app::openRequestForArgument(argument)) requests.append(*request);
    }
    return requests;
}

void openRequest(ContentView& content, const QString& request) {
    if (ts::app::isFileRequest(request))
        content.handleOpenFile(request);
    else
        content.handleOpenURL(request);
}

void bringForward(QWidget& window) {
    if (window.isMinimized()) window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(ts::kBuildNumberProperty, QStringLiteral(TESSALY_BUILD_NUMBER));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(ts::app::kFallbackBundleIdentifier));
}

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Tessaly, a private personal organiser.\n"
                       "\n"
                       "Also:\n"
                       "  tessaly --ask PROMPT              asks the AI engine once and prints the answer\n"
                       "  tessaly intent NAME [ARG=VALUE…]  runs an action in the running Tessaly\n"
                       "                                    (tessaly intent --help lists them)"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QString::fromLatin1(kNoWindowOption),
                                        QStringLiteral("Starts without showing the window (an intent call's start).")));
    parser.addPositionalArgument(QStringLiteral("URL|FILE"),
                                 QStringLiteral("Links to open, or files to add to the shared items."),
                                 QStringLiteral("[URL|FILE…]"));
}

// Help, the version and a bad option only print: they are answered without a window
// system, so they work on a terminal with no display. Returns false for a start that
// goes on to the window.
bool answerPrintOnlyOptions(int argc, char** argv) {
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describeOptions(parser);
    const QStringList arguments = ts::capture::withoutCaptureArguments(raw);
    if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) &&
        !parser.optionNames().contains(QStringLiteral("help-all")) && !parser.isSet(QStringLiteral("version")))
        return false;
    QCoreApplication application(argc, argv);
    nameApplication();
    parser.process(ts::capture::withoutCaptureArguments(QCoreApplication::arguments()));  // prints and exits
    return true;
}

// Whether Qt will start a windowing platform, judged before it starts as Qt chooses:
// the -platform option, then QT_QPA_PLATFORM, and a display to connect to.
bool desktopPlatformExpected(int argc, char** argv) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[i + 1];
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    // One AI request from the command line: no window, no single-instance
    // hand-over.
    if (isAskCommand(argc, argv)) return runAskCommand(argc, argv);
    // One intent, run in the running instance.
    if (isIntentCommand(argc, argv)) return runIntentCommand(argc, argv, {&makeIntentApplication, &askIntentValue});
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--notifier") == 0) {
#ifdef TESSALY_HAS_NOTIFIER_AGENT
            return runNotifierAgent(argc, argv);
#else
            std::fprintf(stderr, "tessaly: this build has no notifier agent\n");
            return 2;
#endif
        }
    }

    if (answerPrintOnlyOptions(argc, argv)) return 0;

    // Qt takes the first thread that asks for its thread data as the main one: this one
    // asks before any worker runs.
    QThread::currentThread();
    // On a desktop, the first label's text starts the accessibility bridge, which asks the
    // session bus. The connection (a bus started on demand included, which forks this
    // process while it is still small) is made on a worker while Qt starts, not in that
    // call on the UI thread; the worker then asks the bus whether a global menu shows the
    // menu bars, which the menu bar's set-up would otherwise ask on the UI thread.
    // Headless platforms ask nothing.
    std::atomic<ts::app::GlobalMenu> globalMenu{ts::app::GlobalMenu::unknown};
    std::jthread sessionBus;
    if (desktopPlatformExpected(argc, argv))
        sessionBus = std::jthread([&globalMenu] {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            globalMenu = ts::app::askWhetherGlobalMenuShows(bus);
        });
    ts::app::FontconfigSetUp fontconfigSetUp;

    QApplication application(argc, argv);
    ts::keepQtsPoolSmall();
    ts::keepFillsOnThisThread();
    // What the stores read and the launch steps that need not be in the first frame come
    // after it, and then in turns of the event loop not already busy: two results that
    // arrive together would otherwise run in one pass with the paint the first one caused.
    ts::setFirstFrameGate(&ts::design::afterPendingFirstFrameInQuietTurn);
    // So do the stores' reads themselves: on two cores, each one the launch starts takes
    // its time from the window's build.
    ts::holdReads();
    // The dashboard's cards and the work the first frame releases come one step a turn; a
    // step waits for a later turn when the UI thread has already worked 2 ms in its own.
    ts::design::setQuietTurnBudget(std::chrono::milliseconds(2));
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral("tessaly"));
    QApplication::setStyle(new ts::design::PaintedStandardIcons);

    QCommandLineParser parser;
    describeOptions(parser);
    // The screenshot mode's options are read apart; its tag names a file.
    const ts::capture::CaptureArguments capture = ts::capture::parseCaptureArguments(QApplication::arguments());
    if (capture.refused) {
        std::fprintf(stderr,
                     "tessaly: the capture tag must be a plain file name "
                     "(no \"/\", no \"..\")\n");
        return 2;
    }
    const QStringList arguments = ts::capture::withoutCaptureArguments(QApplication::arguments());
    // Help and a bad option leave through exit(): the workers end before that.
    if (!parser.parse(arguments) || parser.isSet(QStringLiteral("help")) ||
        parser.optionNames().contains(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version"))) {
        if (sessionBus.joinable()) sessionBus.join();
        fontconfigSetUp.finish();
        parser.process(arguments);
    }
    QStringList requests = openRequests(parser.positionalArguments());
    // Files named on the command line wait in the share inbox, as anything shared
    // into Tessaly does; the running instance (or this one) lists it again.
    QStringList sharedFiles;
    if (!capture.request) {
        const QString group = ShareInboxCoordinator::defaultAppGroup();
        QStringList links;
        for (const QString& request : std::as_const(requests)) {
            if (!ts::app::isFileRequest(request)) {
                links.append(request);
                continue;
            }
            QString why;
            QString linkTarget;
            const auto shared = shareFileIntoInbox(request, group, &why, &linkTarget);
            if (!shared) {
                std::fprintf(stderr, "tessaly: cannot add %s to the shared items: %s\n", qPrintable(request),
                             qPrintable(why));
                return 1;
            }
            // A link names the file that was shared in its place.
            sharedFiles.append(
                linkTarget.isEmpty()
                    ? QFileInfo(request).fileName()
                    : QStringLiteral("%1 (%2 is a link to %1)").arg(linkTarget, QFileInfo(request).fileName()));
        }
        if (!sharedFiles.isEmpty()) links.append(QStringLiteral("tessaly://share"));
        requests = links;
    }

    // The window never waits on the keyring (it may prompt): the data key loads on the
    // keychain thread (queued by the launch sequence, after an erase it may run), and the
    // stores show their locked state until it arrives. Set before any store exists, so
    // that at quit the waits for the key end before the stores flush; a file named on the
    // command line was shared above with the key read on the spot.
    ts::FileProtection::standard().setLoadInBackground(true);

    ts::SingleInstance instance;
    // Calls that reach the socket before the event loop runs wait for it.
    installIntents(instance);
    QString error;
    if (capture.request) {
        // A capture runs its own window; it never hands its links to a running
        // Tessaly.
        if (!instance.becomePrimary(&error)) {
            std::fprintf(stderr,
                         "tessaly: capture mode needs Tessaly closed for this data "
                         "folder: %s\n",
                         qPrintable(error));
            return 1;
        }
    } else {
        const auto role = instance.claim(requests, &error);
        if (role != ts::SingleInstance::Role::failed)
            for (const QString& name : std::as_const(sharedFiles))
                std::printf("Added %s to the shared items.\n", qPrintable(name));
        std::fflush(stdout);
        switch (role) {
        case ts::SingleInstance::Role::forwarded: return 0;
        case ts::SingleInstance::Role::failed: std::fprintf(stderr, "tessaly: %s\n", qPrintable(error)); return 1;
        case ts::SingleInstance::Role::primary: break;
        }
    }

    // Fonts are readied on a worker while the window is built.
    const ts::app::FontWorker fontWorker = ts::app::startFontWorker(&fontconfigSetUp);

    // Logout and `kill` quit through the event loop, so pending writes are flushed.
    ts::quitOnTerminationSignals();
    // Changes that wait for the keyring get a bounded time to be saved; what is still
    // unsaved then is logged and named at the next start.
    waitForKeyringOnTermination(&application);

    AppHooks& hooks = AppHooks::shared();
    wireAppHooks(hooks);
    // The secretary's lists are read and decoded on a worker after the window shows.
    SecretaryManager::setLoadInBackground(true);
    // So is the chief of staff's saved state (its proposals can list thousands of tasks).
    ChiefOfStaff::setLoadInBackground(true);
    TessalyApp app(ts::Preferences::standard(), hooks, AppRouter::shared());
    app.init();
    // After the AI set-up of the launch sequence, as the launch sequence's last
    // act there.
    ts::capture::startScreenCaptureIfRequested([] { TessalyApp::openSettingsCommand(); });
    AppDelegate delegate(ts::BackgroundTaskScheduler::shared(), ts::ApplicationLifecycle::shared(), hooks);
    delegate.didFinishLaunching();
    ts::BackgroundTaskScheduler::shared().start();

    // Every window and sheet fits the screen's work area.
    ts::design::fitWindowsToScreen();
    // The theme's palette is the application's before the first widget is made: set once
    // widgets exist, it reaches them in a posted event, which resolves it again through
    // every widget built until then.
    TSThemeModifier::install(TSThemeManager::shared());
    // The window's build uses no font: it goes on while the font worker finishes, and the
    // first use of fonts, the menu bar's measure, waits for it.
    ts::app::placeMenuBars(globalMenu);
    MainWindow window(app);
    fontconfigSetUp.awaitReady();
    // With fontconfig set up and the theme's colours in place, as its sign pictures need.
    SecretaryDashboardView::prepareFirstBuild();
    ContentView::prepareOpeningIcons();
    window.measureMenuBar();
    ContentView& content = *window.contentView();
    auto& lifecycle = ts::ApplicationLifecycle::shared();
    QObject::connect(&lifecycle, &ts::ApplicationLifecycle::phaseChanged, &app, [&](ts::ScenePhase phase) {
        app.scenePhaseChanged(phase);
        if (phase == ts::ScenePhase::active) {
            content.refreshShareInbox();
            // The keyring may have been unlocked while Tessaly was
            // in the background.
            SecureStore::shared().protectedDataDidBecomeAvailable();
        }
    });
    QObject::connect(&lifecycle, &ts::ApplicationLifecycle::didEnterBackground, &delegate,
                     &AppDelegate::didEnterBackground);
    QObject::connect(&lifecycle, &ts::ApplicationLifecycle::willTerminate, &delegate, &AppDelegate::willTerminate);
    QObject::connect(&instance, &ts::SingleInstance::messagesReceived, &window, [&](const QStringList& messages) {
        for (const QString& request : messages) openRequest(content, request);
        bringForward(window);
    });
    // Started for an intent call: the window shows only when Tessaly is opened again, and
    // what waits for its first frame runs at once.
    const bool noWindow = parser.isSet(QString::fromLatin1(kNoWindowOption)) && !capture.request;
    const auto whenShown = [&window, noWindow](const QObject* context, std::function<void()> work) {
        if (noWindow)
            QTimer::singleShot(0, context, std::move(work));
        else
            ts::design::afterFirstFrame(&window, context, std::move(work));
    };
#ifdef TESSALY_HAS_NOTIFIER_AGENT
    // Delivery reads and writes its state file: after the first frame.
    whenShown(&window, [&] {
        startApplicationNotificationDelivery([&](const QUrl& link) {
            if (!link.isEmpty()) content.handleOpenURL(link.toString(QUrl::FullyEncoded));
            bringForward(window);
        });
    });
#endif

    whenShown(&window, &ts::releaseHeldReads);
    // fontconfig's answers for the first screen's fonts, and its symbols' outlines, are kept
    // for the next start.
    whenShown(&window, [] { ts::workerPool().start(&ts::app::keepFontAnswersAndOutlines); });
    // Connecting to the session bus waits on it: after the first frame.
    whenShown(&instance, [&instance] { exportIntentsOnSessionBus(&instance); });
    // The saved local model servers are asked over the network: after the first frame too.
    whenShown(&LocalLLMDiscovery::shared(), [] { LocalLLMDiscovery::shared().connectSavedServers(); });

    // Calendar access is granted by the user in a dialog; Escape decides nothing.
    installCalendarAccessPrompt(&window);

    if (ts::app::exitAfterFirstPaintRequested()) ts::app::exitAfterFirstPaint(window);
    if (ts::app::exitAfterTodayContentRequested()) ts::app::exitAfterTodayContent(window);
    if (ts::app::exitAfterListsLoadedRequested()) ts::app::exitAfterListsLoaded(SecretaryManager::shared(), window);
    // Before the first animation of any screen, none of which then waits for a library a
    // worker is opening.
    ts::makeAnimationTimers();
    if (!noWindow) {
        // At the frame it shows with before its show, so that the window's first layout
        // is the one of its first frame.
        window.winId();
        ContentView::fitWindowToScreen(window);
        ts::app::prefaultBackingStore(window);
        window.show();
        if (app.rootContentAppeared()) window.presentOnboarding([&app] { app.onboardingDisappeared(); });
    }
    // This start's own links go the way handed-over ones go: a few per turn of the loop.
    if (!requests.isEmpty()) instance.deliver(requests);
    const int code = application.exec();
    ts::settleAfterQuit();
    return code;
}
