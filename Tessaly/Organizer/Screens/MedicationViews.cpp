/*
 * Shows a person's medications and lets them mark doses, log as-needed doses and edit or add
 * records, with the store as the single source of truth. MedicationsView turns the store's
 * medications and logs into list rows in refresh(), keeping parallel lists so that a pressed row
 * leads back to its dose or medication. A press writes to the store, whose changed signal runs
 * refresh() again, and the store change is recorded with a pair of functions that reverse and
 * repeat it. MedicationEditor works on its own copy of one medication and writes it to the store
 * only on Save.
 */
#include "Tessaly/Organizer/Screens/MedicationViews.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/MedEngine.h"
#include "Tessaly/Organizer/MedicationDisplay.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Organizer/Screens/PrescriptionCaptureViews.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Sorts its own by-value copy, so the caller's list keeps the order in which times were added. The
// times list and deleteTimeRow() both go through here, which keeps a shown row number and a time
// in step.
QList<DoseTime> sortedTimes(QList<DoseTime> times) {
    std::sort(times.begin(), times.end());
    return times;
}

// Returns a copy rather than a reference, so the result still holds the old record after the store
// has been changed. An unknown id gives nullopt, which Save reads as "this medication is new".
std::optional<Medication> storedMedication(const MedicationStore& store, const QUuid& id) {
    for (const Medication& m : store.meds())
        if (m.id == id) return m;
    return std::nullopt;
}

// How a dose stands: the first log that answers it, or none.
std::optional<DoseLog> doseLog(const MedicationStore& store, const QUuid& medID, const QDateTime& scheduled) {
    for (const DoseLog& log : store.logs())
        if (log.matches(medID, scheduled)) return log;
    return std::nullopt;
}

// Puts a dose back as a log had it (taken, skipped or neither).
void restoreDose(MedicationStore& store, const QUuid& medID, const QDateTime& scheduled,
                 const std::optional<DoseLog>& log) {
    // A skip wins over a taken time if a log has both. A taken dose gets its recorded moment back,
    // not the current one, so undo followed by redo leaves the same taken time.
    if (log && log->skipped)
        store.markSkipped(medID, scheduled);
    else if (log && log->takenAt)
        store.markTaken(medID, scheduled, *log->takenAt);
    else
        store.undo(medID, scheduled);
}

}  // namespace

// ---- MedicationEditor -----------------------------------------------------------------------

