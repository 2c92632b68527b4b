/*
 * Shows open work items from four sources in one searchable list and carries out the actions on
 * them. The delegate paints each row, buttons included, and turns mouse releases inside the
 * painted areas into actionTriggered. Those clicks, the Space key and the context menu all meet in
 * trigger, which looks the row up and checks that the action suits the item's source. From there
 * complete or handleMeetingItem changes the data through the model and records an undo step. The
 * model's changed signal leads back to refreshPicker, which updates the filter choices and swaps
 * between the list and the empty page.
 */
#include "Tessaly/Connections/Screens/AllTasksView.h"

#include "System/Foundation/Json.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace ts::design;

namespace {

constexpr int kRowInset = 16;
// The detail line starts 32 pixels down and is 18 tall, so it ends at 50 and leaves 8 below it.
constexpr int kRowHeight = 58;
// Adds room for the two buttons, which start 56 pixels down and are 22 tall, so they end at 78 of
// the 88.
constexpr int kMeetingRowHeight = 88;
constexpr int kHeaderHeight = 32;
constexpr int kControlSize = 22;

QString sourceSymbol(WorkItemSource source) {
    switch (source) {
    case WorkItemSource::task: return QStringLiteral("checklist");
    case WorkItemSource::project: return QStringLiteral("rectangle.stack.badge.play");
    case WorkItemSource::followUp: return QStringLiteral("arrowshape.turn.up.right");
    case WorkItemSource::meeting: return QStringLiteral("waveform");
    }
    return {};
}

// The symbol is drawn as text in the symbol font, centred in rect. The painter keeps this font and
// pen afterwards, so callers set their own before drawing more text.
void drawSymbol(QPainter& p, const QRect& rect, const QString& symbol, const QColor& color, double size) {
    p.setFont(symbolFont(size));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, materialIconName(symbol));
}

// A small bordered button; filled with the accent when prominent.
void drawMiniButton(QPainter& p, const QRect& rect, const QString& text, bool prominent, const RowInk& ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ink.accent(brandPrimary());
    p.setPen(Qt::NoPen);
    QColor fill = accent;
    // The quieter button uses the same accent at 14 percent opacity, with the label in full
    // accent.
    fill.setAlphaF(prominent ? 1.0 : 0.14);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect), 6, 6);
    p.setFont(textStyleFont(TextStyle::caption, QFont::DemiBold));
    p.setPen(prominent ? QColor(Qt::white) : accent);
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

}  // namespace

// ---- delegate -------------------------------------------------------------------------

AllTasksRowDelegate::AllTasksRowDelegate(QObject* parent) : PaintedRowDelegate(parent) {}

// These three rectangles serve both paint and editorEvent, so a button moved here moves its click
// area with it. For a row at 0, 0 the circle covers x 16 to 37 and y 10 to 31.
QRect AllTasksRowDelegate::completeRect(const QRect& row) {
    return {row.left() + kRowInset, row.top() + 10, kControlSize, kControlSize};
}
// For a row starting at x 0 the left edge is 16 + 22 + 12 = 50, close to where the title text
// begins.
QRect AllTasksRowDelegate::addRect(const QRect& row) {
    return {row.left() + kRowInset + kControlSize + 12, row.top() + 56, 96, 22};
}
// QRect::right() is left + width - 1, so the first button ends at 145 and this one starts at 154,
// which leaves a gap of 8 pixels.
QRect AllTasksRowDelegate::dismissRect(const QRect& row) { return {addRect(row).right() + 9, row.top() + 56, 72, 22}; }

// The heights have to agree with the offsets used in paint and in the button rectangles.
QSize AllTasksRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(AllTasksListModel::IsHeaderRole).toBool()) return {option.rect.width(), kHeaderHeight};
    const bool meeting = index.data(AllTasksListModel::SourceRole).toInt() == int(WorkItemSource::meeting);
    return {option.rect.width(), meeting ? kMeetingRowHeight : kRowHeight};
}

