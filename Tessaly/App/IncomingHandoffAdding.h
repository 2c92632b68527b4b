#pragma once
// What "Add" on the hand-off sheet does: every item becomes a task (medium priority, in
// Work, with the notes and the sender in its description) or a reminder (one hour from
// now when its date text gives no date), saved at once.
#include "Tessaly/Navigation/IncomingHandoff.h"

class SecretaryManager;

void addIncomingHandoff(const IncomingHandoff& handoff, SecretaryManager& secretary);