MedicationEditor::MedicationEditor(Medication medication, MedicationStore& store, Clock clock, QWidget* parent)
    : QDialog(parent), m_med(std::move(medication)), m_store(store), m_clock(std::move(clock)) {
    // The controls below write into m_med, a private copy, so closing the dialog without Save
    // leaves the store as it was. The store is held by reference and has to outlive the dialog.
    setObjectName(QStringLiteral("MedicationEditor"));
    // The dialog frees itself when closed, so a pointer to it is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    m_heading = life_ui::textLabel({}, TextStyle::headline, QFont::Bold);
    m_heading->setObjectName(QStringLiteral("editorTitle"));
    outer->addWidget(m_heading);
    auto* page = new life_ui::ListPage;
    outer->addWidget(page, 1);

    // The placeholder doubles as the accessible name, because these fields have no separate label
    // for a screen reader to read.
    const auto field = [](const char* name, const QString& placeholder, const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        return edit;
    };
    const auto toggle = [](const char* name, const QString& text, bool on) {
        auto* box = new QCheckBox(text);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        return box;
    };
    life_ui::ListSection* basics = page->addSection();
    m_name = field("medName", QStringLiteral("Name (e.g. Metformin)"), m_med.name);
    QLineEdit* dose = field("medDose", QStringLiteral("Dose (e.g. 500 mg, 1 tablet)"), m_med.dose);
    QLineEdit* person = field("medPerson", QStringLiteral("For (optional, e.g. Mum)"), m_med.person);
    QCheckBox* food = toggle("withFood", QStringLiteral("Take with food"), m_med.withFood);
    m_asNeeded = toggle("asNeeded", QStringLiteral("Only when needed (no reminders)"), m_med.isAsNeeded());
    QCheckBox* active = toggle("active", QStringLiteral("Active"), m_med.active);
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, dose, person, food, m_asNeeded, active})
        basics->addRow(w);
    // The name also feeds the heading, the window title and the Save button, hence the refresh.
    // The dose, person, food and active handlers below change nothing that refresh() shows, so
    // they only store their value.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_med.name = t;
        refresh();
    });
    connect(dose, &QLineEdit::textChanged, this, [this](const QString& t) { m_med.dose = t; });
    connect(person, &QLineEdit::textChanged, this, [this](const QString& t) { m_med.person = t; });
    connect(food, &QCheckBox::toggled, this, [this](bool on) { m_med.withFood = on; });
    connect(active, &QCheckBox::toggled, this, [this](bool on) { m_med.active = on; });
    connect(m_asNeeded, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking empties the list of times as well as setting the flag. Unticking only clears the
        // flag, so the earlier times do not come back and have to be added again.
        if (on) {
            m_med.asNeeded = true;
            m_med.times.clear();
        } else {
            m_med.asNeeded.reset();
        }
        refresh();
    });

    if (m_med.prescription) {
        // This refers into m_med and is used only while the constructor runs. The section is
        // display only: nothing in it writes back to the prescription.
        const PrescriptionInfo& label = *m_med.prescription;
        life_ui::ListSection* fromLabel = page->addSection(QStringLiteral("From the pharmacy label"));
        fromLabel->setObjectName(QStringLiteral("fromLabel"));
        auto* form = new QWidget;
        auto* rows = new QFormLayout(form);
        if (!label.directions.isEmpty()) rows->addRow(life_ui::textLabel(label.directions, TextStyle::subheadline));
        const auto value = [rows](const char* name, const QString& title, const QString& text) {
            QLabel* shown = life_ui::textLabel(text, TextStyle::body);
            shown->setObjectName(QString::fromLatin1(name));
            rows->addRow(title, shown);
        };
        if (!label.rxNumber.isEmpty()) value("labelRx", QStringLiteral("Rx number"), label.rxNumber);
        if (!label.prescriber.isEmpty()) value("labelPrescriber", QStringLiteral("Prescriber"), label.prescriber);
        if (!label.pharmacy.isEmpty()) value("labelPharmacy", QStringLiteral("Pharmacy"), label.pharmacy);
        // Refills are optional, so an absent number and zero differ: absent adds no row, 0 shows
        // "None" and 3 shows "3".
        if (label.refills)
            value("labelRefills", QStringLiteral("Refills"),
                  *label.refills == 0 ? QStringLiteral("None") : QString::number(*label.refills));
        fromLabel->addRow(form);
    }

    life_ui::ListSection* times = page->addSection(QStringLiteral("Times"));
    m_times = times;
    m_timeRows = new HouseholdRowsModel(this);
    QListView* timeList = household_ui::makeRowList(m_timeRows, QStringLiteral("doseTimes"), QStringLiteral("Times"));
    // Only the first of the rows handed over is deleted. Removing it rebuilds the list, so further
    // row numbers from the same call would no longer point at the same times.
    ts::design::addDeleteAction(
        timeList, [this](const QList<int>& rows) { deleteTimeRow(rows.first()); }, QStringLiteral("Delete Time"));
    times->addRow(timeList);
    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(new QLabel(QStringLiteral("Add time")));
    m_newTime = new QTimeEdit;
    m_newTime->setObjectName(QStringLiteral("newTime"));
    m_newTime->setAccessibleName(QStringLiteral("Add time"));
    ts::design::showAsLabels(m_newTime);
    m_newTime->setTime(QTime(20, 0));
    addLayout->addWidget(m_newTime, 1);
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addTime"));
    // Push buttons in a dialog are auto-default, so without this, Enter could press Add instead of
    // leaving the key to the dialog's own buttons.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &MedicationEditor::addTime);
    addLayout->addWidget(add);
    times->addRow(addRow);

    life_ui::ListSection* days =
        page->addSection(QStringLiteral("Days"), QStringLiteral("Leave all off for every day."));
    m_days = days;
    const QLocale locale(ts::Calendar::defaultLocale());
    // Weekdays are stored as 1 for Sunday to 7 for Saturday, while QLocale counts 1 for Monday to
    // 7 for Sunday. So n = 1 asks for day 7 (Sunday), n = 2 for day 1 (Monday) and n = 7 for day 6
    // (Saturday).
    for (int n = 1; n <= 7; ++n) {
        // The box gets its stored state before the handler is connected, so building the dialog
        // does not append a day that is already in the list.
        auto* day = toggle("", locale.dayName(n == 1 ? 7 : n - 1, QLocale::LongFormat), m_med.weekdays.contains(n));
        day->setObjectName(QStringLiteral("weekday.%1").arg(n));
        // The list keeps the order in which days were ticked, not weekday order. removeAll also
        // clears repeats of a day that came in with the record.
        connect(day, &QCheckBox::toggled, this, [this, n](bool on) {
            if (on)
                m_med.weekdays.append(n);
            else
                m_med.weekdays.removeAll(n);
        });
        days->addRow(day);
    }

    life_ui::ListSection* course = page->addSection(QStringLiteral("Course & supply"));
    auto* courseForm = new QWidget;
    auto* courseRows = new QFormLayout(courseForm);
    auto* start = new QDateEdit(m_med.start.toTimeZone(ts::Calendar::defaultTimeZone()).date());
    start->setObjectName(QStringLiteral("startDate"));
    start->setCalendarPopup(true);
    ts::design::showAsLabels(start);
    courseRows->addRow(QStringLiteral("Start"), start);
    connect(start, &QDateEdit::dateChanged, this, [this](QDate date) {
        // A picked day is stored as noon in the default time zone, then converted to UTC. Noon
        // stays well clear of midnight, so reading it back in that zone gives the same date: 5
        // March in a zone five hours behind UTC is stored as 17:00 UTC on 5 March.
        m_med.start = QDateTime(date, QTime(12, 0), ts::Calendar::defaultTimeZone()).toUTC();
    });
    m_hasEnd = toggle("hasEnd", QStringLiteral("Has an end date"), m_med.end.has_value());
    courseRows->addRow(m_hasEnd);
    m_end = new QDateEdit;
    m_end->setObjectName(QStringLiteral("endDate"));
    m_end->setCalendarPopup(true);
    ts::design::showAsLabels(m_end);
    courseRows->addRow(QStringLiteral("End"), m_end);
    connect(m_hasEnd, &QCheckBox::toggled, this, [this](bool on) {
        // A new end starts one week ahead, 604800 seconds being 7 × 86400. An end that is already
        // set is kept.
        if (on && !m_med.end) m_med.end = now().addSecs(604800);
        if (!on) m_med.end.reset();
        refresh();
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](QDate date) {
        // A date change counts only while an end exists, so the date field cannot create one; that
        // is left to the check box.
        if (m_med.end) m_med.end = QDateTime(date, QTime(12, 0), ts::Calendar::defaultTimeZone()).toUTC();
    });
    m_track = toggle("trackSupply", QStringLiteral("Track doses left"), m_med.supply.has_value());
    courseRows->addRow(m_track);
    m_supply = new QSpinBox;
    m_supply->setObjectName(QStringLiteral("supply"));
    // The range has to be set before the value: a spin box starts with a maximum of 99, so a
    // stored supply of 250 would be cut to 99 if the two lines were swapped.
    m_supply->setRange(0, 1000);
    // With no tracked supply, 30 is only a starting suggestion in a hidden field. It reaches the
    // record if tracking is ticked and the medication is saved.
    m_supply->setValue(m_med.supply.value_or(30));
    m_supplyLabel = new QLabel;
    courseRows->addRow(m_supplyLabel, m_supply);
    m_refill = new QSpinBox;
    m_refill->setObjectName(QStringLiteral("refillDays"));
    m_refill->setRange(1, 30);
    m_refill->setValue(std::clamp(m_med.refillDays, 1, 30));
    m_refillLabel = new QLabel;
    courseRows->addRow(m_refillLabel, m_refill);
    course->addRow(courseForm);
    // These connections wait until both spin boxes and their labels exist, because refresh() uses
    // all of them.
    connect(m_track, &QCheckBox::toggled, this, &MedicationEditor::refresh);
    connect(m_supply, &QSpinBox::valueChanged, this, &MedicationEditor::refresh);
    connect(m_refill, &QSpinBox::valueChanged, this, [this](int days) {
        m_med.refillDays = days;
        refresh();
    });

    auto* notes = new QPlainTextEdit(m_med.notes);
    notes->setObjectName(QStringLiteral("medNotes"));
    notes->setPlaceholderText(QStringLiteral("Prescriber, pharmacy, instructions…"));
    // Tab moves on to the next control instead of typing a tab character, so keyboard users can
    // leave the notes.
    notes->setTabChangesFocus(true);
    notes->setMaximumHeight(90);
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { m_med.notes = notes->toPlainText(); });
    page->addSection(QStringLiteral("Notes"))->addRow(notes);

    m_save = life_ui::addDialogButtons(this, outer, QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The supply is copied from the controls only here, so until Save m_med.supply still has
        // the value the dialog opened with. Unticked tracking saves no supply at all, which is
        // different from 0 doses left.
        m_med.supply = m_track->isChecked() ? std::optional<int>(m_supply->value()) : std::nullopt;
        // This has to be read before the upsert, which replaces the stored record that undo needs.
        const std::optional<Medication> before = storedMedication(m_store, m_med.id);
        m_store.upsert(m_med, true);
        // The change is recorded against the parent if there is one, because this dialog deletes
        // itself after closing. For the same reason both functions capture copies and not the
        // dialog.
        recordStoreChange(
            parentWidget() ? parentWidget() : this, QStringLiteral("Save Medication"), m_store,
            [before, id = m_med.id](MedicationStore& s) {
                // Undoing an edit puts the earlier record back; undoing an addition has no earlier
                // record, so it deletes the medication.
                if (before)
                    s.upsert(*before, true);
                else
                    s.deleteMedication(id);
            },
            [after = m_med](MedicationStore& s) { s.upsert(after, true); });
        // Asks once for notification permission; the answer is not awaited.
        ensureNotificationPermission(true);
        accept();
    });
    resize(460, 720);
    // This comes last because refresh() uses m_save and the other controls, whose pointers are not
    // set until the lines above have run.
    refresh();
}

