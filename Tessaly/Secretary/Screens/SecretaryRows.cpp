/*
 * Paints the rows of the secretary's lists and a few small widgets for the same records. A record
 * or a model index is first turned into a plain content value, and one paint function per kind of
 * row draws it, so list delegates and stand-alone row widgets look alike. Row heights and the
 * check circle's rectangle are shared functions too, which keeps size hints, painting and click
 * tests in agreement. A click on a task's circle leaves through a callback in the delegate and
 * through toggleTasks in the widget. The badge, the briefing line and the action button at the end
 * draw themselves with the same helpers.
 */
#include "Tessaly/Secretary/Screens/SecretaryRows.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;

namespace secretary {

namespace {

constexpr int kInset = 12;    // leading and trailing padding of a row
constexpr int kSpacing = 12;  // between the row's columns

// The colour is looked up for the row's palette and then passed through the ink, which has the
// last word on how an accent appears on that row.
QColor priorityColor(TaskPriority p, const RowInk& ink) { return ink.accent(namedColor(colorName(p), ink.palette)); }

// Draws text elided to the rectangle's width; gives the width used.
int drawText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool strike = false) {
    // The font is copied so that strikeout can be set without touching the caller's, and the same
    // copy is used to measure and to draw.
    QFont f = font;
    f.setStrikeOut(strike);
    const QFontMetrics metrics(f);
    // Shortened before drawing, so a long title ends in an ellipsis instead of running into the
    // next column.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(rect, int(align) | Qt::TextSingleLine, shown);
    p.restore();
    // The width is that of the shortened text. A caller that continues to the right of it starts
    // after what is really on screen.
    return metrics.horizontalAdvance(shown);
}

// A symbol and a text side by side from x, in one colour; gives the x after them.
int drawLabel(QPainter& p, int x, const QRect& line, const QString& symbol, const QString& text, const QFont& font,
              const QColor& color) {
    // The symbol gets a square cell as wide as the font is high, then a gap of 3. With x at 100
    // and a font height of 14 the text starts at 117, and a text 40 wide makes the result 157.
    const int glyph = QFontMetrics(font).height();
    drawSymbol(p, QRect(x, line.top(), glyph, line.height()), symbol, glyph * 0.95, color);
    x += glyph + 3;
    // The width is held at zero or more, because an earlier label on the line may have used up the
    // room.
    x += drawText(p, QRect(x, line.top(), std::max(0, line.right() - x), line.height()), text, font, color);
    return x;
}

// Row heights and columns are built on this measure instead of fixed pixels, so they grow with the
// font.
int lineHeight(TextStyle style) { return QFontMetrics(textStyleFont(style)).height(); }

// The column of a title over a detail line, centred in the rectangle.
std::pair<QRect, QRect> titleAndDetail(const QRect& column, TextStyle title, TextStyle detail, int spacing = 4) {
    // Title, gap and detail are centred as one block. In a column 52 high with lines of 16 and 14
    // and a gap of 4, 18 pixels are left over: the title starts 9 below the top and the detail at
    // 29.
    const int h1 = lineHeight(title), h2 = lineHeight(detail);
    const int top = column.top() + (column.height() - h1 - spacing - h2) / 2;
    return {QRect(column.left(), top, column.width(), h1),
            QRect(column.left(), top + h1 + spacing, column.width(), h2)};
}

}  // namespace

// Shared by the expense rows and the month's total, so amounts look the same in both places.
QString amountText(double amount) { return ts::Formatters::money(amount); }

QString dueText(const QDateTime& due) { return ts::Formatters::date(due, ts::DatePlace::row); }

QString meetingTimeText(const QDateTime& start) { return ts::Formatters::time(start, ts::TimeStyle::Short); }

// Red belongs to the overdue flag alone; the date is not compared again here. A completed task
// therefore stays in the secondary colour, since neither a past date nor the priority matters for
// it.
QColor dueColor(const TaskRowContent& row, const RowInk& ink) {
    return row.overdue ? ink.accent(systemRed()) : ink.secondary();
}

