/*
 * Drives OnboardingFlow with no widgets on top, then checks the free functions that build its
 * texts. Goals enter a flow through toggleGoal or through the stored text that restoreGoals reads,
 * and next and back move between the pages. The outcome is read from three places: the stored
 * goals, the calls caught by Recorder, and the finished signal.
 */
#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/OnboardingFlow.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using onboarding::Goals;
using G = OnboardingGoal;

namespace {

struct Recorder {
    QStringList remembered;
    QList<RootSection> sections;
    int refreshes = 0;
    // The callbacks hold a pointer to this Recorder, so it must stay in place and outlive the
    // flow. The tests declare it before the flow, which makes it the later of the two to be
    // destroyed.
    OnboardingFlow::Targets targets() {
        return {[this](const QString& t) { remembered.append(t); }, [this](RootSection s) { sections.append(s); },
                [this] { ++refreshes; }};
    }
};

QStringList titles(const QList<onboarding::FeatureInfo>& rows) {
    QStringList out;
    for (const auto& r : rows) out.append(r.title);
    return out;
}

}  // namespace

// Neither output keeps the order of picking. Money then health is stored as "health,money", and
// the five-goal case stores its names alphabetically while the remembered sentence starts with the
// workday. Money decides the section even when health is picked too; health alone leads to life,
// and career alone or no goal leads to today.
TEST(OnboardingFlow, FinishStoresGoalsRemembersThemAndChoosesTheSection) {
    const struct {
        Goals goals;
        const char* stored;
        const char* memory;
        RootSection section;
    } cases[] = {
        {{}, "", "", RootSection::today},
        {{G::money, G::health},
         "health,money",
         "My priorities in Tessaly: health, sleep & habits, bills, money & life admin",
         RootSection::money},
        {{G::health}, "health", "My priorities in Tessaly: health, sleep & habits", RootSection::life},
        {{G::career}, "career", "My priorities in Tessaly: grow my career", RootSection::today},
        {{G::workday, G::jobSearch, G::career, G::health, G::money},
         "career,health,jobSearch,money,workday",
         "My priorities in Tessaly: run my workday, find a new job, grow my career, health, sleep & habits, bills, "
         "money & life admin",
         RootSection::money},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("p-%1.json").arg(c.stored)));
        // An old value is in place first, so the case without goals shows that finishing
        // overwrites the key with an empty text.
        prefs.set(OnboardingFlow::storedGoalsKey, QStringLiteral("stale"));
        Recorder r;
        OnboardingFlow flow(prefs, r.targets());
        for (G g : c.goals) flow.toggleGoal(g);
        int finished = 0;
        QObject::connect(&flow, &OnboardingFlow::finished, [&] { ++finished; });
        flow.finish();
        EXPECT_EQ(prefs.stringValue(OnboardingFlow::storedGoalsKey), QString::fromUtf8(c.stored));
        // An empty expected text means that no call is made at all, not a call with an empty
        // string.
        EXPECT_EQ(r.remembered, *c.memory ? QStringList{QString::fromUtf8(c.memory)} : QStringList{});
        EXPECT_EQ(r.sections, QList<RootSection>{c.section});
        EXPECT_EQ(r.refreshes, 1);  // also after a skip with nothing picked
        EXPECT_EQ(finished, 1);
    }
}

TEST(OnboardingFlow, NavigationTitlesAndRestoredGoals) {
    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("p.json")));
    // The empty entry, "Money" and "sleep" add nothing to the two goals.
    prefs.set(OnboardingFlow::storedGoalsKey, QStringLiteral("money,,workday,Money,sleep"));
    Recorder r;
    OnboardingFlow flow(prefs, r.targets());
    flow.restoreGoals();
    EXPECT_EQ(flow.goals(), (Goals{G::money, G::workday}));

    EXPECT_EQ(flow.nextTitle(), QStringLiteral("Let's Go"));
    EXPECT_FALSE(flow.offersBack());
    flow.next();
    EXPECT_EQ(flow.nextTitle(), QStringLiteral("Continue"));
    // Both restored goals are picked, so these two toggles remove them and the button turns from
    // Continue to Skip This.
    flow.toggleGoal(G::money);
    flow.toggleGoal(G::workday);
    EXPECT_EQ(flow.nextTitle(), QStringLiteral("Skip This"));
    flow.toggleGoal(G::career);
    flow.toggleGoal(G::career);
    flow.toggleGoal(G::career);  // three taps leave it picked
    EXPECT_EQ(flow.goals(), Goals{G::career});
    for (int i = 0; i < 3; ++i) flow.next();
    EXPECT_EQ(flow.page(), 4);
    EXPECT_EQ(flow.nextTitle(), QStringLiteral("Next"));
    EXPECT_TRUE(flow.offersSkip());
    flow.next();
    EXPECT_TRUE(flow.isLastPage());
    EXPECT_FALSE(flow.offersSkip());
    EXPECT_EQ(flow.nextTitle(), QStringLiteral("Start Using Tessaly"));
    flow.back();
    EXPECT_TRUE(flow.offersSkip());
    EXPECT_EQ(flow.nextTitle(), QStringLiteral("Next"));
    flow.next();
    // The last page has been reached twice by now, and reaching it reports nothing.
    EXPECT_EQ(r.refreshes, 0);
    flow.next();  // the last page's button finishes
    EXPECT_EQ(r.refreshes, 1);
    EXPECT_EQ(flow.page(), 5);
    // The step index counts from zero, so 3 reads as step 4.
    EXPECT_EQ(onboarding::stepText(3, OnboardingFlow::pageCount), QStringLiteral("Step 4 of 6"));
}

TEST(OnboardingFlow, FeatureListFollowsThePicks) {
    EXPECT_EQ(titles(onboarding::featureList({})),
              (QStringList{"Meetings that run themselves", "Everything in one place", "Job search on autopilot",
                           "Career coach"}));
    EXPECT_EQ(titles(onboarding::featureList({G::money})), QStringList{"Money & life admin"});
    // Five picks fill five rows, and "Money & life admin" is the one left out.
    EXPECT_EQ(titles(onboarding::featureList({G::workday, G::jobSearch, G::career, G::health, G::money})),
              (QStringList{"Meetings that run themselves", "Everything in one place", "Job search on autopilot",
                           "Career coach", "Energy-aware living"}));
    EXPECT_EQ(titles(onboarding::featureList({G::health, G::jobSearch})),
              (QStringList{"Job search on autopilot", "Energy-aware living"}));
}

TEST(OnboardingFlow, HourLabelsFollowTheLocaleAndTheDay) {
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0), berlin);
    // The character before AM is a narrow no-break space; an ordinary space would not compare
    // equal.
    EXPECT_EQ(onboarding::hourLabel(9, now, QStringLiteral("en_US"), berlin), QStringLiteral("9:00\u202FAM"));
    EXPECT_EQ(onboarding::hourLabel(9, now, QStringLiteral("de_DE"), berlin), QStringLiteral("09:00"));
    EXPECT_EQ(onboarding::hourLabel(23, now, QStringLiteral("de_DE"), berlin), QStringLiteral("23:00"));
    // On the day the clocks go forward at 02:00, two o'clock does not exist: the next time that does.
    const QDateTime springDay(QDate(2024, 3, 31), QTime(12, 0), berlin);
    EXPECT_EQ(onboarding::hourLabel(2, springDay, QStringLiteral("de_DE"), berlin), QStringLiteral("03:00"));
}
