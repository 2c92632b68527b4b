#include "System/Paths/Paths.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "tests/Design/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace meeting_store_tests {

namespace {

QString baseFolder() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("base")); }
QString meetingsFile() { return baseFolder() + QStringLiteral("/Meetings/meetings.json"); }

MeetingRecord recordAt(const QString& title, const QDateTime& date) {
    MeetingRecord r;
    r.title = title;
    r.date = date;
    r.localeIdentifier = QStringLiteral("en-US");
    return r;
}

QDateTime day(int d) { return QDateTime(QDate(2026, 3, d), QTime(10, 0), Qt::UTC); }

QStringList titles(const QList<MeetingRecord>& records) {
    QStringList out;
    for (const MeetingRecord& r : records) out << r.title;
    return out;
}

}  // namespace

TEST(MeetingRecordStore, NoFileUntilTheFirstUpsertThenNewestFirst) {
    design_test::ProtectedStore s;
    MeetingRecordStore store(baseFolder(), s.protection);
    EXPECT_TRUE(store.records().isEmpty());
    EXPECT_EQ(store.folder(), baseFolder() + QStringLiteral("/Meetings"));
    EXPECT_EQ(store.audioFolder(), baseFolder() + QStringLiteral("/Meetings/Audio"));
    EXPECT_TRUE(QFileInfo(store.audioFolder()).isDir());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(store.audioFolder()).permissions() & others) << "the audio folder is private";
    EXPECT_FALSE(QFile::exists(meetingsFile()));

    // Loaded in any order: newest first, equal dates keep the file's order.
    const QList<MeetingRecord> onDisk{
        recordAt(QStringLiteral("old"), day(1)), recordAt(QStringLiteral("tie A"), day(5)),
        recordAt(QStringLiteral("new"), day(9)), recordAt(QStringLiteral("tie B"), day(5))};
    ASSERT_TRUE(s.protection.writeFile(meetingsFile(), *ts::json::encode(onDisk)));
    MeetingRecordStore loaded(baseFolder(), s.protection);
    EXPECT_EQ(titles(loaded.records()), (QStringList{"new", "tie A", "tie B", "old"}));

    // A known id is replaced where it stands; a new one goes first whatever its date.
    QSignalSpy changed(&loaded, &MeetingRecordStore::changed);
    MeetingRecord renamed = onDisk.at(0);
    renamed.title = QStringLiteral("old, renamed");
    renamed.date = day(20);
    EXPECT_TRUE(loaded.upsert(renamed));
    EXPECT_TRUE(loaded.upsert(recordAt(QStringLiteral("older still"), day(1).addYears(-1))));
    EXPECT_EQ(titles(loaded.records()), (QStringList{"older still", "new", "tie A", "tie B", "old, renamed"}));
    EXPECT_EQ(changed.count(), 2);

    MeetingRecordStore again(baseFolder(), s.protection);
    EXPECT_EQ(titles(again.records()), (QStringList{"old, renamed", "new", "tie A", "tie B", "older still"}))
        << "sorted again when read";
    EXPECT_EQ(again.records().at(0), loaded.records().last());
}

TEST(MeetingRecordStore, UndecodableFileIsKeptAside) {
    design_test::ProtectedStore s;
    QJsonObject missingReports =
        QJsonDocument::fromJson(*ts::json::encode(recordAt(QStringLiteral("x"), day(1)))).object();
    missingReports.remove(QStringLiteral("reports"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "[{"},
        {"a record without reports", "[" + QJsonDocument(missingReports).toJson(QJsonDocument::Compact) + "]"},
    };
    for (const auto& c : cases) {
        QFile::remove(meetingsFile() + QStringLiteral(".unreadable"));
        ASSERT_TRUE(s.protection.writeFile(meetingsFile(), c.bytes));
        MeetingRecordStore store(baseFolder(), s.protection);
        EXPECT_TRUE(store.records().isEmpty()) << c.name;
        EXPECT_TRUE(store.upsert(recordAt(QStringLiteral("fresh"), day(2)))) << c.name;
        EXPECT_EQ(s.protection.readFile(meetingsFile() + QStringLiteral(".unreadable")).data, c.bytes) << c.name;
        EXPECT_EQ(titles(MeetingRecordStore(baseFolder(), s.protection).records()), QStringList{"fresh"}) << c.name;
    }
}

TEST(MeetingRecordStore, FailedSaveIsLoggedAndKeptInMemory) {
    design_test::ProtectedStore s;
    QStringList lines;
    TSAppLogger::setSinkForTesting([&](TSAppLogger::Level, const QString& line) { lines.append(line); });
    // A plain file where the base folder should be.
    const QString blocked = QDir(ts::test::homeFolder()).filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MeetingRecordStore store(blocked, s.protection);
    EXPECT_FALSE(store.upsert(recordAt(QStringLiteral("kept"), day(3))));
    TSAppLogger::setSinkForTesting({});
    EXPECT_EQ(titles(store.records()), QStringList{"kept"});
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("[secretary] MeetingRecordStore save failed: ")))
        << lines.last().toStdString();
}

TEST(MeetingRecordStore, DefaultsToTheDataFolder) {
    design_test::ProtectedStore s;
    MeetingRecordStore store(std::nullopt, s.protection);
    EXPECT_EQ(store.folder(), QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Meetings")));
}

}  // namespace meeting_store_tests