// A given clock replaces the system time, so everything here that depends on the present can be
// run at a chosen moment.
QDateTime MedicationEditor::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

bool MedicationEditor::trackSupply() const { return m_track->isChecked(); }

void MedicationEditor::addTime() {
    const QTime picked = m_newTime->time();
    // An invalid time falls back to 8:00 as a whole, so hour and minute never come from different
    // sources.
    const DoseTime time{picked.isValid() ? picked.hour() : 8, picked.isValid() ? picked.minute() : 0};
    // Adding a time that is already listed changes nothing, so pressing Add twice at 20:00 leaves
    // one entry.
    if (m_med.times.contains(time)) return;
    m_med.times.append(time);
    refresh();
}

void MedicationEditor::deleteTimeRow(int row) {
    // The row number refers to the sorted list on screen. With times stored as 20:00, 08:00, row 0
    // is 08:00, so indexing m_med.times directly would remove the wrong one.
    const QList<DoseTime> shown = sortedTimes(m_med.times);
    if (row < 0 || row >= shown.size()) return;
    m_med.times.removeAll(shown.at(row));
    refresh();
}

// Brings the dialog in line with m_med and the supply controls. It writes nothing to m_med, so
// handlers can call it freely after storing their value.
void MedicationEditor::refresh() {
    const QString title = m_med.name.isEmpty() ? QStringLiteral("Medication") : m_med.name;
    m_heading->setText(title);
    setWindowTitle(title);
    const bool asNeeded = m_med.isAsNeeded();
    m_times->setVisible(!asNeeded);
    m_days->setVisible(!asNeeded);
    QList<HouseholdRow> rows;
    for (const DoseTime& t : sortedTimes(m_med.times)) {
        HouseholdRow row;
        // The id is derived from the hour and minute, so a time keeps the same row id each time
        // the list is rebuilt; 20:00 always hashes the text "20:0".
        row.id = QUuid::createUuidV5(QUuid(), QStringLiteral("%1:%2").arg(t.hour).arg(t.minute));
        row.title = doseTimeText(t.hour, t.minute, now());
        rows.append(row);
    }
    m_timeRows->setRows(rows);
    // Setting the date in code would otherwise run the dateChanged handler, which would move a
    // stored end to noon merely because the dialog was opened or refreshed.
    const QSignalBlocker block(m_end);
    m_end->setVisible(m_med.end.has_value());
    // Without an end the hidden field is kept at today's date.
    m_end->setDate((m_med.end ? *m_med.end : now()).toTimeZone(ts::Calendar::defaultTimeZone()).date());
    // The form layout's label is a separate widget and has to be hidden along with the field.
    // isVisibleTo is used because isVisible is false for everything until the dialog is on screen,
    // and the first refresh runs before that.
    if (auto* label = qobject_cast<QFormLayout*>(m_end->parentWidget()->layout())->labelForField(m_end))
        label->setVisible(m_end->isVisibleTo(this));
    const bool tracking = m_track->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_supply, m_supplyLabel, m_refill, m_refillLabel})
        w->setVisible(tracking);
    m_supplyLabel->setText(QStringLiteral("Doses left: ") + QString::number(m_supply->value()));
    m_refillLabel->setText(QStringLiteral("Warn ") + QString::number(m_refill->value()) +
                           QStringLiteral(" days before running out"));
    // Save needs a name that is more than spaces, and either one dose time or the as-needed state.
    // "Metformin" with 8:00 can be saved; the same name with an empty list and regular doses
    // cannot.
    m_save->setEnabled(!ts::trimmedOfSpaces(m_med.name).isEmpty() && (!m_med.times.isEmpty() || asNeeded));
}

