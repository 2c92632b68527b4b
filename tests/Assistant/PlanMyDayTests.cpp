/*
 * Checks the day planner from its text rules up to a generated plan whose blocks go into a
 * calendar store. The fixture puts a calendar manager over a store in the test home folder and
 * gives the model the fake provider, the secretary, a profile function and a fixed clock. Each
 * generation needs its reply queued first; the tests then read the prompt that was sent, the plan
 * or error that came back, and the events that were written. The rules test changes the global
 * locale and time zone and clears both at the end.
 */
#include "Tessaly/Assistant/PlanMyDay.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "tests/Assistant/AssistantFixture.h"

#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace plan_my_day_tests {

// The manager is built on the store and the model on the manager, so they are declared in that
// order and destroyed in reverse.
struct PlanMyDayTest : AssistantFixture {
    std::unique_ptr<ts::calendar::CalendarStore> calendars;
    std::unique_ptr<CalendarManager> calendar;
    std::unique_ptr<PlanMyDayModel> model;

    void SetUp() override {
        AssistantFixture::SetUp();
        calendars = std::make_unique<ts::calendar::CalendarStore>(
            QDir(ts::test::homeFolder()).filePath(QStringLiteral("Calendars")), prefs);
        // Full access is set before anything uses the store, so reading and adding events is not
        // held up by a missing permission.
        calendars->setAuthorizationStatus(ts::calendar::EntityType::event,
                                          ts::calendar::AuthorizationStatus::fullAccess);
        calendar = std::make_unique<CalendarManager>(*calendars);
        model = std::make_unique<PlanMyDayModel>(
            ai, *secretary, *calendar,
            [] {
                // First name, last name and headline are what the prompt's user line is made from.
                UserProfile p;
                p.firstName = QStringLiteral("Ada");
                p.lastName = QStringLiteral("Lovelace");
                p.headline = QStringLiteral("Engineer");
                return p;
            },
            clockFunction());
    }
};

}  // namespace plan_my_day_tests
using namespace plan_my_day_tests;

TEST(PlanMyDayRules, KeysTintsAndTimes) {
    // The category is not part of the key, so two blocks that differ in category alone count as
    // the same block.
    EXPECT_EQ(plan_my_day::blockKey({QStringLiteral("09:00"), QStringLiteral("10:30"), QStringLiteral("Deep work"),
                                     QStringLiteral("Focus")}),
              QStringLiteral("09:00|10:30|Deep work"));
    EXPECT_EQ(plan_my_day::categoryTint(QStringLiteral("Focus")), QStringLiteral("indigo"));
    EXPECT_EQ(plan_my_day::categoryTint(QStringLiteral("meeting")), QStringLiteral("blue"));
    EXPECT_EQ(plan_my_day::categoryTint(QStringLiteral("Admin")), QStringLiteral("blue"));
    const QDateTime now(QDate(2024, 5, 6), QTime(8, 0), QTimeZone("Europe/Berlin"));
    // A parsed time has no zone of its own; the default is set to the zone of the given day so
    // that 09:30 means 09:30 there.
    ts::Calendar::setDefaultTimeZone(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(plan_my_day::parseTime(QStringLiteral("09:30"), now),
              QDateTime(QDate(2024, 5, 6), QTime(9, 30), QTimeZone("Europe/Berlin")));
    // A 12-hour form, an hour without minutes and an hour past 23 all give no value, so the caller
    // has to handle its absence.
    EXPECT_FALSE(plan_my_day::parseTime(QStringLiteral("9:30 AM"), now));
    EXPECT_FALSE(plan_my_day::parseTime(QStringLiteral("9"), now));
    EXPECT_FALSE(plan_my_day::parseTime(QStringLiteral("25:00"), now));
    // Shown in the locale's own time form, like every other time on screen.
    const AITimeBlock block{QStringLiteral("09:30"), QStringLiteral("14:00"), QStringLiteral("Deep work"),
                            QStringLiteral("Focus")};
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    // The English form puts a narrow no-break space before AM and PM, so a plain space in the
    // expected text would not match.
    EXPECT_EQ(plan_my_day::blockTimes(block, now), QStringLiteral("9:30\u202fAM–2:00\u202fPM"));
    ts::Calendar::setDefaultLocale(QStringLiteral("de_DE"));
    EXPECT_EQ(plan_my_day::blockTimes(block, now), QStringLiteral("09:30–14:00"));
    // A start that cannot be read is shown as the model wrote it, and the end is still formatted.
    EXPECT_EQ(plan_my_day::blockTimes({QStringLiteral("soon"), QStringLiteral("14:00"), {}, {}}, now),
              QStringLiteral("soon–14:00"));
    ts::Calendar::setDefaultLocale(QString());
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

TEST_F(PlanMyDayTest, GeneratesFromTodaysContextAndAddsBlocksToTheCalendar) {
    // Due on the 5th while the clock stands on the 6th, so it must be listed as overdue, with its
    // priority in brackets.
    secretary->addTask(SecretaryTask{QUuid::createUuid(),
                                     QStringLiteral("File taxes"),
                                     {},
                                     at(5, 9, 0),
                                     TaskPriority::high,
                                     TaskCategory::general,
                                     false,
                                     {},
                                     {},
                                     {},
                                     clock});
    // The first two blocks are identical, to test the shared key. The third runs from 23:30 to
    // 00:30, so on a single day its end falls before its start.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral(
        R"({"overview":"Busy","priorities":["Taxes"],"blocks":[{"start":"11:00","end":"12:30","title":"Taxes","category":"Focus"},)"
        R"({"start":"11:00","end":"12:30","title":"Taxes","category":"Focus"},{"start":"23:30","end":"00:30","title":"Late","category":"Admin"}],"warnings":[]})")));
    ts::test::run(model->generate());
    ASSERT_TRUE(model->plan()) << model->error().value_or(QString()).toStdString();
    const QString prompt = sentPrompt();
    EXPECT_TRUE(prompt.contains(QStringLiteral("USER: Ada Lovelace, Engineer")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("OVERDUE TASKS:\n- File taxes (High)")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("DEVICE CALENDAR:")));
    EXPECT_TRUE(sentSystem().startsWith(plan_my_day::instructions()));

    const AITimeBlock focus = model->plan()->blocks[0];
    ts::test::run(model->addToCalendar(focus));
    EXPECT_TRUE(model->isAdded(focus));
    EXPECT_TRUE(model->isAdded(model->plan()->blocks[1]));  // the same key
    // The range covers the whole of the 6th. One event is expected, because marking the twin block
    // as added must not write it a second time.
    const auto events = calendars->events(at(6, 0, 0), at(7, 0, 0));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, QStringLiteral("Taxes"));
    // A block holds bare times; the day comes from the clock, so 11:00 becomes 11:00 on the 6th.
    EXPECT_EQ(events[0].startDate, at(6, 11, 0));
    EXPECT_EQ(events[0].endDate, at(6, 12, 30));
    EXPECT_EQ(events[0].notes, QStringLiteral("Planned by Tessaly · Focus"));

    ts::test::run(model->addToCalendar(model->plan()->blocks[2]));  // ends before it starts
    // The range now runs to the end of the 7th, so an event carried over midnight would be found
    // as well. The block is left out without setting an error.
    EXPECT_EQ(calendars->events(at(6, 0, 0), at(8, 0, 0)).size(), 1);
    EXPECT_FALSE(model->error());

    groq.enqueue(FakeProviderServer::ok(QStringLiteral("no plan")));
    // The old plan is removed first, so an empty plan below shows that the unreadable answer
    // produced none.
    model->deletePlan();
    ts::test::run(model->generate());
    EXPECT_FALSE(model->plan());
    EXPECT_EQ(model->error(), LLMError::unreadableAnswerText());
    EXPECT_TRUE(model->errorNeedsAISettings());  // another model may answer better
}

