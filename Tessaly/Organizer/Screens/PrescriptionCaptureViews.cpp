/*
 * Takes a medicine label from photos, a document scan or typed text through to a saved medication.
 * PrescriptionCaptureView turns each source into text and passes it to useText(), which keeps it
 * as m_draftText; its refresh() then builds a PrescriptionReviewView for that text. The form's
 * widgets write into a PrescriptionReview, whose changed signal runs the form's own refresh() to
 * fill the widgets again. A save hands one line back through a callback, and the capture view
 * lists it and drops the draft. Reading runs in coroutines that check after each wait that the
 * view still exists.
 */
#include "Tessaly/Organizer/Screens/PrescriptionCaptureViews.h"

#include "System/DocumentCamera/DocumentCamera.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Documents/CaptureExtraction.h"
#include "Tessaly/Documents/PictureFiles.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using ts::design::TextStyle;

namespace {

// A null `name` leaves the label without an object name. Mouse selection is on so that read-only
// values, such as the Rx number, can be selected and copied from the form. The label is returned
// for the caller to put in a layout, which gives it its place and its parent.
QLabel* textLabel(const QString& text, TextStyle style = TextStyle::body, const char* name = nullptr) {
    QLabel* label = ts::design::plainTextLabel(text, style);
    if (name) label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The button has no parent yet; stepperRow() puts it in a row, which then owns it. The symbol
// alone doesn't say what is being changed, so the tooltip does.
QToolButton* stepButton(const QString& symbol, const char* name, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(symbol);
    button->setToolTip(tip);
    button->setAutoRaise(false);
    return button;
}

// A stepper row: the label, then "−" and "+".
QWidget* stepperRow(QLabel* label, QToolButton* down, QToolButton* up) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label takes the spare width, so the two buttons keep their place at the right edge while
    // the label's text changes length with the value.
    layout->addWidget(label, 1);
    layout->addWidget(down);
    layout->addWidget(up);
    return row;
}

// A labelled value row: the title on the left, the value on the right.
QWidget* valueRow(const QString& title, QLabel* value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textLabel(title), 1);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(false);
    // Adding the value here makes the row its parent, and refresh() counts on that: it hides a
    // whole row, title included, with parentWidget()->setVisible(false) on the value. A further
    // container around the value would leave the title on screen alone.
    layout->addWidget(value);
    return row;
}

// One flag drives both the picture and the words. The picture means nothing to a screen reader, so
// the same meaning goes into the accessible name as well as the tooltip.
void setMark(QLabel* mark, bool found) {
    mark->setPixmap(
        ts::design::symbolIcon(found ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("questionmark.circle"),
                               found ? ts::design::systemGreen() : ts::design::systemOrange(), 18)
            .pixmap(18, 18));
    const QString text = found ? QStringLiteral("Read from label") : QStringLiteral("Not found on label");
    mark->setAccessibleName(text);
    mark->setToolTip(text);
}

// QLineEdit::setText moves the cursor to the end even when the text is the same. Typing stores the
// text in the review, and a refresh after that writes it back to the field. Typing "x" after the
// "a" of "abc" gives "axbc" in both places, so nothing is set and the cursor stays after the "x".
void setTextKeepingCursor(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

// One row per text, a symbol before each, in the subheadline style; rebuilt only when
// the texts change.
void fillRows(QWidget* box, const QStringList& texts, const QString& symbol, const QColor& color) {
    // The texts shown last are kept on the box itself as a dynamic property. A new box has none,
    // which reads as an empty list, so a first call with no texts returns at once. Without this
    // test every keystroke in the form could tear down and rebuild the rows.
    if (box->property("texts").toStringList() == texts) return;
    box->setProperty("texts", texts);
    // The box must already have a layout, since none is made here; build() gives one to both boxes
    // that are filled this way.
    ts::design::clearLayout(box->layout());
    for (const QString& text : texts) {
        auto* row = new QWidget(box);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(row);
        icon->setPixmap(ts::design::symbolIcon(symbol, color, 16).pixmap(16, 16));
        QLabel* label = textLabel(text, TextStyle::subheadline);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(label, 1);
        box->layout()->addWidget(row);
        // A widget made under a parent that is already on screen starts hidden, which is the case
        // for rows made on a later refresh.
        row->show();
    }
}

QString dateText(const QDateTime& date) { return ts::Formatters::date(date, ts::DatePlace::row); }

// The calendar's narrow and full names of weekday d (1 = Sunday).
QString weekdayName(int d, QLocale::FormatType format) {
    // Qt counts Monday as 1 and Sunday as 7, while the review counts from Sunday as 1. So 1 gives
    // 7 (Sunday), 2 gives 1 (Monday) and 7 gives 6 (Saturday).
    const int qtDay = d == 1 ? 7 : d - 1;
    return QLocale().dayName(qtDay, format);
}

}  // namespace

// ---- the review form --------------------------------------------------------------------------

PrescriptionReviewView::PrescriptionReviewView(QString text, std::function<void(QString)> onSaved,
                                               MedicationStore* meds, RenewalStore* renewals,
                                               ts::Preferences* preferences, QWidget* parent)
    : QWidget(parent),
      m_review(new PrescriptionReview(std::move(text), meds, renewals, preferences, {}, this)),
      m_onSaved(std::move(onSaved)) {
    // build() comes first because refresh() uses the widgets without checking them, and build() in
    // turn reads the review's newTime and text, so m_review has to exist by then. The direct
    // refresh() at the end fills the form once without waiting for a change. The review is a child
    // of this view and goes with it.
    setObjectName(QStringLiteral("PrescriptionReviewView"));
    build();
    connect(m_review, &PrescriptionReview::changed, this, &PrescriptionReviewView::refresh);
    refresh();
}

// Runs on each show event, not just the first: coming back to this page of the stack calls load()
// again.
void PrescriptionReviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_review->load();
}

