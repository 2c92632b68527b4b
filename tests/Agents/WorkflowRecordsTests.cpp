/*
 * Checks the JSON form of workflows, step results and executions, and the text helpers that fill
 * prompts and find the inputs a workflow asks for. The record tests encode a real object, alter or
 * inspect its JSON, and decode it again, so they pin the format that stored data depends on. The
 * text tests call the helpers directly with small prompts. No engine or store is involved.
 */
#include "Tessaly/Agents/WorkflowRecords.h"
#include "Tessaly/Design/DesignSystem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace workflow_records_tests {

// One stored workflow of one step, as the engine writes it.
QJsonObject storedWorkflow() {
    Workflow w;
    w.name = QStringLiteral("Digest");
    w.category = WorkflowCategory::career;
    w.steps = {WorkflowStep::make(QStringLiteral("Save"), WorkflowStepType::saveDocument, QStringLiteral("Title"))};
    return QJsonDocument::fromJson(ts::json::encode(w).value()).object();
}

// Wraps the object in an array because the decoder is asked for a list; the result has no value
// when the record does not decode.
std::optional<QList<Workflow>> readList(const QJsonObject& workflow) {
    return ts::json::decode<QList<Workflow>>(QJsonDocument(QJsonArray{workflow}).toJson());
}

// One change to a freshly encoded workflow, and whether the list must still decode after it.
struct Mutation {
    const char* what;
    std::function<void(QJsonObject&)> change;
    bool readable;
};

TEST(WorkflowRecords, StoredValuesReadStrictly) {
    // Qt hands out nested arrays and objects as copies, so the changed step has to be put back
    // into the array and the array into the workflow; otherwise the edit would be lost.
    const auto setStepType = [](const char* raw) {
        return [raw](QJsonObject& w) {
            QJsonArray steps = w[u"steps"].toArray();
            QJsonObject s = steps[0].toObject();
            s[u"type"] = QString::fromUtf8(raw);
            steps[0] = s;
            w[u"steps"] = steps;
        };
    };
    // Enumerations are read by exact raw value only. lastRunAt may be missing or null, whereas
    // requiredInputs and runCount must be present, and a count must be whole. Unknown keys do not
    // stop a record from being read.
    const std::vector<Mutation> cases{
        {"as written", [](QJsonObject&) {}, true},
        {"step type by its raw value", setStepType("Save to Documents"), true},
        {"step type by its case name", setStepType("saveDocument"), false},
        {"category in lower case", [](QJsonObject& w) { w[u"category"] = QStringLiteral("career"); }, false},
        {"no lastRunAt", [](QJsonObject& w) { w.remove(u"lastRunAt"); }, true},
        {"null lastRunAt", [](QJsonObject& w) { w[u"lastRunAt"] = QJsonValue::Null; }, true},
        {"no requiredInputs", [](QJsonObject& w) { w.remove(u"requiredInputs"); }, false},
        {"no runCount", [](QJsonObject& w) { w.remove(u"runCount"); }, false},
        {"runCount with a fraction", [](QJsonObject& w) { w[u"runCount"] = 1.5; }, false},
        {"malformed id", [](QJsonObject& w) { w[u"id"] = QStringLiteral("not-a-uuid"); }, false},
        {"a key not listed", [](QJsonObject& w) { w[u"extra"] = 1; }, true},
    };
    for (const Mutation& m : cases) {
        // Each case starts from a new object, so changes do not add up.
        QJsonObject w = storedWorkflow();
        m.change(w);
        const auto list = readList(w);
        EXPECT_EQ(list.has_value(), m.readable) << m.what;
        if (list) {
            EXPECT_FALSE(list->at(0).lastRunAt) << m.what;
        }
    }
    const auto list = readList(storedWorkflow());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->at(0).steps[0].type, WorkflowStepType::saveDocument);
    EXPECT_EQ(list->at(0).category, WorkflowCategory::career);
}

TEST(WorkflowRecords, AbsentOptionalsAreLeftOut) {
    const QJsonObject w = storedWorkflow();
    EXPECT_FALSE(w.contains(u"lastRunAt"));
    // These keys are written even where the value is only a default, which matters because the
    // reader refuses a record without requiredInputs or runCount.
    for (const char* key : {"id", "name", "description", "icon", "color", "category", "isTemplate", "isEnabled",
                            "steps", "requiredInputs", "createdAt", "runCount"})
        EXPECT_TRUE(w.contains(QString::fromUtf8(key))) << key;
    // storedWorkflow sets neither icon nor colour, so these are the defaults of Workflow.
    EXPECT_EQ(w[u"icon"], QStringLiteral("gearshape.2"));
    EXPECT_EQ(w[u"color"], QStringLiteral("blue"));
    EXPECT_EQ(w[u"steps"].toArray()[0].toObject()[u"type"], QStringLiteral("Save to Documents"));

    // A new step result starts as completed, unlike a new execution, which starts as running.
    StepResult bare;
    bare.stepName = QStringLiteral("Wait");
    const QJsonObject r = QJsonDocument::fromJson(ts::json::encode(bare).value()).object();
    EXPECT_FALSE(r.contains(u"output"));
    EXPECT_FALSE(r.contains(u"error"));
    EXPECT_EQ(r[u"status"], QStringLiteral("Completed"));

    WorkflowExecution execution;
    const QJsonObject e = QJsonDocument::fromJson(ts::json::encode(execution).value()).object();
    EXPECT_FALSE(e.contains(u"completedAt"));
    EXPECT_EQ(e[u"status"], QStringLiteral("Running"));
}

