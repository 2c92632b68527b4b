#pragma once
// What the assistant screens show, apart from layout: the message and conversation list
// models, the texts and enabling rules of the hub, chat, rows, composer, welcome and
// cards, and the markdown renderer's HTML. Tested without widgets.
#include "Tessaly/Assistant/AIProductivityService.h"
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>

class AssistantEngine;
class AssistantConversationStore;

Q_DECLARE_METATYPE(AssistantMessage)

// The open conversation's messages, oldest first.
class AssistantMessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { MessageRole = Qt::UserRole + 1, IsLastRole, IsUserRole, IdRole };
    explicit AssistantMessageListModel(AssistantEngine& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    AssistantMessage message(int row) const;

private:
    void sync();
    AssistantEngine& m_engine;
    QUuid m_conversation;
    QList<QUuid> m_ids;
};

// The saved conversations matching the search text, pinned first, newest first.
class AssistantConversationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, PreviewRole, MetaRole, PinnedRole, SymbolRole, AttachmentRole };
    explicit AssistantConversationListModel(AssistantConversationStore& store, QObject* parent = nullptr);

    void setQuery(const QString& query);
    const QString& query() const { return m_query; }
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    AssistantConversation conversation(int row) const { return m_rows.value(row); }
    // The empty state's title and description; nothing while rows are shown.
    std::optional<std::pair<QString, QString>> emptyState() const;

private:
    void reload();
    AssistantConversationStore& m_store;
    QString m_query;
    QList<AssistantConversation> m_rows;
    std::function<QDateTime()> m_now;
};

namespace assistant::ui {

// ---- hub -----------------------------------------------------------------------------
QString hubTitle(const AssistantConversation& conversation);
bool newChatEnabled(const AssistantConversation& conversation);
QString toolsLabel(qsizetype proposals);

// ---- welcome ----------------------------------------------------------------------------
QString greeting(const QDateTime& now, const QString& firstName);
QString welcomeSubtitle(const AssistantSkill& skill);
QString proposalsLinkText(qsizetype proposals);
QString attentionPrompt(const QString& title, const QString& detail);
// A starter ending in ": " only fills the draft.
bool starterFillsDraft(const QString& starter);
bool readinessCardShown(bool onDeviceAvailable, bool providersConnected, bool demoMode);
// Without an on-device model at all, the text says that no AI provider is connected.
QString readinessText(const std::optional<QString>& unavailableReason, bool onDeviceSupported = true);
inline constexpr const char* kPrivacyNote =
    "Private by design: On-Device Intelligence on this computer first; cloud AI only with your permission. Chats stay "
    "on this computer.";

// ---- composer --------------------------------------------------------------------------
bool canSend(const QString& draft);
QString composerPlaceholder(const AssistantConversation& conversation);
QString attachmentSizeLine(const AssistantAttachment& attachment);

// ---- message rows ----------------------------------------------------------------------
inline constexpr int kMaximumSources = 6;
QList<AssistantSourceRef> visibleSources(const AssistantMessage& message);
qsizetype pendingSuggestions(const AssistantMessage& message);
bool showsAddAll(const AssistantMessage& message);
bool showsFollowUps(const AssistantMessage& message, bool isLast, bool processing);
bool showsActionBar(const AssistantMessage& message);
QString suggestionDueText(int daysFromNow);
// "Added task: Title" / "Undone reminder: Title", and the date line (none once undone).
QString actionRecordText(const AssistantActionRecord& record);
std::optional<QString> actionRecordDate(const AssistantActionRecord& record);
// "lock.shield" for the on-device route's notes, else "arrow.triangle.branch".
QString routeSymbol(const QString& note);
QString rewriteTitle(AssistantRewrite rewrite);
QString rewriteSymbol(AssistantRewrite rewrite);
QString rewritePrompt(AssistantRewrite rewrite);

// ---- cards -----------------------------------------------------------------------------
QString stepDueLine(const PlanStep& step);
QString stepSymbol(const PlanStep& step);
QString confidenceTint(int confidence);  // "orange" below 70, else "green"
QString scoreTint(int score);            // "red" below 50, "orange" below 80, else "green"

// ---- conversations -----------------------------------------------------------------------
QString transcript(const AssistantConversation& conversation);

// ---- markdown ------------------------------------------------------------------------------
// True for the addresses a reply may open: http, https and mailto.
bool isOpenableLink(const QUrl& url);
// Inline markdown (strong, emphasis, code, strike, links) as HTML; everything escaped,
// only openable links become anchors.
QString inlineHtml(const QString& text, const QString& accent);
// The reply as HTML blocks for a rich-text document.
QString markdownHtml(const QString& text, const QString& accent, const QString& codeBackground);

}  // namespace assistant::ui
