#pragma once
// One specialist agent's screen: its identity, the agent's form, "Run Agent", the error
// line and the last result in titled sections with its action items and a Copy button.
// Also the agent rows the tools page lists.
#include "Tessaly/Agents/AgentRecords.h"

#include <QHash>
#include <QWidget>
#include <functional>

class AgentRunModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace agent_ui {
// The agent's tile, title and tagline (at most two lines) as one flat button.
QPushButton* agentToolRow(AgentType type);
}  // namespace agent_ui

class AgentDetailView : public QWidget {
    Q_OBJECT
public:
    // Over the shared engine, history and profile.
    explicit AgentDetailView(AgentType agentType, QWidget* parent = nullptr);
    // Over a model the caller keeps.
    explicit AgentDetailView(AgentRunModel& model, QWidget* parent = nullptr);

    AgentRunModel& model() const { return m_model; }
    QPushButton* runButton() const { return m_run; }
    QProgressBar* busyIndicator() const { return m_busy; }
    QPushButton* copyButton() const { return m_copy; }
    QWidget* errorLine() const { return m_errorLine; }
    QLabel* errorText() const { return m_errorText; }
    QWidget* resultBlock() const { return m_result; }
    // The editor of a form field, by its key.
    QWidget* field(const QString& key) const { return m_fields.value(key); }
    void run();

Q_SIGNALS:
    void backRequested();

private:
    void build();
    void refresh();
    void showResult();

    AgentRunModel& m_model;
    QHash<QString, QWidget*> m_fields;
    QWidget* m_errorLine = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_run = nullptr;
    QProgressBar* m_busy = nullptr;
    QPushButton* m_copy = nullptr;
    QWidget* m_result = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;
    QUuid m_shown;
};
