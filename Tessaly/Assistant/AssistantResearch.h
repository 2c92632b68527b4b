#pragma once
// The web research screen's state and actions, and the rules of the search settings
// screen: a research searches with the web research service, lists the sources and has
// the AI write a cited brief from them only; "Continue in Chat" carries the brief into a
// new conversation.
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class WebResearchService;
class LLMClient;
class AssistantEngine;

class AIResearchModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kResults = 6;
    static constexpr int kChatAnswerCharacters = 3000;

    // `showAssistant` switches the window to the assistant (the router's selected tab).
    AIResearchModel(WebResearchService& research, LLMClient& llm, AssistantEngine& engine,
                    std::function<void()> showAssistant, QObject* parent = nullptr);

    QString query;
    ResearchDomain domain = ResearchDomain::general;
    const QList<ResearchSource>& sources() const { return m_sources; }
    const QString& answer() const { return m_answer; }
    bool isResearching() const { return m_researching; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    bool canResearch() const;

    QCoro::Task<void> research();
    void continueInChat();

    static QString prompt(const QString& question, const QString& context);
    static QString systemText();
    static QString chatMessage(const QString& query, const QString& answer);
    static QString errorText(std::exception_ptr error);

Q_SIGNALS:
    void changed();

private:
    WebResearchService& m_research;
    LLMClient& m_llm;
    AssistantEngine& m_engine;
    std::function<void()> m_showAssistant;
    QList<ResearchSource> m_sources;
    QString m_answer;
    bool m_researching = false;
    std::optional<QString> m_error;
};

namespace assistant::ui {
// The labels of the research domains: "Web", "News", "Research".
QString domainLabel(ResearchDomain domain);
// Which key fields the search settings show for a provider.
struct KeyFields {
    bool apiKey = false;
    bool googleCX = false;
    bool newsKey = false;
};
KeyFields keyFields(WebSearchProvider provider);
// A source's second line: its host, or the whole address without one.
QString sourceHost(const QUrl& url);
}  // namespace assistant::ui
