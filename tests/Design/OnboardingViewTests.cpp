/*
 * Operates the onboarding view through clicks, key presses and direct page changes, then checks
 * what reached the preferences, the profile and the callbacks. Fixture owns the stores and
 * managers, makeView wires them into a view, and child finds widgets by object name, so renaming a
 * widget in the view breaks these tests. Most tests begin with a shown, active window; the one
 * about building pages starts with a hidden view. One separate test covers CorvaneMandateView.
 */
#include "System/Calendar/CalendarStore.h"
#include "System/Health/HealthStore.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/CorvaneMandateView.h"
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Design/Screens/OnboardingWidgets.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/Design/StoreFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace ts::design;

namespace {

// Stands in for a device that has health data: the authorization request completes at once, with
// no prompt to answer.
class HealthyStore : public ts::health::HealthStore {
public:
    bool isHealthDataAvailable() const override { return true; }
    QCoro::Task<void> requestReadAuthorization() override { co_return; }
};

// Members are constructed in the order they are declared, and many take a reference to one above,
// such as calendar to calendarStore and connections to calendar. Moving a member above something
// it uses would hand out a reference to an object that does not exist yet.
struct Fixture {
    design_test::ProtectedStore secure;
    ts::Preferences& prefs = secure.preferences;
    TSAccessibility accessibility{prefs};
    DisplaySettingsManager display{prefs, accessibility};
    ProfileManager profile{secure.store};
    ts::calendar::CalendarStore calendarStore{ts::test::homeFolder() + QStringLiteral("/vdir"), prefs};
    CalendarManager calendar{calendarStore};
    ConnectionsHub connections{calendar};
    HealthyStore healthyStore;
    ts::health::HealthStore noHealth;
    std::unique_ptr<HealthDataService> health;
    QStringList remembered;
    QList<RootSection> sections;
    int refreshes = 0;
    // The view gets a callback that reads this flag, not a copy of its value. The test that needs
    // a ready model sets it before making the view.
    bool modelReady = false;

    // Both arms have the base type, so the conditional yields a reference to the chosen member and
    // not a copy of it.
    explicit Fixture(bool healthAvailable = false)
        : health(std::make_unique<HealthDataService>(
              healthAvailable ? static_cast<ts::health::HealthStore&>(healthyStore) : noHealth, prefs)) {}