// Needs m_column, so build() must have made it. The box is appended there, which makes the order
// of the calls the order on screen, and `rows` is pointed at the new box's layout. The returned
// box is for callers that hide the whole section later. A group box reads an ampersand in its
// title as a mnemonic mark, which matters for "Course & supply"; titles go through literalText()
// first.
QGroupBox* PrescriptionReviewView::section(const QString& title, QVBoxLayout** rows) {
    auto* box = new QGroupBox(ts::design::literalText(title));
    *rows = new QVBoxLayout(box);
    m_column->addWidget(box);
    return box;
}

// Makes every widget once and connects it to the review, but leaves most texts and states empty:
// refresh() is the one place that fills them. A widget added here that shows review data needs its
// line there too, or it stays as built.
void PrescriptionReviewView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    scroll->setWidget(content);

    // 1. double-check status
    m_status = new QWidget;
    auto* statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusProgress = new QProgressBar;
    // A range of 0 to 0 makes the bar a busy indicator without a percentage. refresh() shows it
    // only while checkingAI() holds.
    m_statusProgress->setRange(0, 0);
    m_statusProgress->setMaximumWidth(80);
    m_statusText = textLabel({}, TextStyle::subheadline, "statusText");
    statusRow->addWidget(m_statusProgress);
    statusRow->addSpacing(10);
    statusRow->addWidget(m_statusText, 1);
    m_column->addWidget(m_status);
    // 2. review notes
    m_notes = new QWidget;
    m_notes->setObjectName(QStringLiteral("reviewNotes"));
    // This layout has to exist before the first refresh(), because fillRows() adds its rows to it.
    new QVBoxLayout(m_notes);
    m_notes->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_notes);

    // Points at the layout of the section opened last, since each section() call below resets it.
    // Moving an addWidget line past such a call moves that row into another group on screen.
    QVBoxLayout* rows = nullptr;
    // 3. Medicine
    section(QStringLiteral("Medicine"), &rows);
    // For the two fields whose draft values carry a found flag: it makes the field and its mark
    // side by side and hands both back through the pointers. It uses `rows` by reference, so it
    // has to be called while the Medicine section is the open one.
    const auto checkedField = [&](const QString& title, QLineEdit** field, QLabel** mark, const char* name,
                                  const char* markName) {
        auto* row = new QHBoxLayout;
        *field = new QLineEdit;
        (*field)->setObjectName(QString::fromLatin1(name));
        (*field)->setPlaceholderText(title);
        *mark = new QLabel;
        (*mark)->setObjectName(QString::fromLatin1(markName));
        row->addWidget(*field, 1);
        row->addWidget(*mark);
        rows->addLayout(row);
    };
    checkedField(QStringLiteral("Medicine"), &m_name, &m_nameMark, "nameField", "nameMark");
    checkedField(QStringLiteral("Strength"), &m_strength, &m_strengthMark, "strengthField", "strengthMark");
    m_units = textLabel({}, TextStyle::body, "unitsLabel");
    auto* unitsDown = stepButton(QStringLiteral("−"), "unitsDown", QStringLiteral("Less each dose"));
    auto* unitsUp = stepButton(QStringLiteral("+"), "unitsUp", QStringLiteral("More each dose"));
    rows->addWidget(stepperRow(m_units, unitsDown, unitsUp));
    m_person = new QLineEdit;
    m_person->setObjectName(QStringLiteral("personField"));
    m_person->setPlaceholderText(QStringLiteral("For (optional)"));
    rows->addWidget(m_person);
    m_medicineFooter = textLabel({}, TextStyle::caption, "medicineFooter");
    rows->addWidget(m_medicineFooter);
    // textEdited fires for the user's typing but not for setText(), so the values that refresh()
    // writes into the fields don't come back here as edits. With textChanged, each refresh that
    // altered a field would call edited() again.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_review->name = t;
        m_review->edited();
    });
    connect(m_strength, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_review->strength = t;
        m_review->edited();
    });
    connect(m_person, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_review->person = t;
        m_review->edited();
    });
    // The buttons send only a direction, -1 or 1. The review works out the new value, and the
    // label beside the buttons is written in refresh(). The wake-up, days and quantity steppers
    // work the same way.
    connect(unitsDown, &QToolButton::clicked, this, [this] { m_review->stepUnits(-1); });
    connect(unitsUp, &QToolButton::clicked, this, [this] { m_review->stepUnits(1); });

    // 4. When
    section(QStringLiteral("When"), &rows);
    m_asNeeded = new QCheckBox(QStringLiteral("Only when needed (no reminders)"));
    m_asNeeded->setObjectName(QStringLiteral("asNeededSwitch"));
    rows->addWidget(m_asNeeded);
    // Holds all that makes sense only with fixed times: the list of times, the add row, the days
    // and the wake-up hour. refresh() hides them together through this one widget when the
    // medicine is taken only when needed. "Take with food" is outside it and stays visible in both
    // cases.
    m_scheduled = new QWidget;
    auto* scheduled = new QVBoxLayout(m_scheduled);
    scheduled->setContentsMargins(0, 0, 0, 0);
    m_timesModel = new QStringListModel(this);
    m_times = new QListView;
    m_times->setObjectName(QStringLiteral("timesList"));
    m_times->setModel(m_timesModel);
    // The rows are texts made from the review's times. Editing one in place would change the model
    // only and not the review, so times are changed by deleting and adding.
    m_times->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_times->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_times->setMaximumHeight(96);
    m_times->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteTimes = new QAction(QStringLiteral("Delete"), m_times);
    deleteTimes->setObjectName(QStringLiteral("deleteTimeAction"));
    m_times->addAction(deleteTimes);
    // The Delete action has no shortcut, so the keys reach deleteSelectedTimes() through
    // eventFilter() and the context menu reaches it through the action.
    m_times->installEventFilter(this);
    connect(deleteTimes, &QAction::triggered, this, &PrescriptionReviewView::deleteSelectedTimes);
    scheduled->addWidget(m_times);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(textLabel(QStringLiteral("Add time")));
    // The editor takes its start value from the review and from then on only writes to it;
    // refresh() doesn't set it back. addTime() takes no argument, so newTime has to be up to date
    // before Add is clicked, which the timeChanged connection sees to.
    m_newTime = new QTimeEdit(m_review->newTime);
    m_newTime->setObjectName(QStringLiteral("newTimeEdit"));
    ts::design::showAsLabels(m_newTime);
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addTimeButton"));
    addRow->addWidget(m_newTime, 1);
    addRow->addWidget(add);
    scheduled->addLayout(addRow);
    connect(m_newTime, &QTimeEdit::timeChanged, this, [this](QTime t) { m_review->newTime = t; });
    connect(add, &QPushButton::clicked, this, [this] { m_review->addTime(); });
    m_someDays = new QCheckBox(QStringLiteral("Only on certain days"));
    m_someDays->setObjectName(QStringLiteral("someDaysSwitch"));
    scheduled->addWidget(m_someDays);
    m_chips = new QWidget;
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    // d is the review's weekday number, 1 for Sunday to 7 for Saturday, and chip d sits at index d
    // - 1 of m_weekdayChips. refresh() relies on that order when it checks chip i for weekday i +
    // 1.
    for (int d = 1; d <= 7; ++d) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("weekday%1").arg(d));
        chip->setCheckable(true);
        chip->setText(weekdayName(d, QLocale::NarrowFormat));
        // Narrow names are not unique in many languages (in English, T is both Tuesday and
        // Thursday), so the full name goes into the accessible name and the tooltip.
        chip->setAccessibleName(weekdayName(d, QLocale::LongFormat));
        chip->setToolTip(weekdayName(d, QLocale::LongFormat));
        chip->setMinimumHeight(34);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setFont(ts::design::textStyleFont(TextStyle::subheadline, QFont::Bold));
        connect(chip, &QToolButton::clicked, this, [this, d] { m_review->toggleWeekday(d); });
        chips->addWidget(chip);
        m_weekdayChips << chip;
    }
    scheduled->addWidget(m_chips);
    m_wake = textLabel({}, TextStyle::body, "wakeLabel");
    auto* wakeDown = stepButton(QStringLiteral("−"), "wakeDown", QStringLiteral("Earlier wake-up"));
    auto* wakeUp = stepButton(QStringLiteral("+"), "wakeUp", QStringLiteral("Later wake-up"));
    scheduled->addWidget(stepperRow(m_wake, wakeDown, wakeUp));
    connect(wakeDown, &QToolButton::clicked, this, [this] { m_review->stepWakeHour(-1); });
    connect(wakeUp, &QToolButton::clicked, this, [this] { m_review->stepWakeHour(1); });
    rows->addWidget(m_scheduled);
    m_withFood = new QCheckBox(QStringLiteral("Take with food"));
    m_withFood->setObjectName(QStringLiteral("withFoodSwitch"));
    rows->addWidget(m_withFood);
    m_whenFooter = textLabel({}, TextStyle::caption, "whenFooter");
    rows->addWidget(m_whenFooter);
    // toggled also fires when code calls setChecked(), unlike clicked. refresh() therefore blocks
    // the signals of the check boxes while it sets them; a new box connected this way needs a
    // blocker there as well.
    connect(m_asNeeded, &QCheckBox::toggled, this, [this](bool on) {
        m_review->asNeeded = on;
        m_review->edited();
    });
    connect(m_someDays, &QCheckBox::toggled, this, [this](bool on) {
        m_review->someDays = on;
        m_review->edited();
    });
    connect(m_withFood, &QCheckBox::toggled, this, [this](bool on) {
        m_review->withFood = on;
        m_review->edited();
    });

    // 5. Course & supply
    section(QStringLiteral("Course & supply"), &rows);
    m_days = textLabel({}, TextStyle::body, "daysLabel");
    auto* daysDown = stepButton(QStringLiteral("−"), "daysDown", QStringLiteral("Shorter course"));
    auto* daysUp = stepButton(QStringLiteral("+"), "daysUp", QStringLiteral("Longer course"));
    rows->addWidget(stepperRow(m_days, daysDown, daysUp));
    m_quantity = textLabel({}, TextStyle::body, "quantityLabel");
    auto* quantityDown = stepButton(QStringLiteral("−"), "quantityDown", QStringLiteral("Fewer"));
    auto* quantityUp = stepButton(QStringLiteral("+"), "quantityUp", QStringLiteral("More"));
    rows->addWidget(stepperRow(m_quantity, quantityDown, quantityUp));
    m_lasts = textLabel({}, TextStyle::body, "lastsValue");
    rows->addWidget(valueRow(QStringLiteral("Lasts"), m_lasts));
    m_refills = textLabel({}, TextStyle::body, "refillsValue");
    rows->addWidget(valueRow(QStringLiteral("Refills left"), m_refills));
    // Made without a text: refresh() takes it from expiryLabel() and hides the box while that is
    // empty. The refill switch further down gets its text there too, but is shown or hidden by
    // showsRefillSwitch().
    m_expiry = new QCheckBox;
    m_expiry->setObjectName(QStringLiteral("expirySwitch"));
    rows->addWidget(m_expiry);
    connect(daysDown, &QToolButton::clicked, this, [this] { m_review->stepDays(-1); });
    connect(daysUp, &QToolButton::clicked, this, [this] { m_review->stepDays(1); });
    connect(quantityDown, &QToolButton::clicked, this, [this] { m_review->stepQuantity(-1); });
    connect(quantityUp, &QToolButton::clicked, this, [this] { m_review->stepQuantity(1); });
    connect(m_expiry, &QCheckBox::toggled, this, [this](bool on) {
        m_review->expiryReminder = on;
        m_review->edited();
    });

    // 6. Refill
    m_refillSection = section(QStringLiteral("Refill"), &rows);
    // The group box of this section is kept so that refresh() can hide its title and rows
    // together. The Medicine, When and Course & supply boxes are not kept, as they stay on screen
    // the whole time.
    m_refillMessage = textLabel({}, TextStyle::subheadline, "refillMessage");
    rows->addWidget(m_refillMessage);
    m_runsOut = textLabel({}, TextStyle::body, "runsOutValue");
    rows->addWidget(valueRow(QStringLiteral("Runs out"), m_runsOut));
    m_refillSwitch = new QCheckBox;
    m_refillSwitch->setObjectName(QStringLiteral("refillSwitch"));
    rows->addWidget(m_refillSwitch);
    connect(m_refillSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_review->refillReminder = on;
        m_review->edited();
    });

    // 7. From the label: read-only; the phone is text with a Copy action (no dialler here).
    m_labelSection = section(QStringLiteral("From the label"), &rows);
    m_rx = textLabel({}, TextStyle::body, "rxValue");
    rows->addWidget(valueRow(QStringLiteral("Rx number"), m_rx));
    m_prescriber = textLabel({}, TextStyle::body, "prescriberValue");
    rows->addWidget(valueRow(QStringLiteral("Prescriber"), m_prescriber));
    m_pharmacy = textLabel({}, TextStyle::body, "pharmacyValue");
    rows->addWidget(valueRow(QStringLiteral("Pharmacy"), m_pharmacy));
    // Built by hand and not with valueRow() because it has an icon and a button besides the value.
    // refresh() hides it through m_phoneRow.
    m_phoneRow = new QWidget;
    auto* phoneRow = new QHBoxLayout(m_phoneRow);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    auto* phoneIcon = new QLabel;
    phoneIcon->setPixmap(
        ts::design::symbolIcon(QStringLiteral("phone"), palette().color(QPalette::Text), 16).pixmap(16));
    m_phone = textLabel({}, TextStyle::body, "phoneValue");
    auto* copyPhone = new QPushButton(QStringLiteral("Copy"));
    copyPhone->setObjectName(QStringLiteral("copyPhoneButton"));
    copyPhone->setToolTip(QStringLiteral("Copy the pharmacy's phone number"));
    phoneRow->addWidget(phoneIcon);
    phoneRow->addWidget(m_phone, 1);
    phoneRow->addWidget(copyPhone);
    rows->addWidget(m_phoneRow);
    // The number is read from the draft at the click, so a draft that changed since the form was
    // built gives its current number.
    connect(copyPhone, &QPushButton::clicked, this, [this] { copyToPasteboard(m_review->draft().pharmacyPhone); });

    // 8. Warnings on the label
    m_warningsSection = section(QStringLiteral("Warnings on the label"), &rows);
    m_warnings = new QWidget;
    m_warnings->setObjectName(QStringLiteral("warningsText"));
    new QVBoxLayout(m_warnings);
    m_warnings->layout()->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_warnings);

    // 9. The label text, closed at first.
    auto* disclosure = new QToolButton;
    disclosure->setObjectName(QStringLiteral("labelTextToggle"));
    disclosure->setText(QStringLiteral("Text read from the label"));
    disclosure->setCheckable(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    disclosure->setAutoRaise(true);
    m_column->addWidget(disclosure);
    // Filled once, here. refresh() leaves it alone, since it shows the text the review was given
    // and not the edited values.
    m_labelText = new QPlainTextEdit(m_review->text());
    m_labelText->setObjectName(QStringLiteral("labelText"));
    m_labelText->setReadOnly(true);
    m_labelText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_labelText->setVisible(false);
    m_column->addWidget(m_labelText);
    connect(disclosure, &QToolButton::toggled, this, [this, disclosure](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_labelText->setVisible(open);
    });

    // 10. Add
    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setDefault(true);
    m_add->setIcon(ts::design::symbolIcon(QStringLiteral("bell.badge.fill"), palette().color(QPalette::ButtonText)));
    m_add->setToolTip(QStringLiteral("Ctrl+Return"));
    m_column->addWidget(m_add);
    m_column->addWidget(
        textLabel(QStringLiteral("Nothing is saved until you click this. Check every detail against your label."),
                  TextStyle::caption, "addFooter"));
    m_column->addStretch(1);
    // The shortcut calls save() directly, so the enabled state that refresh() sets on the button
    // has no say here. What stops a save by keyboard is saveMedication() giving no line.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(shortcut, &QShortcut::activated, this, &PrescriptionReviewView::save);
    connect(m_add, &QPushButton::clicked, this, &PrescriptionReviewView::save);
}

