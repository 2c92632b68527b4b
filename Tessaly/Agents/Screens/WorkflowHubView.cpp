/*
 * Shows the templates, the user's own workflows and past runs as three tabbed lists, and opens a
 * row as a page over them. Three models read from one engine, and custom delegates paint their
 * rows. A click, the Return key or a link ends in the same open methods, which build a page and
 * hand it to push(); its back signal leads to pop(). m_pages holds the tabbed hub at index 0 and
 * at most one pushed page, while m_tabPages holds the tab contents in the order of the tabs.
 * Deletions are recorded so that they can be undone.
 */
#include "Tessaly/Agents/Screens/AgentWidgets.h"
#include "Tessaly/Agents/Screens/WorkflowViews.h"
#include "Tessaly/Agents/Screens/WorkflowWidgets.h"

#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/Agents/WorkflowModels.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;
using agent_ui::plainLabel;

namespace {

// Left and right margin in pixels, shared by the rows of all three lists and by the tab bar, so
// that their edges line up.
constexpr int kInset = 16;

// A category header or a template card on its rounded background.
class TemplateCardDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Headers and cards share one list, and the model's role tells them apart. A header below
        // the first row is 16 pixels taller, which sets its category off from the cards above.
        const bool header = index.data(WorkflowCatalogueModel::IsHeaderRole).toBool();
        return QSize(option.rect.width(), header ? (index.row() == 0 ? 34 : 50) : 112);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using M = WorkflowCatalogueModel;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Inset at the sides alone; the vertical gaps are cut separately for headers and cards.
        const QRect r = option.rect.adjusted(kInset, 0, -kInset, 0);
        if (index.data(M::IsHeaderRole).toBool()) {
            // Measured from the bottom, so extra row height turns into space above. In a row of 34
            // that starts at 0 the line starts at 9, and in one of 50 at 25, both with the same
            // distance to the first card.
            const QRect line(r.left(), r.bottom() - 24, r.width(), 22);
            drawSymbol(*p, QRectF(line.left(), line.top(), 20, line.height()), index.data(M::SymbolRole).toString(), 16,
                       systemBlue());
            p->setPen(primaryLabel(option.palette));
            p->setFont(textStyleFont(TextStyle::headline));
            p->drawText(line.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data(M::NameRole).toString());
            // This branch leaves early and so has to balance the save() above by itself.
            p->restore();
            return;
        }
        // Taking 6 pixels off at the top and bottom leaves 12 between neighbouring cards, and a
        // card of 100 in a row of 112.
        const QRectF card = QRectF(r).adjusted(0, 6, 0, -6);
        QPainterPath path;
        path.addRoundedRect(card, 14, 14);
        const bool selected = option.state & QStyle::State_Selected;
        p->fillPath(path, selected ? option.palette.highlight().color() : secondaryBackground(option.palette));
        // Focus is drawn apart from the fill, so the current card can be made out even when it is
        // not selected.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(option.palette.highlight().color().darker(120), 1.5));
            p->drawPath(path);
        }
        const RowInk rowInk = ink(option);
        // The tile is centred on the card: 48 high in a card of 100, it leaves 26 above and below.
        const QRectF tile(card.left() + 14, card.center().y() - 24, 48, 48);
        workflow_ui::paintIconTile(*p, tile, 12, index.data(M::ColorRole).value<QColor>(),
                                   index.data(M::SymbolRole).toString(), 22);
        // The text column runs from 14 past the tile to the strip kept for the chevron. In a view
        // 400 wide the card spans 16 to 384, the tile ends at 78, x is 92 and right is 352, which
        // leaves 260 for the text.
        const int x = int(tile.right()) + 14;
        const int right = int(card.right()) - 14 - 18;
        const int width = right - x;
        int y = int(card.top()) + 14;
        p->setPen(rowInk.primary());
        p->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
        // elidedText measures with the painter's current font, so the font must be set before this
        // call.
        p->drawText(QRect(x, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(M::NameRole).toString(), Qt::ElideRight, width));
        y += 20;
        p->setPen(rowInk.secondary());
        p->setFont(textStyleFont(TextStyle::caption));
        // The height is two lines of the font just set. drawText clips to the rectangle, so a
        // longer description ends there and cannot run into the line of steps.
        const QRect description(x, y, width, 2 * p->fontMetrics().lineSpacing());
        p->drawText(description, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    index.data(M::DescriptionRole).toString());
        // Placed from the card's bottom edge, not after the description, so the line stays at the
        // same height whether the description takes one line or two.
        y = int(card.bottom()) - 14 - 16;
        drawSymbol(*p, QRectF(x, y, 14, 16), QStringLiteral("arrow.right.circle"), 12, rowInk.secondary());
        p->setFont(textStyleFont(TextStyle::caption2));
        const QString steps = index.data(M::StepsTextRole).toString();
        p->drawText(QRect(x + 18, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter, steps);
        if (index.data(M::IsTemplateRole).toBool()) {
            // The pill starts 8 pixels after the measured steps text, which depends on the
            // caption2 font still being set. Its width is that of the word plus 12, or 6 on either
            // side.
            const int bx = x + 18 + p->fontMetrics().horizontalAdvance(steps) + 8;
            const QString badge = QStringLiteral("Template");
            const QRectF pill(bx, y, p->fontMetrics().horizontalAdvance(badge) + 12, 16);
            QColor fill = systemBlue();
            fill.setAlphaF(0.10);
            // Without this the pill would be outlined in the text colour left from before. The pen
            // is set again for the word, since NoPen would draw no text.
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(pill, 8, 8);
            p->setPen(rowInk.accent(systemBlue()));
            p->drawText(pill, Qt::AlignCenter, badge);
        }
        // Sits in the 18 pixels that were kept out of the text width above.
        drawSymbol(*p, QRectF(right, card.center().y() - 8, 18, 16), QStringLiteral("chevron.right"), 12,
                   rowInk.secondary());
        p->restore();
    }
};