// ---- MedicationsView ------------------------------------------------------------------------

MedicationsView::MedicationsView(MedicationStore* store, ts::Preferences* preferences, Clock clock, QWidget* parent)
    : QWidget(parent),
      m_store(store ? *store : MedicationStore::shared()),
      m_preferences(preferences ? *preferences : ts::Preferences::standard()),
      m_clock(std::move(clock)) {
    // The store and preferences are held by reference, so any passed in have to outlive this
    // widget.
    setObjectName(QStringLiteral("MedicationsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 0);
    bar->addWidget(life_ui::textLabel(QStringLiteral("Medications"), TextStyle::title, QFont::Bold), 1);
    auto* scanButton = new QToolButton;
    scanButton->setObjectName(QStringLiteral("scanButton"));
    scanButton->setAccessibleName(QStringLiteral("Scan a prescription label"));
    scanButton->setToolTip(QStringLiteral("Scan a prescription label"));
    scanButton->setIcon(symbolIcon(QStringLiteral("camera.viewfinder"), brandPrimary()));
    scanButton->setAutoRaise(true);
    connect(scanButton, &QToolButton::clicked, this, &MedicationsView::scan);
    bar->addWidget(scanButton);
    outer->addLayout(bar);
    auto* newAction = new QAction(QStringLiteral("Add Manually"), this);
    newAction->setShortcut(QKeySequence::New);
    // The shortcut works while the focus is on this widget or one of its children, so it does not
    // take the key from other screens in the same window. It also depends on addAction below,
    // which attaches the action to this widget.
    newAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newAction, &QAction::triggered, this, [this] { addManually(); });
    addAction(newAction);

    auto* page = new life_ui::ListPage;
    outer->addWidget(page, 1);
    m_intro = life_ui::secondaryText(
        QStringLiteral("Add each medication with its times. You'll get a reminder at each time, can mark doses taken "
                       "or skipped, and see when to refill."),
        TextStyle::body);
    m_intro->setObjectName(QStringLiteral("medsIntro"));
    page->add(m_intro);

    m_todayRows = new HouseholdRowsModel(this);
    m_today = page->addSection(QStringLiteral("Today"));
    m_today->setObjectName(QStringLiteral("todaySection"));
    QListView* today = household_ui::makeRowList(m_todayRows, QStringLiteral("todayDoses"), QStringLiteral("Today"),
                                                 [this](int row, int button) {
                                                     // Button numbers below 2 are not a row's own
                                                     // buttons, so its first button arrives as 2. For an
                                                     // open dose, 2 gives index 0, "Taken", and 3 gives
                                                     // index 1, "Skip"; for a settled one, 2 gives
                                                     // "Undo".
                                                     if (button < 2) return;
                                                     // value() yields an empty row or text for an index
                                                     // out of range, and pressDose() ignores a text it
                                                     // does not know.
                                                     const QStringList buttons = m_todayRows->rows().value(row).buttons;
                                                     pressDose(row, buttons.value(button - 2));
                                                 });
    // All three actions are registered on the list whatever state a row is in; pressDose() drops
    // those that do not fit. Capturing the bare pointer is fine because it points to a string
    // literal, which lives as long as the program.
    for (const char* name : {"Taken", "Skip", "Undo"})
        household_ui::addRowAction(today, QString::fromLatin1(name), {},
                                   [this, name](int row) { pressDose(row, QString::fromLatin1(name)); });
    m_today->addRow(today);
    m_adherence = life_ui::secondaryText({}, TextStyle::caption);
    m_adherence->setObjectName(QStringLiteral("adherence"));
    m_adherence->setContentsMargins(14, 0, 14, 0);
    m_today->layout()->addWidget(m_adherence);

    m_refillRows = new HouseholdRowsModel(this);
    m_refill = page->addSection(QStringLiteral("Refill soon"));
    m_refill->setObjectName(QStringLiteral("refillSection"));
    m_refill->addRow(
        household_ui::makeRowList(m_refillRows, QStringLiteral("refillList"), QStringLiteral("Refill soon")));

    m_asNeededRows = new HouseholdRowsModel(this);
    m_asNeededSection = page->addSection(QStringLiteral("Only when needed"));
    m_asNeededSection->setObjectName(QStringLiteral("asNeededSection"));
    QListView* asNeeded = household_ui::makeRowList(m_asNeededRows, QStringLiteral("asNeededList"),
                                                    QStringLiteral("Only when needed"), [this](int row, int button) {
                                                        if (button >= 2) logDose(row);
                                                    });
    household_ui::addRowAction(asNeeded, QStringLiteral("Log Dose"), {QKeySequence(Qt::Key_Space)},
                               [this](int row) { logDose(row); });
    m_asNeededSection->addRow(asNeeded);

    m_medRows = new HouseholdRowsModel(this);
    life_ui::ListSection* meds = page->addSection(QStringLiteral("Medications"));
    m_medList = household_ui::makeRowList(m_medRows, QStringLiteral("medList"), QStringLiteral("Medications"));
    // The list shows one row per stored medication in store order, so a row number is also an
    // index into meds(). The result is a copy, which the delete handler below still needs once the
    // store has dropped the record.
    const auto medAt = [this](int row) -> std::optional<Medication> {
        if (row < 0 || row >= m_store.meds().size()) return std::nullopt;
        return m_store.meds().at(row);
    };
    connect(m_medList, &QListView::clicked, this, [this, medAt](const QModelIndex& index) {
        if (auto m = medAt(index.row())) editMedication(*m);
    });
    household_ui::addRowAction(m_medList, QStringLiteral("Edit"),
                               {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this, medAt](int row) {
                                   if (auto m = medAt(row)) editMedication(*m);
                               });
    ts::design::addDeleteAction(m_medList, [this, medAt](const QList<int>& rows) {
        const std::optional<Medication> m = medAt(rows.first());
        if (!m) return;
        // Deletion happens without a question first; the recorded change keeps the whole record,
        // so undo can put it back.
        m_store.deleteMedication(m->id);
        recordStoreChange(
            this, QStringLiteral("Delete Medication"), m_store, [m](MedicationStore& s) { s.upsert(*m, true); },
            [id = m->id](MedicationStore& s) { s.deleteMedication(id); });
    });
    meds->addRow(m_medList);
    auto* scanLabel = new QPushButton(symbolIcon(QStringLiteral("camera.viewfinder"), brandPrimary()),
                                      QStringLiteral("Scan a Prescription Label"));
    scanLabel->setObjectName(QStringLiteral("scanLabel"));
    scanLabel->setFlat(true);
    connect(scanLabel, &QPushButton::clicked, this, &MedicationsView::scan);
    auto* manual =
        new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), brandPrimary()), QStringLiteral("Add Manually"));
    manual->setObjectName(QStringLiteral("addManually"));
    manual->setFlat(true);
    manual->setToolTip(QStringLiteral("Add Manually (Ctrl+N)"));
    connect(manual, &QPushButton::clicked, this, [this] { addManually(); });
    meds->addRow(scanLabel);
    meds->addRow(manual);

    life_ui::ListSection* names = page->addSection(
        {}, QStringLiteral("Off by default so names don't show in notifications others may see on your screen. "
                           "Tessaly reminds you of the schedule you enter; it isn't medical advice. If you miss a "
                           "dose, follow your leaflet or ask your pharmacist."));
    m_showNames = new QCheckBox(QStringLiteral("Show medication names in notifications"));
    m_showNames->setObjectName(QStringLiteral("showNames"));
    m_showNames->setChecked(m_preferences.boolValue(MedicationStore::showNamesKey, false));
    connect(m_showNames, &QCheckBox::toggled, this, [this](bool on) {
        // Does nothing if the preference already has this value, so reminders are not rebuilt
        // needlessly.
        if (m_preferences.boolValue(MedicationStore::showNamesKey, false) == on) return;
        // The preference is written before the reminders are rescheduled, so that rescheduling
        // already finds the new choice.
        m_preferences.set(MedicationStore::showNamesKey, on);
        m_store.rescheduleReminders();
    });
    names->addRow(m_showNames);

    // Handlers in this class change the store and leave redrawing to this signal, which also
    // covers changes made elsewhere, such as Save in the editor.
    connect(&m_store, &MedicationStore::changed, this, &MedicationsView::refresh);
    refresh();
}

