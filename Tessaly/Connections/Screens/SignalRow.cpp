/*
 * Lists work signals, each with a title, a wrapped detail and, where a task is suggested, a button
 * that turns it into a secretary task. A click on the button, Return on the current row and the
 * context menu lead to SignalRowModel::addTask(), which has the row file the task, marks it as
 * added and then tells the views. The delegate paints from the model's roles and measures with the
 * same geometry helpers, and the list takes the sum of its row heights, so the surrounding page
 * does the scrolling. The helpers in connections_ui build that page: a title line, a scrolled
 * column, section headers and lists of full height.
 */
#include "Tessaly/Connections/Screens/SignalRow.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QUuid>
#include <QVBoxLayout>

using namespace ts::design;

// Turns a suggestion into a stored task. The title is cut to 200 graphemes, so a long one is never
// split inside a combined character, and high priority is the only alternative to medium.
void addSecretaryTask(const QString& title, std::optional<QDateTime> due, bool highPriority,
                      SecretaryManager& secretary) {
    // The secretary's clock is read once, so a task without a due date gets exactly the same
    // moment in dueDate and createdAt.
    const QDateTime now = secretary.now();
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = ts::graphemePrefix(title, 200);
    task.dueDate = due.value_or(now);
    task.priority = highPriority ? TaskPriority::high : TaskPriority::medium;
    task.category = TaskCategory::general;
    task.createdAt = now;
    secretary.addTask(task);  // appends, saves "secretary_tasks" and renews the derived lists
}

void addSecretaryTask(const QString& title, std::optional<QDateTime> due, bool highPriority) {
    addSecretaryTask(title, std::move(due), highPriority, SecretaryManager::shared());
}

// ---- row ------------------------------------------------------------------------------

QString SignalRow::symbol(WorkSignal::Severity severity) {
    switch (severity) {
    case WorkSignal::Severity::urgent: return QStringLiteral("exclamationmark.circle.fill");
    case WorkSignal::Severity::watch: return QStringLiteral("eye.fill");
    // Breaks out to the return below the switch, which also catches a number cast to Severity that
    // matches none of the cases.
    case WorkSignal::Severity::info: break;
    }
    return QStringLiteral("lightbulb.fill");
}

QColor SignalRow::color(WorkSignal::Severity severity) {
    switch (severity) {
    case WorkSignal::Severity::urgent: return systemRed();
    case WorkSignal::Severity::watch: return systemOrange();
    case WorkSignal::Severity::info: break;
    }
    return systemBlue();
}

// An empty text means "no button": buttonRect() then returns an empty rectangle, so nothing is
// painted, no height is reserved and no click can hit it.
QString SignalRow::buttonText() const {
    if (!signal.suggestedTask) return {};
    return added ? QStringLiteral("Added to Tasks") : QStringLiteral("Add task: ") + *signal.suggestedTask;
}

QString SignalRow::buttonSymbol() const {
    return added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle");
}

// Files the suggestion once canAdd() agrees; the dereference below relies on canAdd() refusing a
// row without a suggested task. An urgent signal gives a high priority task, and no due date is
// passed, so the task falls due now.
bool SignalRow::add(SecretaryManager& secretary) {
    if (!canAdd()) return false;
    addSecretaryTask(*signal.suggestedTask, std::nullopt, signal.severity == WorkSignal::Severity::urgent, secretary);
    added = true;
    return true;
}

// ---- model ----------------------------------------------------------------------------

SignalRowModel::SignalRowModel(SecretaryManager* secretary, QObject* parent)
    : QAbstractListModel(parent), m_secretary(secretary) {}

// A null pointer stands for the shared secretary, which is looked up at each call and not when the
// model is built.
SecretaryManager& SignalRowModel::secretary() const { return m_secretary ? *m_secretary : SecretaryManager::shared(); }

int SignalRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SignalRowModel::data(const QModelIndex& index, int role) const {
    // Rejects an invalid index, one of another model and a row out of range, so the at() below
    // always finds its row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SignalRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.signal.title;
    // The explicit QString matters where string concatenation yields a builder object, which a
    // QVariant cannot hold.
    case Qt::AccessibleTextRole: return QString(row.signal.title + QStringLiteral(", ") + row.signal.detail);
    case DetailRole: return row.signal.detail;
    case SeverityRole: return int(row.signal.severity);
    // An invalid QVariant means no suggestion, which keeps it distinct from a suggestion with
    // empty text.
    case SuggestedTaskRole: return row.signal.suggestedTask ? QVariant(*row.signal.suggestedTask) : QVariant();
    case AddedRole: return row.added;
    case ButtonTextRole: return row.buttonText();
    case IdRole: return row.signal.id();
    default: return {};
    }
}

