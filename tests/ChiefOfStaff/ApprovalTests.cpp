/*
 * Drives the chief of staff from a waiting proposal to its effect: a task, a reminder, a calendar
 * event or a moved application, and the message the user gets. Proposals are set, then approved
 * one by one or together, and the tests look at both the outcome and what remains waiting, handled
 * or remembered. Further tests cover the daily routine, from the time of its next run to the
 * notification on the desktop, and the texts given to the assistant. The fixture supplies a fixed
 * clock and replaces the shared notification centre, zone and locale for its lifetime. Calendar
 * tests must grant access before they expect an event.
 */
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Foundation/Calendar.h"
#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Life/LifeAdminRecords.h"
#include "tests/ChiefOfStaff/StaffFixture.h"
#include "tests/Support/NotificationServer.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace approval_tests {

using staff_test::utc;
using A = ProposalAction;

namespace {

// The defaults matter to the tests below: priority 2 is high enough for the morning notification,
// and "why" is the reason that appears in the assistant's list of suggestions.
Proposal proposal(const QString& id, A::Value action, int priority = 2, const QString& title = QStringLiteral("T")) {
    return Proposal{id,       StaffAgentID::tasks, title, QStringLiteral("why"), {std::move(action)},
                    priority, utc(2024, 5, 6, 8)};
}

// A chief of staff whose notifications go to a centre of the test's own; en_US, UTC.
struct Approvals : staff_test::StaffFixture {
    std::unique_ptr<ts::notifications::NotificationCenter> center;
    // The default bus address leads nowhere, so no test reaches the desktop of the machine it runs
    // on unless it passes an address of its own.
    explicit Approvals(QString busAddress = QStringLiteral("unix:path=/nonexistent")) {
        // Zone and locale are global and shape the dates and times in the messages, so they are
        // fixed here and reset in the destructor.
        ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        // The centre reads the fixture's clock on each call, so notifications and the chief of
        // staff agree on the time.
        center = std::make_unique<ts::notifications::NotificationCenter>(ts::notifications::NotificationCenter::Options{
            ts::notifications::NotificationCenter::defaultFolder(), nullptr, [this] { return clock; },
            std::move(busAddress), &s.protection});
        ts::notifications::NotificationCenter::setSharedForTesting(center.get());
        // Permission is granted beforehand, as there is nobody to answer a prompt.
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
    }
    ~Approvals() {
        // The shared pointer does not own the centre. It is cleared in the destructor's body,
        // which runs before the members are destroyed, so it does not point at a centre that is
        // gone.
        ts::notifications::NotificationCenter::setSharedForTesting(nullptr);
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
    void grantCalendar() {
        // The store's answer is set first, then the calendar asks for it. In the other order the
        // request would be met with the old status.
        calendarStore.setAuthorizationStatus(ts::calendar::EntityType::event,
                                             ts::calendar::AuthorizationStatus::fullAccess);
        ts::test::run(calendar.requestAccess());
    }
    // The events of the vdir as python3-icalendar reads them.
    QJsonArray peerEvents() {
        QProcess p;
        p.start(ts::test::systemPython(), {QStringLiteral(TESSALY_SOURCE_DIR "/tests/System/data/vdir_peer.py"),
                                           QStringLiteral("read"), calendarStore.folder()});
        EXPECT_TRUE(p.waitForFinished(20000));
        // Output that is not JSON gives an empty array, so a failed script shows up as a wrong
        // number of events.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
};

}  // namespace

// Calls apply directly, which carries out an action without a proposal having to wait in the list.
TEST(ChiefOfStaffApproval, EachActionIsCarriedOutWithItsMessage) {
    Approvals f;
    // Tasks: priority limited to 0…3, category work.
    EXPECT_EQ(f.chief.apply({A::CreateTask{QStringLiteral("File"), std::nullopt, 7, {QStringLiteral("x")}}}),
              (ApprovalOutcome{true, QStringLiteral("Added task \u201CFile\u201D.")}));
    // Out of range at the other end: -2 is raised to the lowest priority, as 7 above is lowered to
    // the highest.
    f.chief.apply({A::CreateTask{QStringLiteral("Low"), std::nullopt, -2, {}}});
    ASSERT_EQ(f.secretary.tasks().size(), 2);
    EXPECT_EQ(f.secretary.tasks()[0].priority, TaskPriority::urgent);
    EXPECT_EQ(f.secretary.tasks()[0].category, TaskCategory::work);
    EXPECT_EQ(f.secretary.tasks()[1].priority, TaskPriority::low);

    // A reminder answers with the time alone and schedules its one notification.
    const ApprovalOutcome reminded = f.chief.apply({A::CreateReminder{QStringLiteral("Call"), utc(2024, 5, 7, 15)}});
    // The space before "PM" differs with the locale data, ordinary or narrow, so only the two ends
    // of the message are compared.
    EXPECT_TRUE(reminded.message.startsWith(QStringLiteral("Reminder set for 3:00"))) << reminded.message;
    EXPECT_TRUE(reminded.message.endsWith(QStringLiteral("PM."))) << reminded.message;
    ASSERT_EQ(f.secretary.reminders().size(), 1);
    const auto pending = f.center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    // The reminder's id doubles as the identifier of its notification, which ties the two
    // together.
    EXPECT_EQ(pending[0].identifier, ts::json::uuidText(f.secretary.reminders()[0].id));

    // Rescheduling counts the tasks that still exist.
    const QUuid a = f.secretary.tasks()[0].id, b = f.secretary.tasks()[1].id;
    const QDateTime monday = utc(2024, 5, 13, 9);
    // The unknown id stands between the two real ones, so the test also shows that it is skipped
    // and does not stop the loop. Three ids are given and two tasks are reported.
    EXPECT_EQ(f.chief.apply({A::RescheduleTasks{{a, QUuid::createUuid(), b}, monday}}).message,
              QStringLiteral("Moved 2 tasks to Monday."));
    EXPECT_EQ(f.secretary.tasks()[1].dueDate, monday);
    // The singular form for a single task.
    EXPECT_EQ(f.chief.apply({A::RescheduleTasks{{a}, monday}}).message, QStringLiteral("Moved 1 task to Monday."));

    // An application moves with a line of notes per move; an unknown status refuses.
    JobApplication acme;
    acme.company = QStringLiteral("Acme");
    acme.position = QStringLiteral("Engineer");
    acme.dateApplied = acme.lastUpdated = utc(2024, 5, 1, 9);
    // The record is written under the manager's own key and then loaded, in that order, since
    // load() reads what is stored.
    f.s.store.setData(ts::json::encode(QList<JobApplication>{acme}).value(), CareerManager::applicationsKey);
    f.career.load();
    EXPECT_EQ(f.chief.apply({A::UpdateApplication{acme.id, QStringLiteral("Applied"), QStringLiteral("Thanks")}}),
              (ApprovalOutcome{true, QStringLiteral("Acme moved to Applied.")}));
    // The notes were empty, so the first line starts without a line break. Its date comes from the
    // fixture's clock.
    EXPECT_EQ(f.career.jobApplications()[0].notes,
              QStringLiteral("May 6, 2024: moved to Applied from email \u201CThanks\u201D."));
    EXPECT_EQ(f.career.jobApplications()[0].lastUpdated, f.clock);
    f.chief.apply({A::UpdateApplication{acme.id, QStringLiteral("Interview"), QStringLiteral("Next steps")}});
    // The second move adds its line below the first and does not replace it.
    EXPECT_EQ(f.career.jobApplications()[0].notes.split(u'\n').size(), 2);
    EXPECT_EQ(f.career.jobApplications()[0].status, ApplicationStatus::interview);
    // The status has to match in letter case: "interview" is refused although "Interview" was
    // accepted above. An unknown status and an unknown application share one message.
    for (const A::UpdateApplication& bad : {A::UpdateApplication{acme.id, QStringLiteral("interview"), {}},
                                            A::UpdateApplication{QUuid::createUuid(), QStringLiteral("Applied"), {}}})
        EXPECT_EQ(f.chief.apply({bad}), (ApprovalOutcome{false, QStringLiteral("That application no longer exists.")}));
    EXPECT_EQ(f.career.jobApplications()[0].status, ApplicationStatus::interview);
}

// A time block without calendar access writes nothing and stays waiting; with access it
// is an event of the vdir that an independent reader sees, and it teaches a preference.
TEST(ChiefOfStaffApproval, TimeBlocksNeedTheCalendarAndTeachTheFocusPreference) {
    Approvals f;
    const Proposal block = proposal(QStringLiteral("calendar|focus|1"),
                                    A::BlockTime{QStringLiteral("Focus time"), utc(2024, 5, 6, 14), 45});
    f.chief.setProposals({block});
    const ApprovalOutcome refused = f.chief.approve(block);
    EXPECT_EQ(refused, (ApprovalOutcome{false, QStringLiteral("Couldn't add to your calendar. Allow calendar access "
                                                              "in Life \u203A Connected Apps.")}));
    // Missing access is something the user can put right, so the proposal stays in the list, is
    // not marked as handled and teaches nothing. Were it handled, it could not be offered again.
    EXPECT_EQ(f.chief.proposals(), QList<Proposal>{block});
    EXPECT_TRUE(f.chief.handled().isEmpty());
    EXPECT_TRUE(f.chief.memory().isEmpty());
    EXPECT_TRUE(f.calendarStore.events(utc(2024, 5, 6, 0), utc(2024, 5, 7, 0)).isEmpty());

    f.grantCalendar();
    // The very same proposal is approved again, which works because the refusal left no trace.
    const ApprovalOutcome blocked = f.chief.approve(block);
    EXPECT_TRUE(blocked.succeeded);
    EXPECT_TRUE(blocked.message.startsWith(QStringLiteral("Blocked 45 min on May 6, 2024"))) << blocked.message;
    EXPECT_TRUE(f.chief.proposals().isEmpty());
    EXPECT_TRUE(f.chief.handled().contains(block.id));
    // The events are read from the files by another program, so a mistake made alike in writing
    // and reading would not stay hidden.
    const QJsonArray events = f.peerEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][QStringLiteral("summary")], QStringLiteral("Focus time"));
    EXPECT_EQ(events[0][QStringLiteral("description")], QStringLiteral("Scheduled by Tessaly"));
    EXPECT_EQ(events[0][QStringLiteral("start")], QStringLiteral("2024-05-06T14:00:00+00:00"));
    // The end is the start plus the 45 minutes of the block.
    EXPECT_EQ(events[0][QStringLiteral("end")], QStringLiteral("2024-05-06T14:45:00+00:00"));