// The dates are compared strictly: a task due at 14:00 is not yet overdue at 14:00 but is one
// second later. The optional is tested before it is read, so a task without a due date is never
// overdue, and neither is a completed one.
TaskRowContent TaskRowContent::of(const SecretaryTask& task, const QDateTime& now) {
    return {task.title,   task.priority,    task.category,
            task.dueDate, task.isCompleted, task.dueDate && !task.isCompleted && *task.dueDate < now};
}

// Takes the overdue flag from the model instead of comparing dates, so the delegate needs no
// clock. The enums travel as integers, and the casts do not check their range: the model must
// supply valid values.
TaskRowContent TaskRowContent::of(const QModelIndex& index) {
    TaskRowContent row;
    row.title = index.data().toString();
    row.priority = TaskPriority(index.data(PriorityRole).toInt());
    row.category = TaskCategory(index.data(CategoryRole).toInt());
    // An invalid date leaves dueDate unset, and paintTaskRow then draws no date at all.
    if (const QDateTime due = index.data(DateRole).toDateTime(); due.isValid()) row.dueDate = due;
    row.completed = index.data(CompletedRole).toBool();
    row.overdue = index.data(OverdueRole).toBool();
    return row;
}

// A missing location becomes an empty string, so details and the painter have one case to test
// instead of two. The values are given by position and must keep the order of the struct's
// members.
MeetingRowContent MeetingRowContent::of(const Meeting& m) {
    return {m.title, m.startTime, m.isVirtual, m.location.value_or(QString()), int(m.attendees.size())};
}

// A role without data reads as an empty string, false or 0, which the painter treats as nothing to
// show for location and attendees.
MeetingRowContent MeetingRowContent::of(const QModelIndex& index) {
    return {index.data().toString(), index.data(DateRole).toDateTime(), index.data(IsVirtualRole).toBool(),
            index.data(LocationRole).toString(), index.data(AttendeeCountRole).toInt()};
}

// A virtual meeting hides its location, and a count of zero is left out. Virtual with "Room 4" and
// 3 attendees gives "Virtual", "3"; a meeting in "Room 4" without attendees gives just "Room 4".
// paintMeetingRow applies the same rules on its own, so a change belongs in both.
QStringList MeetingRowContent::details() const {
    QStringList out;
    if (isVirtual)
        out << QStringLiteral("Virtual");
    else if (!location.isEmpty())
        out << location;
    if (attendees > 0) out << QString::number(attendees);
    return out;
}

// The 4 is the default gap in titleAndDetail and the rest is 10 above and below. With lines of 16
// and 14 the row is 54 high. If the gap changes there, it has to change here as well.
int taskRowHeight() { return lineHeight(TextStyle::subheadline) + lineHeight(TextStyle::caption) + 4 + 2 * 10; }
// Has 12 above and below instead of 10, so a meeting row is 4 pixels taller than a task row.
int meetingRowHeight() { return lineHeight(TextStyle::subheadline) + lineHeight(TextStyle::caption) + 4 + 2 * 12; }
int reminderRowHeight() { return taskRowHeight(); }
int expenseRowHeight() { return taskRowHeight(); }
int sectionHeaderHeight() { return lineHeight(TextStyle::subheadline) + 18; }

// Used for drawing the circle and for testing clicks, in the delegate and in the widget, so the
// visible circle and the area that reacts cannot drift apart. A row 54 high from 0 has its centre
// at 26, so a circle of size 24 covers 14 to 37.
QRect taskCheckRect(const QRect& row) {
    const int size = lineHeight(TextStyle::title3) + 4;
    return QRect(row.left() + kInset, row.center().y() - size / 2, size, size);
}

