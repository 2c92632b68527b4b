/*
 * Runs the open conversation: a user's text becomes a memory note, a web search or a model answer,
 * and the result is posted as a message with its actions, sources and suggestions. Long work runs
 * in a coroutine that holds a Turn, and one turn is current at a time. A turn starts with
 * beginTurn(), sets the processing state, awaits its service and closes with endTurn(), which
 * saves through touchConversation(). After waiting for a service, the coroutine checks that the
 * engine still exists and the turn wasn't stopped before it posts anything.
 */
#include "Tessaly/Assistant/AssistantEngine.h"

#include "System/Foundation/Text.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Assistant/AssistantContext.h"
#include "Tessaly/Assistant/AssistantConversationStore.h"
#include "Tessaly/Assistant/AssistantPrompts.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/Assistant/WebResearch.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Documents/SmartDocumentImporter.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Platform/TextSanitizer.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

// The engine cancels through this, and the coroutine holds its own reference, so the state
// outlives the reset of m_turn in stop(). ended makes endTurn() do nothing for a turn that stop()
// has already closed.
struct AssistantEngine::Turn {
    ts::CancellationSource cancel;
    bool ended = false;
};

AssistantEngine& AssistantEngine::shared() {
    // Built on the first call and not deleted. The context areas are registered before the engine
    // exists, so its first turn already finds them.
    static AssistantEngine* instance = [] {
        registerSecretaryContextAreas(AssistantContextBuilder::shared(), SecretaryManager::shared(),
                                      ExpenseTracker::shared());
        registerLifeContextAreas(AssistantContextBuilder::shared(), TessalyIntelligenceHub::shared(),
                                 LifeGoalStore::shared());
        registerChiefOfStaffContextAreas(AssistantContextBuilder::shared(), ChiefOfStaff::shared());
        registerConnectionsContextArea(AssistantContextBuilder::shared(), ConnectionsHub::shared());
        auto* engine = new AssistantEngine(Services{&CorvaneAIClient::shared(),
                                                    &SecretaryManager::shared(),
                                                    &AssistantConversationStore::shared(),
                                                    &AssistantActionLog::shared(),
                                                    &ChiefOfStaff::shared(),
                                                    &WebResearchService::shared(),
                                                    &ActionPlanStore::shared(),
                                                    &AssistantContextBuilder::shared(),
                                                    {}});
        // Attachments are read by the smart importer: PDF, office, text and image files.
        engine->setDocumentReader(SmartDocumentImporter::readDocumentText);
        return engine;
    }();
    return *instance;
}