    // 11:59 teaches the morning; a later afternoon block adds nothing.
    f.chief.approve(proposal(QStringLiteral("b"), A::BlockTime{QStringLiteral("F"), utc(2024, 5, 7, 11, 59), 30}));
    f.chief.approve(proposal(QStringLiteral("c"), A::BlockTime{QStringLiteral("F"), utc(2024, 5, 8, 15), 30}));
    // These two proposals were not in the waiting list; approve carries out the one it is given.
    // The texts are collected because a fact holds more than its text.
    QStringList facts;
    for (const MemoryFact& fact : f.chief.memory()) facts << fact.text;
    EXPECT_EQ(facts, QStringList{QStringLiteral("Prefers focus time in the afternoon")});
}

// Other failures are final: the subject is handled and its twins go with it.
TEST(ChiefOfStaffApproval, AMissingApplicationIsHandledForGood) {
    Approvals f;
    // No applications are loaded and the id is random, so this move cannot find its target.
    const Proposal move = proposal(QStringLiteral("career|stage|x|Applied"),
                                   A::UpdateApplication{QUuid::createUuid(), QStringLiteral("Applied"), {}});
    // The same proposal twice. Both copies go with one approval because they are matched by id.
    f.chief.setProposals({move, move});
    EXPECT_EQ(f.chief.approve(move), (ApprovalOutcome{false, QStringLiteral("That application no longer exists.")}));
    EXPECT_TRUE(f.chief.proposals().isEmpty());
    // The handled map keeps the moment of the decision under the proposal's id, also for an action
    // that failed.
    EXPECT_EQ(f.chief.handled().value(move.id), f.clock);
}

