#pragma once

class QObject;
// Installs, into the shell's steps, the calls of the subsystems that exist. Every step
// not installed here is recorded as unwired when it runs (AppHooks::unwiredCalls).
class AppHooks;

void wireAppHooks(AppHooks& hooks);

// The AI engine's launch set-up: the host adapter with the local model servers found by
// the local-server discovery, and the discovery's API-key lookup; then the secrets of
// the launch are read.
void configureAIEngine();

// The unified views' reader of the work budget plans; once.
void wireBudgetReaders();

// Queues on the keychain thread the data key and the secrets the screens and requests
// look up (AI keys, the export password, web search keys), so the UI thread finds them
// in memory; the window tells while the keyring makes them wait (ts::KeychainActivity).
void readSecretsAtLaunch();

// The first termination signal waits, at most the time set under
// QuitWait::signalWaitKey(), for changes that wait for the keyring (see QuitWait).
void waitForKeyringOnTermination(QObject* owner);
