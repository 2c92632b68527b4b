/*
 * Reads the planner's hours and chronotype from a preferences store, with the header's defaults
 * for values that cannot be read; the overloads without arguments hand the standard store to the
 * others.
 */
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"

#include "System/Preferences/Preferences.h"

namespace DayPlannerSettings {

int startHour(const ts::Preferences& preferences) { return int(preferences.integerValue(startKey, kDefaultStart)); }
int endHour(const ts::Preferences& preferences) { return int(preferences.integerValue(endKey, kDefaultEnd)); }
Chronotype chronotype(const ts::Preferences& preferences) {
    return ts::enumFromRawOr(preferences.stringValue(chronotypeKey, QString()), kDefaultChronotype);
}
int startHour() { return startHour(ts::Preferences::standard()); }
int endHour() { return endHour(ts::Preferences::standard()); }
Chronotype chronotype() { return chronotype(ts::Preferences::standard()); }

QString chronotypeDetail(Chronotype chronotype) {
    switch (chronotype) {
    case Chronotype::morning: return QStringLiteral("Sharpest before lunch");
    case Chronotype::neutral: return QStringLiteral("Late morning and mid-afternoon");
    case Chronotype::evening: return QStringLiteral("Warm up later in the day");
    }
    // Reached only by a value outside the three cases; with no default label, the compiler can
    // warn when a case is added.
    return {};
}

}  // namespace DayPlannerSettings