// A row of a symbol, the name over a line of detail, and a run count at the right edge. The fixed
// 54 pixels fit both lines: less 8 above and below they leave 38, and the second line starts at 22
// and is 16 high.
class UserWorkflowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), 54);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using M = UserWorkflowListModel;
        paintBackground(p, option, index);
        const RowInk rowInk = ink(option);
        p->save();
        const QRect r = option.rect.adjusted(kInset, 8, -kInset, -8);
        // The colour goes through accent() instead of being used as it is, so that it can suit the
        // row's state, such as a selection.
        drawSymbol(*p, QRectF(r.left(), r.top(), 24, r.height()), index.data(M::SymbolRole).toString(), 20,
                   rowInk.accent(index.data(M::ColorRole).value<QColor>()));
        const QString count = index.data(M::RunCountRole).toString();
        p->setFont(textStyleFont(TextStyle::caption2));
        // Measured before the name is drawn, because the name gets what is left. The 8 extra
        // pixels are the gap between the two; without a count the name has the full width.
        const int countWidth = count.isEmpty() ? 0 : p->fontMetrics().horizontalAdvance(count) + 8;
        if (!count.isEmpty()) {
            p->setPen(rowInk.secondary());
            p->drawText(QRect(r.right() - countWidth, r.top(), countWidth, r.height()),
                        Qt::AlignRight | Qt::AlignVCenter, count);
        }
        const int x = r.left() + 24 + 12;
        const int width = r.right() - countWidth - x;
        p->setPen(rowInk.primary());
        p->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
        p->drawText(QRect(x, r.top(), width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(M::NameRole).toString(), Qt::ElideRight, width));
        p->setPen(rowInk.secondary());
        p->setFont(textStyleFont(TextStyle::caption));
        p->drawText(QRect(x, r.top() + 22, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(M::DetailRole).toString());
        p->restore();
    }
};

