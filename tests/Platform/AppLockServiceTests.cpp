/*
 * Drives the app lock service over an in-memory keychain, a preferences file in the test's home
 * folder and a clock that moves only when a test moves it. The settings live in the preferences,
 * while the salted passcode and the record of failures live in the keychain. Keychain answers
 * arrive from another thread, so a new service first reports an unknown state and the fixture
 * waits for that to end. A restart is played by draining the keychain thread and building a second
 * service over the same storage.
 */
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSemaphore>

namespace {

using Interval = TSAppLockService::AutoLockInterval;
using Outcome = TSAppLockService::VerifyOutcome;

const QString kService = QStringLiteral("test.lock");
// Keeps the key derivation quick in tests. The number is written into the stored passcode, where a
// test below looks for it.
constexpr int kFastIterations = 1000;

// Preferences and Keychain that outlive one service, so a test can "restart" it.
struct LockFixture : testing::Test {
    // Members are initialised in the order they are declared, so the path has to precede the
    // preferences and the backend the keychain.
    QString prefsPath = QDir(ts::test::homeFolder()).filePath(QStringLiteral("lock-prefs.json"));
    ts::Preferences preferences{prefsPath};
    // Shared with the keychain, so a test can lock the backend or make it fail while a service is
    // using it.
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    QDateTime clock = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

    // The body runs before the members are destroyed, so work still queued on the keychain thread
    // is finished while the backend exists.
    ~LockFixture() override { ts::test::drainKeychainThread(); }

    // A service whose stored state has arrived from the keychain thread.
    std::unique_ptr<TSAppLockService> makeService() {
        // The service reads the fixture's clock through the lambda, so advance() takes effect on a
        // service that is already running.
        auto service = std::make_unique<TSAppLockService>(
            preferences, keychain, kService, [this] { return clock; }, kFastIterations);
        // Without this wait a test could act while the state is still unknown, before the passcode
        // and the failures have been read.
        EXPECT_TRUE(ts::test::waitUntil(
            [&] { return service->passcodeStatus().state != TSAppLockService::PasscodeState::unknown; }));
        return service;
    }
    void advance(qint64 seconds) { clock = clock.addSecs(seconds); }
    Outcome verify(TSAppLockService& service, const QString& passcode) {
        return ts::test::run(service.verify(passcode)).outcome;
    }
    bool setPasscode(TSAppLockService& service, const QString& passcode) {
        return ts::test::run(service.setPasscode(passcode)).ok;
    }
    // Reads the raw bytes past the service; result() blocks until the keychain thread has
    // answered.
    QByteArray stored(const QString& account) { return keychain.readAsync(kService, account).result().data; }
};

TEST_F(LockFixture, storedSettingsAndTheirDefaults) {
    auto fresh = makeService();
    EXPECT_FALSE(fresh->appLockEnabled());
    EXPECT_FALSE(fresh->requireBiometric());
    EXPECT_EQ(fresh->autoLockInterval(), Interval::immediately);
    EXPECT_TRUE(fresh->hidePreviewInSwitcher());
    EXPECT_TRUE(fresh->screenshotProtection());
    EXPECT_FALSE(fresh->isAppLocked());
    EXPECT_TRUE(fresh->isAuthenticated());
    EXPECT_TRUE(preferences.keys().isEmpty()) << "creation writes nothing back";

    // No interval has this text, and "no" below is a string and not a boolean. Both are values the
    // service cannot use, so it falls back to its defaults, "immediately" and a hidden preview.
    preferences.set(QStringLiteral("ts_auto_lock_interval"), QStringLiteral("2 Minutes"));
    preferences.set(QStringLiteral("ts_hide_preview"), QStringLiteral("no"));
    preferences.set(QStringLiteral("ts_app_lock_enabled"), true);
    auto stored = makeService();
    EXPECT_EQ(stored->autoLockInterval(), Interval::immediately);
    EXPECT_TRUE(stored->hidePreviewInSwitcher());
    EXPECT_TRUE(stored->isAppLocked()) << "opens locked while the lock is on";
    EXPECT_FALSE(stored->isAuthenticated());

    // A setter writes through at once, and the interval is stored as its readable text, not as a
    // number.
    stored->setAutoLockInterval(Interval::fiveMinutes);
    stored->setScreenshotProtection(false);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("ts_auto_lock_interval")), QStringLiteral("5 Minutes"));
    EXPECT_EQ(preferences.boolValue(QStringLiteral("ts_screenshot_protection")), false);
}

