// The calendar reader beside icalendar and recurring-ical-events, and the cases its own
// rules decide.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Sources/ICSParser.h"
#include "tests/Sources/SourcesFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace ics_parser_test {

QString calendarText(const QStringList& lines) {
    return QStringLiteral("BEGIN:VCALENDAR\r\n") + lines.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nEND:VCALENDAR\r\n");
}

QString utc(const QDateTime& d) { return d.toUTC().toString(Qt::ISODate); }

QStringList starts(const QList<ICSParser::Event>& events) {
    QStringList out;
    for (const ICSParser::Event& e : events) out << utc(e.start);
    return out;
}

struct BerlinZone : testing::Test {
    void SetUp() override { ts::Calendar::setDefaultTimeZone(QTimeZone("Europe/Berlin")); }
    void TearDown() override { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
    const QDateTime windowStart = QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::UTC);
    const QDateTime windowEnd = QDateTime(QDate(2024, 9, 16), QTime(0, 0), Qt::UTC);

    QList<ICSParser::Event> events(const QStringList& lines) {
        return ICSParser::parse(calendarText(lines), windowStart, windowEnd);
    }
};

using ICSParserTest = BerlinZone;

// The occurrences of the file in [from, to] as the peer reads them and as the reader
// reads its bytes must be the same, and at least `atLeast`. Locations compare unless
// `locations` is false. What the reader read goes to `events` when given.
void compareWithPeer(const QString& path, const QDateTime& from, const QDateTime& to, qsizetype atLeast,
                     bool locations = true, QList<ICSParser::Event>* events = nullptr) {
    QProcess peer;
    peer.start(ts::test::systemPython(),
               {QStringLiteral(TESSALY_TEST_DATA "/ics_peer.py"), path, QString::number(from.toSecsSinceEpoch()),
                QString::number(to.toSecsSinceEpoch()), "Europe/Berlin"});
    if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        TS_PEER_MISSING("python3-icalendar, python3-recurring-ical-events: " +
                        peer.readAllStandardError().toStdString());
    struct Occurrence {
        QString uid;
        qint64 start = 0;
        std::optional<qint64> end;
        QString summary, description, location;
        bool operator<(const Occurrence& o) const { return std::tie(start, uid) < std::tie(o.start, o.uid); }
    };
    QList<Occurrence> theirs;
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const qint64 start = o["start"].toInteger();
        const qint64 end = o["end"].toInteger();
        // The peer ends an event without DTEND at its start; only explicit ends compare.
        theirs << Occurrence{o["uid"].toString(),
                             start,
                             end > start ? std::optional<qint64>(end) : std::nullopt,
                             o["summary"].toString(),
                             o["description"].toString(),
                             o["location"].toString()};
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = ICSParser::read(file.readAll(), from, to);
    ASSERT_TRUE(read);
    if (events) *events = *read;
    QList<Occurrence> ours;
    for (const ICSParser::Event& e : *read)
        ours << Occurrence{e.uid.section(u'|', 0, 0),   e.start.toSecsSinceEpoch(),
                           e.end->toSecsSinceEpoch(),   e.summary,
                           e.notes.value_or(QString()), e.location.value_or(QString())};
    std::sort(theirs.begin(), theirs.end());
    std::stable_sort(ours.begin(), ours.end());
    ASSERT_GE(theirs.size(), atLeast);
    ASSERT_EQ(ours.size(), theirs.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(theirs[i].uid.toStdString() + " " +
                     QDateTime::fromSecsSinceEpoch(theirs[i].start).toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ours[i].uid, theirs[i].uid);
        EXPECT_EQ(ours[i].start, theirs[i].start);
        if (theirs[i].end) {
            EXPECT_EQ(ours[i].end, theirs[i].end);
        }
        EXPECT_EQ(ours[i].summary, theirs[i].summary);
        EXPECT_EQ(ours[i].description, theirs[i].description);
        if (locations) {
            EXPECT_EQ(ours[i].location, theirs[i].location);
        }
    }
}

}  // namespace ics_parser_test

