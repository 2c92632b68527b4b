// The reminders sync against a vdir list that other programs read and write: todoman
// adds, completes and edits to-dos, python3-icalendar reads what the sync wrote and writes
// to-dos of its own.
#include "System/Calendar/CalendarStore.h"
#include "Tessaly/Sync/ReminderListSync.h"
#include "Tessaly/Sync/ReminderSyncService.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <iostream>

namespace reminder_list_sync_tests {

using ts::calendar::CalendarStore;

// Runs sync passes between the secretary's reminders and a calendar folder in a temporary
// directory, changes one side, and checks what the next pass does to the other. A test changes
// reminders through secretary, or files through another process, then calls passOnce, which
// returns once the pass has ended. The first passOnce switches syncing on, and that pass makes the
// list, so helpers that look the list up come after it. Delayed syncs go into a queue that a test
// runs by hand, so no test waits for a timer. ZonesTest adds counted checks and runs the same
// traffic with the app and its peers in different time zones.
struct ReminderListSyncTest : secretary_fixture::SecretaryFixture {
    QTemporaryDir home;
    // Built from home, so home has to stay declared above it: members are made in order of
    // declaration and destroyed in reverse, and the directory must outlast the store that works in
    // it.
    CalendarStore calendar{home.filePath(QStringLiteral("Calendars")), preferences};
    SecretaryManager secretary{store, clockFunction()};
    // The coroutine answers true at once, as does the callback given to setAccessHeld in SetUp, so
    // a pass doesn't wait for anyone to grant access.
    ReminderSyncService service{preferences, []() -> QCoro::Task<bool> { co_return true; }};
    // The delayed syncs asked for: when, and the work (empty once cancelled).
    struct Delayed {
        std::chrono::milliseconds after;
        // Shared with the cancel function handed to the sync. Cancelling empties the function both
        // of them point to, so a test can tell a cancelled entry from a waiting one by whether the
        // function is still set.
        std::shared_ptr<std::function<void()>> work;
    };
    QList<Delayed> delayed;
    // Declared last, so it is destroyed first, while the service, the secretary, the calendar and
    // the delayed queue it was given still exist.
    std::unique_ptr<ReminderListSync> sync;

    void SetUp() override {
        SecretaryFixture::SetUp();
        service.setAccessHeld([] { return true; });
        sync = makeSync();
    }
    // Also called by tests that stand for a restart: a new sync over the same store starts from
    // whatever links are stored there. It goes to the same service and adds to the same delayed
    // queue.
    std::unique_ptr<ReminderListSync> makeSync() {
        return std::make_unique<ReminderListSync>(
            service, secretary, calendar, &store, false,
            [this](std::chrono::milliseconds after, std::function<void()> work) -> std::function<void()> {
                auto shared = std::make_shared<std::function<void()>>(std::move(work));
                // Queues the work without running it. The entry stays in the queue after a cancel,
                // so delayed.size() counts the requests made, not those still waiting.
                delayed.append({after, shared});
                return [shared] { *shared = {}; };
            });
    }

