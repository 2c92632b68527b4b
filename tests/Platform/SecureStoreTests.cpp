#include "System/FileProtection/Crypto.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/BackupService.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/QuitWait.h"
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
#include <QThreadPool>
#include <QTimer>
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

// A change goes to the writer at once (no timer), and written() finishes once it is in
// its file; changes made inside a batch are written together, once per key, when the
// outermost batch closes. Only a derived value waits for a timer.
TEST_F(SecureStoreTest, AChangeIsWrittenByTheWriterAndABatchWritesEachFileOnce) {
    const QString key = QStringLiteral("secretary_tasks");
    QStringList written;
    store->setBeforeFileWriteForTesting([&](const QString& k) { written.append(k); });
    EXPECT_TRUE(store->setData(QByteArray("1"), key));
    EXPECT_EQ(store->data(key), QByteArray("1")) << "shown at once";
    store->waitForWrites();
    EXPECT_EQ(onDisk(key), QByteArray("1"));
    EXPECT_FALSE(store->hasPending(key));
    EXPECT_TRUE(store->appendJournal(QByteArray("entry"), key));
    store->waitForWrites();
    EXPECT_EQ(store->journaledData(key).entries, QList<QByteArray>{QByteArray("entry")});
    EXPECT_EQ(store->unsavedChanges(), 0);
    EXPECT_TRUE(scheduler.tasks.empty()) << "nothing waits for a timer";
    EXPECT_EQ(store->filePath(key), folder + QStringLiteral("/secretary_tasks.json"));
    {
        SecureStore::Batch outer(*store);
        {
            SecureStore::Batch inner(*store);
            for (int i = 0; i < 10; ++i) store->setData(QByteArray::number(i), key);
            store->setData(QByteArray("x"), QStringLiteral("other"));
        }
        EXPECT_EQ(store->data(key), QByteArray("9")) << "read from the cache";
    }
    store->waitForWrites();
    EXPECT_EQ(onDisk(key), QByteArray("9"));
    EXPECT_EQ(onDisk(QStringLiteral("other")), QByteArray("x"));
    EXPECT_EQ(store->unsavedChanges(), 0);
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("other"), key, key}));
    store->setBeforeFileWriteForTesting({});

    SecureStore real(folder + QStringLiteral("2"), preferences, protection);
    EXPECT_TRUE(real.setData(QByteArray("v"), QStringLiteral("k")));
    QFuture<void> done = real.written();
    done.waitForFinished();
    EXPECT_EQ(protection.readFile(real.filePath(QStringLiteral("k"))).data, QByteArray("v"));
    EXPECT_TRUE(real.written().isFinished()) << "nothing left to wait for";

    EXPECT_TRUE(store->setEncodedData([] { return std::optional<QByteArray>("brief"); }, QStringLiteral("brief"),
                                      SecureStore::Change::derived));
    ASSERT_EQ(scheduler.tasks.size(), 1u);
    EXPECT_EQ(scheduler.tasks[0].delay, std::chrono::milliseconds(400));
    store->waitForWrites();
    EXPECT_FALSE(QFile::exists(store->filePath(QStringLiteral("brief")))) << "a derived value waits for its burst";
    scheduler.runAll();
    EXPECT_EQ(onDisk(QStringLiteral("brief")), QByteArray("brief"));
}

// A change writes what it needs: a derived value of another key stays for its timer (it
// may be large), but one that the change's journal entry follows is written first.
TEST_F(SecureStoreTest, AChangeLeavesOtherKeysDerivedValuesToTheWorker) {
    const auto value = [](const char* text) {
        return [bytes = QByteArray(text)]() -> std::optional<QByteArray> { return bytes; };
    };
    const auto derived = SecureStore::Change::derived;
    ASSERT_TRUE(store->setEncodedData(value("brief"), QStringLiteral("brief"), derived));
    ASSERT_TRUE(store->setEncodedData(value("whole"), QStringLiteral("list"), derived));
    EXPECT_TRUE(store->setData(QByteArray("x"), QStringLiteral("other")));
    store->waitForWrites();
    EXPECT_TRUE(store->hasPending(QStringLiteral("brief")));
    EXPECT_TRUE(store->hasPending(QStringLiteral("list")));
    EXPECT_TRUE(store->appendJournal(QByteArray("entry"), QStringLiteral("list")));
    store->waitForWrites();
    EXPECT_FALSE(store->hasPending(QStringLiteral("list")));
    EXPECT_EQ(onDisk(QStringLiteral("list")), QByteArray("whole"));
    EXPECT_EQ(store->journaledData(QStringLiteral("list")).entries, QList<QByteArray>{QByteArray("entry")});
    EXPECT_TRUE(store->hasPending(QStringLiteral("brief")));
    scheduler.runAll();
    EXPECT_EQ(onDisk(QStringLiteral("brief")), QByteArray("brief"));
}

// A derived value of a key whose journal entries still wait for the writer (a fold set
// right after a change) does not hold them back for its timer: it goes with them.
TEST_F(SecureStoreTest, JournalEntriesWaitingWhenADerivedValueComesAreWrittenAtOnce) {
    const QString key = QStringLiteral("secretary_tasks");
    store->setData(QByteArray("whole"), key);
    store->waitForWrites();
    {
        SecureStore::Batch batch(*store);  // the entry is still queued when the fold comes
        store->appendJournal(QByteArray("ticked"), key);
        store->setEncodedData([] { return std::optional<QByteArray>("whole, ticked"); }, key,
                              SecureStore::Change::derived);
    }
    store->waitForWrites();
    EXPECT_EQ(store->unsavedChanges(), 0);
    store = makeStore();  // as the next start reads it
    const SecureStore::JournaledValue read = store->journaledData(key);
    EXPECT_TRUE(read.value == QByteArray("whole, ticked") || read.entries.contains(QByteArray("ticked")))
        << read.value.value_or("none").toStdString();
}

