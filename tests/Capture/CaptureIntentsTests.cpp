/*
 * Runs the capture intents by name through a registry and checks what they say and what they leave
 * in the stores. The registry gets callbacks to the secretary, the capture service, the habit
 * tracker and the two life agents, so an intent's effect can be read straight from those objects
 * after the call. Quick capture also goes through the fake server, whose replies are set before
 * the intent runs. The dialog texts are compared to the letter, with their trailing spaces and the
 * narrow no-break space before AM and PM. Within one test the state builds up, so later totals
 * depend on the earlier steps.
 */
#include "System/Foundation/Json.h"
#include "Tessaly/Capture/CaptureIntents.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "tests/Capture/CaptureFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <gtest/gtest.h>

using namespace capture_fixture;
using ts::intents::Result;

namespace capture_intents_tests {

// Adds the two life agents and a filled registry to the capture fixture. The registry is declared
// after the agents its callbacks reach, so it is destroyed before them.
struct CaptureIntentsTest : CaptureFixture {
    std::unique_ptr<HealthWellnessAgent> wellness;
    std::unique_ptr<LifeAdminAgent> admin;
    // Read again at each call of its callback, so a test can assign a new list after the intents
    // are registered.
    QStringList attention;
    ts::intents::Registry registry;

    // The base set-up comes first, since both agents are built on its store and clock, and the
    // callbacks lead to its secretary, service and habits.
    void SetUp() override {
        CaptureFixture::SetUp();
        wellness = std::make_unique<HealthWellnessAgent>(store, preferences, clockFunction());
        admin = std::make_unique<LifeAdminAgent>(store, clockFunction());
        // The callbacks look up the pointers when an intent runs, not when it is registered.
        // Replacing the service later therefore needs no new registration, but each pointer must
        // be set whenever an intent that uses it is performed.
        registerCaptureIntents(registry, CaptureIntentSources{[this]() -> SecretaryManager& { return *secretary; },
                                                              [this]() -> QuickCaptureService& { return *service; },
                                                              [this]() -> HabitTracker& { return *habits; },
                                                              [this]() -> HealthWellnessAgent& { return *wellness; },
                                                              [this]() -> LifeAdminAgent& { return *admin; },
                                                              [] { return 0; }, [this] { return attention; },
                                                              [] {
                                                                  // First the work health, then the life score: the
                                                                  // attention read-out says 85 and 62 in that order.
                                                                  return std::pair<int, int>{85, 62};
                                                              },
                                                              clockFunction()});
    }
    // Waits for the intent to end and returns its result whatever the status, so refusals and
    // failures are tested through this one.
    Result perform(const QString& name, QHash<QString, QString> values = {}) {
        return ts::test::run(registry.perform(name, std::move(values)));
    }
    // For intents that must succeed. A failure is recorded without stopping the test, and the text
    // is still returned, so the caller's comparison shows the wrong dialog too.
    QString say(const QString& name, QHash<QString, QString> values = {}) {
        const Result result = perform(name, std::move(values));
        EXPECT_TRUE(result.ok()) << result.text.toStdString();
        return result.text;
    }
};

}  // namespace capture_intents_tests
using namespace capture_intents_tests;

