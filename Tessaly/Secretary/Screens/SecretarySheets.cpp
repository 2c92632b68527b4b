/*
 * Builds the forms that add a task, meeting, reminder, note or expense. Each form's constructor
 * fills cards from SecretarySheet::addSection with controls bound by reference to fields of its
 * m_draft, so the draft follows every edit and save() reads the draft, not the controls. The
 * required fields re-ask the draft's canSave() as they change, which switches the Save button on
 * or off. Save runs the form's own save(), which builds a record from the draft, passes it to the
 * store through a secretary:: function and then closes the form with accept(). A form deletes
 * itself once closed, so it must be created with new.
 */
#include "Tessaly/Secretary/Screens/SecretarySheets.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Writes one way only: typing goes into `bound`, but a text already in `bound` is not shown in the
// field. The lambda keeps a reference, so `bound` must stay at its address for as long as the
// field can change; the forms pass members of their m_draft.
QLineEdit* lineEdit(const QString& name, const QString& placeholder, QString& bound) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&bound](const QString& text) { bound = text; });
    return edit;
}

// A multi-line field that shows between minLines and maxLines lines.
QPlainTextEdit* textArea(const QString& name, const QString& placeholder, QString& bound, int minLines, int maxLines) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    // Tab moves on to the next control; otherwise it would insert a tab character and keep the
    // keyboard inside the field.
    edit->setTabChangesFocus(true);
    const int line = QFontMetrics(edit->font()).lineSpacing();
    // What surrounds the text: the border and the document margin, each counted for top and
    // bottom. With a line spacing of 16, a border of 1 and a margin of 4 this is 2 + 8 = 10, so 3
    // to 6 lines give heights from 58 to 106. The heights are computed once, with the font the
    // field has here.
    const int frame = 2 * edit->frameWidth() + int(edit->document()->documentMargin() * 2);
    edit->setMinimumHeight(minLines * line + frame);
    edit->setMaximumHeight(maxLines * line + frame);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, &bound] { bound = edit->toPlainText(); });
    return edit;
}

// Shows the starting value of `bound` and writes later changes back to it. The state is set before
// any connection exists, so a caller that connects to toggled afterwards hears nothing about the
// starting state and must set up dependent widgets itself.
QCheckBox* toggle(const QString& name, const QString& text, bool& bound) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(bound);
    QObject::connect(box, &QCheckBox::toggled, box, [&bound](bool on) { bound = on; });
    return box;
}

// The field shows and edits local time while `bound` receives UTC: 14:00 picked in a zone two
// hours ahead of UTC is stored as 12:00 UTC. Until the user changes the field, `bound` keeps the
// value it came with.
QDateTimeEdit* dateTimePicker(const QString& name, QDateTime& bound) {
    auto* edit = new QDateTimeEdit(bound.toLocalTime());
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    ts::design::showAsLabels(edit);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit,
                     [&bound](const QDateTime& value) { bound = value.toUTC(); });
    return edit;
}

// A picker over every case of an enumeration, each a text with its symbol.
template <typename E>
QComboBox* enumPicker(const QString& name, E& bound, auto&& text) {
    // The enum value travels as the item's data, so the choice does not depend on the order of
    // allCases or on the displayed text. A value of `bound` that is not among the cases leaves the
    // box with no selection, because findData then returns -1.
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (E value : ts::allCases<E>()) {
        const QString symbol = ts::symbolName(value);
        if (symbol.isEmpty())
            box->addItem(text(value), int(value));
        else
            box->addItem(symbolIcon(symbol, brandPrimary(), 16), text(value), int(value));
    }
    // Selected before the connection below is made, so showing the starting value does not write
    // to `bound`.
    box->setCurrentIndex(box->findData(int(bound)));
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [box, &bound](int) { bound = E(box->currentData().toInt()); });
    return box;
}

// A label before a control on one line.
QHBoxLayout* labelled(const QString& label, QWidget* control) {
    // The row comes back without a parent: the caller has to add it to a layout or set it on a
    // widget, which then takes over the label and the control.
    auto* row = new QHBoxLayout;
    // With a buddy the label reads "&" as a mnemonic: the text is given as it stands.
    auto* text = new QLabel(literalText(label));
    text->setBuddy(control);
    row->addWidget(text);
    row->addStretch();
    row->addWidget(control);
    return row;
}

}  // namespace

