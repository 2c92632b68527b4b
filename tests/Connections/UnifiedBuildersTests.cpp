/*
 * Checks the builders that turn separate records into one task list, one people directory and one
 * set of money figures. Each test fills plain records in memory, hands them to a static or free
 * function, mostly together with a fixed time, and compares the returned values. What the tests
 * share is the fixture's clock and a few small record helpers. Many inputs sit right on an edge,
 * such as the last second of a month or exactly thirty days ago, so a changed comparison shows up
 * as a failed expectation.
 */
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Career/CareerRecords.h"
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/MoneyOverview.h"
#include "Tessaly/Connections/PersonCard.h"
#include "Tessaly/Connections/UnifiedTasks.h"
#include "Tessaly/Life/LifeAdminRecords.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "tests/Connections/WorkRecordBuilders.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <gtest/gtest.h>

namespace unified_builders_tests {

using secretary_fixture::berlin;
using unified_test::followUp;
using unified_test::meetingRecord;

// Adds to the shared fixture the time helpers and the two list projections that the tests below
// compare with.
struct UnifiedBuildersTest : secretary_fixture::SecretaryFixture {
    // Monday 6 May 2024, 10:00 in Berlin.
    QDateTime now() const { return clock.toUTC(); }
    // Reads the arguments as Berlin wall-clock time in 2024 and converts to UTC. In May Berlin is
    // two hours ahead, so local(5, 7, 9) is 07:00 UTC. Midnight in Berlin therefore falls on the
    // previous UTC day, which matters for the month and day edges tested below.
    QDateTime local(int month, int day, int hour, int minute = 0, int second = 0) const {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, second), berlin()).toUTC();
    }
    // Ids tell apart items that share a title, so the limit checks compare these and not the
    // titles.
    static QStringList ids(const QList<WorkItem>& items) {
        QStringList out;
        for (const WorkItem& item : items) out << item.id;
        return out;
    }
    static QStringList titles(const QList<WorkItem>& items) {
        QStringList out;
        for (const WorkItem& item : items) out << item.title;
        return out;
    }
};

}  // namespace unified_builders_tests
using namespace unified_builders_tests;
using ts::json::uuidText;

// ---- unified task list ------------------------------------------------------------------

TEST_F(UnifiedBuildersTest, ItemsListOpenWorkOfEverySourceWithItsIdentity) {
    // The urgent task is expected with rank 3 and its category's display text as context.
    SecretaryTask task = ts::test::makeTask(QStringLiteral("Send invoice"), TaskPriority::urgent,
                                            TaskCategory::followUp, local(5, 7, 9));
    // Completed and undated: the completed flag must keep it out of the list.
    SecretaryTask done =
        ts::test::makeTask(QStringLiteral("Done task"), TaskPriority::low, TaskCategory::general, std::nullopt, true);
    workspace::Project active;
    active.name = QStringLiteral("Portal");
    active.status = workspace::ProjectStatus::cancelled;  // cancelled projects still count
    workspace::Milestone milestone;
    milestone.dueDate = local(5, 9, 17);
    // This task gets no due date of its own, so the expected item takes the milestone's, 9 May
    // 17:00. Its priority, critical, ranks 3 like an urgent task.
    workspace::ProjectTask inherits;
    inherits.title = QStringLiteral("Wireframes");
    inherits.priority = workspace::ProjectPriority::critical;
    // A copy, so it has the same id, priority and milestone as the open task; the completed flag
    // is what must exclude it.
    workspace::ProjectTask closed = inherits;
    closed.title = QStringLiteral("Closed");
    closed.isCompleted = true;
    milestone.tasks = {inherits, closed};
    active.milestones = {milestone};
    // Still holds the open "Wireframes" task. Only the project's completed status can keep that
    // task out; if it got through, the list would have four items.
    workspace::Project completed = active;
    completed.id = QUuid::createUuid();
    completed.status = workspace::ProjectStatus::completed;

    // The empty title makes the builder write one from the person's name, "Follow up with Ana".
    const FollowUp untitled =
        followUp(QStringLiteral("Ana"), QString(), local(5, 8, 9), FollowUp::FollowUpPriority::high);
    const FollowUp finished =
        followUp(QStringLiteral("Bo"), QStringLiteral("Old"), local(5, 8, 9), FollowUp::FollowUpPriority::low, true);

    // The arguments are tasks, projects, follow-ups, meetings, handled meeting ids and the current
    // time. The three survivors are due on 7, 8 and 9 May, so the index of each item below follows
    // from its date.
    const QList<WorkItem> items =
        UnifiedTasks::items({task, done}, {active, completed}, {untitled, finished}, {}, {}, now());
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (WorkItem{QStringLiteral("task:") + uuidText(task.id), QStringLiteral("Send invoice"),
                                  QStringLiteral("Follow Up"), local(5, 7, 9), WorkItemSource::task, 3, false}));
    EXPECT_EQ(items[1],
              (WorkItem{QStringLiteral("followup:") + uuidText(untitled.id), QStringLiteral("Follow up with Ana"),
                        QStringLiteral("Ana"), local(5, 8, 9), WorkItemSource::followUp, 2, false}));
    // A project item's id joins the project, milestone and task ids with colons, since the task
    // can only be reached through its project and milestone.
    EXPECT_EQ(
        items[2],
        (WorkItem{
            QStringLiteral("project:%1:%2:%3").arg(uuidText(active.id), uuidText(milestone.id), uuidText(inherits.id)),
            QStringLiteral("Wireframes"), QStringLiteral("Portal"), local(5, 9, 17), WorkItemSource::project, 3,
            false}));
    // mid(5) drops the five characters of "task:", leaving the UUID.
    EXPECT_EQ(items[0].id.mid(5), items[0].id.mid(5).toUpper());  // upper-case UUID text
}

