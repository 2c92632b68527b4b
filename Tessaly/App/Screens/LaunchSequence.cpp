#include "Tessaly/App/Screens/LaunchSequence.h"

#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/CommandLine.h"
#include "System/Foundation/Text.h"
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
#include "Tessaly/App/Screens/IntentValueDialog.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/LinkScheme.h"
#include "Tessaly/Platform/AppVersion.h"
#include "Tessaly/Platform/NotifierAgent.h"
#include "Tessaly/Platform/Screens/CalendarAccessPrompt.h"
#include "Tessaly/Platform/Screens/ScreenCapture.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Settings/TSThemeManager.h"
#include "Tessaly/Sync/ShareInbox.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace ts::app {

namespace {

// An instance started for an intent call that no call reaches ends after this long.
constexpr int kIntentInstanceWaitMSecs = 60000;

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(ts::kBuildNumberProperty, QStringLiteral(TESSALY_BUILD_NUMBER));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(kFallbackBundleIdentifier));
}

void describeOptions(QCommandLineParser& parser) {
    nameApplication();
    parser.setApplicationDescription(
        QStringLiteral("Tessaly, a private personal organiser.\n"
                       "\n"
                       "Also:\n"
                       "  tessaly --ask PROMPT              asks the AI engine once and prints the answer\n"
                       "  tessaly intent NAME [ARG=VALUE…]  runs an action in Tessaly and prints its answer\n"
                       "                                    (tessaly intent --help lists them)"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kNoWindowOption),
        QStringLiteral("Starts without showing the window to answer intent calls, and ends once they are answered.")));
    parser.addPositionalArgument(QStringLiteral("URL|FILE"),
                                 QStringLiteral("Links to open, or files to add to the shared items."),
                                 QStringLiteral("[URL|FILE…]"));
}

// Links and files named on the command line, in the form handed to the running instance.
QStringList openRequests(const QStringList& arguments) {
    QStringList requests;
    for (const QString& argument : arguments) {
        if (const auto request = openRequestForArgument(argument)) requests.append(*request);
    }
    return requests;
}

// A name from outside as the terminal is shown it: no control reaches it.
QString echoed(const QString& name) { return ts::cleanOutsideText(name, 4096); }

bool asksOnlyToPrint(const QCommandLineParser& parser) {
    return parser.isSet(QStringLiteral("help")) || parser.optionNames().contains(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
}

}  // namespace

std::optional<int> runCommandWithoutWindow(int argc, char** argv) {
    // One AI request: no window, no single-instance hand-over.
    if (isAskCommand(argc, argv)) return runAskCommand(argc, argv);
    // One intent, run in the running instance (or one started for it).
    if (isIntentCommand(argc, argv)) return runIntentCommand(argc, argv, {&makeIntentApplication, &askIntentValue});
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--notifier") == 0) return runNotifierAgent(argc, argv);
    return std::nullopt;
}

LaunchSequence::LaunchSequence(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

LaunchSequence::~LaunchSequence() = default;

void LaunchSequence::answerPrintOnlyOptions() {
    ts::answerPrintOnlyOptions(m_argc, m_argv, &describeOptions, &ts::capture::withoutCaptureArguments);
}

void LaunchSequence::startQt() {
    // Qt takes the first thread that asks for its thread data as the main one: this one
    // asks before any worker runs.
    QThread::currentThread();
    // On a desktop, the first label's text starts the accessibility bridge, which asks the
    // session bus. The connection (a bus started on demand included, which forks this
    // process while it is still small) is made on a worker while Qt starts, not in that
    // call on the UI thread; the worker then asks the bus whether a global menu shows the
    // menu bars, which the menu bar's set-up would otherwise ask on the UI thread.
    // Headless platforms ask nothing.
    if (windowSystemExpected(m_argc, m_argv))
        m_sessionBus = std::jthread([this] {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            m_globalMenu = askWhetherGlobalMenuShows(bus);
        });

    m_qt = std::make_unique<QApplication>(m_argc, m_argv);
    // What the stores read comes after the first frame.
    ts::setFirstFrameGate(&ts::design::afterPendingFirstFrame);
    // The stores' reads wait for the first frame too (startWhatWaitsForTheFirstFrame).
    ts::holdReads();
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral("tessaly"));
    QApplication::setStyle(new ts::design::PaintedStandardIcons);
}

