// The Areas segment: tiles drawn from the stores as they change, opened by click or
// Enter onto the area's screen inside the life hub.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/Screens/LifeAreasGrid.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/WellnessViews.h"
#include "tests/LifeScreens/LifeScreensFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace life_screens_test;

namespace {

// The stores of other roles, as a test sets them; `changed` tells the grid.
struct FakeAreaStores {
    LifeAreaReadings readings;
    QList<std::function<void()>> observers;
    int reads = 0;
    LifeAreaSources sources() {
        return {[this](const QDateTime&) {
                    ++reads;
                    return readings;
                },
                [this](QObject*, std::function<void()> changed) { observers << std::move(changed); }};
    }
    void changed() {
        for (const auto& observer : observers) observer();
    }
};

LifeAreaTileButton* tileOf(LifeHubView& hub, LifeArea area) {
    auto* grid = qobject_cast<LifeAreasGrid*>(hub.segmentContent());
    return grid ? grid->tile(area) : nullptr;
}

}  // namespace

TEST(LifeAreasGrid, TilesFollowTheStoresAsTheyChange) {
    Fixture f;
    FakeAreaStores stores;
    LifeScreenContext context = f.context();
    context.areas = stores.sources();
    LifeAreasGrid grid(context);
    EXPECT_EQ(grid.sectionTitles().size(), 4);
    EXPECT_EQ(grid.sectionTitles().first()->text(), QStringLiteral("HEALTH & HABITS"));
    ASSERT_EQ(grid.tiles().size(), 17);
    EXPECT_EQ(grid.tile(LifeArea::medications)->objectName(), QStringLiteral("area.medications"));
    EXPECT_EQ(grid.tile(LifeArea::medications)->tile().status, QStringLiteral("Reminders & refills"));
    EXPECT_TRUE(grid.tile(LifeArea::medications)->accessibleDescription().isEmpty());

    stores.readings.medications = {1, 2, true};
    stores.readings.connections.mailConnected = true;
    stores.readings.connections.needsReply = 5;
    stores.changed();
    const LifeAreaTile& meds = grid.tile(LifeArea::medications)->tile();
    EXPECT_EQ(meds.status, QStringLiteral("2 doses today"));
    EXPECT_TRUE(meds.needsAttention);
    EXPECT_EQ(grid.tile(LifeArea::medications)->accessibleDescription(), QStringLiteral("Needs attention"));
    EXPECT_EQ(grid.tile(LifeArea::emailCalendars)->tile().status, QStringLiteral("5 replies waiting"));

    // The life stores count too: a habit due today shows once the hub has refreshed.
    Habit walk;
    walk.name = QStringLiteral("Walk");
    ASSERT_FALSE(f.habits.addHabit(walk));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !f.habits.habits().isEmpty(); }));
    f.hub.refresh(true);
    ASSERT_TRUE(ts::test::waitUntil([&] { return grid.tile(LifeArea::habits)->tile().status != u"None due today"; }));
    EXPECT_EQ(grid.tile(LifeArea::habits)->tile().status, QStringLiteral("0/1 done today"));
}

// Tiles flow into as many columns of at least 160 px, 12 px apart, as the width allows.
TEST(LifeAreasGrid, ColumnsOfAtLeast160) {
    const struct {
        int width;
        int columns;
    } cases[] = {{100, 1}, {331, 1}, {332, 2}, {503, 2}, {504, 3}, {1000, 5}};
    for (const auto& c : cases) EXPECT_EQ(TileFlowLayout::columnsFor(c.width), c.columns) << c.width;

    Fixture f;
    LifeAreasGrid grid(f.context());
    grid.resize(560, 900);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QList<LifeAreaTileButton*> tiles = grid.tiles();
    // Health & Habits: three tiles side by side in one row.
    EXPECT_EQ(tiles.at(0)->y(), tiles.at(2)->y());
    EXPECT_GE(tiles.at(0)->width(), 160);
    EXPECT_EQ(tiles.at(1)->x() - tiles.at(0)->geometry().right() - 1, 12);
    // Home & Money: five tiles in rows of three.
    EXPECT_GT(tiles.at(6)->y(), tiles.at(5)->y());
    EXPECT_GE(tiles.at(3)->height(), 112);
    ts::test::saveScreenshot(grid, QStringLiteral("life-areas-empty"));
}

