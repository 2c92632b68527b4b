/*
 * Runs MeetingRecordStore on real files below the test home: meetings.json for the saved records,
 * Audio for the recordings and Drafts for those under way or cut short. Tests write these files
 * through the same protection object that the store is given, then open a store on them. Several
 * open a second store on the same folder, because only that shows what reached the disk and not
 * just memory. Order in particular differs between the two: a store sorts by date when it reads,
 * but not when a record is added or replaced.
 */
#include "System/Audio/M4aWriter.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Meetings/MeetingDraftFile.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Meetings/MeetingRecordingDraft.h"
#include "tests/Design/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace meeting_store_tests {

namespace {

QString baseFolder() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("base")); }
QString meetingsFile() { return baseFolder() + QStringLiteral("/Meetings/meetings.json"); }

// The id is left to the default of MeetingRecord. The tests rely on it being different for each
// record, since upsert replaces a record whose id it knows.
MeetingRecord recordAt(const QString& title, const QDateTime& date) {
    MeetingRecord r;
    r.title = title;
    r.date = date;
    r.localeIdentifier = QStringLiteral("en-US");
    return r;
}

// A fixed hour in UTC makes two calls with the same day equal, which the tie in the order test
// needs, and keeps the time zone of the machine out of it.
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
    // Opening a store creates the audio folder at once, while meetings.json waits for something to
    // save.
    EXPECT_TRUE(QFileInfo(store.audioFolder()).isDir());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask holds all six group and other bits, so a single one of them set fails the check.
    EXPECT_FALSE(QFileInfo(store.audioFolder()).permissions() & others) << "the audio folder is private";
    EXPECT_FALSE(QFile::exists(meetingsFile()));

    // Loaded in any order: newest first, equal dates keep the file's order.
    const QList<MeetingRecord> onDisk{
        recordAt(QStringLiteral("old"), day(1)), recordAt(QStringLiteral("tie A"), day(5)),
        recordAt(QStringLiteral("new"), day(9)), recordAt(QStringLiteral("tie B"), day(5))};
    ASSERT_TRUE(s.protection.writeFile(meetingsFile(), *ts::json::encode(onDisk)));
    MeetingRecordStore loaded(baseFolder(), s.protection);
    // Days 1, 5, 9 and 5 in the file come out as 9, 5, 5 and 1, with tie A still before tie B.
    EXPECT_EQ(titles(loaded.records()), (QStringList{"new", "tie A", "tie B", "old"}));

    // A known id is replaced where it stands; a new one goes first whatever its date.
    QSignalSpy changed(&loaded, &MeetingRecordStore::changed);
    // A copy keeps the id, so the store takes it for the record it has. Day 20 would make it the
    // newest, yet it stays last until the file is read again.
    MeetingRecord renamed = onDisk.at(0);
    renamed.title = QStringLiteral("old, renamed");
    renamed.date = day(20);
    EXPECT_TRUE(loaded.upsert(renamed));
    EXPECT_TRUE(loaded.upsert(recordAt(QStringLiteral("older still"), day(1).addYears(-1))));
    EXPECT_EQ(titles(loaded.records()), (QStringList{"older still", "new", "tie A", "tie B", "old, renamed"}));
    // One signal for the replacement and one for the insertion; the spy came after the load, so
    // that isn't counted.
    EXPECT_EQ(changed.count(), 2);

    MeetingRecordStore again(baseFolder(), s.protection);
    EXPECT_EQ(titles(again.records()), (QStringList{"old, renamed", "new", "tie A", "tie B", "older still"}))
        << "sorted again when read";
    // Compares whole records, so a field lost in saving or reading would show, not just a wrong
    // title.
    EXPECT_EQ(again.records().at(0), loaded.records().last());
}