// Lays out from both edges inward: the circle at the left, the category symbol at the right, and
// the text in what remains. An open circle carries the priority's colour, and a filled one is
// green whatever the priority.
void paintTaskRow(QPainter& p, const QRect& rect, const TaskRowContent& row, const RowInk& ink) {
    const QRect check = taskCheckRect(rect);
    drawSymbol(p, check, row.completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
               check.height() - 2, row.completed ? ink.accent(systemGreen()) : priorityColor(row.priority, ink));

    const int categorySize = lineHeight(TextStyle::caption) + 2;
    const QRect category(rect.right() - kInset - categorySize, rect.center().y() - categorySize / 2, categorySize,
                         categorySize);
    drawSymbol(p, category, ts::symbolName(row.category), categorySize - 2,
               ink.accent(namedColor(colorName(row.category), ink.palette)));

    // QRect::right is the last pixel inside, not the one after it. In a row 320 wide with a circle
    // of 24 and a category of 16, the circle ends at 35 and the category starts at 291, so the
    // column starts at 47, is 232 wide and ends at 278.
    const QRect column(check.right() + kSpacing, rect.top(), category.left() - kSpacing - check.right() - kSpacing,
                       rect.height());
    const auto [title, detail] = titleAndDetail(column, TextStyle::subheadline, TextStyle::caption);
    drawText(p, title, row.title, textStyleFont(TextStyle::subheadline),
             row.completed ? ink.secondary() : ink.primary(), Qt::AlignLeft | Qt::AlignVCenter, row.completed);
    const QFont caption = textStyleFont(TextStyle::caption);
    // The priority comes first on the detail line, and x is where it ended. The due date follows 8
    // further on, so it moves with the length of the priority's name.
    int x = drawLabel(p, detail.left(), detail, ts::symbolName(row.priority), displayName(row.priority), caption,
                      priorityColor(row.priority, ink));
    if (row.dueDate) {
        x += 8;
        drawText(p, QRect(x, detail.top(), std::max(0, detail.right() - x), detail.height()), dueText(*row.dueDate),
                 caption, dueColor(row, ink));
    }
}

void paintMeetingRow(QPainter& p, const QRect& rect, const MeetingRowContent& row, const RowInk& ink) {
    // The start as every time is shown ("2:00 PM"), once.
    const QRect times(rect.left() + kInset, rect.top(), 64, rect.height());
    drawText(p, times, meetingTimeText(row.startTime), textStyleFont(TextStyle::caption, QFont::Bold), ink.primary(),
             Qt::AlignCenter);

    // The time column before it has a fixed width, so the bars of successive rows line up whatever
    // the length of the time. The bar leaves 8 pixels free above and below.
    const QRect bar(times.right() + kSpacing, rect.top() + 8, 3, rect.height() - 16);
    // Saved and restored so that antialiasing does not stay on for whatever is painted next with
    // the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bar, 2, 2);
    p.fillPath(path, ink.accent(systemPurple()));
    p.restore();

    const QRect column(bar.right() + kSpacing, rect.top(), rect.right() - kInset - bar.right() - kSpacing,
                       rect.height());
    const auto [title, detail] = titleAndDetail(column, TextStyle::subheadline, TextStyle::caption);
    drawText(p, title, row.title, textStyleFont(TextStyle::subheadline, QFont::Medium), ink.primary());
    const QFont caption = textStyleFont(TextStyle::caption);
    const QColor secondary = ink.secondary();
    // x moves along the detail line past each part drawn, with a gap of 8. Without a place to show
    // it stays at the left edge, and the attendee count starts there.
    int x = detail.left();
    if (row.isVirtual)
        x = drawLabel(p, x, detail, QStringLiteral("video"), QStringLiteral("Virtual"), caption, secondary) + 8;
    else if (!row.location.isEmpty())
        x = drawLabel(p, x, detail, QStringLiteral("location"), row.location, caption, secondary) + 8;
    if (row.attendees > 0)
        drawLabel(p, x, detail, QStringLiteral("person.2"), QString::number(row.attendees), caption, secondary);
}

