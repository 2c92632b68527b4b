#pragma once
// The background source refresh's steps over the household stores and the source hub,
// and the glance writer's call over them.
#include "Tessaly/Organizer/OrganizerReads.h"
#include "Tessaly/Platform/GlanceSnapshotWriter.h"
#include "Tessaly/Platform/SourceBackground.h"

class ListStore;
class SourceHub;

// Builds the glance snapshot from `reads` for `now` and hands it to the writer under the
// preferences' privacy switch (the standard preferences when `reads` has none).
void writeGlanceSnapshot(const QDateTime& now, const OrganizerReads& reads, const GlanceSnapshotWriter& writer);

// `reads.sources` is the hub that is synced; `lists` the checklists that are reset.
SourceBackground::Steps sourceRefreshSteps(const OrganizerReads& reads, SourceHub& hub, ListStore& lists,
                                           GlanceSnapshotWriter writer);
