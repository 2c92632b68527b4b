/*
 * Turns the hub's calendar digest into a page of suggestions and painted day rows, and lets the
 * user block focus time on a day. The free functions derive texts, a load fraction and a tint from
 * one day's figures; the model hands them out under roles, from which the delegate draws a row.
 * Each showing asks the hub to load, and the hub's changed signal leads to rebuild(), which copies
 * the digest into the widgets. A click, Return and the context menu all end in blockFocus(), whose
 * coroutine keeps the page busy until the hub has finished.
 */
#include "Tessaly/Connections/Screens/CalendarInsightsView.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/Screens/LifeDataRows.h"
#include "Tessaly/Secretary/CalendarManager.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace ts::design;

namespace calendar_insights {

namespace {
constexpr int kWindowMinutes = 540;  // 9:00 to 18:00
constexpr int kOrangeMinutes = 180;
constexpr int kRedMinutes = 300;
// freeTimeText() spells this number out in its text, so the two must change together.
constexpr int kFocusBlockMinutes = 90;
}  // namespace

// Three meetings of 150 minutes in total read "3 mtg · 2.5 h".
QString meetingSummary(const CalendarDayLoad& day) {
    return QString::number(day.meetings) + QStringLiteral(" mtg · ") +
           QString::number(day.meetingMinutes / 60.0, 'f', 1) + QStringLiteral(" h");
}

// The cast avoids integer division, and the clamp keeps an overfull day inside the bar: 270
// minutes give 0.5, 600 give 1.0.
double loadFraction(const CalendarDayLoad& day) {
    return std::clamp(double(day.meetingMinutes) / kWindowMinutes, 0.0, 1.0);
}

// Each bound belongs to the heavier tint: 179 minutes are green, 180 orange, 300 red. The tint
// follows the minutes and not the fraction, so the bar is red from 300 of 540, a little over half
// full.
LoadTint loadTint(const CalendarDayLoad& day) {
    if (day.meetingMinutes < kOrangeMinutes) return LoadTint::green;
    if (day.meetingMinutes < kRedMinutes) return LoadTint::orange;
    return LoadTint::red;
}

bool lacksFocusBlock(const CalendarDayLoad& day) { return day.longestFreeMinutes < kFocusBlockMinutes; }

// A gap of 135 minutes reads "2 h 15 min". Exactly 90 still counts as a focus block and reads "1 h
// 30 min"; 89 gives the fixed warning.
QString freeTimeText(const CalendarDayLoad& day) {
    if (lacksFocusBlock(day)) return QStringLiteral("No 90-min focus block");
    return QStringLiteral("Longest free block %1 h %2 min")
        .arg(day.longestFreeMinutes / 60)
        .arg(day.longestFreeMinutes % 60);
}

// Decides for the button, Return and the menu alike. The limit is the hub's own minimum, not the
// 90 minutes of lacksFocusBlock(), so the warning text and the button are settled separately.
bool offersFocusBlock(const CalendarDayLoad& day) {
    return day.isWorkday && day.longestFreeMinutes >= ConnectionsHub::kFocusMinimumMinutes;
}

QString dayTitle(const QDateTime& date) { return ts::Formatters::withSkeleton(date, QStringLiteral("EEEEMMMd")); }

QString focusAddedText(const QDateTime& date) {
    return QStringLiteral("Focus time added to ") + ts::Formatters::withSkeleton(date, QStringLiteral("EEEE")) + u'.';
}

}  // namespace calendar_insights

// ---- model ------------------------------------------------------------------------------

void CalendarDaysModel::setDays(QList<CalendarDayLoad> days) {
    // rebuild() passes the days on every change of the hub. A model reset makes the list lose its
    // current row and selection, so equal days must not cause one.
    if (days == m_days) return;
    beginResetModel();
    m_days = std::move(days);
    endResetModel();
}

void CalendarDaysModel::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    // Busy is one flag for the whole model, so all rows report the change. An empty model is left
    // out because its last row would be -1, which is no valid index.
    if (!m_days.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_days.size()) - 1), {BusyRole});
}

int CalendarDaysModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_days.size()); }

QVariant CalendarDaysModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, those of another model and rows past the end, so the at() below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CalendarDayLoad& day = m_days.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return calendar_insights::dayTitle(day.date);
    case Qt::AccessibleTextRole:
        // With QStringBuilder in use, operator+ yields an expression type and not a string; the
        // explicit QString gives the variant a real one.
        return QString(calendar_insights::dayTitle(day.date) + QStringLiteral(", ") +
                       calendar_insights::meetingSummary(day) + QStringLiteral(", ") +
                       calendar_insights::freeTimeText(day));
    case DateRole: return day.date;
    case SummaryRole: return calendar_insights::meetingSummary(day);
    case LoadRole: return calendar_insights::loadFraction(day);
    // Travels as an int; the delegate casts it back to LoadTint.
    case TintRole: return int(calendar_insights::loadTint(day));
    case FreeTextRole: return calendar_insights::freeTimeText(day);
    case FreeShortRole: return calendar_insights::lacksFocusBlock(day);
    case BlockFocusRole: return calendar_insights::offersFocusBlock(day);
    case BusyRole: return m_busy;
    default: return {};
    }
}

