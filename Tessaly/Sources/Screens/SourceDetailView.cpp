/*
 * Shows one source with its type, address, last error and items, and offers refresh, rename and
 * mark-all-read. The view keeps only the source's id and asks the hub for the rest, so rebuild()
 * can run on every changed signal and also copes with a source that has been removed. Actions go
 * to the hub, and the display follows when the hub reports a change. Opening an item marks it read
 * and, if its link passes the check, hands it to the link opener.
 */
#include "Tessaly/Secretary/InlineMarkdown.h"
#include "Tessaly/Sources/Screens/SourceRows.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"

#include <QAction>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace sources_ui;
using namespace ts::design;

namespace {
// The id is taken by value, so the running task has its own copy and does not depend on the view.
// The hub is only pointed to and must outlive the task.
QCoro::Task<> runRefresh(SourceHub* hub, QUuid id) {
    QCoro::Task<> refreshing = hub->refresh(id, true);
    co_await std::move(refreshing);
}
}  // namespace

SourceDetailView::SourceDetailView(SourceHub& hub, QUuid sourceID, QWidget* parent)
    : QWidget(parent), m_hub(hub), m_id(sourceID), m_open(defaultLinkOpener()) {
    setObjectName(QStringLiteral("SourceDetailView"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QPushButton* back = backButton(QStringLiteral("Sources"));
    connect(back, &QPushButton::clicked, this, &SourceDetailView::backRequested);
    top->addWidget(back);
    m_title = plainTextLabel({}, TextStyle::title2, QFont::Bold);
    m_title->setObjectName(QStringLiteral("title"));
    top->addWidget(m_title, 1);
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("sourceMenu"));
    menuButton->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), palette().color(QPalette::ButtonText)));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    QAction* refreshAction = menu->addAction(symbolIcon(QStringLiteral("arrow.clockwise"), systemBlue()),
                                             QStringLiteral("Refresh"), this, &SourceDetailView::refresh);
    refreshAction->setShortcut(QKeySequence::Refresh);
    menu->addAction(symbolIcon(QStringLiteral("checkmark.circle"), systemBlue()), QStringLiteral("Mark All Read"), this,
                    &SourceDetailView::markAllRead);
    QAction* renameAction = menu->addAction(symbolIcon(QStringLiteral("pencil"), systemBlue()),
                                            QStringLiteral("Rename"), this, [this] { rename(); });
    renameAction->setShortcut(QKeySequence(Qt::Key_F2));
    // The actions are added to the view as well as to the menu: with this context, their shortcuts
    // then work while focus is anywhere inside the view, with the menu closed.
    for (QAction* a : {refreshAction, renameAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    menuButton->setMenu(menu);
    top->addWidget(menuButton);
    column->addLayout(top);

    auto* info = new QFormLayout;
    m_type = new QLabel;
    m_type->setObjectName(QStringLiteral("typeValue"));
    m_address = new QLabel;
    m_address->setObjectName(QStringLiteral("addressValue"));
    m_address->setWordWrap(true);
    // Limits a long wrapped address to about two lines, so it cannot push the items off the view.
    m_address->setMaximumHeight(2 * fontMetrics().lineSpacing() + 2);
    // The address is text that was typed in. Plain format shows any markup in it literally instead
    // of letting QLabel detect rich text.
    for (QLabel* l : {m_type, m_address}) l->setTextFormat(Qt::PlainText);
    info->addRow(QStringLiteral("Type"), m_type);
    info->addRow(QStringLiteral("Address"), m_address);
    column->addLayout(info);
    m_error = plainTextLabel({}, TextStyle::caption);
    m_error->setObjectName(QStringLiteral("sourceError"));
    m_error->setStyleSheet(QStringLiteral("color: %1").arg(systemRed().name()));
    column->addWidget(m_error);

    m_itemsHeader = sectionHeader(QString());
    m_itemsHeader->setObjectName(QStringLiteral("itemsHeader"));
    column->addWidget(m_itemsHeader);
    m_emptyText = plainTextLabel({}, TextStyle::body);
    m_emptyText->setObjectName(QStringLiteral("itemsEmpty"));
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_emptyText);
    m_items = new QStandardItemModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("itemsList"));
    m_list->setItemDelegate(new SourceRowDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_items);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& i) { openItem(i.data(IdRole).toString()); });
    column->addWidget(m_list, 1);

    // Connected before the first fill below; from then on each change in the hub refills the view.
    connect(&m_hub, &SourceHub::changed, this, &SourceDetailView::rebuild);
    rebuild();
}

