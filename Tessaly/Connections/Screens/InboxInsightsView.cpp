/*
 * Shows the hub's email digest as counters, suggestions and one list per triage class. A rebuild
 * hands the digest's rows to one model per class, and the delegate paints them from the model's
 * roles, using the same geometry to find clicks on its painted buttons. Clicks, the Return key and
 * the context menu end in addTask or openMessage, which look the message up again by id in the
 * hub's current digest. Ids of added tasks are kept in the view and passed to the models, so the
 * mark survives a rebuild. Refreshing asks the hub to sync, and new rows arrive through its change
 * signal.
 */
#include "Tessaly/Connections/Screens/InboxInsightsView.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace inbox_insights {

// The order here is the order of the sections on screen. The constructor builds a list and model
// for each entry and rebuild walks the same entries, so a category added here gets both. The list
// is created on the first call and returned by reference.
const QList<ClassSection>& classSections() {
    using C = EmailTriage::Category;
    static const QList<ClassSection> sections{
        {C::needsReply, QStringLiteral("Needs a reply"), QStringLiteral("arrowshape.turn.up.left.fill"), 15},
        {C::deadline, QStringLiteral("Deadlines"), QStringLiteral("clock.badge.exclamationmark"), 15},
        {C::bill, QStringLiteral("Bills & payments"), QStringLiteral("creditcard.fill"), 15},
        {C::career, QStringLiteral("Career"), QStringLiteral("briefcase.fill"), 15},
        {C::meeting, QStringLiteral("Meetings & invites"), QStringLiteral("calendar.badge.clock"), 15},
        {C::noise, QStringLiteral("Newsletters & promos"), QStringLiteral("tray.full"), 5},
    };
    return sections;
}

// Keeps the first rows in the digest's order: of 40 newsletters 5 remain, of 3 all 3. The counters
// take the uncut lists, so "Need reply" can say 22 above 15 rows.
QList<EmailTriage> sectionRows(const EmailDigest& digest, const ClassSection& section) {
    return digest.items(section.category).mid(0, section.limit);
}

// Decides the priority flag that addTask passes on. A bill is not high priority, even with a due
// date.
bool isHighPriority(EmailTriage::Category category) {
    return category == EmailTriage::Category::deadline || category == EmailTriage::Category::career;
}

// Accepts absolute http and https links that have a host; a mailto or file link, or text that
// strict parsing rejects, gives nothing. CanOpenRole and openMessage both use this test, so the
// Open button appears on the rows whose link openMessage would accept.
std::optional<QUrl> openableWebLink(const EmailMessage& message) {
    if (!message.webLink) return std::nullopt;
    const QUrl url(*message.webLink, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // QUrl lower-cases the scheme while parsing, so a link written with HTTPS passes this exact
    // comparison.
    if (url.scheme() != u"http" && url.scheme() != u"https") return std::nullopt;
    return url;
}

QString senderText(const EmailMessage& message) {
    return message.fromName.isEmpty() ? message.fromAddress : message.fromName;
}

// Without a due date the reason stands alone; with one, "Invoice" becomes "Invoice · due "
// followed by the date in its row form.
QString reasonLine(const EmailTriage& triage) {
    if (!triage.dueDate) return triage.reason;
    return triage.reason + QStringLiteral(" · due ") + ts::Formatters::date(*triage.dueDate, ts::DatePlace::row);
}

}  // namespace inbox_insights

using namespace inbox_insights;

// ---- model ----------------------------------------------------------------------------

int InboxMessageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant InboxMessageModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, rows out of range and indexes of another model, so the at() below
    // gets a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const EmailTriage& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.message.subject;
    // The rows are painted and have no child labels, so assistive tools get the sender and subject
    // from here.
    case Qt::AccessibleTextRole: return QString(senderText(row.message) + QStringLiteral(", ") + row.message.subject);
    case SenderRole: return senderText(row.message);
    // Measured from the time given to setRows, so the rows of one rebuild share a reference time
    // and the text does not age until the next.
    case DateTextRole: return ts::Formatters::relativeDate(row.message.date, m_now);
    case ReasonRole: return reasonLine(row);
    case UnreadRole: return row.message.isUnread;
    case HasTaskRole: return row.suggestedTask.has_value();
    case AddedRole: return m_added.contains(row.message.id);
    case CanOpenRole: return openableWebLink(row.message).has_value();
    case IdRole: return row.message.id;
    default: return {};
    }
}

