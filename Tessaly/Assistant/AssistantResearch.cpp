/*
 * Runs a web research as a coroutine: the search comes first, then the language model turns the
 * search context into an answer. Each stage stores its result in the members and emits changed(),
 * so a listener can show the sources while the answer is still being written. A finished answer
 * can then open a new assistant conversation. The namespace functions at the end supply labels and
 * field choices for the search settings.
 */
#include "Tessaly/Assistant/AssistantResearch.h"

#include "System/Foundation/Text.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Assistant/AssistantEngine.h"
#include "Tessaly/Assistant/WebResearch.h"

#include <QPointer>

AIResearchModel::AIResearchModel(WebResearchService& research, LLMClient& llm, AssistantEngine& engine,
                                 std::function<void()> showAssistant, QObject* parent)
    : QObject(parent), m_research(research), m_llm(llm), m_engine(engine), m_showAssistant(std::move(showAssistant)) {}

bool AIResearchModel::canResearch() const { return !query.trimmed().isEmpty() && !m_researching; }

// Both strings are inserted unescaped. The [n] citations count on the context listing its sources
// in the same order as the sources shown.
QString AIResearchModel::prompt(const QString& question, const QString& context) {
    return QStringLiteral("The user asked: \"") + question + QStringLiteral("\"\n\n") + context +
           QStringLiteral(
               "\n\nWrite a decision-ready brief using only these sources: a 2-sentence answer, key findings "
               "as bullets, and open questions. Cite sources inline as [n] in the order given. If the "
               "sources don't answer it, say so.");
}

QString AIResearchModel::systemText() {
    return QStringLiteral("You are a careful research analyst. Use only the provided sources. Never invent facts.");
}

// The limit counts graphemes rather than UTF-16 units, so the cut can't split an emoji or a
// combined letter.
QString AIResearchModel::chatMessage(const QString& query, const QString& answer) {
    return QStringLiteral("Help me act on this research about “") + query + QStringLiteral("”:\n\n") +
           ts::graphemePrefix(answer, kChatAnswerCharacters);
}

// Rethrowing is the way to get the concrete type back from an exception_ptr. Other kinds of
// WebResearchError leave the handler without returning and reach the general text below.
QString AIResearchModel::errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const WebResearchError& e) {
        if (e.kind() == WebResearchError::Kind::missingAPIKey)
            return QStringLiteral("Add a ") + ts::displayText(e.provider()) +
                   QStringLiteral(" key in search settings, or choose arXiv/OpenAlex (free).");
        if (e.kind() == WebResearchError::Kind::noResults)
            return QStringLiteral("No results. Try different keywords or another source type.");
    } catch (...) {}
    return QStringLiteral("Research failed: ") + ts::errorDescription(error);
}

QCoro::Task<void> AIResearchModel::research() {
    const QString question = query.trimmed();
    if (question.isEmpty() || m_researching) co_return;
    // The model can be destroyed while a co_await is suspended, so members may be touched after
    // one only when this pointer is still set.
    QPointer<AIResearchModel> self(this);
    m_researching = true;
    m_error.reset();
    m_sources.clear();
    m_answer.clear();
    Q_EMIT changed();
    try {
        const ResearchResult result = co_await m_research.research(question, domain, true, kResults);
        if (!self) co_return;
        m_sources = result.sources;
        // Announces the sources before the model call; if that call fails, they stay listed beside
        // the error.
        Q_EMIT changed();
        const QString reply = co_await m_llm.generate(prompt(question, result.context), systemText());
        if (!self) co_return;
        m_answer = reply;
    } catch (const ts::CancelledError&) {
    } catch (...) {
        if (self) m_error = errorText(std::current_exception());
    }
    if (!self) co_return;
    // Success, failure and cancellation all arrive here. Cancellation leaves m_error empty, so it
    // ends without a message.
    m_researching = false;
    Q_EMIT changed();
}

void AIResearchModel::continueInChat() {
    // The new conversation has to exist first, or the brief would be sent into the one already
    // open.
    m_engine.startNewConversation();
    m_engine.send(chatMessage(query, m_answer));
    if (m_showAssistant) m_showAssistant();
}

namespace assistant::ui {

QString domainLabel(ResearchDomain domain) {
    switch (domain) {
    case ResearchDomain::general: return QStringLiteral("Web");
    case ResearchDomain::news: return QStringLiteral("News");
    case ResearchDomain::academic: return QStringLiteral("Research");
    }
    return {};
}

KeyFields keyFields(WebSearchProvider provider) {
    switch (provider) {
    case WebSearchProvider::arXiv:
    case WebSearchProvider::openAlex: return {};
    // The values fill apiKey, googleCX and newsKey in that order, so this asks for a key and a CX.
    case WebSearchProvider::googleCSE: return {true, true, false};
    case WebSearchProvider::newsAPI: return {true, false, true};
    default: return {true, false, false};
    }
}

QString sourceHost(const QUrl& url) { return url.host().isEmpty() ? url.toString() : url.host(); }

}  // namespace assistant::ui

#include "moc_AssistantResearch.cpp"