// The caller never waits for the disk: a change made while the writer is held in a write
// returns and is shown at once; a waiter goes on only once the writer has written it; the
// changes reach the disk in the order made, the last one winning (a newer value, or a
// deletion).
TEST_F(SecureStoreTest, ChangesReachTheDiskInOrderWithoutTheCallerWaiting) {
    for (bool deleteInstead : {false, true}) {
        SCOPED_TRACE(deleteInstead ? "deletion" : "newer write");
        QSemaphore olderIsWriting, release;
        std::atomic<bool> first{true};
        QStringList order;
        store->setBeforeFileWriteForTesting([&](const QString& k) {
            order.append(k);
            if (first.exchange(false)) {
                olderIsWriting.release();
                release.acquire();
            }
        });
        store->setData(QByteArray("v1"), QStringLiteral("k"));
        olderIsWriting.acquire();  // the writer is in the write of v1
        store->setData(QByteArray("a"), QStringLiteral("a"));
        store->setData(deleteInstead ? std::nullopt : std::optional<QByteArray>("v2"), QStringLiteral("k"));
        EXPECT_EQ(store->data(QStringLiteral("k")), deleteInstead ? std::nullopt : std::optional<QByteArray>("v2"));
        QFuture<void> written = store->written();
        EXPECT_FALSE(written.isFinished()) << "the writer is held before its first file";
        EXPECT_EQ(store->unsavedChanges(), 3);
        release.release();
        written.waitForFinished();
        store->setBeforeFileWriteForTesting({});
        if (deleteInstead) {
            EXPECT_FALSE(QFile::exists(store->filePath(QStringLiteral("k"))));
            EXPECT_EQ(store->data(QStringLiteral("k")), std::nullopt);
        } else {
            EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("v2"));
        }
        EXPECT_EQ(onDisk(QStringLiteral("a")), QByteArray("a"));
        EXPECT_EQ(order.first(), QStringLiteral("k")) << "v1 first";
        EXPECT_FALSE(store->hasPending(QStringLiteral("k")));
        EXPECT_EQ(store->unsavedChanges(), 0);
        store->setData(std::nullopt, QStringLiteral("a"));
        store->waitForWrites();
    }
}

