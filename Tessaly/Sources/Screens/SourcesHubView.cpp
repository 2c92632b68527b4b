/*
 * Builds the sources screen as a stack: its first page holds the painted lists of connected
 * sources, quick links and suggestions, and the detail of one source is pushed on top. Rows carry
 * an id in IdRole, and an activated or selected row is looked up again in the hub by that id.
 * Removing and pausing go to the hub and leave the models alone; SourceHub::changed then runs
 * rebuild(), which refills the three models. Syncs run as coroutines whose end the view ignores.
 */
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Sources/Screens/SourceRows.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace sources_ui;
using namespace ts::design;

namespace {

// The order here is the order of the entries in the add menu.
constexpr std::array allKinds{SourceKind::feed, SourceKind::calendar, SourceKind::jobBoard,
                              SourceKind::news, SourceKind::webPage,  SourceKind::appLink};

// Gives a null UUID when the text is missing or isn't a UUID. Meant for connected and quick link
// rows; a suggestion row keeps a preset id in the same role.
QUuid rowUuid(const QModelIndex& index) { return QUuid::fromString(index.data(IdRole).toString()); }

// The hub is used across a suspension, so it must outlive the sync.
QCoro::Task<> runSync(SourceHub* hub, bool force) {
    QCoro::Task<> syncing = hub->sync(force);
    co_await std::move(syncing);
}

}  // namespace

