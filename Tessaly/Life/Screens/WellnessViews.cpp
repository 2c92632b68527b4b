/*
 * Draws the wellness page and the three dialogs that log a mood, a night's sleep and a daily
 * check-in, all against one HealthWellnessAgent passed by reference. A dialog gathers its input in
 * checkable buttons, pickers and edits, and hands the result to the agent when saved. The hub does
 * not read a dialog's result: it redraws from the agent whenever the agent's changed signal fires.
 * The agent must therefore outlive these widgets. Button groups use enum values as ids, so one
 * choice has to be checked before any code reads the selection.
 */
#include "Tessaly/Life/Screens/WellnessViews.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/Screens/LifeChanges.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Life/WellnessDisplay.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace ts::design;
using namespace life_ui;
namespace wd = WellnessDisplay;

namespace {

// A card's header: its symbol and name, and today's value (after an optional symbol).
QHBoxLayout* cardHeader(const QString& symbol, const QString& title, const QColor& accent, QLabel* value,
                        SymbolLabel* valueSymbol = nullptr) {
    // The row is returned without a parent, so the caller must add it to a layout, which then also
    // adopts the labels in it. The stretch after the title pushes the value, and the symbol before
    // it, to the trailing edge.
    auto* row = new QHBoxLayout;
    auto* icon = new SymbolLabel(symbol);
    icon->setPointSize(18);
    icon->setColor(accent);
    row->addWidget(icon);
    row->addWidget(plainTextLabel(title, TextStyle::headline));
    row->addStretch();
    if (valueSymbol) {
        valueSymbol->setPointSize(16);
        row->addWidget(valueSymbol);
        row->addSpacing(4);
    }
    row->addWidget(value);
    return row;
}

// A card's action: symbol and word on the accent at 15 %, or on the plain background.
QPushButton* actionButton(const QString& name, const QString& symbol, const QString& text, const QColor& accent) {
    // An invalid accent selects the plain variant: the icon turns gray and the text keeps the
    // button's own colour. Passing {} as the accent is how a caller asks for it.
    auto* b = new QPushButton(symbolIcon(symbol, accent.isValid() ? accent : QColor(Qt::gray), 16), text);
    b->setObjectName(name);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFont(textStyleFont(TextStyle::subheadline, QFont::Medium));
    if (accent.isValid()) setTextColor(b, accent);
    return b;
}

// A figure over its caption.
QLabel* figureColumn(QHBoxLayout* row, const QString& name, const QString& caption) {
    // The figure starts empty and is returned so that the caller can keep it and fill it in later;
    // the caption never changes, so it is not handed back. The object name goes on the figure, not
    // on the column.
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* value = plainTextLabel({}, TextStyle::caption, QFont::Bold);
    value->setObjectName(name);
    column->addWidget(value);
    column->addWidget(secondaryText(caption, TextStyle::caption2));
    row->addLayout(column);
    return value;
}

}  // namespace

// ---- ChoiceButton ----------------------------------------------------------------------------