// The lockout table, checked across a restart in the middle of it.
TEST_F(LockFixture, failuresBringAnEscalatingLockoutThatSurvivesARestart) {
    preferences.set(QStringLiteral("ts_app_lock_enabled"), true);
    auto service = makeService();
    ASSERT_TRUE(setPasscode(*service, QStringLiteral("2468")));

    // The first four failures bring no lockout; the fifth, below, brings the first one of 60
    // seconds.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(verify(*service, QStringLiteral("0000")), Outcome::wrongPasscode);
        EXPECT_FALSE(service->lockoutEndTime()) << "failure " << i;
    }
    EXPECT_EQ(verify(*service, QStringLiteral("0000")), Outcome::wrongPasscode);
    EXPECT_EQ(service->lockoutEndTime(), clock.addSecs(60));

    // During the lockout even the right passcode is refused, without counting.
    advance(30);
    EXPECT_EQ(verify(*service, QStringLiteral("2468")), Outcome::lockedOut);
    // Still 5: an attempt refused by the lockout is not a failure, so trying during the wait does
    // not make it longer.
    EXPECT_EQ(service->failedAttempts(), 5);
    EXPECT_TRUE(service->isAppLocked());
    EXPECT_EQ(service->lockoutSecondsRemaining(), 30);

    // A restart keeps the count and the running lockout.
    ts::test::drainKeychainThread();
    // The queued writes were finished just before, so the new service finds the latest count and
    // the end of the lockout.
    service = makeService();
    EXPECT_EQ(service->failedAttempts(), 5);
    EXPECT_EQ(verify(*service, QStringLiteral("2468")), Outcome::lockedOut);

    // Each later failure, once the last lockout ended, locks longer: 2, 3 … 9, then 10 minutes.
    const std::vector<int> minutes{2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
    // The index i stands for failure 6 + i. The length is the failure number less 4, in minutes
    // and at most 10: failure 6 locks for 2, failure 13 for 9 and failure 14 for 10, as do 15 and
    // 16.
    for (size_t i = 0; i < minutes.size(); ++i) {
        // Exactly the end of the lockout, which already counts as over: the attempt is judged as a
        // wrong passcode and not refused.
        clock = *service->lockoutEndTime();
        EXPECT_EQ(verify(*service, QStringLiteral("1111")), Outcome::wrongPasscode);
        EXPECT_EQ(service->lockoutEndTime(), clock.addSecs(minutes[i] * 60)) << "failure " << 6 + i;
        if (i == 4) {  // and once more mid-way
            ts::test::drainKeychainThread();
            service = makeService();
        }
    }
    // The five failures from the start and the eleven from the loop; the restart in between lost
    // none of them.
    EXPECT_EQ(service->failedAttempts(), 16);

    clock = service->lockoutEndTime()->addSecs(1);
    EXPECT_TRUE((verify(*service, QStringLiteral("2468")) == Outcome::unlocked));
    EXPECT_FALSE(service->isAppLocked());
    EXPECT_TRUE(service->isAuthenticated());
    EXPECT_EQ(service->failedAttempts(), 0);
    EXPECT_FALSE(service->lockoutEndTime());
    // Unlocking counts as activity, so the time for the automatic lock starts from here.
    EXPECT_EQ(service->lastActiveDate(), clock);

    ts::test::drainKeychainThread();
    // The cleared record has to be stored as well, or a restart would bring the old count back.
    service = makeService();
    EXPECT_EQ(service->failedAttempts(), 0);
    EXPECT_FALSE(service->lockoutEndTime());
}

TEST_F(LockFixture, withoutAStoredPasscodeEveryCheckFailsAndCounts) {
    auto service = makeService();
    // With no passcode stored, an attempt gets the same answer and leads to the same lockout as a
    // wrong one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(verify(*service, QStringLiteral("0000")), Outcome::wrongPasscode);
    EXPECT_EQ(service->lockoutEndTime(), clock.addSecs(60));
}

