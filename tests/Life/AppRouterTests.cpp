/*
 * Checks how the router derives the visible section from the selected tab: a test sets both, calls
 * syncSectionFromTab() and reads them back. Career has no section of its own, so syncing from it
 * changes and publishes nothing.
 */
#include "Tessaly/Life/AppRouter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(AppRouter, StartsAtTodayAndMapsTabsOntoSections) {
    AppRouter router;
    EXPECT_EQ(router.selectedTab(), TessalyTab::today);
    EXPECT_EQ(router.section(), RootSection::today);

    // The two career rows start from different sections, so a fixed fallback would fail one of
    // them: tasks stays tasks and money stays money.
    const struct {
        RootSection before;
        TessalyTab tab;
        RootSection after;
    } cases[] = {
        {RootSection::today, TessalyTab::work, RootSection::tasks},
        {RootSection::today, TessalyTab::life, RootSection::life},
        {RootSection::money, TessalyTab::assistant, RootSection::assistant},
        {RootSection::life, TessalyTab::today, RootSection::today},
        {RootSection::tasks, TessalyTab::career, RootSection::tasks},
        {RootSection::money, TessalyTab::career, RootSection::money},
    };
    for (const auto& c : cases) {
        router.setSection(c.before);
        router.setSelectedTab(c.tab);
        router.syncSectionFromTab();
        EXPECT_EQ(router.section(), c.after) << ts::rawValue(c.tab).toStdString();
        EXPECT_EQ(router.selectedTab(), c.tab);
    }
}

TEST(AppRouter, SyncPublishesEvenWhenTheSectionStaysAndCareerPublishesNothing) {
    AppRouter router;
    QSignalSpy sections(&router, &AppRouter::sectionChanged);
    router.syncSectionFromTab();  // today → today, already visible
    EXPECT_EQ(sections.count(), 1);
    // The count staying at 1 covers this setter too: selecting career emits no sectionChanged, and
    // neither does the sync after it.
    router.setSelectedTab(TessalyTab::career);
    router.syncSectionFromTab();
    EXPECT_EQ(sections.count(), 1);
    router.setSection(RootSection::money);  // a direct write leaves the tab alone
    EXPECT_EQ(router.selectedTab(), TessalyTab::career);
}
