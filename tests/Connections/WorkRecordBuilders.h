/*
 * Builds FollowUp and MeetingRecord values from a few arguments, leaving the other fields at their
 * types' defaults so a test spells out only what it checks.
 */
#pragma once
// Follow-ups and meeting records for the unified views' tests.
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecords.h"

namespace unified_test {

inline FollowUp followUp(const QString& contact, const QString& subject, const QDateTime& due,
                         FollowUp::FollowUpPriority priority = FollowUp::FollowUpPriority::medium, bool done = false) {
    FollowUp f;
    f.contactName = contact;
    f.subject = subject;
    f.dueDate = due;
    f.priority = priority;
    f.isCompleted = done;
    return f;
}

inline MeetingRecord meetingRecord(const QString& title, const QDateTime& date, QList<MeetingActionItem> actions) {
    MeetingRecord r;
    r.title = title;
    r.date = date;
    // The minutes must hold a value before the action items can be moved into them.
    r.minutes = MeetingMinutes{};
    r.minutes->actionItems = std::move(actions);
    return r;
}

}  // namespace unified_test
