#pragma once
// The user's projects, each with milestones that hold tasks, kept as one JSON array in
// the protected store under "tessaly_projects". Other features read the records and
// change them through ProjectManager; projects reach the list from the stored value
// (or a restore).
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QObject>

class SecureStore;

enum class ProjectStatus { planning, active, onHold, completed, cancelled };
enum class ProjectPriority { low, medium, high, critical };

template <>
struct ts::EnumTable<ProjectStatus> {
    using E = ProjectStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::planning, "Planning"},   EnumCase<E>{E::active, "Active"},
        EnumCase<E>{E::onHold, "On Hold"},      EnumCase<E>{E::completed, "Completed"},
        EnumCase<E>{E::cancelled, "Cancelled"},
    };
};

template <>
struct ts::EnumTable<ProjectPriority> {
    using E = ProjectPriority;
    static constexpr std::array cases{
        EnumCase<E>{E::low, "Low"},
        EnumCase<E>{E::medium, "Medium"},
        EnumCase<E>{E::high, "High"},
        EnumCase<E>{E::critical, "Critical"},
    };
};

struct ProjectTask {
    QUuid id;
    QString title;
    bool isCompleted = false;
    std::optional<QString> assignee;
    std::optional<QDateTime> dueDate;
    ProjectPriority priority = ProjectPriority::medium;
    std::optional<QString> notes;
};
TS_JSON_FIELDS(ProjectTask, id, title, isCompleted, assignee, dueDate, priority, notes)

struct Milestone {
    QUuid id;
    QString name;
    QDateTime dueDate;
    bool isCompleted = false;
    QList<ProjectTask> tasks;
};
TS_JSON_FIELDS(Milestone, id, name, dueDate, isCompleted, tasks)

struct Project {
    QUuid id;
    QString name;
    QString projectDescription;
    ProjectStatus status = ProjectStatus::planning;
    ProjectPriority priority = ProjectPriority::medium;
    QDateTime startDate;
    QDateTime targetEndDate;
    QList<Milestone> milestones;
    QStringList teamMembers;
    QStringList tags;
    std::optional<QString> notes;
    QDateTime dateCreated;

    // Over all milestones.
    int totalTaskCount() const;
    int completedTaskCount() const;
};
TS_JSON_FIELDS(Project, id, name, projectDescription, status, priority, startDate, targetEndDate, milestones,
               teamMembers, tags, notes, dateCreated)

class ProjectManager : public QObject {
    Q_OBJECT
public:
    inline static const QString key = QStringLiteral("tessaly_projects");

    // The application's store: it reads on a worker, so the window never waits on it.
    static ProjectManager& shared();
    // Reads now (or, with `onWorker`, on a worker) and again whenever the protected store
    // runs its reloaders (a restore, protected data readable again).
    explicit ProjectManager(SecureStore& store, bool onWorker = false, QObject* parent = nullptr);

    const QList<Project>& projects() const { return m_projects; }
    bool isLoading() const { return m_load.isLoading(); }

    // Each finds the first project with the id (then the first milestone, the first task
    // in it); with no match nothing changes and nothing is saved, but for
    // deleteMilestone, which saves once the project is found.
    // Replaces the project with the given one's id as a whole.
    void updateProject(const Project& project);
    void addMilestone(const QUuid& projectId, const Milestone& milestone);
    void addTask(const QUuid& projectId, const QUuid& milestoneId, const ProjectTask& task);
    // Flips the task alone: its milestone keeps its state.
    void toggleTask(const QUuid& projectId, const QUuid& milestoneId, const QUuid& taskId);
    // Flips the milestone alone: its tasks keep theirs.
    void toggleMilestone(const QUuid& projectId, const QUuid& milestoneId);
    // Removes every milestone of the project with the id.
    void deleteMilestone(const QUuid& projectId, const QUuid& milestoneId);

    // Exactly active, exactly completed; in list order.
    QList<Project> activeProjects() const;
    QList<Project> completedProjects() const;

    // Reads the stored list: bytes that do not decode are kept under
    // "tessaly_projects.unreadable" and the list stays as it was.
    void loadProjects();
    void saveProjects();
    // For tests: replaces the list without saving.
    void setProjects(QList<Project> projects);

Q_SIGNALS:
    // After every change of the list, also after a load.
    void changed();

private:
    void startLoading();
    void read(bool inBackground);
    void change(const std::function<void()>& apply);

    SecureStore& m_store;
    bool m_onWorker;
    QList<Project> m_projects;
    BackgroundLoad m_load;
};