// Falls back to a general word when the hub no longer knows the id.
QString SourceDetailView::title() const {
    const std::optional<DataSource> s = m_hub.source(m_id);
    return s ? s->name : QStringLiteral("Source");
}

void SourceDetailView::rebuild() {
    const std::optional<DataSource> s = m_hub.source(m_id);
    m_title->setText(title());
    // Clearing the model loses the selection, so the current item's id is noted first and looked
    // up again after the refill.
    const QString current = m_list->currentIndex().data(IdRole).toString();
    m_items->clear();
    // Without a source these are all hidden, and the early return leaves an empty list under the
    // fallback title. With one they are all shown here, so the error and empty-text lines must get
    // their own visibility after this loop.
    for (QWidget* w : std::initializer_list<QWidget*>{m_type, m_address, m_itemsHeader, m_emptyText, m_error})
        w->setVisible(s.has_value());
    if (!s) return;
    m_type->setText(sourceKindTitle(s->kind));
    m_address->setText(s->input);
    m_error->setText(s->lastError.value_or(QString()));
    m_error->setVisible(s->lastError.has_value());
    const bool calendar = s->kind == SourceKind::calendar;
    m_itemsHeader->setText(calendar ? QStringLiteral("Upcoming") : QStringLiteral("Latest"));
    // A local list that is sorted for display: calendars start with the soonest event, other kinds
    // with the newest item.
    QList<SourceItem> items = m_hub.items(m_id);
    if (calendar)
        SourceHub::sortSoonestFirst(items);
    else
        SourceHub::sortNewestFirst(items);
    for (const SourceItem& item : items) m_items->appendRow(sourceItemRowItem(item, s->kind));
    // The text is chosen on each rebuild, but it is seen only when there are no items. A source
    // that is refreshing and still has items shows the items.
    m_emptyText->setText(m_hub.syncing().contains(m_id) ? QStringLiteral("Refreshing…")
                                                        : QStringLiteral("Nothing yet. Press F5 to refresh."));
    m_emptyText->setVisible(items.isEmpty());
    // Finds the row by id rather than by position, as new items may have moved it. If the item is
    // gone, nothing is selected.
    const QModelIndexList found = m_items->match(m_items->index(0, 0), IdRole, current, 1, Qt::MatchExactly);
    if (!current.isEmpty() && !found.isEmpty()) m_list->setCurrentIndex(found.first());
}

// The loop copies the link out and ends before the item is marked, so a change the mark sets off
// cannot disturb the walk. An id that is not found leaves the link empty, and nothing is opened.
void SourceDetailView::openItem(const QString& itemID) {
    std::optional<QUrl> link;
    for (const SourceItem& item : m_hub.items(m_id))
        if (item.id == itemID) link = item.link;
    m_hub.markRead(itemID);
    // Links come from the feed: only web and mail links leave the application.
    if (link && secretary::isOpenableLink(*link)) m_open(*link);
}

// Starts the refresh and returns without waiting. The completion handler is empty because results
// are shown through the hub's changed signal.
void SourceDetailView::refresh() {
    QCoro::connect(runRefresh(&m_hub, m_id), this, [] {});
}

void SourceDetailView::markAllRead() { m_hub.markAllRead(m_id); }

// Opens the prompt without blocking and returns it. An earlier prompt is closed first, so there is
// one at a time, and each deletes itself on closing.
QInputDialog* SourceDetailView::rename() {
    if (m_prompt) m_prompt->close();
    m_prompt = new QInputDialog(this);
    m_prompt->setObjectName(QStringLiteral("renamePrompt"));
    m_prompt->setAttribute(Qt::WA_DeleteOnClose);
    m_prompt->setWindowTitle(QStringLiteral("Rename"));
    m_prompt->setLabelText(QStringLiteral("Name"));
    m_prompt->setOkButtonText(QStringLiteral("Save"));
    m_prompt->setCancelButtonText(QStringLiteral("Cancel"));
    const std::optional<DataSource> s = m_hub.source(m_id);
    m_prompt->setTextValue(s ? s->name : QString());
    // textValueSelected is emitted only when the prompt is accepted, so Cancel leaves the name
    // alone. The hub is given the text exactly as entered.
    connect(m_prompt, &QInputDialog::textValueSelected, this,
            [this](const QString& name) { m_hub.rename(m_id, name); });
    m_prompt->open();
    return m_prompt;
}