TEST_F(UnifiedBuildersTest, MeetingItemsComeFromTheLastThirtyDaysKeepTheirPositionsAndSkipHandled) {
    // 2,592,000 seconds are 30 times 86,400, so this meeting is exactly thirty days old and still
    // counts. Its second action item has no text: it gives no row but keeps its place in the
    // numbering.
    const MeetingRecord edge = meetingRecord(QStringLiteral("Edge"), now().addSecs(-2'592'000),
                                             {{QStringLiteral("First"), QStringLiteral("Kim"), QString()},
                                              {QString(), QString(), QString()},
                                              {QStringLiteral("Third"), QString(), QStringLiteral("tbd")}});
    // One second beyond the thirty days, which is enough to leave the meeting out.
    const MeetingRecord tooOld = meetingRecord(QStringLiteral("Old"), now().addSecs(-2'592'001),
                                               {{QStringLiteral("Stale"), QString(), QString()}});
    // Recent enough, but without minutes there are no action items to list. The new id keeps any
    // row it gave from being mistaken for one of the edge meeting's.
    MeetingRecord noMinutes = edge;
    noMinutes.id = QUuid::createUuid();
    noMinutes.minutes.reset();
    const QString prefix = QStringLiteral("meeting:") + uuidText(edge.id) + u':';

    QList<WorkItem> items = UnifiedTasks::items({}, {}, {}, {edge, tooOld, noMinutes}, {}, now());
    // The numbers are positions in the minutes, not in the visible list, so the third item is 2
    // although it is the second one shown.
    EXPECT_EQ(ids(items), (QStringList{prefix + u'0', prefix + u'2'}));
    // The context is the meeting title and the assignee, or the title alone when nobody is
    // assigned.
    EXPECT_EQ(items[0].context, QStringLiteral("Edge · Kim"));
    EXPECT_EQ(items[1].context, QStringLiteral("Edge"));
    EXPECT_EQ(items[0].priority, 1);
    EXPECT_EQ(items[0].source, WorkItemSource::meeting);

    // With position 0 handled, the other item keeps its id. Were ids numbered by visible rows, it
    // would now become 0 and count as handled too.
    items = UnifiedTasks::items({}, {}, {}, {edge}, {prefix + u'0'}, now());
    EXPECT_EQ(ids(items), (QStringList{prefix + u'2'}));
}

