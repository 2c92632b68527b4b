/*
 * Drives ChiefOfStaff through its whole cycle: sources and stores are gathered into a
 * StaffContext, agents turn that into proposals, and a refresh publishes proposals, brief, plan
 * and burnout together and saves the state. Around that cycle it checks the stored JSON forms,
 * proposal order, planner settings and the fixed wording of the morning brief. Much of it is about
 * timing: state read on a worker while changes arrive, refreshes that overtake one another, and
 * lists that are still loading. The tests move a clock by hand, and those that set the default
 * time zone or locale put it back at their end, since both are shared by the process.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "tests/ChiefOfStaff/StaffFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using staff_test::utc;

namespace {

// Reduces facts to their texts in stored order, so one comparison checks both content and order
// without the generated ids and times.
QStringList texts(const QList<MemoryFact>& facts) {
    QStringList out;
    for (const auto& f : facts) out.append(f.text);
    return out;
}

// Id and title are set apart from each other because dismissal goes by id while order goes by
// title. The creation time is fixed, so whole proposals can be compared after a round trip.
Proposal proposal(const QString& id, int priority, const QString& title, ProposalAction::Value action = {},
                  StaffAgentID agent = StaffAgentID::tasks) {
    return Proposal{id, agent, title, QStringLiteral("why"), {std::move(action)}, priority, utc(2024, 5, 6, 8)};
}

QStringList titles(const QList<Proposal>& proposals) {
    QStringList out;
    for (const Proposal& p : proposals) out.append(p.title);
    return out;
}

}  // namespace

TEST(ChiefOfStaff, AddMemoryTrimsSkipsKnownFactsAndKeepsTheNewest) {
    design_test::ProtectedStore s;
    // The lambda reads this variable by reference on each call, so createdAt can be checked
    // against it exactly.
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    ChiefOfStaff chief(s.store, [&] { return clock; });
    chief.addMemory(QStringLiteral("  My priorities: money \n"), MemoryFact::Kind::preference);
    chief.addMemory(QStringLiteral("MY PRIORITIES: MONEY"), MemoryFact::Kind::other);  // known, ignoring case
    // Nothing is left after trimming, so no fact is stored. Of these four calls two add a fact,
    // which is the size checked below.
    chief.addMemory(QStringLiteral(" \n\t"), MemoryFact::Kind::other);
    // Ten characters over the limit; the stored text is cut to 300.
    chief.addMemory(QString(310, u'x'), MemoryFact::Kind::goal);
    ASSERT_EQ(chief.memory().size(), 2);
    // The newest fact is at the front, so the trimmed first fact has moved to index 1. It keeps
    // its original spelling and kind, not those of the later duplicate.
    EXPECT_EQ(chief.memory().at(0).text, QString(300, u'x'));
    EXPECT_EQ(chief.memory().at(1).text, QStringLiteral("My priorities: money"));
    EXPECT_EQ(chief.memory().at(1).kind, MemoryFact::Kind::preference);
    EXPECT_EQ(chief.memory().at(1).createdAt, clock);
    // The duplicate check uses the whole text before the cut.
    chief.addMemory(QString(300, u'x') + QStringLiteral("y"), MemoryFact::Kind::goal);
    // The 301 characters differ from the stored 300, so the fact is accepted, and after the cut
    // two entries hold the same text.
    EXPECT_EQ(chief.memory().size(), 3);

    // Three facts plus 205 make 208, so the eight oldest fall off the end and the last one added,
    // number 204, is first.
    for (int i = 0; i < 205; ++i) chief.addMemory(QStringLiteral("fact %1").arg(i), MemoryFact::Kind::other);
    EXPECT_EQ(chief.memory().size(), 200);
    EXPECT_EQ(chief.memory().first().text, QStringLiteral("fact 204"));

    // A second object on the same store sees only what was saved, which shows that addMemory wrote
    // its changes without an explicit save.
    ChiefOfStaff again(s.store);
    EXPECT_EQ(texts(again.memory()), texts(chief.memory()));
    // Checks the raw bytes rather than a decoded fact: Kind::other is stored under the word Note,
    // and a changed word would make saved facts unreadable.
    const auto saved = QJsonDocument::fromJson(*s.store.data(ChiefOfStaff::storeKey)).object();
    EXPECT_EQ(saved.value(QStringLiteral("memory")).toArray().first().toObject().value(QStringLiteral("kind")),
              QStringLiteral("Note"));
}

// Every action case, memory and recent handled ids survive a save and a new load; old
// handled ids are pruned; an unreadable state is kept aside before the first save.
TEST(ChiefOfStaff, SavedStateRoundTripsAndUnreadableStateIsKeptAside) {
    design_test::ProtectedStore s;
    const QDateTime now = utc(2024, 5, 20, 10);
    ChiefOfStaff chief(s.store, [&] { return now; });
    const QUuid task = QUuid::createUuid();
    // One proposal for each kind of action, so a kind that loses a field on the way to JSON and
    // back fails the comparison below.
    const QList<Proposal> proposals{
        proposal(QStringLiteral("tasks|a"), 3, QStringLiteral("A"),
                 ProposalAction::CreateTask{QStringLiteral("File"), now, 2, {QStringLiteral("money")}}),
        proposal(QStringLiteral("inbox|b"), 2, QStringLiteral("B"),
                 ProposalAction::CreateReminder{QStringLiteral("Call"), now.addDays(1)}, StaffAgentID::inbox),
        proposal(QStringLiteral("calendar|c"), 2, QStringLiteral("C"),
                 ProposalAction::BlockTime{QStringLiteral("Focus"), now, 45}, StaffAgentID::calendar),
        proposal(QStringLiteral("tasks|d"), 1, QStringLiteral("D"), ProposalAction::RescheduleTasks{{task}, now}),
        proposal(QStringLiteral("career|e"), 1, QStringLiteral("E"),
                 ProposalAction::UpdateApplication{task, QStringLiteral("Interview"), QStringLiteral("see you")},
                 StaffAgentID::career),
    };
    // There is no call to save here: the reload below finds both the proposals and the fact, so
    // these calls store what they change.
    chief.setProposals(proposals);
    chief.addMemory(QStringLiteral("Prefers mornings"), MemoryFact::Kind::preference);

    ChiefOfStaff again(s.store);
    EXPECT_EQ(again.proposals(), proposals);
    EXPECT_EQ(again.memory(), chief.memory());

    // Handled times count seconds from the start of 2001. The clock above is 737892000 in that
    // count, so "recent" is 92000 seconds old, about a day, and "old" is 1892000 seconds, almost
    // 22 days and past the 14 that are kept.
    const QByteArray stored = R"({"proposals":[],"memory":[],"handled":{"old":736000000,"recent":737800000}})";
    s.store.setData(stored, ChiefOfStaff::storeKey);
    // The bytes were put in the store behind the object's back, so it has to read them again;
    // without this the save would write its earlier state over them.
    chief.load();
    chief.save();
    EXPECT_EQ(chief.handled().keys(), QStringList{QStringLiteral("recent")});

    design_test::ProtectedStore broken(QStringLiteral("broken"));
    // Valid JSON of the wrong shape: memory must be a list. This takes the path for a state that
    // cannot be decoded, not the one for an empty store.
    broken.store.setData(QByteArray("{\"memory\":3}"), ChiefOfStaff::storeKey);
    ChiefOfStaff fresh(broken.store);
    // Adding a fact causes the first save, which replaces the state. The old bytes must have been
    // copied to the second key by then or they would be lost.
    fresh.addMemory(QStringLiteral("x"), MemoryFact::Kind::other);
    EXPECT_EQ(broken.store.data(ChiefOfStaff::storeKey + QStringLiteral(".unreadable")), QByteArray("{\"memory\":3}"));
}

// Read on a worker: a fact added and a proposal dismissed before the read is in are made
// on what it brings (a fact it holds already is not added again), and the save waits for
// the read (it would write over it).
TEST(ChiefOfStaff, ABackgroundReadKeepsWhatChangedMeanwhile) {
    design_test::ProtectedStore s;
    const QDateTime now = utc(2024, 5, 20, 10);
    const Proposal a = proposal(QStringLiteral("tasks|a"), 3, QStringLiteral("A"));
    {
        // Lives in its own block, so the state is written and this object is gone before the next
        // one starts to read.
        ChiefOfStaff first(s.store, [&] { return now; });
        first.setProposals({a, proposal(QStringLiteral("tasks|b"), 2, QStringLiteral("B"))});
        first.addMemory(QStringLiteral("Prefers mornings"), MemoryFact::Kind::preference);
    }
    // The switch is shared by all instances and matters while one is constructed. It is turned off
    // again right away so that the later object in this test reads on the spot.
    ChiefOfStaff::setLoadInBackground(true);
    ChiefOfStaff chief(s.store, [&] { return now; });
    ChiefOfStaff::setLoadInBackground(false);
    // Without this the test could pass on a state that was already in and would say nothing about
    // changes made meanwhile.
    ASSERT_TRUE(chief.isLoading());
    chief.addMemory(QStringLiteral("Works from home on Fridays"), MemoryFact::Kind::other);
    chief.addMemory(QStringLiteral("prefers MORNINGS"), MemoryFact::Kind::other);  // read too: once
    // The proposal has not been read yet, so the dismissal has to be remembered by id and applied
    // to the list when it arrives.
    chief.dismiss(a);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !chief.isLoading(); }));

    // The new fact comes before the stored one, as if it had been added after the read. The stored
    // spelling wins over the upper-case duplicate.
    const QStringList facts{QStringLiteral("Works from home on Fridays"), QStringLiteral("Prefers mornings")};
    EXPECT_EQ(texts(chief.memory()), facts);
    EXPECT_EQ(titles(chief.proposals()), QStringList{QStringLiteral("B")});
    // Reads at once from the store, which shows that the delayed save took place and carried both
    // the stored state and the changes.
    ChiefOfStaff again(s.store);
    EXPECT_EQ(texts(again.memory()), facts);
    EXPECT_EQ(titles(again.proposals()), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(again.handled().contains(a.id));
}

TEST(ChiefOfStaffRecords, StoredFormsReadAsTheRulesSay) {
    // Only the shared inner part of a fact: the cases add the braces and the kind, so the kind is
    // what decides whether it can be read.
    const QByteArray fact = R"("id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","text":"t","createdAt":0)";
    const QByteArray state = R"("memory":[],"handled":{})";
    struct Case {
        const char* name;
        QByteArray json;
        bool readable;
        const char* error = "";  // the end of the error
    };
    // The stored word is matched exactly: neither the enumerator's own name nor another case is
    // accepted. A state must also contain its handled map, even if empty.
    const QList<Case> cases{
        {"fact kind Note", "{" + fact + R"(,"kind":"Note"})", true},
        {"fact kind Other", "{" + fact + R"(,"kind":"Other"})", false},
        {"fact kind note", "{" + fact + R"(,"kind":"note"})", false},
        {"no handled", R"({"proposals":[],"memory":[]})", false},
        {"saved state", "{\"proposals\":[]," + state + "}", true},
    };
    for (const Case& c : cases) {
        // The decoder is picked by looking for the word "kind" in the text, so a new state case
        // that holds a fact would be sent to the wrong one.
        const bool isFact = c.json.contains("kind");
        const bool read = isFact ? ts::json::decode<MemoryFact>(c.json).has_value()
                                 : ts::json::decode<ChiefOfStaff::Saved>(c.json).has_value();
        EXPECT_EQ(read, c.readable) << c.name;
    }

    const auto action = [](const QByteArray& json, QString* error = nullptr) {
        return ts::json::decode<ProposalAction>(json, error);
    };
    const auto task = action(R"({"createTask":{"title":"T","priority":2,"tags":["x"]}})");
    ASSERT_TRUE(task);
    ASSERT_TRUE(task->as<ProposalAction::CreateTask>());
    // A missing due date is read as no date, and encoding leaves the key out instead of writing
    // null. Keys come out in alphabetical order, so priority is before title.
    EXPECT_FALSE(task->as<ProposalAction::CreateTask>()->due);
    EXPECT_EQ(ts::json::encode(*task), QByteArray(R"({"createTask":{"priority":2,"tags":["x"],"title":"T"}})"));

    // An unknown key beside the action is ignored and does not count as a second action; two known
    // keys, as tried below, are an error.
    const auto reminder = action(R"({"createReminder":{"title":"R","at":0},"note":"extra"})");
    ASSERT_TRUE(reminder && reminder->as<ProposalAction::CreateReminder>());
    // Dates are stored as seconds from 1 January 2001 UTC, not from the Unix epoch, so 0 is that
    // midnight.
    EXPECT_EQ(reminder->as<ProposalAction::CreateReminder>()->at, utc(2001, 1, 1, 0));

    // Exactly one action key is required, so both none and two fail, with the same message.
    for (const QByteArray& bad :
         {QByteArray("{}"), QByteArray(R"({"createTask":{"title":"T","priority":2,"tags":[]},)"
                                       R"("blockTime":{"title":"B","start":0,"minutes":5}})")}) {
        QString error;
        EXPECT_FALSE(action(bad, &error)) << bad.constData();
        EXPECT_TRUE(error.endsWith(QStringLiteral("Invalid number of keys found, expected one.")))
            << error.toStdString();
    }
    // The path of the failing action is named.
    QString error;
    // Everything but the empty action is valid, so the error has to come from there. The path in
    // it gives the list index too: proposals.0.action.
    const QByteArray proposalJSON =
        R"({"proposals":[{"id":"x","agent":"tasks","title":"t","rationale":"r","action":{},"priority":1,)"
        R"("createdAt":0}],)" +
        state + "}";
    EXPECT_FALSE(ts::json::decode<ChiefOfStaff::Saved>(proposalJSON, &error));
    EXPECT_EQ(error, QStringLiteral("proposals.0.action: Invalid number of keys found, expected one."));
    // The same state with a proper action is readable, which proves that the action was the fault.
    // Then only the agent is changed, so the second failure can come from nothing else.
    QByteArray career = proposalJSON;
    career.replace(R"("action":{})", R"("action":{"createReminder":{"title":"R","at":0}})");
    EXPECT_TRUE(ts::json::decode<ChiefOfStaff::Saved>(career));
    career.replace(R"("agent":"tasks")", R"("agent":"Career")");
    EXPECT_FALSE(ts::json::decode<ChiefOfStaff::Saved>(career));
}

TEST(ChiefOfStaffRecords, ProposalsOrderByPriorityThenTitleScalars) {
    // The wanted order is neither that of insertion nor that of the ids: priority 3 comes before
    // 1, and within 3 the titles decide.
    QList<Proposal> list{proposal(QStringLiteral("1"), 3, QStringLiteral("b")),
                         proposal(QStringLiteral("2"), 1, QStringLiteral("z")),
                         proposal(QStringLiteral("3"), 3, QStringLiteral("a"))};
    orderProposals(list);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")}));

    // Capital Z before small a; equal keys keep their order; "é" composed or not is one title.
    list = {proposal(QStringLiteral("1"), 2, QStringLiteral("apple")),
            proposal(QStringLiteral("2"), 2, QStringLiteral("Zebra")),
            proposal(QStringLiteral("first"), 2, QStringLiteral("e\u0301")),
            proposal(QStringLiteral("second"), 2, QStringLiteral("\u00e9"))};
    orderProposals(list);
    // Titles are compared by code point and not by the rules of a language: Z is U+005A and a is
    // U+0061.
    EXPECT_EQ(list[0].title, QStringLiteral("Zebra"));
    EXPECT_EQ(list[1].title, QStringLiteral("apple"));
    // The two spellings of é compare equal, so the sort must be stable to leave "first" ahead of
    // "second".
    EXPECT_EQ(list[2].id, QStringLiteral("first"));
    EXPECT_EQ(list[3].id, QStringLiteral("second"));
    // An inactive agent can still be stored and read, as the round trip of a career proposal above
    // shows.
    EXPECT_FALSE(isActiveStaffAgent(StaffAgentID::career));
    EXPECT_TRUE(isActiveStaffAgent(StaffAgentID::connected));
}

TEST(DayPlannerSettings, ReadsHoursAndChronotypeWithDefaults) {
    design_test::ProtectedStore s;
    ts::Preferences& p = s.preferences;
    // Nothing has been stored yet, so these are the defaults.
    EXPECT_EQ(DayPlannerSettings::startHour(p), 9);
    EXPECT_EQ(DayPlannerSettings::endHour(p), 17);
    EXPECT_EQ(DayPlannerSettings::chronotype(p), DayPlannerSettings::Chronotype::neutral);
    // An integer is returned as stored, with no limit to the hours of a day. The end hour below is
    // text, which is not converted, so it falls back to 17.
    p.set(DayPlannerSettings::startKey, qint64(25));
    p.set(DayPlannerSettings::endKey, QStringLiteral("18"));
    p.set(DayPlannerSettings::chronotypeKey, QStringLiteral("Night owl"));
    EXPECT_EQ(DayPlannerSettings::startHour(p), 25);
    EXPECT_EQ(DayPlannerSettings::endHour(p), 17);
    EXPECT_EQ(DayPlannerSettings::chronotype(p), DayPlannerSettings::Chronotype::neutral);
    // Text replaces the number 25, and the reader goes back to the default 9 instead of reading 7
    // or keeping the earlier value.
    p.set(DayPlannerSettings::startKey, QStringLiteral("7"));
    // The chronotype is matched by its full stored wording; the unknown wording above fell back to
    // neutral.
    p.set(DayPlannerSettings::chronotypeKey, QStringLiteral("Evening person"));
    EXPECT_EQ(DayPlannerSettings::startHour(p), 9);
    EXPECT_EQ(DayPlannerSettings::chronotype(p), DayPlannerSettings::Chronotype::evening);
}

TEST(StaffContext, ReadsTheStoresAsTheyStandWithoutRefreshingThem) {
    staff_test::StaffFixture f;
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    // Stored as an integer because the settings reader ignores an hour given as text.
    f.s.preferences.set(DayPlannerSettings::startKey, qint64(8));
    const SecretaryTask done =
        ts::test::makeTask(QStringLiteral("Done"), TaskPriority::low, TaskCategory::general, std::nullopt, true);
    const SecretaryTask open = ts::test::makeTask(QStringLiteral("Open"));
    f.secretary.setTasks({done, open});
    // Meetings that are cancelled, long past or far ahead are all expected in the context:
    // choosing among them is left to whoever reads it.
    f.secretary.setMeetings(
        {ts::test::makeMeeting(QStringLiteral("Cancelled"), f.clock.addDays(1), MeetingStatus::cancelled),
         ts::test::makeMeeting(QStringLiteral("Last month"), f.clock.addMonths(-1)),
         ts::test::makeMeeting(QStringLiteral("Next year"), f.clock.addYears(1))});
    QList<CalendarDayLoad> days(7);
    // Seven days with no meeting minutes. The sources below capture this list and the late nights
    // by reference, so a later change shows in the next context without setting the sources again.
    for (int i = 0; i < 7; ++i) days[i].date = f.clock.addDays(i);
    std::optional<int> late;
    ChiefOfStaff::Sources sources;
    sources.calendarDays = [&] { return days; };
    sources.lateNights14 = [&] { return late; };
    sources.connectedSignals = [](const QDateTime& now) {
        return QList<ConnectedSignal>{{QStringLiteral("recall"), QStringLiteral("Recall"), {}, now, {}, 2, {}}};
    };
    f.chief.setSources(sources);

    // The hub needs one refresh before the snapshot is copied. After that any further refresh
    // would be noticed by the spies set up next.
    f.hub.refresh(true);
    const LifeSnapshot before = f.hub.lifeSnapshot();
    QSignalSpy hubRefreshes(&f.hub, &TessalyIntelligenceHub::refreshed);
    QSignalSpy connectionChanges(&f.connections, &ConnectionsHub::changed);
    // Moving the clock and adding a task makes the context differ from the last refresh: the new
    // task must appear while the life snapshot stays the earlier one.
    f.clock = f.clock.addSecs(3600);
    f.secretary.addTask(ts::test::makeTask(QStringLiteral("Added")));

    StaffContext context = f.chief.makeContext(f.clock);
    EXPECT_EQ(context.now, f.clock);
    QStringList open_;
    for (const SecretaryTask& t : context.tasks)
        if (!t.isCompleted) open_.append(t.title);
    EXPECT_EQ(open_, (QStringList{QStringLiteral("Open"), QStringLiteral("Added")}));
    EXPECT_EQ(context.meetings.size(), 3);
    EXPECT_EQ(context.workdayStartHour, 8);
    EXPECT_FALSE(context.meetingHoursWeek);  // the digest holds days, but there is no access
    // The source has no figure at this point. Further down it returns 0, and the context has to
    // keep the two apart.
    EXPECT_FALSE(context.lateNights14);
    ASSERT_EQ(context.connected.size(), 1);
    EXPECT_EQ(context.connected[0].due, f.clock);
    EXPECT_EQ(context.life, before);
    EXPECT_EQ(hubRefreshes.count(), 0);
    EXPECT_EQ(connectionChanges.count(), 0);

    f.connections.setCalendarAuthorized(true);
    late = 0;
    context = f.chief.makeContext(f.clock);
    // With access, seven empty days are a measured 0.0 hours; without access the same days gave no
    // value.
    EXPECT_EQ(context.meetingHoursWeek, 0.0);
    EXPECT_EQ(context.lateNights14, 0);
    days[2].meetingMinutes = 90;
    // The 90 minutes of one day divided by 60 give 1.5 hours.
    EXPECT_EQ(f.chief.makeContext(f.clock).meetingHoursWeek, 1.5);
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

TEST(MorningBrief, IsWrittenFromFixedPhrases) {
    const QDateTime now = utc(2024, 5, 6, 7);
    const QDateTime today = ts::Calendar::startOfDay(now);
    const auto triage = [](EmailTriage::Category category) { return EmailTriage{{}, category, {}, {}, {}}; };
    // Every context carries one deadline mail and one bill mail besides the replies. None of the
    // expected briefs counts them, so "3 replies waiting" comes from the three needsReply entries
    // alone.
    const auto context = [&](int replies, std::optional<double> sleep, bool yesterday = false) {
        StaffContext c;
        c.now = now;
        for (int i = 0; i < replies; ++i) c.email.append(triage(EmailTriage::Category::needsReply));
        c.email.append(triage(EmailTriage::Category::deadline));
        c.email.append(triage(EmailTriage::Category::bill));
        // Against this target 6.9 hours brings the sleep sentence and 7.0 does not.
        c.life.sleepTarget = 8;
        // A short night stored under yesterday must not be mentioned: the brief reads the entry of
        // the current day, and the last case checks this with 3.0 hours.
        if (sleep) c.life.sleepByDay.insert(yesterday ? today.addDays(-1) : today, *sleep);
        return c;
    };
    struct Case {
        StaffContext context;
        int meetings, due, suggestions;
        double hours;
        QString brief;
    };
    // The cases also cover singular and plural and the rounding to one decimal: 40 minutes are
    // 0.666 hours, written 0.7.
    const QList<Case> cases{
        {context(3, 6.2), 2, 1, 2, 1.5,
         QStringLiteral("Today: 2 meetings (1.5 h), 1 task due, 3 replies waiting. You slept 6.2 h, so put demanding "
                        "work early and keep the afternoon light. I have 2 suggestions for you.")},
        {context(0, std::nullopt), 0, 0, 0, 0, QStringLiteral("Your day is clear.")},
        {context(0, std::nullopt), 0, 0, 1, 0, QStringLiteral("Your day is clear. I have 1 suggestion for you.")},
        {context(0, std::nullopt), 1, 0, 0, 40.0 / 60, QStringLiteral("Today: 1 meeting (0.7 h).")},
        {context(1, std::nullopt), 0, 2, 0, 0, QStringLiteral("Today: 2 tasks due, 1 reply waiting.")},
        {context(2, 7.0), 0, 0, 0, 0, QStringLiteral("Today: 2 replies waiting.")},
        {context(0, 6.9), 0, 0, 0, 0,
         QStringLiteral("Your day is clear. You slept 6.9 h, so put demanding work early and keep the afternoon "
                        "light.")},
        {context(0, 3.0, true), 0, 0, 0, 0, QStringLiteral("Your day is clear.")},
    };
    // The German locale would write 1,5 for 1.5. The same expectations hold for both locales, so
    // the brief must not format its numbers with the default one.
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
        ts::Calendar::setDefaultLocale(locale);
        // A default-constructed QLocale is a copy of the current default, so it has to be made
        // before setDefault changes it.
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        for (const Case& c : cases)
            EXPECT_EQ(ChiefOfStaff::morningBrief(c.context, c.meetings, c.due, c.suggestions, c.hours), c.brief)
                << locale.toStdString();
        QLocale::setDefault(saved);
    }
    ts::Calendar::setDefaultLocale(QString());
}

// A refresh publishes the brief of a fresh context: today's meetings with their hours,
// the store's tasks due today, done ones included, and the waiting suggestions.
TEST(ChiefOfStaff, RefreshPublishesTheBriefOfAFreshContext) {
    staff_test::StaffFixture f;
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    Meeting standup = ts::test::makeMeeting(QStringLiteral("Standup"), f.clock.addSecs(3600));
    // Half an hour in seconds, which the brief shows as 0.5 h.
    standup.duration = 1800;
    f.secretary.setMeetings({standup, ts::test::makeMeeting(QStringLiteral("Tomorrow"), f.clock.addDays(1))});
    f.secretary.setTasks(
        {ts::test::makeTask(QStringLiteral("Due"), TaskPriority::high, TaskCategory::work, f.clock.addSecs(7200)),
         ts::test::makeTask(QStringLiteral("Done"), TaskPriority::high, TaskCategory::work, f.clock.addSecs(7200),
                            true)});
    ChiefOfStaff::Sources sources;
    // One signal of the connected sources becomes one proposal, and that is the single suggestion
    // in the brief.
    sources.connectedSignals = [](const QDateTime& now) {
        return QList<ConnectedSignal>{{QStringLiteral("x"), QStringLiteral("X"), {}, now, {}, 1, {}}};
    };
    f.chief.setSources(sources);
    QSignalSpy refreshed(&f.chief, &ChiefOfStaff::refreshed);
    f.chief.refresh(f.clock);
    // Tomorrow's meeting is left out, but the completed task is counted among the two that are
    // due.
    EXPECT_EQ(f.chief.brief(), QStringLiteral("Today: 1 meeting (0.5 h), 2 tasks due. I have 1 suggestion for you."));
    EXPECT_EQ(f.chief.lastRefresh(), f.clock);
    EXPECT_EQ(refreshed.count(), 1);
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

namespace {

// The title is the id in upper case, so a test can tell which of the two it is looking at.
ConnectedSignal signalNamed(const char* id, int priority = 2) {
    return ConnectedSignal{QString::fromLatin1(id),
                           QString::fromLatin1(id).toUpper(),
                           QStringLiteral("why"),
                           std::nullopt,
                           std::nullopt,
                           priority,
                           {}};
}

// Two signals of the connected sources, a career action and a meeting in an hour.
void twoSignalsAndAMeeting(staff_test::StaffFixture& f) {
    ChiefOfStaff::Sources sources;
    // The lower priority is listed first, so the expected HIGH before LOW shows that the refresh
    // sorts the proposals.
    sources.connectedSignals = [](const QDateTime&) {
        return QList<ConnectedSignal>{signalNamed("low", 1), signalNamed("high", 3)};
    };
    f.chief.setSources(sources);
    TessalyIntelligenceHub::Services hubServices = f.hubServices();
    // The career agent is not active, so this action must not turn up among the proposals expected
    // below.
    hubServices.careerActions = [](const CareerAnalytics&, const QDateTime&) {
        return QList<CareerAction>{{CareerAction::Kind::prepInterview, QStringLiteral("Prep"), {}, 3}};
    };
    f.hub.setServices(hubServices);
    // Comes after the services are replaced, so the hub's figures are made with the career action
    // in place.
    f.hub.refresh(true);
    Meeting standup = ts::test::makeMeeting(QStringLiteral("Standup"), f.clock.addSecs(3600));
    f.secretary.setMeetings({standup});
    f.connections.setCalendarAuthorized(true);
}

// What a refresh of twoSignalsAndAMeeting() publishes.
void expectTheRefreshOfTwoSignalsAndAMeeting(const ChiefOfStaff& chief) {
    // The exact list also proves that nothing came from the career action.
    EXPECT_EQ(titles(chief.proposals()), (QStringList{QStringLiteral("HIGH"), QStringLiteral("LOW")}));
    EXPECT_EQ(chief.brief(), QStringLiteral("Today: 1 meeting (1.0 h). I have 2 suggestions for you."));
    // Stops the helper here if the plan is empty, because the next line reads the first block.
    ASSERT_EQ(chief.todayPlan().blocks.size(), 1);
    EXPECT_EQ(chief.todayPlan().blocks[0].title, QStringLiteral("Standup"));
    EXPECT_EQ(chief.burnout().level, BurnoutAssessment::Level::unknown);
}

}  // namespace

// A refresh runs the agents, keeps what is pending and publishes proposals, brief, plan
// and burnout; a refresh when stale waits 15 seconds, and a clock set back counts as stale.
TEST(ChiefOfStaffStore, RefreshAndRefreshWhenStale) {
    staff_test::StaffFixture f;
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    twoSignalsAndAMeeting(f);

    QSignalSpy refreshed(&f.chief, &ChiefOfStaff::refreshed);
    f.chief.refreshIfStale(15);  // never refreshed: stale
    EXPECT_EQ(refreshed.count(), 1);
    expectTheRefreshOfTwoSignalsAndAMeeting(f.chief);
    EXPECT_EQ(f.chief.lastRefresh(), f.clock);

    const QDateTime first = f.clock;
    // One second short of the limit nothing happens; at exactly 15 seconds the refresh runs, so
    // the limit itself counts as stale.
    f.clock = first.addSecs(14);
    f.chief.refreshIfStale(15);
    EXPECT_EQ(refreshed.count(), 1);
    f.clock = first.addSecs(15);
    f.chief.refreshIfStale(15);
    EXPECT_EQ(refreshed.count(), 2);
    // The last refresh now lies in the future. A plain test for an age of at least 15 seconds
    // would hold refreshes back until the clock had caught up.
    f.clock = first.addSecs(-3600);  // the clock was set back
    f.chief.refreshIfStale(15);
    EXPECT_EQ(refreshed.count(), 3);
    EXPECT_EQ(f.chief.lastRefresh(), f.clock);

    // A restart keeps the proposals and the handled ids.
    f.chief.dismiss(f.chief.proposals()[1]);
    // Built from the store alone, so its lists are what the dismissal saved.
    ChiefOfStaff again(f.s.store, [&] { return f.clock; });
    EXPECT_EQ(again.proposals(), f.chief.proposals());
    EXPECT_EQ(again.handled(), f.chief.handled());
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

// A refresh's save holds nothing the user entered: it waits for the store's worker, and a
// quit does not wait for it. A fact, a dismissal or an approval is on disk when its call
// returns, also when a refresh saved before it.
TEST(ChiefOfStaffStore, ARefreshSavesADerivedValueAndAChangeTheUserMadeGoesToTheWriterAtOnce) {
    staff_test::StaffFixture f;
    twoSignalsAndAMeeting(f);
    // Writes out whatever the set-up left waiting, so that the pending entry seen below can only
    // come from this refresh.
    f.s.store.flush();
    f.chief.refresh(f.clock);
    // The two checks belong together: the store still holds the value for writing, yet does not
    // count it as a change that could be lost.
    EXPECT_TRUE(f.s.store.hasPending(ChiefOfStaff::storeKey));
    EXPECT_EQ(f.s.store.unsavedChanges(), 0);
    // A copy, because dismissing takes the entry out of the list while its id is still needed
    // further down.
    const Proposal dismissed = f.chief.proposals()[0];
    f.chief.dismiss(dismissed);
    f.s.store.waitForWrites();  // the writer has it: no timer holds it
    EXPECT_FALSE(f.s.store.hasPending(ChiefOfStaff::storeKey));
    EXPECT_EQ(f.s.store.unsavedChanges(), 0);
    EXPECT_TRUE(ChiefOfStaff(f.s.store).handled().contains(dismissed.id));

    // While the saved state is read, what is asked for meanwhile is saved once it is in.
    for (const bool addFact : {false, true}) {
        SCOPED_TRACE(addFact);
        ChiefOfStaff::setLoadInBackground(true);
        ChiefOfStaff chief(f.s.store, [&] { return f.clock; });
        ChiefOfStaff::setLoadInBackground(false);
        ASSERT_TRUE(chief.isLoading());
        chief.refresh(f.clock);
        if (addFact) chief.addMemory(QStringLiteral("Tea, no sugar"), MemoryFact::Kind::other);
        // A second refresh after the fact: its derived save must not take the place of the user's
        // change, or the fact would no longer be written at once.
        chief.refresh(f.clock);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !chief.isLoading(); }));
        f.s.store.waitForWrites();
        EXPECT_EQ(f.s.store.unsavedChanges(), 0);
        f.s.store.flush();
        // Expected in the second round and not in the first; the first would fail if a fact were
        // there for another reason.
        EXPECT_EQ(texts(ChiefOfStaff(f.s.store).memory()).contains(QStringLiteral("Tea, no sugar")), addFact);
        // The dismissal from before the reload has to survive both rounds, which shows that the
        // save was made on top of what was read.
        EXPECT_TRUE(ChiefOfStaff(f.s.store).handled().contains(dismissed.id));
    }
}

// A refresh made on a worker publishes, a moment later, what one on the spot does. One
// that a later refresh overtook is dropped, and a proposal handled while it was made
// stays out.
TEST(ChiefOfStaffStore, ARefreshOnAWorkerPublishesLaterAndGivesWayToALaterOne) {
    staff_test::StaffFixture f;
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    twoSignalsAndAMeeting(f);
    QSignalSpy refreshed(&f.chief, &ChiefOfStaff::refreshed);
    f.chief.refreshIfStale(15, ChiefOfStaff::RefreshOn::worker);
    // The call has returned without publishing; the result is delivered later through the event
    // loop.
    EXPECT_EQ(refreshed.count(), 0);
    ASSERT_TRUE(ts::test::waitUntil([&] { return refreshed.count() == 1; }));
    expectTheRefreshOfTwoSignalsAndAMeeting(f.chief);
    EXPECT_EQ(f.chief.lastRefresh(), f.clock);

    const QDateTime first = f.clock;
    f.clock = first.addSecs(60);
    // The worker's refresh is for 30 seconds on and the direct one for 60. Were the first still
    // published, the count would be 3 and lastRefresh could fall back to the earlier time.
    f.chief.refreshInBackground(first.addSecs(30));
    f.chief.refresh(f.clock);
    // Lets the overtaken worker finish before counting, so a late publication would be caught.
    ts::test::drainWorkers();
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_EQ(f.chief.lastRefresh(), f.clock);

    f.chief.refreshInBackground(f.clock);
    // HIGH is dismissed after the worker's refresh has started. On arrival the result must be
    // filtered again, and the brief has to say 1 suggestion to match the shorter list.
    f.chief.dismiss(f.chief.proposals()[0]);
    ASSERT_TRUE(ts::test::waitUntil([&] { return refreshed.count() == 3; }));
    EXPECT_EQ(titles(f.chief.proposals()), QStringList{QStringLiteral("LOW")});
    EXPECT_EQ(f.chief.brief(), QStringLiteral("Today: 1 meeting (1.0 h). I have 1 suggestion for you."));
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

// A meeting added or removed today is counted in the brief in place, with no refresh; one
// added while a refresh that read the meetings before it is still on a worker is counted
// too, whichever of the two is published last.
TEST(ChiefOfStaffStore, TheBriefCountsTodaysMeetingsAsTheyChange) {
    staff_test::StaffFixture f;
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    // Adds a meeting on the hour and returns its id for deletion. Each lasts one hour, so count
    // and hours in the expected briefs rise together.
    const auto meeting = [&](int hour, int day = 6) {
        Meeting m = ts::test::makeMeeting(QStringLiteral("At %1").arg(hour), staff_test::utc(2024, 5, day, hour));
        EXPECT_TRUE(f.secretary.addMeeting(m));
        return m.id;
    };
    meeting(10);
    f.chief.refresh(f.clock);
    EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 1 meeting (1.0 h)"))) << f.chief.brief();
    // The spies are set up after the first refresh, so their counts start at zero for the changes
    // that follow.
    QSignalSpy refreshed(&f.chief, &ChiefOfStaff::refreshed);
    QSignalSpy changed(&f.chief, &ChiefOfStaff::briefChanged);

    const QUuid eleven = meeting(11);
    // The brief is not updated inside addMeeting, so the test has to wait for the signal before
    // reading it.
    ASSERT_TRUE(ts::test::waitUntil([&] { return changed.count() == 1; }));
    EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 2 meetings (2.0 h)"))) << f.chief.brief();
    EXPECT_EQ(refreshed.count(), 0) << "only the figure is made again";
    meeting(15, 7);  // tomorrow: not today's
    ts::test::drainWorkers();
    EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 2 meetings (2.0 h)"))) << f.chief.brief();

    {
        // Keeps the workers from running until release, which fixes the order: the refresh has
        // read two meetings, and the third is added before its result can be published.
        ts::test::WorkersHeld held;
        f.chief.refreshInBackground(f.clock);  // reads two meetings
        const QUuid added = meeting(14);
        held.release();
        ASSERT_TRUE(ts::test::waitUntil([&] { return refreshed.count() == 1; }));
        ts::test::drainWorkers();
        // The refresh was made from two meetings and would say 2 if published as it is. Draining
        // first lets both the refresh and the update for the new meeting land, in whichever order.
        EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 3 meetings (3.0 h)"))) << f.chief.brief();
        f.secretary.deleteMeeting(added);
        ts::test::drainWorkers();
        EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 2 meetings (2.0 h)"))) << f.chief.brief();
    }
    // Deleting the 11:00 meeting leaves the one at 10:00, so the brief is back where it began.
    f.secretary.deleteMeeting(eleven);
    ts::test::drainWorkers();
    EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 1 meeting (1.0 h)"))) << f.chief.brief();
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

// A dismissed subject stays away until a save finds its entry older than 14 days; the
// refresh whose own save prunes it still holds it back.
TEST(ChiefOfStaffStore, DismissedSubjectsStayAwayForFourteenDays) {
    staff_test::StaffFixture f;
    ChiefOfStaff::Sources sources;
    // The source offers the same signal at every refresh, so its absence from the proposals can
    // only be due to the dismissal.
    sources.connectedSignals = [](const QDateTime&) { return QList<ConnectedSignal>{signalNamed("s1")}; };
    f.chief.setSources(sources);
    const QDateTime start = f.clock;
    f.chief.refresh(f.clock);
    ASSERT_EQ(f.chief.proposalCount(), 1);
    f.chief.dismiss(f.chief.proposals()[0]);
    // The key is the agent and the signal's id joined by a bar, and the value is the time of
    // dismissal by the test's clock.
    EXPECT_EQ(f.chief.handled().value(QStringLiteral("connected|s1")), start);

    f.clock = start.addDays(1);
    f.chief.refresh(f.clock);
    EXPECT_EQ(f.chief.proposalCount(), 0);
    f.clock = start.addSecs(ChiefOfStaff::kHandledLifetimeSeconds);  // exactly 14 days: pruned by this save
    // The entry is still there when the proposals are filtered and goes when the state is saved
    // afterwards. So this refresh shows nothing, and the next one at the same time brings the
    // signal back.
    f.chief.refresh(f.clock);
    EXPECT_EQ(f.chief.proposalCount(), 0);
    EXPECT_FALSE(f.chief.handled().contains(QStringLiteral("connected|s1")));
    f.chief.refresh(f.clock);
    EXPECT_EQ(f.chief.proposalCount(), 1);

    // Equal ids go together.
    const Proposal twin = f.chief.proposals()[0];
    // The twin stands on both sides of another proposal, so removing just the first match would
    // leave one behind.
    f.chief.setProposals({twin, proposal(QStringLiteral("other"), 1, QStringLiteral("O")), twin});
    f.chief.dismiss(twin);
    EXPECT_EQ(titles(f.chief.proposals()), QStringList{QStringLiteral("O")});
}

// Today's plan takes today's meetings and, with full access, the busy timed events of
// the device calendar that are not the same meeting; the work items due today or
// important, at most twelve.
TEST(ChiefOfStaffStore, TodaysPlanGathersMeetingsEventsAndWork) {
    staff_test::StaffFixture f;
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    Meeting sync = ts::test::makeMeeting(QStringLiteral("Sync"), f.clock.addSecs(3600));  // 10:00
    sync.duration = 1800;
    f.secretary.setMeetings({sync});
    const auto event = [&](const char* title, int hour, int minute, bool allDay = false,
                           ts::calendar::Availability availability = ts::calendar::Availability::busy) {
        ts::calendar::Event e;
        e.title = QString::fromLatin1(title);
        e.startDate = staff_test::utc(2024, 5, 6, hour, minute);
        e.endDate = e.startDate.addSecs(3600);
        e.isAllDay = allDay;
        e.availability = availability;
        // ASSERT_TRUE returns from the function it is in, so it can be used in this lambda only
        // because the lambda returns nothing.
        ASSERT_TRUE(f.calendarStore.saveEvent(e));
    };
    event("Sync", 10, 0, false);   // the meeting again, a few seconds apart at most
    event("", 13, 0);              // untitled: "Busy"
    event("Holiday", 0, 0, true);  // all day
    // Timed, but marked as free: it takes up no time in the plan.
    event("Gym", 15, 0, false, ts::calendar::Availability::free);
    QList<WorkItem> items;
    // Fourteen undated items of priority 2 count as important, two more than the plan takes.
    for (int i = 0; i < 14; ++i)
        items << WorkItem{QStringLiteral("w%1").arg(i),
                          QStringLiteral("W%1").arg(i),
                          {},
                          std::nullopt,
                          WorkItemSource::task,
                          2,
                          false};
    // Priority 3 is not enough when the due date is two days off. Both this item and the minor one
    // go to the front, where they would be among the twelve if the filter let them through.
    items.prepend(WorkItem{
        QStringLiteral("later"), QStringLiteral("Later"), {}, f.clock.addDays(2), WorkItemSource::task, 3, false});
    items.prepend(
        WorkItem{QStringLiteral("minor"), QStringLiteral("Minor"), {}, std::nullopt, WorkItemSource::task, 1, false});
    ChiefOfStaff::Sources sources;
    // The source works in two steps: the outer call is made with the time and returns a function
    // that delivers the items. The inner one holds its own copy, so it does not depend on the list
    // in this test.
    sources.workItems = [&](const QDateTime&) { return [items] { return items; }; };
    f.chief.setSources(sources);

    const auto meetingTitles = [&] {
        QStringList out;
        for (const PlanBlock& b : f.chief.makeTodayPlan(f.chief.makeContext(f.clock), f.clock).blocks)
            if (b.kind == PlanBlock::Kind::meeting) out << b.title;
        return out;
    };
    // The events are in the calendar already; without access the plan must not show them.
    EXPECT_EQ(meetingTitles(), QStringList{QStringLiteral("Sync")});  // no access: the secretary only
    f.calendarStore.setAuthorizationStatus(ts::calendar::EntityType::event,
                                           ts::calendar::AuthorizationStatus::fullAccess);
    // Two blocks and not three: the calendar's Sync at 10:00 is recognised as the secretary's
    // meeting. The untitled event is shown as Busy.
    EXPECT_EQ(meetingTitles(), (QStringList{QStringLiteral("Sync"), QStringLiteral("Busy")}));

    const DayPlan plan = f.chief.makeTodayPlan(f.chief.makeContext(f.clock), f.clock);
    QStringList work;
    for (const PlanBlock& b : plan.blocks)
        if (b.sourceID) work << *b.sourceID;
    // An item that finds no room in the day is listed as unscheduled, so the limit of twelve is
    // checked on both lists together.
    for (const WorkItem& w : plan.unscheduled) work << w.id;
    EXPECT_EQ(work.size(), 12);
    EXPECT_FALSE(work.contains(QStringLiteral("later")) || work.contains(QStringLiteral("minor")));
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

namespace {

// One stored task, its read started in the background, and a refresh made meanwhile.
void refreshWhileAStoredTaskLoads(staff_test::StaffFixture& f) {
    // Goes straight into the store, so the secretary learns of the task only through the read
    // started below.
    f.s.store.setData(ts::json::encode(QList<SecretaryTask>{ts::test::makeTask(QStringLiteral("Stored"))}).value(),
                      SecretaryManager::tasksKey);
    f.secretary.loadAllInBackground();
    // Runs before the lists are in, so what it publishes cannot include the stored task.
    f.chief.refresh(f.clock);
}

}  // namespace

// A refresh made while the secretary still reads its lists is made again once they are in.
TEST(ChiefOfStaffStore, ARefreshDuringLoadingIsMadeAgainOnceTheListsAreIn) {
    staff_test::StaffFixture f;
    QSignalSpy refreshed(&f.chief, &ChiefOfStaff::refreshed);
    refreshWhileAStoredTaskLoads(f);
    // The first signal comes from the refresh in the helper, the second from the one repeated
    // after loading.
    ASSERT_TRUE(ts::test::waitUntil([&] { return refreshed.count() == 2; }));
    EXPECT_EQ(f.chief.makeContext(f.clock).tasks.size(), 1);
    f.chief.refresh(f.clock);  // nothing loading: once
    // Gives a wrongly queued repeat the chance to run; the count would then be 4.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshed.count(), 3);
}

// The refresh the lists' arrival asks for comes on a later turn; a refresh made before
// then reads the lists too and stands for it.
TEST(ChiefOfStaffStore, ARefreshOnceTheListsAreInStandsForTheOneTheirArrivalQueued) {
    staff_test::StaffFixture f;
    QSignalSpy refreshed(&f.chief, &ChiefOfStaff::refreshed);
    refreshWhileAStoredTaskLoads(f);
    bool refreshedOnArrival = false;
    // Plays a listener that refreshes as soon as the lists arrive, ahead of the queued refresh.
    QObject::connect(&f.secretary, &SecretaryManager::loadingChanged, &f.chief, [&] {
        // The signal is also given while loading goes on. The flag keeps this to one refresh, so
        // the final count stays meaningful.
        if (f.secretary.isLoading() || refreshedOnArrival) return;
        refreshedOnArrival = true;
        f.chief.refresh(f.clock);
    });
    ASSERT_TRUE(ts::test::waitUntil([&] { return refreshedOnArrival; }));
    // Several turns of the event loop, so a queued refresh that was not cancelled would have run
    // by now and made the count 3.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_EQ(f.chief.makeContext(f.clock).tasks.size(), 1);
}

// Every figure of due-today and overdue tasks (the store's lists, the daily briefing, the
// chief of staff's brief and its overdue proposal) counts the same tasks, around the
// edges of the day in a zone away from UTC.
TEST(ChiefOfStaff, DueTodayAndOverdueCountsAgreeWithTheStore) {
    staff_test::StaffFixture f;
    const QTimeZone zone("America/New_York");
    ts::Calendar::setDefaultTimeZone(zone);
    // Times of day in New York, where the day begins at 04:00 UTC in May. A count made on UTC days
    // would sort the tasks near midnight differently.
    const auto local = [&](int day, int hour, int minute) {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute), zone);
    };
    using P = TaskPriority;
    const auto task = [](const char* title, std::optional<QDateTime> due, bool done = false, P p = P::high) {
        return ts::test::makeTask(QString::fromLatin1(title), p, TaskCategory::work, due, done);
    };
    // Now is 05:00 on 6 May in New York.
    f.secretary.setTasks({
        task("midnight today", local(6, 0, 0)),                                        // today, overdue
        task("end of today", local(6, 23, 59)),                                        // today
        task("end of yesterday", local(5, 23, 59)),                                    // overdue
        task("now", f.clock),                                                          // today
        task("done today", local(6, 10, 0), true),                                     // today
        task("done yesterday", local(5, 10, 0), true),                                 // neither
        task("undated", std::nullopt),                                                 // neither
        task("all day", QDateTime(QDate(2024, 5, 6), QTime(0, 0), QTimeZone::utc())),  // overdue
        task("last week", local(1, 9, 0), false, P::low),                              // overdue
        task("last week too", local(2, 9, 0), false, P::medium),                       // overdue
    });
    // The briefing is generated as an asynchronous task and has to be run to its end before it is
    // read.
    ts::test::run(f.secretary.generateDailyBriefing());
    f.chief.refresh(f.clock);

    EXPECT_EQ(f.secretary.todayTaskCount(), 4);
    EXPECT_EQ(f.secretary.overdueTaskCount(), 5);
    ASSERT_TRUE(f.secretary.dailyBriefing());
    const DailyBriefing& briefing = *f.secretary.dailyBriefing();
    EXPECT_EQ(briefing.tasksCount, 4);
    EXPECT_EQ(briefing.overdueCount, 5);
    // The leading space keeps a longer number from matching, such as 15 where 5 is meant.
    EXPECT_TRUE(briefing.highlights.join(u'|').contains(QStringLiteral(" You have 5 overdue tasks")));
    EXPECT_TRUE(briefing.highlights.join(u'|').contains(QStringLiteral(" 4 tasks due today")));
    EXPECT_TRUE(f.chief.brief().startsWith(QStringLiteral("Today: 4 tasks due"))) << f.chief.brief().toStdString();
    const auto move = std::find_if(f.chief.proposals().begin(), f.chief.proposals().end(),
                                   [](const Proposal& p) { return p.agent == StaffAgentID::tasks; });
    // The iterator is read on the next line, so the test must stop here if the tasks agent
    // proposed nothing.
    ASSERT_NE(move, f.chief.proposals().end());
    EXPECT_EQ(move->rationale, QStringLiteral("5 tasks are overdue; clearing the backlog keeps today realistic."));
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}
