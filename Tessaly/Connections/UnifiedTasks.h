#pragma once
// The unified task list: every open secretary task, project task, inbox follow-up and
// recent meeting action item as one sorted list of WorkItem, and its due-date sections.
// Pure functions over the values handed in; day boundaries in the default calendar zone.
#include "Tessaly/Connections/WorkItem.h"
#include "Tessaly/Connections/WorkspaceRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

struct SecretaryTask;
struct FollowUp;
struct MeetingRecord;

namespace UnifiedTasks {

struct Section {
    QString title;
    QList<WorkItem> items;
    bool operator==(const Section&) const = default;
};

// Meeting records count from 30 days before now.
inline constexpr qint64 meetingWindowSeconds = 2'592'000;

// Which open work to list, by its due date and priority (everything when empty).
using Keep = std::function<bool(const std::optional<QDateTime>& due, int priority)>;
// Open work, sorted by due day (undated last), priority (highest first), then title.
// Meeting items whose id is in `handled`, or whose task text is empty, are left out, and
// so is what `keep` refuses (before anything of it is built). With a `limit` (not
// negative), the first `limit` items of that list: only tasks that may be among them are
// built.
QList<WorkItem> items(const QList<SecretaryTask>& tasks, const QList<workspace::Project>& projects,
                      const QList<FollowUp>& followUps, const QList<MeetingRecord>& meetings,
                      const QSet<QString>& handled, const QDateTime& now, const Keep& keep = {}, qsizetype limit = -1);
// "Overdue", "Today", "Next 7 Days", "Later", "No Date": the non-empty ones, order kept.
QList<Section> sections(const QList<WorkItem>& items, const QDateTime& now);
// "urgent"/"critical" 3, "high" 2, "medium"/"normal" 1, anything else 0 (any case).
int priorityRank(const QString& word);
// The due date of a meeting action item's free-text due field, relative words counted
// from the meeting date.
std::optional<QDateTime> dueDate(const QString& text, const QDateTime& meetingDate);

}  // namespace UnifiedTasks