std::optional<int> LaunchSequence::readCommandLine() {
    describeOptions(m_parser);
    // The screenshot mode's options are read apart; its tag names a file.
    m_capture = ts::capture::parseCaptureArguments(QApplication::arguments());
    if (m_capture.refused) {
        std::fprintf(stderr, "tessaly: the capture tag must be a plain file name (no \"/\", no \"..\")\n");
        return 2;
    }
    const QStringList arguments = ts::capture::withoutCaptureArguments(QApplication::arguments());
    // Help and a bad option leave through exit(): the session bus's worker ends before that.
    if (!m_parser.parse(arguments) || asksOnlyToPrint(m_parser)) {
        if (m_sessionBus.joinable()) m_sessionBus.join();
        m_parser.process(arguments);
    }
    m_noWindow = m_parser.isSet(QString::fromLatin1(kNoWindowOption)) && !m_capture.request;
    m_requests = openRequests(m_parser.positionalArguments());
    if (m_capture.request) return std::nullopt;
    // Files named on the command line wait in the share inbox, as anything shared into
    // Tessaly does; the running instance (or this one) lists it again.
    const QString group = ShareInboxCoordinator::defaultAppGroup();
    QStringList links;
    for (const QString& request : std::as_const(m_requests)) {
        if (!isFileRequest(request)) {
            links.append(request);
            continue;
        }
        QString why;
        QString linkTarget;
        if (!shareFileIntoInbox(request, group, &why, &linkTarget)) {
            std::fprintf(stderr, "tessaly: cannot add %s to the shared items: %s\n", qPrintable(echoed(request)),
                         qPrintable(why));
            return 1;
        }
        // A link names the file that was shared in its place.
        const QString name = echoed(QFileInfo(request).fileName());
        m_sharedFiles.append(
            linkTarget.isEmpty() ? name : QStringLiteral("%1 (%2 is a link to %1)").arg(echoed(linkTarget), name));
    }
    if (!m_sharedFiles.isEmpty()) links.append(QStringLiteral("tessaly://share"));
    m_requests = links;
    return std::nullopt;
}

std::optional<int> LaunchSequence::claimSingleInstance() {
    // The window never waits on the keyring (it may prompt): the data key loads on the
    // keychain thread (queued by the launch steps, after an erase it may run), and the
    // stores show their locked state until it arrives. Set before any store exists, so
    // that at quit the waits for the key end before the stores flush; a file named on the
    // command line was shared with the key read on the spot.
    ts::FileProtection::standard().setLoadInBackground(true);
    m_instance = std::make_unique<ts::SingleInstance>();
    // Calls that reach the socket before the event loop runs wait for it.
    installIntents(*m_instance);
    QString error;
    if (m_capture.request) {
        // A capture runs its own window; it never hands its links to a running Tessaly.
        if (m_instance->becomePrimary(&error)) return std::nullopt;
        std::fprintf(stderr, "tessaly: capture mode needs Tessaly closed for this data folder: %s\n",
                     qPrintable(error));
        return 1;
    }
    const auto role = m_instance->claim(m_requests, &error);
    if (role != ts::SingleInstance::Role::failed)
        for (const QString& name : std::as_const(m_sharedFiles))
            std::printf("Added %s to the shared items.\n", qPrintable(name));
    std::fflush(stdout);
    switch (role) {
    case ts::SingleInstance::Role::forwarded: return 0;
    case ts::SingleInstance::Role::failed: std::fprintf(stderr, "tessaly: %s\n", qPrintable(error)); return 1;
    case ts::SingleInstance::Role::primary: return std::nullopt;
    }
    return 1;
}

