// The same behaviour from every Keychain backend; the Secret Service runs only on the
// private keyring that scripts/test starts (TESSALY_SECRET_SERVICE_TESTS=1).
#include "System/Keychain/Keychain.h"
#include "System/Keychain/KeychainActivity.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QUuid>
#include <sys/stat.h>

namespace ts {
namespace {

// Any kind other than "memory" and "file" falls through to the Secret Service backend, so a new
// kind needs its own branch above the last return, or its tests would run against the keyring.
std::shared_ptr<KeychainBackend> makeBackend(const std::string& kind) {
    if (kind == "memory") return std::make_shared<MemoryKeychainBackend>();
    if (kind == "file")
        return std::make_shared<FileKeychainBackend>(
            QDir(test::homeFolder()).filePath(QStringLiteral("data/keychain.json")));
    return std::make_shared<SecretServiceKeychainBackend>();
}

// Runs each TEST_P body once for each backend kind, the parameter being the kind's name. SetUp
// builds a Keychain over that backend and TearDown empties the two services the test may have
// written to, so a body needs no cleanup of its own.
class KeychainBackendTest : public testing::TestWithParam<std::string> {
protected:
    // These tests drive the synchronous calls the keychain thread makes.
    Keychain::UiThreadCallsAllowed synchronousCalls;
    void SetUp() override {
        if (GetParam() == "secret-service") {
            // GTEST_SKIP returns from SetUp, so the bus is asked for a Secret Service only when
            // the first check found nothing missing, and neither skip gets as far as making the
            // Keychain.
            if (const auto why = test::secretServiceMissing()) GTEST_SKIP() << *why;
            if (!SecretServiceKeychainBackend::isAvailable())
                GTEST_SKIP() << "no Secret Service on the session bus, although scripts/test started one";
        }
        keychain = std::make_unique<Keychain>(makeBackend(GetParam()));
        // Unique names keep runs on a shared keyring apart.
        const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Both names carry the same run id and differ in their prefix, so a test can fill two
        // services that are its own and check that work on one leaves the other alone.
        service = QStringLiteral("app.tessaly.Tessaly.test.") + run;
        other = QStringLiteral("app.tessaly.Tessaly.other.") + run;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped the test, and then the pointer is
        // still null. It is also called after a failed ASSERT, so a test that stops halfway leaves
        // no items on the keyring.
        if (keychain) {
            keychain->removeAll(service);
            keychain->removeAll(other);
        }
    }
    // Null until SetUp is past its skips; test bodies may use it unchecked because they don't run
    // after a skip.
    std::unique_ptr<Keychain> keychain;
    QString service, other;
};

// The steps build on each other: not found, saved, replaced, removed, removed again. They all use
// one account name, which is new to the backend only because the service name is unique.
TEST_P(KeychainBackendTest, SavesReplacesAndRemovesBinarySecrets) {
    EXPECT_EQ(keychain->read(service, QStringLiteral("openai")).status, KeychainStatus::notFound);

    // The length must be given, since the secret starts with a zero byte and a plain C string
    // would end there, leaving nothing. The 11 bytes are 00, 01, the six letters, ff, fe and a
    // last 00, so a backend that cuts at a zero or passes the bytes through UTF-8 fails the
    // comparison.
    const QByteArray binary("\x00\x01secret\xff\xfe\x00", 11);
    ASSERT_TRUE(keychain->save(service, QStringLiteral("openai"), binary).ok());
    KeychainRead r = keychain->read(service, QStringLiteral("openai"));
    ASSERT_TRUE(r.found()) << r.message.toStdString();
    EXPECT_EQ(r.data, binary);

    ASSERT_TRUE(keychain->save(service, QStringLiteral("openai"), "second").ok());
    EXPECT_EQ(keychain->read(service, QStringLiteral("openai")).data, QByteArray("second"));
    // Reading back "second" would also pass if the backend had added another item with the same
    // account; the list shows there is still just one.
    EXPECT_EQ(keychain->accounts(service).accounts, QStringList{QStringLiteral("openai")}) << "a replace adds no item";

    EXPECT_TRUE(keychain->remove(service, QStringLiteral("openai")).ok());
    EXPECT_TRUE(keychain->read(service, QStringLiteral("openai")).notFound());
    // Removing one account that isn't there reports notFound, unlike removeAll, which reports ok
    // for a service without items.
    EXPECT_TRUE(keychain->remove(service, QStringLiteral("openai")).notFound());
}

TEST_P(KeychainBackendTest, AccountsAndRemoveAllStayWithinOneService) {
    // Saved against the alphabet, b before a, so that the list expected below also proves that
    // accounts come back sorted and not in the order they were saved.
    ASSERT_TRUE(keychain->save(service, QStringLiteral("b-mail"), "1").ok());
    ASSERT_TRUE(keychain->save(service, QStringLiteral("a-passcode"), "2").ok());
    // The other service uses an account name that the first one has too. A backend that matched
    // items by account alone would overwrite "2" here, or lose "3" in the removeAll below.
    ASSERT_TRUE(keychain->save(other, QStringLiteral("a-passcode"), "3").ok());

    const KeychainAccounts listed = keychain->accounts(service);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.accounts, (QStringList{QStringLiteral("a-passcode"), QStringLiteral("b-mail")}));