QHash<int, QByteArray> InboxMessageModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SenderRole, "sender");
    names.insert(DateTextRole, "dateText");
    names.insert(ReasonRole, "reason");
    names.insert(UnreadRole, "unread");
    names.insert(HasTaskRole, "hasTask");
    names.insert(AddedRole, "added");
    names.insert(CanOpenRole, "canOpen");
    names.insert(IdRole, "messageID");
    return names;
}

// Rows, added ids and reference time change together inside one reset, so a view can't read a mix
// of old and new. The reset also drops the view's selection and invalidates indexes held from
// before.
void InboxMessageModel::setRows(QList<EmailTriage> rows, QSet<QString> added, QDateTime now) {
    beginResetModel();
    m_rows = std::move(rows);
    m_added = std::move(added);
    m_now = std::move(now);
    endResetModel();
}

// Marks a row without a reset, which keeps selection and scroll position. A model that lacks the
// message stores the id and emits nothing; adding an id twice leaves the set as it was.
void InboxMessageModel::markAdded(const QString& messageID) {
    m_added.insert(messageID);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].message.id == messageID) Q_EMIT dataChanged(index(r), index(r), {AddedRole});
}

// ---- delegate -------------------------------------------------------------------------

namespace inbox_paint {

// Pixel sizes shared by layout, button rectangles, painting and the size hint; a change here moves
// the drawing, the click areas and the row height together.
constexpr int kPadding = 8;
constexpr int kVertical = 6;
constexpr int kSpacing = 4;
constexpr int kDot = 7;
constexpr int kIcon = 14;

// The rectangles of one row, in the coordinates of the rect given to layout. A height of 0 for
// subject, reason or buttons means the row lacks that part.
struct Lines {
    QRect sender, date, subject, reason, buttons;
};

// The width at which the size hint wraps text. Painting wraps at the width of the row's own rect,
// so the two have to agree or the text would need another height than the one reserved. Without a
// view, at least 360 is assumed.
int viewWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return std::max(view->viewport()->width(), 160);
    return std::max(option.rect.width(), 360);
}

// Height of the text wrapped at words, with a practically unlimited box below it. A positive
// maxLines caps the result: at a line spacing of 18, three lines measure about 54 and a cap of 2
// gives 36. Empty text gives 0, which lets layout drop the line and its gap.
int wrappedHeight(const QFont& font, int width, const QString& text, int maxLines = 0) {
    if (text.isEmpty()) return 0;
    const QFontMetrics metrics(font);
    int h = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
    if (maxLines > 0) h = std::min(h, maxLines * metrics.lineSpacing());
    return h;
}

bool hasButtons(const QModelIndex& index) {
    return index.data(InboxMessageModel::HasTaskRole).toBool() || index.data(InboxMessageModel::CanOpenRole).toBool();
}

