// The projects store: its stored form, the operations by id, the counts, and reading
// again after a restore or from bytes that do not decode.
#include "Tessaly/Documents/ProjectTrackerViews.h"
#include "tests/Documents/WorkspaceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace project_tests {

// 09:00 UTC on a fixed day, so every date built from it encodes to the same number on any machine
// and in any time zone.
const QDateTime may1 = QDateTime(QDate(2025, 5, 1), QTime(9, 0), Qt::UTC);

// Fields are set by position, so the order here must match the declaration of ProjectTask. The
// three nullopts are the optional fields: two before the priority and one after it. Each call
// draws a new id, so two tasks with the same title still count as different; a test that needs a
// repeated id copies the object instead.
ProjectTask task(const QString& title, bool done = false) {
    return {QUuid::createUuid(), title, done, std::nullopt, std::nullopt, ProjectPriority::medium, std::nullopt};
}

Milestone milestone(const QString& name, QList<ProjectTask> tasks = {}) {
    return {QUuid::createUuid(), name, may1.addDays(30), false, std::move(tasks)};
}

// Priority and notes are not set here, so tests see the defaults of Project for them; the first
// test relies on that when it expects medium priority and no notes key.
Project project(const QString& name, ProjectStatus status, QList<Milestone> milestones = {}) {
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.status = status;
    p.startDate = may1;
    p.targetEndDate = may1.addDays(90);
    p.milestones = std::move(milestones);
    p.dateCreated = may1;
    return p;
}

QStringList names(const QList<Project>& projects) {
    QStringList out;
    for (const Project& p : projects) out << p.name;
    return out;
}

struct ProjectStoreTest : workspace_fixture::WorkspaceFixture {
    // Writes straight to the store, past any manager. A manager that already exists shows the new
    // list only after the store's reloaders have run.
    void put(const QList<Project>& projects) { store.setData(ts::json::encode(projects), ProjectManager::key); }
    // With nothing stored, the empty fallback does not parse and this gives an empty array, so
    // at(0).toObject() on it is an empty object and not a crash.
    QJsonArray storedArray() { return QJsonDocument::fromJson(stored(ProjectManager::key).value_or("")).array(); }
};

}  // namespace project_tests

using namespace project_tests;

TEST_F(ProjectStoreTest, StoredFormLeavesAbsentOptionalsOutAndReadsBackTheSame) {
    ProjectTask bare = task("Draft plan");
    ProjectTask full = task("Review", true);
    full.assignee = QStringLiteral("Ana");
    full.dueDate = may1.addDays(3);
    full.notes = QStringLiteral("by Friday");
    full.priority = ProjectPriority::critical;
    Project p = project("Site", ProjectStatus::onHold, {milestone("Alpha", {bare, full})});
    put({p});

    // Taken before any manager exists, so this is the encoder's own output and the reference for
    // the save at the end of the test.
    const QJsonObject object = storedArray().at(0).toObject();
    EXPECT_FALSE(object.contains(u"notes"));
    EXPECT_EQ(object.value(u"status").toString(), u"On Hold");
    EXPECT_EQ(object.value(u"id").toString(), p.id.toString(QUuid::WithoutBraces).toUpper());
    // 1 May 2025 is 8886 days after 1 January 2001: 8886 * 86400 + 9 * 3600 = 767782800.
    EXPECT_DOUBLE_EQ(object.value(u"startDate").toDouble(), 767782800.0);  // seconds since 2001
    const QJsonObject storedBare = object.value(u"milestones")[0][u"tasks"][0].toObject();
    for (const char* key : {"assignee", "dueDate", "notes"}) EXPECT_FALSE(storedBare.contains(QLatin1String(key)));

    ProjectManager manager(store);
    ASSERT_EQ(manager.projects().size(), 1);
    const Project& back = manager.projects().first();
    EXPECT_EQ(back.milestones.first().tasks.first().assignee, std::nullopt);
    EXPECT_EQ(back.milestones.first().tasks.last().assignee, QStringLiteral("Ana"));
    EXPECT_EQ(back.milestones.first().tasks.last().dueDate, may1.addDays(3));
    EXPECT_EQ(back.priority, ProjectPriority::medium);
    EXPECT_TRUE(manager.activeProjects().isEmpty()) << "on hold is not active";
    EXPECT_TRUE(manager.completedProjects().isEmpty());

    // Nothing was changed since the read, so any difference in the stored object would come from
    // decoding and encoding again, such as an absent optional turning into a null.
    manager.saveProjects();
    EXPECT_EQ(storedArray().at(0).toObject(), object) << "saving again gives the same object";
}