    ASSERT_TRUE(keychain->removeAll(service).ok());
    EXPECT_TRUE(keychain->accounts(service).accounts.isEmpty());
    EXPECT_TRUE(keychain->read(service, QStringLiteral("b-mail")).notFound());
    EXPECT_EQ(keychain->read(other, QStringLiteral("a-passcode")).data, QByteArray("3"));
    EXPECT_TRUE(keychain->removeAll(service).ok()) << "removing an empty service is not an error";
}

// The strings here are the kinds that makeBackend and SetUp compare with, so they must be changed
// together.
INSTANTIATE_TEST_SUITE_P(Backends, KeychainBackendTest, testing::Values("memory", "file", "secret-service"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's test name, so "secret-service" becomes "secretservice"
                             // in it; GetParam() still gives the name with its hyphen.
                             std::erase(name, '-');
                             return name;
                         });

// Locks the keyring's default collection, or unlocks it with the test keyring's password
// (gnome-keyring's own unlock call, so that no prompt is needed).
bool setDefaultCollectionLocked(bool locked) {
    // Every call below blocks until it is answered. The result is true only when the last call got
    // a method reply; a D-Bus error makes it false, and the tests assert on that.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.secrets");
    // The alias path reaches whichever collection is the default, so its real name need not be
    // known.
    const QDBusObjectPath collection(QStringLiteral("/org/freedesktop/secrets/aliases/default"));
    if (locked) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                           QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        // Lock takes an array of object paths, so the single collection goes in a list.
        call << QVariant::fromValue(QList<QDBusObjectPath>{collection});
        return bus.call(call).type() == QDBusMessage::ReplyMessage;
    }
    // Unlocking needs a session first, because the secret sent with it has to name the session it
    // belongs to.
    QDBusMessage open =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
    // The second argument has the D-Bus type variant, so the string is wrapped in QDBusVariant; a
    // bare QString would be sent as a string and not match the method's signature.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = bus.call(open);
    // The session's path is the second value of the reply, so a shorter reply has to stop here,
    // before at(1).
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2) return false;
    const QDBusObjectPath session = qvariant_cast<QDBusObjectPath>(opened.arguments().at(1));
    // The Secret Service's secret is one structure with a fixed order: session path, parameters,
    // value, content type. beginStructure and endStructure make the four values a single argument;
    // without them they would not form the type the call expects.
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << qEnvironmentVariable("TESSALY_TEST_KEYRING_PASSWORD").toUtf8()
           << QStringLiteral("text/plain");
    secret.endStructure();
    QDBusMessage unlock =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                       QStringLiteral("UnlockWithMasterPassword"));
    unlock << QVariant::fromValue(collection) << QVariant::fromValue(secret);
    return bus.call(unlock).type() == QDBusMessage::ReplyMessage;
}

