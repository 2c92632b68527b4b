/*
 * Decides when the app locks and unlocks, from settings in the preferences and a passcode digest
 * and failure count in the Keychain. load(), verify() and setPasscode() do their slow work in
 * lambdas on the keychain thread; these capture copies and the Keychain pointer but not the
 * service, and each coroutine checks a QPointer before it touches members again. load() and
 * verify() pass what they read to apply(), which takes over the stored failure count once; after
 * that the count in memory leads and saveFailureState() writes it back.
 */
#include "Tessaly/Platform/TSAppLockService.h"

#include "System/Authentication/BiometricAuthentication.h"
#include "System/FileProtection/Crypto.h"
#include "System/Foundation/Json.h"
#include "System/Keychain/Keychain.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// First field of the stored digest. passcodeMatches() rejects any other value, so changing it
// makes passcodes that are already stored read as damaged.
const QString kDigestScheme = QStringLiteral("pbkdf2-sha256");

QString key(const char* k) { return QString::fromLatin1(k); }

// The text the user reads when the Keychain cannot answer.
QString unreadableText(const ts::KeychainResult& result) {
    switch (result.status) {
    case ts::KeychainStatus::locked: return QStringLiteral("Your keyring is locked. Unlock it, then try again.");
    case ts::KeychainStatus::unavailable:
        return QStringLiteral("Your keyring can't be reached. Tessaly stays locked until it can check your passcode.");
    default:
        return QStringLiteral("Your keyring couldn't be read. Tessaly stays locked until it can check your passcode.");
    }
}

const QString kDamagedText = QStringLiteral("The stored passcode is damaged. Tessaly stays locked.");

}  // namespace

// The lock's Keychain items as read on the keychain thread.
struct TSAppLockService::Stored {
    ts::KeychainRead passcode;
    // Left empty once the failure state has been loaded, which tells apply() to keep the count in
    // memory.
    std::optional<ts::KeychainRead> failures;  // when asked for
    // Empty in two cases: no passcode was found, or the stored text is damaged. verify() tells
    // them apart by passcode.found().
    std::optional<bool> matches;               // a checked passcode against the stored digest
};

TSAppLockService& TSAppLockService::shared() {
    // Created with new and not deleted here, so leaving the process does not run its destructor
    // during static destruction.
    static TSAppLockService* service = [] {
        auto* made =
            new TSAppLockService(ts::Preferences::standard(), ts::Keychain::standard(), ts::bundleIdentifier());
        // The user's "Try Again" after the keyring refused reads the lock's items anew.
        connect(&ts::KeychainActivity::shared(), &ts::KeychainActivity::retryRequested, made,
                &TSAppLockService::reload);
        return made;
    }();
    return *service;
}

TSAppLockService::TSAppLockService(ts::Preferences& preferences, ts::Keychain& keychain, QString service, Clock clock,
                                   int iterations, QObject* parent)
    : QObject(parent),
      m_preferences(preferences),
      m_keychain(keychain),
      m_service(std::move(service)),
      m_clock(std::move(clock)),
      m_iterations(iterations) {
    m_lastActiveDate = now();
    m_appLockEnabled = preferences.boolValue(key(kAppLockEnabledKey), false);
    m_requireBiometric = preferences.boolValue(key(kRequireBiometricKey), false);
    // A missing or unknown stored text falls back to immediately.
    m_autoLockInterval =
        ts::enumFromRawOr(preferences.stringValue(key(kAutoLockIntervalKey), QString()), AutoLockInterval::immediately);
    m_hidePreviewInSwitcher = preferences.boolValue(key(kHidePreviewKey), true);
    m_screenshotProtection = preferences.boolValue(key(kScreenshotProtectionKey), true);
    // With the lock on, a fresh start is locked before anything has been read from the Keychain.
    if (m_appLockEnabled) {
        m_isAppLocked = true;
        m_isAuthenticated = false;
    }
    // Set before load(), so that the Keychain's answer replaces it and not the reverse. The
    // struct's default state is notSet, which would let unlockWithoutPasscode() open the app
    // before the Keychain has answered.
    m_passcode = {PasscodeState::unknown, ts::KeychainActivity::waitingText()};
    load();
    m_awayTimer.setSingleShot(true);
    connect(&m_awayTimer, &QTimer::timeout, this, &TSAppLockService::checkAutoLock);
}

