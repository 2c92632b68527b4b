// The reminders sync against a vdir list that other programs read and write: todoman
// adds, completes and edits to-dos, python3-icalendar reads what the sync wrote.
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
#include <QStandardPaths>
#include <QTemporaryDir>

namespace reminder_list_sync_tests {

using ts::calendar::CalendarStore;

struct ReminderListSyncTest : secretary_fixture::SecretaryFixture {
    QTemporaryDir home;
    CalendarStore calendar{home.filePath(QStringLiteral("Calendars")), preferences};
    SecretaryManager secretary{store, clockFunction()};
    ReminderSyncService service{preferences, []() -> QCoro::Task<bool> { co_return true; }};
    // The delayed syncs asked for: when, and the work (empty once cancelled).
    struct Delayed {
        std::chrono::milliseconds after;
        std::shared_ptr<std::function<void()>> work;
    };
    QList<Delayed> delayed;
    std::unique_ptr<ReminderListSync> sync;

    void SetUp() override {
        SecretaryFixture::SetUp();
        service.setAccessHeld([] { return true; });
        sync = makeSync();
    }
    std::unique_ptr<ReminderListSync> makeSync() {
        return std::make_unique<ReminderListSync>(
            service, secretary, calendar, &store, false,
            [this](std::chrono::milliseconds after, std::function<void()> work) -> std::function<void()> {
                auto shared = std::make_shared<std::function<void()>>(std::move(work));
                delayed.append({after, shared});
                return [shared] { *shared = {}; };
            });
    }

