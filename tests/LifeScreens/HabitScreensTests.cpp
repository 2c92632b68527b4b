/*
 * Drives the habit screens with real clicks and keys and checks both what they show and what they
 * change in the tracker behind them. The fixture supplies that tracker, a store, a fixed time and
 * a fake AI engine, and the screens are built directly on the tracker. A change therefore goes
 * from widget to tracker and comes back to the labels and list models, while some tests change the
 * tracker directly to see an open screen follow. The undo tests open screens in a window whose
 * undo stack outlives them.
 */
#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Life/HabitListModels.h"
#include "Tessaly/Life/Screens/HabitTrackerViews.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "tests/LifeScreens/LifeScreensFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace life_screens_test;
using life_test::at;

namespace {

// 10 March 2026 is a Tuesday (weekday 3).
Habit habit(const QString& name, HabitFrequency frequency = HabitFrequency::daily) {
    // The creation date and scheduled days keep their defaults, so a test that depends on either
    // sets it itself. Each habit is later found by its id, which the test's own copy shares with
    // the tracker's.
    Habit h;
    h.name = name;
    h.frequency = frequency;
    h.goalDescription = name + QStringLiteral(" every day");
    return h;
}

// A notification centre of the test's own, so reminders can be read back.
struct Notifications {
    ts::notifications::NotificationCenter center;
    // The clock function keeps a reference to the fixture, so a Notifications object has to be
    // declared after its Fixture and goes away before it. The bus address leads nowhere, which
    // keeps reminders off the real desktop.
    explicit Notifications(Fixture& f)
        : center(ts::notifications::NotificationCenter::Options{
              ts::notifications::NotificationCenter::defaultFolder(), nullptr, [&f] { return f.now; },
              QStringLiteral("unix:path=/nonexistent"), &f.s.protection}) {
        // Code that asks for the shared centre now gets this one. Permission is stored as already
        // given, so that reminders can be scheduled without anyone being asked.
        ts::notifications::NotificationCenter::setSharedForTesting(&center);
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
    }
    // The body runs before the centre itself is destroyed, so the shared pointer never refers to a
    // dead object.
    ~Notifications() { ts::notifications::NotificationCenter::setSharedForTesting(nullptr); }
};

// The point is in the viewport's coordinates, so clicks go to list->viewport() and not to the
// list. The list must have been laid out, or the row has no useful rectangle.
QPoint checkPoint(QListView* list, int row) {
    return HabitRowDelegate::checkRect(list->visualRect(list->model()->index(row, 0))).center();
}

// The sheet opens only once the answer has arrived, so this waits for it. It returns null if none
// appears in time, which callers check. It takes whichever result sheet it finds under the owner,
// so an earlier one has to be deleted first.
AIResultSheet* openResult(QWidget* owner) {
    AIResultSheet* sheet = nullptr;
    ts::test::waitUntil([&] { return (sheet = owner->findChild<AIResultSheet*>()) != nullptr; });
    return sheet;
}

}  // namespace