TEST_F(SecureStoreTest, DeletionRemovesCacheAndFileThenMigratesALegacyValue) {
    store->setData(QByteArray("x"), QStringLiteral("k"));
    store->flush();
    store->setData(QByteArray("y"), QStringLiteral("k"));
    EXPECT_TRUE(store->setData(std::nullopt, QStringLiteral("k")));
    EXPECT_EQ(store->data(QStringLiteral("k")), std::nullopt) << "gone at once for readers";
    store->waitForWrites();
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

// A file that cannot be removed (its folder refuses) is a refused change: told, and the
// key's value stays what the disk holds.
TEST_F(SecureStoreTest, ADeletionTheFolderRefusesIsToldAsARefusal) {
    if (::geteuid() == 0) GTEST_SKIP() << "root removes files from a read-only folder";
    DataNotices notices;
    store->setNotices(notices);
    store->setData(QByteArray("x"), QStringLiteral("k"));
    store->waitForWrites();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    store->setData(std::nullopt, QStringLiteral("k"));
    store->waitForWrites();
    ASSERT_TRUE(
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(notices.refusedWrites(), 1u);
    EXPECT_TRUE(notices.lastRefusal().contains(u"could not be written")) << notices.lastRefusal().toStdString();
    EXPECT_TRUE(QFile::exists(store->filePath(QStringLiteral("k"))));
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("x"));
}

// A write the disk refuses (its folder is gone, as a full disk refuses it) is told and
// undone: its change is dropped, the stores read again what is on disk, and nothing of it
// reaches the disk once writes succeed again. Making the change again stores it once.
TEST_F(SecureStoreTest, ARefusedWriteIsUndoneAndNeverWrittenLater) {
    DataNotices notices;
    store->setNotices(notices);
    int reloads = 0;
    store->registerReloader([&] { ++reloads; });
    store->setData(QByteArray("before"), QStringLiteral("k"));
    store->appendJournal(QByteArray("e1"), QStringLiteral("list"));
    store->waitForWrites();
    const QString away = folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(folder, away));
    test::writeFileBytes(folder, "not a folder");  // every write in it fails now

    EXPECT_TRUE(store->setData(QByteArray("refused"), QStringLiteral("k"))) << "the caller does not wait";
    EXPECT_TRUE(store->appendJournal(QByteArray("e2"), QStringLiteral("list")));
    store->waitForWrites();
    EXPECT_EQ(notices.refusedWrites(), 2u);
    EXPECT_TRUE(notices.lastRefusal().contains(u"could not be written")) << notices.lastRefusal().toStdString();
    EXPECT_FALSE(store->hasPending(QStringLiteral("k")));
    EXPECT_EQ(store->unsavedChanges(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return reloads == 1; })) << "the stores read again what is on disk";

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(away, folder));  // space is back
    store->setData(QByteArray("later"), QStringLiteral("other"));
    store->appendJournal(QByteArray("e3"), QStringLiteral("list"));
    store->waitForWrites();
    EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("before"));
    EXPECT_EQ(store->data(QStringLiteral("k")), QByteArray("before"));
    EXPECT_EQ(store->journaledData(QStringLiteral("list")).entries, (QList<QByteArray>{"e1", "e3"}));
    // The user tries again: stored once.
    store->setData(QByteArray("refused"), QStringLiteral("k"));
    store->appendJournal(QByteArray("e2"), QStringLiteral("list"));
    store->waitForWrites();
    EXPECT_EQ(onDisk(QStringLiteral("k")), QByteArray("refused"));
    EXPECT_EQ(store->journaledData(QStringLiteral("list")).entries, (QList<QByteArray>{"e1", "e3", "e2"}));
    EXPECT_EQ(notices.refusedWrites(), 2u);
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
    const QByteArray goodKey = keychain.readAsync(protection.service(), QStringLiteral("data-key")).result().data;

    keychain.saveAsync(protection.service(), QStringLiteral("data-key"), crypto::randomBytes(32)).waitForFinished();
    protection.forgetKey();
    int reloads = 0;
    store->registerReloader([&] { ++reloads; });

    DataNotices notices;
    store->setNotices(notices);
    EXPECT_EQ(store->data(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(store->isLocked(QStringLiteral("k")));
    EXPECT_EQ(loadStoredValue<QStringList>(QStringLiteral("k"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("k.unreadable")), std::nullopt) << "a locked key is not unreadable data";
    ASSERT_TRUE(notices.lock());
    EXPECT_EQ(notices.lock()->problem, KeyProblem::otherKey);
    // Refused, and said so: no caller can report a dropped change as done.
    EXPECT_FALSE(store->setData(QByteArray("[]"), QStringLiteral("k")));
    EXPECT_FALSE(store->setData(std::nullopt, QStringLiteral("k")));
    EXPECT_FALSE(saveStoredValue(QStringList{QStringLiteral("x")}, QStringLiteral("k"), *store));
    EXPECT_EQ(notices.refusedWrites(), 3u);
    EXPECT_TRUE(notices.lastRefusal().contains(QStringLiteral("restore a backup or start fresh")))
        << notices.lastRefusal().toStdString();
    EXPECT_TRUE(store->setData(QByteArray("[]"), QStringLiteral("other"))) << "a key without a file takes writes";
    scheduler.runAll();
    EXPECT_EQ(fileBytes(QStringLiteral("k")), sealed) << "a file that could not be read was changed";

    keychain.saveAsync(protection.service(), QStringLiteral("data-key"), goodKey).waitForFinished();
    protection.forgetKey();
    store->protectedDataDidBecomeAvailable();
    EXPECT_FALSE(store->isLocked(QStringLiteral("k")));
    EXPECT_FALSE(notices.lock());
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

// One byte flipped in a file the data key otherwise opens: the file is damaged, not
// locked. It is kept aside, a warning is logged, and the key starts empty and takes new
// writes, which are there after a restart.
TEST_F(SecureStoreTest, ADamagedFileIsKeptAsideAndItsKeyIsWrittenAgain) {
    QStringList warnings;
    TSAppLogger::setSinkForTesting([&](TSAppLogger::Level, const QString& line) { warnings.append(line); });
    store->setData(QByteArray(R"([{"title":"old"}])"), QStringLiteral("secretary_tasks"));
    store->setData(QByteArray("[]"), QStringLiteral("secretary_notes"));
    store->flush();
    QByteArray bytes = fileBytes(QStringLiteral("secretary_tasks"));
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    ASSERT_TRUE(paths::writeFileAtomically(store->filePath(QStringLiteral("secretary_tasks")), bytes));

    protection.forgetKey();  // a new start
    store = makeStore();
    DataNotices notices;
    store->setNotices(notices);
    EXPECT_EQ(loadStoredValue<QStringList>(QStringLiteral("secretary_tasks"), *store), std::nullopt);
    EXPECT_FALSE(store->isLocked(QStringLiteral("secretary_tasks")));
    const QString asidePath = store->filePath(QStringLiteral("secretary_tasks")) + QStringLiteral(".unreadable");
    QFile aside(asidePath);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), bytes);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("secretary_tasks"))) << warnings[0].toStdString();
    // The window names the store and where its old bytes are.
    EXPECT_EQ(notices.keptAsideItems(),
              (QList<DataNotices::KeptAside>{{QStringLiteral("secretary_tasks"), asidePath}}));
    EXPECT_TRUE(notices.keptAsideText().contains(QStringLiteral("secretary_tasks, kept as ") + asidePath));

    store->setData(QByteArray(R"([{"title":"new"}])"), QStringLiteral("secretary_tasks"));
    store.reset();
    protection.forgetKey();
    store = makeStore();
    EXPECT_EQ(store->data(QStringLiteral("secretary_tasks")), QByteArray(R"([{"title":"new"}])"));
    TSAppLogger::setSinkForTesting({});
}

