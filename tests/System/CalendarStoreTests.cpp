/*
 * Runs CalendarStore on a real folder tree, with one folder for a calendar and one .ics file for
 * an item, and checks what it reads, saves and announces. Input comes from fixture files, from
 * iCalendar text written in the tests and from a Python peer that also reads back what the store
 * saved, so that a mistake shared by the store's own reader and writer still shows. saveEvent
 * fills in the identifier and calendar of the Event it is given, and later steps use both to find
 * the file. Expected times are mostly UTC instants, which keeps zone and clock change handling
 * visible.
 */
#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/Calendar.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace calendar_store_tests {

using namespace ts;
using namespace ts::calendar;

// Expects ISO text ending in Z. Text that does not parse gives an invalid date rather than an
// error.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

class CalendarStoreTest : public testing::Test {
protected:
    QString root = test::homeFolder() + QStringLiteral("/vdir");
    Preferences prefs{test::homeFolder() + QStringLiteral("/prefs.json")};
    // Declared last because members are built in order of declaration and the store needs both the
    // root and the preferences. GoogleTest makes a new fixture object for each test.
    CalendarStore store{root, prefs};

    // The default zone outlives the fixture object, so it is put back here; otherwise the Berlin
    // zone set by one test would carry over to the next.
    void TearDown() override { ts::Calendar::setDefaultTimeZone(QTimeZone()); }

    // The folder name becomes the calendar identifier. QFile::copy neither makes folders nor
    // overwrites, so the folder is made first and a second copy of the same name into it fails.
    void copyFixture(const QString& calendarId, const char* name) {
        QDir().mkpath(root + u'/' + calendarId);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_TEST_DATA "/") + QString::fromLatin1(name),
                                root + u'/' + calendarId + u'/' + QString::fromLatin1(name)));
    }

    // Returns what the peer printed. EXPECT is used because ASSERT cannot leave a function that
    // returns a value; on a nonzero exit code the peer's error output goes into the failure
    // message.
    QByteArray runPeer(const QStringList& args) {
        QProcess p;
        p.start(test::systemPython(), QStringList{QStringLiteral(TESSALY_TEST_DATA "/vdir_peer.py")} + args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
};

TEST_F(CalendarStoreTest, AccessIsAskedOnceWhileUndecidedAndTheAnswerIsKept) {
    EXPECT_EQ(store.authorizationStatus(EntityType::event), AuthorizationStatus::notDetermined);
    // Without a prompt nothing can be granted, and nothing is decided.
    EXPECT_FALSE(test::run(store.requestFullAccess(EntityType::event)));
    EXPECT_EQ(store.authorizationStatus(EntityType::event), AuthorizationStatus::notDetermined);

    int asked = 0;
    bool answer = true;
    // The prompt holds `answer` and `asked` by reference, so the test can change the reply later
    // and count how often the user would be asked.
    store.setAccessPrompt([&](EntityType) -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    });
    EXPECT_TRUE(test::run(store.requestFullAccess(EntityType::event)));
    // The second request is answered from the stored decision, so `asked` stays at 1.
    EXPECT_TRUE(test::run(store.requestFullAccess(EntityType::event)));
    EXPECT_EQ(asked, 1);
    // Events and reminders are decided separately; granting one leaves the other open.
    EXPECT_EQ(store.authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);

    answer = false;
    EXPECT_FALSE(test::run(store.requestFullAccess(EntityType::reminder)));
    // A refusal is kept just like a grant: the second request returns false without asking again.
    EXPECT_FALSE(test::run(store.requestFullAccess(EntityType::reminder)));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store.authorizationStatus(EntityType::reminder), AuthorizationStatus::denied);

    // The grant is a preference: a new store on the same preferences sees it.
    Preferences again(prefs.filePath());
    // Both objects are new and share only the preferences file, so the answers must have been
    // written to it by now.
    CalendarStore reopened(root, again);
    EXPECT_EQ(reopened.authorizationStatus(EntityType::event), AuthorizationStatus::fullAccess);
    EXPECT_EQ(reopened.authorizationStatus(EntityType::reminder), AuthorizationStatus::denied);

    // Write-only access is not full access and is never turned into it by a request.
    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::writeOnly);
    // A prompt would now say yes, so a false result with `asked` still at 2 shows that the user
    // was not asked.
    answer = true;
    EXPECT_FALSE(test::run(store.requestFullAccess(EntityType::event)));
    EXPECT_EQ(asked, 2);
}