// Delete and Backspace remove the selected times.
bool PrescriptionReviewView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the key from the list view as well. Other keys, and events of other
    // kinds, go on as usual, so moving through the list with the arrow keys still works.
    if (watched == m_times && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            deleteSelectedTimes();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The selection goes first; with nothing selected, the row that has the keyboard focus is taken
// instead, and with neither nothing happens. Row numbers can be passed on as they are because
// refresh() makes one row per entry of the review's times, in the same order. All rows go in one
// call, as removing them one by one would shift the numbers of those still to go.
void PrescriptionReviewView::deleteSelectedTimes() {
    QList<int> rows;
    for (const QModelIndex& index : m_times->selectionModel()->selectedRows()) rows << index.row();
    if (rows.isEmpty() && m_times->currentIndex().isValid()) rows << m_times->currentIndex().row();
    if (!rows.isEmpty()) m_review->removeTimes(rows);
}

// Copies the whole state of the review into the widgets, on each changed signal and once from the
// constructor. It must not set off an edit itself, or a change would lead to a refresh and that to
// another change: the line edits are connected to textEdited, the chips to clicked, and the check
// boxes are blocked below.
void PrescriptionReviewView::refresh() {
    PrescriptionReview& r = *m_review;
    const PrescriptionDraft& d = r.draft();
    const QString status = r.statusText();
    m_status->setVisible(!status.isEmpty());
    m_statusProgress->setVisible(r.checkingAI());
    m_statusText->setText(status);
    m_statusText->setStyleSheet(r.checkingAI() ? QString()
                                               : QStringLiteral("color: %1").arg(ts::design::systemPurple().name()));
    const QStringList notes = r.reviewNotes();
    m_notes->setVisible(!notes.isEmpty());
    fillRows(m_notes, notes, QStringLiteral("exclamationmark.triangle.fill"), ts::design::systemOrange());

    setTextKeepingCursor(m_name, r.name);
    setTextKeepingCursor(m_strength, r.strength);
    setTextKeepingCursor(m_person, r.person);
    setMark(m_nameMark, d.name.found());
    setMark(m_strengthMark, d.strength.found());
    m_units->setText(r.unitsLabel());
    m_medicineFooter->setText(r.medicineFooter());
    m_medicineFooter->setVisible(!r.medicineFooter().isEmpty());

    // The blockers last until the end of the function, so they cover the setChecked() calls
    // further down too. Without them a box set from the review would report a toggle, which calls
    // edited() while the form is still half filled.
    const QSignalBlocker b1(m_asNeeded), b2(m_someDays), b3(m_withFood), b4(m_expiry), b5(m_refillSwitch);
    m_asNeeded->setChecked(r.asNeeded);
    m_scheduled->setVisible(!r.asNeeded);
    QStringList timeTexts;
    for (const DoseTime& t : r.times) timeTexts << doseTimeText(t.hour, t.minute);
    // Setting the list resets the model, which clears the selection. The comparison keeps the
    // selected times selected when the change was somewhere else in the form.
    if (m_timesModel->stringList() != timeTexts) m_timesModel->setStringList(timeTexts);
    m_someDays->setChecked(r.someDays);
    m_chips->setVisible(r.someDays);
    // Sets each chip from the review after the click has flipped it, so the review's set of days
    // decides what is shown. i + 1 turns the index into the weekday number: index 0 is 1, Sunday.
    for (int i = 0; i < m_weekdayChips.size(); ++i) m_weekdayChips[i]->setChecked(r.weekdays.contains(i + 1));
    m_wake->setText(r.wakeLabel());
    m_withFood->setChecked(r.withFood);
    m_whenFooter->setText(r.whenFooter());

    m_days->setText(r.daysLabel());
    m_quantity->setText(r.quantityLabel());
    m_lasts->setText(r.lastsText());
    // The parent is the row made by valueRow(), so the title "Lasts" disappears with an empty
    // value. The rows for refills, the run-out date and the label's details work the same way.
    m_lasts->parentWidget()->setVisible(!r.lastsText().isEmpty());
    m_refills->setText(r.refillsText());
    m_refills->parentWidget()->setVisible(!r.refillsText().isEmpty());
    m_expiry->setText(r.expiryLabel());
    m_expiry->setChecked(r.expiryReminder);
    m_expiry->setVisible(!r.expiryLabel().isEmpty());

    const auto plan = r.refillPlan();
    m_refillSection->setVisible(r.showsRefill());
    m_refillMessage->setText(plan.message);
    // runOut may be empty. The text is then cleared and the next line hides the row, so the
    // optional is read only when it holds a date.
    m_runsOut->setText(plan.runOut ? dateText(*plan.runOut) : QString());
    m_runsOut->parentWidget()->setVisible(plan.runOut.has_value());
    m_refillSwitch->setText(r.refillSwitchLabel());
    m_refillSwitch->setChecked(r.refillReminder);
    m_refillSwitch->setVisible(r.showsRefillSwitch());

    m_labelSection->setVisible(r.showsFromLabel());
    const auto showValue = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->parentWidget()->setVisible(!text.isEmpty());
    };
    showValue(m_rx, d.rxNumber);
    showValue(m_prescriber, d.prescriber);
    showValue(m_pharmacy, d.pharmacy);
    m_phone->setText(d.pharmacyPhone);
    m_phoneRow->setVisible(!d.pharmacyPhone.isEmpty());
    m_warningsSection->setVisible(!d.warnings.isEmpty());
    fillRows(m_warnings, d.warnings, QStringLiteral("exclamationmark.circle"), palette().color(QPalette::Text));

    m_add->setText(r.addButtonText());
    m_add->setEnabled(r.canSave());
}

