// The calendar reader beside icalendar and recurring-ical-events, and the cases its own
// rules decide.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Sources/ICSParser.h"
#include "tests/Sources/SourcesFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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

}  // namespace ics_parser_test

using namespace ics_parser_test;

TEST_F(ICSParserTest, OccurrencesAgreeWithThePeer) {
    const QString path = QStringLiteral(TESSALY_TEST_DATA "/calendar.ics");
    QProcess peer;
    peer.start(ts::test::systemPython(),
               {QStringLiteral(TESSALY_TEST_DATA "/ics_peer.py"), path, QString::number(windowStart.toSecsSinceEpoch()),
                QString::number(windowEnd.toSecsSinceEpoch()), "Europe/Berlin"});
    if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        TS_PEER_MISSING("python3-icalendar, python3-recurring-ical-events: " +
                        peer.readAllStandardError().toStdString());
    struct Occurrence {
        QString uid;
        qint64 start = 0;
        std::optional<qint64> end;
        QString summary, description;
        bool operator<(const Occurrence& o) const { return std::tie(start, uid) < std::tie(o.start, o.uid); }
    };
    QList<Occurrence> theirs;
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const qint64 start = o["start"].toInteger();
        const qint64 end = o["end"].toInteger();
        // The peer ends an event without DTEND at its start; only explicit ends compare.
        theirs << Occurrence{o["uid"].toString(), start, end > start ? std::optional<qint64>(end) : std::nullopt,
                             o["summary"].toString(), o["description"].toString()};
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<Occurrence> ours;
    for (const ICSParser::Event& e : ICSParser::parse(QString::fromUtf8(file.readAll()), windowStart, windowEnd))
        ours << Occurrence{e.uid.section(u'|', 0, 0), e.start.toSecsSinceEpoch(), e.end->toSecsSinceEpoch(), e.summary,
                           e.notes.value_or(QString())};
    std::sort(theirs.begin(), theirs.end());
    ASSERT_GT(theirs.size(), 50);
    ASSERT_EQ(ours.size(), theirs.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(theirs[i].uid.toStdString() + " " +
                     QDateTime::fromSecsSinceEpoch(theirs[i].start).toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ours[i].uid, theirs[i].uid);
        EXPECT_EQ(ours[i].start, theirs[i].start);
        if (theirs[i].end) { EXPECT_EQ(ours[i].end, theirs[i].end); }
        EXPECT_EQ(ours[i].summary, theirs[i].summary);
        EXPECT_EQ(ours[i].description, theirs[i].description);
    }
}

TEST_F(ICSParserTest, PropertiesOfAnEvent) {
    const auto parsed = events(
        {"BEGIN:VEVENT", "UID:one", "DTSTART:20240325T120000Z", "summary:Ignored", "Summary:Kept\\, with a comma",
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
        {"the 31st, clamped to short months",
         event({"DTSTART;TZID=Europe/Berlin:20240331T090000", "RRULE:FREQ=MONTHLY;COUNT=4"}),
         {"2024-03-31T07:00:00Z", "2024-04-30T07:00:00Z", "2024-05-31T07:00:00Z", "2024-06-30T07:00:00Z"}},
        {"29 February gives 28 February in common years",
         event({"DTSTART:20230228T120000Z", "RRULE:FREQ=YEARLY;COUNT=3"}),
         {}},
        {"COUNT 0", event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;COUNT=0"}), {}},
        {"lower-case FREQ value: the start alone",
         event({"DTSTART:20240401T120000Z", "RRULE:freq=daily;count=3"}),
         {"2024-04-01T12:00:00Z"}},
        {"INTERVAL 0 counts as 1",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;INTERVAL=0;COUNT=2"}),
         {"2024-04-01T12:00:00Z", "2024-04-02T12:00:00Z"}},
        {"UNTIL before DTSTART", event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;UNTIL=20240301T000000Z"}), {}},
        {"UNTIL of 8 characters ends at local midnight",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;UNTIL=20240403"}),
         {"2024-04-01T12:00:00Z", "2024-04-02T12:00:00Z"}},
        {"EXDATE in UTC",
         event({"DTSTART:20240401T120000Z", "RRULE:FREQ=DAILY;COUNT=3", "EXDATE:20240402T120000Z"}),
         {"2024-04-01T12:00:00Z", "2024-04-03T12:00:00Z"}},
        {"lower-case block lines", {"begin:vevent", "UID:y", "DTSTART:20240401T120000Z", "end:vevent"}, {}},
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
    EXPECT_EQ(starts(leapDay), (QStringList{"2024-02-29T12:00:00Z", "2025-02-28T12:00:00Z", "2026-02-28T12:00:00Z"}));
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