TEST_F(CalendarStoreTest, ExpandsARepeatingSeriesWithExclusionsOverridesAndZones) {
    copyFixture(QStringLiteral("work"), "vdir-series.ics");
    const auto events = store.events(utc("2024-03-01T00:00:00Z"), utc("2024-05-01T00:00:00Z"));
    // An entry holds the UTC start, the title and the length in seconds; 900 is 15 minutes. The
    // series is at 09:30 Berlin time, which is 08:30 UTC in March before the change and 07:30 UTC
    // in April.
    QStringList got;
    for (const Event& e : events)
        got << e.startDate.toString(Qt::ISODate) + u' ' + e.title + u' ' +
                   QString::number(e.startDate.secsTo(e.endDate));
    // Berlin switches to summer time on 31 March; 1 April is excluded; 8 April moved to 9 April 10:00.
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("2024-03-18T08:30:00Z Standup 900"),
                       QStringLiteral("2024-03-25T08:30:00Z Standup 900"),
                       QStringLiteral("2024-04-09T08:00:00Z Standup (moved) 900"),
                       QStringLiteral("2024-04-15T07:30:00Z Standup 900"),
                       QStringLiteral("2024-04-22T07:30:00Z Standup 900"),
                   }));
    for (const Event& e : events) {
        // The occurrences share the identifier of the series, the moved one included, so the
        // identifier alone does not tell them apart; occurrenceDate does.
        EXPECT_EQ(e.identifier, QStringLiteral("standup-series@example.org"));
        EXPECT_EQ(e.calendarIdentifier, QStringLiteral("work"));
        EXPECT_TRUE(e.hasRecurrenceRules);
        ASSERT_TRUE(e.occurrenceDate);
    }
    // A moved occurrence keeps the slot it was made for: 8 April 09:30 in Berlin is 07:30 UTC,
    // although it now starts on 9 April.
    EXPECT_EQ(*events[2].occurrenceDate, utc("2024-04-08T07:30:00Z"));
    EXPECT_EQ(events[0].location, QStringLiteral("Room 4"));

    // A range inside the series gives only what overlaps it.
    EXPECT_EQ(store.events(utc("2024-04-15T07:40:00Z"), utc("2024-04-15T07:41:00Z")).size(), 1);
    // The range begins exactly when the 15 April occurrence ends and ends exactly when the 22
    // April one starts. Touching is not overlapping, so nothing is found.
    EXPECT_TRUE(store.events(utc("2024-04-15T07:45:00Z"), utc("2024-04-22T07:30:00Z")).isEmpty());
}