QDateTime MedicationsView::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// Marks or clears one of today's doses. Taken and Skip apply only to an open dose and Undo only to
// a settled one; any other combination returns before something is recorded for undo.
void MedicationsView::pressDose(int row, const QString& button) {
    if (row < 0 || row >= m_slots.size()) return;
    // A copy is needed, because a store change can run refresh(), which empties m_slots while this
    // method is still using the dose.
    const Slot slot = m_slots.at(row);
    const QUuid id = slot.medication.id;
    const std::optional<DoseLog> before = doseLog(m_store, id, slot.scheduled);
    // A log that is neither skipped nor has a taken time counts as open, so its dose can still be
    // marked.
    const bool settled = before && (before->skipped || before->takenAt);
    if (button == u"Taken" && !settled)
        m_store.markTaken(id, slot.scheduled, now());
    else if (button == u"Skip" && !settled)
        m_store.markSkipped(id, slot.scheduled);
    else if (button == u"Undo" && settled)
        m_store.undo(id, slot.scheduled);
    else
        return;
    // Read back after the change so that redo restores the log as it was made, with its taken
    // time, rather than marking the dose at the time of the redo.
    const std::optional<DoseLog> after = doseLog(m_store, id, slot.scheduled);
    recordStoreChange(
        this, button == u"Undo" ? QStringLiteral("Undo Dose") : QStringLiteral("Mark Dose"), m_store,
        [id, scheduled = slot.scheduled, before](MedicationStore& s) { restoreDose(s, id, scheduled, before); },
        [id, scheduled = slot.scheduled, after](MedicationStore& s) { restoreDose(s, id, scheduled, after); });
}