// The time is a parameter, so the caller decides which clock the relative text follows; the
// painter never reads one itself.
void paintReminderRow(QPainter& p, const QRect& rect, const ReminderRowContent& row, const QDateTime& now,
                      const RowInk& ink) {
    const int size = lineHeight(TextStyle::body) + 2;
    const QRect bell(rect.left() + kInset, rect.center().y() - size / 2, size, size);
    drawSymbol(p, bell, QStringLiteral("bell.fill"), size - 2, ink.accent(systemOrange()));
    const QRect column(bell.right() + kSpacing, rect.top(), rect.right() - kInset - bell.right() - kSpacing,
                       rect.height());
    const auto [title, detail] = titleAndDetail(column, TextStyle::subheadline, TextStyle::caption);
    drawText(p, title, row.title, textStyleFont(TextStyle::subheadline), ink.primary());
    drawText(p, detail, ts::Formatters::relativeDate(row.date, now), textStyleFont(TextStyle::caption),
             ink.secondary());
}

void paintExpenseRow(QPainter& p, const QRect& rect, const ExpenseRowContent& row, const RowInk& ink) {
    // A fixed width of 30 starts the titles of all expense rows at the same x, however wide each
    // symbol is.
    const QRect symbol(rect.left() + kInset, rect.top(), 30, rect.height());
    drawSymbol(p, symbol, ts::symbolName(row.category), lineHeight(TextStyle::body),
               ink.accent(namedColor(colorName(row.category), ink.palette)));
    // The amount is measured before the text is laid out, because it takes the room it needs and
    // the title gets the rest.
    const QFont amountFont = textStyleFont(TextStyle::body, QFont::Medium);
    const QString amount = amountText(row.amount);
    // A little room over the measured width: the amount is never elided.
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    const QRect amountRect(rect.right() - kInset - amountWidth, rect.top(), amountWidth, rect.height());
    drawText(p, amountRect, amount, amountFont, ink.primary(), Qt::AlignRight | Qt::AlignVCenter);
    // In a row 320 wide with an amount of 64, the amount starts at 243 and the symbol ends at 41.
    // The column then starts at 49 and is 182 wide, which leaves the usual gap before the amount.
    const QRect column(symbol.right() + 8, rect.top(), amountRect.left() - kSpacing - symbol.right() - 8,
                       rect.height());
    const auto [title, detail] = titleAndDetail(column, TextStyle::subheadline, TextStyle::caption);
    drawText(p, title, row.title, textStyleFont(TextStyle::subheadline), ink.primary());
    drawText(p, detail, ts::Formatters::date(row.date, ts::DatePlace::row), textStyleFont(TextStyle::caption),
             ink.secondary());
}

// Bottom alignment sets the text close to the rows it heads, with the spare height above it. The
// side inset is the one the rows use, so both start at the same x.
void paintSectionHeader(QPainter& p, const QRect& rect, const QString& text, const QPalette& pal) {
    drawText(p, rect.adjusted(kInset, 6, -kInset, 0), text, textStyleFont(TextStyle::subheadline, QFont::DemiBold),
             secondaryLabel(pal), Qt::AlignLeft | Qt::AlignBottom);
}

// ---- delegates --------------------------------------------------------------------------

TaskRowDelegate::TaskRowDelegate(std::function<void(int)> toggle, QObject* parent)
    : RowDelegate(parent), m_toggle(std::move(toggle)) {}

// The background goes first, as the row is painted on top of it. The ink is taken from the option,
// which carries this row's state and palette.
void TaskRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    paintTaskRow(*p, option.rect, TaskRowContent::of(index), ink(option));
}

// Ignores the index, since the task list tells its view that the rows have one height. The width
// is just a hint: painting uses the rectangle the view gives.
QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(320, taskRowHeight());
}

// Reacts to the release of the left button inside the circle. False for everything else leaves the
// event to the view, so clicks on the rest of the row still work as usual; true marks a click on
// the circle as handled, even when no callback is set.
bool TaskRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    // The cast relies on the type test above: a mouse release event is a QMouseEvent.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !taskCheckRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    if (m_toggle) m_toggle(index.row());
    return true;
}

// Section headers are ordinary rows of the model, told apart by a role. They return before
// paintBackground, so they get no row background, and the focus ring is therefore drawn here to
// keep keyboard focus visible on them.
void MeetingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(IsHeaderRole).toBool()) {
        paintSectionHeader(*p, option.rect, index.data().toString(), option.palette);
        if (option.state & QStyle::State_HasFocus)
            paintFocusRing(*p, QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), option.palette, false);
        return;
    }
    paintBackground(p, option, index);
    paintMeetingRow(*p, option.rect, MeetingRowContent::of(index), ink(option));
}