QDateTime TSAppLockService::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void TSAppLockService::writeBool(const char* k, bool value) { m_preferences.set(key(k), value); }

// Leaves the locked flag alone: turning the setting off hides the lock screen because
// showsLockScreen() needs both, and turning it on does not lock by itself.
void TSAppLockService::setAppLockEnabled(bool on) {
    m_appLockEnabled = on;
    writeBool(kAppLockEnabledKey, on);
    Q_EMIT changed();
}

void TSAppLockService::setRequireBiometric(bool on) {
    m_requireBiometric = on;
    writeBool(kRequireBiometricKey, on);
    Q_EMIT changed();
}

void TSAppLockService::setAutoLockInterval(AutoLockInterval interval) {
    m_autoLockInterval = interval;
    m_preferences.set(key(kAutoLockIntervalKey), ts::rawValue(interval));
    Q_EMIT changed();
}

void TSAppLockService::setHidePreviewInSwitcher(bool on) {
    m_hidePreviewInSwitcher = on;
    writeBool(kHidePreviewKey, on);
    Q_EMIT changed();
}

void TSAppLockService::setScreenshotProtection(bool on) {
    m_screenshotProtection = on;
    writeBool(kScreenshotProtectionKey, on);
    Q_EMIT changed();
}

// Nothing means that time away does not lock, while 0 stands for the setting that has no timer.
// Callers must handle both before using the length.
std::optional<qint64> TSAppLockService::intervalSeconds(AutoLockInterval interval) {
    switch (interval) {
    case AutoLockInterval::immediately: return 0;
    case AutoLockInterval::thirtySeconds: return 30;
    case AutoLockInterval::oneMinute: return 60;
    case AutoLockInterval::fiveMinutes: return 300;
    case AutoLockInterval::fifteenMinutes: return 900;
    case AutoLockInterval::never: return std::nullopt;
    }
    return std::nullopt;
}

void TSAppLockService::recordLastActive() {
    m_lastActiveDate = now();
    const auto length = intervalSeconds(m_autoLockInterval);
    // The extra millisecond matches the strict comparison in checkAutoLock(): for 30 seconds the
    // timer is set to 30001 ms, because exactly 30000 ms away does not lock yet. Calling this
    // again restarts the timer from the new time.
    if (m_appLockEnabled && length && *length > 0)
        m_awayTimer.start(std::chrono::milliseconds(*length * 1000 + 1));
    else
        m_awayTimer.stop();
}

std::optional<qint64> TSAppLockService::lockoutSecondsRemaining() const {
    if (!m_lockoutEndTime) return std::nullopt;
    const qint64 ms = now().msecsTo(*m_lockoutEndTime);
    if (ms <= 0) return std::nullopt;
    // Rounds down, so 59999 ms gives 59, and 500 ms gives 0 although the lockout still runs. Test
    // for a value, not for a number above zero.
    return ms / 1000;
}

// After construction the two flags change only here, which keeps them opposite. changed() is sent
// even when the state was the same before.
void TSAppLockService::setLocked(bool locked) {
    m_isAppLocked = locked;
    m_isAuthenticated = !locked;
    Q_EMIT changed();
}

void TSAppLockService::lock() {
    if (m_appLockEnabled) setLocked(true);
}

// Runs from the away timer and can be called directly. Either way the timer is stopped first,
// since this check takes its place.
void TSAppLockService::checkAutoLock() {
    m_awayTimer.stop();
    if (!m_appLockEnabled) return;
    const auto length = intervalSeconds(m_autoLockInterval);
    // "Immediately" locks when the window is minimised or hidden (lock()); a mere
    // switch to another window does not count as leaving.
    if (!length || *length == 0) return;
    const qint64 elapsedMs = m_lastActiveDate.msecsTo(now());
    // With one minute set, 60000 ms away stays open and 60001 ms locks.
    if (elapsedMs > *length * 1000) lock();
}

