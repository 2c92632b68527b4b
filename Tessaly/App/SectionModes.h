#pragma once
// The remembered mode of the Planner and Finance sections. Both keep it in the one
// integer preference "corvane.subtab"; each reads it clamped to its own modes.
#include <QString>
#include <QStringList>

namespace ts {
class Preferences;
}

namespace ts::app {

inline constexpr const char* kSubtabKey = "corvane.subtab";

QStringList plannerModes();  // Tasks, Matrix, Timebox, Progress
QStringList financeModes();  // Overview, Flex & Leaks, Progress

// The stored index clamped to 0 … modeCount − 1 (0 when missing).
int sharedSubtab(const Preferences& preferences, int modeCount);
void setSharedSubtab(Preferences& preferences, int index);

}  // namespace ts::app