QHash<int, QByteArray> SignalRowModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(DetailRole, "detail");
    names.insert(SeverityRole, "severity");
    names.insert(SuggestedTaskRole, "suggestedTask");
    names.insert(AddedRole, "added");
    names.insert(ButtonTextRole, "buttonText");
    names.insert(IdRole, "signalID");
    return names;
}

// Replaces the rows but carries the added mark over by signal id. If A is marked and the new list
// is A, B, then A still reads "Added to Tasks" and B offers its button. Only the current rows are
// consulted, so a signal that is absent from one list and returns in a later one starts unmarked.
void SignalRowModel::setSignals(const QList<WorkSignal>& signals) {
    QSet<QString> added;
    for (const SignalRow& row : std::as_const(m_rows))
        if (row.added) added.insert(row.signal.id());
    beginResetModel();
    m_rows.clear();
    for (const WorkSignal& signal : signals) m_rows.append({signal, added.contains(signal.id())});
    endResetModel();
}

// Returns false for a row out of range or one that refuses. The row is read again after
// dataChanged has gone out, so a slot on that signal must not replace the rows.
bool SignalRowModel::addTask(int row) {
    if (row < 0 || row >= m_rows.size()) return false;
    if (!m_rows[row].add(secretary())) return false;
    const QModelIndex changed = index(row);
    // Q_EMIT and not emit, because a parameter named signals, as in setSignals(), needs Qt's
    // keyword macros switched off.
    Q_EMIT dataChanged(changed, changed, {AddedRole, ButtonTextRole});
    Q_EMIT taskAdded(*m_rows[row].signal.suggestedTask);
    return true;
}

// ---- delegate -------------------------------------------------------------------------

namespace signal_row_paint {

constexpr int kSidePadding = 8;
// Both sums of 6 pixels, above and below, enter the measured height, so paint(), buttonRect() and
// sizeHint() must keep using the same constants.
constexpr int kVerticalPadding = 2 + 4;
constexpr int kSpacing = 4;
constexpr int kSymbolSize = 16;

// The width that the detail is wrapped to when a row is measured. A view's viewport counts, but at
// least 120, so a list not yet laid out does not wrap its text into a very tall column; without a
// view the option's width counts, but at least 360.
int rowWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return std::max(view->viewport()->width(), 120);
    return std::max(option.rect.width(), 360);
}

// The height of 100000 leaves the wrapped text unbounded, so only the width limits it. An empty
// detail gives height 0, and then bottom() + 1 equals top, which lets callers stack the next item
// without a special case.
QRect detailRect(const QRect& content, int top, const QString& detail) {
    const QFontMetrics metrics(textStyleFont(TextStyle::caption));
    const QRect bounds =
        metrics.boundingRect(QRect(content.left(), top, content.width(), 100000), Qt::TextWordWrap, detail);
    return {content.left(), top, content.width(), detail.isEmpty() ? 0 : bounds.height()};
}

}  // namespace signal_row_paint

using namespace signal_row_paint;

// The one source for the button's place, used to paint it, to measure the row and to test clicks.
// Only the left, top and width of rect matter, not its height. With rect at top 0, a title 20 high
// and a detail 30 high, the content starts at 6, the detail at 6 + 20 + 4 = 30 and the button at
// 30 + 30 + 4 = 64.
QRect SignalRowDelegate::buttonRect(const QRect& rect, const QModelIndex& index, const QWidget*) {
    const QString text = index.data(SignalRowModel::ButtonTextRole).toString();
    if (text.isEmpty()) return {};
    const QRect content = rect.adjusted(kSidePadding, kVerticalPadding, -kSidePadding, -kVerticalPadding);
    const int titleHeight =
        std::max(QFontMetrics(textStyleFont(TextStyle::subheadline, QFont::DemiBold)).height(), kSymbolSize);
    const QRect detail =
        detailRect(content, content.top() + titleHeight + kSpacing, index.data(SignalRowModel::DetailRole).toString());
    const QFontMetrics metrics(textStyleFont(TextStyle::caption, QFont::Bold));
    // Symbol, gap, text and a small reserve: a text 100 wide gives 16 + 4 + 100 + 4 = 124. A
    // longer text is capped at the content width and elided when painted.
    const int width = std::min(content.width(), kSymbolSize + 4 + metrics.horizontalAdvance(text) + 4);
    return {content.left(), detail.bottom() + 1 + kSpacing, width, std::max(metrics.height(), kSymbolSize) + 2};
}

void SignalRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    const auto severity = WorkSignal::Severity(index.data(SignalRowModel::SeverityRole).toInt());
    const QColor tint = colours.accent(SignalRow::color(severity));
    // The painter is shared with the other rows, so the font and pen set below are undone by the
    // restore() at the end.
    painter->save();
    const QRect content = option.rect.adjusted(kSidePadding, kVerticalPadding, -kSidePadding, -kVerticalPadding);

    const QFont titleFont = textStyleFont(TextStyle::subheadline, QFont::DemiBold);
    const int titleHeight = std::max(QFontMetrics(titleFont).height(), kSymbolSize);
    // The symbol is centred on the title line: with a title 20 high it sits 2 pixels lower than
    // the content's top.
    symbolIcon(SignalRow::symbol(severity), tint, kSymbolSize)
        .paint(painter,
               QRect(content.left(), content.top() + (titleHeight - kSymbolSize) / 2, kSymbolSize, kSymbolSize));
    painter->setFont(titleFont);
    painter->setPen(tint);
    const QRect titleRect(content.left() + kSymbolSize + 6, content.top(), content.width() - kSymbolSize - 6,
                          titleHeight);
    painter->drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleRect.width()));

    const QString detail = index.data(SignalRowModel::DetailRole).toString();
    // Must be computed from the same title height and spacing as in buttonRect(), or the detail
    // would run into the button.
    const QRect detailBox = detailRect(content, content.top() + titleHeight + kSpacing, detail);
    painter->setFont(textStyleFont(TextStyle::caption));
    painter->setPen(colours.secondary());
    painter->drawText(detailBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, detail);

    const QRect button = buttonRect(option.rect, index, option.widget);
    if (!button.isEmpty()) {
        const bool added = index.data(SignalRowModel::AddedRole).toBool();
        const QColor buttonInk = added ? colours.secondary() : colours.accent(systemBlue());
        symbolIcon(added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"), buttonInk,
                   kSymbolSize)
            .paint(painter, QRect(button.left(), button.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize));
        const QFont buttonFont = textStyleFont(TextStyle::caption, QFont::Bold);
        painter->setFont(buttonFont);
        painter->setPen(buttonInk);
        const QRect textRect = button.adjusted(kSymbolSize + 4, 0, 0, 0);
        painter->drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(buttonFont)
                .elidedText(index.data(SignalRowModel::ButtonTextRole).toString(), Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

// Lays the row out at top 0 and reads off the lowest edge. With a title 20 high, a detail of 30
// and a button of 18, the button covers 64 to 81, so the bottom is 82 and the row is 88 high.
QSize SignalRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = rowWidth(option);
    const QRect rect(0, 0, width, 1000);
    const QRect content = rect.adjusted(kSidePadding, kVerticalPadding, -kSidePadding, -kVerticalPadding);
    const int titleHeight =
        std::max(QFontMetrics(textStyleFont(TextStyle::subheadline, QFont::DemiBold)).height(), kSymbolSize);
    const QRect detail =
        detailRect(content, content.top() + titleHeight + kSpacing, index.data(SignalRowModel::DetailRole).toString());
    // QRect::bottom() is the last pixel inside, hence the + 1. Without detail and button the
    // spacing is dropped too: a title 20 high gives 6 + 20 + 6 = 32.
    int bottom = detail.isEmpty() ? content.top() + titleHeight : detail.bottom() + 1;
    const QRect button = buttonRect(rect, index, option.widget);
    if (!button.isEmpty()) bottom = button.bottom() + 1;
    return {width, bottom + kVerticalPadding};
}

// Acts on the release of the left button inside the button's rectangle. Such a click is consumed
// even when the row refuses the task, so it does not reach the base class as a click on the row.
// With a model of another type it is consumed and adds nothing.
bool SignalRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect, index, option.widget).contains(mouse->position().toPoint())) {
            if (auto* rows = qobject_cast<SignalRowModel*>(model)) rows->addTask(index.row());
            return true;
        }
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// ---- list -----------------------------------------------------------------------------

SignalList::SignalList(SecretaryManager* secretary, QWidget* parent)
    : QListView(parent), m_model(new SignalRowModel(secretary, this)) {
    // Sets the custom context menu policy, without which the signal connected to showMenu() would
    // not be sent.
    connections_ui::prepareFullList(this, QStringLiteral("signalList"));
    setModel(m_model);
    setItemDelegate(new SignalRowDelegate(this));
    connect(this, &QListView::customContextMenuRequested, this, &SignalList::showMenu);
    // Covers changes to single rows; a model reset is not connected, because setSignals() below
    // fits the height itself.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { connections_ui::fitHeight(this); });
}

void SignalList::setSignals(const QList<WorkSignal>& signals) {
    m_model->setSignals(signals);
    connections_ui::fitHeight(this);
}

bool SignalList::addTask(int row) { return m_model->addTask(row); }

// A new width wraps the details differently and so changes the row heights.
void SignalList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    connections_ui::fitHeight(this);
}