// Performs no check itself; the caller must already hold a biometric success. The failure count
// and a running lockout stay as they were.
void TSAppLockService::unlockAfterBiometrics() { setLocked(false); }

bool TSAppLockService::unlockWithoutPasscode() {
    // Only a definite notSet opens the app. unknown and unreadable are refused, so a Keychain that
    // has not answered or cannot answer does not count as having no passcode.
    if (passcodeStatus().state != PasscodeState::notSet) return false;
    setLocked(false);
    return true;
}

bool TSAppLockService::biometricsAvailable() { return ts::BiometricAuthenticator::current().canEvaluate(); }

// Joins scheme, iterations, salt and key with $, a character Base64 does not use, so splitting
// gives exactly four parts. Storing the iteration count lets older digests still be checked after
// the default changes.
QString TSAppLockService::passcodeDigest(const QString& passcode, const QByteArray& salt, int iterations) {
    const QByteArray derived = ts::crypto::pbkdf2Sha256(passcode.toUtf8(), salt, iterations, kKeySize);
    return kDigestScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(derived.toBase64());
}

// Derives a key with the salt and iteration count from the stored text, not with m_iterations, and
// compares it with the stored key. An empty result means the check could not be made, which
// callers must not treat as a wrong passcode.
std::optional<bool> TSAppLockService::passcodeMatches(const QString& passcode, const QString& stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kDigestScheme) return std::nullopt;
    bool numeric = false;
    const int iterations = parts.at(1).toInt(&numeric);
    // Aborting on bad characters makes a corrupted field count as damaged; the default decoding
    // would skip them and yield different bytes.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto expected =
        QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!numeric || iterations < 1 || !salt || (*salt).isEmpty() || !expected || (*expected).size() != kKeySize)
        return std::nullopt;
    const QByteArray derived = ts::crypto::pbkdf2Sha256(passcode.toUtf8(), *salt, iterations, kKeySize);
    // An empty key means the derivation failed, so it is not reported as a mismatch.
    if (derived.isEmpty()) return std::nullopt;
    return ts::crypto::constantTimeEquals(derived, *expected);
}

TSAppLockService::PasscodeStatus TSAppLockService::passcodeStatus() const { return m_passcode; }

void TSAppLockService::reload() { load(); }

QCoro::Task<void> TSAppLockService::load() {
    // A read already under way will send changed() itself, so a second request is dropped.
    if (m_loading) co_return;
    m_loading = true;
    QPointer<TSAppLockService> self(this);
    ts::Keychain* keychain = &m_keychain;
    const QString service = m_service;
    // Once the failure state has been taken over, only the passcode item is read again.
    const bool withFailures = !m_failureStateLoaded;
    auto reading = ts::KeychainThread::run([keychain, service, withFailures] {
        Stored stored;
        stored.passcode = keychain->read(service, key(kKeychainPasscodeKey));
        if (withFailures) stored.failures = keychain->read(service, key(kKeychainFailuresKey));
        return stored;
    });
    const Stored stored = co_await reading;
    // The service may have been destroyed while the read ran; even m_loading is then out of reach.
    if (!self) co_return;
    m_loading = false;
    apply(stored);
    Q_EMIT changed();
}