TEST_F(CaptureIntentsTest, AddTaskAndSetReminderAppendWithTheirDialogs) {
    // Priority words match in any case and with white space around them; leaving the value out
    // means medium.
    const QList<std::pair<std::optional<QString>, TaskPriority>> priorities{
        {QStringLiteral("URGENT"), TaskPriority::urgent},
        {QStringLiteral("high "), TaskPriority::high},
        {QStringLiteral("low"), TaskPriority::low},
        {std::nullopt, TaskPriority::medium}};
    // An older task in the list lets the checks below tell appending from inserting at the front.
    secretary->addTask(ts::test::makeTask(QStringLiteral("Earlier")));
    for (const auto& [word, expected] : priorities) {
        QHash<QString, QString> values{{QStringLiteral("taskDescription"), QStringLiteral("Call the bank")}};
        // With no word the key is left out altogether, which is not the same as an empty value:
        // that one is refused further down.
        if (word) values.insert(QStringLiteral("priority"), *word);
        EXPECT_EQ(say(QStringLiteral("add-task"), values), QStringLiteral("Task added: Call the bank"));
        EXPECT_EQ(secretary->tasks().last().priority, expected)
            << word.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(secretary->tasks().last().category, TaskCategory::general);
    }
    EXPECT_EQ(secretary->tasks().first().title, QStringLiteral("Earlier"));
    // A priority outside the four is refused, naming them; nothing is added.
    const qsizetype before = secretary->tasks().size();
    // "very high" contains a valid word and is still refused, so the whole value has to match.
    for (const char* word : {"very high", "normal", ""}) {
        const Result refused =
            perform(QStringLiteral("add-task"), {{QStringLiteral("taskDescription"), QStringLiteral("x")},
                                                 {QStringLiteral("priority"), QString::fromUtf8(word)}});
        EXPECT_EQ(refused.status, Result::Status::invalid) << word;
        EXPECT_TRUE(refused.text.contains(QStringLiteral("priority must be one of urgent, high, medium, low")))
            << refused.text.toStdString();
    }
    EXPECT_EQ(secretary->tasks().size(), before);
    // Controls, format characters and runs of white space from outside are not kept in a
    // title, nor said back; they do not count towards its length.
    const QString typed = QStringLiteral("\x1b[31mPay\x07 the\n\t rent") + QString(QChar(0)) +
                          QString::fromUtf16(u"\u202E\u200F") + QString(180, u'.');
    // The typed text is 203 characters long, more than the 201 refused below, but cleaning leaves
    // 12 for "Pay the rent" and 180 dots, 192 in all. The colour sequence goes as a whole, "[31m"
    // included, and the line break, tab and space become one space.
    EXPECT_EQ(say(QStringLiteral("add-task"), {{QStringLiteral("taskDescription"), typed}}),
              QStringLiteral("Task added: Pay the rent") + QString(180, u'.'));
    EXPECT_EQ(secretary->tasks().last().title, QStringLiteral("Pay the rent") + QString(180, u'.'));
    EXPECT_EQ(perform(QStringLiteral("add-task")).status, Result::Status::invalid);
    // A description that is empty once cleaned is refused, as an empty typed title is.
    const qsizetype count = secretary->tasks().size();
    // The second text holds only a tab, a zero-width space, a reset sequence, a direction mark and
    // a space, so nothing is left of it.
    for (const QString& blank : {QStringLiteral("   "), QString::fromUtf16(u"\t\u200B\x1b[0m\u202E ")}) {
        const Result refused = perform(QStringLiteral("add-task"), {{QStringLiteral("taskDescription"), blank}});
        EXPECT_EQ(refused.status, Result::Status::invalid);
        EXPECT_EQ(refused.text, QStringLiteral("taskDescription is empty"));
    }
    EXPECT_EQ(secretary->tasks().size(), count);
    EXPECT_EQ(perform(QStringLiteral("add-task"), {{QStringLiteral("taskDescription"), QString(201, u'x')}}).status,
              Result::Status::invalid);

    // Without a value the reminder is due in 60 minutes. Zero is accepted and means due now.
    const QList<std::pair<std::optional<QString>, qint64>> minutes{
        {std::nullopt, 60}, {QStringLiteral("1"), 1}, {QStringLiteral("0"), 0}};
    for (const auto& [given, expected] : minutes) {
        QHash<QString, QString> values{{QStringLiteral("reminderText"), QStringLiteral("Stretch")}};
        if (given) values.insert(QStringLiteral("minutesFromNow"), *given);
        EXPECT_EQ(say(QStringLiteral("set-reminder"), values),
                  QStringLiteral("Reminder set: Stretch in %1 minutes").arg(expected));
        const SecretaryReminder& r = secretary->reminders().last();
        // The due time is exact to the second, counted from the test clock: 60 minutes is 3600
        // seconds after 10:00.
        EXPECT_EQ(r.reminderDate, clock.addSecs(expected * 60));
        EXPECT_EQ(r.repeatInterval, RepeatInterval::none);
    }
    // The notification is filed under the reminder's own id. The first reminder was the one
    // without minutes, so it fires at 11:00 on the 6th.
    EXPECT_EQ(center->nextFireDate(ts::json::uuidText(secretary->reminders().first().id)), at(6, 11, 0));
    // One below the range, one above it (365 days are 525600 minutes), and the largest 64-bit
    // number, which would overflow if it were turned into seconds before the range check.
    for (const char* bad : {"-1", "525601", "9223372036854775807"}) {
        const Result refused =
            perform(QStringLiteral("set-reminder"), {{QStringLiteral("reminderText"), QStringLiteral("x")},
                                                     {QStringLiteral("minutesFromNow"), QString::fromLatin1(bad)}});
        EXPECT_EQ(refused.status, Result::Status::invalid) << bad;
        EXPECT_TRUE(refused.text.contains(QStringLiteral("minutesFromNow must be from 0 to 525600"))) << bad;
    }
    // Three accepted reminders; the refused ones added none.
    EXPECT_EQ(secretary->reminders().size(), 3);
}