// Return and Enter are consumed whenever there is a current row, even if its task was already
// added; without one they go to the base class.
void SignalList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        addTask(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

// The position is in viewport coordinates, which both indexAt() and the mapToGlobal() below
// expect. A row without a suggestion gets no menu.
void SignalList::showMenu(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return;
    const SignalRow& row = m_model->rows().at(index.row());
    if (!row.signal.suggestedTask) return;
    QMenu menu(this);
    QAction* add = menu.addAction(symbolIcon(row.buttonSymbol(), systemBlue()), literalText(row.buttonText()));
    add->setEnabled(row.canAdd());
    // The action keeps the row number and not the reference, since exec() runs an event loop in
    // which the rows may be replaced; addTask() checks the range again.
    const int r = index.row();
    connect(add, &QAction::triggered, this, [this, r] { addTask(r); });
    menu.exec(viewport()->mapToGlobal(pos));
}

// ---- shared pieces of the connections screens -------------------------------------------

namespace connections_ui {

void prepareFullList(QListView* list, const QString& objectName) {
    list->setObjectName(objectName);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setResizeMode(QListView::Adjust);
    // Rows differ in height with their wrapped detail, so the view must ask for the size of each
    // one.
    list->setUniformItemSizes(false);
    list->setWordWrap(true);
    list->setFrameShape(QFrame::StyledPanel);
    list->setMouseTracking(true);
}

void onReturn(QListView* list, std::function<void(const QModelIndex&)> action) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // The widget context limits the shortcut to the list that has the focus, so several lists
        // on one screen do not compete for the key. The list is the parent of the shortcut and the
        // context of the connection, so both end with it.
        auto* shortcut = new QShortcut(key, list, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, list, [list, action] {
            if (list->currentIndex().isValid()) action(list->currentIndex());
        });
    }
}

// Gives the list the height of its rows plus the frame: rows of 88 and 32 with a frame of 1 make
// 122. A list without a model or rows is hidden. Because visibility is set here on every call, a
// list with rows that was hidden by its owner reappears at the next fit.
void fitHeight(QListView* list) {
    int height = 2 * list->frameWidth();
    const QAbstractItemModel* model = list->model();
    for (int r = 0; model && r < model->rowCount(); ++r) height += list->sizeHintForRow(r);
    height = std::max(height, 2 * list->frameWidth() + 2);
    // Setting the height sends a resize event, which in SignalList calls this function again; the
    // comparison ends that loop, as the second pass finds the same height.
    if (list->height() != height) list->setFixedHeight(height);
    list->setVisible(model && model->rowCount() > 0);
}

void showSection(QWidget* section, bool shown) {
    section->setVisible(shown);
    // Drops the layout's cached sizes before the parent is told to ask again, so that the space
    // follows the new state at once.
    if (QLayout* layout = section->layout()) layout->invalidate();
    section->updateGeometry();
}

// The header is returned without a parent, so the caller has to place it in a layout, which then
// takes ownership. An empty symbol leaves out the mark, and an empty objectName gives "header:"
// plus the title.
QWidget* sectionHeader(const QString& title, const QString& symbol, const QString& objectName) {
    auto* header = new QWidget;
    header->setObjectName(objectName.isEmpty() ? QStringLiteral("header:") + title : objectName);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 10, 0, 2);
    line->setSpacing(6);
    if (!symbol.isEmpty()) {
        auto* mark = new SymbolLabel(symbol);
        mark->setPointSize(16);
        mark->setColor(header->palette().color(QPalette::PlaceholderText));
        line->addWidget(mark);
    }
    QLabel* text = plainTextLabel(title, TextStyle::subheadline, QFont::DemiBold);
    text->setObjectName(QStringLiteral("headerText"));
    text->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(text, 1);
    return header;
}

QLabel* footerLabel(const QString& text, const QString& objectName) {
    QLabel* label = plainTextLabel(text, TextStyle::caption);
    label->setObjectName(objectName);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Builds the frame of a screen and returns the column inside the scroll area, to which the caller
// adds the content. The screen must not have a layout yet, and top must point to a variable, since
// it is written without a check. The title takes the stretch, so widgets added to top later sit at
// the right edge.
QVBoxLayout* screenColumn(QWidget* screen, const QString& title, QHBoxLayout** top) {
    auto* page = new QVBoxLayout(screen);
    page->setContentsMargins(12, 10, 12, 0);
    *top = new QHBoxLayout;
    QLabel* label = plainTextLabel(title, TextStyle::title2, QFont::Bold);
    label->setObjectName(QStringLiteral("title"));
    (*top)->addWidget(label, 1);
    page->addLayout(*top);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scroll"));
    // Makes the body follow the width of the viewport, which is what gives the lists in it their
    // wrapping width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 12);
    column->setSpacing(4);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    return column;
}

}  // namespace connections_ui

#include "moc_SignalRow.cpp"