// Draws headers as plain text and returns early. For items it goes from left to right and top to
// bottom, measuring the title and detail texts against the space the priority badge and due date
// need.
void AllTasksRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    const QRect r = option.rect;
    if (index.data(AllTasksListModel::IsHeaderRole).toBool()) {
        p.setFont(textStyleFont(TextStyle::subheadline, QFont::DemiBold));
        p.setPen(secondaryLabel(option.palette));
        p.drawText(r.adjusted(kRowInset, 6, -kRowInset, -4), Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        // Headers return before paintBackground is reached, so their focus ring is drawn here.
        if (option.state & QStyle::State_HasFocus)
            paintFocusRing(p, QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), option.palette, false);
        return;
    }
    paintBackground(painter, option, index);
    const RowInk in = ink(option);
    const auto source = WorkItemSource(index.data(AllTasksListModel::SourceRole).toInt());
    const int priority = index.data(AllTasksListModel::PriorityRole).toInt();
    const bool meeting = source == WorkItemSource::meeting;
    p.save();
    if (meeting)
        drawSymbol(p, completeRect(r), QStringLiteral("plus.circle"), in.accent(brandPrimary()), kControlSize);
    else
        drawSymbol(p, completeRect(r), QStringLiteral("circle"), in.secondary(), kControlSize);

    const int textLeft = completeRect(r).right() + 12;
    // Reserves 32 pixels for the priority badge: 22 for the symbol and 10 between it and the
    // title. The threshold has to match priorityColor, or the title would run under the badge or
    // leave an empty gap.
    const int trailing = priority >= 2 ? 32 : 0;
    const QRect titleRect(textLeft, r.top() + 8, r.right() - kRowInset - trailing - textLeft, 22);
    p.setFont(textStyleFont(TextStyle::subheadline));
    p.setPen(in.primary());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));

    // Detail line: source symbol and context, then "· due" (red when past).
    int x = textLeft;
    const int detailTop = r.top() + 32;
    drawSymbol(p, QRect(x, detailTop, 16, 18), sourceSymbol(source), in.secondary(), 13);
    x += 20;
    const QFont caption = textStyleFont(TextStyle::caption);
    p.setFont(caption);
    const QFontMetrics fm(caption);
    const QString dueText = index.data(AllTasksListModel::DueTextRole).toString();
    const QString dueLine = dueText.isEmpty() ? QString() : QStringLiteral("· ") + dueText;
    // The due text gets its room first, so a long context is shortened and the date stays whole.
    const int dueWidth = dueLine.isEmpty() ? 0 : fm.horizontalAdvance(dueLine) + 6;
    // With 200 pixels to share and a due width of 60, the context gets 140. In a very narrow row
    // the result could be negative, hence the lower bound of 0.
    const int contextWidth = std::max(0, titleRect.right() - x - dueWidth);
    const QString context =
        fm.elidedText(index.data(AllTasksListModel::ContextRole).toString(), Qt::ElideRight, contextWidth);
    p.setPen(in.secondary());
    p.drawText(QRect(x, detailTop, contextWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, context);
    // Moves on by the width of the text as drawn, not by the room it was allowed, so the due date
    // follows directly after a short context.
    x += fm.horizontalAdvance(context) + 6;
    if (!dueLine.isEmpty()) {
        const bool overdue = index.data(AllTasksListModel::OverdueRole).toBool();
        // Colours go through the row's ink rather than being set directly, as with the other texts
        // of the row.
        p.setPen(overdue ? in.accent(systemRed()) : in.secondary());
        p.drawText(QRect(x, detailTop, dueWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, dueLine);
    }

    if (const auto color = priorityColor(priority))
        drawSymbol(p, QRect(r.right() - kRowInset - 22, r.top() + 10, 22, 22),
                   QStringLiteral("exclamationmark.circle.fill"), in.accent(*color), 18);
    if (meeting) {
        drawMiniButton(p, addRect(r), QStringLiteral("Add to Tasks"), true, in);
        drawMiniButton(p, dismissRect(r), QStringLiteral("Dismiss"), false, in);
    }
    p.restore();
}

// Priority 3 and above is red, 2 is orange, and anything lower has no badge.
std::optional<QColor> AllTasksRowDelegate::priorityColor(int priority) {
    if (priority >= 3) return systemRed();
    if (priority == 2) return systemOrange();
    return std::nullopt;
}

// The buttons are only painted, so clicks are matched to them by position. Returning true marks
// the event as handled; headers and events other than a mouse release go to the base class.
bool AllTasksRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease || index.data(AllTasksListModel::IsHeaderRole).toBool())
        return PaintedRowDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the left button acts. The release of the right button, for one, must not complete a
    // task.
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const bool meeting = index.data(AllTasksListModel::SourceRole).toInt() == int(WorkItemSource::meeting);
    if (meeting && addRect(option.rect).contains(at)) {
        // index is not read again after the signal, because the slot may change the model and with
        // it the rows.
        Q_EMIT actionTriggered(index.row(), Action::addToTasks);
        return true;
    }
    if (meeting && dismissRect(option.rect).contains(at)) {
        Q_EMIT actionTriggered(index.row(), Action::dismiss);
        return true;
    }
    // The target is 4 pixels larger on each side than the circle, so 30 by 30 instead of 22 by 22.
    if (!meeting && completeRect(option.rect).adjusted(-4, -4, 4, 4).contains(at)) {
        Q_EMIT actionTriggered(index.row(), Action::complete);
        return true;
    }
    return false;
}