TEST(ChiefOfStaffApproval, ApproveAllTakesTasksAndRemindersOnly) {
    Approvals f;
    const Proposal task = proposal(QStringLiteral("t"), A::CreateTask{QStringLiteral("T"), {}, 1, {}});
    const Proposal reminder =
        proposal(QStringLiteral("r"), A::CreateReminder{QStringLiteral("R"), utc(2024, 5, 6, 18)});
    const Proposal block = proposal(QStringLiteral("b"), A::BlockTime{QStringLiteral("B"), utc(2024, 5, 6, 14), 30});
    // A calendar block waits for a decision of its own, so with nothing else in the list approving
    // everything does nothing.
    f.chief.setProposals({block});
    // Setting the proposals has queued a save. It is flushed first, so that whatever is pending
    // afterwards would come from approveAll.
    f.s.store.flush();
    EXPECT_EQ(f.chief.approveAll(), 0);
    EXPECT_FALSE(f.s.store.hasPending(ChiefOfStaff::storeKey));  // nothing saved
    f.chief.setProposals({task, block, reminder, task});         // the same id twice goes once
    QStringList failures;
    // Four entries but two approvals: one task, its repeat not counted, and one reminder.
    EXPECT_EQ(f.chief.approveAll(&failures), 2);
    EXPECT_TRUE(failures.isEmpty());
    // The block is still waiting after the others have gone.
    EXPECT_EQ(f.chief.proposals(), QList<Proposal>{block});
    EXPECT_EQ(f.secretary.tasks().size(), 1);
    EXPECT_EQ(f.secretary.reminders().size(), 1);
}

