/*
 * Lets the user type many things at once, shows what was understood and adds the chosen entries as
 * tasks. The text is the source: entries are parsed from it again whenever they are needed, and
 * the one thing kept beside it is the set of positions turned off. Text edits and toggles both
 * lead to refresh(), which rebuilds the rows, the count, the handoff items and the buttons. Add
 * All writes the kept entries to the secretary, records one undo step and empties the sheet.
 */
#include "Tessaly/Organizer/Screens/BrainDumpSheet.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/BrainDump.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Platform/Screens/SendToCorvaneMenu.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;

// A null `secretary` means the shared one, and an empty clock means the system clock. The
// secretary is held by reference, so one that is passed in must outlive the sheet.
BrainDumpSheet::BrainDumpSheet(SecretaryManager* secretary, Clock clock, QWidget* parent)
    : QDialog(parent), m_secretary(secretary ? *secretary : SecretaryManager::shared()), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("BrainDumpSheet"));
    setWindowTitle(QStringLiteral("Brain Dump"));
    // The dialog deletes itself on closing, so create it on the heap and do not use it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(life_ui::textLabel(QStringLiteral("Brain Dump"), TextStyle::headline, QFont::Bold));
    auto* page = new life_ui::ListPage;
    column->addWidget(page, 1);

    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("dumpText"));
    m_text->setAccessibleName(QStringLiteral("Everything on your mind"));
    m_text->setMinimumHeight(140);
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // editor.
    m_text->setTabChangesFocus(true);
    page->addSection(QStringLiteral("Everything on your mind"),
                     QStringLiteral("One thing per line. Dates, times, repeats and #tags are understood — “dentist "
                                    "Friday 3pm”, “bins every Thursday”, “call mum tomorrow”."))
        ->addRow(m_text);

    life_ui::ListSection* entries = page->addSection(QStringLiteral("0 to add"));
    m_entriesSection = entries;
    m_header = entries->header();
    m_header->setObjectName(QStringLiteral("toAddHeader"));
    m_entries = new HouseholdRowsModel(this);
    QListView* list = household_ui::makeRowList(m_entries, QStringLiteral("dumpEntries"), QStringLiteral("Entries"),
                                                [this](int row, int) { toggle(row); });
    household_ui::addRowAction(list, QStringLiteral("Turn On or Off"), {QKeySequence(Qt::Key_Space)},
                               [this](int row) { toggle(row); });
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { toggle(index.row()); });
    entries->addRow(list);

    life_ui::ListSection* handoff =
        page->addSection({}, QStringLiteral("Work items can go straight to Ordwell; job-search ones to Quillmere."));
    m_handoffSection = handoff;
    m_send = new SendToCorvaneMenu({}, QStringLiteral("Send to Another Corvane App Instead"));
    m_send->setObjectName(QStringLiteral("sendToCorvane"));
    handoff->addRow(m_send);

    m_added = life_ui::textLabel({}, TextStyle::subheadline, QFont::DemiBold, readableText(systemGreen(), palette()));
    m_added->setObjectName(QStringLiteral("addedCount"));
    page->add(m_added);

    auto* buttons = new QHBoxLayout;
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("dumpDone"));
    // Without this, Qt makes push buttons in a dialog auto-default, and Enter elsewhere in the
    // sheet could press one.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    m_addAll = new QPushButton(QStringLiteral("Add All"));
    m_addAll->setObjectName(QStringLiteral("addAll"));
    m_addAll->setAutoDefault(false);
    connect(m_addAll, &QPushButton::clicked, this, &BrainDumpSheet::addAll);
    buttons->addWidget(done);
    buttons->addStretch();
    buttons->addWidget(m_addAll);
    column->addLayout(buttons);

    // Connected after the widgets that refresh() touches exist; the direct call below sets their
    // first state.
    connect(m_text, &QPlainTextEdit::textChanged, this, &BrainDumpSheet::refresh);
    resize(520, 620);
    refresh();
}

QDateTime BrainDumpSheet::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// Parsed against the current time on each call, so relative words such as "tomorrow" follow the
// clock.
QList<ParsedInput> BrainDumpSheet::entries() const { return BrainDump::entries(m_text->toPlainText(), now()); }

// Matches the skipped positions against the freshly parsed list; positions beyond its end have no
// effect.
QList<ParsedInput> BrainDumpSheet::kept() const {
    QList<ParsedInput> out;
    const QList<ParsedInput> all = entries();
    for (int i = 0; i < all.size(); ++i)
        if (!m_skipped.contains(i)) out.append(all.at(i));
    return out;
}