TEST_F(UnifiedBuildersTest, DueTextsOfActionItems) {
    const QDateTime meeting = local(5, 2, 14, 30);  // a Thursday
    // An empty due means that the text gives no date.
    struct Case {
        const char* text;
        std::optional<QDateTime> due;
    };
    // The placeholders and "someday" give no date. Text starting with "next week" gives seven days
    // after the meeting at the meeting's time, 9 May 14:30, and the weekday named is ignored. The
    // bare word "tomorrow" gives one day later, also at 14:30. Dates found in other text fall at
    // noon unless a time is written, as in "3pm". Case and outer blanks do not matter.
    const Case cases[] = {
        {"", std::nullopt},
        {"  TBD \t", std::nullopt},
        {"N/A", std::nullopt},
        {"-", std::nullopt},
        {"Next Week Tuesday", local(5, 9, 14, 30)},
        {"  ToMoRRow ", local(5, 3, 14, 30)},
        {"tomorrow morning", local(5, 3, 12)},  // not the bare word: the detector reads it
        {"by 2024-05-20", local(5, 20, 12)},
        {"May 24 at 3pm", local(5, 24, 15)},
        {"Friday", local(5, 3, 12)},
        {"someday", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(UnifiedTasks::dueDate(QString::fromUtf8(c.text), meeting), c.due) << c.text;
}

TEST_F(UnifiedBuildersTest, OrderIsDueDayThenPriorityThenTitleWithUndatedLast) {
    const auto task = [&](const char* title, TaskPriority p, std::optional<QDateTime> due) {
        return ts::test::makeTask(QString::fromUtf8(title), p, TaskCategory::general, due);
    };
    // "early" leads because 6 May comes before 7 May, even at 23:00 and with low priority. Within
    // 7 May the hour is ignored: the urgent task at 20:00 comes first, then the medium ones by
    // title. Capitals sort before small letters, so "Zebra" precedes "apple". The undated task is
    // last although it is urgent.
    const QList<SecretaryTask> tasks{
        task("undated", TaskPriority::urgent, std::nullopt),     task("b low", TaskPriority::medium, local(5, 7, 18)),
        task("a urgent", TaskPriority::urgent, local(5, 7, 20)), task("apple", TaskPriority::medium, local(5, 7, 8)),
        task("Zebra", TaskPriority::medium, local(5, 7, 9)),     task("early", TaskPriority::low, local(5, 6, 23))};
    const QList<WorkItem> items = UnifiedTasks::items(tasks, {}, {}, {}, {}, now());
    EXPECT_EQ(titles(items), (QStringList{"early", "a urgent", "Zebra", "apple", "b low", "undated"}));

    // What `keep` refuses is left out; what it keeps stays in the same order.
    const QList<WorkItem> kept =
        UnifiedTasks::items(tasks, {}, {}, {}, {}, now(), [&](const std::optional<QDateTime>& due, int priority) {
            // "apple" at 08:00 passes on its date, while "Zebra" at exactly 09:00 fails the strict
            // comparison. The undated task has no date to compare and passes on priority alone.
            return priority == int(TaskPriority::urgent) || (due && *due < local(5, 7, 9));
        });
    EXPECT_EQ(titles(kept), (QStringList{"early", "a urgent", "apple", "undated"}));

    // A limit gives the head of the same list, ties kept in list order, with the other
    // sources' items among the tasks.
    QList<SecretaryTask> many = tasks;
    // The repeated titles, days and priorities create ties, which a limited list must settle in
    // the same way as the full one.
    many << task("Zebra", TaskPriority::medium, local(5, 7, 9)) << task("apple", TaskPriority::medium, local(5, 7, 8))
         << task("done", TaskPriority::urgent, local(5, 6, 1));
    // Urgent and due on 6 May, this task would head the list if completed work were counted.
    many.back().isCompleted = true;
    const QList<FollowUp> followUps{followUp(QStringLiteral("Ann"), QStringLiteral("Zebra"), local(5, 7, 9))};
    const QList<WorkItem> whole = UnifiedTasks::items(many, {}, followUps, {}, {}, now());
    // Six original tasks, two repeats and one follow-up make nine; the completed task is not
    // counted.
    ASSERT_EQ(whole.size(), 9);
    // Limit 0 must give an empty list, and 20, more than there is, the whole one. The values
    // between cut through the tied items.
    for (qsizetype limit : {0, 1, 3, 5, 8, 9, 20})
        EXPECT_EQ(ids(UnifiedTasks::items(many, {}, followUps, {}, {}, now(), {}, limit)), ids(whole.mid(0, limit)))
            << limit;

    // Over weeks of dates, with one that cannot be read (it sorts first) and undated work.
    QList<SecretaryTask> spread;
    // Days run backwards and hours are shuffled, so the input is far from sorted. The remainder by
    // 4 spreads the tasks over the four priorities: day 28 at 23:00 gives 51 % 4 = 3.
    for (int day = 28; day >= 1; --day)
        for (int hour : {23, 0, 12})
            spread << task(QStringLiteral("d%1h%2").arg(day).arg(hour).toUtf8().constData(),
                           TaskPriority((day + hour) % 4), local(6, day, hour));
    // An invalid QDateTime is still a value inside the optional, so it is not the same as having
    // no due date: one sorts first, the other last.
    spread << task("unreadable", TaskPriority::low, QDateTime()) << task("undated", TaskPriority::high, std::nullopt);
    const QList<WorkItem> all = UnifiedTasks::items(spread, {}, {}, {}, {}, now());
    ASSERT_EQ(all.size(), spread.size());
    EXPECT_EQ(all.first().title, QStringLiteral("unreadable"));
    // 28 days times 3 hours give 84 dated tasks, 86 with the two extras. The limits 84 to 86
    // therefore test the cut around the end of the list.
    for (qsizetype limit : {1, 2, 4, 7, 12, 40, 84, 85, 86})
        EXPECT_EQ(ids(UnifiedTasks::items(spread, {}, {}, {}, {}, now(), {}, limit)), ids(all.mid(0, limit))) << limit;
}

TEST_F(UnifiedBuildersTest, SectionsAtThreeInTheAfternoon) {
    const QDateTime at15 = local(5, 6, 15);
    // The title doubles as the id, and every item has the same priority, so only the due date can
    // decide its section.
    const auto item = [](const char* title, std::optional<QDateTime> due) {
        return WorkItem{QString::fromUtf8(title), QString::fromUtf8(title), {}, due, WorkItemSource::task, 0, false};
    };
    // Sections go by calendar day, not by the hour: 09:00 today has passed at 15:00 yet belongs to
    // Today. Next 7 Days ends before 13 May, so midnight on 12 May is inside and midnight on 13
    // May is Later.
    const QList<WorkItem> items{item("09:00 today", local(5, 6, 9)), item("23:59 yesterday", local(5, 5, 23, 59)),
                                item("six days", local(5, 12, 0)),   item("seven days", local(5, 13, 0)),
                                item("none", std::nullopt),          item("23:59 today", local(5, 6, 23, 59))};
    const QList<UnifiedTasks::Section> sections = UnifiedTasks::sections(items, at15);
    QStringList got;
    for (const auto& section : sections) got << section.title + u'=' + titles(section.items).join(u',');
    // Within Today the two items keep their input order.
    EXPECT_EQ(got, (QStringList{"Overdue=23:59 yesterday", "Today=09:00 today,23:59 today", "Next 7 Days=six days",
                                "Later=seven days", "No Date=none"}));
    // Without items there are no sections, not five empty ones.
    EXPECT_TRUE(UnifiedTasks::sections({}, at15).isEmpty());
}

TEST_F(UnifiedBuildersTest, PriorityWords) {
    // Case is ignored. Unknown and empty words rank 0, the same as "Low", so free text cannot
    // raise an item's priority by accident.
    const std::pair<const char*, int> cases[] = {{"Urgent", 3}, {"CRITICAL", 3}, {"high", 2},     {"Medium", 1},
                                                 {"normal", 1}, {"Low", 0},      {"whenever", 0}, {"", 0}};
    for (const auto& [word, rank] : cases) EXPECT_EQ(UnifiedTasks::priorityRank(QString::fromUtf8(word)), rank) << word;
}

// ---- people directory -------------------------------------------------------------------

namespace {

// Company and title are the same for each contact; the title is what the directory test expects as
// the card's role.
CRMContact crmContact(const QString& name, const QString& email) {
    CRMContact c;
    c.name = name;
    c.email = email;
    c.company = QStringLiteral("Acme");
    c.title = QStringLiteral("CTO");
    return c;
}

// The name may stay empty, as in mail that carries only an address.
EmailMessage mail(const QString& from, const QDateTime& date, const QString& name = {}) {
    EmailMessage m;
    m.fromAddress = from;
    m.fromName = name;
    m.date = date;
    return m;
}

}  // namespace

TEST_F(UnifiedBuildersTest, CrmContactsMergeWithTheOtherSourcesByAddressOrName) {
    CRMContact crm = crmContact(QStringLiteral("Dana Ito"), QStringLiteral("Dana@Example.com"));
    // A follow-up interval of 0 days must come out as a cadence of 1.
    crm.followUpFrequencyDays = 0;
    crm.lastContactDate = now().addDays(-3);
    // The name differs and the address has other capitals and outer blanks. The two records can be
    // joined only if addresses are trimmed and compared without case.
    SecretaryContact sameMail;
    sameMail.name = QStringLiteral("D. Ito");
    sameMail.email = QStringLiteral("  dana@example.COM ");
    sameMail.phone = QStringLiteral("+49 30 1234");

    // There is no address here, so the match rests on the name, with case and repeated blanks
    // ignored.
    SecretaryContact byName;
    byName.name = QStringLiteral("lee   park");
    const CRMContact leeWithMail = crmContact(QStringLiteral("Lee Park"), QStringLiteral("Lee@Park.io"));

    // The arguments are CRM contacts, networking contacts, secretary contacts, messages and the
    // current time. Four records must give two cards.
    QList<PersonCard> cards = PersonCard::buildDirectory({crm, leeWithMail}, {}, {sameMail, byName}, {}, now());
    ASSERT_EQ(cards.size(), 2);
    const PersonCard& dana = cards[0];
    // The id is the address in lower case, while the address shown keeps the CRM record's
    // spelling.
    EXPECT_EQ(dana.id, QStringLiteral("dana@example.com"));
    EXPECT_EQ(dana.email, QStringLiteral("Dana@Example.com"));
    EXPECT_EQ(dana.sources, (QList<PersonSource>{PersonSource::crm, PersonSource::contacts}));
    // The CRM record has no phone number, so the card takes it from the merged contact.
    EXPECT_EQ(dana.phone, QStringLiteral("+49 30 1234"));
    EXPECT_EQ(dana.role, QStringLiteral("CTO"));
    EXPECT_EQ(dana.cadenceDays, 1);
    EXPECT_EQ(dana.crmID, crm.id);
    // The flag and the health are separate results: this card is cold without being marked as due.
    EXPECT_FALSE(dana.followUpDue);
    EXPECT_EQ(dana.health, RelationshipHealth::cold);  // 3 days against a cadence of 1
    EXPECT_EQ(cards[1].id, QStringLiteral("lee@park.io"));
    EXPECT_EQ(cards[1].sources, (QList<PersonSource>{PersonSource::crm, PersonSource::contacts}));

    // A CRM name that is an address gives way to a later plain name.
    NetworkingContact named;
    named.name = QStringLiteral("Sam Roe");
    named.email = QStringLiteral("sam@roe.io");
    cards = PersonCard::buildDirectory({crmContact(QStringLiteral("sam@roe.io"), QStringLiteral("sam@roe.io"))},
                                       {named}, {}, {}, now());
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].name, QStringLiteral("Sam Roe"));
}