QHash<int, QByteArray> CalendarDaysModel::roleNames() const {
    // Starts from the base names so that the standard roles, such as display, keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(DateRole, "date");
    names.insert(SummaryRole, "summary");
    names.insert(LoadRole, "load");
    names.insert(TintRole, "tint");
    names.insert(FreeTextRole, "freeText");
    names.insert(FreeShortRole, "freeShort");
    names.insert(BlockFocusRole, "blockFocus");
    names.insert(BusyRole, "busy");
    return names;
}

// ---- delegate ---------------------------------------------------------------------------

// The layout of a day row.
namespace day_row {
namespace {
// paint(), blockFocusRect() and sizeHint() each add up the row from these values. A new line or
// gap has to go into all three, or the text, the click area and the row height drift apart.
constexpr int kPadding = 10;
constexpr int kSpacing = 6;
constexpr int kBarHeight = 6;
constexpr int kButtonWidth = 96;

QFont titleFont() { return textStyleFont(TextStyle::subheadline, QFont::Medium); }
QFont captionFont() { return textStyleFont(TextStyle::caption); }
QFont buttonFont() { return textStyleFont(TextStyle::caption, QFont::Bold); }
int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }
}  // namespace
}  // namespace day_row

QColor CalendarDayDelegate::tintColor(calendar_insights::LoadTint tint) {
    switch (tint) {
    case calendar_insights::LoadTint::green: return systemGreen();
    case calendar_insights::LoadTint::orange: return systemOrange();
    case calendar_insights::LoadTint::red: return systemRed();
    }
    // Reached only by a value outside the three enumerators, which the cast from the role's int in
    // paint() would let through.
    return systemGreen();
}

// Takes the whole row and adds the padding itself. With the row at 0 and a title line of 18
// pixels, the third line starts at 10 + 18 + 6 + 6 + 6 = 46, and the button at 43: it reaches 3
// pixels past the text line above and below, for an easier hit. Painting and click testing share
// this rectangle.
QRect CalendarDayDelegate::blockFocusRect(const QRect& row) {
    const int top = row.top() + day_row::kPadding + day_row::lineHeight(day_row::titleFont()) + day_row::kSpacing +
                    day_row::kBarHeight + day_row::kSpacing;
    const int height =
        std::max(day_row::lineHeight(day_row::captionFont()), day_row::lineHeight(day_row::buttonFont())) + 6;
    return {row.right() - day_row::kPadding - day_row::kButtonWidth, top - 3, day_row::kButtonWidth, height};
}

void CalendarDayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(day_row::kPadding, day_row::kPadding, -day_row::kPadding, -day_row::kPadding);

    // Date and meeting summary.
    const QFont small = day_row::captionFont();
    const QFont digits = small;
    const QString summary = index.data(CalendarDaysModel::SummaryRole).toString();
    painter->setFont(digits);
    // The summary is measured first and keeps its full width; the title gets the rest, less a gap
    // of 8, and is elided when it doesn't fit.
    const int summaryWidth = QFontMetrics(digits).horizontalAdvance(summary);
    const int titleHeight = day_row::lineHeight(day_row::titleFont());
    painter->setPen(colours.secondary());
    painter->drawText(QRect(r.right() - summaryWidth, r.top(), summaryWidth, titleHeight),
                      Qt::AlignRight | Qt::AlignVCenter, summary);
    painter->setFont(day_row::titleFont());
    painter->setPen(colours.primary());
    const QRect titleRect(r.left(), r.top(), r.width() - summaryWidth - 8, titleHeight);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(day_row::titleFont())
                          .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleRect.width()));

    // Load bar.
    const QRectF track(r.left(), r.top() + titleHeight + day_row::kSpacing, r.width(), day_row::kBarHeight);
    QColor trackColour = colours.secondary();
    trackColour.setAlphaF(0.2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(trackColour);
    painter->drawRoundedRect(track, day_row::kBarHeight / 2.0, day_row::kBarHeight / 2.0);
    const double load = index.data(CalendarDaysModel::LoadRole).toDouble();
    // A day without meetings shows the bare track; the minimum width below would otherwise give it
    // a coloured dot.
    if (load > 0) {
        const QColor tint =
            colours.accent(tintColor(calendar_insights::LoadTint(index.data(CalendarDaysModel::TintRole).toInt())));
        painter->setBrush(tint);
        QRectF fill = track;
        // The fill is never narrower than the bar is high, so its round ends keep their shape. On
        // a track of 340 pixels, 5 minutes would come to about 3 and are drawn as 6.
        fill.setWidth(std::max(track.width() * load, double(day_row::kBarHeight)));
        painter->drawRoundedRect(fill, day_row::kBarHeight / 2.0, day_row::kBarHeight / 2.0);
    }

    // Free time and the button.
    const bool offers = index.data(CalendarDaysModel::BlockFocusRole).toBool();
    // Gets the full row rectangle and not the padded r, as the padding is added inside.
    const QRect button = blockFocusRect(option.rect);
    const int freeTop = int(track.bottom()) + day_row::kSpacing;
    // The text ends 8 pixels before the button if there is one, else at the right padding.
    const QRect freeRect(r.left(), freeTop, (offers ? button.left() - 8 : r.right()) - r.left(),
                         day_row::lineHeight(small));
    painter->setFont(small);
    painter->setPen(index.data(CalendarDaysModel::FreeShortRole).toBool() ? colours.accent(systemOrange())
                                                                          : colours.secondary());
    painter->drawText(freeRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(index.data(CalendarDaysModel::FreeTextRole).toString(),
                                                     Qt::ElideRight, freeRect.width()));
    if (offers) {
        painter->setFont(day_row::buttonFont());
        // The label turns to the secondary colour while busy, when editorEvent() ignores clicks on
        // it too.
        painter->setPen(index.data(CalendarDaysModel::BusyRole).toBool() ? colours.secondary()
                                                                         : colours.accent(brandPrimary()));
        painter->drawText(button, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Block focus"));
    }
    painter->restore();
}

// The same sum as in paint(), closed by the bottom padding, which also holds the 3 pixels the
// button reaches below its line.
QSize CalendarDayDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const int height =
        day_row::kPadding + day_row::lineHeight(day_row::titleFont()) + day_row::kSpacing + day_row::kBarHeight +
        day_row::kSpacing +
        std::max(day_row::lineHeight(day_row::captionFont()), day_row::lineHeight(day_row::buttonFont())) +
        day_row::kPadding;
    return {360, height};
}

bool CalendarDayDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // The type is tested first, since the casts to QMouseEvent hold only for a mouse event. The
    // roles are read at the moment of the click, so a row that is busy or offers no block passes
    // the event on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        index.data(CalendarDaysModel::BlockFocusRole).toBool() && !index.data(CalendarDaysModel::BusyRole).toBool() &&
        blockFocusRect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Q_EMIT blockFocusClicked(index.row());
        return true;
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// ---- view -------------------------------------------------------------------------------

CalendarInsightsView::CalendarInsightsView(QWidget* parent) : CalendarInsightsView(ConnectionsHub::shared(), parent) {}

// The hub is kept by reference and must outlive the view.
CalendarInsightsView::CalendarInsightsView(ConnectionsHub& hub, QWidget* parent) : QWidget(parent), m_hub(hub) {
    setObjectName(QStringLiteral("CalendarInsightsView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 12, 16, 0);
    page->addWidget(life_data_ui::screenTitle(QStringLiteral("Calendar Insights")));
    QVBoxLayout* column = life_data_ui::scrolledColumn(page);

    // "What to do": the calendar's findings.
    m_suggestionsSection = new QWidget;
    // Header and rows share one widget, so rebuild() can show or hide them together.
    m_suggestionsSection->setObjectName(QStringLiteral("whatToDo"));
    m_suggestionsSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* suggestions = new QVBoxLayout(m_suggestionsSection);
    suggestions->setContentsMargins(0, 0, 0, 8);
    suggestions->setSpacing(6);
    suggestions->addWidget(life_data_ui::sectionHeader(QStringLiteral("What to do")));
    m_signalRows = new SignalList;
    suggestions->addWidget(m_signalRows);
    column->addWidget(m_suggestionsSection);

    // The days.
    column->addWidget(life_data_ui::sectionHeader(QStringLiteral("Next 7 days (9 am – 6 pm)")));
    m_days = new CalendarDaysModel(this);
    m_list = life_data_ui::rowList(QStringLiteral("days"));
    // The list is made the parent because setItemDelegate() doesn't take ownership.
    auto* delegate = new CalendarDayDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setModel(m_days);
    m_list->setAccessibleName(QStringLiteral("Next 7 days"));
    m_loading = connections_ui::footerLabel(QStringLiteral("Loading…"), QStringLiteral("loadingState"));
    m_loading->hide();
    column->addWidget(m_loading);
    column->addWidget(m_list);
    m_footer = connections_ui::footerLabel(QString(), QStringLiteral("daysFooter"));
    m_footer->hide();
    column->addWidget(m_footer);
    column->addStretch();

    connect(delegate, &CalendarDayDelegate::blockFocusClicked, this, &CalendarInsightsView::blockFocus);
    m_list->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CalendarInsightsView::showContextMenu);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, &CalendarInsightsView::reload);
    connect(&m_hub, &ConnectionsHub::changed, this, &CalendarInsightsView::rebuild);
    // Shows what the hub already holds, without waiting for a load. It comes last because it uses
    // the widgets made above.
    rebuild();
}

