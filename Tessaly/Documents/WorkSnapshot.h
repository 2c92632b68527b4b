#pragma once
// A plain copy of what the work rules look at: tasks, projects, CRM contacts, contracts,
// this month's budget lines, this and last month's spending and the open drafts, cut to
// the few fields the rules need and stamped with the moment it was taken. The stores
// live in other areas; WorkSources is how this one reads them.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct WorkSnapshot {
    struct TaskInfo {
        QString title;
        std::optional<QDateTime> due;
        bool isCompleted = false;
        std::optional<QDateTime> completedAt;
        bool isHighPriority = false;
    };
    struct ProjectInfo {
        QString name;
        bool isActive = false;
        double progress = 0;  // 0 to 1
        QDateTime targetEnd;
        int overdueMilestones = 0;
    };
    struct ContactInfo {
        QString name;
        std::optional<QDateTime> lastContact;
        qint64 followUpDays = 0;
        bool isImportant = false;
    };
    struct ContractInfo {
        QString name;
        std::optional<QDateTime> expiration;
        bool highRisk = false;
    };
    struct BudgetInfo {
        QString name;
        double planned = 0;
        double actual = 0;
    };

    QDateTime now;
    QList<TaskInfo> tasks;
    QList<ProjectInfo> projects;
    QList<ContactInfo> contacts;
    QList<ContractInfo> contracts;
    QList<BudgetInfo> budgets;
    double spendThisMonth = 0;
    double spendLastMonth = 0;
    int activeDrafts = 0;
};

// The records of other areas' stores as the snapshot reads them. An unset reader gives
// nothing: its store is not part of the application yet.
struct WorkSources {
    struct Task {
        QString title;
        std::optional<QDateTime> dueDate;
        int priority = 1;  // low 0, medium 1, high 2, urgent 3
        bool isCompleted = false;
        std::optional<QDateTime> completedAt;
    };
    struct Expense {
        double amount = 0;
        QDateTime date;
    };
    enum class ProjectStatus { planning, active, onHold, completed, cancelled };
    struct Milestone {
        QDateTime dueDate;
        bool isCompleted = false;
    };
    struct Project {
        QString name;
        ProjectStatus status = ProjectStatus::planning;
        QDateTime targetEndDate;
        QList<Milestone> milestones;
        int totalTaskCount = 0;
        int completedTaskCount = 0;
    };
    struct BudgetItem {
        QString name;
        double plannedAmount = 0;
        double actualAmount = 0;
    };
    enum class Relationship {
        recruiter,
        mentor,
        colleague,
        client,
        manager,
        friend_,
        vendor,
        investor,
        prospect,
        other
    };
    struct Contact {
        QString name;
        std::optional<QDateTime> lastContactDate;
        qint64 followUpFrequencyDays = 30;
        Relationship relationship = Relationship::other;
        bool isFavorite = false;
    };
    struct Contract {
        QString name;
        std::optional<QDateTime> expirationDate;
        std::optional<QString> fullAnalysis;  // the stored analysis, when there is one
    };

    std::function<QList<Task>()> tasks;
    std::function<QList<Expense>()> expenses;
    std::function<QList<Project>()> projects;
    // The items of the first budget plan of the month and year of `now`; nothing without one.
    std::function<std::optional<QList<BudgetItem>>(const QDateTime& now)> currentMonthPlan;
    // Drafts that are in draft or in review.
    std::function<int()> activeDrafts;
    std::function<QList<Contact>()> contacts;
    std::function<QList<Contract>()> contracts;

    // The application's sources, set by its wiring.
    static WorkSources& shared();

    // Every list as it reads now, for a snapshot made later on another thread; `tasks`
    // takes the place of the task reader (it runs there, so it reads only what it holds).
    WorkSources readNow(const QDateTime& now, std::function<QList<Task>()> tasks) const;
};

// Reads every source once; changes nothing. Months are those of the default calendar.
WorkSnapshot makeWorkSnapshot(const WorkSources& sources = WorkSources::shared(),
                              const QDateTime& now = QDateTime::currentDateTimeUtc());