// The application's store reads on a worker: a recording saved before the read is back
// goes first on top of it, and nothing is written over the file before that.
TEST(MeetingRecordStore, ARecordSavedWhileTheFileIsReadInTheBackgroundLandsOnTopOfIt) {
    design_test::ProtectedStore s;
    const QList<MeetingRecord> onDisk{recordAt(QStringLiteral("old"), day(1)), recordAt(QStringLiteral("new"), day(9))};
    QDir().mkpath(baseFolder() + QStringLiteral("/Meetings"));
    ASSERT_TRUE(s.protection.writeFile(meetingsFile(), *ts::json::encode(onDisk)));
    const QByteArray before = s.protection.readFile(meetingsFile()).data;
    // The last argument asks for the background read. Stores opened without it have their records
    // as soon as the constructor returns.
    MeetingRecordStore store(baseFolder(), s.protection, nullptr, nullptr, true);
    ASSERT_TRUE(store.isLoading());
    EXPECT_TRUE(store.records().isEmpty());
    // True here means that the record was accepted, not that it was written: save() refuses while
    // the file is being read, since writing now would replace "old" and "new" with "standup"
    // alone.
    EXPECT_TRUE(store.upsert(recordAt(QStringLiteral("standup"), day(3))));
    EXPECT_FALSE(store.save());
    EXPECT_EQ(s.protection.readFile(meetingsFile()).data, before);

    ts::test::drainWorkers();
    // A finished worker isn't enough, because its result still has to reach the store through the
    // event loop.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    EXPECT_EQ(titles(store.records()), (QStringList{"standup", "new", "old"}));
    MeetingRecordStore again(baseFolder(), s.protection);
    // "standup" is in the file although nobody called save() again, so the store wrote it after
    // the load. Day 3 puts it between days 9 and 1.
    EXPECT_EQ(titles(again.records()), (QStringList{"new", "standup", "old"}));
}

