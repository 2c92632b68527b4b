/*
 * Names the modes of two sections and keeps the chosen one as an index in the preferences. The
 * position in the list is what is stored, so reordering a list changes what a saved index means.
 */
#include "Tessaly/App/SectionModes.h"

#include "System/Preferences/Preferences.h"

#include <algorithm>

namespace ts::app {

QStringList plannerModes() {
    return {QStringLiteral("Tasks"), QStringLiteral("Matrix"), QStringLiteral("Timebox"), QStringLiteral("Progress")};
}

QStringList financeModes() {
    return {QStringLiteral("Overview"), QStringLiteral("Flex & Leaks"), QStringLiteral("Progress")};
}

QStringList modes(ModeSection section) { return section == ModeSection::planner ? plannerModes() : financeModes(); }

namespace {
QString keyOf(ModeSection section) {
    return QString::fromLatin1(section == ModeSection::planner ? kPlannerModeKey : kFinanceModeKey);
}
}  // namespace

int storedMode(const Preferences& preferences, ModeSection section) {
    const qint64 stored = preferences.integerValue(keyOf(section), 0);
    // Finance has three modes, so a stored 3 reads there as 2; the stored value itself is not
    // rewritten.
    return int(std::clamp<qint64>(stored, 0, modes(section).size() - 1));
}

void storeMode(Preferences& preferences, ModeSection section, int index) {
    preferences.set(keyOf(section), qint64(index));
}

}  // namespace ts::app
