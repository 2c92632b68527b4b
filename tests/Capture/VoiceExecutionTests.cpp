/*
 * Runs voice commands as text through the voice manager and checks what the stores hold
 * afterwards, along with the answer shown and spoken. A command goes through run, which waits for
 * it to finish and gives the manager's last result, and expectAnswer compares that result in one
 * go. Where a reading by the provider matters, a reply is queued on groq before the command, while
 * failAI makes the provider refuse so that the direct path is taken. Stores, clock and manager are
 * shared by the steps of one test, so later expectations build on what earlier commands left. New
 * tasks, reminders and meetings are looked up at the end of their lists, new notes, drafts,
 * captures and history entries at the front.
 */
#include "System/Foundation/Json.h"
#include "System/Foundation/Text.h"
#include "tests/Capture/VoiceFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <gtest/gtest.h>

using namespace voice_fixture;

namespace voice_execution_tests {

// Adds to the fixture a switch for a refusing provider and one comparison for a whole command
// result.
struct VoiceExecutionTest : VoiceFixture {
    // The 401 is the default reply, so it stays in force for the commands that follow until
    // another default is set.
    void failAI() { groq.setDefaultReply(FakeProviderServer::status(401)); }
    // A spoken value of nullopt means that the command must stay silent, which differs from an
    // empty spoken text. The expected message doubles as the label of a failure, because in a
    // table of cases a bare true or false would not tell which command went wrong.
    void expectAnswer(const CommandResult& result, bool success, const QString& message,
                      const std::optional<QString>& spoken) {
        EXPECT_EQ(result.success, success) << message.toStdString();
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(result.spokenResponse, spoken) << message.toStdString();
        // Ordinary answers carry no extra data. The result for words that are no command does,
        // under the key heard, as the listening tests check.
        EXPECT_TRUE(result.data.isEmpty());
    }
};

}  // namespace voice_execution_tests
using namespace voice_execution_tests;

// Each case queues one reading and runs one command. The kind of entry follows the TYPE in the
// reading, even where the command named another kind: "Add task buy milk" read as a reminder lands
// among the reminders. The wording of the answer still follows the command, so the same case
// answers "Task: Buy milk".
TEST_F(VoiceExecutionTest, AIReadingsCreateWhatTheReadingSaysAndAnswerWithItsTitle) {
    struct Case {
        const char* command;
        const char* reply;
        const char* message;
        const char* spoken;
        const char* sentText;  // what quick capture was asked to read
    };
    // The last column shows that the prompt does not always hold the command as said. "set
    // reminder stretch" is sent as "remind me stretch" and "draft email to Ben" as "email to Ben",
    // while "Ping Ben about the report", which no specific command matches, is sent unchanged.
    const Case cases[]{
        {"Add task buy milk", "TYPE: reminder\nTITLE: Buy milk", "Task: Buy milk",
         "Done. I've added the task: Buy milk", "add task buy milk"},
        {"remind me to call Anna tomorrow at 3", "TYPE: reminder\nTITLE: Call Anna\nDATE: tomorrow\nTIME: 15:00",
         "Reminder: Call Anna \u2014 May 7, 2024, 3:00\u202fPM", "Reminder set for Call Anna",
         "remind me call Anna tomorrow at 3"},
        {"set reminder stretch", "TYPE: reminder\nTITLE: Stretch", "Reminder: Stretch \u2014 soon",
         "Reminder set for Stretch", "remind me stretch"},
        {"new meeting budget", "TYPE: meeting\nTITLE: Budget\nDATE: tomorrow", "Meeting: Budget",
         "Meeting scheduled: Budget", "meeting budget"},
        {"draft email to Ben", "TYPE: email\nTITLE: Hello Ben", "Email draft: Hello Ben",
         "Email draft created: Hello Ben", "email to Ben"},
        {"I spent 12 dollars on lunch", "TYPE: expense\nTITLE: Lunch\nDETAILS: $12", "Expense: Lunch",
         "Expense logged: Lunch", "expense I spent 12 dollars on lunch"},
        {"Ping Ben about the report", "TYPE: email\nTITLE: Report", "Email: Report",
         "Got it. I created a email: Report", "Ping Ben about the report"},
    };
    for (const Case& c : cases) {
        // The reply has to be queued before the command runs, since the command asks for its
        // reading while run is waiting.
        groq.enqueue(FakeProviderServer::ok(QString::fromUtf8(c.reply)));
        expectAnswer(run(QString::fromUtf8(c.command)), true, QString::fromUtf8(c.message),
                     QString::fromUtf8(c.spoken));
        EXPECT_TRUE(sentPrompt().contains(u"INPUT: \"" + QString::fromUtf8(c.sentText) + u'"')) << c.command;
        // The newest capture is at the front, so this is the one the current command made.
        EXPECT_EQ(service->recentCaptures().first().status, CaptureStatus::executed) << c.command;
    }
    EXPECT_TRUE(secretary->tasks().isEmpty());  // the first reading said reminder
    // Three readings said reminder: Buy milk, Call Anna and Stretch. The two drafts below come
    // from "draft email to Ben" and from the ping to Ben.
    EXPECT_EQ(secretary->reminders().size(), 3);
    EXPECT_EQ(secretary->reminders().first().title, QStringLiteral("Buy milk"));
    EXPECT_EQ(secretary->meetings().size(), 1);
    EXPECT_EQ(secretary->emailDrafts().size(), 2);
    EXPECT_EQ(expenses->expenses().size(), 1);
    // History is newest first. The front is the ping to Ben, which went to quick capture for want
    // of a specific intent, and the back is the first case of the table.
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, QStringLiteral("quickCapture"));
    EXPECT_EQ(voice->commandHistory().last().parsedIntent, QStringLiteral("addTask"));
}