TEST_F(ProjectStoreTest, TogglesFlipOneLevelAndTheCountsFollowTheTasks) {
    // A milestone without tasks makes both counts run over an empty list; it is put second, hence
    // at(1) below.
    Project empty = project("Empty", ProjectStatus::active, {milestone("No tasks")});
    Project p = project("Launch", ProjectStatus::active, {milestone("One", {task("a"), task("b", true)})});
    put({p, empty});
    ProjectManager manager(store);
    EXPECT_EQ(manager.projects().at(1).totalTaskCount(), 0);
    EXPECT_EQ(manager.projects().at(1).completedTaskCount(), 0);
    // Refers to the test's own copy, not to the manager's list. Only its ids are used, and these
    // stay valid while the manager changes its data.
    const Milestone& m = p.milestones.first();

    QSignalSpy changed(&manager, &ProjectManager::changed);
    // The count is compared as a difference, so writes made while setting up do not matter.
    const int before = saves();
    // Task b starts out done, so turning a on gives 2 of 2.
    manager.toggleTask(p.id, m.id, m.tasks.first().id);
    store.waitForWrites();
    const Project& now = manager.projects().first();
    EXPECT_EQ(now.completedTaskCount(), 2);
    EXPECT_EQ(now.totalTaskCount(), 2);
    EXPECT_FALSE(now.milestones.first().isCompleted) << "the last task done leaves the milestone open";
    manager.toggleMilestone(p.id, m.id);
    store.waitForWrites();
    EXPECT_TRUE(manager.projects().first().milestones.first().isCompleted);
    EXPECT_EQ(manager.projects().first().completedTaskCount(), 2) << "the milestone leaves its tasks";
    manager.toggleTask(p.id, m.id, m.tasks.first().id);
    store.waitForWrites();
    // Task a has now gone on, off and on again. With the milestone toggle that makes four changes,
    // each expected to give one save and one signal, and a ends as done.
    manager.toggleTask(p.id, m.id, m.tasks.first().id);
    EXPECT_EQ(saves() - before, 4);
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(names(manager.activeProjects()), (QStringList{"Launch", "Empty"}));

    // The local variable hides the fixture's method of the same name, even within its own
    // initializer, so the call needs this->.
    const QList<Project> stored = *ts::json::decode<QList<Project>>(*this->stored(ProjectManager::key));
    EXPECT_TRUE(stored.first().milestones.first().isCompleted);
    EXPECT_TRUE(stored.first().milestones.first().tasks.first().isCompleted);
}

TEST_F(ProjectStoreTest, IdsThatMatchNothingChangeAndWriteNothing) {
    Milestone one = milestone("One", {task("a")});
    Milestone two = milestone("Two", {task("b")});
    Project p = project("Launch", ProjectStatus::completed, {one, two});
    // The copy shares the milestone and task ids as well, so a change applied to every match would
    // show up in the twin.
    Project twin = p;  // the same id: every operation acts on the first
    twin.name = QStringLiteral("Twin");
    put({p, twin});
    ProjectManager manager(store);
    const QUuid stranger = QUuid::createUuid();
    Project unknown = project("Unknown", ProjectStatus::active);
    const int before = saves();
    QSignalSpy changed(&manager, &ProjectManager::changed);

    manager.updateProject(unknown);
    manager.addMilestone(stranger, milestone("X"));
    manager.addTask(p.id, stranger, task("x"));
    // The task id exists, but under milestone two: the lookup goes project, milestone, task and
    // does not search the whole project.
    manager.toggleTask(p.id, one.id, two.tasks.first().id);  // a task of another milestone
    manager.toggleTask(stranger, one.id, one.tasks.first().id);
    manager.toggleMilestone(p.id, stranger);
    manager.deleteMilestone(stranger, one.id);
    EXPECT_EQ(saves(), before);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(names(manager.projects()), (QStringList{"Launch", "Twin"}));
    EXPECT_EQ(names(manager.completedProjects()), (QStringList{"Launch", "Twin"}));

    manager.deleteMilestone(p.id, stranger);
    EXPECT_EQ(saves(), before + 1) << "a found project saves even when no milestone matched";
    manager.addTask(p.id, two.id, task("c"));
    EXPECT_EQ(manager.projects().first().milestones.at(1).tasks.size(), 2);
    EXPECT_EQ(manager.projects().last().milestones.at(1).tasks.size(), 1) << "the twin is left alone";
    // Copied from p, which never received task c. Updating with it therefore drops c, and
    // milestone two goes from two tasks back to one.
    Project renamed = p;
    renamed.name = QStringLiteral("Renamed");
    manager.updateProject(renamed);
    EXPECT_EQ(names(manager.projects()), (QStringList{"Renamed", "Twin"}));
    EXPECT_EQ(manager.projects().first().milestones.at(1).tasks.size(), 1) << "replaced as a whole";

    // Adding does not reject an id already present. The list becomes One, Two, One again, Three
    // before the delete.
    Milestone again = one;
    again.name = QStringLiteral("One again");
    manager.addMilestone(p.id, again);
    manager.addMilestone(p.id, milestone("Three"));
    manager.deleteMilestone(p.id, one.id);
    QStringList left;
    for (const Milestone& m : manager.projects().first().milestones) left << m.name;
    EXPECT_EQ(left, (QStringList{"Two", "Three"})) << "both milestones with the id go";
}

