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

int sharedSubtab(const Preferences& preferences, int modeCount) {
    if (modeCount <= 0) return 0;
    const qint64 stored = preferences.integerValue(QString::fromLatin1(kSubtabKey), 0);
    return int(std::clamp<qint64>(stored, 0, modeCount - 1));
}

void setSharedSubtab(Preferences& preferences, int index) {
    preferences.set(QString::fromLatin1(kSubtabKey), qint64(index));
}

}  // namespace ts::app
