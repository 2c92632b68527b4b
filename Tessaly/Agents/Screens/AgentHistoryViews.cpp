/*
 * Shows saved agent results as a list and opens one of them as a page in its place. Rows come from
 * a list model built over the history, and a delegate paints them from the model's roles. The
 * stacked widget keeps the list page at index 0 and holds at most one result page after it, so
 * opening a row first closes the page before it. Chosen rows are deleted through the model, while
 * clearing goes to the history itself. Rows and placeholder swap when the model resets.
 */
#include "Tessaly/Agents/Screens/AgentHistoryViews.h"
#include "Tessaly/Agents/Screens/AgentWidgets.h"

#include "Tessaly/Agents/AgentHistory.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace ts::design;
using agent_ui::backButton;
using agent_ui::plainLabel;

namespace {

class AgentHistoryRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The height is the sum of what paint() lays out: 8 above and below, a 20 pixel title
        // line, a gap of 2 and a 16 pixel time line. Change both together. The list is set to
        // uniform item sizes, so this must not vary by row.
        return QSize(option.rect.width(), 54);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using M = AgentHistoryListModel;
        paintBackground(p, option, index);
        const RowInk rowInk = ink(option);
        p->save();
        const QRect r = option.rect.adjusted(14, 8, -14, -8);
        const auto type = static_cast<AgentType>(index.data(M::AgentRole).toInt());
        p->setFont(symbolFont(20));
        p->setPen(rowInk.accent(namedColor(agentColor(type), option.palette)));
        p->drawText(QRect(r.left(), r.top(), 24, r.height()), Qt::AlignCenter, materialIconName(agentIcon(type)));
        // The text starts after the 24 pixel icon box and a gap of 12. In a row 300 wide, the side
        // margins leave 272 and the text gets 236.
        const QRect text = r.adjusted(24 + 12, 0, 0, 0);
        p->setPen(rowInk.primary());
        // The font is set before the title is elided, because fontMetrics() measures with the
        // painter's current font. Measured in the symbol font, the cut would fall in the wrong
        // place.
        p->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
        p->drawText(QRect(text.left(), text.top(), text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(M::TitleRole).toString(), Qt::ElideRight, text.width()));
        p->setPen(rowInk.secondary());
        p->setFont(textStyleFont(TextStyle::caption));
        p->drawText(QRect(text.left(), text.top() + 22, text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(M::TimestampTextRole).toString());
        p->restore();
    }
};

}  // namespace

// ---- one result ------------------------------------------------------------------------------

AgentHistoryDetailView::AgentHistoryDetailView(AgentHistoryEntry entry, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("AgentHistoryDetailView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 0);
    auto* back = backButton(QStringLiteral("Agent History"));
    // The page does not close itself. It only passes the click on, and the list view that opened
    // it removes it.
    connect(back, &QPushButton::clicked, this, &AgentHistoryDetailView::backRequested);
    top->addWidget(back);
    top->addStretch();
    top->addWidget(plainLabel(QStringLiteral("Result"), TextStyle::headline));
    top->addStretch();
    // The title is centred by the two stretches only when both sides are equally wide, so an empty
    // space of the back button's width balances it.
    top->addSpacing(back->sizeHint().width());
    outer->addLayout(top);

    QVBoxLayout* column = agent_ui::scrollColumn(outer, 16);
    auto* meta = new QHBoxLayout;
    auto* icon = new QLabel(materialIconName(agentIcon(m_entry.agentType)));
    icon->setFont(symbolFont(18));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(namedColor(agentColor(m_entry.agentType), palette()).name()));
    meta->addWidget(icon);
    QLabel* agent = agent_ui::secondaryLabel(agentTitle(m_entry.agentType), TextStyle::subheadline, palette());
    agent->setObjectName(QStringLiteral("agentTitle"));
    meta->addWidget(agent);
    meta->addStretch();
    QLabel* when = agent_ui::secondaryLabel(AgentHistoryListModel::timestampText(m_entry.timestamp), TextStyle::caption,
                                            palette());
    meta->addWidget(when);
    column->addLayout(meta);
    auto* title = plainLabel(m_entry.title, TextStyle::title3, QFont::Bold);
    title->setObjectName(QStringLiteral("entryTitle"));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(title);
    column->addWidget(agent_ui::divider());
    // The content is rendered as inline Markdown, whereas the title above is plain text and shows
    // any markup as typed.
    QLabel* content = agent_ui::markdownLabel(m_entry.content, TextStyle::subheadline);
    content->setObjectName(QStringLiteral("entryContent"));
    column->addWidget(content);
    column->addStretch();
}

// ---- the list --------------------------------------------------------------------------------

AgentHistoryListView::AgentHistoryListView(QWidget* parent) : AgentHistoryListView(AgentHistory::shared(), parent) {}