// Without a reading, the task, reminder, meeting, email and expense commands build their entry
// from the words after the key phrase. Other text has nothing to fall back on, so it fails, yet
// its words are kept as a pending capture.
TEST_F(VoiceExecutionTest, WithTheAIDownFiveIntentsCreateDirectlyAndOthersFail) {
    failAI();
    expectAnswer(run(QStringLiteral("Add task Buy milk")), true, QStringLiteral("Task: Buy milk"),
                 QStringLiteral("I've added the task: Buy milk"));
    // The direct path fills in defaults: medium priority, no due date and the fixture's clock as
    // the creation time.
    const SecretaryTask& task = secretary->tasks().last();
    EXPECT_EQ(task.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(task.priority, TaskPriority::medium);
    EXPECT_EQ(task.dueDate, std::nullopt);
    EXPECT_EQ(task.createdAt, clock);

    expectAnswer(run(QStringLiteral("Remind me to call Anna")), true, QStringLiteral("Reminder: call Anna"),
                 QStringLiteral("I've set a reminder for call Anna"));
    const SecretaryReminder& reminder = secretary->reminders().last();
    EXPECT_EQ(reminder.title, QStringLiteral("call Anna"));
    // No time was said, so the reminder falls one hour after the clock, 10:00 becoming 11:00 on
    // the same day.
    EXPECT_EQ(reminder.reminderDate, at(6, 11, 0));
    // The notification is looked up by the reminder's id as text. Checking it as well as the
    // stored date shows that the reminder was really scheduled and not merely saved.
    EXPECT_EQ(center->nextFireDate(ts::json::uuidText(reminder.id)), at(6, 11, 0));

    expectAnswer(run(QStringLiteral("Schedule meeting budget review")), true, QStringLiteral("Meeting: budget review"),
                 QStringLiteral("I've created a meeting for budget review"));
    const Meeting& meeting = secretary->meetings().last();
    // A meeting without a time starts at the clock's time one day later, 10:00 on 7 May.
    EXPECT_EQ(meeting.startTime, at(7, 10, 0));
    EXPECT_EQ(meeting.duration, 3600);
    EXPECT_EQ(meeting.status, MeetingStatus::scheduled);

    // With a draft already in the store, the check on first() below also proves that the new draft
    // goes in front of it. In a list of one, front and back would be the same.
    secretary->addEmailDraft(
        EmailDraft{QUuid::createUuid(), {}, {}, {}, QStringLiteral("Older"), {}, {}, {}, clock, clock});
    expectAnswer(run(QStringLiteral("Write email Quarterly numbers")), true, QStringLiteral("Draft: Quarterly numbers"),
                 QStringLiteral("Email draft created."));
    EXPECT_EQ(secretary->emailDrafts().first().subject, QStringLiteral("Quarterly numbers"));
    EXPECT_TRUE(secretary->emailDrafts().first().body.isEmpty());

    // An expense needs an amount; spelled-out amounts are read.
    expectAnswer(run(QStringLiteral("add expense taxi fare")), false, QStringLiteral("Couldn't parse expense"),
                 QStringLiteral("Sorry, I couldn't parse that expense."));
    // A refused expense must leave nothing behind. The count after the table relies on this too.
    EXPECT_TRUE(expenses->expenses().isEmpty());
    const struct {
        const char* said;
        const char* title;
        double amount;
    } spoken[]{
        {"I spent 12 dollars on lunch", "lunch", 12},
        {"log expense twelve dollars for lunch", "lunch", 12},
        {"i spent twenty dollars on petrol", "petrol", 20},
        {"spent twenty-five euros on books", "books", 25},
        {"add expense taxi fare thirty five dollars", "taxi fare", 35},
        {"log expense one hundred and fifty dollars for the hotel", "the hotel", 150},
        {"spent four dollars and fifty cents on coffee", "coffee", 4.5},
    };
    // Numbers may be digits or words, joined by a space, a hyphen or "and": "thirty five" gives 30
    // + 5 = 35, "one hundred and fifty" gives 1 * 100 + 50 = 150, and four dollars and fifty cents
    // gives 4 + 0.50 = 4.5. The title is what remains, whether it follows the amount, as in "on
    // lunch", or precedes it, as in "taxi fare thirty five dollars".
    for (const auto& c : spoken) {
        expectAnswer(run(QString::fromUtf8(c.said)), true, u"Expense: " + QString::fromUtf8(c.title),
                     u"Expense logged: " + QString::fromUtf8(c.title));
        // An assertion, because last() on an empty list is not allowed and would end the whole
        // test program.
        ASSERT_FALSE(expenses->expenses().isEmpty()) << c.said;
        EXPECT_EQ(expenses->expenses().last().title, QString::fromUtf8(c.title)) << c.said;
        EXPECT_DOUBLE_EQ(expenses->expenses().last().amount, c.amount) << c.said;
    }
    // One expense for each row, none of them entered twice or left out.
    EXPECT_EQ(expenses->expenses().size(), qsizetype(std::size(spoken)));
    expectAnswer(run(QStringLiteral("Buy a new lamp")), false, QStringLiteral("Couldn't process: Buy a new lamp"),
                 QStringLiteral("Sorry, I couldn't process that command."));
    // Still the single task from the start of the test: the failed command made no task out of its
    // words.
    EXPECT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(service->recentCaptures().first().rawText, QStringLiteral("Buy a new lamp"));
    // The capture stays pending, so the words of a failed command are not lost.
    EXPECT_EQ(service->recentCaptures().first().status, CaptureStatus::pending);
    EXPECT_FALSE(voice->commandHistory().first().success);
    EXPECT_EQ(voice->commandHistory().first().response, QStringLiteral("Couldn't process: Buy a new lamp"));
}

// The title is cut by characters as a reader sees them, while the content stays whole.
TEST_F(VoiceExecutionTest, NotesKeepSixtyCharactersAsTheirTitle) {
    // A typed command to take a note without any words is accepted and saves an empty note.
    // Spoken, the same words are held back by the recognition grammar, as the listening tests
    // show.
    expectAnswer(run(QStringLiteral("Take a note")), true, QStringLiteral("Note saved"), QStringLiteral("Note saved."));
    EXPECT_TRUE(secretary->notes().first().title.isEmpty());
    EXPECT_TRUE(secretary->notes().first().content.isEmpty());
    // The thumb with its skin tone is one visible character but two code points and four UTF-16
    // units. The text is thus 40 + 1 + 59 = 100 characters long.
    const QString text = QString(40, u'a') + QStringLiteral("\U0001F44D\U0001F3FD") + QString(59, u'b');
    run(u"note " + text);
    const QuickNote& note = secretary->notes().first();
    // Sixty characters are 40 letters, 1 emoji and 19 letters. Counting UTF-16 units instead would
    // leave room for only 16 letters after the emoji, and a cut could even fall inside it.
    EXPECT_EQ(note.title, QString(40, u'a') + QStringLiteral("\U0001F44D\U0001F3FD") + QString(19, u'b'));
    EXPECT_EQ(note.content, text);
    EXPECT_EQ(secretary->notes().size(), 2);
}

// Covers both ways to a title, the direct one with the provider refusing and the one through a
// reading, because each must clean and cap on its own account.
TEST_F(VoiceExecutionTest, TitlesFromVoiceLoseControlAndFormatCharactersAndAreCapped) {
    // ESC, BEL, NUL and a right-to-left mark, then 100 KB of words.
    const QString hostile = QStringLiteral("Pay\x1b[2J rent\a") + QChar(0) + QStringLiteral("\u200F now ") +
                            QStringLiteral("word ").repeated(20000);
    // Looks at the Unicode categories Cc and Cf, so it catches escape, bell, NUL and direction
    // marks. Ordinary spaces belong to another category and pass.
    const auto clean = [](const QString& title) {
        return std::none_of(title.begin(), title.end(), [](QChar c) {
            return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        });
    };
    failAI();
    run(u"add task " + hostile);
    run(u"remind me to " + hostile);
    run(u"new meeting " + hostile);
    run(u"draft email " + hostile);
    // Drafts are taken from the front and the other three from the back, since that is where each
    // store puts its newest entry.
    const QStringList titles{secretary->tasks().last().title, secretary->reminders().last().title,
                             secretary->meetings().last().title, secretary->emailDrafts().first().subject};
    for (const QString& title : titles) {
        // The escape sequence has to go as a whole. If the ESC alone were dropped, "[2J" would
        // remain and the title would begin "Pay[2J rent".
        EXPECT_TRUE(title.startsWith(u"Pay rent now word word")) << title.left(40).toStdString();
        EXPECT_TRUE(clean(title));
        EXPECT_LE(ts::graphemeCount(title), ts::kOutsideTitleCharacters);
    }
    run(u"note " + hostile);
    // The phrase with its trailing space is exactly 13 characters long. Notes are checked apart
    // from the other titles because they have their own, separate limit.
    EXPECT_EQ(secretary->notes().first().title.left(13), QStringLiteral("Pay rent now "));
    EXPECT_TRUE(clean(secretary->notes().first().title));
    EXPECT_LE(ts::graphemeCount(secretary->notes().first().title), voice_executor::noteTitleLength);

    // A reading without a title takes the text it was given: cleaned and capped as well.
    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("TYPE: task")));
    // The default reply is now a successful one that names a type but no title, which replaces the
    // 401 set by failAI.
    run(u"add task " + hostile);
    EXPECT_TRUE(sentPrompt().contains(u"add task Pay rent now word")) << "the reading gets the cleaned words";
    // The repeated words alone make 20000 * 5 = 100000 characters, so this bound fails if the text
    // reaches the prompt uncut.
    EXPECT_LE(sentPrompt().size(), 20000) << "not 100 KB";
    const QString read = secretary->tasks().last().title;
    // Looks for the phrase anywhere in the title, because the text handed to the reading begins
    // with "add task".
    EXPECT_TRUE(read.contains(u"Pay rent now")) << read.left(40).toStdString();
    EXPECT_TRUE(clean(read));
    EXPECT_LE(ts::graphemeCount(read), ts::kOutsideTitleCharacters);
}

