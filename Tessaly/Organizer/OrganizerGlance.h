#pragma once
// The glance widget's four rows at one moment: open tasks due by the end of today,
// chores due, renewals that need attention and the next meeting or calendar event.
// Always with details; hiding them is the writer's step.
#include "System/Widgets/GlanceSnapshot.h"
#include "Tessaly/Organizer/OrganizerReads.h"

GlanceSnapshot makeGlanceSnapshot(const QDateTime& now, const OrganizerReads& reads = OrganizerReads::shared());
