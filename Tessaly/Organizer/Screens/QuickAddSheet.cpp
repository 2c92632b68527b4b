/*
 * Turns one typed phrase at a time into a task, plus a reminder where the phrase calls for one.
 * Edits to the text run refresh(), which parses it for the preview. Add or Enter runs add(), which
 * parses the text again, writes to the secretary store, records an undo step and clears the field
 * for the next phrase. The list of additions is drawn from m_added, so a new line must be in there
 * before refresh() rebuilds the rows.
 */
#include "Tessaly/Organizer/Screens/QuickAddSheet.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/ParsedInput.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace ts::design;

// A null `secretary` selects the shared one; one passed in is held by reference and must outlive
// the sheet.
QuickAddSheet::QuickAddSheet(SecretaryManager* secretary, Clock clock, QWidget* parent)
    : QDialog(parent), m_secretary(secretary ? *secretary : SecretaryManager::shared()), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("QuickAddSheet"));
    setWindowTitle(QStringLiteral("Quick Add"));
    // Closing the sheet, Done included, deletes it, so it has to be created with new and not used
    // after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(life_ui::textLabel(QStringLiteral("Quick Add"), TextStyle::headline, QFont::Bold));

    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("quickAddText"));
    m_text->setAccessibleName(QStringLiteral("Phrase"));
    m_text->setPlaceholderText(QStringLiteral("e.g. Pay rent every 1st at 9am #home !high"));
    column->addWidget(m_text);
    m_preview = new QWidget;
    m_preview->setObjectName(QStringLiteral("quickAddPreview"));
    auto* preview = new QVBoxLayout(m_preview);
    preview->setContentsMargins(4, 4, 4, 4);
    preview->setSpacing(4);
    m_previewTitle = life_ui::textLabel({}, TextStyle::headline, QFont::DemiBold);
    m_previewTitle->setObjectName(QStringLiteral("previewTitle"));
    m_previewSummary =
        life_ui::textLabel({}, TextStyle::caption, QFont::Normal, readableText(brandPrimary(), palette()));
    m_previewSummary->setObjectName(QStringLiteral("previewSummary"));
    preview->addWidget(m_previewTitle);
    preview->addWidget(m_previewSummary);
    column->addWidget(m_preview);
    column->addWidget(life_ui::secondaryText(
        QStringLiteral("Understands dates and times (tomorrow 5pm, Friday, Oct 12, in 3 days, tonight), repeats "
                       "(every day/week/Monday/1st/month/year), #tags and !high or !urgent."),
        TextStyle::caption));

    m_addedSection = new QWidget;
    m_addedSection->setObjectName(QStringLiteral("addedSection"));
    auto* addedColumn = new QVBoxLayout(m_addedSection);
    addedColumn->setContentsMargins(0, 8, 0, 0);
    addedColumn->addWidget(life_ui::secondaryText(QStringLiteral("Added"), TextStyle::subheadline));
    m_addedModel = new HouseholdRowsModel(this);
    addedColumn->addWidget(
        household_ui::makeRowList(m_addedModel, QStringLiteral("addedList"), QStringLiteral("Added")));
    column->addWidget(m_addedSection);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("quickAddDone"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    m_add = new QPushButton(QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("quickAddAdd"));
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    buttons->addWidget(done);
    buttons->addStretch();
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    connect(m_text, &QLineEdit::textChanged, this, &QuickAddSheet::refresh);
    // Enter in the field also reaches the dialog's default button, so add() can be asked for
    // twice. After a successful add the field is empty and the button disabled, so the second
    // request adds nothing.
    connect(m_text, &QLineEdit::returnPressed, this, [this] { add(); });
    resize(520, 420);
    refresh();
}

// An empty m_clock falls back to the current time in UTC, not local time.
QDateTime QuickAddSheet::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void QuickAddSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_text->setFocus();
}

// Blank text, spaces included, disables Add and hides the preview, whose labels then keep their
// old text unseen.
void QuickAddSheet::refresh() {
    const bool blank = ts::trimmedOfSpaces(m_text->text()).isEmpty();
    m_add->setEnabled(!blank);
    m_preview->setVisible(!blank);
    if (!blank) {
        const ParsedInput parsed = ParsedInput::parse(m_text->text(), now());
        const QString summary = parsed.summary();
        m_previewTitle->setText(parsed.title);
        m_previewSummary->setText(summary.isEmpty() ? QStringLiteral("No date — added to your list") : summary);
        m_preview->setAccessibleName(m_previewTitle->text() + QStringLiteral(", ") + m_previewSummary->text());
    }
    QList<HouseholdRow> rows;
    // The row id is a name-based UUID of the line plus its position, so equal lines still differ:
    // "Pay rent" added twice hashes "Pay rent0" and "Pay rent1". Rebuilding an unchanged list
    // gives the same ids.
    for (const QString& line : std::as_const(m_added))
        rows.append({QUuid::createUuidV5(QUuid(), line + QString::number(rows.size())),
                     line,
                     {},
                     QStringLiteral("checkmark.circle.fill"),
                     QStringLiteral("green"),
                     false,
                     false});
    m_addedModel->setRows(rows);
    m_addedSection->setVisible(!m_added.isEmpty());
}

// The button only checks for nonblank text, while this checks the parsed title, so it can still
// return false with Add enabled. The clock is read again here, so dates are worked out from the
// moment of adding, not of the preview.
bool QuickAddSheet::add() {
    const ParsedInput parsed = ParsedInput::parse(m_text->text(), now());
    if (parsed.title.isEmpty()) return false;
    // The sizes before and after show what addAsTask() created. Taking last() relies on the store
    // putting new entries at the end.
    const qsizetype tasksBefore = m_secretary.tasks().size();
    const qsizetype remindersBefore = m_secretary.reminders().size();
    parsed.addAsTask(m_secretary);
    // Undo takes back the task and the reminder the phrase made.
    std::optional<SecretaryTask> task;
    std::optional<SecretaryReminder> reminder;
    if (m_secretary.tasks().size() > tasksBefore) task = m_secretary.tasks().last();
    if (m_secretary.reminders().size() > remindersBefore) reminder = m_secretary.reminders().last();
    // The closures hold copies and never the sheet, so they stay usable after it is deleted. Redo
    // passes back the whole task with its id, the one undo deletes by.
    if (task)
        ts::design::recordStoreChange(
            this, QStringLiteral("Quick Add"), m_secretary,
            [id = task->id, reminder](SecretaryManager& s) {
                s.deleteTask(id);
                if (reminder) s.deleteReminder(reminder->id);
            },
            [task, reminder](SecretaryManager& s) {
                s.addTask(*task);
                if (reminder) s.addReminders({*reminder});
            });
    const QString summary = parsed.summary();
    m_added.prepend(summary.isEmpty() ? parsed.title : parsed.title + QStringLiteral(" — ") + summary);
    m_text->clear();
    refresh();
    return true;
}
