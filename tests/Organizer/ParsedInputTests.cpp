/*
 * Checks that a line of typed text becomes a title, due time, repeat, priority and tags, and that
 * the result can be stored as a task with or without a reminder. The first three tests hold
 * phrases against expected values, and the third also scores a Python script on the same phrases.
 * The next follows an input through addAsTask into the manager, its reminders and the pending
 * notifications. The last two cover text holding several entries, first the splitting and then the
 * parsing of each piece. The parser is handed the moment to count from, so expectations do not
 * shift with the real date.
 */
#include "Tessaly/Organizer/BrainDump.h"
#include "Tessaly/Organizer/ParsedInput.h"

#include "tests/Organizer/OrganizerFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <iostream>

namespace parsed_input_tests {

using secretary_fixture::berlin;

// Reads the day and time as a Berlin wall clock and returns that instant in UTC. The offset
// follows the date: 10:00 on 8 May is 08:00 UTC, while 10:00 on 27 March, before the clocks
// change, is 09:00 UTC. QDateTime compares instants, so these values equal a Berlin-zoned time for
// the same moment.
QDateTime wall(QDate day, int hour = 0, int minute = 0) {
    return QDateTime(day, QTime(hour, minute), berlin()).toUTC();
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
struct QuickAddTest : organizer_fixture::OrganizerFixture {};

// Wednesday 10:00 in Berlin: an ordinary week, and the week the clocks go forward (Sunday
// 31 March 2024, 02:00 -> 03:00). Due days are counted from the Wednesday; "1st" is the
// first of next month.
TEST_F(QuickAddTest, TheLinesOfTheTableReadIntoEveryField) {
    // The character before PM and AM is U+202F, a narrow no-break space. A summary typed with an
    // ordinary space looks the same on screen but does not compare equal.
    const QString pm = QStringLiteral("\u202fPM"), am = QStringLiteral("\u202fAM");
    struct Due {
        int days;  // from today; 99: the 1st of next month
        int hour = 0, minute = 0;
    };
    // Each row is read on two different Wednesdays, so the due is kept as an offset from that day
    // and only the summary needs one text per week. Due{4}, for example, is 12 May in one round
    // and 31 March in the other.
    const struct {
        const char* text;
        QString title;
        std::optional<Due> due;
        // A due without a clock time is stored as midnight, so the due alone cannot show whether a
        // time was typed. This flag tells the two apart: "Dentist friday" gives 00:00 with false,
        // and a phrase ending in "at midnight" gives 00:00 with true.
        bool hasTime;
        RepeatInterval repeat;
        TaskPriority priority;
        QStringList tags;
        // The summary leaves the title out, so a row with no date, repeat, tag or unusual priority
        // expects an empty string. Medium priority is not mentioned either.
        QString summaryMay, summaryMarch;
    } cases[] = {
        {"Call mom tomorrow at 3pm !high #family",
         "Call mom",
         Due{1, 15},
         true,
         RepeatInterval::none,
         TaskPriority::high,
         {"family"},
         "Thu, May 9, 3:00" + pm + " · High priority · #family",
         "Thu, Mar 28, 3:00" + pm + " · High priority · #family"},
        {"Pay rent every 1st of the month",
         "Pay rent",
         Due{99},
         false,
         RepeatInterval::monthly,
         TaskPriority::medium,
         {},
         "Sat, Jun 1 · repeats monthly",
         "Mon, Apr 1 · repeats monthly"},
        {"Water plants every friday",
         "Water plants",
         Due{2},
         false,
         RepeatInterval::weekly,
         TaskPriority::medium,
         {},
         "Fri, May 10 · repeats weekly",
         "Fri, Mar 29 · repeats weekly"},
        {"Water plants every sunday",
         "Water plants",
         Due{4},
         false,
         RepeatInterval::weekly,
         TaskPriority::medium,
         {},
         "Sun, May 12 · repeats weekly",
         "Sun, Mar 31 · repeats weekly"},
        {"Dentist friday",
         "Dentist",
         Due{2},
         false,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Fri, May 10",
         "Fri, Mar 29"},
        {"Dentist wednesday",
         "Dentist",
         Due{7},
         false,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Wed, May 15",
         "Wed, Apr 3"},
        {"Standup at 9:30",
         "Standup",
         Due{1, 9, 30},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Thu, May 9, 9:30" + am,
         "Thu, Mar 28, 9:30" + am},
        {"Standup today at 9:30",
         "Standup",
         Due{1, 9, 30},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Thu, May 9, 9:30" + am,
         "Thu, Mar 28, 9:30" + am},
        {"Standup tomorrow at 9:30",
         "Standup",
         Due{1, 9, 30},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Thu, May 9, 9:30" + am,
         "Thu, Mar 28, 9:30" + am},
        {"Standup every weekday 9:30",
         "Standup",
         Due{1, 9, 30},
         true,
         RepeatInterval::weekdays,
         TaskPriority::medium,
         {},
         "Thu, May 9, 9:30" + am + " · repeats weekdays",
         "Thu, Mar 28, 9:30" + am + " · repeats weekdays"},
        {"Check the shop's mail every working day",
         "Check the shop's mail",
         Due{0},
         false,
         RepeatInterval::weekdays,
         TaskPriority::medium,
         {},
         "Wed, May 8 · repeats weekdays",
         "Wed, Mar 27 · repeats weekdays"},
        {"Take vitamins every morning at 8",
         "Take vitamins",
         Due{1, 8},
         true,
         RepeatInterval::daily,
         TaskPriority::medium,
         {},
         "Thu, May 9, 8:00" + am + " · repeats daily",
         "Thu, Mar 28, 8:00" + am + " · repeats daily"},
        {"Dinner tonight",
         "Dinner",
         Due{0, 20},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Wed, May 8, 8:00" + pm,
         "Wed, Mar 27, 8:00" + pm},
        {"Gym 13pm",
         "Gym",
         Due{0, 13},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Wed, May 8, 1:00" + pm,
         "Wed, Mar 27, 1:00" + pm},
        {"Gym 25pm", "Gym", std::nullopt, false, RepeatInterval::none, TaskPriority::medium, {}, "", ""},
        {"Renew passport in 2 weeks",
         "Renew passport",
         Due{14},
         false,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Wed, May 22",
         "Wed, Apr 10"},
        {"Call the plumber next week",
         "Call the plumber",
         Due{5},
         false,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Mon, May 13",
         "Mon, Apr 1"},
        {"Pick up parcel at",
         "Pick up parcel",
         std::nullopt,
         false,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "",
         ""},
        {"Buy milk daily",
         "Buy milk",
         Due{0},
         false,
         RepeatInterval::daily,
         TaskPriority::medium,
         {},
         "Wed, May 8 · repeats daily",
         "Wed, Mar 27 · repeats daily"},
        {"#", "#", std::nullopt, false, RepeatInterval::none, TaskPriority::medium, {}, "", ""},
        {"!!",
         "!!",
         std::nullopt,
         false,
         RepeatInterval::none,
         TaskPriority::high,
         {},
         "High priority",
         "High priority"},
        {"#Home #home",
         "#Home #home",
         std::nullopt,
         false,
         RepeatInterval::none,
         TaskPriority::medium,
         {"home", "home"},
         "#home · #home",
         "#home · #home"},
        {"Backup asap every year !p4",
         "Backup asap",
         Due{0},
         false,
         RepeatInterval::yearly,
         TaskPriority::low,
         {},
         "Wed, May 8 · repeats yearly · Low priority",
         "Wed, Mar 27 · repeats yearly · Low priority"},
        {"Pay the invoice, in 3 days at noon #work #q2-tax",
         "Pay the invoice",
         Due{3, 12},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {"work", "q2-tax"},
         "Sat, May 11, 12:00" + pm + " · #work · #q2-tax",
         "Sat, Mar 30, 12:00" + pm + " · #work · #q2-tax"},
        {"Call grandma in the evening",
         "Call grandma",
         Due{0, 18},
         true,
         RepeatInterval::none,
         TaskPriority::medium,
         {},
         "Wed, May 8, 6:00" + pm,
         "Wed, Mar 27, 6:00" + pm},
        {"  Submit report on thursday urgent  ",
         "Submit report",
         Due{1},
         false,
         RepeatInterval::none,
         TaskPriority::urgent,
         {},
         "Thu, May 9 · Urgent priority",
         "Thu, Mar 28 · Urgent priority"},
    };
    // The March round crosses the clock change. Four days on, midnight of 31 March still has the
    // winter offset, and seven days on, 3 April has the summer one. Adding multiples of 24 hours
    // instead of calendar days would put the later date an hour off.
    for (const QDate wednesday : {QDate(2024, 5, 8), QDate(2024, 3, 27)}) {
        clock = QDateTime(wednesday, QTime(10, 0), berlin());
        for (const auto& c : cases) {
            // The checks run in a loop, so a failure needs the phrase and the day beside it to
            // show which row and which round it came from.
            SCOPED_TRACE(std::string(c.text) + " on " + wednesday.toString(Qt::ISODate).toStdString());
            const ParsedInput parsed = ParsedInput::parse(QString::fromUtf8(c.text), clock);
            // Stays empty for a row without a due, so the comparison below also fails when the
            // parser finds a date where none is meant.
            std::optional<QDateTime> due;
            // For 99 the month is moved from its first day: 8 May goes to 1 May and then to 1
            // June, and 27 March goes to 1 April. Other values are plain day offsets, with the
            // hour and minute left at zero unless the row sets them.
            if (c.due)
                due = wall(c.due->days == 99 ? QDate(wednesday.year(), wednesday.month(), 1).addMonths(1)
                                             : wednesday.addDays(c.due->days),
                           c.due->hour, c.due->minute);
            // Compares the whole value at once, so an unexpected tag or repeat fails too. The
            // expected value is filled by position and must follow the order in which ParsedInput
            // declares its fields. The streamed title and due are printed only on failure.
            EXPECT_EQ(parsed, (ParsedInput{c.title, due, c.hasTime, c.repeat, c.priority, c.tags}))
                << parsed.title.toStdString() << " | "
                << (parsed.due ? parsed.due->toString(Qt::ISODate) : "-").toStdString();
            EXPECT_EQ(parsed.summary(), wednesday.month() == 5 ? c.summaryMay : c.summaryMarch);
        }
    }
}

// Each row brings its own "now", because the answer turns on whether today already is the day
// named. A repeat may start today: "every friday" on Friday 10 May gives 10 May. A bare weekday
// means the next one: "Dentist friday" on that same day gives 17 May.
TEST_F(QuickAddTest, TheDayOfTheWeekAndOfTheMonthOnTheDayItself) {
    // A time that has passed moves a repeat on: "every 31st at 9am" read at 10:00 on 31 March goes
    // to 30 April, the last day of the next month. "Tonight" does not move, and at 21:00 it still
    // gives 20:00 of the same day. A date without a year that has gone by falls in the next one,
    // so 12 March read in May 2024 is in 2025.
    const struct {
        QDateTime now;
        const char* text;
        QDateTime due;
        bool hasTime;
    } cases[] = {
        {wall(QDate(2024, 5, 15), 10), "Pay rent every 15th", wall(QDate(2024, 5, 15)), false},
        {wall(QDate(2024, 5, 16), 10), "Pay rent every 15th", wall(QDate(2024, 6, 15)), false},
        // A day past the month's end is its last day, not a day of the next month.
        {wall(QDate(2024, 4, 10), 10), "Pay rent every 31st", wall(QDate(2024, 4, 30)), false},
        {wall(QDate(2024, 2, 10), 10), "Pay rent every 30th", wall(QDate(2024, 2, 29)), false},
        {wall(QDate(2024, 3, 31), 10), "Pay rent every 31st at 9am", wall(QDate(2024, 4, 30), 9), true},
        {wall(QDate(2024, 5, 10), 10), "Water plants every friday", wall(QDate(2024, 5, 10)), false},
        {wall(QDate(2024, 5, 10), 10), "Dentist friday", wall(QDate(2024, 5, 17)), false},
        // Midnight ends the day of the month too.
        {wall(QDate(2024, 5, 8), 10), "Pay rent by the 15th at midnight", wall(QDate(2024, 5, 16)), true},
        {wall(QDate(2024, 5, 31), 10), "Send the report every 31st at midnight", wall(QDate(2024, 6, 1)), true},
        // Working days: past Friday's time, or on a weekend, the next is Monday.
        {wall(QDate(2024, 5, 10), 10), "Standup weekdays at 9:30", wall(QDate(2024, 5, 13), 9, 30), true},
        {wall(QDate(2024, 5, 11), 10), "Post run each business day", wall(QDate(2024, 5, 13)), false},
        {wall(QDate(2024, 5, 10), 8), "Standup every weekday at 9:30", wall(QDate(2024, 5, 10), 9, 30), true},
        {wall(QDate(2024, 5, 8), 21), "Dinner tonight", wall(QDate(2024, 5, 8), 20), true},
        // 02:30 does not exist on the day the clocks go forward: the next time that does.
        {wall(QDate(2024, 3, 27), 10), "Call on sunday at 2:30am", wall(QDate(2024, 3, 31), 3), true},
        // Free-form dates, the time of day applied to them.
        {wall(QDate(2024, 5, 8), 10), "Dentist Oct 12", wall(QDate(2024, 10, 12)), false},
        {wall(QDate(2024, 5, 8), 10), "Dentist 12 March at 9:15", wall(QDate(2025, 3, 12), 9, 15), true},
        {wall(QDate(2024, 5, 8), 10), "Hand in the thesis 2024-06-03", wall(QDate(2024, 6, 3)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clock = c.now;
        // The "now" passed here is in UTC, yet the expected dues are Berlin days. Midnight of 15
        // May in Berlin is 22:00 UTC on 14 May, so a parser that took its zone from this argument
        // would fail these rows.
        const ParsedInput parsed = ParsedInput::parse(QString::fromUtf8(c.text), c.now);
        // Must be an ASSERT, since the next line dereferences the optional. It also ends the test,
        // so rows after one without a due are not run.
        ASSERT_TRUE(parsed.due);
        EXPECT_EQ(*parsed.due, c.due) << parsed.due->toTimeZone(berlin()).toString(Qt::ISODate).toStdString();
        EXPECT_EQ(parsed.hasTime, c.hasTime);
    }
    // The loop above leaves titles unchecked. This one shows that the words of a free-form date
    // are taken out of the title as well.
    EXPECT_EQ(ParsedInput::parse("Dentist Oct 12", wall(QDate(2024, 5, 8), 10)).title, QStringLiteral("Dentist"));
}

// Phrases as people type them into a to-do list, read on Wednesday 8 May 2024 at 10:00 in
// Berlin, against what the person means and against dateparser on the same phrases and
// the same "now". The due is a day, or a day and a clock time where the phrase names one;
// empty when the phrase names no date (or one that does not exist).
TEST_F(QuickAddTest, PhrasesAsPeopleTypeThemReadAsMeantAndAheadOfDateparser) {
    // The length of the due text decides how strictly a row is judged: ten characters ask for the
    // day alone, and the longer form for the day and the minute. "Put the bins out tonight" lists
    // just the day, so the hour chosen for "tonight" does not count there.
    const struct {
        const char* text;
        const char* title;
        const char* due;
    } phrases[] = {
        {"Pay rent on the 1st", "Pay rent", "2024-06-01"},
        {"Dentist on the 28th", "Dentist", "2024-05-28"},
        {"Clean the garage this weekend", "Clean the garage", "2024-05-11"},
        {"Renew car insurance next month", "Renew car insurance", "2024-06-01"},
        {"Follow up with Sam in a week", "Follow up with Sam", "2024-05-15"},
        {"Take the cake out in 30 minutes", "Take the cake out", "2024-05-08 10:30"},
        {"Brunch with Ana Sat 11am", "Brunch with Ana", "2024-05-11 11:00"},
        {"Haircut on the 9th at 16:00", "Haircut", "2024-05-09 16:00"},
        {"Call the bank this afternoon", "Call the bank", "2024-05-08"},
        {"day after tomorrow: send the contract", "send the contract", "2024-05-10"},
        {"Reminder: pick up dry cleaning tomorrow", "pick up dry cleaning", "2024-05-09"},
        // Weekdays: the first is the next working day.
        {"Standup every weekday at 9:30", "Standup", "2024-05-09 09:30"},
        {"standup every weekday 9:30", "standup", "2024-05-09 09:30"},
        // A clock hour without am or pm: in the half of the day a word names (12 at night is
        // the midnight that ends the day), else 1 to 7 in the afternoon or evening and 8 to
        // 12 as they stand.
        {"lunch w/ Jo at 1", "lunch w/ Jo", "2024-05-08 13:00"},
        {"read chapter 4 tonight at 9", "read chapter 4", "2024-05-08 21:00"},
        {"wake up at 6:30", "wake up", "2024-05-09 06:30"},
        {"Run before work at 6", "Run before work", "2024-05-09 06:00"},
        {"Pills in the morning at 7", "Pills", "2024-05-09 07:00"},
        {"Feed the cat early at 7:30", "Feed the cat early", "2024-05-09 07:30"},
        {"Catch the train at 6:15 a.m.", "Catch the train", "2024-05-09 06:15"},
        {"Call Sam tonight at 12", "Call Sam", "2024-05-09 00:00"},
        {"Check the bread tonight at 1", "Check the bread", "2024-05-09 01:00"},
        {"Text Ana tonight at 5", "Text Ana", "2024-05-08 17:00"},
        {"Call Jo this evening at 11", "Call Jo", "2024-05-08 23:00"},
        {"Walk the dog at 10 at night", "Walk the dog", "2024-05-08 22:00"},
        {"Movie night at 8:30", "Movie night", "2024-05-08 20:30"},
        {"Put the bins out at midnight", "Put the bins out", "2024-05-09 00:00"},
        // Midnight ends the day named (dateparser: the one that starts it).
        {"Submit the essay by Friday at midnight", "Submit the essay", "2024-05-11 00:00"},
        {"Pay for parking at midday", "Pay for parking", "2024-05-08 12:00"},
        {"call the vet at half past 2", "call the vet", "2024-05-08 14:30"},
        {"Pick up Sam at quarter to 5", "Pick up Sam", "2024-05-08 16:45"},
        {"take vitamins every morning at 8", "take vitamins", "2024-05-09 08:00"},
        {"Dinner with the Lees at 8", "Dinner with the Lees", "2024-05-08 20:00"},
        {"Breakfast with Lee at 7", "Breakfast with Lee", "2024-05-09 07:00"},
        {"Call Ana at 3 o'clock", "Call Ana", "2024-05-08 15:00"},
        {"Call the office at 11", "Call the office", "2024-05-08 11:00"},
        {"Meeting tomorrow at 3:30", "Meeting", "2024-05-09 15:30"},
        {"Yoga this evening at 6:30", "Yoga", "2024-05-08 18:30"},
        {"Meet Kim at 5 Main Street", "Meet Kim at 5 Main Street", nullptr},
        {"book dentist tmrw", "book dentist", "2024-05-09"},
        {"call mum in a fortnight", "call mum", "2024-05-22"},
        {"Call mom tomorrow at 3pm", "Call mom", "2024-05-09 15:00"},
        {"Submit report by Friday", "Submit report", "2024-05-10"},
        {"Team lunch next Tuesday", "Team lunch", "2024-05-14"},
        {"Dinner with Jo tonight", "Dinner with Jo", "2024-05-08"},
        {"Pay electricity bill June 3", "Pay electricity bill", "2024-06-03"},
        {"Book flights 3 June", "Book flights", "2024-06-03"},
        {"Passport appointment 2024-06-14 at 10:15", "Passport appointment", "2024-06-14 10:15"},
        {"Water the plants every sunday", "Water the plants", "2024-05-12"},
        {"Gym at 6pm", "Gym", "2024-05-08 18:00"},
        {"Call the plumber at noon", "Call the plumber", "2024-05-08 12:00"},
        {"Standup at 9:30", "Standup", "2024-05-09 09:30"},
        {"Meet Tom Thursday 2pm", "Meet Tom", "2024-05-09 14:00"},
        {"Return library books in 3 days", "Return library books", "2024-05-11"},
        {"Check the oven in an hour", "Check the oven", "2024-05-08 11:00"},
        {"Vet appointment on Monday at 8:45", "Vet appointment", "2024-05-13 08:45"},
        {"Buy milk", "Buy milk", nullptr},
        {"Read chapter 5", "Read chapter 5", nullptr},
        {"Order 2 pizzas", "Order 2 pizzas", nullptr},
        {"Buy sun cream", "Buy sun cream", nullptr},
        {"Ask May about the keys", "Ask May about the keys", nullptr},
        {"Send 3 invoices by the 15th", "Send 3 invoices", "2024-05-15"},
        {"Pay rent every 1st of the month", "Pay rent", "2024-06-01"},
        {"Project review end of the month", "Project review", "2024-05-31"},
        {"Dentist Oct 12 at 9am", "Dentist", "2024-10-12 09:00"},
        {"Car service next week", "Car service", "2024-05-13"},
        {"Doctor tomorrow morning", "Doctor", "2024-05-09"},
        {"Birthday party on Saturday evening", "Birthday party", "2024-05-11"},
        {"Prepare slides for the 14th", "Prepare slides", "2024-05-14"},
        {"Call back in 2 hours", "Call back", "2024-05-08 12:00"},
        {"Renew passport in 6 months", "Renew passport", "2024-11-08"},
        {"Pick up kids at 3:15pm", "Pick up kids", "2024-05-08 15:15"},
        {"Flight to Rome 21 May 7:40am", "Flight to Rome", "2024-05-21 07:40"},
        {"Pay the invoice this Friday", "Pay the invoice", "2024-05-10"},
        {"Drinks fri", "Drinks", "2024-05-10"},
        {"5k run Sunday 7am", "5k run", "2024-05-12 07:00"},
        {"Put the bins out tonight", "Put the bins out", "2024-05-08"},
        {"Send the report today at 17:00", "Send the report", "2024-05-08 17:00"},
        {"Dentist on the 9th of June", "Dentist", "2024-06-09"},
        {"Fix the 2nd floor light", "Fix the 2nd floor light", nullptr},
        {"Plan the weekend trip", "Plan the weekend trip", nullptr},
        {"Sit in the sun", "Sit in the sun", nullptr},
        // A day that does not exist is no date: neither today nor a guess.
        {"Meet Sam on Feb 30 at 10am", "Meet Sam on Feb 30 at 10am", nullptr},
        {"Pay rent on the 32nd", "Pay rent on the 32nd", nullptr},
    };
    // The same moment is handed to the Python script below as the text 2024-05-08T10:00. Change
    // both together, or the two parsers count from different days and the scores mean nothing.
    const QDateTime now = wall(QDate(2024, 5, 8), 10);
    // Right when the day is the one meant and, where the phrase names a clock time, the time too.
    const auto agrees = [](std::optional<QDateTime> due, bool hasTime, const char* expected) {
        // With either side missing, the answer is right only if both are: no date expected and
        // none found. The lines below rely on this, as they read both values.
        if (!expected || !due) return !expected && !due;
        const QString wanted = QString::fromLatin1(expected);
        // The day has to be taken in Berlin. A due of midnight on 9 May is 22:00 on 8 May in UTC
        // and would otherwise match the wrong date.
        const QDateTime local = due->toTimeZone(berlin());
        if (wanted.size() == 10) return local.date().toString(Qt::ISODate) == wanted;
        // Without hasTime, a date-only due would pass for "2024-05-09 00:00", because its stored
        // time is midnight too.
        return hasTime && local.toString(QStringLiteral("yyyy-MM-dd HH:mm")) == wanted;
    };

    QStringList lines;
    // One phrase per line, in table order. The answers are later matched to phrases by position
    // alone, so a phrase must not contain a line break.
    for (const auto& p : phrases) lines << QString::fromUtf8(p.text);
    // Empty means the script did not finish or returned an error; a list with too few entries
    // means it ran but did not answer everything. Both are dealt with after the loop.
    std::optional<QList<QJsonObject>> peer;
    QProcess python;
    python.start(ts::test::systemPython(),
                 {QStringLiteral(TESSALY_TEST_DATA "/dateparser_peer.py"), QStringLiteral("2024-05-08T10:00")});
    python.write((lines.join(u'\n') + u'\n').toUtf8());
    // Tells the script that its input is complete. A script that reads to the end of its input
    // would otherwise go on waiting until the time limit below.
    python.closeWriteChannel();
    // Waits up to two minutes. The call returns false if the process could not start or ran out of
    // time, and the exit code is looked at only after it has finished.
    if (python.waitForFinished(120000) && python.exitCode() == 0) {
        // Created before any line is read, so a script that exits normally without output leaves
        // an empty list rather than no list.
        peer.emplace();
        // Output that ends in a line break leaves an empty last piece, which is skipped so that it
        // does not count as an answer. A line that is not JSON becomes an empty object and still
        // holds its place, which keeps later answers beside their phrases.
        for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) peer->append(QJsonDocument::fromJson(line).object());
    }

    int datesRight = 0, titlesRight = 0, peerRight = 0;
    for (qsizetype i = 0; i < std::ssize(phrases); ++i) {
        const auto& p = phrases[i];
        SCOPED_TRACE(p.text);
        const ParsedInput parsed = ParsedInput::parse(QString::fromUtf8(p.text), now);
        // Kept in a variable because it is used three times: for the check and for both counts. As
        // a bool it adds 0 or 1.
        const bool dateRight = agrees(parsed.due, parsed.hasTime, p.due);
        EXPECT_TRUE(dateRight)
            << (parsed.due ? parsed.due->toTimeZone(berlin()).toString(Qt::ISODate) : "-").toStdString();
        EXPECT_EQ(parsed.title.toStdString(), p.title);
        // A clock time without a date would be contradictory: whenever hasTime is set, a due must
        // be there too.
        EXPECT_TRUE(parsed.due || !parsed.hasTime);
        datesRight += dateRight;
        // Counts a title only when the date is right as well, so this number cannot exceed
        // datesRight. The title check above stands on its own and fails either way.
        titlesRight += dateRight && parsed.title == QString::fromUtf8(p.title);
        // The script may have answered fewer lines than it was given, so the index is checked
        // before it is used.
        if (peer && i < peer->size()) {
            // An absent key, a null or a value that is not a string reads as empty text, which
            // stands for "no date found".
            const QString due = (*peer)[i][QStringLiteral("due")].toString();
            const std::optional<QDateTime> peerDue =
                due.isEmpty() ? std::nullopt
                              : std::optional(QDateTime::fromString(due, QStringLiteral("yyyy-MM-dd HH:mm")));
            // The script's text carries no zone. Its date and time are put into Berlin digit for
            // digit, not converted, so 15:00 stays 15:00 whatever zone the machine runs in. It
            // reports no flag for a typed time, so true is passed and its hour and minute are
            // compared wherever the phrase expects them.
            peerRight +=
                agrees(peerDue ? std::optional(QDateTime(peerDue->date(), peerDue->time(), berlin())) : std::nullopt,
                       true, p.due);
        }
    }
    // Printed before the script's result is judged, so our own score shows even when the script
    // gave no answer; its score is then 0.
    std::cout << "quick add: " << datesRight << " of " << std::size(phrases) << " dates right (" << titlesRight
              << " with the title); dateparser: " << peerRight << "\n";
    // A differing count means that positions may no longer match phrases, so the comparison is not
    // made. The package directory decides how this is reported: TS_PEER_MISSING is used if it is
    // absent, and otherwise the test fails with the script's own error output. FAIL returns, so
    // the last check is not reached.
    if (!peer || peer->size() != std::ssize(phrases)) {
        if (!QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/dateparser"))) TS_PEER_MISSING("dateparser");
        FAIL() << "dateparser did not answer: " << python.readAllStandardError().toStdString();
    }
    // The comparison is strict: an equal score fails as well.
    EXPECT_GT(datesRight, peerRight);
}

// Walks through the cases in turn: a bare date gives a task alone, a repeat adds a reminder, a
// clock time adds one too, and text without a date gives a task alone. The counts build up on one
// manager, so a step added in the middle shifts the sizes and indexes after it.
TEST_F(QuickAddTest, AddingMakesATaskAndAReminderOnlyWithATimeOrARepeat) {
    clock = wall(QDate(2024, 5, 8), 10).toTimeZone(berlin());
    // The manager takes its time from the fixture's clock, which stands still. That is why
    // createdAt can be compared for exact equality below.
    SecretaryManager secretary(store, clockFunction());
    const QDateTime now = clock.toUTC();

    // Filled in by hand, so this part does not depend on how the parser reads a phrase. The due is
    // midnight with hasTime false, just as a typed day without a time would give.
    ParsedInput dated{
        QStringLiteral("Post the letter"), wall(QDate(2024, 5, 9)), false, RepeatInterval::none, TaskPriority::high,
        {QStringLiteral("home")}};
    dated.addAsTask(secretary);
    ASSERT_EQ(secretary.tasks().size(), 1);
    // The reference is used only until the next addAsTask, since adding may move the elements of
    // the list. The same holds for the reminder references further down.
    const SecretaryTask& task = secretary.tasks()[0];
    EXPECT_EQ(task.title, QStringLiteral("Post the letter"));
    EXPECT_EQ(task.dueDate, wall(QDate(2024, 5, 9)));
    EXPECT_EQ(task.priority, TaskPriority::high);
    EXPECT_EQ(task.category, TaskCategory::general);
    EXPECT_EQ(task.tags, QStringList{QStringLiteral("home")});
    EXPECT_FALSE(task.isCompleted);
    EXPECT_FALSE(task.description);
    EXPECT_EQ(task.createdAt, now);
    EXPECT_TRUE(secretary.reminders().isEmpty());
    // Checked apart from the reminders, because a notification could be scheduled without a
    // reminder being listed.
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());

    // Differs from the first input in its repeat alone, so the reminder that now appears is due to
    // that and not to the date.
    ParsedInput weekly = dated;
    weekly.repeatInterval = RepeatInterval::weekly;
    weekly.addAsTask(secretary);
    EXPECT_EQ(secretary.tasks().size(), 2);
    ASSERT_EQ(secretary.reminders().size(), 1);
    const SecretaryReminder& reminder = secretary.reminders()[0];
    // With no clock time given, the reminder goes to 9:00 on the due day rather than to the stored
    // midnight.
    EXPECT_EQ(reminder.reminderDate, wall(QDate(2024, 5, 9), 9));
    EXPECT_EQ(reminder.repeatInterval, RepeatInterval::weekly);
    EXPECT_EQ(reminder.title, QStringLiteral("Post the letter"));
    EXPECT_FALSE(reminder.isCompleted);
    const auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    // A notification is found by its reminder's id in upper case without braces. QUuid writes
    // lower case, hence the conversion.
    EXPECT_EQ(pending[0].identifier, reminder.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(pending[0].content.body, QStringLiteral("Post the letter"));

    // With a time the reminder is at that time; without a date nothing but the task.
    ParsedInput::parse(QStringLiteral("Call mom tomorrow at 3pm"), now).addAsTask(secretary);
    ASSERT_EQ(secretary.reminders().size(), 2);
    EXPECT_EQ(secretary.reminders()[1].reminderDate, wall(QDate(2024, 5, 9), 15));
    ParsedInput::parse(QStringLiteral("Someday learn the cello"), now).addAsTask(secretary);
    EXPECT_EQ(secretary.tasks().size(), 4);
    EXPECT_EQ(secretary.reminders().size(), 2);
    // Saved: the stored list reads back with every task.
    const auto storedList = storedTasks();
    ASSERT_TRUE(storedList);
    EXPECT_EQ(storedList->size(), 4);

    // Working days: a reminder that repeats on them, first on Thursday, then Friday, then Monday.
    ParsedInput::parse(QStringLiteral("Standup every weekday at 9:30"), now).addAsTask(secretary);
    ASSERT_EQ(secretary.reminders().size(), 3);
    const SecretaryReminder& standup = secretary.reminders()[2];
    EXPECT_EQ(standup.repeatInterval, RepeatInterval::weekdays);
    const QString id = ts::json::uuidText(standup.id);
    // It is Wednesday 10:00, and 9:30 has passed, so the first firing is on Thursday.
    EXPECT_EQ(center->nextFireDate(id), wall(QDate(2024, 5, 9), 9, 30));
    // Kept in a variable so that the search below has a container that outlives it; the iterator
    // it returns is used down to the end of the test.
    const auto requests = center->pendingNotificationRequests();
    // Searched by id because the earlier reminders have requests pending as well, and their order
    // is not relied on.
    const auto request =
        std::find_if(requests.cbegin(), requests.cend(), [&](const auto& r) { return r.identifier == id; });
    ASSERT_NE(request, requests.cend());
    ASSERT_TRUE(request->trigger);
    // Asked at the very moment of a firing, the trigger must name the following one: Thursday 9:30
    // gives Friday 9:30. Asked on Friday, it passes over the weekend to Monday 13 May.
    EXPECT_EQ(ts::notifications::nextFireDate(*request->trigger, wall(QDate(2024, 5, 9), 9, 30)),
              wall(QDate(2024, 5, 10), 9, 30));
    EXPECT_EQ(ts::notifications::nextFireDate(*request->trigger, wall(QDate(2024, 5, 10), 9, 30)),
              wall(QDate(2024, 5, 13), 9, 30));
}

// At most one leading marker is dropped from a piece, so "- - milk" keeps its second dash and "- [
// ] buy stamps" keeps the box. A number without a dot or bracket is part of the text, as in "10
// eggs". Empty pieces and single letters such as "a" and "x" are left out.
TEST(BrainDumpLines, SplitsAtSeparatorsAndDropsMarkers) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"milk; eggs • bread", {"milk", "eggs", "bread"}},
        {"call the plumber, then pay rent and also book the dentist",
         {"call the plumber", "pay rent", "book the dentist"}},
        {"* buy stamps", {"buy stamps"}},
        {"2) buy stamps", {"buy stamps"}},
        {"☐ buy stamps", {"buy stamps"}},
        {"[x] buy stamps", {"buy stamps"}},
        {"  – buy stamps", {"buy stamps"}},
        {"- [ ] buy stamps", {"[ ] buy stamps"}},
        {"- - milk", {"- milk"}},
        {"3.5 kg rice", {"5 kg rice"}},
        {"10 eggs", {"10 eggs"}},
        {"a\n- \n\n;;x", {}},
        {"Then pay rent", {"Then pay rent"}},
        {"milk\r\neggs\r\n", {"milk", "eggs"}},
        {"a, Then b", {"a, Then b"}},
    };
    // Compares the whole list, so the order and number of pieces count as well as their text.
    for (const auto& c : cases) EXPECT_EQ(BrainDump::lines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST_F(QuickAddTest, ABrainDumpReadsItsFirstHundredLinesWithOneClock) {
    const QDateTime now = wall(QDate(2024, 5, 8), 10);
    QStringList text;
    for (int i = 1; i <= 120; ++i) text << QStringLiteral("%1. task %1 tomorrow").arg(i);
    const QList<ParsedInput> entries = BrainDump::entries(text.join(u'\n'), now);
    // Stops the test here if the count is off, since front and back need a list that is not empty.
    ASSERT_EQ(entries.size(), 100);
    EXPECT_EQ(entries.front().title, QStringLiteral("task 1"));
    EXPECT_EQ(entries.back().title, QStringLiteral("task 100"));
    for (const auto& entry : entries) EXPECT_EQ(entry.due, wall(QDate(2024, 5, 9)));
    // Blank lines and a marker with nothing behind it make no entries, not entries with empty
    // titles.
    EXPECT_TRUE(BrainDump::entries(QStringLiteral(" \n - \n"), now).isEmpty());
    // Two entries on one line, split at the semicolon. Priority, repeat and tag must each stay
    // with the piece they were typed in.
    const auto mixed = BrainDump::entries(QStringLiteral("pay rent every 1st !high; water plants #home"), now);
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_EQ(mixed[0].priority, TaskPriority::high);
    EXPECT_EQ(mixed[0].repeatInterval, RepeatInterval::monthly);
    EXPECT_EQ(mixed[1].tags, QStringList{QStringLiteral("home")});
}

}  // namespace parsed_input_tests
