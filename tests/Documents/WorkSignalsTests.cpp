/*
 * Follows work records on their way from the stores to the text a user reads, in two stages.
 * makeWorkSnapshot calls the reader functions held in a WorkSources and reduces their records to a
 * WorkSnapshot for one given moment; workSignals then applies its rules to that snapshot and
 * returns the signals, most severe first. workHealthScore and signalLines work on that finished
 * list. The rule tests fill a snapshot by hand and so skip the first stage, while the source tests
 * stop at the snapshot. The fixture sets the shared calendar defaults before each test and clears
 * them afterwards, because month borders and expected texts depend on them.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Documents/WorkSnapshot.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace work_signals_test {

using Area = WorkSignal::Area;
using Severity = WorkSignal::Severity;

// Berlin time and English texts for every case.
struct WorkRulesTest : testing::Test {
    // These defaults are static state of Calendar, not of the fixture, so they outlive the test
    // object and TearDown has to put them back for whatever test runs next in the process.
    void SetUp() override {
        ts::Calendar::setDefaultTimeZone(QTimeZone("Europe/Berlin"));
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    }
    void TearDown() override {
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
    // Given in UTC so that it names the same instant on every machine. In Berlin it is 13:00 on 15
    // March, well away from a month border.
    const QDateTime now = QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC);
    // Counts elapsed time, a day being 86,400,000 ms, and takes fractions: days(-0.1) is 2 hours
    // 24 minutes before now. Tests use the fractions to land just inside or outside a limit.
    QDateTime days(double d) const { return now.addMSecs(qint64(d * 86400000.0)); }

    // Only the moment is set. The rest keeps its defaults, so a signal found in a test comes from
    // what that test added.
    WorkSnapshot snapshot() const {
        WorkSnapshot s;
        s.now = now;
        return s;
    }
    // The two values between due date and priority are "not completed" and "no completion time";
    // tests that need a completed task write the whole record out instead.
    static WorkSnapshot::TaskInfo task(const char* title, std::optional<QDateTime> due, bool high = false) {
        return {QString::fromUtf8(title), due, false, std::nullopt, high};
    }
};

// Keeps the order of the signals, so comparing the result also checks how they were sorted.
QStringList titles(const QList<WorkSignal>& list) {
    QStringList out;
    for (const WorkSignal& s : list) out << s.title;
    return out;
}

}  // namespace work_signals_test

using namespace work_signals_test;

TEST_F(WorkRulesTest, SnapshotReducesTheStoresRecords) {
    using WS = WorkSources;
    WorkSources sources;
    // The number after the due date is the priority, 0 to 3. The snapshot keeps just a flag, true
    // from 2 upwards. Urgent also carries a completion time, to show that it is passed on.
    sources.tasks = [] {
        return QList<WS::Task>{{"Low", std::nullopt, 0, false, std::nullopt},
                               {"Medium", std::nullopt, 1, false, std::nullopt},
                               {"High", std::nullopt, 2, false, std::nullopt},
                               {"Urgent", std::nullopt, 3, true, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)}};
    };
    // The last two numbers are the count of tasks and how many of them are done: 4 and 3 give a
    // progress of 0.75. Of the three milestones one is past but completed, one past and open, one
    // still ahead, so exactly one is overdue.
    sources.projects = [this] {
        return QList<WS::Project>{
            {"Empty", WS::ProjectStatus::active, days(10), {}, 0, 0},
            {"Three of four",
             WS::ProjectStatus::planning,
             days(10),
             {{days(-1), true}, {days(-1), false}, {days(1), false}},
             4,
             3},
            {"Held", WS::ProjectStatus::onHold, days(-30), {}, 2, 1},
            {"Done", WS::ProjectStatus::completed, days(5), {}, 1, 1},
        };
    };
    // A contact is important when marked as a favourite or when the relationship is client,
    // manager or investor. The vendor gets there by the mark alone; colleague and prospect without
    // it do not.
    sources.contacts = [] {
        using R = WS::Relationship;
        return QList<WS::Contact>{
            {"Plain", std::nullopt, 30, R::colleague, false},   {"Favourite vendor", std::nullopt, 30, R::vendor, true},
            {"Client", std::nullopt, 30, R::client, false},     {"Manager", std::nullopt, 30, R::manager, false},
            {"Investor", std::nullopt, 30, R::investor, false}, {"Prospect", std::nullopt, 30, R::prospect, false}};
    };
    // The last field is the text of a risk analysis. High risk is read out of its wording whatever
    // the case of the letters, so both the capitals and "Red Flag" count, while a medium level or
    // no text at all does not.
    sources.contracts = [] {
        return QList<WS::Contract>{{"", std::nullopt, std::nullopt},
                                   {"Caps", std::nullopt, QStringLiteral("OVERALL RISK: HIGH")},
                                   {"Medium", std::nullopt, QStringLiteral("Risk level: medium")},
                                   {"Flag", std::nullopt, QStringLiteral("One Red Flag in clause 4")}};
    };
    // Hands back a plan whatever moment it is asked for; the next test uses a reader that does
    // look at the moment.
    sources.currentMonthPlan = [](const QDateTime&) {
        return std::optional<QList<WS::BudgetItem>>(QList<WS::BudgetItem>{{"Travel", 1000, 1250}});
    };
    sources.activeDrafts = [] { return 6; };

    const WorkSnapshot s = makeWorkSnapshot(sources, now);
    EXPECT_EQ(s.now, now);
    ASSERT_EQ(s.tasks.size(), 4);
    EXPECT_EQ((QList<bool>{s.tasks[0].isHighPriority, s.tasks[1].isHighPriority, s.tasks[2].isHighPriority,
                           s.tasks[3].isHighPriority}),
              (QList<bool>{false, false, true, true}));
    EXPECT_TRUE(s.tasks[3].isCompleted && s.tasks[3].completedAt);

    ASSERT_EQ(s.projects.size(), 4);
    // Zero of zero tasks has to come out as 0.0 and not as the result of dividing by zero.
    EXPECT_EQ(s.projects[0].progress, 0.0);
    EXPECT_EQ(s.projects[1].progress, 0.75);
    EXPECT_TRUE(s.projects[0].isActive && s.projects[1].isActive);
    // Active covers planning as well as active. A project on hold stays in the list with its flag
    // off, even though its target end is 30 days past.
    EXPECT_FALSE(s.projects[2].isActive);
    EXPECT_FALSE(s.projects[3].isActive);
    EXPECT_EQ(s.projects[1].overdueMilestones, 1);  // the completed one never counts
    EXPECT_EQ(s.projects[1].targetEnd, days(10));

    QList<bool> important;
    for (const auto& c : s.contacts) important << c.isImportant;
    EXPECT_EQ(important, (QList<bool>{false, true, true, true, true, false}));

    ASSERT_EQ(s.contracts.size(), 4);
    // The stored name is empty, so the snapshot supplies a title that signals can show.
    EXPECT_EQ(s.contracts[0].name, QStringLiteral("Untitled contract"));
    EXPECT_FALSE(s.contracts[0].highRisk);
    EXPECT_TRUE(s.contracts[1].highRisk);
    EXPECT_FALSE(s.contracts[2].highRisk);
    EXPECT_TRUE(s.contracts[3].highRisk);

    ASSERT_EQ(s.budgets.size(), 1);
    EXPECT_EQ(s.budgets[0].planned, 1000);
    EXPECT_EQ(s.budgets[0].actual, 1250);
    EXPECT_EQ(s.activeDrafts, 6);

    // Unset sources: empty lists, zero sums, and no plan for this month means no lines.
    const WorkSnapshot empty = makeWorkSnapshot(WorkSources{}, now);
    EXPECT_TRUE(empty.tasks.isEmpty() && empty.projects.isEmpty() && empty.contacts.isEmpty() &&
                empty.contracts.isEmpty() && empty.budgets.isEmpty());
    EXPECT_EQ(empty.spendThisMonth, 0);
    EXPECT_EQ(empty.spendLastMonth, 0);
    EXPECT_EQ(empty.activeDrafts, 0);
    // This reader is set but answers with no value, which is a different path from the unset
    // reader above and must end in the same empty list.
    sources.currentMonthPlan = [](const QDateTime&) { return std::optional<QList<WS::BudgetItem>>(); };
    EXPECT_TRUE(makeWorkSnapshot(sources, now).budgets.isEmpty());
}

TEST_F(WorkRulesTest, SourcesReadNowKeepWhatTheStoresGaveThen) {
    using WS = WorkSources;
    // The readers below capture these by reference. Changing them after readNow shows whether the
    // held copy kept the values or still reads the live ones.
    int drafts = 6;
    double planned = 1000;
    QString name = QStringLiteral("Ana");
    WorkSources live;
    live.activeDrafts = [&] { return drafts; };
    live.contacts = [&] { return QList<WS::Contact>{{name, std::nullopt, 30, WS::Relationship::client, false}}; };
    // Answers for exactly one moment. If the held sources asked again with the later time of the
    // snapshot, they would get no plan and the budget list would be empty.
    live.currentMonthPlan = [&](const QDateTime& at) {
        return at == now ? std::optional(QList<WS::BudgetItem>{{"Travel", planned, 0}}) : std::nullopt;
    };
    // readNow takes the task reader as its second argument, so calling this one is a failure in
    // itself.
    live.tasks = [] {
        ADD_FAILURE() << "the live task reader is left to the caller's";
        return QList<WS::Task>{};
    };
    const WorkSources held = live.readNow(now, [] {
        return QList<WS::Task>{{"Held", std::nullopt, 2, false, std::nullopt}};
    });
    // From here on a held reader that still reached the live variables would give 0 drafts, 5
    // planned and "Ben".
    drafts = 0;
    planned = 5;
    name = QStringLiteral("Ben");

    // One minute after the read, so that the moment of the snapshot and the moment of the read
    // differ.
    const WorkSnapshot s = makeWorkSnapshot(held, now.addSecs(60));
    EXPECT_EQ(s.activeDrafts, 6);
    ASSERT_EQ(s.contacts.size(), 1);
    EXPECT_EQ(s.contacts[0].name, QStringLiteral("Ana"));
    ASSERT_EQ(s.budgets.size(), 1) << "the plan of the month read, whatever moment the snapshot names";
    EXPECT_EQ(s.budgets[0].planned, 1000);
    ASSERT_EQ(s.tasks.size(), 1);
    EXPECT_EQ(s.tasks[0].title, QStringLiteral("Held"));
    EXPECT_TRUE(s.tasks[0].isHighPriority);
    // An unset reader must not turn into one that returns an empty list: a caller can still tell
    // the two apart by testing the function.
    EXPECT_FALSE(held.expenses || held.projects || held.contracts) << "unset readers stay unset";
}

TEST_F(WorkRulesTest, SpendingIsSplitAtTheFirstInstantOfTheMonthInTheUsersZone) {
    // 1 March 00:00 in Berlin is 28 February 23:00 UTC.
    const QDateTime monthStart(QDate(2026, 2, 28), QTime(23, 0), Qt::UTC);
    // Midnight of 1 February in Berlin, again one hour earlier in UTC.
    const QDateTime lastMonthStart(QDate(2026, 1, 31), QTime(23, 0), Qt::UTC);
    WorkSources sources;
    // The amounts are powers of two, so a sum tells exactly which expenses went into it: 17 can
    // only be 1 + 16. Each border is tested with the first instant inside and the last millisecond
    // outside.
    sources.expenses = [&] {
        return QList<WorkSources::Expense>{{1, monthStart},
                                           {2, monthStart.addMSecs(-1)},
                                           {4, lastMonthStart},
                                           {8, lastMonthStart.addMSecs(-1)},
                                           {16, QDateTime(QDate(2026, 4, 10), QTime(12, 0), Qt::UTC)}};
    };
    const WorkSnapshot s = makeWorkSnapshot(sources, now);
    // Were the months cut in UTC, the expense of 1 would fall into February and the sums would be
    // 16 and 3 instead of 17 and 6. The 8 lies before both months and is in neither sum.
    EXPECT_EQ(s.spendThisMonth, 1 + 16);  // next month's expense counts as this month's
    EXPECT_EQ(s.spendLastMonth, 2 + 4);
    // At the very first instant of the month.
    const WorkSnapshot first = makeWorkSnapshot(sources, monthStart);
    // In UTC this moment is still in February, so the current month must also be found in the
    // user's zone.
    EXPECT_EQ(first.spendThisMonth, 1 + 16);
    EXPECT_EQ(first.spendLastMonth, 2 + 4);
}

TEST_F(WorkRulesTest, EmptySnapshotIsHealthy) {
    const QList<WorkSignal> none = workSignals(snapshot());
    // No signals is the starting point of the score: nothing is taken off the 100, and the text is
    // a sentence of its own, not an empty string.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(workHealthScore(none), 100);
    EXPECT_EQ(signalLines(none), QStringLiteral("No open risks detected."));
}

TEST_F(WorkRulesTest, TaskRules) {
    WorkSnapshot two = snapshot();
    // All overdue tasks share one signal. Two of normal priority are only worth watching, and a
    // task without a due date can never be overdue.
    two.tasks = {task("A", days(-1)), task("B", days(-2)), task("No date", std::nullopt)};
    const QList<WorkSignal> twoOverdue = workSignals(two);
    ASSERT_EQ(twoOverdue.size(), 1);
    EXPECT_EQ(twoOverdue[0].severity, Severity::watch);
    EXPECT_EQ(twoOverdue[0].title, QStringLiteral("2 overdue tasks"));
    EXPECT_EQ(twoOverdue[0].detail, QStringLiteral("A · B"));

    WorkSnapshot one = snapshot();
    // A single overdue task is urgent when its priority is high, however short the delay; here it
    // is under three hours.
    one.tasks = {task("Call bank", days(-0.1), true)};
    // value(0) gives a default signal when the list is empty, so a rule that fails to fire shows
    // up as failed expectations and not as an access past the end.
    const WorkSignal high = workSignals(one).value(0);
    EXPECT_EQ(high.severity, Severity::urgent);
    EXPECT_EQ(high.title, QStringLiteral("1 overdue task"));
    EXPECT_EQ(high.suggestedTask, QStringLiteral("Triage overdue tasks: Call bank"));

    WorkSnapshot five = snapshot();
    // None of these is of high priority: the number alone makes the signal urgent. Its detail
    // names the first three tasks and the suggested task only the first two, which keeps both
    // short.
    for (const char* t : {"A", "B", "C", "D", "E"}) five.tasks << task(t, days(-1));
    const WorkSignal many = workSignals(five).value(0);
    EXPECT_EQ(many.severity, Severity::urgent);
    EXPECT_EQ(many.detail, QStringLiteral("A · B · C"));
    EXPECT_EQ(many.suggestedTask, QStringLiteral("Triage overdue tasks: A, B"));

    // Due within 72 hours: three are fine, four are a load; a task due exactly now is not overdue.
    WorkSnapshot soon = snapshot();
    // 2.9 days is 69.6 hours and counts, while exactly 3 days is 72 hours and does not. If it did,
    // these would already be four and raise the signal.
    soon.tasks = {task("Now", now), task("B", days(1)), task("C", days(2.9)), task("Too late", days(3))};
    EXPECT_TRUE(workSignals(soon).isEmpty());
    soon.tasks << task("D", days(2));
    const QList<WorkSignal> load = workSignals(soon);
    ASSERT_EQ(load.size(), 1);
    EXPECT_EQ(load[0].title, QStringLiteral("4 tasks due in 3 days"));
    EXPECT_EQ(load[0].detail, QStringLiteral("Heavy load ahead — consider rescheduling or delegating."));
    EXPECT_EQ(load[0].severity, Severity::watch);

    // Completed in the last seven days: exactly seven days ago is not this week.
    WorkSnapshot done = snapshot();
    // Reopened has neither the flag nor a completion time. With Old just outside the week, New is
    // the only one counted.
    done.tasks = {{"Old", std::nullopt, true, days(-7), false},
                  {"New", std::nullopt, true, days(-6.9), false},
                  {"Reopened", std::nullopt, false, std::nullopt, false}};
    const QList<WorkSignal> momentum = workSignals(done);
    ASSERT_EQ(momentum.size(), 1);
    EXPECT_EQ(momentum[0].title, QStringLiteral("1 tasks completed this week"));
    EXPECT_EQ(momentum[0].severity, Severity::info);
    // Good news leaves nothing to do, so the optional stays unset.
    EXPECT_FALSE(momentum[0].suggestedTask);
}

TEST_F(WorkRulesTest, ProjectPeopleContractMoneyAndDraftBorders) {
    // One row of the table below: fill changes an otherwise empty snapshot, and titles and
    // severities list every signal expected, in order. An empty detail means that the text is not
    // checked, not that it should be empty.
    struct Case {
        const char* what;
        std::function<void(WorkSnapshot&)> fill;
        QStringList titles;
        QList<Severity> severities;
        QString detail;  // of the first signal, when given
    };
    const auto project = [this](const char* name, double daysLeft, double progress, int overdue, bool active = true) {
        return WorkSnapshot::ProjectInfo{QString::fromUtf8(name), active, progress, days(daysLeft), overdue};
    };
    // The second argument counts days back from now, so it is positive for the past, and no value
    // means never contacted.
    const auto contact = [this](const char* name, std::optional<double> lastDaysAgo, qint64 followUp, bool important) {
        return WorkSnapshot::ContactInfo{QString::fromUtf8(name),
                                         lastDaysAgo ? std::optional(days(-*lastDaysAgo)) : std::nullopt, followUp,
                                         important};
    };
    const auto contract = [this](const char* name, std::optional<double> inDays, bool risk = false) {
        return WorkSnapshot::ContractInfo{QString::fromUtf8(name), inDays ? std::optional(days(*inDays)) : std::nullopt,
                                          risk};
    };
    // Limits are tested on the exact time, while the texts show whole days cut down: 2.5 days left
    // reads "2 days" and 10.7 reads "10 days". A project gives at most one signal in these rows:
    // past its deadline hides both the low progress and the slipped milestone, and the milestones
    // speak up at 60% done, where the project no longer counts as at risk.
    const Case cases[] = {
        {"at risk",
         [&](WorkSnapshot& s) { s.projects = {project("Site", 2.5, 0.4, 0)}; },
         {"Site is at risk"},
         {Severity::watch},
         "40% done with 2 days left."},
        {"60% done: only milestones",
         [&](WorkSnapshot& s) { s.projects = {project("Site", 2.5, 0.6, 2)}; },
         {"Site: 2 overdue milestones"},
         {Severity::watch},
         "Milestones are slipping."},
        {"past deadline wins",
         [&](WorkSnapshot& s) { s.projects = {project("Site", -0.5, 0.25, 1)}; },
         {"Site is past its deadline"},
         {Severity::urgent},
         "25% complete."},
        {"inactive project", [&](WorkSnapshot& s) { s.projects = {project("Site", -5, 0, 3, false)}; }, {}, {}, {}},
        {"follow-up 0 days counts as 1",
         [&](WorkSnapshot& s) { s.contacts = {contact("Ann", 1.5, 0, false)}; },
         {"1 relationship need a follow-up"},
         {Severity::info},
         "Ann"},
        {"within frequency", [&](WorkSnapshot& s) { s.contacts = {contact("Ann", 20, 30, true)}; }, {}, {}, {}},
        {"important never contacted",
         [&](WorkSnapshot& s) {
             // A, D and E are past their 30 days, and B counts because an important contact was
             // never reached; C, never reached but not important, is left out. That makes four, of
             // which the detail names the first three.
             s.contacts = {contact("A", 40, 30, false), contact("B", std::nullopt, 30, true),
                           contact("C", std::nullopt, 30, false), contact("D", 31, 30, false),
                           contact("E", 99, 30, false)};
         },
         {"4 relationships need a follow-up"},
         {Severity::watch},
         "A · B · D"},
        {"expires in 45.0 days",
         [&](WorkSnapshot& s) { s.contracts = {contract("Lease", 45)}; },
         {"Lease expires in 45 days"},
         {Severity::watch},
         "Decide whether to renew, renegotiate, or exit."},
        {"45.5 days and yesterday",
         [&](WorkSnapshot& s) {
             // 45.5 days would be cut to 45 in a text but lies beyond the limit of 45.0. A
             // contract that has run out or has no date gives no signal either.
             s.contracts = {contract("A", 45.5), contract("B", -1), contract("C", std::nullopt)};
         },
         {},
         {},
         {}},
        {"in 10 days",
         [&](WorkSnapshot& s) { s.contracts = {contract("NDA", 10.7)}; },
         {"NDA expires in 10 days"},
         {Severity::urgent},
         {}},
        {"risky and expiring",
         [&](WorkSnapshot& s) { s.contracts = {contract("MSA", 30, true)}; },
         {"MSA expires in 30 days", "MSA has high-risk terms"},
         {Severity::watch, Severity::watch},
         {}},
        {"25% over",
         [&](WorkSnapshot& s) {
             // 250 over a plan of 1,000 is 25%, which is urgent; the next row has 100 over, 10%,
             // and is only watched.
             s.budgets = {{"Travel", 1000, 1250}};
         },
         {"Travel is 25% over budget"},
         {Severity::urgent},
         "Spent $1,250.00 of $1,000.00."},
        {"10% over, exact, unplanned",
         [&](WorkSnapshot& s) {
             // Spending exactly the plan is not over it, and a plan of 0 has no percentage to work
             // out, so Gifts is passed over in spite of its 80.
             s.budgets = {{"Food", 1000, 1100}, {"Rent", 500, 500}, {"Gifts", 0, 80}};
         },
         {"Food is 10% over budget"},
         {Severity::watch},
         "Spent $1,100.00 of $1,000.00."},
        {"no spending last month", [&](WorkSnapshot& s) { s.spendThisMonth = 900; }, {}, {}, {}},
        {"exactly 25% more", [&](WorkSnapshot& s) { s.spendLastMonth = 100, s.spendThisMonth = 125; }, {}, {}, {}},
        {"26% more",
         [&](WorkSnapshot& s) { s.spendLastMonth = 100, s.spendThisMonth = 126; },
         {"Spending up 26% vs last month"},
         {Severity::watch},
         "Check for one-off or unplanned costs."},
        {"four drafts", [&](WorkSnapshot& s) { s.activeDrafts = 4; }, {}, {}, {}},
        {"five drafts",
         [&](WorkSnapshot& s) { s.activeDrafts = 5; },
         {"5 documents in progress"},
         {Severity::info},
         "Finish or archive drafts to keep work moving."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh snapshot for each row keeps one case from leaking into the next.
        WorkSnapshot s = snapshot();
        c.fill(s);
        const QList<WorkSignal> found = workSignals(s);
        EXPECT_EQ(titles(found), c.titles);
        QList<Severity> severities;
        for (const WorkSignal& w : found) severities << w.severity;
        EXPECT_EQ(severities, c.severities);
        // The expectations above do not stop the test, so the list may be empty here even when a
        // detail is given.
        if (!c.detail.isEmpty() && !found.isEmpty()) {
            EXPECT_EQ(found[0].detail, c.detail);
        }
    }
}

TEST_F(WorkRulesTest, SortedBySeverityStablyWithScoresAndLines) {
    WorkSnapshot s = snapshot();
    // The completed task comes first in the list on purpose: its signal must still end up last,
    // being mere information.
    s.tasks = {{"Done", std::nullopt, true, days(-1), false}, task("A", days(-1)), task("B", days(-1))};
    s.contracts = {{"NDA", days(3), false}};
    s.budgets = {{"Food", 1000, 1100}};
    const QList<WorkSignal> list = workSignals(s);
    // Both watch signals keep the order in which the rules made them, tasks before money.
    EXPECT_EQ(titles(list), (QStringList{"NDA expires in 3 days", "2 overdue tasks", "Food is 10% over budget",
                                         "1 tasks completed this week"}));
    // One urgent and two watch signals.
    EXPECT_EQ(workHealthScore(list), 73);
    // Seven urgent signals use up the whole hundred, and the score ends at 0.
    EXPECT_EQ(workHealthScore(QList<WorkSignal>(7, list[0])), 0);
    // The id is made of area and title, so it changes along with a number in the title, such as
    // the days left.
    EXPECT_EQ(list[0].id(), QStringLiteral("Contracts|NDA expires in 3 days"));
    EXPECT_EQ(list[0].suggestedTask, QStringLiteral("Decide renewal for NDA"));
    // One line for each signal in the order of the list, with a line break between them and none
    // after the last.
    EXPECT_EQ(signalLines(list),
              QStringLiteral(
                  "- [Contracts · URGENT] NDA expires in 3 days: Decide whether to renew, renegotiate, or "
                  "exit.\n- [Tasks · WATCH] 2 overdue tasks: A · B\n- [Money · WATCH] Food is 10% over "
                  "budget: Spent $1,100.00 of $1,000.00.\n- [Tasks · INFO] 1 tasks completed this week: Momentum is "
                  "building."));
}
