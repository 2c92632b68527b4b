/*
 * Turns the form values of one agent into an engine call and keeps what came of it. formFields()
 * fixes the keys under which setField() stores text, and callAgent() reads the same keys back to
 * fill the operation chosen by the agent type. runAgent() drives a run: it clears the previous
 * outcome, waits for callAgent(), then keeps either the result, which also goes to the history, or
 * an error text. changed() is emitted after a field is set, when a run starts and when it ends;
 * listeners then read the state back.
 */
#include "Tessaly/Agents/AgentRunModel.h"

#include "System/Foundation/Errors.h"
#include "Tessaly/Agents/AgentEngine.h"
#include "Tessaly/Agents/AgentHistory.h"

#include <QPointer>

namespace {

// The texts that are given, one blank line apart.
QString together(const QString& first, const QString& second) {
    // An empty text adds no blank lines: an empty first text with "Met on Monday" gives just "Met
    // on Monday", and two empty texts give an empty one.
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + QStringLiteral("\n\n") + second;
}

}  // namespace

// The engine and the history are held by reference and not owned, so both must outlive the model.
// The profile function is kept and called again for each run.
AgentRunModel::AgentRunModel(AgentType type, AgentEngine& engine, AgentHistory& history,
                             std::function<UserProfile()> profile, QObject* parent)
    : QObject(parent), m_type(type), m_engine(engine), m_history(history), m_profile(std::move(profile)) {}

// The keys are a contract with callAgent(): field() gives an empty text for a key that was never
// set, so a key renamed on one side alone would silently send nothing. Keys must also be unique
// within one agent, since values are stored by key.
QList<AgentFormField> AgentRunModel::formFields(AgentType type) {
    const auto line = [](const char* label, const char* placeholder, const char* key) {
        return AgentFormField{QString::fromUtf8(label), QString::fromUtf8(placeholder), QString::fromLatin1(key),
                              false};
    };
    const auto text = [](const char* label, const char* key) {
        return AgentFormField{QString::fromUtf8(label), {}, QString::fromLatin1(key), true};
    };
    switch (type) {
    case AgentType::executive:
        return {line("What do you need?", "e.g., Plan my week, Draft an email to...", "command")};
    case AgentType::meetingPrep:
        return {line("Company", "e.g., Google", "company"), line("Role", "e.g., Senior Software Engineer", "role"),
                text("Job Description (optional)", "job_description")};
    case AgentType::negotiation:
        return {line("Role", "e.g., Product Manager", "role"),
                line("Company", "e.g., Apple", "company"),
                line("Location", "e.g., San Francisco, CA", "location"),
                line("Current Salary (optional)", "e.g., $120,000", "current_salary"),
                line("Target Salary (optional)", "e.g., $160,000", "target_salary"),
                text("Offer Details (optional)", "offer_details")};
    case AgentType::email:
        return {line("Email Purpose", "e.g., Follow up on interview at Google", "purpose"),
                line("Recipient (optional)", "e.g., Sarah, Hiring Manager", "recipient"), text("Context", "context")};
    case AgentType::planner: return {line("Focus Areas (optional)", "e.g., Job search, Project deadline", "focus")};
    case AgentType::linkedin:
        return {line("What do you need?", "e.g., Optimize my profile, Write a post about...", "task"),
                line("Target Role (optional)", "e.g., Engineering Manager", "target_role"),
                text("Current Content (optional)", "content")};
    }
    return {};
}

QStringList AgentRunModel::focusAreas(const QString& text) {
    QStringList areas;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        // Example: " Project deadline" has 17 characters; start stops at 1, end stays at 17 and 16
        // characters are kept. For a piece of three blanks start reaches 3, equal to end, and the
        // text is empty.
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && (piece[start] == u' ' || piece[start] == u'\t')) ++start;
        while (end > start && (piece[end - 1] == u' ' || piece[end - 1] == u'\t')) --end;
        areas << piece.mid(start, end - start);
    }
    return areas;
}

void AgentRunModel::setField(const QString& key, const QString& text) {
    m_inputFields.insert(key, text);
    Q_EMIT changed();
}

QCoro::Task<AgentResult> AgentRunModel::callAgent() {
    // Without a profile function a default profile is used; only the negotiation run reads it.
    const UserProfile profile = m_profile ? m_profile() : UserProfile{};
    switch (m_type) {
    case AgentType::executive: co_return co_await m_engine.runExecutiveAssistant(field(QStringLiteral("command")));
    case AgentType::meetingPrep:
        co_return co_await m_engine.runMeetingPrep(field(QStringLiteral("company")), field(QStringLiteral("role")),
                                                   QStringLiteral("general"), field(QStringLiteral("job_description")),
                                                   QString());
    case AgentType::negotiation:
        co_return co_await m_engine.runNegotiationCoach(
            field(QStringLiteral("role")), field(QStringLiteral("company")), field(QStringLiteral("location")),
            profile.yearsOfExperience, field(QStringLiteral("current_salary")), field(QStringLiteral("target_salary")),
            field(QStringLiteral("offer_details")));
    case AgentType::email:
        // The purpose typed on the form goes with the context, so neither is lost.
        co_return co_await m_engine.runEmailAgent(
            AgentEmailPurpose::followUp, field(QStringLiteral("recipient")), QString(),
            together(field(QStringLiteral("purpose")), field(QStringLiteral("context"))),
            AgentMessageTone::professional, QString());
    case AgentType::planner:
        // With nothing typed, focusAreas() returns an empty list. The other arguments are fixed,
        // as the form has no fields for them.
        co_return co_await m_engine.runDailyPlanner(focusAreas(field(QStringLiteral("focus"))),
                                                    AgentEnergyLevel::medium, 8, {});
    case AgentType::linkedin:
        // What the user asked for goes ahead of the current content.
        co_return co_await m_engine.runLinkedInAgent(
            AgentLinkedInTask::profileOptimization,
            together(field(QStringLiteral("task")), field(QStringLiteral("content"))),
            field(QStringLiteral("target_role")), QString());
    }
    // Reached only with a value outside the enumerators; runAgent() catches it and turns it into
    // an error text like any other failure.
    throw std::logic_error("unknown agent");
}

QCoro::Task<void> AgentRunModel::runAgent() {
    // A second call during a run returns at once; otherwise two runs could overwrite each other's
    // outcome and both enter the history.
    if (m_isProcessing) co_return;
    m_isProcessing = true;
    m_errorMessage.reset();
    m_result.reset();
    Q_EMIT changed();
    // The model can be destroyed while the coroutine is suspended, so the outcome stays in locals
    // until self has been checked. A result that arrives after the model is gone is dropped and
    // does not enter the history.
    QPointer<AgentRunModel> self(this);
    std::exception_ptr failure;
    std::optional<AgentResult> result;
    try {
        result = co_await callAgent();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        m_errorMessage = ts::errorDescription(failure);
    } else {
        m_result = result;
        m_history.add(*m_result);
    }
    // Cleared before changed(), so that listeners see the run as over together with its outcome.
    m_isProcessing = false;
    Q_EMIT changed();
}

#include "moc_AgentRunModel.cpp"