TEST_F(UnifiedBuildersTest, MailSendersAndRelationshipHealth) {
    // One message from an unknown sender gives no card, two do. The no-reply address has two as
    // well and is still left out, whatever its capitals.
    const QList<EmailMessage> messages{
        mail(QStringLiteral("once@unknown.io"), now().addDays(-1)),
        mail(QStringLiteral("twice@new.io"), now().addDays(-2), QStringLiteral("Twice")),
        mail(QStringLiteral("twice@new.io"), now().addDays(-1)),
        mail(QStringLiteral("NoReply@shop.io"), now()),
        mail(QStringLiteral("NoReply@shop.io"), now()),
    };
    QList<PersonCard> cards = PersonCard::buildDirectory({}, {}, {}, messages, now());
    ASSERT_EQ(cards.size(), 1);
    // The later message has no name, which must not wipe out the one from the earlier message.
    EXPECT_EQ(cards[0].name, QStringLiteral("Twice"));
    EXPECT_EQ(cards[0].emailCount, 2);
    EXPECT_EQ(cards[0].sources, QList<PersonSource>{PersonSource::email});
    // The newest message sets the last contact: one day ago, not two.
    EXPECT_EQ(cards[0].lastContact, now().addDays(-1));

    // These ages are measured against the cadence a new CRM contact starts with, as the test sets
    // none. A contact with no date at all is fresh rather than cold.
    const std::pair<std::optional<int>, RelationshipHealth> cases[] = {{30, RelationshipHealth::strong},
                                                                       {45, RelationshipHealth::fading},
                                                                       {61, RelationshipHealth::cold},
                                                                       {std::nullopt, RelationshipHealth::fresh}};
    for (const auto& [daysAgo, health] : cases) {
        CRMContact c = crmContact(QStringLiteral("Kai"), QStringLiteral("kai@x.io"));
        // Counts back in exact days of 86,400 seconds. Without a value the date stays unset, which
        // is the fresh case.
        if (daysAgo) c.lastContactDate = now().addSecs(-qint64(*daysAgo) * 86'400);
        EXPECT_EQ(PersonCard::buildDirectory({c}, {}, {}, {}, now()).at(0).health, health) << daysAgo.value_or(-1);
    }
}

// ---- money summary ------------------------------------------------------------------------

namespace {

Expense expense(double amount, const QDateTime& date, ExpenseCategory category = ExpenseCategory::other,
                bool reimbursable = false) {
    Expense e;
    e.id = QUuid::createUuid();
    e.amount = amount;
    e.date = date;
    e.category = category;
    e.isReimbursable = reimbursable;
    return e;
}

// Both dates are optional: a subscription without them still has a cost but nothing to list as
// upcoming.
Subscription subscription(const QString& name, double amount, SubscriptionCycle cycle,
                          std::optional<QDateTime> next = std::nullopt, std::optional<QDateTime> trial = std::nullopt) {
    Subscription s;
    s.name = name;
    s.amount = amount;
    s.billingCycle = cycle;
    s.nextBillingDate = next;
    s.trialEndDate = trial;
    return s;
}

Bill bill(const QString& name, double amount, const QDateTime& due, bool autoPay = false) {
    Bill b;
    b.name = name;
    b.amount = amount;
    b.dueDate = due;
    b.autoPay = autoPay;
    return b;
}

}  // namespace

TEST_F(UnifiedBuildersTest, MoneySummarySpendingByMonthAndCategory) {
    const MoneySummary empty = MoneySummary::make({}, {}, {}, &MoneySummary::monthlyCost, {}, now());
    EXPECT_EQ(empty.spentThisMonth + empty.spentLastMonth + empty.reimbursable + empty.subscriptionsMonthly, 0);
    EXPECT_TRUE(empty.byCategory.isEmpty() && empty.upcoming.isEmpty());
    EXPECT_EQ(empty.subscriptionCount, 0);
    // This tests whether the optionals hold a value: without a plan the budget is absent, not
    // zero.
    EXPECT_FALSE(empty.budgetTotal || empty.budgetActual);

    // Months are cut in Berlin time. The 100 on 1 May at 00:00 is 30 April 22:00 in UTC and still
    // counts for May: 100 + 200 + 7 = 307. April has 40 + 5 = 45, from its first moment to its
    // last second, and the 9 from 31 March is in neither sum. The reimbursable 60 dates from 2023,
    // so that sum has no month limit.
    const MoneySummary s = MoneySummary::make(
        {expense(100, local(5, 1, 0), ExpenseCategory::meals), expense(40, local(4, 30, 23, 59, 59)),
         expense(7, local(6, 2, 9), ExpenseCategory::travel), expense(200, local(5, 3, 9), ExpenseCategory::travel),
         expense(5, local(4, 1, 0)), expense(9, local(3, 31, 23, 59, 59)),
         expense(60, QDateTime(QDate(2023, 2, 1), QTime(9, 0), berlin()), ExpenseCategory::other, true)},
        {}, {}, &MoneySummary::monthlyCost, {}, now());
    EXPECT_DOUBLE_EQ(s.spentThisMonth, 307);  // from the first moment of May, later months too
    EXPECT_DOUBLE_EQ(s.spentLastMonth, 45);
    EXPECT_DOUBLE_EQ(s.reimbursable, 60);
    // Travel is 7 + 200, and the larger sum comes first. The "other" expenses lie before May, so
    // they give no category.
    EXPECT_EQ(s.byCategory,
              (QList<MoneySummary::Category>{{QStringLiteral("Travel"), 207}, {QStringLiteral("Meals"), 100}}));
}

TEST_F(UnifiedBuildersTest, MoneySummarySubscriptionsAndDues) {
    // For a price of 12: weekly 12 × 52 / 12 = 52, quarterly 12 / 3 = 4, annually 12 / 12 = 1. A
    // lifetime purchase has no running cost.
    const std::pair<SubscriptionCycle, double> costs[] = {{SubscriptionCycle::weekly, 52},
                                                          {SubscriptionCycle::monthly, 12},
                                                          {SubscriptionCycle::quarterly, 4},
                                                          {SubscriptionCycle::annually, 1},
                                                          {SubscriptionCycle::lifetime, 0}};
    for (const auto& [cycle, monthly] : costs)
        EXPECT_DOUBLE_EQ(MoneySummary::monthlyCost(subscription(QStringLiteral("S"), 12, cycle)), monthly);

    const QDateTime today9 = local(5, 6, 9);
    // An automatic payment due on an earlier day is left out, while one due earlier today is still
    // listed as overdue. A bill 31 days ahead is too far off to show.
    const QList<Bill> bills{bill(QStringLiteral("Auto late"), 10, local(5, 5, 9), true),
                            bill(QStringLiteral("Manual late"), 20, local(5, 5, 9)),
                            bill(QStringLiteral("Earlier today"), 30, today9),
                            bill(QStringLiteral("Auto today"), 35, today9, true),
                            bill(QStringLiteral("Too far"), 40, now().addDays(31)),
                            bill(QStringLiteral("Rent"), 1000, local(5, 16, 9))};
    // "Past" has its billing date behind it, so it adds to the cost but not to the upcoming list.
    // "Trial" ends its trial after today and is labelled so; the trial of "Renews" ended in April,
    // so it is a plain renewal.
    const QList<Subscription> subs{
        subscription(QStringLiteral("Past"), 5, SubscriptionCycle::monthly, local(5, 5, 9)),
        subscription(QStringLiteral("Trial"), 9, SubscriptionCycle::weekly, local(5, 16, 9), local(5, 13, 9)),
        subscription(QStringLiteral("Renews"), 120, SubscriptionCycle::annually, local(5, 16, 9), local(4, 29, 9)),
        subscription(QStringLiteral("Forever"), 300, SubscriptionCycle::lifetime)};
    const MoneySummary s = MoneySummary::make({}, bills, subs, &MoneySummary::monthlyCost, {}, now());
    // The weekly 9 costs 39 a month, so the total is 5 + 39 + 10 = 54. The lifetime purchase adds
    // nothing but is among the four counted.
    EXPECT_NEAR(s.subscriptionsMonthly, 5 + 9 * 52.0 / 12 + 10, 1e-9);
    EXPECT_EQ(s.subscriptionCount, 4);
    QStringList got;
    for (const MoneySummary::Due& due : s.upcoming) got << due.name + u'/' + due.kind;
    EXPECT_EQ(got, (QStringList{"Manual late/Overdue bill", "Earlier today/Overdue bill", "Auto today/Overdue bill",
                                "Rent/Bill", "Trial/Trial ends", "Renews/Renewal"}));
    // Entry 4 is "Trial": 9 is its weekly price, not its monthly cost of 39.
    EXPECT_DOUBLE_EQ(s.upcoming[4].amount, 9);  // the charge per cycle
    // The id is the name followed by the due time in seconds as a decimal number: a whole second
    // ends in ".0", and 1500 ms gives "1.5".
    const MoneySummary::Due due{QStringLiteral("Rent"), 1, QDateTime::fromSecsSinceEpoch(1718000000, Qt::UTC), {}};
    EXPECT_EQ(due.id(), QStringLiteral("Rent1718000000.0"));
    EXPECT_EQ((MoneySummary::Due{QStringLiteral("A"), 1, QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC), {}}).id(),
              QStringLiteral("A1.5"));
}

