/*
 * Tests quick capture from the typed text to the record it becomes. Parsing puts a pending entry
 * at the front of the history, asks the fake server, and keeps the reading as the last parsed
 * result; executing a reading creates the record and marks the newest entry with the same text.
 * The static readers for replies, dates, times, amounts and suggestions are checked on their own
 * with tables of cases. The history is also read back from the store, since a new service or a
 * reload starts from there. Expected times are Berlin wall-clock times turned into UTC.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Capture/QuickCaptureModels.h"
#include "tests/AI/Caught.h"
#include "tests/Capture/CaptureFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace capture_fixture;

namespace quick_capture_tests {

// Helpers for looking at the stored history and for building a reading without the server.
struct QuickCaptureTest : CaptureFixture {
    // Decodes what was written to the store, not what the service holds in memory. A missing or
    // unreadable value gives an empty list, so callers check the size before they index.
    QList<CaptureEntry> storedHistory() {
        return ts::json::decode<QList<CaptureEntry>>(stored(QuickCaptureService::capturesKey))
            .value_or(QList<CaptureEntry>());
    }
    // A reading with only its type and title filled in. The raw text is the title as well, and it
    // is by the raw text that executing finds the history entry to mark.
    ParsedCapture reading(CaptureType type, const QString& title) {
        ParsedCapture p;
        p.rawText = title;
        p.type = type;
        p.title = title;
        return p;
    }
};

}  // namespace quick_capture_tests
using namespace quick_capture_tests;

TEST_F(QuickCaptureTest, RepliesAreReadLinebyLineWithDefaultsForWhatIsMissing) {
    const QDateTime now = clock.toUTC();  // Monday 6 May 2024, 10:00 in Berlin
    const QDateTime today = local(2024, 5, 6);
    const QDateTime march14 = local(2025, 3, 14);
    struct Case {
        const char* reply;
        CaptureType type;
        QString title;  // empty: the raw text
        std::optional<QDateTime> date;
        QString priority = QStringLiteral("medium");
        QString category = QStringLiteral("general");
        std::optional<QString> details = std::nullopt;
        QStringList people = {};
    };
    // A line counts only when it starts with the key in capitals, white space before it aside:
    // "Type:", "**TYPE:**" and "- TYPE:" are passed over. Fields are split by line, not by comma,
    // so "TYPE: task, TITLE: Buy milk" has an unknown type and no title. When a key comes twice
    // the later line wins, and an unknown type goes back to task: "meeting" followed by "errand"
    // gives a task.
    const QList<Case> cases{
        {"TYPE: reminder\nTITLE: Call John\nDATE: 2025-03-14\nTIME: 15:00", CaptureType::reminder, "Call John",
         local(2025, 3, 14, 15)},
        {"TYPE: reminder\r\nTITLE: Call John\r\nDATE: 2025-03-14\r\nTIME: 15:00\r\n", CaptureType::reminder,
         "Call John", local(2025, 3, 14, 15)},
        {"TYPE: Reminder", CaptureType::reminder, {}, {}},
        {"TYPE: meeting\nTYPE: errand", CaptureType::task, {}, {}},
        {"TYPE: task, TITLE: Buy milk", CaptureType::task, {}, {}},
        {"TITLE:", CaptureType::task, {}, {}},
        {"TITLE: TITLE: Lunch", CaptureType::task, "Lunch", {}},
        {"  \tTYPE: note  \n**TYPE:** email\nType: email\n- TYPE: email", CaptureType::note, {}, {}},
        {"DATE: 2025-03-14\nDATE: none", CaptureType::task, {}, march14},
        {"DATE: 2025-03-14\nDATE: sometime", CaptureType::task, {}, {}},
        {"TIME: 15:00", CaptureType::task, {}, local(2024, 5, 6, 15)},
        {"TIME: 3pm", CaptureType::task, {}, local(2024, 5, 6, 15)},
        {"TIME: soon", CaptureType::task, {}, today},
        {"TIME: 15:00\nDATE: 2025-03-14", CaptureType::task, {}, march14},
        {"DATE: tomorrow\nTIME: 9:30", CaptureType::task, {}, local(2024, 5, 7, 9, 30)},
        {"DATE: 2025-03-14T15:00:00\nTIME: NONE", CaptureType::task, {}, local(2025, 3, 14, 15)},
        {"DATE: 2025-02-30\nTIME: 15:00", CaptureType::task, {}, {}},  // not today at 15:00
        {"DATE: 2025-03-14T15:00:00\nTIME: 15:00", CaptureType::task, {}, local(2025, 3, 14, 15)},
        {"PRIORITY: High\nCATEGORY: WORK", CaptureType::task, {}, {}, "high", "work"},
        {"PRIORITY: NONE\nCATEGORY:", CaptureType::task, {}, {}, "none", ""},
        {"DETAILS: NONE\nDETAILS:", CaptureType::task, {}, {}},
        {"DETAILS: Bring the Q4 Figures", CaptureType::task, {}, {}, "medium", "general", "Bring the Q4 Figures"},
        {"PEOPLE: Ana, , Ben", CaptureType::task, {}, {}, "medium", "general", std::nullopt, {"Ana", "Ben"}},
        {"PEOPLE: Ana\nPEOPLE: none", CaptureType::task, {}, {}, "medium", "general", std::nullopt, {"Ana"}},
        {"PEOPLE: Ana\nPEOPLE: ,", CaptureType::task, {}, {}},
        {"", CaptureType::task, {}, {}},
    };
    // The outer spaces are there on purpose: the raw text must come through untrimmed, also where
    // it stands in for a title.
    const QString raw = QStringLiteral("  remind me about it ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const ParsedCapture p = QuickCaptureService::parseReply(QString::fromUtf8(c.reply), raw, now);
        EXPECT_EQ(p.rawText, raw);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.title, c.title.isEmpty() ? raw : c.title);
        // The lines take effect in order. A time sets the hour on the date read so far, or on
        // today if no date line came, so "TIME: 15:00" before "DATE: 2025-03-14" is lost and the
        // date stays at midnight. "DATE: none" keeps an earlier date, while an unreadable one
        // clears it. After a date that cannot be read, a time does not fall back to today.
        EXPECT_EQ(p.date, c.date);
        // Priority and category are lowercased but not checked here, so "NONE" arrives as "none"
        // and an empty category stays empty; they are mapped when the task is made.
        EXPECT_EQ(p.priority, c.priority);
        EXPECT_EQ(p.category, c.category);
        // Details keep their case. "NONE" and an empty value both leave them unset rather than set
        // to an empty text.
        EXPECT_EQ(p.details, c.details);
        // Names are split at commas and empty ones dropped. "none" leaves an earlier list alone,
        // but a lone comma replaces it with an empty one.
        EXPECT_EQ(p.people, c.people);
    }
}

TEST_F(QuickCaptureTest, DatesAreReadFromWordsAndFromCalendarDates) {
    const QDateTime now = clock.toUTC();  // a Monday
    const QDateTime march14 = local(2025, 3, 14);
    // Today's own weekday means a week on, so "Monday" is the 13th, and "next" adds seven days to
    // the coming one: "next Wednesday" is the 15th, not the 8th. Weekdays, today and tomorrow
    // start at midnight, while "next week" and "next month" keep the present time, 10:00. In a
    // phrase with two hints "today" wins over "tomorrow" and "next week" over a weekday. Slashes
    // are read month first, and a date with dots is not read at all.
    const QList<std::pair<const char*, std::optional<QDateTime>>> cases{
        {"Tomorrow", local(2024, 5, 7)},
        {"today or tomorrow", local(2024, 5, 6)},
        {"next week", local(2024, 5, 13, 10)},
        {"friday next week", local(2024, 5, 13, 10)},
        {"next month", local(2024, 6, 6, 10)},
        {"sunday", local(2024, 5, 12)},
        {"Monday", local(2024, 5, 13)},
        {"tuesday", local(2024, 5, 7)},
        {"wednesday", local(2024, 5, 8)},
        {"thursday", local(2024, 5, 9)},
        {"friday", local(2024, 5, 10)},
        {"saturday", local(2024, 5, 11)},
        {"next monday", local(2024, 5, 20)},
        {"next Wednesday", local(2024, 5, 15)},
        {"2025-03-14", march14},
        {"03/14/2025", march14},
        {"Mar 14, 2025", march14},
        {"March 14, 2025", march14},
        {"14 Mar 2025", march14},
        {"14.03.2025", std::nullopt},
        {"2025-02-30", std::nullopt},
        // ISO 8601 with a time: without a zone the user's local time, with one that instant.
        {"2025-03-14T15:00:00", local(2025, 3, 14, 15)},
        {"2025-03-14T15:00", local(2025, 3, 14, 15)},
        {"2025-03-14 15:00:00", local(2025, 3, 14, 15)},
        {"2025-03-14T15:00:00.250", local(2025, 3, 14, 15)},
        {"2025-03-14T15:00:00Z", QDateTime(QDate(2025, 3, 14), QTime(15, 0), Qt::UTC)},
        {"2025-03-14T15:00:00+05:30", QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC)},
        {"2025-03-14T15:00-0800", QDateTime(QDate(2025, 3, 14), QTime(23, 0), Qt::UTC)},
        {"2025-03-14T24:30:00", std::nullopt},
        {"2025-02-30T10:00:00", std::nullopt},
        {"2025-03-14T15:00:00+25:00", std::nullopt},
        {"sometime", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Date-times are compared as instants. With an offset the expected value is the UTC time:
        // 15:00+05:30 is 09:30, and 15:00-0800 is 23:00.
        EXPECT_EQ(QuickCaptureService::parseDate(QString::fromUtf8(text), now), expected);
    }
    // On a Sunday "next monday" is eight days ahead; on a Wednesday "next friday" nine.
    EXPECT_EQ(QuickCaptureService::parseDate(QStringLiteral("next monday"), local(2024, 5, 5, 18)), local(2024, 5, 13));
    // From Wednesday the 8th the coming Friday is the 10th, and seven more days make the 17th.
    EXPECT_EQ(QuickCaptureService::parseDate(QStringLiteral("next friday"), local(2024, 5, 8, 18)), local(2024, 5, 17));
}

TEST_F(QuickCaptureTest, TimesSetTheHourAndMinuteOnTheBaseDayAndHonourAmPm) {
    const QDateTime base = local(2025, 3, 14);
    // Whatever cannot be read returns the base unchanged, here midnight. With AM or PM the hour
    // must be from 1 to 12, so "13 PM" and "0 AM" are not read; 12 AM is hour 0 and 12 PM hour 12.
    // A bare "9" is a full hour, but "9:xx" is rejected as a whole.
    const QList<std::pair<const char*, QDateTime>> cases{
        {"9", local(2025, 3, 14, 9)},
        {"9:xx", base},
        {"15:00", local(2025, 3, 14, 15)},
        {"3pm", local(2025, 3, 14, 15)},
        {"3:30 PM", local(2025, 3, 14, 15, 30)},
        {"12:05 AM", local(2025, 3, 14, 0, 5)},
        {"12 PM", local(2025, 3, 14, 12)},
        {"11:45 am", local(2025, 3, 14, 11, 45)},
        {"25:00", base},
        {"10:60", base},
        {"-1:00", base},
        {"13 PM", base},
        {"0 AM", base},
        {"noon", base},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QuickCaptureService::applyTime(QString::fromUtf8(text), base), expected);
    }
}

TEST_F(QuickCaptureTest, TheHistoryKeepsTheNewestHundredAndMarksTheNewestEntryOfAText) {
    // A stored list longer than the cap is loaded whole and cut at the next capture.
    QList<CaptureEntry> many;
    // The texts are the positions, with "0" as the newest, so the last text shows how many entries
    // were cut.
    for (int i = 0; i < 150; ++i)
        many.append(
            CaptureEntry{QUuid::createUuid(), QString::number(i), CaptureStatus::dismissed, std::nullopt, clock});
    ASSERT_TRUE(saveStoredValue(many, QuickCaptureService::capturesKey, store));
    // The history is read when a service is built, so the stored list needs a new one.
    service = makeService();
    ASSERT_EQ(service->recentCaptures().size(), 150);
    EXPECT_EQ(service->recentCaptures().first().status, CaptureStatus::dismissed);

    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("TYPE: note")));
    ts::test::run(service->parse(QStringLiteral("Buy milk")));
    // The new entry and the old ones from "0" to "98" make 100. The second capture pushes out "98"
    // in turn.
    ASSERT_EQ(service->recentCaptures().size(), 100);
    EXPECT_EQ(service->recentCaptures().first().rawText, QStringLiteral("Buy milk"));
    EXPECT_EQ(service->recentCaptures().last().rawText, QStringLiteral("98"));
    ts::test::run(service->parse(QStringLiteral("Buy milk")));
    EXPECT_EQ(service->recentCaptures().last().rawText, QStringLiteral("97"));

    // Only the newer of two entries with the same text is marked, each time.
    service->execute(*service->lastParsedResult());
    service->execute(*service->lastParsedResult());
    const QList<CaptureEntry> history = storedHistory();
    ASSERT_EQ(history.size(), 100);
    EXPECT_EQ(history[0].status, CaptureStatus::executed);
    EXPECT_EQ(history[0].createdType, QStringLiteral("Note"));
    EXPECT_EQ(history[1].status, CaptureStatus::pending);
    // Executing the same reading twice makes two notes; only the marking is the same each time.
    EXPECT_EQ(secretary->notes().size(), 2);

    // An entry without a created item has no "createdType" key.
    const QJsonArray json = QJsonDocument::fromJson(stored(QuickCaptureService::capturesKey)).array();
    EXPECT_TRUE(json[0].toObject().contains(QStringLiteral("createdType")));
    // A JSON object lists its keys in alphabetical order, so this is the full set. An absent
    // optional is left out, not written as null.
    EXPECT_EQ(json[1].toObject().keys(), (QStringList{QStringLiteral("id"), QStringLiteral("rawText"),
                                                      QStringLiteral("status"), QStringLiteral("timestamp")}));
    EXPECT_EQ(json[1].toObject()[QStringLiteral("status")].toString(), QStringLiteral("Pending"));

    // A capture with a text the history does not hold changes nothing there.
    const QByteArray before = stored(QuickCaptureService::capturesKey);
    // The task is made all the same. Comparing the stored bytes shows that the history was not
    // even written in another form.
    service->execute(reading(CaptureType::task, QStringLiteral("Elsewhere")));
    EXPECT_EQ(stored(QuickCaptureService::capturesKey), before);
    EXPECT_EQ(secretary->tasks().size(), 1);
}

TEST_F(QuickCaptureTest, AnUnreadableHistoryIsKeptAsideAndTheServiceStartsEmpty) {
    // "Archived" is not a known status, and one such entry makes the whole list unreadable.
    const QByteArray archived = QByteArrayLiteral(
        R"([{"id":"6B0E3F36-3B1D-4F39-9F5B-0A3C4D5E6F70","rawText":"x","status":"Archived","timestamp":1.5}])");
    store.setData(archived, QuickCaptureService::capturesKey);
    service = makeService();
    EXPECT_TRUE(service->recentCaptures().isEmpty());
    // The old bytes are kept unchanged under a second key, so saving a new history does not
    // destroy them.
    EXPECT_EQ(stored(QuickCaptureService::capturesKey + QStringLiteral(".unreadable")), archived);

    // Reloads read the store again.
    const QList<CaptureEntry> one{
        {QUuid::createUuid(), QStringLiteral("Call Anna"), CaptureStatus::executed, QStringLiteral("Reminder"), clock}};
    ASSERT_TRUE(saveStoredValue(one, QuickCaptureService::capturesKey, store));
    // The same service picks up the new list through the reloader it has with the store; none is
    // built here.
    store.runReloaders();
    ASSERT_EQ(service->recentCaptures().size(), 1);
    EXPECT_EQ(service->recentCaptures()[0].createdType, QStringLiteral("Reminder"));
}

TEST_F(QuickCaptureTest, ParsingSendsThePromptAndAFailureLeavesThePendingEntry) {
    // The reply names a time but no date, so the reading below falls on today at 15:00.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("TYPE: reminder\nTITLE: Call the bank\nTIME: 15:00")));
    QList<bool> busy;
    QObject::connect(service.get(), &QuickCaptureService::isProcessingChanged, [&busy](bool on) { busy << on; });
    // The work starts with the call, not when the task is waited for: the busy flag and the
    // history entry are checked before the reply is taken.
    auto task = service->parse(QStringLiteral("remind me to call the bank at 3pm "));
    EXPECT_TRUE(service->isProcessing());
    ASSERT_EQ(service->recentCaptures().size(), 1);  // recorded before the request
    const ParsedCapture parsed = ts::test::run(std::move(task));
    // One change to busy and one back, with no repeated signals in between.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(parsed.type, CaptureType::reminder);
    // The trailing space survives in the raw text, and in the prompt below as well.
    EXPECT_EQ(parsed.rawText, QStringLiteral("remind me to call the bank at 3pm "));
    EXPECT_EQ(parsed.date, local(2024, 5, 6, 15));
    ASSERT_TRUE(service->lastParsedResult());
    EXPECT_EQ(service->lastParsedResult()->id, parsed.id);
    EXPECT_EQ(sentSystem(), QuickCaptureService::parseSystemText);
    const QStringList lines = sentPrompt().split(u'\n');
    // The prompt's line count is pinned, so that the lines picked out by index below are the ones
    // meant.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[2], QStringLiteral("INPUT: \"remind me to call the bank at 3pm \""));
    EXPECT_EQ(lines[3], QStringLiteral("CURRENT DATE/TIME: Monday, May 6, 2024 at 10:00\u202FAM"));
    EXPECT_EQ(lines[17], QStringLiteral("- \"Remind me to call John tomorrow at 3pm\" \u2192 TYPE: reminder, TITLE: "
                                        "Call John, DATE: tomorrow, TIME: 15:00"));
    EXPECT_EQ(lines[22], QStringLiteral("Parse accurately. Infer reasonable defaults. Be precise with dates."));

    groq.setDefaultReply(FakeProviderServer::status(401));
    // An empty text is still recorded and sent; this function does not refuse it. The failure
    // reaches the caller as an exception.
    const Caught failed = caughtFrom(service->parse(QString()));
    ASSERT_TRUE(failed.as<LLMError>());
    EXPECT_FALSE(service->isProcessing());
    EXPECT_TRUE(sentPrompt().contains(QStringLiteral("INPUT: \"\"\n")));
    // A failed parse leaves the last good reading in place, so it can still be executed.
    EXPECT_EQ(service->lastParsedResult()->id, parsed.id);
    ASSERT_EQ(storedHistory().size(), 2);
    // The newest entry is the empty text that failed; the first capture is behind it.
    EXPECT_EQ(storedHistory()[0].rawText, QString());
    EXPECT_EQ(storedHistory()[0].status, CaptureStatus::pending);
}

TEST_F(QuickCaptureTest, EachKindBecomesItsRecordWithTheReadingsFields) {
    ParsedCapture task = reading(CaptureType::task, QStringLiteral("File taxes"));
    task.details = QStringLiteral("Form 1040");
    task.date = local(2024, 5, 10, 12);
    task.priority = QStringLiteral("urgent");
    task.category = QStringLiteral("follow up");
    task.people = {QStringLiteral("Ana")};
    // Each kind starts with an earlier record where order matters. Tasks and reminders are added
    // at the end, while notes, drafts and habits go to the front.
    secretary->addTask(ts::test::makeTask(QStringLiteral("Earlier")));
    const CapturedItem madeTask = service->execute(task);
    ASSERT_EQ(secretary->tasks().size(), 2);
    const SecretaryTask& t = secretary->tasks().last();
    // The item that is returned carries the id of the new record, which is what taking it back at
    // the end relies on.
    EXPECT_EQ(t.id, madeTask.id);
    EXPECT_EQ(t.title, QStringLiteral("File taxes"));
    EXPECT_EQ(t.description, QStringLiteral("Form 1040"));
    EXPECT_EQ(t.dueDate, local(2024, 5, 10, 12));
    EXPECT_EQ(t.priority, TaskPriority::urgent);
    // The words "follow up", with a space, map to the follow-up category.
    EXPECT_EQ(t.category, TaskCategory::followUp);
    EXPECT_FALSE(t.isCompleted);
    EXPECT_EQ(t.createdAt, clock);

    // A reminder without a date is due an hour on, and its notification waits for that minute.
    secretary->addReminder(ts::test::makeReminder(QStringLiteral("Earlier"), clock.addDays(2)));
    const CapturedItem madeReminder = service->execute(reading(CaptureType::reminder, QStringLiteral("Call Anna")));
    ASSERT_EQ(secretary->reminders().size(), 2);
    const SecretaryReminder& r = secretary->reminders().last();
    // The clock stands at 10:00, so this is 11:00, and the notification is set for the same
    // minute.
    EXPECT_EQ(r.reminderDate, clock.addSecs(3600));
    EXPECT_EQ(r.notes, std::nullopt);
    EXPECT_EQ(r.repeatInterval, RepeatInterval::none);
    EXPECT_EQ(center->nextFireDate(ts::json::uuidText(madeReminder.id)), at(6, 11, 0));

    ParsedCapture meeting = reading(CaptureType::meeting, QStringLiteral("Budget"));
    meeting.details = QStringLiteral("Q4 numbers");
    meeting.people = {QStringLiteral("Maren"), QStringLiteral("Ben")};
    service->execute(meeting);
    const Meeting& m = secretary->meetings().last();
    // A meeting without a date starts 24 hours on and lasts an hour, 3600 seconds.
    EXPECT_EQ(m.startTime, clock.addSecs(86400));
    EXPECT_EQ(m.duration, 3600);
    EXPECT_EQ(m.attendees, meeting.people);
    // The details of a meeting are not carried over, neither as agenda nor as notes, though the
    // reading has some.
    EXPECT_EQ(m.agenda, std::nullopt);
    EXPECT_EQ(m.notes, std::nullopt);
    EXPECT_EQ(m.status, MeetingStatus::scheduled);

    QuickNote earlier;
    earlier.id = QUuid::createUuid();
    earlier.createdAt = earlier.updatedAt = clock;
    secretary->addNote(earlier);
    ParsedCapture note = reading(CaptureType::note, QStringLiteral("API key"));
    // The raw text differs from the title here to show which goes where: the title comes from the
    // reading, the content is what was typed.
    note.rawText = QStringLiteral("Note: the API key changed");
    service->execute(note);
    EXPECT_EQ(secretary->notes().first().title, QStringLiteral("API key"));
    EXPECT_EQ(secretary->notes().first().content, QStringLiteral("Note: the API key changed"));
    EXPECT_EQ(secretary->notes().first().updatedAt, clock);

    EmailDraft earlierDraft;
    earlierDraft.id = QUuid::createUuid();
    earlierDraft.createdAt = earlierDraft.updatedAt = clock;
    secretary->addEmailDraft(earlierDraft);
    ParsedCapture email = reading(CaptureType::email, QStringLiteral("Offsite"));
    email.people = {QStringLiteral("Ana"), QStringLiteral("Ben")};
    service->execute(email);
    const EmailDraft& d = secretary->emailDrafts().first();
    EXPECT_EQ(d.to, email.people);
    EXPECT_EQ(d.subject, QStringLiteral("Offsite"));
    // The reading has no details, so the body is empty and not unset.
    EXPECT_EQ(d.body, QString());
    EXPECT_EQ(d.tone, EmailTone::professional);
    EXPECT_EQ(d.status, DraftStatus::draft);

    ParsedCapture expense = reading(CaptureType::expense, QStringLiteral("Lunch"));
    expense.details = QStringLiteral("Lunch with clients, 42.50");
    // A date in the month before shows that the reading's date is not used: the expense is booked
    // at the clock's time and so counts towards this month's total.
    expense.date = local(2024, 4, 1);
    service->execute(expense);
    ASSERT_EQ(expenses->expenses().size(), 1);
    EXPECT_EQ(expenses->expenses()[0].amount, 42.5);
    EXPECT_EQ(expenses->expenses()[0].category, ExpenseCategory::other);
    EXPECT_EQ(expenses->expenses()[0].date, clock);
    EXPECT_EQ(expenses->totalThisMonth(), 42.5);

    Habit earlierHabit;
    earlierHabit.name = QStringLiteral("Earlier");
    habits->setHabits({earlierHabit});
    // Taken just before the habit is made, since the reminders above already have notifications
    // waiting.
    const qsizetype pendingBefore = center->pendingNotificationRequests().size();
    const CapturedItem madeHabit = service->execute(reading(CaptureType::habit, QStringLiteral("Stretch")));
    ASSERT_EQ(habits->habits().size(), 2);
    const Habit& h = habits->habits().first();
    EXPECT_EQ(h.id, madeHabit.id);
    EXPECT_EQ(h.name, QStringLiteral("Stretch"));
    EXPECT_EQ(h.goalDescription, QString());
    EXPECT_EQ(h.category, HabitCategory::productivity);
    EXPECT_EQ(h.frequency, HabitFrequency::daily);
    EXPECT_EQ(h.icon, QStringLiteral("checkmark.circle"));
    EXPECT_EQ(h.colorName, QStringLiteral("blue"));
    EXPECT_EQ(h.reminderTime, std::nullopt);
    // A habit made this way has no reminder time, so no notification is added for it.
    EXPECT_EQ(center->pendingNotificationRequests().size(), pendingBefore);

    // What was made can be taken back.
    service->removeItem(madeTask);
    service->removeItem(madeHabit);
    EXPECT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(habits->habits().size(), 1);
}

TEST_F(QuickCaptureTest, TaskWordsMapToPrioritiesAndCategories) {
    // Unlike the add-task intent, which refuses unknown words, a reading falls back to medium,
    // since a model's reply may hold anything.
    EXPECT_EQ(QuickCaptureService::taskPriority(QStringLiteral("none")), TaskPriority::medium);
    EXPECT_EQ(QuickCaptureService::taskPriority(QStringLiteral("High")), TaskPriority::high);
    EXPECT_EQ(QuickCaptureService::taskPriority(QStringLiteral("low")), TaskPriority::low);
    EXPECT_EQ(QuickCaptureService::taskPriority(QString()), TaskPriority::medium);
    // The underscore form is accepted beside the one with a space used above.
    EXPECT_EQ(QuickCaptureService::taskCategory(QStringLiteral("follow_up")), TaskCategory::followUp);
    EXPECT_EQ(QuickCaptureService::taskCategory(QStringLiteral("Work")), TaskCategory::work);
    EXPECT_EQ(QuickCaptureService::taskCategory(QStringLiteral("deadline")), TaskCategory::deadline);
    // Unknown categories, here "errands", become general.
    EXPECT_EQ(QuickCaptureService::taskCategory(QStringLiteral("errands")), TaskCategory::general);
}

TEST_F(QuickCaptureTest, AnExpenseAmountIsOneNumberOfTheDetails) {
    // A number with decimals or a currency sign is preferred over a plain one: "2 coffees at 3.50"
    // is 3.5, and "3 tickets for €45" is 45. Among plain numbers the first counts, so taxi 18 and
    // tip 2 give 18; they are not added up. When both marks occur the later one is the decimal
    // mark, so 1.234,56 and 1,150.00 both come out right. No number gives 0, and so do 400 nines,
    // which are too large for a double.
    const QList<std::pair<std::optional<QString>, double>> cases{
        {QStringLiteral("$1,250.00"), 1250},
        {QStringLiteral("Lunch with clients, 42.50"), 42.5},
        {QStringLiteral("2 coffees at 3.50"), 3.5},
        {QStringLiteral("3 tickets for \u20AC45"), 45},
        {QStringLiteral("Taxi 18 and tip 2"), 18},
        {QStringLiteral("12345"), 12345},
        {QStringLiteral("Taxi 12,50 \u20AC"), 12.5},
        {QStringLiteral("Fahrrad 1.234,56 \u20AC"), 1234.56},
        {QStringLiteral("Rent 1,150.00"), 1150},
        {QStringLiteral("no amount"), 0},
        {QString(), 0},
        {std::nullopt, 0},
        {QString(400, u'9'), 0},
    };
    for (const auto& [details, amount] : cases) {
        // Shortened to 40 characters so that the 400-digit case does not flood the trace.
        SCOPED_TRACE(details.value_or(QStringLiteral("(none)")).left(40).toStdString());
        EXPECT_EQ(QuickCaptureService::expenseAmount(details), amount);
    }
    // A lone mark before three digits is read as the region writes numbers.
    EXPECT_EQ(QuickCaptureService::expenseAmount(QStringLiteral("Parking 1.500")), 1.5);
    // The same text now means fifteen hundred, since German numbers group thousands with a dot.
    // The default is set for the whole process, not just for this call.
    ts::Calendar::setDefaultLocale(QStringLiteral("de_DE"));
    EXPECT_EQ(QuickCaptureService::expenseAmount(QStringLiteral("Parking 1.500")), 1500);
}

TEST_F(QuickCaptureTest, SuggestionsAreTheFirstFiveLinesWithoutTheirNumbers) {
    // Only a leading number with a dot or a bracket is taken off, with or without a space after
    // it. Dashes and stars stay, and so does a bare "7". Blank lines are skipped, but "3." is not
    // blank and leaves an empty suggestion.
    const QList<std::pair<const char*, QStringList>> cases{
        {"1. One\n2. Two\n3. Three\n4. Four\n5. Five\n6. Six\n7. Seven", {"One", "Two", "Three", "Four", "Five"}},
        {"1) Call mom\n2)Pay rent\n- Walk\n* Read", {"Call mom", "Pay rent", "- Walk", "* Read"}},
        {"\n\n1. Call mom\n\n  \n2. Pay rent\r\n", {"Call mom", "Pay rent"}},
        {"10.Call mom\n3.\n7", {"Call mom", "", "7"}},
        {"", {}},
    };
    for (const auto& [reply, lines] : cases) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(QuickCaptureService::suggestionLines(QString::fromUtf8(reply)), lines);
    }

    groq.enqueue(FakeProviderServer::ok(QStringLiteral("1. Plan the week")));
    EXPECT_EQ(ts::test::run(service->suggestions(QStringLiteral("general"))),
              QStringList{QStringLiteral("Plan the week")});
    EXPECT_EQ(sentSystem(), QuickCaptureService::suggestionsSystemText);
    // The prompt is compared whole. Both task counts are zero because the stores are empty, and
    // the time and day come from the test clock.
    EXPECT_EQ(sentPrompt(),
              QStringLiteral("Based on the current context, suggest 5 quick actions the user might want to capture:\n\n"
                             "CONTEXT: general\nPENDING TASKS: 0\nOVERDUE TASKS: 0\nTIME: 10:00\u202FAM\n"
                             "DAY: Monday, May 6, 2024\n\nReturn 5 natural language suggestions, one per line. Make "
                             "them specific and actionable.\nExamples: \"Schedule team sync for tomorrow at 10am\", "
                             "\"Remind me to review Q4 report by Friday\""));
    groq.setDefaultReply(FakeProviderServer::status(500));
    // A server error is passed on to the caller instead of giving an empty list, and the busy flag
    // must be off again afterwards.
    EXPECT_TRUE(caughtFrom(service->suggestions(QStringLiteral("general"))));
    EXPECT_FALSE(service->isProcessing());
    // Asking for suggestions adds nothing to the history, whether it works or fails.
    EXPECT_TRUE(service->recentCaptures().isEmpty());
}

TEST_F(QuickCaptureTest, TheHistoryModelListsTheFirstTenEntries) {
    CaptureHistoryModel model(*service);
    // Watches the model for as long as the test runs and aborts on a wrong signal or index, so the
    // reload below is checked as well as the rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    QList<CaptureEntry> entries;
    // Twelve entries, two more than the model shows. Only the first has a created type, to compare
    // the two kinds of row.
    for (int i = 0; i < 12; ++i)
        entries.append(CaptureEntry{QUuid::createUuid(), QString::number(i),
                                    i == 0 ? CaptureStatus::executed : CaptureStatus::dismissed,
                                    i == 0 ? std::optional<QString>(QStringLiteral("Habit")) : std::nullopt, clock});
    ASSERT_TRUE(saveStoredValue(entries, QuickCaptureService::capturesKey, store));
    // The model is not told directly: the store reloads the service, and the model follows the
    // service.
    store.runReloaders();
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.index(0).data(CaptureHistoryModel::createdTypeRole), QStringLiteral("Habit"));
    EXPECT_EQ(model.index(0).data(CaptureHistoryModel::symbolRole), QStringLiteral("checkmark.circle.fill"));
    // Without a created type the role gives an invalid value, not an empty string.
    EXPECT_FALSE(model.index(1).data(CaptureHistoryModel::createdTypeRole).isValid());
    EXPECT_EQ(model.index(1).data(CaptureHistoryModel::symbolRole), QStringLiteral("clock"));
    // Row 9 is the last one shown; entries "10" and "11" stay in the history but out of the model.
    EXPECT_EQ(model.index(9).data(CaptureHistoryModel::rawTextRole), QStringLiteral("9"));

    EXPECT_FALSE(capture::canParse(QStringLiteral(" \t "), false));
    // Spaces and tabs alone count as blank, but a line break does not.
    EXPECT_TRUE(capture::canParse(QStringLiteral("\n"), false));
    // With true as the second argument even a good text is refused.
    EXPECT_FALSE(capture::canParse(QStringLiteral("Call Anna"), true));
}
