#include "System/FileProtection/Crypto.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace ts {
namespace {

// A scheduler whose time the test moves by hand.
struct FakeScheduler {
    struct Task {
        std::chrono::milliseconds delay;
        std::function<void()> work;
    };
    std::vector<Task> tasks;
    SecureStore::Scheduler function() {
        return [this](std::chrono::milliseconds delay, std::function<void()> work) {
            tasks.push_back({delay, std::move(work)});
        };
    }
    void runAll() {
        auto due = std::move(tasks);
        tasks.clear();
        for (auto& t : due) t.work();
    }
};

class SecureStoreTest : public testing::Test {
protected:
    void SetUp() override { store = makeStore(); }
    std::unique_ptr<SecureStore> makeStore() {
        return std::make_unique<SecureStore>(folder, preferences, protection, scheduler.function());
    }
    QByteArray fileBytes(const QString& key) const {
        QFile f(store->filePath(key));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::optional<QByteArray> onDisk(const QString& key) {
        const ProtectedRead r = protection.readFile(store->filePath(key));
        return r.ok() ? std::optional(r.data) : std::nullopt;
    }

    QString folder = QDir(test::homeFolder()).filePath(QStringLiteral("data/SecureData"));
    Preferences preferences{QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json"))};
    std::shared_ptr<MemoryKeychainBackend> backend = std::make_shared<MemoryKeychainBackend>();
    Keychain keychain{backend};
    FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    FakeScheduler scheduler;
    std::unique_ptr<SecureStore> store;
};

TEST_F(SecureStoreTest, BurstOfWritesIsReadFromCacheAndFlushedOnceAfterTheDelay) {
    for (int i = 0; i < 10; ++i) store->setData(QByteArray::number(i), QStringLiteral("secretary_tasks"));
    ASSERT_EQ(scheduler.tasks.size(), 1u) << "one scheduled flush per burst";
    EXPECT_EQ(scheduler.tasks[0].delay, std::chrono::milliseconds(400));
    EXPECT_EQ(store->data(QStringLiteral("secretary_tasks")), QByteArray("9"));
    EXPECT_FALSE(QFile::exists(store->filePath(QStringLiteral("secretary_tasks"))));

    int writes = 0;
    store->setBeforeFileWriteForTesting([&](const QString&) { ++writes; });
    scheduler.runAll();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(onDisk(QStringLiteral("secretary_tasks")), QByteArray("9"));
    EXPECT_FALSE(store->hasPending(QStringLiteral("secretary_tasks")));
    EXPECT_EQ(store->filePath(QStringLiteral("secretary_tasks")), folder + QStringLiteral("/secretary_tasks.json"));

    // The hook counts into this test's stack: it goes before the store's last flush.
    store->setBeforeFileWriteForTesting({});
    store->setData(QByteArray("10"), QStringLiteral("secretary_tasks"));
    EXPECT_EQ(scheduler.tasks.size(), 1u) << "the next burst schedules a new flush";
}

TEST_F(SecureStoreTest, DefaultWorkerWritesTheFileAboutFourTenthsOfASecondLater) {
    SecureStore real(folder, preferences, protection);
    QElapsedTimer timer;
    timer.start();
    real.setData(QByteArray("v"), QStringLiteral("k"));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(real.filePath(QStringLiteral("k"))); }, 3000));
    EXPECT_GE(timer.elapsed(), 390);
    EXPECT_TRUE(test::waitUntil([&] { return !real.hasPending(QStringLiteral("k")); }, 3000));
}

TEST_F(SecureStoreTest, AWriteDuringAFlushStaysPendingAndSchedulesAnotherFlush) {
    store->setData(QByteArray("old"), QStringLiteral("k"));
    store->setBeforeFileWriteForTesting([&](const QString&) {
        store->setData(QByteArray("new"), QStringLiteral("k"));  // arrives while the flush writes
    });
    scheduler.runAll();
    store->setBeforeFileWriteForTesting({});
    EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("old"));
    EXPECT_TRUE(store->hasPending(QStringLiteral("k")));
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("new"));
    ASSERT_EQ(scheduler.tasks.size(), 1u);
    scheduler.runAll();
    EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("new"));
}