// ---- the sheet frame ----------------------------------------------------------------------

SecretarySheet::SecretarySheet(const QString& designName, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(designName);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 18);
    layout->setSpacing(10);

    auto* bar = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // An auto-default button becomes the default while it has the focus, so without this Return on
    // Cancel would cancel instead of save.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(textStyleFont(TextStyle::headline));
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    // Return in a multi-line field starts a new line and never reaches the default button; this
    // shortcut saves from there too.
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    // Runs the save() of the concrete form, which decides whether the sheet closes; the button
    // itself never closes it.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bar->addWidget(m_cancel);
    bar->addWidget(heading, 1);
    bar->addWidget(m_save);
    layout->addLayout(bar);

    // The sections go in their own layout above the stretch, so later addSection calls append in
    // order and spare height gathers at the bottom.
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(6);
    layout->addLayout(m_sections);
    layout->addStretch();
    setMinimumWidth(460);
}

// Returns the layout inside the card, to which the caller adds its controls. An empty header
// leaves out the label and gives a bare card.
QVBoxLayout* SecretarySheet::addSection(const QString& header) {
    // The header and its card in one widget, so a section can be shown and hidden whole.
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        auto* label = new QLabel(header);
        label->setTextFormat(Qt::PlainText);
        label->setFont(textStyleFont(TextStyle::caption, QFont::DemiBold));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, secondaryLabel(palette()));
        label->setPalette(pal);
        column->addWidget(label);
    }
    // The gap goes before every section but the first, so there is none under the button bar.
    if (m_sections->count() > 0) m_sections->addSpacing(8);
    auto* card = new TSCard(12);
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(12, 10, 12, 10);
    body->setSpacing(8);
    column->addWidget(card);
    m_sections->addWidget(section);
    return body;
}

// Undoes the nesting made by addSection: the layout's parent widget is the card, and the card's
// parent is the section with its header. Pass only a layout that addSection returned; a change to
// that nesting must be matched here.
QWidget* SecretarySheet::sectionWidget(QVBoxLayout* section) {
    return section->parentWidget() ? section->parentWidget()->parentWidget() : nullptr;
}

void SecretarySheet::setSaveEnabled(bool enabled) { m_save->setEnabled(enabled); }

void SecretarySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show picks a field; when the sheet is hidden and shown again, the focus is
    // left alone.
    if (std::exchange(m_shown, true)) return;
    // The first field takes the focus, so typing starts there (on Cancel a space closes).
    // Return presses Save, the default button, while Save is enabled; Escape cancels.
    for (QWidget* w = m_save->nextInFocusChain(); w != m_save; w = w->nextInFocusChain()) {
        // The focus chain is a ring that can also hold widgets outside the sheet, so the walk ends
        // on returning to Save and skips whatever is foreign, disabled, hidden or not reachable by
        // Tab. If nothing qualifies, the focus stays where it was.
        if (w == m_cancel || !isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(this))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// ---- add task ------------------------------------------------------------------------------

AddTaskView::AddTaskView(QWidget* parent) : AddTaskView(SecretaryManager::shared(), parent) {}

// The draft is initialised before the body runs, as the controls made there take references to its
// fields.
AddTaskView::AddTaskView(SecretaryManager& secretary, QWidget* parent)
    : SecretarySheet(QStringLiteral("AddTaskView"), QStringLiteral("New Task"), parent),
      m_secretary(secretary),
      m_draft(TaskDraft::starting(secretary.now())) {
    auto* details = addSection(QStringLiteral("Task Details"));
    auto* title = lineEdit(QStringLiteral("title"), QStringLiteral("Task title"), m_draft.title);
    details->addWidget(title);
    details->addWidget(
        textArea(QStringLiteral("description"), QStringLiteral("Description (optional)"), m_draft.description, 3, 6));

    auto* due = addSection(QStringLiteral("Due Date"));
    auto* hasDue = toggle(QStringLiteral("hasDueDate"), QStringLiteral("Set due date"), m_draft.hasDueDate);
    due->addWidget(hasDue);
    m_due = dateTimePicker(QStringLiteral("dueDate"), m_draft.dueDate);
    // A widget around the row, since a layout cannot be hidden: the label and the picker come and
    // go together.
    auto* dueRow = new QWidget;
    auto* dueLayout = labelled(QStringLiteral("Due"), m_due);
    dueLayout->setContentsMargins(0, 0, 0, 0);
    dueRow->setLayout(dueLayout);
    // Needed because toggle() sets the box before the connection below exists; from then on the
    // row follows the box.
    dueRow->setVisible(false);
    due->addWidget(dueRow);
    connect(hasDue, &QCheckBox::toggled, dueRow, &QWidget::setVisible);

    auto* kind = addSection(QStringLiteral("Priority & Category"));
    kind->addLayout(labelled(QStringLiteral("Priority"), enumPicker(QStringLiteral("priority"), m_draft.priority,
                                                                    [](TaskPriority p) { return displayName(p); })));
    kind->addLayout(labelled(QStringLiteral("Category"), enumPicker(QStringLiteral("category"), m_draft.category,
                                                                    [](TaskCategory c) { return ts::rawValue(c); })));

    auto* tags = addSection(QStringLiteral("Tags"));
    tags->addWidget(lineEdit(QStringLiteral("tags"), QStringLiteral("Comma-separated tags"), m_draft.tags));

    setSaveEnabled(false);
    // Relies on connection order: lineEdit() connected first, so m_draft.title already holds the
    // new text when canSave() reads it. Connected the other way round, the button would lag one
    // edit behind.
    connect(title, &QLineEdit::textChanged, this, [this] { setSaveEnabled(m_draft.canSave()); });
}

void AddTaskView::save() {
    if (!m_draft.canSave()) return;
    // The clock is read again here, so the task is built with the time of saving, not the time the
    // form opened.
    secretary::addTask(this, m_secretary, m_draft.build(m_secretary.now()));
    accept();
}

// ---- add meeting -----------------------------------------------------------------------------

AddMeetingView::AddMeetingView(QWidget* parent) : AddMeetingView(SecretaryManager::shared(), parent) {}

AddMeetingView::AddMeetingView(SecretaryManager& secretary, QWidget* parent)
    : SecretarySheet(QStringLiteral("AddMeetingView"), QStringLiteral("New Meeting"), parent),
      m_secretary(secretary),
      m_draft(MeetingDraft::starting(secretary.now())) {
    auto* details = addSection(QStringLiteral("Meeting Details"));
    auto* title = lineEdit(QStringLiteral("title"), QStringLiteral("Meeting title"), m_draft.title);
    details->addWidget(title);
    details->addLayout(
        labelled(QStringLiteral("Start time"), dateTimePicker(QStringLiteral("startTime"), m_draft.startTime)));
    auto* durationLabel = new QLabel;
    durationLabel->setObjectName(QStringLiteral("durationLabel"));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("duration"));
    // One step is a quarter hour.
    slider->setRange(MeetingDraft::minimumMinutes / MeetingDraft::stepMinutes,
                     MeetingDraft::maximumMinutes / MeetingDraft::stepMinutes);
    // The page keys and a click in the groove move one step as well, not the default of ten.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    const auto showDuration = [this, durationLabel](int steps) {
        m_draft.duration = steps * MeetingDraft::stepMinutes;
        durationLabel->setText(QStringLiteral("Duration: %1 minutes").arg(int(m_draft.duration)));
    };
    // Connected only after setRange: raising the minimum above the slider's initial 0 moves its
    // value, and that signal would overwrite m_draft.duration before the next line reads it.
    connect(slider, &QSlider::valueChanged, this, showDuration);
    // Minutes to steps, rounded down: 60 gives 60 / 15 = 4, while 50 would give 3 and so turn the
    // draft into 45 minutes.
    slider->setValue(int(m_draft.duration) / MeetingDraft::stepMinutes);
    // setValue emits nothing when the slider already stands at that value, so the label is filled
    // by a direct call.
    showDuration(slider->value());
    details->addWidget(durationLabel);
    details->addWidget(slider);

    auto* place = addSection(QStringLiteral("Location"));
    auto* isVirtual = toggle(QStringLiteral("isVirtual"), QStringLiteral("Virtual meeting"), m_draft.isVirtual);
    place->addWidget(isVirtual);
    auto* link = lineEdit(QStringLiteral("meetingLink"), QStringLiteral("Meeting link"), m_draft.meetingLink);
    link->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    auto* location = lineEdit(QStringLiteral("location"), QStringLiteral("Location"), m_draft.location);
    place->addWidget(link);
    place->addWidget(location);
    link->setVisible(false);
    // Swaps the two fields without clearing either: the draft keeps both texts, and switching back
    // shows what was typed before.
    connect(isVirtual, &QCheckBox::toggled, this, [link, location](bool on) {
        link->setVisible(on);
        location->setVisible(!on);
    });

    addSection(QStringLiteral("Attendees"))
        ->addWidget(textArea(QStringLiteral("attendees"), QStringLiteral("Email addresses (comma-separated)"),
                             m_draft.attendeesText, 2, 4));
    addSection(QStringLiteral("Notes"))
        ->addWidget(textArea(QStringLiteral("notes"), QStringLiteral("Additional notes"), m_draft.notes, 3, 6));

    setSaveEnabled(false);
    connect(title, &QLineEdit::textChanged, this, [this] { setSaveEnabled(m_draft.canSave()); });
}