using namespace ics_parser_test;

TEST_F(ICSParserTest, OccurrencesAgreeWithThePeer) {
    // Its location holds an escaped backslash before "n", which the peer reads as a line
    // break (it unescapes one escape after another).
    compareWithPeer(QStringLiteral(TESSALY_TEST_DATA "/calendar.ics"), windowStart, windowEnd, 50, false);
}

// Files as other programs write them, each beside the peer's reading and with the times
// that show its case.
TEST_F(ICSParserTest, FilesOfOtherProgramsAgreeWithThePeer) {
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2028, 12, 31), QTime(0, 0), Qt::UTC);
    struct Case {
        const char* file;
        // Starts (Berlin wall-clock time) of some occurrences, by UID, in order.
        QList<std::pair<QString, QStringList>> starts;
    };
    const Case cases[] = {
        // A TZID that is no IANA name, defined by the file's own VTIMEZONE.
        {"zones_defined_in_file.ics",
         {{"eastern", {"2026-12-15T15:00"}},
          {"eastern-summer", {"2026-06-15T15:00"}},
          {"lord-howe", {"2026-07-10T00:30"}},
          {"lord-howe-summer", {"2026-12-09T23:00"}}}},
        // Windows zone names without a VTIMEZONE.
        {"zone_windows_name.ics", {{"eastern", {"2026-12-15T15:00"}}, {"tokyo", {"2026-06-01T11:00"}}}},
        // Quoted parameters that hold colons.
        {"quoted_colons.ics", {{"kathmandu", {"2026-12-15T12:15"}}}},
        {"rules_by_part.ics",
         {{"second-tuesday",
           {"2026-01-13T10:00", "2026-02-10T10:00", "2026-03-10T10:00", "2026-04-14T10:00", "2026-05-12T10:00",
            "2026-06-09T10:00"}},
          {"last-friday",
           {"2026-01-30T16:00", "2026-02-27T16:00", "2026-03-27T16:00", "2026-04-24T16:00", "2026-05-29T16:00",
            "2026-06-26T16:00"}},
          {"month-ends",
           {"2026-01-01T08:00", "2026-01-29T08:00", "2026-01-31T08:00", "2026-02-01T08:00", "2026-02-26T08:00",
            "2026-02-28T08:00", "2026-03-01T08:00", "2026-03-29T08:00", "2026-03-31T08:00"}},
          {"last-workday",
           {"2026-01-30T12:00", "2026-02-27T12:00", "2026-03-31T12:00", "2026-04-30T12:00", "2026-05-29T12:00"}},
          {"week-start",
           {"2026-08-04T09:00", "2026-08-16T09:00", "2026-08-18T09:00", "2026-08-30T09:00", "2026-09-01T09:00",
            "2026-09-13T09:00"}},
          {"weekdays",
           {"2026-12-18T07:30", "2026-12-21T07:30", "2026-12-22T07:30", "2026-12-23T07:30", "2026-12-24T07:30",
            "2026-12-25T07:30", "2026-12-28T07:30", "2026-12-29T07:30", "2026-12-30T07:30", "2026-12-31T07:30"}}}},
        // Stepped in New York and Sydney, whose clocks change on other days than Berlin's.
        {"series_in_other_zone.ics",
         {{"new-york-weekly",
           {"2026-03-02T15:00", "2026-03-09T14:00", "2026-03-16T14:00", "2026-03-23T14:00", "2026-03-30T15:00",
            "2026-04-06T15:00"}},
          {"sydney-daily",
           {"2026-03-31T23:00", "2026-04-01T23:00", "2026-04-02T23:00", "2026-04-03T23:00", "2026-04-05T00:00"}}}},
        {"dates_and_lengths.ics",
         {{"rdates", {"2026-01-05T10:00", "2026-01-12T14:00", "2026-01-20T09:00"}},
          {"rule-and-dates", {"2026-02-02T16:00", "2026-02-11T10:00", "2026-02-16T16:00"}},
          {"thirty-first",
           {"2026-01-31T10:00", "2026-03-31T11:00", "2026-05-31T11:00", "2026-07-31T11:00", "2026-08-31T11:00"}},
          {"leap-day", {"2028-02-29T00:00"}},
          {"long-weekend", {"2026-03-27T00:00", "2027-03-27T00:00"}}}},
        {"folded_utf8.ics", {{"folded-utf8", {"2026-06-10T12:00"}}}},
    };
    const QTimeZone berlin("Europe/Berlin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QStringLiteral(TESSALY_TEST_DATA "/calendars/") + QString::fromLatin1(c.file);
        QList<ICSParser::Event> events;
        ASSERT_NO_FATAL_FAILURE(compareWithPeer(path, from, to, 1, true, &events));
        for (const auto& [uid, expected] : c.starts) {
            QStringList got;
            for (const ICSParser::Event& e : events)
                if (e.uid.section(u'|', 0, 0) == uid) got << e.start.toTimeZone(berlin).toString("yyyy-MM-ddTHH:mm");
            EXPECT_EQ(got, expected) << uid.toStdString();
        }
    }
}

