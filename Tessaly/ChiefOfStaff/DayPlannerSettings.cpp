#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"

namespace DayPlannerSettings {

QString chronotypeDetail(Chronotype chronotype) {
    switch (chronotype) {
    case Chronotype::morning: return QStringLiteral("Sharpest before lunch");
    case Chronotype::neutral: return QStringLiteral("Late morning and mid-afternoon");
    case Chronotype::evening: return QStringLiteral("Warm up later in the day");
    }
    return {};
}

}  // namespace DayPlannerSettings