// The one place that computes row geometry; painting, hit testing and the size hint must keep
// going through it. It works from the top down, with date and sender sharing the first line. The
// gap after the subject or the reason is added when that part has a height.
Lines layout(const QRect& rect, const QModelIndex& index) {
    const QRect c = rect.adjusted(kPadding, kVertical, -kPadding, -kVertical);
    Lines l;
    const QFont senderFont = textStyleFont(TextStyle::subheadline, QFont::DemiBold);
    const QFont dateFont = textStyleFont(TextStyle::caption2);
    const int top = c.top();
    const int lineHeight = QFontMetrics(senderFont).height();
    const int dateWidth =
        QFontMetrics(dateFont).horizontalAdvance(index.data(InboxMessageModel::DateTextRole).toString()) + 2;
    const int dotSpace = index.data(InboxMessageModel::UnreadRole).toBool() ? kDot + 6 : 0;
    // QRect::right() is the last pixel inside, hence the + 1: with a right edge of 291 and a width
    // of 60 the date covers 232 to 291.
    l.date = QRect(c.right() - dateWidth + 1, top, dateWidth, lineHeight);
    // The sender gets what is left, 8 pixels short of the date, and no less than 0. For an unread
    // row with its left edge at 8 and the date at 232 that is 232 - 8 - 8 - 13 = 203.
    l.sender = QRect(c.left() + dotSpace, top, std::max(0, l.date.left() - 8 - c.left() - dotSpace), lineHeight);
    int y = top + lineHeight + kSpacing;
    const int subject =
        wrappedHeight(textStyleFont(TextStyle::subheadline), c.width(), index.data(Qt::DisplayRole).toString(), 2);
    l.subject = QRect(c.left(), y, c.width(), subject);
    y += subject + (subject ? kSpacing : 0);
    const int reason = wrappedHeight(textStyleFont(TextStyle::caption), c.width(),
                                     index.data(InboxMessageModel::ReasonRole).toString());
    l.reason = QRect(c.left(), y, c.width(), reason);
    y += reason + (reason ? kSpacing : 0);
    const int buttons =
        hasButtons(index) ? QFontMetrics(textStyleFont(TextStyle::caption, QFont::Bold)).height() + 4 : 0;
    l.buttons = QRect(c.left(), y, c.width(), buttons);
    return l;
}

// The wording serves the painted button, its measured width and the context menu, so the three
// agree.
QString addText(bool added) { return added ? QStringLiteral("Added") : QStringLiteral("Add task"); }
QString addSymbol(bool added) { return added ? QStringLiteral("checkmark") : QStringLiteral("plus"); }

}  // namespace inbox_paint

// Both callbacks receive a message id rather than an index, and either may be empty: editorEvent
// tests them before calling.
InboxMessageDelegate::InboxMessageDelegate(std::function<void(const QString&)> onAdd,
                                           std::function<void(const QString&)> onOpen, QObject* parent)
    : PaintedRowDelegate(parent), m_onAdd(std::move(onAdd)), m_onOpen(std::move(onOpen)) {}

// Lays the row out again on each call, so clicks are tested against what painting draws. A missing
// button comes back as a null rect. With a left edge of 8 and a text width of 50, the add button
// covers 8 to 77 and Open starts at 94; without a task, Open moves to 8.
std::pair<QRect, QRect> InboxMessageDelegate::buttonRects(const QRect& rect, const QModelIndex& index) {
    using namespace inbox_paint;
    const Lines l = layout(rect, index);
    if (l.buttons.height() == 0) return {};
    const QFontMetrics metrics(textStyleFont(TextStyle::caption, QFont::Bold));
    int x = l.buttons.left();
    QRect add, open;
    if (index.data(InboxMessageModel::HasTaskRole).toBool()) {
        const bool added = index.data(InboxMessageModel::AddedRole).toBool();
        add = QRect(x, l.buttons.top(), kIcon + 4 + metrics.horizontalAdvance(addText(added)) + 2, l.buttons.height());
        x = add.right() + 1 + 16;
    }
    if (index.data(InboxMessageModel::CanOpenRole).toBool())
        open = QRect(x, l.buttons.top(), kIcon + 4 + metrics.horizontalAdvance(QStringLiteral("Open")) + 2,
                     l.buttons.height());
    return {add, open};
}

void InboxMessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    using namespace inbox_paint;
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    const Lines l = layout(option.rect, index);
    // The font, pen, brush, clip and antialiasing set below must not leak into the next row, which
    // the view paints with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(InboxMessageModel::UnreadRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.accent(systemBlue()));
        // Sits in the 13 pixels layout reserved before the sender: a 7 pixel dot and a gap of 6.
        // With the sender at 21, the dot starts at 8.
        painter->drawEllipse(QRect(l.sender.left() - kDot - 6, l.sender.center().y() - kDot / 2, kDot, kDot));
    }
    const QFont senderFont = textStyleFont(TextStyle::subheadline, QFont::DemiBold);
    painter->setFont(senderFont);
    painter->setPen(colours.primary());
    painter->drawText(
        l.sender, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(senderFont)
            .elidedText(index.data(InboxMessageModel::SenderRole).toString(), Qt::ElideRight, l.sender.width()));
    painter->setFont(textStyleFont(TextStyle::caption2));
    painter->setPen(colours.secondary());
    painter->drawText(l.date, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(InboxMessageModel::DateTextRole).toString());

    painter->setFont(textStyleFont(TextStyle::subheadline));
    painter->setPen(colours.primary());
    // The full subject is drawn into a rect capped at two lines, and the clip cuts off the rest.
    // It has to be lifted before the reason is drawn, which lies below that rect.
    painter->setClipRect(l.subject);
    painter->drawText(l.subject, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    painter->setClipping(false);

    painter->setFont(textStyleFont(TextStyle::caption));
    painter->setPen(colours.secondary());
    painter->drawText(l.reason, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                      index.data(InboxMessageModel::ReasonRole).toString());

    const auto [add, open] = buttonRects(option.rect, index);
    painter->setFont(textStyleFont(TextStyle::caption, QFont::Bold));
    // The text starts 4 pixels after the symbol, the same sum that buttonRects uses for the width.
    // A button drawn as not enabled takes the secondary colour.
    const auto drawButton = [&](const QRect& r, const QString& symbol, const QString& text, bool enabled) {
        const QColor c = enabled ? colours.accent(systemBlue()) : colours.secondary();
        drawSymbol(*painter, QRect(r.left(), r.center().y() - kIcon / 2, kIcon, kIcon), symbol, kIcon, c);
        painter->setPen(c);
        painter->drawText(r.adjusted(kIcon + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    if (!add.isEmpty()) {
        const bool added = index.data(InboxMessageModel::AddedRole).toBool();
        drawButton(add, addSymbol(added), addText(added), !added);
    }
    if (!open.isEmpty()) drawButton(open, QStringLiteral("arrow.up.right.square"), QStringLiteral("Open"), true);
    painter->restore();
}

QSize InboxMessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using namespace inbox_paint;
    const int width = viewWidth(option);
    // The height of 1000 has no effect on the result: the lines are placed from the top, and their
    // heights come from the text.
    const Lines l = layout(QRect(0, 0, width, 1000), index);
    // Without buttons, the last gap that layout added is taken off again. If the buttons' top is
    // 60, a row without them ends at 56 and is 62 high; with buttons 19 high it ends at 79 and is
    // 85 high.
    const int bottom = l.buttons.height() ? l.buttons.bottom() + 1 : l.buttons.top() - kSpacing;
    return {width, bottom + kVertical};
}

// Acts on the release of the left button. Returning true consumes the event; a release beside the
// buttons falls through to the base class.
bool InboxMessageDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const auto [add, open] = buttonRects(option.rect, index);
        const QString id = index.data(InboxMessageModel::IdRole).toString();
        // A null rect contains no point, so a missing button can't be hit. A click on a button
        // that already reads "Added" is consumed too, and addTask then refuses it.
        if (mouse->button() == Qt::LeftButton && add.contains(at)) {
            if (m_onAdd) m_onAdd(id);
            return true;
        }
        if (mouse->button() == Qt::LeftButton && open.contains(at)) {
            if (m_onOpen) m_onOpen(id);
            return true;
        }
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// ---- screen ---------------------------------------------------------------------------

namespace inbox_screen {

// Needs the hub and not the view, so the hub has to live until the sync ends.
QCoro::Task<void> syncMail(ConnectionsHub* hub) {
    QCoro::Task<void> syncing = hub->syncMail();
    co_await std::move(syncing);
}

}  // namespace inbox_screen

InboxInsightsView::InboxInsightsView(ConnectionsHub& hub, SecretaryManager* secretary, QWidget* parent)
    : QWidget(parent),
      m_hub(hub),
      m_secretary(secretary),
      m_open([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("InboxInsightsView"));
    QHBoxLayout* top = nullptr;
    QVBoxLayout* column = connections_ui::screenColumn(this, QStringLiteral("Inbox Insights"), &top);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("refreshProgress"));
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(90);
    m_progress->setTextVisible(false);
    m_progress->hide();
    top->addWidget(m_progress);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &QToolButton::clicked, this, &InboxInsightsView::refresh);
    top->addWidget(m_refresh);
    auto* refreshKey = new QAction(QStringLiteral("Refresh"), this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    // F5 works while the focus is in this view or one of its children; adding the action to the
    // view is what makes the shortcut live.
    refreshKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QAction::triggered, this, &InboxInsightsView::refresh);
    addAction(refreshKey);

    // Counters.
    auto* counters = new TSCard(12);
    counters->setObjectName(QStringLiteral("counters"));
    auto* cells = new QHBoxLayout(counters);
    cells->setSpacing(4);
    // rebuild finds the counters by these exact labels and uses the result without a null check,
    // so a label changed here must change there as well.
    for (const QString& label : {QStringLiteral("Unread"), QStringLiteral("Need reply"), QStringLiteral("Deadlines"),
                                 QStringLiteral("Noise")}) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        QLabel* value = plainTextLabel(QStringLiteral("0"), TextStyle::title3, QFont::Bold);
        value->setObjectName(QStringLiteral("counter:") + label);
        value->setAlignment(Qt::AlignCenter);
        QLabel* caption = plainTextLabel(label, TextStyle::caption2);
        caption->setAlignment(Qt::AlignCenter);
        caption->setForegroundRole(QPalette::PlaceholderText);
        cell->addWidget(value);
        cell->addWidget(caption);
        cells->addLayout(cell, 1);
        m_counters.insert(label, value);
    }
    column->addWidget(counters);

    // Empty state.
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    auto* tray = new SymbolLabel(QStringLiteral("tray"));
    tray->setPointSize(40);
    tray->setColor(palette().color(QPalette::PlaceholderText));
    emptyColumn->addWidget(tray, 0, Qt::AlignHCenter);
    QLabel* emptyTitle = plainTextLabel(QStringLiteral("No recent email"), TextStyle::title3, QFont::Bold);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    QLabel* emptyText = plainTextLabel(QStringLiteral("Refresh (F5) to sync your inbox."), TextStyle::subheadline);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(emptyText);
    m_emptyText = emptyText;
    // Without a mail account there is nothing to refresh: the empty state offers one.
    m_addAccount = new QPushButton(QStringLiteral("Add Email Account"));
    m_addAccount->setObjectName(QStringLiteral("addEmailAccountButton"));
    connect(m_addAccount, &QPushButton::clicked, this, &InboxInsightsView::addEmailAccount);
    emptyColumn->addWidget(m_addAccount, 0, Qt::AlignHCenter);
    column->addWidget(m_empty);

    // "What to do".
    m_suggestionsSection = new QWidget;
    m_suggestionsSection->setObjectName(QStringLiteral("whatToDo"));
    auto* suggestionsColumn = new QVBoxLayout(m_suggestionsSection);
    suggestionsColumn->setContentsMargins(0, 0, 0, 0);
    suggestionsColumn->setSpacing(2);
    suggestionsColumn->addWidget(connections_ui::sectionHeader(QStringLiteral("What to do")));
    m_suggestions = new SignalList(m_secretary);
    m_suggestions->setObjectName(QStringLiteral("whatToDoList"));
    suggestionsColumn->addWidget(m_suggestions);
    column->addWidget(m_suggestionsSection);

    // One section per class.
    for (const ClassSection& s : classSections()) {
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("section:") + s.title);
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(2);
        sectionColumn->addWidget(connections_ui::sectionHeader(s.title, s.symbol));
        auto* list = new QListView;
        connections_ui::prepareFullList(list, QStringLiteral("list:") + s.title);
        // Neither setModel nor setItemDelegate takes ownership, so the view owns the models and
        // each list owns its delegate. The delegate's callbacks capture this view, and as a child
        // of its list it goes away with the view.
        auto* model = new InboxMessageModel(this);
        list->setModel(model);
        list->setItemDelegate(new InboxMessageDelegate([this](const QString& id) { addTask(id); },
                                                       [this](const QString& id) { openMessage(id); }, list));
        connections_ui::onReturn(
            list, [this](const QModelIndex& i) { openMessage(i.data(InboxMessageModel::IdRole).toString()); });
        connect(list, &QListView::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { showMenu(list, pos); });
        sectionColumn->addWidget(list);
        column->addWidget(section);
        m_sections.insert(int(s.category), section);
        m_lists.insert(int(s.category), list);
        m_models.insert(int(s.category), model);
    }
    column->addStretch(1);

    connect(&m_hub, &ConnectionsHub::changed, this, &InboxInsightsView::rebuild);
    // Comes last because rebuild uses the counters, lists, models and section widgets made above.
    rebuild();
}