TEST(WorkflowRecords, DisplayColourMatchesExactly) {
    // Names are compared with their case: "indigo" gives indigo, but "Indigo" falls back to blue,
    // as do the empty name and the unknown "violet".
    const std::vector<std::pair<const char*, QColor>> cases{
        {"indigo", ts::design::systemIndigo()}, {"Indigo", ts::design::systemBlue()},
        {"", ts::design::systemBlue()},         {"pink", ts::design::systemPink()},
        {"teal", ts::design::systemTeal()},     {"blue", ts::design::systemBlue()},
        {"violet", ts::design::systemBlue()},
    };
    for (const auto& [name, colour] : cases) {
        Workflow w;
        w.color = QString::fromUtf8(name);
        EXPECT_EQ(w.displayColor(), colour) << name;
    }
}

TEST(WorkflowRecords, ErrorTextsAreConcatenated) {
    EXPECT_EQ(WorkflowError::stepFailed(QStringLiteral("Company Research"), QStringLiteral("Unknown error"))
                  .errorDescription(),
              QStringLiteral("Step 'Company Research' failed: Unknown error"));
    // An empty name is not replaced by other text, so the message ends right after the colon and
    // space.
    EXPECT_EQ(WorkflowError::invalidInput(QString()).errorDescription(), QStringLiteral("Missing required input: "));
    EXPECT_EQ(WorkflowError::cancelled().errorDescription(), QStringLiteral("Workflow was cancelled"));
}

TEST(WorkflowRecords, EnumerationsInDeclarationOrder) {
    QStringList kinds;
    for (WorkflowStepType t : ts::allCases<WorkflowStepType>()) kinds << ts::rawValue(t);
    EXPECT_EQ(kinds,
              (QStringList{"AI Generate", "AI Analyze", "AI Summarize", "AI Transform", "Translate", "Action Items",
                           "Save to Documents", "Create Task", "Create Reminder", "Delay", "Conditional"}));
    // The trailing space is not trimmed, so nothing matches and the result is empty.
    EXPECT_FALSE(ts::enumFromRaw<WorkflowCategory>(u"General "));
    EXPECT_EQ(ts::enumFromRaw<WorkflowCategory>(u"Legal"), WorkflowCategory::legal);
}

TEST(WorkflowText, PlaceholdersFillInOnePass) {
    // The value of a is itself a placeholder. In the first text {a} becomes {b} and stays so,
    // while the {b} written there becomes B. {c} has no value and is kept, and {empty} has an
    // empty one and vanishes. A second pass would wrongly turn the inserted {b} into B.
    const QHash<QString, QString> values{{QStringLiteral("a"), QStringLiteral("{b}")},
                                         {QStringLiteral("b"), QStringLiteral("B")},
                                         {QStringLiteral("empty"), QString()}};
    // An inserted value is never expanded again; unknown keys stay as written.
    EXPECT_EQ(workflow_text::fillPlaceholders(QStringLiteral("{a}-{b}-{c}-{empty}|{a}"), values),
              QStringLiteral("{b}-B-{c}-|{b}"));
    // A space after the brace, empty braces and a missing closing brace do not form placeholders,
    // so the text comes back unchanged.
    EXPECT_EQ(workflow_text::fillPlaceholders(QStringLiteral("{ a} {} {b"), values), QStringLiteral("{ a} {} {b"));
}

TEST(WorkflowText, InputKeysSkipWhatTheRunFills) {
    Workflow w;
    // Both the prompt and the system prompt are searched, which is where tone comes from. The
    // date, the user name, the previous output and keys beginning with step_ are left out, even
    // step_x, which has no number. The repeated topic is listed once, and Format sorts first
    // because capitals precede small letters.
    w.steps = {WorkflowStep::make(QStringLiteral("1"), WorkflowStepType::aiGenerate,
                                  QStringLiteral("{topic} {date} {step_0_output} {previous_output}"),
                                  QStringLiteral("{tone} {topic}")),
               WorkflowStep::make(QStringLiteral("2"), WorkflowStepType::aiGenerate,
                                  QStringLiteral("{audience}{user_name}{step_x}{Format}"))};
    EXPECT_EQ(workflow_text::inputKeys(w), (QStringList{"Format", "audience", "tone", "topic"}));
    // The label replaces the underscore and capitalises each word, while spacedKey only replaces
    // the underscore.
    EXPECT_EQ(workflow_text::inputLabel(QStringLiteral("job_description")), QStringLiteral("Job Description"));
    EXPECT_EQ(workflow_text::spacedKey(QStringLiteral("job_description")), QStringLiteral("job description"));
}

}  // namespace workflow_records_tests