void MedicationsView::logDose(int asNeededRow) {
    if (asNeededRow < 0 || asNeededRow >= m_asNeeded.size()) return;
    const QUuid id = m_asNeeded.at(asNeededRow).id;
    // The moment is read once and serves as both scheduled and taken time, since an as-needed dose
    // has no schedule. Undo finds the log by this same value, so a second reading of the clock
    // could miss it.
    const QDateTime at = now();
    m_store.markTaken(id, at, at);
    recordStoreChange(
        this, QStringLiteral("Log Dose"), m_store, [id, at](MedicationStore& s) { s.undo(id, at); },
        [id, at](MedicationStore& s) { s.markTaken(id, at, at); });
}

MedicationEditor* MedicationsView::editMedication(const Medication& medication) {
    auto* editor = new MedicationEditor(medication, m_store, m_clock, this);
    // open() returns at once, so the caller gets the editor while it is still showing. The editor
    // deletes itself on close, so the pointer should not be kept.
    editor->open();
    return editor;
}

// Opens the editor on a fresh record with one 8:00 dose, starting now. Nothing is in the store
// until Save, so cancelling leaves no trace.
MedicationEditor* MedicationsView::addManually() {
    Medication medication;
    medication.times = {DoseTime{8, 0}};
    medication.start = now();
    medication.refillDays = 7;
    medication.active = true;
    return editMedication(medication);
}

