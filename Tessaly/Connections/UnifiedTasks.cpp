#include "Tessaly/Connections/UnifiedTasks.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/DateDetector.h"
#include "System/Foundation/Json.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace UnifiedTasks {

namespace {

QString trimmedBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t')) ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t')) --end;
    return text.mid(begin, end - begin);
}

// Positions 0..count-1 in the unified order: due day (undated last), priority (highest
// first), title, then position. The day of each entry is found once. With a `limit` (not
// negative), only the first `limit` positions.
template <typename Due, typename Priority, typename Title>
std::vector<qsizetype> dueDayOrder(qsizetype count, const Due& due, const Priority& priority, const Title& title,
                                   qsizetype limit = -1) {
    QDateTime first, last;
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QDateTime>& d = due(i);
        if (!d || !d->isValid()) continue;
        if (!first.isValid() || *d < first) first = *d;
        if (!last.isValid() || *d > last) last = *d;
    }
    const ts::LocalDays days(first, last);
    std::vector<qint64> day(static_cast<size_t>(count));
    std::vector<qsizetype> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QDateTime>& d = due(i);
        day[size_t(i)] = d ? days.day(*d) : std::numeric_limits<qint64>::max();
        order[size_t(i)] = i;
    }
    const auto before = [&](qsizetype a, qsizetype b) {
        if (day[size_t(a)] != day[size_t(b)]) return day[size_t(a)] < day[size_t(b)];
        if (priority(a) != priority(b)) return priority(a) > priority(b);
        const QString& x = title(a);
        const QString& y = title(b);
        if (x != y) return x < y;
        return a < b;
    };
    if (limit >= 0 && limit < count) {
        std::partial_sort(order.begin(), order.begin() + limit, order.end(), before);
        order.resize(size_t(limit));
    } else {
        std::sort(order.begin(), order.end(), before);
    }
    return order;
}

// Sorted by due day (undated last), priority (highest first), then title, stably.
QList<WorkItem> sortedByDueDay(QList<WorkItem> items) {
    const std::vector<qsizetype> order = dueDayOrder(
        items.size(), [&](qsizetype i) -> const std::optional<QDateTime>& { return items.at(i).due; },
        [&](qsizetype i) { return items.at(i).priority; },
        [&](qsizetype i) -> const QString& { return items.at(i).title; });
    QList<WorkItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order) sorted.append(std::move(items[i]));
    return sorted;
}

// A task's due time as a number, in the unified order: undated last, a date that cannot
// be read first.
constexpr qint64 undated = std::numeric_limits<qint64>::max();
qint64 dueKey(const std::optional<QDateTime>& due) { return due ? ts::timeOrderKey(*due) : undated; }

// Of more than `limit` open tasks, those that can be among the first `limit` in the unified
// order, in list order. At least `limit` tasks are due by the limit-th earliest due time,
// and a local day ends less than two days after any of its instants: what is due later
// than two days after that time ranks after them, and so does what has no date. A date
// that cannot be read sorts first and always stays. `due` holds each open task's dueKey().
std::vector<const SecretaryTask*> soonestCandidates(std::vector<const SecretaryTask*> open,
                                                    const std::vector<qint64>& due, qsizetype limit) {
    if (limit <= 0) return {};
    std::vector<qint64> sorted = due;
    std::nth_element(sorted.begin(), sorted.begin() + (limit - 1), sorted.end());
    const qint64 earliest = sorted[size_t(limit - 1)];
    if (earliest > undated - 2 * 86400000LL) return open;
    const qint64 bound = earliest + 2 * 86400000LL;
    std::vector<const SecretaryTask*> candidates;
    for (size_t i = 0; i < open.size(); ++i)
        if (due[i] < bound) candidates.push_back(open[i]);
    return candidates;
}

// The open tasks that `kept` keeps, in list order. With a limit, only those among the
// first `limit` of them in the unified order: the rest could not be among the first
// `limit` items of the whole list either.
template <typename Kept>
std::vector<const SecretaryTask*> tasksInOrder(const QList<SecretaryTask>& tasks, const Kept& kept, qsizetype limit) {
    std::vector<const SecretaryTask*> open;
    std::vector<qint64> due;  // with a limit, read in the same pass: the records are read once
    open.reserve(size_t(tasks.size()));
    if (limit >= 0) due.reserve(size_t(tasks.size()));
    for (const SecretaryTask& task : tasks)
        if (!task.isCompleted && kept(task.dueDate, int(task.priority))) {
            open.push_back(&task);
            if (limit >= 0) due.push_back(dueKey(task.dueDate));
        }
    if (limit < 0 || qsizetype(open.size()) <= limit) return open;
    open = soonestCandidates(std::move(open), due, limit);
    std::vector<qsizetype> order = dueDayOrder(
        qsizetype(open.size()),
        [&](qsizetype i) -> const std::optional<QDateTime>& { return open[size_t(i)]->dueDate; },
        [&](qsizetype i) { return int(open[size_t(i)]->priority); },
        [&](qsizetype i) -> const QString& { return open[size_t(i)]->title; }, limit);
    std::sort(order.begin(), order.end());
    std::vector<const SecretaryTask*> chosen;
    chosen.reserve(order.size());
    for (qsizetype i : order) chosen.push_back(open[size_t(i)]);
    return chosen;
}

}  // namespace

