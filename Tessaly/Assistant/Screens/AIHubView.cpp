/*
 * Builds the assistant's main section: a bar over a stack of pages, a dialog for stored
 * conversations and a page of tool links. The hub reaches the engine, store, inbox and other
 * collaborators through one services struct, and header changes come back through the engine's
 * conversationChanged signal. The tools page mostly just emits signals; the hub turns them into
 * screens, stacked after its three fixed pages. The fixed order is chat 0, tools 1, research 2,
 * and the page code counts on it. The conversations dialog changes the store and keeps the engine
 * in step when the open conversation is affected.
 */
#include "Tessaly/Assistant/Screens/AIHubView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Agents/Screens/AgentDetailView.h"
#include "Tessaly/Agents/Screens/AgentHistoryViews.h"
#include "Tessaly/Agents/Screens/WorkflowViews.h"
#include "Tessaly/Assistant/AssistantConversationStore.h"
#include "Tessaly/Assistant/AssistantEngine.h"
#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Assistant/AssistantResearch.h"
#include "Tessaly/Assistant/AssistantScreenModels.h"
#include "Tessaly/Assistant/AssistantSpeaker.h"
#include "Tessaly/Assistant/Screens/AssistantChatView.h"
#include "Tessaly/Assistant/Screens/AssistantResearchViews.h"
#include "Tessaly/Assistant/WebResearch.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/Screens/ApprovalsView.h"
#include "Tessaly/ChiefOfStaff/Screens/MemoryView.h"
#include "Tessaly/ChiefOfStaff/Screens/PlannerSettingsView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/Screens/AILanguageSettingsView.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;
namespace ui = assistant::ui;

namespace {

// Makes an icon-only button, so the accessible name is the text a screen reader has, and the
// tooltip shows the same words. The button has no parent here; the caller must add it to a layout,
// which hands it to the view.
QToolButton* barButton(const QString& name, const QString& symbol, const QString& accessible) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(symbolIcon(symbol, brandPrimary(), 22));
    b->setIconSize(QSize(22, 22));
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A conversation row: symbol, title, preview and the meta line.
class ConversationRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    // The height is fixed to fit what paint() draws: 74 less the 8 px margins above and below
    // leaves 58, and the three text lines end at 54 (title 0–20, preview 20–38, meta 38–54).
    // Change these offsets and this number together.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), 74);
    }
    // Each line sets its font before fontMetrics() is read, because eliding measures with the
    // painter's current font. In a row 520 px wide, the margins leave 496 and the text column,
    // starting 34 px in, gets 462.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using M = AssistantConversationListModel;
        paintBackground(p, option, index);
        const RowInk rowInk = ink(option);
        // The painter is shared by the rows the view draws, so the fonts and pens set below are
        // undone by restore() at the end.
        p->save();
        const QRect r = option.rect.adjusted(12, 8, -12, -8);
        const bool pinned = index.data(M::PinnedRole).toBool();
        p->setFont(symbolFont(18));
        p->setPen(rowInk.accent(pinned ? systemOrange() : brandPrimary()));
        p->drawText(QRect(r.left(), r.top(), 22, 22), Qt::AlignCenter,
                    materialIconName(index.data(M::SymbolRole).toString()));
        // 34 px is the 22 px symbol box plus a 12 px gap.
        const QRect text = r.adjusted(34, 0, 0, 0);
        p->setPen(rowInk.primary());
        p->setFont(textStyleFont(TextStyle::subheadline, QFont::Medium));
        p->drawText(QRect(text.left(), text.top(), text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(M::TitleRole).toString(), Qt::ElideRight, text.width()));
        p->setPen(rowInk.secondary());
        p->setFont(textStyleFont(TextStyle::caption));
        // simplified() turns line breaks and runs of spaces into single spaces, so a message of
        // several lines fits the single preview line: "Hi\n\n  there" becomes "Hi there".
        const QString preview = index.data(M::PreviewRole).toString().simplified();
        p->drawText(QRect(text.left(), text.top() + 20, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(preview, Qt::ElideRight, text.width()));
        p->setFont(textStyleFont(TextStyle::caption2));
        QString meta = index.data(M::MetaRole).toString();
        p->drawText(QRect(text.left(), text.top() + 38, text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, meta);
        if (index.data(M::AttachmentRole).toBool()) {
            // Measured while the caption font is still set; after the switch to the symbol font
            // the width would be wrong. A meta text 100 px wide puts the paperclip box 106 px from
            // the text's left edge.
            const int w = p->fontMetrics().horizontalAdvance(meta);
            p->setFont(symbolFont(12));
            p->drawText(QRect(text.left() + w + 6, text.top() + 38, 16, 16), Qt::AlignCenter,
                        materialIconName(u"paperclip"));
        }
        p->restore();
    }
};

}  // namespace