// No line from saveMedication() means that nothing goes further: no undo step and no callback.
// After a save the undo step is recorded first and the callback called last, because the callback
// leads to this form being dropped. If lastSaved() holds nothing, the callback still runs but
// there is no step to undo.
void PrescriptionReviewView::save() {
    const std::optional<QString> line = m_review->saveMedication();
    if (!line) return;
    // The records are copied into the two functions below because those can be called after this
    // form and its review are gone.
    if (const auto& saved = m_review->lastSaved()) {
        // The way back removes what the save stored; the way forth stores it again.
        const PrescriptionReview::Saved records = *saved;
        // The undo functions may also outlive the stores. A QPointer turns null when its store is
        // destroyed, and the functions then skip that store.
        const QPointer<MedicationStore> meds(&m_review->medicationStore());
        const QPointer<RenewalStore> renewals(&m_review->renewalStore());
        ts::design::recordChange(
            this, QStringLiteral("Add Medication"),
            [records, meds, renewals] {
                if (meds) meds->deleteMedication(records.medication.id);
                if (renewals)
                    for (const RenewalItem& item : records.renewals) renewals->deleteRenewal(item.id);
            },
            [records, meds, renewals] {
                if (meds) meds->upsert(records.medication, true);
                if (renewals)
                    for (const RenewalItem& item : records.renewals) renewals->upsert(item, true);
            });
    }
    if (m_onSaved) m_onSaved(*line);
}

