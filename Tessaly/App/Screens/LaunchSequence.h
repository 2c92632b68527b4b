#pragma once
// The program's start, one named step at a time; main() calls them in order and ends
// where a step gives an exit code. What waits for the window's first frame is listed in
// startWhatWaitsForTheFirstFrame().
#include "Tessaly/App/Screens/FirstPaint.h"
#include "Tessaly/Platform/ScreenCaptureRequest.h"

#include <QCommandLineParser>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class AppDelegate;
class ContentView;
class MainWindow;
class QApplication;
class QObject;
class TessalyApp;
namespace ts {
class SingleInstance;
}

namespace ts::app {

// The commands that show no window of their own (--ask, intent, --notifier): run to
// their end when the command line asks for one; nothing otherwise.
std::optional<int> runCommandWithoutWindow(int argc, char** argv);

class LaunchSequence {
public:
    LaunchSequence(int& argc, char** argv);
    ~LaunchSequence();
    LaunchSequence(const LaunchSequence&) = delete;
    LaunchSequence& operator=(const LaunchSequence&) = delete;

    // Help, the version and a bad option, answered without a window system (the process
    // ends there).
    void answerPrintOnlyOptions();
    // Qt's application, while a worker connects the session bus.
    void startQt();
    // The capture mode, the links to open and the files to share; an exit code when the
    // command line is refused or a file cannot be shared.
    std::optional<int> readCommandLine();
    // This start becomes the running instance, or hands its links to the one running and
    // ends (exit code 0), or cannot do either (1).
    std::optional<int> claimSingleInstance();
    // The application's launch steps, the main window and what they are wired to.
    void buildApplicationAndWindow();
    // The stores' reads and the other work that waits for the window's first frame.
    void startWhatWaitsForTheFirstFrame();
    // Shows the window, unless this start only answers intents (--no-window).
    void showWindow();
    // Runs the event loop to the quit; the exit code.
    int exec();

private:
    // Runs `work` after the window's first frame, or at once when no window shows.
    void afterFirstFrame(const QObject* context, std::function<void()> work);
    void openRequest(const QString& request);
    void bringForward();
    void presentWindow();
    void quitOnceIntentsAreAnswered();

    int& m_argc;
    char** m_argv;
    std::atomic<GlobalMenu> m_globalMenu{GlobalMenu::unknown};
    std::jthread m_sessionBus;
    std::unique_ptr<QApplication> m_qt;
    QCommandLineParser m_parser;
    ts::capture::CaptureArguments m_capture;
    QStringList m_requests;
    QStringList m_sharedFiles;
    bool m_noWindow = false;
    bool m_presented = false;
    std::unique_ptr<ts::SingleInstance> m_instance;
    std::unique_ptr<TessalyApp> m_app;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
    ContentView* m_content = nullptr;
};

}  // namespace ts::app