// A Keychain that cannot answer never opens the lock and counts nothing.
TEST_F(LockFixture, aKeychainThatCannotAnswerKeepsTheApplicationLocked) {
    preferences.set(QStringLiteral("ts_app_lock_enabled"), true);
    auto service = makeService();
    ASSERT_TRUE(setPasscode(*service, QStringLiteral("1357")));

    // The first pass has a locked keychain that does not fail, the second an unlocked one that
    // fails. The passcode given is the right one, so a refusal can only come from the store.
    for (bool locked : {true, false}) {
        backend->setLocked(locked);
        backend->setFailing(!locked);
        const auto result = ts::test::run(service->verify(QStringLiteral("1357")));
        EXPECT_EQ(result.outcome, Outcome::storeError);
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_EQ(service->passcodeStatus().state, TSAppLockService::PasscodeState::unreadable);
        EXPECT_FALSE(service->unlockWithoutPasscode()) << "an unreadable store is not \"no passcode\"";
        EXPECT_TRUE(service->isAppLocked());
        EXPECT_EQ(service->failedAttempts(), 0);
    }
    backend->setFailing(false);

    // A damaged item is no way in either.
    keychain.saveAsync(kService, QStringLiteral("ts_app_passcode_hash"), QByteArray("1357")).waitForFinished();
    // The stored bytes equal the passcode itself but lack the expected form. They are reported as
    // a store error, not compared and not counted as a wrong passcode.
    EXPECT_EQ(verify(*service, QStringLiteral("1357")), Outcome::storeError);
    EXPECT_TRUE(service->isAppLocked());
}

TEST_F(LockFixture, thePasscodeIsKeptSaltedInTheKeychainOnly) {
    auto service = makeService();
    ASSERT_TRUE(setPasscode(*service, QStringLiteral("4321")));
    const QByteArray first = stored(QStringLiteral("ts_app_passcode_hash"));
    ASSERT_TRUE(setPasscode(*service, QStringLiteral("4321")));
    const QByteArray second = stored(QStringLiteral("ts_app_passcode_hash"));
    EXPECT_NE(first, second) << "a fresh salt each time";
    // The stored text has four parts separated by "$": the scheme, the iteration count, the salt
    // and the derived key.
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$1000$"));
    // The result has three values: true or false for a well-formed entry, and nullopt for text
    // that is not in the stored form at all.
    EXPECT_EQ(TSAppLockService::passcodeMatches(QStringLiteral("4321"), QString::fromUtf8(first)), true);
    EXPECT_EQ(TSAppLockService::passcodeMatches(QStringLiteral("4322"), QString::fromUtf8(first)), false);
    // The unsalted digest of the old form is not accepted as a stored passcode.
    EXPECT_EQ(
        TSAppLockService::passcodeMatches(
            QStringLiteral("4321"), QStringLiteral("fe2592b42a727e977f055947385b709cc82b16b9a87f88c6abf3900d65d0cdc3")),
        std::nullopt);

    preferences.set(QStringLiteral("ts_app_lock_enabled"), true);
    verify(*service, QStringLiteral("0000"));  // a failure is stored too
    ts::test::drainKeychainThread();
    // Nothing of the passcode reaches a preference or data file.
    const QString salt = QString::fromUtf8(second).section(u'$', 2, 2);
    // Counting from 0, part 2 is the salt and part 3 the key. They come from the second save, the
    // one now in the keychain.
    const QString key = QString::fromUtf8(second).section(u'$', 3, 3);
    // Walks the whole home folder, where the preferences file also lives, so a value written to
    // any file there would be found.
    QDirIterator files(ts::test::homeFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(salt.toLatin1())) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(key.toLatin1())) << file.fileName().toStdString();
        // The name under which the failures are kept; like the passcode, the count belongs in the
        // keychain.
        EXPECT_FALSE(bytes.contains("ts_app_lock_failures")) << file.fileName().toStdString();
    }
}

TEST_F(LockFixture, removingThePasscodeTurnsTheLockOff) {
    auto service = makeService();
    ASSERT_TRUE(setPasscode(*service, QStringLiteral("1234")));
    service->setAppLockEnabled(true);
    // A locked keychain refuses the removal. The passcode is then still stored, so the lock has to
    // stay on as well.
    backend->setLocked(true);
    const auto refused = ts::test::run(service->removePasscode());
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(service->appLockEnabled());
    backend->setLocked(false);
    EXPECT_TRUE(ts::test::run(service->removePasscode()).ok);
    // Removing the passcode also switches the lock off, in the service and in the preferences, so
    // no lock is left on without a passcode.
    EXPECT_FALSE(service->appLockEnabled());
    EXPECT_EQ(preferences.boolValue(QStringLiteral("ts_app_lock_enabled")), false);
    EXPECT_EQ(service->passcodeStatus().state, TSAppLockService::PasscodeState::notSet);
}