// ---- the live scanner's notice --------------------------------------------------------------------

LiveLabelScanner::LiveLabelScanner(std::function<void()> onCancel, QWidget* parent) : QWidget(parent) {
    // A notice page with no camera behind it: it says that live scanning isn't available and names
    // the other ways. Back or Escape is the way out.
    setObjectName(QStringLiteral("LiveLabelScanner"));
    auto* column = new QVBoxLayout(this);
    auto* back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("liveBackButton"));
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* top = new QHBoxLayout;
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    column->addStretch(1);
    auto* symbol = new ts::design::SymbolLabel(QStringLiteral("camera.viewfinder"));
    symbol->setPointSize(48);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("Live Scan isn't available on this computer"), TextStyle::title3), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        textLabel(QStringLiteral("Use Scan as a Photo with a camera, or choose photos of the label."), TextStyle::body),
        0, Qt::AlignHCenter);
    column->addStretch(1);
    // The callback is copied into the connection, and an empty one makes the button do nothing.
    // The capture view's callback is setMode(), which takes this very page out of the stack while
    // the click is still being handled.
    connect(back, &QPushButton::clicked, this, [onCancel] {
        if (onCancel) onCancel();
    });
}

// ---- the capture screen -------------------------------------------------------------------------------

PrescriptionCaptureView::PrescriptionCaptureView(QWidget* parent, Recognizer recognizer, FileChooser chooser,
                                                 MedicationStore* meds, RenewalStore* renewals,
                                                 ts::Preferences* preferences)
    : QWidget(parent),
      m_recognizer(recognizer ? std::move(recognizer) : Recognizer(&recognizeText)),
      m_chooser(std::move(chooser)),
      m_meds(meds),
      m_renewals(renewals),
      m_preferences(preferences) {
    // An empty recognizer has been replaced by recognizeText above, so the coroutines can call it
    // without a check. An empty chooser stays empty and makes choosePhotos() open the file dialog.
    // The rest builds the fixed pages once; the camera, the live notice and the review join the
    // stack only when needed.
    setObjectName(QStringLiteral("PrescriptionCaptureView"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_title = textLabel({}, TextStyle::headline, "titleLabel");
    m_title->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    column->addLayout(bar);
    // Above the pages, so that it stays in sight while the photos that were read are reviewed.
    m_refusedNote = textLabel({}, TextStyle::subheadline, "refusedPhotosNote");
    m_refusedNote->setWordWrap(true);
    m_refusedNote->setStyleSheet(QStringLiteral("color: %1").arg(ts::design::systemOrange().name()));
    column->addWidget(m_refusedNote);
    m_stack = new QStackedWidget;
    column->addWidget(m_stack, 1);
    // Done closes the window from the bottom right, where a desktop dialog keeps it.
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(m_done);
    column->addLayout(footer);
    // Dropping the draft is enough: refresh() then discards the review, along with edits that
    // weren't saved, and goes back to the list.
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_draftText.reset();
        refresh();
    });
    connect(m_done, &QPushButton::clicked, this, &PrescriptionCaptureView::closeRequested);

    // The list of entries.
    m_list = new QWidget;
    auto* list = new QVBoxLayout(m_list);
    auto* intro = new QHBoxLayout;
    auto* pills = new ts::design::SymbolLabel(QStringLiteral("pills.circle"));
    pills->setPointSize(28);
    intro->addWidget(pills, 0, Qt::AlignTop);
    intro->addWidget(textLabel(QStringLiteral("Scan a pharmacy label, medicine box or bottle. Tessaly finds the "
                                              "medicine, dose, how often, how long and when to refill. For round "
                                              "bottles, slowly turn the bottle so every line is read."),
                               TextStyle::subheadline),
                     1);
    list->addLayout(intro);
    auto* captureBox = new QGroupBox(QStringLiteral("Capture the label"));
    auto* entries = new QVBoxLayout(captureBox);
    const auto entry = [&](const QString& symbol, const QString& text, const char* name) {
        auto* button = new QPushButton(ts::design::symbolIcon(symbol, palette().color(QPalette::ButtonText)), text);
        button->setObjectName(QString::fromLatin1(name));
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        entries->addWidget(button);
        return button;
    };
    m_scan = entry(QStringLiteral("doc.viewfinder"), QStringLiteral("Scan as a Photo"), "scanButton");
    auto* choose = entry(QStringLiteral("photo.on.rectangle"), QStringLiteral("Choose Photos (front, back, sides)"),
                         "chooseButton");
    auto* paste = entry(QStringLiteral("keyboard"), QStringLiteral("Type or Paste the Label Text"), "pasteButton");
    m_scan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    choose->setShortcut(QKeySequence::Open);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // Asked once, when the screen is built. A disabled button doesn't react to its shortcut
    // either, so Ctrl+K follows the same answer.
    m_scan->setEnabled(ts::DocumentCamera::isSupported());
    list->addWidget(captureBox);
    connect(m_scan, &QPushButton::clicked, this, [this] { setMode(Mode::document); });
    connect(choose, &QPushButton::clicked, this, &PrescriptionCaptureView::choosePhotos);
    connect(paste, &QPushButton::clicked, this, [this] { setMode(Mode::paste); });

    m_workingRow = new QWidget;
    m_workingRow->setObjectName(QStringLiteral("workingRow"));
    auto* working = new QHBoxLayout(m_workingRow);
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setMaximumWidth(80);
    working->addWidget(progress);
    working->addWidget(textLabel(QStringLiteral("Reading the label…"), TextStyle::body), 1);
    list->addWidget(m_workingRow);

    auto* added = new QGroupBox(QStringLiteral("Added"));
    m_addedSection = added;
    auto* addedRows = new QVBoxLayout(added);
    m_addedModel = new QStandardItemModel(this);
    auto* addedList = new QListView;
    addedList->setObjectName(QStringLiteral("addedList"));
    addedList->setModel(m_addedModel);
    addedList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addedList->setIconSize(QSize(18, 18));
    addedRows->addWidget(addedList);
    list->addWidget(added);
    list->addStretch(1);
    auto* note = textLabel(QStringLiteral("Reading happens on this computer. The picture isn't stored or sent "
                                          "anywhere. Always check the result against your label; Tessaly doesn't "
                                          "give medical advice."),
                           TextStyle::caption, "privacyNote");
    note->setStyleSheet(QStringLiteral("color: %1").arg(ts::design::secondaryLabel(palette()).name()));
    list->addWidget(note);
    m_stack->addWidget(m_list);

    // The paste editor.
    m_pastePage = new QWidget;
    auto* pasteColumn = new QVBoxLayout(m_pastePage);
    auto* pasteBar = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelPasteButton"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_read = new QPushButton(QStringLiteral("Read"));
    m_read->setObjectName(QStringLiteral("readButton"));
    // The review form uses Ctrl+Return too. Both are pages of the same stack, which shows one at a
    // time, so the keys belong to the page on screen.
    m_read->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    pasteBar->addWidget(cancel);
    pasteBar->addWidget(textLabel(QStringLiteral("Label text"), TextStyle::headline), 1, Qt::AlignCenter);
    pasteBar->addWidget(m_read);
    pasteColumn->addLayout(pasteBar);
    m_pasteEditor = new QPlainTextEdit;
    m_pasteEditor->setObjectName(QStringLiteral("pasteEditor"));
    pasteColumn->addWidget(m_pasteEditor, 1);
    m_stack->addWidget(m_pastePage);
    // Spaces and tabs alone leave Read disabled. The stripped copy is for this test only; m_pasted
    // keeps the text as typed, and useText() does its own trimming.
    connect(m_pasteEditor, &QPlainTextEdit::textChanged, this, [this] {
        m_pasted = m_pasteEditor->toPlainText();
        QString trimmed = m_pasted;
        trimmed.remove(u' ').remove(u'\t');
        m_read->setEnabled(!trimmed.isEmpty());
    });
    // Cancel leaves the editor's text alone, so it is still there when the page is opened again.
    connect(cancel, &QPushButton::clicked, this, [this] { setMode(std::nullopt); });
    // The local copy is needed because clearing the editor also empties m_pasted through
    // textChanged. A note about refused photos belongs to an earlier attempt and goes. The mode
    // ends before useText(), so the review that it builds is the page that comes up.
    connect(m_read, &QPushButton::clicked, this, [this] {
        const QString text = m_pasted;
        m_refusedPhotos.clear();
        setMode(std::nullopt);
        useText(text);
        m_pasteEditor->clear();
    });
    // A new editor is empty and has sent no textChanged yet, so the first state is set by hand.
    m_read->setEnabled(false);
    refresh();
}