// Rebuilds at once, since the date texts depend on the time stored in the models. An empty clock
// means the current system time in UTC.
void InboxInsightsView::setClock(Clock clock) {
    m_clock = std::move(clock);
    rebuild();
}

// An unknown label gives null, as does a category without a section in the two lookups below.
QLabel* InboxInsightsView::counter(const QString& label) const { return m_counters.value(label); }
QListView* InboxInsightsView::sectionList(EmailTriage::Category category) const { return m_lists.value(int(category)); }
QWidget* InboxInsightsView::section(EmailTriage::Category category) const { return m_sections.value(int(category)); }

void InboxInsightsView::rebuild() {
    const EmailDigest& digest = m_hub.emailDigest();
    // Taken once, so suggestions and rows are judged against the same moment.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    m_counters.value(QStringLiteral("Unread"))->setText(QString::number(digest.unread));
    m_counters.value(QStringLiteral("Need reply"))
        ->setText(QString::number(digest.items(EmailTriage::Category::needsReply).size()));
    m_counters.value(QStringLiteral("Deadlines"))
        ->setText(QString::number(digest.items(EmailTriage::Category::deadline).size()));
    m_counters.value(QStringLiteral("Noise"))->setText(formatPercent(digest.noiseShare));

    const QList<WorkSignal> suggestions = digest.suggestions(now);
    m_suggestions->setSignals(suggestions);
    connections_ui::showSection(m_suggestionsSection, !suggestions.isEmpty());

    for (const ClassSection& s : classSections()) {
        QList<EmailTriage> rows = sectionRows(digest, s);
        // Read before the move below, after which the contents of rows can't be relied on.
        const bool shown = !rows.isEmpty();
        m_models.value(int(s.category))->setRows(std::move(rows), m_added, now);
        connections_ui::fitHeight(m_lists.value(int(s.category)));
        connections_ui::showSection(m_sections.value(int(s.category)), shown);
    }
    // Depends on the digest's total and not on which sections have rows.
    connections_ui::showSection(m_empty, digest.total == 0);
    // Either kind of account counts. The refresh hint and the add button exclude each other: one
    // account of either kind shows the hint, none shows the button.
    const bool hasAccount = !m_hub.mailAccounts().isEmpty() || !m_hub.imapAccounts().isEmpty();
    m_emptyText->setVisible(hasAccount);
    m_addAccount->setVisible(!hasAccount);
}