// ---- conversations -----------------------------------------------------------------------

AssistantConversationsView::AssistantConversationsView(AssistantConversationStore& store, AssistantEngine& engine,
                                                       QWidget* parent)
    : QDialog(parent), m_store(store), m_engine(engine) {
    // The dialog keeps references to the store and the engine, so both must outlive it.
    setObjectName(QStringLiteral("AssistantConversationsView"));
    setWindowTitle(QStringLiteral("Conversations"));
    resize(520, 640);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(done);
    top->addStretch();
    auto* title = new QLabel(QStringLiteral("Conversations"));
    title->setFont(textStyleFont(TextStyle::headline));
    top->addWidget(title);
    top->addStretch();
    auto* newChat = new QPushButton(symbolIcon(QStringLiteral("square.and.pencil"), brandPrimary(), 16),
                                    QStringLiteral("New Chat"));
    newChat->setObjectName(QStringLiteral("newChat"));
    connect(newChat, &QPushButton::clicked, this, &AssistantConversationsView::newChat);
    top->addWidget(newChat);
    column->addLayout(top);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchConversations"));
    m_search->setPlaceholderText(QStringLiteral("Search conversations"));
    m_search->setClearButtonEnabled(true);
    ts::design::markFindField(m_search);
    column->addWidget(m_search);

    // setModel() and setItemDelegate() do not take ownership, so the model is parented to the
    // dialog and the delegate to the list.
    m_model = new AssistantConversationListModel(store, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("conversationList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ConversationRowDelegate(m_list));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &AssistantConversationsView::showMenu);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);

    // Stands in for the list when there is nothing to show. Both have stretch 1 and refresh()
    // shows one of them at a time, so the visible one takes the whole middle of the dialog.
    m_empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_empty);
    auto* symbol = new SymbolLabel(QStringLiteral("bubble.left.and.bubble.right"));
    symbol->setPointSize(40);
    symbol->setColor(secondaryLabel(palette()));
    emptyColumn->addStretch();
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel;
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setFont(textStyleFont(TextStyle::title3, QFont::Bold));
    m_emptyText = new QLabel;
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    column->addWidget(m_empty, 1);

    m_deleteAll = new QPushButton(QStringLiteral("Delete All"));
    m_deleteAll->setObjectName(QStringLiteral("deleteAll"));
    m_deleteAll->setFont(textStyleFont(TextStyle::caption));
    connect(m_deleteAll, &QPushButton::clicked, this, [this] {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete all conversations?"),
                        QStringLiteral("This can't be undone. Tasks and reminders created from chats are kept."),
                        QMessageBox::Cancel, this);
        // Only a click on this added button deletes; Cancel, or closing the box with Escape,
        // leaves clickedButton() different from it.
        QPushButton* confirm = box.addButton(QStringLiteral("Delete All"), QMessageBox::DestructiveRole);
        box.exec();
        if (box.clickedButton() == confirm) deleteAll();
    });
    column->addWidget(m_deleteAll, 0, Qt::AlignLeft);

    // Typing filters through the model, and its reset brings refresh() in. That is the only model
    // signal refresh() listens to, so a change reported by row inserts or removals alone would not
    // update the empty state or Delete All.
    connect(m_search, &QLineEdit::textChanged, m_model, &AssistantConversationListModel::setQuery);
    connect(m_model, &QAbstractItemModel::modelReset, this, &AssistantConversationsView::refresh);
    // Sets the first state by hand, since no reset has reached this dialog yet. It needs the list,
    // the empty panel and the Delete All button to exist, so it stays last.
    refresh();
}

