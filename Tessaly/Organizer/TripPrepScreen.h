#pragma once
// What the trip preparation screen derives from a trip: the trips marked international
// (the preference "trip.international", trip ids joined by ","), the tasks "Add All to
// Tasks" makes of the steps still due, and the itinerary text it shares.
#include "Tessaly/Organizer/TripPrep.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QSet>

namespace TripPrepScreen {

inline const QString internationalKey = QStringLiteral("trip.international");

// The ids of a stored value, empty pieces dropped.
QSet<QString> internationalIds(const QString& raw);
bool isInternational(const QString& raw, const QUuid& trip);
// The value with the trip marked or unmarked.
QString withInternational(const QString& raw, const QUuid& trip, bool on);
// The trip's id as the value holds it (upper-case, no braces).
QString idText(const QUuid& trip);

// A task per step due today or later (an earlier step of today included), in order:
// "<title> (<destination>)", high priority when critical, tagged "trip".
QList<SecretaryTask> tasksFor(const QList<TripPrep::Step>& steps, const QString& destination, const QDateTime& now,
                              const QTimeZone& zone = {});
// Whether the step is done: known to be (TripPrep::Step::done), or its task (as tasksFor
// names it) is completed among the tasks.
bool isDone(const TripPrep::Step& step, const QString& destination, const QList<SecretaryTask>& tasks);
// Destination, the dates, flights, stay and the itinerary by start time.
QString itineraryText(const TripPrep::Trip& trip, const QString& locale = {}, const QTimeZone& zone = {});

}  // namespace TripPrepScreen
