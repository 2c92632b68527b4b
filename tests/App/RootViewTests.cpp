/*
 * Runs the application's root window inside the test process and drives it through the router,
 * menu actions, links, clicks and key presses, then reads the outcome from widgets found by object
 * name. Each test builds its own Root, acts on it, lets pending events run with settle(), and only
 * then looks at the result. SecretaryManager, the consent centre and Preferences::standard() are
 * shared by the whole process, so tests that use them reset what they need, look for their own
 * entries by title or compare counts. Tests that send keys first call activate(), because
 * shortcuts need an active window.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/Screens/NotificationSettingsSection.h"
#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/App/Screens/SettingsSheet.h"
#include "Tessaly/App/Screens/SidebarRow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/App/WindowAdaptations.h"
#include "Tessaly/Assistant/Screens/MeetingPrepView.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Design/Screens/PageFind.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/LinkScheme.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"
#include "Tessaly/Organizer/Screens/BrainDumpSheet.h"
#include "Tessaly/Organizer/Screens/ChoreEditors.h"
#include "Tessaly/Organizer/Screens/ChoresView.h"
#include "Tessaly/Organizer/Screens/DontForgetCard.h"
#include "Tessaly/Organizer/Screens/MedicationViews.h"
#include "Tessaly/Organizer/Screens/OrganizerTasksRoot.h"
#include "Tessaly/Organizer/Screens/QuickAddSheet.h"
#include "Tessaly/Organizer/Screens/SharedImportSheet.h"
#include "Tessaly/Organizer/Screens/ThingsViews.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/Screens/SecretarySheets.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Settings/Screens/TSAuditLogView.h"
#include "Tessaly/Settings/Screens/TSSettingsRows.h"
#include "Tessaly/Settings/Screens/TSSettingsTabView.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "Tessaly/Settings/TSThemeManager.h"
#include "tests/App/AppTestSupport.h"
#include "tests/Support/FocusRing.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {
using apptest::pendingFile;
using apptest::settle;

// The members are built from top to bottom and each initializer uses earlier ones: `prefs` goes
// into `accessibility` and `display`, and these together with `hooks` and `router` go into `app`,
// `view` and `window`. Changing the order would pass on objects that are not constructed yet.
// Destruction runs the other way, so the window goes before the objects it was built from.
struct Root {
    ts::Preferences prefs{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    TSAccessibility accessibility{prefs};
    DisplaySettingsManager display{prefs, accessibility};
    AppHooks hooks;
    AppRouter router;
    TessalyApp app{prefs, hooks, router};
    ContentView* view = new ContentView(router, display, prefs, hooks);
    MainWindow window{app, view};

    Root() : Root(true) {}
    // Magnifying is switched off and the size class forced to regular, so that sizes and the
    // sidebar don't depend on an earlier setting or on the width. With `shown` false the
    // constructor stops before show(), for tests that must change or observe something ahead of
    // the first show.
    explicit Root(bool shown) {
        accessibility.setMagnifyEnabled(false);
        view->setSizeClass(ts::design::SizeClass::regular);
        window.resize(1280, 800);
        if (!shown) return;
        window.show();
        settle();
    }
    QWidget* sidebar() const { return view->findChild<QWidget*>(QStringLiteral("sidebarColumn")); }
    // Rows are named after the section's raw value, so a renamed raw value changes the object name
    // looked up here.
    SidebarRow* row(RootSection s) const {
        return view->findChild<SidebarRow*>(QStringLiteral("sidebar.") + ts::rawValue(s));
    }
    // Gives null both for content that was never built and for content that is built but hidden. A
    // test that has to tell the two apart calls findChild() itself and checks isVisible().
    QWidget* visibleContent(const char* name) const {
        auto* w = view->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible() ? w : nullptr;
    }
};

}  // namespace

TEST(RootView, SidebarShowsTheFiveSectionsAndSelects) {
    Root r;
    ASSERT_TRUE(r.view->showsSidebar());
    QStringList titles;
    // findChildren() returns the rows in the order they were added to their parent, so the
    // comparison below covers the order of the sections as well as their titles.
    for (auto* row : r.sidebar()->findChildren<SidebarRow*>()) titles << row->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Today"), QStringLiteral("Planner"), QStringLiteral("Life"),
                                   QStringLiteral("Finance"), QStringLiteral("Assistant")}));
    EXPECT_TRUE(r.row(RootSection::today)->isChecked());
    EXPECT_TRUE(r.visibleContent("SecretaryDashboardView"));

    // The selected tab is set to something the click on Life would not choose by itself, so the
    // check below can show that a sidebar click changes the section and leaves the tab alone.
    r.router.setSelectedTab(TessalyTab::career);
    QTest::mouseClick(r.row(RootSection::life), Qt::LeftButton);
    settle();
    EXPECT_EQ(r.router.section(), RootSection::life);
    EXPECT_EQ(r.router.selectedTab(), TessalyTab::career);
    EXPECT_TRUE(r.row(RootSection::life)->isChecked());
    EXPECT_FALSE(r.row(RootSection::today)->isChecked());
    EXPECT_TRUE(r.visibleContent("LifeHubView"));
    // Looked up with findChild() because the dashboard is hidden by now and visibleContent() would
    // return null. The pointer is kept to compare with the widget shown after going back.
    auto* dashboard = r.view->findChild<QWidget*>(QStringLiteral("SecretaryDashboardView"));
    ASSERT_TRUE(dashboard);
    EXPECT_FALSE(dashboard->isVisible());

    // A section is built once: going back shows the same content again.
    QTest::mouseClick(r.row(RootSection::today), Qt::LeftButton);
    settle();
    // The same pointer as before means that the dashboard was kept and shown again; a rebuilt one
    // would be a different widget.
    EXPECT_EQ(r.visibleContent("SecretaryDashboardView"), dashboard);
    EXPECT_FALSE(r.visibleContent("LifeHubView"));
}

TEST(RootView, GoMenuShortcutsSetTheSectionOnlyAndSettingsOpensOnce) {
    Root r;
    r.router.setSelectedTab(TessalyTab::life);
    const char* names[] = {"go.today", "go.tasks", "go.life", "go.money", "go.assistant"};
    const RootSection sections[] = {RootSection::today, RootSection::tasks, RootSection::life, RootSection::money,
                                    RootSection::assistant};
    // The loop runs from the last section to the first. Root starts on Today, so triggering
    // "go.today" first would prove nothing; this way each step has to change the section. For i =
    // 4 the shortcut is Ctrl+5 and the section is the assistant, for i = 0 it is Ctrl+1 and Today.
    for (int i = 4; i >= 0; --i) {
        auto* action = r.window.findChild<QAction*>(QString::fromLatin1(names[i]));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        action->trigger();
        settle();
        EXPECT_EQ(r.router.section(), sections[i]);
        // The tab was set to `life` before the loop and must still be that after each action: the
        // menu moves the section only.
        EXPECT_EQ(r.router.selectedTab(), TessalyTab::life);
    }
    EXPECT_TRUE(r.visibleContent("SecretaryDashboardView"));

    auto* settings = r.window.findChild<QAction*>(QStringLiteral("command.settings"));
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Triggered twice with no settle() between, so the second request arrives while the first
    // sheet is only just opening. One sheet must come of it.
    settings->trigger();
    settings->trigger();
    settle();
    EXPECT_EQ(r.view->findChildren<SettingsSheet*>().size(), 1);
    ASSERT_TRUE(r.view->settingsSheet());
    r.view->settingsSheet()->findChild<QPushButton*>(QStringLiteral("settingsDone"))->click();
    settle();
    EXPECT_FALSE(r.view->settingsSheet());
    // The sidebar's profile button is the second way in. It has to open a settings sheet again
    // after the first one was closed with Done.
    QTest::mouseClick(r.sidebar()->findChild<QWidget*>(QStringLiteral("profileSettingsButton")), Qt::LeftButton);
    EXPECT_TRUE(r.view->settingsSheet());
}

TEST(RootView, SettingsSheetPushesBackupAndRestoreAndTheNotificationSwitches) {
    Root r;
    r.window.findChild<QAction*>(QStringLiteral("command.settings"))->trigger();
    settle();
    ASSERT_TRUE(r.view->settingsSheet());
    TSSettingsTabView* settings = r.view->settingsSheet()->view();
    settings->openSection(SettingsSection::security);
    settings->findChild<QAbstractButton*>(QStringLiteral("backupRow"))->click();
    settle();
    EXPECT_EQ(settings->currentPageTitle(), QStringLiteral("Backup & Restore"));
    EXPECT_TRUE(settings->currentPage()->findChild<QWidget*>(QStringLiteral("BackupRestoreView")));
    // Back to the settings page first, because the notifications section is opened from there and
    // not from the pushed backup page.
    settings->pop();
    // These switches live in Preferences::standard(), not in Root's own `prefs`. Stored values are
    // removed before the page is built, so that each box has to show its field's default.
    for (const auto* field : {&NotificationSettingsView::kInterviews, &NotificationSettingsView::kFollowups,
                              &NotificationSettingsView::kMeetings, &NotificationSettingsView::kDeadlines,
                              &NotificationSettingsView::kDailyBriefing})
        ts::Preferences::standard().remove(QString::fromLatin1(field->key));
    settings->openSection(SettingsSection::notifications);
    settings->findChild<QAbstractButton*>(QStringLiteral("notificationPreferencesRow"))->click();
    settle();
    auto* form = settings->currentPage()->findChild<NotificationSettingsView*>();
    ASSERT_TRUE(form);
    for (const auto* field : {&NotificationSettingsView::kInterviews, &NotificationSettingsView::kFollowups,
                              &NotificationSettingsView::kMeetings, &NotificationSettingsView::kDeadlines,
                              &NotificationSettingsView::kDailyBriefing}) {
        auto* box = form->findChild<QCheckBox*>(QString::fromLatin1(field->name));
        ASSERT_TRUE(box) << field->name;
        EXPECT_EQ(box->isChecked(), field->defaultValue) << field->name;
    }
    QStringList written;
    // Connected only after the page is open and its boxes are checked, so that `written` holds
    // just what the click writes. The lambda captures a local by reference, so it must be
    // disconnected before the test ends; the shared preferences live longer.
    const QMetaObject::Connection spy = QObject::connect(&ts::Preferences::standard(), &ts::Preferences::changed,
                                                         [&](const QString& key) { written << key; });
    form->findChild<QCheckBox*>(QString::fromLatin1(NotificationSettingsView::kDeadlines.name))->click();
    QObject::disconnect(spy);
    // Comparing the whole list means one click writes one key once. A page that saved all its
    // switches together would fail here.
    EXPECT_EQ(written, QStringList{QStringLiteral("notify_deadlines")});
    // The click left a value in the shared preferences; removing it gives later tests the default
    // again.
    ts::Preferences::standard().remove(QStringLiteral("notify_deadlines"));
}

TEST(RootView, SettingsSheetOpensSmartImport) {
    Root r;
    r.window.findChild<QAction*>(QStringLiteral("command.settings"))->trigger();
    settle();
    ASSERT_TRUE(r.view->settingsSheet());
    TSSettingsTabView* settings = r.view->settingsSheet()->view();
    settings->openSection(SettingsSection::docTools);
    auto* row = settings->findChild<TSSettingsRow*>(QStringLiteral("smartImportRow"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitle(), QStringLiteral("Import and format documents with AI"));
    row->click();
    settle();
    QWidget* window = nullptr;
    // Smart Import opens in a window of its own, so it is searched among the application's
    // top-level widgets and not below the sheet. The visibility check skips one that was closed
    // but still exists.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"SmartImportWindow" && w->isVisible()) window = w;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("pickerCard")));
    window->close();
}

TEST(RootView, SettingsLinksOpenTheSheetAPageOrASection) {
    Root r;
    r.view->handleOpenURL(QStringLiteral("tessaly://settings"));
    settle();
    ASSERT_TRUE(r.view->settingsSheet());
    EXPECT_EQ(r.view->settingsSheet()->view()->currentPageTitle(), QStringLiteral("Settings"));
    // The path names the page and the query names the section on it, here `docSecurity` on "More
    // Settings". The sheet is already open, so the link must steer it and not open another.
    r.view->handleOpenURL(QStringLiteral("tessaly://settings/more?section=docSecurity"));
    settle();
    EXPECT_EQ(r.view->findChildren<SettingsSheet*>().size(), 1);
    TSSettingsTabView* settings = r.view->settingsSheet()->view();
    EXPECT_EQ(settings->currentPageTitle(), QStringLiteral("More Settings"));
    EXPECT_TRUE(settings->isExpanded(SettingsSection::docSecurity));
    // Without a page in the path the link has to come back from "More Settings" to the first page.
    // The `settings` pointer taken earlier is still used, which relies on the sheet staying the
    // same one.
    r.view->handleOpenURL(QStringLiteral("tessaly://settings?section=appearance"));
    settle();
    EXPECT_EQ(settings->currentPageTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(settings->header(SettingsSection::appearance)->isChecked());
    r.view->handleOpenURL(QStringLiteral("tessaly://settings/audit-log"));
    settle();
    EXPECT_TRUE(settings->findChild<TSAuditLogView*>());
}

TEST(RootView, ConsentSheetShowsWhileTheCentreAsksAndClosingLowersTheFlag) {
    Root r;
    auto& consent = CorvaneConsentCenter::shared();
    // The consent centre is shared by the process, so its flag is lowered first in case something
    // else left it raised.
    consent.setPresented(false);
    EXPECT_FALSE(r.window.consentSheet());
    consent.ask({});
    // Asking again while the question is open must not put up a second sheet.
    consent.ask({});
    settle();
    EXPECT_EQ(r.window.findChildren<CloudAIConsentSheet*>(QStringLiteral("CloudAIConsentSheet")).size(), 1);
    ASSERT_TRUE(r.window.consentSheet());
    r.window.consentSheet()->findChild<QPushButton*>(QStringLiteral("keepOnDevice"))->click();
    settle();
    EXPECT_FALSE(consent.isPresented());
    // The answer goes to the standard preferences, not to the `prefs` that Root was built with, so
    // it is read from there.
    EXPECT_EQ(ts::Preferences::standard().boolValue(QStringLiteral("privacy.cloudAIConsent")), false);
    EXPECT_FALSE(r.window.consentSheet());

    // The sheet was closed by its button above. This second round opens it again to close it from
    // the other side, by lowering the flag in the centre.
    consent.ask({});
    settle();
    ASSERT_TRUE(r.window.consentSheet());
    consent.setPresented(false);  // the answer was stored elsewhere
    settle();
    EXPECT_FALSE(r.window.consentSheet());
}

TEST(RootView, TabLayoutForCompactWidthAndFullScreenHidesItsBar) {
    Root r;
    r.view->setSizeClass(ts::design::SizeClass::compact);
    settle();
    ASSERT_FALSE(r.view->showsSidebar());
    auto* tabs = r.view->findChild<QTabWidget*>(QStringLiteral("tabLayout"));
    // The tab widget comes into play only once the size class is compact, so it is looked up after
    // the switch and not at the start.
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Finance"));
    // A page's content is built when the page first shows.
    EXPECT_EQ(r.view->findChild<QWidget*>(QStringLiteral("financeNavigationStack")), nullptr);
    r.window.findChild<QAction*>(QStringLiteral("go.money"))->trigger();
    settle();
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_TRUE(r.visibleContent("financeNavigationStack"));
    // The other direction: above, the menu action moved the tab, and here the tab moves the
    // router. Index 1 is the Planner, so the section becomes `tasks`.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(r.router.section(), RootSection::tasks);
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    // The bar was seen visible on the line above, so its disappearance is due to full screen and
    // not to the layout.
    r.display.setFullScreen(true);
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    r.view->setSizeClass(std::nullopt);  // no size class from a forced one: the width decides
    r.view->setSizeClass(ts::design::SizeClass::regular);
    EXPECT_TRUE(r.view->showsSidebar());
}

TEST(RootView, ZoomScalesTheWholeWindow) {
    Root r;
    r.window.resize(1540, 960);
    settle();
    // Returns 0 for a label that is missing or hidden, which the ASSERT_GT below turns into a
    // clear failure. pointSizeF() is -1 for a font set in pixels, so then the pixel size is used;
    // only ratios are compared, so either unit works.
    const auto pointSize = [&](const char* name) {
        auto* label = r.view->findChild<QLabel*>(QString::fromLatin1(name));
        if (!label || !label->isVisible()) return 0.0;
        const QFont font = label->font();
        return font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    };
    // Sizes at the starting zoom are the base for each later check. They must be read before the
    // loop changes the zoom.
    const double greeting = pointSize("dashboardTitle");
    const double controls = r.window.font().pointSizeF();
    ASSERT_GT(greeting, 0) << "the dashboard's title";
    for (double zoom : {1.0, 1.4}) {
        r.display.setZoomLevel(zoom);
        settle();
        // The section's text and the window's controls, not the sidebar alone.
        EXPECT_NEAR(pointSize("dashboardTitle"), greeting * zoom, 1.0) << zoom;
        EXPECT_NEAR(r.window.font().pointSizeF(), controls * zoom, 0.01) << zoom;
        // Lengths are cut to whole pixels after scaling: at 1.4 the sidebar is 260 × 1.4 = 364
        // wide, and a header margin of 16 becomes 22.4 and so 22.
        EXPECT_EQ(r.sidebar()->width(), int(260 * zoom)) << zoom;
        auto* header = r.sidebar()->findChild<QWidget*>(QStringLiteral("sidebarHeader"));
        EXPECT_EQ(header->layout()->contentsMargins(),
                  QMargins(int(16 * zoom), int(16 * zoom), int(16 * zoom), int(16 * zoom)));
        ts::test::saveScreenshot(r.window, QStringLiteral("root-window-zoom-%1").arg(zoom, 0, 'f', 1));
    }
    // Back at 1.0 everything is its own size again, nothing left scaled twice.
    r.display.setZoomLevel(1.0);
    settle();
    // The tolerance is much tighter than in the loop. Scaling a size that had already been scaled,
    // or dividing a rounded one, would leave a difference that shows here.
    EXPECT_NEAR(pointSize("dashboardTitle"), greeting, 0.01);
    EXPECT_NEAR(r.window.font().pointSizeF(), controls, 0.01);
    EXPECT_EQ(r.sidebar()->width(), 260);
}

TEST(RootView, PlannerOpensOnAllTasksAndSharesItsModeWithFinance) {
    Root r;
    r.window.findChild<QAction*>(QStringLiteral("go.tasks"))->trigger();
    settle();
    auto* planner = r.view->findChild<OrganizerTasksRoot*>(QStringLiteral("OrganizerTasksRoot"));
    ASSERT_NE(planner, nullptr);
    EXPECT_EQ(planner->mode(), 0);
    EXPECT_TRUE(r.visibleContent("AllTasksView"));
    // Mode 3 exists only in the Planner. Finance has the segments 0 to 2, so switching over with 3
    // stored tests a shared value that has no match there.
    planner->findChild<QPushButton*>(QStringLiteral("mode.3"))->click();
    r.router.setSection(RootSection::money);
    settle();
    auto* finance = r.view->findChild<MoneyOverviewView*>();
    ASSERT_NE(finance, nullptr);
    // The Planner's Progress is no finance segment: none is chosen.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(finance->findChild<QPushButton*>(QStringLiteral("mode.%1").arg(i))->isChecked());
    // "Flex & Leaks" shows its "&": no keyboard mnemonic eats it.
    auto* leaks = finance->findChild<QPushButton*>(QStringLiteral("mode.1"));
    ASSERT_NE(leaks, nullptr);
    // QPushButton makes an Alt shortcut from a single "&" in its text. An empty shortcut therefore
    // shows that the "&" is escaped and painted as a character.
    EXPECT_TRUE(leaks->shortcut().isEmpty());
    // Screen readers get the name with one "&", not with the doubled one that escaping needs.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(leaks)->text(QAccessible::Name), QStringLiteral("Flex & Leaks"));
    leaks->click();

    // Choosing Flex & Leaks moves the Planner to Matrix.
    EXPECT_EQ(r.prefs.integerValue(QStringLiteral("corvane.subtab")), 1);
    // The value is shared through the preference "corvane.subtab", so going back to the Planner
    // must pick up the 1 that Finance stored, not the 3 that the Planner had before.
    r.router.setSection(RootSection::tasks);
    settle();
    EXPECT_EQ(r.view->findChild<OrganizerTasksRoot*>(QStringLiteral("OrganizerTasksRoot"))->mode(), 1);
}

TEST(RootView, HouseholdLinksOpenTheirScreensAndASharedListItsSheet) {
    Root r;
    // The parser is a setting of the whole process, installed by the test because the root view
    // alone does not know the organizer's link format. It has to be in place before the link is
    // handled.
    ts::app::setSharedLinkParser(&OrganizerShareLink::importRequest);
    OrganizerList list;
    list.name = QStringLiteral("Camping");
    list.items = {OrganizerList::Item{QUuid::createUuid(), QStringLiteral("Tent"), false}};
    // The link comes from OrganizerShareLink itself and goes straight back in through
    // handleOpenURL(), so writing and reading a list link are checked as a pair.
    r.view->handleOpenURL(OrganizerShareLink::listLink(list)->toString());
    settle();
    ASSERT_TRUE(r.view->sharedImportSheet());
    auto* sheet = r.view->sharedImportSheet()->findChild<SharedImportSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sharedListName"))->text(), QStringLiteral("Camping"));
    sheet->findChild<QPushButton*>(QStringLiteral("dontAdd"))->click();
    settle();
    EXPECT_FALSE(r.view->sharedImportSheet());
    // An empty parser takes the installed one away again, so it does not carry over into other
    // tests.
    ts::app::setSharedLinkParser({});

    // One link opens two levels: the chores window, and the members editor that the last path part
    // asks for.
    r.view->handleOpenURL(QStringLiteral("tessaly://household/chores/members"));
    settle();
    auto* chores = r.window.findChild<QDialog*>(QStringLiteral("choresWindow"));
    ASSERT_TRUE(chores);
    EXPECT_TRUE(chores->findChild<ChoresView*>());
    EXPECT_TRUE(r.window.findChild<MembersEditor*>());
    r.view->handleOpenURL(QStringLiteral("tessaly://household/lists"));
    settle();
    EXPECT_TRUE(r.window.findChild<QDialog*>(QStringLiteral("listsWindow")));
    r.view->handleOpenURL(QStringLiteral("tessaly://quick-add"));
    settle();
    EXPECT_TRUE(r.window.findChild<QuickAddSheet*>());
    // Three links without settle() between them: none may replace or close the screen opened by
    // the one before, as all three are looked for afterwards.
    r.view->handleOpenURL(QStringLiteral("tessaly://household/things"));
    r.view->handleOpenURL(QStringLiteral("tessaly://household/brain-dump"));
    r.view->handleOpenURL(QStringLiteral("tessaly://medications/new"));
    settle();
    EXPECT_TRUE(r.window.findChild<ThingsView*>());
    EXPECT_TRUE(r.window.findChild<BrainDumpSheet*>());
    ASSERT_TRUE(r.window.findChild<MedicationsView*>());
    // The editor is searched inside the medications view, so "new" must open it from that list and
    // not as a loose window.
    EXPECT_TRUE(r.window.findChild<MedicationsView*>()->findChild<MedicationEditor*>());
    // The dashboard carries the don't-forget card.
    r.router.setSection(RootSection::today);
    settle();
    EXPECT_TRUE(r.view->findChild<DontForgetCard*>());
    for (QDialog* open : r.window.findChildren<QDialog*>()) open->close();
    settle();
}

TEST(RootView, LinksOpenAndCloseSheetsAndCapturesOpenSharedItems) {
    Root r;
    // The title arrives percent-encoded, "Call%20bank" for "Call bank". A task link goes to Today
    // and shows the handoff sheet.
    r.view->handleOpenURL(QStringLiteral("tessaly://task?title=Call%20bank"));
    settle();
    EXPECT_EQ(r.router.section(), RootSection::today);
    ASSERT_TRUE(r.view->handoffSheet());
    EXPECT_TRUE(r.view->handoffSheet()->isVisible());
    // A link with a host that leads nowhere closes the open sheet and also clears the pending
    // handoff. If only the sheet went, the kept handoff could bring it back.
    r.view->handleOpenURL(QStringLiteral("tessaly://elsewhere"));
    settle();
    EXPECT_FALSE(r.view->handoffSheet());
    EXPECT_FALSE(r.view->incomingHandoff());

    r.view->handleOpenURL(QStringLiteral("tessaly://assistant?q=hi"));
    settle();
    EXPECT_EQ(r.router.section(), RootSection::assistant);
    // The question waits in the assistant's composer; nothing is sent by the link.
    auto* question = r.view->findChild<QPlainTextEdit*>(QStringLiteral("composerField"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->toPlainText(), QStringLiteral("hi"));

    // Refreshes may already be in the log from starting up, so the test counts from here and
    // expects exactly one more.
    const auto refreshes = r.hooks.callLog().count(step::refreshShareInbox);
    r.view->handleOpenURL(QStringLiteral("tessaly://share"));
    EXPECT_EQ(r.hooks.callLog().count(step::refreshShareInbox), refreshes + 1);

    // The sheet follows changes of the count. 2 opens it, 1 keeps the same sheet, and Done closes
    // it. A repeated 1 is no change, so it stays closed; 0 has nothing to show; 3 is a change to a
    // number above zero and opens it again.
    r.view->setPendingCaptureCount(2);
    ASSERT_TRUE(r.view->shareCaptureSheet());
    r.view->setPendingCaptureCount(1);
    EXPECT_EQ(r.view->findChildren<SheetDialog*>(QStringLiteral("ShareCaptureSheet")).size(), 1);
    r.view->shareCaptureSheet()->findChild<QPushButton*>(QStringLiteral("sheetDone"))->click();
    settle();
    EXPECT_FALSE(r.view->shareCaptureSheet());
    r.view->setPendingCaptureCount(1);
    EXPECT_FALSE(r.view->shareCaptureSheet());  // stays closed until the number changes
    r.view->setPendingCaptureCount(0);
    EXPECT_FALSE(r.view->shareCaptureSheet());
    r.view->setPendingCaptureCount(3);
    EXPECT_TRUE(r.view->shareCaptureSheet());
}

TEST(RootView, DropsImportFilesAndSpotlightResultsRoute) {
    Root r;
    QStringList imported;
    // `path` is taken by value because a coroutine's frame must own what it uses after a
    // suspension. This one never suspends, and the check further down runs without settle(), so
    // both imports have to finish within handleFileDrop().
    r.hooks.setFileImporter(step::importDocument, [&](QString path) -> QCoro::Task<bool> {
        imported << path;
        co_return true;
    });
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))});
    EXPECT_TRUE(r.view->handleFileDrop(&mime));
    EXPECT_EQ(imported, (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")}));
    // A drop without files is accepted as well: the call returns true and imports nothing. The
    // return value therefore doesn't tell whether a file was imported.
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    EXPECT_TRUE(r.view->handleFileDrop(&text));
    EXPECT_EQ(imported.size(), 2);

    // The part before the colon decides the section: "person:42" leads to the Planner and "task:7"
    // to Today.
    r.view->handleSpotlightActivity(QStringLiteral("person:42"));
    EXPECT_EQ(r.router.section(), RootSection::tasks);
    r.view->handleSpotlightActivity(QStringLiteral("task:7"));
    EXPECT_EQ(r.router.section(), RootSection::today);
    // Finance is chosen because none of the results used here lead to it. If a missing identifier
    // were treated like one of them, the section would change.
    r.router.setSection(RootSection::money);
    r.view->handleSpotlightActivity(std::nullopt);
    EXPECT_EQ(r.router.section(), RootSection::money);

    // A found item of the search index arrives as a link.
    r.view->handleOpenURL(QStringLiteral("tessaly://found?id=person%3A42"));
    EXPECT_EQ(r.router.section(), RootSection::tasks);
    // The colon may come plain or as "%3A", as in the link before; both have to be read as the
    // separator.
    r.view->handleOpenURL(QStringLiteral("tessaly://found?id=meeting:7"));
    EXPECT_EQ(r.router.section(), RootSection::today);
    r.router.setSection(RootSection::money);
    r.view->handleOpenURL(QStringLiteral("tessaly://found"));
    EXPECT_EQ(r.router.section(), RootSection::money);
}

TEST(RootView, WindowAskedForItsFirstFrameAndMinimumSize) {
    using ts::app::requestedWindowFrame;
    // The width of 1479 is just below the limit and 1480 is on it, so this pair pins down where a
    // frame is no longer asked for.
    const auto frame = requestedWindowFrame(1479, QSizeF(1440, 900));
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, QRectF(30, 30, 1540, 960));
    EXPECT_FALSE(requestedWindowFrame(1480, QSizeF(1440, 900)));
    // 1920 × 0.81 = 1555.2, which lies between the 1540 of the 1440-wide screen and the 1920 that
    // the 5120-wide screen gets. The cases around it show the least size of 1540 × 960 and the
    // greatest of 1920 × 1200.
    EXPECT_NEAR(requestedWindowFrame(0, QSizeF(1920, 1080))->width(), 1555.2, 1e-9);
    EXPECT_EQ(requestedWindowFrame(0, QSizeF(5120, 2880))->size(), QSizeF(1920, 1200));
    EXPECT_EQ(requestedWindowFrame(0, QSizeF(1280, 800))->height(), 960);

    // Inside the available area: shrunk to fit, moved in, or left at (30, 30) when it fits.
    const struct {
        // The work area, which may begin below a panel or beside a dock and so need not start at
        // (0, 0).
        QRectF available;
        // The frame expected inside that area. With 1560 of width, 30 + 1540 = 1570 sticks out by
        // 10, so x moves from 30 to 20. With 1600 it fits and stays at 30. With 1366 the frame
        // can't fit at all and takes the whole width.
        QRectF frame;
        // The least window size for that area: 680 × 520, unless the area is smaller, as 640 × 480
        // is. A larger minimum would keep the window from shrinking to the screen.
        QSizeF minimum;
    } rows[] = {
        {QRectF(0, 27, 1366, 741), QRectF(0, 27, 1366, 741), QSizeF(680, 520)},
        {QRectF(64, 0, 1302, 768), QRectF(64, 0, 1302, 768), QSizeF(680, 520)},
        {QRectF(0, 0, 1600, 1000), QRectF(30, 30, 1540, 960), QSizeF(680, 520)},
        {QRectF(0, 0, 1560, 1000), QRectF(20, 30, 1540, 960), QSizeF(680, 520)},
        {QRectF(0, 0, 1024, 600), QRectF(0, 0, 1024, 600), QSizeF(680, 520)},
        {QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), QSizeF(640, 480)},
        // 1280 × 720 less a 32-point panel and a 40-point title bar: the least size fits as it is.
        {QRectF(0, 32, 1280, 648), QRectF(0, 32, 1280, 648), QSizeF(680, 520)},
    };
    // The width and the screen size are the same for each row, so the wanted frame is the same too
    // and only the available area makes the difference.
    for (const auto& row : rows) {
        const auto clamped = requestedWindowFrame(0, QSizeF(1440, 900), row.available);
        ASSERT_TRUE(clamped);
        EXPECT_EQ(*clamped, row.frame) << row.available.width() << "x" << row.available.height();
        EXPECT_EQ(ts::app::minimumWindowSize(row.available.size()), row.minimum);
    }
    // A default QSizeF is invalid, with -1 on both sides. It must give the normal minimum and not
    // be taken for a tiny screen.
    EXPECT_EQ(ts::app::minimumWindowSize(QSizeF()), QSizeF(680, 520));

    // The shown window keeps to its screen's work area.
    Root r;
    // The table above used made-up areas; from here the real screen of the test run is used,
    // whatever its size.
    const QRect available = r.window.screen()->availableGeometry();
    EXPECT_LE(r.window.minimumWidth(), available.width());
    EXPECT_LE(r.window.minimumHeight(), available.height());
    EXPECT_TRUE(available.contains(r.window.geometry())) << r.window.geometry().width();
}

// Fitted to its screen before its show, as the program shows it, the window keeps that
// frame through the show: what it lays out first is what its first frame shows.
TEST(RootView, AWindowFittedBeforeItsShowShowsAtThatFrame) {
    Root r(false);
    // Asking for the window id makes Qt create the native window now, without showing it, so
    // fitting works on a window that already exists on a screen.
    r.window.winId();
    ContentView::fitWindowToScreen(r.window);
    const QSize fitted = r.window.size();
    // A precondition: if fitting left the size at the constructor's 1280 × 800, the checks below
    // could not tell a kept frame from one that was never fitted.
    ASSERT_NE(fitted, QSize(1280, 800)) << "the screen's frame differs from the one it was built at";
    struct Resizes : QObject {
        QList<QSize> sizes;
        // Only takes notes. Returning false lets each event go on to the window, which must still
        // lay itself out.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) sizes << static_cast<QResizeEvent*>(event)->size();
            return false;
        }
    } resizes;
    // Installed after the fitting, so the resize made by fitWindowToScreen() itself isn't recorded
    // and the list begins with what the show brings.
    r.window.installEventFilter(&resizes);
    r.window.show();
    settle();
    // Without this, a show that sent no resize event would leave the list empty and the loop would
    // pass without checking a thing.
    ASSERT_FALSE(resizes.sizes.isEmpty());
    for (const QSize& size : std::as_const(resizes.sizes)) EXPECT_EQ(size, fitted);
}

TEST(RootView, TodayOpensPlanMyDayAndMeetingPrepOverTheDashboard) {
    // The meeting is added before Root is built, so the dashboard already has it when it first
    // shows. It is dated today because the dashboard is asked for it under Today.
    ASSERT_TRUE(SecretaryManager::shared().addMeeting(
        ts::test::makeMeeting(QStringLiteral("Budget sync"), QDateTime(QDate::currentDate(), QTime(12, 0)))));
    Root r;
    r.router.setSection(RootSection::today);
    settle();
    auto* dashboard = r.view->findChild<SecretaryDashboardView*>();
    ASSERT_TRUE(dashboard);
    auto* plan = dashboard->findChild<QPushButton*>(QStringLiteral("planMyDay"));
    ASSERT_TRUE(plan);
    plan->click();
    ASSERT_TRUE(qobject_cast<PlanMyDayView*>(dashboard->presented()));
    // Both buttons use the dashboard's one presented() sheet, so the first is closed and settled
    // before the second is opened.
    dashboard->presented()->close();
    settle();
    auto* prepare = dashboard->findChild<QPushButton*>(QStringLiteral("prepareMeeting"));
    ASSERT_TRUE(prepare);
    prepare->click();
    auto* sheet = qobject_cast<MeetingPrepView*>(dashboard->presented());
    ASSERT_TRUE(sheet);
    // The sheet's title is the meeting's own, which shows that the button passed on this meeting
    // and not just opened an empty sheet.
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Budget sync"));
    sheet->close();
    settle();
}

namespace {

// The window active, so its shortcuts take keys as a user's would.
void activate(QWidget& window) {
    // activateWindow() only asks the window system, which may answer later, so the active window
    // is also set inside Qt and then waited for.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // An ASSERT leaves only the function it stands in. After a failure here the calling test still
    // runs on, with the failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The key goes to the widget given, whether or not it has the focus. settle() afterwards means
// that callers can check the result straight away.
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, key, modifiers);
    settle();
}

// Returns a copy, so the caller's task stays intact after the original is deleted from the
// manager. If several tasks have the same title, the first is returned.
std::optional<SecretaryTask> taskTitled(const QString& title) {
    for (const SecretaryTask& t : SecretaryManager::shared().tasks())
        if (t.title == title) return t;
    return std::nullopt;
}

}  // namespace

// By keyboard through the window: New Task from anywhere (the sheet takes the typing at
// once and Return saves it), Ctrl+2 into the Planner's list, Delete, then Edit › Undo
// brings the task back whole and Redo takes it away again.
TEST(RootView, TypedTaskIsSavedAndADeletionIsUndoneByKeyboard) {
    Root r;
    activate(r.window);
    r.window.findChild<QAction*>(QStringLiteral("go.assistant"))->trigger();
    settle();
    // Start from a text field that has the focus, because that is where a shortcut is most easily
    // swallowed as typing.
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("composerField"));

    press(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    auto* sheet = qobject_cast<AddTaskView*>(r.window.presentedSheet());
    ASSERT_NE(sheet, nullptr);
    // The sheet is a window of its own, so typing has to wait until it is active; keys sent
    // earlier could miss the title field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QWidget* title = sheet->focusWidget();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->objectName(), QStringLiteral("title"));
    QTest::keyClicks(title, QStringLiteral("Renew passport"));
    press(title, Qt::Key_Return);
    // This copy is kept as the model for the undo check further down, where the restored task is
    // compared with it.
    const std::optional<SecretaryTask> added = taskTitled(QStringLiteral("Renew passport"));
    ASSERT_TRUE(added);
    EXPECT_FALSE(r.window.presentedSheet());
    activate(r.window);

    // The Planner opens on All Tasks; the secretary's own list is one link in.
    press(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("allTasksList"));
    r.view->handleOpenURL(QStringLiteral("tessaly://planner/tasks"));
    settle();
    // The link changed what the Planner shows. Pressing Ctrl+2 again puts the focus into the list
    // that is now there, and that is no longer `allTasksList`.
    press(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    auto* list = qobject_cast<QListView*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->objectName(), QStringLiteral("taskList"));
    // The manager is shared with other tests and may hold more tasks, so the row is found by its
    // title and not assumed to be the first.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->index(row, 0).data().toString() == added->title)
            list->setCurrentIndex(list->model()->index(row, 0));
    ASSERT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    press(list, Qt::Key_Delete);
    EXPECT_FALSE(taskTitled(added->title));

    auto* undo = r.window.findChild<QAction*>(QStringLiteral("command.undo"));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Delete Task"));
    press(list, Qt::Key_Z, Qt::ControlModifier);
    const std::optional<SecretaryTask> back = taskTitled(added->title);
    ASSERT_TRUE(back);
    // Comparing the encoded form covers every field that is saved, the identifier included, so a
    // new task with the same title would not pass.
    EXPECT_EQ(ts::json::encode(*back), ts::json::encode(*added));
    press(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(taskTitled(added->title));
    // The deletion was just redone, so the first Ctrl+Z restores the task and the second takes
    // back the adding. Nothing is left to undo after that, and so the action is disabled.
    press(list, Qt::Key_Z, Qt::ControlModifier);  // and the add itself can go too
    press(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(taskTitled(added->title));
    EXPECT_FALSE(undo->isEnabled());
}

// The menus carry Alt letters; F1 lists the shortcuts read from them; About names the
// version; the View menu zooms within its bounds; Ctrl+1 … 5 put the focus in the
// section, and the sidebar row with the focus shows it.
TEST(RootView, MenusShortcutsHelpAndFocus) {
    Root r;
    activate(r.window);
    QStringList titles;
    for (QAction* menu : r.window.menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                   QStringLiteral("&Help")}));

    press(&r.window, Qt::Key_F1);
    QDialog* help = r.window.presentedSheet();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), QStringLiteral("keyboardShortcuts"));
    QMap<QString, QString> keys;
    auto* tree = help->findChild<QTreeWidget*>(QStringLiteral("shortcutList"));
    ASSERT_NE(tree, nullptr);
    // The iterator also goes into child items, so shortcuts grouped below headings are collected.
    // The map goes by the entry's name in column 0 and holds the keys from column 1.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) keys.insert((*it)->text(0), (*it)->text(1));
    EXPECT_EQ(keys.value(QStringLiteral("New Task…")), QStringLiteral("Ctrl+Shift+T"));
    EXPECT_EQ(keys.value(QStringLiteral("Undo")), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(keys.value(QStringLiteral("Delete")), QStringLiteral("Del"));
    EXPECT_EQ(keys.value(QStringLiteral("Keyboard Shortcuts")), QStringLiteral("F1"));
    help->close();
    r.window.showAbout();
    ASSERT_NE(r.window.presentedSheet(), nullptr);
    auto* version = r.window.presentedSheet()->findChild<QLabel*>(QStringLiteral("aboutVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Version \d+\.\d+)")).match(version->text()).hasMatch())
        << version->text().toStdString();
    r.window.presentedSheet()->close();
    settle();
    activate(r.window);

    // Alt+H comes from the "&" in the title "&Help", so this also shows that the letter works with
    // the window active.
    press(&r.window, Qt::Key_H, Qt::AltModifier);
    auto* helpMenu = r.window.findChild<QMenu*>(QStringLiteral("helpMenu"));
    EXPECT_TRUE(helpMenu->isVisible());
    helpMenu->close();
    settle();
    activate(r.window);

    // The zoom starts at 1.0 and each press moves it by 0.1. The third Minus stays at 0.8, the
    // lower bound, and Ctrl+0 returns to 1.0 from either side. The order matters, because each
    // expected value follows from the one before.
    for (const auto& [key, zoom] : std::vector<std::pair<Qt::Key, double>>{{Qt::Key_Plus, 1.1},
                                                                           {Qt::Key_Plus, 1.2},
                                                                           {Qt::Key_0, 1.0},
                                                                           {Qt::Key_Minus, 0.9},
                                                                           {Qt::Key_Minus, 0.8},
                                                                           {Qt::Key_Minus, 0.8},
                                                                           {Qt::Key_0, 1.0}}) {
        press(&r.window, key, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(r.display.zoomLevel(), zoom);
    }

    const std::pair<Qt::Key, const char*> focus[] = {{Qt::Key_4, "financeScroll"}, {Qt::Key_5, "composerField"}};
    for (const auto& [key, name] : focus) {
        press(&r.window, key, Qt::ControlModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr) << name;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
    // The secretary's task list is one link into the Planner.
    r.view->handleOpenURL(QStringLiteral("tessaly://planner/tasks"));
    settle();
    press(&r.window, Qt::Key_2, Qt::ControlModifier);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("taskList"));
    // Ctrl+N adds to the list shown; Escape closes the sheet without a trace.
    const qsizetype tasks = SecretaryManager::shared().tasks().size();
    // The number of tasks was read just before, so a sheet that saved on Escape would show as one
    // more task.
    press(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.window.findChild<AddTaskView*>() != nullptr; }));  // a button's click
    // Escape may delete the sheet. A QPointer then turns null, which lets the check after the key
    // press ask for either a sheet that is gone or one that is hidden.
    const QPointer<AddTaskView> sheet = r.window.findChild<AddTaskView*>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    // An active window may still have no field focused, so the test also waits for the focus to
    // arrive inside the sheet before sending Escape.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("title"));
    press(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(SecretaryManager::shared().tasks().size(), tasks);

    activate(r.window);
    SidebarRow* row = r.row(RootSection::life);
    // The row is painted into an image before and after it gets the focus. Any difference between
    // the two is the focus mark, as nothing else about the row is changed.
    const QImage plain = row->grab().toImage();
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());
    EXPECT_NE(row->grab().toImage(), plain);
}

// The View menu's Life items and "tessaly://life/…" links show the Life section on a segment;
// the Profile segment's button opens the window's one settings sheet.
TEST(RootView, LifeSegmentsFromTheViewMenuAndLinksAndTheProfileOpensTheSettings) {
    Root r;
    auto* progress = r.window.findChild<QAction*>(QStringLiteral("go.life.Progress"));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+4")));
    progress->trigger();
    settle();
    EXPECT_EQ(r.router.section(), RootSection::life);
    EXPECT_TRUE(r.visibleContent("LifeProgressScienceView"));

    // Leaves Life first. Otherwise the section check after the link would pass even if the link
    // did nothing.
    r.router.setSection(RootSection::today);
    settle();
    r.view->handleOpenURL(QStringLiteral("tessaly://life/profile"));
    settle();
    EXPECT_EQ(r.router.section(), RootSection::life);
    // The segment is kept in the preferences, so the link has to store it and not just switch the
    // picker.
    EXPECT_EQ(r.prefs.stringValue(QStringLiteral("life.segment")), QStringLiteral("Profile"));
    auto* open = r.view->findChild<QPushButton*>(QStringLiteral("openFullProfile"));
    ASSERT_TRUE(open);
    open->click();
    open->click();
    settle();
    EXPECT_EQ(r.view->findChildren<SettingsSheet*>().size(), 1);
}

// The Edit menu cuts, copies, pastes and selects in the focused field, and says when it
// cannot; the View menu names each entry once.
TEST(RootView, TheEditMenuWorksOnTheFocusedFieldAndTheViewMenuNamesEachEntryOnce) {
    Root r;
    activate(r.window);
    auto* field = new QLineEdit(QStringLiteral("Buy oat milk"), r.view);
    field->show();
    field->setFocus();
    // Emptied so that the text found after Copy must come from this test's field and not from
    // earlier clipboard use.
    QApplication::clipboard()->clear();
    const auto action = [&](const char* name) { return r.window.findChild<QAction*>(QString::fromLatin1(name)); };
    QMenu* edit = r.window.findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_TRUE(edit);
    // The menu brings its actions up to date when it is about to show, so the signal is sent
    // before each reading. Without it the states could be those of an earlier moment.
    const auto enabled = [&](const char* name) {
        Q_EMIT edit->aboutToShow();
        return action(name)->isEnabled();
    };
    EXPECT_FALSE(enabled("command.copy")) << "nothing selected";
    EXPECT_TRUE(enabled("command.selectAll"));
    action("command.selectAll")->trigger();
    EXPECT_TRUE(enabled("command.copy"));
    action("command.copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Buy oat milk"));
    action("command.cut")->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Buy oat milk"));
    // The actions work on whichever field has the focus, so triggering them must not take it away;
    // the pastes that follow depend on it.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(enabled("command.paste"));
    action("command.paste")->trigger();
    // Pasting twice shows that the text is inserted at the cursor: the second copy follows the
    // first and doesn't replace it.
    action("command.paste")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("Buy oat milkBuy oat milk"));
    EXPECT_TRUE(
        action("command.cut")->text().contains(QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText)));
    // The field is a child of the root view that only this test needs, so it is removed before the
    // View menu is looked at.
    delete field;

    QStringList names;
    QMenu* view = r.window.findChild<QMenu*>(QStringLiteral("viewMenu"));
    for (QAction* item : view->actions())
        if (!item->isSeparator()) names << item->text().remove(u'&');
    // removeDuplicates() returns how many entries it dropped, so 0 means that each name occurs
    // once. The "&" was stripped above, so two entries that differ only in their Alt letter count
    // as the same.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(u", ").toStdString();
}

// Half of a 1366-pixel screen: the window takes 680 pixels, the sidebar gives way to tabs,
// and no section holds the window wider.
TEST(RootView, EverySectionFitsAWindowOf680Pixels) {
    Root r(false);
    // Takes back the regular size class that Root's constructor forced, so that the width decides
    // between sidebar and tabs. This happens before the show, together with the narrow size.
    r.view->setSizeClass(std::nullopt);
    r.window.resize(680, 600);
    r.window.show();
    settle();
    EXPECT_LE(r.window.minimumSizeHint().width(), 680);
    for (RootSection section : ts::allCases<RootSection>()) {
        r.router.setSection(section);
        settle();
        // Resized again after each switch: a section that needs more room may have pushed the
        // window wider, and resize() can't go below the window's minimum. The width would then
        // stay above 680 and fail the check.
        r.window.resize(680, 600);
        settle();
        EXPECT_EQ(r.window.width(), 680) << ts::rawValue(section).toStdString();
        EXPECT_LE(r.view->minimumSizeHint().width(), 680) << ts::rawValue(section).toStdString();
        ts::test::saveScreenshot(r.window, QStringLiteral("narrow-%1").arg(ts::rawValue(section)));
    }
    EXPECT_FALSE(r.view->showsSidebar());
}

// Mail over IMAP works in Connected Apps: the onboarding's mail row offers it, and its
// Connect opens the add-account sheet there.
TEST(RootView, TheOnboardingConnectsMailThroughTheAddAccountSheet) {
    Root r;
    r.window.presentOnboarding();
    OnboardingView* onboarding = r.window.onboarding();
    ASSERT_TRUE(onboarding);
    // Jumps straight to the page that holds the mail row instead of clicking through the pages
    // before it.
    onboarding->flow().setPage(5);
    settle();
    auto* connect = onboarding->findChild<QPushButton*>(QStringLiteral("connect.mail"));
    ASSERT_TRUE(connect);
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(connect->toolTip().contains(QStringLiteral("later version")));
    QTest::mouseClick(connect, Qt::LeftButton);
    // Searched below the onboarding and not below the window, so the sheet has to open over the
    // onboarding the user is in.
    auto* sheet = onboarding->findChild<AddEmailAccountSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    ts::test::saveScreenshot(*sheet, QStringLiteral("onboarding-add-mail"));
    // Closed without an account, so the test leaves none behind.
    sheet->reject();
}

namespace {

// The widgets Tab visits from `start`, in order, until it comes back to `start` (or a cap).
QList<QWidget*> tabRound(QWidget* start, int cap) {
    // A full round lists `start` first and doesn't repeat it at the end. An empty list means that
    // there was no full round: the focus was lost, or `cap` presses passed without coming back to
    // `start`.
    QList<QWidget*> visited;
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < cap; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (!at) break;
        visited << at;
        QTest::keyClick(at, Qt::Key_Tab);
        if (QApplication::focusWidget() == start) return visited;
    }
    return {};
}

}  // namespace

// Tab goes round the whole of Today and of the Planner and comes back; a list is one stop
// (arrows move inside it), and every control that takes Tab is reached. The sidebar and the
// section pickers read as tabs, not check boxes.
TEST(RootView, TabGoesRoundEachSectionAndAListIsOneStop) {
    // Twelve rows make a list that moves Tab from row to row easy to spot, because it would then
    // appear many times in one round. They are added before Root, so the lists have them from the
    // start.
    for (int i = 0; i < 12; ++i)
        SecretaryManager::shared().addTask(ts::test::makeTask(QStringLiteral("Round task %1").arg(i)));
    Root r;
    activate(r.window);
    for (const char* link : {"tessaly://today", "tessaly://planner/tasks", "tessaly://work"}) {
        SCOPED_TRACE(link);
        r.view->handleOpenURL(QString::fromLatin1(link));
        settle();
        QWidget* content = r.view->shownContent();
        ASSERT_NE(content, nullptr);
        // The round starts at the sidebar row of the section the link led to, so it has to cross
        // from the sidebar into the content and back.
        QWidget* start = r.row(r.router.section());
        const QList<QWidget*> round = tabRound(start, 400);
        ASSERT_FALSE(round.isEmpty()) << "Tab never came back round";
        QStringList names;
        for (QWidget* w : round) names << w->objectName();
        for (QWidget* w : round)
            if (qobject_cast<QAbstractItemView*>(w))
                EXPECT_EQ(round.count(w), 1) << w->objectName().toStdString() << " holds Tab";
        for (QWidget* w : content->findChildren<QWidget*>()) {
            // Left out is what Tab should not stop at: hidden or disabled widgets, those without
            // Tab focus, and those with a focus proxy, where the focus goes to the proxy instead.
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
            // Direct children of a list belong to that list's single stop, and widgets of another
            // window are not part of this window's round.
            if (qobject_cast<QAbstractItemView*>(w->parentWidget()) || w->window() != &r.window) continue;
            EXPECT_TRUE(round.contains(w))
                << "Tab never reaches " << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    // Roles for assistive technologies.
    QAccessibleInterface* finance = QAccessible::queryAccessibleInterface(r.row(RootSection::money));
    ASSERT_NE(finance, nullptr);
    EXPECT_EQ(finance->role(), QAccessible::PageTab);
    EXPECT_EQ(finance->text(QAccessible::Name), QStringLiteral("Finance"));
    // The container needs its own role, so that assistive technologies can announce the rows as
    // tabs of one tab list.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(r.view->findChild<QWidget*>(QStringLiteral("sidebarList")))->role(),
              QAccessible::PageTabList);
    r.router.setSection(RootSection::money);
    settle();
    for (const char* name : {"mode.0", "mode.1"}) {
        auto* mode = r.view->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(mode, nullptr) << name;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(mode)->role(), QAccessible::PageTab) << name;
    }
    r.router.setSection(RootSection::life);
    settle();
    for (QPushButton* segment :
         r.view->findChild<QWidget*>(QStringLiteral("lifeSegmentPicker"))->findChildren<QPushButton*>())
        EXPECT_EQ(QAccessible::queryAccessibleInterface(segment)->role(), QAccessible::PageTab);
}

// The Planner's list shows which row Down and Space act on: the current row is ringed
// while the list has the focus, given by a click, a key or the program.
TEST(RootView, TheFocusedListRingsItsCurrentRow) {
    for (int i = 0; i < 3; ++i)
        SecretaryManager::shared().addTask(ts::test::makeTask(QStringLiteral("Ringed task %1").arg(i)));
    Root r;
    activate(r.window);
    r.view->handleOpenURL(QStringLiteral("tessaly://planner/tasks"));
    settle();
    auto* list = r.view->findChild<QListView*>(QStringLiteral("taskList"));
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(list->model()->index(1, 0));
    // Clearing the selection keeps the current index. Without the selection's highlight, the two
    // images below can only differ by what the focus adds.
    list->selectionModel()->clearSelection();
    // visualRect() is in viewport coordinates, which is why the images are taken from the viewport
    // and not from the list itself.
    const QRect row = list->visualRect(list->currentIndex());
    const QImage unfocused = list->viewport()->grab(row).toImage();
    list->setFocus(Qt::OtherFocusReason);  // as after a sheet closed: no Tab
    ASSERT_TRUE(list->hasFocus());
    settle();
    const QImage focused = list->viewport()->grab(row).toImage();
    EXPECT_NE(focused, unfocused) << "the current row looks the same with the focus";
    // The ring runs along the row's edge, in the accent.
    EXPECT_GT(ts::test::ringPixelsAlongTop(focused, list->palette()), focused.width() / 2);
    // The two limits lie far apart so that a few pixels of text in a similar colour don't matter:
    // in a row 400 pixels wide, more than 200 must be ring with the focus and fewer than 40
    // without.
    EXPECT_LT(ts::test::ringPixelsAlongTop(unfocused, list->palette()), unfocused.width() / 10);
    // From row 1, Down must lead to row 2, which shows that the ringed row really is the one the
    // keys start from.
    press(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
}

// A section's scroll area that takes the keyboard focus (Finance's overview, Today's
// page, the sidebar) is ringed while it has it, in the light and the dark theme, with the
// application's style.
TEST(RootView, EveryScrollAreaThatTakesTheFocusIsRinged) {
    // The name is kept and not the style itself, because QApplication deletes its old style when a
    // new one is set.
    const QString beforeName = QApplication::style()->name();
    QApplication::setStyle(new ts::design::PaintedStandardIcons);
    const QPalette desktop = QApplication::palette();
    {
        Root r;
        activate(r.window);
        TSThemeManager theme(r.prefs);
        for (const QString& scheme : {QStringLiteral("Light"), QStringLiteral("Dark")}) {
            SCOPED_TRACE(scheme.toStdString());
            theme.setAppTheme(scheme);
            // The palette is worked out from the saved desktop palette in each round, so Dark does
            // not build on the colours that Light has just set.
            QApplication::setPalette(TSThemeModifier::palette(theme, desktop));
            settle();
            QStringList ringed;
            for (RootSection section : ts::allCases<RootSection>()) {
                r.router.setSection(section);
                settle();
                for (auto* area : r.window.findChildren<QAbstractScrollArea*>()) {
                    // Lists and other item views are skipped, since they ring their current row
                    // and not their whole area. Hidden or disabled areas and those of other
                    // windows can't be tested here either.
                    if (qobject_cast<QAbstractItemView*>(area) || !area->isVisible() || !area->isEnabled() ||
                        !(area->focusPolicy() & Qt::TabFocus) || area->window() != &r.window)
                        continue;
                    SCOPED_TRACE(area->objectName().toStdString());
                    // The focus first goes to the sidebar row, so that the area is seen without
                    // it. The ring must be missing then and appear only once the area has the
                    // focus.
                    r.row(section)->setFocus(Qt::OtherFocusReason);
                    settle();
                    EXPECT_FALSE(ts::test::ringedAlongTop(area->grab().toImage(), area->palette()));
                    area->setFocus(Qt::OtherFocusReason);
                    ASSERT_TRUE(area->hasFocus());
                    settle();
                    EXPECT_TRUE(ts::test::ringedAlongTop(area->grab().toImage(), area->palette()));
                    ringed << area->objectName();
                }
            }
            // The loop checks only what it finds, so these two names make sure that it did reach
            // Finance's and Today's pages and did not skip them.
            EXPECT_TRUE(ringed.contains(QStringLiteral("financeScroll"))) << ringed.join(u' ').toStdString();
            EXPECT_TRUE(ringed.contains(QStringLiteral("dashboardScroll"))) << ringed.join(u' ').toStdString();
            r.router.setSection(RootSection::money);
            settle();
            r.view->findChild<QWidget*>(QStringLiteral("financeScroll"))->setFocus(Qt::OtherFocusReason);
            settle();
            ts::test::saveScreenshot(r.window, QStringLiteral("finance-focused-") + scheme.toLower());
        }
    }
    // The palette and the style belong to the whole application. They are put back after Root is
    // destroyed at the end of the block above, so no window of this test is restyled on the way.
    QApplication::setPalette(desktop);
    QApplication::setStyle(beforeName);
}

// With a text field focused, Edit › Undo and Redo take back its typing first, as Ctrl+Z in
// it does, and only then the window's changes; Delete erases the field's selection.
TEST(RootView, UndoAndDeleteActOnTheFocusedFieldFirst) {
    Root r;
    activate(r.window);
    auto* undo = r.window.findChild<QAction*>(QStringLiteral("command.undo"));
    auto* redo = r.window.findChild<QAction*>(QStringLiteral("command.redo"));
    auto* remove = r.window.findChild<QAction*>(QStringLiteral("command.delete"));
    QMenu* edit = r.window.findChild<QMenu*>(QStringLiteral("editMenu"));
    int windowUndos = 0;
    // Puts one change on the window's undo stack. Its undo step only counts, so the test can see
    // exactly when the window's own change is taken back.
    ts::design::recordChange(
        r.view, QStringLiteral("Add Task"), [&] { ++windowUndos; }, [] {});
    auto* field = new QLineEdit(r.view);
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Buy milk"));
    // The undo entry's text is read only after the menu has been told that it is about to show,
    // when it takes up the state of the focused field.
    Q_EMIT edit->aboutToShow();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Typing"));
    undo->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(windowUndos, 0) << "the window's change stays";
    Q_EMIT edit->aboutToShow();
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("Buy milk"));

    // Selects 4 characters from position 4, which is "milk" in "Buy milk". Delete must leave "Buy
    // " with its trailing space.
    field->setSelection(4, 4);
    Q_EMIT edit->aboutToShow();
    EXPECT_TRUE(remove->isEnabled()) << "Delete with text selected";
    remove->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("Buy "));
    field->deselect();
    field->setCursorPosition(0);

    // With the field gone, no typing is left to undo, so Undo has to fall back to the window's
    // change recorded at the start.
    delete field;
    settle();
    Q_EMIT edit->aboutToShow();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Add Task"));
    undo->trigger();
    EXPECT_EQ(windowUndos, 1);
}

// Edit › Find works on every section: it goes to the section's own search field, or opens
// the window's find bar, whose Return brings the next text that holds the words into view.
TEST(RootView, FindWorksOnEverySection) {
    Root r;
    activate(r.window);
    auto* find = r.window.findChild<QAction*>(QStringLiteral("command.find"));
    QMenu* edit = r.window.findChild<QMenu*>(QStringLiteral("editMenu"));
    for (RootSection section : ts::allCases<RootSection>()) {
        SCOPED_TRACE(ts::rawValue(section).toStdString());
        r.router.setSection(section);
        settle();
        Q_EMIT edit->aboutToShow();
        EXPECT_TRUE(find->isEnabled());
        press(&r.window, Qt::Key_F, Qt::ControlModifier);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(focus)) << focus->metaObject()->className();
        // If the find bar was opened, it is closed again so that the next section starts without
        // it. A section's own search field needs no such step.
        if (focus->objectName() == u"pageFindField") press(focus, Qt::Key_Escape);
    }
    r.router.setSection(RootSection::today);
    settle();
    press(&r.window, Qt::Key_F, Qt::ControlModifier);
    auto* bar = r.window.findChild<ts::design::PageFindBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), bar->field());
    // A word the Today page shows: the first word of one of its labels.
    QString word;
    for (QLabel* label : r.view->shownContent()->findChildren<QLabel*>())
        if (label->isVisible() && label->text().size() > 4 && !label->text().contains(u'<')) {
            // Takes the first word and stops at one of at least 4 letters: "Good" from a label
            // "Good morning" would do. A shorter word is kept only until a better label turns up,
            // so the search text is seldom too common. Labels with "<" are skipped, as their
            // markup isn't what the page shows.
            word = label->text().section(u' ', 0, 0);
            if (word.size() > 3) break;
        }
    ASSERT_FALSE(word.isEmpty());
    QTest::keyClicks(bar->field(), word);
    press(bar->field(), Qt::Key_Return);
    // Return has to settle on a match, and the widget that holds it must be visible, not one on a
    // hidden page.
    ASSERT_TRUE(bar->current().widget);
    EXPECT_TRUE(bar->current().widget->isVisible());
    // The status gives the place among all matches, in the manner of "1 of 3"; only the " of " is
    // checked, because the number of matches depends on the word.
    EXPECT_TRUE(bar->findChild<QLabel*>(QStringLiteral("pageFindStatus"))->text().contains(QStringLiteral(" of ")));
    press(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}