TEST_F(CaptureIntentsTest, QuickCaptureCreatesAtOnceAndAFailureCreatesNothing) {
    // This reply serves one request only; the later captures get the default reply set below.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("TYPE: reminder\nTITLE: Call the bank\nTIME: 15:00")));
    EXPECT_EQ(
        say(QStringLiteral("quick-capture"), {{QStringLiteral("captureText"), QStringLiteral("call the bank at 3")}}),
        QStringLiteral("Reminder created: Call the bank"));
    ASSERT_EQ(secretary->reminders().size(), 1);
    EXPECT_EQ(service->recentCaptures()[0].createdType, QStringLiteral("Reminder"));

    groq.setDefaultReply(FakeProviderServer::status(401));
    const Result failed =
        perform(QStringLiteral("quick-capture"), {{QStringLiteral("captureText"), QStringLiteral("buy milk")}});
    // A provider error counts as failed, not invalid: the input was fine, but the work could not
    // be done.
    EXPECT_EQ(failed.status, Result::Status::failed);
    EXPECT_FALSE(failed.text.isEmpty());
    EXPECT_EQ(failed.exitCode(), 1);
    EXPECT_EQ(secretary->reminders().size(), 1);
    EXPECT_TRUE(secretary->tasks().isEmpty());
    // The text is recorded before the request goes out, so it survives the failure as a pending
    // entry.
    EXPECT_EQ(service->recentCaptures()[0].rawText, QStringLiteral("buy milk"));
    EXPECT_EQ(service->recentCaptures()[0].status, CaptureStatus::pending);
    // A text of 1000 characters passes the length check and then fails on the server's 401, so all
    // that can be asked here is that it is not invalid.
    EXPECT_TRUE(
        perform(QStringLiteral("quick-capture"), {{QStringLiteral("captureText"), QString(1000, u'x')}}).status !=
        Result::Status::invalid);
    EXPECT_EQ(perform(QStringLiteral("quick-capture"), {{QStringLiteral("captureText"), QString(1001, u'x')}}).status,
              Result::Status::invalid);
}