// The models and lists have to exist before the signal connections, and those before the closing
// rebuild(), which uses all of them.
SourcesHubView::SourcesHubView(SourceHub& hub, QWidget* parent)
    : QWidget(parent), m_hub(hub), m_open(defaultLinkOpener()) {
    setObjectName(QStringLiteral("SourcesHubView"));
    QHBoxLayout* top = nullptr;
    QWidget* page = stackedScreen(this, &m_stack, QStringLiteral("Sources & Connections"), &top);
    // The cast is unchecked: it relies on stackedScreen() giving the page a QVBoxLayout. The quick
    // links section below relies on the same of listSection().
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(refresh, &QToolButton::clicked, this, &SourcesHubView::refresh);
    top->addWidget(refresh);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addSourceMenu"));
    add->setIcon(symbolIcon(QStringLiteral("plus"), palette().color(QPalette::ButtonText)));
    add->setToolTip(QStringLiteral("Add a source (Ctrl+N)"));
    add->setAccessibleName(QStringLiteral("Add a source"));
    add->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(add);
    for (SourceKind kind : allKinds) {
        QAction* entry = menu->addAction(symbolIcon(sourceKindSymbol(kind), systemBlue()), sourceKindTitle(kind));
        // The UUID is made when the entry is triggered, so choosing the same kind twice starts two
        // different sources. The kind is captured by value because the loop variable is gone by
        // then.
        connect(entry, &QAction::triggered, this, [this, kind] { showAdd({QUuid::createUuid(), kind, {}, {}}); });
    }
    add->setMenu(menu);
    top->addWidget(add);

    QVBoxLayout* column = scrolledColumn(pageLayout);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 4, 0, 4);
    emptyColumn->addWidget(
        plainTextLabel(QStringLiteral("Bring your information in"), TextStyle::headline, QFont::DemiBold));
    QLabel* pitch = plainTextLabel(
        QStringLiteral("Connect feeds, calendars, job boards, news searches and pages you rely on. Tessaly refreshes "
                       "them from this device and turns them into next steps."),
        TextStyle::subheadline);
    pitch->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(pitch);
    column->addWidget(m_empty);

    m_connected = new QStandardItemModel(this);
    m_connectedSection =
        listSection(QStringLiteral("Connected"), QStringLiteral("connectedList"), m_connected, &m_connectedList);
    column->addWidget(m_connectedSection);

    m_quickLinks = new QStandardItemModel(this);
    QWidget* quickSection =
        listSection(QStringLiteral("Quick Links"), QStringLiteral("quickLinksList"), m_quickLinks, &m_quickList);
    auto* quickColumn = static_cast<QVBoxLayout*>(quickSection->layout());
    auto* addLink =
        new QPushButton(symbolIcon(QStringLiteral("plus.app"), systemBlue()), QStringLiteral("Add an app or website"));
    addLink->setObjectName(QStringLiteral("addQuickLinkButton"));
    connect(addLink, &QPushButton::clicked, this, [this] {
        showAdd({QUuid::createUuid(), SourceKind::appLink, {}, {}});
    });
    // Starts empty and hidden; openQuickLink() shows it when a link is rejected and hides it at
    // the next link that resolves.
    m_quickMessage = footerLabel({}, QStringLiteral("quickLinkMessage"));
    m_quickMessage->setForegroundRole(QPalette::WindowText);
    setTextColor(m_quickMessage, systemRed());
    m_quickMessage->hide();
    quickColumn->addWidget(m_quickMessage);
    quickColumn->addWidget(addLink, 0, Qt::AlignLeft);
    quickColumn->addWidget(footerLabel(QStringLiteral("One click opens the app or site you use alongside Tessaly."),
                                       QStringLiteral("quickLinksFooter")));
    column->addWidget(quickSection);

    m_suggestions = new QStandardItemModel(this);
    m_suggestionsSection = listSection(QStringLiteral("Suggested for Tessaly"), QStringLiteral("suggestionsList"),
                                       m_suggestions, &m_suggestionsList);
    column->addWidget(m_suggestionsSection);

    QLabel* footer = plainTextLabel(
        QStringLiteral(
            "Refreshes go straight from your device to each source over HTTPS, without cookies or an account. "
            "Nothing is sent to Corvane. Sources and their items are stored encrypted on this device."),
        TextStyle::caption);
    footer->setObjectName(QStringLiteral("privacyFooter"));
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footer);
    column->addStretch(1);

    connect(m_connectedList, &QListView::activated, this, [this](const QModelIndex& i) { openSource(rowUuid(i)); });
    connect(m_quickList, &QListView::activated, this, [this](const QModelIndex& i) { openQuickLink(rowUuid(i)); });
    connect(m_suggestionsList, &QListView::activated, this,
            [this](const QModelIndex& i) { addSuggestion(i.data(IdRole).toString()); });
    // The suggestions list is left out: its rows are presets and not sources in the hub, so there
    // is nothing to remove or pause.
    for (QListView* list : {m_connectedList, m_quickList})
        connect(list, &QListView::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { showContextMenu(list, pos); });

    auto* refreshKey = new QAction(QStringLiteral("Refresh"), this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    connect(refreshKey, &QAction::triggered, this, &SourcesHubView::refresh);
    auto* newKey = new QAction(QStringLiteral("Add a source"), this);
    newKey->setShortcut(QKeySequence::New);
    connect(newKey, &QAction::triggered, this, [this] { showAdd({QUuid::createUuid(), SourceKind::feed, {}, {}}); });
    auto* removeKey = new QAction(QStringLiteral("Remove"), this);
    removeKey->setObjectName(QStringLiteral("removeAction"));
    removeKey->setShortcut(QKeySequence::Delete);
    connect(removeKey, &QAction::triggered, this, &SourcesHubView::removeSelected);
    auto* pauseKey = new QAction(QStringLiteral("Pause or Resume"), this);
    pauseKey->setObjectName(QStringLiteral("pauseAction"));
    pauseKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(pauseKey, &QAction::triggered, this, &SourcesHubView::togglePauseSelected);
    // The actions belong to the view but are added to the first page, and the shortcut context
    // follows the widget they are added to. The keys therefore work while focus is inside that
    // page and not while a detail screen, its sibling in the stack, has the focus.
    for (QAction* a : {refreshKey, newKey, removeKey, pauseKey}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        page->addAction(a);
    }

    connect(&m_hub, &SourceHub::changed, this, &SourcesHubView::rebuild);
    rebuild();
}