    SecretaryReminder reminder(const QString& title, const QDateTime& date, std::optional<QString> notes = {}) {
        return {QUuid::createUuid(), title, notes, date, RepeatInterval::weekly, false, clock.toUTC()};
    }
    // Runs one whole pass. Switching the service on starts a pass by itself, so the first call
    // does just that, and later calls ask for one with syncNow. The ASSERT inside leaves this
    // helper alone, and the calling test goes on after a timeout.
    void passOnce() {
        // Read before the pass starts. Read later, it could already include the pass, and the wait
        // below would then be for another that nobody asked for.
        const int before = sync->passes();
        if (!service.isEnabled()) {
            service.setSyncEnabled(true);
        } else {
            ts::test::run(service.syncNow());
        }
        // Both conditions are needed: the count shows that a new pass took place, and isSyncing
        // that the service has finished with it, so lastError and the files can be read.
        ASSERT_TRUE(ts::test::waitUntil([&] { return sync->passes() > before && !service.isSyncing(); }));
    }
    // Finds the list by its title, not by a remembered identifier, so after a rename it gives the
    // list that bears the title now. Empty before the first pass has made one.
    std::optional<ts::calendar::CalendarInfo> list() {
        for (const auto& c : calendar.calendars())
            if (c.title == u"Tessaly") return c;
        return std::nullopt;
    }
    // Needs an existing list: value() throws on an empty optional, which ends the test at once.
    QList<ts::calendar::Todo> todos() { return calendar.todos(list().value().identifier).value(); }
    // Every .ics file of the vdir with its bytes.
    QMap<QString, QByteArray> files() {
        // Keyed by path, so comparing two of these maps shows a file added, removed, renamed or
        // changed by a single byte. Other files of the vdir, such as displayname, aren't included.
        QMap<QString, QByteArray> out;
        QDirIterator it(calendar.folder(), {QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            out.insert(f.fileName(), f.readAll());
        }
        return out;
    }

    // The zone of the other programs (todoman, python3-icalendar).
    QString peerZone = QStringLiteral("Europe/Berlin");
    // todoman on the vdir, in the peers' zone; its output.
    QByteArray todoman(const QStringList& args) {
        QFile config(home.filePath(QStringLiteral("todoman.py")));
        if (!config.exists()) {
            config.open(QIODevice::WriteOnly);
            config.write(QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n")
                             .arg(calendar.folder())
                             .toUtf8());
            config.close();
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("TZ"), peerZone);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/usr/bin/todoman"), QStringList{QStringLiteral("--config"), config.fileName()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    int todomanID(const QString& summary) {
        const QJsonArray all = QJsonDocument::fromJson(todoman({QStringLiteral("--porcelain"), QStringLiteral("list"),
                                                                QStringLiteral("--status"), QStringLiteral("ANY")}))
                                   .array();
        for (const auto& v : all)
            if (v[QStringLiteral("summary")].toString() == summary) return v[QStringLiteral("id")].toInt();
        return -1;
    }
    // Points into the secretary's own reminders, so look the reminder up again after a pass or an
    // edit instead of keeping the pointer. Null when no title matches, which is why tests assert
    // on it before reading its fields.
    const SecretaryReminder* local(const QString& title) {
        for (const SecretaryReminder& r : secretary.reminders())
            if (r.title == title) return &r;
        return nullptr;
    }
    // A list's identifier is also the name of its folder under the vdir.
    QString listFolder() { return calendar.folder() + u'/' + list().value().identifier; }
    // python3-icalendar on the list, in the peers' zone (a command of todo_peer.py); its output.
    QByteArray icalendarPeer(const char* command, QString target = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), peerZone);
        p.setProcessEnvironment(env);
        p.start(ts::test::systemPython(),
                {QStringLiteral(TESSALY_TEST_DATA "/todo_peer.py"), command, target.isEmpty() ? listFolder() : target});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    // The peer's reading of the list ("read", or "read-series" with each to-do's rule and
    // occurrences), by summary.
    QHash<QString, QJsonObject> peerBySummary(const char* command, const QString& target = {}) {
        // The peer prints one JSON object per line, and the empty piece after the last newline is
        // skipped. If two to-dos share a summary the later one replaces the earlier, so tests use
        // distinct titles.
        QHash<QString, QJsonObject> out;
        for (const QByteArray& line : icalendarPeer(command, target).split('\n'))
            if (!line.isEmpty()) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                out.insert(o[QStringLiteral("summary")].toString(), o);
            }
        return out;
    }
};

TEST_F(ReminderListSyncTest, TwoWaysWithTodomanAndReadableByICalendar) {
    if (!QFile::exists(QStringLiteral("/usr/bin/todoman"))) TS_PEER_MISSING("todoman");
    // The one date with seconds, to show how the due and the alarm treat them. The other two fall
    // on whole minutes.
    secretary.addReminder(reminder(QStringLiteral("Call mum"), at(7, 18, 15, 42), QStringLiteral("about Sunday")));
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    secretary.addReminder(reminder(QStringLiteral("Dentist"), at(9, 9, 30)));

    passOnce();  // the first pass makes the list
    ASSERT_TRUE(list().has_value());
    ASSERT_EQ(todos().size(), 3);
    EXPECT_EQ(sync->links().size(), 3);
    EXPECT_FALSE(service.lastError().has_value());
    EXPECT_EQ(ts::json::decode<QList<ReminderLink>>(stored(ReminderListSync::linksKey))->size(), 3);

    // Another program reads what was written: the title, the due minute in local time, one alarm.
    const QString script = QStringLiteral(R"(
import sys, glob, icalendar
for path in sorted(glob.glob(sys.argv[1] + '/*/*.ics')):
    cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
    for todo in cal.walk('VTODO'):
        alarms = todo.walk('VALARM')
        print('%s|%s|%d|%s' % (todo['SUMMARY'], todo['DUE'].dt.strftime('%Y-%m-%d %H:%M:%S'), len(alarms),
              alarms[0]['TRIGGER'].dt.strftime('%Y-%m-%dT%H:%M:%S%z')))
)");
    QProcess python;
    python.start(ts::test::systemPython(), {QStringLiteral("-c"), script, calendar.folder()});
    ASSERT_TRUE(python.waitForFinished(60000));
    QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The script goes through the files by path, and file names don't follow the titles. Sorting
    // the lines puts them in title order for the comparison.
    lines.sort();
    // "Call mum" is set for 18:15:42. Its due is cut to 18:15:00 on the local clock, while its
    // alarm keeps the seconds and is written in UTC, two hours behind: 16:15:42.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Bins out|2024-05-08 07:00:00|1|2024-05-08T05:00:00+0000"),
                                  QStringLiteral("Call mum|2024-05-07 18:15:00|1|2024-05-07T16:15:42+0000"),
                                  QStringLiteral("Dentist|2024-05-09 09:30:00|1|2024-05-09T07:30:00+0000")}))
        << python.readAllStandardError().toStdString();

    // The next pass writes nothing: a date with seconds agrees with its to-do's minute.
    const auto before = files();
    passOnce();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(todos().size(), 3);

    // Added, completed and edited with todoman: pulled, and the notifications follow.
    todoman({QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("Tessaly"), QStringLiteral("--due"),
             QStringLiteral("2024-05-10 12:00"), QStringLiteral("Buy stamps")});
    todoman({QStringLiteral("done"), QString::number(todomanID(QStringLiteral("Bins out")))});
    todoman({QStringLiteral("edit"), QString::number(todomanID(QStringLiteral("Dentist"))), QStringLiteral("--due"),
             QStringLiteral("2024-05-09 11:00")});
    passOnce();
    // Three reminders plus the one added. A completed to-do stays as a completed reminder and
    // isn't dropped from the list.
    ASSERT_EQ(secretary.reminders().size(), 4);
    ASSERT_NE(local(QStringLiteral("Buy stamps")), nullptr);
    EXPECT_EQ(local(QStringLiteral("Buy stamps"))->reminderDate, at(10, 12, 0));
    EXPECT_EQ(local(QStringLiteral("Buy stamps"))->repeatInterval, RepeatInterval::none);
    EXPECT_TRUE(local(QStringLiteral("Bins out"))->isCompleted);
    EXPECT_EQ(local(QStringLiteral("Dentist"))->reminderDate, at(9, 11, 0));
    EXPECT_EQ(local(QStringLiteral("Dentist"))->repeatInterval, RepeatInterval::weekly);  // kept by a pull
    EXPECT_EQ(local(QStringLiteral("Call mum"))->notes, QStringLiteral("about Sunday"));
    EXPECT_EQ(sync->links().size(), 4);
    // A notification request is named by its reminder's id in upper case without braces. The flag
    // stays false when no pending request bears that name, so a request lost in the pull fails the
    // test too.
    bool dentistMoved = false;
    for (const auto& request : center->pendingNotificationRequests())
        if (request.identifier == local(QStringLiteral("Dentist"))->id.toString(QUuid::WithoutBraces).toUpper())
            dentistMoved = request.content.body == u"Dentist";
    EXPECT_TRUE(dentistMoved);
    // The pulled edit is stored at once.
    EXPECT_EQ(secretary::decodeReminderList(stored(SecretaryManager::remindersKey))->size(), 4);
}

