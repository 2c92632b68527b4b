/*
 * Builds the habit screens from a shared HabitTracker: the hub, the add form, the detail page, and
 * the painted rows of the two habit lists. The hub owns both list models and opens the other two
 * screens as window-modal dialogs. User actions go through the life:: helpers to the tracker, and
 * its change signals bring the figures back through the refresh() of the hub and the detail page.
 * The form keeps its input in its widgets plus the chosen icon and colour, and turns them into a
 * Habit when saving. The tracker is held by reference throughout, so it must outlive these
 * widgets.
 */
#include "Tessaly/Life/Screens/HabitTrackerViews.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Life/HabitListModels.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/Screens/LifeChanges.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;
using namespace life_ui;

namespace {

QColor habitColor(const QString& name, const QPalette& palette) { return namedColor(name, palette); }

// A colour swatch: a filled circle, ringed in the label colour while chosen.
class SwatchButton : public QToolButton {
public:
    SwatchButton(const QString& name, const QColor& color) : m_color(color) {
        setObjectName(QStringLiteral("color.") + name);
        // The disc is painted without text, so the colour name has to reach screen readers and the
        // tooltip from here.
        setAccessibleName(name);
        setToolTip(name);
        setCheckable(true);
        // The size is fixed because the rings are cut from it: 34 less 3 on each side gives a ring
        // 28 across, and 2 more on each side gives a disc of 24. The ring's pen is 2 wide and
        // centred on its outline, which leaves a gap of 1 between ring and disc.
        setFixedSize(34, 34);
    }

protected:
    // The base class is not called, so the style draws no button frame, pressed look or focus
    // mark. The ring drawn here is the sole sign of both the chosen and the focused state.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(circle.adjusted(2, 2, -2, -2));
        if (isChecked() || hasFocus()) {
            // Focus wins over the chosen state: a focused swatch gets the highlight colour whether
            // or not it is checked, and a checked one without focus gets the label colour.
            p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : primaryLabel(palette()), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
        }
    }

private:
    QColor m_color;
};

}  // namespace

// ---- StatPill -------------------------------------------------------------------------------