// A past run: a dot in the status colour, the name, and under it the status, start and duration in
// a row. It uses the same height and line offsets as the user's own workflows, so the two lists
// keep one rhythm.
class HistoryRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), 54);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using M = ExecutionHistoryModel;
        paintBackground(p, option, index);
        const RowInk rowInk = ink(option);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(kInset, 8, -kInset, -8);
        const QColor status = index.data(M::StatusColorRole).value<QColor>();
        p->setPen(Qt::NoPen);
        p->setBrush(rowInk.accent(status));
        // Half the dot's 10 pixels are taken off the centre, so it sits midway between the two
        // lines of text.
        p->drawEllipse(QRectF(r.left(), r.center().y() - 5, 10, 10));
        const int x = r.left() + 10 + 12;
        p->setPen(rowInk.primary());
        p->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
        p->drawText(QRect(x, r.top(), r.right() - x, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(M::NameRole).toString(), Qt::ElideRight, r.right() - x));
        p->setFont(textStyleFont(TextStyle::caption));
        int cx = x;
        // Draws one piece and moves cx past it, so the pieces follow one another whatever their
        // lengths. From 38, a status 50 pixels wide puts the next piece at 96. An empty text
        // returns before cx moves and leaves no double gap.
        const auto part = [&](const QString& text, const QColor& colour) {
            if (text.isEmpty()) return;
            p->setPen(colour);
            p->drawText(QRect(cx, r.top() + 22, r.right() - cx, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
            cx += p->fontMetrics().horizontalAdvance(text) + 8;
        };
        part(index.data(M::StatusTextRole).toString(), rowInk.accent(status));
        part(index.data(M::StartedTextRole).toString(), rowInk.secondary());
        part(index.data(M::DurationTextRole).toString(), rowInk.secondary());
        p->restore();
    }
};

// Common set-up of the three lists. The delegate becomes a child of the list, as a view does not
// own its delegate; the model keeps the parent it already has.
QListView* hubList(const QString& name, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    auto* list = new QListView;
    list->setObjectName(name);
    list->setModel(model);
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The size hints use the width of the view, so the rows must be laid out again when it is
    // resized.
    list->setResizeMode(QListView::Adjust);
    return list;
}

// Opens the row on Return or a plain click, as a link would.
template <typename Open>
void openOnActivation(QListView* list, Open open) {
    // The list itself is the context object, so the connection ends with it. Just the row number
    // is passed on, and the open methods look it up in their model.
    QObject::connect(list, &QListView::activated, list, [open](const QModelIndex& index) { open(index.row()); });
    // Some styles already send activated on a single click. Connecting clicked there as well would
    // open the row twice, so it is added for the other styles alone.
    if (!list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, list))
        QObject::connect(list, &QListView::clicked, list, [open](const QModelIndex& index) {
            // A click with Ctrl or Shift is meant to change the selection, as in the list of own
            // workflows, and must not leave the page.
            if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) open(index.row());
        });
}

}  // namespace

// Supplies the application's shared engine and leaves all the building to the other constructor,
// which accepts any engine that outlives the view.
WorkflowHubView::WorkflowHubView(const QString& back, QWidget* parent)
    : WorkflowHubView(WorkflowEngine::shared(), back, parent) {}