// A list that can't be found by title must not be taken for a list whose to-dos were all deleted.
// That reading would remove both reminders here.
TEST_F(ReminderListSyncTest, ARenamedListIsMadeAnewAndNothingIsDeleted) {
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    secretary.addReminder(reminder(QStringLiteral("Dentist"), at(9, 9, 30)));
    passOnce();
    const QString first = list().value().identifier;
    // The title of a vdir list is held in this file, so rewriting it renames the list as another
    // program would. The folder, and with it the identifier, stays the same.
    QFile name(calendar.folder() + u'/' + first + QStringLiteral("/displayname"));
    ASSERT_TRUE(name.open(QIODevice::WriteOnly | QIODevice::Truncate));
    name.write("Renamed");
    name.close();

    passOnce();
    EXPECT_EQ(secretary.reminders().size(), 2);
    EXPECT_NE(list().value().identifier, first);
    EXPECT_EQ(todos().size(), 2);
    EXPECT_EQ(calendar.todos(first)->size(), 2);  // the renamed list is left as it was
    // Two, not four: the links to the renamed list's to-dos give way to links to the new ones.
    EXPECT_EQ(sync->links().size(), 2);
}

// With no links, the sync knows neither which to-do belongs to which reminder nor that either was
// seen before. It has to match them by content, or the pass would copy each to the other side and
// leave two of both.
TEST_F(ReminderListSyncTest, LostLinksPairEqualEntriesInsteadOfDoublingThem) {
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    passOnce();
    // An empty list that decodes well, unlike the damaged bytes of the unreadable links test.
    store.setData(QByteArray("[]"), ReminderListSync::linksKey);
    // The old sync goes first. In a plain assignment makeSync would run before the old object was
    // destroyed, and two syncs would share the service for a moment.
    sync.reset();
    sync = makeSync();
    EXPECT_TRUE(sync->links().isEmpty());
    passOnce();
    EXPECT_EQ(secretary.reminders().size(), 1);
    EXPECT_EQ(todos().size(), 1);
    EXPECT_EQ(sync->links().size(), 1);
}