// The progress line and ring, and which of the three cards show, for the habits there are.
TEST(HabitHub, ProgressAndCardsFollowTheHabits) {
    Fixture f;
    QList<Habit> five;
    for (int i = 0; i < 5; ++i) five << habit(QStringLiteral("Habit %1").arg(i));
    Habit archived = habit(QStringLiteral("Old"));
    archived.isArchived = true;
    // "active" counts habits that aren't archived, whether due or not: Hike, for weekends only,
    // counts as 1 on a Tuesday although nothing is due. That is also why its streaks card shows
    // while the today card stays hidden.
    const struct {
        const char* name;
        QList<Habit> habits;
        int done;
        const char* line;
        const char* ring;
        int active;
        bool today, streaks, empty;
    } cases[] = {
        {"no habits", {}, 0, "No habits yet", "\u2014", 0, false, false, true},
        {"none due",
         {habit(QStringLiteral("Hike"), HabitFrequency::weekends)},
         0,
         "No habits due today",
         "\u2014",
         1,
         false,
         true,
         false},
        {"only archived", {archived}, 0, "No habits yet", "\u2014", 0, false, false, true},
        {"two of five", five, 2, "2/5 habits", "40%", 5, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.habits.setHabits(c.habits);
        QList<HabitCompletion> completions;
        // The first c.done habits are ticked off today, so two of five gives 2 / 5 = 40%.
        for (int i = 0; i < c.done; ++i) completions << HabitCompletion{{}, c.habits[i].id, f.now, 1, {}};
        f.habits.setCompletions(completions);
        HabitTrackerHubView hub(f.habits);
        // The testers watch the models from before the first layout and abort the run on an
        // inconsistent row count, index or signal.
        QAbstractItemModelTester today(hub.todayModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModelTester streaks(hub.streaksModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        hub.resize(600, 900);
        // A child widget counts as visible only when its window is shown, so the visibility checks
        // below depend on this.
        hub.show();
        EXPECT_EQ(hub.progressLine()->text(), QString::fromUtf8(c.line));
        EXPECT_EQ(hub.progressRing()->text(), QString::fromUtf8(c.ring));
        // Nothing due leaves the ring empty.
        if (c.active == 0 || !c.today) {
            EXPECT_EQ(hub.progressRing()->value(), 0);
        }
        EXPECT_EQ(hub.activePill()->value(), QString::number(c.active));
        EXPECT_EQ(hub.todayCard()->isVisible(), c.today);
        EXPECT_EQ(hub.streaksCard()->isVisible(), c.streaks);
        EXPECT_EQ(hub.emptyState()->isVisible(), c.empty);
    }
    // Ticking a habit off elsewhere updates the figures at once.
    f.habits.toggleCompletion(five[2].id, f.now);
    // The tracker still holds the last case, five habits with two done, so the tick just made
    // gives this new hub 3/5. The next tick comes while the hub is open and has to reach it
    // without a reload.
    HabitTrackerHubView hub(f.habits);
    EXPECT_EQ(hub.progressLine()->text(), QStringLiteral("3/5 habits"));
    f.habits.toggleCompletion(five[3].id, f.now);
    EXPECT_EQ(hub.progressLine()->text(), QStringLiteral("4/5 habits"));
    EXPECT_EQ(hub.progressRing()->text(), QStringLiteral("80%"));
    // Row 3 is the habit ticked last; with today as its only day, its streak is one.
    EXPECT_EQ(hub.streaksModel()->index(3).data(HabitStreaksModel::StreakTextRole).toString(), QStringLiteral("1d"));

    // Records read again from the store (an unlock, a restore) reach the streak lines whole.
    HabitTracker writer(f.s.store, [&f] { return f.now; });
    QList<HabitCompletion> week;
    // Today and the six days before it make an unbroken run of seven.
    for (int d = 0; d < 7; ++d) week << HabitCompletion{{}, five[0].id, f.now.addDays(-d), 1, {}};
    writer.setCompletions(week);
    writer.saveCompletions();
    f.habits.load();
    EXPECT_EQ(hub.streaksModel()->index(0).data(HabitStreaksModel::StreakTextRole).toString(), QStringLiteral("7d"));
    // Loading replaces the completions and doesn't merge them: the four ticks of before are gone,
    // and only the first habit is done today.
    EXPECT_EQ(hub.progressLine()->text(), QStringLiteral("1/5 habits"));
}

// The check button (and Space) toggles today's completion without opening the page; a click
// elsewhere on the row opens it; deleting there closes it and removes the habit.
TEST(HabitHub, CheckTogglesRowOpensDetailAndDeleteRemoves) {
    Fixture f;
    const Habit read = habit(QStringLiteral("Read")), walk = habit(QStringLiteral("Walk"));
    f.habits.setHabits({read, walk});
    HabitTrackerHubView hub(f.habits);
    hub.resize(600, 900);
    hub.show();
    // Key presses and focus need an active window, and the click positions need one that has been
    // laid out, hence the wait below.
    QApplication::setActiveWindow(&hub);
    QListView* list = hub.todayList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkPoint(list, 0));
    EXPECT_TRUE(f.habits.isCompleted(read.id, f.now));
    // The click on the check must not also count as a click on the row.
    EXPECT_FALSE(hub.detailSheet());
    EXPECT_TRUE(list->model()->index(0, 0).data(TodayHabitsModel::CompletedRole).toBool());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkPoint(list, 0));
    EXPECT_FALSE(f.habits.isCompleted(read.id, f.now));

    list->setFocus();
    // Space acts on the current row, here Walk in row 1.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(f.habits.isCompleted(walk.id, f.now));
    EXPECT_FALSE(hub.detailSheet());

    // The middle of the row lies outside the check button, so this click opens the page.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(hub.detailSheet());
    HabitDetailView* detail = hub.detailSheet();
    EXPECT_EQ(detail->habit().id, walk.id);
    // The tick made with Space is Walk's only one, so its current and best streaks are both 1.
    EXPECT_EQ(detail->currentPill()->value(), QStringLiteral("1"));
    EXPECT_EQ(detail->bestPill()->value(), QStringLiteral("1"));
    detail->deleteButton()->click();
    // The closed page is deleted later through a posted event, which is delivered here by hand.
    // The detail pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hub.detailSheet());
    ASSERT_EQ(f.habits.habits().size(), 1);
    EXPECT_EQ(f.habits.habits().first().id, read.id);

    // Delete on the selected row removes that habit too.
    list->setFocus();
    // With Walk gone, Read is the only row left, and deleting it brings up the empty state.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(f.habits.habits().isEmpty());
    EXPECT_TRUE(hub.emptyState()->isVisible());
}

// Delete Habit in the details takes the habit's completions with it; Edit › Undo brings
// both back, in its place and saved, after the screen has closed; Redo deletes them again.
TEST(HabitUndo, DeleteHabitUndoesWithItsHistory) {
    Fixture f;
    const Habit read = habit(QStringLiteral("Read")), walk = habit(QStringLiteral("Walk")),
                swim = habit(QStringLiteral("Swim"));
    f.habits.setHabits({read, walk, swim});
    QList<HabitCompletion> history;
    // Days 0, 1 and 2 form a run of three; the gap on days 3 and 4 keeps day 5 out of it. The old
    // day still has to come back with the undo, although no streak shows it.
    for (int day : {0, 1, 2, 5})
        history.append({QUuid::createUuid(), walk.id, f.now.addDays(-day).addSecs(-9 * 3600), 1, {}});
    // This completion belongs to another habit and has to survive the deletion.
    history.append({QUuid::createUuid(), read.id, f.now.addSecs(-9 * 3600), 1, {}});
    f.habits.setCompletions(history);
    ASSERT_EQ(f.habits.currentStreak(walk.id), 3);

    UndoWindow window;
    auto* hub = window.open<HabitTrackerHubView>(f.habits);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.screen));
    auto* list = hub->findChild<QListView*>(QStringLiteral("todayHabits"));
    ASSERT_TRUE(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    ASSERT_TRUE(hub->detailSheet());
    auto* remove = hub->detailSheet()->findChild<QPushButton*>(QStringLiteral("deleteHabit"));
    ASSERT_TRUE(remove);
    remove->click();
    ASSERT_EQ(f.habits.habits().size(), 2);
    // Of five completions the four of Walk go and the one of Read stays.
    EXPECT_EQ(f.habits.completions().size(), 1);
    // The screen is closed before undoing, so the undo step can't rely on its widgets.
    window.closeScreen();

    EXPECT_EQ(window.undoText(), QStringLiteral("Undo Delete Habit"));
    window.stack->undo();
    // Checking the order, not only the number, shows that Walk returns to the middle and isn't
    // added at an end.
    QList<QUuid> order;
    for (const Habit& h : f.habits.habits()) order << h.id;
    EXPECT_EQ(order, (QList<QUuid>{read.id, walk.id, swim.id}));
    EXPECT_EQ(f.habits.completions().size(), 5);
    EXPECT_EQ(f.habits.currentStreak(walk.id), 3);
    EXPECT_EQ(f.habits.longestStreak(walk.id), 3);
    {
        // A new tracker knows only what is in the store, so this proves that the undo was saved
        // and not just made in memory.
        HabitTracker saved(
            f.s.store, [&f] { return f.now; }, f.engine.ask(), [] { return HabitTracker::Profile{}; });
        EXPECT_EQ(saved.habits().size(), 3);
        EXPECT_EQ(saved.currentStreak(walk.id), 3);
    }

    EXPECT_EQ(window.stack->redoText(), QStringLiteral("Delete Habit"));
    window.stack->redo();
    EXPECT_EQ(f.habits.habits().size(), 2);
    EXPECT_EQ(f.habits.completions().size(), 1);
}

