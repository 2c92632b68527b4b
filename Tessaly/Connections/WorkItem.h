#pragma once
// One entry of the unified task list: open work from tasks, projects, inbox follow-ups
// and meeting action items, in one form.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <optional>

enum class WorkItemSource { task, project, followUp, meeting };

template <>
struct ts::EnumTable<WorkItemSource> {
    using E = WorkItemSource;
    static constexpr std::array cases{
        EnumCase<E>{E::task, "Tasks", "Tasks"},
        EnumCase<E>{E::project, "Projects", "Projects"},
        EnumCase<E>{E::followUp, "Follow-ups", "Follow-ups"},
        EnumCase<E>{E::meeting, "Meetings", "Meeting action items"},
    };
};

struct WorkItem {
    QString id;
    QString title;
    QString context;
    std::optional<QDateTime> due;
    WorkItemSource source = WorkItemSource::task;
    int priority = 0;  // 0 (lowest) to 3
    bool isDone = false;
    bool operator==(const WorkItem&) const = default;
};
