/*
 * Checks which records a merge takes or sends, the JSON form of values and records, and the engine
 * that carries a store's records through a shared folder. The merge and value tests run tables of
 * cases. The engine tests use real files in a temporary directory: a push queues what the store
 * exports, sendChanges writes the queue to the folder, and a second engine with its own
 * preferences and store fetches from there. Each queue size in the long test depends on the pushes
 * and sends before it, so its steps cannot be reordered freely.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Sync/CorvaneSync.h"
#include "tests/Support/TestSupport.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane_sync_tests {

const QDateTime t0 = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);

// The title repeats the id, so records with different ids also differ in content. Times are
// offsets from t0 in milliseconds, the finest step a QDateTime holds.
SyncRecord rec(const QString& id, qint64 msAfter, bool tombstone = false) {
    return {id,
            QStringLiteral("Note"),
            {{QStringLiteral("title"), SyncValue::string(id)}},
            t0.addMSecs(msAfter),
            tombstone};
}
// Keeps order and repeats, so the merge cases below check both.
QStringList ids(const QList<SyncRecord>& records) {
    QStringList out;
    for (const SyncRecord& r : records) out << r.id;
    return out;
}

// A record crosses over when the other side lacks its id or holds a strictly older time; a tie
// moves nothing, or two equal sides would keep exchanging the same record. Tombstones follow the
// same rule as live records.
TEST(SyncMerge, LastWriterWinsOnlyWhenStrictlyLater) {
    struct Case {
        const char* name;
        QList<SyncRecord> local, remote;
        QStringList incoming, outgoing, deletions;
    };
    // In the repeated case both remote copies, at 1 and 2 ms, are compared with the local one at
    // 0, so the id comes out twice: accepting the first does not raise the bar for the second. A
    // remote tombstone for an unknown id appears both among the incoming records and among the
    // deletions.
    const QList<Case> cases{
        {"empty local", {}, {rec("a", 0), rec("b", 0)}, {"a", "b"}, {}, {}},
        {"same time: neither way", {rec("a", 0)}, {rec("a", 0)}, {}, {}, {}},
        {"remote a millisecond newer", {rec("a", 0)}, {rec("a", 1)}, {"a"}, {}, {}},
        {"remote tombstone for an unknown id", {}, {rec("a", 0, true)}, {"a"}, {}, {"a"}},
        {"newer local tombstone", {rec("a", 5, true)}, {rec("a", 0)}, {}, {"a"}, {}},
        {"repeated remote ids are judged one by one", {rec("a", 0)}, {rec("a", 1), rec("a", 2)}, {"a", "a"}, {}, {}},
        {"live record newer than the other side's tombstone", {rec("a", 0, true)}, {rec("a", 3)}, {"a"}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(SyncMerge::incoming(c.local, c.remote)), c.incoming) << c.name;
        EXPECT_EQ(ids(SyncMerge::outgoing(c.local, c.remote)), c.outgoing) << c.name;
        EXPECT_EQ(SyncMerge::remoteDeletions(c.local, c.remote), c.deletions) << c.name;
    }
}

// A switch is off until set, and its key is the fixed prefix plus the zone name. Two preference
// files show that the switch is not shared through some global state.
TEST(SyncSettings, SwitchesLiveInTheGivenPreferencesOnly) {
    QTemporaryDir dir;
    ts::Preferences one(dir.filePath(QStringLiteral("one.json"))), two(dir.filePath(QStringLiteral("two.json")));
    EXPECT_FALSE(SyncSettings::isEnabled(QStringLiteral("Notes"), one));
    SyncSettings::setEnabled(true, QStringLiteral("Notes"), one);
    EXPECT_TRUE(SyncSettings::isEnabled(QStringLiteral("Notes"), one));
    EXPECT_EQ(one.boolValue(QStringLiteral("corvane.sync.enabled.Notes")), std::optional<bool>(true));
    EXPECT_FALSE(SyncSettings::isEnabled(QStringLiteral("notes"), one));  // the name exactly as passed
    EXPECT_FALSE(SyncSettings::isEnabled(QStringLiteral("Notes"), two));
}

// A value is an object whose one key names the case and whose "_0" member holds the content. The
// extra "note" member in the second case is accepted, so the count of keys covers known case names
// and not every member.
TEST(SyncValue, DecodesOneCaseMemberOrFails) {
    struct Case {
        const char* json;
        std::optional<SyncValue> value;
        const char* error;
    };
    const QList<Case> cases{
        {R"({"int":{"_0":42}})", SyncValue::integer(42), nullptr},
        {R"({"bool":{"_0":true},"note":1})", SyncValue::boolean(true), nullptr},
        {R"({"stringList":{"_0":["a","b"]}})", SyncValue::stringList({"a", "b"}), nullptr},
        {R"({})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"int":{"_0":1},"string":{"_0":"x"}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"int":{}})", std::nullopt, "No value associated with key _0."},
        {R"({"int":{"_0":"42"}})", std::nullopt, "Expected to decode Int64 but found a string instead."},
        {R"({"double":{"_0":2.5}})", SyncValue::real(2.5), nullptr},
    };
    for (const Case& c : cases) {
        const QJsonValue json = QJsonDocument::fromJson(c.json).object();
        try {
            const SyncValue v = SyncValue::fromJson(json);
            // Reaching this line means that decoding succeeded, so a case that expects an error
            // fails here.
            ASSERT_TRUE(c.value.has_value()) << c.json;
            EXPECT_EQ(v, *c.value) << c.json;
            // Encoding and decoding again must give an equal value, which ties toJson to the form
            // that fromJson reads.
            EXPECT_EQ(SyncValue::fromJson(v.toJson()), v) << c.json;
        } catch (const SyncDecodingError& e) {
            ASSERT_NE(c.error, nullptr) << c.json << ": " << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // The kind takes part in equality: a real 2 and an integer 2 differ although the numbers are
    // the same.
    EXPECT_FALSE(SyncValue::real(2) == SyncValue::integer(2));

    QJsonObject record = rec("a", 0).toJson().toObject();
    EXPECT_EQ(SyncRecord::fromJson(record), rec("a", 0));
    // The tombstone flag has no default. A record without it is refused, not read as a live one.
    record.remove(QStringLiteral("isTombstone"));
    EXPECT_THROW(SyncRecord::fromJson(record), SyncDecodingError);
}

// A store that exports what the test puts in and keeps what the cloud hands it.
struct TestStore : SyncableStore {
    QString zone = QStringLiteral("Notes");
    QList<SyncRecord> records;
    // One entry per applyRemote call, also when the list handed over is empty. Entry i here and
    // entry i of deleted come from the same call, so the sizes count calls.
    QList<QList<SyncRecord>> applied;
    QList<QStringList> deleted;
    QString zoneName() const override { return zone; }
    QString displayName() const override { return QStringLiteral("Notes"); }
    QList<SyncRecord> exportRecords() override { return records; }
    void applyRemote(const QList<SyncRecord>& r, const QStringList& d) override {
        applied.append(r);
        deleted.append(d);
    }
};

// The members depend on their order: cloud and preferences take their paths from dir, which must
// be built first and is destroyed last. The cloud path is only a name at this point; no folder is
// made for it here.
struct CorvaneSyncEngineTest : testing::Test {
    QTemporaryDir dir;
    QString cloud = dir.filePath(QStringLiteral("cloud"));
    ts::Preferences preferences{dir.filePath(QStringLiteral("prefs.json"))};
    std::shared_ptr<TestStore> store = std::make_shared<TestStore>();

    // Runs one fetch to its end and expects success, which the callback reports as an empty
    // string. It returns void because ASSERT_TRUE needs that, and a failed assertion leaves this
    // helper but not the calling test.
    static void fetch(ts::cloud::SyncEngine& engine) {
        bool done = false;
        QString error;
        engine.fetchChanges([&](QString why) {
            error = why;
            done = true;
        });
        ASSERT_TRUE(ts::test::waitUntil([&] { return done; }));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
};

// Without a folder the engine still registers stores and saves their switches, but it starts no
// zone engine, and a push leaves no sync time.
TEST_F(CorvaneSyncEngineTest, InertWithoutAFolder) {
    CorvaneSyncEngine engine(std::nullopt, preferences);
    engine.registerStore(store);
    engine.setEnabled(true, store);
    store->records = {rec("a", 0)};
    engine.pushAll();
    EXPECT_TRUE(SyncSettings::isEnabled(QStringLiteral("Notes"), preferences));  // the switch is kept
    EXPECT_EQ(engine.stores().size(), 1);
    EXPECT_EQ(engine.engine(QStringLiteral("Notes")), nullptr);
    EXPECT_FALSE(engine.isAvailable());
    EXPECT_FALSE(engine.lastSyncAt().has_value());
}

TEST_F(CorvaneSyncEngineTest, PushesSavesAndTombstonesAndHandsFetchedRecordsToTheStore) {
    CorvaneSyncEngine engine(cloud, preferences);
    engine.registerStore(store);  // switched off: nothing starts
    EXPECT_EQ(engine.engine(QStringLiteral("Notes")), nullptr);
    engine.setEnabled(true, store);
    // Enabling a second time must be harmless, so the call is repeated on purpose.
    engine.setEnabled(true, store);
    ts::cloud::SyncEngine* zone = engine.engine(QStringLiteral("Notes"));
    ASSERT_NE(zone, nullptr);
    // From here the test sends and fetches by its own calls, so that the queue sizes below follow
    // from its steps and not from timing.
    zone->setScheduled(false);
    EXPECT_TRUE(engine.isAvailable());

    SyncRecord numbers = rec("n", 0);
    // These values probe what survives the trip through a file: whole and fractional reals, a NaN,
    // a large integer, a date and an empty list.
    numbers.fields = {{QStringLiteral("whole"), SyncValue::real(2.0)},
                      {QStringLiteral("half"), SyncValue::real(2.5)},
                      {QStringLiteral("nan"), SyncValue::real(std::nan(""))},
                      {QStringLiteral("big"), SyncValue::integer(9'000'000'000'000'000)},
                      {QStringLiteral("flag"), SyncValue::boolean(true)},
                      {QStringLiteral("when"), SyncValue::date(t0)},
                      {QStringLiteral("tags"), SyncValue::stringList({})}};
    store->records = {numbers, rec("gone", 0, true), rec("b", 0)};
    engine.push(QStringLiteral("Notes"));
    // Two saves and one delete. The sync time is already set at this point, by the push and before
    // anything is sent.
    EXPECT_EQ(zone->pendingRecordZoneChanges().size(), 3);
    EXPECT_TRUE(engine.lastSyncAt().has_value());
    ASSERT_TRUE(zone->sendChanges());
    EXPECT_TRUE(zone->pendingRecordZoneChanges().isEmpty());
    EXPECT_TRUE(QFile::exists(cloud + QStringLiteral("/Notes/n.json")));
    EXPECT_TRUE(preferences.dataValue(CorvaneSyncEngine::stateKey(QStringLiteral("Notes"))).has_value());

    // Unchanged records are not queued again; the tombstone is, at every push.
    engine.push(QStringLiteral("Notes"));
    ASSERT_EQ(zone->pendingRecordZoneChanges().size(), 1);
    EXPECT_EQ(zone->pendingRecordZoneChanges()[0].kind, ts::cloud::PendingRecordZoneChange::Kind::deleteRecord);
    // The time moves backwards and the record is still queued, so a push looks for a changed time
    // and not for a later one. The queue then holds this save and the tombstone's delete; the
    // delete was already waiting and is not entered twice.
    store->records[2].modifiedAt = t0.addSecs(-60);  // back in time: saved again
    engine.push(QStringLiteral("Notes"));
    EXPECT_EQ(zone->pendingRecordZoneChanges().size(), 2);

    // Another computer carrying the same folder fetches what was sent.
    QTemporaryDir otherDir;
    ts::Preferences otherPrefs(otherDir.filePath(QStringLiteral("prefs.json")));
    auto other = std::make_shared<TestStore>();
    CorvaneSyncEngine otherEngine(cloud, otherPrefs);
    // Enabling comes before registering here, the reverse of the first engine; either order must
    // end with a running zone engine.
    otherEngine.setEnabled(true, other);
    otherEngine.registerStore(other);
    ts::cloud::SyncEngine* otherZone = otherEngine.engine(QStringLiteral("Notes"));
    otherZone->setScheduled(false);
    fetch(*otherZone);
    ASSERT_EQ(other->applied.size(), 1);
    // "n" and "b" arrive, while "gone" was sent as a delete and leaves no record to fetch. The
    // order of the two is not fixed, hence the lookup by id below.
    ASSERT_EQ(other->applied[0].size(), 2);
    const SyncRecord back = other->applied[0][1].id == u"n" ? other->applied[0][1] : other->applied[0][0];
    // The file does not keep the difference between 2.0 and 2, so a whole real returns as an
    // integer. The large integer changes the other way and returns as a double.
    EXPECT_EQ(back.fields.value(QStringLiteral("whole")), SyncValue::integer(2));
    EXPECT_EQ(back.fields.value(QStringLiteral("half")), SyncValue::real(2.5));
    // Only the kind is compared, since a NaN is not equal even to itself.
    EXPECT_EQ(back.fields.value(QStringLiteral("nan")).kind(), SyncValue::Kind::double_);
    EXPECT_EQ(back.fields.value(QStringLiteral("big")).kind(), SyncValue::Kind::double_);
    EXPECT_EQ(back.fields.value(QStringLiteral("flag")), SyncValue::boolean(true));
    EXPECT_EQ(back.fields.value(QStringLiteral("when")), SyncValue::date(t0));
    EXPECT_EQ(back.fields.value(QStringLiteral("tags")), SyncValue::stringList({}));
    EXPECT_TRUE(otherEngine.lastSyncAt().has_value());

    // A tombstone sent from here comes back typed as one; a removed record as a deletion.
    store->records = {rec("n", 10, true)};
    engine.push(QStringLiteral("Notes"));
    ASSERT_TRUE(zone->sendChanges());
    Q_UNUSED(otherZone);
    ts::cloud::Record tomb = CorvaneSyncEngine::makeCloudRecord(rec("b", 0, true), QStringLiteral("Notes"));
    // Without a modification date the conversion falls back to the current time, which the check
    // below allows 60 seconds for.
    tomb.setModificationDate(std::nullopt);
    const SyncRecord fromCloud = CorvaneSyncEngine::makeSyncRecord(tomb);
    EXPECT_EQ(fromCloud.recordType, QStringLiteral("CorvaneTombstone"));
    EXPECT_TRUE(fromCloud.isTombstone);
    EXPECT_EQ(fromCloud.fields.value(QStringLiteral("title")), SyncValue::string(QStringLiteral("b")));
    EXPECT_LE(qAbs(fromCloud.modifiedAt.secsTo(QDateTime::currentDateTimeUtc())), 60);
    fetch(*otherZone);
    ASSERT_EQ(other->deleted.size(), 2);
    EXPECT_EQ(other->deleted[1], QStringList{QStringLiteral("n")});

    // Switching off drops the zone's engine; a sign-out is kept until an engine starts.
    engine.setEnabled(false, store);
    EXPECT_EQ(engine.engine(QStringLiteral("Notes")), nullptr);
    EXPECT_TRUE(engine.isAvailable());
}

// The JSON breaks off in the middle of a field. The fetch must report an error and hand the store
// nothing, not even an empty batch. The fetch helper is not used because it expects success.
TEST_F(CorvaneSyncEngineTest, ADamagedRecordFileFailsTheWholeFetch) {
    QDir().mkpath(cloud + QStringLiteral("/Notes"));
    QFile f(cloud + QStringLiteral("/Notes/x.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"recordName":"x","recordType":"Note","fields":{"t":{"type":"string","value":)");
    f.close();
    CorvaneSyncEngine engine(cloud, preferences);
    engine.setEnabled(true, store);
    engine.registerStore(store);
    ts::cloud::SyncEngine* zone = engine.engine(QStringLiteral("Notes"));
    zone->setScheduled(false);
    bool done = false;
    QString error;
    zone->fetchChanges([&](QString why) {
        error = why;
        done = true;
    });
    ASSERT_TRUE(ts::test::waitUntil([&] { return done; }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(store->applied.isEmpty());
}

}  // namespace corvane_sync_tests