// Delete on the selected row, the check and an added habit each go on the stack with their
// own words; undoing the add and redoing it keeps the days ticked in between.
TEST(HabitUndo, RowDeleteCheckAndAddAreUndone) {
    Fixture f;
    // Adding and deleting habits can touch reminders, and this keeps them in the test's own
    // centre.
    Notifications n(f);
    const Habit read = habit(QStringLiteral("Read")), walk = habit(QStringLiteral("Walk"));
    f.habits.setHabits({read, walk});
    // Yesterday's tick gives Read a history, which must come back when its deletion is undone.
    f.habits.setCompletions({{QUuid::createUuid(), read.id, f.now.addDays(-1), 1, {}}});
    UndoWindow window;
    auto* hub = window.open<HabitTrackerHubView>(f.habits);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.screen));
    auto* list = hub->findChild<QListView*>(QStringLiteral("todayHabits"));
    ASSERT_TRUE(list);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkPoint(list, 1));
    EXPECT_TRUE(f.habits.isCompleted(walk.id, f.now));
    EXPECT_EQ(window.undoText(), QStringLiteral("Undo Mark Habit Done"));

    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(f.habits.habits().size(), 1);
    EXPECT_EQ(window.undoText(), QStringLiteral("Undo Delete Habit"));
    window.closeScreen();

    // Steps are undone newest first: this one brings Read back, and the next takes away Walk's
    // tick. That leaves one completion, Read's from yesterday.
    window.stack->undo();
    ASSERT_EQ(f.habits.habits().size(), 2);
    EXPECT_EQ(f.habits.habits().first().id, read.id);
    EXPECT_TRUE(f.habits.isCompleted(read.id, f.now.addDays(-1)));
    window.stack->undo();
    EXPECT_FALSE(f.habits.isCompleted(walk.id, f.now));
    EXPECT_EQ(f.habits.completions().size(), 1);

    // The form opens in the same window, so its step goes on the same stack as the hub's.
    auto* form = window.open<AddHabitView>(f.habits);
    form->nameField()->setText(QStringLiteral("Stretch"));
    form->saveButton()->click();
    ASSERT_EQ(f.habits.habits().size(), 3);
    const QUuid added = f.habits.habits().first().id;
    EXPECT_EQ(window.undoText(), QStringLiteral("Undo Add Habit"));
    // This tick goes straight to the tracker and adds no step of its own, so the undo that follows
    // takes back the added habit and not the tick.
    f.habits.toggleCompletion(added, f.now);
    window.stack->undo();
    EXPECT_EQ(f.habits.habits().size(), 2);
    window.stack->redo();
    ASSERT_EQ(f.habits.habits().size(), 3);
    // Redo brings back the same habit under its old id. A habit made anew would have another id,
    // and the tick, kept under the old one, would no longer belong to it.
    EXPECT_EQ(f.habits.habits().first().id, added);
    EXPECT_TRUE(f.habits.isCompleted(added, f.now));
}