// The only file of the store is damaged: the key passes its own check, so the file is
// kept aside and the key takes writes again, where it used to stay locked for good.
TEST_F(SecureStoreTest, ADamagedFileAloneInItsFolderIsKeptAsideToo) {
    FileProtection::Options options;
    options.record = &preferences;
    FileProtection checked(keychain, QStringLiteral("app.test.dataprotection.checked"), QStringLiteral("data-key"),
                           options);
    auto alone = std::make_unique<SecureStore>(folder, preferences, checked, scheduler.function());
    alone->setData(QByteArray(R"(["only"])"), QStringLiteral("journal"));
    alone->flush();
    QByteArray bytes = fileBytes(QStringLiteral("journal"));
    bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x10);
    ASSERT_TRUE(paths::writeFileAtomically(alone->filePath(QStringLiteral("journal")), bytes));

    checked.forgetKey();  // a new start
    alone = std::make_unique<SecureStore>(folder, preferences, checked, scheduler.function());
    DataNotices notices;
    alone->setNotices(notices);
    EXPECT_EQ(alone->data(QStringLiteral("journal")), std::nullopt);
    EXPECT_FALSE(alone->isLocked(QStringLiteral("journal")));
    EXPECT_TRUE(QFile::exists(alone->filePath(QStringLiteral("journal")) + QStringLiteral(".unreadable")));
    EXPECT_EQ(notices.keptAsideItems().size(), 1);
    EXPECT_FALSE(notices.lock());
    EXPECT_TRUE(alone->setData(QByteArray("[]"), QStringLiteral("journal")));
}

// A keychain whose reads wait until the test lets them go (a keyring prompt).
class PromptingBackend : public MemoryKeychainBackend {
public:
    KeychainRead read(const QString& service, const QString& account) override {
        answer.acquire();
        return MemoryKeychainBackend::read(service, account);
    }
    QSemaphore answer;
};

// The same data key behind a keyring that prompts: it loads in the background.
struct SlowKey {
    std::shared_ptr<PromptingBackend> prompting = std::make_shared<PromptingBackend>();
    Keychain keychain{prompting};
    FileProtection background;
    SlowKey(Keychain& source, const FileProtection& protection) : background(keychain, protection.service()) {
        prompting->save(protection.service(), QStringLiteral("data-key"),
                        source.readAsync(protection.service(), QStringLiteral("data-key")).result().data);
        background.setLoadInBackground(true);
    }
};

// At start the window does not wait for the data key: the store answers as locked, and
// once the key has arrived its keys unlock and the stores reload.
TEST_F(SecureStoreTest, StoresReloadWhenAKeyLoadedInTheBackgroundArrives) {
    store->setData(QByteArray("kept"), QStringLiteral("k"));
    store.reset();
    SlowKey slowKey(keychain, protection);
    auto& prompting = slowKey.prompting;
    FileProtection& background = slowKey.background;
    SecureStore later(folder, preferences, background, scheduler.function());
    std::optional<QByteArray> reloaded;
    later.registerReloader([&] { reloaded = later.data(QStringLiteral("k")); });

    EXPECT_EQ(later.data(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(later.isLocked(QStringLiteral("k")));
    prompting->answer.release();
    EXPECT_TRUE(test::waitUntil([&] { return reloaded.has_value(); }));
    EXPECT_EQ(reloaded, QByteArray("kept"));
    EXPECT_FALSE(later.isLocked(QStringLiteral("k")));
}

// A change made while the key loads waits for it. A key that cannot be used never comes:
// the change is refused and reported. A locked keyring may still open: the change keeps
// waiting (Try Again saves it), and the keyring's own notice says why.
TEST_F(SecureStoreTest, ChangesWaitingForAKeyThatCannotBeLoadedAreReported) {
    store->setData(QByteArray("kept"), QStringLiteral("k"));
    store->flush();
    const QByteArray sealed = fileBytes(QStringLiteral("k"));
    store.reset();
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "keyring locked" : "keychain failing");
        auto prompting = std::make_shared<PromptingBackend>();
        if (locked)
            prompting->setLocked(true);
        else
            prompting->setFailing(true);
        Keychain slow(prompting);
        FileProtection background(slow, protection.service());
        background.setLoadInBackground(true);
        SecureStore later(folder, preferences, background, scheduler.function());
        DataNotices notices;
        later.setNotices(notices);

        EXPECT_EQ(later.data(QStringLiteral("k")), std::nullopt);
        EXPECT_TRUE(later.setData(QByteArray("changed"), QStringLiteral("other"))) << "the key is only loading";
        EXPECT_EQ(notices.refusedWrites(), 0u);
        prompting->answer.release();
        if (locked) {
            test::drainKeychainThread();
            EXPECT_TRUE(later.hasPending(QStringLiteral("other")));
            EXPECT_EQ(notices.refusedWrites(), 0u);
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return notices.refusedWrites() == 1u; }));
            EXPECT_FALSE(later.hasPending(QStringLiteral("other")));
            EXPECT_TRUE(notices.lastRefusal().contains(QStringLiteral("restore a backup or start fresh")))
                << notices.lastRefusal().toStdString();
        }
        scheduler.runAll();
        QFile kept(later.filePath(QStringLiteral("k")));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), sealed);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/other.json")));
        test::drainKeychainThread();
    }
}

