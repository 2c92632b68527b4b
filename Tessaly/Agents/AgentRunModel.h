#pragma once
// The state of one agent's run screen: the form values by field key, the last result and
// error, and the run itself, which calls the agent's operation with the form values and
// adds a successful result to the agent history.
#include "Tessaly/Agents/AgentRecords.h"
#include "Tessaly/Design/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class AgentEngine;
class AgentHistory;

// One field of an agent's form.
struct AgentFormField {
    QString label;
    QString placeholder;  // empty: none
    QString key;
    bool multiline = false;
};

class AgentRunModel : public QObject {
    Q_OBJECT
public:
    AgentRunModel(AgentType type, AgentEngine& engine, AgentHistory& history, std::function<UserProfile()> profile,
                  QObject* parent = nullptr);

    static QList<AgentFormField> formFields(AgentType type);
    // "Job search, Project deadline" -> {"Job search", "Project deadline"}: split at commas,
    // empty pieces dropped, then spaces and tabs trimmed (a piece of only blanks stays, empty).
    static QStringList focusAreas(const QString& text);

    AgentType agentType() const { return m_type; }
    // The text under the key; empty while the field has never been edited.
    QString field(const QString& key) const { return m_inputFields.value(key); }
    bool hasField(const QString& key) const { return m_inputFields.contains(key); }
    void setField(const QString& key, const QString& text);

    const std::optional<AgentResult>& result() const { return m_result; }
    bool isProcessing() const { return m_isProcessing; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Clears the last result and error, runs the agent with the form values and shows
    // the result (added to the history) or the error.
    QCoro::Task<void> runAgent();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<AgentResult> callAgent();

    AgentType m_type;
    AgentEngine& m_engine;
    AgentHistory& m_history;
    std::function<UserProfile()> m_profile;
    QHash<QString, QString> m_inputFields;
    std::optional<AgentResult> m_result;
    bool m_isProcessing = false;
    std::optional<QString> m_errorMessage;
};