// The stored failure state: {"failedAttempts": n, "lockoutEnd": seconds since 2001}.
void TSAppLockService::apply(const Stored& stored) {
    // Not found and failed reads must stay apart: the first allows entry without a passcode, the
    // second does not.
    if (stored.passcode.found())
        m_passcode = {PasscodeState::set, {}};
    else if (stored.passcode.notFound())
        m_passcode = {PasscodeState::notSet, {}};
    else
        m_passcode = {PasscodeState::unreadable, unreadableText(stored.passcode)};
    // Failures counted meanwhile in memory are newer than the stored ones.
    if (!stored.failures || stored.failures->isError() || m_failureStateLoaded) return;
    // A missing item also counts as loaded, since it means no failures were stored. A read error
    // returned earlier and leaves the flag false, so the next load() or verify() asks again.
    m_failureStateLoaded = true;
    if (!stored.failures->found()) return;
    const QJsonObject object = QJsonDocument::fromJson(stored.failures->data).object();
    // A missing or non-numeric count reads as 0, and a negative one is raised to 0.
    m_failedAttempts = std::max(0, object.value(QStringLiteral("failedAttempts")).toInt());
    const QJsonValue end = object.value(QStringLiteral("lockoutEnd"));
    if (end.isDouble()) m_lockoutEndTime = ts::json::fromReferenceSeconds(end.toDouble());
}

QCoro::Task<TSAppLockService::VerifyResult> TSAppLockService::verify(QString passcode) {
    // Refused before any Keychain read or key derivation. At the exact end time an entry is
    // accepted again.
    if (m_lockoutEndTime && now() < *m_lockoutEndTime) co_return VerifyResult{VerifyOutcome::lockedOut, {}};

    // The digest is read and the passcode derived (slow on purpose) on the keychain thread.
    QPointer<TSAppLockService> self(this);
    ts::Keychain* keychain = &m_keychain;
    const QString service = m_service;
    const bool withFailures = !m_failureStateLoaded;
    auto checking = ts::KeychainThread::run([keychain, service, withFailures, passcode] {
        Stored stored;
        // Read together with the passcode, so that a lockout saved by an earlier run is known
        // before the result of the check is used.
        if (withFailures) stored.failures = keychain->read(service, key(kKeychainFailuresKey));
        stored.passcode = keychain->read(service, key(kKeychainPasscodeKey));
        if (stored.passcode.found())
            stored.matches = passcodeMatches(passcode, QString::fromUtf8(stored.passcode.data));
        return stored;
    });
    const Stored stored = co_await checking;
    // With the service gone there is nothing left to unlock or count.
    if (!self) co_return VerifyResult{VerifyOutcome::storeError, {}};
    apply(stored);
    // A lockout kept from an earlier start refuses the entry too.
    if (m_lockoutEndTime && now() < *m_lockoutEndTime) {
        Q_EMIT changed();
        co_return VerifyResult{VerifyOutcome::lockedOut, {}};
    }
    const ts::KeychainRead& item = stored.passcode;
    // Returns before the counter is touched, so a Keychain failure does not bring the user closer
    // to a lockout.
    if (item.isError()) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("App lock: the passcode could not be read (%1)").arg(ts::keychainStatusText(item.status)));
        Q_EMIT changed();
        co_return VerifyResult{VerifyOutcome::storeError, unreadableText(item)};
    }
    std::optional<bool> matches = false;  // no passcode stored counts as a wrong one
    if (item.found()) {
        matches = stored.matches;
        // A damaged digest is not counted as a failed attempt either, because no passcode could
        // match it.
        if (!matches) {
            TSAppLogger::shared().logWarning(QStringLiteral("App lock: the stored passcode is damaged"));
            co_return VerifyResult{VerifyOutcome::storeError, kDamagedText};
        }
    }
    if (*matches) {
        // Both values are cleared before saveFailureState(), which then deletes the stored item.
        // The active time is renewed so that checkAutoLock() does not measure from before the
        // unlock. setLocked() comes last, so listeners to changed() see the finished state.
        m_failedAttempts = 0;
        m_lockoutEndTime.reset();
        m_lastActiveDate = now();
        saveFailureState();
        setLocked(false);
        co_return VerifyResult{VerifyOutcome::unlocked, {}};
    }
    ++m_failedAttempts;
    // The fifth failure locks for 1 minute, the sixth for 2, and from the fourteenth on it stays
    // at 10. The count survives the end of a lockout and returns to 0 only through a correct
    // passcode, so the next wrong entry waits longer.
    if (m_failedAttempts >= kMaxFailedAttempts)
        m_lockoutEndTime = now().addSecs(qint64(std::min(m_failedAttempts, 14) - 4) * 60);
    saveFailureState();
    Q_EMIT changed();
    co_return VerifyResult{VerifyOutcome::wrongPasscode, {}};
}

