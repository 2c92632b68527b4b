#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/LifeScoreCard.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "tests/LifeScreens/LifeScreensFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace life_screens_test;
using Pillar = LifeAnalyzer::Pillar;

namespace {

LifeSegmentPicker* pickerOf(const LifeHubView& hub) {
    return hub.segmentContent() ? hub.segmentContent()->findChild<LifeSegmentPicker*>() : nullptr;
}

}  // namespace

// What "life.segment" holds decides the segment the hub opens on; only the five raw values
// count, exactly as written.
TEST(LifeHub, OpensOnTheStoredSegmentAndTodayForAnythingElse) {
    Fixture f;
    const struct {
        const char* stored;
        LifeHubSegment shown;
        const char* content;
    } cases[] = {
        {"Today", LifeHubSegment::today, "LifeTodayList"},
        {"Plan", LifeHubSegment::plan, "LifePlanList"},
        {"Areas", LifeHubSegment::areas, "LifeAreasGrid"},
        {"Progress", LifeHubSegment::progress, "LifeProgressScienceView"},
        {"Profile", LifeHubSegment::profile, "LifeProfileSettingsSubTabView"},
        {"progress", LifeHubSegment::today, "LifeTodayList"},
        {"", LifeHubSegment::today, "LifeTodayList"},
        {"Areas ", LifeHubSegment::today, "LifeTodayList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        f.s.preferences.set(LifeHub::segmentKey, QString::fromUtf8(c.stored));
        LifeHubView hub(f.context());
        EXPECT_EQ(hub.segment(), c.shown);
        ASSERT_TRUE(pickerOf(hub));
        EXPECT_EQ(pickerOf(hub)->segment(), c.shown);
        EXPECT_TRUE(pickerOf(hub)->button(c.shown)->isChecked());
        const bool named = hub.segmentContent()->objectName() == QLatin1String(c.content) ||
                           hub.segmentContent()->findChild<QWidget*>(QString::fromUtf8(c.content));
        EXPECT_TRUE(named);
    }
    f.s.preferences.remove(LifeHub::segmentKey);
    EXPECT_EQ(LifeHubView(f.context()).segment(), LifeHubSegment::today);
}

// A choice in any picker (or the Go menu, or the keyboard) switches the hub and every
// other picker at once, and it survives a restart over the same data folder.
TEST(LifeHub, EveryPickerFollowsAChangeAndTheChoiceSurvivesARestart) {
    Fixture f;
    {
        LifeHubView hub(f.context());
        LifeSegmentPicker other(f.s.preferences);
        QMenu* menu = makeLifeSegmentMenu(f.s.preferences, {}, &hub);
        EXPECT_EQ(hub.segment(), LifeHubSegment::today);

        other.button(LifeHubSegment::plan)->click();
        EXPECT_EQ(hub.segment(), LifeHubSegment::plan);
        EXPECT_TRUE(pickerOf(hub)->button(LifeHubSegment::plan)->isChecked());
        EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("go.life.Plan"))->isChecked());

        pickerOf(hub)->button(LifeHubSegment::areas)->click();
        EXPECT_EQ(hub.segment(), LifeHubSegment::areas);
        EXPECT_TRUE(other.button(LifeHubSegment::areas)->isChecked());

        // Ctrl+Alt+4 is the menu's Progress item; showing the section is the menu's caller's.
        int shown = 0;
        QMenu* go = makeLifeSegmentMenu(
            f.s.preferences, [&shown] { ++shown; }, &hub);
        QAction* progress = go->findChild<QAction*>(QStringLiteral("go.life.Progress"));
        EXPECT_EQ(progress->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+4")));
        progress->trigger();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(hub.segment(), LifeHubSegment::progress);
        EXPECT_TRUE(other.button(LifeHubSegment::progress)->isChecked());

        // Right moves on from the focused segment; the first and last stay put at the ends.
        QTest::keyClick(other.button(LifeHubSegment::progress), Qt::Key_Right);
        EXPECT_EQ(hub.segment(), LifeHubSegment::profile);
        QTest::keyClick(other.button(LifeHubSegment::profile), Qt::Key_Right);
        EXPECT_EQ(hub.segment(), LifeHubSegment::profile);
        QTest::keyClick(other.button(LifeHubSegment::profile), Qt::Key_Left);
        EXPECT_EQ(hub.segment(), LifeHubSegment::progress);
    }
    f.s.preferences.flush();
    ts::Preferences reopened(f.s.preferences.filePath());
    LifeScreenContext context = f.context();
    context.preferences = &reopened;
    LifeHubView hub(context);
    EXPECT_EQ(hub.segment(), LifeHubSegment::progress);
    EXPECT_TRUE(hub.segmentContent()->findChild<QWidget*>(QStringLiteral("progressRing")));
}

