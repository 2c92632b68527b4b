/*
 * Starts the workflow engine over chosen stored lists and a template version, then checks which
 * workflows it shows and what it writes back. The start-up tests seed the store and preferences
 * before makeEngine, because the engine loads while it is constructed. At that moment the stored
 * version decides whether the built-in templates are rebuilt around the user's workflows. A reload
 * follows other rules: it takes the stored lists as they are and leaves the version alone. Each
 * makeEngine call destroys the previous engine, so a reference from an earlier call must not be
 * used afterwards.
 */
#include "tests/Agents/WorkflowFixture.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

using namespace workflow_fixture;

namespace workflow_engine_tests {

struct WorkflowEngineTest : WorkflowFixture {};

QStringList names(const QList<Workflow>& list) {
    QStringList out;
    for (const Workflow& w : list) out << w.name;
    return out;
}

// The order counts, since tests compare whole lists of names. Adding, renaming or moving a
// template means changing this list and the index-based tables further down.
const QStringList kCatalogue{
    "Interview Prep Pipeline", "Job Application Package", "Daily Executive Briefing",
    "Meeting Follow-Up",       "Quick Document Digest",   "Contract Review",
    "Invoice Processor",       "Translated Summary",      "Content Creation Pipeline",
    "Networking Outreach",     "Weekly Work Report",      QStringLiteral("Meeting Notes \u2192 Actions"),
    "Proposal Builder",        "Vendor Comparison",       "Project Health Check",
    "Client Follow-Up Sweep"};

// Callers pass names that are not in kCatalogue, so a template that outlives a rebuild shows up in
// the comparison.
Workflow oldTemplate(const QString& name) {
    Workflow w = WorkflowFixture::userWorkflow(name);
    w.isTemplate = true;
    return w;
}

TEST_F(WorkflowEngineTest, StartBuildsOrKeepsTheCatalogue) {
    const Workflow mineA = userWorkflow(QStringLiteral("Mine A"));
    const Workflow mineB = userWorkflow(QStringLiteral("Mine B"));
    struct Case {
        const char* what;
        // No value means the key holds nothing, while an empty list is stored as an empty array;
        // the two are separate cases.
        std::optional<QList<Workflow>> stored;
        std::optional<qint64> version;
        QStringList expected;
    };
    const QList<Workflow> atThree{oldTemplate(QStringLiteral("Old 1")), mineA, oldTemplate(QStringLiteral("Old 2"))};
    // At version 3 a list is kept in its stored order, templates and user workflows mixed. At
    // version 2 the old templates go and the sixteen current ones come first, followed by Mine A
    // and Mine B in their stored order, eighteen in all. An empty list is filled with the
    // catalogue even though its version is current.
    const std::vector<Case> cases{
        {"first start", std::nullopt, std::nullopt, kCatalogue},
        {"version 3 kept as stored", atThree, 3, names(atThree)},
        {"version 2 with two of the user's",
         QList<Workflow>{oldTemplate(QStringLiteral("Old")), mineA, oldTemplate(QStringLiteral("Older")), mineB}, 2,
         kCatalogue + QStringList{"Mine A", "Mine B"}},
        {"empty list at version 3", QList<Workflow>{}, 3, kCatalogue},
    };
    for (const Case& c : cases) {
        // The store and preferences are shared by all the cases, so what the last engine wrote has
        // to be removed before the next one starts.
        store.setData(std::nullopt, WorkflowEngine::storageKey);
        preferences.remove(WorkflowEngine::templateVersionKey);
        if (c.stored) put(*c.stored, WorkflowEngine::storageKey);
        if (c.version) preferences.set(WorkflowEngine::templateVersionKey, *c.version);

        WorkflowEngine& e = makeEngine();
        EXPECT_EQ(names(e.workflows()), c.expected) << c.what;
        EXPECT_EQ(templateVersion(), 3) << c.what;
        const auto saved = storedWorkflows();
        ASSERT_TRUE(saved) << c.what;
        // Whatever the engine shows after starting must also be stored, including a catalogue it
        // has just built.
        EXPECT_EQ(*saved, e.workflows()) << c.what;
        // Compares whole workflows where the check above compared only names; a case with no
        // stored list never matches here.
        if (c.stored == atThree) {
            EXPECT_EQ(e.workflows(), atThree) << c.what;
        }
        if (c.version == 2) {
            EXPECT_EQ(e.userWorkflows(), (QList<Workflow>{mineA, mineB})) << c.what;
        }
    }
}

TEST_F(WorkflowEngineTest, ARebuildKeepsTheUsersWorkflowsUnchanged) {
    // The step and the run count of 4 would be lost if a rebuild recreated the user's workflow
    // instead of carrying it over.
    Workflow mine = userWorkflow(QStringLiteral("Mine"), {step(WorkflowStepType::delay, QStringLiteral("2"))});
    mine.runCount = 4;
    put(QList<Workflow>{oldTemplate(QStringLiteral("Old")), mine}, WorkflowEngine::storageKey);
    preferences.set(WorkflowEngine::templateVersionKey, qint64(1));
    WorkflowEngine& e = makeEngine();
    EXPECT_EQ(e.userWorkflows(), QList<Workflow>{mine});
    EXPECT_EQ(e.templates().size(), 16);
    for (const Workflow& t : e.templates()) EXPECT_TRUE(t.isTemplate && t.isEnabled && t.runCount == 0);
}

TEST_F(WorkflowEngineTest, TheLaterTemplatesKeepTheirIdsWithinARun) {
    const QList<Workflow> first = WorkflowEngine::catalogue();
    const QList<Workflow> second = WorkflowEngine::catalogue();
    ASSERT_EQ(first.size(), 16);
    // The first ten templates get a new id at each catalogue() call, so their ids cannot identify
    // them between calls. The last six compare equal as whole values within one process.
    for (int i = 0; i < 16; ++i) {
        if (i < 10)
            EXPECT_NE(first[i].id, second[i].id) << i;
        else
            EXPECT_EQ(first[i], second[i]) << i;
    }
}

TEST_F(WorkflowEngineTest, UndecodableListsAreKeptAside) {
    // The JSON breaks off inside a string, so neither list can be decoded.
    const QByteArray bad = QByteArrayLiteral("[{\"name\": \"cut");
    store.setData(bad, WorkflowEngine::storageKey);
    store.setData(bad, WorkflowEngine::historyKey);
    // With the current version set, an outdated version cannot be the reason for the catalogue
    // appearing; only the undecodable list can.
    preferences.set(WorkflowEngine::templateVersionKey, qint64(3));
    WorkflowEngine& e = makeEngine();
    EXPECT_EQ(stored(WorkflowEngine::storageKey + QStringLiteral(".unreadable")), bad);
    EXPECT_EQ(stored(WorkflowEngine::historyKey + QStringLiteral(".unreadable")), bad);
    EXPECT_EQ(names(e.workflows()), kCatalogue);
    EXPECT_TRUE(e.executionHistory().isEmpty());

    // The next run writes the history; the copy stays.
    ts::test::run(e.runWorkflow(userWorkflow(QStringLiteral("Empty")), {}));
    // A workflow without steps still leaves one execution, and saving it replaces the broken bytes
    // under the history key.
    ASSERT_TRUE(storedHistory());
    EXPECT_EQ(storedHistory()->size(), 1);
    EXPECT_EQ(stored(WorkflowEngine::historyKey + QStringLiteral(".unreadable")), bad);
}

TEST_F(WorkflowEngineTest, DeletingRemovesEveryEntryWithTheId) {
    const Workflow twice = userWorkflow(QStringLiteral("Twice"));
    const Workflow other = userWorkflow(QStringLiteral("Other"));
    // The same workflow, and so the same id, stands on both sides of another one; removing only
    // the first match would leave the last.
    put(QList<Workflow>{twice, other, twice}, WorkflowEngine::storageKey);
    preferences.set(WorkflowEngine::templateVersionKey, qint64(3));
    WorkflowEngine& e = makeEngine();
    e.deleteWorkflows(twice.id);
    EXPECT_EQ(e.workflows(), QList<Workflow>{other});
    EXPECT_EQ(storedWorkflows(), QList<Workflow>{other});

    const Workflow added = userWorkflow(QStringLiteral("New"));
    // A new workflow goes to the front of the list and is stored at once, without a separate save
    // call.
    e.insertWorkflow(added);
    EXPECT_EQ(e.workflows(), (QList<Workflow>{added, other}));
    EXPECT_EQ(storedWorkflows(), (QList<Workflow>{added, other}));
}

TEST_F(WorkflowEngineTest, AReloadReplacesTheListsItFinds) {
    // Starts on an empty store, so the engine holds the catalogue before the stored lists are
    // changed beneath it.
    WorkflowEngine& e = makeEngine();
    const QList<Workflow> restored{userWorkflow(QStringLiteral("Restored"))};
    WorkflowExecution run;
    run.workflowName = QStringLiteral("Ran");
    run.status = ExecutionStatus::completed;
    put(restored, WorkflowEngine::storageKey);
    put(QList<WorkflowExecution>{run}, WorkflowEngine::historyKey);
    // Version 1 would cause a rebuild at a start. The restored list has no templates, so a rebuild
    // here would show as sixteen extra entries.
    preferences.set(WorkflowEngine::templateVersionKey, qint64(1));
    store.runReloaders();
    // No catalogue refresh on a reload: the version stays as it is.
    EXPECT_EQ(e.workflows(), restored);
    EXPECT_EQ(e.executionHistory(), QList<WorkflowExecution>{run});
    EXPECT_EQ(templateVersion(), 1);

    // A key that holds nothing keeps the list; an empty stored list empties it.
    store.setData(std::nullopt, WorkflowEngine::storageKey);
    put(QList<WorkflowExecution>{}, WorkflowEngine::historyKey);
    store.runReloaders();
    EXPECT_EQ(e.workflows(), restored);
    EXPECT_TRUE(e.executionHistory().isEmpty());
}

TEST_F(WorkflowEngineTest, TheTemplatesAskForTheirInputs) {
    // One row for each template in catalogue order, its keys sorted. The empty rows, at indexes 2,
    // 10 and 15, are templates that run without asking for anything.
    const std::vector<QStringList> expected{
        {"company", "job_description", "role"},
        {"company", "job_description", "role"},
        {},
        {"meeting_notes"},
        {"document_text"},
        {"document_text"},
        {"document_text"},
        {"document_text", "target_language"},
        {"audience", "format", "tone", "topic"},
        {"contact_company", "contact_name", "contact_role"},
        {},
        {"meeting_notes", "meeting_title"},
        {"client", "client_need", "constraints"},
        {"purchase", "vendor_details"},
        {"project_name", "project_notes"},
        {},
    };
    const QList<Workflow> catalogue = WorkflowEngine::catalogue();
    // Step counts by the same index: the first template has six steps, the second four.
    const std::vector<int> steps{6, 4, 3, 3, 4, 4, 4, 3, 4, 4, 3, 5, 5, 4, 4, 3};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(workflow_text::inputKeys(catalogue[i]), expected[size_t(i)]) << catalogue[i].name.toStdString();
        EXPECT_EQ(catalogue[i].steps.size(), steps[size_t(i)]) << i;
        for (const WorkflowStep& s : catalogue[i].steps) {
            // The built-in templates neither wait nor branch, and none of their steps is optional.
            EXPECT_NE(s.type, WorkflowStepType::delay);
            EXPECT_NE(s.type, WorkflowStepType::conditional);
            EXPECT_FALSE(s.isOptional);
        }
    }
    // A few texts as they stand, the non-ASCII ones among them.
    EXPECT_EQ(catalogue[10].steps[2].prompt, QStringLiteral("Weekly Report \u2014 {date}"));
    EXPECT_EQ(catalogue[13].steps[0].systemPrompt,
              QStringLiteral("Use only supplied facts; mark unknowns as 'needs confirmation'."));
    EXPECT_EQ(catalogue[0].icon, QStringLiteral("person.2.circle"));
    EXPECT_EQ(catalogue[15].color, QStringLiteral("cyan"));
    EXPECT_EQ(catalogue[5].category, WorkflowCategory::legal);
}

}  // namespace workflow_engine_tests