    // The callbacks point back into this fixture, so the returned view must be destroyed first;
    // declaring the fixture before the view in a test does that. Passing false returns the view
    // before it is shown, for checking what exists at that stage.
    std::unique_ptr<OnboardingView> makeView(bool show = true) {
        OnboardingView::Dependencies deps{prefs,
                                          profile,
                                          display,
                                          calendar,
                                          connections,
                                          *health,
                                          {[this](const QString& t) { remembered.append(t); },
                                           [this](RootSection s) { sections.append(s); }, [this] { ++refreshes; }},
                                          [this] { return modelReady; }};
        auto view = std::make_unique<OnboardingView>(std::move(deps));
        view->resize(900, 700);
        if (!show) return view;
        view->show();
        view->activateWindow();
        // The tests send keys to the focus widget, so the window should be active before they
        // start. A timeout is recorded as a failure, but the view is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }
};

// Searches all descendants for a widget that has both the name and the type T, so a right name on
// another widget class is not found. A miss records a failure and returns null without ending the
// test, and a caller that uses the result directly would then dereference null.
template <typename T = QWidget>
T* child(QWidget* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

// Visibility is judged relative to the page, so labels can be read from a page that is not the
// current one, as the tab order test does with the features page. Labels hidden within the page
// are left out. The texts come in the order of the widget tree, not by position on screen.
QStringList visibleTexts(QWidget* page, const QString& name) {
    QCoreApplication::processEvents();  // rows added to a shown layout appear on the next pass
    QStringList out;
    for (auto* label : page->findChildren<QLabel*>(name))
        if (label->isVisibleTo(page)) out.append(label->text());
    return out;
}

}  // namespace

// The keyboard drives the whole flow: Enter continues, Escape goes back, and finishing
// reports the goals picked on the way.
TEST(OnboardingView, KeyboardWalksThroughAndFinishingReportsThePicks) {
    Fixture f;
    auto view = f.makeView();
    auto* next = child<QPushButton>(view.get(), QStringLiteral("onboardingNext"));
    auto* skip = child<QPushButton>(view.get(), QStringLiteral("onboardingSkip"));
    auto* back = child<QPushButton>(view.get(), QStringLiteral("onboardingBack"));
    EXPECT_EQ(next->text(), QStringLiteral("Let's Go"));
    EXPECT_FALSE(back->isVisible());

    QTest::keyClick(view->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(view->flow().page(), 1);
    // Nothing is stored in this fixture, so the goals page opens with no picks and offers to skip.
    EXPECT_EQ(next->text(), QStringLiteral("Skip This"));
    QTest::mouseClick(child<QWidget>(view.get(), QStringLiteral("goal.money")), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(view.get(), QStringLiteral("goal.health")), Qt::LeftButton);
    EXPECT_EQ(next->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(child<SelectableCard>(view.get(), QStringLiteral("goal.money"))->isChecked());

    // This is the keypad's Enter, a different key code from the Return used above; both have to
    // move the flow on.
    QTest::keyClick(view->focusWidget(), Qt::Key_Enter);
    // The later steps count from page 2, so a failure here ends the test and names the widget that
    // had the focus.
    ASSERT_EQ(view->flow().page(), 2) << (view->focusWidget() ? view->focusWidget()->objectName().toStdString()
                                                              : "none");
    // The page puts "Chief of Staff" before the rows for the goals and "Assistant" after them.
    // Money was clicked first, yet the health row comes before it.
    EXPECT_EQ(visibleTexts(view->currentPage(), QStringLiteral("featureTitle")),
              (QStringList{"Chief of Staff", "Energy-aware living", "Money & life admin", "Assistant"}));
    QTest::keyClick(view->focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(view->flow().page(), 1);
    // Escape went back to page 1, so four presses lead through 2, 3 and 4 to 5. The focus widget
    // is asked for anew each time because a page change can move the focus.
    for (int i = 0; i < 4; ++i) QTest::keyClick(view->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(view->flow().page(), 5);
    EXPECT_FALSE(skip->isVisible());
    EXPECT_EQ(next->text(), QStringLiteral("Start Using Tessaly"));
    // Picks and page changes report nothing; the text is handed over when the flow finishes.
    EXPECT_TRUE(f.remembered.isEmpty());

    bool closed = false;
    QObject::connect(view.get(), &OnboardingView::closed, [&] { closed = true; });
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.prefs.stringValue(OnboardingFlow::storedGoalsKey), QStringLiteral("health,money"));
    EXPECT_EQ(f.sections, QList<RootSection>{RootSection::money});
    // Two goals still make one remembered text.
    EXPECT_EQ(f.remembered.size(), 1);
    EXPECT_EQ(f.refreshes, 1);
}

// Page 3 stores each choice at once; page 4 writes into the profile on every keystroke
// and shows career fields only for career goals; a skip keeps all of it.
TEST(OnboardingView, HoursAndProfileAreStoredAsTheyChange) {
    Fixture f;
    // The stored end hour lies below the minimum that the new start hour will set further down.
    f.prefs.set(DayPlannerSettings::endKey, 13);
    f.prefs.set(OnboardingFlow::storedGoalsKey, QStringLiteral("career"));
    auto view = f.makeView();
    view->flow().setPage(3);
    // No chronotype is stored yet, so this card is the default choice.
    EXPECT_TRUE(child<SelectableCard>(view.get(), QStringLiteral("chronotype.In between"))->isChecked());
    QTest::mouseClick(child<QWidget>(view.get(), QStringLiteral("chronotype.Evening person")), Qt::LeftButton);
    EXPECT_EQ(f.prefs.stringValue(DayPlannerSettings::chronotypeKey), QStringLiteral("Evening person"));
    EXPECT_FALSE(child<SelectableCard>(view.get(), QStringLiteral("chronotype.In between"))->isChecked());
    auto* start = child<QSpinBox>(view.get(), QStringLiteral("startHour"));
    auto* end = child<QSpinBox>(view.get(), QStringLiteral("endHour"));
    start->setValue(12);
    EXPECT_EQ(f.prefs.integerValue(DayPlannerSettings::startKey), 12);
    // The end must be at least four hours after the start: 12 + 4 = 16. Raising the minimum also
    // lifts the value shown from 13 to 16, while the preference keeps 13. The step up then starts
    // from 16 and stores 17.
    EXPECT_EQ(end->minimum(), 16);
    EXPECT_EQ(f.prefs.integerValue(DayPlannerSettings::endKey), 13);  // unchanged until the user steps it
    end->stepUp();
    EXPECT_EQ(f.prefs.integerValue(DayPlannerSettings::endKey), 17);

    view->flow().setPage(4);
    auto* careerFields = child<QWidget>(view.get(), QStringLiteral("careerFields"));
    EXPECT_TRUE(careerFields->isVisible());
    QTest::keyClicks(child<QLineEdit>(view.get(), QStringLiteral("profile.firstName")), QStringLiteral("Ada"));
    QTest::keyClicks(child<QLineEdit>(view.get(), QStringLiteral("profile.location")), QStringLiteral("London"));
    // Setting the index from code does not emit activated, which Qt reserves for a choice made by
    // the user, so the next line emits it by hand. The index is set first so that the box already
    // shows entry 4 when the handler runs.
    child<QComboBox>(view.get(), QStringLiteral("profile.careerStage"))->setCurrentIndex(4);
    Q_EMIT child<QComboBox>(view.get(), QStringLiteral("profile.careerStage"))->activated(4);
    EXPECT_EQ(f.profile.profile().firstName, QStringLiteral("Ada"));
    EXPECT_EQ(f.profile.profile().careerStage, CareerStage::senior);
    view->flow().setPage(1);
    // Career came from the stored goals, so this click removes it.
    QTest::mouseClick(child<QWidget>(view.get(), QStringLiteral("goal.career")), Qt::LeftButton);
    view->flow().setPage(4);
    // The same pointer is used after leaving the page and returning: the page is kept and its
    // fields are hidden, not rebuilt.
    EXPECT_FALSE(careerFields->isVisible());
    QTest::mouseClick(child<QPushButton>(view.get(), QStringLiteral("onboardingSkip")), Qt::LeftButton);
    EXPECT_EQ(f.profile.profile().location, QStringLiteral("London"));  // hidden, still stored
    // Skipping stores the goals as they stand. Career was unpicked above, so an empty text
    // replaces "career".
    EXPECT_EQ(f.prefs.stringValue(OnboardingFlow::storedGoalsKey), QString());
    EXPECT_EQ(f.sections, QList<RootSection>{RootSection::today});
}

// The last page: the model's availability decides the first row and the demo switch;
// health shows only where health data exists and fits the goals; calendar access that
// fails counts as not granted.
TEST(OnboardingView, PrivacyPageRowsAndConnections) {
    {
        Fixture f;
        auto view = f.makeView();
        view->flow().setPage(5);
        QWidget* page = view->currentPage();
        EXPECT_TRUE(visibleTexts(page, QStringLiteral("featureTitle"))
                        .contains(QStringLiteral("AI that respects your privacy")));
        auto* demo = child<QCheckBox>(view.get(), QStringLiteral("demoModeSwitch"));
        EXPECT_TRUE(demo->isVisible());
        EXPECT_FALSE(demo->isChecked());
        // The switch writes its preference on the click, without waiting for the flow to finish.
        demo->click();
        EXPECT_EQ(f.prefs.boolValue(OnboardingView::demoModeKey), true);
        EXPECT_FALSE(child<QWidget>(view.get(), QStringLiteral("connection.health"))->isVisible());
        EXPECT_EQ(child<QPushButton>(view.get(), QStringLiteral("connect.calendar"))->accessibleName(),
                  QStringLiteral("Connect Calendar"));

        // A prompt that fails leaves the row on "Connect"; a granted one turns it connected.
        f.calendarStore.setAccessPrompt([](ts::calendar::EntityType) -> QCoro::Task<bool> {
            // The unreachable co_return below is what makes this lambda a coroutine. Without it
            // the exception would leave the call itself, instead of being kept in the task and
            // rethrown to whoever awaits it.
            throw std::runtime_error("no session bus");
            co_return true;
        });
        QTest::mouseClick(child<QPushButton>(view.get(), QStringLiteral("connect.calendar")), Qt::LeftButton);
        EXPECT_FALSE(f.connections.calendarAuthorized());
        EXPECT_TRUE(child<QPushButton>(view.get(), QStringLiteral("connect.calendar"))->isVisible());
        // The failing prompt is still installed. What changes is the status in the store, and the
        // second click connects because of it.
        f.calendarStore.setAuthorizationStatus(ts::calendar::EntityType::event,
                                               ts::calendar::AuthorizationStatus::fullAccess);
        QTest::mouseClick(child<QPushButton>(view.get(), QStringLiteral("connect.calendar")), Qt::LeftButton);
        // The request is a coroutine and may finish on a later turn of the event loop, so the
        // result is waited for.
        EXPECT_TRUE(ts::test::waitUntil([&] { return f.connections.calendarAuthorized(); }));
        EXPECT_TRUE(child<QWidget>(view.get(), QStringLiteral("connected.calendar"))->isVisible());
        EXPECT_EQ(child<QWidget>(view.get(), QStringLiteral("connected.calendar"))->accessibleName(),
                  QStringLiteral("Calendar connected"));
    }
    {
        Fixture f(true);
        f.modelReady = true;
        f.prefs.set(OnboardingFlow::storedGoalsKey, QStringLiteral("workday"));
        auto view = f.makeView();
        view->flow().setPage(5);
        EXPECT_TRUE(visibleTexts(view->currentPage(), QStringLiteral("featureTitle"))
                        .contains(QStringLiteral("On-Device Intelligence is ready")));
        EXPECT_FALSE(child<QCheckBox>(view.get(), QStringLiteral("demoModeSwitch"))->isVisibleTo(view.get()));
        // This fixture has health data, but workday is the one goal picked, so the row stays
        // hidden. Picking health reveals it while the page is already open, so the page has to
        // follow changes of the goals.
        EXPECT_FALSE(child<QWidget>(view.get(), QStringLiteral("connection.health"))->isVisible());
        view->flow().toggleGoal(OnboardingGoal::health);
        EXPECT_TRUE(child<QWidget>(view.get(), QStringLiteral("connection.health"))->isVisible());
        QTest::mouseClick(child<QPushButton>(view.get(), QStringLiteral("connect.health")), Qt::LeftButton);
        EXPECT_TRUE(ts::test::waitUntil([&] { return f.health->isConnected(); }));
        EXPECT_TRUE(child<QWidget>(view.get(), QStringLiteral("connected.health"))->isVisible());
    }
}

// Only the first page is built with the view. A page shown before the others are built
// is built then, with the stored choices; the rest follow once the view has painted. Tab
// runs from Skip through the page shown to Back and Next, however the page was built.
TEST(OnboardingView, PagesAreBuiltWhenNeededAndKeepTheTabOrder) {
    Fixture f;
    f.prefs.set(OnboardingFlow::storedGoalsKey, QStringLiteral("career,money"));
    f.prefs.set(DayPlannerSettings::chronotypeKey, QStringLiteral("Evening person"));
    auto view = f.makeView(false);
    // Object names of pages 1 to 5 in order; the welcome page is page 0 and exists from the start.
    const QStringList later{"prioritiesPage", "featuresPage", "hoursPage", "aboutYouPage", "OnboardingPrivacyPage"};
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("welcomePage")));
    for (const QString& name : later) EXPECT_FALSE(view->findChild<QWidget*>(name)) << name.toStdString();

    view->show();  // the goals are read as the view shows
    view->flow().setPage(1);
    EXPECT_TRUE(child<SelectableCard>(view.get(), QStringLiteral("goal.money"))->isChecked());
    EXPECT_FALSE(child<SelectableCard>(view.get(), QStringLiteral("goal.health"))->isChecked());
    // Page 4 is opened before page 3, so building a page must not depend on the one before it.
    view->flow().setPage(4);
    EXPECT_TRUE(child<QWidget>(view.get(), QStringLiteral("careerFields"))->isVisibleTo(view.get()));
    view->flow().setPage(3);
    EXPECT_TRUE(child<SelectableCard>(view.get(), QStringLiteral("chronotype.Evening person"))->isChecked());
    EXPECT_EQ(child<QSpinBox>(view.get(), QStringLiteral("startHour"))->value(), DayPlannerSettings::kDefaultStart);
    ts::test::saveScreenshot(*view, QStringLiteral("onboarding-built-when-shown"));
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Pages 1, 4 and 3 have been opened by now. The features and privacy pages were not, so they
    // have to come from the building that goes on after the first paint.
    EXPECT_TRUE(ts::test::waitUntil([&] {
        return std::all_of(later.begin(), later.end(), [&](const QString& n) { return view->findChild<QWidget*>(n); });
    }));
    EXPECT_EQ(visibleTexts(child<QWidget>(view.get(), QStringLiteral("featuresPage")), QStringLiteral("featureTitle"))
                  .first(),
              QStringLiteral("Chief of Staff"));

    auto* skip = child<QPushButton>(view.get(), QStringLiteral("onboardingSkip"));
    auto* back = child<QPushButton>(view.get(), QStringLiteral("onboardingBack"));
    auto* next = child<QPushButton>(view.get(), QStringLiteral("onboardingNext"));
    // Starts at 1 because the first page has no Back button to check.
    for (int page = 1; page < OnboardingFlow::pageCount; ++page) {
        view->flow().setPage(page);
        // From Skip, or round from Next on the last page, which has no Skip.
        (skip->isVisible() ? skip : next)->setFocus();
        QList<QWidget*> stops;
        // On the last page the focus starts on Next, so the empty list lets the first Tab happen
        // before Next can end the loop. The limit of 30 ends it if the focus never gets there.
        for (int i = 0; i < 30 && (stops.isEmpty() || view->focusWidget() != next); ++i) {
            QTest::keyClick(view->focusWidget(), Qt::Key_Tab);
            stops.append(view->focusWidget());
        }
        // The features page holds nothing to focus; every other one does.
        ASSERT_GE(stops.size(), page == 2 ? 2 : 3) << page;
        EXPECT_EQ(stops.last(), next) << page;
        EXPECT_EQ(stops[stops.size() - 2], back) << page;
        // The last two stops are Back and Next, checked above; all stops before them must lie
        // inside the page shown. With five stops this covers indexes 0 to 2.
        for (qsizetype i = 0; i + 2 < stops.size(); ++i)
            EXPECT_TRUE(view->currentPage()->isAncestorOf(stops[i]))
                << page << " " << stops[i]->metaObject()->className();
        if (page == 3) {
            auto* start = child<QWidget>(view.get(), QStringLiteral("startHour"));
            // The start hour has to be reachable by Tab, whether the focus lands on the box or on
            // a widget inside it.
            EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [&](QWidget* w) { return start->isAncestorOf(w); }));
        }
    }
}

TEST(CorvaneMandateView, MarkMetricsAndCommitmentRows) {
    // All measures scale with the size: 56 times 0.52 is 29.12 for the letter, 0.26 gives the
    // corner radius, 0.12 the shadow radius and 0.05 its offset. The products are not exact in
    // binary, hence the small tolerance.
    const auto m = CorvaneMark::metrics(56);
    EXPECT_NEAR(m.letterSize, 29.12, 1e-9);
    EXPECT_NEAR(m.cornerRadius, 14.56, 1e-9);
    EXPECT_NEAR(m.shadowRadius, 6.72, 1e-9);
    EXPECT_NEAR(m.shadowOffset, 2.8, 1e-9);

    CorvaneMandateView view;
    EXPECT_EQ(view.findChild<CorvaneMark*>()->accessibleName(), QStringLiteral("Corvane"));
    const auto rows = view.findChildren<QWidget*>(QStringLiteral("principle"));
    // Ends the test on a wrong count, so that first() below is not called on an empty list.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(
        rows.first()->accessibleName(),
        QStringLiteral("Private by design, No account. Your records are encrypted on this device, and nothing you "
                       "add is sent to Corvane."));
    EXPECT_EQ(view.findChild<QPushButton*>(QStringLiteral("websiteLink"))->text(), QStringLiteral("corvane.com"));
}