ChoiceButton::ChoiceButton(const QString& symbol, const QString& text, const QColor& color, bool stacked,
                           QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_color(color), m_stacked(stacked) {
    // Checkable alone would let several choices be on together. The exclusive QButtonGroup each
    // dialog puts them in is what leaves one checked.
    setCheckable(true);
    setAutoDefault(false);  // Return saves the dialog, whichever choice has the focus
    setAccessibleName(text);
    setSizePolicy(stacked ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The hint must agree with the offsets in paintEvent. Stacked, a text 30 px wide gives 30 + 16 =
// 46, raised to the minimum of 56, while 60 px gives 76. Side by side, a 40 px text gives 22 + 6 +
// 40 + 20 = 88; the painter uses 18 + 6 + 40 = 64 of that, which leaves 12 px at each side.
QSize ChoiceButton::sizeHint() const {
    const QFontMetrics text(textStyleFont(m_stacked ? TextStyle::caption2 : TextStyle::caption));
    if (m_stacked) return {std::max(56, text.horizontalAdvance(this->text()) + 16), 30 + text.height() + 16};
    return {22 + 6 + text.horizontalAdvance(this->text()) + 20, std::max(20, text.height()) + 14};
}

// The button is painted entirely here and the base class paint is not called, so the checked and
// focused looks exist only because this method draws them.
void ChoiceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = isChecked() ? m_color : cardBackground(palette());
    if (isChecked()) fill.setAlphaF(0.2f);
    QPainterPath path;
    // The outline is inset by 1 px so that the 1.5 px focus pen, which is centred on the path, is
    // not cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.drawPath(path);
    }
    // A checked fill is only 20 % opaque, so what the eye sees is that fill over the card. The ink
    // is chosen against this blended colour, not against the full-strength choice colour.
    const QColor face = composite(fill, cardBackground(palette()));
    const QColor ink = readableOn(readableText(isChecked() ? m_color : secondaryLabel(palette()), palette()), face);
    p.setPen(ink);
    const QFont textFont = textStyleFont(m_stacked ? TextStyle::caption2 : TextStyle::caption);
    // The symbol takes y 6 to 38 and the text starts at 40, with 4 px kept free at the bottom. At
    // the hinted height of 46 plus the text height, the text box is 2 px taller than the text, so
    // changing one of these numbers means changing sizeHint too.
    if (m_stacked) {
        p.setFont(symbolFont(26));
        p.drawText(QRect(0, 6, width(), 32), Qt::AlignCenter, materialIconName(m_symbol));
        p.setFont(textFont);
        p.drawText(QRect(0, 40, width(), height() - 44), Qt::AlignHCenter | Qt::AlignTop, text());
        return;
    }
    const int textWidth = QFontMetrics(textFont).horizontalAdvance(text());
    // Symbol, gap and text are centred as one block. With a width of 100 and a text of 40, left is
    // (100 - 64) / 2 = 18, so the symbol spans 18 to 36 and the text starts at 42.
    const int left = (width() - (18 + 6 + textWidth)) / 2;
    p.setFont(symbolFont(16));
    p.drawText(QRect(left, 0, 18, height()), Qt::AlignCenter, materialIconName(m_symbol));
    p.setFont(textFont);
    // The 2 px added to the measured width keep rounding from clipping the last glyph.
    p.drawText(QRect(left + 24, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- RatingPicker ------------------------------------------------------------------------------

RatingPicker::RatingPicker(const QString& label, const QString& lowLabel, const QString& highLabel, int value,
                           QWidget* parent)
    : QWidget(parent) {
    // The picker itself takes the focus and its circles refuse it, so the whole scale is one Tab
    // stop and the keys arrive in keyPressEvent below.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plainTextLabel(label, TextStyle::subheadline));
    auto* row = new QHBoxLayout;
    row->addWidget(secondaryText(lowLabel, TextStyle::caption2));
    row->addStretch();
    for (int n = 1; n <= 5; ++n) {
        auto* circle = new QPushButton(QString::number(n));
        circle->setObjectName(QStringLiteral("rating.%1").arg(n));
        circle->setFixedSize(32, 32);
        circle->setFocusPolicy(Qt::NoFocus);
        // Push buttons inside a dialog are auto-default unless told otherwise, which would let a
        // circle compete with the dialog's save button for Return.
        circle->setAutoDefault(false);
        circle->setFont(textStyleFont(TextStyle::caption2, QFont::Bold));
        connect(circle, &QPushButton::clicked, this, [this, n] { setValue(n); });
        row->addWidget(circle);
        if (n < 5) row->addSpacing(8);
        m_circles.append(circle);
    }
    row->addStretch();
    row->addWidget(secondaryText(highLabel, TextStyle::caption2));
    column->addLayout(row);
    // The clamp in setValue can't produce -1, so the first call always gets past its early return
    // and styles the circles. The signal it emits goes out during construction, before a caller
    // can have connected to it.
    m_value = -1;
    setValue(value);
}

// Each filled circle takes the colour of its own number, not of the chosen value. At value 3 the
// circles 1, 2 and 3 use the rating colours 1, 2 and 3; when low is good they use 5, 4 and 3, so
// the scale starts at the good end. Circles above the value are a faint gray.
QColor RatingPicker::circleColor(int number) const {
    if (number <= m_value) return namedColorOf(wd::ratingColor(m_lowIsGood ? 6 - number : number), this);
    QColor gray = systemGray();
    gray.setAlphaF(0.2f);
    return gray;
}

// Out-of-range input is pulled to the nearest end, and setting the current value again emits
// nothing. The signal comes last, so a listener that reads the picker finds the value, colours and
// accessible description already in step.
void RatingPicker::setValue(int value) {
    value = std::clamp(value, 1, 5);
    if (value == m_value) return;
    m_value = value;
    restyle();
    setAccessibleDescription(QStringLiteral("%1 of 5").arg(m_value));
    Q_EMIT valueChanged(m_value);
}

// The value stays the same here, so setValue would return early; the circles have to be restyled
// directly.
void RatingPicker::setLowIsGood(bool lowIsGood) {
    m_lowIsGood = lowIsGood;
    restyle();
}

// Needs all five circles in m_circles, in order, because number n sits at index n - 1. The colours
// are written into the style sheets as fixed values, so any change to the value or the direction
// has to come through here to be seen.
void RatingPicker::restyle() {
    const QColor background = cardBackground(palette());
    for (int n = 1; n <= 5; ++n) {
        QPushButton* circle = m_circles.at(n - 1);
        const QColor fill = circleColor(n);
        const QColor face = composite(fill, background);
        // The faint circles let the card show through, so the contrast of the number is judged on
        // the blended colour. HexArgb below keeps the alpha in the style sheet; a plain RGB name
        // would turn those circles solid gray.
        const QColor text = n <= m_value ? textOnFill(face) : readableOn(secondaryLabel(palette()), face);
        // Colours come from the design table; the style sheet only draws them as a circle.
        circle->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; border: none; background: %1; color: "
                                             "%2; }")
                                  .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb)));
    }
}

