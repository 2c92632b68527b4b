#pragma once
// `tessaly intent NAME [ARG=VALUE...]` runs one of the application's intents in the
// running instance (one started for the call when none runs, which ends once it has
// answered) and prints its dialog; `tessaly intent
// --list` prints every intent with its parameters and phrases. A malformed call is
// refused here, before any instance is asked: exit code 2. A call the instance refuses
// (the app lock) or cannot carry out: its reason on standard error, exit code 1.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QCoreApplication;

namespace ts {
class SingleInstance;
}

// What the command needs of a window system, given by the program (none: it asks and
// answers on the terminal only).
struct IntentCommandWindows {
    // The process's application: one that can show dialogs when a value may be asked for
    // without a terminal.
    std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> makeApplication;
    // Asks for one value in a small dialog titled with the parameter's title; nothing
    // when the user cancels.
    std::function<std::optional<QString>(const QString& title)> askInDialog;
};

// Whether the command line asks for this command (its first argument is "intent").
bool isIntentCommand(int argc, char** argv);
// `tessaly intent --shortcuts` prints the ten shortcuts. A required value missing from
// the call is asked for: on the terminal, else in a dialog on the display; with neither,
// the call fails at once, naming it. Without a terminal the answer is also shown as a
// desktop notification.
int runIntentCommand(int argc, char** argv, IntentCommandWindows windows = {});
// The option a started instance gets when an intent call starts it: no window, and an
// end once the calls are answered.
inline constexpr const char* kNoWindowOption = "no-window";

// The running instance's side: registers the intents, refuses those that touch data
// while the app lock is on and answers calls from the single-instance socket.
void installIntents(ts::SingleInstance& instance);
// Exports the intents on the session bus under the application's name (the primary
// instance only), without waiting on the bus on the calling thread.
class QObject;
void exportIntentsOnSessionBus(QObject* owner);