TEST(MeetingRecordStore, UndecodableFileIsKeptAside) {
    design_test::ProtectedStore s;
    QJsonObject missingReports =
        QJsonDocument::fromJson(*ts::json::encode(recordAt(QStringLiteral("x"), day(1)))).object();
    // This gives valid JSON with one key too few, and a single such record makes the whole file
    // count as undecodable.
    missingReports.remove(QStringLiteral("reports"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "[{"},
        {"a record without reports", "[" + QJsonDocument(missingReports).toJson(QJsonDocument::Compact) + "]"},
    };
    for (const auto& c : cases) {
        // Both cases use the same paths; without this, the copy set aside by the first could pass
        // for that of the second.
        QFile::remove(meetingsFile() + QStringLiteral(".unreadable"));
        ASSERT_TRUE(s.protection.writeFile(meetingsFile(), c.bytes));
        MeetingRecordStore store(baseFolder(), s.protection);
        EXPECT_TRUE(store.records().isEmpty()) << c.name;
        // This writes a new meetings.json over the old path, so the undecodable bytes must have
        // been moved aside by then or they would be lost.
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
    // The sink refers to the local `lines`, so it has to go before the test returns.
    TSAppLogger::setSinkForTesting({});
    EXPECT_EQ(titles(store.records()), QStringList{"kept"});
    ASSERT_FALSE(lines.isEmpty());
    // Only the last line is checked, so anything logged while the store was opened doesn't matter.
    EXPECT_TRUE(lines.last().contains(QStringLiteral("[secretary] MeetingRecordStore save failed: ")))
        << lines.last().toStdString();
}

// Recordings cut short are offered once the file is read: a draft brings its transcript
// and audio, an audio file that nothing names comes alone; a damaged draft is kept aside
// (its audio still offered), a draft of a saved record only goes, and a running recording
// of this process is left alone.
TEST(MeetingRecordStore, OffersInterruptedRecordingsAndLeavesNoAudioUnlisted) {
    design_test::ProtectedStore s;
    const QString meetings = baseFolder() + QStringLiteral("/Meetings");
    const QString audio = meetings + QStringLiteral("/Audio");
    const QString drafts = meetings + QStringLiteral("/Drafts");
    ASSERT_TRUE(QDir().mkpath(audio));
    // Two seconds of audio in a file of ours, the others bytes that do not play.
    {
        QString why;
        auto writer =
            ts::audio::M4aWriter::create(audio + QStringLiteral("/A.m4a"), ts::audio::floatFormat(16000, 1), &why);
        ASSERT_TRUE(writer) << why.toStdString();
        // Two seconds of 16000 mono frames at 4 bytes each make 128000 bytes of silence. The
        // writer goes out of scope with this block, and the file must be playable from then on.
        ASSERT_TRUE(writer->write({QByteArray(2 * 16000 * 4, 0), ts::audio::floatFormat(16000, 1)}));
    }
    // B has no draft, C belongs to the running recording, D gets a damaged draft and E a record
    // that is already saved.
    for (const char* name : {"B.m4a", "C.m4a", "D.m4a", "E.m4a"}) {
        QFile file(audio + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not audio");
    }
    MeetingRecord draftA = recordAt(QStringLiteral("Standup"), day(4));
    draftA.audioFileName = QStringLiteral("A.m4a");
    draftA.segments = {TranscriptSegment{QUuid::createUuid(), 0, QStringLiteral("first point")}};
    draftA.notes = QStringLiteral("typed");
    // Shorter than the two seconds in the file on purpose, so that the check below can tell a
    // measured length from the one in the draft.
    draftA.duration = 1.5;
    ASSERT_TRUE(s.protection.writeFile(drafts + QStringLiteral("/A.json"), *ts::json::encode(draftA)));
    ASSERT_TRUE(s.protection.writeFile(drafts + QStringLiteral("/D.json"), "{"));
    MeetingRecord saved = recordAt(QStringLiteral("Saved"), day(2));
    saved.audioFileName = QStringLiteral("E.m4a");
    ASSERT_TRUE(s.protection.writeFile(meetingsFile(), *ts::json::encode(QList<MeetingRecord>{saved})));
    ASSERT_TRUE(s.protection.writeFile(drafts + QStringLiteral("/E.json"), *ts::json::encode(saved)));
    ASSERT_TRUE(s.protection.writeFile(drafts + QStringLiteral("/C.json"), *ts::json::encode(draftA)));
    MeetingDraftFile running(drafts, s.protection);
    // Must come before the store is opened: this marks C as running, and without it C would look
    // like one more recording cut short.
    running.begin(audio + QStringLiteral("/C.m4a"));

    MeetingRecordStore store(baseFolder(), s.protection);
    // The spy is attached after the constructor, so the test counts on the signal coming later,
    // from the event loop.
    QSignalSpy recovered(&store, &MeetingRecordStore::recovered);
    ASSERT_TRUE(ts::test::waitUntil([&] { return recovered.count() == 1; }, 20000));
    // The map sorts by file name, which makes the comparison independent of the store's order. It
    // would also hide two records with the same audio, but the counts of three and four below
    // would not.
    QMap<QString, MeetingRecord> byAudio;
    for (const MeetingRecord& record : store.records())
        byAudio.insert(record.audioFileName.value_or(QString()), record);
    EXPECT_EQ(byAudio.keys(), (QStringList{"A.m4a", "B.m4a", "D.m4a", "E.m4a"}));
    // A, B and D; E was in the file already and C is still running.
    EXPECT_EQ(recovered.at(0).at(0).value<QList<QUuid>>().size(), 3);
    const MeetingRecord a = byAudio.value(QStringLiteral("A.m4a"));
    EXPECT_EQ(a.title, QStringLiteral("Standup"));
    EXPECT_EQ(a.segments, draftA.segments);
    EXPECT_EQ(a.notes, QStringLiteral("typed"));
    EXPECT_NEAR(a.duration, 2.0, 0.15) << "the length the file plays (with the encoder's padding)";
    const QDateTime bTime = QFileInfo(audio + QStringLiteral("/B.m4a")).lastModified().toUTC();
    EXPECT_EQ(byAudio.value(QStringLiteral("B.m4a")).title, MeetingRecordingDraft::fallbackTitle(bTime));
    // Bytes that don't play give a length of zero, but the recording is offered all the same.
    EXPECT_EQ(byAudio.value(QStringLiteral("B.m4a")).duration, 0);
    EXPECT_EQ(byAudio.value(QStringLiteral("E.m4a")), saved);
    EXPECT_TRUE(QFile::exists(drafts + QStringLiteral("/D.json.unreadable")));
    // The drafts of A and E are gone, the one of D has been renamed, and the one of the running
    // recording is untouched.
    EXPECT_EQ(QDir(drafts).entryList(QDir::Files), (QStringList{"C.json", "D.json.unreadable"}));
    // Saved: the next start finds them in the file and adds nothing.
    MeetingRecordStore next(baseFolder(), s.protection);
    ts::test::drainWorkers();
    EXPECT_EQ(next.records().size(), 4);
    // Ended only now, so that C still counts as running while the second store looks through the
    // folders.
    running.end();
}

TEST(MeetingRecordStore, DefaultsToTheDataFolder) {
    design_test::ProtectedStore s;
    // Without a base folder the store falls back to the data folder of the application.
    MeetingRecordStore store(std::nullopt, s.protection);
    EXPECT_EQ(store.folder(), QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Meetings")));
}

}  // namespace meeting_store_tests
