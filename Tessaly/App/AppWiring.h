#pragma once
// Installs, into the shell's steps, the calls of the subsystems that exist. Every step
// not installed here is recorded as unwired when it runs (AppHooks::unwiredCalls).
class AppHooks;

void wireAppHooks(AppHooks& hooks);

// The AI engine's launch set-up: the host adapter with the local model servers found by
// the local-server discovery, and the discovery's API-key lookup.
void configureAIEngine();
