// The hub's calendar digest from a seeded vdir, its social file, and the insights,
// pillars and summary it publishes.
#include "System/Foundation/Calendar.h"
#include "System/Paths/Paths.h"
#include "tests/Connections/HubFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace hub_test {

namespace {

// A time in December 2026, in UTC. The 1st is a Tuesday, so the 5th and 6th are the weekend.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::UTC);
}

// Makes one calendar folder of the vdir. A null source writes no source file, and the hub then
// counts the calendar under "This computer".
void folder(const QString& vdir, const char* id, const char* title, const char* source) {
    const QString path = vdir + u'/' + QString::fromLatin1(id);
    QDir().mkpath(path);
    ts::paths::writeFileAtomically(path + QStringLiteral("/displayname"), title);
    if (source) ts::paths::writeFileAtomically(path + QStringLiteral("/source"), source);
}

// Wraps the body in a calendar envelope. The body must be whole components that end in CRLF,
// because END:VCALENDAR follows it directly.
void ics(const QString& vdir, const char* id, const char* name, const QByteArray& body) {
    ts::paths::writeFileAtomically(
        vdir + u'/' + QString::fromLatin1(id) + u'/' + QString::fromLatin1(name),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\n" + body + "END:VCALENDAR\r\n");
}

}  // namespace