QString PrescriptionCaptureView::title() const {
    return m_draftText ? QStringLiteral("Check & Confirm") : QStringLiteral("Scan Prescription");
}

// The one place that changes m_mode. It first takes away the page of the old mode, then builds a
// cover for document or live; paste needs none, as its page is there from the start. An empty mode
// goes back to the review if there is a draft, otherwise to the list.
void PrescriptionCaptureView::setMode(std::optional<Mode> mode) {
    m_mode = mode;
    if (m_cover) {
        // It may be the sender of the signal that got here.
        m_cover->hide();
        // Taking the parent away removes the page from the stack at once, while deleteLater()
        // keeps the object alive until the handlers now running have returned.
        m_cover->setParent(nullptr);
        m_cover->deleteLater();
    }
    m_cover = nullptr;
    if (mode == Mode::document) {
        auto* camera = new ts::DocumentCameraView;
        connect(camera, &ts::DocumentCameraView::scanned, this,
                [this](const QList<QImage>& pages) { readScan(pages); });
        // A scan may have ended document mode already, and another mode may have started since.
        // The test keeps a late closed signal from ending that one.
        connect(camera, &ts::DocumentCameraView::closed, this, [this] {
            if (m_mode == Mode::document) setMode(std::nullopt);
        });
        m_cover = camera;
    } else if (mode == Mode::live) {
        m_cover = new LiveLabelScanner([this] { setMode(std::nullopt); });
    }
    if (m_cover) m_stack->addWidget(m_cover);
    // The cover has to be in the stack before this call, since refresh() makes it the current
    // page. The focus is set last, once the paste page is in front.
    refresh();
    if (mode == Mode::paste) m_pasteEditor->setFocus();
}

