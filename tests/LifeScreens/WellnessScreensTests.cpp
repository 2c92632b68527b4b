/*
 * Drives the wellness hub and its mood, sleep and check-in dialogs by clicks and keys, then reads
 * the outcome back from labels, colours and the agent's records. Each test builds its own Fixture,
 * which brings the store, the preferences, an agent and the clock f.now; moving f.now moves the
 * time the agents see. Dialogs and hub share the agent, so what a dialog saves shows up in the hub
 * without a refresh. To test a changed setting or what was really saved, a test builds a second
 * agent over the same store and preferences.
 */
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Life/Screens/WellnessViews.h"
#include "Tessaly/Life/WellnessDisplay.h"
#include "Tessaly/Platform/StoredValue.h"
#include "tests/LifeScreens/LifeScreensFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace life_screens_test;
using life_test::at;
namespace wd = WellnessDisplay;

namespace {

// The bedtime is counted back from the wake time in whole seconds, so both dates and the duration
// agree: 6.5 hours is 23400 seconds, which takes a wake time of 09:00 back to 02:30.
SleepLog night(const QDateTime& wake, double hours) {
    SleepLog s;
    s.wakeTime = wake;
    s.bedtime = wake.addSecs(qint64(-hours * 3600));
    s.duration = hours;
    return s;
}

}  // namespace