void BrainDumpSheet::toggle(int position) {
    // remove() reports whether the position was in the set, so a failed removal means the entry
    // was on and is now turned off. The choice belongs to the position, not to the text of the
    // line.
    if (!m_skipped.remove(position)) m_skipped.insert(position);
    refresh();
}

QList<IncomingHandoff::Item> BrainDumpSheet::handoffItems() const {
    QList<IncomingHandoff::Item> items;
    // Built from the kept entries, so those turned off are left out of the handoff too.
    for (const ParsedInput& entry : kept()) {
        IncomingHandoff::Item item;
        item.title = entry.title;
        // The local calendar day, in digits whatever the locale.
        if (entry.due)
            item.due =
                entry.due->toTimeZone(ts::Calendar::defaultTimeZone()).date().toString(QStringLiteral("yyyy-MM-dd"));
        items.append(item);
    }
    return items;
}

void BrainDumpSheet::addAll() {
    const QList<ParsedInput> adding = kept();
    if (adding.isEmpty()) return;
    // The sizes before adding mark where the new records begin: with 4 tasks before and 3 added,
    // mid(4) returns those 3. This relies on the secretary appending new records at the end of its
    // lists.
    const qsizetype tasksBefore = m_secretary.tasks().size();
    const qsizetype remindersBefore = m_secretary.reminders().size();
    // An entry may leave reminders as well as tasks, so both lists are compared.
    for (const ParsedInput& entry : adding) entry.addAsTask(m_secretary);
    const QList<SecretaryTask> tasks = m_secretary.tasks().mid(tasksBefore);
    const QList<SecretaryReminder> reminders = m_secretary.reminders().mid(remindersBefore);
    // The lambdas hold copies of the added records: undo deletes them by id, and redo puts the
    // same records back without parsing the text again, which is empty by then.
    recordStoreChange(
        this, QStringLiteral("Add All"), m_secretary,
        [tasks, reminders](SecretaryManager& s) {
            for (const SecretaryTask& task : tasks) s.deleteTask(task.id);
            for (const SecretaryReminder& reminder : reminders) s.deleteReminder(reminder.id);
        },
        [tasks, reminders](SecretaryManager& s) {
            s.addTasks(tasks);
            s.addReminders(reminders);
        });
    // Set before the text is cleared, because clearing it signals textChanged and so runs
    // refresh(), which shows this count.
    m_addedCount = int(adding.size());
    // The positions must not carry over to the next text, where they would turn off unrelated
    // lines.
    m_skipped.clear();
    m_text->clear();
    refresh();
}

void BrainDumpSheet::refresh() {
    const QList<ParsedInput> all = entries();
    QList<HouseholdRow> rows;
    int keptCount = 0;
    for (int i = 0; i < all.size(); ++i) {
        const bool on = !m_skipped.contains(i);
        keptCount += on ? 1 : 0;
        HouseholdRow row;
        // Derived from the position, so a row keeps its id from one refresh to the next while its
        // title or state changes.
        row.id = QUuid::createUuidV5(QUuid(), QString::number(i));
        row.title = all.at(i).title;
        row.detail = all.at(i).summary();
        row.detailColor = QStringLiteral("accent");
        row.symbol = on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        row.symbolColor = on ? QString() : QStringLiteral("secondary");
        rows.append(row);
    }
    m_entries->setRows(rows);
    m_header->setText(QString::number(keptCount) + QStringLiteral(" to add"));
    // Hides both sections when nothing is parsed; entries that are all turned off stay visible, so
    // they can be turned on again.
    m_entriesSection->setVisible(!all.isEmpty());
    m_handoffSection->setVisible(!all.isEmpty());
    m_send->setTasks(handoffItems());
    // Looks at the kept entries, not at all of them, matching the early return in addAll().
    m_addAll->setEnabled(keptCount > 0);
    // Hidden until the first Add All; after that it stays and shows the count of the latest one,
    // such as "Added 1 item" or "Added 3 items".
    m_added->setVisible(m_addedCount.has_value());
    if (m_addedCount)
        m_added->setText(QStringLiteral("Added %1 item%2")
                             .arg(*m_addedCount)
                             .arg(*m_addedCount == 1 ? QString() : QStringLiteral("s")));
}