// A file icalendar itself writes (its zone parameters, escapes and folds), read by both.
TEST_F(ICSParserTest, FileWrittenByThePeerAgreesWithThePeer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("written.ics"));
    QProcess peer;
    peer.start(ts::test::systemPython(), {QStringLiteral(TESSALY_TEST_DATA "/ics_peer.py"), "write", path});
    if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        TS_PEER_MISSING("python3-icalendar: " + peer.readAllStandardError().toStdString());
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC);
    // Five of the series' six (one taken out), the day and the event with texts.
    QList<ICSParser::Event> events;
    ASSERT_NO_FATAL_FAILURE(compareWithPeer(path, from, to, 7, true, &events));
    QStringList weekly;
    for (const ICSParser::Event& e : events)
        if (e.uid.startsWith(u"peer-weekly|"))
            weekly << e.start.toTimeZone(QTimeZone("Europe/Berlin")).toString("MM-dd HH:mm");
    EXPECT_EQ(weekly, QStringList({"03-16 09:00", "03-23 09:00", "04-06 09:00", "04-13 09:00", "04-20 09:00"}));
}

TEST_F(ICSParserTest, TextsAndLengthsOfOtherProgramsFiles) {
    const auto read = [](const char* name) {
        QFile file(QStringLiteral(TESSALY_TEST_DATA "/calendars/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ICSParser::read(file.readAll(), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC),
                               QDateTime(QDate(2028, 12, 31), QTime(0, 0), Qt::UTC))
            .value_or(QList<ICSParser::Event>());
    };
    const QList<ICSParser::Event> folded = read("folded_utf8.ics");
    ASSERT_EQ(folded.size(), 1);
    EXPECT_EQ(folded[0].summary, QString::fromUtf8("Caf\u00e9 im Gr\u00fcnen"));
    EXPECT_EQ(folded[0].notes, QString::fromUtf8("\u65e5\u672c\u8a9e\u306e\u8aac\u660e"));
    EXPECT_EQ(folded[0].location, QString::fromUtf8("Stra\u00dfe \u2013 Ecke"));

    const QList<ICSParser::Event> quoted = read("quoted_colons.ics");
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_EQ(quoted[0].location, "Room F123");  // not the ALTREP address

    for (const ICSParser::Event& e : read("dates_and_lengths.ics")) {
        const QString uid = e.uid.section(u'|', 0, 0);
        if (uid == "rdates") {
            EXPECT_EQ(e.start.secsTo(*e.end), 5400);
        }  // DURATION:PT1H30M
        if (uid == "long-weekend") {
            // Three days from local midnight to local midnight, over the clock change.
            EXPECT_TRUE(e.allDay);
            EXPECT_EQ(ts::Calendar::daysBetween(e.start, *e.end), 3);
            EXPECT_EQ(e.end->toTimeZone(QTimeZone("Europe/Berlin")).time(), QTime(0, 0));
        }
    }
}

TEST_F(ICSParserTest, PropertiesOfAnEvent) {
    const auto parsed = events(
        {"BEGIN:VEVENT", "UID:one", "DTSTART:20240325T120000Z", "Summary:Kept\\, with a comma", "summary:Ignored",
         "LOCATION:Room \\\\n 4", "DESCRIPTION:  ", "URL:https://example.com/e", ":no name", "BEGIN:VALARM",
         "DESCRIPTION:Alarm", "SUMMARY:Alarm summary", "END:VALARM", "END:VEVENT",
         // no UID; no DTSTART
         "BEGIN:VEVENT", "DTSTART:20240325T120000Z", "END:VEVENT", "BEGIN:VEVENT", "SUMMARY:No start", "END:VEVENT",
         // an unterminated block is dropped
         "BEGIN:VEVENT", "DTSTART:20240326T120000Z"});
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].uid, "one|1711368000");
    EXPECT_EQ(parsed[0].summary, "Kept, with a comma");
    EXPECT_EQ(parsed[0].location, "Room \\n 4");  // an escaped backslash before "n" stays a backslash
    EXPECT_FALSE(parsed[0].notes);
    EXPECT_EQ(parsed[0].url, QUrl("https://example.com/e"));
    EXPECT_EQ(parsed[0].end, parsed[0].start.addSecs(3600));  // a timed event lasts an hour
    EXPECT_EQ(parsed[1].summary, "Event");
    EXPECT_TRUE(QUuid::fromString(parsed[1].uid.section(u'|', 0, 0)).isNull() == false);
    EXPECT_EQ(parsed[1].uid.section(u'|', 0, 0), parsed[1].uid.section(u'|', 0, 0).toUpper());
}