// The hub asks for a refresh when it shows and whenever the application turns active
// while it shows; the hub itself skips fresh figures.
TEST(LifeHub, AsksForARefreshWhenShownAndWhenTheApplicationTurnsActive) {
    Fixture f;
    LifeHubView hub(f.context());
    EXPECT_EQ(f.refreshRequests, 0);
    hub.show();
    EXPECT_EQ(f.refreshRequests, 1);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(f.refreshRequests, 1);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(f.refreshRequests, 2);
    hub.hide();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(f.refreshRequests, 2);

    // Without a function of its own the context asks the hub, which refreshes when stale.
    LifeScreenContext plain = f.context();
    plain.refreshIfStale = nullptr;
    EXPECT_FALSE(f.hub.lastUpdated());
    plain.refreshHubIfStale();
    ASSERT_TRUE(f.hub.lastUpdated());
    const QDateTime first = *f.hub.lastUpdated();
    f.now = f.now.addSecs(299);
    plain.refreshHubIfStale();
    EXPECT_EQ(*f.hub.lastUpdated(), first);
    f.now = f.now.addSecs(2);
    plain.refreshHubIfStale();
    EXPECT_EQ(*f.hub.lastUpdated(), f.now);
}

// The Profile segment shows the planner's chronotype as stored (following changes) and
// opens the root window's settings through its own action.
TEST(LifeHub, ProfileShowsTheStoredChronotypeAndOpensTheRootSettings) {
    Fixture f;
    f.s.preferences.set(LifeHub::segmentKey, QStringLiteral("Profile"));
    int opened = 0;
    LifeScreenContext context = f.context();
    context.openSettings = [&opened] { ++opened; };
    LifeHubView hub(context);
    auto* profile = hub.segmentContent()->findChild<QLabel*>(QStringLiteral("profileTraits"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->text(), QStringLiteral("Chronotype: In between"));
    f.s.preferences.set(DayPlannerSettings::chronotypeKey, QStringLiteral("Evening person"));
    EXPECT_EQ(profile->text(), QStringLiteral("Chronotype: Evening person"));
    hub.segmentContent()->findChild<QPushButton*>(QStringLiteral("openFullProfile"))->click();
    EXPECT_EQ(opened, 1);

    hub.resize(720, 640);
    hub.show();
    ts::test::saveScreenshot(hub, QStringLiteral("life-profile"));
}

// The ring and the heading show the real life score (no floor), coloured by band; the card's
// bars are coloured by the pillar bands, and a missing pillar reads 0 in red.
TEST(LifeScore, RingHeadingAndColoursFollowTheBands) {
    Fixture f;
    LifeProgressScienceView progress(f.hub, f.s.preferences);
    LifeScoreCard card(f.hub);
    const QColor red = life_ui::bandColor(LifeHub::Band::red), orange = life_ui::bandColor(LifeHub::Band::orange),
                 green = life_ui::bandColor(LifeHub::Band::green);
    const QString consolidating = QStringLiteral("Neural Pathway Consolidating");
    const QString plateau = QStringLiteral("Automaticity Plateau Reached");
    const struct {
        int score;
        QColor arc;
        QString heading;
    } scores[] = {
        {0, red, consolidating},     {40, red, consolidating}, {49, red, consolidating}, {50, orange, consolidating},
        {74, orange, consolidating}, {75, green, plateau},     {100, green, plateau},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(c.score);
        progress.showScore(c.score);
        EXPECT_EQ(progress.ring()->value(), c.score);
        EXPECT_EQ(progress.ring()->text(), QString::number(c.score));
        EXPECT_EQ(progress.heading()->text(), c.heading);
        // Four pillars adding up to the score.
        const int q = c.score / 4;
        card.showScores(
            {{Pillar::health, c.score - 3 * q}, {Pillar::habits, q}, {Pillar::money, q}, {Pillar::admin, q}});
        EXPECT_EQ(card.ring()->value(), c.score);
        EXPECT_EQ(card.ring()->arcColor(), c.arc);
        EXPECT_EQ(card.accessibleName(), QStringLiteral("Life score %1 out of 100").arg(c.score));
    }

    const struct {
        int score;
        QColor bar;
    } pillars[] = {{11, red}, {12, orange}, {18, orange}, {19, green}, {25, green}};
    for (const auto& c : pillars) {
        SCOPED_TRACE(c.score);
        card.showScores({{Pillar::health, 20}, {Pillar::habits, c.score}, {Pillar::money, 20}, {Pillar::admin, 20}});
        EXPECT_EQ(card.pillarBar(Pillar::habits)->value(), c.score);
        EXPECT_EQ(card.pillarColor(Pillar::habits), c.bar);
        EXPECT_EQ(card.pillarValue(Pillar::habits)->text(), QString::number(c.score));
    }
    card.showScores({{Pillar::health, 20}, {Pillar::money, 20}, {Pillar::admin, 20}});
    EXPECT_EQ(card.pillarValue(Pillar::habits)->text(), QStringLiteral("0"));
    EXPECT_EQ(card.pillarColor(Pillar::habits), red);
    EXPECT_EQ(card.ring()->value(), 60);

    // The Progress segment's chart is the research's fixed curve, then the user's own "Now".
    QStringList columns;
    for (const auto& bar : LifeHub::automaticityCurve(0.5))
        columns << bar.label + u' ' + bar.percentText() + u' ' + QString::number(bar.height());
    EXPECT_EQ(columns, (QStringList{"D1 12% 12", "D10 36% 30.24", "D21 61% 51.24", "D35 79% 66.36", "D50 90% 75.6",
                                    "D66 95% 79.8", "Now 50% 42"}));
    EXPECT_EQ(LifeHub::automaticityCurve().size(), 6) << "no Now without habits";
}

// The hub's refresh reaches the ring. With nothing logged, no figure passes for the user's:
// dashes, "Nothing logged yet", and no "Now" on the curve; a habit brings the score and its own "Now".
TEST(LifeScore, FollowsTheHubsRefreshesAndShowsNothingWhereNothingIsLogged) {
    Fixture f;
    LifeScoreCard card(f.hub);
    LifeProgressScienceView progress(f.hub, f.s.preferences);
    f.hub.refresh(true);
    EXPECT_EQ(card.ring()->text(), QStringLiteral("—"));
    EXPECT_EQ(card.pillarValue(Pillar::health)->text(), QStringLiteral("—"));
    EXPECT_EQ(progress.ring()->text(), QStringLiteral("—"));
    EXPECT_EQ(progress.heading()->text(), QStringLiteral("Nothing logged yet"));
    EXPECT_FALSE(progress.chartColumns().last().startsWith(QStringLiteral("Now")));

    Habit habit;
    habit.name = QStringLiteral("Read");
    ASSERT_FALSE(f.habits.addHabit(habit));
    f.hub.refresh(true);
    // A habit never done (0 of 25) beside three untouched pillars (25 each).
    EXPECT_EQ(card.pillarValue(Pillar::habits)->text(), QStringLiteral("0"));
    EXPECT_EQ(card.ring()->text(), QStringLiteral("75"));
    EXPECT_EQ(progress.ring()->value(), 75);
    EXPECT_EQ(progress.chartColumns().last(), QStringLiteral("Now 0%"));
}

TEST(FeatureRowLabel, ScalesWithZoomAndFontScale) {
    Fixture f;
    f.accessibility.setMagnifyEnabled(false);
    f.display.setZoomLevel(1.5);
    f.display.setBaseFontScale(1.5);
    FeatureRowLabel label(QStringLiteral("heart"), QStringLiteral("Health"), QStringLiteral("Sleep and mood"),
                          ts::design::systemPink(), f.display);
    const auto m = label.metrics();
    EXPECT_DOUBLE_EQ(m.titleSize, 25.5);
    EXPECT_DOUBLE_EQ(m.subtitleSize, 18);
    EXPECT_DOUBLE_EQ(m.spacing, 3);
    EXPECT_EQ(label.textStack()->spacing(), 3);
    EXPECT_EQ(label.titleLabel()->font().pixelSize(), 26);
    EXPECT_EQ(label.subtitleLabel()->font().pixelSize(), 18);
    // Changes apply at once; the effective scales include the accessibility magnification.
    f.display.setBaseIconScale(2);
    EXPECT_DOUBLE_EQ(label.metrics().iconSize, 40);
    EXPECT_EQ(label.iconLabel()->width(), 60);
    f.accessibility.setMagnifyEnabled(true);
    EXPECT_DOUBLE_EQ(label.metrics().titleSize, 17 * 1.5 * TSAccessibility::kDefaultMagnifyLevel);
}

// "tessaly://life/progress" shows the Life section on Progress; a bare "tessaly://life" is
// the area link, and unknown paths are not this handler's.
TEST(LifeHub, LinksOpenTheSectionOnASegmentOrScreen) {
    Fixture f;
    AppRouter router;
    QWidget root;
    auto* hub = new LifeHubView(f.context(), &root);
    EXPECT_FALSE(openLifeLink(QUrl(QStringLiteral("tessaly://life")), router, &root));
    EXPECT_FALSE(openLifeLink(QUrl(QStringLiteral("tessaly://life/nowhere")), router, &root));
    EXPECT_FALSE(openLifeLink(QUrl(QStringLiteral("tessaly://planner/progress")), router, &root));
    EXPECT_EQ(router.section(), RootSection::today);

    ASSERT_TRUE(openLifeLink(QUrl(QStringLiteral("tessaly://life/Progress")), router, &root));
    EXPECT_EQ(router.section(), RootSection::life);
    EXPECT_EQ(hub->segment(), LifeHubSegment::progress);

    // A screen shows over the segment with a way back; a segment link closes it again.
    hub->segmentContent()->findChild<QPushButton*>(QStringLiteral("openHabits"))->click();
    ASSERT_TRUE(hub->topScreen());
    ASSERT_TRUE(openLifeLink(QUrl(QStringLiteral("tessaly://life/profile")), router, &root));
    EXPECT_FALSE(hub->topScreen());
    EXPECT_EQ(hub->segment(), LifeHubSegment::profile);
}

// Shown at their common sizes, the Progress segment and the score card show every part;
// pictures of both, to look at.
TEST(LifeHub, TheProgressSegmentAndTheScoreCardShowEveryPart) {
    Fixture f;
    f.s.preferences.set(LifeHub::segmentKey, QStringLiteral("Progress"));
    LifeHubView hub(f.context());
    auto* progress = qobject_cast<LifeProgressScienceView*>(hub.segmentContent());
    ASSERT_TRUE(progress);
    progress->showScore(68);
    hub.resize(720, 760);
    hub.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(progress->ring()->text(), QStringLiteral("68"));
    for (QWidget* part : {static_cast<QWidget*>(progress->ring()), static_cast<QWidget*>(progress->heading()),
                          progress->chart(), static_cast<QWidget*>(progress->habitsLink())})
        EXPECT_TRUE(part->isVisible()) << part->metaObject()->className();
    ts::test::saveScreenshot(hub, QStringLiteral("life-progress"));
    LifeScoreCard card(f.hub);
    card.showScores({{Pillar::health, 21}, {Pillar::habits, 11}, {Pillar::money, 15}, {Pillar::admin, 25}});
    card.resize(380, 110);
    card.show();
    EXPECT_EQ(card.ring()->value(), 72);
    QStringList values;
    for (Pillar pillar : {Pillar::health, Pillar::habits, Pillar::money, Pillar::admin}) {
        EXPECT_TRUE(card.pillarValue(pillar)->isVisible());
        values << card.pillarValue(pillar)->text();
    }
    EXPECT_EQ(values, (QStringList{"21", "11", "15", "25"}));
    ts::test::saveScreenshot(card, QStringLiteral("life-score-card"));
}