TEST(ChiefOfStaffApproval, FocusBlocksGoToTheCalendarOnce) {
    Approvals f;
    // Makes a focus block of 45 minutes on 6 May from a title and an hour. The title also forms
    // the id, so two blocks with different titles stay distinct.
    const auto focus = [](const char* title, int hour) {
        return PlanBlock{QStringLiteral("focus|") + QString::fromLatin1(title),
                         QString::fromLatin1(title),
                         utc(2024, 5, 6, hour),
                         utc(2024, 5, 6, hour, 45),
                         PlanBlock::Kind::focus,
                         0.8,
                         QString::fromLatin1(title)};
    };
    // Only "Write" is still ahead by the fixture's clock; the 8:00 block counts as begun and is
    // left out, hence one block in the message further down.
    f.chief.setPlan(DayPlan{{focus("Started", 8), focus("Write", 11)}, {}, {}}, {});
    EXPECT_EQ(f.chief.addFocusBlocksToCalendar(),
              (ApprovalOutcome{false, QStringLiteral("Allow calendar access in Life \u203A Connected Apps first.")}));
    // The refused call above has not used up the block: once access is granted it is added.
    f.grantCalendar();
    EXPECT_EQ(f.chief.addFocusBlocksToCalendar(),
              (ApprovalOutcome{true, QStringLiteral("Added 1 focus block to your calendar.")}));
    // The block has been added by now, so a second call finds nothing to do and the user does not
    // get the event twice.
    EXPECT_EQ(f.chief.addFocusBlocksToCalendar(),
              (ApprovalOutcome{false, QStringLiteral("No upcoming focus blocks to add.")}));
    const auto events = f.calendarStore.events(utc(2024, 5, 6, 0), utc(2024, 5, 7, 0));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, QStringLiteral("Focus: Write"));
    // These notes differ from the "Scheduled by Tessaly" of an approved time block, so the two
    // kinds of event can be told apart.
    EXPECT_EQ(events[0].notes, QStringLiteral("Planned by Tessaly"));
}