// Key codes of the digits are consecutive, so Key_4 - Key_0 is 4. Arrows may step to 0 or 6, which
// setValue clamps back without a signal. The event is accepted even then, so an arrow at the end
// of the scale does not travel on to the parent.
void RatingPicker::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_5) {
        setValue(key - Qt::Key_0);
    } else if (key == Qt::Key_Left || key == Qt::Key_Down) {
        setValue(m_value - 1);
    } else if (key == Qt::Key_Right || key == Qt::Key_Up) {
        setValue(m_value + 1);
    } else {
        // The base class leaves the event ignored, so it goes up to the dialog, which is how
        // Escape and Return still work while a picker has the focus.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- MoodLogView ---------------------------------------------------------------------------------

MoodLogView::MoodLogView(HealthWellnessAgent& wellness, QWidget* parent)
    : QDialog(parent), m_wellness(wellness), m_moods(new QButtonGroup(this)), m_energies(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("MoodLogView"));
    setWindowTitle(QStringLiteral("Log Mood"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addWidget(plainTextLabel(QStringLiteral("How are you feeling?"), TextStyle::title2, QFont::Bold));
    auto* moods = new QHBoxLayout;
    // One button is made per enum case, with the case's integer as its group id. This lets mood()
    // turn the checked id straight back into a MoodLevel, without a lookup table.
    for (MoodLevel mood : ts::allCases<MoodLevel>()) {
        const auto look = wd::moodLook(mood);
        auto* b = new ChoiceButton(look.symbol, ts::displayText(mood), namedColorOf(look.color, this), true);
        b->setObjectName(QStringLiteral("mood.") + ts::displayText(mood));
        m_moods->addButton(b, int(mood));
        moods->addWidget(b);
    }
    column->addLayout(moods);
    column->addWidget(plainTextLabel(QStringLiteral("Energy Level"), TextStyle::headline));
    auto* energies = new QHBoxLayout;
    for (WellnessEnergyLevel energy : ts::allCases<WellnessEnergyLevel>()) {
        const auto look = wd::energyLook(energy);
        auto* b = new ChoiceButton(look.symbol, ts::displayText(energy), namedColorOf(look.color, this), false);
        b->setObjectName(QStringLiteral("energy.") + ts::displayText(energy));
        m_energies->addButton(b, int(energy));
        energies->addWidget(b);
    }
    energies->addStretch();
    column->addLayout(energies);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(QStringLiteral("Notes (optional)"));
    // Tab would otherwise be typed into the note and keyboard users could not move on to the
    // buttons.
    m_notes->setTabChangesFocus(true);
    m_notes->setToolTip(QStringLiteral("Ctrl+Return saves"));
    // The note is kept between three and five lines of its own font, plus 12 px. With a line
    // spacing of 16 that is 60 to 92 px; longer notes scroll.
    const int line = QFontMetrics(m_notes->font()).lineSpacing();
    m_notes->setMinimumHeight(line * 3 + 12);
    m_notes->setMaximumHeight(line * 5 + 12);
    // The filter sees key presses before the editor does, which is what allows Ctrl+Return to be
    // taken away from it.
    m_notes->installEventFilter(this);
    column->addWidget(m_notes);
    column->addStretch();
    m_save = addDialogButtons(this, column, QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, &MoodLogView::save);
    // A mood must be checked before restyleSave runs. With nothing checked the group reports id
    // -1, moodButton finds no button for it, and restyleSave would dereference a null pointer.
    moodButton(MoodLevel::okay)->setChecked(true);
    energyButton(WellnessEnergyLevel::moderate)->setChecked(true);
    // idClicked reports clicks, not setChecked calls, so the preselected mood needs the explicit
    // restyleSave that follows.
    connect(m_moods, &QButtonGroup::idClicked, this, &MoodLogView::restyleSave);
    restyleSave();
    moodButton(MoodLevel::okay)->setFocus();
    resize(520, 460);
}

ChoiceButton* MoodLogView::moodButton(MoodLevel mood) const {
    // The cast holds because only ChoiceButtons are ever added to this group. A value without a
    // button in the group gives null.
    return static_cast<ChoiceButton*>(m_moods->button(int(mood)));
}

ChoiceButton* MoodLogView::energyButton(WellnessEnergyLevel energy) const {
    return static_cast<ChoiceButton*>(m_energies->button(int(energy)));
}

// Relies on the preselection made in the constructor: the group is exclusive, so from then on a
// click can change the checked mood but not clear it.
MoodLevel MoodLogView::mood() const { return static_cast<MoodLevel>(m_moods->checkedId()); }
WellnessEnergyLevel MoodLogView::energy() const { return static_cast<WellnessEnergyLevel>(m_energies->checkedId()); }

void MoodLogView::restyleSave() {
    // The Save button takes the chosen mood's colour.
    QPalette pal = m_save->palette();
    // The full-strength colour is used here, unlike the 20 % tint on the choice itself, so the
    // label's colour is picked again for that fill.
    const QColor fill = moodButton(mood())->color();
    pal.setColor(QPalette::Button, fill);
    pal.setColor(QPalette::ButtonText, textOnFill(fill));
    m_save->setPalette(pal);
    m_save->setFont(textStyleFont(TextStyle::body, QFont::DemiBold));
}

bool MoodLogView::eventFilter(QObject* watched, QEvent* event) {
    // In the note, Return starts a new line and Ctrl+Return saves.
    if (watched == m_notes && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt::Key_Return is the main key and Qt::Key_Enter the one on the keypad. Returning true
        // stops the event, so no line break is added to the note that was just saved; without Ctrl
        // the editor handles the key as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached from the Save button and from Ctrl+Return. The entry is dated when it is saved, not when
// the dialog was opened, and it takes the agent's clock instead of reading the system's.
void MoodLogView::save() {
    MoodEntry entry;
    entry.mood = mood();
    entry.energy = energy();
    entry.notes = m_notes->toPlainText();
    entry.date = m_wellness.now();
    m_wellness.addMoodEntry(entry);
    accept();
}

// ---- SleepLogView --------------------------------------------------------------------------------

SleepLogView::SleepLogView(HealthWellnessAgent& wellness, QWidget* parent)
    : QDialog(parent), m_wellness(wellness), m_opened(wellness.now()), m_qualities(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("SleepLogView"));
    setWindowTitle(QStringLiteral("Log Sleep"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addWidget(plainTextLabel(QStringLiteral("Log Sleep"), TextStyle::headline));
    ListSection* times = new ListSection(QStringLiteral("Sleep Times"));
    auto* form = new QFormLayout;
    // Everything in this dialog is worked out from m_opened, taken once at construction. A dialog
    // left open past midnight therefore still means the same night.
    const wd::Night first = wd::defaultNight(m_opened);
    const QTimeZone zone = ts::Calendar::resolvedZone({});
    // The edit holds only a time of day, so the instant is first converted to the calendar's zone
    // and its date dropped. The date comes back later, when wd::night combines both times with
    // m_opened.
    m_bed = new QTimeEdit(first.bedtime.toTimeZone(zone).time());
    m_bed->setObjectName(QStringLiteral("bedtime"));
    ts::design::showAsLabels(m_bed);
    form->addRow(QStringLiteral("Bedtime"), m_bed);
    m_wake = new QTimeEdit(first.wakeTime.toTimeZone(zone).time());
    m_wake->setObjectName(QStringLiteral("wakeTime"));
    ts::design::showAsLabels(m_wake);
    form->addRow(QStringLiteral("Wake time"), m_wake);
    m_duration = plainTextLabel({}, TextStyle::body, QFont::DemiBold);
    m_duration->setObjectName(QStringLiteral("duration"));
    form->addRow(QStringLiteral("Duration"), m_duration);
    times->rows()->addLayout(form);
    column->addWidget(times);
    ListSection* quality = new ListSection(QStringLiteral("Quality"));
    auto* row = new QHBoxLayout;
    for (SleepQuality q : ts::allCases<SleepQuality>()) {
        const auto look = wd::sleepLook(q);
        auto* b = new ChoiceButton(look.symbol, ts::displayText(q), namedColorOf(look.color, this), false);
        b->setObjectName(QStringLiteral("quality.") + ts::displayText(q));
        m_qualities->addButton(b, int(q));
        row->addWidget(b);
    }
    row->addStretch();
    quality->rows()->addLayout(row);
    column->addWidget(quality);
    column->addStretch();
    m_save = addDialogButtons(this, column, QStringLiteral("Save Sleep Log"));
    connect(m_save, &QPushButton::clicked, this, &SleepLogView::save);
    // Checked up front so that quality() has a valid id to convert if the user saves without
    // touching this row.
    qualityButton(SleepQuality::good)->setChecked(true);
    connect(m_bed, &QTimeEdit::timeChanged, this, &SleepLogView::refresh);
    connect(m_wake, &QTimeEdit::timeChanged, this, &SleepLogView::refresh);
    // The edits got their times before the signals were connected, so the first duration has to be
    // computed by hand.
    refresh();
    m_bed->setFocus();
    resize(560, 380);
}

ChoiceButton* SleepLogView::qualityButton(SleepQuality quality) const {
    return static_cast<ChoiceButton*>(m_qualities->button(int(quality)));
}

// Bedtime and wake time are both derived from the pair of edits, so changing either edit can move
// the full date of the other. Neither can be computed from its own edit alone.
QDateTime SleepLogView::bedtime() const { return wd::night(m_opened, m_bed->time(), m_wake->time()).bedtime; }
QDateTime SleepLogView::wakeTime() const { return wd::night(m_opened, m_bed->time(), m_wake->time()).wakeTime; }
SleepQuality SleepLogView::quality() const { return static_cast<SleepQuality>(m_qualities->checkedId()); }

// The text is clamped so that a negative length reads 0.0, while the colour uses the raw hours.
// The comparison is also made before rounding: against a target of 8, 7 h 58 min is 7.97 hours,
// which prints as 8.0 but stays orange, and exactly 8 turns green.
void SleepLogView::refresh() {
    const double hours = wd::night(m_opened, m_bed->time(), m_wake->time()).hours();
    m_duration->setText(wd::figure("%.1f hours", std::max(hours, 0.0)));
    setTextColor(m_duration, hours >= m_wellness.targetSleepHours() ? systemGreen() : systemOrange());
}

void SleepLogView::save() {
    // The night is computed once, so the bedtime and wake time that are logged belong to the same
    // result, the one refresh used for the shown duration.
    const wd::Night n = wd::night(m_opened, m_bed->time(), m_wake->time());
    m_wellness.logSleep(n.bedtime, n.wakeTime, quality());
    accept();
}

// ---- WellnessCheckInView ----------------------------------------------------------------------------

WellnessCheckInView::WellnessCheckInView(HealthWellnessAgent& wellness, QWidget* parent)
    : QDialog(parent), m_wellness(wellness) {
    setObjectName(QStringLiteral("WellnessCheckInView"));
    setWindowTitle(QStringLiteral("Daily Check-In"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(plainTextLabel(QStringLiteral("Daily Check-In"), TextStyle::headline));
    // Returns the picker it was given, so that creating it, placing it in a section and storing it
    // in a member is one expression. The column is captured as a pointer, which is enough because
    // the lambda is used only inside this constructor.
    const auto pickerSection = [column](const QString& title, RatingPicker* picker, const QString& name) {
        picker->setObjectName(name);
        auto* section = new ListSection(title);
        section->addRow(picker);
        column->addWidget(section);
        return picker;
    };
    m_physical = pickerSection(QStringLiteral("Physical"),
                               new RatingPicker(QStringLiteral("How does your body feel?"), QStringLiteral("Terrible"),
                                                QStringLiteral("Great")),
                               QStringLiteral("physical"));
    m_mental = pickerSection(
        QStringLiteral("Mental"),
        new RatingPicker(QStringLiteral("Mental clarity"), QStringLiteral("Foggy"), QStringLiteral("Sharp")),
        QStringLiteral("mental"));
    m_stress = pickerSection(
        QStringLiteral("Stress"),
        new RatingPicker(QStringLiteral("Stress level"), QStringLiteral("Calm"), QStringLiteral("Overwhelmed")),
        QStringLiteral("stress"));
    // This turns round the colours only. The stored stress level keeps its direction, 1 for calm
    // and 5 for overwhelmed, so it runs opposite to the other two ratings.
    m_stress->setLowIsGood(true);
    auto* reflection = new ListSection(QStringLiteral("Reflection"));
    m_gratitude = new QLineEdit;
    m_gratitude->setObjectName(QStringLiteral("gratitude"));
    m_gratitude->setPlaceholderText(QStringLiteral("One thing I'm grateful for..."));
    reflection->addRow(m_gratitude);
    m_intention = new QLineEdit;
    m_intention->setObjectName(QStringLiteral("intention"));
    m_intention->setPlaceholderText(QStringLiteral("My intention for today..."));
    reflection->addRow(m_intention);
    column->addWidget(reflection);
    column->addStretch();
    m_save = addDialogButtons(this, column, QStringLiteral("Save Check-In"));
    connect(m_save, &QPushButton::clicked, this, &WellnessCheckInView::save);
    // With the first picker focused, a digit from 1 to 5 sets the physical rating at once.
    m_physical->setFocus();
    resize(520, 600);
}

// The two reflection texts are optional: empty fields are passed on as empty strings and do not
// hold up saving.
void WellnessCheckInView::save() {
    WellnessCheckIn checkIn;
    checkIn.physicalFeeling = m_physical->value();
    checkIn.mentalClarity = m_mental->value();
    checkIn.stressLevel = m_stress->value();
    checkIn.gratitude = m_gratitude->text();
    checkIn.intention = m_intention->text();
    checkIn.date = m_wellness.now();
    m_wellness.addCheckIn(checkIn);
    accept();
}

// ---- WellnessHubView ----------------------------------------------------------------------------------

WellnessHubView::WellnessHubView(QWidget* parent) : WellnessHubView(HealthWellnessAgent::shared(), parent) {}

WellnessHubView::WellnessHubView(HealthWellnessAgent& wellness, QWidget* parent)
    : QWidget(parent), m_wellness(wellness) {
    setObjectName(QStringLiteral("WellnessHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    m_insight = new AIRequestLine(QStringLiteral("sparkles"), QStringLiteral("Wellness Insight"));
    m_insight->setObjectName(QStringLiteral("insight"));
    m_insight->placeTrailing();
    // The request is given as a function, so each press can start a new task. The answer is shown
    // in its own sheet and leaves the figures on this page alone.
    m_insight->setRequest(
        [this] { return m_wellness.generateInsight(); },
        [this](const QString& text) { AIResultSheet::present(QStringLiteral("Wellness Insight"), text, this); });
    bar->addWidget(m_insight);
    outer->addLayout(bar);

    auto* page = new ListPage;
    page->column()->setSpacing(16);
    outer->addWidget(page, 1);

    // Score.
    QVBoxLayout* score = nullptr;
    // card() returns the widget and sets the pointer to its body layout, so the pointer may be
    // used only after this call. The other cards below are built the same way.
    page->add(card(&score));
    auto* scoreRow = new QHBoxLayout;
    auto* scoreTexts = new QVBoxLayout;
    scoreTexts->setSpacing(4);
    scoreTexts->addWidget(plainTextLabel(QStringLiteral("Wellness Score"), TextStyle::headline));
    m_scoreCaption = plainTextLabel({}, TextStyle::subheadline);
    m_scoreCaption->setObjectName(QStringLiteral("scoreCaption"));
    scoreTexts->addWidget(m_scoreCaption);
    scoreRow->addLayout(scoreTexts, 1);
    m_ring = new ScoreRing(64, 8);
    m_ring->setObjectName(QStringLiteral("scoreRing"));
    QColor track = systemGray();
    track.setAlphaF(0.2f);
    m_ring->setTrackColor(track);
    scoreRow->addWidget(m_ring);
    score->addLayout(scoreRow);

    // Water.
    const QColor cyan = systemCyan();
    QVBoxLayout* water = nullptr;
    page->add(card(&water));
    m_waterValue = textLabel({}, TextStyle::subheadline, QFont::DemiBold, cyan);
    m_waterValue->setObjectName(QStringLiteral("waterValue"));
    water->addLayout(cardHeader(QStringLiteral("drop.fill"), QStringLiteral("Water"), cyan, m_waterValue));
    m_waterBar = new QProgressBar;
    m_waterBar->setObjectName(QStringLiteral("waterBar"));
    // QProgressBar counts in whole numbers, so the bar runs in thousandths and a half glass still
    // moves it visibly.
    m_waterBar->setRange(0, 1000);
    m_waterBar->setTextVisible(false);
    m_waterBar->setFixedHeight(8);
    QPalette barPalette = m_waterBar->palette();
    barPalette.setColor(QPalette::Highlight, cyan);
    m_waterBar->setPalette(barPalette);
    water->addWidget(m_waterBar);
    auto* waterButtons = new QHBoxLayout;
    waterButtons->setSpacing(12);
    m_glass = actionButton(QStringLiteral("oneGlass"), QStringLiteral("plus"), QStringLiteral("1 Glass"), cyan);
    m_half = actionButton(QStringLiteral("halfGlass"), QStringLiteral("plus"), QStringLiteral("Half"), {});
    m_minus = new QPushButton(symbolIcon(QStringLiteral("minus"), primaryLabel(palette()), 16), QString());
    m_minus->setObjectName(QStringLiteral("removeWater"));
    // The button shows nothing but an icon, so a screen reader depends on this name.
    m_minus->setAccessibleName(QStringLiteral("Remove the last water of today"));
    m_minus->setToolTip(QStringLiteral("Remove the last water of today"));
    m_minus->setFixedSize(36, 36);
    // The amounts are in glasses. No label is touched in these handlers; the figures follow
    // through refresh when the agent reports a change.
    connect(m_glass, &QPushButton::clicked, this, [this] { life::logWater(this, m_wellness, 1); });
    connect(m_half, &QPushButton::clicked, this, [this] { life::logWater(this, m_wellness, 0.5); });
    connect(m_minus, &QPushButton::clicked, this, [this] { life::removeLastWaterToday(this, m_wellness); });
    waterButtons->addWidget(m_glass);
    waterButtons->addWidget(m_half);
    waterButtons->addWidget(m_minus);
    water->addLayout(waterButtons);
    m_waterAverage = secondaryText({}, TextStyle::caption);
    m_waterAverage->setObjectName(QStringLiteral("waterAverage"));
    water->addWidget(m_waterAverage);

    // Mood.
    const QColor purple = systemPurple();
    QVBoxLayout* mood = nullptr;
    page->add(card(&mood));
    m_moodValue = plainTextLabel({}, TextStyle::subheadline);
    m_moodValue->setObjectName(QStringLiteral("moodValue"));
    m_moodSymbol = new SymbolLabel;
    mood->addLayout(
        cardHeader(QStringLiteral("face.smiling"), QStringLiteral("Mood"), purple, m_moodValue, m_moodSymbol));
    m_moodButton =
        actionButton(QStringLiteral("logMood"), QStringLiteral("plus.circle"), QStringLiteral("Log Mood"), purple);
    connect(m_moodButton, &QPushButton::clicked, this, &WellnessHubView::showMoodLog);
    mood->addWidget(m_moodButton);
    m_moodAverage = secondaryText({}, TextStyle::caption);
    m_moodAverage->setObjectName(QStringLiteral("moodAverage"));
    mood->addWidget(m_moodAverage);

    // Sleep.
    const QColor indigo = systemIndigo();
    QVBoxLayout* sleep = nullptr;
    page->add(card(&sleep));
    m_sleepValue = plainTextLabel({}, TextStyle::subheadline, QFont::DemiBold);
    m_sleepValue->setObjectName(QStringLiteral("sleepValue"));
    m_sleepSymbol = new SymbolLabel;
    sleep->addLayout(
        cardHeader(QStringLiteral("moon.fill"), QStringLiteral("Sleep"), indigo, m_sleepValue, m_sleepSymbol));
    m_sleepButton =
        actionButton(QStringLiteral("logSleep"), QStringLiteral("plus.circle"), QStringLiteral("Log Sleep"), indigo);
    connect(m_sleepButton, &QPushButton::clicked, this, &WellnessHubView::showSleepLog);
    sleep->addWidget(m_sleepButton);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    m_sleepAverage = figureColumn(figures, QStringLiteral("sleepAverage"), QStringLiteral("Avg"));
    m_sleepDebt = figureColumn(figures, QStringLiteral("sleepDebt"), QStringLiteral("Debt"));
    m_sleepTarget = figureColumn(figures, QStringLiteral("sleepTarget"), QStringLiteral("Target"));
    figures->addStretch();
    sleep->addLayout(figures);

    // Check-in.
    auto* checkIn = new QPushButton;
    checkIn->setObjectName(QStringLiteral("checkInCard"));
    checkIn->setAccessibleName(QStringLiteral("Daily Check-In: How are you feeling today?"));
    checkIn->setFlat(true);
    auto* checkInRow = new QHBoxLayout(checkIn);
    checkInRow->setContentsMargins(16, 12, 16, 12);
    auto* heart = new SymbolLabel(QStringLiteral("heart.text.square"));
    heart->setPointSize(24);
    heart->setColor(systemPink());
    checkInRow->addWidget(heart);
    auto* checkInTexts = new QVBoxLayout;
    checkInTexts->setSpacing(2);
    checkInTexts->addWidget(plainTextLabel(QStringLiteral("Daily Check-In"), TextStyle::subheadline, QFont::DemiBold));
    checkInTexts->addWidget(secondaryText(QStringLiteral("How are you feeling today?"), TextStyle::caption));
    checkInRow->addLayout(checkInTexts, 1);
    auto* chevron = new SymbolLabel(QStringLiteral("chevron.right"));
    chevron->setColor(secondaryLabel(palette()));
    checkInRow->addWidget(chevron);
    checkIn->setMinimumHeight(64);
    connect(checkIn, &QPushButton::clicked, this, &WellnessHubView::showCheckIn);
    QVBoxLayout* checkInBody = nullptr;
    m_checkInCard = card(&checkInBody);
    m_checkInCard->setContentsMargins(0, 0, 0, 0);
    checkInBody->addWidget(checkIn);
    page->add(m_checkInCard);

    // Connected and run last because refresh writes to nearly every widget created above; an
    // earlier call would reach pointers that are not set yet.
    connect(&wellness, &HealthWellnessAgent::changed, this, &WellnessHubView::refresh);
    refresh();
}

// Rebuilds every changing figure from the agent and keeps no state of its own, so it may run at
// any time and any number of times. The same labels serve the filled and the empty case, so each
// branch must set again whatever the other one changed: text, font, colour and visibility.
void WellnessHubView::refresh() {
    const HealthWellnessAgent& w = m_wellness;
    const int score = w.wellnessScore();
    const auto band = wd::scoreBand(score);
    const QColor bandColor = namedColorOf(band.color, this);
    m_ring->setValue(score);
    m_ring->setArcColor(bandColor);
    m_ring->setNumberStyle(textStyleFont(TextStyle::title3, QFont::Bold), bandColor);
    m_ring->setAccessibleName(QStringLiteral("Wellness score %1").arg(score));
    // A score below 1 is treated as having no score yet: the caption becomes a hint in small
    // secondary text, while the ring still shows the number.
    if (score < 1) {
        m_scoreCaption->setText(QStringLiteral("Complete a check-in to see your score"));
        m_scoreCaption->setFont(textStyleFont(TextStyle::caption));
        setTextColor(m_scoreCaption, secondaryLabel(palette()));
    } else {
        m_scoreCaption->setText(band.word);
        m_scoreCaption->setFont(textStyleFont(TextStyle::subheadline));
        setTextColor(m_scoreCaption, bandColor);
    }

    const double total = w.todayWaterTotal(), goal = w.dailyWaterGoal();
    // Both numbers are printed without decimals, so half glasses are rounded away in the text but
    // not in the bar. A progress of 0.3125 gives 312.5, which lround takes to 313.
    m_waterValue->setText(wd::figure("%.0f", total) + u'/' + wd::figure("%.0f", goal));
    m_waterBar->setValue(int(std::lround(wd::waterProgress(total, goal) * 1000)));
    // Removing applies to today's water, so the button is hidden when there is none to take back.
    m_minus->setVisible(total > 0);
    // The separate check tells a week without records from a real average, so an empty week shows
    // a dash and not 0.0.
    m_waterAverage->setText(w.hasWeeklyWater()
                                ? QStringLiteral("Weekly avg: ") + wd::figure("%.1f", w.weeklyWaterAverage()) +
                                      QStringLiteral(" glasses/day")
                                : QStringLiteral("Weekly avg: \u2014 (no water logged)"));

    // Only the wording and the icon of the button depend on whether a mood exists. The click opens
    // the same dialog in both cases, and that starts from its own defaults, not from today's mood.
    if (const auto mood = w.todaysMood()) {
        const auto look = wd::moodLook(mood->mood);
        m_moodValue->setText(ts::displayText(mood->mood));
        m_moodSymbol->setSymbol(look.symbol);
        m_moodSymbol->setColor(namedColorOf(look.color, this));
        m_moodSymbol->show();
        m_moodValue->setFont(textStyleFont(TextStyle::subheadline));
        setTextColor(m_moodValue, namedColorOf(look.color, this));
        m_moodButton->setText(QStringLiteral("Update Mood"));
        m_moodButton->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), systemPurple(), 16));
    } else {
        m_moodValue->setText(QStringLiteral("Not logged"));
        m_moodSymbol->hide();
        m_moodValue->setFont(textStyleFont(TextStyle::caption));
        setTextColor(m_moodValue, secondaryLabel(palette()));
        m_moodButton->setText(QStringLiteral("Log Mood"));
        m_moodButton->setIcon(symbolIcon(QStringLiteral("plus.circle"), systemPurple(), 16));
    }
    m_moodAverage->setText(w.hasWeeklyMood() ? QStringLiteral("Weekly avg: ") +
                                                   wd::figure("%.1f", w.weeklyMoodAverage()) + QStringLiteral("/5")
                                             : QStringLiteral("Weekly avg: \u2014 (no moods logged)"));

    if (const auto night = w.lastNightSleep()) {
        const auto look = wd::sleepLook(night->quality);
        m_sleepValue->setText(wd::figure("%.1fh", night->duration));
        m_sleepSymbol->setSymbol(look.symbol);
        m_sleepSymbol->setColor(namedColorOf(look.color, this));
        // The card shows the quality as a symbol alone, so the tooltip is where its name can be
        // read.
        m_sleepSymbol->setToolTip(ts::displayText(night->quality));
        m_sleepSymbol->show();
    } else {
        m_sleepValue->clear();
        m_sleepSymbol->hide();
    }
    // Both are read ahead of the check, but the average is used only when the week has sleep data.
    // The target is shown either way.
    const double average = w.averageSleep7(), target = w.targetSleepHours();
    if (w.hasWeeklySleep()) {
        m_sleepAverage->setText(wd::figure("%.1fh", average));
        // The debt is worked out from the unrounded average, so it can differ by a tenth from what
        // the printed figures suggest. The helper also decides when it counts as red.
        const auto debt = wd::sleepDebt(target, average);
        m_sleepDebt->setText(wd::figure("%.1fh", debt.hours));
        setTextColor(m_sleepDebt, debt.red ? systemRed() : systemGreen());
    } else {
        // No night this week: neither an average nor a debt to show.
        m_sleepAverage->setText(QStringLiteral("\u2014"));
        m_sleepDebt->setText(QStringLiteral("\u2014"));
        setTextColor(m_sleepDebt, secondaryLabel(palette()));
    }
    m_sleepTarget->setText(wd::figure("%.0fh", target));

    // The invitation disappears once today has a check-in and returns on the first refresh that
    // finds none for the day.
    m_checkInCard->setVisible(!w.todaysCheckIn());
}

// Keeps at most one logging dialog open. Closing the previous one rejects it, so anything entered
// there and not saved is dropped. With WA_DeleteOnClose a dialog is deleted after accept, reject
// or close alike, and open() returns at once, so nothing after it may count on a result.
void WellnessHubView::present(QDialog* dialog) {
    if (m_dialog) m_dialog->close();
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Each call builds a new dialog, so the fields start from their defaults and the sleep dialog
// takes a fresh reference time. The hub is the parent, which ties a dialog's lifetime to the page.
void WellnessHubView::showMoodLog() { present(new MoodLogView(m_wellness, this)); }
void WellnessHubView::showSleepLog() { present(new SleepLogView(m_wellness, this)); }
void WellnessHubView::showCheckIn() { present(new WellnessCheckInView(m_wellness, this)); }

#include "moc_WellnessViews.cpp"