// ---- view -----------------------------------------------------------------------------

AllTasksView::AllTasksView(QWidget* parent) : AllTasksView(AllTasksModel::sharedStores(), parent) {}

// Creates the model before the list model that refers to it, then the search and filter row, the
// two stacked pages and the connections. refreshPicker runs at the end, when all the widgets it
// uses exist, to fill the picker and choose the first page shown.
AllTasksView::AllTasksView(AllTasksModel::Stores stores, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AllTasksView"));
    m_model = new AllTasksModel(std::move(stores), this);
    m_rows = new AllTasksListModel(*m_model, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 12);
    column->setSpacing(10);
    auto* title = plainTextLabel(QStringLiteral("All Tasks"), TextStyle::title, QFont::Bold);
    title->setObjectName(QStringLiteral("allTasksTitle"));
    column->addWidget(title);

    auto* controls = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchTasks"));
    m_search->setPlaceholderText(QStringLiteral("Search tasks"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Search tasks"));
    controls->addWidget(m_search, 1);
    auto* showLabel = new QLabel(QStringLiteral("Show"));
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("showPicker"));
    m_picker->setAccessibleName(QStringLiteral("Show"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    showLabel->setBuddy(m_picker);
    controls->addWidget(showLabel);
    controls->addWidget(m_picker);
    column->addLayout(controls);

    m_stack = new QStackedWidget;
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("nothingOpen"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto* symbol = new SymbolLabel(QStringLiteral("checkmark.circle"));
    symbol->setPointSize(44);
    symbol->setColor(secondaryLabel(palette()));
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* emptyTitle = plainTextLabel(QStringLiteral("Nothing open"), TextStyle::title3, QFont::DemiBold);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle);
    auto* emptyText =
        plainTextLabel(QStringLiteral("Tasks, project to-dos, follow-ups and meeting action items all appear here."),
                       TextStyle::subheadline);
    emptyText->setAlignment(Qt::AlignHCenter);
    QPalette pal = emptyText->palette();
    pal.setColor(QPalette::WindowText, secondaryLabel(palette()));
    emptyText->setPalette(pal);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();
    // The empty page has to be added first: showsEmptyState and refreshPicker go by index, with 0
    // for this page and 1 for the list.
    m_stack->addWidget(empty);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("allTasksList"));
    m_list->setModel(m_rows);
    auto* delegate = new AllTasksRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    // Headers, plain rows and meeting rows are 32, 58 and 88 pixels high, so the view must ask for
    // each size.
    m_list->setUniformItemSizes(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMouseTracking(true);
    // Key presses go to the list while it has focus, so the view has to filter them to act on
    // Space.
    m_list->installEventFilter(this);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);

    connect(delegate, &AllTasksRowDelegate::actionTriggered, this, &AllTasksView::trigger);
    connect(m_list, &QWidget::customContextMenuRequested, this, &AllTasksView::showContextMenu);
    connect(m_search, &QLineEdit::textChanged, m_model, &AllTasksModel::setSearch);
    // Option 0 means no filter, and option n stands for the source at position n - 1.
    // refreshPicker does the reverse, so the two must change together.
    connect(m_picker, &QComboBox::activated, this, [this](int option) {
        const auto cases = ts::allCases<WorkItemSource>();
        m_model->setFilter(option <= 0 ? std::nullopt : std::optional<WorkItemSource>(cases.at(option - 1)));
    });
    connect(m_model, &AllTasksModel::changed, this, &AllTasksView::refreshPicker);
    // The window's Ctrl+1 … Ctrl+5 go to the list, its Edit › Find (Ctrl+F) to the search.
    markSectionFocus(m_list);
    markFindField(m_search);
    refreshPicker();
}

bool AllTasksView::showsEmptyState() const { return m_stack->currentIndex() == 0; }

// Brings the picker and the visible page in line with the model. It runs on each change of the
// model, so it must not set the filter itself.
void AllTasksView::refreshPicker() {
    const QStringList options = m_model->pickerOptions();
    const auto filter = m_model->filter();
    int current = 0;
    if (filter) {
        const auto cases = ts::allCases<WorkItemSource>();
        // The first source is at distance 0 in the case list and so becomes option 1, after the
        // entry for no filter.
        current = int(std::find(cases.begin(), cases.end(), *filter) - cases.begin()) + 1;
    }
    // Keeps the picker from sending signals while its items and index are being set from the
    // model.
    const QSignalBlocker block(m_picker);
    // With the same number of options just the texts are replaced, which leaves the items and the
    // current choice in place. The list is rebuilt when the count differs.
    if (m_picker->count() != options.size()) {
        m_picker->clear();
        m_picker->addItems(options);
    } else {
        for (int i = 0; i < options.size(); ++i) m_picker->setItemText(i, options.at(i));
    }
    m_picker->setCurrentIndex(current);
    // "Nothing open" only once the list is made.
    m_stack->setCurrentIndex(m_rows->rowCount() == 0 && !m_model->isLoading() ? 0 : 1);
}

// The common end of clicks, keyboard and menu. The item is copied out of the list first, so it
// stays usable when the action changes the model.
void AllTasksView::trigger(int row, AllTasksRowDelegate::Action action) {
    const std::optional<WorkItem> item = m_rows->item(row);
    if (!item) return;
    const bool meeting = item->source == WorkItemSource::meeting;
    switch (action) {
    case AllTasksRowDelegate::Action::complete:
        // The Space key asks for completion on whichever row is current, so a meeting item has to
        // be turned away here.
        if (!meeting) complete(*item);
        break;
    case AllTasksRowDelegate::Action::addToTasks:
        if (meeting) handleMeetingItem(*item, true);
        break;
    case AllTasksRowDelegate::Action::dismiss:
        if (meeting) handleMeetingItem(*item, false);
        break;
    }
}

namespace {

// Returns a copy, so a record fetched before a change still holds the old values afterwards. An id
// that isn't found gives nullopt.
template <typename T>
std::optional<T> withId(const QList<T>& records, const QUuid& id) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == id; });
    return it == records.end() ? std::nullopt : std::optional<T>(*it);
}

}  // namespace