// A habit named in the command wins. With no name that matches, the first habit still open today
// is completed, and once none is open the command fails. The spoken texts differ between the first
// two, which shows which way was taken.
TEST_F(VoiceExecutionTest, HabitsByNameThenTheFirstOpenDueOneThenNone) {
    const Habit meditation = addHabit(QStringLiteral("Meditation"));
    const Habit run1 = addHabit(QStringLiteral("Morning Run"));
    expectAnswer(run(QStringLiteral("Did my meditation")), true, QStringLiteral("Meditation done (streak 1)"),
                 QStringLiteral("Great! Meditation completed. Streak: 1 days."));
    EXPECT_TRUE(habits->isCompleted(meditation.id, clock));
    // Saying it again must leave the habit completed. A plain toggle would take the completion
    // back.
    run(QStringLiteral("did my meditation"));
    EXPECT_TRUE(habits->isCompleted(meditation.id, clock));

    // "thing" matches no habit. Meditation comes first but is done already, so the choice falls on
    // Morning Run.
    expectAnswer(run(QStringLiteral("Did my thing")), true, QStringLiteral("Morning Run done (streak 1)"),
                 QStringLiteral("Completed Morning Run. Streak: 1 days."));
    EXPECT_TRUE(habits->isCompleted(run1.id, clock));
    // Both habits are completed by now, so nothing is left to fall back on.
    expectAnswer(run(QStringLiteral("finished my thing")), false, QStringLiteral("No matching habit"),
                 QStringLiteral("I couldn't find that habit. Try saying its name."));
}

