#pragma once
// The workspace trackers' projects and work budget plans, as the unified views read
// them, and the readers through which the views reach those stores. The stores have not
// landed yet: until they do, the readers give nothing and the one change goes nowhere.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

struct MeetingRecord;

namespace workspace {

enum class ProjectStatus { planning, active, onHold, completed, cancelled };
enum class ProjectPriority { low, medium, high, critical };

struct ProjectTask {
    QUuid id = QUuid::createUuid();
    QString title;
    bool isCompleted = false;
    std::optional<QDateTime> dueDate;
    ProjectPriority priority = ProjectPriority::medium;
};

struct Milestone {
    QUuid id = QUuid::createUuid();
    QDateTime dueDate;
    QList<ProjectTask> tasks;
};

struct Project {
    QUuid id = QUuid::createUuid();
    QString name;
    ProjectStatus status = ProjectStatus::active;
    QList<Milestone> milestones;
};

struct BudgetItem {
    double actualAmount = 0;
};

struct BudgetPlan {
    int month = 1;  // 1 to 12
    int year = 2000;
    double totalBudget = 0;
    QList<BudgetItem> items;
};

// What the unified views read of stores that live elsewhere, each read on every refresh.
struct Readers {
    std::function<QList<Project>()> projects;
    std::function<QList<BudgetPlan>()> budgetPlans;
    std::function<QList<MeetingRecord>()> meetingRecords;  // the saved meeting recordings
    // Flips the project task's completion and saves (project, milestone, task ids).
    std::function<void(const QUuid&, const QUuid&, const QUuid&)> toggleProjectTask;
    // Published whenever one of those stores changes (the screens refresh on it).
    std::function<void(std::function<void()>)> onChange;

    // The application's readers: empty until the stores land; tests replace them.
    static Readers& shared();
};

}  // namespace workspace

template <>
struct ts::EnumTable<workspace::ProjectStatus> {
    using E = workspace::ProjectStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::planning, "Planning", "Planning"},    EnumCase<E>{E::active, "Active", "Active"},
        EnumCase<E>{E::onHold, "On Hold", "On Hold"},        EnumCase<E>{E::completed, "Completed", "Completed"},
        EnumCase<E>{E::cancelled, "Cancelled", "Cancelled"},
    };
};

template <>
struct ts::EnumTable<workspace::ProjectPriority> {
    using E = workspace::ProjectPriority;
    static constexpr std::array cases{
        EnumCase<E>{E::low, "Low", "Low"},
        EnumCase<E>{E::medium, "Medium", "Medium"},
        EnumCase<E>{E::high, "High", "High"},
        EnumCase<E>{E::critical, "Critical", "Critical"},
    };
};
