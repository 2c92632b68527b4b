/*
 * Declares the widgets of the chat screen, which share one engine held by reference and are tied
 * together by the chat view. The chat view keeps a pointer to each part and hands them out through
 * plain accessors. A conversation row passes through the list model to the delegate that paints
 * it, and a click on a row's control comes back as link text to activateLink. The engine and the
 * speaker must outlive the widgets, because nothing here owns them.
 */
#pragma once
// The assistant chat: skill bar, the conversation (welcome content while it is empty,
// then the message list, the turn's progress line and the plan and review cards) and
// the composer. Everything it shows comes from the engine it is given.
#include "Tessaly/Assistant/AIProductivityService.h"
#include "Tessaly/Assistant/AssistantRecords.h"
#include "Tessaly/Life/AttentionItem.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

// Just pointers and references to these types appear below, so forward declarations are enough. A
// file that calls into them has to include their full headers.
class AssistantEngine;
class AssistantSpeaker;
class AssistantMessageListModel;
class AssistantMessageDelegate;
class QLabel;
class QListView;
class QToolButton;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

// The composer's text field: Return sends, Shift+Return starts a new line.
class AssistantInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Carries no text, so the receiver has to read the field itself.
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class AssistantComposer : public QFrame {
    Q_OBJECT
public:
    // The engine is bound to a reference member, so it cannot be null or be exchanged for another
    // later.
    explicit AssistantComposer(AssistantEngine& engine, QWidget* parent = nullptr);
    AssistantInputField* field() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }
    QToolButton* menuButton() const { return m_menu; }
    QWidget* attachmentChip() const { return m_chip; }
    QLabel* attachmentError() const { return m_error; }

Q_SIGNALS:
    void attachRequested();
    void researchRequested();

private:
    void refresh();
    AssistantEngine& m_engine;
    // None of these pointers has a default value, so the constructor has to set each one before
    // anything, refresh() included, reads it.
    AssistantInputField* m_field;
    QToolButton* m_send;
    QToolButton* m_menu;
    QWidget* m_chip;
    QLabel* m_chipName;
    QLabel* m_chipSize;
    QLabel* m_error;
};

class AssistantSkillBar : public QWidget {
    Q_OBJECT
public:
    explicit AssistantSkillBar(AssistantEngine& engine, QWidget* parent = nullptr);
    QToolButton* chip(const QString& skillID) const;

private:
    void refresh();
    AssistantEngine& m_engine;
    QList<QToolButton*> m_chips;
};

class AssistantWelcomeView : public QWidget {
    Q_OBJECT
public:
    // No member keeps openAISettings, so the constructor itself has to pass it on or capture it
    // for later use.
    AssistantWelcomeView(AssistantEngine& engine, std::function<void()> openAISettings, QWidget* parent = nullptr);
    QLabel* greetingLabel() const { return m_greeting; }
    QWidget* readinessCard() const { return m_readiness; }
    // Returns a copy of the list, but the pointers in it still refer to the view's own buttons.
    QList<QPushButton*> starterButtons() const { return m_starters; }
    QWidget* attentionCard() const { return m_attention; }
    // What needs attention across areas (the first three are shown for the default skill).
    void setAttentionSource(std::function<QList<AttentionItem>()> source);
    void refresh();

private:
    AssistantEngine& m_engine;
    QLabel* m_greeting;
    QLabel* m_subtitle;
    QWidget* m_readiness;
    QLabel* m_readinessText;
    QLabel* m_attachmentNote;
    QWidget* m_attention;
    QVBoxLayout* m_attentionRows;
    // Empty until setAttentionSource() is given a function. Calling an empty std::function throws,
    // so it has to be tested before use.
    std::function<QList<AttentionItem>()> m_attentionSource;
    QVBoxLayout* m_starterBox;
    QList<QPushButton*> m_starters;
};

// A card under the conversation, rebuilt whenever its content changes.
class AssistantCard : public QFrame {
    Q_OBJECT
public:
    // Each subclass fixes its own name and spacing: 12 for the plan card, 10 for the judge card.
    AssistantCard(const QString& name, int spacing, AssistantEngine& engine, QWidget* parent = nullptr);

protected:
    AssistantEngine& m_engine;
    // Protected so that the subclasses can fill the card with their own rows.
    QVBoxLayout* m_body;
};

class AssistantPlanCard : public AssistantCard {
    Q_OBJECT
public:
    explicit AssistantPlanCard(AssistantEngine& engine, QWidget* parent = nullptr)
        : AssistantCard(QStringLiteral("AssistantPlanCard"), 12, engine, parent) {}
    void setPlan(const ActionPlan& plan);
};

class AssistantJudgeCard : public AssistantCard {
    Q_OBJECT
public:
    explicit AssistantJudgeCard(AssistantEngine& engine, QWidget* parent = nullptr)
        : AssistantCard(QStringLiteral("AssistantJudgeCard"), 10, engine, parent) {}
    void setVerdict(const JudgeVerdict& verdict);
};

class AssistantChatView : public QWidget {
    Q_OBJECT
public:
    AssistantChatView(AssistantEngine& engine, AssistantSpeaker& speaker, std::function<void()> openAISettings,
                      QWidget* parent = nullptr);

    AssistantComposer* composer() const { return m_composer; }
    AssistantSkillBar* skillBar() const { return m_skills; }
    AssistantWelcomeView* welcome() const { return m_welcome; }
    QListView* messageList() const { return m_list; }
    AssistantMessageListModel* model() const { return m_model; }
    AssistantMessageDelegate* delegate() const { return m_delegate; }
    QWidget* stageLine() const { return m_stage; }
    AssistantPlanCard* planCard() const { return m_plan; }
    AssistantJudgeCard* judgeCard() const { return m_judge; }

    // Acts on a control of a message row (see AssistantMessageDelegate::linkActivated).
    void activateLink(int row, const QString& link, const QPoint& globalPosition = {});
    // The picked file becomes the conversation's attachment.
    void attachFile(const QString& path);

Q_SIGNALS:
    void researchRequested();

private:
    void refresh();
    void showRowMenu(const QPoint& position);

    AssistantEngine& m_engine;
    AssistantSpeaker& m_speaker;
    std::function<void()> m_openAISettings;
    AssistantSkillBar* m_skills;
    // A stacked widget shows one page at a time, so its pages never appear together.
    QStackedWidget* m_pages;
    AssistantWelcomeView* m_welcome;
    QListView* m_list;
    // Supplies each row's AssistantMessage under MessageRole, which is where the delegate reads
    // it.
    AssistantMessageListModel* m_model;
    // Takes a function that reports a row's state (last, processing, speaking), since the message
    // alone does not hold it.
    AssistantMessageDelegate* m_delegate;
    QWidget* m_stage;
    QLabel* m_stageText;
    AssistantPlanCard* m_plan;
    AssistantJudgeCard* m_judge;
    AssistantComposer* m_composer;
};
