/*
 * Feeds hand-built StaffContext values to the functions that turn mail, meetings, career data,
 * health, money, people, tasks and connected signals into proposals, then to the runner that joins
 * them. The clock is a fixed moment carried in the context, so ages, due dates and weekday names
 * in the expected texts are exact. Each test opens a Scope first, because those texts also depend
 * on the default time zone and locale. The small builders fill only the fields that the checks
 * need, and the list helpers turn proposals into titles or ids, so that one comparison covers
 * which proposals came out, how many and in what order.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/ChiefOfStaff/BurnoutAssessment.h"
#include "Tessaly/ChiefOfStaff/DayPlanner.h"
#include "Tessaly/ChiefOfStaff/StaffAgents.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <gtest/gtest.h>

namespace staff_agents_tests {

namespace {

using Category = EmailTriage::Category;

const QDateTime kNow(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);  // a Monday
// Midnight of the same day. The sleep and step maps are keyed by midnights counted from here, and
// reminder times are checked as seconds after it.
const QDateTime kToday(QDate(2024, 5, 6), QTime(0, 0), Qt::UTC);

// UTC and US English for the whole test.
struct Scope {
    // Both defaults are shared by the whole process, not owned by this object, so two Scopes with
    // different needs could not live side by side.
    Scope() {
        ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    }
    // Runs also when a failed ASSERT leaves the test early, so the UTC and en_US defaults do not
    // carry over into later tests of the same program.
    ~Scope() {
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
};

// The sleep target of 8 hours is the one the wind-down text quotes. A test passes another time
// only when the hour of day decides the outcome, as the evening case in Health does.
StaffContext context(const QDateTime& now = kNow) {
    StaffContext c;
    c.now = now;
    c.life.sleepTarget = 8;
    return c;
}

// The same sender, subject and reason are used unless a test changes them, so expected texts such
// as "Reply to Ann: Budget" can be read straight from here.
EmailTriage triage(const char* id, Category category, double daysOld, const char* subject = "Budget") {
    EmailTriage t;
    t.message.id = QString::fromLatin1(id);
    t.message.fromName = QStringLiteral("Ann");
    t.message.fromAddress = QStringLiteral("ann@x.org");
    t.message.subject = QString::fromLatin1(subject);
    // Age is counted back from kNow in milliseconds, so part days work: 4.5 days is 388,800,000
    // ms, which puts the message at 21:00 on the evening of May 1.
    t.message.date = kNow.addMSecs(-qint64(daysOld * 86'400'000));
    t.category = category;
    t.reason = QStringLiteral("Due soon");
    return t;
}

// Keeps the order of the proposals, so comparing the result with a literal list also checks
// sorting and limits.
QStringList titles(const QList<Proposal>& list) {
    QStringList out;
    for (const Proposal& p : list) out << p.title;
    return out;
}

QStringList idsOf(const QList<Proposal>& list) {
    QStringList out;
    for (const Proposal& p : list) out << p.id;
    return out;
}

// Call this only for a proposal known to hold a CreateTask: the pointer from as() is dereferenced
// without a check. The same goes for reminder() and CreateReminder.
const ProposalAction::CreateTask& task(const Proposal& p) { return *p.action.as<ProposalAction::CreateTask>(); }
const ProposalAction::CreateReminder& reminder(const Proposal& p) {
    return *p.action.as<ProposalAction::CreateReminder>();
}

}  // namespace

TEST(StaffAgents, Inbox) {
    Scope scope;
    StaffContext c = context();
    // Brackets the waiting time for replies: 1.9 days gives nothing, while exactly 2.0 days is
    // enough. The fyi message is the oldest of all and still gives nothing, so age alone does not
    // count.
    c.email = {triage("young", Category::needsReply, 1.9), triage("two", Category::needsReply, 2.0),
               triage("old", Category::needsReply, 4.5), triage("fyi", Category::fyi, 9)};
    EmailTriage deadline = triage("d", Category::deadline, 0, "Form due");
    EmailTriage bill = triage("b", Category::bill, 0, "Invoice");
    bill.message.fromName.clear();
    c.email << deadline << bill;
    const QList<Proposal> out = inboxProposals(c);
    ASSERT_EQ(idsOf(out), (QStringList{QStringLiteral("inbox|two"), QStringLiteral("inbox|old"),
                                       QStringLiteral("inbox|d"), QStringLiteral("inbox|b")}));
    // Priority grows with the wait: 1 after 2.0 days, 2 after 4.5 days.
    EXPECT_EQ(out[0].priority, 1);
    EXPECT_EQ(out[0].title, QStringLiteral("Reply to Ann"));
    EXPECT_EQ(out[0].rationale, QStringLiteral("\u201CBudget\u201D has waited 2 days."));
    EXPECT_EQ(task(out[0]).title, QStringLiteral("Reply to Ann: Budget"));
    EXPECT_EQ(task(out[0]).due, kNow);
    EXPECT_EQ(task(out[0]).tags, QStringList{QStringLiteral("email")});
    EXPECT_EQ(out[1].priority, 2);
    // Only whole days are named, so a wait of 4.5 days reads as 4.
    EXPECT_EQ(out[1].rationale, QStringLiteral("\u201CBudget\u201D has waited 4 days."));
    EXPECT_EQ(out[2].title, QStringLiteral("Handle: Form due"));
    EXPECT_EQ(out[2].rationale, QStringLiteral("Due soon"));
    // This message has no due date of its own, so the task is due now. The bill below lacks one
    // too, but gets three days.
    EXPECT_EQ(task(out[2]).due, kNow);
    EXPECT_EQ(task(out[2]).tags, (QStringList{QStringLiteral("email"), QStringLiteral("deadline")}));
    EXPECT_EQ(out[3].title, QStringLiteral("Pay ann@x.org"));
    EXPECT_EQ(out[3].rationale, QStringLiteral("Bill email: \u201CInvoice\u201D."));
    EXPECT_EQ(task(out[3]).title, QStringLiteral("Pay ann@x.org bill"));
    EXPECT_EQ(task(out[3]).due, kNow.addDays(3));

    // The list holds its own copy of the message, so changes to this variable count only once the
    // list is built again below. A suggested task replaces the "Handle:" wording and a due date
    // replaces the fallback to now.
    deadline.suggestedTask = QStringLiteral("Sign the form");
    deadline.dueDate = kNow.addDays(2);
    c.email = {deadline};
    EXPECT_EQ(task(inboxProposals(c)[0]).title, QStringLiteral("Sign the form"));
    EXPECT_EQ(task(inboxProposals(c)[0]).due, kNow.addDays(2));

    c.email.clear();
    // Seven bills go in and the first five come out, so the limit cuts the end of the list. The
    // number's bytes are a temporary that lasts until the end of this statement, long enough
    // because triage() copies the id.
    for (int i = 0; i < 7; ++i) c.email << triage(QByteArray::number(i).constData(), Category::bill, 0);
    EXPECT_EQ(idsOf(inboxProposals(c)),
              (QStringList{QStringLiteral("inbox|0"), QStringLiteral("inbox|1"), QStringLiteral("inbox|2"),
                           QStringLiteral("inbox|3"), QStringLiteral("inbox|4")}));
}

TEST(StaffAgents, Calendar) {
    Scope scope;
    StaffContext c = context();
    // Starts at 11:00, exactly two hours from now, with one attendee. A prep task is due two hours
    // before its meeting, which here would be this very moment, and no proposal comes out.
    Meeting soon = ts::test::makeMeeting(QStringLiteral("Soon"), kNow.addSecs(7200));
    soon.attendees = {QStringLiteral("A")};
    Meeting alone = ts::test::makeMeeting(QStringLiteral("Alone"), kNow.addSecs(3 * 3600));
    // At 13:00 with five attendees, this is the one meeting of the three that earns a prep
    // proposal. Five names are given so that the text has more than it will show.
    Meeting review = ts::test::makeMeeting(QStringLiteral("Review"), kNow.addSecs(4 * 3600));
    review.attendees = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E")};
    c.meetings = {soon, alone, review};
    // Builds a day counted from Monday, May 6, so offset 1 is Tuesday and 4 is Friday. The largest
    // free stretch starts at 15:00, later than kNow even for offset 0.
    const auto day = [&](int offset, int minutes, int freeMinutes, bool workday = true) {
        CalendarDayLoad d;
        d.date = kToday.addDays(offset);
        d.meetingMinutes = minutes;
        d.longestFreeMinutes = freeMinutes;
        d.largestFreeStart = d.date.addSecs(15 * 3600);
        d.isWorkday = workday;
        return d;
    };
    // Only offsets 1 and 4 pass. Offset 0 has 239 meeting minutes against 300 elsewhere, offset 2
    // has just 44 free minutes, offset 3 is no workday, and offset 6 gives nothing although its
    // numbers equal Tuesday's. The block takes the free stretch up to 90 minutes: 120 free gives
    // 90, and 60 free gives 60.
    c.calendarDays = {day(0, 239, 120),       day(1, 300, 120), day(2, 300, 44),
                      day(3, 300, 60, false), day(6, 300, 120), day(4, 300, 60)};
    const QList<Proposal> out = calendarProposals(c);
    ASSERT_EQ(titles(out),
              (QStringList{QStringLiteral("Prepare for Review"), QStringLiteral("Protect 90 min of focus on Tuesday"),
                           QStringLiteral("Protect 60 min of focus on Friday")}));
    EXPECT_EQ(out[0].id, QStringLiteral("calendar|prep|") + ts::json::uuidText(review.id));
    // 13:00 is written on the twelve-hour clock of the en_US default. Only the start and the end
    // of the text are compared, so whatever the formatter puts between the time and the names is
    // left open.
    EXPECT_TRUE(out[0].rationale.startsWith(QStringLiteral("Mon 1:00"))) << out[0].rationale.toStdString();
    // Three of the five attendees are named, in list order, and nothing says that more will come.
    EXPECT_TRUE(out[0].rationale.endsWith(QStringLiteral(" with A, B, C. Open it on Today for a prep brief.")));
    // The meeting starts at 13:00, so the task is due at 11:00.
    EXPECT_EQ(task(out[0]).due, review.startTime.addSecs(-7200));
    EXPECT_EQ(task(out[0]).tags, QStringList{QStringLiteral("meeting")});
    EXPECT_EQ(out[1].id, QStringLiteral("calendar|focus|") + staffDayKey(kToday.addDays(1)));
    // The 300 meeting minutes of that day, given in hours.
    EXPECT_EQ(out[1].rationale, QStringLiteral("5 h of meetings that day; this is your largest free gap."));
    const auto* block = out[1].action.as<ProposalAction::BlockTime>();
    ASSERT_TRUE(block);
    EXPECT_EQ(*block,
              (ProposalAction::BlockTime{QStringLiteral("Focus time"), kToday.addDays(1).addSecs(15 * 3600), 90}));
    EXPECT_EQ(out[1].priority, 1);

    // A free stretch that has begun already gives nothing.
    CalendarDayLoad started = day(0, 300, 120);
    // The start equals the current time, so the limit itself counts as begun. The load and free
    // minutes are those that passed for Tuesday, which leaves the start time as the reason for the
    // empty result.
    started.largestFreeStart = kNow;
    EXPECT_FALSE(focusBlockProposal(started, kNow));
}

TEST(StaffAgents, Career) {
    Scope scope;
    StaffContext c = context();
    // Applied ten days ago, with the offer mail one day old and sent from acme.com. The stage
    // proposal therefore comes from matching mail to an application, with no career action behind
    // it.
    JobApplication acme;
    acme.company = QStringLiteral("Acme");
    acme.status = ApplicationStatus::applied;
    acme.dateApplied = kNow.addDays(-10);
    c.applications = {acme};
    EmailTriage offer = triage("o", Category::career, 1, "Offer letter");
    offer.message.fromAddress = QStringLiteral("jobs@acme.com");
    c.email = {offer};
    using K = CareerAction::Kind;
    // Kinds and priorities are mixed on purpose: Practice has the highest priority but gives
    // nothing, and Low is a follow-up with priority 1 that gives nothing either. Fourth has the
    // same kind and priority as Nudge Initech, so only its place in the list can keep it out.
    c.careerActions = {{K::practice, QStringLiteral("Practice"), {}, 5},
                       {K::prepInterview, QStringLiteral("Prep Globex"), QStringLiteral("Tomorrow"), 3},
                       {K::followUp, QStringLiteral("Low"), {}, 1},
                       {K::followUp, QStringLiteral("Nudge Initech"), QStringLiteral("Quiet"), 2},
                       {K::decideOffer, QStringLiteral("Decide"), {}, 4},
                       {K::followUp, QStringLiteral("Fourth"), {}, 2}};
    const QList<Proposal> out = careerProposals(c);
    // The stage move comes first, then three actions in the order they were given. They are not
    // sorted by priority, as Decide with 4 stands last.
    ASSERT_EQ(titles(out), (QStringList{QStringLiteral("Move Acme to Offer Received"), QStringLiteral("Prep Globex"),
                                        QStringLiteral("Nudge Initech"), QStringLiteral("Decide")}));
    // The id names the application and the stage it would move to, so a later move of the same
    // application gets another id.
    EXPECT_EQ(out[0].id,
              QStringLiteral("career|stage|") + ts::json::uuidText(acme.id) + QStringLiteral("|Offer Received"));
    EXPECT_EQ(out[0].rationale, QStringLiteral("Email: \u201COffer letter\u201D."));
    EXPECT_EQ(out[0].priority, 3);
    EXPECT_EQ(
        *out[0].action.as<ProposalAction::UpdateApplication>(),
        (ProposalAction::UpdateApplication{acme.id, QStringLiteral("Offer Received"), QStringLiteral("Offer letter")}));
    EXPECT_EQ(out[1].id, QStringLiteral("career|prepInterview|Prep Globex"));
    // Preparing an interview is due now, while the follow-up two lines below is due a day later.
    EXPECT_EQ(task(out[1]).due, kNow);
    EXPECT_EQ(task(out[1]).priority, 3);
    EXPECT_EQ(task(out[2]).due, kNow.addDays(1));
    EXPECT_EQ(task(out[2]).priority, 2);
    EXPECT_EQ(out[3].priority, 4);  // the action's own priority
}

TEST(StaffAgents, Health) {
    Scope scope;
    // Index 0 is today's entry, index 1 yesterday's, and so on. An empty optional leaves the day
    // out of the map, which is not the same as a night of zero hours.
    const auto withSleep = [](QList<std::optional<double>> nights, const QDateTime& now) {
        StaffContext c = context(now);
        for (int i = 0; i < nights.size(); ++i)
            if (nights[i]) c.life.sleepByDay.insert(kToday.addDays(-i), *nights[i]);
        return c;
    };
    // The average is (5.5 + 6.0 + 6.5) / 3 = 6.0 hours, two below the target.
    QList<Proposal> out = healthProposals(withSleep({5.5, 6.0, 6.5}, kNow));
    ASSERT_EQ(titles(out), QStringList{QStringLiteral("Wind down earlier tonight")});
    EXPECT_EQ(out[0].id, QStringLiteral("health|winddown|") + staffDayKey(kToday));
    EXPECT_EQ(out[0].rationale, QStringLiteral("You've averaged 6.0 h of sleep for 3 nights (target 8 h)."));
    // 21 hours and 1800 seconds after midnight is 21:30.
    EXPECT_EQ(reminder(out[0]).at, kToday.addSecs(21 * 3600 + 1800));
    // With the middle night missing the other two still average 6.0, yet nothing is proposed: the
    // three nights must all be known.
    EXPECT_TRUE(healthProposals(withSleep({5.5, std::nullopt, 6.5}, kNow)).isEmpty());
    // At 21:30 sharp the reminder's own time has come, so the proposal is dropped and not set for
    // the past.
    EXPECT_TRUE(healthProposals(withSleep({5.5, 6.0, 6.5}, kToday.addSecs(21 * 3600 + 1800))).isEmpty());

    StaffContext steps = context();
    // Three low days are not enough for a step proposal, and the day nine days back must not be
    // counted as the fourth.
    for (int i = 0; i < 3; ++i) steps.life.stepsByDay.insert(kToday.addDays(-i), 100);
    steps.life.stepsByDay.insert(kToday.addDays(-9), 100);  // too old
    EXPECT_TRUE(healthProposals(steps).isEmpty());
    // This is the fourth day inside the window, and the average becomes (3 x 100 + 1300) / 4 =
    // 400.
    steps.life.stepsByDay.insert(kToday.addDays(-7), 1300);  // today − 7 days still counts
    out = healthProposals(steps);
    ASSERT_EQ(titles(out), QStringList{QStringLiteral("Take a 20-minute walk at lunch")});
    EXPECT_EQ(out[0].rationale, QStringLiteral("Averaging 400 steps a day this week."));
    // Inserting under the same day replaces the 1300, so the average is (300 + 17300) / 4 = 4400.
    // That is still low enough for a proposal and large enough to show the thousands separator.
    steps.life.stepsByDay.insert(kToday.addDays(-7), 17300);
    EXPECT_EQ(healthProposals(steps)[0].rationale, QStringLiteral("Averaging 4,400 steps a day this week."));

    StaffContext habits = context();
    const auto habit = [](const char* name, int streak, bool done) {
        LifeSnapshot::HabitInfo h;
        h.id = QUuid::createUuid();
        h.name = QString::fromLatin1(name);
        h.streak = streak;
        h.dueToday = true;
        h.doneToday = done;
        return h;
    };
    // A streak of 2 is too short to protect, and Run is already done today despite its longer
    // streak. Only Stretch, with 3 days and still open, remains.
    habits.life.habits = {habit("Read", 2, false), habit("Run", 5, true), habit("Stretch", 3, false)};
    out = healthProposals(habits);
    ASSERT_EQ(titles(out), QStringList{QStringLiteral("Keep your 3-day Stretch streak")});
    EXPECT_EQ(reminder(out[0]).title, QStringLiteral("Stretch \u2014 keep the streak"));
    EXPECT_EQ(reminder(out[0]).at, kToday.addSecs(19 * 3600));
    // The id ends in the day, so the same habit gets a different id tomorrow.
    EXPECT_EQ(out[0].id, QStringLiteral("health|streak|") + ts::json::uuidText(habits.life.habits[2].id) + u'|' +
                             staffDayKey(kToday));
}

TEST(StaffAgents, RecoveryEveningNamesTwoDrivers) {
    Scope scope;
    // Heavy meetings, short nights and many late nights: a high burnout level.
    StaffContext c = context();
    for (int i = 0; i < 14; ++i) c.life.sleepByDay.insert(kToday.addDays(-i), 4.0);
    c.meetingHoursWeek = 40;
    c.lateNights14 = 10;
    // Takes the same inputs as the agent, so the score and driver texts expected below follow the
    // assessment and need no fixed numbers here.
    const BurnoutAssessment burnout = BurnoutAssessment::assess(c.life, c.meetingHoursWeek, c.lateNights14, c.now);
    ASSERT_EQ(burnout.level, BurnoutAssessment::Level::high);
    // With fewer than three drivers, a text that names two would not show that the rest are left
    // out.
    ASSERT_GE(burnout.drivers.size(), 3);
    const QList<Proposal> out = healthProposals(c);
    // Fourteen short nights can lead to other health proposals as well, so the recovery one is
    // looked up by its id prefix and not by position.
    const auto recovery = std::find_if(
        out.begin(), out.end(), [](const Proposal& p) { return p.id.startsWith(QStringLiteral("health|recovery|")); });
    ASSERT_NE(recovery, out.end());
    // The score is filled in before the driver texts are joined on, so a percent sign inside a
    // driver is never taken for a placeholder.
    EXPECT_EQ(recovery->rationale, QStringLiteral("Burnout risk %1/100: ").arg(burnout.score) + burnout.drivers[0] +
                                       QStringLiteral("; ") + burnout.drivers[1] + u'.');
    EXPECT_EQ(reminder(*recovery).at, kToday.addSecs(18 * 3600));
}

TEST(StaffAgents, Money) {
    Scope scope;
    StaffContext c = context();
    // The amount is the same 42.5 for all bills, and the expected "$42.50" shows it written with
    // two decimals.
    const auto bill = [](const char* name, const QDateTime& due, bool autoPay) {
        return LifeSnapshot::BillInfo{QString::fromLatin1(name), 42.5, due, autoPay, QUuid::createUuid()};
    };
    // Power is soonest but pays itself, and Later is four days away, so both stay out. Rent is two
    // days overdue, and Water falls due on Wednesday, May 8.
    c.life.bills = {bill("Power", kNow.addDays(1), true), bill("Rent", kNow.addDays(-2), false),
                    bill("Water", kNow.addDays(2), false), bill("Later", kNow.addDays(4), false)};
    const auto trial = [](const char* name, const QDateTime& end) {
        LifeSnapshot::SubscriptionInfo s;
        s.name = QString::fromLatin1(name);
        s.trialEnd = end;
        return s;
    };
    // A trial that ended an hour ago leaves nothing to decide, while one ending in two days does.
    c.life.subscriptions = {trial("Ended", kNow.addSecs(-3600)), trial("Stream", kNow.addDays(2))};
    const QList<Proposal> out = moneyProposals(c);
    ASSERT_EQ(titles(out),
              (QStringList{QStringLiteral("Pay overdue Rent"), QStringLiteral("Pay Water before Wednesday"),
                           QStringLiteral("Keep or cancel Stream?")}));
    EXPECT_EQ(out[0].priority, 3);
    EXPECT_EQ(task(out[0]).priority, 3);
    // The due day is part of the id, so the same bill with another due date counts as a separate
    // proposal.
    EXPECT_EQ(out[0].id, QStringLiteral("money|bill|") + ts::json::uuidText(c.life.bills[1].id) + u'|' +
                             staffDayKey(kNow.addDays(-2)));
    EXPECT_EQ(out[0].rationale, QStringLiteral("$42.50 due 2 days ago."));
    EXPECT_EQ(out[1].rationale, QStringLiteral("$42.50 due in 2 days."));
    EXPECT_EQ(out[1].priority, 2);
    EXPECT_EQ(out[2].rationale, QStringLiteral("Free trial ends in 2 days."));
    EXPECT_EQ(task(out[2]).title, QStringLiteral("Decide: keep or cancel Stream"));
    // The decision is due a day before the trial ends: the end is May 8, so the task falls on May
    // 7.
    EXPECT_EQ(task(out[2]).due, kNow.addDays(1));
}

TEST(StaffAgents, People) {
    Scope scope;
    StaffContext c = context();
    // The id is the name in lower case, which is where "people|due" below comes from.
    const auto person = [](const char* name, std::optional<QDateTime> followUp, RelationshipHealth health,
                           std::optional<QDateTime> last = std::nullopt) {
        PersonCard p;
        p.id = QString::fromLatin1(name).toLower();
        p.name = QString::fromLatin1(name);
        p.followUpDue = followUp;
        p.health = health;
        p.lastContact = last;
        p.sources = {PersonSource::contacts};
        return p;
    };
    // Due, Tomorrow and Fourth have a follow-up no later than tomorrow and fill the three places.
    // They keep their list order, although Fourth is due before Tomorrow. Cold and Never have no
    // follow-up date and must wait, and Later's date is two days off.
    c.people = {person("Cold", std::nullopt, RelationshipHealth::cold, kNow.addDays(-61)),
                person("Later", kNow.addDays(2), RelationshipHealth::strong),
                person("Due", kNow.addDays(-1), RelationshipHealth::strong),
                person("Never", std::nullopt, RelationshipHealth::cold),
                person("Tomorrow", kNow.addDays(1), RelationshipHealth::fading),
                person("Fourth", kNow, RelationshipHealth::strong)};
    const QList<Proposal> out = peopleProposals(c);
    ASSERT_EQ(titles(out), (QStringList{QStringLiteral("Check in with Due"), QStringLiteral("Check in with Tomorrow"),
                                        QStringLiteral("Check in with Fourth")}));
    EXPECT_EQ(out[0].rationale, QStringLiteral("Follow-up is due."));
    EXPECT_EQ(out[0].id, QStringLiteral("people|due"));
    EXPECT_EQ(task(out[0]).due, kNow.addDays(1));
    // Called directly, because neither person was picked above. It must run before the removals
    // below, which shift the indexes.
    EXPECT_EQ(checkInProposal(c.people[0], kNow).rationale, QStringLiteral("No contact in 61 days."));
    // Without any recorded contact the text counts 0 days.
    EXPECT_EQ(checkInProposal(c.people[3], kNow).rationale, QStringLiteral("No contact in 0 days."));
    // Each removal moves the rest up by one: taking out index 2 (Due) leaves Tomorrow at 3, and
    // taking that out leaves Fourth at 3. With no follow-up due soon, the two cold contacts get
    // their turn, and Later is still left out.
    c.people.removeAt(2);
    c.people.removeAt(3);
    c.people.removeAt(3);
    EXPECT_EQ(titles(peopleProposals(c)),
              (QStringList{QStringLiteral("Check in with Cold"), QStringLiteral("Check in with Never")}));
}

TEST(StaffAgents, Tasks) {
    Scope scope;
    // Due at 23:59 yesterday, one minute before today begins.
    const auto overdue = [](TaskPriority priority) {
        return ts::test::makeTask(QStringLiteral("t"), priority, TaskCategory::general, kToday.addSecs(-60));
    };
    struct Case {
        const char* name;
        QList<TaskPriority> priorities;
        bool proposes;
    };
    using P = TaskPriority;
    // Two conditions must hold together: at least five overdue tasks, and at least two of them low
    // or medium. The first case has three such tasks but only four overdue, and the second has
    // five overdue with one low.
    const QList<Case> cases{
        {"four overdue", {P::low, P::low, P::medium, P::high}, false},
        {"five with one low", {P::low, P::high, P::high, P::urgent, P::urgent}, false},
        {"five with two low or medium", {P::low, P::high, P::medium, P::urgent, P::urgent}, true},
    };
    for (const Case& c : cases) {
        StaffContext ctx = context();
        // This hour sets the time of day for the new due date checked at the end.
        ctx.workdayStartHour = 8;
        for (P p : c.priorities) ctx.tasks << overdue(p);
        // Due today at 9:00, the current moment, and so not overdue. If it were counted, the first
        // case would reach five and wrongly give a proposal.
        ctx.tasks << ts::test::makeTask(QStringLiteral("due today"), P::low, TaskCategory::general, kNow);
        // Done tasks count for nothing, however overdue.
        for (int i = 0; i < 3; ++i) {
            ctx.tasks << overdue(P::low);
            ctx.tasks.back().isCompleted = true;
        }
        const QList<Proposal> out = taskProposals(ctx);
        ASSERT_EQ(out.size(), c.proposes ? 1 : 0) << c.name;
        if (!c.proposes) continue;
        EXPECT_EQ(out[0].title, QStringLiteral("Move 2 low-priority overdue tasks to Monday"));
        EXPECT_EQ(out[0].rationale, QStringLiteral("5 tasks are overdue; clearing the backlog keeps today realistic."));
        const auto* move = out[0].action.as<ProposalAction::RescheduleTasks>();
        ASSERT_TRUE(move);
        // Only the low and the medium task move, in list order. The high and urgent ones stay
        // where they are although they are overdue too.
        EXPECT_EQ(move->ids, (QList<QUuid>{ctx.tasks[0].id, ctx.tasks[2].id}));
        // Today is itself a Monday, so the target is a full week away and not today.
        EXPECT_EQ(move->to, QDateTime(QDate(2024, 5, 13), QTime(8, 0), Qt::UTC));  // the next Monday
        EXPECT_EQ(out[0].id, QStringLiteral("tasks|reschedule|") + staffDayKey(kToday));
    }
}

TEST(StaffAgents, ConnectedSignals) {
    Scope scope;
    StaffContext c = context();
    for (int i = 0; i < 10; ++i)
        c.connected << ConnectedSignal{QStringLiteral("s%1").arg(i),
                                       QStringLiteral("Signal %1").arg(i),
                                       QStringLiteral("why"),
                                       std::nullopt,
                                       std::nullopt,
                                       1,
                                       {QStringLiteral("home")}};
    // Signal 0 gets both a due date and a reminder time, and the reminder wins: the action is a
    // reminder, not a task. Six of the ten signals come out, the first six.
    c.connected[0].due = kNow.addDays(1);
    c.connected[0].remindAt = kNow.addSecs(3600);
    const QList<Proposal> out = connectedSignalProposals(c);
    ASSERT_EQ(out.size(), 6);
    EXPECT_EQ(out[5].id, QStringLiteral("connected|s5"));
    EXPECT_EQ(reminder(out[0]).at, kNow.addSecs(3600));
    // A signal with neither time becomes a task due now.
    EXPECT_EQ(task(out[1]),
              (ProposalAction::CreateTask{QStringLiteral("Signal 1"), kNow, 1, {QStringLiteral("home")}}));
    EXPECT_EQ(out[1].agent, StaffAgentID::connected);
}

TEST(StaffAgents, TheRunnerDropsRepeatedTasksAndSorts) {
    Scope scope;
    StaffContext c = context();
    // The same words as the task the bill mail would create, "Pay Ann bill", in other letter case.
    // That is enough for the runner to drop the inbox proposal.
    c.tasks = {ts::test::makeTask(QStringLiteral("PAY ANN BILL"))};
    c.email = {triage("bill", Category::bill, 0)};
    // Signal r repeats the words once more but comes out as a reminder, and the check for repeated
    // tasks leaves reminders alone.
    c.connected = {ConnectedSignal{QStringLiteral("r"), QStringLiteral("Pay Ann bill"), {}, {}, kNow.addDays(1), 1, {}},
                   ConnectedSignal{QStringLiteral("b"), QStringLiteral("beta"), {}, {}, {}, 2, {}},
                   ConnectedSignal{QStringLiteral("a"), QStringLiteral("Alpha"), {}, {}, {}, 2, {}},
                   ConnectedSignal{QStringLiteral("z"), QStringLiteral("Zed"), {}, {}, {}, 3, {}}};
    const QList<Proposal> first = runStaffAgents(c);
    // The highest priority comes first. Alpha and beta share priority 2 and are ordered by title,
    // since beta was given first.
    EXPECT_EQ(titles(first), (QStringList{QStringLiteral("Zed"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                                          QStringLiteral("Pay Ann bill")}));
    // A second run on the same context must give the same ids in the same order, so ids cannot
    // hold anything random.
    EXPECT_EQ(idsOf(runStaffAgents(c)), idsOf(first));
}

}  // namespace staff_agents_tests
