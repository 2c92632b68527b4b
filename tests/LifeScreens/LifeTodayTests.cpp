/*
 * Drives the daily life screens over working stores and checks both what they show and what they
 * save. A test usually sets the clock and the stores, refreshes the hub if the Today list is
 * involved, builds the screen, then acts through its buttons, fields or methods. The Today list
 * takes its actions and bills from the hub, so store changes are followed by a refresh before its
 * labels are read again, while the burnout reading comes through a callback of the context. The
 * card, journal and goal sheet take their store and clock directly and need no hub. Layout limits,
 * texts and timing are checked with exact values, so changing one in a screen means changing it
 * here.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Life/HabitListModels.h"
#include "Tessaly/Life/Screens/LifeDailyViews.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/WellnessViews.h"
#include "tests/LifeScreens/LifeScreensFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace life_screens_test;
using life_test::at;

namespace {

// Without `task` the signal still becomes a row in the list, but adding its task does nothing.
WorkSignal signal(const QString& title, WorkSignal::Severity severity, std::optional<QString> task = {}) {
    WorkSignal s;
    s.area = WorkSignal::Area::money;
    s.severity = severity;
    s.title = title;
    s.detail = QStringLiteral("Details of ") + title;
    s.suggestedTask = std::move(task);
    return s;
}

Habit daily(const QString& name) {
    Habit h;
    h.name = name;
    return h;
}

Bill bill(const QString& name, const QDateTime& due) {
    Bill b;
    b.name = name;
    b.amount = 20;
    b.dueDate = due;
    return b;
}

// Rows are looked up by title because the hub ranks the actions and adds its own, such as the one
// for bills due. -1 means the title is not listed, which a test also uses to show that a row has
// left.
int rowOf(const LifeActionsModel& model, const QString& title) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.action(r).title == title) return r;
    return -1;
}

// The hub's findings: connection signals the test sets.
struct TodayFixture : Fixture {
    // Read through the callback when the hub asks for it, so a change here shows after the next
    // `refresh()`.
    QList<WorkSignal> connected;
    TodayFixture() {
        TessalyIntelligenceHub::Services services;
        services.connectionSignals = [this] { return connected; };
        // Reports success without writing, so the hub's file output leaves nothing on disk.
        services.writeFile = [](const QString&, const QByteArray&) { return true; };
        hub.setServices(services);
    }
    void refresh() { hub.refresh(true); }
};

}  // namespace

// The check-in card: the phase from the clock, the morning save with and without last
// night's sleep, the default mood, and the evening texts.
TEST(DailyCheckInCard, PhaseAndMorningSaves) {
    Fixture f;
    const struct {
        int hour, minute;
        // The two times sit on either side of the change: 14:59 is still morning, 15:00 is already
        // evening.
        DailyCheckIn::Phase phase;
    } phases[] = {{14, 59, DailyCheckIn::Phase::morning}, {15, 0, DailyCheckIn::Phase::evening}};
    for (const auto& c : phases) {
        f.now = at(2026, 3, 10, c.hour, c.minute);
        // A new card for each time, since the check is on the phase a card picks when it opens.
        DailyCheckInCard card(f.journal, f.wellness, [&f] { return f.now; });
        EXPECT_TRUE(card.phaseButton(c.phase)->isChecked()) << c.hour;
    }

    // No sleep logged: the stepper's night goes in, from 23:30 to 07:00, and the mood is okay.
    f.now = at(2026, 3, 10, 6, 0);
    DailyCheckInCard card(f.journal, f.wellness, [&f] { return f.now; });
    card.show();
    // `isVisible()` is true just for widgets really on screen, hence the `show()` before it.
    ASSERT_TRUE(card.sleepStepper()->isVisible());
    card.qualityPicker()->setCurrentIndex(int(SleepQuality::fair));
    card.intentionField()->setPlainText(QStringLiteral("  Ship the draft \n"));
    card.saveButton()->click();
    const auto entry = f.journal.entry(f.now);
    ASSERT_TRUE(entry);
    // The text is stored without the spaces and line break around it.
    EXPECT_EQ(entry->intention, QStringLiteral("Ship the draft"));
    EXPECT_EQ(entry->sleepHours, 7.5);
    EXPECT_EQ(entry->morningAt, f.now);
    EXPECT_EQ(entry->mood, MoodLevel::okay);
    ASSERT_EQ(f.wellness.sleepLogs().size(), 1);
    EXPECT_EQ(f.wellness.sleepLogs()[0].bedtime, at(2026, 3, 9, 23, 30));
    // The clock says 06:00, yet the night ends at 07:00: the wake time is a fixed hour, not the
    // moment of saving. Counting 7.5 hours back from it gives 23:30 on the day before, so the
    // bedtime falls on 9 March.
    EXPECT_EQ(f.wellness.sleepLogs()[0].wakeTime, at(2026, 3, 10, 7, 0));
    EXPECT_EQ(f.wellness.sleepLogs()[0].quality, SleepQuality::fair);
    EXPECT_FALSE(card.sleepStepper()->isVisible());
    EXPECT_EQ(card.sleepSummary()->text(), QStringLiteral("Slept 7.5h · Fair"));
    EXPECT_TRUE(card.moodButton(MoodLevel::okay)->isChecked());
    EXPECT_EQ(card.saveButton()->text(), QStringLiteral("Saved"));

    // Saving again with the night logged writes no second night and keeps the hours.
    card.sleepStepper()->setValue(9);
    f.now = f.now.addSecs(600);
    card.saveButton()->click();
    EXPECT_EQ(f.wellness.sleepLogs().size(), 1);
    EXPECT_EQ(f.journal.entry(f.now)->sleepHours, 7.5);
    // `now` is 06:10 at the second save, but the entry keeps the moment of the first one.
    EXPECT_EQ(f.journal.entry(f.now)->morningAt, at(2026, 3, 10, 6, 0));

    // A mood tap sets the day's mood and adds a mood entry each time.
    card.energyButton(WellnessEnergyLevel::high)->click();
    card.moodButton(MoodLevel::great)->click();
    card.moodButton(MoodLevel::great)->click();
    EXPECT_EQ(f.journal.entry(f.now)->mood, MoodLevel::great);
    // Both taps were on the same mood. The day's entry holds one mood, while the wellness list
    // grows by one per tap.
    ASSERT_EQ(f.wellness.moodEntries().size(), 2);
    EXPECT_EQ(f.wellness.moodEntries()[0].energy, WellnessEnergyLevel::high);

    // Switching to the evening drops unsaved text and fills the evening's from the journal.
    card.intentionField()->setPlainText(QStringLiteral("unsaved"));
    card.phaseButton(DailyCheckIn::Phase::evening)->click();
    EXPECT_EQ(card.saveButton()->text(), QStringLiteral("Save Evening Reflection"));
    // Nothing but spaces and a line break, which trims down to an empty text.
    card.gratitudeField()->setPlainText(QStringLiteral(" \n "));
    card.reflectionField()->setPlainText(QStringLiteral("Good day"));
    card.saveButton()->click();
    EXPECT_EQ(f.journal.entry(f.now)->gratitude, QString());
    EXPECT_EQ(f.journal.entry(f.now)->reflection, QStringLiteral("Good day"));
    // Going back to the morning reads the journal again, so the saved intention stands there and
    // the word "unsaved" is gone.
    card.phaseButton(DailyCheckIn::Phase::morning)->click();
    EXPECT_EQ(card.intentionField()->toPlainText(), QStringLiteral("Ship the draft"));
}

// Over a journal still being read: the evening saved before the read is back writes only
// the text typed, so the day's stored texts and mood stay, and the texts read fill the
// fields not edited.
TEST(DailyCheckInCard, AReflectionSavedWhileTheJournalIsReadKeepsTheDaysStoredEntry) {
    Fixture f;
    // 20:00 puts the card in its evening phase, so the save below writes the evening texts and
    // `eveningAt`.
    f.now = at(2026, 3, 10, 20);
    f.journal.update(f.now, [](JournalEntry& e) {
        e.mood = MoodLevel::great;
        e.intention = QStringLiteral("Write");
        e.gratitude = QStringLiteral("Tea");
        e.reflection = QStringLiteral("Earlier");
    });
    // Opened on the file that `f.journal` has just written, with the read still under way. The
    // fixture's own store is not used for the card, since it already holds the entry and nothing
    // would be left to merge.
    DailyRitualStore late(dataPath(QStringLiteral("Life/journal.json")), f.s.protection, nullptr, nullptr, true);
    DailyCheckInCard card(late, f.wellness, [&f] { return f.now; });
    card.show();
    // If the read were already back, the test would pass through an ordinary save and prove
    // nothing about merging.
    ASSERT_TRUE(late.isLoading());
    EXPECT_TRUE(card.gratitudeField()->toPlainText().isEmpty());
    card.reflectionField()->setPlainText(QStringLiteral(" Went well "));
    card.saveButton()->click();

    ts::test::drainWorkers();
    // The stored entry and the typed reflection come together once loading ends, so nothing about
    // the merged entry can be checked before this.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !late.isLoading(); }));
    const auto entry = late.entry(f.now);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->reflection, QStringLiteral("Went well"));
    // The gratitude field was empty when Save was clicked. An empty field that nobody edited must
    // not count as a text that was cleared, or "Tea" would be lost.
    EXPECT_EQ(entry->gratitude, QStringLiteral("Tea"));
    EXPECT_EQ(entry->intention, QStringLiteral("Write"));
    EXPECT_EQ(entry->mood, MoodLevel::great) << "the default mood is for a day without one";
    EXPECT_EQ(entry->eveningAt, f.now);
    EXPECT_EQ(card.gratitudeField()->toPlainText(), QStringLiteral("Tea"));
    // The edited field keeps the spaces as typed, although the store holds the trimmed text: the
    // finished read must not write over what the user has in hand.
    EXPECT_EQ(card.reflectionField()->toPlainText(), QStringLiteral(" Went well "));
    EXPECT_TRUE(card.moodButton(MoodLevel::great)->isChecked());
}

// The Today list's sections follow the state of today.
TEST(LifeTodayList, SectionsFollowTheStateOfToday) {
    TodayFixture f;
    f.refresh();
    {
        // This list is never shown, so `isVisible()` would be false for all its parts.
        // `isVisibleTo(&today)` tells whether a part would be visible if the list were.
        LifeTodayList today(f.context());
        EXPECT_EQ(today.streakLabel()->text(), QStringLiteral("Check in today to start a streak"));
        EXPECT_FALSE(today.habitsCountLabel()->isVisibleTo(&today));
        EXPECT_FALSE(today.goalCheckInButton()->isVisibleTo(&today));
        EXPECT_FALSE(today.recoverySection()->isVisibleTo(&today));
        EXPECT_FALSE(today.actionsFooter()->isVisibleTo(&today));
        EXPECT_TRUE(today.nothingComingUp()->isVisibleTo(&today));
        EXPECT_EQ(today.checkInHeader()->text(), QStringLiteral("Morning Check-in"));
        EXPECT_TRUE(today.checkInCard());
        EXPECT_TRUE(today.checkInFooter()->isVisibleTo(&today));
    }

    // A check-in yesterday: a one-day streak. Four habits, two done.
    f.journal.update(f.now.addDays(-1), [](JournalEntry& e) { e.intention = QStringLiteral("x"); });
    QList<Habit> habits{daily(QStringLiteral("A")), daily(QStringLiteral("B")), daily(QStringLiteral("C")),
                        daily(QStringLiteral("D"))};
    f.habits.setHabits(habits);
    f.habits.toggleCompletion(habits[0].id, f.now);
    f.habits.toggleCompletion(habits[1].id, f.now);
    // Five actions, a burnout reading, two goals due and seven bills due this week.
    for (int i = 0; i < 5; ++i)
        f.connected << signal(QStringLiteral("Action %1").arg(i), WorkSignal::Severity::watch,
                              QStringLiteral("Do %1").arg(i));
    f.burnout.level = BurnoutAssessment::Level::low;
    f.burnout.score = 20;
    // Made 8 and 9 days ago and never checked in, both goals count as due. The goal check-in test
    // below has one made 2 days ago that does not.
    LifeGoal g1 = LifeGoal::blank(f.now.addDays(-8)), g2 = LifeGoal::blank(f.now.addDays(-9));
    g1.title = QStringLiteral("Run");
    g2.title = QStringLiteral("Save");
    g1.keyResults = g2.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("km"), 1, 10, QStringLiteral("km")}};
    // The shared assignment gave both goals a key result with the same id. Ids are what key
    // results are found by, so the second gets its own.
    g2.keyResults[0].id = QUuid::createUuid();
    f.goals.setGoals({g1, g2});
    QList<Bill> bills;
    // Due one to six days from now, six bills fill the coming-up list exactly, so no "more" line
    // appears yet.
    for (int i = 1; i <= 6; ++i) bills << bill(QStringLiteral("Bill %1").arg(i), f.now.addDays(i));
    f.admin.setBills(bills);
    f.refresh();

    LifeTodayList today(f.context());
    // The testers end the run on a model that breaks Qt's rules, and they keep watching through
    // the refreshes and removals below. They are declared after `today` and so are destroyed
    // before the models they watch.
    QAbstractItemModelTester actionsTester(today.actionsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester comingTester(today.comingUpModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(today.streakLabel()->text(), QStringLiteral("1-day check-in streak"));
    EXPECT_EQ(today.habitsCountLabel()->text(), QStringLiteral("2/4 habits"));
    // The count stays in the secondary colour while habits are open; it turns green further down,
    // when all four are done.
    EXPECT_EQ(textColor(today.habitsCountLabel()), ts::design::secondaryLabel(today.palette()));
    EXPECT_EQ(today.goalCheckInButton()->text(), QStringLiteral("Weekly goal check-in · 2 goals"));
    // Five signals went in and four rows come out: the list shows four actions at a time.
    EXPECT_EQ(today.actionsModel()->rowCount(), 4);
    EXPECT_EQ(today.actionsFooter()->text(),
              QStringLiteral("Ranked across bills, health, habits, people, inbox and calendar."));
    EXPECT_TRUE(today.recoverySection()->isVisibleTo(&today));
    ASSERT_TRUE(today.burnoutCard());
    EXPECT_EQ(today.burnoutCard()->levelLabel()->text(), QStringLiteral("Burnout risk: Low"));
    EXPECT_EQ(today.comingUpModel()->rowCount(), 6);
    EXPECT_FALSE(today.moreInLifeAdmin()->isVisibleTo(&today));

    // A seventh bill does not lengthen the list: six rows stay and the label counts the rest, 7 -
    // 6 = 1.
    bills << bill(QStringLiteral("Bill 7"), f.now.addDays(6));
    f.admin.setBills(bills);
    f.habits.toggleCompletion(habits[2].id, f.now);
    f.habits.toggleCompletion(habits[3].id, f.now);
    // A check-in today takes the goal off the due ones, leaving one, and the button changes to the
    // singular "1 goal".
    g2.lastCheckIn = f.now;
    f.goals.setGoals({g1, g2});
    // The same list object is read before and after, so these checks also cover that it follows a
    // hub refresh without being rebuilt by the test.
    f.refresh();
    EXPECT_EQ(today.comingUpModel()->rowCount(), 6);
    EXPECT_TRUE(today.moreInLifeAdmin()->isVisibleTo(&today));
    EXPECT_EQ(today.moreInLifeAdmin()->text(), QStringLiteral("1 more in Life Admin"));
    EXPECT_EQ(today.habitsCountLabel()->text(), QStringLiteral("4/4 habits"));
    EXPECT_EQ(textColor(today.habitsCountLabel()),
              ts::design::readableText(ts::design::systemGreen(), today.palette()));
    EXPECT_EQ(today.goalCheckInButton()->text(), QStringLiteral("Weekly goal check-in · 1 goal"));

    // Setting every action aside keeps the focus line and says why the list is empty.
    while (today.actionsModel()->rowCount() > 0) today.setActionAside(0);
    // Reached when no row is left. Actions beyond the four shown have to be set aside too, because
    // they move up as rows go.
    EXPECT_EQ(today.actionsFooter()->text(),
              QStringLiteral("You set today's suggestions aside. Any that still matter come back tomorrow."));
    EXPECT_FALSE(today.focusLabel()->text().isEmpty());
    const QString dismissed = f.s.preferences.stringValue(LifeDailyFocus::dismissedActionsKey, {});
    EXPECT_TRUE(dismissed.startsWith(QStringLiteral("2026-03-10\n")));
    // The value is the day on the first line and then one line per action set aside, with no line
    // break at the end, so three actions would give three line breaks. The count is held against
    // the hub's actions and not against the four rows.
    EXPECT_EQ(dismissed.count(u'\n'), f.hub.lifeToday().actions.size());
    EXPECT_TRUE(f.s.preferences.contains(LifeDailyFocus::actionHistoryKey));

    // The burnout reading comes from the context's callback and not from the hub, so `rebuild()`
    // is enough to pick it up.
    f.burnout.level = BurnoutAssessment::Level::unknown;
    today.rebuild();
    EXPECT_FALSE(today.recoverySection()->isVisibleTo(&today));
}

// After the check-in: the summary, Edit brings the card back, the evening ends the edit.
TEST(LifeTodayList, CheckInSummaryAndEdit) {
    TodayFixture f;
    // The entry has what a saved morning check-in leaves: a mood, an intention and the morning
    // moment.
    f.journal.update(f.now, [&f](JournalEntry& e) {
        e.mood = MoodLevel::good;
        e.intention = QStringLiteral("Finish the report");
        e.morningAt = f.now;
    });
    f.refresh();
    LifeTodayList today(f.context());
    EXPECT_TRUE(today.checkInSummary()->isVisibleTo(&today));
    EXPECT_FALSE(today.checkInCard());
    EXPECT_FALSE(today.checkInFooter()->isVisibleTo(&today));
    // The summary's labels are found by object name, so a renamed label makes `findChild` return
    // null here.
    EXPECT_EQ(today.findChild<QLabel*>(QStringLiteral("summaryMood"))->text(), QStringLiteral("Feeling good"));
    EXPECT_EQ(today.findChild<QLabel*>(QStringLiteral("summaryIntention"))->text(),
              QStringLiteral("\u201CFinish the report\u201D"));
    today.editCheckInButton()->click();
    EXPECT_TRUE(today.checkInCard());
    EXPECT_FALSE(today.checkInSummary()->isVisibleTo(&today));

    // 16:00 is past the change to evening, and the entry has no evening part yet, so the card is
    // due again.
    f.now = at(2026, 3, 10, 16);
    f.refresh();
    EXPECT_EQ(today.checkInHeader()->text(), QStringLiteral("Evening Reflection"));
    EXPECT_TRUE(today.checkInCard());
    f.journal.update(f.now, [&f](JournalEntry& e) {
        e.reflection = QStringLiteral("Fine");
        e.eveningAt = f.now;
    });
    // The card had been brought back with Edit. A saved evening must end that state as well, or
    // the card would stay open in place of the summary.
    f.refresh();
    EXPECT_TRUE(today.checkInSummary()->isVisibleTo(&today));
    // The journal still holds the morning's intention; the evening summary just leaves it out.
    EXPECT_FALSE(today.findChild<QLabel*>(QStringLiteral("summaryIntention"))->isVisibleTo(&today));
}

// Adding an action's task: its title cut to 200 characters, priority by severity; the action
// leaves the list 0.8 s later, and never once the list is gone.
TEST(LifeTodayList, ActionTasksAndPaidBills) {
    // The last character is an e followed by a combining accent, so the string has 202 code units
    // but 201 characters. Cutting to 200 characters drops the pair as a whole; a cut in the middle
    // of it would leave a bare e.
    const QString long201 = QString(200, u'a') + QStringLiteral("e\u0301");  // 201 characters, the last two code units
    // Just an urgent signal gives a high priority; watch and info both end at medium.
    const struct {
        WorkSignal::Severity severity;
        TaskPriority priority;
    } cases[] = {{WorkSignal::Severity::urgent, TaskPriority::high},
                 {WorkSignal::Severity::watch, TaskPriority::medium},
                 {WorkSignal::Severity::info, TaskPriority::medium}};
    const QDateTime now = at(2026, 3, 10, 9);
    for (const auto& c : cases) {
        const SecretaryTask t = taskForAction(signal(QStringLiteral("T"), c.severity, long201), now);
        EXPECT_EQ(t.priority, c.priority);
        EXPECT_EQ(t.title, QString(200, u'a'));
        EXPECT_EQ(t.dueDate, now);
        EXPECT_EQ(t.category, TaskCategory::general);
    }

    TodayFixture f;
    f.connected << signal(QStringLiteral("Pay rent"), WorkSignal::Severity::urgent, QStringLiteral("Pay the rent"))
                << signal(QStringLiteral("Call mum"), WorkSignal::Severity::watch);
    // Bills are listed by due date, so Gym in two days is row 0 and Rent in three days is row 1.
    // The `markPaid` calls below rely on that.
    Bill gone = bill(QStringLiteral("Gym"), f.now.addDays(2));
    Bill rent = bill(QStringLiteral("Rent"), f.now.addDays(3));
    // A recurring bill can be paid again and again, so `paidCount` would show a payment booked
    // twice.
    rent.isRecurring = true;
    f.admin.setBills({gone, rent});
    f.refresh();
    {
        LifeTodayList today(f.context());
        const int rentRow = rowOf(*today.actionsModel(), QStringLiteral("Pay rent"));
        ASSERT_GE(rentRow, 0);
        today.addActionTask(rentRow);
        ASSERT_EQ(f.secretary.tasks().size(), 1);
        EXPECT_EQ(f.secretary.tasks().last().title, QStringLiteral("Pay the rent"));
        EXPECT_EQ(f.secretary.tasks().last().priority, TaskPriority::high);
        // The row stays for the moment and is marked as added, which is how the second call below
        // finds nothing to do.
        EXPECT_TRUE(today.actionsModel()->index(rentRow).data(LifeActionsModel::AddedRole).toBool());
        today.addActionTask(rentRow);                                                   // once only
        today.addActionTask(rowOf(*today.actionsModel(), QStringLiteral("Call mum")));  // no suggested task
        EXPECT_EQ(f.secretary.tasks().size(), 1);
        // Counted before the event loop runs, so the added row is still in it. The wait allows 3
        // seconds for a removal due after 0.8.
        const int shown = today.actionsModel()->rowCount();
        ASSERT_TRUE(ts::test::waitUntil([&] { return today.actionsModel()->rowCount() == shown - 1; }, 3000));
        EXPECT_EQ(rowOf(*today.actionsModel(), QStringLiteral("Pay rent")), -1);

        // A bill deleted since the list was built stays unpaid; a known one is paid once.
        f.admin.setBills(QList<Bill>{rent});
        // The hub is not refreshed after the store changed, so row 0 still shows Gym. `markPaid`
        // has to look the bill up in the store, and on finding none it must leave both the store
        // and the row's mark alone.
        today.markPaid(0);
        EXPECT_EQ(f.admin.bills().first().paidCount, 0);
        EXPECT_FALSE(today.comingUpModel()->index(0).data(ComingUpModel::PaidRole).toBool());
        today.markPaid(1);
        EXPECT_EQ(f.admin.bills().first().paidCount, 1);
        EXPECT_TRUE(today.comingUpModel()->index(1).data(ComingUpModel::PaidRole).toBool());
        // Row 1 already carries the paid mark, so the second call books nothing and the count
        // stays 1.
        today.markPaid(1);
        EXPECT_EQ(f.admin.bills().first().paidCount, 1);
    }
    // The list goes before its 0.8 s are up: nothing runs afterwards.
    f.connected = {signal(QStringLiteral("Renew passport"), WorkSignal::Severity::watch, QStringLiteral("Book"))};
    f.refresh();
    // Read just before the list is made, so a difference later can come from this list alone.
    const QString before = f.s.preferences.stringValue(LifeDailyFocus::dismissedActionsKey, {});
    {
        LifeTodayList today(f.context());
        today.addActionTask(0);
    }
    // One second outlasts the 0.8 s delay. A delayed call that was not tied to the list's life
    // would run in this time, on an object already destroyed.
    QTest::qWait(1000);
    EXPECT_EQ(f.s.preferences.stringValue(LifeDailyFocus::dismissedActionsKey, {}), before);
}

// The journal: search over the three texts only, deletion through the filter, the week.
TEST(LifeJournal, SearchDeleteAndWeekDots) {
    Fixture f;
    // Today and yesterday make the two-day streak; the entry a week back is cut off by the gap and
    // does not lengthen it.
    const QDateTime d1 = f.now, d2 = f.now.addDays(-1), d3 = f.now.addDays(-7);
    f.journal.update(d1, [](JournalEntry& e) {
        e.intention = QStringLiteral("Write the Report");
        e.mood = MoodLevel::great;
    });
    f.journal.update(d2, [](JournalEntry& e) { e.gratitude = QStringLiteral("sunny walk"); });
    f.journal.update(d3, [](JournalEntry& e) {
        e.reflection = QStringLiteral("report went well");
        e.sleepHours = 7.5;
    });
    LifeJournalView view(f.journal, [&f] { return f.now; });
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 entries"));
    EXPECT_EQ(view.streakLabel()->text(), QStringLiteral("2-day check-in streak"));
    const struct {
        // A blank search keeps all three rows. "REPORT" finds an intention and a reflection
        // whatever the case. The mood "great", the 7.5 hours and the dates are all stored, yet
        // searching for them finds nothing.
        const char* search;
        int rows;
    } cases[] = {{"", 3}, {" ", 3}, {"REPORT", 2}, {"sunny", 1}, {"great", 0}, {"7.5", 0}, {"2026", 0}, {"March", 0}};
    for (const auto& c : cases) {
        view.searchField()->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(view.model()->rowCount(), c.rows) << c.search;
    }
    // The last search, "March", is still in the field, so the list is empty because of the filter.
    // The count label goes on counting the journal's entries, not the rows shown.
    EXPECT_TRUE(view.emptyState()->isVisibleTo(&view));
    EXPECT_EQ(view.emptyState()->title()->text(), QStringLiteral("No Matches"));
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 entries"));

    // Deleting the second row of "report" deletes the week-old entry, whatever its place.
    view.searchField()->setText(QStringLiteral("report"));
    const QUuid old = f.journal.entry(d3)->id;
    // Newest first, "report" leaves today's entry in row 0 and the week-old one in row 1. Without
    // the filter, row 1 is yesterday's entry, which a delete by unfiltered row would take instead.
    ASSERT_EQ(view.model()->index(1, 0).data(JournalListModel::IdRole).toUuid(), old);
    // Row 7 does not exist and is passed over, so one entry goes and two remain.
    view.deleteRows({1, 7});
    ASSERT_EQ(f.journal.entries().size(), 2);
    EXPECT_FALSE(f.journal.entry(d3));
    EXPECT_TRUE(f.journal.entry(d2));

    // Week dots: today fills the last dot, six days ago the first, seven days ago none.
    const DaySet days{ts::Calendar::startOfDay(f.now), ts::Calendar::startOfDay(f.now.addDays(-6)),
                      ts::Calendar::startOfDay(f.now.addDays(-7))};
    const auto dots = LifeTodayText::weekDots(days, f.now);
    // The dots cover seven days with today last: index 6 is today and index 0 is six days ago. Of
    // the three days in the set, the one seven days back falls outside, which leaves a count of 2.
    EXPECT_EQ(dots.filled, (QList<bool>{true, false, false, false, false, false, true}));
    EXPECT_EQ(dots.count, 2);

    f.journal.remove({f.journal.entries()[0].id, f.journal.entries()[1].id});
    // The word "report" is still in the field. Clearing it makes the empty state speak of an empty
    // journal and not of a search without matches.
    view.searchField()->clear();
    EXPECT_EQ(view.emptyState()->title()->text(), QStringLiteral("Your Journal Starts Today"));
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 entries"));
}

// The goal check-in: due goals only, numbers as typed (negatives 0, unreadable or infinite
// ones refused), a check-in moment for each goal shown.
TEST(GoalCheckIn, SavesTypedNumbersOfTheGoalsShown) {
    Fixture f;
    {
        GoalCheckInSheet none(f.goals, [&f] { return f.now; });
        EXPECT_TRUE(none.emptyState());
        EXPECT_FALSE(none.saveButton()->isEnabled());
    }
    // Ten days without a check-in makes a goal due; two days does not.
    LifeGoal due = LifeGoal::blank(f.now.addDays(-10)), fresh = LifeGoal::blank(f.now.addDays(-2));
    due.title = QStringLiteral("Run");
    fresh.title = QStringLiteral("Read");
    due.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("Distance"), 3, 10, QStringLiteral("km")},
                      KeyResult{QUuid::createUuid(), QStringLiteral("Runs"), 1, 4, QStringLiteral("runs")}};
    fresh.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("Books"), 1, 12, {}}};
    f.goals.setGoals({due, fresh});

    GoalCheckInSheet sheet(f.goals, [&f] { return f.now; });
    EXPECT_EQ(sheet.goalTitles(), QStringList{QStringLiteral("Run")});
    QLineEdit* distance = sheet.valueField(due.keyResults[0].id);
    QLineEdit* runs = sheet.valueField(due.keyResults[1].id);
    ASSERT_TRUE(distance && runs);
    sheet.show();
    // Cancel and Save sit in the shared button box at the bottom, under everything else.
    auto* box = qobject_cast<QDialogButtonBox*>(sheet.saveButton()->parentWidget());
    ASSERT_TRUE(box);
    EXPECT_EQ(sheet.cancelButton()->parentWidget(), box);
    EXPECT_EQ(box->buttonRole(sheet.cancelButton()), QDialogButtonBox::RejectRole);
    // Direct children are enough, since the buttons sit inside the box. Hidden ones are skipped
    // because their geometry says nothing about the layout seen.
    for (QWidget* child : sheet.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != box && child->isVisible()) {
            EXPECT_LE(child->geometry().bottom(), box->geometry().top());
        }
    // 1e400 is beyond the largest double, about 1.8e308, so it reads as infinite and Save goes
    // off.
    QTest::keyClicks(distance, QStringLiteral("1e400"));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    // Typed keys are added to the text already there, so the old text is selected first to be
    // replaced.
    distance->selectAll();
    QTest::keyClicks(distance, QStringLiteral("25"));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    // 25 of a target of 10 is two and a half times the goal, but the bar stops at its full value
    // of 1000. The number itself is saved as typed, as the 25 checked below shows.
    EXPECT_EQ(sheet.progressBar(due.keyResults[0].id)->value(), 1000);
    runs->selectAll();
    // A negative number can be read, so it does not block Save; it is stored as 0.
    QTest::keyClicks(runs, QStringLiteral("-2"));
    ts::test::saveScreenshot(sheet, QStringLiteral("goal-check-in"));
    sheet.saveButton()->click();
    const LifeGoal savedDue = f.goals.goals()[0], savedFresh = f.goals.goals()[1];
    EXPECT_EQ(savedDue.keyResults[0].current, 25);
    EXPECT_EQ(savedDue.keyResults[1].current, 0);
    EXPECT_EQ(savedDue.lastCheckIn, f.now);
    // The sheet did not show this goal, so saving must neither stamp a check-in on it nor touch
    // its numbers. A stamp would put off the day it falls due.
    EXPECT_FALSE(savedFresh.lastCheckIn);
    EXPECT_EQ(savedFresh.keyResults[0].current, 1);
}

// Today's habits card: the starter chips without habits, a chip's habit, and the water row.
TEST(TodayHabitsCard, StartersProgressAndWater) {
    Fixture f;
    Habit archived = daily(QStringLiteral("Old"));
    // An archived habit does not count as having habits, so the starter chips still appear.
    archived.isArchived = true;
    f.habits.setHabits({archived});
    TodayHabitsCard card(f.habits);
    card.resize(300, 400);
    card.show();
    EXPECT_TRUE(card.starterChips()->isVisible());
    card.starterChips()->chip(QStringLiteral("Read 10 pages"))->click();
    // The store holds two habits, the archived one and the new one, while the card's count below
    // reads "0/1" because it leaves the archived one out.
    ASSERT_EQ(f.habits.habits().size(), 2);
    const Habit added = f.habits.habits().first();  // added in front, as every new habit
    EXPECT_EQ(added.category, HabitCategory::learning);
    EXPECT_EQ(added.icon, QStringLiteral("book.fill"));
    EXPECT_EQ(added.colorName, QStringLiteral("orange"));
    EXPECT_FALSE(card.starterChips()->isVisible());
    EXPECT_EQ(card.countLabel()->text(), QStringLiteral("0/1"));

    // Chips stand two in a row from 288 wide (140 + 8 + 140), one below.
    FlowChips chips({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {});
    chips.show();
    // n chips in a row need 140n + 8(n - 1) in width: two need 288 and three need 436. At 287 the
    // second chip is one short, so the chips stand in a single column.
    for (const auto& [width, columns] : {std::pair{287, 1}, std::pair{288, 2}, std::pair{436, 3}}) {
        chips.resize(width, 200);
        EXPECT_EQ(chips.columns(), columns) << width;
    }

    HydrationRow water(f.wellness);
    EXPECT_EQ(water.label()->text(), QStringLiteral("Water 0/8 glasses"));
    // With no glass logged there is nothing to take away; the button comes on with the first
    // glass.
    EXPECT_FALSE(water.removeButton()->isEnabled());
    water.addButton()->click();
    EXPECT_EQ(water.label()->text(), QStringLiteral("Water 1/8 glasses"));
    EXPECT_TRUE(water.removeButton()->isEnabled());
}

// The hub opens on Today with what the day holds: the actions, the bill coming up, the
// habits and the burnout reading. A picture of it, to look at.
TEST(LifeTodayList, TheHubOpensOnTodayWithWhatTheDayHolds) {
    TodayFixture f;
    f.connected << signal(QStringLiteral("Pay the electricity bill"), WorkSignal::Severity::urgent,
                          QStringLiteral("Pay the electricity bill"))
                << signal(QStringLiteral("Reply to Sam"), WorkSignal::Severity::watch);
    // One bill shows in two places: as a row coming up, and as the hub's own action "1 bill due
    // this week".
    f.admin.setBills({bill(QStringLiteral("Phone"), f.now.addDays(2))});
    f.habits.setHabits({daily(QStringLiteral("Walk")), daily(QStringLiteral("Read"))});
    f.burnout = BurnoutAssessment{42, BurnoutAssessment::Level::moderate, {QStringLiteral("Short sleep")}, {}};
    f.refresh();
    LifeHubView hub(f.context());
    hub.resize(760, 1800);
    hub.show();
    QCoreApplication::processEvents();
    // The cast gives null if the hub opens on another segment, so this also checks where it opens.
    auto* today = qobject_cast<LifeTodayList*>(hub.segmentContent());
    ASSERT_TRUE(today);
    QStringList actions, coming;
    for (int r = 0; r < today->actionsModel()->rowCount(); ++r)
        actions << today->actionsModel()->index(r, 0).data().toString();
    for (int r = 0; r < today->comingUpModel()->rowCount(); ++r)
        coming << today->comingUpModel()->index(r, 0).data().toString();
    // The urgent signal first, the bill of the week next, the signal to watch last.
    EXPECT_EQ(actions, (QStringList{"Pay the electricity bill", "1 bill due this week", "Reply to Sam"}));
    EXPECT_EQ(coming, QStringList{"Phone"});
    EXPECT_EQ(today->habitsCountLabel()->text(), QStringLiteral("0/2 habits"));
    EXPECT_TRUE(today->recoverySection()->isVisible());
    ASSERT_TRUE(today->burnoutCard());
    EXPECT_EQ(today->burnoutCard()->levelLabel()->text(), QStringLiteral("Burnout risk: Moderate"));
    ts::test::saveScreenshot(hub, QStringLiteral("life-today"));
}

// Deleted journal rows come back with all their fields on Edit › Undo, saved, after the
// screen has closed; Redo deletes them again.
TEST(LifeJournal, DeletedRowsAreUndone) {
    Fixture f;
    // Days 0, 1 and 3 become rows 0, 1 and 2, newest first.
    for (int day : {0, 1, 3})
        f.journal.update(f.now.addDays(-day), [day](JournalEntry& e) {
            e.intention = QStringLiteral("Intention %1").arg(day);
            e.mood = MoodLevel::good;
            e.sleepHours = 7;
        });
    // Whole entries are kept, so the comparison after the undo covers the ids, moods and hours
    // along with the texts.
    const QList<JournalEntry> before = f.journal.entries();
    UndoWindow window;
    window.open<LifeJournalView>(f.journal, [&f] { return f.now; });
    auto* list = window.screen->findChild<QListView*>(QStringLiteral("journalList"));
    ASSERT_TRUE(list);
    list->setFocus();
    // Setting the current row can replace the selection, so it comes first and row 0 is added to
    // it afterwards. Rows 0 and 2 are then selected with row 1 between them left out, so the undo
    // has to put entries back on both sides of it.
    list->setCurrentIndex(list->model()->index(2, 0));
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(f.journal.entries().size(), 1);
    // From here the list and its view no longer exist, so the undo step has to work on the journal
    // store alone.
    window.closeScreen();

    EXPECT_EQ(window.undoText(), QStringLiteral("Undo Delete Entries"));
    window.stack->undo();
    EXPECT_EQ(f.journal.entries(), before);
    // A second store on the same file reads what was written, which shows that the undo reached
    // the disk and not just the memory of `f.journal`.
    DailyRitualStore saved{dataPath(QStringLiteral("Life/journal.json")), f.s.protection};
    EXPECT_EQ(saved.entries(), before);

    window.stack->redo();
    ASSERT_EQ(f.journal.entries().size(), 1);
    // Redo takes the same two entries again and leaves the middle one, from day 1, unchanged.
    EXPECT_EQ(f.journal.entries().first(), before.at(1));
}
