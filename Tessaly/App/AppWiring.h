#pragma once
// Installs, into the shell's steps, the calls of the subsystems that exist. Every step
// not installed here is recorded as unwired when it runs (AppHooks::unwiredCalls).
class AppHooks;

void wireAppHooks(AppHooks& hooks);