// Words of several moods can occur in one sentence, and the order in which the groups are tested
// decides which one counts.
TEST_F(VoiceExecutionTest, MoodGroupsAreTestedInOrder) {
    struct Case {
        const char* command;
        MoodLevel mood;
        WellnessEnergyLevel energy;
        const char* spoken;
    };
    const Case cases[]{
        {"I feel good but tired", MoodLevel::good, WellnessEnergyLevel::moderate,
         "Mood logged as Good with Moderate energy."},
        {"I'm feeling unwell", MoodLevel::good, WellnessEnergyLevel::moderate,
         "Mood logged as Good with Moderate energy."},
        {"Feeling FANTASTIC", MoodLevel::great, WellnessEnergyLevel::high, "Mood logged as Great with High energy."},
        {"i feel alright", MoodLevel::okay, WellnessEnergyLevel::moderate, "Mood logged as Okay with Moderate energy."},
        {"log mood sad", MoodLevel::low, WellnessEnergyLevel::low, "Mood logged as Low with Low energy."},
        {"feeling stressed", MoodLevel::bad, WellnessEnergyLevel::depleted, "Mood logged as Bad with Depleted energy."},
        {"feeling meh", MoodLevel::okay, WellnessEnergyLevel::moderate, "Mood logged as Okay with Moderate energy."},
    };
    for (const Case& c : cases) {
        const CommandResult result = run(QString::fromUtf8(c.command));
        EXPECT_EQ(result.message, u"Mood: " + ts::displayText(c.mood)) << c.command;
        EXPECT_EQ(result.spokenResponse, QString::fromUtf8(c.spoken)) << c.command;
        const MoodEntry& entry = wellness->moodEntries().last();
        EXPECT_EQ(entry.mood, c.mood) << c.command;
        EXPECT_EQ(entry.energy, c.energy) << c.command;
        // The notes keep the command exactly as given, capitals included, and not just the word
        // that decided the mood.
        EXPECT_EQ(entry.notes, QString::fromUtf8(c.command));
    }
    EXPECT_EQ(wellness->moodEntries().size(), 7);
}

