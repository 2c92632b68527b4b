#pragma once
// The remembered modes of the Planner and Finance sections, both kept in the one integer
// preference "corvane.subtab" and read clamped to the section's modes: a choice in one
// section moves the other (Flex & Leaks is the Planner's Matrix, Progress its Timebox).
#include <QString>
#include <QStringList>

namespace ts {
class Preferences;
}

namespace ts::app {

inline constexpr const char* kPlannerModeKey = "corvane.subtab";
inline constexpr const char* kFinanceModeKey = "corvane.subtab";

enum class ModeSection { planner, finance };

QStringList plannerModes();  // Tasks, Matrix, Timebox, Progress
QStringList financeModes();  // Overview, Flex & Leaks, Progress
QStringList modes(ModeSection section);

// The stored index clamped to 0 … mode count − 1 (0 when missing).
int storedMode(const Preferences& preferences, ModeSection section);
void storeMode(Preferences& preferences, ModeSection section, int index);

}  // namespace ts::app