StatPill::StatPill(const QString& icon, const QString& value, const QString& label, const QColor& color,
                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("statPill.") + label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    // This stretch and the one after the value keep symbol and figure together in the middle, over
    // the centred caption, however wide the pill grows.
    top->addStretch();
    auto* symbol = new SymbolLabel(icon);
    symbol->setPointSize(textStyleFont(TextStyle::caption2).pixelSize());
    symbol->setColor(color);
    top->addWidget(symbol);
    m_value = textLabel(value, TextStyle::subheadline, QFont::Bold, color);
    m_value->setObjectName(QStringLiteral("pillValue"));
    m_value->setWordWrap(false);
    top->addWidget(m_value);
    top->addStretch();
    column->addLayout(top);
    m_label = secondaryText(label, TextStyle::caption2);
    m_label->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Updates the figure and the spoken name together, for example "Streak: 5". Callers create pills
// with an empty value and fill them from their refresh(), so text set on the inner label directly
// would leave the spoken name behind.
void StatPill::setValue(const QString& value) {
    m_value->setText(value);
    setAccessibleName(m_label->text() + QStringLiteral(": ") + value);
}

QString StatPill::value() const { return m_value->text(); }
QString StatPill::label() const { return m_label->text(); }

// ---- HabitRowDelegate -------------------------------------------------------------------------

QRect HabitRowDelegate::checkRect(const QRect& row) {
    return {row.left() + 8, row.top() + (row.height() - 30) / 2, 30, 30};
}

// The height is fixed and does not depend on the goal, so rows with and without a goal line up.
// paint() centres its text within this height.
QSize HabitRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

// Places the check button at the left and the symbol at the right, then gives the name and goal
// what lies between them. The data comes from the TodayHabitsModel roles, so the delegate fits
// that model or one with the same roles.
void HabitRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    // The view paints its rows with one painter, so the font, pen and render hint set below are
    // undone at the end to keep them out of the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = selected ? option.palette.color(QPalette::HighlightedText) : primaryLabel(option.palette);
    // On a selected row the secondary text takes the highlighted text colour too, since the grey
    // is chosen for the normal background.
    const QColor secondary = selected ? primary : secondaryLabel(option.palette);
    const QColor tint = habitColor(index.data(TodayHabitsModel::ColorNameRole).toString(), option.palette);
    const bool done = index.data(TodayHabitsModel::CompletedRole).toBool();

    const QRect check = checkRect(option.rect);
    p->setFont(symbolFont(24));
    // The check button keeps its green or habit colour on a selected row, unlike the trailing
    // symbol, so done and open still differ in colour there.
    p->setPen(done ? systemGreen() : tint);
    p->drawText(check, Qt::AlignCenter,
                materialIconName(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle")));

    const QRect icon(option.rect.right() - 30, option.rect.top(), 22, option.rect.height());
    p->setFont(symbolFont(14));
    p->setPen(selected ? primary : tint);
    p->drawText(icon, Qt::AlignCenter, materialIconName(index.data(TodayHabitsModel::IconRole).toString()));

    // In a row 400 wide starting at 0, the button ends at 37 and the symbol starts at 369. The
    // text then starts at 49 and is 369 - 37 - 20 = 312 wide, which leaves 8 free before the
    // symbol.
    const QRect text(check.right() + 12, option.rect.top() + 4, icon.left() - check.right() - 20,
                     option.rect.height() - 8);
    QFont name = textStyleFont(TextStyle::subheadline, QFont::Medium);
    name.setStrikeOut(done);
    const QString goal = index.data(TodayHabitsModel::GoalRole).toString();
    const QFontMetrics nameMetrics(name);
    QFont caption = textStyleFont(TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    // Name and goal are centred as one block, with a gap of 2 between them. With line heights of
    // 18 and 14 the block is 34 high, so in the 44 available it starts 5 down. Without a goal it
    // is 18 high and starts 13 down.
    const int total = nameMetrics.height() + (goal.isEmpty() ? 0 : 2 + captionMetrics.height());
    int y = text.top() + (text.height() - total) / 2;
    p->setFont(name);
    p->setPen(primary);
    p->drawText(QRect(text.left(), y, text.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (!goal.isEmpty()) {
        y += nameMetrics.height() + 2;
        p->setFont(caption);
        p->setPen(secondary);
        // Only the first line of a goal is drawn. A line break would otherwise reach the elided
        // text, which has room for a single line.
        const QString line = goal.section(u'\n', 0, 0);
        p->drawText(QRect(text.left(), y, text.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    captionMetrics.elidedText(line, Qt::ElideRight, text.width()));
    }
    p->restore();
}

// Mouse and keyboard share the two lambdas toggle and openRow, so both routes act alike. The
// lambdas hold the tracker by reference and the model by pointer, so both must live as long as the
// list. The actions and connections belong to the list and end with it.
FitListView* makeTodayHabitsList(HabitTracker& tracker, TodayHabitsModel* model, std::function<void(const Habit&)> open,
                                 QWidget* parent) {
    auto* list = new FitListView(parent);
    list->setObjectName(QStringLiteral("todayHabits"));
    list->setAccessibleName(QStringLiteral("Today's habits"));
    list->setModel(model);
    list->setItemDelegate(new HabitRowDelegate(list));
    // The delete callback below looks habits up by row number as it goes. With more than one row,
    // deleting the first could shift the rows after it, so it relies on a single selected row.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no current row, as in an empty list, the index is invalid and Space does nothing. The
    // time is read at the moment of the toggle, not when the list is built, so a list left open
    // past midnight passes the new day's time.
    const auto toggle = [&tracker, model, list](const QModelIndex& index) {
        if (index.isValid()) life::toggleHabit(list, tracker, model->habit(index.row()).id, tracker.now());
    };
    // A click on a row's check button toggles the habit and goes no further.
    new RowButtons(
        list,
        [](const QModelIndex&, const QRect& row, const QPoint& at) {
            // 0 is the number of the row's one button and -1 means the point missed it. For a row
            // at left 0 and top 104, the button covers 8 to 37 across and 115 to 144 down, so a
            // click at (20, 130) gives 0 and one at (60, 130) gives -1.
            return HabitRowDelegate::checkRect(row).contains(at) ? 0 : -1;
        },
        [toggle](const QModelIndex& index, int) { toggle(index); });
    auto* space = new QAction(QStringLiteral("Done Today"), list);
    space->setShortcut(Qt::Key_Space);
    // The key acts while the list itself has the focus. A wider context would take Space away from
    // buttons and text fields elsewhere in the window.
    space->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(space, &QAction::triggered, list, [list, toggle] { toggle(list->currentIndex()); });
    list->addAction(space);
    addDeleteAction(
        list,
        [list, model, &tracker](const QList<int>& rows) {
            for (int row : rows) life::deleteHabit(list, tracker, model->habit(row).id);
        },
        QStringLiteral("Delete Habit"));
    auto* enter = new QAction(QStringLiteral("Open"), list);
    // Qt treats the main Return key and the keypad's Enter as different keys, so both are listed.
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setShortcutContext(Qt::WidgetShortcut);
    // An empty `open` is allowed: Return and clicks then do nothing, where calling an empty
    // std::function would throw.
    const auto openRow = [model, open](const QModelIndex& index) {
        if (index.isValid() && open) open(model->habit(index.row()));
    };
    QObject::connect(enter, &QAction::triggered, list, [list, openRow] { openRow(list->currentIndex()); });
    list->addAction(enter);
    // This fires for clicks that reach the view, which is why the check button's click has to stop
    // at RowButtons: otherwise ticking a habit would open it as well.
    QObject::connect(list, &QListView::clicked, list, openRow);
    return list;
}

// ---- AddHabitView ---------------------------------------------------------------------------------

const QStringList AddHabitView::icons{
    QStringLiteral("checkmark.circle"), QStringLiteral("star.fill"),          QStringLiteral("heart.fill"),
    QStringLiteral("bolt.fill"),        QStringLiteral("book.fill"),          QStringLiteral("figure.run"),
    QStringLiteral("drop.fill"),        QStringLiteral("brain.head.profile"), QStringLiteral("moon.fill"),
    QStringLiteral("sun.max.fill"),
};
// The order here and in the icon list is the order of the buttons, and iconButton() and
// colorButton() use a name's position to find its button. The starting values of m_icon and
// m_color must stay in these lists, or the form would open with no button checked.
const QStringList AddHabitView::colors{
    QStringLiteral("blue"),   QStringLiteral("red"),  QStringLiteral("green"), QStringLiteral("purple"),
    QStringLiteral("orange"), QStringLiteral("cyan"), QStringLiteral("teal"),  QStringLiteral("pink"),
    QStringLiteral("indigo"), QStringLiteral("mint"),
};

// Builds the form from top to bottom and connects the fields that drive refresh() at the end. The
// opening time is kept because habit() takes the reminder's date from it.
AddHabitView::AddHabitView(HabitTracker& tracker, QWidget* parent)
    : QDialog(parent), m_tracker(tracker), m_opened(tracker.now()) {
    setObjectName(QStringLiteral("AddHabitView"));
    setWindowTitle(QStringLiteral("New Habit"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainTextLabel(QStringLiteral("New Habit"), TextStyle::headline));

    // Creates a titled section and appends it to the column at once, so the sections appear in the
    // order of the calls.
    const auto section = [column](const QString& header) {
        auto* s = new ListSection(header);
        column->addWidget(s);
        return s;
    };

    ListSection* details = section(QStringLiteral("Habit Details"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("habitName"));
    m_name->setPlaceholderText(QStringLiteral("Habit name"));
    details->addRow(m_name);
    m_goal = new QLineEdit;
    m_goal->setObjectName(QStringLiteral("habitGoal"));
    m_goal->setPlaceholderText(QStringLiteral("Goal description (optional)"));
    details->addRow(m_goal);

    ListSection* schedule = section(QStringLiteral("Category & Frequency"));
    auto* form = new QFormLayout;
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("habitCategory"));
    // The enum value travels as item data, so reading the choice back depends neither on the shown
    // text nor on the item's position. The frequency box does the same.
    for (HabitCategory c : ts::allCases<HabitCategory>())
        m_category->addItem(symbolIcon(ts::symbolName(c), brandPrimary(), 16), ts::displayText(c), int(c));
    form->addRow(QStringLiteral("Category"), m_category);
    m_frequency = new QComboBox;
    m_frequency->setObjectName(QStringLiteral("habitFrequency"));
    for (HabitFrequency f : ts::allCases<HabitFrequency>()) m_frequency->addItem(ts::displayText(f), int(f));
    form->addRow(QStringLiteral("Frequency"), m_frequency);
    schedule->rows()->addLayout(form);
    // A custom habit is due on the days ticked here (1 = Sunday, as the calendar counts).
    m_daysRow = new QWidget;
    m_daysRow->setObjectName(QStringLiteral("customDays"));
    auto* days = new QHBoxLayout(m_daysRow);
    days->setContentsMargins(0, 0, 0, 0);
    const QStringList names{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                            QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    // d is the weekday number from 1 to 7, while the names and m_days count from 0, hence d - 1.
    // The boxes must be appended in this order, since dayBox() and habit() turn a position back
    // into a weekday.
    for (int d = 1; d <= 7; ++d) {
        auto* box = new QCheckBox(names.at(d - 1));
        box->setObjectName(QStringLiteral("day.%1").arg(d));
        connect(box, &QCheckBox::toggled, this, &AddHabitView::refresh);
        days->addWidget(box);
        m_days.append(box);
    }
    days->addStretch();
    schedule->addRow(m_daysRow);
    m_daysHint = secondaryText(QStringLiteral("Pick the days this habit is due."), TextStyle::caption);
    m_daysHint->setObjectName(QStringLiteral("customDaysHint"));
    schedule->addRow(m_daysHint);

    ListSection* appearance = section(QStringLiteral("Appearance"));
    auto* iconRow = new QHBoxLayout;
    iconRow->setSpacing(12);
    // A button group is exclusive by default, so checking one icon unchecks the one before. The
    // group is there for that alone; the buttons sit in the row's layout.
    auto* iconGroup = new QButtonGroup(this);
    for (const QString& icon : icons) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("icon.") + icon);
        b->setAccessibleName(icon);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(symbolIcon(icon, brandPrimary(), 22));
        b->setIconSize(QSize(22, 22));
        b->setChecked(icon == m_icon);
        iconGroup->addButton(b);
        // clicked comes from the user or from click(), not from setChecked(). Code that checks a
        // button with setChecked() therefore leaves m_icon as it was; the colour buttons work the
        // same way.
        connect(b, &QToolButton::clicked, this, [this, icon] { m_icon = icon; });
        iconRow->addWidget(b);
        m_iconButtons.append(b);
    }
    iconRow->addStretch();
    appearance->rows()->addLayout(iconRow);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(8);
    auto* colorGroup = new QButtonGroup(this);
    for (const QString& color : colors) {
        auto* b = new SwatchButton(color, habitColor(color, palette()));
        b->setChecked(color == m_color);
        colorGroup->addButton(b);
        connect(b, &QToolButton::clicked, this, [this, color] { m_color = color; });
        colorRow->addWidget(b);
        m_colorButtons.append(b);
    }
    colorRow->addStretch();
    appearance->rows()->addLayout(colorRow);

    ListSection* reminder = section(QStringLiteral("Reminder"));
    m_reminder = new QCheckBox(QStringLiteral("Daily reminder"));
    m_reminder->setObjectName(QStringLiteral("dailyReminder"));
    reminder->addRow(m_reminder);
    // Label and time field share one container so that refresh() can hide them together.
    m_timeRow = new QWidget;
    auto* timeForm = new QFormLayout(m_timeRow);
    timeForm->setContentsMargins(0, 0, 0, 0);
    m_time = new QTimeEdit(QTime(8, 0));
    m_time->setObjectName(QStringLiteral("reminderTime"));
    ts::design::showAsLabels(m_time);
    timeForm->addRow(QStringLiteral("Time"), m_time);
    reminder->addRow(m_timeRow);

    column->addStretch();
    m_save = addDialogButtons(this, column, QStringLiteral("Save"), &m_cancel);
    connect(m_save, &QPushButton::clicked, this, &AddHabitView::save);

    connect(m_name, &QLineEdit::textChanged, this, &AddHabitView::refresh);
    // Connected only now because adding the first item to an empty combo box already emits
    // currentIndexChanged. An earlier connection would run refresh() before m_save and the other
    // widgets it uses exist.
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &AddHabitView::refresh);
    connect(m_reminder, &QCheckBox::toggled, this, &AddHabitView::refresh);
    m_name->setFocus();
    // No signal has fired yet, so this call sets the opening state: the time row is hidden and
    // Save is disabled while the name is empty.
    refresh();
    resize(560, 640);
}

// Returns null for a name that is not in the list. A valid position fits m_iconButtons because the
// constructor adds one button for each name, in the same order.
QToolButton* AddHabitView::iconButton(const QString& icon) const {
    const auto i = icons.indexOf(icon);
    return i < 0 ? nullptr : m_iconButtons.at(i);
}

QToolButton* AddHabitView::colorButton(const QString& color) const {
    const auto i = colors.indexOf(color);
    return i < 0 ? nullptr : m_colorButtons.at(i);
}

// Brings visibility and the Save button in line with the fields. Hiding the day row does not clear
// its ticks, so switching from custom to another frequency and back keeps them.
void AddHabitView::refresh() {
    const bool custom = m_frequency->currentData().toInt() == int(HabitFrequency::custom);
    m_daysRow->setVisible(custom);
    const bool anyDay = std::any_of(m_days.begin(), m_days.end(), [](QCheckBox* b) { return b->isChecked(); });
    // The hint explains a disabled Save button, so it shows while a custom habit has no day ticked
    // and goes with the first tick.
    m_daysHint->setVisible(custom && !anyDay);
    m_timeRow->setVisible(m_reminder->isChecked());
    m_save->setEnabled(canSave());
}

bool AddHabitView::canSave() const {
    if (m_name->text().isEmpty()) return false;
    if (m_frequency->currentData().toInt() != int(HabitFrequency::custom)) return true;
    return std::any_of(m_days.begin(), m_days.end(), [](QCheckBox* b) { return b->isChecked(); });
}

// Builds a new Habit from the fields without changing the form, and does not check it: canSave()
// has to be asked separately. Fields not set here keep the defaults of Habit.
Habit AddHabitView::habit() const {
    Habit h;
    h.name = m_name->text();
    h.goalDescription = m_goal->text();
    h.category = static_cast<HabitCategory>(m_category->currentData().toInt());
    h.frequency = static_cast<HabitFrequency>(m_frequency->currentData().toInt());
    // Ticks left over from an earlier custom choice are ignored for other frequencies. For a
    // custom habit the days come out in ascending order: Monday and Wednesday give 2 and 4.
    if (h.frequency == HabitFrequency::custom)
        for (int d = 1; d <= 7; ++d)
            if (m_days.at(d - 1)->isChecked()) h.scheduledDays.append(d);
    h.icon = m_icon;
    h.colorName = m_color;
    if (m_reminder->isChecked()) {
        // The date is taken in the calendar's zone, because the same moment can fall on different
        // days: 23:30 UTC on 4 May is already 5 May two hours further east. It is the day the form
        // was opened, even if Save is pressed after midnight.
        const QDate day = m_opened.toTimeZone(ts::Calendar::resolvedZone({})).date();
        const QTime time = m_time->time();
        h.reminderTime = ts::Calendar::dateAt(day, time.hour(), time.minute());
    }
    // Read at each call, so two calls can give different creation times.
    h.createdAt = m_tracker.now();
    return h;
}

void AddHabitView::save() {
    // save() is public and can be called without the button, so the disabled state of Save does
    // not protect this path. When the form is incomplete it stays open and nothing is added.
    if (!canSave()) return;
    (void)life::addHabit(this, m_tracker, habit());  // only a non-finite target is refused, and the form sets none
    accept();
}

// ---- HabitDetailView -----------------------------------------------------------------------------

HabitDetailView::HabitDetailView(HabitTracker& tracker, const Habit& habit, QWidget* parent)
    : QDialog(parent), m_tracker(tracker), m_habit(habit) {
    setObjectName(QStringLiteral("HabitDetailView"));
    setWindowTitle(QStringLiteral("Habit Details"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addWidget(plainTextLabel(QStringLiteral("Habit Details"), TextStyle::headline), 0, Qt::AlignHCenter);

    QVBoxLayout* header = nullptr;
    // card() returns the frame for the column and hands back its inner layout through the pointer,
    // which must be filled before the rows below are added.
    column->addWidget(card(&header));
    auto* title = new QHBoxLayout;
    auto* icon = new SymbolLabel(habit.icon);
    icon->setPointSize(28);
    icon->setColor(habitColor(habit.color(), palette()));
    title->addWidget(icon);
    auto* name = textLabel(habit.name, TextStyle::title2, QFont::Bold);
    name->setObjectName(QStringLiteral("habitName"));
    title->addWidget(name, 1);
    header->addLayout(title);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(20);
    m_current = new StatPill(QStringLiteral("flame.fill"), {}, QStringLiteral("Current"), systemOrange());
    m_best = new StatPill(QStringLiteral("trophy.fill"), {}, QStringLiteral("Best"), systemYellow());
    m_rate = new StatPill(QStringLiteral("chart.bar.fill"), {}, QStringLiteral("30-day"), systemBlue());
    for (StatPill* pill : {m_current, m_best, m_rate}) pills->addWidget(pill);
    header->addLayout(pills);

    m_coaching = new AIRequestLine(QStringLiteral("sparkles"), QStringLiteral("Get AI Coaching"));
    m_coaching->setObjectName(QStringLiteral("coaching"));
    // The first callback starts the request for this page's habit and the second receives the text
    // to show. Both use this page, which owns the request line as a child widget.
    m_coaching->setRequest(
        [this] { return m_tracker.habitCoaching(m_habit); },
        [this](const QString& text) { AIResultSheet::present(QStringLiteral("AI Coaching"), text, this); });
    column->addWidget(m_coaching);

    m_delete = new QPushButton(symbolIcon(QStringLiteral("trash"), systemRed(), 16), QStringLiteral("Delete Habit"));
    m_delete->setObjectName(QStringLiteral("deleteHabit"));
    // Return is Done's, whichever button has the focus.
    m_coaching->button()->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Deletion goes by id, not by the copied record, and the page then closes because the
        // habit it describes is no longer meant to be there.
        life::deleteHabit(this, m_tracker, m_habit.id);
        accept();
    });
    column->addWidget(m_delete);
    column->addStretch();
    addDialogDoneButton(this, column, QStringLiteral("Done"));

    // Ticking a habit elsewhere while the page is open updates its figures. With the page as
    // receiver, Qt drops the connection when the page is destroyed.
    connect(&tracker, &HabitTracker::completionsChanged, this, &HabitDetailView::refresh);
    refresh();
    resize(480, 420);
}

QPushButton* HabitDetailView::coachingButton() const { return m_coaching->button(); }

void HabitDetailView::refresh() {
    m_current->setValue(QString::number(m_tracker.currentStreak(m_habit.id)));
    m_best->setValue(QString::number(m_tracker.longestStreak(m_habit.id)));
    // A missing rate shows as a dash, which keeps "no figure" apart from a real rate of zero,
    // shown as a percentage.
    const auto rate = m_tracker.completionRateIfAny(m_habit, 30);
    m_rate->setValue(rate ? HabitHub::percentText(*rate) : QStringLiteral("\u2014"));
}

// ---- HabitTrackerHubView ---------------------------------------------------------------------------

namespace {

// A streak line: symbol, name, flame with the streak, and the 30-day rate.
class StreakRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 34};
    }
    // Lays the row out from the right: rate, streak, flame, and then the name in what is left. In
    // a row 300 wide with a streak text 12 wide, the rate starts at 253, the streak at 253 - 8 -
    // 12 = 233 and the flame at 215. The name runs from 38 for 169, ending 8 before the flame.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary =
            selected ? option.palette.color(QPalette::HighlightedText) : primaryLabel(option.palette);
        const QColor secondary = selected ? primary : secondaryLabel(option.palette);
        const QRect r = option.rect.adjusted(6, 4, -6, -4);
        p->setFont(symbolFont(16));
        p->setPen(habitColor(index.data(HabitStreaksModel::ColorNameRole).toString(), option.palette));
        p->drawText(QRect(r.left(), r.top(), 24, r.height()), Qt::AlignCenter,
                    materialIconName(index.data(HabitStreaksModel::IconRole).toString()));
        const QRect rate(r.right() - 40, r.top(), 40, r.height());
        p->setFont(textStyleFont(TextStyle::caption));
        p->setPen(secondary);
        p->drawText(rate, Qt::AlignRight | Qt::AlignVCenter, index.data(HabitStreaksModel::RateTextRole).toString());
        const QFont streakFont = textStyleFont(TextStyle::caption, QFont::DemiBold);
        const QString streak = index.data(HabitStreaksModel::StreakTextRole).toString();
        // Measured in the font that draws it, so the flame stays 4 to the left of the streak
        // however many digits it has. The rate has a fixed width instead, which keeps that column
        // aligned from row to row.
        const int streakWidth = QFontMetrics(streakFont).horizontalAdvance(streak);
        const QRect streakRect(rate.left() - 8 - streakWidth, r.top(), streakWidth, r.height());
        p->setFont(streakFont);
        p->setPen(primary);
        p->drawText(streakRect, Qt::AlignRight | Qt::AlignVCenter, streak);
        const QRect flame(streakRect.left() - 18, r.top(), 14, r.height());
        p->setFont(symbolFont(12));
        p->setPen(systemOrange());
        p->drawText(flame, Qt::AlignCenter, materialIconName(u"flame.fill"));
        const QFont name = textStyleFont(TextStyle::subheadline);
        const QRect nameRect(r.left() + 32, r.top(), flame.left() - r.left() - 40, r.height());
        p->setFont(name);
        p->setPen(primary);
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(name).elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
        p->restore();
    }
};

}  // namespace

HabitTrackerHubView::HabitTrackerHubView(QWidget* parent) : HabitTrackerHubView(HabitTracker::shared(), parent) {}

// The models are created before the hub connects to the tracker. Qt calls slots in the order of
// connection, so slots the models connect in their own constructors run before refresh(), which
// reads the row count of today's model.
HabitTrackerHubView::HabitTrackerHubView(HabitTracker& tracker, QWidget* parent)
    : QWidget(parent),
      m_tracker(tracker),
      m_todayModel(new TodayHabitsModel(tracker, this)),
      m_streaksModel(new HabitStreaksModel(tracker, this)) {
    setObjectName(QStringLiteral("HabitTrackerHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    m_suggestions = new AIRequestLine(QStringLiteral("sparkles"), QStringLiteral("Suggest Habits"));
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    m_suggestions->button()->setToolTip(QStringLiteral("AI Habit Suggestions"));
    m_suggestions->setRequest(
        [this] { return m_tracker.suggestHabits(); },
        [this](const QString& text) { AIResultSheet::present(QStringLiteral("AI Habit Suggestions"), text, this); });
    bar->addWidget(m_suggestions, 1);
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), brandPrimary(), 20),
                            QStringLiteral("New Habit"));
    m_add->setObjectName(QStringLiteral("addHabit"));
    m_add->setToolTip(QStringLiteral("New Habit (Ctrl+N)"));
    connect(m_add, &QPushButton::clicked, this, &HabitTrackerHubView::showAddHabit);
    bar->addWidget(m_add, 0, Qt::AlignTop);
    auto* newHabit = new QAction(this);
    newHabit->setShortcut(QKeySequence::New);
    // Ctrl+N works while the focus is on the hub or a widget inside it, and stays free for other
    // parts of the window.
    newHabit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newHabit, &QAction::triggered, this, &HabitTrackerHubView::showAddHabit);
    addAction(newHabit);
    outer->addLayout(bar);

    auto* page = new ListPage;
    page->column()->setSpacing(16);
    outer->addWidget(page, 1);

    QVBoxLayout* progress = nullptr;
    page->add(card(&progress));
    auto* first = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(plainTextLabel(QStringLiteral("Today's Progress"), TextStyle::headline));
    m_progressLine = secondaryText({}, TextStyle::subheadline);
    m_progressLine->setObjectName(QStringLiteral("progressLine"));
    texts->addWidget(m_progressLine);
    first->addLayout(texts, 1);
    m_ring = new ScoreRing(56, 6);
    m_ring->setObjectName(QStringLiteral("progressRing"));
    QColor track = systemGray();
    track.setAlphaF(0.2f);
    m_ring->setTrackColor(track);
    m_ring->setArcColor(systemGreen());
    m_ring->setNumberStyle(textStyleFont(TextStyle::caption, QFont::Bold));
    first->addWidget(m_ring);
    progress->addLayout(first);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(20);
    m_streak = new StatPill(QStringLiteral("flame.fill"), {}, QStringLiteral("Streak"), systemOrange());
    m_active = new StatPill(QStringLiteral("checkmark.circle"), {}, QStringLiteral("Active"), systemBlue());
    pills->addWidget(m_streak);
    pills->addWidget(m_active);
    progress->addLayout(pills);

    QVBoxLayout* today = nullptr;
    m_todayCard = card(&today, QStringLiteral("Today"));
    m_todayCard->setObjectName(QStringLiteral("todayCard"));
    m_todayList = makeTodayHabitsList(tracker, m_todayModel, [this](const Habit& h) { showDetail(h); });
    today->addWidget(m_todayList);
    page->add(m_todayCard);

    QVBoxLayout* streaks = nullptr;
    m_streaksCard = card(&streaks, QStringLiteral("Streaks"));
    m_streaksCard->setObjectName(QStringLiteral("streaksCard"));
    m_streaksList = new FitListView;
    m_streaksList->setObjectName(QStringLiteral("streaks"));
    m_streaksList->setAccessibleName(QStringLiteral("Streaks"));
    m_streaksList->setModel(m_streaksModel);
    m_streaksList->setItemDelegate(new StreakRowDelegate(m_streaksList));
    // The streak lines are for reading only: they take no selection and no focus, so Tab passes
    // over this list.
    m_streaksList->setSelectionMode(QAbstractItemView::NoSelection);
    m_streaksList->setFocusPolicy(Qt::NoFocus);
    streaks->addWidget(m_streaksList);
    page->add(m_streaksCard);

    auto* empty = new EmptyState(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("No habits yet"),
                                 QStringLiteral("Start building positive habits. Press Ctrl+N to add your first one."));
    m_empty = empty;
    page->add(m_empty);

    // Both signals are needed: the figures depend on which habits exist as well as on what has
    // been ticked off, and the tracker reports the two separately.
    connect(&tracker, &HabitTracker::changed, this, &HabitTrackerHubView::refresh);
    connect(&tracker, &HabitTracker::completionsChanged, this, &HabitTrackerHubView::refresh);
    refresh();
}