    SecretaryReminder reminder(const QString& title, const QDateTime& date, std::optional<QString> notes = {}) {
        return {QUuid::createUuid(), title, notes, date, RepeatInterval::weekly, false, clock.toUTC()};
    }
    void passOnce() {
        const int before = sync->passes();
        if (!service.isEnabled()) {
            service.setSyncEnabled(true);
        } else {
            ts::test::run(service.syncNow());
        }
        ASSERT_TRUE(ts::test::waitUntil([&] { return sync->passes() > before && !service.isSyncing(); }));
    }
    std::optional<ts::calendar::CalendarInfo> list() {
        for (const auto& c : calendar.calendars())
            if (c.title == u"Tessaly") return c;
        return std::nullopt;
    }
    QList<ts::calendar::Todo> todos() { return calendar.todos(list().value().identifier).value(); }
    // Every .ics file of the vdir with its bytes.
    QMap<QString, QByteArray> files() {
        QMap<QString, QByteArray> out;
        QDirIterator it(calendar.folder(), {QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            out.insert(f.fileName(), f.readAll());
        }
        return out;
    }

    // todoman on the vdir, in the Berlin zone; its output.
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
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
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
    const SecretaryReminder* local(const QString& title) {
        for (const SecretaryReminder& r : secretary.reminders())
            if (r.title == title) return &r;
        return nullptr;
    }
};

TEST_F(ReminderListSyncTest, TwoWaysWithTodomanAndReadableByICalendar) {
    if (!QFile::exists(QStringLiteral("/usr/bin/todoman"))) TS_PEER_MISSING("todoman");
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
    lines.sort();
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
    ASSERT_EQ(secretary.reminders().size(), 4);
    ASSERT_NE(local(QStringLiteral("Buy stamps")), nullptr);
    EXPECT_EQ(local(QStringLiteral("Buy stamps"))->reminderDate, at(10, 12, 0));
    EXPECT_EQ(local(QStringLiteral("Buy stamps"))->repeatInterval, RepeatInterval::none);
    EXPECT_TRUE(local(QStringLiteral("Bins out"))->isCompleted);
    EXPECT_EQ(local(QStringLiteral("Dentist"))->reminderDate, at(9, 11, 0));
    EXPECT_EQ(local(QStringLiteral("Dentist"))->repeatInterval, RepeatInterval::weekly);  // kept by a pull
    EXPECT_EQ(local(QStringLiteral("Call mum"))->notes, QStringLiteral("about Sunday"));
    EXPECT_EQ(sync->links().size(), 4);
    bool dentistMoved = false;
    for (const auto& request : center->pendingNotificationRequests())
        if (request.identifier == local(QStringLiteral("Dentist"))->id.toString(QUuid::WithoutBraces).toUpper())
            dentistMoved = request.content.body == u"Dentist";
    EXPECT_TRUE(dentistMoved);
    // The pulled edit is stored at once.
    EXPECT_EQ(secretary::decodeReminderList(stored(SecretaryManager::remindersKey))->size(), 4);
}

TEST_F(ReminderListSyncTest, ARenamedListIsMadeAnewAndNothingIsDeleted) {
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    secretary.addReminder(reminder(QStringLiteral("Dentist"), at(9, 9, 30)));
    passOnce();
    const QString first = list().value().identifier;
    QFile name(calendar.folder() + u'/' + first + QStringLiteral("/displayname"));
    ASSERT_TRUE(name.open(QIODevice::WriteOnly | QIODevice::Truncate));
    name.write("Renamed");
    name.close();

    passOnce();
    EXPECT_EQ(secretary.reminders().size(), 2);
    EXPECT_NE(list().value().identifier, first);
    EXPECT_EQ(todos().size(), 2);
    EXPECT_EQ(calendar.todos(first)->size(), 2);  // the renamed list is left as it was
    EXPECT_EQ(sync->links().size(), 2);
}

TEST_F(ReminderListSyncTest, LostLinksPairEqualEntriesInsteadOfDoublingThem) {
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    passOnce();
    store.setData(QByteArray("[]"), ReminderListSync::linksKey);
    sync.reset();
    sync = makeSync();
    EXPECT_TRUE(sync->links().isEmpty());
    passOnce();
    EXPECT_EQ(secretary.reminders().size(), 1);
    EXPECT_EQ(todos().size(), 1);
    EXPECT_EQ(sync->links().size(), 1);
}

TEST_F(ReminderListSyncTest, AListThatCannotBeReadEndsThePassAndDeletesNothing) {
    secretary.addReminder(reminder(QStringLiteral("Bins out"), at(8, 7, 0)));
    passOnce();
    const QString folder = calendar.folder() + u'/' + list().value().identifier;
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

TEST_F(ReminderListSyncTest, UnreadableLinksAreKeptAsideAndReloadedAfterARestore) {
    store.setData(QByteArray("not json"), ReminderListSync::linksKey);
    sync.reset();
    sync = makeSync();
    EXPECT_TRUE(sync->links().isEmpty());
    EXPECT_EQ(stored(ReminderListSync::linksKey + QStringLiteral(".unreadable")), QByteArray("not json"));

    const QList<ReminderLink> restored{
        {QUuid::createUuid(), QStringLiteral("x"), {QStringLiteral("t"), 60, {}, false}}};
    store.setData(ts::json::encode(restored).value(), ReminderListSync::linksKey);
    store.runReloaders();
    EXPECT_EQ(sync->links(), restored);
}

TEST_F(ReminderListSyncTest, ABurstOfChangesGivesOnePassAfterItsLastChange) {
    passOnce();  // switched on: watching
    ASSERT_TRUE(sync->isWatching());
    const int passes = sync->passes();
    Q_EMIT calendar.changed();
    Q_EMIT calendar.changed();  // a second later: the first delay is cancelled
    ASSERT_GE(delayed.size(), 2);
    const qsizetype last = delayed.size() - 1;
    EXPECT_FALSE(*delayed[last - 1].work);
    EXPECT_EQ(delayed[last].after, std::chrono::milliseconds(1500));
    (*delayed[last].work)();
    ASSERT_TRUE(ts::test::waitUntil([&] { return sync->passes() == passes + 1 && !service.isSyncing(); }));

    service.setSyncEnabled(false);  // off: no watching, a change asks for nothing
    EXPECT_FALSE(sync->isWatching());
    const qsizetype asked = delayed.size();
    Q_EMIT calendar.changed();
    EXPECT_EQ(delayed.size(), asked);
}

}  // namespace reminder_list_sync_tests
