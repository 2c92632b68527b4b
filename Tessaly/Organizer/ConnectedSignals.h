#pragma once
// The household's connected signals for the chief of staff: renewals due, tomorrow's
// calendar events, overdue chores, medication refills, trip preparation and recall
// notices, in that order. A pure read of the stores at one moment.
#include "Tessaly/Organizer/OrganizerReads.h"
#include "Tessaly/Platform/ConnectedSignal.h"

#include <QList>

// The preference holding the ids of the trips marked international, joined by ",".
inline const QString kInternationalTripsKey = QStringLiteral("trip.international");

QList<ConnectedSignal> connectedSignals(const QDateTime& now, const OrganizerReads& reads = OrganizerReads::shared());