// A second call while the sheet is open raises that sheet instead of making another. The sheet
// deletes itself on closing, so callers must not keep the returned pointer beyond that.
AddEmailAccountSheet* InboxInsightsView::addEmailAccount() {
    if (!m_accountSheet) {
        m_accountSheet = new AddEmailAccountSheet(m_hub, this);
        m_accountSheet->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_accountSheet->open();
    m_accountSheet->raise();
    m_accountSheet->activateWindow();
    return m_accountSheet;
}

// Searches the whole triaged list, not just the rows shown, and returns a copy that stays valid
// when the digest changes.
std::optional<EmailTriage> InboxInsightsView::triage(const QString& messageID) const {
    for (const EmailTriage& t : m_hub.emailDigest().triaged)
        if (t.message.id == messageID) return t;
    return std::nullopt;
}

// False means that the message has left the digest, suggests no task or was added before in this
// view. The button, the menu and direct callers rely on this check against a second task for the
// same mail.
bool InboxInsightsView::addTask(const QString& messageID) {
    const std::optional<EmailTriage> found = triage(messageID);
    if (!found || !found->suggestedTask || m_added.contains(messageID)) return false;
    SecretaryManager& secretary = m_secretary ? *m_secretary : SecretaryManager::shared();
    addSecretaryTask(*found->suggestedTask, found->dueDate, isHighPriority(found->category), secretary);
    m_added.insert(messageID);
    // The id is not tied to a section here, so the models are told in turn; the ones holding the
    // message repaint its row. as_const keeps the loop from detaching the map.
    for (InboxMessageModel* model : std::as_const(m_models)) model->markAdded(messageID);
    return true;
}

// True says that a usable link was found, not that a browser opened it.
bool InboxInsightsView::openMessage(const QString& messageID) {
    const std::optional<EmailTriage> found = triage(messageID);
    if (!found) return false;
    const std::optional<QUrl> url = openableWebLink(found->message);
    if (!url) return false;
    if (m_open) m_open(*url);
    return true;
}

void InboxInsightsView::setRefreshing(bool refreshing) {
    m_refreshing = refreshing;
    m_progress->setVisible(refreshing);
    m_refresh->setEnabled(!refreshing);
}

void InboxInsightsView::refresh() {
    // Disabling the button does not stop the F5 action, which also lands here, so this flag is
    // what holds back a second sync.
    if (m_refreshing) return;
    setRefreshing(true);
    QPointer<InboxInsightsView> self(this);
    ConnectionsHub* hub = &m_hub;
    // Completion merely ends the busy state. The view as context and the guarded pointer keep the
    // callback from touching a view destroyed during the sync.
    QCoro::connect(inbox_screen::syncMail(hub), this, [self] {
        if (self) self->setRefreshing(false);
    });
}

// Offers the painted buttons' actions by menu, and shows no menu on empty space or for a row with
// neither action. The position is in the list's viewport coordinates, both for finding the row and
// for placing the menu.
void InboxInsightsView::showMenu(QListView* list, const QPoint& pos) {
    const QModelIndex index = list->indexAt(pos);
    if (!index.isValid()) return;
    const QString id = index.data(InboxMessageModel::IdRole).toString();
    const bool hasTask = index.data(InboxMessageModel::HasTaskRole).toBool();
    const bool canOpen = index.data(InboxMessageModel::CanOpenRole).toBool();
    if (!hasTask && !canOpen) return;
    QMenu menu(this);
    if (hasTask) {
        const bool added = index.data(InboxMessageModel::AddedRole).toBool();
        QAction* add =
            menu.addAction(symbolIcon(inbox_paint::addSymbol(added), systemBlue()), inbox_paint::addText(added));
        add->setObjectName(QStringLiteral("addTaskAction"));
        add->setEnabled(!added);
        connect(add, &QAction::triggered, this, [this, id] { addTask(id); });
    }
    if (canOpen) {
        QAction* open =
            menu.addAction(symbolIcon(QStringLiteral("arrow.up.right.square"), systemBlue()), QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("openAction"));
        connect(open, &QAction::triggered, this, [this, id] { openMessage(id); });
    }
    // exec runs its own event loop, in which a hub change can reset the model and make the index
    // stale. The actions therefore hold the copied id, and the message is looked up again when one
    // is chosen.
    menu.exec(list->viewport()->mapToGlobal(pos));
}

#include "moc_InboxInsightsView.cpp"