TEST_F(ProjectStoreTest, UndecodableBytesAreKeptAsideAndARestoreIsSeen) {
    // A status that differs from "On Hold" only in letter case spoils the whole list.
    QJsonArray array = QJsonDocument::fromJson(*ts::json::encode(QList<Project>{project("Good", ProjectStatus::active),
                                                                                project("Bad", ProjectStatus::onHold)}))
                           .array();
    // Only the second project is altered; the first would still decode by itself, yet the manager
    // ends up with no projects at all.
    QJsonObject bad = array[1].toObject();
    bad[u"status"] = QStringLiteral("On hold");
    array[1] = bad;
    const QByteArray spoilt = QJsonDocument(array).toJson();
    store.setData(spoilt, ProjectManager::key);

    ProjectManager manager(store);
    EXPECT_TRUE(manager.projects().isEmpty());
    EXPECT_EQ(store.data(ProjectManager::key + QStringLiteral(".unreadable")), spoilt);

    // A restore puts a list in place: the reload closure reads it.
    QSignalSpy changed(&manager, &ProjectManager::changed);
    put({project("Restored", ProjectStatus::active)});
    store.runReloaders();
    EXPECT_EQ(names(manager.projects()), QStringList{"Restored"});
    // Only a lower bound: the test does not fix how many signals one reload sends.
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(store.data(ProjectManager::key + QStringLiteral(".unreadable")), spoilt) << "the copy stays";
}

TEST_F(ProjectStoreTest, AChangeMadeWhileTheWorkerReadsIsKeptOnTopOfWhatItRead) {
    Milestone m = milestone("One", {task("a")});
    Project p = project("Launch", ProjectStatus::active, {m});
    put({p, project("Other", ProjectStatus::planning)});
    // The second argument moves the read to a worker, so the list stays empty and isLoading() true
    // until the workers are drained.
    ProjectManager manager(store, true);
    EXPECT_TRUE(manager.isLoading());
    EXPECT_TRUE(manager.projects().isEmpty()) << "nothing is read on this thread";
    ts::test::drainWorkers();
    ASSERT_FALSE(manager.isLoading());
    EXPECT_EQ(names(manager.projects()), (QStringList{"Launch", "Other"}));

    // A restore reads on the worker again; a toggle made meanwhile is not lost, and the
    // list is saved only once the read is back.
    Project restored = p;
    // The ids stay those of p, so the toggle made during the read still finds its task in the
    // restored list.
    restored.name = QStringLiteral("Restored");
    put({restored});
    const int before = saves();
    store.runReloaders();
    manager.toggleTask(p.id, m.id, m.tasks.first().id);
    // A save at this point could replace the restored list with the old one, Launch and Other.
    EXPECT_EQ(saves(), before) << "no write over what is being read";
    ts::test::drainWorkers();
    EXPECT_EQ(names(manager.projects()), QStringList{"Restored"});
    EXPECT_TRUE(manager.projects().first().milestones.first().tasks.first().isCompleted);
    // The task was stored as not done, so the toggle is applied once to what was read, and a
    // single save then holds both the restored name and the change.
    EXPECT_EQ(saves(), before + 1);
    EXPECT_TRUE(ts::json::decode<QList<Project>>(*stored(ProjectManager::key))
                    ->first()
                    .milestones.first()
                    .tasks.first()
                    .isCompleted);
}