QListView* HabitTrackerHubView::todayList() const { return m_todayList; }
QListView* HabitTrackerHubView::streaksList() const { return m_streaksList; }

// Recomputes the whole hub from the tracker and today's model, keeping nothing from the last run,
// so it can be called at any time after construction.
void HabitTrackerHubView::refresh() {
    m_progressLine->setText(HabitHub::progressLine(m_tracker));
    if (m_tracker.habitsDueToday().isEmpty()) {
        // Nothing due today: an empty ring, no figure.
        m_ring->setValue(0);
        m_ring->setText(QStringLiteral("\u2014"));
    } else {
        const double fraction = m_tracker.todayCompletionFraction();
        // The ring takes a whole number out of 100, rounded to the nearest: a fraction of 0.666
        // gives 67, where a plain cast would give 66.
        m_ring->setValue(int(std::lround(fraction * 100)));
        m_ring->setText(HabitHub::percentText(fraction));
    }
    // Has to follow both branches above, since it reads back the text they set.
    m_ring->setAccessibleName(QStringLiteral("Today's progress ") + m_ring->text());
    m_streak->setValue(QString::number(m_tracker.perfectDayStreak()));
    const auto active = m_tracker.activeHabits().size();
    m_active->setValue(QString::number(active));
    // The today card depends on the rows in its model, the other two on the active habits. With
    // active habits but no rows for today, the today card is hidden, the streaks stay, and the "No
    // habits yet" message does not appear.
    m_todayCard->setVisible(m_todayModel->rowCount() > 0);
    m_streaksCard->setVisible(active > 0);
    m_empty->setVisible(active == 0);
}

void HabitTrackerHubView::showAddHabit() {
    // The button and Ctrl+N both lead here, and a second form is not opened while one exists. The
    // dialog deletes itself on closing and the QPointer then turns null, which lets the next call
    // through; a plain pointer would be left dangling.
    if (m_addSheet) return;
    m_addSheet = new AddHabitView(m_tracker, this);
    m_addSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_addSheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, without waiting for the dialog to close. The result is not needed
    // here, because the form adds the habit to the tracker itself and the hub follows the
    // tracker's signals.
    m_addSheet->open();
}

// Follows the same one-at-a-time rule as the add form. A request for another habit while a page is
// open is dropped, not queued, and the open page keeps its habit.
void HabitTrackerHubView::showDetail(const Habit& habit) {
    if (m_detailSheet) return;
    m_detailSheet = new HabitDetailView(m_tracker, habit, this);
    m_detailSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_detailSheet->setWindowModality(Qt::WindowModal);
    m_detailSheet->open();
}

#include "moc_HabitTrackerViews.cpp"