// A delayed flush that is slow to write must not put an older value (or a deleted one)
// on disk after a newer flush or a deletion.
TEST_F(SecureStoreTest, OverlappingFlushesAndDeletionsLeaveTheLastValueOnDisk) {
    for (bool deleteInstead : {false, true}) {
        SCOPED_TRACE(deleteInstead ? "deletion" : "newer write");
        store->setData(QByteArray("v1"), QStringLiteral("k"));
        QSemaphore delayedIsWriting, release;
        std::atomic<bool> first{true};
        store->setBeforeFileWriteForTesting([&](const QString&) {
            if (first.exchange(false)) {
                delayedIsWriting.release();
                release.acquire();
            }
        });
        std::thread delayed([&] { scheduler.runAll(); });
        delayedIsWriting.acquire();

        std::thread newer([&] {
            if (deleteInstead) {
                store->setData(std::nullopt, QStringLiteral("k"));
            } else {
                store->setData(QByteArray("v2"), QStringLiteral("k"));
                store->flush();  // as on leaving the foreground
            }
        });
        QThread::msleep(50);  // let the newer operation reach the disk first if it can
        release.release();
        delayed.join();
        newer.join();
        store->setBeforeFileWriteForTesting({});
        scheduler.tasks.clear();

        if (deleteInstead) {
            EXPECT_FALSE(QFile::exists(store->filePath(QStringLiteral("k"))));
            EXPECT_EQ(store->data(QStringLiteral("k")), std::nullopt);
        } else {
            EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("v2"));
            EXPECT_FALSE(store->hasPending(QStringLiteral("k")));
        }
    }
}

TEST_F(SecureStoreTest, DeletionRemovesCacheAndFileAtOnceThenMigratesALegacyValue) {
    store->setData(QByteArray("x"), QStringLiteral("k"));
    store->flush();
    store->setData(QByteArray("y"), QStringLiteral("k"));
    store->setData(std::nullopt, QStringLiteral("k"));
    EXPECT_FALSE(QFile::exists(store->filePath(QStringLiteral("k"))));
    EXPECT_EQ(store->data(QStringLiteral("k")), std::nullopt);

    preferences.set(QStringLiteral("k"), QByteArray("legacy"));
    preferences.set(QStringLiteral("text"), QStringLiteral("not data"));
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("legacy"));
    EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("legacy"));
    EXPECT_FALSE(preferences.contains(QStringLiteral("k")));
    EXPECT_EQ(store->data(QStringLiteral("text")), std::nullopt) << "only data values migrate";
    EXPECT_TRUE(preferences.contains(QStringLiteral("text")));
}

TEST_F(SecureStoreTest, MigrationThatCannotWriteKeepsTheLegacyValue) {
    preferences.set(QStringLiteral("k"), QByteArray("legacy"));
    backend->setLocked(true);
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("legacy"));
    EXPECT_TRUE(preferences.contains(QStringLiteral("k")));
    backend->setLocked(false);
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("legacy"));
    EXPECT_FALSE(preferences.contains(QStringLiteral("k")));
}