// Swaps the list for the empty panel when the model gives a title and text for it, and back again
// when it gives none.
void AssistantConversationsView::refresh() {
    const auto empty = m_model->emptyState();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty.has_value());
    if (empty) {
        m_emptyTitle->setText(empty->first);
        m_emptyText->setText(empty->second);
    }
    // Asks the store, not the filtered model: with 5 conversations stored and a search that
    // matches 0, the button stays, because deleteAll() ignores the search.
    m_deleteAll->setVisible(!m_store.conversations().isEmpty());
}

// The row counts within the filtered model, so the conversation is looked up there and passed on
// by id. Accepting the dialog then uncovers the chat.
void AssistantConversationsView::open(int row) {
    const AssistantConversation c = m_model->conversation(row);
    m_engine.openConversation(c.id);
    accept();
}

// The id is read first, because row numbers can shift once the store changes; a null id means no
// conversation stands behind the row. If the conversation is the one open in the chat, the engine
// moves to a new one before the deletion, so the chat is not left on a deleted conversation.
void AssistantConversationsView::deleteRow(int row) {
    const QUuid id = m_model->conversation(row).id;
    if (id.isNull()) return;
    if (m_engine.conversation().id == id) m_engine.startNewConversation();
    m_store.deleteConversation(id);
}

// Switches the pin rather than setting it, so the menu's Pin and Unpin entries share this one
// call.
void AssistantConversationsView::togglePin(int row) { m_store.togglePin(m_model->conversation(row).id); }

// The engine holds its own current conversation, so renaming the open one must update both places.
// The engine gets the title read back from the store, not the typed text, so the two agree even if
// the store keeps the text in another form. If the store no longer has the conversation, the
// engine's title stays as it was.
void AssistantConversationsView::rename(int row, const QString& title) {
    const QUuid id = m_model->conversation(row).id;
    if (id.isNull()) return;
    m_store.rename(id, title);
    if (m_engine.conversation().id == id)
        if (const auto stored = m_store.conversation(id)) m_engine.setTitle(stored->title);
}

// Removes every stored conversation, including those a search is hiding, and saves the empty list
// explicitly. The chat restarts without comparing ids, since no stored conversation is left for it
// to belong to.
void AssistantConversationsView::deleteAll() {
    m_store.setConversations({});
    m_store.save();
    m_engine.startNewConversation();
}

void AssistantConversationsView::newChat() {
    m_engine.startNewConversation();
    accept();
}

// The position arrives in the coordinates of the list's viewport, which is why indexAt() takes it
// as it is and exec() maps it through the viewport. A click below the last row gives no valid
// index and opens no menu.
void AssistantConversationsView::showMenu(const QPoint& position) {
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid()) return;
    const int row = index.row();
    // A copy, so the rename prompt and the transcript use the conversation as it was when the menu
    // opened.
    const AssistantConversation c = m_model->conversation(row);
    QMenu menu(this);
    menu.addAction(symbolIcon(QStringLiteral("pencil"), brandPrimary(), 16), QStringLiteral("Rename…"), this,
                   [this, row, c] {
                       bool ok = false;
                       const QString title = QInputDialog::getText(
                           this, QStringLiteral("Rename"), QStringLiteral("Title"), QLineEdit::Normal, c.title, &ok);
                       // ok tells Cancel from an accepted empty text: cancelling changes nothing,
                       // while an empty title that was accepted still goes to rename().
                       if (ok) rename(row, title);
                   });
    menu.addAction(symbolIcon(QStringLiteral("pin"), brandPrimary(), 16),
                   c.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), this, [this, row] { togglePin(row); });
    menu.addAction(symbolIcon(QStringLiteral("square.and.arrow.up"), brandPrimary(), 16),
                   QStringLiteral("Share Transcript…"), this, [this, c] {
                       ShareDialog dialog(ShareContent{c.title, appendExportFooter(ui::transcript(c)), {}}, this);
                       dialog.exec();
                   });
    menu.addSeparator();
    menu.addAction(symbolIcon(QStringLiteral("trash"), systemRed(), 16), QStringLiteral("Delete"), this,
                   [this, row] { deleteRow(row); });
    // Blocks until the menu closes, so the local menu outlives the action chosen from it.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