// The history is held by reference and must outlive this view. The model is a child of the view
// and goes with it.
AgentHistoryListView::AgentHistoryListView(AgentHistory& history, QWidget* parent)
    : QWidget(parent), m_history(history), m_model(new AgentHistoryListModel(history, this)) {
    setObjectName(QStringLiteral("AgentHistoryListView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* listPage = new QWidget;
    auto* column = new QVBoxLayout(listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 6);
    auto* back = backButton(QStringLiteral("Tools"));
    connect(back, &QPushButton::clicked, this, &AgentHistoryListView::backRequested);
    top->addWidget(back);
    top->addStretch();
    top->addWidget(plainLabel(QStringLiteral("Agent History"), TextStyle::headline));
    top->addStretch();
    m_clearAll = new QPushButton(QStringLiteral("Clear All"));
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    m_clearAll->setFlat(true);
    m_clearAll->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(systemRed().name()));
    m_clearAll->setToolTip(QStringLiteral("Delete every saved result"));
    connect(m_clearAll, &QPushButton::clicked, this, &AgentHistoryListView::clearAll);
    top->addWidget(m_clearAll);
    column->addLayout(top);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AgentHistoryRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A row opens on a click, as a link would, and on Return.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    // Where the style activates items on a single click, the connection above already covers the
    // click, and a second one would open the row twice.
    if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
            // Ctrl- and Shift-clicks only select (several rows can be deleted at once).
            if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) open(index.row());
        });
    auto* openRow = new QAction(QStringLiteral("Open"), m_list);
    // Opens the current row, not the whole selection, so one page opens even when several rows are
    // selected.
    connect(openRow, &QAction::triggered, this, [this] {
        if (m_list->currentIndex().isValid()) open(m_list->currentIndex().row());
    });
    m_list->addAction(openRow);
    addDeleteAction(m_list, [this](const QList<int>& rows) { deleteRows(rows); });
    column->addWidget(m_list, 1);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("noHistory"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->addStretch();
    auto* symbol = new QLabel(materialIconName(u"clock.arrow.circlepath"));
    symbol->setFont(symbolFont(44));
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setStyleSheet(QStringLiteral("color: %1;").arg(secondaryLabel(palette()).name()));
    empty->addWidget(symbol);
    auto* title = plainLabel(QStringLiteral("No History"), TextStyle::title3, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    empty->addWidget(title);
    QLabel* text = agent_ui::secondaryLabel(QStringLiteral("Your agent results will appear here"),
                                            TextStyle::subheadline, palette());
    text->setAlignment(Qt::AlignCenter);
    empty->addWidget(text);
    empty->addStretch();
    // List and placeholder have the same stretch, and refresh() shows one of them at a time, so
    // the visible one fills the page.
    column->addWidget(m_empty, 1);
    // Added first so that it gets index 0, which closeDetail() returns to.
    m_pages->addWidget(listPage);

    // Visibility is worked out again on a reset alone. A model that announced single inserted or
    // removed rows would need those signals connected here as well.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AgentHistoryListView::refresh);
    refresh();
}

void AgentHistoryListView::refresh() {
    const bool empty = m_model->rowCount() == 0;
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    m_clearAll->setVisible(!empty);
}

void AgentHistoryListView::open(int row) {
    // Covers the row of -1 that an invalid index gives, as well as rows past the end.
    if (row < 0 || row >= m_model->rowCount()) return;
    // Without this, the earlier page would stay in the stack with nothing pointing to it.
    closeDetail();
    // The page takes the entry by value and keeps its own, so it can go on showing it after the
    // history changes.
    m_detail = new AgentHistoryDetailView(m_model->entry(row));
    connect(m_detail, &AgentHistoryDetailView::backRequested, this, &AgentHistoryListView::closeDetail);
    m_pages->addWidget(m_detail);
    m_pages->setCurrentWidget(m_detail);
}

void AgentHistoryListView::closeDetail() {
    // Nothing is open on the first call from open(), so this must be harmless without a page.
    if (!m_detail) return;
    m_pages->setCurrentIndex(0);
    m_pages->removeWidget(m_detail);
    // removeWidget() takes the page out of the stack but does not delete it. Deletion is put off
    // because this slot can run from the page's own backRequested signal, and the sender must
    // survive until that call returns. Clearing the pointer makes detail() report that the list
    // shows.
    m_detail->deleteLater();
    m_detail = nullptr;
    // Gives the keyboard back to the list, so the arrow keys and Return work on the rows again.
    m_list->setFocus();
}

void AgentHistoryListView::deleteRows(const QList<int>& rows) { m_model->deleteRows(rows); }

// Bypasses the model, so the view depends on the model noticing the change in the history they
// share.
void AgentHistoryListView::clearAll() { m_history.clearAll(); }

#include "moc_AgentHistoryViews.cpp"