TEST_F(CalendarStoreTest, DatesAndFloatingTimesAreTakenInTheUsersZone) {
    // Set before the first read, since floating times and plain dates get their instant from this
    // zone.
    ts::Calendar::setDefaultTimeZone(QTimeZone("Europe/Berlin"));
    QDir().mkpath(root + QStringLiteral("/home"));
    QFile f(root + QStringLiteral("/home/local.ics"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first event has neither a zone nor a trailing Z, so its times are floating. The second
    // has a date without a time and no DTEND, so its length has to come from the default of one
    // day.
    f.write(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\n"
        "BEGIN:VEVENT\r\nUID:gap\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240331T023000\r\n"
        "DTEND:20240331T040000\r\nSUMMARY:In the gap\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:day\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240704\r\n"
        "SUMMARY:Holiday\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // Closing flushes the buffered text, so the store finds the complete file.
    f.close();
    const auto gap = store.events(utc("2024-03-30T00:00:00Z"), utc("2024-04-01T00:00:00Z"));
    ASSERT_EQ(gap.size(), 1);
    // 02:30 does not exist that night: the next existing time, 03:00 summer time.
    EXPECT_EQ(gap[0].startDate, utc("2024-03-31T01:00:00Z"));
    // 04:00 summer time is 02:00 UTC. The end does not move along with the start, so the event
    // lasts one hour instead of the hour and a half written in the file.
    EXPECT_EQ(gap[0].endDate, utc("2024-03-31T02:00:00Z"));
    const auto day = store.events(utc("2024-07-01T00:00:00Z"), utc("2024-07-10T00:00:00Z"));
    ASSERT_EQ(day.size(), 1);
    EXPECT_TRUE(day[0].isAllDay);
    // Midnight in Berlin on 4 July is 22:00 UTC on 3 July, and the end is the next local midnight.
    EXPECT_EQ(day[0].startDate, utc("2024-07-03T22:00:00Z"));
    EXPECT_EQ(day[0].endDate, utc("2024-07-04T22:00:00Z"));
}

TEST_F(CalendarStoreTest, SavedEventsOverlapRangesAtTheirEdgesAndUpdateInPlace) {
    Event e;
    e.title = QStringLiteral("Dentist");
    e.startDate = utc("2024-06-03T09:00:00Z");
    e.endDate = utc("2024-06-03T10:00:00Z");
    e.location = QStringLiteral("Main Street 1");
    QString error;
    ASSERT_TRUE(store.saveEvent(e, &error)) << error.toStdString();
    // 36 characters are the usual form of a UUID without braces: 32 hexadecimal digits and 4
    // hyphens. The letters are upper case.
    EXPECT_EQ(e.identifier.size(), 36);
    EXPECT_EQ(e.identifier, e.identifier.toUpper());
    // The root had no calendar, so the first save made one with a default title.
    ASSERT_EQ(store.calendars().size(), 1);
    EXPECT_EQ(store.calendars().first().title, QStringLiteral("Calendar"));
    EXPECT_TRUE(QFile::exists(root + u'/' + e.calendarIdentifier + u'/' + e.identifier + QStringLiteral(".ics")));

    struct Case {
        const char* from;
        const char* to;
        bool found;
    } cases[] = {
        {"2024-06-03T08:00:00Z", "2024-06-03T09:00:00Z", false},  // ends where the event starts
        {"2024-06-03T10:00:00Z", "2024-06-03T11:00:00Z", false},  // starts where the event ends
        {"2024-06-03T09:59:00Z", "2024-06-03T11:00:00Z", true},
        {"2024-06-03T09:10:00Z", "2024-06-03T09:20:00Z", true},  // inside
        {"2024-06-01T00:00:00Z", "2024-06-30T00:00:00Z", true},  // around
    };
    // The event runs from 09:00 to 10:00 and its end is exclusive: a range from 10:00 misses it,
    // while one that begins at 09:59 still finds it.
    for (const auto& c : cases)
        EXPECT_EQ(store.events(utc(c.from), utc(c.to)).size(), c.found ? 1 : 0) << c.from << " " << c.to;

    e.title = QStringLiteral("Dentist (check-up)");
    // An emptied optional has to take the old location out of the file, not leave it as it was.
    e.location.reset();
    ASSERT_TRUE(store.saveEvent(e));
    const auto all = store.events(utc("2024-06-01T00:00:00Z"), utc("2024-06-30T00:00:00Z"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].title, QStringLiteral("Dentist (check-up)"));
    EXPECT_FALSE(all[0].location);
    // Since `e` kept the identifier from the first save, the second one rewrites the same file
    // instead of adding another.
    EXPECT_EQ(QDir(root + u'/' + e.calendarIdentifier).entryList({QStringLiteral("*.ics")}).size(), 1);

    Event backwards = e;
    // Without an identifier this counts as a new event, so the refusal is about the dates and not
    // about the existing file.
    backwards.identifier.clear();
    // One second before the start is refused; an end equal to the start is accepted, as the next
    // test relies on.
    backwards.endDate = backwards.startDate.addSecs(-1);
    EXPECT_FALSE(store.saveEvent(backwards, &error));
}

TEST_F(CalendarStoreTest, AnIdentifierNeverLeavesItsCalendarFolder) {
    Event e;
    // Used as a file name, this would climb from the calendar folder past the root and end up as
    // outside.ics in the home folder, the path checked below.
    e.identifier = QStringLiteral("../../outside");
    e.title = QStringLiteral("Odd identifier");
    e.startDate = utc("2024-06-03T09:00:00Z");
    e.endDate = e.startDate;
    // The save succeeds: an odd identifier is kept as it is, and the file just gets a name that
    // does not contain it.
    ASSERT_TRUE(store.saveEvent(e));
    const QStringList files = QDir(root + u'/' + e.calendarIdentifier).entryList({QStringLiteral("*.ics")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files.first().contains(QStringLiteral("outside")));
    EXPECT_FALSE(QFile::exists(test::homeFolder() + QStringLiteral("/outside.ics")));
    // The event is still found by its own identifier, although the file is not named after it.
    EXPECT_EQ(store.event(e.identifier)->title, QStringLiteral("Odd identifier"));
}

TEST_F(CalendarStoreTest, AnnouncesChangesMadeByAnotherProgram) {
    const auto cal = store.createCalendar(QStringLiteral("Home"));
    ASSERT_TRUE(cal);
    // Attached after the calendar was made, so that the test waits for a signal about the copied
    // file.
    QSignalSpy spy(&store, &CalendarStore::changed);
    QFile::copy(QStringLiteral(TESSALY_TEST_DATA "/vdir-series.ics"),
                root + u'/' + cal->identifier + QStringLiteral("/x.ics"));
    EXPECT_TRUE(test::waitUntil([&] { return spy.count() > 0; }, 3000));
    // The range ends on 19 March, so of the weekly series it holds just the occurrence of 18
    // March.
    EXPECT_EQ(store.events(utc("2024-03-01T00:00:00Z"), utc("2024-03-19T00:00:00Z")).size(), 1);

    // A calendar folder made by another program is watched too.
    QDir().mkpath(root + QStringLiteral("/synced"));
    // Waits until the new folder has been noticed before a file goes into it, so that the next
    // step tests watching inside that folder.
    EXPECT_TRUE(test::waitUntil([&] { return spy.count() > 1; }, 3000));
    // Cleared so that the last wait needs a new signal, one that comes after the folder was
    // announced.
    spy.clear();
    QFile::copy(QStringLiteral(TESSALY_TEST_DATA "/vdir-series.ics"), root + QStringLiteral("/synced/y.ics"));
    EXPECT_TRUE(test::waitUntil([&] { return spy.count() > 0; }, 3000));
}

TEST_F(CalendarStoreTest, AnIndependentReaderAndWriterShareTheVdir) {
    Event e;
    e.title = QStringLiteral("Quarterly review");
    e.location = QStringLiteral("Room 2");
    e.startDate = utc("2024-07-01T13:00:00Z");
    e.endDate = utc("2024-07-01T14:30:00Z");
    ASSERT_TRUE(store.saveEvent(e));
    Event day;
    day.title = QStringLiteral("Holiday");
    day.isAllDay = true;
    // An all-day event starts at midnight in the user's zone, so the instant is built from local
    // time and then turned into UTC.
    day.startDate = QDateTime(QDate(2024, 7, 4), QTime(0, 0), Qt::LocalTime).toUTC();
    // Start and end on the same day mean one whole day. In the file the end is exclusive, so the
    // peer reads 4 July as the start and 5 July as the end.
    day.endDate = day.startDate;
    ASSERT_TRUE(store.saveEvent(day));

    const QJsonArray read = QJsonDocument::fromJson(runPeer({QStringLiteral("read"), root})).array();
    ASSERT_EQ(read.size(), 2);
    QJsonObject timed, allDay;
    // The peer's order is not relied on; the two entries are told apart by their summary.
    for (const auto& v : read)
        (v[QStringLiteral("summary")].toString() == QStringLiteral("Holiday") ? allDay : timed) = v.toObject();
    EXPECT_EQ(timed[QStringLiteral("uid")].toString(), e.identifier);
    EXPECT_EQ(timed[QStringLiteral("location")].toString(), QStringLiteral("Room 2"));
    // Parsed before comparing, so the peer may write the same instant with another offset.
    EXPECT_EQ(QDateTime::fromString(timed[QStringLiteral("start")].toString(), Qt::ISODate), e.startDate);
    EXPECT_EQ(QDateTime::fromString(timed[QStringLiteral("end")].toString(), Qt::ISODate), e.endDate);
    EXPECT_EQ(allDay[QStringLiteral("start")].toString(), QStringLiteral("2024-07-04"));
    EXPECT_EQ(allDay[QStringLiteral("end")].toString(), QStringLiteral("2024-07-05"));

    runPeer({QStringLiteral("write"), root, QStringLiteral("peer")});
    const auto events = store.events(utc("2024-05-06T00:00:00Z"), utc("2024-05-31T00:00:00Z"));
    ASSERT_EQ(events.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].title, QStringLiteral("Peer daily check"));
        EXPECT_EQ(events[i].calendarIdentifier, QStringLiteral("peer"));
        // The peer's daily series gives 14:00 UTC on 6, 7 and 8 May. The range runs to 31 May, so
        // a repetition that failed to stop would push the count above three.
        EXPECT_EQ(events[i].startDate, utc("2024-05-06T14:00:00Z").addDays(i));
        EXPECT_EQ(events[i].endDate, utc("2024-05-06T14:30:00Z").addDays(i));
    }
    // The identifier is the name of the folder, while the title is stored separately and may
    // differ.
    EXPECT_EQ(store.calendar(QStringLiteral("peer"))->title, QStringLiteral("Peer calendar"));
}

// Commas, semicolons, backslashes and new lines are escaped in the file and are plain
// text in an Event; a save never doubles the escapes.
TEST_F(CalendarStoreTest, LocationAndNotesRoundTripWithAnIndependentPeer) {
    const QString location = QStringLiteral("Café Zürich, Room 2; back door");
    // In memory the path is C:\talks\q3 with single backslashes, next to a comma, a semicolon and
    // real line breaks, so a lost or doubled escape changes the text.
    const QString notes = QStringLiteral("Bring: slides, notes; laptop\nPath C:\\talks\\q3\nlast line");
    // The peer writes first, so the store's reading is checked against escapes it did not produce
    // itself.
    runPeer({QStringLiteral("write-text"), root, QStringLiteral("peer"), QStringLiteral("text-1"), location, notes});

    auto read = store.event(QStringLiteral("text-1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->location, location);
    EXPECT_EQ(read->notes, notes);

    Event e = *read;
    e.title = QStringLiteral("Saved twice");
    ASSERT_TRUE(store.saveEvent(e));
    // The second save starts from text that has been through the file once; escaping what is
    // already escaped would show up here.
    ASSERT_TRUE(store.saveEvent(e));
    read = store.event(QStringLiteral("text-1"));
    EXPECT_EQ(read->location, location);
    EXPECT_EQ(read->notes, notes);

    Event mine;
    mine.title = QStringLiteral("Written here");
    mine.location = location;
    mine.notes = notes;
    mine.startDate = utc("2024-05-07T09:00:00Z");
    mine.endDate = utc("2024-05-07T10:00:00Z");
    // Names the peer's folder, so the new event is saved beside the peer's own.
    mine.calendarIdentifier = QStringLiteral("peer");
    ASSERT_TRUE(store.saveEvent(mine));

    const QJsonArray peer = QJsonDocument::fromJson(runPeer({QStringLiteral("read"), root})).array();
    // Two entries, not more: both saves of the peer's event updated it in place, and the event
    // written here is the second.
    ASSERT_EQ(peer.size(), 2);
    for (const auto& v : peer) {
        SCOPED_TRACE(v[QStringLiteral("summary")].toString().toStdString());
        EXPECT_EQ(v[QStringLiteral("location")].toString(), location);
        EXPECT_EQ(v[QStringLiteral("description")].toString().toStdString(), notes.toStdString());
    }
}

// Texts come back exactly as saved, spaces and a blank location included; control
// characters are dropped on the way to the file (a NUL used to cut the rest off) and a
// carriage return, alone or before a new line, is a new line.
TEST_F(CalendarStoreTest, TextsReadBackExactlyAndControlCharactersAreDropped) {
    struct Case {
        QString title;
        // A blank text and no text are different values and must stay so: the second row expects
        // an empty location back, the last one expects none.
        std::optional<QString> location, notes;
        QString titleBack;
        std::optional<QString> locationBack, notesBack;
    };
    const QChar nul(u'\0');
    // The last title shows that an escape character takes its sequence with it: from "esc"
    // followed by \x1b[31m just "esc" remains, with no stray "[31m". In the same row the lone
    // carriage return and the pair each become one new line.
    const QList<Case> cases{
        {QStringLiteral("  Lunch  "), QStringLiteral(" Room 2 "), QStringLiteral("\tindented\n\ntwo breaks "),
         QStringLiteral("  Lunch  "), QStringLiteral(" Room 2 "), QStringLiteral("\tindented\n\ntwo breaks ")},
        {QStringLiteral("Blank place"), QString(), QStringLiteral("   "), QStringLiteral("Blank place"), QString(),
         QStringLiteral("   ")},
        {QStringLiteral("Before") + nul + QStringLiteral("after"), QStringLiteral("A") + nul + QStringLiteral("B"),
         QStringLiteral("one") + nul + QStringLiteral("two"), QStringLiteral("Beforeafter"), QStringLiteral("AB"),
         QStringLiteral("onetwo")},
        {QStringLiteral("bell\a esc\x1b[31m del\x7f c1\u0085!"), std::nullopt,
         QStringLiteral("lone\rreturn, pair\r\nend"), QStringLiteral("bell esc del c1!"), std::nullopt,
         QStringLiteral("lone\nreturn, pair\nend")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleBack.toStdString());
        Event e;
        e.title = c.title;
        e.location = c.location;
        e.notes = c.notes;
        e.startDate = utc("2024-06-03T09:00:00Z");
        e.endDate = utc("2024-06-03T10:00:00Z");
        ASSERT_TRUE(store.saveEvent(e));
        QFile file(root + u'/' + e.calendarIdentifier + u'/' + e.identifier + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The raw bytes are checked as well, because a reader that dropped control characters
        // itself would hide those left in the file.
        const QByteArray bytes = file.readAll();
        for (char control : {'\0', '\a', '\x1b', '\x7f'}) EXPECT_FALSE(bytes.contains(control)) << int(control);

        // A new store has nothing in memory from the save, so the texts have to come from the
        // file.
        CalendarStore reopened(root, prefs);
        const auto back = reopened.event(e.identifier);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title, c.titleBack);
        EXPECT_EQ(back->location, c.locationBack);
        EXPECT_EQ(back->notes, c.notesBack);
    }
}

// Free time (TRANSP:TRANSPARENT) is read and written; busy is the default and leaves
// no property behind.
TEST_F(CalendarStoreTest, AvailabilityFollowsTransparency) {
    runPeer({QStringLiteral("write-text"), root, QStringLiteral("peer"), QStringLiteral("busy-1"), QStringLiteral("x"),
             QStringLiteral("y")});
    auto read = store.event(QStringLiteral("busy-1"));
    ASSERT_TRUE(read);
    // Nothing has set an availability here, so the value read is the default.
    EXPECT_EQ(read->availability, Availability::busy);

    Event e = *read;
    e.availability = Availability::free;
    ASSERT_TRUE(store.saveEvent(e));
    EXPECT_EQ(store.event(QStringLiteral("busy-1"))->availability, Availability::free);
    // Asks the peer for the property itself, so a store that merely remembered the value would not
    // pass.
    EXPECT_EQ(QJsonDocument::fromJson(runPeer({QStringLiteral("read"), root})).array()[0][QStringLiteral("transp")],
              QStringLiteral("TRANSPARENT"));
    e.availability = Availability::busy;
    // Going back to busy has to remove the TRANSPARENT written before, not just change what this
    // store reports.
    ASSERT_TRUE(store.saveEvent(e));
    EXPECT_EQ(store.event(QStringLiteral("busy-1"))->availability, Availability::busy);
    EXPECT_EQ(QJsonDocument::fromJson(runPeer({QStringLiteral("read"), root})).array()[0][QStringLiteral("transp")],
              QString());
}

// Times in a named zone at clock changes follow the same rule as everything else in the
// application (notification triggers included): the next existing time in a gap, the
// first occurrence in a fold. One zone comes from the file's own definition under a
// name no zone database knows, the other by its standard name.
TEST_F(CalendarStoreTest, ZonedTimesAtClockChangesFollowTheApplicationsRule) {
    QDir().mkpath(root + QStringLiteral("/zones"));
    QFile f(root + QStringLiteral("/zones/changes.ics"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The zone is defined by its rules in the file: UTC+2 from the last Sunday of March and UTC+1
    // from the last Sunday of October. Its name alone would not lead to these offsets.
    f.write(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
        "BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
        "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
        "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n");
    // In the Berlin gap 02:30 becomes 03:00 at UTC+2, which is 01:00 UTC; in the fold the first
    // 02:30 is still at UTC+2, so 00:30 UTC. In New York the gap gives 03:00 at UTC-4, which is
    // 07:00 UTC, and the first 01:30 is 05:30 UTC.
    struct Case {
        const char* uid;
        const char* tzid;
        QDate date;
        QTime time;
        const char* zone;  // the same zone by its standard name
        const char* expected;
    } cases[] = {
        {"berlin-gap", "W. Europe Standard Time", QDate(2024, 3, 31), QTime(2, 30), "Europe/Berlin",
         "2024-03-31T01:00:00Z"},
        {"berlin-fold", "W. Europe Standard Time", QDate(2024, 10, 27), QTime(2, 30), "Europe/Berlin",
         "2024-10-27T00:30:00Z"},
        {"newyork-gap", "America/New_York", QDate(2024, 3, 10), QTime(2, 30), "America/New_York",
         "2024-03-10T07:00:00Z"},
        {"newyork-fold", "America/New_York", QDate(2024, 11, 3), QTime(1, 30), "America/New_York",
         "2024-11-03T05:30:00Z"},
    };
    for (const Case& c : cases) {
        const QByteArray local = QDateTime(c.date, c.time).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
        // TZID names the zone and the time carries no Z, so the store has to resolve the wall
        // clock time itself. With DURATION in place of DTEND the end depends on the start it
        // arrives at.
        f.write("BEGIN:VEVENT\r\nUID:" + QByteArray(c.uid) +
                "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;TZID=" + QByteArray(c.tzid) + ":" + local +
                "\r\nDURATION:PT15M\r\nSUMMARY:" + QByteArray(c.uid) + "\r\nEND:VEVENT\r\n");
    }
    // The calendar is closed after the last event, and the file is closed before the store looks
    // for it; an unfinished file would not read as one calendar.
    f.write("END:VCALENDAR\r\n");
    f.close();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        const auto e = store.event(QString::fromLatin1(c.uid));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->startDate, utc(c.expected));
        // Ties the store to the function that holds the application's rule. The fixed instant
        // above it catches the case where both go wrong in the same way.
        EXPECT_EQ(e->startDate, ts::Calendar::dateAt(c.date, c.time, QTimeZone(c.zone)));
        // The 15 minutes count from the resolved start, so the event in the Berlin gap ends at
        // 01:15 UTC.
        EXPECT_EQ(e->endDate, e->startDate.addSecs(15 * 60));
    }
}

// A folder of to-dos (a task list another program keeps in the same vdir) is no place
// for events, even when it sorts first or is named.
TEST_F(CalendarStoreTest, NewEventsNeverLandInAFolderOfToDos) {
    QDir().mkpath(root + QStringLiteral("/tasks"));
    // "A tasks" sorts before "Calendar", so taking the first folder by title would pick the wrong
    // one.
    ts::paths::writeFileAtomically(root + QStringLiteral("/tasks/displayname"), "A tasks");
    ts::paths::writeFileAtomically(root + QStringLiteral("/tasks/todo-1.ics"),
                                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\n"
                                   "BEGIN:VTODO\r\nUID:todo-1\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Buy milk\r\n"
                                   "END:VTODO\r\nEND:VCALENDAR\r\n");
    const auto lists = store.calendars();
    ASSERT_EQ(lists.size(), 1);
    // Nothing but the VTODO inside marks this folder as a task list; the store derives what it
    // allows from the contents.
    EXPECT_FALSE(lists[0].allowsEvents);
    EXPECT_TRUE(lists[0].allowsReminders);
    EXPECT_TRUE(store.calendars(EntityType::event).isEmpty());

    // The first pass leaves the choice of calendar to the store, the second asks for the task
    // folder by name; both must end up elsewhere.
    for (const QString& named : {QString(), QStringLiteral("tasks")}) {
        Event e;
        e.title = QStringLiteral("Dentist");
        e.calendarIdentifier = named;
        e.startDate = utc("2024-06-03T09:00:00Z");
        e.endDate = utc("2024-06-03T10:00:00Z");
        ASSERT_TRUE(store.saveEvent(e));
        // saveEvent writes the calendar it really used back into the event, so a caller must not
        // assume that the one it asked for was kept.
        EXPECT_NE(e.calendarIdentifier, QStringLiteral("tasks"));
        EXPECT_EQ(store.calendar(e.calendarIdentifier)->title, QStringLiteral("Calendar"));
    }
    // The to-do is still the only item in the task folder.
    EXPECT_EQ(QDir(root + QStringLiteral("/tasks")).entryList({QStringLiteral("*.ics")}).size(), 1);
    // The second save used the calendar made by the first instead of making another.
    EXPECT_EQ(store.calendars(EntityType::event).size(), 1);
}

// Folders without a "source" file are the device's; others name their account, and a
// source file that does not read leaves the folder on the device.
TEST_F(CalendarStoreTest, FoldersNameTheirSource) {
    // A null `source` writes no source file at all, which is a different case from a file that
    // does not read.
    const auto folder = [&](const char* id, const char* title, const char* source) {
        const QString path = root + u'/' + QString::fromLatin1(id);
        QDir().mkpath(path);
        ts::paths::writeFileAtomically(path + QStringLiteral("/displayname"), title);
        if (source) ts::paths::writeFileAtomically(path + QStringLiteral("/source"), source);
    };
    folder("home", "Home", nullptr);
    // This folder and the next name the same title and type, so they belong to one account and
    // must be listed as one source.
    folder("work", "Work", R"({"title": "me@corp.example", "type": "exchange"})");
    folder("team", "Team", R"({"title": "me@corp.example", "type": "exchange"})");
    folder("fun", "Fun", R"({"title": "Friends", "type": "webcal"})");
    folder("bad", "Bad", "not json");
    const CalendarSource exchange{QStringLiteral("me@corp.example"), SourceType::exchange};
    // Five folders give three sources: "home" and "bad" fall to the device, "work" and "team"
    // share the exchange account, and "webcal" is read as other. The order is checked too, with
    // the device first.
    EXPECT_EQ(
        store.sources(),
        (QList<CalendarSource>{CalendarSource::device(), {QStringLiteral("Friends"), SourceType::other}, exchange}));
    EXPECT_EQ(store.calendar(QStringLiteral("team"))->source, exchange);
    EXPECT_EQ(store.calendar(QStringLiteral("bad"))->source, CalendarSource::device());
}

// A repeating to-do completed here goes on at the next occurrence its rule makes, as
// python3-icalendar with recurring_ical_events reads the file: a COUNT less the instances
// passed (an excluded one too), a rule kept on its weekday past an added date, and a UTC
// due kept as far from a zoned start across a clock change.
TEST_F(CalendarStoreTest, ACompletedRepeatingToDoGoesOnAtItsRulesNextOccurrence) {
    // Set directly, so the to-dos can be read and saved without a prompt.
    store.setAuthorizationStatus(EntityType::reminder, AuthorizationStatus::fullAccess);
    // In the first row the rule makes 1, 2 and 3 January; 2 January is excluded but still counts,
    // so one occurrence is left. In the second, the added Wednesday, 6 January, comes next, and
    // the rule then goes on with Mondays. In the third, the start is 08:00 UTC and the due an hour
    // later; after the clock change the start is 07:00 UTC, so the due becomes 08:00 UTC.
    const struct {
        const char* uid;
        const char* lines;
        const char* occurrences;  // the next ones the peer reads, then the due
    } cases[] = {
        {"count-exdate", "DTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEXDATE;VALUE=DATE:20270102\r\n",
         "2027-01-03 | None"},
        {"rdate-phase", "DTSTART:20270104T090000Z\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nRDATE:20270106T090000Z\r\n",
         "2027-01-06T09:00:00+00:00 2027-01-11T09:00:00+00:00 2027-01-18T09:00:00+00:00 2027-01-25T09:00:00+00:00 | "
         "None"},
        {"utc-due",
         "DTSTART;TZID=Europe/Berlin:20270322T090000\r\nDUE:20270322T090000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n",
         "2027-03-29T09:00:00+02:00 2027-04-05T09:00:00+02:00 | 2027-03-29T08:00:00+00:00"},
    };
    QDir().mkpath(root + QStringLiteral("/tasks"));
    ts::paths::writeFileAtomically(root + QStringLiteral("/tasks/displayname"), "Tasks");
    for (const auto& c : cases) {
        ts::paths::writeFileAtomically(
            root + QStringLiteral("/tasks/%1.ics").arg(QString::fromLatin1(c.uid)),
            QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nBEGIN:VTODO\r\nUID:") + c.uid +
                "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + c.uid + "\r\n" + c.lines +
                "END:VTODO\r\nEND:VCALENDAR\r\n");
    }
    const std::optional<QList<Todo>> todos = store.todos(QStringLiteral("tasks"));
    // Checked before use, because a missing list is a different result from an empty one.
    ASSERT_TRUE(todos);
    ASSERT_EQ(todos->size(), 3);
    // Taken by value, because saveTodo changes the to-do it is given.
    for (Todo todo : *todos) {
        todo.completed = true;
        ASSERT_TRUE(store.saveTodo(todo)) << todo.identifier.toStdString();
        // Completing a to-do that still has occurrences moves it on, so it comes back open instead
        // of staying completed.
        EXPECT_FALSE(todo.completed) << todo.identifier.toStdString();
    }
    // The lines start at the margin because Python takes indentation as syntax. A failed assertion
    // about the status ends the script with a nonzero exit code, which the test checks. The range
    // of one year is wide enough for the expected occurrences, and a rule that ran on too long
    // would print extra dates.
    const char* reader = R"(
import sys, icalendar, recurring_ical_events
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
todo = next(iter(cal.walk('VTODO')))
assert str(todo.get('STATUS', 'NEEDS-ACTION')) != 'COMPLETED'
found = recurring_ical_events.of(cal, components=['VTODO']).between((2026, 12, 1), (2027, 12, 1))
starts = sorted(t.decoded('DTSTART') for t in found)
due = todo.decoded('DUE').isoformat() if 'DUE' in todo else 'None'
print(' '.join(s.isoformat() for s in starts), '|', due))";
    for (const auto& c : cases) {
        QProcess p;
        // With -c the script comes from the command line, and the path after it arrives as
        // sys.argv[1].
        p.start(test::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(reader),
                                       root + QStringLiteral("/tasks/%1.ics").arg(QString::fromLatin1(c.uid))});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // trimmed() removes the line break that print adds. The one line compares the starts and
        // the due together.
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString::fromLatin1(c.occurrences)) << c.uid;
    }
}

}  // namespace calendar_store_tests