// The answer gives the day's total and not just the amount of this command. Zero and fifty lie
// inside the accepted range.
TEST_F(VoiceExecutionTest, WaterIsLoggedAndAnAmountOutsideZeroToFiftyIsRefused) {
    expectAnswer(run(QStringLiteral("log water")), true, QStringLiteral("Water: 1/8"),
                 QStringLiteral("Logged 1 glass. 1 of 8 today."));
    // Logged past the voice command, so the next answer must count it: 1 + 1 + 3 = 5.
    wellness->logWater(1);
    expectAnswer(run(QStringLiteral("log water 3")), true, QStringLiteral("Water: 5/8"),
                 QStringLiteral("Logged 3 glasses. 5 of 8 today."));
    // The minus sign must be read, or -2 would be logged as 2. 51 is the first whole number above
    // the range, and the last value is the largest signed 64-bit integer, which must be refused
    // without overflowing.
    for (const char* refused : {"log water -2", "log water 51", "log water 9223372036854775807"})
        expectAnswer(run(QString::fromUtf8(refused)), false, QStringLiteral("Water amount must be 0 to 50 glasses"),
                     QStringLiteral("Water amount must be 0 to 50 glasses"));
    expectAnswer(run(QStringLiteral("log water 0")), true, QStringLiteral("Water: 5/8"),
                 QStringLiteral("Logged 0 glass. 5 of 8 today."));
    // The three refused amounts and the zero added nothing to the 5.
    EXPECT_DOUBLE_EQ(wellness->todayWaterTotal(), 5);
}

// An agent that is still loading must not answer from an empty log, nor write its new entry over
// the stored ones.
TEST_F(VoiceExecutionTest, WaterLoggedWhileTheLogIsStillReadIsCountedInTheAnswer) {
    QList<WaterLog> stored;
    for (int hour : {8, 9}) {
        WaterLog log;
        log.amount = 1;
        log.date = at(6, hour, 0);
        stored << log;
    }
    // The two glasses have to be in the store before the agent below is made, since that is when
    // it begins to read.
    saveStoredValue(stored, HealthWellnessAgent::waterKey, store);
    // Read on a worker, as the application's agent is: the command comes before the log.
    wellness = std::make_unique<HealthWellnessAgent>(store, preferences, clockFunction(), HealthWellnessAgent::Ask{},
                                                     nullptr, true);
    // If loading were over already, the test would prove nothing. The manager reaches this new
    // agent without being rebuilt, because its source follows the fixture's pointer at the time of
    // the call.
    ASSERT_TRUE(wellness->isLoading());
    // Two stored glasses and this one make 3, so the answer waited for the log.
    expectAnswer(run(QStringLiteral("log water")), true, QStringLiteral("Water: 3/8"),
                 QStringLiteral("Logged 1 glass. 3 of 8 today."));
    EXPECT_DOUBLE_EQ(wellness->todayWaterTotal(), 3);
    // Reads the store itself: the old entries and the new one must all have been written back.
    EXPECT_EQ(loadStoredValue<QList<WaterLog>>(HealthWellnessAgent::waterKey, store).value_or(QList<WaterLog>{}).size(),
              3);
}