void MedicationsView::scan() { openPrescriptionCapture(this); }

void MedicationsView::refresh() {
    // One reading of the clock serves the whole pass, so the sections cannot disagree about which
    // doses are due.
    const QDateTime at = now();
    // Both lists are references into the store, so nothing in this method may change the store
    // while the loops run.
    const QList<Medication>& meds = m_store.meds();
    const QList<DoseLog>& logs = m_store.logs();
    m_intro->setVisible(meds.isEmpty());

    // m_slots and the Today rows are filled in the same loop, one entry each, so row n on screen
    // is m_slots[n] in pressDose(). Skipping a row in only one of them would make a press mark the
    // wrong dose.
    m_slots.clear();
    QList<HouseholdRow> today;
    for (const MedEngine::Dose& dose : MedEngine::doses(at, meds)) {
        m_slots.append({dose.medication, dose.scheduled});
        const MedEngine::DoseStatus status = MedEngine::status(dose.medication.id, dose.scheduled, logs, at);
        const MedicationDisplay::StateText state = MedicationDisplay::stateText(status);
        HouseholdRow row;
        // The id combines the medication with the scheduled second, so the 8:00 and 20:00 doses of
        // one medication differ, yet each keeps its id across refreshes.
        row.id = QUuid::createUuidV5(dose.medication.id, QString::number(dose.scheduled.toSecsSinceEpoch()));
        // A dose of "500 mg" gives the time followed by " · Metformin 500 mg"; with no dose text
        // the title ends at the name, without a trailing space.
        row.title = ts::Formatters::time(dose.scheduled, ts::TimeStyle::Short) + QStringLiteral(" · ") +
                    dose.medication.name + (dose.medication.dose.isEmpty() ? QString() : u' ' + dose.medication.dose);
        QStringList detail{state.text};
        if (!dose.medication.person.isEmpty()) detail << dose.medication.person;
        if (dose.medication.withFood) detail << QStringLiteral("with food");
        row.detail = detail.join(QStringLiteral(" · "));
        row.detailColor = state.color;
        // The state decides the buttons: a settled dose offers only Undo, so it has to be reopened
        // before it can be marked differently.
        const bool settled =
            status.kind == MedEngine::DoseStatus::Kind::taken || status.kind == MedEngine::DoseStatus::Kind::skipped;
        row.buttons = settled ? QStringList{QStringLiteral("Undo")}
                              : QStringList{QStringLiteral("Taken"), QStringLiteral("Skip")};
        today.append(row);
    }
    m_todayRows->setRows(today);
    m_today->setVisible(!today.isEmpty());
    const QString sentence = MedicationDisplay::adherenceSentence(MedicationDisplay::adherence(meds, logs, at));
    m_adherence->setText(sentence);
    m_adherence->setVisible(!sentence.isEmpty());

    QList<HouseholdRow> refill;
    m_asNeeded.clear();
    QList<HouseholdRow> asNeeded;
    QList<HouseholdRow> all;
    for (const Medication& m : meds) {
        // The tests in this loop are independent, so one medication can appear under refill,
        // as-needed and the full list at once.
        if (MedEngine::needsRefill(m, at))
            refill.append({m.id,
                           MedicationDisplay::refillLine(m, at),
                           {},
                           QStringLiteral("pills.circle.fill"),
                           QStringLiteral("orange"),
                           false,
                           false});
        // m_asNeeded grows together with its rows, because logDose() uses the row number as an
        // index into it. Inactive medications are left out, so they cannot be logged here.
        if (m.active && m.isAsNeeded()) {
            m_asNeeded.append(m);
            HouseholdRow row{m.id, MedicationDisplay::nameLine(m), MedicationDisplay::lastTakenText(m, logs, at)};
            row.buttons = {QStringLiteral("Log Dose")};
            asNeeded.append(row);
        }
        // Inactive medications stay in the full list, only dimmed. Leaving one out would shift the
        // rows against meds() and make Edit and Delete act on a different record.
        HouseholdRow row{m.id, MedicationDisplay::nameLine(m), MedicationDisplay::scheduleLine(m, at)};
        row.dimmed = !m.active;
        all.append(row);
    }
    m_refillRows->setRows(refill);
    m_refill->setVisible(!refill.isEmpty());
    m_asNeededRows->setRows(asNeeded);
    m_asNeededSection->setVisible(!asNeeded.isEmpty());
    m_medRows->setRows(all);
    m_medList->setVisible(!all.isEmpty());
    // Shows the stored preference without running the toggled handler, which is meant for the
    // user's own clicks.
    const QSignalBlocker block(m_showNames);
    m_showNames->setChecked(m_preferences.boolValue(MedicationStore::showNamesKey, false));
}