// Next shows each page in turn, and a click chooses a goal; a picture of every page at a
// common window size, to look at.
TEST(OnboardingView, NextShowsEachPageInTurn) {
    Fixture f;
    auto view = f.makeView();
    view->resize(1100, 760);
    auto* next = child<QPushButton>(view.get(), QStringLiteral("onboardingNext"));
    // The position in this list is the page number, so a page that is added or moved has to change
    // here too.
    const QStringList pages{"welcomePage", "prioritiesPage", "featuresPage",
                            "hoursPage",   "aboutYouPage",   "OnboardingPrivacyPage"};
    for (int page = 0; page < 6; ++page) {
        // Stops at the first wrong page, since each later round would also be off.
        ASSERT_EQ(view->flow().page(), page);
        EXPECT_EQ(view->currentPage()->objectName(), pages[page]);
        EXPECT_TRUE(view->currentPage()->isVisible()) << page;
        if (page == 1) {
            QTest::mouseClick(child<QWidget>(view.get(), QStringLiteral("goal.career")), Qt::LeftButton);
            QTest::mouseClick(child<QWidget>(view.get(), QStringLiteral("goal.health")), Qt::LeftButton);
            EXPECT_TRUE(child<SelectableCard>(view.get(), QStringLiteral("goal.career"))->isChecked());
            EXPECT_TRUE(child<SelectableCard>(view.get(), QStringLiteral("goal.health"))->isChecked());
            EXPECT_FALSE(child<SelectableCard>(view.get(), QStringLiteral("goal.money"))->isChecked());
        }
        QTest::qWait(200);  // rows added on the way settle in their scroll area
        ts::test::saveScreenshot(*view, QStringLiteral("onboarding-%1").arg(page + 1));
        // No click on the last page: there the button finishes the flow instead of moving on.
        if (page < 5) QTest::mouseClick(next, Qt::LeftButton);
    }
}