// ---- tools ------------------------------------------------------------------------------------

AssistantToolsView::AssistantToolsView(ChiefOfStaff& staff, std::function<void()> openAISettings, QWidget* parent)
    : QWidget(parent) {
    // Most rows only emit a signal and leave it to the owner to decide which screen opens. The
    // exception is the AI settings row, which calls the function passed in.
    setObjectName(QStringLiteral("AssistantToolsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 12, 20, 12);
    auto* back =
        new QPushButton(symbolIcon(QStringLiteral("chevron.left"), brandPrimary(), 16), QStringLiteral("Chat"));
    back->setObjectName(QStringLiteral("backToChat"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &AssistantToolsView::backRequested);
    column->addWidget(back, 0, Qt::AlignLeft);
    auto* title = new QLabel(QStringLiteral("Assistant Tools"));
    title->setFont(textStyleFont(TextStyle::title2, QFont::Bold));
    column->addWidget(title);
    // Despite its name, the footer text goes directly under the heading, above the section's rows;
    // without one, only the heading is added.
    const auto section = [&](const QString& name, const QString& footer = {}) {
        auto* l = new QLabel(name);
        l->setFont(textStyleFont(TextStyle::caption, QFont::Bold));
        column->addSpacing(10);
        column->addWidget(l);
        if (!footer.isEmpty()) {
            auto* f = new QLabel(footer);
            f->setWordWrap(true);
            f->setFont(textStyleFont(TextStyle::caption2));
            column->addWidget(f);
        }
    };
    // Adds a full-width row and returns its button so that more can be put on it, as the approvals
    // count is. An empty action gives a disabled row instead of one that does nothing when
    // clicked.
    const auto row = [&](const QString& name, const QString& symbol, const QString& text,
                         std::function<void()> action) {
        // QPushButton reads "&" as the mark of a shortcut letter, and labels such as "Workflows &
        // Automations" contain one, so the text goes through literalText().
        auto* b = new QPushButton(symbolIcon(symbol, brandPrimary(), 18), literalText(text));
        b->setObjectName(name);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px; }"));
        b->setEnabled(static_cast<bool>(action));
        if (action) connect(b, &QPushButton::clicked, this, std::move(action));
        column->addWidget(b);
        return b;
    };
    section(
        QStringLiteral("Chief of Staff"),
        QStringLiteral("Specialist agents watch your data and propose actions. Nothing happens until you approve it."));
    auto* approvals = row(QStringLiteral("approvals"), QStringLiteral("checkmark.seal"), QStringLiteral("Approvals"),
                          [this] { Q_EMIT approvalsRequested(); });
    // The number of proposals waiting, in red at the trailing end; nothing when none wait.
    auto* approvalsLine = new QHBoxLayout(approvals);
    // This layout sits on the button itself and only positions the count label; the button goes on
    // drawing its own icon and text at the left.
    approvalsLine->setContentsMargins(6, 0, 10, 0);
    approvalsLine->addStretch();
    auto* count = new QLabel;
    count->setObjectName(QStringLiteral("approvalsCount"));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(systemRed().name()));
    approvalsLine->addWidget(count);
    // With 3 proposals the label reads "3"; with 0 it is hidden, so no zero is shown.
    const auto showCount = [count, &staff] {
        const int n = staff.proposalCount();
        count->setText(QString::number(n));
        count->setVisible(n > 0);
    };
    // The label is the connection's context object, so the connection ends with it and the lambda
    // cannot run on a deleted label. The direct call below gives the first value, as the signal
    // only reports later changes.
    connect(&staff, &ChiefOfStaff::proposalsChanged, count, showCount);
    showCount();
    row(QStringLiteral("memory"), QStringLiteral("brain"), QStringLiteral("Memory"),
        [this] { Q_EMIT memoryRequested(); });
    row(QStringLiteral("plannerSettings"), QStringLiteral("calendar.day.timeline.leading"),
        QStringLiteral("Day Planner Preferences"), [this] { Q_EMIT plannerSettingsRequested(); });
    section(QStringLiteral("Specialist Agents"));
    // The rows follow the enum's cases, so a new AgentType gets its row here without a change. The
    // type is captured by value because the loop variable is gone by the time of a click.
    for (AgentType type : ts::allCases<AgentType>()) {
        QPushButton* agent = agent_ui::agentToolRow(type);
        connect(agent, &QPushButton::clicked, this, [this, type] { Q_EMIT agentRequested(type); });
        column->addWidget(agent);
    }
    section(QStringLiteral("Workflows"));
    row(QStringLiteral("workflows"), QStringLiteral("flowchart"), QStringLiteral("Workflows & Automations"),
        [this] { Q_EMIT workflowsRequested(); });
    section(QStringLiteral("Research"));
    row(QStringLiteral("webResearch"), QStringLiteral("globe"), QStringLiteral("Web Research"),
        [this] { Q_EMIT researchRequested(); });
    row(QStringLiteral("webSearchProvider"), QStringLiteral("magnifyingglass"), QStringLiteral("Web Search Provider"),
        [this] { Q_EMIT searchSettingsRequested(); });
    section(QStringLiteral("History"));
    row(QStringLiteral("agentResults"), QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Agent Results"),
        [this] { Q_EMIT agentHistoryRequested(); });
    section(QStringLiteral("AI"));
    row(QStringLiteral("aiSettings"), QStringLiteral("cpu"), QStringLiteral("AI Provider & Model"), openAISettings);
    row(QStringLiteral("languages"), QStringLiteral("globe.europe.africa"), QStringLiteral("Languages"),
        [this] { Q_EMIT languagesRequested(); });
    column->addStretch();
}

// ---- hub ------------------------------------------------------------------------------------

AIHubView::AIHubView(std::function<void()> openSettings, QWidget* parent)
    : AIHubView(Services{&AssistantEngine::shared(), &AssistantSpeaker::shared(), &AssistantConversationStore::shared(),
                         &AssistantInbox::shared(), &ChiefOfStaff::shared(),
                         [] { ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://ai-settings"))); },
                         std::move(openSettings), &WebSearchSettings::shared(), &WebResearchService::shared(),
                         &LLMClient::shared(), [] { AppRouter::shared().setSelectedTab(TessalyTab::assistant); },
                         [] { return TessalyIntelligenceHub::shared().attentionItems(); }},
                parent) {}

// The object pointers in the services are dereferenced without a check, so they must be set and
// outlive the view. The functions openSettings, showAssistant and attention may be empty, and each
// is tested before use.
AIHubView::AIHubView(Services services, QWidget* parent) : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("AIHubView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 12, 6);
    m_conversations = barButton(QStringLiteral("conversations"), QStringLiteral("bubble.left.and.text.bubble.right"),
                                QStringLiteral("Conversations"));
    m_conversations->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    bar->addWidget(m_conversations);
    bar->addStretch();
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("hubTitle"));
    // The title belongs to a conversation and can hold any text; without this, QLabel would render
    // something that looks like HTML as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(textStyleFont(TextStyle::headline));
    bar->addWidget(m_title);
    bar->addStretch();
    m_newChat = barButton(QStringLiteral("newChat"), QStringLiteral("square.and.pencil"), QStringLiteral("New chat"));
    m_newChat->setShortcut(QKeySequence::New);
    bar->addWidget(m_newChat);
    m_tools = barButton(QStringLiteral("tools"), QStringLiteral("square.grid.2x2"), QStringLiteral("Tools"));
    bar->addWidget(m_tools);
    // Without an openSettings function the button is not built at all, rather than shown disabled.
    if (m_services.openSettings) {
        auto* profile = barButton(QStringLiteral("profileSettingsButton"), QStringLiteral("person.crop.circle"),
                                  QStringLiteral("Profile and Settings"));
        connect(profile, &QToolButton::clicked, this, [this] { m_services.openSettings(); });
        bar->addWidget(profile);
    }
    column->addLayout(bar);

    m_pages = new QStackedWidget;
    m_chat = new AssistantChatView(*m_services.engine, *m_services.speaker, m_services.openAISettings);
    m_pages->addWidget(m_chat);
    if (m_services.attention) m_chat->welcome()->setAttentionSource(m_services.attention);
    m_research = new AIResearchModel(
        *m_services.research, *m_services.llm, *m_services.engine,
        [this] {
            // Turns the hub back to the chat page first, then asks the app to bring the assistant
            // section forward, so the chat is what appears even when research was started from
            // another page.
            showTools(false);
            if (m_services.showAssistant) m_services.showAssistant();
        },
        this);
    // The tools and research pages are built when first shown: the section opens on the chat.
    m_pages->addWidget(new QWidget);
    // The two empty widgets hold indexes 1 and 2 until placePage() replaces them, so the real
    // pages keep the same index whichever is opened first.
    m_pages->addWidget(new QWidget);
    connect(m_chat, &AssistantChatView::researchRequested, this, &AIHubView::openResearchSheet);
    column->addWidget(m_pages, 1);

    connect(m_conversations, &QToolButton::clicked, this, [this] {
        // Runs modally on the stack. A conversation opened or started in it reaches the header
        // through the engine's conversationChanged signal, so nothing is read back from the dialog
        // here.
        AssistantConversationsView dialog(*m_services.store, *m_services.engine, this);
        dialog.exec();
    });
    connect(m_newChat, &QToolButton::clicked, this, [this] { m_services.engine->startNewConversation(); });
    // Opens the tools from the chat; from any other page, including research and a pushed screen,
    // it returns to the chat.
    connect(m_tools, &QToolButton::clicked, this, [this] { showTools(m_pages->currentIndex() == 0); });
    connect(m_services.engine, &AssistantEngine::conversationChanged, this, &AIHubView::refresh);
    // While the hub is hidden the question stays in the inbox, and showEvent() picks it up when
    // the hub next appears.
    connect(m_services.inbox, &AssistantInbox::changed, this, [this] {
        if (isVisible()) takePendingQuestion();
    });
    refresh();
}

// The tools page is built by the first call that shows it; later calls reuse it. The chat is
// reached by its fixed index 0.
void AIHubView::showTools(bool shown) {
    if (shown)
        m_pages->setCurrentWidget(toolsPage());
    else
        m_pages->setCurrentIndex(0);
}

void AIHubView::showResearch() { m_pages->setCurrentWidget(researchPage()); }

// Builds the page once and wires its signals. The screens made in the handlers are new on each
// request: pushTool() shows one, and its back or close signal hands it to popTool(), which deletes
// it.
QWidget* AIHubView::toolsPage() {
    if (m_toolsPage) return m_toolsPage;
    auto* tools = new AssistantToolsView(*m_services.staff, m_services.openAISettings);
    connect(tools, &AssistantToolsView::backRequested, this, [this] { showTools(false); });
    connect(tools, &AssistantToolsView::researchRequested, this, &AIHubView::showResearch);
    // Unlike the other entries, the search settings open as a modal dialog and leave the page
    // stack alone.
    connect(tools, &AssistantToolsView::searchSettingsRequested, this, [this] {
        WebSearchSettingsView view(*m_services.searchSettings, this);
        view.exec();
    });
    connect(tools, &AssistantToolsView::agentRequested, this, [this](AgentType type) {
        auto* page = new AgentDetailView(type);
        connect(page, &AgentDetailView::backRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    connect(tools, &AssistantToolsView::approvalsRequested, this, [this] {
        auto* page = new ApprovalsView(*m_services.staff, QStringLiteral("Tools"));
        connect(page, &ApprovalsView::backRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    connect(tools, &AssistantToolsView::memoryRequested, this, [this] {
        auto* page = new MemoryView(*m_services.staff, QStringLiteral("Tools"));
        connect(page, &MemoryView::backRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    connect(tools, &AssistantToolsView::plannerSettingsRequested, this, [this] {
        auto* page = new PlannerSettingsView(*m_services.staff, ts::Preferences::standard(), QStringLiteral("Tools"));
        connect(page, &PlannerSettingsView::closeRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    connect(tools, &AssistantToolsView::languagesRequested, this, [this] {
        auto* page = new AILanguageSettingsView(QStringLiteral("Tools"));
        connect(page, &AILanguageSettingsView::backRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    connect(tools, &AssistantToolsView::workflowsRequested, this, [this] {
        auto* page = new WorkflowHubView(QStringLiteral("Tools"));
        connect(page, &WorkflowHubView::backRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    connect(tools, &AssistantToolsView::agentHistoryRequested, this, [this] {
        auto* page = new AgentHistoryListView;
        connect(page, &AgentHistoryListView::backRequested, this, [this, page] { popTool(page); });
        pushTool(page);
    });
    placePage(1, tools);
    return m_toolsPage = tools;
}

// Built once and then kept, with its model owned by the hub, so leaving the page does not discard
// it. Back leads to the tools page, where the link to it is, not to the chat.
QWidget* AIHubView::researchPage() {
    if (m_researchPage) return m_researchPage;
    auto* research = new AIResearchView(*m_research, *m_services.searchSettings);
    connect(research, &AIResearchView::backRequested, this, [this] { showTools(true); });
    placePage(2, research);
    return m_researchPage = research;
}

// Swaps a placeholder for the real page without moving the others. For index 1 the stack goes from
// chat, empty, empty to chat, tools, empty, empty, and then to chat, tools, empty. The placeholder
// is fetched before the insert, because afterwards that index is the new page; removeWidget() does
// not delete it, so that is done separately.
void AIHubView::placePage(int index, QWidget* page) {
    QWidget* placeholder = m_pages->widget(index);
    m_pages->insertWidget(index, page);
    m_pages->removeWidget(placeholder);
    placeholder->deleteLater();
}

// Keeps at most one screen beyond the three fixed pages. With 4 pages, popTool() removes the one
// at index 3, the count drops to 3 and the new page takes index 3. The loop ends because removal
// from the stack is immediate, though deletion is deferred.
void AIHubView::pushTool(QWidget* page) {
    // Chat, tools and research stay; a screen pushed before goes.
    while (m_pages->count() > 3) popTool(m_pages->widget(3));
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

// The tools page is made current before the removal, so the stack does not choose the next page
// itself. Deletion waits for the event loop because this usually runs inside a signal the page is
// still emitting.
void AIHubView::popTool(QWidget* page) {
    showTools(true);
    m_pages->removeWidget(page);
    page->deleteLater();
}

// The sheet is modal and local; a submitted question and its domain go to the engine through the
// callback, so research started this way runs in the chat's engine and not in the research page's
// model.
void AIHubView::openResearchSheet() {
    AssistantResearchSheet sheet(
        *m_services.searchSettings,
        [this](const QString& question, ResearchDomain domain) { m_services.engine->research(question, domain); },
        this);
    sheet.exec();
}

// Runs on each conversationChanged and once at construction; the title and the New chat button are
// both derived from the engine's current conversation.
void AIHubView::refresh() {
    const auto& c = m_services.engine->conversation();
    m_title->setText(ui::hubTitle(c));
    m_newChat->setEnabled(ui::newChatEnabled(c));
}

// Runs each time the hub is shown, not just the first, so a question left while another section
// was open is picked up on return.
void AIHubView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takePendingQuestion();
}

// Moves a waiting question from the inbox into a new conversation; with none waiting it changes
// nothing, so it can be called on every show and every inbox change.
void AIHubView::takePendingQuestion() {
    AssistantInbox& inbox = *m_services.inbox;
    const auto question = inbox.pendingPrompt();
    if (!question) return;
    // The question was copied above, so clearing the inbox does not lose it. Clearing comes first
    // so that a nested call from the inbox's changed signal finds nothing pending and the question
    // is not taken twice.
    inbox.setPendingPrompt(std::nullopt);
    inbox.setOpenRequested(false);
    // The conversation starts before the draft is set, so the question lands in the new
    // conversation and not in the one that was open.
    m_services.engine->startNewConversation(QStringLiteral("auto"));
    // Put into the composer for the user to send: a link from anywhere must not ask by itself.
    m_services.engine->setDraft(*question);
    // The composer is on the chat page, so that page is brought forward before its field gets the
    // focus.
    showTools(false);
    m_chat->composer()->field()->setFocus();
}

#include "moc_AIHubView.cpp"