// Completes the item through the model and records how to undo it, in a way that depends on the
// source. Tasks and follow-ups are restored from whole copies of the record, while project tasks
// are toggled. The undo entry is extra: where ids or stores are lacking, the model is still asked
// to complete the item.
void AllTasksView::complete(const WorkItem& item) {
    const AllTasksModel::Stores& stores = m_model->stores();
    const QStringList pieces = item.id.split(u':', Qt::SkipEmptyParts);
    // value() gives an empty string when the id has too few pieces, where at() would be out of
    // range.
    const std::optional<QUuid> id = ts::json::parseUuid(pieces.value(1));
    // The record as it was and as it became, each put back whole by the store's update.
    if (item.source == WorkItemSource::task && id && stores.secretary) {
        // Has to be read before the model completes the task, because undo needs the old state.
        const auto before = withId(stores.secretary->tasks(), *id);
        m_model->complete(item);
        const auto after = withId(stores.secretary->tasks(), *id);
        // If the task can't be found on either side of the change there is no full pair to switch
        // between, so no undo step is recorded.
        if (before && after)
            recordStoreChange(
                this, QStringLiteral("Complete Task"), *stores.secretary,
                [t = *before](SecretaryManager& s) { s.updateTask(t); },
                [t = *after](SecretaryManager& s) { s.updateTask(t); });
    } else if (item.source == WorkItemSource::followUp && id && stores.inbox) {
        // Same pattern as for tasks, with the follow-up's store and its own update method.
        const auto before = withId(stores.inbox->followUps(), *id);
        m_model->complete(item);
        const auto after = withId(stores.inbox->followUps(), *id);
        if (before && after)
            recordStoreChange(
                this, QStringLiteral("Complete Follow-Up"), *stores.inbox,
                [f = *before](SmartInboxAgent& s) { s.updateFollowUp(f); },
                [f = *after](SmartInboxAgent& s) { s.updateFollowUp(f); });
    } else {
        m_model->complete(item);
        // A project task's completion flips back the way it came.
        const auto toggle = stores.readers.toggleProjectTask;
        const auto project = ts::json::parseUuid(pieces.value(1));
        const auto milestone = ts::json::parseUuid(pieces.value(2));
        const auto task = ts::json::parseUuid(pieces.value(3));
        // A project task's id has four pieces: a leading part, then the project, milestone and
        // task ids. If one of them can't be read, nothing is recorded.
        if (item.source == WorkItemSource::project && pieces.size() == 4 && toggle && project && milestone && task) {
            // Holds its own copies of the function and the ids, so it needs neither the view nor
            // the item later. One function serves for undo and redo because each call reverses the
            // one before.
            const auto flip = [toggle, p = *project, m = *milestone, t = *task] { toggle(p, m, t); };
            recordChange(this, QStringLiteral("Complete Project Task"), flip, flip);
        }
    }
}