TEST_F(SecureStoreTest, WrongDataKeyLocksKeysInsteadOfEmptyingThem) {
    store->setData(QByteArray(R"(["keep me"])"), QStringLiteral("k"));
    store->flush();
    const QByteArray sealed = fileBytes(QStringLiteral("k"));
    const QByteArray goodKey = keychain.read(protection.service(), QStringLiteral("data-key")).data;

    keychain.save(protection.service(), QStringLiteral("data-key"), crypto::randomBytes(32));
    protection.forgetKey();
    int reloads = 0;
    store->registerReloader([&] { ++reloads; });

    EXPECT_EQ(store->data(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(store->isLocked(QStringLiteral("k")));
    EXPECT_EQ(loadStoredValue<QStringList>(QStringLiteral("k"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("k.unreadable")), std::nullopt) << "a locked key is not unreadable data";
    store->setData(QByteArray("[]"), QStringLiteral("k"));
    store->setData(std::nullopt, QStringLiteral("k"));
    scheduler.runAll();
    EXPECT_EQ(fileBytes(QStringLiteral("k")), sealed) << "a file that could not be read was changed";

    keychain.save(protection.service(), QStringLiteral("data-key"), goodKey);
    protection.forgetKey();
    store->protectedDataDidBecomeAvailable();
    EXPECT_FALSE(store->isLocked(QStringLiteral("k")));
    EXPECT_TRUE(test::waitUntil([&] { return reloads == 1; }));
    EXPECT_EQ(loadStoredValue<QStringList>(QStringLiteral("k"), *store), QStringList{QStringLiteral("keep me")});

    store->protectedDataDidBecomeAvailable();  // nothing locked now: no reload
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
}

TEST_F(SecureStoreTest, ALockedKeyUnlocksAloneWhenItsFileReadsAgain) {
    store->setData(QByteArray("a"), QStringLiteral("a"));
    store->setData(QByteArray("b"), QStringLiteral("b"));
    store->flush();
    protection.forgetKey();
    backend->setLocked(true);
    EXPECT_EQ(store->data(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("b")), std::nullopt);
    backend->setLocked(false);
    EXPECT_EQ(store->data(QStringLiteral("a")), QByteArray("a"));
    EXPECT_FALSE(store->isLocked(QStringLiteral("a")));
    EXPECT_TRUE(store->isLocked(QStringLiteral("b")));
}

TEST_F(SecureStoreTest, FailedWriteStaysReadableUntilTheNextFlush) {
    backend->setLocked(true);  // the data key cannot be had: every file write fails
    store->setData(QByteArray("v"), QStringLiteral("k"));
    scheduler.runAll();
    EXPECT_TRUE(store->hasPending(QStringLiteral("k")));
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("v"));
    EXPECT_TRUE(scheduler.tasks.empty()) << "a failed write is not retried by itself";
    backend->setLocked(false);
    store->flush();
    EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("v"));
}

TEST_F(SecureStoreTest, KeysWithASlashShareTheFileOfTheUnderscoreKey) {
    store->setData(QByteArray("slash"), QStringLiteral("a/b"));
    store->flush();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a_b.json")));
    EXPECT_EQ(store->data(QStringLiteral("a_b")), QByteArray("slash"));
}

TEST_F(SecureStoreTest, NoFileUnderTheDataFolderHoldsARecordInTheClear) {
    const QByteArray record = R"([{"title":"Renew passport 4471-PLAINTEXT-MARK"}])";
    store->setData(record, QStringLiteral("secretary_tasks"));
    store->setData(record, QStringLiteral("nested/key"));
    store->flush();
    int files = 0;
    QDirIterator it(test::homeFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("PLAINTEXT-MARK")) << it.filePath().toStdString();
        ++files;
    }
    EXPECT_GE(files, 2);
}

TEST_F(SecureStoreTest, ReloadersRunInOrderOnTheMainThread) {
    QList<int> order;
    for (int i = 0; i < 3; ++i)
        store->registerReloader([&order, i] {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            order.append(i);
        });
    std::thread other([&] { store->runReloaders(); });
    other.join();
    EXPECT_TRUE(test::waitUntil([&] { return order.size() == 3; }));
    store->runReloaders();
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(SecureStoreTest, DestroyingTheStoreWritesWhatIsPending) {
    store->setData(QByteArray("last"), QStringLiteral("k"));
    store.reset();
    EXPECT_EQ(protection.readFile(folder + QStringLiteral("/k.json")).data, QByteArray("last"));
}

// ---- loadStoredValue ---------------------------------------------------------

struct Thing {
    QUuid id;
    QString name;
    bool operator==(const Thing&) const = default;
};
TS_JSON_FIELDS(Thing, id, name)

class LoadStoredValueTest : public SecureStoreTest {
protected:
    void SetUp() override {
        SecureStoreTest::SetUp();
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level, const QString& line) { lines.append(line); });
    }
    void TearDown() override { TSAppLogger::setSinkForTesting({}); }
    QStringList lines;
};