// The common end of typing, photos and scans. Text is trimmed at both ends, so "  Rx 12 \n"
// becomes "Rx 12". Text with nothing but white space changes nothing and doesn't refresh; the
// coroutines call refresh() themselves afterwards for that reason.
void PrescriptionCaptureView::useText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    m_draftText = trimmed;
    refresh();
}

void PrescriptionCaptureView::choosePhotos() {
    QStringList paths;
    if (m_chooser) {
        paths = m_chooser(this);
    } else {
        paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Choose Photos of the Label"), QString(),
                                              QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.webp *.bmp *.tif "
                                                             "*.tiff)"));
    }
    if (paths.isEmpty()) return;
    // The returned task is dropped and the coroutine runs on without it. Nothing here waits for
    // the result, which arrives through useText().
    readPhotos(paths);
}

// Reads the files, then the text in them, with the event loop running in between. `paths` is taken
// by value because a reference could dangle after the first wait. Each wait is followed by a test
// of `self`, as the window can be closed meanwhile; no member may be touched before that test.
QCoro::Task<void> PrescriptionCaptureView::readPhotos(QStringList paths) {
    if (paths.isEmpty()) co_return;
    QPointer<PrescriptionCaptureView> self(this);
    // A counter and not a flag, because a second read can start before the first one ends. With
    // two running it goes 1, 2, 1, 0, and the working row stays until the last has finished.
    ++m_working;
    refresh();
    m_refusedPhotos.clear();
    // Loading pictures can take long, so it runs on the worker pool and the window stays
    // responsive. The lambda has its own copy of the paths and uses no members of the view, which
    // could be gone by then.
    QFuture<documents::PictureFiles> loading = QtConcurrent::run(
        &ts::workerPool(), [paths] { return documents::readPictureFiles(paths, maxPhotoBytes, maxPhotos); });
    documents::PictureFiles read = co_await loading;
    if (!self) co_return;
    m_refusedPhotos = documents::refusedPicturesText(read.refused);
    QString text;
    // If no picture could be used, the recognizer is not called and the text stays empty.
    // useText() then does nothing, and the final refresh() shows the note about the refused files.
    if (!read.images.isEmpty()) {
        // The copy lives in this coroutine and not in the view, so the function object stays valid
        // until its task is finished, even if the view is destroyed during the wait.
        const Recognizer recognizer = m_recognizer;
        text = co_await recognizer(std::move(read.images));
        if (!self) co_return;
    }
    useText(text);
    --m_working;
    refresh();
}