// Follows what counts as repeatable from one command to the next, so the order of the steps is
// part of the test.
TEST_F(VoiceExecutionTest, RepeatStopHelpAndAutoSpeak) {
    expectAnswer(run(QStringLiteral("repeat")), false, QStringLiteral("Nothing to repeat"),
                 QStringLiteral("I don't have anything to repeat."));
    // The refusal just before was spoken too, so it is now the thing to repeat, and this time the
    // command succeeds.
    expectAnswer(run(QStringLiteral("say that again")), true, QStringLiteral("I don't have anything to repeat."),
                 QStringLiteral("I don't have anything to repeat."));
    run(QStringLiteral("help"));
    EXPECT_TRUE(voice->isSpeaking());
    // Counted before the stop, to prove that stopping does not itself say anything.
    const qsizetype spoken = synth->utterances.size();
    expectAnswer(run(QStringLiteral("stop")), true, QStringLiteral("Stopped"), std::nullopt);
    EXPECT_FALSE(voice->isSpeaking());
    EXPECT_FALSE(synth->speaking);
    EXPECT_EQ(synth->utterances.size(), spoken);
    // The stop gave no spoken answer, and the help text before it is not brought back.
    expectAnswer(run(QStringLiteral("Repeat")), false, QStringLiteral("Nothing to repeat"),
                 QStringLiteral("I don't have anything to repeat."));
    run(QStringLiteral("What can you do"));
    // Done twice, because a repeated answer must itself remain repeatable.
    expectAnswer(run(QStringLiteral("repeat")), true, voice_executor::helpText, voice_executor::helpText);
    expectAnswer(run(QStringLiteral("repeat")), true, voice_executor::helpText, voice_executor::helpText);
    EXPECT_EQ(synth->utterances.last().text, voice_executor::helpText);

    voice->setAutoSpeak(false);
    // Ends the running answer first. Otherwise isSpeaking could still be true below on account of
    // the help text.
    synth->finishSpeaking();
    const qsizetype before = synth->utterances.size();
    run(QStringLiteral("check email"));
    EXPECT_EQ(synth->utterances.size(), before);
    EXPECT_FALSE(voice->isSpeaking());
    // Turning speech off silences the answer but leaves the result and the history as they are.
    EXPECT_EQ(voice->lastCommandResult()->message, QStringLiteral("Inbox clear!"));
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, QStringLiteral("checkInbox"));
    // Stops, repeats and failures are recorded like other commands, which makes nine with the two
    // requests for help and the inbox check.
    EXPECT_EQ(voice->commandHistory().size(), 9);
}

// A command that waits for the provider does not hold up one that needs no reading. History and
// last result go by the time of finishing and not of starting.
TEST_F(VoiceExecutionTest, OverlappingCommandsAreRecordedInTheOrderTheyFinish) {
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("TYPE: task\nTITLE: Buy milk")));
    // The work starts with the call, which is why isProcessing holds before anything waits for it.
    auto waiting = voice->processCommand(QStringLiteral("add task buy milk"));
    EXPECT_TRUE(voice->isProcessing());
    ts::test::run(voice->processCommand(QStringLiteral("help")));
    EXPECT_FALSE(voice->isProcessing());  // one flag, not a count
    ASSERT_EQ(voice->commandHistory().size(), 1);
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, QStringLiteral("help"));
    // Handed over with std::move to be run to its end. It started first but finishes last, so it
    // takes the front of the history.
    ts::test::run(std::move(waiting));
    ASSERT_EQ(voice->commandHistory().size(), 2);
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, QStringLiteral("addTask"));
    EXPECT_EQ(voice->lastCommandResult()->message, QStringLiteral("Task: Buy milk"));
}

// ---- answers ------------------------------------------------------------------------------

TEST_F(VoiceExecutionTest, AnswersOverEmptyStores) {
    // In the briefing, parts with nothing to report, such as meetings and unread mail, are left
    // out, while tasks, habits and water are given even at zero. With no habits due, the share
    // counts as 100%. The trailing space belongs to the text.
    const std::pair<const char*, const char*> cases[]{
        {"briefing", "Here's your update. 0 pending tasks. Habits 100% complete. 0 glasses of water. "},
        {"my schedule", "No meetings today"},
        {"my tasks", "No pending tasks"},
        {"my habits", "No habits due"},
        {"bills", "Monthly costs: $0.00. All caught up!"},
        {"travel", "No trips"},
        {"inbox", "Inbox clear!"},
        {"wellness", "Wellness score: not recorded yet. Water: 0 of 8 glasses. "},
    };
    for (const auto& [command, message] : cases)
        EXPECT_EQ(run(QString::fromUtf8(command)).message, QString::fromUtf8(message)) << command;
    // For these answers the spoken sentence is worded differently from the shown message, so it is
    // checked by itself.
    EXPECT_EQ(run(QStringLiteral("my schedule")).spokenResponse, QStringLiteral("You have no meetings today."));
    EXPECT_EQ(run(QStringLiteral("my tasks")).spokenResponse, QStringLiteral("No pending tasks. Nice work!"));
    EXPECT_EQ(run(QStringLiteral("my habits")).spokenResponse, QStringLiteral("No habits due today."));
    EXPECT_EQ(run(QStringLiteral("trip")).spokenResponse, QStringLiteral("No upcoming trips."));
    // Having nothing to tell is an answer and not a failure.
    EXPECT_TRUE(voice->lastCommandResult()->success);
}