// Click or Enter opens the area over the segments: the life screens it has, the others'
// screens from the context, and an empty state naming the area where none is given.
TEST(LifeAreasGrid, TilesOpenTheirAreaInTheHub) {
    Fixture f;
    f.s.preferences.set(LifeHub::segmentKey, QStringLiteral("Areas"));
    QList<LifeArea> asked;
    LifeScreenContext context = f.context();
    context.areaScreen = [&](LifeArea area) -> QWidget* {
        asked << area;
        if (area != LifeArea::chores) return nullptr;
        auto* screen = new QLabel(QStringLiteral("chores screen"));
        screen->setObjectName(QStringLiteral("choresScreen"));
        return screen;
    };
    LifeHubView hub(context);
    hub.resize(800, 900);
    hub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));

    LifeAreaTileButton* habits = tileOf(hub, LifeArea::habits);
    ASSERT_TRUE(habits);
    habits->setFocus();
    QTest::keyClick(habits, Qt::Key_Right);
    LifeAreaTileButton* wellness = tileOf(hub, LifeArea::wellness);
    ASSERT_EQ(hub.focusWidget(), wellness);
    QTest::keyClick(wellness, Qt::Key_Return);
    EXPECT_TRUE(qobject_cast<WellnessHubView*>(hub.topScreen()));
    hub.back();

    tileOf(hub, LifeArea::chores)->click();
    ASSERT_TRUE(hub.topScreen());
    EXPECT_EQ(hub.topScreen()->objectName(), QStringLiteral("choresScreen"));
    hub.back();

    QTest::keyClick(tileOf(hub, LifeArea::travel), Qt::Key_Enter);
    auto* empty = qobject_cast<life_ui::EmptyState*>(hub.topScreen());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title()->text(), QStringLiteral("Travel"));
    EXPECT_EQ(asked, (QList<LifeArea>{LifeArea::chores, LifeArea::travel}));
}

// Something in every kind of tile: each tile reads its stores' figures. A picture of the
// segment, to look at.
TEST(LifeAreasGrid, EveryTileReadsItsStoresFigures) {
    Fixture f;
    FakeAreaStores stores;
    stores.readings.medications = {3, 4, true};
    stores.readings.overdueBills = 0;
    stores.readings.renewalsStored = 2;
    stores.readings.renewalsNeedingAttention = 1;
    stores.readings.chores = {5, 2, true};
    stores.readings.lists = 3;
    stores.readings.sources = 4;
    stores.readings.calendarEvents14 = 6;
    stores.readings.connections = {true, 2, true, 4.5, true, 120, 4};
    f.s.preferences.set(LifeHub::segmentKey, QStringLiteral("Areas"));
    LifeScreenContext context = f.context();
    context.areas = stores.sources();
    LifeHubView hub(context);
    hub.resize(760, 1000);
    hub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
    tileOf(hub, LifeArea::medications)->setFocus();
    const struct {
        LifeArea area;
        const char* status;
        bool attention;
    } seeded[] = {
        {LifeArea::medications, "4 doses today", true},
        {LifeArea::lifeAdmin, "All clear", false},
        {LifeArea::renewals, "1 due soon", true},
        {LifeArea::calendars, "6 events in 2 weeks", false},
        {LifeArea::chores, "2 due now", true},
        {LifeArea::lists, "3 lists", false},
        {LifeArea::sources, "4 connected", false},
        {LifeArea::emailCalendars, "2 replies waiting", false},
        {LifeArea::social, "120 actions · 30 days", true},
    };
    for (const auto& c : seeded) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(tileOf(hub, c.area));
        EXPECT_EQ(tileOf(hub, c.area)->tile().status, QString::fromUtf8(c.status));
        EXPECT_EQ(tileOf(hub, c.area)->tile().needsAttention, c.attention);
    }
    ts::test::saveScreenshot(hub, QStringLiteral("life-areas"));
}
