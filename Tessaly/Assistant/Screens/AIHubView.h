#pragma once
// The Assistant section: a bar with the conversations, the title, new chat, tools and the
// profile button; the chat, and the tools page pushed over it; the saved conversations
// dialog. A question handed over from outside (link, command, widget) starts a fresh
// conversation with the question in the composer: the user sends it.
#include "Tessaly/Agents/AgentRecords.h"
#include "Tessaly/Life/AttentionItem.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class AssistantEngine;
class AssistantSpeaker;
class AssistantConversationStore;
class AssistantConversationListModel;
class AssistantChatView;
class AssistantInbox;
class ChiefOfStaff;
class WebSearchSettings;
class WebResearchService;
class LLMClient;
class AIResearchModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

class AssistantConversationsView : public QDialog {
    Q_OBJECT
public:
    AssistantConversationsView(AssistantConversationStore& store, AssistantEngine& engine, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    AssistantConversationListModel* model() const { return m_model; }
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    QLabel* emptyTitle() const { return m_emptyTitle; }

    void open(int row);
    void deleteRow(int row);
    void togglePin(int row);
    // Renames as the store does and copies the stored title to the open conversation.
    void rename(int row, const QString& title);
    void deleteAll();
    void newChat();

private:
    void refresh();
    void showMenu(const QPoint& position);

    AssistantConversationStore& m_store;
    AssistantEngine& m_engine;
    QLineEdit* m_search;
    QListView* m_list;
    AssistantConversationListModel* m_model;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyText;
    QPushButton* m_deleteAll;
};

class AssistantToolsView : public QWidget {
    Q_OBJECT
public:
    AssistantToolsView(ChiefOfStaff& staff, std::function<void()> openAISettings, QWidget* parent = nullptr);

Q_SIGNALS:
    void backRequested();
    void researchRequested();
    void searchSettingsRequested();
    void agentRequested(AgentType type);
    void agentHistoryRequested();
    void workflowsRequested();
    void memoryRequested();
    void approvalsRequested();
    void plannerSettingsRequested();
    void languagesRequested();
};

class AIHubView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        AssistantEngine* engine;
        AssistantSpeaker* speaker;
        AssistantConversationStore* store;
        AssistantInbox* inbox;
        ChiefOfStaff* staff;
        std::function<void()> openAISettings;
        std::function<void()> openSettings;  // the profile button; none: no profile button
        WebSearchSettings* searchSettings;
        WebResearchService* research;
        LLMClient* llm;
        std::function<void()> showAssistant;              // selects the Assistant section
        std::function<QList<AttentionItem>()> attention;  // what needs attention across areas
    };
    explicit AIHubView(Services services, QWidget* parent = nullptr);
    // Over the shared engine, speaker, store, inbox and chief of staff.
    explicit AIHubView(std::function<void()> openSettings, QWidget* parent = nullptr);

    AssistantChatView* chat() const { return m_chat; }
    QLabel* titleLabel() const { return m_title; }
    QToolButton* newChatButton() const { return m_newChat; }
    QToolButton* toolsButton() const { return m_tools; }
    QToolButton* conversationsButton() const { return m_conversations; }
    void showTools(bool shown);
    void showResearch();
    // Shows a screen opened from the tools page; its back button returns to the tools.
    void pushTool(QWidget* page);
    void popTool(QWidget* page);
    // The chat's research dialog; its question runs as a research turn.
    void openResearchSheet();
    // Takes a question waiting in the inbox.
    void takePendingQuestion();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QWidget* toolsPage();
    QWidget* researchPage();
    void placePage(int index, QWidget* page);
    Services m_services;
    QLabel* m_title;
    QToolButton* m_conversations;
    QToolButton* m_newChat;
    QToolButton* m_tools;
    QStackedWidget* m_pages;
    AssistantChatView* m_chat;
    AIResearchModel* m_research;
    QWidget* m_toolsPage = nullptr;
    QWidget* m_researchPage = nullptr;
};