// Holds more entries than the answers list, so that the limits and the order show next to the full
// counts.
TEST_F(VoiceExecutionTest, AnswersOverSeededStores) {
    using ts::test::makeMeeting;
    using ts::test::makeReminder;
    using ts::test::makeTask;
    for (int i = 0; i < 7; ++i)
        secretary->addMeeting(makeMeeting(QStringLiteral("M%1").arg(i + 1), at(6, 11 + i, i == 1 ? 30 : 0)));
    secretary->addTask(makeTask(QStringLiteral("Call Anna"), TaskPriority::medium));
    // Added second, but urgent and due the day before. It must be counted as overdue and come
    // first in the task answer.
    secretary->addTask(
        makeTask(QStringLiteral("File taxes"), TaskPriority::urgent, TaskCategory::general, at(5, 9, 0)));
    secretary->addTask(makeTask(QStringLiteral("Buy milk"), TaskPriority::low));
    secretary->addTask(makeTask(QStringLiteral("Sort mail"), TaskPriority::low));
    secretary->addReminder(makeReminder(QStringLiteral("Stretch"), at(6, 12, 0)));
    const Habit read = addHabit(QStringLiteral("Read"));
    addHabit(QStringLiteral("Stretch"));
    const Habit walk = addHabit(QStringLiteral("Walk"));
    // Two of three habits are done. The share is 66.67% and is cut to 66, not rounded to 67.
    habits->toggleCompletion(read.id, clock);
    habits->toggleCompletion(walk.id, clock);
    // A fraction of a glass, which the answers give as 2.
    wellness->logWater(2.4);
    // Two items, one of them calling for action, and a follow-up due the day before. The follow-up
    // is not counted among the unread.
    seedInbox({InboxItem{.subject = QStringLiteral("a"), .aiCategory = InboxCategory::actionRequired},
               InboxItem{.subject = QStringLiteral("b")}},
              {FollowUp{.subject = QStringLiteral("c"), .dueDate = at(5, 9, 0)}});

    EXPECT_EQ(run(QStringLiteral("briefing")).message,
              QStringLiteral("Here's your update. 7 meetings today. 4 pending tasks, 1 overdue. 1 upcoming reminder. "
                             "2 unread inbox items. Habits 66% complete. 2 glasses of water. "));
    // A count from the connected mailbox takes the place of the 2 stored items, and one item is
    // worded in the singular.
    connectedUnread = 1;
    EXPECT_EQ(run(QStringLiteral("status update")).message,
              QStringLiteral("Here's your update. 7 meetings today. 4 pending tasks, 1 overdue. 1 upcoming reminder. "
                             "1 unread inbox item. Habits 66% complete. 2 glasses of water. "));
    // Zero is a real count and not a missing one. The answer must leave the unread part out and
    // not go back to the stored 2.
    connectedUnread = 0;
    EXPECT_FALSE(run(QStringLiteral("briefing")).message.contains(QStringLiteral("unread")));
    const CommandResult schedule = run(QStringLiteral("today's meetings"));
    // All seven meetings are counted but five are listed. The space before AM and PM is the narrow
    // no-break space of the locale's time format, so an ordinary space would not match.
    EXPECT_EQ(schedule.message, QStringLiteral("7 meetings today. M1 at 11:00\u202fAM. M2 at 12:30\u202fPM. "
                                               "M3 at 1:00\u202fPM. M4 at 2:00\u202fPM. M5 at 3:00\u202fPM. "));
    EXPECT_EQ(schedule.spokenResponse, schedule.message);
    // Three tasks are listed by priority: urgent, medium, then low. "Sort mail" is the fourth and
    // is left out.
    EXPECT_EQ(run(QStringLiteral("my tasks")).message,
              QStringLiteral("4 pending tasks. 1 overdue. Top: File taxes. Call Anna. Buy milk. "));
    EXPECT_EQ(run(QStringLiteral("habit status")).message,
              QStringLiteral("Habits: 66%. 2 of 3 done. Still to do: Stretch. "));
    // This answer counts the stored items, although connectedUnread is still 0 here.
    EXPECT_EQ(run(QStringLiteral("unread")).message, QStringLiteral("2 unread. 1 need action. 1 overdue follow-ups. "));
    // Water by itself does not give a wellness score.
    EXPECT_EQ(run(QStringLiteral("wellness")).message,
              QStringLiteral("Wellness score: not recorded yet. Water: 2 of 8 glasses. "));
}