// Quitting before the keyring answered: the changes that wait are counted, a quit's flush
// names their stores (once, for the next start), and a quit that waits for them goes on
// once the key has come and they are written.
TEST_F(SecureStoreTest, ChangesWaitingForTheKeyAtQuitAreNamedAndAWaitingQuitGoesOnOnceTheyAreSaved) {
    store->setData(QByteArray("kept"), QStringLiteral("k"));
    store->flush();
    store.reset();
    SlowKey slowKey(keychain, protection);
    auto& prompting = slowKey.prompting;
    FileProtection& background = slowKey.background;
    SecureStore later(folder, preferences, background, scheduler.function());

    EXPECT_TRUE(later.setData(QByteArray("first"), QStringLiteral("habit_tracker_habits")));
    EXPECT_TRUE(later.setData(QByteArray("second"), QStringLiteral("habit_tracker_habits")));
    EXPECT_TRUE(later.appendJournal(QByteArray("entry"), QStringLiteral("chief_of_staff")));
    EXPECT_EQ(later.unsavedChanges(), 3);
    EXPECT_EQ(later.unsavedKeys(),
              (QStringList{QStringLiteral("chief_of_staff"), QStringLiteral("habit_tracker_habits")}));
    QuitWait wait(later, background);
    EXPECT_EQ(wait.waitingChanges(), 3);
    EXPECT_EQ(QuitWait::waitingText(3), QStringLiteral("Waiting for your keyring to save 3 changes"));
    EXPECT_EQ(QuitWait::waitingText(1), QStringLiteral("Waiting for your keyring to save 1 change"));
    bool done = false;
    wait.whenSaved([&] { done = true; });
    EXPECT_FALSE(done);

    // A quit now cannot write them: it names their stores for the next start, once.
    later.flushAtQuit();
    const QStringList named{QStringLiteral("chief of staff"), QStringLiteral("habit tracker habits")};
    EXPECT_EQ(preferences.stringArray(SecureStore::notSavedRecordKey()), named);
    EXPECT_EQ(later.takeNotSavedAtLastQuit(), named);
    EXPECT_EQ(later.takeNotSavedAtLastQuit(), QStringList());
    EXPECT_FALSE(done);

    // The keyring answers: the changes are written and the quit goes on.
    prompting->answer.release();
    EXPECT_TRUE(test::waitUntil([&] {
        scheduler.runAll();
        return done;
    }));
    EXPECT_EQ(later.unsavedChanges(), 0);
    EXPECT_EQ(later.data(QStringLiteral("habit_tracker_habits")), QByteArray("second"));
    EXPECT_EQ(later.journaledData(QStringLiteral("chief_of_staff")).entries, QList<QByteArray>{QByteArray("entry")});
    test::drainKeychainThread();
}

// A derived value (the next start makes it again) keeps no quit waiting and is named to
// nobody, but is written once the key comes; a change the user made to the same key
// still waits, also when a derived value follows it.
TEST_F(SecureStoreTest, DerivedValuesKeepNoQuitWaitingUnlessAChangeTheUserMadeWaitsWithThem) {
    store->setData(QByteArray("kept"), QStringLiteral("k"));
    store->flush();
    store.reset();
    SlowKey slowKey(keychain, protection);
    FileProtection& background = slowKey.background;
    SecureStore later(folder, preferences, background, scheduler.function());
    const auto bytes = [](const char* text) {
        return [value = QByteArray(text)]() -> std::optional<QByteArray> { return value; };
    };
    const auto derived = SecureStore::Change::derived;

    EXPECT_TRUE(later.setEncodedData(bytes("brief"), QStringLiteral("chief_of_staff"), derived));
    EXPECT_EQ(later.unsavedChanges(), 0);
    QuitWait wait(later, background);
    bool done = false;
    wait.whenSaved([&] { done = true; });
    EXPECT_TRUE(done) << "nothing the user entered waits";
    later.flushAtQuit();
    EXPECT_FALSE(preferences.contains(SecureStore::notSavedRecordKey()));

    EXPECT_TRUE(later.setEncodedData(bytes("fact"), QStringLiteral("chief_of_staff")));
    EXPECT_TRUE(later.setEncodedData(bytes("fact and brief"), QStringLiteral("chief_of_staff"), derived));
    EXPECT_EQ(later.unsavedChanges(), 1);
    EXPECT_EQ(later.unsavedKeys(), QStringList{QStringLiteral("chief_of_staff")});

    slowKey.prompting->answer.release();
    EXPECT_TRUE(test::waitUntil([&] {
        scheduler.runAll();
        return later.unsavedChanges() == 0 && !later.hasPending(QStringLiteral("chief_of_staff"));
    }));
    EXPECT_EQ(later.data(QStringLiteral("chief_of_staff")), QByteArray("fact and brief"));
    test::drainKeychainThread();
}