void AddMeetingView::save() {
    if (!m_draft.canSave()) return;
    // Unlike a task, a meeting can be turned down: on false the sheet stays open with everything
    // typed still in place.
    if (secretary::addMeeting(this, m_secretary, m_draft.build(m_secretary.now()))) accept();
}

// ---- add reminder -----------------------------------------------------------------------------

AddReminderView::AddReminderView(QWidget* parent) : AddReminderView(SecretaryManager::shared(), parent) {}

AddReminderView::AddReminderView(SecretaryManager& secretary, QWidget* parent)
    : SecretarySheet(QStringLiteral("AddReminderView"), QStringLiteral("New Reminder"), parent),
      m_secretary(secretary),
      m_draft(ReminderDraft::starting(secretary.now())) {
    auto* what = addSection(QStringLiteral("Reminder"));
    auto* title = lineEdit(QStringLiteral("title"), QStringLiteral("Reminder title"), m_draft.title);
    what->addWidget(title);
    what->addWidget(textArea(QStringLiteral("notes"), QStringLiteral("Notes (optional)"), m_draft.notes, 2, 4));

    auto* when = addSection(QStringLiteral("When"));
    when->addLayout(
        labelled(QStringLiteral("Date & Time"), dateTimePicker(QStringLiteral("reminderDate"), m_draft.reminderDate)));
    when->addLayout(labelled(QStringLiteral("Repeat"), enumPicker(QStringLiteral("repeat"), m_draft.repeatInterval,
                                                                  [](RepeatInterval r) { return ts::rawValue(r); })));

    setSaveEnabled(false);
    connect(title, &QLineEdit::textChanged, this, [this] { setSaveEnabled(m_draft.canSave()); });
}

void AddReminderView::showEvent(QShowEvent* event) {
    // The base class comes first, so the first field has the focus before permission is asked for.
    SecretarySheet::showEvent(event);
    // Ask for permission each time the form shows; the answer changes nothing here.
    ensureNotificationPermission(true);
}

void AddReminderView::save() {
    if (!m_draft.canSave()) return;
    secretary::addReminder(this, m_secretary, m_draft.build(m_secretary.now()));
    accept();
}

// ---- add note -----------------------------------------------------------------------------------

AddNoteView::AddNoteView(QWidget* parent) : AddNoteView(SecretaryManager::shared(), parent) {}

