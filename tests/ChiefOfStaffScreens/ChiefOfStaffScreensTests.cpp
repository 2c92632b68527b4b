/*
 * Drives three settings screens and the shared staff list widget through their real controls, then
 * checks both what they show and what reaches storage. Each fixture test gets its own protected
 * store, a chief of staff over that store and an empty preferences file. Input goes in through
 * clicks, keys or combo box signals, and results are read back from the view, the preferences or a
 * second object built over the same storage. Showing a screen must leave the preferences empty, so
 * the tests check that before they make a choice.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/ChiefOfStaff/Screens/MemoryView.h"
#include "Tessaly/ChiefOfStaff/Screens/PlannerSettingsView.h"
#include "Tessaly/ChiefOfStaff/Screens/StaffRows.h"
#include "Tessaly/Design/OnboardingFlow.h"
#include "Tessaly/Settings/Screens/AILanguageSettingsView.h"
#include "tests/Design/StoreFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct ScreensTest : ::testing::Test {
    design_test::ProtectedStore s;
    ChiefOfStaff chief{s.store};
    // The fresh UUID in the file name gives each test its own preferences, so the checks that no
    // key was written can't fail because of another test's choices.
    ts::Preferences prefs{
        QDir(ts::test::homeFolder())
            .filePath(QStringLiteral("config/screens-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128)))};

    // Flattens the model into one string per row, with the kind's title in front only where the
    // model marks the first row of that kind. One list comparison then covers order, grouping and
    // headings at once: two Person rows read "Person: Cy is my dentist", then "Bo is my brother".
    static QStringList rows(const MemoryListModel& model) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex i = model.index(r);
            out << (i.data(MemoryListModel::FirstOfKindRole).toBool()
                        ? i.data(MemoryListModel::KindTitleRole).toString() + QStringLiteral(": ")
                        : QString()) +
                       i.data().toString();
        }
        return out;
    }
    // Enters a fact the way a user would, so the button's own handler decides whether it is
    // stored. The kind is looked up by its stored value and not by position; a kind missing from
    // the picker would give index -1 and clear the choice.
    void type(MemoryView& view, const QString& text, MemoryFact::Kind kind) {
        view.factField()->setPlainText(text);
        view.kindPicker()->setCurrentIndex(view.kindPicker()->findData(int(kind)));
        view.rememberButton()->click();
    }
};

TEST_F(ScreensTest, MemoryAddsGroupsSkipsDuplicatesAndDeletesSelectedFacts) {
    MemoryView view(chief, QStringLiteral("Tools"));
    // Watches the model's signals from here to the end of the test and aborts the run if an
    // insert, removal or index breaks the item model contract.
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.resize(520, 640);
    view.show();
    EXPECT_EQ(view.kindPicker()->count(), 4);
    EXPECT_EQ(view.kindPicker()->itemText(3), QStringLiteral("Note"));
    EXPECT_FALSE(view.list()->isVisible());  // only the input with an empty memory

    // Spaces and tabs keep "Remember" disabled; line breaks enable it but store nothing.
    view.factField()->setPlainText(QStringLiteral("  \t "));
    EXPECT_FALSE(view.rememberButton()->isEnabled());
    view.factField()->setPlainText(QStringLiteral("\n\n"));
    ASSERT_TRUE(view.rememberButton()->isEnabled());
    view.rememberButton()->click();
    EXPECT_TRUE(chief.memory().isEmpty());
    EXPECT_TRUE(view.factField()->toPlainText().isEmpty());

    type(view, QStringLiteral("Ana is my manager"), MemoryFact::Kind::person);
    type(view, QStringLiteral("likes TEA"), MemoryFact::Kind::preference);
    type(view, QStringLiteral("Run a marathon"), MemoryFact::Kind::goal);
    type(view, QStringLiteral("Bo is my brother"), MemoryFact::Kind::person);
    type(view, QStringLiteral("Cy is my dentist"), MemoryFact::Kind::person);
    type(view, QStringLiteral("Likes tea"), MemoryFact::Kind::other);  // known, ignoring case
    EXPECT_TRUE(view.factField()->toPlainText().isEmpty());
    EXPECT_EQ(view.kindPicker()->currentData().toInt(), int(MemoryFact::Kind::other));  // the kind stays
    EXPECT_TRUE(view.list()->isVisible());
    // Rows are grouped by kind in a fixed order, whatever order they were typed in, and the newest
    // fact comes first within a kind: Ana, Bo, Cy were entered, so Cy, Bo, Ana are listed. Six
    // facts were typed, but the second tea one adds no row, even under another kind.
    EXPECT_EQ(rows(*view.model()),
              (QStringList{QStringLiteral("Preference: likes TEA"), QStringLiteral("Person: Cy is my dentist"),
                           QStringLiteral("Bo is my brother"), QStringLiteral("Ana is my manager"),
                           QStringLiteral("Goal: Run a marathon")}));
    QCoreApplication::processEvents();  // the list lays its rows out later
    ts::test::saveScreenshot(view, QStringLiteral("memory"));

    // Two selected Person rows go with Delete; the other facts stay, and the store has it.
    QApplication::setActiveWindow(&view);
    view.list()->setFocus();
    // Plain Select adds to the selection, so both rows stay selected. Rows 1 and 3 are Cy and Ana;
    // once they go, Bo is the first Person row and takes over the "Person: " heading.
    view.list()->selectionModel()->select(view.model()->index(1), QItemSelectionModel::Select);
    view.list()->selectionModel()->select(view.model()->index(3), QItemSelectionModel::Select);
    QTest::keyClick(view.list(), Qt::Key_Delete);
    EXPECT_EQ(rows(*view.model()),
              (QStringList{QStringLiteral("Preference: likes TEA"), QStringLiteral("Person: Bo is my brother"),
                           QStringLiteral("Goal: Run a marathon")}));
    // A second chief of staff over the same store sees just what was saved, so the count of 3
    // shows that the deletion went further than the view's model.
    ChiefOfStaff reopened(s.store);
    EXPECT_EQ(reopened.memory().size(), 3);
    view.deleteRows({0, 1, 2});
    EXPECT_FALSE(view.list()->isVisible());
    EXPECT_TRUE(ChiefOfStaff(s.store).memory().isEmpty());
}

TEST_F(ScreensTest, PlannerShowsDefaultsWritesOnlyChangesAndKeepsTheStoredEnd) {
    {
        // Hours read as the onboarding shows them, in the locale's short time style.
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        PlannerSettingsView fresh(chief, prefs);
        // The en_US short time has a narrow no-break space (U+202F) before AM or PM, so an
        // ordinary space here would not match.
        EXPECT_EQ(fresh.startStepper()->text(), QStringLiteral("Start: 9:00\u202FAM"));
        EXPECT_EQ(fresh.endStepper()->text(), QStringLiteral("End: 5:00\u202FPM"));
        EXPECT_EQ(fresh.endStepper()->text(), QStringLiteral("End: ") + onboarding::hourLabel(17));
        // The default locale is shared by the whole process, so it is put back once the hour texts
        // have been compared.
        ts::Calendar::setDefaultLocale(QString());
        EXPECT_EQ(fresh.chronotypePicker()->currentText(), QStringLiteral("In between"));
        EXPECT_TRUE(fresh.morningToggle()->isChecked());
        fresh.resize(520, 560);
        fresh.show();
        ts::test::saveScreenshot(fresh, QStringLiteral("planner-settings"));
        EXPECT_TRUE(prefs.keys().isEmpty());  // showing defaults writes nothing
    }

    // A stored end of 15 is allowed while the start is at its default of 9, because the earliest
    // end is the start plus four hours: 9 + 4 = 13. Raising the start to 12 moves that minimum to
    // 16, above the stored 15.
    prefs.set(DayPlannerSettings::endKey, 15);
    prefs.set(DayPlannerSettings::chronotypeKey, QStringLiteral("Night owl"));  // no such title: neutral
    PlannerSettingsView view(chief, prefs);
    QSignalSpy closed(&view, &PlannerSettingsView::closeRequested);
    EXPECT_EQ(view.chronotypePicker()->currentText(), QStringLiteral("In between"));
    EXPECT_EQ(view.startStepper()->minimum(), 5);
    EXPECT_EQ(view.startStepper()->maximum(), 12);
    EXPECT_EQ(view.endStepper()->minimum(), 13);
    view.startStepper()->setValue(12);
    EXPECT_EQ(prefs.integerValue(DayPlannerSettings::startKey), 12);
    EXPECT_EQ(view.endStepper()->minimum(), 16);
    EXPECT_EQ(view.endStepper()->maximum(), 23);
    EXPECT_EQ(prefs.integerValue(DayPlannerSettings::endKey), 15);  // the start never rewrites the end
    // The spin box clamps 99 to its maximum of 12, which it already holds, so the stored start
    // doesn't change.
    view.startStepper()->setValue(99);
    EXPECT_EQ(prefs.integerValue(DayPlannerSettings::startKey), 12);
    // The new minimum had already pulled the displayed end from 15 up to 16 without writing it.
    // One step up from there gives 17, and this step by the user is what gets stored.
    view.endStepper()->stepBy(1);
    EXPECT_EQ(prefs.integerValue(DayPlannerSettings::endKey), 17);

    view.chronotypePicker()->setCurrentIndex(0);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends the signal itself.
    Q_EMIT view.chronotypePicker()->activated(0);
    EXPECT_EQ(prefs.stringValue(DayPlannerSettings::chronotypeKey), QStringLiteral("Morning person"));
    view.morningToggle()->click();
    EXPECT_EQ(prefs.boolValue(DayPlannerSettings::morningNotificationKey), false);

    view.memoryLink()->click();
    ASSERT_TRUE(view.memory());
    view.memory()->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_FALSE(view.memory());

    // The edits above refreshed nothing by themselves. Done is what refreshes the chief of staff,
    // and it also asks once for the screen to be closed.
    EXPECT_FALSE(chief.lastRefresh());
    view.doneButton()->click();
    EXPECT_TRUE(chief.lastRefresh());
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(ScreensTest, LanguagesOfferAutomaticAndEveryCodeAndStoreTheChoice) {
    AILanguageSettingsView view(prefs, QStringLiteral("Tools"));
    // Both pickers hold the same codes: "auto" at index 0 and 39 languages at 1 to 39, which makes
    // 40. Only the label of the automatic entry differs between them.
    for (QComboBox* picker : {view.replyPicker(), view.writePicker()}) {
        EXPECT_EQ(picker->count(), 40);
        EXPECT_EQ(picker->currentData().toString(), QStringLiteral("auto"));
        EXPECT_EQ(picker->itemData(1).toString(), QStringLiteral("en"));
        EXPECT_EQ(picker->itemData(39).toString(), QStringLiteral("hu"));
    }
    EXPECT_EQ(view.replyPicker()->currentText(), QStringLiteral("Automatic (device language)"));
    EXPECT_EQ(view.writePicker()->currentText(), QStringLiteral("Same as replies"));
    view.resize(520, 420);
    view.show();
    ts::test::saveScreenshot(view, QStringLiteral("ai-languages"));
    EXPECT_TRUE(prefs.keys().isEmpty());

    // Selects by code and then emits activated, as a user's pick would. ASSERT_GE leaves only this
    // lambda when a code is missing; the test goes on with the picker unchanged.
    const auto choose = [](QComboBox* picker, const QString& code) {
        const int i = picker->findData(code);
        ASSERT_GE(i, 0);
        picker->setCurrentIndex(i);
        Q_EMIT picker->activated(i);
    };
    choose(view.replyPicker(), QStringLiteral("fr"));
    choose(view.writePicker(), QStringLiteral("de"));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("corvane.lang.reply")), QStringLiteral("fr"));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("corvane.lang.write")), QStringLiteral("de"));
    EXPECT_TRUE(
        CorvaneTSHost::languageInstruction(true, prefs).contains(QStringLiteral("Write the output entirely in ")));
    // Going back to automatic stores the word "auto" and doesn't remove the key.
    choose(view.writePicker(), QStringLiteral("auto"));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("corvane.lang.write")), QStringLiteral("auto"));

    // A new view has to pick up both stored codes, including the explicit "auto".
    AILanguageSettingsView again(prefs);
    EXPECT_EQ(again.replyPicker()->currentData().toString(), QStringLiteral("fr"));
    EXPECT_EQ(again.writePicker()->currentData().toString(), QStringLiteral("auto"));
}

}  // namespace

// A staff list's keys run on the current row, and its row menu (with one command or two)
// names them and runs them on the row under the pointer.
TEST(StaffRowList, KeysAndTheRowMenuRunOnTheirRow) {
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QStringList ran;
    // Makes a callback that logs its name and the row it was given, such as "approve1". The name
    // is kept as a bare pointer, which is fine for the string literals passed here.
    const auto log = [&ran](const char* what) {
        return [&ran, what](int row) { ran << QString::fromLatin1(what) + QString::number(row); };
    };
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    // Adding the lists to the box's layout makes the box their parent, and it deletes them. The
    // box is declared after the model and the log, so the lists are gone before either of those.
    auto& both = *new StaffRowList(QStringLiteral("both"), log("approve"), QStringLiteral("Approve"), log("dismiss"),
                                   QStringLiteral("Dismiss"));
    auto& one = *new StaffRowList(QStringLiteral("one"), log("start"), QStringLiteral("Start Focus"));
    for (StaffRowList* list : {&both, &one}) {
        list->setModel(&model);
        column->addWidget(list);
    }
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    both.setCurrentIndex(model.index(1, 0));
    both.setFocus();
    QTest::keyClick(&both, Qt::Key_Return);
    QTest::keyClick(&both, Qt::Key_Delete);
    EXPECT_EQ(ran, (QStringList{"approve1", "dismiss1"}));

    ran.clear();
    // Opens a row's menu, notes its texts and triggers the last action. The signal doesn't return
    // while the menu is open, so the timer is queued first and fires inside the menu's own event
    // loop. That also keeps the captured locals alive until it has run. If no menu opens, the
    // returned list is empty and the comparison fails.
    const auto lastFromMenu = [](StaffRowList& list, int row) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) shown << a->text();
                menu->actions().constLast()->trigger();
                menu->close();
            }
        });
        Q_EMIT list.customContextMenuRequested(list.visualRect(list.model()->index(row, 0)).center());
        return shown;
    };
    EXPECT_EQ(lastFromMenu(both, 2), (QStringList{"Approve", "Dismiss"}));
    EXPECT_EQ(lastFromMenu(one, 0), QStringList{"Start Focus"});
    // The current row of the first list is still 1, so "dismiss2" shows that the menu used the row
    // under the pointer. With a single command, the last action is also the first, which gives
    // "start0".
    EXPECT_EQ(ran, (QStringList{"dismiss2", "start0"}));
}