TEST_F(CaptureIntentsTest, WaterAndMoodAreLoggedWithTheirDialogs) {
    // Without a number one glass is logged, and only then is the word singular. The total runs on
    // through the calls: 1, then 3, then still 3 after zero glasses.
    EXPECT_EQ(say(QStringLiteral("log-water")), QStringLiteral("Logged 1 glass. Today: 1/8"));
    EXPECT_EQ(say(QStringLiteral("log-water"), {{QStringLiteral("glasses"), QStringLiteral("2")}}),
              QStringLiteral("Logged 2 glasses. Today: 3/8"));
    EXPECT_EQ(say(QStringLiteral("log-water"), {{QStringLiteral("glasses"), QStringLiteral("0")}}),
              QStringLiteral("Logged 0 glasses. Today: 3/8"));
    for (const char* bad : {"-1", "51"})
        EXPECT_EQ(perform(QStringLiteral("log-water"), {{QStringLiteral("glasses"), QString::fromLatin1(bad)}}).status,
                  Result::Status::invalid);
    EXPECT_EQ(wellness->todayWaterTotal(), 3);

    // The mood alone decides the energy level that is stored with it, and good and okay share the
    // moderate one. Case and outer spaces do not matter.
    const QList<std::tuple<const char*, const char*, MoodLevel, WellnessEnergyLevel>> moods{
        {"Great", "Mood logged: Great, energy: High", MoodLevel::great, WellnessEnergyLevel::high},
        {"good", "Mood logged: Good, energy: Moderate", MoodLevel::good, WellnessEnergyLevel::moderate},
        {" okay ", "Mood logged: Okay, energy: Moderate", MoodLevel::okay, WellnessEnergyLevel::moderate},
        {"LOW", "Mood logged: Low, energy: Low", MoodLevel::low, WellnessEnergyLevel::low},
        {"bad", "Mood logged: Bad, energy: Depleted", MoodLevel::bad, WellnessEnergyLevel::depleted},
    };
    for (const auto& [said, dialog, level, energy] : moods) {
        EXPECT_EQ(say(QStringLiteral("log-mood"), {{QStringLiteral("moodText"), QString::fromUtf8(said)}}),
                  QString::fromUtf8(dialog));
        EXPECT_EQ(wellness->moodEntries().last().mood, level) << said;
        EXPECT_EQ(wellness->moodEntries().last().energy, energy) << said;
        // The note keeps the word as it was matched, so " okay " is stored as "okay".
        EXPECT_EQ(wellness->moodEntries().last().notes, QString::fromUtf8(said).trimmed().toLower());
    }
    // A mood outside the five is refused with the five, not logged as "Okay".
    for (const char* said : {"ecstatic", "Not good", "meh"}) {
        // "Not good" shows that a mood word inside a longer text does not count. The refusal
        // quotes the text as it was given.
        const Result refused =
            perform(QStringLiteral("log-mood"), {{QStringLiteral("moodText"), QString::fromUtf8(said)}});
        EXPECT_EQ(refused.status, Result::Status::invalid) << said;
        EXPECT_EQ(refused.text, QStringLiteral("moodText must be one of great, good, okay, low, bad, not \"%1\"")
                                    .arg(QString::fromUtf8(said)));
    }
    EXPECT_EQ(wellness->moodEntries().size(), moods.size());
}