WorkflowHubView::WorkflowHubView(WorkflowEngine& engine, const QString& back, QWidget* parent)
    : QWidget(parent),
      m_engine(engine),
      m_catalogueModel(new WorkflowCatalogueModel(engine, this)),
      m_mineModel(new UserWorkflowListModel(engine, this)),
      m_historyModel(new ExecutionHistoryModel(engine, this)) {
    // The three models already exist here, made in the initialiser list as children of this view,
    // because the lists below are built on them.
    setObjectName(QStringLiteral("WorkflowHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* hub = new QWidget;
    auto* column = new QVBoxLayout(hub);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 6);
    QPushButton* backButton = nullptr;
    // The button is made only if there is somewhere to go back to, as told by the text. It emits a
    // signal and leaves the move to the owner.
    if (!back.isEmpty()) {
        backButton = agent_ui::backButton(back);
        connect(backButton, &QPushButton::clicked, this, &WorkflowHubView::backRequested);
        top->addWidget(backButton);
    }
    top->addStretch();
    top->addWidget(plainLabel(QStringLiteral("Workflows"), TextStyle::headline));
    top->addStretch();
    auto* create = new QToolButton;
    create->setObjectName(QStringLiteral("createWorkflow"));
    create->setIcon(symbolIcon(QStringLiteral("plus.circle.fill"), brandPrimary(), 24));
    create->setIconSize(QSize(24, 24));
    create->setAutoRaise(true);
    create->setToolTip(QStringLiteral("Create workflow (Ctrl+N)"));
    create->setAccessibleName(QStringLiteral("Create workflow"));
    // The platform's standard key for a new item.
    create->setShortcut(QKeySequence::New);
    connect(create, &QToolButton::clicked, this, &WorkflowHubView::openCreate);
    top->addWidget(create);
    column->addLayout(top);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("workflowTabs"));
    m_tabs->setAccessibleName(QStringLiteral("View"));
    // The order of the tabs is a rule: the index goes straight to m_tabPages, and selectTab()
    // casts its enum value to it. A new tab needs its page and its enum value in the same place.
    m_tabs->addTab(QStringLiteral("Templates"));
    m_tabs->addTab(QStringLiteral("My Workflows"));
    m_tabs->addTab(QStringLiteral("History"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    auto* tabLine = new QHBoxLayout;
    tabLine->setContentsMargins(kInset, 8, kInset, 8);
    tabLine->addWidget(m_tabs);
    column->addLayout(tabLine);

    m_tabPages = new QStackedWidget;
    m_templates = hubList(QStringLiteral("templateList"), m_catalogueModel, new TemplateCardDelegate);
    m_templates->setSelectionMode(QAbstractItemView::SingleSelection);
    openOnActivation(m_templates, [this](int row) { openTemplate(row); });
    m_tabPages->addWidget(m_templates);

    // A stack of its own lets the list give way to the empty state inside the tab. Both must be
    // added to it directly, because refresh() finds the stack as the list's parent.
    auto* minePage = new QStackedWidget;
    m_mine = hubList(QStringLiteral("mineList"), m_mineModel, new UserWorkflowDelegate);
    m_mine->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // This list allows several rows to be selected, so opening goes by the row that was clicked or
    // activated, not by the selection.
    openOnActivation(m_mine, [this](int row) { openMine(row); });
    auto* openRow = new QAction(QStringLiteral("Open"), m_mine);
    connect(openRow, &QAction::triggered, this, [this] {
        // The action carries no row, so the current one is used; in an empty list there is none,
        // and nothing opens.
        if (m_mine->currentIndex().isValid()) openMine(m_mine->currentIndex().row());
    });
    m_mine->addAction(openRow);
    addDeleteAction(m_mine, [this](const QList<int>& rows) { deleteMine(rows); });
    minePage->addWidget(m_mine);
    m_mineEmpty = workflow_ui::emptyState(QStringLiteral("noCustomWorkflows"), QStringLiteral("gearshape.2"),
                                          QStringLiteral("No Custom Workflows"),
                                          QStringLiteral("Create custom workflows or use a template to get started"));
    minePage->addWidget(m_mineEmpty);
    m_tabPages->addWidget(minePage);

    auto* historyPage = new QStackedWidget;
    m_history = hubList(QStringLiteral("historyList"), m_historyModel, new HistoryRowDelegate);
    m_history->setSelectionMode(QAbstractItemView::SingleSelection);
    openOnActivation(m_history, [this](int row) { openExecution(row); });
    historyPage->addWidget(m_history);
    m_historyEmpty =
        workflow_ui::emptyState(QStringLiteral("noHistory"), QStringLiteral("clock.arrow.circlepath"),
                                QStringLiteral("No History"), QStringLiteral("Run a workflow to see results here"));
    historyPage->addWidget(m_historyEmpty);
    m_tabPages->addWidget(historyPage);
    column->addWidget(m_tabPages, 1);
    // Added before any other page, which makes it index 0, the place to which pop() returns.
    m_pages->addWidget(hub);

    connect(m_tabs, &QTabBar::currentChanged, m_tabPages, &QStackedWidget::setCurrentIndex);
    // The empty states follow modelReset alone. If a model came to report single insertions or
    // removals instead, those signals would have to be connected too.
    connect(m_mineModel, &QAbstractItemModel::modelReset, this, &WorkflowHubView::refresh);
    connect(m_historyModel, &QAbstractItemModel::modelReset, this, &WorkflowHubView::refresh);
    // The models may have had their rows before the connections were made, so the first choice
    // between list and empty state is made here.
    refresh();
}

void WorkflowHubView::refresh() {
    const auto show = [](QWidget* list, QWidget* empty, bool isEmpty) {
        // A page in a QStackedWidget is its direct child, which is what makes the cast valid.
        // Wrapping either list in another widget would break it.
        static_cast<QStackedWidget*>(list->parentWidget())->setCurrentWidget(isEmpty ? empty : list);
    };
    show(m_mine, m_mineEmpty, m_mineModel->rowCount() == 0);
    show(m_history, m_historyEmpty, m_historyModel->rowCount() == 0);
}

void WorkflowHubView::selectTab(Tab tab) { m_tabs->setCurrentIndex(int(tab)); }

// At most one page lies over the hub: an earlier one is removed first, so opening links one after
// another does not pile pages up. The stack takes ownership of the new page.
void WorkflowHubView::push(QWidget* page) {
    pop();
    m_pushed = page;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // Moves the keyboard from the hidden list to the page, so that keys act on what is visible.
    page->setFocus();
}

void WorkflowHubView::pop() {
    // Makes the call harmless when nothing is pushed, which push() relies on for the first page.
    if (!m_pushed) return;
    m_pages->setCurrentIndex(0);
    m_pages->removeWidget(m_pushed);
    // removeWidget does not delete the page. The deletion is deferred because pop() is called from
    // the page's own backRequested signal, and deleting the sender at once would pull it away
    // while its code still runs.
    m_pushed->deleteLater();
    m_pushed = nullptr;
}

void WorkflowHubView::openTemplate(int row) {
    const std::optional<Workflow> workflow = m_catalogueModel->workflow(row);
    // The model gives no workflow for a category header, so activating one does nothing.
    if (!workflow) return;
    auto* page = new WorkflowDetailView(*workflow, m_engine);
    connect(page, &WorkflowDetailView::backRequested, this, &WorkflowHubView::pop);
    push(page);
}

void WorkflowHubView::openMine(int row) {
    // Keeps a row number that is out of step with the model, or negative, from reaching the
    // lookup.
    if (row < 0 || row >= m_mineModel->rowCount()) return;
    auto* page = new WorkflowDetailView(m_mineModel->workflow(row), m_engine);
    connect(page, &WorkflowDetailView::backRequested, this, &WorkflowHubView::pop);
    push(page);
}

void WorkflowHubView::openExecution(int row) {
    // The number can come straight from a link, so it may be anything: with three runs in the
    // list, history/7 selects the tab and opens no page.
    if (row < 0 || row >= m_historyModel->rowCount()) return;
    auto* page = new ExecutionDetailView(m_historyModel->execution(row), QStringLiteral("Workflows"));
    connect(page, &ExecutionDetailView::backRequested, this, &WorkflowHubView::pop);
    push(page);
}

void WorkflowHubView::openCreate() {
    // A second request brings the open dialog to the front, so what has been typed there is kept.
    // The visibility test matters because a closed dialog is deleted a little later and could
    // still be found here.
    if (m_create && m_create->isVisible()) {
        m_create->raise();
        return;
    }
    m_create = new CreateWorkflowView(m_engine, this);
    m_create->setAttribute(Qt::WA_DeleteOnClose);
    m_create->open();
}

void WorkflowHubView::deleteMine(const QList<int>& rows) {
    // Taken as the list stands before anything goes; put back where each stood.
    const QList<std::pair<qsizetype, Workflow>> entries = m_mineModel->entries(rows);
    // With nothing to delete, no empty step is added to the undo history.
    if (entries.isEmpty()) return;
    // Deletes by id because the row numbers of the remaining entries shift with each removal.
    for (const auto& entry : entries) m_engine.deleteWorkflows(entry.second.id);
    auto ascending = entries;
    // Putting back from the lowest position up makes each position fit again. If 1 and 3 go from
    // P, Q, R, S, then P, R are left; Q at 1 gives P, Q, R, and S at 3 completes the list.
    // Starting with 3 would point past the end of a list of two.
    std::sort(ascending.begin(), ascending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The first function undoes the deletion and the second repeats it. Both capture the entries
    // by value, since they run long after this method has returned.
    recordStoreChange(
        this, entries.size() == 1 ? QStringLiteral("Delete Workflow") : QStringLiteral("Delete Workflows"), m_engine,
        [ascending](WorkflowEngine& engine) {
            for (const auto& [position, workflow] : ascending) engine.insertWorkflow(workflow, position);
        },
        [entries](WorkflowEngine& engine) {
            for (const auto& entry : entries) engine.deleteWorkflows(entry.second.id);
        });
}

// Understands mine, history, history/n, template/n and new, with or without a leading slash. Other
// words are ignored.
void WorkflowHubView::openPath(const QString& path) {
    // A link that comes while the lists are still being read opens once they are in.
    if (m_engine.isLoading()) {
        // Single shot, so the link opens once and not again after a later load. The call starts
        // over from the top and checks isLoading() afresh, and the connection is dropped if the
        // view is deleted first.
        connect(
            &m_engine, &WorkflowEngine::loaded, this, [this, path] { openPath(path); }, Qt::SingleShotConnection);
        return;
    }
    // Skipping empty parts drops the leading slash, so "/history/2" gives "history" and "2".
    // value() returns an empty string for a missing part, and toInt then leaves ok false.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const QString first = parts.value(0);
    bool ok = false;
    const int n = parts.value(1).toInt(&ok);
    if (first == u"mine") {
        selectTab(mineTab);
    } else if (first == u"history") {
        selectTab(historyTab);
        // Without a valid number the link just selects the tab.
        if (ok) openExecution(n);
    } else if (first == u"template" && ok) {
        // The n-th card, counted over the cards only.
        for (int row = 0, card = 0; row < m_catalogueModel->rowCount(); ++row) {
            // Headers take up rows but not numbers. With the rows header, card, card, header,
            // card, template/2 opens row 4, as the cards count from 0. A number that is negative
            // or too high matches none, and nothing opens.
            if (!m_catalogueModel->workflow(row)) continue;
            if (card++ == n) {
                openTemplate(row);
                break;
            }
        }
    } else if (first == u"new") {
        openCreate();
    }
}

// Links a "workflow-hub" address to the hub's window, which is looked up when the link arrives,
// not when this is called.
void registerWorkflowLinks(QWidget* root) {
    // The handler is kept by the registry and may be called after root is gone; the QPointer is
    // null by then, where a plain pointer would dangle.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("workflow-hub"), [guard](const QUrl& url) {
        auto* hub = screenWindow<WorkflowHubView>(guard, QStringLiteral("Workflows"));
        // There may be no window to use, hence the test. The path alone is passed on, so other
        // parts of the address have no effect here.
        if (hub) hub->openPath(url.path());
    });
}