// The sources are filled bit by bit, so each answer can be read against the few entries that make
// it up.
TEST_F(VoiceExecutionTest, AnswersForCountsOfOneStreaksBillsTripsAndWellness) {
    // Due at 09:00 on the clock's own day. At 10:00 that is already overdue, so the time counts
    // and not just the date.
    secretary->addTask(
        ts::test::makeTask(QStringLiteral("Only"), TaskPriority::medium, TaskCategory::general, at(6, 9, 0)));
    const Habit read = addHabit(QStringLiteral("Read"));
    habits->toggleCompletion(read.id, clock);
    EXPECT_EQ(
        run(QStringLiteral("briefing")).message,
        QStringLiteral("Here's your update. 1 pending task, 1 overdue. Habits 100% complete. 0 glasses of water. "));
    EXPECT_EQ(run(QStringLiteral("habit streak")).message,
              QStringLiteral("Habits: 100%. 1 of 1 done. Streak: 1 day. "));

    Bill rent{.name = QStringLiteral("Rent"), .amount = 200, .dueDate = at(5, 9, 0), .isRecurring = true};
    // addBill gives back an empty optional when the bill was taken.
    ASSERT_FALSE(admin->addBill(rent).has_value());
    EXPECT_EQ(run(QStringLiteral("bills")).message, QStringLiteral("Monthly costs: $200.00. 1 overdue. "));
    Bill phone{.name = QStringLiteral("Phone"), .amount = 45.4, .dueDate = at(9, 9, 0), .isRecurring = true};
    ASSERT_FALSE(admin->addBill(phone).has_value());
    // Both recurring bills count towards the month, 200 + 45.40 = 245.40, the overdue one
    // included. The phone bill is due three days ahead and is named as due soon.
    EXPECT_EQ(run(QStringLiteral("financial")).message,
              QStringLiteral("Monthly costs: $245.40. 1 overdue. 1 due soon. Phone May 9, 2024. "));

    const auto addTrip = [this](const QString& destination, QDateTime start, QDateTime end) {
        Trip trip;
        trip.destination = destination;
        trip.startDate = std::move(start);
        trip.endDate = std::move(end);
        travel->addTrip(trip);
    };
    // Starts eight hours after the clock. That is less than a full day, hence 0 days, but the trip
    // has not begun.
    addTrip(QStringLiteral("Rome"), at(6, 18, 0), at(9, 18, 0));
    const CommandResult later = run(QStringLiteral("my trip"));
    EXPECT_EQ(later.message, QStringLiteral("Next: Rome in 0d"));
    EXPECT_EQ(later.spokenResponse, QStringLiteral("Next trip: Rome in 0 days."));
    // Began at 08:00, two hours before the clock, and ends the next day. A trip under way is
    // answered ahead of the next one, though Rome was added earlier.
    addTrip(QStringLiteral("Lisbon"), at(6, 8, 0), at(7, 8, 0));
    const CommandResult active = run(QStringLiteral("travel plans"));
    EXPECT_EQ(active.message, QStringLiteral("In Lisbon"));
    EXPECT_EQ(active.spokenResponse, QStringLiteral("You're on a trip to Lisbon."));

    wellness->addCheckIn(WellnessCheckIn{.physicalFeeling = 4, .mentalClarity = 4, .stressLevel = 3, .date = clock});
    // From 23:00 to 06:12 is 7 hours and 12 minutes, which the answer gives as 7.2 hours.
    wellness->logSleep(at(5, 23, 0), at(6, 6, 12), SleepQuality::good);
    wellness->logWater(5);
    wellness->addMoodEntry(MoodEntry{.mood = MoodLevel::good, .energy = WellnessEnergyLevel::moderate, .date = clock});
    EXPECT_EQ(run(QStringLiteral("health update")).message,
              QStringLiteral("Wellness score: 73 out of 100. Water: 5 of 8 glasses. Sleep average: 7.2 hours. "
                             "Mood: Good. Energy: Moderate. "));
}
