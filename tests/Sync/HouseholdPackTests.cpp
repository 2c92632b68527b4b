/*
 * Checks packs, the files that carry reminders or tasks from one organiser to another: building,
 * writing, reading within limits, and importing. A pack is made from a manager's list, written to
 * a temporary file, read back and imported into a second manager with its own store. Both managers
 * use the fixture's clock and notification centre, so the import test clears pending requests
 * before it counts those of the import. Imports skip titles the receiver already has, which makes
 * the records present beforehand part of each expected count.
 */
#include "System/Paths/Paths.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/HouseholdPack.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace household_pack_tests {

using secretary_fixture::SecretaryFixture;

// Every reminder repeats weekly, so the import test can show that the repeat is dropped.
SecretaryReminder reminder(const QString& title, const QDateTime& date, bool done = false,
                           std::optional<QString> notes = std::nullopt) {
    SecretaryReminder r;
    r.id = QUuid::createUuid();
    r.title = title;
    r.notes = notes;
    r.reminderDate = date;
    r.isCompleted = done;
    r.repeatInterval = RepeatInterval::weekly;
    r.createdAt = date;
    return r;
}

// Builds a pack that decodes as it stands, so that each refused case below departs from it in one
// respect.
QJsonObject packObject(const QJsonArray& items, qint64 version = 1, const QString& kind = QStringLiteral("reminders")) {
    return QJsonObject{
        {QStringLiteral("version"), version},           {QStringLiteral("kind"), kind},
        {QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("sharedBy"), QStringLiteral("Ann")},
        {QStringLiteral("created"), 700000000.5},       {QStringLiteral("items"), items}};
}

// The smallest item used here: notes and due time are left out, which the format allows.
QJsonObject item(const QString& title) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("completed"), false}};
}

QByteArray bytes(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

struct HouseholdPackTest : SecretaryFixture {};

TEST_F(HouseholdPackTest, TheRemindersPackCarriesEveryReminderAndWritesAPrivateFile) {
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Due times become whole seconds by cutting towards zero: 100900 ms gives 100, and -100900 ms
    // gives -100, where rounding down would give -101.
    const HouseholdPack pack = HouseholdPack::fromReminders(
        {reminder(QStringLiteral("after"), epoch.addMSecs(100900), true, QStringLiteral("n")),
         reminder(QStringLiteral("before"), epoch.addMSecs(-100900))},
        QStringLiteral("Ann"), clock);
    ASSERT_EQ(pack.items.size(), 2);
    EXPECT_EQ(pack.items[0], (HouseholdPackItem{QStringLiteral("after"), QStringLiteral("n"), 100, true}));
    EXPECT_EQ(pack.items[1], (HouseholdPackItem{QStringLiteral("before"), std::nullopt, -100, false}));

    const QString path = pack.writeTemporaryFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(ts::paths::temporaryFolder()).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Household reminders.tespack"));
    // Neither the group nor others may read the file, as it lies in a temporary folder and holds
    // personal reminders.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("reminders"));
    EXPECT_EQ(json.value(QStringLiteral("version")).toInteger(), 1);
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("created")).toDouble(), ts::json::toReferenceSeconds(clock));
    const QJsonObject second = json.value(QStringLiteral("items")).toArray().at(1).toObject();
    EXPECT_FALSE(second.contains(QStringLiteral("notes")));  // left out, not null
    EXPECT_EQ(second.value(QStringLiteral("dueEpoch")).toInteger(), -100);
    // Reading the file back must give equal items, including the missing notes and the negative
    // due time.
    EXPECT_EQ(HouseholdPack::read(path).items, pack.items);
}