// What Save adds: the habit at the front, its name as typed, its reminder only when asked for
// (08:00 daily when untouched), and a custom habit only with its days.
TEST(AddHabit, SavesTheFormsHabitFirst) {
    Fixture f;
    Notifications n(f);
    const Habit existing = habit(QStringLiteral("Existing"));
    f.habits.setHabits({existing});

    {
        AddHabitView form(f.habits);
        EXPECT_FALSE(form.saveButton()->isEnabled());
        // Save asks only for a name that isn't empty; blanks are enough, and they are stored
        // untrimmed.
        form.nameField()->setText(QStringLiteral("   "));
        EXPECT_TRUE(form.saveButton()->isEnabled());
        form.saveButton()->click();
    }
    ASSERT_EQ(f.habits.habits().size(), 2);
    const Habit blanks = f.habits.habits().first();
    EXPECT_EQ(blanks.name, QStringLiteral("   "));
    // From here on these are the values of a form whose other fields were left alone.
    EXPECT_EQ(blanks.category, HabitCategory::productivity);
    EXPECT_EQ(blanks.frequency, HabitFrequency::daily);
    EXPECT_EQ(blanks.icon, QStringLiteral("checkmark.circle"));
    EXPECT_EQ(blanks.colorName, QStringLiteral("blue"));
    EXPECT_FALSE(blanks.reminderTime);
    EXPECT_TRUE(n.center.pendingNotificationRequests().isEmpty());
    EXPECT_EQ(f.habits.habits().last().id, existing.id);

    {
        AddHabitView form(f.habits);
        form.nameField()->setText(QStringLiteral("Stretch"));
        form.reminderSwitch()->click();
        EXPECT_EQ(form.reminderTimeEdit()->time(), QTime(8, 0));
        form.iconButton(QStringLiteral("figure.run"))->click();
        form.colorButton(QStringLiteral("mint"))->click();
        // The entry is looked up by its value, so the test doesn't depend on the order of the
        // list.
        form.categoryPicker()->setCurrentIndex(form.categoryPicker()->findData(int(HabitCategory::fitness)));
        form.saveButton()->click();
    }
    const Habit stretch = f.habits.habits().first();
    EXPECT_EQ(stretch.name, QStringLiteral("Stretch"));
    EXPECT_EQ(stretch.icon, QStringLiteral("figure.run"));
    EXPECT_EQ(stretch.colorName, QStringLiteral("mint"));
    EXPECT_EQ(stretch.category, HabitCategory::fitness);
    ASSERT_TRUE(stretch.reminderTime);
    // The stored time carries today's date, but the reminder's trigger is checked by hour and
    // minute and repeats.
    EXPECT_EQ(*stretch.reminderTime, at(2026, 3, 10, 8, 0));
    const auto pending = n.center.pendingNotificationRequests();
    // Exactly one request is pending, since the habit saved before had no reminder. The identifier
    // is built from the habit's id, so the request can be traced back to it.
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].identifier, QStringLiteral("habit_") + ts::json::uuidText(stretch.id));
    ASSERT_TRUE(pending[0].trigger);
    EXPECT_EQ(pending[0].trigger->hour, 8);
    EXPECT_EQ(pending[0].trigger->minute, 0);
    EXPECT_TRUE(pending[0].trigger->repeats);

    // Custom: the days show while it is chosen, and Save waits for one of them.
    {
        AddHabitView form(f.habits);
        form.show();
        // The name is filled in first, so that only the missing days can keep Save disabled.
        form.nameField()->setText(QStringLiteral("Swim"));
        EXPECT_FALSE(form.daysRow()->isVisible());
        form.frequencyPicker()->setCurrentIndex(form.frequencyPicker()->findData(int(HabitFrequency::custom)));
        EXPECT_TRUE(form.daysRow()->isVisible());
        EXPECT_FALSE(form.saveButton()->isEnabled());
        // Days use the numbering in which Tuesday is 3, so 2 is Monday and 4 is Wednesday.
        form.dayBox(2)->click();
        form.dayBox(4)->click();
        EXPECT_TRUE(form.saveButton()->isEnabled());
        ts::test::saveScreenshot(form, QStringLiteral("add-habit"));
        form.saveButton()->click();
    }
    const Habit swim = f.habits.habits().first();
    EXPECT_EQ(swim.scheduledDays, (QList<int>{2, 4}));
    EXPECT_TRUE(swim.isDue(2));
    EXPECT_TRUE(swim.isDue(4));
    EXPECT_FALSE(swim.isDue(3));
    // Existing, the blank name, Stretch and Swim make four; the cancelled form below must leave it
    // at that.
    EXPECT_EQ(f.habits.habits().size(), 4);

    // Cancel adds nothing.
    AddHabitView form(f.habits);
    // With a name typed the form could be saved, so an unchanged count is due to Cancel and not to
    // an incomplete form.
    form.nameField()->setText(QStringLiteral("Never"));
    form.cancelButton()->click();
    EXPECT_EQ(f.habits.habits().size(), 4);
}

