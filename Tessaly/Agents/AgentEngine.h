#pragma once
// The specialist agents: each run reads a little of the user's data (profile, secretary
// lists, career figures), builds its own prompt and system text, asks the AI once and
// turns the reply into an AgentResult. The engine publishes whether a run is under way,
// which agent runs and the last result; runs never write the agent history.
#include "Tessaly/Agents/AgentRecords.h"
#include "Tessaly/Design/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class CareerManager;
class LLMClient;
class SecretaryManager;

// One upcoming interview as the career store lists it.
struct AgentInterview {
    QString type;  // display text: "Phone Screen", "Video Call", ...
    QDateTime date;
    QString notes;
};

// What the agents read of the career store.
struct AgentCareerFigures {
    int activeApplications = 0;
    QList<AgentInterview> upcomingInterviews;  // soonest first
};

// The figures of a career store.
AgentCareerFigures careerFigures(const CareerManager& career);

enum class AgentEmailPurpose {
    followUp,
    introduction,
    thankYou,
    proposal,
    apology,
    request,
    gracefulDecline,
    coldOutreach,
    interviewFollowUp,
    networking,
    resignation,
    referenceRequest,
    meetingRequest,
    statusUpdate,
    feedbackRequest
};
enum class AgentMessageTone { professional, friendly, formal, casual, urgent, persuasive, empathetic, assertive };
enum class AgentEnergyLevel { high, medium, low, recovering };
enum class AgentLinkedInTask { profileOptimization, postGeneration, connectionMessages, jobSearchStrategy };

template <>
struct ts::EnumTable<AgentEmailPurpose> {
    using E = AgentEmailPurpose;
    static constexpr std::array cases{
        EnumCase<E>{E::followUp, "Follow-Up", "Follow-Up"},
        EnumCase<E>{E::introduction, "Introduction", "Introduction"},
        EnumCase<E>{E::thankYou, "Thank You", "Thank You"},
        EnumCase<E>{E::proposal, "Proposal", "Proposal"},
        EnumCase<E>{E::apology, "Apology", "Apology"},
        EnumCase<E>{E::request, "Request", "Request"},
        EnumCase<E>{E::gracefulDecline, "Graceful Decline", "Graceful Decline"},
        EnumCase<E>{E::coldOutreach, "Cold Outreach", "Cold Outreach"},
        EnumCase<E>{E::interviewFollowUp, "Interview Follow-Up", "Interview Follow-Up"},
        EnumCase<E>{E::networking, "Networking", "Networking"},
        EnumCase<E>{E::resignation, "Resignation", "Resignation"},
        EnumCase<E>{E::referenceRequest, "Reference Request", "Reference Request"},
        EnumCase<E>{E::meetingRequest, "Meeting Request", "Meeting Request"},
        EnumCase<E>{E::statusUpdate, "Status Update", "Status Update"},
        EnumCase<E>{E::feedbackRequest, "Feedback Request", "Feedback Request"},
    };
};

template <>
struct ts::EnumTable<AgentMessageTone> {
    using E = AgentMessageTone;
    static constexpr std::array cases{
        EnumCase<E>{E::professional, "Professional", "Professional"},
        EnumCase<E>{E::friendly, "Friendly", "Friendly"},
        EnumCase<E>{E::formal, "Formal", "Formal"},
        EnumCase<E>{E::casual, "Casual", "Casual"},
        EnumCase<E>{E::urgent, "Urgent", "Urgent"},
        EnumCase<E>{E::persuasive, "Persuasive", "Persuasive"},
        EnumCase<E>{E::empathetic, "Empathetic", "Empathetic"},
        EnumCase<E>{E::assertive, "Assertive", "Assertive"},
    };
};

template <>
struct ts::EnumTable<AgentEnergyLevel> {
    using E = AgentEnergyLevel;
    static constexpr std::array cases{
        EnumCase<E>{E::high, "High Energy", "High Energy"},
        EnumCase<E>{E::medium, "Medium Energy", "Medium Energy"},
        EnumCase<E>{E::low, "Low Energy", "Low Energy"},
        EnumCase<E>{E::recovering, "Recovering", "Recovering"},
    };
};

template <>
struct ts::EnumTable<AgentLinkedInTask> {
    using E = AgentLinkedInTask;
    static constexpr std::array cases{
        EnumCase<E>{E::profileOptimization, "Profile Optimization", "Profile Optimization"},
        EnumCase<E>{E::postGeneration, "Post Generation", "Post Generation"},
        EnumCase<E>{E::connectionMessages, "Connection Messages", "Connection Messages"},
        EnumCase<E>{E::jobSearchStrategy, "Job Search Strategy", "Job Search Strategy"},
    };
};

class AgentEngine : public QObject {
    Q_OBJECT
public:
    using AgentType = ::AgentType;
    using AgentResult = ::AgentResult;

    struct Services {
        LLMClient* llm;
        SecretaryManager* secretary;
        std::function<UserProfile()> profile;
        std::function<AgentCareerFigures()> career;  // none: no applications, no interviews
        std::function<QDateTime()> clock;            // none: the current time
    };

    static AgentEngine& shared();
    explicit AgentEngine(Services services, QObject* parent = nullptr);

    bool isProcessing() const { return m_isProcessing; }
    std::optional<AgentType> activeAgent() const { return m_activeAgent; }
    const std::optional<AgentResult>& lastResult() const { return m_lastResult; }

    // Each run returns the result or throws: LLMError for every AI failure,
    // ts::CancelledError when cancelled. A failed run leaves lastResult as it was.
    QCoro::Task<AgentResult> runExecutiveAssistant(QString command);
    QCoro::Task<AgentResult> runMeetingPrep(QString company, QString role, QString interviewType,
                                            QString jobDescription, QString additionalNotes);
    QCoro::Task<AgentResult> runEmailAgent(AgentEmailPurpose purpose, QString recipient, QString subject,
                                           QString context, AgentMessageTone tone, QString replyingTo);
    QCoro::Task<AgentResult> runDailyPlanner(QStringList focusAreas, AgentEnergyLevel energy, int availableHours,
                                             QStringList priorities);
    QCoro::Task<AgentResult> runLinkedInAgent(AgentLinkedInTask task, QString currentContent, QString targetRole,
                                              QString industry);
    QCoro::Task<AgentResult> runNegotiationCoach(QString role, QString company, QString location, int yearsOfExperience,
                                                 QString currentSalary, QString targetSalary, QString offerDetails);

    static QString negotiationSystemText();
    static QString linkedInSystemText(AgentLinkedInTask task);

Q_SIGNALS:
    void changed();

private:
    // Marks the engine busy, asks the AI and builds the result; idle again either way.
    QCoro::Task<AgentResult> run(AgentType type, QString title, QString prompt, QString system);
    QDateTime now() const;
    UserProfile profile() const;
    AgentCareerFigures career() const;

    Services m_services;
    bool m_isProcessing = false;
    std::optional<AgentType> m_activeAgent;
    std::optional<AgentResult> m_lastResult;
};