namespace workflow_engine_tests {

TEST_F(WorkflowEngineTest, AListTheStoreCannotReadIsNotMarkedRebuilt) {
    // The data key cannot be had: the key is refused for writing, the catalogue shows, and
    // the version stays so that the stored list is rebuilt once it can be read.
    const QList<Workflow> stored{oldTemplate(QStringLiteral("Old")), userWorkflow(QStringLiteral("Mine"))};
    put(stored, WorkflowEngine::storageKey);
    // The list has to be written out while the key can still be had.
    store.flush();
    preferences.set(WorkflowEngine::templateVersionKey, qint64(2));
    // Both steps are needed: the held key is dropped, and the locked backend keeps it from being
    // fetched again.
    protection.forgetKey();
    backend->setLocked(true);
    WorkflowEngine& e = makeEngine();
    EXPECT_EQ(names(e.workflows()), kCatalogue);
    // Had the version moved to 3, the next start would take the stored list as current and keep
    // its old template for good.
    EXPECT_EQ(templateVersion(), 2);

    // Readable again: the reload brings the stored list back as it is.
    backend->setLocked(false);
    store.protectedDataDidBecomeAvailable();
    ts::test::waitUntil([&] { return e.workflows() == stored; });
    // "Old" is still there, since a reload does not rebuild; the version left at 2 lets a later
    // start do that.
    EXPECT_EQ(names(e.workflows()), names(stored));
}

}  // namespace workflow_engine_tests