// The run time is the next half past seven on the local clock, strictly after the given moment. At
// 7:30 exactly the answer is the next day, so a run that starts on time does not schedule itself
// again at once.
TEST(ChiefOfStaffRoutines, TheNextRunIsTheNextHalfPastSeven) {
    ts::Calendar::setDefaultTimeZone(QTimeZone("Europe/Berlin"));
    const QTimeZone berlin("Europe/Berlin");
    const auto local = [&](int d, int h, int m, int s = 0) {
        return QDateTime(QDate(2024, 3, d), QTime(h, m, s), berlin);
    };
    EXPECT_EQ(ChiefOfStaff::nextRoutineRun(local(4, 6, 0)), local(4, 7, 30));
    EXPECT_EQ(ChiefOfStaff::nextRoutineRun(local(4, 7, 30)), local(5, 7, 30));
    // In the night to 31 March 2024 Berlin moves from UTC+1 to UTC+2. Half past seven is then 5:30
    // UTC, 22.5 hours after 8:00 the day before; adding 24 hours to the last 7:30 would give 8:30.
    EXPECT_EQ(ChiefOfStaff::nextRoutineRun(local(30, 8, 0)), local(31, 7, 30));  // across the clock change
    EXPECT_EQ(ChiefOfStaff::nextRoutineRun(local(30, 8, 0)).toUTC(),
              QDateTime(QDate(2024, 3, 31), QTime(5, 30), Qt::UTC));
    // There is no fixture here, so the zone is reset by hand.
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

TEST(ChiefOfStaffRoutines, TheBriefNotificationNamesTheImportantSuggestions) {
    Approvals f;
    // Sets one proposal per priority, titled by its position, and returns the notification's text,
    // or "none" if there is nothing to notify about.
    const auto withPriorities = [&](QList<int> priorities) {
        QList<Proposal> list;
        for (int i = 0; i < priorities.size(); ++i)
            list << proposal(QStringLiteral("p%1").arg(i), A::CreateTask{}, priorities[i],
                             QStringLiteral("P%1").arg(i));
        f.chief.setProposals(list);
        const auto request = f.chief.morningBriefNotification();
        return request ? request->content.body : QStringLiteral("none");
    };
    struct Case {
        QList<int> priorities;
        QString body;
    };
    // Priorities from 2 up count as important. In 3, 1, 2 these are P0 and P2, so one more is
    // mentioned after P0. In 2, 2, 3 the first in the list is named, although P2 ranks higher.
    const QList<Case> cases{
        {{1, 1}, QStringLiteral("none")},
        {{2}, QStringLiteral("P0")},
        {{3, 1, 2}, QStringLiteral("P0 and 1 more suggestion.")},
        {{2, 2, 3}, QStringLiteral("P0 and 2 more suggestions.")},
    };
    for (const Case& c : cases) EXPECT_EQ(withPriorities(c.priorities), c.body);
    // The chief of staff still holds the proposals of the last case, so this request depends on
    // the loop having run.
    const auto request = f.chief.morningBriefNotification();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->identifier, QStringLiteral("tessaly.cos.brief"));
    EXPECT_EQ(request->content.title, QStringLiteral("Your morning brief is ready"));
    // The request carries no trigger, so no later time is attached to it.
    EXPECT_FALSE(request->trigger);

    f.s.preferences.set(DayPlannerSettings::morningNotificationKey, QStringLiteral("no"));
    EXPECT_TRUE(f.chief.morningBriefNotification());  // not a Boolean: still on
    f.s.preferences.set(DayPlannerSettings::morningNotificationKey, false);
    EXPECT_FALSE(f.chief.morningBriefNotification());
}

// How a fired task completes. The scheduler deletes a task once it has completed, so
// the answer is taken from its signal, never read from the task afterwards.
std::optional<bool> completionOf(ts::BackgroundTask* task) {
    // A task may complete while it is being fired. Its signal has then gone out already, and
    // waiting for it would run into the timeout.
    if (task->isCompleted()) return task->completion();
    std::optional<bool> result;
    // The connection ends with this object. Without it a late signal would write to a local
    // variable that no longer exists.
    QObject context;
    QObject::connect(task, &ts::BackgroundTask::completed, &context, [&result](bool ok) { result = ok; });
    ts::test::waitUntil([&] { return result.has_value(); });
    // After a timeout the result is empty, which equals neither true nor false, so both kinds of
    // expectation fail.
    return result;
}