TEST_P(KeychainBackendTest, LockedKeyringIsAnErrorNotMissing) {
    if (GetParam() != "secret-service") GTEST_SKIP() << "the memory backend's lock is tested below";
    ASSERT_TRUE(keychain->save(service, QStringLiteral("a"), "old").ok());
    ASSERT_TRUE(setDefaultCollectionLocked(true));
    // Both results are only stored while the collection is locked and are checked after it is
    // unlocked. A fatal assertion in between would end the test with the keyring locked, and
    // TearDown and the later tests would meet it that way.
    const KeychainRead r = keychain->read(service, QStringLiteral("a"));
    const KeychainResult saved = keychain->save(service, QStringLiteral("a"), "new");
    ASSERT_TRUE(setDefaultCollectionLocked(false)) << "could not unlock the test keyring again";
    EXPECT_EQ(r.status, KeychainStatus::locked) << r.message.toStdString();
    EXPECT_TRUE(saved.isError());
    // Read once the collection is open again: the refused save must not have replaced the secret
    // or dropped it.
    EXPECT_EQ(keychain->read(service, QStringLiteral("a")).data, QByteArray("old"));
}

TEST(KeychainTest, LockedOrFailingStoreIsAnErrorAndKeepsTheOldSecret) {
    Keychain::UiThreadCallsAllowed synchronousCalls;
    auto backend = std::make_shared<MemoryKeychainBackend>();
    Keychain keychain(backend);
    ASSERT_TRUE(keychain.save(QStringLiteral("s"), QStringLiteral("a"), "old").ok());

    // The two setters have the same signature, so a list of member pointers can run the same
    // checks for each refusal. shared_ptr has no ->* operator, hence the get().
    for (auto refuse : {&MemoryKeychainBackend::setLocked, &MemoryKeychainBackend::setFailing}) {
        (backend.get()->*refuse)(true);
        const KeychainRead r = keychain.read(QStringLiteral("s"), QStringLiteral("a"));
        EXPECT_TRUE(r.isError());
        EXPECT_FALSE(r.notFound()) << "a refusing store must never look empty";
        EXPECT_TRUE(keychain.save(QStringLiteral("s"), QStringLiteral("a"), "new").isError());
        EXPECT_TRUE(keychain.accounts(QStringLiteral("s")).isError());
        (backend.get()->*refuse)(false);
        // This also sets up the next round: the second refusal starts from a working store that
        // still holds "old".
        EXPECT_EQ(keychain.read(QStringLiteral("s"), QStringLiteral("a")).data, QByteArray("old"));
    }
}

TEST(KeychainTest, FileBackendIsPrivateAndNeverOverwritesAFileItCannotRead) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("data/keychain.json"));
    // The backend is used directly, without a Keychain around it, so this test needs no
    // UiThreadCallsAllowed.
    FileKeychainBackend backend(path);
    ASSERT_TRUE(backend.save(QStringLiteral("s"), QStringLiteral("a"), "secret").ok());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type from st_mode and keeps the nine permission bits; 0600 means the
    // owner may read and write, and group and others may do nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"s\": {\"a\": \"c2Vj");  // torn by another writer
    file.close();

    const KeychainRead r = backend.read(QStringLiteral("s"), QStringLiteral("a"));
    // The status must be failed and not notFound, which would tell the caller that the secret
    // doesn't exist.
    EXPECT_EQ(r.status, KeychainStatus::failed);
    // Another account is saved on purpose. A backend that took the broken file for an empty one
    // would write a new file holding only "b", and whatever could still be recovered from the old
    // text would be gone.
    EXPECT_TRUE(backend.save(QStringLiteral("s"), QStringLiteral("b"), "x").isError());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"s\": {\"a\": \"c2Vj")) << "the unreadable file was overwritten";
}

TEST(KeychainTest, StandardInstanceCanBeSwitchedToMemoryForTests) {
    Keychain::UiThreadCallsAllowed synchronousCalls;
    // The returned backend is the one that standard() now uses, so a test can look at what was
    // stored without going through the Keychain.
    auto memory = Keychain::useInMemoryForTesting();
    ASSERT_TRUE(Keychain::standard().save(QStringLiteral("s"), QStringLiteral("a"), "v").ok());
    EXPECT_EQ(memory->read(QStringLiteral("s"), QStringLiteral("a")).data, QByteArray("v"));
    EXPECT_EQ(Keychain::standard().backend()->name(), QStringLiteral("memory"));
}

