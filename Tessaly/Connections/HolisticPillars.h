#pragma once
// The pillars of the whole-picture view: work and life from the application's own data,
// communication, focus, digital wellbeing and relationships from the connected sources.
#include "Tessaly/Connections/CalendarDigest.h"
#include "Tessaly/Connections/EmailDigest.h"
#include "Tessaly/Connections/SocialDigest.h"
#include "Tessaly/Connections/SocialRecords.h"

#include <QList>
#include <optional>

// Five pillars, or six with social activity; a source passed as none keeps its pillar
// without a score and with a headline that asks for it.
QList<HolisticPillar> makeHolisticPillars(const std::optional<EmailDigest>& email,
                                          const std::optional<CalendarDigest>& calendar,
                                          const std::optional<SocialDigest>& social, int workScore, int lifeScore);
