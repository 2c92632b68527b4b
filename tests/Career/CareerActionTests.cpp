/*
 * Checks how job applications are condensed into analytics and how these, together with
 * interviews, offers and job matches, become a ranked list of suggested actions. Small builders
 * create records dated relative to one fixed instant, and actionsFor() feeds the same applications
 * and instant to both the analytics and the rules. Expected texts are in English with UTC dates,
 * so the fixture sets locale and zone before each test and resets them afterwards.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/Career/CareerAction.h"
#include "Tessaly/Career/CareerCoachStore.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using S = ApplicationStatus;
// Passed in as the current time throughout, so day counts and deadlines do not depend on when the
// tests run.
const QDateTime kNow(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC);

// A day is a flat 86400 seconds; negative values lie in the past, so -1 is noon on May 14. UTC has
// no clock changes that could shift the hour.
QDateTime daysFromNow(double days) { return kNow.addSecs(qint64(days * 86400)); }

// The defaults keep unrelated rules quiet: an update one day ago is too recent for a follow-up.
// The source may be absent or an empty string, and the tests use both.
JobApplication app(const char* company, S status, std::optional<QString> source = std::nullopt,
                   double appliedDaysAgo = 1, double updatedDaysAgo = 1) {
    JobApplication a;
    a.company = QString::fromUtf8(company);
    a.position = QStringLiteral("Engineer");
    a.status = status;
    a.source = std::move(source);
    a.dateApplied = daysFromNow(-appliedDaysAgo);
    a.lastUpdated = daysFromNow(-updatedDaysAgo);
    return a;
}

// The interview type is left at its default, which the expected texts show as "Video Call".
Interview interview(const QUuid& application, double inDays, const QString& notes = {}) {
    Interview i;
    i.applicationId = application;
    i.date = daysFromNow(inDays);
    i.prepNotes = notes;
    return i;
}

QStringList titles(const QList<CareerAction>& actions) {
    QStringList out;
    for (const CareerAction& a : actions) out << a.title;
    return out;
}

// The locale and zone of the texts.
struct Locale : testing::Test {
    void SetUp() override {
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        ts::Calendar::setDefaultTimeZone(QTimeZone("UTC"));
    }
    void TearDown() override {
        ts::Calendar::setDefaultLocale(QString());
        ts::Calendar::setDefaultTimeZone(QTimeZone());
    }
};

// A goal of 0 and 0 matches switch off their actions, so a case that leaves them out sees just the
// rules for its own records.
QList<CareerAction> actionsFor(const QList<JobApplication>& apps, const QList<Interview>& interviews = {},
                               const QList<JobOffer>& offers = {}, int goal = 0, int matches = 0) {
    return CareerAction::nextActions(apps, interviews, offers, CareerAnalytics::compute(apps, goal, kNow), matches,
                                     kNow);
}

using CareerAnalyticsTest = Locale;

TEST_F(CareerAnalyticsTest, FunnelCountsAndSources) {
    JobApplication twoInterviews = app("A", S::applied, QStringLiteral("LinkedIn"));
    // The status stays at applied, so A counts as interviewed through its ids but not as
    // responded.
    twoInterviews.interviewIds = {QUuid::createUuid(), QUuid::createUuid()};
    const QList<JobApplication> apps{
        twoInterviews,
        app("B", S::screening, QStringLiteral("LinkedIn")),
        app("C", S::offerReceived, QStringLiteral("Referral"), 7),  // exactly seven days: not in the last seven
        app("D", S::rejected, QStringLiteral("Referral"), 8),
        app("E", S::saved, QStringLiteral("Referral")),  // counts nowhere
        app("F", S::applied, QStringLiteral("Board")),
        app("G", S::applied, QStringLiteral("Board")),
        app("H", S::screening, QStringLiteral("Board")),
        app("I", S::applied, QStringLiteral("Board")),
        app("J", S::applied, QStringLiteral("")),
        app("K", S::screening, std::nullopt),
    };
    const CareerAnalytics a = CareerAnalytics::compute(apps, 12, kNow);
    // Eleven applications less the saved E.
    EXPECT_EQ(a.applied, 10);
    // B, C, D, H and K: a rejection is a response too.
    EXPECT_EQ(a.responded, 5);
    EXPECT_EQ(a.interviewed, 2);  // A by its interview ids, C by its status
    EXPECT_EQ(a.offers, 1);
    EXPECT_EQ(a.rejected, 1);
    // The ten applied less C at seven days and D at eight.
    EXPECT_EQ(a.appliedLast7Days, 8);
    EXPECT_EQ(a.weeklyGoal, 12);
    // Referral 2/2, LinkedIn 1/2, Unknown 1/2 (fewer applications sort later at equal rates), Board 1/4.
    using Stat = CareerAnalytics::SourceStat;
    // Saved E is left out of Referral, which makes it 2 of 2. J with an empty source and K with
    // none are merged under Unknown.
    EXPECT_EQ(a.sources, (QList<Stat>{{"Referral", 2, 2}, {"LinkedIn", 2, 1}, {"Unknown", 2, 1}, {"Board", 4, 1}}));
    EXPECT_EQ(CareerAnalytics::compute({}, 10, kNow), CareerAnalytics{});
}

using CareerActionsTest = Locale;

TEST_F(CareerActionsTest, Rules) {
    // Has a source and a recent update, so in the interview cases it adds no action of its own.
    const JobApplication acme = app("Acme", S::interview, QStringLiteral("Referral"));
    // Ten days without an update give a follow-up of priority 70, and the 45 days of gamma give
    // 90. Both lack a source, but two such applications are too few for the logSource action.
    const JobApplication beta = app("Beta", S::applied, std::nullopt, 20, 10);
    const JobApplication gamma = app("Gamma", S::technicalRound, std::nullopt, 60, 45);
    // The status is left at its default, which counts as pending. The copies below change one
    // field each: a deadline beyond five days, no deadline, or an accepted status.
    JobOffer soon;
    soon.company = QStringLiteral("Delta");
    soon.deadline = daysFromNow(1);
    JobOffer late = soon;
    late.deadline = daysFromNow(6);
    JobOffer none = soon;
    none.deadline.reset();
    JobOffer accepted = soon;
    accepted.status = JobOffer::Status::accepted;
    using K = CareerAction::Kind;
    const struct {
        const char* name;
        // Filled while the table is built, so every case is computed before the loop compares the
        // first one. In the best-source case Board wins with 1 of 3, or 33%: Mail has 2 of 2 but
        // too few applications, and the three without a source are barred despite 3 of 3.
        QList<CareerAction> actions;
        // Highest priority first, as the order of the list is compared too. The goal action asks
        // for the goal less the applications of the last seven days: 10 less 8 gives "2 more
        // roles".
        QList<CareerAction> expected;
    } cases[] = {
        {"nothing: the goal action for 10 roles",
         actionsFor({}, {}, {}, 10),
         {{K::apply, "Apply to 10 more roles this week", "You're at 0 of 10.", 40}}},
        {"goal met or 0: no goal action", actionsFor({app("A", S::applied)}, {}, {}, 1), {}},
        {"one short: singular",
         actionsFor({app("A", S::applied)}, {}, {}, 2),
         {{K::apply, "Apply to 1 more role this week", "You're at 1 of 2.", 40}}},
        {"best source: three applications, never Unknown",
         actionsFor({app("A", S::screening), app("B", S::screening), app("C", S::screening),
                     app("D", S::screening, QStringLiteral("Board")), app("E", S::applied, QStringLiteral("Board")),
                     app("F", S::applied, QStringLiteral("Board")), app("G", S::screening, QStringLiteral("Mail")),
                     app("H", S::screening, QStringLiteral("Mail"))},
                    {}, {}, 10),
         {{K::apply, "Apply to 2 more roles this week", "Board has your best response rate (33%).", 40},
          {K::logSource, "Record where 3 applications came from", "Sources unlock response-rate-by-channel insights.",
           15}}},
        {"prep in 2 days, practice too",
         actionsFor({acme}, {interview(acme.id, 2)}),
         {{K::prepInterview, "Prepare Acme interview", "Video Call in 2 days \u2014 no prep notes yet.", 100},
          {K::practice, "Run a mock interview", "Practise with AI scoring before your upcoming interviews.", 50}}},
        {"tomorrow, application missing, notes of spaces",
         actionsFor({}, {interview(QUuid::createUuid(), 1, QStringLiteral("  \t "))}),
         {{K::prepInterview, "Prepare your interview", "Video Call tomorrow \u2014 no prep notes yet.", 100},
          {K::practice, "Run a mock interview", "Practise with AI scoring before your upcoming interviews.", 50}}},
        {"notes with a line break are notes",
         actionsFor({acme}, {interview(acme.id, 2, QStringLiteral(" \n "))}),
         {{K::practice, "Run a mock interview", "Practise with AI scoring before your upcoming interviews.", 50}}},
        {"4 days ahead: practice only",
         actionsFor({acme}, {interview(acme.id, 4)}),
         {{K::practice, "Run a mock interview", "Practise with AI scoring before your upcoming interviews.", 50}}},
        {"11 days ahead: neither", actionsFor({acme}, {interview(acme.id, 11)}), {}},
        {"offers: only a pending one due within five days",
         actionsFor({}, {}, {soon, late, none, accepted}),
         {{K::decideOffer, "Decide on Delta offer", "Deadline tomorrow.", 95}}},
        {"follow-ups 70 and 90, never for offers or rejections",
         actionsFor({beta, gamma, app("O", S::offerReceived, QStringLiteral("x"), 60, 60),
                     app("R", S::rejected, QStringLiteral("x"), 60, 60)}),
         {{K::followUp, "Follow up with Gamma", "Engineer \u2014 no update for 45 days.", 90},
          {K::followUp, "Follow up with Beta", "Engineer \u2014 no update for 10 days.", 70}}},
        {"one new match: singular",
         actionsFor({}, {}, {}, 0, 1),
         {{K::apply, "Review 1 new matching job", "From your job alerts, ranked against your resume skills.", 70}}},
        {"two untracked: nothing", actionsFor({app("A", S::applied), app("B", S::applied, QStringLiteral(""))}), {}},
        {"saved ones are never untracked",
         actionsFor({app("A", S::applied), app("B", S::applied), app("C", S::saved)}),
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actions, c.expected) << c.name << ": " << titles(c.actions).join(u'/').toStdString();
}

TEST_F(CareerActionsTest, EqualPrioritiesKeepTheRulesOrderAndTheFirstOfAnIdWins) {
    JobApplication first = app("First", S::interview);
    // A copy keeps the id, so two applications now answer to it. The interview has to be titled
    // after First, the earlier in the list.
    JobApplication twin = first;
    twin.company = QStringLiteral("Twin");
    const JobApplication other = app("Other", S::interview);
    // The interview in two days is passed before the one tomorrow and stays ahead, since equal
    // priorities keep input order and are not sorted by date. Twin still counts towards the three
    // applications without a source.
    const QList<CareerAction> actions =
        actionsFor({first, twin, other}, {interview(other.id, 2), interview(first.id, 1)}, {}, 0, 3);
    EXPECT_EQ(titles(actions),
              (QStringList{"Prepare Other interview", "Prepare First interview", "Review 3 new matching jobs",
                           "Run a mock interview", "Record where 3 applications came from"}));
    // The id joins the kind and the title with a bar, so a changed title also changes the id.
    EXPECT_EQ(actions[0].id(), QStringLiteral("prepInterview|Prepare Other interview"));
}

}  // namespace
