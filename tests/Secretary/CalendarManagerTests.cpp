/*
 * Drives CalendarManager over a CalendarStore kept in a folder of the test home, and checks how
 * the store's authorization status decides what the manager reads and reports. The fixture writes
 * events straight into the store and installs a counting access prompt. The tests then set a
 * status where they need one, build a manager and compare its events, its flag and the prompt
 * count. The last test lets a separate Python process write to the same folder and waits for the
 * store's change signal before reading.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "tests/Support/TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace calendar_manager_tests {

using namespace ts;
using namespace ts::calendar;

class CalendarManagerTest : public testing::Test {
protected:
    // Declared before the store because members are built in declaration order and the store's
    // constructor is given it.
    Preferences prefs{test::homeFolder() + QStringLiteral("/prefs.json")};
    CalendarStore store{test::homeFolder() + QStringLiteral("/vdir"), prefs};
    int prompts = 0;

    // Makes a new calendar on each call, so two calls give events in two calendars. An event lasts
    // 1800 seconds: a 9:00 start ends at 9:30. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void addEvent(const QString& calendarTitle, const QString& title, const QDateTime& start) {
        auto cal = store.createCalendar(calendarTitle);
        ASSERT_TRUE(cal);
        Event e;
        e.calendarIdentifier = cal->identifier;
        e.title = title;
        e.startDate = start;
        e.endDate = start.addSecs(1800);
        ASSERT_TRUE(store.saveEvent(e));
    }
    // The lambda is a coroutine, so its captures live in the closure and not in the coroutine
    // frame; the closure must outlive a running prompt.
    void answerPrompt(bool answer) {
        store.setAccessPrompt([this, answer](EntityType) -> QCoro::Task<bool> {
            ++prompts;
            co_return answer;
        });
    }
};

TEST_F(CalendarManagerTest, ReadsEveryCalendarOnlyWithFullAccess) {
    const QDateTime nine = QDateTime(QDate(2024, 9, 2), QTime(9, 0), Qt::UTC);
    addEvent(QStringLiteral("Work"), QStringLiteral("Review"), nine);
    addEvent(QStringLiteral("Home"), QStringLiteral("Plumber"), nine.addSecs(3600));

    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::writeOnly);
    CalendarManager writeOnly(store);
    EXPECT_FALSE(writeOnly.isAuthorized());
    // Both events lie inside this window, so the empty result comes from the missing read access
    // and not from the range.
    EXPECT_TRUE(writeOnly.events(nine.addDays(-1), nine.addDays(1)).isEmpty());

    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::fullAccess);
    CalendarManager manager(store);
    ASSERT_TRUE(manager.isAuthorized());
    // This prompt would refuse. A true result with zero prompts therefore shows that full access
    // is answered without asking.
    answerPrompt(false);
    EXPECT_TRUE(test::run(manager.requestAccess()));
    EXPECT_EQ(prompts, 0);
    const auto events = manager.events(nine.addDays(-1), nine.addDays(1));
    ASSERT_EQ(events.size(), 2);
    // Events of different calendars come back in one list by start: 9:00 from Work, then 10:00
    // from Home.
    EXPECT_EQ(events[0].title, QStringLiteral("Review"));
    EXPECT_EQ(events[1].title, QStringLiteral("Plumber"));
}

TEST_F(CalendarManagerTest, PublishesTheAnswerToARequest) {
    CalendarManager manager(store);
    QSignalSpy spy(&manager, &CalendarManager::isAuthorizedChanged);
    answerPrompt(true);
    EXPECT_TRUE(test::run(manager.requestAccess()));
    EXPECT_TRUE(manager.isAuthorized());
    // One signal for the step from false to true.
    EXPECT_EQ(spy.count(), 1);

    // Denied earlier: false at once, no prompt, and the flag follows.
    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::denied);
    EXPECT_FALSE(test::run(manager.requestAccess()));
    EXPECT_FALSE(manager.isAuthorized());
    EXPECT_EQ(prompts, 1);

    // An error of the request reaches the caller and leaves the flag alone.
    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::notDetermined);
    store.setAccessPrompt([](EntityType) -> QCoro::Task<bool> {
        throw std::runtime_error("prompt failed");
        // Never reached, but the co_return makes the lambda a coroutine, so the exception travels
        // through the task.
        co_return true;
    });
    // (waitFor does not hand a coroutine's exception over, so the test catches it inside one.)
    auto threw = [&]() -> QCoro::Task<bool> {
        try {
            co_await manager.requestAccess();
        } catch (const std::runtime_error&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(test::run(threw()));
    EXPECT_FALSE(manager.isAuthorized());
    // A failed prompt is not stored as a refusal.
    EXPECT_EQ(store.authorizationStatus(EntityType::event), AuthorizationStatus::notDetermined);
}

TEST_F(CalendarManagerTest, EventsWrittenByAnIndependentToolAppear) {
    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::fullAccess);
    CalendarManager manager(store);
    // Set up before the peer starts, so that no change signalled meanwhile is missed.
    QSignalSpy changed(&store, &CalendarStore::changed);
    QProcess peer;
    peer.start(test::systemPython(), {QStringLiteral(TESSALY_SOURCE_DIR "/tests/System/data/vdir_peer.py"),
                                      QStringLiteral("write"), store.folder(), QStringLiteral("synced")});
    ASSERT_TRUE(peer.waitForFinished(20000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return changed.count() > 0; }, 3000));

    const QDateTime monday(QDate(2024, 5, 6), QTime(0, 0), Qt::UTC);
    const auto events = manager.events(monday, monday.addDays(7));
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[2].title, QStringLiteral("Peer daily check"));
    EXPECT_EQ(events[2].startDate, QDateTime(QDate(2024, 5, 8), QTime(14, 0), Qt::UTC));
    // The window from Tuesday 0:00 to Wednesday 0:00 leaves out the Wednesday 14:00 event.
    EXPECT_EQ(manager.events(monday.addDays(1), monday.addDays(2)).size(), 1);
}

}  // namespace calendar_manager_tests