// Letters, digits, spaces, underscores and hyphens stay, and other characters are dropped, not
// replaced: "../Küche: Plan_2-B" loses its dots, slash, ü and colon. A title with nothing left
// gets a fixed name, so the file name is not empty. The extension matches in any case, but must
// come last.
TEST_F(HouseholdPackTest, FileNamesKeepOnlyPlainAsciiCharacters) {
    EXPECT_EQ(HouseholdPack::fileNameFor(QStringLiteral("../Küche: Plan_2-B")),
              QStringLiteral("Kche Plan_2-B.tespack"));
    EXPECT_EQ(HouseholdPack::fileNameFor(QStringLiteral("/..//")), QStringLiteral("Shared list.tespack"));
    EXPECT_TRUE(HouseholdPack::isPackFile(QStringLiteral("/x/List.TesPack")));
    EXPECT_FALSE(HouseholdPack::isPackFile(QStringLiteral("/x/List.tespack.json")));
}

TEST_F(HouseholdPackTest, ReadingRefusesWhatTheFormatOrTheLimitsDoNotAllow) {
    QJsonObject extra = packObject({item(QStringLiteral("a"))});
    extra.insert(QStringLiteral("future"), 3);
    QJsonObject nullNotes = item(QStringLiteral("b"));
    nullNotes.insert(QStringLiteral("notes"), QJsonValue::Null);
    QJsonObject missingTitle = packObject({});
    missingTitle.remove(QStringLiteral("title"));
    QJsonObject dueOutOfRange = item(QStringLiteral("c"));
    // 2 to the power 52 is still exact in a double, so this value is refused for its size and not
    // for lost precision.
    dueOutOfRange.insert(QStringLiteral("dueEpoch"), qint64(1) << 52);
    QJsonObject fractionalDue = item(QStringLiteral("d"));
    fractionalDue.insert(QStringLiteral("dueEpoch"), 1.5);
    QJsonArray tooMany;
    // The loop runs up to and including maxItems, which gives one item more than allowed.
    for (qsizetype i = 0; i <= HouseholdPack::maxItems; ++i) tooMany.append(item(QStringLiteral("x")));

    const struct {
        const char* name;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"unknown members ignored", bytes(extra), true},
        {"null notes", bytes(packObject({nullNotes})), true},
        {"version 2", bytes(packObject({}, 2)), false},
        {"other kind", bytes(packObject({}, 1, QStringLiteral("chores"))), false},
        {"missing title", bytes(missingTitle), false},
        {"due out of range", bytes(packObject({dueOutOfRange})), false},
        {"fractional due", bytes(packObject({fractionalDue})), false},
        {"too many items", bytes(packObject(tooMany)), false},
        {"title too long", bytes(packObject({item(QString(HouseholdPack::maxTextLength + 1, u'a'))})), false},
        {"not JSON", QByteArray("{"), false},
    };
    // A refusal must be a HouseholdPackError with a message. Another exception type is not caught
    // here and fails the test.
    for (const auto& c : cases) {
        bool accepted = true;
        try {
            HouseholdPack::decode(c.bytes);
        } catch (const HouseholdPackError& e) {
            accepted = false;
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }

    const QString big = QDir(ts::test::homeFolder()).filePath(QStringLiteral("big.tespack"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(HouseholdPack::maxFileBytes + 1, ' '));
    file.close();
    EXPECT_THROW(HouseholdPack::read(big), HouseholdPackError);
    // A file that is not there raises the same error type as one with bad content, so a caller
    // needs one handler.
    EXPECT_THROW(HouseholdPack::read(big + QStringLiteral(".missing")), HouseholdPackError);
}

TEST_F(HouseholdPackTest, APackFromOneHomeImportsIntoAnotherOnceWithOneSave) {
    // Written by one organiser ...
    QString path;
    {
        // The sender lives in its own block and is gone before the file is read; the path is what
        // passes to the receiver.
        SecretaryManager sender(store, clockFunction());
        sender.addReminder(reminder(QStringLiteral("Bins out"), at(7, 19, 0)));
        sender.addReminder(reminder(QStringLiteral("Paid rent"), at(1, 9, 0), true));
        sender.addReminder(reminder(QStringLiteral("Past, open"), at(5, 9, 0)));
        path = HouseholdPack::fromReminders(sender.reminders(), QStringLiteral("Ann"), clock).writeTemporaryFile();
    }
    // ... read by another, with its own home.
    QTemporaryDir otherHome;
    SecureStore otherStore(otherHome.filePath(QStringLiteral("SecureData")), preferences, protection,
                           [](auto, auto) {});
    // Drops the requests that the sender's reminders left in the shared centre. The second
    // clearing, after the receiver's own reminder is added, leaves the centre empty for the
    // import.
    center->removeAllPendingNotificationRequests();
    SecretaryManager receiver(otherStore, clockFunction());
    receiver.addReminder(reminder(QStringLiteral("bins out"), at(9, 9, 0)));  // differs only in case
    center->removeAllPendingNotificationRequests();

    int saves = 0;
    // Connected after the receiver's first reminder was added, so the count covers the import
    // alone. Three new items must cause one change signal, not three.
    QObject::connect(&receiver, &SecretaryManager::remindersChanged, [&] { ++saves; });
    const HouseholdPack pack = HouseholdPack::read(path);
    // All three items are new: "Bins out" and the receiver's "bins out" count as different titles
    // because case matters.
    EXPECT_EQ(pack.importItems(receiver), 3);
    EXPECT_EQ(saves, 1);
    // One reminder was there and three are added behind it in pack order, so index 1 is "Bins out"
    // and index 2 is the completed "Paid rent".
    ASSERT_EQ(receiver.reminders().size(), 4);
    const SecretaryReminder& bins = receiver.reminders()[1];
    EXPECT_EQ(bins.title, QStringLiteral("Bins out"));
    EXPECT_EQ(bins.reminderDate, at(7, 19, 0));
    EXPECT_EQ(bins.repeatInterval, RepeatInterval::none);  // the repeat does not travel
    EXPECT_TRUE(receiver.reminders()[2].isCompleted);
    // Decodes the stored list as well, to show that the import reached the store and not just the
    // manager's memory.
    EXPECT_EQ(secretary::decodeReminderList(otherStore.data(SecretaryManager::remindersKey).value())->size(), 4);
    // Only the open reminder ahead gets a notification.
    const auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].identifier, ts::json::uuidText(bins.id));

    // A second import of the same file adds nothing.
    EXPECT_EQ(HouseholdPack::read(path).importItems(receiver), 0);
    EXPECT_EQ(receiver.reminders().size(), 4);
}