AddNoteView::AddNoteView(SecretaryManager& secretary, QWidget* parent)
    : SecretarySheet(QStringLiteral("AddNoteView"), QStringLiteral("Quick Note"), parent), m_secretary(secretary) {
    auto* note = addSection(QStringLiteral("Note"));
    auto* title = lineEdit(QStringLiteral("title"), QStringLiteral("Title"), m_draft.title);
    note->addWidget(title);
    // Built by hand rather than with textArea(): it has no maximum height, and its change handler
    // must also refresh the Save button.
    auto* content = new QPlainTextEdit;
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumHeight(150);
    content->setTabChangesFocus(true);
    note->addWidget(content);
    addSection(QStringLiteral("Category"))
        ->addLayout(labelled(QStringLiteral("Category"), enumPicker(QStringLiteral("category"), m_draft.category,
                                                                    [](NoteCategory c) { return ts::rawValue(c); })));
    addSection(QStringLiteral("Tags"))
        ->addWidget(lineEdit(QStringLiteral("tags"), QStringLiteral("Comma-separated tags"), m_draft.tags));

    setSaveEnabled(false);
    const auto update = [this] { setSaveEnabled(m_draft.canSave()); };
    connect(title, &QLineEdit::textChanged, this, update);
    connect(content, &QPlainTextEdit::textChanged, this, [this, content, update] {
        // The draft is written before update(), since canSave() looks at the draft and not at the
        // field.
        m_draft.content = content->toPlainText();
        update();
    });
}

void AddNoteView::save() {
    if (!m_draft.canSave()) return;
    secretary::addNote(this, m_secretary, m_draft.build(m_secretary.now()));
    accept();
}

// ---- add expense ----------------------------------------------------------------------------------

AddExpenseView::AddExpenseView(QWidget* parent) : AddExpenseView(ExpenseTracker::shared(), parent) {}

AddExpenseView::AddExpenseView(ExpenseTracker& tracker, QWidget* parent)
    : SecretarySheet(QStringLiteral("AddExpenseView"), QStringLiteral("Add Expense"), parent),
      m_tracker(tracker),
      m_draft(ExpenseDraft::starting(tracker.now())) {
    auto* expense = addSection(QStringLiteral("Expense"));
    auto* title = lineEdit(QStringLiteral("title"), QStringLiteral("Description"), m_draft.title);
    auto* amount = lineEdit(QStringLiteral("amount"), QStringLiteral("Amount"), m_draft.amount);
    // Only a hint to on-screen keyboards; other characters can still be typed. The draft keeps the
    // amount as text, and build() turns it into a number on saving.
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    expense->addWidget(title);
    expense->addWidget(amount);

    auto* details = addSection(QStringLiteral("Details"));
    details->addLayout(labelled(
        QStringLiteral("Category"),
        enumPicker(QStringLiteral("category"), m_draft.category, [](ExpenseCategory c) { return ts::rawValue(c); })));
    // The date only: a new day keeps the time of day the sheet opened with.
    const QDateTime opened = m_draft.date.toLocalTime();
    auto* date = new QDateEdit(opened.date());
    date->setObjectName(QStringLiteral("date"));
    date->setCalendarPopup(true);
    ts::design::showAsLabels(date);
    // `opened` is captured by value, so repeated picks all use the same time of day: opened at
    // 09:30 on 3 May, picking 1 May stores 1 May 09:30 local time, converted to UTC.
    connect(date, &QDateEdit::dateChanged, this,
            [this, opened](const QDate& day) { m_draft.date = QDateTime(day, opened.time()).toUTC(); });
    details->addLayout(labelled(QStringLiteral("Date"), date));
    details->addWidget(
        toggle(QStringLiteral("isReimbursable"), QStringLiteral("Reimbursable"), m_draft.isReimbursable));

    addSection(QStringLiteral("Notes"))
        ->addWidget(lineEdit(QStringLiteral("notes"), QStringLiteral("Notes (optional)"), m_draft.notes));

    setSaveEnabled(false);
    const auto update = [this] { setSaveEnabled(m_draft.canSave()); };
    connect(title, &QLineEdit::textChanged, this, update);
    connect(amount, &QLineEdit::textChanged, this, update);
}

void AddExpenseView::save() {
    if (!m_draft.canSave()) return;
    // An amount that is not one plain number leaves the sheet open as it is.
    const auto expense = m_draft.build();
    // canSave() passing does not guarantee a record: build() can still return nothing, and then
    // the tracker is not called.
    if (!expense) return;
    // The sheet closes only if the expense was accepted; otherwise the input stays for another
    // try.
    if (secretary::addExpense(this, m_tracker, *expense)) accept();
}

#include "moc_SecretarySheets.cpp"