// Days in UTC, so the seeded times are the day's hours.
class ConnectionsHubDigest : public testing::Test {
protected:
    // The default zone is shared by the whole process, so it is set before each test and put back
    // to a default-constructed zone after it, or later tests would inherit UTC.
    void SetUp() override { ts::Calendar::setDefaultTimeZone(QTimeZone::utc()); }
    void TearDown() override { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
};

TEST_F(ConnectionsHubDigest, SeededVdirGivesTheWeekAndTheAccounts) {
    HubFixture f;
    f.clock = at(1, 8);  // a Tuesday
    const QString vdir = f.store.folder();
    folder(vdir, "home", "Home", nullptr);
    folder(vdir, "work", "Work", R"({"title": "me@corp.example", "type": "exchange"})");
    folder(vdir, "cloud", "Family", R"({"title": "iCloud", "type": "caldav"})");
    folder(vdir, "google", "Personal", R"({"title": "me@gmail.com", "type": "caldav"})");
    folder(vdir, "todo", "Tasks", R"({"title": "Reminders only", "type": "caldav"})");
    // This folder holds a task and no event, so its account "Reminders only" must be absent from
    // the account list checked below.
    ics(vdir, "todo", "t.ics", "BEGIN:VTODO\r\nUID:t\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:Milk\r\nEND:VTODO\r\n");
    // The uid also serves as file name and summary, so two events in one folder need different
    // ones or the second file replaces the first.
    const auto event = [&](const char* id, const char* uid, const QByteArray& times) {
        ics(vdir, id, QByteArray(uid).append(".ics").constData(),
            "BEGIN:VEVENT\r\nUID:" + QByteArray(uid) + "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + uid + "\r\n" +
                times + "END:VEVENT\r\n");
    };
    event("work", "busy", "DTSTART:20261202T100000Z\r\nDTEND:20261202T110000Z\r\n");
    // Free time: dropped, so it makes no back-to-back pair with the review.
    event("work", "free", "DTSTART:20261202T110500Z\r\nDTEND:20261202T120000Z\r\nTRANSP:TRANSPARENT\r\n");
    // An all-day event whose end date is exclusive, so it covers 2 December alone. It must add
    // neither a meeting nor minutes to that day.
    event("home", "holiday", "DTSTART;VALUE=DATE:20261202\r\nDTEND;VALUE=DATE:20261203\r\n");
    // Three occurrences, 14:00 to 14:30 on 1, 2 and 3 December, so the rule has to be expanded for
    // the second and third days to count.
    event("cloud", "daily", "DTSTART:20261201T140000Z\r\nDTEND:20261201T143000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n");
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    ConnectionsHub& hub = f.make();
    ts::test::run(hub.loadCalendarDigest());

    const QList<CalendarDayLoad>& days = hub.calendarDigest().days;
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days[0].date, at(1, 0));
    QList<std::pair<int, int>> load;  // meetings, minutes
    for (const CalendarDayLoad& d : days) load.append({d.meetings, d.meetingMinutes});
    // On 2 December the 60 minutes of "busy" and the 30 of "daily" make two meetings and 90
    // minutes. The 1st and 3rd hold "daily" alone, and the other four days are empty.
    EXPECT_EQ(load, (QList<std::pair<int, int>>{{1, 30}, {2, 90}, {1, 30}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(days[1].backToBack, 0);
    // The gap between the two meetings, 11:00 to 14:00, is 180 minutes, so the stretch after the
    // last one wins.
    EXPECT_EQ(days[1].longestFreeMinutes, 210);  // 14:30 to 18:00
    EXPECT_FALSE(days[4].isWorkday);             // Saturday

    QStringList accounts;
    for (const CalendarAccountInfo& a : hub.calendarAccounts())
        accounts << a.title + u'|' + a.kind + u'|' + QString::number(a.calendars) + (a.isGoogle ? "|G" : "");
    EXPECT_EQ(accounts, (QStringList{"This computer|On this device|1", "iCloud|iCloud|1",
                                     "me@corp.example|Exchange / Outlook|1", "me@gmail.com|Google|1|G"}));

    // Access withdrawn: both empty, whatever they held.
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::denied);
    ts::test::run(hub.loadCalendarDigest());
    EXPECT_TRUE(hub.calendarDigest().days.isEmpty());
    EXPECT_TRUE(hub.calendarAccounts().isEmpty());
}

TEST(ConnectionsHubSocial, TheFileKeepsKnownPlatformsAndIsKeptAsideWhenItDoesNotDecode) {
    HubFixture f;
    QDir().mkpath(f.directory());
    const QString path = f.directory() + QStringLiteral("/social.json");
    // One platform the hub knows and one it does not. The unknown entry has a shape of its own and
    // must not stop the known one from loading.
    f.protection.writeFile(
        path, R"({"x":{"activities":[{"platform":"x","kind":"post","date":0}],"source":"archive","updatedAt":0},
                  "myspace":{"whatever":1}})");
    ConnectionsHub& hub = f.make();
    ASSERT_EQ(hub.social().keys(), QList<SocialPlatform>{SocialPlatform::x});
    EXPECT_EQ(hub.social().value(SocialPlatform::x).activities.size(), 1);
    // Saving writes what the hub holds in memory, so the unknown platform is gone from the file
    // afterwards.
    hub.saveSocial();
    const QJsonObject saved = QJsonDocument::fromJson(f.protection.readFile(path).data).object();
    EXPECT_EQ(saved.keys(), QStringList{"x"});
    // A zero time must come back as zero, which shows that the save writes dates on the same scale
    // as the load reads them.
    EXPECT_EQ(saved.value("x").toObject().value("updatedAt").toDouble(), 0.0);

    f.protection.writeFile(path, R"({"x":{"activities":[],"updatedAt":0}})");  // no "source"
    // A new hub reads the file afresh. One missing field makes the whole file undecodable, so it
    // starts with no platforms at all.
    ConnectionsHub& again = f.make();
    EXPECT_TRUE(again.social().isEmpty());
    again.saveSocial();
    // The save would otherwise overwrite data that could not be read, so the old file has to exist
    // under the second name by now.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".unreadable")));
}

TEST(ConnectionsHubInsights, PillarsAndSummaryFollowWhatIsConnected) {
    HubFixture f;
    ConnectionsHub& hub = f.make(f.clients());
    EXPECT_EQ(hub.assistantSummary(), QStringLiteral("No connected email, calendar, or social accounts."));
    EXPECT_EQ(hub.holisticPillars().size(), 5);

    // An old digest without access still asks for calendar access.
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    // The vdir has no events, yet the digest still lists its days. That is why the summary can say
    // 0.0 hours instead of leaving the calendar out.
    ts::test::run(hub.loadCalendarDigest());
    ASSERT_FALSE(hub.calendarDigest().days.isEmpty());
    EXPECT_TRUE(hub.assistantSummary().startsWith(QStringLiteral("CALENDAR next 7 days: 0.0 h meetings")));
    EXPECT_FALSE(hub.assistantSummary().contains(u'\n'));
    // This changes the flag and leaves the loaded digest in place, so the headline has to follow
    // the flag and not the presence of days.
    hub.setCalendarAuthorized(false);
    EXPECT_EQ(hub.holisticPillars()[3].headline, QStringLiteral("Allow calendar access to measure"));

    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@fastmail.com")));
    // Mail now opens the summary, where the calendar stood before, and the count is the one
    // message that the added account fetched.
    EXPECT_TRUE(hub.assistantSummary().startsWith(QStringLiteral("INBOX (1 recent")));
    EXPECT_TRUE(hub.holisticPillars()[2].score);
    // Disconnecting the IMAP provider takes its account away, so the email pillar goes back from a
    // score to its request to connect.
    hub.disconnect(MailProvider::imap);
    EXPECT_EQ(hub.holisticPillars()[2].headline, QStringLiteral("Connect email to measure"));
}

TEST(ConnectionsHubInsights, FindingsReachObserversOnlyWhenTheyChange) {
    HubFixture f;
    ConnectionsHub& hub = f.make();
    QSignalSpy spy(&hub, &ConnectionsHub::signalsChanged);
    // A rebuild that finds the same as before must stay silent, so observers do not redraw for
    // nothing.
    hub.rebuildInsights();
    EXPECT_EQ(spy.count(), 0);
    f.script.imap["me@fastmail.com"] = [&](const IMAPAccount& account, const QString&) {
        QList<EmailMessage> many;
        // Twenty promotional messages from one sender, five days old, are enough to yield a
        // suggestion. The last check fails if they stop being enough.
        for (int i = 0; i < 20; ++i) {
            EmailMessage m = message(QString::number(i), MailProvider::imap, f.clock.addDays(-5), account.id);
            m.fromAddress = QStringLiteral("news@shop.example");
            m.subject = QStringLiteral("Weekly deals: unsubscribe any time");
            m.labels = {QStringLiteral("CATEGORY_PROMOTIONS")};
            many << m;
        }
        return many;
    };
    ASSERT_TRUE(ts::test::run(hub.addIMAPAccount("me@fastmail.com", "pw", IMAPPreset::fastmail, std::nullopt, 993)));
    // Adding the account also stores a password, messages and a sync time, yet observers hear of
    // the changed findings once.
    EXPECT_EQ(spy.count(), 1);
    // The order is part of the check: email suggestions first, then calendar, then social.
    EXPECT_EQ(hub.signals(), hub.emailDigest().suggestions(f.clock) + hub.calendarDigest().suggestions() +
                                 hub.socialDigest().suggestions(false, false));
    // Without this, the comparison above would also pass with two empty lists.
    EXPECT_FALSE(hub.signals().isEmpty());
}

}  // namespace hub_test