// The timer has the view as its receiver, so the reload is dropped if the view is deleted first.
void CalendarInsightsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing reads the calendar again, after the window has been drawn.
    QTimer::singleShot(0, this, &CalendarInsightsView::reload);
}

void CalendarInsightsView::reload() {
    // Shows the days when they arrive (the hub's changed()); nothing waits here.
    m_hub.loadCalendarDigest();
}

bool CalendarInsightsView::eventFilter(QObject* watched, QEvent* event) {
    // Return on a day blocks focus time, as its button does.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. The key is consumed even
        // if the day offers no block, in which case blockFocus() does nothing.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            blockFocus(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the whole page from the hub and the two focus members, so it may run at any time and as
// often as needed. The days go in first, because the list height and the loading test depend on
// them.
void CalendarInsightsView::rebuild() {
    m_days->setDays(m_hub.calendarDigest().days);
    connections_ui::fitHeight(m_list);
    // A reload with days already on the page leaves them there, without the loading text.
    m_loading->setVisible(m_hub.isCalendarLoading() && m_days->days().isEmpty());

    m_suggestions = m_hub.calendarDigest().suggestions();
    m_signalRows->setSignals(m_suggestions);
    connections_ui::showSection(m_suggestionsSection, !m_suggestions.isEmpty());

    // While a focus block is written the footer says so and the buttons are off; then the
    // footer tells the outcome.
    m_footer->setText(m_addingFocus ? QStringLiteral("Adding focus time…") : m_message.value_or(QString()));
    // The message isn't cleared here, so the last outcome stays in the footer through later
    // rebuilds.
    m_footer->setVisible(m_addingFocus || m_message.has_value());
    m_days->setBusy(m_addingFocus);
}

// Checks everything again, as Return comes here without asking whether the day offers a block, and
// the row may no longer exist.
void CalendarInsightsView::blockFocus(int row) {
    if (isAddingFocusBlock() || row < 0 || row >= m_days->days().size()) return;
    // A copy, because a rebuild may replace the model's list while the block is being written.
    const CalendarDayLoad day = m_days->days().at(row);
    if (!calendar_insights::offersFocusBlock(day)) return;
    addFocusBlock(day);
}

// Takes the day by value, so that it lives in the coroutine across the wait. The caller drops the
// task; the coroutine still runs to its end.
QCoro::Task<void> CalendarInsightsView::addFocusBlock(CalendarDayLoad day) {
    QPointer<CalendarInsightsView> self(this);
    // Set before the first suspension, so a second request made during the wait already finds the
    // page busy.
    m_addingFocus = true;
    rebuild();
    // A local and not a member, since the view may be gone by the time it is filled.
    std::optional<QString> outcome;
    try {
        QCoro::Task<void> adding = m_hub.addFocusBlock(day);
        co_await std::move(adding);
        outcome = calendar_insights::focusAddedText(day.date);
    } catch (...) {
        // A failure becomes text for the same footer and goes no further, as no caller awaits the
        // task.
        outcome = ts::errorDescription(std::current_exception());
    }
    // The view may have been deleted during the wait; no member may be touched before this test.
    if (!self) co_return;
    // Cleared before rebuild(), which would otherwise show the progress text again and leave the
    // buttons off.
    m_addingFocus = false;
    m_message = std::move(outcome);
    rebuild();
}

void CalendarInsightsView::showContextMenu(const QPoint& at) {
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid() || !index.data(CalendarDaysModel::BlockFocusRole).toBool() || isAddingFocusBlock()) return;
    QMenu menu(this);
    QAction* block = menu.addAction(symbolIcon(QStringLiteral("calendar.badge.plus"), brandPrimary(), 18),
                                    QStringLiteral("Block focus"));
    block->setObjectName(QStringLiteral("blockFocus"));
    // exec() gives null when the menu is dismissed, which never equals the action. It runs its own
    // event loop, so the days can change meanwhile; blockFocus() checks the row again.
    if (menu.exec(m_list->viewport()->mapToGlobal(at)) == block) blockFocus(index.row());
}

#include "moc_CalendarInsightsView.cpp"
