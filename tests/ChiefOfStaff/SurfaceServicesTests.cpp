/*
 * Covers the focus session, the planning intents and the widget intents. A call by name first has
 * its arguments checked, then passes the gate, and only then reaches a handler, and its result
 * carries a status, a text and an exit code: 2 for a malformed call, 1 for a refused or failed
 * one. IntentFixture joins a registry to a chief of staff, a secretary and a focus session of its
 * own, with the clock fixed at nine. Widget intents work through services and a handler shared by
 * the whole process, so their test must put those back.
 */
#include "System/FileProtection/Crypto.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Design/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using ts::intents::Registry;
using ts::intents::Result;

namespace {

const QDateTime kNine = QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);

// Records every value the focus session takes.
struct FocusLog {
    // Reads the session inside the signal, so it records the value as observers find it at that
    // moment. The connection lasts as long as the session object, so nothing may change the
    // session once this log is gone.
    explicit FocusLog(FocusSessionManager& focus) {
        QObject::connect(&focus, &FocusSessionManager::currentChanged,
                         [this, &focus] { seen.append(focus.current()); });
    }
    QList<std::optional<FocusSessionManager::Session>> seen;
};

// The intents on a chief of staff and focus session of the test's own.
struct IntentFixture {
    // The order of these members matters: the secretary and the chief are built on the store, so
    // it must be constructed before them and destroyed after them.
    design_test::ProtectedStore s;
    SecretaryManager secretary{s.store, [] { return kNine; }};
    ChiefOfStaff chief{s.store, [] { return kNine; }};
    FocusSessionManager focus{[] { return kNine; }};
    Registry registry;

    // The registry gets functions that look up the chief and the session on each call. They hold
    // this, so the fixture must not be copied or moved.
    IntentFixture() {
        chief.useSecretary(secretary);
        registerPlanningIntents(registry, {[this]() -> ChiefOfStaff& { return chief; },
                                           [this]() -> FocusSessionManager& { return focus; }});
    }
    // Returns the finished result, so a test can check the effects on the next line.
    Result perform(const QString& name, QHash<QString, QString> values = {}) {
        return ts::test::run(registry.perform(name, std::move(values)));
    }
};

// One hour long, starting at the given hour: 12 gives 12:00 to 13:00. Offsets run from nine, so an
// hour before nine works too.
PlanBlock block(const QString& title, PlanBlock::Kind kind, int hour) {
    return PlanBlock{title, title, kNine.addSecs((hour - 9) * 3600), kNine.addSecs((hour - 8) * 3600), kind, 0.5, {}};
}

}  // namespace

// Each start first clears the session and then sets the new one, which makes two signals per
// start, even when nothing was running before.
TEST(FocusSession, StartsReplacesAndEndsWithObserversToldEachTime) {
    FocusSessionManager focus([] { return kNine; });
    FocusLog log(focus);
    focus.start(QStringLiteral("Write"), 45);
    focus.start(QStringLiteral("Read"), 0);
    ASSERT_TRUE(focus.current());
    EXPECT_EQ(focus.current()->title, QStringLiteral("Read"));
    EXPECT_EQ(focus.current()->endsAt, kNine);  // 0 minutes: now
    // Two starts give four entries: none, Write, none, Read.
    ASSERT_EQ(log.seen.size(), 4);
    EXPECT_FALSE(log.seen[0]);
    EXPECT_EQ(log.seen[1]->endsAt, QDateTime(QDate(2024, 5, 6), QTime(9, 45), Qt::UTC));
    EXPECT_FALSE(log.seen[2]);  // no session between two starts
    focus.end();
    focus.end();  // ending with no session still tells observers
    EXPECT_FALSE(focus.current());
    // The two calls to end() add one entry each to the four from the starts.
    EXPECT_EQ(log.seen.size(), 6);
    // Five minutes back is 300 seconds before nine. A session whose end has passed is still kept
    // as the current one.
    focus.start(QStringLiteral("Past"), -5);  // passed end times change nothing
    EXPECT_EQ(focus.current()->endsAt, kNine.addSecs(-300));
}