// Coaching and suggestions: one request at a time with progress, the answer unchanged in the
// result sheet, a failure's message (with a way to AI Settings when it names them).
TEST(HabitHub, AIAnswersOpenTheSheetAndFailuresSayWhy) {
    Fixture f;
    const Habit read = habit(QStringLiteral("Read"));
    f.habits.setHabits({read});
    HabitTrackerHubView hub(f.habits);
    hub.show();

    // The delay keeps the request running long enough to see the disabled button and the busy
    // indicator.
    f.engine.delay = std::chrono::milliseconds(80);
    hub.suggestions()->button()->click();
    EXPECT_FALSE(hub.suggestions()->button()->isEnabled());
    EXPECT_TRUE(hub.suggestions()->busyIndicator()->isVisible());
    // Calling start() directly gets past the disabled button, so the limit of one request has to
    // hold in start() itself. The single ask counted below confirms it.
    hub.suggestions()->start();  // a second request waits for the first
    AIResultSheet* sheet = openResult(&hub);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(f.engine.asks, 1);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("AI Habit Suggestions"));
    EXPECT_EQ(sheet->textLabel()->text(), f.engine.answer);
    // As plain text, any markup in an answer is shown as typed and not interpreted.
    EXPECT_EQ(sheet->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(hub.suggestions()->button()->isEnabled());
    sheet->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.engine.answer);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    // The closed sheet is really deleted here; otherwise the check below that no sheet opened
    // would find this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    f.engine.delay = {};
    f.engine.failure = std::make_exception_ptr(LLMError::notConfigured());
    hub.suggestions()->button()->click();
    // The failure also arrives asynchronously, so the test waits for the label. Afterwards the
    // button works again, which allows another try.
    ASSERT_TRUE(ts::test::waitUntil([&] { return hub.suggestions()->errorLabel()->isVisible(); }));
    EXPECT_TRUE(hub.suggestions()->errorLabel()->text().contains(QLatin1String("AI Settings")));
    EXPECT_TRUE(hub.suggestions()->settingsButton()->isVisible());
    EXPECT_TRUE(hub.suggestions()->button()->isEnabled());
    EXPECT_FALSE(hub.findChild<AIResultSheet*>());

    // The habit's page asks for coaching the same way.
    f.engine.failure = nullptr;
    HabitDetailView detail(f.habits, read);
    detail.show();
    // Done is the sheet's one default button, in the shared button box at the bottom.
    auto* done = detail.findChild<QPushButton*>(QStringLiteral("done"));
    ASSERT_TRUE(done);
    auto* box = qobject_cast<QDialogButtonBox*>(done->parentWidget());
    ASSERT_TRUE(box);
    EXPECT_TRUE(done->isDefault());
    // Only visible direct children are compared, since a hidden one may have a position that was
    // never laid out. None may reach below the top of the button box.
    for (QWidget* child : detail.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != box && child->isVisible()) {
            EXPECT_LE(child->geometry().bottom(), box->geometry().top());
        }
    QTest::keyClick(&detail, Qt::Key_Return);
    EXPECT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(f.habits.habits().size(), 1);  // Return never reaches Delete Habit
    // Return has closed the page through Done, so it is shown again before coaching is asked for.
    detail.show();
    detail.coachingButton()->click();
    sheet = openResult(&detail);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("AI Coaching"));
    EXPECT_EQ(sheet->text(), f.engine.answer);
}