int priorityRank(const QString& word) {
    const QString lower = word.toLower();
    if (lower == u"urgent" || lower == u"critical") return 3;
    if (lower == u"high") return 2;
    if (lower == u"medium" || lower == u"normal") return 1;
    return 0;
}

std::optional<QDateTime> dueDate(const QString& text, const QDateTime& meetingDate) {
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty()) return std::nullopt;
    const QString lower = trimmed.toLower();
    if (lower == u"tbd" || lower == u"n/a" || lower == u"none" || lower == u"-") return std::nullopt;
    if (lower.contains(QStringLiteral("next week"))) return ts::Calendar::addDays(meetingDate, 7);
    if (lower == u"tomorrow") return ts::Calendar::addDays(meetingDate, 1);
    return ts::DateDetector::firstDate(trimmed, meetingDate);
}

QList<WorkItem> items(const QList<SecretaryTask>& tasks, const QList<workspace::Project>& projects,
                      const QList<FollowUp>& followUps, const QList<MeetingRecord>& meetings,
                      const QSet<QString>& handled, const QDateTime& now, const Keep& keep, qsizetype limit) {
    using ts::json::uuidText;
    const auto kept = [&](const std::optional<QDateTime>& due, int priority) { return !keep || keep(due, priority); };
    QList<WorkItem> out;
    for (const SecretaryTask* task : tasksInOrder(tasks, kept, limit))
        out.append({QStringLiteral("task:") + uuidText(task->id), task->title, ts::rawValue(task->category),
                    task->dueDate, WorkItemSource::task, int(task->priority), false});
    for (const workspace::Project& project : projects) {
        if (ts::rawValue(project.status).toLower() == u"completed") continue;
        for (const workspace::Milestone& milestone : project.milestones)
            for (const workspace::ProjectTask& task : milestone.tasks) {
                const std::optional<QDateTime> due = task.dueDate.value_or(milestone.dueDate);
                const int rank = priorityRank(ts::rawValue(task.priority));
                if (task.isCompleted || !kept(due, rank)) continue;
                out.append({QStringLiteral("project:%1:%2:%3")
                                .arg(uuidText(project.id), uuidText(milestone.id), uuidText(task.id)),
                            task.title, project.name, due, WorkItemSource::project, rank, false});
            }
    }
    for (const FollowUp& followUp : followUps) {
        const int rank = priorityRank(ts::rawValue(followUp.priority));
        if (followUp.isCompleted || !kept(followUp.dueDate, rank)) continue;
        out.append(
            {QStringLiteral("followup:") + uuidText(followUp.id),
             followUp.subject.isEmpty() ? QStringLiteral("Follow up with ") + followUp.contactName : followUp.subject,
             followUp.contactName, followUp.dueDate, WorkItemSource::followUp, rank, false});
    }
    const QDateTime cutoff = now.addSecs(-meetingWindowSeconds);
    for (const MeetingRecord& record : meetings) {
        if (record.date < cutoff || !record.minutes) continue;
        const QList<MeetingActionItem>& actions = record.minutes->actionItems;
        for (qsizetype n = 0; n < actions.size(); ++n) {
            const MeetingActionItem& action = actions.at(n);
            const QString id = QStringLiteral("meeting:%1:%2").arg(uuidText(record.id)).arg(n);
            if (handled.contains(id) || action.task.isEmpty()) continue;
            const QString context =
                action.owner.isEmpty() ? record.title : record.title + QStringLiteral(" · ") + action.owner;
            const std::optional<QDateTime> due = dueDate(action.due, record.date);
            if (!kept(due, 1)) continue;
            out.append({id, action.task, context, due, WorkItemSource::meeting, 1, false});
        }
    }
    QList<WorkItem> sorted = sortedByDueDay(std::move(out));
    if (limit >= 0 && sorted.size() > limit) sorted.resize(limit);
    return sorted;
}

QList<Section> sections(const QList<WorkItem>& items, const QDateTime& now) {
    const QDateTime today = ts::Calendar::startOfDay(now);
    QDateTime weekEnd = ts::Calendar::addDays(today, 7);
    if (!weekEnd.isValid()) weekEnd = today;
    QList<Section> buckets{{QStringLiteral("Overdue"), {}},
                           {QStringLiteral("Today"), {}},
                           {QStringLiteral("Next 7 Days"), {}},
                           {QStringLiteral("Later"), {}},
                           {QStringLiteral("No Date"), {}}};
    for (const WorkItem& item : items) {
        int bucket = 3;
        if (!item.due)
            bucket = 4;
        else if (*item.due < today)
            bucket = 0;
        else if (ts::Calendar::isSameDay(*item.due, now))
            bucket = 1;
        else if (*item.due < weekEnd)
            bucket = 2;
        buckets[bucket].items.append(item);
    }
    QList<Section> out;
    for (const Section& section : std::as_const(buckets))
        if (!section.items.isEmpty()) out.append(section);
    return out;
}

}  // namespace UnifiedTasks