QCoro::Task<TSAppLockService::ChangeResult> TSAppLockService::setPasscode(QString passcode) {
    // Each change draws a new salt, so setting the same passcode again gives a different digest. A
    // result of the wrong length means no usable salt, and nothing is saved.
    const QByteArray salt = ts::crypto::randomBytes(kSaltSize);
    if (salt.size() != kSaltSize)
        co_return ChangeResult{false, QStringLiteral("The passcode couldn't be saved. Try again.")};
    QPointer<TSAppLockService> self(this);
    ts::Keychain* keychain = &m_keychain;
    const QString service = m_service;
    const int iterations = m_iterations;
    auto saving = ts::KeychainThread::run([keychain, service, passcode, salt, iterations] {
        // The derivation runs here because its many iterations would stall the UI thread.
        // passcodeDigest() is static, so it needs no service object.
        return keychain->save(service, key(kKeychainPasscodeKey), passcodeDigest(passcode, salt, iterations).toUtf8());
    });
    const ts::KeychainResult saved = co_await saving;
    // m_passcode keeps its earlier state on failure. Nothing in this branch uses a member, so it
    // can come before the check of self.
    if (!saved.ok()) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("App lock: the passcode could not be saved (%1)").arg(ts::keychainStatusText(saved.status)));
        co_return ChangeResult{false, QStringLiteral("The passcode couldn't be saved: ") + unreadableText(saved)};
    }
    // The item is already saved, so this is a success even if the service has gone.
    if (!self) co_return ChangeResult{true, {}};
    m_passcode = {PasscodeState::set, {}};
    Q_EMIT changed();
    co_return ChangeResult{true, {}};
}

QCoro::Task<TSAppLockService::ChangeResult> TSAppLockService::removePasscode() {
    QPointer<TSAppLockService> self(this);
    auto removing = m_keychain.removeAsync(m_service, key(kKeychainPasscodeKey));
    const ts::KeychainResult removed = co_await removing;
    if (removed.isError()) {
        TSAppLogger::shared().logWarning(QStringLiteral("App lock: the passcode could not be removed (%1)")
                                             .arg(ts::keychainStatusText(removed.status)));
        co_return ChangeResult{false, QStringLiteral("The passcode couldn't be removed: ") + unreadableText(removed)};
    }
    if (!self) co_return ChangeResult{true, {}};
    // Set before setAppLockEnabled(), whose changed() signal then announces both the missing
    // passcode and the lock being off.
    m_passcode = {PasscodeState::notSet, {}};
    setAppLockEnabled(false);
    co_return ChangeResult{true, {}};
}

// Written on the keychain thread, in order; a failure is logged.
void TSAppLockService::saveFailureState() {
    ts::Keychain* keychain = &m_keychain;
    const QString service = m_service;
    QByteArray state;
    // With no failures and no lockout the state stays empty, which tells the lambda to remove the
    // item instead of saving zeros.
    if (m_failedAttempts != 0 || m_lockoutEndTime) {
        QJsonObject object{{QStringLiteral("failedAttempts"), m_failedAttempts}};
        if (m_lockoutEndTime)
            object.insert(QStringLiteral("lockoutEnd"), ts::json::toReferenceSeconds(*m_lockoutEndTime));
        state = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    // Posted without waiting. The lambda works on the state as it was at this call, so later
    // changes to the count need a call of their own.
    ts::KeychainThread::post([keychain, service, state] {
        const ts::KeychainResult result = state.isEmpty() ? keychain->remove(service, key(kKeychainFailuresKey))
                                                          : keychain->save(service, key(kKeychainFailuresKey), state);
        if (result.isError())
            TSAppLogger::shared().logWarning(QStringLiteral("App lock: the failure count could not be stored (%1)")
                                                 .arg(ts::keychainStatusText(result.status)));
    });
}

#include "moc_TSAppLockService.cpp"