// Clearing the models drops the current rows, so their ids are noted first and looked up again
// once the rows are back. An index or item pointer taken before a rebuild is no longer valid after
// it.
void SourcesHubView::rebuild() {
    // With no current row the index is invalid and the id comes out empty, which restore() below
    // treats as nothing to select.
    const auto keep = [](QListView* list) { return list->currentIndex().data(IdRole).toString(); };
    const QString connectedCurrent = keep(m_connectedList), quickCurrent = keep(m_quickList);
    m_connected->clear();
    m_quickLinks->clear();
    m_suggestions->clear();
    for (const DataSource& s : m_hub.sources()) {
        // App links go to the quick links; the other kinds go to the connected list.
        if (s.kind != SourceKind::appLink) {
            m_connected->appendRow(sourceRowItem(m_hub, s));
            continue;
        }
        auto* row = new QStandardItem(s.name);
        row->setData(s.id.toString(QUuid::WithoutBraces), IdRole);
        row->setIcon(symbolIcon(QStringLiteral("arrow.up.forward.app.fill"), systemBlue()));
        // Shows just the first line of the input: "a\nb" gives "a".
        row->setData(s.input.section(u'\n', 0, 0), DetailRole);
        m_quickLinks->appendRow(row);
    }
    for (const SourcePreset& preset : sourcePresets()) {
        // A preset counts as present when kind and input both match exactly. Renaming or pausing
        // the source doesn't bring the suggestion back, while removing it does.
        const bool present = std::any_of(m_hub.sources().begin(), m_hub.sources().end(), [&](const DataSource& s) {
            return s.kind == preset.kind && s.input == preset.input;
        });
        if (present) continue;
        auto* row = new QStandardItem(preset.name);
        row->setData(preset.id(), IdRole);
        row->setIcon(symbolIcon(sourceKindSymbol(preset.kind), systemBlue()));
        row->setData(preset.detail, DetailRole);
        row->setData(QStringLiteral("plus.circle.fill"), TrailingSymbolRole);
        m_suggestions->appendRow(row);
    }
    // If the source was removed in the meantime, nothing matches and the list is left without a
    // restored row.
    const auto restore = [](QListView* list, const QString& id) {
        const QModelIndexList found = list->model()->match(list->model()->index(0, 0), IdRole, id, 1, Qt::MatchExactly);
        if (!id.isEmpty() && !found.isEmpty()) list->setCurrentIndex(found.first());
    };
    restore(m_connectedList, connectedCurrent);
    restore(m_quickList, quickCurrent);
    // Needs the final rows, since the lists are as tall as their contents and the page does the
    // scrolling.
    for (QListView* list : {m_connectedList, m_quickList, m_suggestionsList}) fitHeight(list);
    // Suggestions don't count here: the introduction stays until there is a connected source or a
    // quick link. The quick links section is never hidden, because it holds the button that adds
    // one.
    m_empty->setVisible(m_connected->rowCount() == 0 && m_quickLinks->rowCount() == 0);
    m_connectedSection->setVisible(m_connected->rowCount() > 0);
    m_suggestionsSection->setVisible(m_suggestions->rowCount() > 0);
}

// Runs at each show, also when a minimized window comes back, and asks for a sync without force;
// refresh() is the forced one. The callback is empty because new rows arrive through
// SourceHub::changed.
void SourcesHubView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QCoro::connect(runSync(&m_hub, false), this, [] {});
}

void SourcesHubView::refresh() {
    QCoro::connect(runSync(&m_hub, true), this, [] {});
}

// Closes an open detail first, so the stack holds at most one above the first page. The link
// opener is copied here; a later setLinkOpener() doesn't reach a detail that is already open.
SourceDetailView* SourcesHubView::openSource(const QUuid& id) {
    back();
    m_detail = new SourceDetailView(m_hub, id);
    m_detail->setLinkOpener(m_open);
    connect(m_detail, &SourceDetailView::backRequested, this, &SourcesHubView::back);
    // The detail is made without a parent; the stack takes ownership here.
    m_stack->addWidget(m_detail);
    m_stack->setCurrentWidget(m_detail);
    return m_detail;
}

void SourcesHubView::back() {
    if (!m_detail) return;
    m_stack->removeWidget(m_detail);
    // The call may come from the detail's own backRequested signal, so deleting it at once would
    // destroy the sender while it is still emitting. Clearing m_detail right away makes a second
    // back() do nothing.
    m_detail->deleteLater();
    m_detail = nullptr;
    m_stack->setCurrentIndex(0);
}