// The task schedules the next run before it refreshes; an expired run or a task of
// another kind completes with failure.
TEST(ChiefOfStaffRoutines, TheBackgroundTaskSchedulesFirstThenRefreshes) {
    Approvals f;
    ts::BackgroundTaskScheduler scheduler(QDir(ts::test::homeFolder()).filePath(QStringLiteral("tasks.json")));
    const QString id = QStringLiteral("app.test.routines");
    QList<ts::BackgroundTaskRequest> seenDuringRefresh;
    ChiefOfStaff::Sources sources;
    // The refresh calls this source while it is running, which makes it a probe: it records what
    // the scheduler has pending at that moment.
    sources.connectedSignals = [&](const QDateTime&) {
        seenDuringRefresh = scheduler.pendingRequests();
        return QList<ConnectedSignal>{};
    };
    f.chief.setSources(sources);
    // The handler has to be registered before the task is fired. It passes the scheduling in as a
    // callback, so handleRoutineTask decides when the next run is booked.
    scheduler.registerTask(id, [&](ts::BackgroundTask* task) {
        f.chief.handleRoutineTask(task, [&] { ChiefOfStaff::scheduleRoutineRefresh(scheduler, id, f.clock); });
    });

    EXPECT_EQ(completionOf(scheduler.fireForTesting(id)), true);
    // The next run was already booked when the refresh asked for its signals. A refresh that
    // breaks off therefore does not end the series of runs.
    ASSERT_EQ(seenDuringRefresh.size(), 1);
    EXPECT_EQ(seenDuringRefresh[0].earliestBeginDate, utc(2024, 5, 7, 7, 30));
    EXPECT_EQ(f.chief.lastRefresh(), f.clock);

    ts::BackgroundTask* task = scheduler.fireForTesting(id);
    // The task expires right after it was fired, before completionOf begins to wait.
    scheduler.expireForTesting(id);
    EXPECT_EQ(completionOf(task), false);
    // Still one request: the expired run leaves the next one booked, and booking again under the
    // same id does not pile up.
    EXPECT_EQ(scheduler.pendingRequests().size(), 1);

    EXPECT_EQ(completionOf(scheduler.fireForTesting(id, ts::BackgroundTask::Kind::processing)), false);
}

TEST(ChiefOfStaffRoutines, ABriefReachesTheDesktopNotificationServer) {
    // A notification server on a private bus takes the place of the desktop and records the calls
    // it gets.
    ts::test::NotificationServer server(QStringLiteral("morning-brief-test"));
    server.start();
    if (!server.isRunning()) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");
    Approvals f(server.address());
    f.chief.setProposals({proposal(QStringLiteral("p"), A::CreateTask{}, 2, QStringLiteral("Pay Water"))});
    // The calls made so far are counted first, so only a newer one is taken for the brief.
    const auto before = server.notifyCalls().size();
    f.chief.notifyMorningBrief();
    // Posting the brief hands it to the centre; this delivers whatever is due.
    f.center->deliverDueNotifications();
    // The call travels over the bus to another process, so it has to be waited for. The assertion
    // also guards first() below, which needs at least one new call.
    ASSERT_TRUE(ts::test::waitUntil([&] { return server.notifyCalls().size() > before; }));
    const auto call = server.notifyCalls().mid(before).first();
    EXPECT_EQ(call.summary, QStringLiteral("Your morning brief is ready"));
    EXPECT_EQ(call.body, QStringLiteral("Pay Water"));
}