// secretary and log are dereferenced here, so both must be set. chief may be null; replyTurn() and
// answer() then do without memory.
AssistantEngine::AssistantEngine(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_tool(*m_services.secretary, *m_services.log),
      m_reader(readPlainTextDocument) {
    m_conversation = AssistantConversation::fresh(now());
}

AssistantEngine::~AssistantEngine() {
    // The coroutine may still be waiting for a service. It holds a QPointer, which reads null when
    // it resumes after the engine is gone.
    if (m_turn) m_turn->cancel.cancel();
}

// ---- published state ------------------------------------------------------------------------

void AssistantEngine::setSkillID(const QString& skillID) {
    m_conversation.skillID = skillID;
    Q_EMIT conversationChanged();
}

void AssistantEngine::setAttachment(std::optional<AssistantAttachment> attachment) {
    m_conversation.attachment = std::move(attachment);
    Q_EMIT conversationChanged();
}

void AssistantEngine::setTitle(const QString& title) {
    m_conversation.title = title;
    Q_EMIT conversationChanged();
}

void AssistantEngine::setDraft(const QString& draft) {
    if (m_draft == draft) return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void AssistantEngine::setCurrentPlan(std::optional<ActionPlan> plan) {
    m_currentPlan = std::move(plan);
    Q_EMIT currentPlanChanged();
}

void AssistantEngine::setCurrentJudge(std::optional<JudgeVerdict> verdict) {
    m_currentJudge = std::move(verdict);
    Q_EMIT currentJudgeChanged();
}

void AssistantEngine::setStage(std::optional<QString> stage) {
    m_stage = std::move(stage);
    Q_EMIT processingChanged();
}

void AssistantEngine::setProcessing(bool processing) {
    m_isProcessing = processing;
    Q_EMIT processingChanged();
}

// ---- turns ---------------------------------------------------------------------------------------

std::shared_ptr<AssistantEngine::Turn> AssistantEngine::beginTurn() {
    // A null result means another turn is running. send(), research(), makePlan() and
    // doubleCheck() test m_turn first, so they get a turn to hand to their coroutine.
    if (m_turn) return nullptr;
    m_turn = std::make_shared<Turn>();
    return m_turn;
}

// Closes a turn that ran to its end. Messages must be complete before the call, because
// touchConversation() saves them here. A turn closed by stop() is left alone, since the engine may
// already show another conversation or run a newer turn.
void AssistantEngine::endTurn(const std::shared_ptr<Turn>& turn) {
    if (turn->ended) return;
    turn->ended = true;
    if (m_turn == turn) m_turn.reset();
    m_isProcessing = false;
    m_stage.reset();
    Q_EMIT processingChanged();
    touchConversation();
}

void AssistantEngine::run(QCoro::Task<void> task) {
    QCoro::connect(std::move(task), this, [] {});
}

// Marks the turn ended before releasing it, so a late endTurn() from the old coroutine can't touch
// the state of a newer turn. The user's message needs no save here; appendUserMessage() has stored
// it.
void AssistantEngine::stop() {
    if (!m_turn) return;
    m_turn->ended = true;
    m_turn->cancel.cancel();
    m_turn.reset();
    m_isProcessing = false;
    m_stage.reset();
    Q_EMIT processingChanged();
}

void AssistantEngine::appendUserMessage(const QString& text, bool withAttachment) {
    AssistantMessage m;
    m.id = QUuid::createUuid();
    m.role = AssistantMessage::Role::user;
    m.content = text;
    m.skillID = m_conversation.skillID;
    m.timestamp = now();
    if (withAttachment && m_conversation.messages.isEmpty() && m_conversation.attachment)
        m.attachmentName = m_conversation.attachment->name;
    m_conversation.messages.append(m);
    Q_EMIT conversationChanged();
    touchConversation();
}

// The reference points into the message list, so callers fill in sources, actions or flags before
// anything appends to it. Nothing is saved here: each caller finishes with endTurn() or
// touchConversation().
AssistantMessage& AssistantEngine::appendAssistantMessage(const QString& content) {
    AssistantMessage m;
    m.id = QUuid::createUuid();
    m.role = AssistantMessage::Role::assistant;
    m.content = content;
    m.skillID = m_conversation.skillID;
    m.timestamp = now();
    m_conversation.messages.append(m);
    Q_EMIT conversationChanged();
    return m_conversation.messages.last();
}

AssistantMessage* AssistantEngine::message(const QUuid& id) {
    for (auto& m : m_conversation.messages)
        if (m.id == id) return &m;
    return nullptr;
}

// Empties the log, so each performed action becomes a record once. The new id is what undo()
// matches; a kind other than "reminder" is recorded as a task.
QList<AssistantActionRecord> AssistantEngine::takeLoggedActions() {
    QList<AssistantActionRecord> records;
    for (const AssistantPerformedAction& a : m_services.log->takeAll())
        records << AssistantActionRecord{QUuid::createUuid(),
                                         a.kind == u"reminder" ? QStringLiteral("reminder") : QStringLiteral("task"),
                                         a.title,
                                         a.date,
                                         a.itemID,
                                         false};
    return records;
}

QString AssistantEngine::historyText(qsizetype before) const {
    QStringList lines;
    // before is exclusive. If kHistoryMessages were 8, before = 11 would cover messages 3 to 10,
    // and before = 5 messages 0 to 4. Failed answers are left out below but still use up a place.
    const qsizetype first = std::max<qsizetype>(0, before - kHistoryMessages);
    for (qsizetype i = first; i < before; ++i) {
        const AssistantMessage& m = m_conversation.messages[i];
        if (m.isError.value_or(false)) continue;
        const QString text =
            ts::graphemePrefix(AssistantActionParser::stripActionLines(m.content).trimmed(), kHistoryCharacters);
        lines << (m.role == AssistantMessage::Role::user ? QStringLiteral("Me: ") : QStringLiteral("You: ")) + text;
    }
    return lines.join(u'\n');
}

// Without an argument it sends the draft. The draft is cleared only after the checks pass, so text
// typed during a running turn isn't lost.
void AssistantEngine::send(std::optional<QString> text) {
    const bool fromDraft = !text.has_value();
    const QString trimmed = (fromDraft ? m_draft : *text).trimmed();
    if (trimmed.isEmpty() || m_turn) return;
    if (fromDraft) setDraft(QString());
    auto turn = beginTurn();
    run(replyTurn(QPointer<AssistantEngine>(this), turn, trimmed));
}

// QCoro tasks start running at once, so everything up to the first co_await happens inside send(),
// while the engine is alive; that is why self is used here unchecked.
QCoro::Task<void> AssistantEngine::replyTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString text) {
    self->setProcessing(true);
    self->appendUserMessage(text, true);
    // A text that captureMemory() reads as something to remember is confirmed and ends the turn;
    // no model is asked.
    if (self->m_services.chief)
        if (const auto fact = ChiefOfStaff::captureMemory(text)) {
            self->m_services.chief->addMemory(*fact, MemoryFact::Kind::other);
            self->appendAssistantMessage(QStringLiteral("Got it. I'll remember: **") + *fact +
                                         QStringLiteral("**\n\nReview or delete what I remember in Assistant › Tools › "
                                                        "Memory."));
            self->endTurn(turn);
            co_return;
        }
    // With an attachment the question stays with answer(), whose prompt carries the document's
    // text; the research prompt gets only the question and what the search found.
    if (assistant::asksForWebSearch(text) && !self->m_conversation.attachment) {
        co_await researchTurn(self, turn, text, ResearchDomain::general, false);
        co_return;
    }
    co_await answer(self, turn, text);
}

namespace {

// The on-device model's tool that reads one area of the user's data.
ts::LanguageModelTool readDataTool(AssistantContextBuilder& builder, std::function<QDateTime()> now) {
    // The guide limits the model to the keys registered at this moment. The builder is captured by
    // reference and must outlive the session.
    ts::GenerationSchema schema;
    schema.typeName = QStringLiteral("ReadDataArguments");
    schema.properties = {{QStringLiteral("area"),
                          QStringLiteral("Which part of the user's data to read"),
                          ts::GenerationValueType::string(),
                          {ts::GenerationGuide::anyOf(builder.registeredKeys())}}};
    ts::LanguageModelTool tool;
    tool.name = QStringLiteral("readMyData");
    tool.description = QStringLiteral("Reads the user's own data of one area.");
    tool.arguments = schema;
    tool.call = [&builder, now](ts::GeneratedContent content) -> QCoro::Task<QString> {
        const QString area = content.optionalValue<QString>(QStringLiteral("area")).value_or(QString());
        co_return builder.build({area}, now());
    };
    return tool;
}

QString routeNote(const CorvaneAIResponse& response) {
    QString note = response.answeredBy();
    if (response.model && !response.route.isApple()) note += QStringLiteral(" · ") + *response.model;
    return note;
}

}  // namespace

// Tries the on-device model first and turns to the AI client if that model is unavailable, can't
// fit the prompt or fails. The two get the user's data differently: the on-device model calls
// readMyData for an area, while the client's prompt has the chosen areas written into it. Either
// reply then goes through the same handling of action lines.
QCoro::Task<void> AssistantEngine::answer(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString text) {
    const ts::CancellationToken cancel = turn->cancel.token();
    // Read once, so the system prompt and the data blocks of the second route agree on the date
    // even around midnight.
    const QDateTime moment = self->now();
    const AssistantSkill skill = AssistantSkill::skillForID(self->m_conversation.skillID);
    // Decided from the user's words, not from the reply. Without it the on-device model gets no
    // create tool, and action lines in the reply become chips.
    const bool mayCreate = assistant::asksToCreateItem(text);
    const QString system = assistant::prompts::chatSystem(
        skill, self->m_services.chief ? self->m_services.chief->memoryPromptText() : QString(), moment);
    assistant::prompts::ChatTurn chat;
    chat.question = text;
    // The last message is the question itself, appended by replyTurn(); size() - 1 keeps it out of
    // the history, since it goes in as chat.question.
    chat.history = self->historyText(self->m_conversation.messages.size() - 1);
    if (const auto& a = self->m_conversation.attachment) {
        chat.attachmentName = a->name;
        chat.attachmentText = a->text;
    }
    // Drops records left from earlier work, so that the actions collected below belong to this
    // turn.
    self->m_services.log->takeAll();

    QString reply;
    std::optional<QString> note;
    std::exception_ptr failure;
    bool answered = false;

    // The on-device model reads the data and creates items through its tools.
    const QString devicePrompt = assistant::prompts::chatPrompt(chat);
    if (ts::SystemLanguageModel::defaultModel().isAvailable() && TSAppleIntelligence::fits(devicePrompt, system)) {
        self->setStage(QStringLiteral("Thinking on-device…"));
        QList<ts::LanguageModelTool> tools{readDataTool(
            *self->m_services.context, [self] { return self ? self->now() : QDateTime::currentDateTimeUtc(); })};
        if (mayCreate) tools << self->m_tool.languageModelTool();
        try {
            ts::LanguageModelSession session(ts::SystemLanguageModel::defaultModel(), tools, system);
            reply = co_await session.respond(sanitizeUserText(devicePrompt));
            note = CorvaneRoute::apple().name();
            answered = true;
        } catch (const ts::CancelledError&) {
            // stop() has already cleared the turn and the stage, so the coroutine leaves without
            // endTurn().
            co_return;
        } catch (...) {
            // This failure isn't shown to the user: answered stays false, and the AI client gets
            // its try.
            TSAppLogger::shared().logWarning(QStringLiteral("On-device answer failed; asking the engine"),
                                             TSAppLogger::Category::ai);
        }
        // respond() is given no cancel token, so its reply can arrive after stop(). Posting it
        // then could put it into a conversation opened in the meantime.
        if (!self || cancel.isCancelled()) co_return;
    }

    if (!answered) {
        // This route has no data tool, so the areas are picked up front. Their text goes into
        // chat.context, which is why the prompt is built a second time below.
        const QStringList areas = self->m_services.context->areasFor(text, skill);
        QStringList labels;
        for (const QString& a : areas) labels << AssistantContextBuilder::label(a);
        self->setStage(QStringLiteral("Reading ") + labels.join(QStringLiteral(", ")) + QStringLiteral("…"));
        chat.context = self->m_services.context->build(areas, moment);
        self->setStage(QStringLiteral("Thinking…"));
        CorvaneAIClient::Request request;
        request.prompt = sanitizeUserText(assistant::prompts::chatPrompt(chat));
        request.system = system;
        try {
            const CorvaneAIResponse response = co_await self->m_services.ai->ask(request, cancel);
            reply = response.text;
            note = routeNote(response);
            answered = true;
        } catch (const ts::CancelledError&) {
            co_return;
        } catch (...) {
            // Kept instead of posted, because the check below has to come first: a stopped turn
            // shows no error.
            failure = LLMError::bridge(std::current_exception());
        }
        if (!self || cancel.isCancelled()) co_return;
    }

    if (!answered) {
        // Must be marked before endTurn() saves it. The mark keeps the message out of
        // historyText() and out of what doubleCheck() picks.
        AssistantMessage& m = self->appendAssistantMessage(ts::errorDescription(failure));
        m.isError = true;
        self->endTurn(turn);
        co_return;
    }

    const AssistantActionParser::Parsed parsed = AssistantActionParser::parse(reply);
    QList<AssistantItemRequest> chips = parsed.suggestions;
    // Say the reply holds one action and two suggestions. If the user asked for an item, the
    // action is carried out and two chips remain; if not, nothing is created here and three chips
    // are offered, the action first.
    if (mayCreate) {
        for (const AssistantItemRequest& item : parsed.actions)
            self->m_tool.call({item.kind, item.title, item.daysFromNow, item.priority});
    } else {
        chips = parsed.actions + chips;  // nobody asked: offered, not created
    }
    const QList<AssistantActionRecord> records = self->takeLoggedActions();
    QString content = AssistantActionParser::stripActionLines(reply).trimmed();
    // A reply made up only of action lines is empty once they are stripped, yet the message needs
    // some text beside its records.
    if (content.isEmpty() && !records.isEmpty()) content = QStringLiteral("Done.");
    AssistantMessage& m = self->appendAssistantMessage(content);
    m.actions = records;
    for (const AssistantItemRequest& chip : std::as_const(chips))
        m.suggestions << AssistantSuggestion{QUuid::createUuid(), chip.kind,     chip.title,
                                             chip.daysFromNow,    chip.priority, false};
    m.routeNote = note;
    // appendAssistantMessage() signalled before the actions, chips and note were set, so listeners
    // are told again.
    Q_EMIT self->conversationChanged();
    self->endTurn(turn);
}

QString AssistantEngine::missingKeyAnswer(WebSearchProvider provider) {
    return QStringLiteral("To search the web, add a ") + ts::displayText(provider) +
           QStringLiteral(" key in Assistant › Tools › Web Search — or pick arXiv/OpenAlex, which are free.");
}

QString AssistantEngine::noSourcesAnswer(const QString& question) {
    return QStringLiteral("I couldn't find sources for “") + question +
           QStringLiteral("”. Try more specific words or another source type.");
}

QString AssistantEngine::noResultsAnswer(const QString& question) {
    return QStringLiteral("No results for “") + question +
           QStringLiteral("”. Try different keywords or a broader source type.");
}

void AssistantEngine::research(const QString& question, ResearchDomain domain) {
    if (m_turn || question.trimmed().isEmpty()) return;
    auto turn = beginTurn();
    run(researchTurn(QPointer<AssistantEngine>(this), turn, question, domain, true));
}

// Searches first, then has the AI answer from what was found. Apart from a stop or an empty
// question, the outcome is one assistant message: the answer with its sources, or a sentence
// saying why there is none.
QCoro::Task<void> AssistantEngine::researchTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn,
                                                QString question, ResearchDomain domain, bool postQuestion) {
    const ts::CancellationToken cancel = turn->cancel.token();
    question = question.trimmed();
    if (question.isEmpty()) {
        self->endTurn(turn);
        co_return;
    }
    self->setProcessing(true);
    // replyTurn() has already posted the user's text and passes false; research() passes true, as
    // nothing is in the conversation yet.
    if (postQuestion) self->appendUserMessage(QStringLiteral("Research: ") + question, false);
    self->setStage(QStringLiteral("Searching the web…"));
    QString content;
    QStringList followUps;
    QList<AssistantSourceRef> sources;
    std::optional<QString> note;
    try {
        const ResearchResult result =
            co_await self->m_services.research->research(question, domain, true, kResearchResults, cancel);
        if (!self || cancel.isCancelled()) co_return;
        if (result.sources.isEmpty()) {
            content = noSourcesAnswer(question);
            followUps << QStringLiteral("Answer from what you know instead");
        } else {
            self->setStage(QStringLiteral("Reading %1 sources…").arg(result.sources.size()));
            CorvaneAIClient::Request request;
            request.prompt = sanitizeUserText(assistant::prompts::researchPrompt(question, result.context));
            request.system = assistant::prompts::researchSystem();
            const CorvaneAIResponse response = co_await self->m_services.ai->ask(request, cancel);
            if (!self || cancel.isCancelled()) co_return;
            // Action lines are dropped here, neither carried out nor offered as chips, so a
            // research answer creates no items.
            content = AssistantActionParser::stripActionLines(response.text).trimmed();
            note = routeNote(response);
            for (const ResearchSource& s : result.sources) sources << AssistantSourceRef{s.id, s.title, s.url};
        }
    } catch (const ts::CancelledError&) {
        co_return;
    } catch (const WebResearchError& error) {
        if (error.kind() == WebResearchError::Kind::missingAPIKey) {
            content = missingKeyAnswer(error.provider());
            followUps << QStringLiteral("Answer from what you know instead");
        } else if (error.kind() == WebResearchError::Kind::noResults) {
            content = noResultsAnswer(question);
        } else {
            content = QStringLiteral("Research failed: ") + error.message();
        }
    } catch (...) {
        content =
            QStringLiteral("Research failed: ") + ts::errorDescription(LLMError::bridge(std::current_exception()));
    }
    // The catch branches come here straight from a failed await, so the check is needed again
    // before self is used.
    if (!self || cancel.isCancelled()) co_return;
    AssistantMessage& m = self->appendAssistantMessage(content);
    m.sources = sources;
    m.followUps = followUps;
    m.routeNote = note;
    self->endTurn(turn);
}