TEST_F(LoadStoredValueTest, DecodesMissingAndUndecodableValues) {
    EXPECT_EQ(loadStoredValue<QList<Thing>>(QStringLiteral("organizer_things_v1"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("organizer_things_v1.unreadable")), std::nullopt);
    EXPECT_TRUE(lines.isEmpty());

    const QUuid id = QUuid::createUuid();
    store->setData(QStringLiteral(R"([{"id":"%1","name":"Passport"}])").arg(json::uuidText(id)).toUtf8(),
                   QStringLiteral("organizer_things_v1"));
    const auto things = loadStoredValue<QList<Thing>>(QStringLiteral("organizer_things_v1"), *store);
    ASSERT_TRUE(things);
    ASSERT_EQ(things->size(), 1);
    EXPECT_EQ(things->at(0).id, id);
    EXPECT_EQ(things->at(0).name, QStringLiteral("Passport"));

    // Bad bytes: not JSON, then well-formed JSON lacking a required field.
    store->setData(QByteArray("abc"), QStringLiteral("organizer_lists_v1"));
    EXPECT_EQ(loadStoredValue<QList<Thing>>(QStringLiteral("organizer_lists_v1"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("organizer_lists_v1.unreadable")), QByteArray("abc"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[general] Couldn't read organizer_lists_v1; kept a backup copy (3 bytes)"));

    store->setData(QByteArray(R"([{"name":"x"}])"), QStringLiteral("organizer_lists_v1"));
    EXPECT_EQ(loadStoredValue<QList<Thing>>(QStringLiteral("organizer_lists_v1"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("organizer_lists_v1.unreadable")), QByteArray("abc"))
        << "the first copy stays";
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("[general] Couldn't read organizer_lists_v1; kept a backup copy (14 bytes)"));

    store->setData(QByteArray("[]"), QStringLiteral("organizer_lists_v1"));  // the store's next save
    EXPECT_EQ(loadStoredValue<QList<Thing>>(QStringLiteral("organizer_lists_v1"), *store), QList<Thing>{});
    EXPECT_EQ(store->data(QStringLiteral("organizer_lists_v1.unreadable")), QByteArray("abc"));
}

struct Dated {
    QDateTime at;
};
TS_JSON_FIELDS(Dated, at)

TEST_F(LoadStoredValueTest, DatesOutsideAnyCalendarAreUndecodable) {
    store->setData(QByteArray(R"({"at":1e300})"), QStringLiteral("dated"));
    EXPECT_EQ(loadStoredValue<Dated>(QStringLiteral("dated"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("dated.unreadable")), QByteArray(R"({"at":1e300})"));
    store->setData(QByteArray(R"({"at":788918400.5})"), QStringLiteral("dated"));
    const auto dated = loadStoredValue<Dated>(QStringLiteral("dated"), *store);
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->at, QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 500), Qt::UTC));
}

// ---- a writer killed in the middle of a flush ---------------------------------

constexpr int kKillKeys = 12;

QString killFolder() { return QDir(test::homeFolder()).filePath(QStringLiteral("data/SecureData")); }
QString killKeychain() { return QDir(test::homeFolder()).filePath(QStringLiteral("data/keychain.json")); }

// In the child process (started by the test below) this runs before main: it writes
// and flushes rounds of every key until it is killed.
[[maybe_unused]] const bool killWriterChild = [] {
    if (!qEnvironmentVariableIsSet("TESSALY_SECURESTORE_WRITER")) return false;
    Keychain keychain(std::make_shared<FileKeychainBackend>(killKeychain()));
    FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
    Preferences preferences(QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json")));
    SecureStore store(killFolder(), preferences, protection, [](auto, auto) {});
    const QByteArray fill(64 * 1024, 'x');
    for (int round = 0;; ++round) {
        for (int k = 0; k < kKillKeys; ++k)
            store.setData(QJsonDocument(QJsonObject{{QStringLiteral("round"), round},
                                                    {QStringLiteral("fill"), QString::fromLatin1(fill)}})
                              .toJson(QJsonDocument::Compact),
                          QStringLiteral("key%1").arg(k));
        store.flush();
        std::printf("round %d\n", round);
        std::fflush(stdout);
    }
}();

TEST(SecureStoreKillTest, WriterKilledMidFlushLeavesOldOrNewValues) {
    Keychain keychain(std::make_shared<FileKeychainBackend>(killKeychain()));
    FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
    int lastRound = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_SECURESTORE_WRITER"), QStringLiteral("1"));
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return writer.readAllStandardOutput().contains("round 1"); }, 10000));
        QThread::msleep(3 + 7 * attempt);  // somewhere inside a later flush
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished();

        for (int k = 0; k < kKillKeys; ++k) {
            const ProtectedRead r = protection.readFile(QStringLiteral("%1/key%2.json").arg(killFolder()).arg(k));
            ASSERT_TRUE(r.ok()) << "key" << k << ": " << r.message.toStdString();
            const QJsonObject value = QJsonDocument::fromJson(r.data).object();
            ASSERT_TRUE(value.contains(QStringLiteral("round"))) << "key" << k << " is torn";
            EXPECT_EQ(value.value(QStringLiteral("fill")).toString().size(), 64 * 1024);
            lastRound = std::max(lastRound, value.value(QStringLiteral("round")).toInt());
        }
    }
    EXPECT_GE(lastRound, 1);
}

}  // namespace
}  // namespace ts