TEST(ChiefOfStaffAssistant, PlanPeopleAndMoneyBlocks) {
    Approvals f;
    // With nothing planned or waiting both headings stay and say so, so the assistant is told that
    // the lists are empty.
    EXPECT_EQ(f.chief.assistantContext(),
              QStringLiteral("TODAY'S PLAN\nNo blocks.\nSUGGESTIONS AWAITING APPROVAL\nNone."));
    QList<Proposal> ten;
    for (int i = 0; i < 10; ++i)
        ten << proposal(QStringLiteral("p%1").arg(i), A::CreateTask{}, 1, QStringLiteral("P%1").arg(i));
    f.chief.setProposals(ten);
    f.chief.setPlan(DayPlan{{PlanBlock{QStringLiteral("m"), QStringLiteral("Sync"), utc(2024, 5, 6, 9),
                                       utc(2024, 5, 6, 9, 30), PlanBlock::Kind::meeting, 0.5, std::nullopt}},
                            {},
                            QStringLiteral("Short night.")},
                    {});
    const QStringList plan = f.chief.assistantContext().split(u'\n');
    // Twelve lines: the plan's heading, its one block, the note about the night, the heading of
    // the suggestions and eight of the ten suggestions, P0 to P7.
    ASSERT_EQ(plan.size(), 12);
    EXPECT_TRUE(plan[1].startsWith(QStringLiteral("9:00"))) << plan[1];
    EXPECT_TRUE(plan[1].endsWith(QStringLiteral(" meeting: Sync"))) << plan[1];
    // An en dash joins start and end. The line is compared in parts because the spacing inside the
    // times depends on the locale data.
    EXPECT_TRUE(plan[1].contains(QStringLiteral("\u2013")));
    EXPECT_EQ(plan[2], QStringLiteral("Short night."));
    EXPECT_EQ(plan[4], QStringLiteral("- [Tasks] P0: why"));
    EXPECT_EQ(plan[11], QStringLiteral("- [Tasks] P7: why"));

    // People: the whole directory counted, the ones who need attention listed.
    const auto contact = [&](const char* name, const char* company, std::optional<QDateTime> last,
                             std::optional<QDateTime> followUp) {
        NetworkingContact c;
        c.id = QUuid::createUuid();
        c.name = QString::fromLatin1(name);
        c.email = c.name.toLower() + QStringLiteral("@x.org");
        c.company = QString::fromLatin1(company);
        c.lastContactDate = last;
        c.followUpDate = followUp;
        return c;
    };
    // The times hang on the fixture's clock, since both the need for attention and the label are
    // judged against it. Ann has never been contacted and her follow-up is past. Bob is left out:
    // contacted yesterday, with a follow-up still ahead. Cy has no follow-up date but is listed
    // for the 45 days of silence, which lead back to 22 March.
    const QList<NetworkingContact> network{
        contact("Ann", "", std::nullopt, f.clock.addSecs(-3600)),        // due an hour ago
        contact("Bob", "", f.clock.addDays(-1), f.clock.addSecs(3600)),  // strong, due in an hour
        contact("Cy", "Initech", f.clock.addDays(-45), std::nullopt),    // fading
    };
    f.s.store.setData(ts::json::encode(network).value(), CareerManager::networkingKey);
    f.career.load();
    const QStringList people = f.chief.peopleContext().split(u'\n');
    ASSERT_EQ(people.size(), 3) << f.chief.peopleContext();
    EXPECT_EQ(people[0], QStringLiteral("PEOPLE (3 total)"));
    // Without a company there are no brackets, and without a last contact no date.
    EXPECT_EQ(people[1], QStringLiteral("- Ann: New"));
    EXPECT_EQ(people[2], QStringLiteral("- Cy (Initech): Fading, last contact Mar 22, 2024"));
    // Twelve who need attention and one who does not: all counted, ten listed.
    QList<NetworkingContact> crowd{network[1]};
    // The padded numbers run from Late00 to Late11, each with a follow-up a minute overdue.
    for (int i = 0; i < 12; ++i)
        crowd << contact(qPrintable(QStringLiteral("Late%1").arg(i, 2, 10, QChar(u'0'))), "", std::nullopt,
                         f.clock.addSecs(-60));
    // Storing under the same key and loading again replaces the first directory.
    f.s.store.setData(ts::json::encode(crowd).value(), CareerManager::networkingKey);
    f.career.load();
    const QStringList many = f.chief.peopleContext().split(u'\n');
    // The heading and ten people. Bob comes first in the directory but needs no attention, so the
    // ten places go to Late00 to Late09.
    ASSERT_EQ(many.size(), 11);
    EXPECT_EQ(many[0], QStringLiteral("PEOPLE (13 total)"));
    EXPECT_EQ(many[10], QStringLiteral("- Late09: New"));  // in directory order

    // Without a source for money the totals are zeros, and the text ends with a line break because
    // no bills follow.
    EXPECT_EQ(
        f.chief.moneyContext(),
        QStringLiteral("MONEY\nSpent this month: 0 (last month 0). Subscriptions: 0/month (0). Due in 30 days: 0.\n"));
    MoneySummary summary;
    // The amounts are chosen to show the rounding to whole units: 1234.4 becomes 1234 and 99.5
    // becomes 100.
    summary.spentThisMonth = 1234.4;
    summary.spentLastMonth = 99.5;
    summary.subscriptionsMonthly = 52;
    summary.subscriptionCount = 3;
    for (int i = 0; i < 9; ++i)
        summary.upcoming << MoneySummary::Due{QStringLiteral("Bill %1").arg(i), 10.6, utc(2024, 5, 20, 9),
                                              QStringLiteral("Renewal")};
    ChiefOfStaff::Sources sources;
    sources.moneySummary = [&](const QDateTime&) { return summary; };
    f.chief.setSources(sources);
    const QStringList money = f.chief.moneyContext().split(u'\n');
    ASSERT_EQ(money.size(), 10);
    // The amount due covers all nine bills and is rounded once, after adding: 9 times 10.6 is
    // 95.4, shown as 95. Adding the rounded amounts would give 99.
    EXPECT_EQ(money[1],
              QStringLiteral("Spent this month: 1234 (last month 100). Subscriptions: 52/month (3). Due in 30 "
                             "days: 95."));
    // A single bill is rounded by itself, so 10.6 appears as 11.
    EXPECT_EQ(money[2], QStringLiteral("- Renewal: Bill 0 11 on May 20, 2024"));

    Subscription weekly;
    weekly.amount = 12;
    weekly.billingCycle = SubscriptionCycle::weekly;
    Subscription lifetime = weekly;
    lifetime.billingCycle = SubscriptionCycle::lifetime;
    // A week's cost is spread over the year: 12 times 52 weeks, divided by 12 months, is 52. A
    // lifetime purchase has no monthly cost, although its amount is the same 12.
    EXPECT_EQ(MoneySummary::monthlyCost(weekly), 52);
    EXPECT_EQ(MoneySummary::monthlyCost(lifetime), 0);
}