TEST_F(CaptureIntentsTest, ReadOutsDescribeTheDay) {
    // Empty stores.
    EXPECT_EQ(say(QStringLiteral("check-schedule")), QStringLiteral("No meetings scheduled for today."));
    EXPECT_EQ(say(QStringLiteral("check-habits")), QStringLiteral("No habits due today."));
    // With no habits due the share is 100%, and with no meetings the briefing leaves that sentence
    // out instead of naming zero.
    EXPECT_EQ(say(QStringLiteral("get-briefing")),
              QStringLiteral("0 pending tasks. Habits 100% complete. 0 glasses of water. "));
    EXPECT_EQ(say(QStringLiteral("check-bills")), QStringLiteral("Monthly costs: $0.00. All caught up!"));
    EXPECT_EQ(say(QStringLiteral("wellness-check")), QStringLiteral("Wellness score: not recorded. Water: 0/8. "));
    EXPECT_EQ(say(QStringLiteral("needs-attention")),
              QStringLiteral("Nothing urgent. Work health is 85 and your life score is 62."));

    // Seven meetings today: all counted, five named.
    for (int i = 0; i < 7; ++i)
        secretary->addMeeting(ts::test::makeMeeting(QStringLiteral("M%1").arg(i + 1), local(2024, 5, 6, 11 + i)));
    // The meetings start hourly from 11:00, so the fifth and last one named is at 15:00, while the
    // count still says seven.
    const QString schedule = say(QStringLiteral("check-schedule"));
    EXPECT_TRUE(schedule.startsWith(QStringLiteral("7 meetings today: M1 at 11:00\u202FAM. M2 at 12:00\u202FPM. ")))
        << schedule.toStdString();
    EXPECT_TRUE(schedule.endsWith(QStringLiteral("M5 at 3:00\u202FPM. "))) << schedule.toStdString();
    SecretaryTask late = ts::test::makeTask(QStringLiteral("Late"));
    // Due yesterday, so it counts both as pending and as overdue.
    late.dueDate = clock.addDays(-1);
    secretary->addTask(late);
    wellness->logWater(3);
    EXPECT_EQ(
        say(QStringLiteral("get-briefing")),
        QStringLiteral("7 meetings today. 1 pending task (1 overdue). Habits 100% complete. 3 glasses of water. "));

    // Habits: one of three due done.
    QList<Habit> list;
    for (const char* name : {"Read", "Walk", "Stretch"}) {
        Habit h;
        h.name = QString::fromLatin1(name);
        h.createdAt = clock.addDays(-10);
        list << h;
    }
    habits->setHabits(list);
    // One of three done gives 33%, and the two others are named in list order.
    habits->toggleCompletion(list[0].id, clock);
    EXPECT_EQ(say(QStringLiteral("check-habits")),
              QStringLiteral("33% complete. 1/3 done. Remaining: Walk, Stretch, "));

    // An overdue bill and none due soon.
    Bill bill;
    bill.name = QStringLiteral("Power");
    bill.amount = 120;
    // A recurring bill makes up the monthly costs even when it is overdue. With none due soon,
    // that part is missing from the text.
    bill.isRecurring = true;
    bill.dueDate = clock.addDays(-2);
    admin->setBills({bill});
    EXPECT_EQ(say(QStringLiteral("check-bills")), QStringLiteral("Monthly costs: $120.00. 1 overdue. "));

    // Four attention items: three named.
    attention = {QStringLiteral("Pay the electricity bill"), QStringLiteral("Renew passport"),
                 QStringLiteral("Call Ana"), QStringLiteral("Water plants")};
    EXPECT_EQ(say(QStringLiteral("needs-attention")),
              QStringLiteral("1. Pay the electricity bill. 2. Renew passport. 3. Call Ana."));

    // A check-in and a mood today.
    WellnessCheckIn checkIn;
    // These three values make a score of 80. The date must be today's for the read-out to use the
    // check-in.
    checkIn.physicalFeeling = 4;
    checkIn.mentalClarity = 4;
    checkIn.stressLevel = 2;
    checkIn.date = clock;
    wellness->addCheckIn(checkIn);
    say(QStringLiteral("log-mood"), {{QStringLiteral("moodText"), QStringLiteral("good")}});
    // The water is still the three glasses logged for the briefing above.
    EXPECT_EQ(say(QStringLiteral("wellness-check")),
              QStringLiteral("Wellness score: 80/100. Water: 3/8. Mood: Good. "));
}

TEST_F(CaptureIntentsTest, TheTenShortcutsEndWithTheApplicationsName) {
    const QList<CaptureShortcut>& shortcuts = captureShortcuts();
    ASSERT_EQ(shortcuts.size(), 10);
    QList<qsizetype> counts;
    for (const CaptureShortcut& s : shortcuts) {
        counts << s.phrases.size();
        for (const QString& phrase : s.phrases)
            EXPECT_TRUE(phrase.endsWith(QStringLiteral(" Tessaly"))) << phrase.toStdString();
    }
    // Pins the number of phrases for each shortcut in list order, so adding, dropping or moving
    // one shows up here.
    EXPECT_EQ(counts, (QList<qsizetype>{4, 2, 3, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(shortcuts[0].phrases[0], QStringLiteral("Get my briefing in Tessaly"));
    EXPECT_EQ(shortcuts[4].intent, QStringLiteral("quick-capture"));
    EXPECT_EQ(shortcuts[9].shortTitle, QStringLiteral("Start Focus"));
    // Every shortcut's intent is registered here, or among the planning intents.
    for (const CaptureShortcut& s : shortcuts.mid(0, 8))
        EXPECT_NE(registry.definition(s.intent), nullptr) << s.intent.toStdString();
    // Each of the capture intents has to be marked as touching data, the ones that only read out
    // included.
    for (const auto& d : registry.definitions()) EXPECT_TRUE(d.touchesData) << d.name.toStdString();
}