// A quit with nothing waiting (or with the key at hand) goes on at once and names nothing.
TEST_F(SecureStoreTest, AQuitWithTheKeyAtHandWaitsForNothing) {
    ASSERT_TRUE(protection.prepareKey().ok());
    EXPECT_TRUE(store->setData(QByteArray("x"), QStringLiteral("notes")));
    QuitWait wait(*store, protection);
    EXPECT_EQ(wait.waitingChanges(), 0) << "the key is at hand: the quit's flush writes it";
    bool done = false;
    wait.whenSaved([&] { done = true; });
    EXPECT_TRUE(done);
    store->flushAtQuit();
    EXPECT_EQ(store->unsavedChanges(), 0);
    EXPECT_EQ(onDisk(QStringLiteral("notes")), QByteArray("x")) << "quitting waits for the writer";
    EXPECT_FALSE(preferences.contains(SecureStore::notSavedRecordKey()));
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
    DataNotices notices;
    store->setNotices(notices);
    store->setData(QByteArray("abc"), QStringLiteral("organizer_lists_v1"));
    EXPECT_EQ(loadStoredValue<QList<Thing>>(QStringLiteral("organizer_lists_v1"), *store), std::nullopt);
    EXPECT_EQ(store->data(QStringLiteral("organizer_lists_v1.unreadable")), QByteArray("abc"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[general] Couldn't read organizer_lists_v1; kept a backup copy (3 bytes)"));
    EXPECT_EQ(notices.keptAsideItems(),
              (QList<DataNotices::KeptAside>{{QStringLiteral("organizer_lists_v1"),
                                              store->filePath(QStringLiteral("organizer_lists_v1.unreadable"))}}));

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

constexpr int kKillKeys = 6;

QString killFolder() { return QDir(test::homeFolder()).filePath(QStringLiteral("data/SecureData")); }
QString killKeychain() { return QDir(test::homeFolder()).filePath(QStringLiteral("data/keychain.json")); }

QByteArray roundValue(int round) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("round"), round}, {QStringLiteral("fill"), QString(64 * 1024, u'x')}})
        .toJson(QJsonDocument::Compact);
}