// A synchronous call on the UI thread is reported (the tests fail on it); the same call
// on the keychain thread is not, and the UI thread reads from memory, at once.
TEST(KeychainTest, TheUiThreadIsToldOffAndReadsFromMemoryOnly) {
    QStringList reported;
    // The handler writes to a local list by reference, so the previous handler has to be put back
    // before the test ends. There is no UiThreadCallsAllowed here, because the reports are what is
    // tested.
    const auto previous = Keychain::setUiThreadCallHandler([&](const QString& call) { reported << call; });
    auto backend = std::make_shared<MemoryKeychainBackend>();
    Keychain keychain(backend);
    // Saved on the backend itself, which doesn't report; the list checked below holds only the two
    // calls made through the Keychain.
    backend->save(QStringLiteral("s"), QStringLiteral("a"), "secret");

    // A reported call is still carried out: the read finds the secret.
    EXPECT_TRUE(keychain.read(QStringLiteral("s"), QStringLiteral("a")).found());
    keychain.save(QStringLiteral("s"), QStringLiteral("b"), "x");
    EXPECT_EQ(reported, (QStringList{QStringLiteral("keychain read on the UI thread"),
                                     QStringLiteral("keychain save on the UI thread")}));
    // From here on the list must stay empty; the check near the end covers the asynchronous and
    // cached calls in between.
    reported.clear();
    EXPECT_EQ(keychain.readAsync(QStringLiteral("s"), QStringLiteral("a")).result().data, QByteArray("secret"));

    keychain.removeAsync(QStringLiteral("s"), QStringLiteral("b")).waitForFinished();
    // The spy is made before the cached reads, so that it can't miss a signal they lead to.
    QSignalSpy arrived(&KeychainActivity::shared(), &KeychainActivity::itemsArrived);
    for (const char* account : {"a", "b"}) {
        const QString name = QString::fromLatin1(account);
        // The calls above may already have put an item in memory, and it would then be answered at
        // once; pending is expected only of one that isn't there yet.
        if (keychain.isCached(QStringLiteral("s"), name)) continue;
        EXPECT_EQ(keychain.cachedRead(QStringLiteral("s"), name).status, KeychainStatus::pending) << account;
    }
    ASSERT_TRUE(test::waitUntil([&] { return keychain.isCached(QStringLiteral("s"), QStringLiteral("a")); }));
    EXPECT_TRUE(test::waitUntil([&] { return arrived.count() > 0; }));
    EXPECT_EQ(keychain.cachedRead(QStringLiteral("s"), QStringLiteral("a")).data, QByteArray("secret"));
    // Memory tells a known absence from an item not yet looked up: the first is notFound, the
    // second pending.
    EXPECT_TRUE(keychain.cachedRead(QStringLiteral("s"), QStringLiteral("b")).notFound()) << "kept by the remove";
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
    Keychain::setUiThreadCallHandler(previous);
}

// Calls run one at a time in their order; a save nobody waits for is read back at once,
// and when the keychain refuses it, memory goes back to what the keychain holds.
TEST(KeychainTest, BackgroundSavesShowAtOnceAndAFailedOneIsUndone) {
    auto backend = std::make_shared<MemoryKeychainBackend>();
    Keychain keychain(backend);
    keychain.saveInBackground(QStringLiteral("s"), QStringLiteral("a"), "one");
    // Nothing is waited for before this read, so the value has to come from memory, whether or not
    // the backend has been written yet.
    EXPECT_EQ(keychain.cachedRead(QStringLiteral("s"), QStringLiteral("a")).data, QByteArray("one"));
    EXPECT_EQ(keychain.readAsync(QStringLiteral("s"), QStringLiteral("a")).result().data, QByteArray("one"));

    // Set only after the read above has finished. As calls run in order, the first save is through
    // by then and "one" is in the backend to go back to.
    backend->setFailing(true);
    // Atomic, so that the callback may set it from another thread. The callback holds it by
    // reference, so the drain below must come before the end of the test.
    std::atomic<bool> told = false;
    keychain.saveInBackground(QStringLiteral("s"), QStringLiteral("a"), "two",
                              [&](const KeychainResult& r) { told = r.isError(); });
    test::drainKeychainThread();
    EXPECT_TRUE(told);
    // The store has to work again before the cached read, or the secret could not be fetched from
    // it afterwards.
    backend->setFailing(false);
    EXPECT_FALSE(keychain.cachedRead(QStringLiteral("s"), QStringLiteral("a")).found()) << "not the refused secret";
    ASSERT_TRUE(test::waitUntil([&] { return keychain.isCached(QStringLiteral("s"), QStringLiteral("a")); }));
    EXPECT_EQ(keychain.cachedRead(QStringLiteral("s"), QStringLiteral("a")).data, QByteArray("one"));
}