TEST_F(UnifiedBuildersTest, MoneySummaryBudgetOfTheMonth) {
    const auto plan = [](int month, double total, QList<double> actuals) {
        workspace::BudgetPlan p;
        p.month = month;
        p.year = 2024;
        p.totalBudget = total;
        for (double a : actuals) p.items.append(workspace::BudgetItem{a});
        return p;
    };
    const QList<Expense> spent{expense(350, local(5, 2, 9))};
    struct Case {
        QList<workspace::BudgetPlan> plans;
        std::optional<double> total, actual;
    };
    // The actual figure is the larger of the plan's own items and the month's expenses of 350:
    // items of 200 give 350, items of 500 give 500. Of two plans for May the first is used, hence
    // 800 and not 700. A plan for June alone leaves both figures absent.
    const Case cases[] = {
        {{plan(5, 1000, {150, 50})}, 1000, 350},
        {{plan(5, 1000, {300, 200})}, 1000, 500},
        {{plan(4, 900, {10}), plan(5, 800, {0}), plan(5, 700, {900})}, 800, 350},
        {{plan(6, 900, {10})}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const MoneySummary s = MoneySummary::make(spent, {}, {}, &MoneySummary::monthlyCost, c.plans, now());
        EXPECT_EQ(s.budgetTotal, c.total);
        EXPECT_EQ(s.budgetActual, c.actual);
    }
}

TEST_F(UnifiedBuildersTest, FinanceFigures) {
    // The change line against last month.
    struct Change {
        double now, last;
        const char* text;
        bool highlight;
    };
    // A rise of 20% is highlighted, a rise of 10% is not, and neither is a fall of 20%. No change
    // counts as a rise of 0%.
    const Change changes[] = {{1100, 1000, "▲ 10% vs last month", false},
                              {1200, 1000, "▲ 20% vs last month", true},
                              {800, 1000, "▼ 20% vs last month", false},
                              {1000, 1000, "▲ 0% vs last month", false}};
    for (const Change& c : changes) {
        const auto line = money_overview::changeLine(c.now, c.last, QStringLiteral("en_US"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, QString::fromUtf8(c.text));
        EXPECT_EQ(line->highlight, c.highlight) << c.text;
    }
    // With nothing spent last month there is no base for a percentage, so there is no line.
    EXPECT_FALSE(money_overview::changeLine(500, 0));

    // The budget bar.
    const std::tuple<double, double, money_overview::BarTint> bars[] = {{850, 0.85, money_overview::BarTint::green},
                                                                        {900, 0.9, money_overview::BarTint::orange},
                                                                        {1200, 1.0, money_overview::BarTint::red}};
    for (const auto& [actual, fraction, tint] : bars) {
        MoneySummary s;
        s.budgetTotal = 1000;
        s.budgetActual = actual;
        const auto bar = money_overview::budgetBar(s);
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->fraction, fraction);
        EXPECT_EQ(bar->tint, tint);
    }
    MoneySummary zero;
    zero.budgetTotal = 0;
    zero.budgetActual = 10;
    // A total of zero cannot be divided by, so no bar is made even though money was spent.
    EXPECT_FALSE(money_overview::budgetBar(zero));

    // The one money text: the currency's decimals, whole amounts too; dollars where the
    // locale names no currency.
    EXPECT_EQ(money_overview::currencyText(43.33, QStringLiteral("en")), QStringLiteral("$43.33"));
    EXPECT_EQ(money_overview::currencyText(2400, QStringLiteral("en_US")), QStringLiteral("$2,400.00"));
    // Checking for parts of the text leaves open which kind of space stands between the amount and
    // the sign.
    EXPECT_TRUE(money_overview::currencyText(1850.6, QStringLiteral("de_DE")).contains(QStringLiteral("1.850,60")));
    EXPECT_TRUE(money_overview::currencyText(1850.6, QStringLiteral("de_DE")).contains(QStringLiteral("€")));
}

TEST_F(UnifiedBuildersTest, FlexCalculatorAndEfficiencySeriesFollowTheRecords) {
    MoneySummary s;
    s.upcoming = {{QStringLiteral("Rent"), 900, local(5, 16, 9), QStringLiteral("Bill")},
                  {QStringLiteral("Power"), 80, local(5, 5, 9), QStringLiteral("Overdue bill")},
                  {QStringLiteral("Cloud"), 12, local(5, 16, 9), QStringLiteral("Renewal")}};
    const QList<Subscription> subs{subscription(QStringLiteral("Q"), 30, SubscriptionCycle::quarterly),
                                   subscription(QStringLiteral("A"), 120, SubscriptionCycle::annually),
                                   subscription(QStringLiteral("M"), 9, SubscriptionCycle::monthly)};
    money_overview::FlexCalculator flex = money_overview::flexCalculator(s, subs, now());
    // Bills count whether overdue or not, 900 + 80; the renewal of 12 does not.
    EXPECT_DOUBLE_EQ(flex.fixedMonthlyBills, 980);
    // Quarterly and annual charges are spread over their months, 30 / 3 + 120 / 12 = 20. The
    // monthly one is not part of this fund.
    EXPECT_DOUBLE_EQ(flex.sinkingFund, 20);
    EXPECT_FALSE(flex.safeToSpendToday);
    EXPECT_EQ(money_overview::safeToSpendText(flex), QStringLiteral("—"));
    s.budgetTotal = 1000;
    s.budgetActual = 480;
    flex = money_overview::flexCalculator(s, subs, now());  // 6 May: 26 days left with today
    ASSERT_TRUE(flex.safeToSpendToday);
    // What is left of the budget is shared over the remaining days: (1000 - 480) / 26 = 20.
    EXPECT_DOUBLE_EQ(*flex.safeToSpendToday, 20);

    const auto plan = [](int year, int month, double total, double actual) {
        workspace::BudgetPlan p;
        p.year = year;
        p.month = month;
        p.totalBudget = total;
        p.items = {{actual}};
        return p;
    };
    EXPECT_TRUE(money_overview::efficiencySeries({}, now()).isEmpty());
    // The series covers six months up to May, so November 2023 is outside, and it runs from oldest
    // to newest. Each value is the unspent share: May has (1000 - 250) / 1000 = 0.75. December
    // overspent and stops at 0 instead of -0.2. February's total of 0 cannot be divided by and is
    // left out. March uses its first plan, 600 / 800; both together would give about 0.67.
    const QList<money_overview::EfficiencyMonth> series =
        money_overview::efficiencySeries({plan(2024, 5, 1000, 250), plan(2023, 12, 500, 600), plan(2023, 11, 1000, 0),
                                          plan(2024, 2, 0, 0), plan(2024, 3, 800, 200), plan(2024, 3, 100, 100)},
                                         now(), QStringLiteral("en_US"));
    EXPECT_EQ(series, (QList<money_overview::EfficiencyMonth>{
                          {QStringLiteral("Dec"), 0.0}, {QStringLiteral("Mar"), 0.75}, {QStringLiteral("May"), 0.75}}));
}