// The two heights are the reason why the meeting list cannot use uniform item sizes; a view that
// measured one row for all would misplace the others.
QSize MeetingRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return QSize(320, index.data(IsHeaderRole).toBool() ? sectionHeaderHeight() : meetingRowHeight());
}

ReminderRowDelegate::ReminderRowDelegate(NowFunction now, QObject* parent)
    : RowDelegate(parent), m_now(std::move(now)) {}

// The clock is asked on every paint, so repainting the view is enough to bring the relative text
// up to date. Without a clock function the system's time is used.
void ReminderRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    paintReminderRow(*p, option.rect, {index.data().toString(), index.data(DateRole).toDateTime()},
                     m_now ? m_now() : QDateTime::currentDateTimeUtc(), ink(option));
}

QSize ReminderRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(320, reminderRowHeight());
}

// The content is filled by position: title, date, category, amount. The order must follow the
// struct's members, since nothing here names them.
void ExpenseRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    paintExpenseRow(*p, option.rect,
                    {index.data().toString(), index.data(DateRole).toDateTime(),
                     ExpenseCategory(index.data(CategoryRole).toInt()), index.data(AmountRole).toDouble()},
                    ink(option));
}

QSize ExpenseRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(320, expenseRowHeight());
}

}  // namespace secretary

// ---- row widgets --------------------------------------------------------------------------

using namespace secretary;

// The row is painted and has no child label for a screen reader to find, so the title is set as
// the accessible name. The manager is held by reference and must outlive the widget.
TaskRowView::TaskRowView(const SecretaryTask& task, SecretaryManager& secretary, QWidget* parent)
    : QWidget(parent), m_task(task), m_secretary(secretary) {
    setObjectName(QStringLiteral("taskRow"));
    setAccessibleName(task.title);
}

TaskRowView::TaskRowView(const SecretaryTask& task, QWidget* parent)
    : TaskRowView(task, SecretaryManager::shared(), parent) {}

QSize TaskRowView::sizeHint() const { return QSize(320, taskRowHeight()); }

// Works out the overdue state from the manager's time at each paint, where the delegate reads it
// from the model.
void TaskRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintTaskRow(p, rect(), TaskRowContent::of(m_task, m_secretary.now()), RowInk{palette()});
}

// Tests the same rectangle the circle was drawn in, here with the whole widget as the row. The
// click goes through toggleTasks, as it does from the list, so both take the same path to the
// store.
void TaskRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && taskCheckRect(rect()).contains(event->position().toPoint()))
        secretary::toggleTasks(this, m_secretary, {m_task.id});
}

MeetingRowView::MeetingRowView(const Meeting& meeting, QWidget* parent) : QWidget(parent), m_meeting(meeting) {
    setObjectName(QStringLiteral("meetingRow"));
    setAccessibleName(meeting.title);
}

QSize MeetingRowView::sizeHint() const { return QSize(320, meetingRowHeight()); }

// Goes through the same content value and painter as the delegate, so the look of a meeting is
// changed in one place.
void MeetingRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintMeetingRow(p, rect(), MeetingRowContent::of(m_meeting), RowInk{palette()});
}

ReminderRowView::ReminderRowView(const SecretaryReminder& reminder, QWidget* parent)
    : QWidget(parent), m_reminder(reminder) {
    setObjectName(QStringLiteral("reminderRow"));
    setAccessibleName(reminder.title);
}

QSize ReminderRowView::sizeHint() const { return QSize(320, reminderRowHeight()); }

// This widget has no manager to ask for the time, so the relative text follows the system clock.
void ReminderRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintReminderRow(p, rect(), {m_reminder.title, m_reminder.reminderDate}, QDateTime::currentDateTimeUtc(),
                     RowInk{palette()});
}