AddSourceSheet* SourcesHubView::showAdd(AddSourceDraft draft) {
    // Closing a visible dialog runs its reject(), so a sheet that is replaced goes through the
    // same path as one the user cancels.
    if (m_sheet) m_sheet->close();
    m_sheet = new AddSourceSheet(m_hub, std::move(draft), QSet<SourceKind>(allKinds.begin(), allKinds.end()), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once instead of waiting for an answer, so the caller gets a sheet that is still
    // open. It deletes itself on close, and the QPointer then turns null.
    m_sheet->open();
    return m_sheet;
}

void SourcesHubView::openQuickLink(const QUuid& id) {
    const std::optional<DataSource> s = m_hub.source(id);
    if (!s) return;
    try {
        // Resolving comes first because it may throw: a message from an earlier link is hidden
        // only when this one resolves, and is otherwise replaced by the new reason after the
        // source's name.
        const QUrl url = SourceResolver::appLink(s->input);
        m_quickMessage->hide();
        m_open(url);
    } catch (const SourceResolver::ResolveError& error) {
        // An input the resolver rejects opens nothing and says why.
        m_quickMessage->setText(s->name + QStringLiteral(": ") + error.message());
        m_quickMessage->show();
    }
}

// Only fills in the sheet; nothing is added to the hub here. The presets are read anew, so an id
// that is no longer among them opens nothing.
void SourcesHubView::addSuggestion(const QString& presetID) {
    for (const SourcePreset& preset : sourcePresets())
        if (preset.id() == presetID) showAdd({QUuid::createUuid(), preset.kind, preset.name, preset.input});
}

// Lets the Delete and pause keys act on the list that has the keyboard focus, as both lists can
// have a current row at the same time. Elsewhere, such as in the suggestions, it gives null and
// the keys do nothing.
QListView* SourcesHubView::focusedList() const {
    if (m_quickList->hasFocus()) return m_quickList;
    if (m_connectedList->hasFocus()) return m_connectedList;
    return nullptr;
}

// Gives a copy of the source as the hub has it now, or nothing when no row is current or the hub
// no longer knows the id.
std::optional<DataSource> SourcesHubView::selectedSource() const {
    QListView* list = focusedList();
    if (!list || !list->currentIndex().isValid()) return std::nullopt;
    return m_hub.source(rowUuid(list->currentIndex()));
}

// Removes at once, without asking.
void SourcesHubView::removeSelected() {
    if (const auto s = selectedSource()) m_hub.remove(s->id);
}

// App links are skipped, as in the context menu, which offers them no pause entry.
void SourcesHubView::togglePauseSelected() {
    if (const auto s = selectedSource(); s && s->kind != SourceKind::appLink) m_hub.setEnabled(s->id, !s->enabled);
}

void SourcesHubView::showContextMenu(QListView* list, const QPoint& pos) {
    const QModelIndex index = list->indexAt(pos);
    if (!index.isValid()) return;
    // Makes the clicked row current, so the highlighted row is the one the menu acts on.
    list->setCurrentIndex(index);
    const std::optional<DataSource> s = m_hub.source(rowUuid(index));
    if (!s) return;
    QMenu menu(this);
    // The menu runs its own event loop, during which a rebuild may replace the rows. The entries
    // therefore capture the id and not the index.
    const QUuid id = s->id;
    menu.addAction(symbolIcon(QStringLiteral("trash"), systemRed()), QStringLiteral("Remove"), this,
                   [this, id] { m_hub.remove(id); });
    if (s->kind != SourceKind::appLink) {
        // The state is taken when the menu opens, so the click does what its text said: an enabled
        // source shows "Pause" and ends up disabled, even if its state changed while the menu was
        // open.
        const bool enabled = s->enabled;
        menu.addAction(symbolIcon(enabled ? QStringLiteral("pause") : QStringLiteral("play"), systemOrange()),
                       enabled ? QStringLiteral("Pause") : QStringLiteral("Resume"), this,
                       [this, id, enabled] { m_hub.setEnabled(id, !enabled); });
    }
    // The position is in viewport coordinates, as indexAt() above expects, so it is mapped from
    // the viewport and not from the list.
    menu.exec(list->viewport()->mapToGlobal(pos));
}
