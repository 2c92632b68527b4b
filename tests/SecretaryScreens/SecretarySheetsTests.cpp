/*
 * Fills in the sheets that add tasks, meetings, reminders, notes and expenses, and checks the
 * record that saving leaves in the manager or tracker. A sheet is built on the object it writes
 * to; Save or Return stores a complete form and closes the sheet, while Cancel, Escape and a
 * confirmed Ctrl+W close it without storing. Helpers set fields directly by object name, whereas
 * the keyboard tests send real keys and depend on focus. The last test needs no sheet: it types a
 * time into a date editor.
 */
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Secretary/Screens/SecretarySheets.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace secretary_sheets_tests {

using secretary_fixture::SecretaryFixture;

// Finds a descendant by type and object name. A miss is recorded with the name and null is
// returned: the fatal ASSERT macros cannot be used in a function that returns a value.
template <typename W>
W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Replaces the whole text of a one-line field or, failing that, of a multi-line one. setText()
// emits textChanged but not textEdited, so a form that listened to the latter would not notice.
void type(QWidget* sheet, const char* name, const QString& text) {
    if (auto* line = sheet->findChild<QLineEdit*>(QString::fromLatin1(name))) {
        line->setText(text);
        return;
    }
    child<QPlainTextEdit>(sheet, name)->setPlainText(text);
}

// Chooses by the value stored with the entry, here an enum as int, so the order of the entries
// does not matter. For a value that is not there findData() gives -1, which leaves the box with no
// choice.
void pick(QWidget* sheet, const char* name, int value) {
    auto* box = child<QComboBox>(sheet, name);
    box->setCurrentIndex(box->findData(value));
}

// Manager and tracker use the fixture's store and clock, so creation times and proposed dates can
// be compared with clock exactly.
struct SecretarySheetsTest : SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};
    ExpenseTracker tracker{store, clockFunction()};
};