// One unreadable file fails the reading of the whole list, even though the other to-do is intact.
// Going on with a partial list would make the missing to-dos look deleted. The pass still counts
// in passes(), so passOnce returns as usual.
TEST_F(ReminderListSyncTest, AListThatCannotBeReadEndsThePassAndDeletesNothing) {
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    passOnce();
    const QString folder = calendar.folder() + u'/' + list().value().identifier;
    // Two kinds of damage: a to-do cut off before its END lines, and a file one byte over the size
    // limit. Both use the same file name, so the second replaces the first and is tested by
    // itself.
    for (const QByteArray& damaged : {QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:cut\r\nSUMMARY:half"),
                                      QByteArray(CalendarStore::maxTodoFileBytes + 1, 'x')}) {
        QFile f(folder + QStringLiteral("/broken.ics"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        passOnce();
        ASSERT_TRUE(service.lastError().has_value());
        EXPECT_TRUE(service.lastError()->startsWith(QStringLiteral("Couldn't read the Tessaly reminders list: ")));
        EXPECT_EQ(secretary.reminders().size(), 1);
        EXPECT_EQ(sync->links().size(), 1);
    }
}

// The links are read when the sync is made, so the checks need no pass, and syncing stays off
// throughout this test. The damaged bytes are copied under a second key, so starting with no links
// doesn't lose them.
TEST_F(ReminderListSyncTest, UnreadableLinksAreKeptAsideAndReloadedAfterARestore) {
    store.setData(QByteArray("not json"), ReminderListSync::linksKey);
    sync.reset();
    sync = makeSync();
    EXPECT_TRUE(sync->links().isEmpty());
    EXPECT_EQ(stored(ReminderListSync::linksKey + QStringLiteral(".unreadable")), QByteArray("not json"));

    const QList<ReminderLink> restored{
        {QUuid::createUuid(), QStringLiteral("x"), {QStringLiteral("t"), 60, {}, false}}};
    store.setData(ts::json::encode(restored).value(), ReminderListSync::linksKey);
    // Makes the existing sync read its links from the store again. Without this it would go on
    // with the empty list it started with.
    store.runReloaders();
    EXPECT_EQ(sync->links(), restored);
}

TEST_F(ReminderListSyncTest, ABurstOfChangesGivesOnePassAfterItsLastChange) {
    passOnce();  // switched on: watching
    ASSERT_TRUE(sync->isWatching());
    const int passes = sync->passes();
    Q_EMIT calendar.changed();
    Q_EMIT calendar.changed();  // a second later: the first delay is cancelled
    // Counted from the end of the queue, since the first pass may have asked for delays of its
    // own.
    ASSERT_GE(delayed.size(), 2);
    const qsizetype last = delayed.size() - 1;
    // The second change cancelled the first request, which emptied its function. The newest one
    // still holds its work, and the line after next runs it in place of the timer.
    EXPECT_FALSE(*delayed[last - 1].work);
    EXPECT_EQ(delayed[last].after, std::chrono::milliseconds(1500));
    (*delayed[last].work)();
    // The work starts a pass and returns before it has ended, hence the wait. Two signals have to
    // come to one pass.
    ASSERT_TRUE(ts::test::waitUntil([&] { return sync->passes() == passes + 1 && !service.isSyncing(); }));

    service.setSyncEnabled(false);  // off: no watching, a change asks for nothing
    EXPECT_FALSE(sync->isWatching());
    const qsizetype asked = delayed.size();
    Q_EMIT calendar.changed();
    EXPECT_EQ(delayed.size(), asked);
}

// A to-do that repeats on a CalDAV server (Radicale on 127.0.0.1, the list carried by
// vdirsyncer), completed here: the series goes on at its next occurrence for every other
// client, in the form the other program wrote (read on the server's file by
// python3-icalendar and recurring_ical_events), and the reminder here moves there too.
TEST_F(ReminderListSyncTest, CompletingARepeatingToDoMovesItToItsNextOccurrenceOnTheServer) {
    for (const char* peer : {"/usr/bin/radicale", "/usr/bin/vdirsyncer"})
        if (!QFile::exists(QString::fromLatin1(peer))) TS_PEER_MISSING(peer);
    passOnce();  // makes the list
    const QString listID = list().value().identifier;

    quint16 port = 0;
    {
        // Listening without a port number lets the system pick a free one. The probe closes at the
        // end of this block, which it must do before the server can listen on the same port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    QProcess radicale;
    // Puts the error output into the same stream, so the message of the wait below shows why the
    // server didn't come up.
    radicale.setProcessChannelMode(QProcess::MergedChannels);
    radicale.start(QStringLiteral("/usr/bin/radicale"),
                   {QStringLiteral("--server-hosts"), QStringLiteral("127.0.0.1:%1").arg(port),
                    QStringLiteral("--auth-type"), QStringLiteral("none"),
                    QStringLiteral("--storage-filesystem-folder"), home.filePath(QStringLiteral("server"))});
    // Stops the server on every way out of the test, including a failed ASSERT, which returns
    // early. Made after radicale, so it runs before the QProcess is destroyed.
    const auto stop = qScopeGuard([&] {
        radicale.terminate();
        radicale.waitForFinished(30000);
    });
    // A started process isn't yet a listening one, so this tries to connect, 200 ms at a time,
    // until the server accepts.
    ASSERT_TRUE(ts::test::waitUntil([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    })) << radicale.readAll().toStdString();
    const QString config = home.filePath(QStringLiteral("vdirsyncer.conf"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Pairs the vdir with the server for this one list. The collection's name is the list's
        // identifier on both sides. The user name "me" becomes the first part of the path on the
        // server, as used below. The first arg call fills %1 to %3, and the second puts the port
        // into %4.
        f.write(QStringLiteral("[general]\nstatus_path = \"%1/status/\"\n"
                               "[pair tessaly]\na = \"app\"\nb = \"server\"\ncollections = [\"%2\"]\n"
                               "[storage app]\ntype = \"filesystem\"\npath = \"%3/\"\nfileext = \".ics\"\n"
                               "[storage server]\ntype = \"caldav\"\nurl = \"http://127.0.0.1:%4/\"\n"
                               "username = \"me\"\npassword = \"unused\"\n")
                    .arg(home.path(), listID, calendar.folder())
                    .arg(port)
                    .toUtf8());
    }
    const auto vdirsyncer = [&](const QString& command) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/usr/bin/vdirsyncer"), {QStringLiteral("-c"), config, command});
        p.write("y\n");  // discover: make the collection on the server
        // Ends the input after the one answer, so a further question would meet the end of input
        // and not wait until the timeout.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // Order matters here: discover makes the collection on the server, the sync fills it, the peer
    // then puts its to-dos there, and a second sync brings them into the vdir for passOnce to
    // pull.
    vdirsyncer(QStringLiteral("discover"));
    vdirsyncer(QStringLiteral("sync"));
    // Where the server keeps the collection on disk. Reading these files shows what other clients
    // would get, not just what the vdir holds.
    const QString onServer = home.filePath(QStringLiteral("server/collection-root/me/") + listID);
    icalendarPeer("put-repeating", QStringLiteral("http://127.0.0.1:%1/me/%2/").arg(port).arg(listID));
    vdirsyncer(QStringLiteral("sync"));
    passOnce();
    ASSERT_NE(local(QStringLiteral("Weekly review")), nullptr);
    ASSERT_NE(local(QStringLiteral("Water filter")), nullptr);
    ASSERT_NE(local(QStringLiteral("Stretch")), nullptr);
    const QTimeZone peer(peerZone.toUtf8());
    const auto peerTime = [&](int month, int day, int hour) {
        return QDateTime(QDate(2024, month, day), QTime(hour, 0), peer).toUTC();
    };
    // Joins kind, zone and wall time with spaces, so one comparison covers all three. A due on a
    // day has no zone, which leaves two spaces in a row: "date  2024-06-10".
    const auto wall = [](const QJsonObject& o, const char* key) -> QString {
        const QJsonObject time = o[QString::fromLatin1(key)].toObject();
        return time[QStringLiteral("kind")].toString() + u' ' + time[QStringLiteral("tzid")].toString() + u' ' +
               time[QStringLiteral("wall")].toString();
    };
    // The reminder takes the due at 10:00, not the start at 09:00. The start is used when there is
    // no due, as for "Stretch".
    EXPECT_EQ(local(QStringLiteral("Weekly review"))->reminderDate, peerTime(5, 6, 10));
    EXPECT_EQ(local(QStringLiteral("Stretch"))->reminderDate, peerTime(5, 7, 8));  // its start, as it has no due

    secretary.setReminderCompleted(local(QStringLiteral("Weekly review"))->id, true);
    secretary.setReminderCompleted(local(QStringLiteral("Water filter"))->id, true);
    secretary.setReminderCompleted(local(QStringLiteral("Stretch"))->id, true);
    passOnce();
    vdirsyncer(QStringLiteral("sync"));
    auto read = peerBySummary("read-series", onServer);
    const QJsonObject weekly = read.value(QStringLiteral("Weekly review"));
    EXPECT_EQ(weekly[QStringLiteral("status")].toString(), QStringLiteral("NEEDS-ACTION"));
    EXPECT_FALSE(weekly[QStringLiteral("completed")].toBool());
    EXPECT_EQ(weekly[QStringLiteral("rrule")].toString(), QStringLiteral("FREQ=WEEKLY;BYDAY=MO"));
    // The completed occurrence was due on Monday 6 May at 10:00, so the rule's next Monday is the
    // 13th. Start and due move together and stay an hour apart.
    EXPECT_EQ(wall(weekly, "start"), QStringLiteral("zoned Europe/Berlin 2024-05-13T09:00"));
    EXPECT_EQ(wall(weekly, "due"), QStringLiteral("zoned Europe/Berlin 2024-05-13T10:00"));
    // The series now begins at the new start, so the completed 6 May is no longer among its
    // occurrences.
    EXPECT_EQ(weekly[QStringLiteral("occurrences")].toArray(),
              (QJsonArray{"2024-05-13T09:00", "2024-05-20T09:00", "2024-05-27T09:00"}));
    // An alarm relative to the to-do's time stays as written and moves along with it. The fixed
    // alarm of "Water filter", checked below, names an instant and has to be rewritten for the new
    // day.
    EXPECT_EQ(weekly[QStringLiteral("alarms")].toArray(), QJsonArray{"-PT15M"});
    EXPECT_EQ(weekly[QStringLiteral("other")].toObject()[QStringLiteral("X-PEER-NOTE")].toString(), u"keep me");
    const QJsonObject monthly = read.value(QStringLiteral("Water filter"));
    EXPECT_EQ(monthly[QStringLiteral("status")].toString(), QStringLiteral("NEEDS-ACTION"));
    EXPECT_EQ(wall(monthly, "due"), QStringLiteral("date  2024-06-10"));
    // One occurrence is left, so completing "Water filter" again further down has no later day to
    // move to.
    EXPECT_EQ(monthly[QStringLiteral("occurrences")].toArray(), QJsonArray{"2024-06-10"});
    EXPECT_EQ(monthly[QStringLiteral("alarms")].toArray(), QJsonArray{"20240610T070000Z"});
    // Without a due: the start goes on, and no due is added.
    const QJsonObject undated = read.value(QStringLiteral("Stretch"));
    EXPECT_EQ(undated[QStringLiteral("status")].toString(), QStringLiteral("NEEDS-ACTION"));
    EXPECT_EQ(undated[QStringLiteral("rrule")].toString(), QStringLiteral("FREQ=WEEKLY;BYDAY=TU"));
    EXPECT_EQ(wall(undated, "start"), QStringLiteral("zoned Europe/Berlin 2024-05-14T08:00"));
    EXPECT_TRUE(undated[QStringLiteral("due")].isNull());
    EXPECT_EQ(undated[QStringLiteral("alarms")].toArray(), QJsonArray{"-PT5M"});
    EXPECT_EQ(undated[QStringLiteral("occurrences")].toArray(),
              (QJsonArray{"2024-05-14T08:00", "2024-05-21T08:00", "2024-05-28T08:00"}));
    // Here: both go on, at the new due.
    EXPECT_FALSE(local(QStringLiteral("Weekly review"))->isCompleted);
    EXPECT_EQ(local(QStringLiteral("Weekly review"))->reminderDate, peerTime(5, 13, 10));
    EXPECT_FALSE(local(QStringLiteral("Water filter"))->isCompleted);
    // A due on a day becomes midnight of that day in the app's zone.
    EXPECT_EQ(local(QStringLiteral("Water filter"))->reminderDate,
              ts::Calendar::dateAt(QDate(2024, 6, 10), 0, 0, 0, ts::Calendar::defaultTimeZone()));
    EXPECT_FALSE(local(QStringLiteral("Stretch"))->isCompleted);
    EXPECT_EQ(local(QStringLiteral("Stretch"))->reminderDate, peerTime(5, 14, 8));
    const auto before = files();
    // The moved dates are now the agreed state on both sides. A pass that saw them as a fresh
    // change would write the files again.
    passOnce();
    EXPECT_EQ(files(), before);

    // The last occurrence done ends the series.
    secretary.setReminderCompleted(local(QStringLiteral("Water filter"))->id, true);
    passOnce();
    vdirsyncer(QStringLiteral("sync"));
    read = peerBySummary("read-series", onServer);
    EXPECT_EQ(read.value(QStringLiteral("Water filter"))[QStringLiteral("status")].toString(),
              QStringLiteral("COMPLETED"));
    EXPECT_TRUE(read.value(QStringLiteral("Water filter"))[QStringLiteral("completed")].toBool());
    // With no next occurrence the completion itself is written, and the due stays at the last one.
    EXPECT_EQ(wall(read.value(QStringLiteral("Water filter")), "due"), QStringLiteral("date  2024-06-10"));
    EXPECT_TRUE(local(QStringLiteral("Water filter"))->isCompleted);
    EXPECT_FALSE(local(QStringLiteral("Weekly review"))->isCompleted);
}

// Both ways in any zone: the app in one zone, todoman and python3-icalendar in another.
// Each check is one thing both sides must agree on; every one is counted.
struct ZonesTest : ReminderListSyncTest, testing::WithParamInterface<std::pair<const char*, const char*>> {
    int agree = 0, total = 0;
    // Uses EXPECT, so a failed check doesn't stop the test and the totals printed at the end cover
    // the whole run.
    void check(bool ok, const std::string& what) {
        ++total;
        agree += ok;
        EXPECT_TRUE(ok) << what;
    }
    // python3-icalendar's reading of the list, by summary.
    QHash<QString, QJsonObject> peer() { return peerBySummary("read"); }
    // todoman's due of each to-do, seconds since 1970, by summary.
    QHash<QString, qint64> todomanDues() {
        // A to-do without a due gets -1, which can't be mistaken for one of the dues compared
        // here.
        QHash<QString, qint64> out;
        const QJsonArray all = QJsonDocument::fromJson(todoman({QStringLiteral("--porcelain"), QStringLiteral("list"),
                                                                QStringLiteral("--status"), QStringLiteral("ANY")}))
                                   .array();
        for (const auto& v : all)
            out.insert(v[QStringLiteral("summary")].toString(), v[QStringLiteral("due")].toInteger(-1));
        return out;
    }
    // A copy, so a field can be changed before updateReminder takes the whole reminder. The title
    // has to exist, as the pointer isn't checked for null.
    SecretaryReminder edited(const QString& title) { return *local(title); }
    // Drops the seconds by integer division: 102 becomes 102 / 60 * 60 = 60. Dues are compared
    // through this, since they are written to the minute, while alarms are compared to the second.
    static qint64 minute(const QDateTime& t) { return t.toSecsSinceEpoch() / 60 * 60; }
    QDateTime peerTime(int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute), QTimeZone(peerZone.toUtf8())).toUTC();
    }
};

TEST_P(ZonesTest, BothWaysWithTodomanAndICalendarAndNothingWrittenForWhatNobodyChanged) {
    if (!QFile::exists(QStringLiteral("/usr/bin/todoman"))) TS_PEER_MISSING("todoman");
    const QTimeZone appZone(GetParam().first);
    peerZone = QString::fromLatin1(GetParam().second);
    // Set before any reminder is added, so all the app's dates in this test are written and read
    // in the zone under test.
    ts::Calendar::setDefaultTimeZone(appZone);
    // Instants are given in UTC here, so that the same three dues hold in any app zone and the
    // expected values don't depend on the parameter.
    const auto utc = [](int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second), Qt::UTC);
    };
    const QStringList mine{QStringLiteral("Call mum"), QStringLiteral("Bins out"), QStringLiteral("Dentist")};
    const QList<QDateTime> dues{utc(7, 16, 15, 42), utc(8, 5, 0), utc(9, 7, 30)};
    for (int i = 0; i < 3; ++i) secretary.addReminder(reminder(mine[i], dues[i]));

    // What the app writes reads as the same instants elsewhere, never as floating times.
    passOnce();
    auto read = peer();
    // Holds read by reference, so it follows each later assignment to read. A summary that isn't
    // there gives an empty object, whose instant reads as 0 and fails the comparison.
    auto dueOf = [&](const QString& summary) { return read.value(summary)[QStringLiteral("due")].toObject(); };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject due = dueOf(mine[i]);
        check(due[QStringLiteral("instant")].toInteger() == minute(dues[i]), "due of " + mine[i].toStdString());
        // A floating time has no zone and means the reader's own clock. With the app in New York,
        // 16:15 UTC would be written as 12:15, and a reader in Kolkata would take that for 06:45
        // UTC.
        check(due[QStringLiteral("kind")].toString() != u"floating", "zone of " + mine[i].toStdString());
        const QJsonArray alarms = read.value(mine[i])[QStringLiteral("alarms")].toArray();
        check(alarms.size() == 1 && alarms[0].toInteger() == dues[i].toSecsSinceEpoch(),
              "alarm of " + mine[i].toStdString());
    }
    auto todomanDue = todomanDues();
    for (int i = 0; i < 3; ++i)
        check(todomanDue.value(mine[i]) == minute(dues[i]), "todoman's due of " + mine[i].toStdString());
    auto before = files();
    passOnce();
    check(files() == before, "a second pass writes nothing");
    passOnce();
    check(files() == before, "a third pass writes nothing");

    // Another program's to-dos: a due in its zone, a due on a day, no due at all.
    icalendarPeer("write");
    // Taken after the peer has written and before the pass, so anything the pull writes back to
    // the peer's files shows up as a difference.
    before = files();
    passOnce();
    const SecretaryReminder* zoned = local(QStringLiteral("Standup notes"));
    const SecretaryReminder* day = local(QStringLiteral("Passport"));
    check(zoned && zoned->reminderDate == peerTime(5, 10, 9), "a zoned due pulled as its instant");
    // The day is compared in the app's zone, since the instant can fall on another date elsewhere:
    // midnight of 11 May in Kolkata is 18:30 UTC on the 10th.
    check(day && day->reminderDate.toTimeZone(appZone).date() == QDate(2024, 5, 11), "a day pulled as that day");
    check(local(QStringLiteral("Someday")) != nullptr, "a to-do without a due pulled");
    check(files() == before, "pulling writes nothing back");
    const auto dates = [&] {
        QList<QDateTime> out;
        for (const auto& r : secretary.reminders()) out << r.reminderDate;
        return out;
    };
    // Dates are compared as well as files, because a date worked out differently in a later pass
    // would change the reminder here without touching a file.
    const QList<QDateTime> pulled = dates();
    passOnce();
    check(files() == before, "the pass after pulling writes nothing");
    passOnce();
    check(files() == before && dates() == pulled, "nor does the next, and nothing moves here");

    // Edited here: what was not edited stays as the other program wrote it.
    SecretaryReminder r = edited(QStringLiteral("Standup notes"));
    r.title = QStringLiteral("Standup notes (shared)");
    secretary.updateReminder(r);
    r = edited(QStringLiteral("Passport"));
    r.title = QStringLiteral("Renew passport");
    secretary.updateReminder(r);
    r = edited(QStringLiteral("Someday"));
    r.notes = QStringLiteral("no hurry");
    secretary.updateReminder(r);
    r = edited(QStringLiteral("Call mum"));
    r.reminderDate = utc(8, 16, 15, 42);
    secretary.updateReminder(r);
    passOnce();
    read = peer();
    const QJsonObject shared = read.value(QStringLiteral("Standup notes (shared)"));
    check(!shared.isEmpty(), "a new title written");
    check(dueOf(QStringLiteral("Standup notes (shared)"))[QStringLiteral("tzid")].toString() == peerZone,
          "its zone kept");
    check(dueOf(QStringLiteral("Standup notes (shared)"))[QStringLiteral("instant")].toInteger() ==
              peerTime(5, 10, 9).toSecsSinceEpoch(),
          "its due kept");
    check(shared[QStringLiteral("priority")].toInt() == 1, "its priority kept");
    check(shared[QStringLiteral("categories")].toArray() == QJsonArray{"Work", "Home"}, "its categories kept");
    check(shared[QStringLiteral("other")].toObject()[QStringLiteral("X-PEER-NOTE")].toString() == u"keep me",
          "its own property kept");
    // The app's own to-dos carry an alarm, but a new title is no reason to give one to a to-do
    // that came without it.
    check(shared[QStringLiteral("alarms")].toArray().isEmpty(), "no alarm added to it");
    check(dueOf(QStringLiteral("Renew passport"))[QStringLiteral("kind")].toString() == u"date" &&
              dueOf(QStringLiteral("Renew passport"))[QStringLiteral("wall")].toString() == u"2024-05-11",
          "a day stays a day");
    const QJsonObject someday = read.value(QStringLiteral("Someday"));
    check(someday[QStringLiteral("description")].toString() == u"no hurry", "new notes written");
    // The reminder here does have a date, yet pushing the notes must not turn it into a due.
    check(someday[QStringLiteral("due")].isNull(), "no due given to a to-do without one");
    check(someday[QStringLiteral("priority")].toInt() == 9, "its priority kept");
    check(dueOf(QStringLiteral("Call mum"))[QStringLiteral("instant")].toInteger() == minute(utc(8, 16, 15, 42)) &&
              dueOf(QStringLiteral("Call mum"))[QStringLiteral("kind")].toString() != u"floating",
          "a moved due written with its zone");
    const QJsonArray moved = read.value(QStringLiteral("Call mum"))[QStringLiteral("alarms")].toArray();
    // The due moved by a day and is cut to the minute, while the one alarm follows to the same new
    // instant with its 42 seconds. A second alarm left at the old time would fail the size check.
    check(moved.size() == 1 && moved[0].toInteger() == utc(8, 16, 15, 42).toSecsSinceEpoch(), "its alarm moved");
    todomanDue = todomanDues();
    check(todomanDue.value(QStringLiteral("Standup notes (shared)")) == peerTime(5, 10, 9).toSecsSinceEpoch(),
          "todoman reads the zoned due");
    check(todomanDue.value(QStringLiteral("Call mum")) == minute(utc(8, 16, 15, 42)), "todoman reads the moved due");
    before = files();
    passOnce();
    check(files() == before, "the pass after pushing writes nothing");

    // A due moved here is written in the zone the to-do had, a day as a day.
    r = edited(QStringLiteral("Standup notes (shared)"));
    r.reminderDate = peerTime(5, 10, 10);
    secretary.updateReminder(r);
    r = edited(QStringLiteral("Renew passport"));
    // Midnight in the app's zone has to be written as the app's date. From Auckland, midnight of
    // 12 May is 12:00 UTC on the 11th and 08:00 on the 11th in New York, so taking the date in the
    // peers' zone would give the wrong day.
    r.reminderDate = ts::Calendar::dateAt(QDate(2024, 5, 12), 0, 0, 0, appZone);
    secretary.updateReminder(r);
    passOnce();
    read = peer();
    const QJsonObject zonedDue = dueOf(QStringLiteral("Standup notes (shared)"));
    check(zonedDue[QStringLiteral("tzid")].toString() == peerZone &&
              zonedDue[QStringLiteral("wall")].toString() == u"2024-05-10T10:00",
          "a moved due in the to-do's own zone");
    check(dueOf(QStringLiteral("Renew passport"))[QStringLiteral("kind")].toString() == u"date" &&
              dueOf(QStringLiteral("Renew passport"))[QStringLiteral("wall")].toString() == u"2024-05-12",
          "a moved day stays a day");

    // todoman adds and edits in its zone; the app reads the same instants.
    todoman({QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("Tessaly"), QStringLiteral("--due"),
             QStringLiteral("2024-05-10 12:00"), QStringLiteral("Buy stamps")});
    // "Bins out" came from the app, so this checks that a due the app wrote can be moved by a
    // program in another zone and read back as the right instant.
    todoman({QStringLiteral("edit"), QString::number(todomanID(QStringLiteral("Bins out"))), QStringLiteral("--due"),
             QStringLiteral("2024-05-09 11:00")});
    passOnce();
    check(
        local(QStringLiteral("Buy stamps")) && local(QStringLiteral("Buy stamps"))->reminderDate == peerTime(5, 10, 12),
        "todoman's new due pulled");
    check(local(QStringLiteral("Bins out"))->reminderDate == peerTime(5, 9, 11), "todoman's edit pulled");
    before = files();
    passOnce();
    check(files() == before, "the pass after todoman writes nothing");
    passOnce();
    check(files() == before, "nor the next");

    std::cout << "reminders sync, app in " << GetParam().first << ", others in " << GetParam().second << ": " << agree
              << " of " << total << " checks agree\n";
}

// Each zone is the app's once and the peers' once. In May they lie at UTC-4, UTC+5:30 and UTC+12,
// so the pairs cover an offset with a half hour and local dates that differ between the two sides.
INSTANTIATE_TEST_SUITE_P(Zones, ZonesTest,
                         testing::Values(std::pair{"America/New_York", "Asia/Kolkata"},
                                         std::pair{"Asia/Kolkata", "Pacific/Auckland"},
                                         std::pair{"Pacific/Auckland", "America/New_York"}));

}  // namespace reminder_list_sync_tests
