/*
 * Keeps the list of projects in memory and in the protected store, and finds the records to edit
 * by their ids. An edit first asks m_load whether a read is under way; if so the same call is kept
 * for later, otherwise the record is looked up, altered, saved and announced by changed(). Loading
 * goes the other way, from the stored value into m_projects. The counts and the status lists are
 * worked out anew on each call.
 */
#include "Tessaly/Documents/ProjectTrackerViews.h"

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

// Ids are matched level by level, so a milestone is found only inside the project named. The
// pointer leads into the list itself and holds only until that list is replaced, grows or shrinks.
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
    // Created on first use and never deleted. Without an application object the manager is told
    // not to read on a worker.
    static auto* manager = new ProjectManager(SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *manager;
}

ProjectManager::ProjectManager(SecureStore& store, bool onWorker, QObject* parent)
    : QObject(parent), m_store(store), m_onWorker(onWorker) {
    startLoading();
    // The store may run its reloaders after this object is gone, so the callback holds a QPointer,
    // which is null by then.
    store.registerReloader([self = QPointer<ProjectManager>(this)] {
        if (self) self->startLoading();
    });
}

void ProjectManager::startLoading() { read(m_onWorker); }

void ProjectManager::loadProjects() { read(false); }

void ProjectManager::read(bool inBackground) {
    m_load.read(
        this, inBackground, [store = &m_store] { return loadStoredValue<QList<Project>>(key, *store); },
        [](ProjectManager& self, std::optional<QList<Project>> read) {
            // An empty result leaves the list in place rather than clearing it.
            if (read) self.m_projects = std::move(*read);
        },
        [](ProjectManager& self, bool) { Q_EMIT self.changed(); });
}

void ProjectManager::saveProjects() { saveStoredValue(m_projects, key, m_store); }

void ProjectManager::setProjects(QList<Project> projects) {
    m_projects = std::move(projects);
    Q_EMIT changed();
}

// A change made while the list is read waits for it (its project, milestone or task is
// looked for in what the read brings).
void ProjectManager::change(const std::function<void()>& apply) {
    // Listeners are told last, so they find the altered list after the save was asked for.
    apply();
    saveProjects();
    Q_EMIT changed();
}

void ProjectManager::updateProject(const Project& project) {
    // True when the change was kept because a read is under way: the call then runs again from its
    // start, with its own copies of the arguments, and looks the project up in the list the read
    // brought.
    if (m_load.keep([=, this] { updateProject(project); })) return;
    Project* p = firstWithId(m_projects, project.id);
    if (!p) return;
    change([&] { *p = project; });
}

void ProjectManager::addMilestone(const QUuid& projectId, const Milestone& milestone) {
    if (m_load.keep([=, this] { addMilestone(projectId, milestone); })) return;
    Project* p = firstWithId(m_projects, projectId);
    if (!p) return;
    change([&] { p->milestones.append(milestone); });
}

void ProjectManager::addTask(const QUuid& projectId, const QUuid& milestoneId, const ProjectTask& task) {
    if (m_load.keep([=, this] { addTask(projectId, milestoneId, task); })) return;
    Milestone* m = findMilestone(m_projects, projectId, milestoneId);
    if (!m) return;
    change([&] { m->tasks.append(task); });
}

void ProjectManager::toggleTask(const QUuid& projectId, const QUuid& milestoneId, const QUuid& taskId) {
    if (m_load.keep([=, this] { toggleTask(projectId, milestoneId, taskId); })) return;
    // Looked up after the check above and used at once, since a read that ends later replaces the
    // list this points into.
    ProjectTask* t = findTask(m_projects, projectId, milestoneId, taskId);
    if (!t) return;
    change([&] { t->isCompleted = !t->isCompleted; });
}

void ProjectManager::toggleMilestone(const QUuid& projectId, const QUuid& milestoneId) {
    if (m_load.keep([=, this] { toggleMilestone(projectId, milestoneId); })) return;
    Milestone* m = findMilestone(m_projects, projectId, milestoneId);
    if (!m) return;
    change([&] { m->isCompleted = !m->isCompleted; });
}

void ProjectManager::deleteMilestone(const QUuid& projectId, const QUuid& milestoneId) {
    if (m_load.keep([=, this] { deleteMilestone(projectId, milestoneId); })) return;
    Project* p = firstWithId(m_projects, projectId);
    if (!p) return;
    change([&] { p->milestones.removeIf([&](const Milestone& m) { return m.id == milestoneId; }); });
}

QList<Project> ProjectManager::activeProjects() const { return withStatus(m_projects, ProjectStatus::active); }

QList<Project> ProjectManager::completedProjects() const { return withStatus(m_projects, ProjectStatus::completed); }

#include "moc_ProjectTrackerViews.cpp"