// "tessaly://life/habits…" opens the hub, its add form, or a habit's page.
TEST(HabitHub, LinksOpenTheHubTheFormAndAPage) {
    Fixture f;
    const Habit read = habit(QStringLiteral("Read"));
    f.habits.setHabits({read});
    LifeHubView hub(f.context());
    // The path holds the parts after "life", one string for each step.
    ASSERT_TRUE(hub.openPath({QStringLiteral("habits")}));
    auto* habits = qobject_cast<HabitTrackerHubView*>(hub.topScreen());
    ASSERT_TRUE(habits);
    ASSERT_TRUE(hub.openPath({QStringLiteral("habits"), QStringLiteral("new")}));
    // The top screen is fetched again after each link, because a link may put another hub there
    // and leave the old pointer stale.
    habits = qobject_cast<HabitTrackerHubView*>(hub.topScreen());
    ASSERT_TRUE(habits && habits->addHabitSheet());
    // The habit is named by its id in the same text form the records use.
    ASSERT_TRUE(hub.openPath({QStringLiteral("habits"), ts::json::uuidText(read.id)}));
    habits = qobject_cast<HabitTrackerHubView*>(hub.topScreen());
    ASSERT_TRUE(habits && habits->detailSheet());
    EXPECT_EQ(habits->detailSheet()->habit().id, read.id);
}

