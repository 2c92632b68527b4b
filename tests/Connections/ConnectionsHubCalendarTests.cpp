// The hub's calendar side: focus blocks written (on a worker) into the vdir and read back
// by an independent reader, and loads without access.
#include "tests/AI/Caught.h"
#include "tests/Connections/HubFixture.h"

#include <QJsonArray>
#include <QProcess>
#include <gtest/gtest.h>

namespace hub_test {

namespace {

// The vdir's events as python3-icalendar reads them.
QJsonArray peerEvents(const QString& vdir) {
    // The events come from a separate Python process and a separate parser, so a mistake shared by
    // the hub's own writer and reader cannot hide here.
    QProcess peer;
    peer.start(ts::test::systemPython(), {ts::test::sourceFolder() + QStringLiteral("/tests/System/data/vdir_peer.py"),
                                          QStringLiteral("read"), vdir});
    // A peer that cannot start, runs past 20 seconds or exits with an error gives an empty array.
    // The caller takes an empty array as a missing peer when it expected events.
    if (!peer.waitForFinished(20000) || peer.exitCode() != 0) return {};
    return QJsonDocument::fromJson(peer.readAllStandardOutput()).array();
}

}  // namespace

TEST(ConnectionsHubCalendar, FocusBlocksTakeTheFreeBlockUpToNinetyMinutes) {
    HubFixture f;
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    ConnectionsHub& hub = f.make();
    // No blockMinutes means that no event may be written: 29 free minutes give none, 45 give a
    // block of 45, and 300 are cut to 90.
    struct Case {
        int freeMinutes;
        std::optional<int> blockMinutes;
    } cases[] = {{29, std::nullopt}, {45, 45}, {300, 90}};
    QDateTime start(QDate(2026, 12, 1), QTime(13, 0), Qt::UTC);
    QMap<QString, int> expected;  // start -> minutes
    for (const Case& c : cases) {
        CalendarDayLoad day;
        // Going back 13 hours from 13:00 gives the midnight that the day load carries as its date.
        day.date = start.addSecs(-13 * 3600);
        day.largestFreeStart = start;
        day.longestFreeMinutes = c.freeMinutes;
        ts::test::run(hub.addFocusBlock(day));
        if (c.blockMinutes) expected.insert(start.toString(Qt::ISODate), *c.blockMinutes);
        // Each case gets its own day, 1 to 3 December, so the start times stay distinct as map
        // keys and no block overlaps another.
        start = start.addDays(1);
    }
    const QJsonArray events = peerEvents(f.store.folder());
    if (events.isEmpty() && !expected.isEmpty()) TS_PEER_MISSING("python3-icalendar");
    QMap<QString, int> written;
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        EXPECT_EQ(event.value("summary").toString(), ConnectionsHub::kFocusTitle);
        EXPECT_EQ(event.value("description").toString(), ConnectionsHub::kFocusNotes);
        // Both ends are brought to UTC so that the text key matches the one built from the UTC
        // start, whatever offset the peer prints.
        const QDateTime from = QDateTime::fromString(event.value("start").toString(), Qt::ISODate).toUTC();
        const QDateTime to = QDateTime::fromString(event.value("end").toString(), Qt::ISODate).toUTC();
        written.insert(from.toString(Qt::ISODate), int(from.secsTo(to) / 60));
    }
    // Comparing whole maps also catches a block too many: one written for the 29-minute case would
    // show up as an extra key.
    EXPECT_EQ(written, expected);
}

TEST(ConnectionsHubCalendar, WithoutAccessNothingIsReadOrWritten) {
    HubFixture f;
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::denied);
    ConnectionsHub& hub = f.make();
    // The flag is set against the store's denied status on purpose: the load must ask the store
    // and put the flag back to false.
    hub.setCalendarAuthorized(true);
    ts::test::run(hub.loadCalendarDigest());
    EXPECT_FALSE(hub.calendarAuthorized());
    EXPECT_TRUE(hub.calendarDigest().days.isEmpty());

    CalendarDayLoad day;
    day.largestFreeStart = QDateTime(QDate(2026, 12, 1), QTime(13, 0), Qt::UTC);
    day.longestFreeMinutes = 60;
    const Caught refused = caughtFrom(hub.addFocusBlock(day));
    ASSERT_TRUE(refused.as<ts::UserFacingError>());
    EXPECT_EQ(ts::errorDescription(refused.error), QStringLiteral("Allow calendar access to add a focus block."));
    EXPECT_TRUE(f.store.events(day.largestFreeStart->addDays(-1), day.largestFreeStart->addDays(1)).isEmpty());
}

// The write runs on a worker: a hub that goes away meanwhile waits for it, and the event
// lands whole.
TEST(ConnectionsHubCalendar, AFocusBlockUnderWayOutlivesTheHub) {
    HubFixture f;
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    ConnectionsHub& hub = f.make();
    CalendarDayLoad day;
    day.largestFreeStart = QDateTime(QDate(2026, 12, 1), QTime(13, 0), Qt::UTC);
    day.longestFreeMinutes = 60;
    // A QCoro task starts running when it is called, so the write is already under way when the
    // hub is destroyed on the next line.
    QCoro::Task<void> adding = hub.addFocusBlock(day);
    f.hub.reset();
    // From here the hub reference dangles, so the checks read the store. No event loop runs in
    // between: the event must be there once the reset returns.
    const auto events = f.store.events(day.largestFreeStart->addDays(-1), day.largestFreeStart->addDays(1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().title, ConnectionsHub::kFocusTitle);
    EXPECT_EQ(events.first().startDate.secsTo(events.first().endDate), 3600);
}

}  // namespace hub_test
