#pragma once
// The workflow engine over the secretary's test stores: a fake AI engine that records
// every request, document drafts in the test's folder, a profile and hub texts the test
// sets, and delays that return at once (recording what they were asked to wait) unless
// the test holds them until the run is stopped.
#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "tests/Documents/QtPrinters.h"
#include "tests/Secretary/RecordingEngine.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDir>

namespace workflow_fixture {

struct WorkflowFixture : secretary_fixture::SecretaryFixture {
    secretary_fixture::RecordingEngine ai;
    std::unique_ptr<SecretaryManager> secretary;
    std::unique_ptr<DocumentDraftManager> drafts;
    UserProfile profile;
    QString workSignals = QStringLiteral("No open risks detected.");
    QString attention = QStringLiteral("Nothing needs attention.");
    QList<int> sleeps;        // the milliseconds each delay asked for
    bool holdDelays = false;  // delays wait until the run is stopped
    std::function<void()> onDelay;
    std::unique_ptr<WorkflowEngine> engine;

    void SetUp() override {
        SecretaryFixture::SetUp();
        secretary = std::make_unique<SecretaryManager>(store, clockFunction());
        drafts =
            std::make_unique<DocumentDraftManager>(QDir(ts::test::homeFolder()).filePath(QStringLiteral("drafts")));
    }
    void TearDown() override {
        engine.reset();
        SecretaryFixture::TearDown();
    }

    WorkflowEngine::Services services() {
        return WorkflowEngine::Services{
            secretary::engineAsk(),
            secretary.get(),
            drafts.get(),
            [this] { return profile; },
            [this] { return workSignals; },
            [this] { return attention; },
            clockFunction(),
            [this](int msecs, ts::CancellationToken cancel) -> QCoro::Task<void> {
                sleeps << msecs;
                if (onDelay) onDelay();
                if (holdDelays) {
                    QCoro::Task<void> wait = ts::sleepFor(600000, cancel);
                    co_await std::move(wait);
                }
                cancel.check();
            },
        };
    }
    WorkflowEngine& makeEngine() {
        engine.reset();
        engine = std::make_unique<WorkflowEngine>(services(), &store, preferences);
        return *engine;
    }

    template <typename T>
    void put(const T& value, const QString& key) {
        store.setData(ts::json::encode(value).value(), key);
    }
    std::optional<QList<Workflow>> storedWorkflows() {
        return ts::json::decode<QList<Workflow>>(stored(WorkflowEngine::storageKey));
    }
    std::optional<QList<WorkflowExecution>> storedHistory() {
        return ts::json::decode<QList<WorkflowExecution>>(stored(WorkflowEngine::historyKey));
    }
    qint64 templateVersion() { return preferences.integerValue(WorkflowEngine::templateVersionKey, 0); }

    static Workflow userWorkflow(const QString& name, QList<WorkflowStep> steps = {}) {
        Workflow w;
        w.name = name;
        w.category = WorkflowCategory::general;
        w.steps = std::move(steps);
        return w;
    }
    static WorkflowStep step(WorkflowStepType type, const QString& prompt, const QString& system = {},
                             const QString& name = QStringLiteral("Step")) {
        return WorkflowStep::make(name, type, prompt, system);
    }

    // Runs the workflow to its end; the error it threw, when it threw one.
    struct Outcome {
        std::optional<WorkflowExecution> execution;
        std::optional<QString> error;
        bool cancelled = false;
    };
    static QCoro::Task<Outcome> outcomeOf(QCoro::Task<WorkflowExecution> task) {
        Outcome outcome;
        try {
            outcome.execution = co_await std::move(task);
        } catch (const ts::CancelledError&) {
            outcome.cancelled = true;
        } catch (const WorkflowError& e) {
            outcome.error = e.errorDescription();
        } catch (...) {
            outcome.error = QStringLiteral("<another error>");
        }
        co_return outcome;
    }
    Outcome run(const Workflow& workflow, QHash<QString, QString> inputs = {}, ts::CancellationToken cancel = {}) {
        return ts::test::run(outcomeOf(engine->runWorkflow(workflow, std::move(inputs), std::move(cancel))));
    }
};

}  // namespace workflow_fixture