// In the child process (started by the test below) this runs before main: it writes
// round 0 of every key, then round 1, and kills itself at the step and write named by
// TESSALY_SECURESTORE_KILL ("<step> <n>"), after printing the key it was writing.
[[maybe_unused]] const bool killWriterChild = [] {
    const QStringList plan = qEnvironmentVariable("TESSALY_SECURESTORE_KILL").split(u' ');
    if (plan.size() != 2) return false;
    Keychain keychain(std::make_shared<FileKeychainBackend>(killKeychain()));
    FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
    Preferences preferences(QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json")));
    SecureStore store(killFolder(), preferences, protection, [](auto, auto) {});
    for (int k = 0; k < kKillKeys; ++k) store.setData(roundValue(0), QStringLiteral("key%1").arg(k));
    store.flush();
    const paths::AtomicWriteStep step = static_cast<paths::AtomicWriteStep>(plan[0].toInt());
    const int killAt = plan[1].toInt();
    int writes = 0;
    paths::setAtomicWriteHookForTesting([&](paths::AtomicWriteStep reached, const QString& path) {
        if (reached == paths::AtomicWriteStep::partlyWritten) ++writes;
        if (reached != step || writes != killAt) return;
        std::printf("%s\n", qPrintable(QFileInfo(path).completeBaseName()));
        std::fflush(stdout);
        ::raise(SIGKILL);
    });
    for (int k = 0; k < kKillKeys; ++k) store.setData(roundValue(1), QStringLiteral("key%1").arg(k));
    store.flush();
    std::_Exit(3);  // not killed: the plan missed
}();

// Kills at chosen points of a flush: halfway into a file, with a file written but not
// yet in place, and right after a file took its place. Every key then holds a whole
// value, the old one or the new one; the leftovers of the cut write are removed when a
// store opens the folder, and never reach a backup.
TEST(SecureStoreKillTest, AWriterKilledAtAnyPointLeavesWholeValues) {
    using Step = paths::AtomicWriteStep;
    struct Case {
        Step step;
        int write;  // which file write of the second round
        int killedKeyRound;
        bool leavesTemporary;
    } cases[] = {
        {Step::partlyWritten, 1, 0, true},
        {Step::beforeRename, 3, 0, true},
        {Step::renamed, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        QDir(killFolder()).removeRecursively();
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_SECURESTORE_KILL"), QStringLiteral("%1 %2").arg(int(c.step)).arg(c.write));
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "exit code " << writer.exitCode();
        const QString killedKey = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
        ASSERT_TRUE(killedKey.startsWith(QStringLiteral("key"))) << killedKey.toStdString();

        const QStringList leftovers = QDir(killFolder()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files);
        EXPECT_EQ(leftovers.size(), c.leavesTemporary ? 1 : 0);

        Keychain keychain(std::make_shared<FileKeychainBackend>(killKeychain()));
        FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
        QList<BackupService::Entry> backedUp;
        BackupService::collect(QFileInfo(killFolder()).absolutePath(), QStringLiteral("SecureData"),
                               QStringLiteral("support"), backedUp, protection);
        EXPECT_EQ(backedUp.size(), kKillKeys) << "only the store's own files are backed up";

        Preferences preferences(QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json")));
        SecureStore reopened(killFolder(), preferences, protection, [](auto, auto) {});
        EXPECT_TRUE(QDir(killFolder()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files).isEmpty());
        for (int k = 0; k < kKillKeys; ++k) {
            const QString key = QStringLiteral("key%1").arg(k);
            const auto bytes = reopened.data(key);
            ASSERT_TRUE(bytes) << key.toStdString();
            const QJsonObject value = QJsonDocument::fromJson(*bytes).object();
            ASSERT_TRUE(value.contains(QStringLiteral("round"))) << key.toStdString() << " is torn";
            EXPECT_EQ(value.value(QStringLiteral("fill")).toString().size(), 64 * 1024);
            if (key == killedKey) {
                EXPECT_EQ(value.value(QStringLiteral("round")).toInt(), c.killedKeyRound);
            }
        }
    }
}

// ---- termination signals -------------------------------------------------------

// In the child: an event loop that quits on termination signals, as the application's,
// and a store with its real delayed flush. It writes a value and says so; the test sends
// the signal long before the delayed flush would run.
[[maybe_unused]] const bool signalledChild = [] {
    if (!qEnvironmentVariableIsSet("TESSALY_SIGNALLED_WRITER")) return false;
    int argc = 1;
    char name[] = "writer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    quitOnTerminationSignals();
    Keychain keychain(std::make_shared<FileKeychainBackend>(killKeychain()));
    FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
    Preferences preferences(QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json")));
    SecureStore store(killFolder(), preferences, protection, [](auto, std::function<void()>) {});  // never by itself
    protection.prepareKey();
    QTimer::singleShot(0, [&] {
        store.setData(QByteArray("changed right before the signal"), QStringLiteral("last"));
        std::printf("changed\n");
        std::fflush(stdout);
    });
    std::_Exit(app.exec() == 0 ? 0 : 4);
}();

TEST(SecureStoreSignalTest, AChangeRightBeforeTermHangupOrInterruptIsOnDisk) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QDir(killFolder()).removeRecursively();
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_SIGNALLED_WRITER"), QStringLiteral("1"));
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(test::waitUntil([&] { return writer.readAllStandardOutput().contains("changed"); }, 20000));
        ::kill(pid_t(writer.processId()), signal);
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);

        Keychain keychain(std::make_shared<FileKeychainBackend>(killKeychain()));
        FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
        EXPECT_EQ(protection.readFile(killFolder() + QStringLiteral("/last.json")).data,
                  QByteArray("changed right before the signal"));
    }
}

// ---- journals ----------------------------------------------------------------------------

namespace journal_tests {

QList<QByteArray> entries(std::initializer_list<const char*> texts) {
    QList<QByteArray> out;
    for (const char* t : texts) out << QByteArray(t);
    return out;
}

}  // namespace journal_tests

// Entries land after the file in their own file, sealed, in order; a second store reads
// the value and its journal back; a whole write starts the journal afresh.
TEST_F(SecureStoreTest, JournalEntriesFollowTheFileUntilTheNextWholeWrite) {
    using journal_tests::entries;
    const QString key = QStringLiteral("big");
    store->setData(QByteArray("base"), key);
    store->flush();
    const QByteArray file = fileBytes(key);
    ASSERT_TRUE(store->appendJournal(QByteArray("one"), key));
    EXPECT_EQ(store->journaledData(key).entries, entries({"one"}));  // from memory before its flush
    store->flush();
    store->appendJournal(QByteArray("two"), key);
    store->flush();
    EXPECT_EQ(fileBytes(key), file);  // the value's file is not rewritten
    QFile journal(store->journalPath(key));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_FALSE(journal.readAll().contains("two"));  // sealed
    journal.close();

    store = makeStore();
    SecureStore::JournaledValue read = store->journaledData(key);
    EXPECT_EQ(read.value, QByteArray("base"));
    EXPECT_EQ(read.entries, entries({"one", "two"}));
    EXPECT_EQ(store->journalLength(key), 2);

    // A whole value holds what came before it; entries after it follow the new file.
    store->setData(QByteArray("folded"), key);
    store->appendJournal(QByteArray("three"), key);
    EXPECT_EQ(store->journaledData(key).entries, entries({"three"}));
    store->flush();
    store = makeStore();
    read = store->journaledData(key);
    EXPECT_EQ(read.value, QByteArray("folded"));
    EXPECT_EQ(read.entries, entries({"three"}));

    // Removing the value removes its journal.
    store->setData(std::nullopt, key);
    store->waitForWrites();
    EXPECT_FALSE(QFile::exists(store->journalPath(key)));
    EXPECT_EQ(store->journaledData(key).value, std::nullopt);
    EXPECT_TRUE(store->journaledData(key).entries.isEmpty());
}

// A kill between a whole write and the removal of the journal before it (or a file put
// back by a restore) leaves a journal of another file: it is ignored. A torn last entry
// ends the journal; the next append cuts it off and goes on after the last whole entry.
TEST_F(SecureStoreTest, AJournalOfAnotherFileIsIgnoredAndATornTailIsCutOff) {
    using journal_tests::entries;
    const QString key = QStringLiteral("big");
    store->setData(QByteArray("v1"), key);
    store->flush();
    store->appendJournal(QByteArray("old entry"), key);
    store->flush();
    QFile journal(store->journalPath(key));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray oldJournal = journal.readAll();
    journal.close();

    store->setData(QByteArray("v2"), key);
    store->flush();
    ASSERT_TRUE(paths::writeFileAtomically(store->journalPath(key), oldJournal));
    store = makeStore();
    EXPECT_EQ(store->journaledData(key).value, QByteArray("v2"));
    EXPECT_TRUE(store->journaledData(key).entries.isEmpty());

    // Two entries on v2, the second torn at each length short of whole.
    store->setData(QByteArray("v3"), key);
    store->flush();
    store->appendJournal(QByteArray("kept"), key);
    store->flush();
    const qint64 afterFirst = QFileInfo(store->journalPath(key)).size();
    store->appendJournal(QByteArray("torn entry"), key);
    store->flush();
    const qint64 whole = QFileInfo(store->journalPath(key)).size();
    for (qint64 cut : {afterFirst + 2, afterFirst + 10, whole - 1}) {
        ASSERT_TRUE(QFile::resize(store->journalPath(key), cut));
        store = makeStore();
        EXPECT_EQ(store->journaledData(key).entries, entries({"kept"})) << cut;
        ASSERT_TRUE(QFile::resize(store->journalPath(key), whole));
    }
    // A damaged byte inside the last entry: it fails to open and ends the journal too.
    {
        QFile f(store->journalPath(key));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(whole - 3);
        f.write("\xff\x00\xff", 3);
    }
    store = makeStore();
    EXPECT_EQ(store->journaledData(key).entries, entries({"kept"}));
    store->appendJournal(QByteArray("after"), key);
    store->flush();
    store = makeStore();
    EXPECT_EQ(store->journaledData(key).entries, entries({"kept", "after"}));
}

// A backup copies files: the journals are folded in first, so the copy holds every change.
TEST_F(SecureStoreTest, FoldingWritesTheOwnersWholeValueWhereAJournalExists) {
    const QString key = QStringLiteral("big");
    QByteArray whole = "base";
    store->registerJournalFolder(key, [&]() -> std::optional<QByteArray> { return whole; });
    store->registerJournalFolder(QStringLiteral("quiet"), []() -> std::optional<QByteArray> { return "never"; });
    store->setData(QByteArray("base"), key);
    store->flush();
    store->appendJournal(QByteArray("+x"), key);
    whole = "base+x";
    store->flush();
    store->foldJournals();
    store->flush();
    EXPECT_EQ(onDisk(key), QByteArray("base+x"));
    EXPECT_FALSE(QFile::exists(store->journalPath(key)));
    EXPECT_FALSE(QFile::exists(store->filePath(QStringLiteral("quiet"))));
    EXPECT_EQ(store->journalLength(key), 0);
}

// Qt's image conversions and scaling on the UI thread split their work over Qt's global
// pool and wait for it: with every thread of that pool held, a store's read in the
// background still runs and is handed back (it runs on the application's own workers).
TEST_F(SecureStoreTest, BackgroundReadsDoNotQueueBehindQtsOwnPool) {
    QThreadPool& qtPool = *QThreadPool::globalInstance();
    QSemaphore held;
    QSemaphore release;
    const int threads = qtPool.maxThreadCount();
    for (int i = 0; i < threads; ++i)
        qtPool.start([&] {
            held.release();
            release.acquire();
        });
    ASSERT_TRUE(held.tryAcquire(threads, 5000));

    saveStoredValue(QStringList{QStringLiteral("kept")}, QStringLiteral("k"), *store);
    QObject owner;
    std::optional<std::optional<QStringList>> read;
    ts::readOnWorker(
        &owner, [s = store.get()] { return loadStoredValue<QStringList>(QStringLiteral("k"), *s); },
        [&](QObject&, std::optional<QStringList> value) { read = std::move(value); });
    const bool arrived = test::waitUntil([&] { return read.has_value(); }, 5000);
    release.release(threads);
    qtPool.waitForDone();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(*read, std::optional<QStringList>(QStringList{QStringLiteral("kept")}));
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

// Deleting a key erases what was kept aside of it: its damaged files moved aside, and the
// undecodable value a reader kept under "<key>.unreadable". Other keys' copies stay.
TEST_F(SecureStoreTest, DeletingAKeyErasesTheCopiesKeptAsideOfIt) {
    const QString key = QStringLiteral("crm_contacts");
    store->setData(QByteArray("not a list"), key);
    EXPECT_EQ(loadStoredValue<QStringList>(key, *store), std::nullopt);  // kept under "<key>.unreadable"
    store->flush();
    const QString file = store->filePath(key);
    const QStringList asides{file + QStringLiteral(".unreadable"), file + QStringLiteral(".unreadable.2"),
                             store->filePath(key + QStringLiteral(".unreadable")) + QStringLiteral(".unreadable"),
                             store->filePath(QStringLiteral("crm_tags")) + QStringLiteral(".unreadable")};
    for (const QString& aside : asides) ASSERT_TRUE(paths::writeFileAtomically(aside, "old"));
    ASSERT_TRUE(QFile::exists(store->filePath(key + QStringLiteral(".unreadable"))));

    EXPECT_TRUE(store->setData(std::nullopt, key));
    store->waitForWrites();
    QStringList left = QDir(folder).entryList(QDir::Files).filter(QStringLiteral("crm_"));
    EXPECT_EQ(left, QStringList{QStringLiteral("crm_tags.json.unreadable")});
    EXPECT_EQ(store->data(key + QStringLiteral(".unreadable")), std::nullopt);

    // The same when the deletion meets a write under way.
    store->setData(QByteArray("v"), key);
    ASSERT_TRUE(paths::writeFileAtomically(file + QStringLiteral(".unreadable"), "old"));
    QSemaphore writing, release;
    std::atomic<bool> once{true};
    store->setBeforeFileWriteForTesting([&](const QString&) {
        if (once.exchange(false)) {
            writing.release();
            release.acquire();
        }
    });
    store->setData(QByteArray("w"), QStringLiteral("other"));
    writing.acquire();
    EXPECT_TRUE(store->setData(std::nullopt, key));
    release.release();
    store->waitForWrites();
    store->setBeforeFileWriteForTesting({});
    left = QDir(folder).entryList(QDir::Files);
    EXPECT_FALSE(left.contains(QStringLiteral("crm_contacts.json"))) << left.join(u' ').toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral("crm_contacts.json.unreadable"))) << left.join(u' ').toStdString();
}

}  // namespace
}  // namespace ts