TEST_F(SecretarySheetsTest, AddTaskBuildsTheTaskTheFormShows) {
    auto* sheet = new AddTaskView(secretary);
    sheet->show();
    QPushButton* save = sheet->saveButton();
    EXPECT_FALSE(save->isEnabled());
    type(sheet, "title", QStringLiteral("   "));
    EXPECT_TRUE(save->isEnabled());  // blanks count
    type(sheet, "description", QStringLiteral("details"));
    // Spaces around a tag are trimmed and the nothing after the last comma adds no tag, so this
    // gives two: x and y.
    type(sheet, "tags", QStringLiteral(" x , y ,"));
    pick(sheet, "priority", int(TaskPriority::urgent));
    pick(sheet, "category", int(TaskCategory::call));
    // A date picked and then switched off is not stored.
    auto* hasDue = child<QCheckBox>(sheet, "hasDueDate");
    auto* due = child<QDateTimeEdit>(sheet, "dueDate");
    EXPECT_FALSE(due->isVisible());
    hasDue->setChecked(true);
    EXPECT_TRUE(due->isVisible());
    due->setDateTime(due->dateTime().addDays(3));
    hasDue->setChecked(false);
    QTest::mouseClick(save, Qt::LeftButton);

    ASSERT_EQ(secretary.tasks().size(), 1);
    const SecretaryTask& t = secretary.tasks().first();
    EXPECT_EQ(t.title, QStringLiteral("   "));
    EXPECT_EQ(t.description, QStringLiteral("details"));
    EXPECT_EQ(t.tags, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(t.priority, TaskPriority::urgent);
    EXPECT_EQ(t.category, TaskCategory::call);
    EXPECT_FALSE(t.dueDate);
    EXPECT_EQ(t.createdAt, clock);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Loads the list from the store instead of asking the manager, which shows that the task was
    // saved and not just held in memory.
    EXPECT_EQ(secretary::loadJournaledList<SecretaryTask>(SecretaryManager::tasksKey, store)->size(), 1);

    // Cancel after typing leaves the store as it was.
    auto* other = new AddTaskView(secretary);
    other->show();
    type(other, "title", QStringLiteral("Never"));
    QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(secretary.tasks().size(), 1);
}

TEST_F(SecretarySheetsTest, AddMeetingMovesInQuarterHoursAndStoresPlaceOrLink) {
    auto* sheet = new AddMeetingView(secretary);
    sheet->show();
    // The slider counts quarter hours, not minutes: value 6 reads 6 × 15 = 90 minutes, and one
    // press of Left from the maximum goes from 180 to 165.
    auto* slider = child<QSlider>(sheet, "duration");
    auto* label = child<QLabel>(sheet, "durationLabel");
    EXPECT_EQ(label->text(), QStringLiteral("Duration: 60 minutes"));
    slider->setValue(slider->minimum());
    EXPECT_EQ(label->text(), QStringLiteral("Duration: 15 minutes"));
    slider->setValue(slider->maximum());
    EXPECT_EQ(label->text(), QStringLiteral("Duration: 180 minutes"));
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(label->text(), QStringLiteral("Duration: 165 minutes"));
    slider->setValue(6);
    EXPECT_EQ(label->text(), QStringLiteral("Duration: 90 minutes"));

    type(sheet, "title", QStringLiteral("Review"));
    auto* isVirtual = child<QCheckBox>(sheet, "isVirtual");
    // The link is typed with the switch on and the place with it off. Switching does not erase
    // either text; the state at the moment of saving decides which one is stored, here the link,
    // so the record has no location although "Room 2" is still in its field.
    isVirtual->setChecked(true);
    type(sheet, "meetingLink", QStringLiteral("https://meet.example/r"));
    isVirtual->setChecked(false);
    type(sheet, "location", QStringLiteral("Room 2"));
    isVirtual->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(sheet, "location")->text(), QStringLiteral("Room 2"));  // both texts survive
    type(sheet, "attendees", QStringLiteral("a@x.org, b@x.org"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

    ASSERT_EQ(secretary.meetings().size(), 1);
    const Meeting& m = secretary.meetings().first();
    // Stored in seconds: 90 minutes × 60.
    EXPECT_EQ(m.duration, 5400);
    EXPECT_EQ(m.meetingLink, QStringLiteral("https://meet.example/r"));
    EXPECT_FALSE(m.location);
    EXPECT_EQ(m.attendees.size(), 2);
    // A field left blank is stored as no value, not as an empty text.
    EXPECT_FALSE(m.agenda);
    EXPECT_EQ(m.status, MeetingStatus::scheduled);
}

TEST_F(SecretarySheetsTest, AddReminderProposesAnHourAheadAndARepeatRepeats) {
    for (const RepeatInterval repeat : {RepeatInterval::weekly, RepeatInterval::weekdays}) {
        SCOPED_TRACE(ts::rawValue(repeat).toStdString());
        auto* sheet = new AddReminderView(secretary);
        sheet->show();
        // The proposal comes from the fixture's clock plus 3600 seconds, so it can be checked to
        // the second.
        EXPECT_EQ(sheet->draft().reminderDate, clock.addSecs(3600));
        QStringList choices;
        auto* box = child<QComboBox>(sheet, "repeat");
        for (int i = 0; i < box->count(); ++i) choices << box->itemText(i);
        EXPECT_EQ(choices, (QStringList{"None", "Daily", "Weekdays", "Weekly", "Monthly", "Yearly"}));
        type(sheet, "title", QStringLiteral("Water plants"));
        pick(sheet, "repeat", int(repeat));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        ASSERT_FALSE(secretary.reminders().isEmpty());
        // Reminders are appended, so last() is the one this pass has just saved; the second pass
        // finds the first one still in the list.
        const SecretaryReminder& r = secretary.reminders().last();
        EXPECT_EQ(r.repeatInterval, repeat);
        EXPECT_FALSE(r.notes);
        const auto pending = center->pendingNotificationRequests();
        // The notification carries the reminder's id text as its identifier, which is the link
        // between the two. Both the request and its trigger are asserted before use, since either
        // could be missing.
        const auto request = std::find_if(pending.cbegin(), pending.cend(),
                                          [&](const auto& p) { return p.identifier == ts::json::uuidText(r.id); });
        ASSERT_NE(request, pending.cend());
        ASSERT_TRUE(request->trigger);
        EXPECT_TRUE(request->trigger->repeats);
        // Monday to Friday, at the proposed time; the weekly one on its day alone.
        const QDateTime friday =
            ts::Calendar::nextDate(r.reminderDate, ts::MatchingComponents{.weekday = 6, .hour = 23, .minute = 59},
                                   ts::Calendar::defaultTimeZone());
        // Days count from Sunday as 1, so 6 is Friday and 2 is Monday. Searching on from Friday
        // 23:59, a weekday repeat has to pass over Saturday (7) and Sunday (1) and fire on 2; a
        // weekly one fires on the weekday of its own date.
        const auto next = ts::notifications::nextFireDate(*request->trigger, friday);
        ASSERT_TRUE(next);
        EXPECT_EQ(ts::Calendar::weekday(*next),
                  repeat == RepeatInterval::weekdays ? 2 : ts::Calendar::weekday(r.reminderDate));
    }
    EXPECT_EQ(secretary.reminders().size(), 2);
}

TEST_F(SecretarySheetsTest, AddNoteNeedsTitleAndContentAndPutsTheNewestFirst) {
    for (const QString& title : {QStringLiteral("First"), QStringLiteral("Second")}) {
        auto* sheet = new AddNoteView(secretary);
        sheet->show();
        type(sheet, "title", title);
        EXPECT_FALSE(sheet->saveButton()->isEnabled());
        type(sheet, "content", QStringLiteral("body"));
        EXPECT_TRUE(sheet->saveButton()->isEnabled());
        // The blank between the two commas is kept as an empty tag, so three tags are stored.
        type(sheet, "tags", QStringLiteral("ideas, , later"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    }
    ASSERT_EQ(secretary.notes().size(), 2);
    // Notes are put in front, unlike tasks and reminders, where the newest record is the last.
    EXPECT_EQ(secretary.notes()[0].title, QStringLiteral("Second"));
    EXPECT_EQ(secretary.notes()[0].tags, (QStringList{QStringLiteral("ideas"), QString(), QStringLiteral("later")}));
    // Decodes what the store holds under the notes key, so the check does not rest on the
    // manager's copy in memory.
    EXPECT_TRUE(ts::json::decode<QList<QuickNote>>(stored(SecretaryManager::notesKey)).has_value());
}

TEST_F(SecretarySheetsTest, AddExpenseSavesOnlyPlainAmountsAndTheMonthTotalFollows) {
    // Opened before any expense exists and kept open, so the total has to follow each save without
    // a new screen.
    ExpenseTrackerView screen(tracker);
    screen.show();
    EXPECT_EQ(screen.monthTotalText(), QStringLiteral("$0.00"));

    auto* sheet = new AddExpenseView(tracker);
    sheet->show();
    type(sheet, "title", QStringLiteral(" "));
    // A decimal comma, a currency sign, a space on either side, and a number beyond the range of a
    // double. A refusal leaves the sheet open, which is why one sheet can serve all five tries.
    for (const char* refused : {"12,50", "$12", " 12", "12 ", "1e400"}) {
        type(sheet, "amount", QString::fromLatin1(refused));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(sheet->isVisible()) << refused;
        EXPECT_TRUE(tracker.expenses().isEmpty()) << refused;
    }
    // Exponent form is accepted while it stays in range: 1e2 is stored as 100. The blank title set
    // above is accepted too.
    type(sheet, "amount", QStringLiteral("1e2"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_EQ(tracker.expenses().size(), 1);
    EXPECT_EQ(tracker.expenses().first().amount, 100);
    EXPECT_EQ(tracker.expenses().first().title, QStringLiteral(" "));
    EXPECT_FALSE(tracker.expenses().first().notes);
    EXPECT_EQ(screen.monthTotalText(), QStringLiteral("$100.00"));

    // Another month leaves this month's total alone.
    auto* april = new AddExpenseView(tracker);
    april->show();
    type(april, "title", QStringLiteral("Old"));
    type(april, "amount", QStringLiteral("12.50"));
    auto* date = child<QDateEdit>(april, "date");
    // addMonths() falls back to the last day of a shorter month (31 May gives 30 April), so the
    // date surely leaves the current month.
    date->setDate(date->date().addMonths(-1));
    QTest::mouseClick(april->saveButton(), Qt::LeftButton);
    EXPECT_EQ(tracker.expenses().size(), 2);
    EXPECT_EQ(screen.monthTotalText(), QStringLiteral("$100.00"));
}

// By keyboard alone: each sheet opens with the focus in its first field (not on Cancel,
// where a space would close it), Return does nothing while the form is incomplete and
// saves once it is, and Escape cancels whatever was typed.
TEST_F(SecretarySheetsTest, SheetsTakeTypingAtOnceReturnSavesAndEscapeCancels) {
    QWidget window;  // the sheets' window, active so keys reach them
    window.show();
    // open builds a fresh sheet at each call, and count reads the live list through the captured
    // references, so calling it again after a key shows what that key changed.
    const struct {
        const char* name;
        std::function<SecretarySheet*()> open;
        std::function<qsizetype()> count;
    } sheets[] = {
        {"AddTaskView", [&] { return new AddTaskView(secretary, &window); }, [&] { return secretary.tasks().size(); }},
        {"AddMeetingView", [&] { return new AddMeetingView(secretary, &window); },
         [&] { return secretary.meetings().size(); }},
        {"AddReminderView", [&] { return new AddReminderView(secretary, &window); },
         [&] { return secretary.reminders().size(); }},
        {"AddExpenseView", [&] { return new AddExpenseView(tracker, &window); },
         [&] { return tracker.expenses().size(); }},
    };
    for (const auto& c : sheets) {
        SCOPED_TRACE(c.name);
        // The cancelling pass comes first and must add nothing. The record saved in the second
        // pass is then the first in its list, which the checks after the loop rely on.
        for (const bool save : {false, true}) {
            const QPointer<SecretarySheet> sheet = c.open();  // a closed sheet deletes itself
            // c.open() above just builds the sheet; this call shows it. Unlike exec(),
            // QDialog::open() returns at once, so the test can go on sending keys.
            sheet->open();
            // Focus belongs to the active window, so asking for the focus widget any earlier could
            // give null.
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
            QWidget* first = QApplication::focusWidget();
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->objectName(), QStringLiteral("title"));
            QTest::keyClick(first, Qt::Key_Return);
            EXPECT_TRUE(sheet->isVisible());  // nothing to save yet
            // This space stays in the field and becomes part of the title, hence " Lunch" after
            // the loop.
            QTest::keyClick(first, Qt::Key_Space);
            EXPECT_TRUE(sheet->isVisible());  // the space went into the field
            QTest::keyClicks(first, QStringLiteral("Lunch"));
            // An expense needs an amount as well, so Return with just a title must not save. The
            // focus widget is asked for again before each key, because Tab moves from the title to
            // the amount.
            if (c.name == std::string_view("AddExpenseView")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                EXPECT_TRUE(sheet->isVisible()) << "no amount yet";
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.50"));
            }
            // Counted after all the typing, so the difference comes from the final key alone.
            const qsizetype before = c.count();
            QTest::keyClick(QApplication::focusWidget(), save ? Qt::Key_Return : Qt::Key_Escape);
            QApplication::processEvents();
            // The pointer turns null once the sheet is deleted, so a sheet already gone and one
            // merely hidden both pass.
            EXPECT_TRUE(!sheet || !sheet->isVisible());
            EXPECT_EQ(c.count(), before + (save ? 1 : 0));
        }
    }
    EXPECT_EQ(secretary.tasks().first().title, QStringLiteral(" Lunch"));
    EXPECT_EQ(tracker.expenses().first().amount, 12.5);
}

// Ctrl+W on a sheet with typed text asks first; Discard closes it without saving.
TEST_F(SecretarySheetsTest, CtrlWClosesASheetWithoutSavingOnceAsked) {
    // The keys are handled for the whole application, so this has to come before Ctrl+W is sent.
    ts::design::installDialogKeys(qApp);
    const QPointer<AddReminderView> sheet = new AddReminderView(secretary);
    sheet->show();
    type(sheet, "title", QStringLiteral("Water plants"));
    // The call returns while the question is still open, so the question must not run a blocking
    // loop of its own. The sheet stays visible behind it until an answer is given.
    QTest::keySequence(sheet->focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_W));
    auto* question = sheet->findChild<QMessageBox*>(QStringLiteral("discardTypedText"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    question->findChild<QPushButton*>(QStringLiteral("discard"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_TRUE(secretary.reminders().isEmpty());
}

// "4:00 PM" typed into the editors is 16:00: the locale's pattern has a narrow space before
// "PM" that nobody types, and the editor steps over the space itself once "00" is in.
TEST(EditorFormat, ATypedTwelveHourTimeKeepsItsHalfOfTheDay) {
    ts::design::installDialogKeys(qApp);
    for (const char* locale : {"en_US", "en_AU"}) {
        SCOPED_TRACE(locale);
        // As in Unicode date skeletons, j asks for the hour in the form the locale prefers. The
        // two locales order day and month differently, so the time is typed after different
        // beginnings.
        const QString format = ts::Formatters::editorFormat(QStringLiteral("yMdjmm"), QString::fromLatin1(locale));
        QDateTimeEdit edit(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
        edit.setDisplayFormat(format);
        edit.show();
        // What a person would type: the narrow and the ordinary no-break space both become plain
        // spaces. The time in it is changed from 9:00 AM to 4:00 PM before it is sent.
        const QString typed = edit.dateTime().toString(format).replace(u'\u202f', u' ').replace(u'\u00a0', u' ');
        // The editor starts from the morning, so the afternoon can come only from the typed "PM";
        // if that were lost, the result would be 4:00 and not 16:00.
        edit.setDateTime(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
        edit.selectAll();
        // Works on a copy, because replace() changes the string in place and typed is const.
        QTest::keyClicks(&edit, QString(typed)
                                    .replace(QStringLiteral("9:00"), QStringLiteral("4:00"))
                                    .replace(QStringLiteral("AM"), QStringLiteral("PM")));
        QTest::keyClick(&edit, Qt::Key_Tab);
        EXPECT_EQ(edit.dateTime().time(), QTime(16, 0)) << format.toStdString() << " / " << edit.text().toStdString();
    }
}

}  // namespace secretary_sheets_tests