// Lets the model add or dismiss the item, then records an undo step that edits the stored list of
// handled items directly. Adding also involves the new task, so both parts have to be reversed
// together.
void AllTasksView::handleMeetingItem(const WorkItem& item, bool addToTasks) {
    const AllTasksModel::Stores& stores = m_model->stores();
    std::optional<SecretaryTask> added;
    if (addToTasks)
        added = m_model->addMeetingItemToTasks(item);
    else
        m_model->dismissMeetingItem(item);
    // The handled list lives in the preferences, so without them the action still takes place but
    // can't be undone.
    if (!stores.preferences) return;
    // An undo step can outlive the stores, so it holds them through QPointer and checks before
    // use.
    const QPointer<ts::Preferences> preferences(stores.preferences);
    const QPointer<SecretaryManager> secretary(stores.secretary);
    // Takes the item out of the handled list or puts it back last, leaving the others.
    const auto setHandled = [preferences, id = item.id](bool handled) {
        if (!preferences) return;
        // The list is read afresh at each undo or redo, so items handled in the meantime are kept.
        // The ids are stored one per line.
        QStringList list =
            preferences->stringValue(AllTasksModel::handledKey, QString()).split(u'\n', Qt::SkipEmptyParts);
        // Removing before appending means an id occurs at most once, even if redo finds it already
        // there.
        list.removeAll(id);
        if (handled) list.append(id);
        // Drops the oldest ids from the front: a list 2 over the limit loses its first 2, and the
        // id just appended stays.
        if (list.size() > AllTasksModel::handledLimit) list = list.mid(list.size() - AllTasksModel::handledLimit);
        preferences->set(AllTasksModel::handledKey, list.join(u'\n'));
    };
    // Undo also deletes the task made from the item; redo adds it again.
    recordChange(
        this, addToTasks ? QStringLiteral("Add to Tasks") : QStringLiteral("Dismiss Action Item"),
        [setHandled, secretary, added] {
            // added is empty after a dismissal or when the model made no task, and then only the
            // handled list changes.
            if (secretary && added) secretary->deleteTask(added->id);
            setHandled(false);
        },
        [setHandled, secretary, added] {
            // Passes in the same record, id included, so that a further undo can delete the task
            // by that id.
            if (secretary && added) secretary->addTask(*added);
            setHandled(true);
        });
}

// Returning true keeps Space from also reaching the list view's own key handling. Without a
// current row the key passes on as usual.
bool AllTasksView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_list->currentIndex().isValid()) {
        trigger(m_list->currentIndex().row(), AllTasksRowDelegate::Action::complete);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AllTasksView::showContextMenu(const QPoint& at) {
    // Over empty space the index is invalid and its row is -1, for which no menu should open.
    const QModelIndex index = m_list->indexAt(at);
    const std::optional<WorkItem> item = m_rows->item(index.row());
    if (!item) return;
    QMenu menu(this);
    const int row = index.row();
    // Offers just the actions that trigger accepts for this source, so no entry is without effect.
    if (item->source == WorkItemSource::meeting) {
        menu.addAction(QStringLiteral("Add to Tasks"), this,
                       [this, row] { trigger(row, AllTasksRowDelegate::Action::addToTasks); });
        menu.addAction(QStringLiteral("Dismiss"), this,
                       [this, row] { trigger(row, AllTasksRowDelegate::Action::dismiss); });
    } else {
        menu.addAction(QStringLiteral("Complete"), this,
                       [this, row] { trigger(row, AllTasksRowDelegate::Action::complete); });
    }
    // The position comes in viewport coordinates, as usual for scroll areas, so the viewport does
    // the mapping. exec returns once the menu closes, which is why the menu can be a local object.
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

#include "moc_AllTasksView.cpp"
