#pragma once
// `tessaly intent NAME [ARG=VALUE...]` runs one of the application's intents in the
// running instance (started when none runs) and prints its dialog; `tessaly intent
// --list` prints every intent with its parameters and phrases. A malformed call is
// refused here, before any instance is asked: exit code 2. A call the instance refuses
// (the app lock) or cannot carry out: its reason on standard error, exit code 1.
#include <QCoro/QCoroTask>
#include <QJsonObject>

namespace ts {
class SingleInstance;
}

// Whether the command line asks for this command (its first argument is "intent").
bool isIntentCommand(int argc, char** argv);
int runIntentCommand(int argc, char** argv);

// The running instance's side: registers the intents, refuses those that touch data
// while the app lock is on and answers calls from the single-instance socket.
void installIntents(ts::SingleInstance& instance);
// Exports the intents on the session bus under the application's name (the primary
// instance only), without waiting on the bus on the calling thread.
class QObject;
void exportIntentsOnSessionBus(QObject* owner);