// ---- conversations -------------------------------------------------------------------------

void AssistantEngine::startNewConversation(std::optional<QString> skillID) {
    // Ends the running turn before the switch, so its reply can't land in the new conversation.
    // The new one isn't stored until its first touchConversation(), so a chat opened and left
    // empty saves nothing.
    stop();
    m_conversation = AssistantConversation::fresh(now(), skillID.value_or(m_conversation.skillID));
    m_currentPlan.reset();
    m_currentJudge.reset();
    m_draft.clear();
    Q_EMIT conversationChanged();
    Q_EMIT currentPlanChanged();
    Q_EMIT currentJudgeChanged();
    Q_EMIT draftChanged();
}

void AssistantEngine::openConversation(const QUuid& id) {
    // Looked up before stop(), so an unknown id leaves the running turn alone. What gets opened is
    // a copy; later changes reach the store through touchConversation().
    const auto stored = m_services.store->conversation(id);
    if (!stored) return;
    stop();
    m_conversation = *stored;
    m_currentPlan.reset();
    m_currentJudge.reset();
    Q_EMIT conversationChanged();
    Q_EMIT currentPlanChanged();
    Q_EMIT currentJudgeChanged();
}

// Stamps, saves and announces the conversation. The store shortens its own copy, so the list here
// can hold more messages than the saved one.
void AssistantEngine::touchConversation() {
    m_conversation.updated = now();
    m_services.store->upsert(m_conversation);
    // upsert() names its own copy from the first user message, and the name is read back here.
    // Otherwise the title would be worked out again at each save and could change once that
    // message is no longer among those the store keeps.
    if (m_conversation.title.isEmpty())
        if (const auto stored = m_services.store->conversation(m_conversation.id); stored && !stored->title.isEmpty()) {
            m_conversation.title = stored->title;
        }
    Q_EMIT conversationChanged();
}