// Titles are compared with those the receiver had before the import, not with items added during
// it. Both "Twice" items are therefore added, while the "Café" item is skipped: é as one character
// and e with a combining accent count as the same title. One task before plus two added gives
// three.
TEST_F(HouseholdPackTest, TaskPacksAddTasksAndRepeatedNewTitlesBothCount) {
    SecretaryManager secretary(store, clockFunction());
    HouseholdPack pack;
    pack.kind = HouseholdPackKind::tasks;
    pack.created = clock;
    pack.items = {{QStringLiteral("Caf\u00e9"), QStringLiteral("milk"), 0, true},
                  {QStringLiteral("Twice"), std::nullopt, std::nullopt, false},
                  {QStringLiteral("Twice"), std::nullopt, std::nullopt, false}};
    SecretaryTask existing;
    existing.id = QUuid::createUuid();
    existing.title = QStringLiteral("Cafe\u0301");  // canonically the same as "Café"
    secretary.addTask(existing);

    EXPECT_EQ(HouseholdPack().importItems(secretary), 0);  // an empty pack adds nothing
    EXPECT_EQ(pack.importItems(secretary), 2);
    ASSERT_EQ(secretary.tasks().size(), 3);
    const SecretaryTask& added = secretary.tasks()[1];
    // A pack item has no priority of its own, so the new task gets medium. An item without a due
    // time gives a task without a due date.
    EXPECT_EQ(added.priority, TaskPriority::medium);
    EXPECT_FALSE(added.dueDate);
    EXPECT_EQ(added.createdAt, clock);
}

}  // namespace household_pack_tests
