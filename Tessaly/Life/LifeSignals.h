#pragma once
// The rule-based findings of the personal side of life (bills, trials and renewals,
// subscription cost, warranties, important dates, habits, sleep, mood, hydration,
// steps, packing), as work signals, most severe first. Pure.
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/LifeSnapshot.h"

QList<WorkSignal> lifeSignals(const LifeSnapshot& snapshot);