// The window's account of the keyring: quiet while it answers, "waiting" once a call
// takes longer than a moment, the reason once it refused, quiet again on "Try Again".
TEST(KeychainActivityTest, SaysWhileACallWaitsAndWhenTheKeyringRefused) {
    // Stands in for a keyring that asks the user: each read blocks until the test releases a
    // permit. Only read is overridden, so saves go through at once.
    struct Prompting : MemoryKeychainBackend {
        KeychainRead read(const QString& service, const QString& account) override {
            answer.acquire();
            // The store is asked after the permit arrives, so whether it is locked at that moment
            // decides the answer, not how it was when the read began.
            return MemoryKeychainBackend::read(service, account);
        }
        // Starts with no permits, so the first read blocks. The test releases 1, 2 and 1 permits
        // for its four reads; another read would need one more, or it would wait forever.
        QSemaphore answer;
    };
    auto prompting = std::make_shared<Prompting>();
    Keychain keychain(prompting);
    KeychainActivity& activity = KeychainActivity::shared();
    activity.setPatience(50);
    EXPECT_EQ(activity.state(), KeychainActivity::State::answering);
    EXPECT_TRUE(activity.notice().isEmpty());

    auto reading = keychain.readAsync(QStringLiteral("s"), QStringLiteral("a"));
    ASSERT_TRUE(test::waitUntil([&] { return activity.state() == KeychainActivity::State::waiting; }));
    EXPECT_EQ(activity.notice(), QStringLiteral("Waiting for the keyring…"));
    // Locked before the release, so that the waiting read wakes up to a locked store; the other
    // way round it could get through first.
    prompting->setLocked(true);
    prompting->answer.release();
    ASSERT_TRUE(test::waitUntil([&] { return activity.state() == KeychainActivity::State::refused; }));
    EXPECT_TRUE(activity.notice().startsWith(QStringLiteral("Your keyring stayed locked")));

    // An item not found says nothing about the lock; one read says the keyring is open.
    prompting->setLocked(false);
    // One permit is for the missing item, the other for the read made after the store is locked
    // again.
    prompting->answer.release(2);
    keychain.readAsync(QStringLiteral("s"), QStringLiteral("missing")).waitForFinished();
    // Lets the keychain thread finish before the state is compared, so that "still refused" isn't
    // just a check made too early.
    test::drainKeychainThread();
    EXPECT_EQ(activity.state(), KeychainActivity::State::refused);
    QSignalSpy retried(&activity, &KeychainActivity::retryRequested);
    activity.retry();
    // Checked without waiting: retry() changes the state itself and needs no keychain call to
    // succeed first.
    EXPECT_EQ(activity.state(), KeychainActivity::State::answering);
    EXPECT_EQ(retried.count(), 1);
    // Gives the last read something to find. It has to come before the lock, as a locked store
    // refuses saves.
    prompting->save(QStringLiteral("s"), QStringLiteral("a"), "x");
    prompting->setLocked(true);
    keychain.readAsync(QStringLiteral("s"), QStringLiteral("a")).waitForFinished();
    ASSERT_TRUE(test::waitUntil([&] { return activity.state() == KeychainActivity::State::refused; }));
    prompting->setLocked(false);
    // Released ahead of the read, because result() blocks this thread and nothing else would
    // release it.
    prompting->answer.release();
    EXPECT_TRUE(keychain.readAsync(QStringLiteral("s"), QStringLiteral("a")).result().found());
    // This time retry() isn't called: a read that finds its item is enough to end the refused
    // state.
    EXPECT_TRUE(test::waitUntil([&] { return activity.state() == KeychainActivity::State::answering; }));
    // The activity object is shared by the whole process, so the shortened patience must not stay
    // for other tests.
    activity.setPatience(400);
}

}  // namespace
}  // namespace ts