// The pages are a copy, which matters because setMode() takes down the camera view that sent them.
// Leaving document mode first also brings the list back, the only page with the working row. From
// there on it goes as in readPhotos(): count up, wait, test `self`, use the text, count down.
QCoro::Task<void> PrescriptionCaptureView::readScan(QList<QImage> pages) {
    QPointer<PrescriptionCaptureView> self(this);
    m_refusedPhotos.clear();
    setMode(std::nullopt);
    ++m_working;
    refresh();
    const Recognizer recognizer = m_recognizer;
    const QString text = co_await recognizer(std::move(pages));
    if (!self) co_return;
    useText(text);
    --m_working;
    refresh();
}

// The newest line goes on top. Clearing the draft makes refresh() drop the finished review and
// return to the list, ready for the next label.
void PrescriptionCaptureView::addedToList(const QString& line) {
    m_saved.prepend(line);
    m_draftText.reset();
    refresh();
}

// Brings the pages and bars in line with m_mode, m_draftText, m_working, m_refusedPhotos and
// m_saved. Code that changes one of these calls this afterwards. Once it has run, a review exists
// exactly when there is a draft.
void PrescriptionCaptureView::refresh() {
    // The review lives while its text is under review.
    if (m_draftText && !m_review) {
        QPointer<PrescriptionCaptureView> self(this);
        m_review = new PrescriptionReviewView(
            *m_draftText,
            [self](QString line) {
                // The callback runs inside the review's save(). Queuing lets save() return before
                // addedToList() gives the review up for deletion. `self` is tested now and again
                // on delivery, because the view can go away in between.
                if (self)
                    QMetaObject::invokeMethod(
                        self,
                        [self, line] {
                            if (self) self->addedToList(line);
                        },
                        Qt::QueuedConnection);
            },
            m_meds, m_renewals, m_preferences);
        m_stack->addWidget(m_review);
    } else if (!m_draftText && m_review) {
        // The old review stays in the stack until the event loop deletes it. Setting the pointer
        // to null at once keeps the choice of page below from picking it, and lets the next draft
        // get a form of its own.
        m_review->deleteLater();
        m_review = nullptr;
    }
    // The order of the tests is the order of precedence: an open mode covers the review, and the
    // review covers the list. If photos finish reading while the paste page is open, the review is
    // built behind it and comes up on Cancel.
    QWidget* page = m_list;
    if (m_mode == Mode::paste)
        page = m_pastePage;
    else if (m_mode && m_cover)
        page = m_cover;
    else if (m_review)
        page = m_review;
    m_stack->setCurrentWidget(page);
    const bool onList = page == m_list;
    m_title->setText(m_mode ? QString() : title());
    m_title->setVisible(!m_mode);
    // At most one of the two buttons shows: Back with a draft, Done without one. In a mode both
    // are hidden along with the title, because the paste page and the live notice have their own
    // way out and the camera view reports its closing.
    m_back->setVisible(!m_mode && m_draftText.has_value());
    m_done->setVisible(!m_mode && !m_draftText);
    m_workingRow->setVisible(onList && m_working > 0);
    m_refusedNote->setText(m_refusedPhotos);
    m_refusedNote->setVisible(!m_mode && !m_refusedPhotos.isEmpty());
    m_addedSection->setVisible(!m_saved.isEmpty());
    // Comparing counts is enough, since addedToList() adds one line at a time and doesn't change
    // old ones. With two rows shown and a third line saved, 2 differs from 3 and the list is
    // filled anew with the new line on top. Other refreshes leave the model alone.
    if (m_addedModel->rowCount() != m_saved.size()) {
        m_addedModel->clear();
        const QIcon check = ts::design::symbolIcon(QStringLiteral("checkmark.circle.fill"), ts::design::systemGreen());
        for (const QString& line : m_saved) m_addedModel->appendRow(new QStandardItem(check, line));
    }
}

// ---- the window and the link ----------------------------------------------------------------------------

PrescriptionCaptureView* openPrescriptionCapture(QWidget* parent) {
    // Keeps the window to one at a time. It deletes itself on closing, which sets this pointer to
    // null, so the next call makes a new one with no draft and an empty Added list. While it is
    // open, a call only brings it to the front and `parent` has no effect.
    static QPointer<QDialog> window;
    if (!window) {
        // The top-level window is used as parent so that the dialog belongs to the whole window
        // and not to one widget in it. Without a parent it stands alone.
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("PrescriptionCaptureWindow"));
        window->setWindowTitle(QStringLiteral("Scan Prescription"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new PrescriptionCaptureView;
        layout->addWidget(view);
        QObject::connect(view, &PrescriptionCaptureView::closeRequested, window, &QDialog::close);
        window->resize(560, 760);
        // Gives the window an undo stack of its own; the form's save() records its "Add
        // Medication" step with ts::design::recordChange().
        ts::design::makeUndoStack(window);
        auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
        QObject::connect(close, &QShortcut::activated, window, &QDialog::close);
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Finds the view both in a window made just now and in one that was already open.
    return window->findChild<PrescriptionCaptureView*>();
}

// The link's handler can outlive `root`. The QPointer is null by then, and the window opens
// without a parent. The URL's content isn't used, so each link of this name opens the same screen.
void registerPrescriptionCaptureLink(QWidget* root) {
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("prescription-capture"),
                                [guard](const QUrl&) { openPrescriptionCapture(guard); });
}