// The profile the planner reads is the stored one, with strings on the heap: planning must
// leave it intact, so reading it back and saving it writes the same bytes.
TEST_F(PlanMyDayTest, PlanningLeavesTheStoredProfileByteForByte) {
    ProfileManager profiles(store);
    profiles.update([](UserProfile& p) {
        // fromUtf8 allocates its strings at run time, whereas a QStringLiteral would refer to
        // static data that is not on the heap.
        p.firstName = QString::fromUtf8("Ada");
        p.lastName = QString::fromUtf8("Lovelace");
        p.email = QString::fromUtf8("ada@example.org");
        p.headline = QString::fromUtf8("Engineer");
    });
    profiles.load();  // strings read from the stored JSON, as at start
    const QByteArray saved = stored(ProfileManager::key);
    // Without this, two empty values would match at the end and prove nothing.
    ASSERT_FALSE(saved.isEmpty());

    // The lambda returns a copy of the profile, but the copied strings share their data with the
    // stored one until either is changed.
    PlanMyDayModel planner(
        ai, *secretary, *calendar, [&] { return profiles.profile(); }, clockFunction());
    // The second round reads the profile again after the first has finished with its copy, so
    // damage left by the first can show.
    for (int i = 0; i < 2; ++i) {
        groq.enqueue(
            FakeProviderServer::ok(QStringLiteral(R"({"overview":"Calm","priorities":[],"blocks":[],"warnings":[]})")));
        planner.deletePlan();
        ts::test::run(planner.generate());
        ASSERT_TRUE(planner.plan()) << planner.error().value_or(QString()).toStdString();
    }
    EXPECT_TRUE(sentPrompt().contains(QStringLiteral("USER: Ada Lovelace, Engineer")));

    EXPECT_EQ(profiles.fullName(), QStringLiteral("Ada Lovelace"));
    // The address is not in the prompt's user line, so it is checked apart from the name.
    EXPECT_EQ(profiles.profile().email, QStringLiteral("ada@example.org"));
    profiles.setProfile(profiles.profile());
    EXPECT_EQ(stored(ProfileManager::key), saved);
}