// Everything the badge shows is worked out once, here, so painting only places it. The label is
// the accessible name and the number the description, which lets a screen reader give both
// although they are painted.
BriefingStatBadge::BriefingStatBadge(int value, const QString& label, const QString& icon, const QColor& color,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("briefingStatBadge"));
    m_face.symbol = icon;
    m_face.symbolSize = lineHeight(TextStyle::caption);
    m_face.value = QString::number(value);
    m_face.valueFont = textStyleFont(TextStyle::body, QFont::Bold);
    m_face.color = color;
    m_face.caption = label;
    m_face.captionFont = textStyleFont(TextStyle::caption2);
    setAccessibleName(label);
    setAccessibleDescription(m_face.value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BriefingStatBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_face.paint(p, rect(), secondaryLabel(palette()));
}

// The line must begin with the sign and one separating character, which are cut from the text
// because the picture stands in for them. With the sign "!" the line "! Pay rent" leaves "Pay
// rent". The length counts UTF-16 units, so an emoji outside the basic plane takes two.
BriefingLineLabel::BriefingLineLabel(const QString& line, const QString& sign, const QImage& picture, const QFont& font)
    : TextLabel(line.mid(sign.size() + 1)), m_sign(QPixmap::fromImage(picture)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    // Keeps the whole line, sign included, for screen readers, since the label's own text has lost
    // the sign.
    setAccessibleName(line);
    // The text starts a space's width after the sign; a sign taller than the text sets the
    // line's height.
    const QSizeF drawn = m_sign.deviceIndependentSize();
    // The size is in logical pixels, so a picture 36 wide at a pixel ratio of 2 counts as 18.
    // Rounding up keeps the text clear of a fractional edge: a width of 17.4 and a space of 4 give
    // a left margin of 22.
    setContentsMargins(int(std::ceil(drawn.width())) + qRound(QFontMetricsF(font).horizontalAdvance(u' ')), 0, 0, 0);
    setMinimumHeight(int(std::ceil(drawn.height())));
}

// The base class draws the text inside the margins, and the sign then goes into the left margin
// that the constructor kept free.
void BriefingLineLabel::paintEvent(QPaintEvent* event) {
    TextLabel::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(QPointF(0, 0), m_sign);
}

// The action is moved into the connection and lives as long as it does. An empty action is allowed
// and makes a click do nothing.
SecretaryActionButton::SecretaryActionButton(const QString& icon, const QString& title, const QColor& color,
                                             std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent), m_icon(icon), m_color(color) {
    setObjectName(QStringLiteral("secretaryAction"));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

// Symbol line, gap, caption line and 16 above and below: 26 + 8 + 14 + 32 gives 80. The vertical
// size policy is fixed, so a layout keeps to this height while the width can grow.
QSize SecretaryActionButton::sizeHint() const {
    return QSize(96, lineHeight(TextStyle::title2) + 8 + lineHeight(TextStyle::caption) + 2 * 16);
}

// Replaces the push button's own painting entirely, so the pressed and focused states have to be
// drawn here or they would not show.
void SecretaryActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in from each edge, so that less of the focus outline, which is centred on this
    // path, is cut off by the widget's border.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = cardBackground(palette());
    if (isDown()) fill = fill.darker(110);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(brandPrimary(), 1.5));
        p.drawPath(path);
    }
    const int symbolHeight = lineHeight(TextStyle::title2);
    const int captionHeight = lineHeight(TextStyle::caption);
    // Centres symbol, gap and caption as one block. At a height of 80 with lines of 26 and 14 the
    // symbol starts at 16 and the caption at 50. The 8 must match the gap in sizeHint.
    const int top = (height() - symbolHeight - 8 - captionHeight) / 2;
    drawSymbol(p, QRect(0, top, width(), symbolHeight), m_icon, symbolHeight, m_color);
    drawText(p, QRect(4, top + symbolHeight + 8, width() - 8, captionHeight), text(), textStyleFont(TextStyle::caption),
             primaryLabel(palette()), Qt::AlignCenter);
}

#include "moc_SecretaryRows.cpp"