TEST_F(LockFixture, autoLockLocksOnlyAfterATimedIntervalAway) {
    struct Case {
        bool enabled;
        Interval interval;
        qint64 away;
        bool locks;
    };
    // The time away has to exceed the interval: with one minute, 60 seconds do not lock and 61 do.
    // Fifteen minutes are 900 seconds, so 899 stay below the limit.
    const Case cases[] = {
        {false, Interval::oneMinute, 3600, false},
        {true, Interval::never, 36000, false},
        {true, Interval::oneMinute, 60, false},
        {true, Interval::oneMinute, 61, true},
        {true, Interval::thirtySeconds, 31, true},
        {true, Interval::fifteenMinutes, 899, false},
        // A switch to another window under "Immediately" is not leaving.
        {true, Interval::immediately, 3600, false},
    };
    for (const Case& c : cases) {
        preferences.removeAll();  // each case starts unlocked
        // Made after the preferences were cleared, because a service that finds the lock switched
        // on starts out locked.
        auto service = makeService();
        service->setAppLockEnabled(c.enabled);
        service->setAutoLockInterval(c.interval);
        // Marks the moment of leaving; checkAutoLock() measures the time away from here once the
        // clock has moved.
        service->recordLastActive();
        advance(c.away);
        service->checkAutoLock();
        EXPECT_EQ(service->isAppLocked(), c.locks) << ts::rawValue(c.interval).toStdString() << " after " << c.away;
    }

    preferences.removeAll();
    auto service = makeService();
    service->lock();
    EXPECT_FALSE(service->isAppLocked()) << "lock() does nothing while the lock is off";
    service->setAppLockEnabled(true);
    service->lock();
    EXPECT_TRUE(service->showsLockScreen());
}

// A window left unfocused locks by itself once a timed interval has passed; coming back
// in time stops that.
TEST_F(LockFixture, theAwayTimerRunsOnlyWhileAwayUnderATimedInterval) {
    auto service = makeService();
    service->setAppLockEnabled(true);
    service->setAutoLockInterval(Interval::fiveMinutes);
    service->recordLastActive();
    // Five minutes are 300000 ms, and one more is added because the lock needs strictly more than
    // the interval to have passed.
    EXPECT_EQ(service->awayTimerMilliseconds(), 300001);
    advance(10);
    // Plays the return after 10 seconds: far below the interval, so it stops the timer and leaves
    // the service unlocked.
    service->checkAutoLock();
    EXPECT_EQ(service->awayTimerMilliseconds(), std::nullopt);
    EXPECT_FALSE(service->isAppLocked());
    service->setAutoLockInterval(Interval::immediately);
    service->recordLastActive();
    // "Immediately" has no length of time to wait for, so leaving starts no timer.
    EXPECT_EQ(service->awayTimerMilliseconds(), std::nullopt);
}

// A keyring that asks the user: the service comes up at once, locked, with its state
// unknown, and nothing opens the lock until the keyring has answered.
TEST_F(LockFixture, theKeyringIsNeverWaitedForOnTheUiThread) {
    // A backend whose reads block until the test lets them through, as a keyring does while its
    // dialog is open.
    struct Prompting : ts::MemoryKeychainBackend {
        ts::KeychainRead read(const QString& service, const QString& account) override {
            // Blocks the keychain thread, not the test's own, which is why the service can be
            // built and questioned meanwhile.
            answer.acquire();
            return MemoryKeychainBackend::read(service, account);
        }
        QSemaphore answer;
    };
    auto prompting = std::make_shared<Prompting>();
    // Stored straight through the backend; save() is not overridden, so it does not wait for the
    // semaphore.
    prompting->save(kService, QStringLiteral("ts_app_lock_failures"), R"({"failedAttempts":3})");
    ts::Keychain slow(prompting);
    preferences.set(QStringLiteral("ts_app_lock_enabled"), true);
    // Built without makeService(), which would wait for an answer that this test holds back.
    TSAppLockService service(
        preferences, slow, kService, [this] { return clock; }, kFastIterations);
    EXPECT_TRUE(service.showsLockScreen());
    EXPECT_EQ(service.passcodeStatus().state, TSAppLockService::PasscodeState::unknown);
    EXPECT_EQ(service.passcodeStatus().message, QStringLiteral("Waiting for the keyring…"));
    EXPECT_FALSE(service.unlockWithoutPasscode()) << "not knowing is not \"no passcode\"";

    // Lets two reads through, one for the passcode and one for the failures. Until then the
    // keychain thread stays blocked, and it could not be drained at the end of the test either.
    prompting->answer.release(2);
    ASSERT_TRUE(
        ts::test::waitUntil([&] { return service.passcodeStatus().state == TSAppLockService::PasscodeState::notSet; }));
    EXPECT_EQ(service.failedAttempts(), 3);
    // Now it is known that no passcode is set, so the call refused above succeeds.
    EXPECT_TRUE(service.unlockWithoutPasscode());
}

}  // namespace
