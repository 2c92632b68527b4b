#pragma once
// The assistant: the open conversation and its turns. A turn (reply, web research, plan,
// review) runs one at a time as a cancellable task; sending, regenerating, planning and
// reviewing do nothing while one runs, and stop() cancels it with any request or page
// fetch in flight. Operations that need no AI (saving an answer as a task, accepting a
// suggestion, undoing an item, executing a plan, scoring tasks, checking conflicts) run
// at once, also during a turn.
//
// A reply draws on the user's private data through AssistantContextBuilder. Items are
// created from the reply's ACTION lines only when the user's own words asked for one;
// otherwise those lines become suggestion chips that the user may accept.
#include "System/Foundation/Cancellation.h"
#include "Tessaly/Assistant/AIProductivityService.h"
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class CorvaneAIClient;
class SecretaryManager;
class AssistantConversationStore;
class ChiefOfStaff;
class WebResearchService;
class AssistantContextBuilder;

class AssistantEngine : public QObject {
    Q_OBJECT
public:
    struct Services {
        CorvaneAIClient* ai = nullptr;
        SecretaryManager* secretary = nullptr;
        AssistantConversationStore* store = nullptr;
        AssistantActionLog* log = nullptr;
        ChiefOfStaff* chief = nullptr;  // memory; none: nothing is remembered
        WebResearchService* research = nullptr;
        ActionPlanStore* plans = nullptr;
        AssistantContextBuilder* context = nullptr;
        std::function<QDateTime()> clock;  // the system clock when empty
    };
    // Reads a picked document's text; throws with a description when it cannot.
    using DocumentReader = std::function<QCoro::Task<QString>(QString path)>;

    static constexpr int kMaximumAttachmentName = 120;
    static constexpr int kMaximumAttachmentText = 24000;
    static constexpr int kHistoryMessages = 8;
    static constexpr int kHistoryCharacters = 1500;
    static constexpr int kResearchResults = 5;

    static AssistantEngine& shared();
    explicit AssistantEngine(Services services, QObject* parent = nullptr);
    ~AssistantEngine() override;

    // ---- published state ----------------------------------------------------------------
    const AssistantConversation& conversation() const { return m_conversation; }
    // The fields screens write directly; the skill and the attachment are then saved
    // with touchConversation().
    void setSkillID(const QString& skillID);
    void setAttachment(std::optional<AssistantAttachment> attachment);
    void setTitle(const QString& title);
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    bool isProcessing() const { return m_isProcessing; }
    const std::optional<QString>& stage() const { return m_stage; }
    const std::optional<ActionPlan>& currentPlan() const { return m_currentPlan; }
    void setCurrentPlan(std::optional<ActionPlan> plan);
    const std::optional<JudgeVerdict>& currentJudge() const { return m_currentJudge; }
    void setCurrentJudge(std::optional<JudgeVerdict> verdict);
    const std::optional<QString>& attachmentError() const { return m_attachmentError; }
    // True while a turn runs.
    bool hasRunningTurn() const { return m_turn != nullptr; }

    void setDocumentReader(DocumentReader reader) { m_reader = std::move(reader); }

    // ---- operations --------------------------------------------------------------------------
    void send(std::optional<QString> text = std::nullopt);
    void stop();
    void startNewConversation(std::optional<QString> skillID = std::nullopt);
    void openConversation(const QUuid& id);
    void touchConversation();
    void regenerate(const AssistantMessage& message);
    void saveAsTask(const AssistantMessage& message);
    void acceptSuggestion(const AssistantSuggestion& suggestion, const AssistantMessage& message);
    void undo(const AssistantActionRecord& record, const AssistantMessage& message);
    QCoro::Task<void> attachDocument(QString path);
    // Starts a web-research turn in the chat.
    void research(const QString& question, ResearchDomain domain);
    void makePlan(const QString& goal);
    void executePlan();
    void doubleCheck();
    void applyImprovedAnswer();
    void scoreTasks();
    void checkConflicts();

    // The texts of a research turn that found nothing or failed.
    static QString missingKeyAnswer(WebSearchProvider provider);
    static QString noSourcesAnswer(const QString& question);
    static QString noResultsAnswer(const QString& question);

Q_SIGNALS:
    void conversationChanged();
    void draftChanged();
    void processingChanged();
    void currentPlanChanged();
    void currentJudgeChanged();
    void attachmentErrorChanged();

private:
    struct Turn;
    QDateTime now() const { return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc(); }
    // Starts a turn; nothing when one runs.
    std::shared_ptr<Turn> beginTurn();
    void endTurn(const std::shared_ptr<Turn>& turn);
    void setStage(std::optional<QString> stage);
    void setProcessing(bool processing);
    void appendUserMessage(const QString& text, bool withAttachment);
    AssistantMessage& appendAssistantMessage(const QString& content);
    AssistantMessage* message(const QUuid& id);
    QList<AssistantActionRecord> takeLoggedActions();
    QString historyText(qsizetype before) const;

    static QCoro::Task<void> replyTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString text);
    static QCoro::Task<void> answer(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString text);
    static QCoro::Task<void> researchTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString question,
                                          ResearchDomain domain, bool postQuestion);
    static QCoro::Task<void> planTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString goal);
    static QCoro::Task<void> reviewTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString request,
                                        QString draft);
    void run(QCoro::Task<void> task);

    Services m_services;
    TessalyActionTool m_tool;
    DocumentReader m_reader;
    AssistantConversation m_conversation;
    QString m_draft;
    bool m_isProcessing = false;
    std::optional<QString> m_stage;
    std::optional<ActionPlan> m_currentPlan;
    std::optional<JudgeVerdict> m_currentJudge;
    std::optional<QString> m_attachmentError;
    std::shared_ptr<Turn> m_turn;
};

// Reads plain-text documents (txt, text, md, csv, json, log); others are refused.
QCoro::Task<QString> readPlainTextDocument(QString path);