void LaunchSequence::buildApplicationAndWindow() {
    // Logout and `kill` quit through the event loop, so pending writes are flushed.
    ts::quitOnTerminationSignals();
    // Changes that wait for the keyring get a bounded time to be saved; what is still
    // unsaved then is logged and named at the next start.
    waitForKeyringOnTermination(m_qt.get());

    AppHooks& hooks = AppHooks::shared();
    wireAppHooks(hooks);
    // The secretary's lists and the chief of staff's saved state (its proposals can list
    // thousands of tasks) are read and decoded on workers.
    SecretaryManager::setLoadInBackground(true);
    ChiefOfStaff::setLoadInBackground(true);
    m_app = std::make_unique<TessalyApp>(ts::Preferences::standard(), hooks, AppRouter::shared());
    m_app->init();
    // After the AI set-up of the launch steps, as their last act there.
    ts::capture::startScreenCaptureIfRequested([] { TessalyApp::openSettingsCommand(); });
    m_delegate =
        std::make_unique<AppDelegate>(ts::BackgroundTaskScheduler::shared(), ts::ApplicationLifecycle::shared(), hooks);
    m_delegate->didFinishLaunching();
    ts::BackgroundTaskScheduler::shared().start();

    // Every window and sheet fits the screen's work area.
    ts::design::fitWindowsToScreen();
    // The theme's palette is the application's before the first widget is made: set once
    // widgets exist, it reaches them in a posted event, which resolves it again through
    // every widget built until then.
    TSThemeModifier::install(TSThemeManager::shared());
    placeMenuBars(m_globalMenu);
    m_window = std::make_unique<MainWindow>(*m_app);
    m_content = m_window->contentView();

    auto& lifecycle = ts::ApplicationLifecycle::shared();
    QObject::connect(&lifecycle, &ts::ApplicationLifecycle::phaseChanged, m_app.get(), [this](ts::ScenePhase phase) {
        m_app->scenePhaseChanged(phase);
        if (phase == ts::ScenePhase::active) {
            m_content->refreshShareInbox();
            // The keyring may have been unlocked while Tessaly was in the background.
            SecureStore::shared().protectedDataDidBecomeAvailable();
        }
    });
    QObject::connect(&lifecycle, &ts::ApplicationLifecycle::didEnterBackground, m_delegate.get(),
                     &AppDelegate::didEnterBackground);
    QObject::connect(&lifecycle, &ts::ApplicationLifecycle::willTerminate, m_delegate.get(),
                     &AppDelegate::willTerminate);
    QObject::connect(m_instance.get(), &ts::SingleInstance::messagesReceived, m_window.get(),
                     [this](const QStringList& messages) {
                         for (const QString& request : messages) openRequest(request);
                         bringForward();
                     });
    // Calendar access is granted by the user in a dialog; Escape decides nothing.
    installCalendarAccessPrompt(m_window.get());
    if (exitAfterFirstPaintRequested()) exitAfterFirstPaint(*m_window);
    if (exitAfterTodayContentRequested()) exitAfterTodayContent(*m_window);
    if (exitAfterListsLoadedRequested()) exitAfterListsLoaded(SecretaryManager::shared(), *m_window);
}

void LaunchSequence::startWhatWaitsForTheFirstFrame() {
    // What the stores read.
    afterFirstFrame(m_window.get(), &ts::releaseHeldReads);
    // Delivery reads and writes its state file.
    afterFirstFrame(m_window.get(), [this] {
        startApplicationNotificationDelivery([this](const QUrl& link) {
            if (!link.isEmpty()) m_content->handleOpenURL(link.toString(QUrl::FullyEncoded));
            bringForward();
        });
    });
    // Connecting to the session bus waits on it.
    afterFirstFrame(m_instance.get(), [this] { exportIntentsOnSessionBus(m_instance.get()); });
    // The saved local model servers are asked over the network.
    afterFirstFrame(&LocalLLMDiscovery::shared(), [] { LocalLLMDiscovery::shared().connectSavedServers(); });
}

void LaunchSequence::showWindow() {
    if (m_noWindow)
        quitOnceIntentsAreAnswered();
    else
        presentWindow();
    // This start's own links go the way handed-over ones go: a few per turn of the loop.
    if (!m_requests.isEmpty()) m_instance->deliver(m_requests);
}

int LaunchSequence::exec() {
    const int code = QApplication::exec();
    ts::settleAfterQuit();
    return code;
}

void LaunchSequence::afterFirstFrame(const QObject* context, std::function<void()> work) {
    if (m_noWindow)
        QTimer::singleShot(0, context, std::move(work));
    else
        ts::design::afterFirstFrame(m_window.get(), context, std::move(work));
}

void LaunchSequence::openRequest(const QString& request) {
    if (isFileRequest(request))
        m_content->handleOpenFile(request);
    else
        m_content->handleOpenURL(request);
}

void LaunchSequence::bringForward() {
    // Started for intents: Tessaly opened meanwhile shows its window as a start does.
    if (!m_presented) {
        presentWindow();
        return;
    }
    if (m_window->isMinimized()) m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void LaunchSequence::presentWindow() {
    m_presented = true;
    // At the frame it shows with before its show, so that the window's first layout is
    // the one of its first frame.
    m_window->winId();
    ContentView::fitWindowToScreen(*m_window);
    m_window->show();
    if (m_app->rootContentAppeared()) m_window->presentOnboarding([this] { m_app->onboardingDisappeared(); });
}

void LaunchSequence::quitOnceIntentsAreAnswered() {
    const auto quitUnlessShown = [this] {
        if (!m_presented && m_instance->requestsInFlight() == 0) QCoreApplication::quit();
    };
    QObject::connect(m_instance.get(), &ts::SingleInstance::requestsAnswered, m_instance.get(), quitUnlessShown);
    // Its caller may have gone before it asked.
    QTimer::singleShot(kIntentInstanceWaitMSecs, m_instance.get(), quitUnlessShown);
}

}  // namespace ts::app