// The 30-day rate counts from the day the habit was made: nothing to show on its first day
// until it is done, then 100 %; three days on, one done day of three due.
TEST(HabitDetail, RateCountsFromTheDayTheHabitWasMade) {
    Fixture f;
    Habit fresh = habit(QStringLiteral("Stretch"));
    // Made an hour ago, so today is the only day that could count. While it isn't done it is left
    // out, which leaves nothing to divide by, and the pill shows a dash.
    fresh.createdAt = f.now.addSecs(-3600);
    f.habits.setHabits({fresh});
    {
        HabitDetailView detail(f.habits, fresh);
        EXPECT_EQ(detail.ratePill()->value(), QStringLiteral("\u2014"));
        // The page is already open, so the pill has to follow the tracker: one day done of one
        // counted.
        f.habits.setCompletions({HabitCompletion{{}, fresh.id, f.now, 1, {}}});
        EXPECT_EQ(detail.ratePill()->value(), QStringLiteral("100%"));
    }
    Habit older = fresh;
    // The copy keeps the id and only moves the creation date. Days -3, -2 and -1 are due and day
    // -2 was done, which gives 1 / 3, or 33%; today isn't done yet and so doesn't lower the rate.
    older.createdAt = ts::Calendar::addDays(f.now, -3);
    f.habits.setHabits({older});
    f.habits.setCompletions({HabitCompletion{{}, older.id, ts::Calendar::addDays(f.now, -2), 1, {}}});
    HabitDetailView detail(f.habits, older);
    EXPECT_EQ(detail.ratePill()->value(), QStringLiteral("33%"));
    // Made long ago: the whole 30-day window counts.
    older.createdAt = ts::Calendar::addDays(f.now, -100);
    // The changed copy is passed in directly and not stored in the tracker; its completions are
    // found by id. The days beyond the window don't count, so one done day gives 1 / 30 and not 1
    // / 100.
    EXPECT_NEAR(f.habits.completionRate(older, 30), 1.0 / 30, 1e-9);
}