// With nothing logged every card says so; a check-in replaces the check-in card by the score.
TEST(WellnessHub, EmptyStoreThenACheckIn) {
    Fixture f;
    WellnessHubView hub(f.wellness);
    hub.resize(600, 1000);
    // isVisible() is false for a child of a window that is not shown, so the visibility checks
    // below mean something only after this call.
    hub.show();
    // No check-in today: no score, rather than a red 0.
    EXPECT_EQ(hub.scoreRing()->value(), 0);
    EXPECT_EQ(hub.scoreRing()->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(hub.scoreCaption()->text(), QStringLiteral("Complete today's check-in to see your score"));
    EXPECT_EQ(hub.waterValue()->text(), QStringLiteral("0/8"));
    EXPECT_EQ(hub.waterBar()->value(), 0);
    EXPECT_FALSE(hub.minusButton()->isVisible());
    EXPECT_EQ(hub.moodValue()->text(), QStringLiteral("Not logged"));
    EXPECT_EQ(hub.moodButton()->text(), QStringLiteral("Log Mood"));
    // Averages and the debt over no logs are no figures.
    EXPECT_EQ(hub.waterAverage()->text(), QStringLiteral("Last 7 days' avg: \u2014 (none logged before today)"));
    EXPECT_EQ(hub.moodAverage()->text(), QStringLiteral("Weekly avg: \u2014 (no moods logged)"));
    EXPECT_TRUE(hub.sleepValue()->text().isEmpty());
    EXPECT_EQ(hub.sleepAverage()->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(hub.sleepDebt()->text(), QStringLiteral("\u2014"));
    // An unknown debt must not borrow the red that stands for too little sleep, so the dash is
    // checked for its colour as well as its text.
    EXPECT_NE(textColor(hub.sleepDebt()), ts::design::readableText(ts::design::systemRed(), hub.palette()));
    EXPECT_EQ(hub.sleepTarget()->text(), QStringLiteral("8h"));
    EXPECT_TRUE(hub.checkInCard()->isVisible());
    ts::test::saveScreenshot(hub, QStringLiteral("wellness-empty"));

    hub.checkInCard()->findChild<QPushButton*>(QStringLiteral("checkInCard"))->click();
    auto* checkIn = qobject_cast<WellnessCheckInView*>(hub.openDialog());
    ASSERT_TRUE(checkIn);
    // Saved with the pickers as they start and nothing else logged, which scores 60, the lowest
    // score whose word is "Good".
    checkIn->saveButton()->click();
    EXPECT_FALSE(hub.checkInCard()->isVisible());
    EXPECT_EQ(hub.scoreRing()->value(), 60);
    EXPECT_EQ(hub.scoreRing()->text(), QStringLiteral("60"));
    EXPECT_EQ(hub.scoreCaption()->text(), QStringLiteral("Good"));

    // A mood today turns the button into "Update Mood".
    MoodEntry great;
    great.mood = MoodLevel::great;
    great.date = f.now;
    // The entry goes straight to the agent while the hub is open, so the hub has to notice the
    // change by itself.
    f.wellness.addMoodEntry(great);
    EXPECT_EQ(hub.moodValue()->text(), QStringLiteral("Great"));
    EXPECT_EQ(hub.moodAverage()->text(), QStringLiteral("Weekly avg: 5.0/5"));
    // "Okay" is yellow: its word is a darker yellow that reads on the card.
    MoodEntry okay;
    okay.mood = MoodLevel::okay;
    // One minute after the first entry, so this is the latest mood of the day and the card has to
    // switch from "Great" to "Okay".
    okay.date = f.now.addSecs(60);
    f.wellness.addMoodEntry(okay);
    EXPECT_EQ(hub.moodValue()->text(), QStringLiteral("Okay"));
    EXPECT_GE(ts::design::contrastRatio(textColor(hub.moodValue()), ts::design::cardBackground(hub.palette())),
              ts::design::kMinimumTextContrast);
    ts::test::saveScreenshot(hub, QStringLiteral("wellness-mood-okay"));
    EXPECT_EQ(hub.moodButton()->text(), QStringLiteral("Update Mood"));
}

// The bar counts in thousandths of the goal and rounds a half up: 0.5 of 8 is 62.5, shown as 63,
// and 2.5 of 8 is 312.5, shown as 313. The text is rounded separately, to whole glasses.
TEST(WellnessHub, WaterBarMinusAndFigures) {
    Fixture f;
    WellnessHubView hub(f.wellness);
    hub.show();
    hub.halfButton()->click();
    EXPECT_TRUE(hub.minusButton()->isVisible());
    EXPECT_EQ(hub.waterBar()->value(), 63);  // 0.5 of 8
    hub.minusButton()->click();
    EXPECT_FALSE(hub.minusButton()->isVisible());
    EXPECT_EQ(f.wellness.todayWaterTotal(), 0);

    // "%.0f" rounds half to even: 2.5 glasses read 2 while the bar shows the exact share.
    hub.glassButton()->click();
    hub.glassButton()->click();
    hub.halfButton()->click();
    EXPECT_EQ(hub.waterValue()->text(), QStringLiteral("2/8"));
    EXPECT_EQ(hub.waterBar()->value(), 313);
    // Seven more glasses make 9.5, which half to even turns into 10, where 2.5 became 2. The text
    // goes on past the goal while the bar stops at its maximum.
    for (int i = 0; i < 7; ++i) hub.glassButton()->click();
    EXPECT_EQ(hub.waterValue()->text(), QStringLiteral("10/8"));
    EXPECT_EQ(hub.waterBar()->value(), hub.waterBar()->maximum());

    // Progress is the share of the goal held between 0 and 1, so 9 of 8 gives 1 and not 1.125. A
    // goal of 0 counts as reached whatever the total, so 0 / 0 never reaches the bar as a NaN.
    const struct { double total, goal, bar; } bars[] = {{0, 8, 0}, {4, 8, 0.5}, {9, 8, 1}, {0, 0, 1}, {3, 0, 1}};
    for (const auto& c : bars) EXPECT_DOUBLE_EQ(wd::waterProgress(c.total, c.goal), c.bar) << c.total << "/" << c.goal;
    // A goal of 0 from the settings shows a full bar.
    f.s.preferences.set(WellnessSettings::key, QVariantMap{{QStringLiteral("waterGoal"), 0}});
    // This agent is made after the setting is written, so it starts out with the goal of 0.
    HealthWellnessAgent noGoal(f.s.store, f.s.preferences, [&f] { return f.now; });
    WellnessHubView zero(noGoal);
    EXPECT_EQ(zero.waterBar()->value(), zero.waterBar()->maximum());
}

// Logging water shows the minus button without moving the buttons under the pointer.
TEST(WellnessHub, WaterButtonsStayPutWhenLogging) {
    Fixture f;
    WellnessHubView hub(f.wellness);
    hub.resize(683, 700);
    hub.show();
    // The first rectangles are taken only once the window is up and laid out; earlier ones could
    // differ from the later ones for reasons that have nothing to do with the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
    // Maps a widget into the hub's coordinates, so that a shift of any parent in between shows
    // too; pos() alone tells only the place within the direct parent.
    const auto place = [&hub](QWidget* w) { return QRect(w->mapTo(&hub, QPoint(0, 0)), w->size()); };
    const QRect glass = place(hub.glassButton()), half = place(hub.halfButton());
    const QRect average = place(hub.waterAverage());
    QTest::mouseClick(hub.glassButton(), Qt::LeftButton);
    // Layout changes are posted as events. Without handling them here the old geometry would still
    // be in place and the comparisons would pass without testing anything.
    QApplication::processEvents();
    ASSERT_EQ(f.wellness.todayWaterTotal(), 1);
    ASSERT_TRUE(hub.minusButton()->isVisible());
    EXPECT_EQ(place(hub.glassButton()), glass);
    EXPECT_EQ(place(hub.halfButton()), half);
    EXPECT_EQ(place(hub.waterAverage()), average);
    hub.minusButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(place(hub.glassButton()), glass);
}

// Water logged and taken back from the hub is undone, saved, after the hub has closed.
TEST(WellnessHub, WaterChangesAreUndone) {
    Fixture f;
    UndoWindow window;
    window.open<WellnessHubView>(f.wellness);
    auto* glass = window.screen->findChild<QPushButton*>(QStringLiteral("oneGlass"));
    auto* minus = window.screen->findChild<QPushButton*>(QStringLiteral("removeWater"));
    ASSERT_TRUE(glass && minus);
    glass->click();
    // Gives the two glasses different dates, so that the date check after the undo can tell one
    // from the other.
    f.now = f.now.addSecs(60);
    glass->click();
    const QList<WaterLog> both = f.wellness.waterLogs();
    minus->click();
    EXPECT_EQ(f.wellness.todayWaterTotal(), 1);
    EXPECT_EQ(window.undoText(), u"Undo Remove Water");
    window.closeScreen();

    // The stack holds log, log and remove. The first undo brings the second glass back with its
    // own id and date, the next two take both glasses away, and the redo logs the first one again,
    // which leaves one.
    window.stack->undo();
    ASSERT_EQ(f.wellness.waterLogs().size(), 2);
    EXPECT_EQ(f.wellness.waterLogs().at(1).id, both.at(1).id);
    EXPECT_EQ(f.wellness.waterLogs().at(1).date, both.at(1).date);
    EXPECT_EQ(window.undoText(), u"Undo Log Water");
    window.stack->undo();
    window.stack->undo();
    EXPECT_EQ(f.wellness.todayWaterTotal(), 0);
    window.stack->redo();
    // A fresh agent reads the store rather than the memory of f.wellness, so this shows that the
    // redo was saved as well.
    EXPECT_EQ(HealthWellnessAgent(f.s.store, f.s.preferences, [&f] { return f.now; }).waterLogs().size(), 1);
}

// The sleep debt against the target (8 h): clamped at 0, red only beyond one hour.
TEST(WellnessHub, SleepDebtBands) {
    Fixture f;
    WellnessHubView hub(f.wellness);
    const struct {
        double average;
        const char* debt;
        bool red;
    } cases[] = {{8.5, "0.0h", false}, {7.0, "1.0h", false}, {6.5, "1.5h", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.average);
        // Two nights of equal length make the average the case's own figure. The debt is the
        // target less that average: 8 - 6.5 gives 1.5h in red, 8 - 7 gives exactly 1.0h, still
        // green, and 8 - 8.5 stops at 0.0h.
        f.wellness.setSleepLogs({night(f.now.addDays(-1), c.average), night(f.now, c.average)});
        EXPECT_EQ(hub.sleepDebt()->text(), QString::fromUtf8(c.debt));
        EXPECT_EQ(textColor(hub.sleepDebt()),
                  ts::design::readableText(c.red ? ts::design::systemRed() : ts::design::systemGreen(), hub.palette()));
    }
    EXPECT_EQ(hub.sleepValue()->text(), QStringLiteral("6.5h"));

    // Each band is tested at both its ends, so a shifted limit is caught on either side. A score
    // of 101 lies outside 0 to 100 and gets the lowest word instead of counting as excellent.
    const struct {
        int score;
        const char* word;
        const char* color;
    } bands[] = {{0, "Needs attention", "red"}, {39, "Needs attention", "red"}, {40, "Fair", "orange"},
                 {59, "Fair", "orange"},        {60, "Good", "blue"},           {79, "Good", "blue"},
                 {80, "Excellent", "green"},    {100, "Excellent", "green"},    {101, "Needs attention", "red"}};
    for (const auto& b : bands) {
        EXPECT_EQ(wd::scoreBand(b.score).word, QString::fromUtf8(b.word)) << b.score;
        EXPECT_EQ(wd::scoreBand(b.score).color, QString::fromUtf8(b.color)) << b.score;
    }
}

// The mood dialog stores exactly its choice; Cancel stores nothing and a new one starts over.
TEST(WellnessLogs, MoodDialogStoresItsRecord) {
    Fixture f;
    {
        MoodLogView log(f.wellness);
        EXPECT_TRUE(log.moodButton(MoodLevel::okay)->isChecked());
        EXPECT_TRUE(log.energyButton(WellnessEnergyLevel::moderate)->isChecked());
        // Mood, energy and notes are all moved away from their starting values before the cancel,
        // so that anything stored would be noticed.
        log.moodButton(MoodLevel::bad)->click();
        log.energyButton(WellnessEnergyLevel::depleted)->click();
        log.notesField()->setPlainText(QStringLiteral("long day"));
        log.reject();
    }
    EXPECT_TRUE(f.wellness.moodEntries().isEmpty());

    MoodLogView log(f.wellness);
    EXPECT_EQ(log.mood(), MoodLevel::okay);
    EXPECT_EQ(log.energy(), WellnessEnergyLevel::moderate);
    log.show();
    ts::test::saveScreenshot(log, QStringLiteral("mood-log"));
    // The key goes to the dialog itself; inside the notes field Return would start a new line.
    QTest::keyClick(&log, Qt::Key_Return);  // Return saves
    ASSERT_EQ(f.wellness.moodEntries().size(), 1);
    const MoodEntry saved = f.wellness.moodEntries().first();
    EXPECT_EQ(saved.mood, MoodLevel::okay);
    EXPECT_EQ(saved.energy, WellnessEnergyLevel::moderate);
    EXPECT_EQ(saved.notes, QString());
    EXPECT_TRUE(saved.triggers.isEmpty());
    EXPECT_EQ(saved.date, f.now);
    EXPECT_FALSE(log.isVisible());

    MoodLogView second(f.wellness);
    second.moodButton(MoodLevel::great)->click();
    second.notesField()->setPlainText(QStringLiteral("  line one\nline two  "));
    second.saveButton()->click();
    ASSERT_EQ(f.wellness.moodEntries().size(), 2);
    EXPECT_EQ(f.wellness.moodEntries().last().mood, MoodLevel::great);
    // Notes are stored as typed: the outer spaces and the line break both survive.
    EXPECT_EQ(f.wellness.moodEntries().last().notes, QStringLiteral("  line one\nline two  "));
    // The clock has not moved between the two saves, so the entries share one time and the one
    // added last has to count as today's mood.
    EXPECT_EQ(f.wellness.todaysMood()->mood, MoodLevel::great);
}

// The night's length: a bedtime belongs to the night that ends at the wake time, so every
// night lasts more than 0 and at most 24 hours.
TEST(WellnessLogs, SleepDialogDurationsAndRecord) {
    Fixture f;
    // The pickers hold clock times without a date. A bedtime that is not earlier than the wake
    // time therefore belongs to the day before: 23:59 to 00:00 is one minute and reads 0.0,
    // whereas 07:00 to 07:00 is a whole day. Green needs the full target of 8 hours, so 7.5 stays
    // orange.
    const struct {
        QTime bed, wake;
        const char* text;
        bool green;
    } cases[] = {
        {QTime(23, 0), QTime(7, 0), "8.0 hours", true},  {QTime(23, 0), QTime(6, 30), "7.5 hours", false},
        {QTime(0, 30), QTime(7, 0), "6.5 hours", false}, {QTime(23, 59), QTime(0, 0), "0.0 hours", false},
        {QTime(7, 0), QTime(7, 0), "24.0 hours", true},
    };
    SleepLogView log(f.wellness);
    EXPECT_EQ(log.bedtimeEdit()->time(), QTime(23, 0));
    EXPECT_EQ(log.wakeTimeEdit()->time(), QTime(7, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log.bedtimeEdit()->setTime(c.bed);
        log.wakeTimeEdit()->setTime(c.wake);
        EXPECT_EQ(log.durationLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(
            textColor(log.durationLabel()),
            ts::design::readableText(c.green ? ts::design::systemGreen() : ts::design::systemOrange(), log.palette()));
        // Looks at the dated times behind the label, because one decimal hides a short night: a
        // single minute reads 0.0 hours but must still be more than 0 seconds.
        EXPECT_GT(log.bedtime().secsTo(log.wakeTime()), 0);
        EXPECT_LE(log.bedtime().secsTo(log.wakeTime()), 24 * 3600);
    }

    // A 9-hour target turns a full 8 hours orange.
    f.s.preferences.set(WellnessSettings::key, QVariantMap{{QStringLiteral("sleepTarget"), 9}});
    HealthWellnessAgent nine(f.s.store, f.s.preferences, [&f] { return f.now; });
    SleepLogView longer(nine);
    EXPECT_EQ(longer.durationLabel()->text(), QStringLiteral("8.0 hours"));
    EXPECT_EQ(textColor(longer.durationLabel()),
              ts::design::readableText(ts::design::systemOrange(), longer.palette()));

    // The night the clocks go forward keeps its 7 hours.
    f.now = at(2026, 3, 29, 9);
    // The starting times 23:00 and 07:00 are 8 hours apart by the clock, but one of those hours is
    // skipped in this night. The length has to come from the dated times; subtracting one QTime
    // from the other would give 8.0.
    SleepLogView spring(f.wellness);
    EXPECT_EQ(spring.durationLabel()->text(), QStringLiteral("7.0 hours"));

    // Back to an ordinary day before anything is saved: the stored dates are built from this
    // clock, with the wake time on 10 March.
    f.now = at(2026, 3, 10, 9);
    SleepLogView untouched(f.wellness);
    untouched.reject();
    // None of the dialogs so far was saved, so this also shows that opening them and editing their
    // times stored nothing.
    EXPECT_TRUE(f.wellness.sleepLogs().isEmpty());
    SleepLogView saved(f.wellness);
    saved.qualityButton(SleepQuality::fair)->click();
    saved.bedtimeEdit()->setTime(QTime(0, 30));
    saved.show();
    ts::test::saveScreenshot(saved, QStringLiteral("sleep-log"));
    saved.saveButton()->click();
    ASSERT_EQ(f.wellness.sleepLogs().size(), 1);
    const SleepLog s = f.wellness.sleepLogs().first();
    // A bedtime after midnight falls on the wake day and not on the evening before: 00:30 to 07:00
    // on 10 March is 6.5 hours.
    EXPECT_EQ(s.bedtime, at(2026, 3, 10, 0, 30));
    EXPECT_EQ(s.wakeTime, at(2026, 3, 10, 7, 0));
    EXPECT_DOUBLE_EQ(s.duration, 6.5);
    EXPECT_EQ(s.quality, SleepQuality::fair);
    EXPECT_TRUE(s.notes.isEmpty());
}

// The check-in's pickers answer clicks and keys; the record holds the three ratings and texts.
TEST(WellnessLogs, CheckInPickersAndRecord) {
    Fixture f;
    WellnessCheckInView checkIn(f.wellness);
    RatingPicker* stress = checkIn.stressPicker();
    EXPECT_EQ(stress->value(), 3);
    // With the picker at 3, circle 4 lies beyond the choice. Circles up to the value show their
    // own colour and those after it a faint one with an alpha of 0.2. It is read now because
    // choosing 5 below fills this circle too.
    const QColor gray = stress->circleColor(4);
    // Stress runs from calm (1) to overwhelmed (5): the calm end is green.
    EXPECT_TRUE(stress->lowIsGood());
    EXPECT_EQ(stress->circleColor(1), ts::design::systemGreen());
    EXPECT_EQ(stress->circleColor(3), ts::design::systemYellow());
    EXPECT_NEAR(gray.alphaF(), 0.2, 0.01);
    stress->circle(5)->click();
    EXPECT_EQ(stress->value(), 5);
    EXPECT_EQ(stress->circleColor(5), ts::design::systemRed());
    // The other scales keep 1 red and 5 green.
    checkIn.physicalPicker()->setValue(5);
    EXPECT_FALSE(checkIn.physicalPicker()->lowIsGood());
    EXPECT_EQ(checkIn.physicalPicker()->circleColor(1), ts::design::systemRed());
    EXPECT_EQ(checkIn.physicalPicker()->circleColor(5), ts::design::systemGreen());
    // Every circle's number reads on its fill.
    for (RatingPicker* picker : {stress, checkIn.physicalPicker()})
        for (int n = 1; n <= 5; ++n) {
            // Both pickers stand at 5 here, so every circle is filled and the whole colour scale
            // is measured in both directions.
            QPushButton* circle = picker->circle(n);
            // Applies pending style changes first, so that the palette read below is the one the
            // circle is painted with.
            circle->ensurePolished();
            const QColor face =
                ts::design::composite(picker->circleColor(n), ts::design::cardBackground(picker->palette()));
            EXPECT_GE(ts::design::contrastRatio(circle->palette().color(QPalette::ButtonText), face),
                      ts::design::kMinimumTextContrast)
                << n;
        }
    checkIn.physicalPicker()->setValue(3);

    RatingPicker* physical = checkIn.physicalPicker();
    physical->setFocus();
    // A digit chooses its value directly, while the arrows move by one. Left at 1 stays at 1
    // instead of wrapping round, and two steps right lead to 3.
    QTest::keyClick(physical, Qt::Key_1);
    EXPECT_EQ(physical->value(), 1);
    EXPECT_NEAR(physical->circleColor(2).alphaF(), 0.2, 0.01);
    QTest::keyClick(physical, Qt::Key_Left);
    EXPECT_EQ(physical->value(), 1);
    QTest::keyClick(physical, Qt::Key_Right);
    QTest::keyClick(physical, Qt::Key_Right);
    EXPECT_EQ(physical->value(), 3);
    // This leaves the ratings at 3, 4 and 5, all different, so two fields swapped in the record
    // would be caught.
    QTest::keyClick(checkIn.mentalPicker(), Qt::Key_4);
    checkIn.gratitudeField()->setText(QStringLiteral("coffee "));
    checkIn.show();
    ts::test::saveScreenshot(checkIn, QStringLiteral("wellness-check-in"));
    checkIn.saveButton()->click();
    ASSERT_EQ(f.wellness.wellnessCheckIns().size(), 1);
    const WellnessCheckIn c = f.wellness.wellnessCheckIns().first();
    EXPECT_EQ(c.physicalFeeling, 3);
    EXPECT_EQ(c.mentalClarity, 4);
    EXPECT_EQ(c.stressLevel, 5);
    EXPECT_EQ(c.gratitude, QStringLiteral("coffee "));
    // An untouched field; QString treats a null and an empty string as equal, so either one
    // passes.
    EXPECT_EQ(c.intention, QString());
    EXPECT_EQ(c.date, f.now);

    WellnessCheckInView again(f.wellness);
    // The last check-in stored a stress of 5, yet a new dialog starts from 3 again.
    EXPECT_EQ(again.stressPicker()->value(), 3);
    again.reject();
    EXPECT_EQ(f.wellness.wellnessCheckIns().size(), 1);
}

// The first request fails and must leave the button usable, show the error and open no sheet. The
// second one, on the same hub, succeeds and must clear that error.
TEST(WellnessHub, InsightRunsOnceAtATimeAndSaysWhyItFailed) {
    Fixture f;
    WellnessHubView hub(f.wellness);
    hub.show();
    f.engine.failure = std::make_exception_ptr(LLMError::notConfigured());
    // Keeps the request running for a moment, so that the disabled button can be observed before
    // the failure arrives.
    f.engine.delay = std::chrono::milliseconds(50);
    hub.insight()->button()->click();
    EXPECT_FALSE(hub.insight()->button()->isEnabled());
    ASSERT_TRUE(ts::test::waitUntil([&] { return hub.insight()->errorLabel()->isVisible(); }));
    EXPECT_TRUE(hub.insight()->button()->isEnabled());
    EXPECT_FALSE(hub.findChild<AIResultSheet*>());
    f.engine.failure = nullptr;
    hub.insight()->button()->click();
    AIResultSheet* sheet = nullptr;
    // The answer arrives while events are being handled, so the sheet is looked for repeatedly;
    // the condition also keeps the pointer it finds for the checks below.
    ASSERT_TRUE(ts::test::waitUntil([&] { return (sheet = hub.findChild<AIResultSheet*>()) != nullptr; }));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Wellness Insight"));
    EXPECT_EQ(sheet->text(), f.engine.answer);
    EXPECT_FALSE(hub.insight()->errorLabel()->isVisible());
}

TEST(WellnessHub, LinksOpenTheHubAndItsLogs) {
    Fixture f;
    LifeHubView hub(f.context());
    ASSERT_TRUE(hub.openPath({QStringLiteral("wellness"), QStringLiteral("sleep")}));
    auto* wellness = qobject_cast<WellnessHubView*>(hub.topScreen());
    ASSERT_TRUE(wellness);
    EXPECT_TRUE(qobject_cast<SleepLogView*>(wellness->openDialog()));
    ASSERT_TRUE(hub.openPath({QStringLiteral("wellness"), QStringLiteral("checkin")}));
    // Asked for again instead of reusing the earlier pointer, so the check holds whether the
    // second link keeps the hub or replaces it.
    wellness = qobject_cast<WellnessHubView*>(hub.topScreen());
    EXPECT_TRUE(qobject_cast<WellnessCheckInView*>(wellness->openDialog()));
}

// The Save button takes the chosen mood's colour with a text that reads on it (black on the
// yellow of "Okay"), and the chosen mood's word reads on its wash.
TEST(WellnessLogs, MoodSaveAndChoicesReadOnTheirColours) {
    Fixture f;
    MoodLogView log(f.wellness);
    log.resize(520, 460);
    log.show();
    for (MoodLevel mood : ts::allCases<MoodLevel>()) {
        SCOPED_TRACE(ts::displayText(mood).toStdString());
        // The buttons are found by an object name made of "mood." and the displayed word, so
        // changing that word changes the name as well.
        log.findChild<QPushButton*>(QStringLiteral("mood.") + ts::displayText(mood))->click();
        const QPalette pal = log.saveButton()->palette();
        EXPECT_EQ(pal.color(QPalette::Button), life_ui::namedColorOf(wd::moodLook(mood).color, &log));
        EXPECT_GE(ts::design::contrastRatio(pal.color(QPalette::ButtonText), pal.color(QPalette::Button)),
                  ts::design::kMinimumTextContrast);
    }
    log.findChild<QPushButton*>(QStringLiteral("mood.Okay"))->click();
    EXPECT_EQ(log.saveButton()->palette().color(QPalette::ButtonText), QColor(Qt::black));
    ts::test::saveScreenshot(log, QStringLiteral("mood-log-okay"));
}

// A glass logged while the water logs are still read is the one undone, once they are in.
TEST(WellnessHub, AGlassLoggedWhileTheLogsAreReadIsTheOneUndone) {
    Fixture f;
    WaterLog earlier;
    earlier.amount = 1;
    earlier.date = f.now.addSecs(-3600);
    // Stored before the agent below exists, so that its loading has an older glass to bring in.
    ASSERT_TRUE(saveStoredValue(QList<WaterLog>{earlier}, HealthWellnessAgent::waterKey, f.s.store));
    HealthWellnessAgent reading(
        f.s.store, f.s.preferences, [&f] { return f.now; }, HealthWellnessAgent::Ask{}, nullptr, true);
    ASSERT_TRUE(reading.isLoading());
    UndoWindow window;
    window.open<WellnessHubView>(reading);
    // At this point the agent has not yet read the earlier glass. An undo that remembered only a
    // position in the list could hit that one after loading, which is why the remaining log is
    // checked by its id.
    window.screen->findChild<QPushButton*>(QStringLiteral("oneGlass"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reading.isLoading(); }, 10000));
    ASSERT_EQ(reading.waterLogs().size(), 2);
    EXPECT_EQ(window.undoText(), u"Undo Log Water");
    window.stack->undo();
    ASSERT_EQ(reading.waterLogs().size(), 1);
    EXPECT_EQ(reading.waterLogs().first().id, earlier.id);
    window.stack->redo();
    EXPECT_EQ(reading.waterLogs().size(), 2);
}
