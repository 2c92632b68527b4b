#include "Tessaly/Documents/ProjectTrackerViews.h"

#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>

namespace {

// The first record with the id, or null.
template <typename T>
T* firstWithId(QList<T>& records, const QUuid& id) {
    for (T& record : records)
        if (record.id == id) return &record;
    return nullptr;
}

Milestone* findMilestone(QList<Project>& projects, const QUuid& projectId, const QUuid& milestoneId) {
    Project* project = firstWithId(projects, projectId);
    return project ? firstWithId(project->milestones, milestoneId) : nullptr;
}

ProjectTask* findTask(QList<Project>& projects, const QUuid& projectId, const QUuid& milestoneId, const QUuid& taskId) {
    Milestone* milestone = findMilestone(projects, projectId, milestoneId);
    return milestone ? firstWithId(milestone->tasks, taskId) : nullptr;
}

QList<Project> withStatus(const QList<Project>& projects, ProjectStatus status) {
    QList<Project> out;
    for (const Project& p : projects)
        if (p.status == status) out.append(p);
    return out;
}

}  // namespace

int Project::totalTaskCount() const {
    int count = 0;
    for (const Milestone& m : milestones) count += int(m.tasks.size());
    return count;
}

int Project::completedTaskCount() const {
    int count = 0;
    for (const Milestone& m : milestones)
        for (const ProjectTask& t : m.tasks) count += t.isCompleted ? 1 : 0;
    return count;
}

ProjectManager& ProjectManager::shared() {
    static auto* manager = new ProjectManager(SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *manager;
}

ProjectManager::ProjectManager(SecureStore& store, bool onWorker, QObject* parent)
    : QObject(parent), m_store(store), m_onWorker(onWorker) {
    startLoading();
    store.registerReloader([self = QPointer<ProjectManager>(this)] {
        if (self) self->startLoading();
    });
}

void ProjectManager::startLoading() {
    if (!m_onWorker) return loadProjects();
    const quint64 generation = m_load.begin();
    ts::readOnWorker(
        this, [store = &m_store] { return loadStoredValue<QList<Project>>(key, *store); },
        [generation](ProjectManager& self, std::optional<QList<Project>> read) {
            const auto publish =
                read ? std::function<void()>([&] { self.m_projects = std::move(*read); }) : std::function<void()>();
            const std::optional<bool> changedMeanwhile = self.m_load.finish(generation, publish);
            if (!changedMeanwhile) return;
            if (*changedMeanwhile) self.saveProjects();
            Q_EMIT self.changed();
        });
}

void ProjectManager::loadProjects() {
    // A read now supersedes one still out on the worker.
    const quint64 generation = m_load.begin();
    std::optional<QList<Project>> read = loadStoredValue<QList<Project>>(key, m_store);
    const auto publish = read ? std::function<void()>([&] { m_projects = std::move(*read); }) : std::function<void()>();
    if (m_load.finish(generation, publish).value_or(false)) saveProjects();
    Q_EMIT changed();
}

void ProjectManager::saveProjects() { saveStoredValue(m_projects, key, m_store); }

void ProjectManager::setProjects(QList<Project> projects) {
    m_projects = std::move(projects);
    Q_EMIT changed();
}

void ProjectManager::change(const std::function<void()>& apply) {
    apply();
    if (!m_load.keep(apply)) saveProjects();
    Q_EMIT changed();
}

void ProjectManager::updateProject(const Project& project) {
    if (!firstWithId(m_projects, project.id)) return;
    change([this, project] {
        if (Project* p = firstWithId(m_projects, project.id)) *p = project;
    });
}

void ProjectManager::addMilestone(const QUuid& projectId, const Milestone& milestone) {
    if (!firstWithId(m_projects, projectId)) return;
    change([this, projectId, milestone] {
        if (Project* p = firstWithId(m_projects, projectId)) p->milestones.append(milestone);
    });
}

void ProjectManager::addTask(const QUuid& projectId, const QUuid& milestoneId, const ProjectTask& task) {
    if (!findMilestone(m_projects, projectId, milestoneId)) return;
    change([this, projectId, milestoneId, task] {
        if (Milestone* m = findMilestone(m_projects, projectId, milestoneId)) m->tasks.append(task);
    });
}

void ProjectManager::toggleTask(const QUuid& projectId, const QUuid& milestoneId, const QUuid& taskId) {
    if (!findTask(m_projects, projectId, milestoneId, taskId)) return;
    change([this, projectId, milestoneId, taskId] {
        if (ProjectTask* t = findTask(m_projects, projectId, milestoneId, taskId)) t->isCompleted = !t->isCompleted;
    });
}

void ProjectManager::toggleMilestone(const QUuid& projectId, const QUuid& milestoneId) {
    if (!findMilestone(m_projects, projectId, milestoneId)) return;
    change([this, projectId, milestoneId] {
        if (Milestone* m = findMilestone(m_projects, projectId, milestoneId)) m->isCompleted = !m->isCompleted;
    });
}

void ProjectManager::deleteMilestone(const QUuid& projectId, const QUuid& milestoneId) {
    if (!firstWithId(m_projects, projectId)) return;
    change([this, projectId, milestoneId] {
        if (Project* p = firstWithId(m_projects, projectId))
            p->milestones.removeIf([&](const Milestone& m) { return m.id == milestoneId; });
    });
}

QList<Project> ProjectManager::activeProjects() const { return withStatus(m_projects, ProjectStatus::active); }

QList<Project> ProjectManager::completedProjects() const { return withStatus(m_projects, ProjectStatus::completed); }

#include "moc_ProjectTrackerViews.cpp"