// Goes back to the question before the answer and sends it again. With question A, answer 1,
// question B, answer 2, regenerating answer 1 finds A at index 0, cuts the list to nothing and
// sends A, so B and answer 2 go too. An answer with no user message before it is left as it is.
void AssistantEngine::regenerate(const AssistantMessage& answerMessage) {
    if (m_turn) return;
    const auto& messages = m_conversation.messages;
    qsizetype index = -1;
    for (qsizetype i = 0; i < messages.size(); ++i)
        if (messages[i].id == answerMessage.id) index = i;
    if (index < 0) return;
    for (qsizetype i = index - 1; i >= 0; --i)
        if (messages[i].role == AssistantMessage::Role::user) {
            // Copied before the cut, because messages refers to the list being shortened; send()
            // then appends the question anew.
            const QString text = messages[i].content;
            m_conversation.messages.resize(i);
            Q_EMIT conversationChanged();
            send(text);
            return;
        }
}

// Creates the task with the tool that also serves the model's action lines, with 0 days from now
// and medium priority. Emptying the log first keeps other items out of this message's records.
void AssistantEngine::saveAsTask(const AssistantMessage& target) {
    AssistantMessage* m = message(target.id);
    if (!m) return;
    const QString title = assistantTitleFromText(plainReplyText(m->content));
    m_services.log->takeAll();
    m_tool.call({QStringLiteral("task"), title, 0, QStringLiteral("medium")});
    m->actions += takeLoggedActions();
    Q_EMIT conversationChanged();
    touchConversation();
}