TEST(ChiefOfStaffAssistant, MemoryCaptureAndTheMemoryBlock) {
    struct Case {
        const char* message;
        // Nothing means that the message is not taken as a request to remember, or that too little
        // is left of it.
        std::optional<QString> fact;
    };
    // The opening words are matched in any letter case and cut off with the closing punctuation,
    // and the first letter is raised; for the German sharp s that gives two letters. At least
    // three characters must remain, counted as a reader sees them, so "ab" and two emoji are too
    // short. A final "that" with nothing after it is kept as the fact itself.
    const QList<Case> cases{
        {"PLEASE Remember That my sister is Ann!", QStringLiteral("My sister is Ann")},
        {"remember: ab.", std::nullopt},
        {"I will remember this", std::nullopt},
        {"please remember that", QStringLiteral("That")},
        {"  remember \u00dfauce is fine\n", QStringLiteral("SSauce is fine")},
        {"remember \U0001F600\U0001F600!", std::nullopt},  // two characters, four code units
        {"remember \U0001F600ok", QStringLiteral("\U0001F600ok")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChiefOfStaff::captureMemory(QString::fromUtf8(c.message)), c.fact) << c.message;

    // Memory needs only a store, so the chief of staff is built here without calendar, secretary
    // or notifications.
    design_test::ProtectedStore s;
    ChiefOfStaff chief(s.store);
    // Without facts there is no heading either, so nothing is added to the prompt.
    EXPECT_EQ(chief.memoryPromptText(), QString());
    for (int i = 0; i < 20; ++i) chief.addMemory(QStringLiteral("Fact %1").arg(i), MemoryFact::Kind::other);
    const QStringList lines = chief.memoryPromptText().split(u'\n');
    // The heading and the 15 newest of the 20 facts, latest first, from Fact 19 down to Fact 5.
    // The older ones are left out of the prompt, which keeps its length bounded.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("What the user has asked you to remember:"));
    EXPECT_EQ(lines[1], QStringLiteral("- Fact 19"));
    EXPECT_EQ(lines[15], QStringLiteral("- Fact 5"));
}

}  // namespace approval_tests