TEST_F(ICSParserTest, RulesByTheirOwnCases) {
    struct Case {
        const char* what;
        QStringList lines;
        QStringList starts;
    };
    const auto event = [](QStringList props) {
        return QStringList{"BEGIN:VEVENT", "UID:x"} + props + QStringList{"END:VEVENT"};
    };
    const Case cases[] = {
        {"the 31st: months without one are skipped",
         event({"DTSTART;TZID=Europe/Berlin:20240331T090000", "RRULE:FREQ=MONTHLY;COUNT=4"}),
         {"2024-03-31T07:00:00Z", "2024-05-31T07:00:00Z", "2024-07-31T07:00:00Z", "2024-08-31T07:00:00Z"}},
        {"28 February yearly, all before the window",
         event({"DTSTART:20230228T120000Z", "RRULE:FREQ=YEARLY;COUNT=3"}),
         {}},
        {"COUNT 0: an invalid rule, the start alone",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;COUNT=0"}),
         {"2024-04-01T12:00:00Z"}},
        {"rule values in lower case",
         event({"DTSTART:20240401T120000Z", "RRULE:freq=daily;count=3"}),
         {"2024-04-01T12:00:00Z", "2024-04-02T12:00:00Z", "2024-04-03T12:00:00Z"}},
        {"INTERVAL 0: an invalid rule, the start alone",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;INTERVAL=0;COUNT=2"}),
         {"2024-04-01T12:00:00Z"}},
        {"UNTIL before DTSTART", event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;UNTIL=20240301T000000Z"}), {}},
        {"UNTIL of 8 characters ends at local midnight",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;UNTIL=20240403"}),
         {"2024-04-01T12:00:00Z", "2024-04-02T12:00:00Z"}},
        {"EXDATE in UTC",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;COUNT=3", "EXDATE:20240402T120000Z"}),
         {"2024-04-01T12:00:00Z", "2024-04-03T12:00:00Z"}},
        {"block lines in lower case",
         {"begin:vevent", "UID:y", "DTSTART:20240401T120000Z", "end:vevent"},
         {"2024-04-01T12:00:00Z"}},
        {"ends exactly at the window start", event({"DTSTART:20240319T230000Z", "DTEND:20240320T000000Z"}), {}},
        {"starts exactly at the window end", event({"DTSTART:20240916T000000Z"}), {"2024-09-16T00:00:00Z"}},
        {"unknown zone: device time", event({"DTSTART;TZID=Mars/Olympus:20240401T120000"}), {"2024-04-01T10:00:00Z"}},
        {"weekly from a Monday",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=6"}),
         {"2024-04-01T12:00:00Z", "2024-04-03T12:00:00Z", "2024-04-05T12:00:00Z", "2024-04-08T12:00:00Z",
          "2024-04-10T12:00:00Z", "2024-04-12T12:00:00Z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(starts(events(c.lines)), c.starts) << c.what;

    const QList<ICSParser::Event> leap =
        ICSParser::parse(calendarText(cases[1].lines), QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC),
                         QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(starts(leap), (QStringList{"2023-02-28T12:00:00Z", "2024-02-28T12:00:00Z", "2025-02-28T12:00:00Z"}));
    const QList<ICSParser::Event> leapDay = ICSParser::parse(
        calendarText(
            QStringList{"BEGIN:VEVENT", "DTSTART:20240229T120000Z", "RRULE:FREQ=YEARLY;COUNT=3", "END:VEVENT"}),
        QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(starts(leapDay), (QStringList{"2024-02-29T12:00:00Z"}));  // 2028 and 2032 lie past the window
}

TEST_F(ICSParserTest, DaysAndEqualStarts) {
    const auto parsed = events({"BEGIN:VEVENT", "UID:b", "DTSTART;VALUE=DATE:20240401", "END:VEVENT", "BEGIN:VEVENT",
                                "UID:a", "DTSTART:20240401", "SUMMARY:second", "END:VEVENT"});
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(utc(parsed[0].start), "2024-03-31T22:00:00Z");  // local midnight
    EXPECT_TRUE(parsed[0].allDay && parsed[1].allDay);
    EXPECT_EQ(parsed[0].end, parsed[0].start.addSecs(86400));
    EXPECT_EQ(parsed[0].uid.section(u'|', 0, 0), "b");  // equal starts keep file order
}

// The bound holds over the whole file: the earliest occurrences of all series are kept,
// whichever series they belong to and wherever it stands in the file, in start order
// with equal starts in file order.
TEST_F(ICSParserTest, TheBoundKeepsTheEarliestOccurrencesOfTheWholeFile) {
    QStringList lines;
    // Forty daily series from 1 April at 06:00, 07:00, ... 12:00 (a few share a time),
    // and a last one that starts earliest, at 05:00.
    for (int i = 0; i < 40; ++i)
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:s%1").arg(i)
              << QStringLiteral("DTSTART:20240401T%1%2Z").arg(6 + i % 7, 2, 10, QChar(u'0')).arg("0000")
              << "RRULE:FREQ=DAILY"
              << "END:VEVENT";
    lines << "BEGIN:VEVENT"
          << "UID:last"
          << "DTSTART:20240401T050000Z"
          << "RRULE:FREQ=DAILY;COUNT=3"
          << "END:VEVENT";
    const QByteArray file = calendarText(lines).toUtf8();
    const auto all = ICSParser::read(file, windowStart, windowEnd, {}, 100000);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 40 * 168 + 3);  // 40 daily series from 1 April to 15 September, and three
    for (int limit : {1, 7, 45, 200}) {
        const auto kept = ICSParser::read(file, windowStart, windowEnd, {}, limit);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, all->mid(0, limit)) << limit;
    }
    const auto first = ICSParser::read(file, windowStart, windowEnd, {}, 45);
    EXPECT_EQ(first->first().uid, "last|1711947600");  // the file's last series, at 05:00 on 1 April
    QStringList firstDay;
    for (const ICSParser::Event& e : *first)
        if (e.start < QDateTime(QDate(2024, 4, 1), QTime(7, 0), Qt::UTC)) firstDay << e.uid.section(u'|', 0, 0);
    // 06:00 on 1 April: s0, s7, s14, s21, s28, s35 in file order.
    EXPECT_EQ(firstDay, (QStringList{"last", "s0", "s7", "s14", "s21", "s28", "s35"}));
    EXPECT_TRUE(ICSParser::read(file, windowStart, windowEnd, {}, 0)->isEmpty());
}

// Bytes that are no calendar, or one that cannot be read, are told apart from a calendar
// without events in the window.
TEST_F(ICSParserTest, CalendarsThatCannotBeReadAreNotEmptyCalendars) {
    const auto read = [&](const QByteArray& bytes) { return ICSParser::read(bytes, windowStart, windowEnd); };
    const QByteArray event = "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240401T120000Z\r\nEND:VEVENT\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<qsizetype> events;  // none: unreadable
    };
    const Case cases[] = {
        {"empty calendar", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", 0},
        {"events outside the window",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20200101T000000Z\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         0},
        {"one event", "BEGIN:VCALENDAR\r\n" + event + "END:VCALENDAR\r\n", 1},
        {"no calendar", "<html><body>BEGIN:VEVENT</body></html>", std::nullopt},
        {"cut inside an event", "BEGIN:VCALENDAR\r\n" + event + "BEGIN:VEVENT\r\nUID:b\r\nDTST", std::nullopt},
        {"cut after an event", "BEGIN:VCALENDAR\r\n" + event, std::nullopt},
        {"no event has a readable start",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:tomorrow\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         std::nullopt},
        {"one of two events has a readable start",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:tomorrow\r\nEND:VEVENT\r\n" + event + "END:VCALENDAR\r\n",
         1},
    };
    for (const Case& c : cases) {
        const auto events = read(c.bytes);
        EXPECT_EQ(events.has_value(), c.events.has_value()) << c.what;
        if (events && c.events) {
            EXPECT_EQ(events->size(), *c.events) << c.what;
        }
    }
}

// Rules whose steps before the window outrun any real calendar's (a rule of every second
// since 2020, eleven times) make the file unreadable rather than quietly cut short.
TEST_F(ICSParserTest, AFileOfEndlessStepsIsRefused) {
    QStringList lines;
    for (int i = 0; i < 11; ++i)
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:s%1").arg(i) << "DTSTART:20200101T000000Z"
              << "RRULE:FREQ=SECONDLY"
              << "END:VEVENT";
    EXPECT_FALSE(ICSParser::read(calendarText(lines).toUtf8(), windowStart, windowEnd));
    // One such rule alone gives nothing in the window, as its steps end before it.
    EXPECT_TRUE(ICSParser::read(calendarText(lines.mid(0, 5)).toUtf8(), windowStart, windowEnd)->isEmpty());
}

// A TZID is a name, never a path: a zone file placed elsewhere and named through ".." is
// not loaded (libical would open it), so the time stays floating.
TEST_F(ICSParserTest, AZoneNameIsNoPath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy("/usr/share/zoneinfo/Asia/Tokyo", folder.filePath("Tokyo")));
    const QString tzid = "../../.." + QFileInfo(folder.filePath("Tokyo")).canonicalFilePath();
    const auto parsed = events({"BEGIN:VEVENT", "UID:p", "DTSTART;TZID=" + tzid + ":20240401T120000", "END:VEVENT"});
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(utc(parsed[0].start), "2024-04-01T10:00:00Z");  // Berlin's noon, not Tokyo's
}