void AssistantEngine::acceptSuggestion(const AssistantSuggestion& suggestion, const AssistantMessage& target) {
    AssistantMessage* m = message(target.id);
    if (!m) return;
    AssistantSuggestion* chip = nullptr;
    // A chip already marked as created isn't matched, so a second click creates nothing.
    for (auto& s : m->suggestions)
        if (s.id == suggestion.id && !s.created) chip = &s;
    if (!chip) return;
    m_services.log->takeAll();
    m_tool.call({chip->kind, chip->title, chip->daysFromNow, chip->priority});
    m->actions += takeLoggedActions();
    chip->created = true;
    Q_EMIT conversationChanged();
    touchConversation();
}

// Takes back one created item and marks its record, which stays in the message. A record already
// undone isn't matched, so a second call changes nothing.
void AssistantEngine::undo(const AssistantActionRecord& record, const AssistantMessage& target) {
    AssistantMessage* m = message(target.id);
    if (!m) return;
    for (auto& r : m->actions)
        if (r.id == record.id && !r.undone) {
            undoAssistantAction(r.kind, r.itemID, *m_services.secretary);
            r.undone = true;
            Q_EMIT conversationChanged();
            touchConversation();
            return;
        }
}

// The reader an engine starts with; shared() replaces it. What it throws reaches attachDocument()
// at the co_await and becomes the error text.
QCoro::Task<QString> readPlainTextDocument(QString path) {
    static const QStringList plain{QStringLiteral("txt"),     QStringLiteral("text"), QStringLiteral("md"),
                                   QStringLiteral("csv"),     QStringLiteral("json"), QStringLiteral("log"),
                                   QStringLiteral("markdown")};
    const QFileInfo info(path);
    if (!plain.contains(info.suffix().toLower()))
        throw ts::UserFacingError(QStringLiteral("Only plain-text documents can be read here."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ts::UserFacingError(file.errorString());
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    // Reads at most 8 * 1024 * 1024 = 8,388,608 bytes; the rest of a longer file is left out.
    // Bytes that aren't valid UTF-8 become replacement characters instead of an error.
    co_return QString(decode(file.read(8 * 1024 * 1024)));
}

// Works without a Turn, so stop() doesn't end it. A failed or empty read sets the error text and
// leaves an earlier attachment in place.
QCoro::Task<void> AssistantEngine::attachDocument(QString path) {
    QPointer<AssistantEngine> self(this);
    const QString name = ts::graphemePrefix(QFileInfo(path).fileName(), kMaximumAttachmentName);
    m_attachmentError.reset();
    Q_EMIT attachmentErrorChanged();
    // Set directly, not through setStage(), so that setProcessing() announces stage and flag with
    // one signal.
    m_stage = QStringLiteral("Reading ") + name + QStringLiteral("…");
    setProcessing(true);
    QString text;
    std::exception_ptr failure;
    try {
        text = co_await m_reader(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        m_attachmentError =
            QStringLiteral("Couldn't read ") + name + QStringLiteral(": ") + ts::errorDescription(failure);
    } else if (const QString trimmed = text.trimmed(); trimmed.isEmpty()) {
        m_attachmentError = QStringLiteral("No readable text in ") + name + u'.';
    } else {
        // Counted in graphemes, so an emoji made of several code points counts as one. A text of
        // exactly the limit is kept whole; with one more it is cut and marked as truncated.
        const bool truncated = ts::graphemeCount(trimmed) > kMaximumAttachmentText;
        m_conversation.attachment = AssistantAttachment{
            name, truncated ? ts::graphemePrefix(trimmed, kMaximumAttachmentText) : trimmed, truncated};
        touchConversation();
    }
    Q_EMIT attachmentErrorChanged();
    m_stage.reset();
    // Reading is over, but a turn may still be running, and then the flag has to stay on.
    setProcessing(m_turn != nullptr);
}

// ---- plans, reviews, scores --------------------------------------------------------------------

void AssistantEngine::makePlan(const QString& goal) {
    if (m_turn) return;
    auto turn = beginTurn();
    run(planTurn(QPointer<AssistantEngine>(this), turn, goal));
}

// Builds a plan from the goal and the user's data, adds it to the plan store and shows it as the
// current plan. Carrying it out waits for executePlan().
QCoro::Task<void> AssistantEngine::planTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn, QString goal) {
    const ts::CancellationToken cancel = turn->cancel.token();
    const QString trimmed = goal.trimmed().isEmpty() ? QStringLiteral("Plan my week") : goal.trimmed();
    self->setProcessing(true);
    self->setStage(QStringLiteral("Building a plan from your data…"));
    self->appendUserMessage(QStringLiteral("Make a plan: ") + trimmed, false);
    ActionPlanRequest request;
    request.goal = trimmed;
    // The goal takes the place of a question: its words and the current skill choose the areas.
    request.context = self->m_services.context->build(
        self->m_services.context->areasFor(trimmed, AssistantSkill::skillForID(self->m_conversation.skillID)),
        self->now());
    ActionPlanner planner(*self->m_services.ai, self->m_services.clock);
    ActionPlan plan;
    try {
        plan = co_await planner.makePlan(request);
    } catch (const ts::CancelledError&) {
        co_return;
    }
    if (!self || cancel.isCancelled()) co_return;
    self->m_services.plans->add(plan);
    qsizetype steps = 0;
    // Counts over all phases: phases of 2, 3 and 1 steps give 6.
    for (const PlanPhase& p : plan.phases) steps += p.steps.size();
    self->appendAssistantMessage(
        QStringLiteral("I built **%1** — %2 phases, %3 steps, confidence %4%.")
            .arg(plan.title)
            .arg(plan.phases.size())
            .arg(steps)
            .arg(plan.confidence) +
        QStringLiteral("\n\nReview the card below, then click **Execute** to create the tasks, reminders and calendar "
                       "blocks."));
    self->setCurrentPlan(plan);
    self->endTurn(turn);
}

// Clearing the plan at the end means a second click finds none and creates nothing twice. The
// message is built before that, because it needs the plan's title.
void AssistantEngine::executePlan() {
    if (!m_currentPlan) return;
    const QStringList lines = m_services.plans->execute(*m_currentPlan);
    QStringList items;
    for (const QString& line : lines) items << QStringLiteral("- ") + line;
    appendAssistantMessage(QStringLiteral("Created from **") + m_currentPlan->title + QStringLiteral("**:\n") +
                           items.join(u'\n'));
    setCurrentPlan(std::nullopt);
    touchConversation();
}

void AssistantEngine::doubleCheck() {
    if (m_turn) return;
    const auto& messages = m_conversation.messages;
    qsizetype index = -1;
    for (qsizetype i = messages.size() - 1; i >= 0 && index < 0; --i)
        if (messages[i].role == AssistantMessage::Role::assistant && !messages[i].content.isEmpty() &&
            !messages[i].isError.value_or(false))
            index = i;
    if (index < 0) return;
    QString request;
    // Takes the newest user message that isn't later than the answer. With question A at 10:00,
    // its answer at 10:01, question B at 10:05 and an error at 10:06, the answer of 10:01 is
    // reviewed, B is too late, and A is the request. If none qualifies, the request stays empty.
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (messages[i].role == AssistantMessage::Role::user && messages[i].timestamp <= messages[index].timestamp) {
            request = messages[i].content;
            break;
        }
    auto turn = beginTurn();
    run(reviewTurn(QPointer<AssistantEngine>(this), turn, request, messages[index].content));
}

// The verdict becomes the current judge and isn't posted in the chat; applyImprovedAnswer() does
// that on demand. Action lines are stripped, so the text judged is without commands.
QCoro::Task<void> AssistantEngine::reviewTurn(QPointer<AssistantEngine> self, std::shared_ptr<Turn> turn,
                                              QString request, QString draft) {
    const ts::CancellationToken cancel = turn->cancel.token();
    self->setProcessing(true);
    self->setStage(QStringLiteral("Checking the answer with a second AI…"));
    JudgeEngine judge(*self->m_services.ai);
    JudgeVerdict verdict;
    try {
        verdict = co_await judge.review(request, AssistantActionParser::stripActionLines(draft));
    } catch (const ts::CancelledError&) {
        co_return;
    }
    if (!self || cancel.isCancelled()) co_return;
    self->setCurrentJudge(verdict);
    self->endTurn(turn);
}

// Adds the improved text as a new message and leaves the earlier answer in place. Clearing the
// verdict afterwards means it can be applied once.
void AssistantEngine::applyImprovedAnswer() {
    if (!m_currentJudge) return;
    appendAssistantMessage(m_currentJudge->improved);
    setCurrentJudge(std::nullopt);
    touchConversation();
}

void AssistantEngine::scoreTasks() {
    const QList<TaskEvaluation> evaluations = evaluatePendingTasks(*m_services.secretary, now());
    appendUserMessage(QStringLiteral("Evaluate my tasks"), false);
    QString content;
    if (evaluations.isEmpty()) {
        content = QStringLiteral("You have no pending tasks to evaluate.");
    } else {
        QStringList lines;
        // Takes the first ten in the order they came: 14 evaluations give 10 lines, 3 give 3.
        for (const TaskEvaluation& e : evaluations.mid(0, 10))
            lines << QStringLiteral("- **") + e.title + QStringLiteral("** · %1/100 — ").arg(e.score) +
                         e.recommendation;
        content = QStringLiteral("Your pending tasks, scored on urgency, impact, effort and goal fit:\n\n") +
                  lines.join(u'\n');
    }
    AssistantMessage& m = appendAssistantMessage(content);
    m.followUps = {QStringLiteral("What can I drop or delegate?"), QStringLiteral("Plan my day")};
    touchConversation();
}

// Like scoreTasks(), it awaits nothing and so needs no turn. The follow-up depends on the result:
// a plan to fix the issues if there are some, otherwise a plan for the week.
void AssistantEngine::checkConflicts() {
    const QList<CrossTabIssue> issues = SecretaryAgentEngine::detectCrossTabIssues(*m_services.secretary, now());
    appendUserMessage(QStringLiteral("Check my week for conflicts"), false);
    AssistantMessage& m = appendAssistantMessage(crossTabIssuesReport(issues));
    m.followUps = {issues.isEmpty() ? QStringLiteral("Plan my week") : QStringLiteral("Make a plan to fix these")};
    touchConversation();
}

#include "moc_AssistantEngine.cpp"