TEST(Intents, ArgumentsAreCheckedBeforeAnyHandlerRuns) {
    IntentFixture f;
    struct Case {
        QString intent;
        QStringList words;
        QString error;  // a piece of the message; empty when the call is good
    };
    // The rows sit on both sides of each limit: 4 and 181 fail against a range of 5 to 180, and a
    // title of 201 characters fails where 200 passes. A habit identifier made of 32 hex digits
    // without dashes is refused as well, so the form counts and not just the characters.
    const QList<Case> cases{
        {QStringLiteral("start-focus"), {QStringLiteral("minutes=25"), QStringLiteral("title=Write")}, {}},
        {QStringLiteral("start-focus"), {QStringLiteral("minutes=4")}, QStringLiteral("from 5 to 180")},
        {QStringLiteral("start-focus"), {QStringLiteral("minutes=181")}, QStringLiteral("from 5 to 180")},
        {QStringLiteral("start-focus"), {QStringLiteral("minutes=2.5")}, QStringLiteral("whole number")},
        {QStringLiteral("start-focus"), {QStringLiteral("minutes=")}, QStringLiteral("whole number")},
        {QStringLiteral("start-focus"), {QStringLiteral("title=") + QString(201, u'x')}, QStringLiteral("too long")},
        {QStringLiteral("start-focus"), {QStringLiteral("title=") + QString(200, u'x')}, {}},
        // Controls and format characters are dropped before the length is counted.
        {QStringLiteral("start-focus"),
         {QStringLiteral("title=\x1b\x07") + QString(200, u'x') + QString::fromUtf16(u"\u202E")},
         {}},
        {QStringLiteral("start-focus"), {QStringLiteral("length=5")}, QStringLiteral("no parameter length")},
        {QStringLiteral("start-focus"), {QStringLiteral("minutes")}, QStringLiteral("NAME=VALUE")},
        {QStringLiteral("start-focus"),
         {QStringLiteral("minutes=5"), QStringLiteral("minutes=6")},
         QStringLiteral("twice")},
        {QStringLiteral("remember"), {}, QStringLiteral("needs fact")},
        {QStringLiteral("complete-habit"), {QStringLiteral("habitID=../../etc")}, QStringLiteral("identifier")},
        {QStringLiteral("complete-habit"),
         {QStringLiteral("habitID=0123456789ABCDEF0123456789ABCDEF")},
         QStringLiteral("identifier")},
        {QStringLiteral("plan-my-day"), {QStringLiteral("x=1")}, QStringLiteral("takes no parameters")},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that the rows with long titles keep a failure message readable.
        SCOPED_TRACE(c.words.join(u' ').left(40).toStdString());
        // Gives either an error text or a map of names to values. A repeated name has to be caught
        // here, since the map keeps one value per name and the later check could not see the
        // first.
        const auto parsed = Registry::parseAssignments(c.words);
        QString error;
        // A parse error ends the matter; only a good map is checked against the intent's
        // definition. Both steps put their message in the same variable, so a row need not say
        // which of them refuses.
        if (const auto* why = std::get_if<QString>(&parsed))
            error = *why;
        else if (const auto checked =
                     Registry::validate(*f.registry.definition(c.intent), std::get<QHash<QString, QString>>(parsed));
                 const auto* why = std::get_if<QString>(&checked))
            error = *why;
        // A row with no expected error passes only if both steps accepted it.
        if (c.error.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
    // A bad call through perform is refused as malformed and starts nothing.
    const Result bad = f.perform(QStringLiteral("start-focus"), {{QStringLiteral("minutes"), QStringLiteral("500")}});
    EXPECT_EQ(bad.status, Result::Status::invalid);
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_FALSE(f.focus.current());
    // An unknown intent name counts as a malformed call, not as a refusal or a failure.
    EXPECT_EQ(f.perform(QStringLiteral("no-such")).status, Result::Status::invalid);
}

TEST(Intents, StartFocusUsesItsDefaultsAndSaysOnlyWhatTessalyDoes) {
    IntentFixture f;
    // No values are given, so the title and the 45 minutes come from the intent's own defaults.
    const Result result = f.perform(QStringLiteral("start-focus"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text, QStringLiteral("Focus timer set for 45 minutes."));
    ASSERT_TRUE(f.focus.current());
    EXPECT_EQ(f.focus.current()->title, QStringLiteral("Focus"));
    EXPECT_EQ(f.focus.current()->endsAt, kNine.addSecs(45 * 60));

    // Starts while the first session is still running, and replaces it without an end-focus call
    // in between.
    f.perform(QStringLiteral("start-focus"),
              {{QStringLiteral("minutes"), QStringLiteral("25")}, {QStringLiteral("title"), QStringLiteral("Write")}});
    EXPECT_EQ(f.focus.current()->title, QStringLiteral("Write"));
    EXPECT_EQ(f.focus.current()->endsAt, kNine.addSecs(25 * 60));
}

TEST(Intents, TheGateRefusesIntentsThatTouchDataAndNothingChanges) {
    IntentFixture f;
    bool locked = true;
    // A returned text refuses the call and becomes its answer, while an empty optional lets it
    // through. The flag is captured by reference, so changing it below opens the gate without
    // setting a new one.
    f.registry.setGate([&](const ts::intents::Definition& d) -> std::optional<QString> {
        if (locked && d.touchesData) return QStringLiteral("Tessaly is locked.");
        return std::nullopt;
    });
    const Result refused = f.perform(QStringLiteral("remember"), {{QStringLiteral("fact"), QStringLiteral("Hi")}});
    EXPECT_EQ(refused.status, Result::Status::refused);
    EXPECT_EQ(refused.text, QStringLiteral("Tessaly is locked."));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(f.chief.memory().isEmpty());
    // Starting a focus session counts as touching data too, so the gate stops it as well.
    EXPECT_EQ(f.perform(QStringLiteral("start-focus")).status, Result::Status::refused);
    EXPECT_FALSE(f.focus.current());
    // Malformed calls are told so even while locked.
    EXPECT_EQ(f.perform(QStringLiteral("start-focus"), {{QStringLiteral("minutes"), QStringLiteral("1")}}).status,
              Result::Status::invalid);
    locked = false;
    // The same call as the refused one above. It now succeeds, and exactly one fact is stored, so
    // the refused attempt left nothing behind to be added later.
    EXPECT_TRUE(f.perform(QStringLiteral("remember"), {{QStringLiteral("fact"), QStringLiteral("Hi")}}).ok());
    EXPECT_EQ(f.chief.memory().size(), 1);
}

// A fact already known is remembered all the same; an empty one is a malformed call.
TEST(Intents, RememberRefusesAnEmptyFactAndTakesAKnownOneAgain) {
    IntentFixture f;
    // The second fact differs only in letter case. Both calls get the same answer, but the memory
    // holds a single fact at the end.
    for (const QString& fact : {QStringLiteral("Likes tea"), QStringLiteral("LIKES TEA")}) {
        const Result result = f.perform(QStringLiteral("remember"), {{QStringLiteral("fact"), fact}});
        EXPECT_EQ(result.text, QStringLiteral("Got it. I'll remember that."));
    }
    // An empty value, spaces alone and control whitespace alone all count as empty, so none of
    // them reaches the memory.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\n\t")}) {
        const Result refused = f.perform(QStringLiteral("remember"), {{QStringLiteral("fact"), blank}});
        EXPECT_EQ(refused.status, Result::Status::invalid);
        EXPECT_EQ(refused.exitCode(), 2);
        EXPECT_TRUE(refused.text.contains(QStringLiteral("fact is empty"))) << refused.text.toStdString();
    }
    ASSERT_EQ(f.chief.memory().size(), 1);
    EXPECT_EQ(f.chief.memory().first().kind, MemoryFact::Kind::other);
}

namespace {

// A stored chief of staff's state, then a data key that does not open it, as another
// program would leave it.
void storeStateUnderAnotherKey(design_test::ProtectedStore& s) {
    // Uses ASSERT, which leaves only this helper and not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    s.store.setData(QByteArray(R"({"proposals":[],"memory":[],"handled":{}})"), ChiefOfStaff::storeKey);
    // Writes the state out while the old key is still in place. Flushed after the swap, it could
    // be sealed with the new key and would then open normally.
    s.store.flush();
    {
        // The guard lasts for the one keychain save and ends with this block.
        ts::Keychain::UiThreadCallsAllowed replacing;
        ASSERT_TRUE(
            s.keychain.save(s.protection.service(), QStringLiteral("data-key"), ts::crypto::randomBytes(32)).ok());
    }
    // The key already held in memory would still open the file, so it is dropped and the next use
    // has to fetch the replacement.
    s.protection.forgetKey();
}

}  // namespace

// The chief's store cannot be opened (another data key): the fact is not saved, so the
// intent fails with why instead of answering "Got it".
TEST(Intents, AChangeTheStoreRefusesFailsWithTheReason) {
    IntentFixture f;
    ASSERT_NO_FATAL_FAILURE(storeStateUnderAnotherKey(f.s));
    DataNotices notices;
    f.s.store.setNotices(notices);
    // The fixture built its chief before this state existed, so the chief must read again to meet
    // the data that the new key cannot open.
    f.chief.load();
    // Lets the registry learn of refused saves during a call. The chief's own answer does not show
    // them, so this is what turns "Got it" into a failure.
    f.registry.setSaveCheck([&] { return notices.watchRefusals(); });

    const Result result =
        f.perform(QStringLiteral("remember"), {{QStringLiteral("fact"), QStringLiteral("Likes tea")}});
    EXPECT_EQ(result.status, Result::Status::failed);
    EXPECT_EQ(result.exitCode(), 1);
    EXPECT_TRUE(result.text.contains(QStringLiteral("not saved"))) << result.text.toStdString();
    // The stored state stays locked after the failed call, so the refused change has not been
    // written over it.
    EXPECT_TRUE(f.s.store.isLocked(ChiefOfStaff::storeKey));
    // Intents that save nothing still succeed.
    EXPECT_TRUE(f.perform(QStringLiteral("start-focus")).ok());
}

// The running program takes calls while its stores still read. A change made then is kept
// back until the read is in: the call waits for it, so a refusal is not reported as done.
TEST(Intents, AChangeAskedForWhileTheStoresStillReadWaitsForThemAndFailsWhenRefused) {
    design_test::ProtectedStore s;
    // The key is swapped before the chief is created, so its very first read already fails to open
    // the state.
    ASSERT_NO_FATAL_FAILURE(storeStateUnderAnotherKey(s));
    DataNotices notices;
    s.store.setNotices(notices);
    const auto clock = [] { return kNine; };
    SecretaryManager secretary{s.store, clock};
    // The switch is shared by all chiefs of staff, so it is on only while this one is constructed
    // and is put back at once for the tests that follow.
    ChiefOfStaff::setLoadInBackground(true);
    ChiefOfStaff chief{s.store, clock};
    ChiefOfStaff::setLoadInBackground(false);
    // Makes sure the call below really begins during the read. If loading had already finished,
    // the test would prove nothing about waiting.
    ASSERT_TRUE(chief.isLoading());
    FocusSessionManager focus{clock};
    Registry registry;
    registerPlanningIntents(
        registry, {[&]() -> ChiefOfStaff& { return chief; }, [&]() -> FocusSessionManager& { return focus; }});
    registry.setSaveCheck([&] { return notices.watchRefusals(); });
    // Gives the registry the step that lets pending reads finish before a change is made.
    registry.setSettle([&] { return settleBeforeChanges(s.protection, secretary, chief, s.store); });

    const Result result = ts::test::run(
        registry.perform(QStringLiteral("remember"), {{QStringLiteral("fact"), QStringLiteral("Likes tea")}}));
    // Loading is over by the time the result is there, so the call did wait. Its result then
    // reports the refusal that the finished read brought to light.
    EXPECT_FALSE(chief.isLoading());
    EXPECT_EQ(result.status, Result::Status::failed) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains(QStringLiteral("not saved"))) << result.text.toStdString();
    EXPECT_TRUE(s.store.isLocked(ChiefOfStaff::storeKey));
}

TEST(Intents, PlanMyDayNamesTheFirstFiveBlocksThatAreNotBreaks) {
    IntentFixture f;
    // A plan with nothing but a break adds no list, and the summary is the sentence on its own.
    f.chief.setPlan(DayPlan{{block(QStringLiteral("Lunch"), PlanBlock::Kind::breakTime, 12)}, {}, {}},
                    QStringLiteral("A light day."));
    EXPECT_EQ(planMyDaySummary(f.chief), QStringLiteral("A light day."));

    DayPlan plan;
    // The break is the earliest block, so a summary that simply took the first five blocks would
    // include it and lose Email.
    plan.blocks.append(block(QStringLiteral("Pause"), PlanBlock::Kind::breakTime, 8));
    const QStringList titles{QStringLiteral("Standup"), QStringLiteral("Deep work"), QStringLiteral("Buffer"),
                             QStringLiteral("Review"),  QStringLiteral("Email"),     QStringLiteral("Calls"),
                             QStringLiteral("Wrap up")};
    // Seven blocks from 9:00 to 15:00, two more than the summary may name.
    for (int i = 0; i < titles.size(); ++i)
        plan.blocks.append(block(titles[i], i == 0 ? PlanBlock::Kind::meeting : PlanBlock::Kind::focus, 9 + i));
    f.chief.setPlan(plan, QStringLiteral("Busy."));
    const QString summary = planMyDaySummary(f.chief);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Busy. Plan: "))) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" Email."))) << summary.toStdString();
    // Five entries are joined by four separators.
    EXPECT_EQ(summary.count(QStringLiteral("; ")), 4);
    EXPECT_FALSE(summary.contains(QStringLiteral("Pause")));
    EXPECT_FALSE(summary.contains(QStringLiteral("Calls")));
    // Index 1, because the break sits at 0. The time goes through the program's own formatter, so
    // the check holds in whatever locale and time zone the test runs.
    const QString first = ts::Formatters::time(plan.blocks[1].start, ts::TimeStyle::Short) + QStringLiteral(" Standup");
    EXPECT_TRUE(summary.contains(QStringLiteral("Plan: ") + first));
}

TEST(Intents, ApproveTakesTasksAndRemindersAndLeavesTheRestWaiting) {
    IntentFixture f;
    const auto proposal = [](const char* id, ProposalAction::Value action) {
        return Proposal{QString::fromLatin1(id),
                        StaffAgentID::tasks,
                        QStringLiteral("t"),
                        QStringLiteral("r"),
                        {std::move(action)},
                        1,
                        kNine};
    };
    // Two tasks, one reminder and one calendar block. The first task's priority of 9 is above the
    // scale, to show what happens to it on approval.
    const QList<Proposal> proposals{
        proposal("tasks|a", ProposalAction::CreateTask{QStringLiteral("File taxes"), {}, 9, {QStringLiteral("money")}}),
        proposal("calendar|b", ProposalAction::BlockTime{QStringLiteral("Focus"), kNine, 60}),
        proposal("inbox|c", ProposalAction::CreateReminder{QStringLiteral("Call Ann"), kNine.addDays(1)}),
        proposal("money|d", ProposalAction::CreateTask{QStringLiteral("Pay rent"), {}, 1, {}}),
    };
    f.chief.setProposals(proposals);
    EXPECT_EQ(f.perform(QStringLiteral("approve-suggestions")).text, QStringLiteral("Added 3 items to Tessaly."));
    // Only the block is left, so approved proposals leave the list and those of other kinds stay.
    EXPECT_EQ(f.chief.proposalCount(), 1);  // the calendar block waits
    ASSERT_EQ(f.secretary.tasks().size(), 2);
    EXPECT_EQ(f.secretary.tasks().first().title, QStringLiteral("File taxes"));
    EXPECT_EQ(f.secretary.tasks().first().priority, TaskPriority::urgent);  // clamped to 3
    ASSERT_EQ(f.secretary.reminders().size(), 1);
    EXPECT_EQ(f.secretary.reminders().first().reminderDate, kNine.addDays(1));
    // Reads the saved state back from the store, so the handled ids are shown to be written and
    // not merely held in memory. QJsonObject sorts its keys, hence the alphabetical order below.
    const auto saved = QJsonDocument::fromJson(*f.s.store.data(ChiefOfStaff::storeKey)).object();
    EXPECT_EQ(saved.value("handled").toObject().keys(),
              (QStringList{QStringLiteral("inbox|c"), QStringLiteral("money|d"), QStringLiteral("tasks|a")}));
    // The block is still waiting, but this intent does not take it, so the answer is the same as
    // for an empty list.
    EXPECT_EQ(f.perform(QStringLiteral("approve-suggestions")).text, QStringLiteral("Nothing to approve right now."));

    // This proposal was handled a moment ago under the same id. Setting it directly makes it open
    // to approval again, and a single one gives the singular wording.
    f.chief.setProposals({proposals[3]});
    EXPECT_EQ(f.perform(QStringLiteral("approve-suggestions")).text, QStringLiteral("Added 1 item to Tessaly."));
}

TEST(WidgetIntents, TheHandlerCompletesHabitsOnceAndAlwaysRefreshesAndFlushes) {
    IntentFixture f;
    const QUuid habit = QUuid::createUuid();
    const QUuid archived = QUuid::createUuid();
    QSet<QUuid> done;
    QStringList calls;
    // A reference to the services of the whole process. The functions set below capture this
    // test's local variables, so the copy on the next line must be put back before the test ends.
    WidgetIntentServices& services = widgetIntentServices();
    const WidgetIntentServices saved = services;
    services.logWater = [&](int glasses) { calls.append(QStringLiteral("water %1").arg(glasses)); };
    // Holds the one habit; the archived identifier is never listed, which is what makes it unknown
    // to the intent.
    services.activeHabits = [&] { return QList<QUuid>{habit}; };
    services.isHabitCompleted = [&](const QUuid& id, const QDateTime&) { return done.contains(id); };
    // A toggle and not a setter, as a second call for the same habit would undo the first. The
    // handler has to ask whether the habit is done before calling it.
    services.toggleHabitCompletion = [&](const QUuid& id, const QDateTime&) {
        calls.append(QStringLiteral("toggle"));
        done.contains(id) ? void(done.remove(id)) : void(done.insert(id));
    };
    services.refreshHub = [&] { calls.append(QStringLiteral("hub")); };
    // The future is already finished, so the intent does not have to wait for a write.
    services.written = [&] {
        calls.append(QStringLiteral("written"));
        return QtFuture::makeReadyFuture();
    };

    // Before the launch sequence installs the handler, widget intents do nothing.
    setWidgetIntentHandler({});
    // The call still answers with success, though none of the services is reached.
    EXPECT_TRUE(f.perform(QStringLiteral("log-glass")).ok());
    EXPECT_TRUE(calls.isEmpty());

    setWidgetIntentHandler(handleWidgetIntentAction);
    // Capitals without braces is the form the intent accepts; the lower-case spelling of the same
    // identifier is refused below.
    const QString upper = habit.toString(QUuid::WithoutBraces).toUpper();
    const auto complete = [&](const QString& id) {
        EXPECT_TRUE(f.perform(QStringLiteral("complete-habit"), {{QStringLiteral("habitID"), id}}).ok());
    };
    complete(upper);
    complete(upper);  // already done today: never taken back
    // The first call toggles, refreshes and writes. The second finds the habit done and skips the
    // toggle, but still refreshes and writes, in that order.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("hub"), QStringLiteral("written"),
                                  QStringLiteral("hub"), QStringLiteral("written")}));
    EXPECT_TRUE(done.contains(habit));
    // No active habit has that identifier (another letter case, an archived habit): refused.
    calls.clear();
    for (const QString& unknown : {upper.toLower(), archived.toString(QUuid::WithoutBraces).toUpper()}) {
        const Result refused = f.perform(QStringLiteral("complete-habit"), {{QStringLiteral("habitID"), unknown}});
        EXPECT_EQ(refused.status, Result::Status::invalid);
        EXPECT_EQ(refused.exitCode(), 2);
        EXPECT_TRUE(refused.text.contains(QStringLiteral("no active habit"))) << refused.text.toStdString();
    }
    // A refused identifier stops before the handler, so there is not even a refresh.
    EXPECT_TRUE(calls.isEmpty());

    calls.clear();
    EXPECT_TRUE(f.perform(QStringLiteral("log-glass")).ok());
    // One glass is logged per call, and the hub is refreshed after the change and before the
    // write, so what is written can include it.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("water 1"), QStringLiteral("hub"), QStringLiteral("written")}));

    // Ending focus acts on the shared session and not on the fixture's own, so the shared one has
    // to be running for this check.
    FocusSessionManager::shared().start(QStringLiteral("Write"), 30);
    EXPECT_TRUE(f.perform(QStringLiteral("end-focus")).ok());
    EXPECT_FALSE(FocusSessionManager::shared().current());

    // Without the wellness store, logging water fails instead of doing nothing.
    services.logWater = {};
    // An empty function stands for the absent store. The intent reports a failure here, unlike the
    // call without a handler above, which succeeded.
    EXPECT_EQ(f.perform(QStringLiteral("log-glass")).status, Result::Status::failed);
    // Without this, later tests would call functions that refer to variables that no longer exist.
    // The checks in this test are all EXPECT, so a failed one does not skip these two lines.
    services = saved;
    setWidgetIntentHandler({});
}
