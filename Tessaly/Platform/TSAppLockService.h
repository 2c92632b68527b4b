#pragma once
// The application's lock: whether it is locked now, the user's lock and screen-privacy
// settings, the passcode check with an escalating lockout, and the auto-lock rule.
// It draws nothing; the lock screen, the passcode sheets and the settings screens use it.
//
// The passcode itself is never stored. Its Keychain item (account "ts_app_passcode_hash")
// holds "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and key in Base64): a salted
// PBKDF2-HMAC-SHA256 key, compared in constant time. The failure count and the end of
// a running lockout live in the Keychain too, so a restart does not clear them.
//
// On the desktop, switching to another window is not leaving the application: the
// window locks when it is minimised or hidden (lock()), and a window left unfocused
// locks once it stayed so longer than a timed auto-lock interval.
//
// The UI thread never waits on the Keychain (a locked keyring asks the user): whether a
// passcode is set and the failure count are read on the keychain thread at creation and
// kept; until they arrive the passcode state is `unknown`. The passcode checks and
// changes run there too and resume the caller with their outcome.
#include "System/Foundation/RawEnum.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace ts {
class Keychain;
class Preferences;
}  // namespace ts

class TSAppLockService : public QObject {
    Q_OBJECT
public:
    enum class AutoLockInterval { immediately, thirtySeconds, oneMinute, fiveMinutes, fifteenMinutes, never };

    static constexpr const char* kAppLockEnabledKey = "ts_app_lock_enabled";
    static constexpr const char* kRequireBiometricKey = "ts_require_biometric";
    static constexpr const char* kAutoLockIntervalKey = "ts_auto_lock_interval";
    static constexpr const char* kHidePreviewKey = "ts_hide_preview";
    static constexpr const char* kScreenshotProtectionKey = "ts_screenshot_protection";
    static constexpr const char* kKeychainPasscodeKey = "ts_app_passcode_hash";
    static constexpr const char* kKeychainFailuresKey = "ts_app_lock_failures";
    static constexpr int kMaxFailedAttempts = 5;
    static constexpr int kDefaultIterations = 600000;
    static constexpr int kSaltSize = 16;
    static constexpr int kKeySize = 32;

    using Clock = std::function<QDateTime()>;

    // On the standard preferences and Keychain, under the bundle identifier.
    static TSAppLockService& shared();
    // A service on the given stores (tests); `clock` gives "now" (UTC).
    TSAppLockService(ts::Preferences& preferences, ts::Keychain& keychain, QString service, Clock clock = {},
                     int iterations = kDefaultIterations, QObject* parent = nullptr);

    bool isAppLocked() const { return m_isAppLocked; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    // The lock screen shows while both are true.
    bool showsLockScreen() const { return m_appLockEnabled && m_isAppLocked; }

    // Settings; each assignment is written under its key at once.
    bool appLockEnabled() const { return m_appLockEnabled; }
    void setAppLockEnabled(bool on);
    bool requireBiometric() const { return m_requireBiometric; }
    void setRequireBiometric(bool on);
    AutoLockInterval autoLockInterval() const { return m_autoLockInterval; }
    void setAutoLockInterval(AutoLockInterval interval);
    bool hidePreviewInSwitcher() const { return m_hidePreviewInSwitcher; }
    void setHidePreviewInSwitcher(bool on);
    bool screenshotProtection() const { return m_screenshotProtection; }
    void setScreenshotProtection(bool on);

    const QString& keychainService() const { return m_service; }
    QDateTime lastActiveDate() const { return m_lastActiveDate; }
    void setLastActiveDate(const QDateTime& date) { m_lastActiveDate = date; }
    // The window stopped being active now: remembers the time and, for a timed
    // interval, locks once it stays away longer.
    void recordLastActive();
    // The running away timer's length (tests).
    std::optional<int> awayTimerMilliseconds() const {
        return m_awayTimer.isActive() ? std::optional<int>(m_awayTimer.interval()) : std::nullopt;
    }

    int failedAttempts() const { return m_failedAttempts; }
    std::optional<QDateTime> lockoutEndTime() const { return m_lockoutEndTime; }
    // Whole seconds left of a running lockout (at least 0); nothing when none runs.
    std::optional<qint64> lockoutSecondsRemaining() const;

    // Whether a passcode is stored, as the Keychain last said. `unreadable` means the
    // Keychain could not answer (locked, unavailable, failing, damaged item); `unknown`
    // that it has not answered yet.
    enum class PasscodeState { set, notSet, unreadable, unknown };
    struct PasscodeStatus {
        PasscodeState state = PasscodeState::notSet;
        QString message;  // why it is unreadable or unknown, for the user
        bool isSet() const { return state == PasscodeState::set; }
    };
    PasscodeStatus passcodeStatus() const;
    // Reads the passcode state and the failure count anew (after the keyring refused);
    // changed() once they are known.
    void reload();

    enum class VerifyOutcome { unlocked, wrongPasscode, lockedOut, storeError };
    struct VerifyResult {
        VerifyOutcome outcome = VerifyOutcome::wrongPasscode;
        QString message;  // storeError: why the passcode could not be checked
        bool ok() const { return outcome == VerifyOutcome::unlocked; }
    };
    // Checks the passcode. During a lockout every entry is refused without counting.
    // A Keychain that cannot answer counts nothing and leaves the application locked.
    QCoro::Task<VerifyResult> verify(QString passcode);

    struct ChangeResult {
        bool ok = false;
        QString error;  // why it failed, for the user
    };
    // Stores a new passcode (replacing any); the lock's settings and count stay.
    QCoro::Task<ChangeResult> setPasscode(QString passcode);
    // Deletes the passcode and turns the app lock off (a lock needs a passcode).
    QCoro::Task<ChangeResult> removePasscode();

    // Locks when the app lock is on.
    void lock();
    // Locks when the window stayed away longer than a timed interval.
    void checkAutoLock();
    // The lock screen's way in without a passcode check: a biometric success, or the
    // lock turned on with no passcode stored at all (known to be so). True when it unlocked.
    void unlockAfterBiometrics();
    bool unlockWithoutPasscode();

    // Biometrics can be evaluated on this device now.
    static bool biometricsAvailable();

    // The stored form of a passcode with this salt and iteration count.
    static QString passcodeDigest(const QString& passcode, const QByteArray& salt, int iterations);
    // Whether the passcode gives the stored form; nothing when the stored text is damaged.
    static std::optional<bool> passcodeMatches(const QString& passcode, const QString& stored);

    static std::optional<qint64> intervalSeconds(AutoLockInterval interval);

Q_SIGNALS:
    // Any published property (lock flags and settings) was assigned.
    void changed();

private:
    QDateTime now() const;
    void setLocked(bool locked);
    void writeBool(const char* key, bool value);
    struct Stored;
    QCoro::Task<void> load();
    void apply(const Stored& stored);
    void saveFailureState();

    ts::Preferences& m_preferences;
    ts::Keychain& m_keychain;
    QString m_service;
    Clock m_clock;
    int m_iterations;

    bool m_isAppLocked = false;
    bool m_isAuthenticated = true;
    bool m_appLockEnabled = false;
    bool m_requireBiometric = false;
    AutoLockInterval m_autoLockInterval = AutoLockInterval::immediately;
    bool m_hidePreviewInSwitcher = true;
    bool m_screenshotProtection = true;
    QDateTime m_lastActiveDate;
    int m_failedAttempts = 0;
    std::optional<QDateTime> m_lockoutEndTime;
    bool m_failureStateLoaded = false;
    PasscodeStatus m_passcode;
    bool m_loading = false;
    QTimer m_awayTimer;
};

template <>
struct ts::EnumTable<TSAppLockService::AutoLockInterval> {
    using I = TSAppLockService::AutoLockInterval;
    static constexpr std::array cases{
        EnumCase<I>{I::immediately, "Immediately", "Immediately"},
        EnumCase<I>{I::thirtySeconds, "30 Seconds", "30 Seconds"},
        EnumCase<I>{I::oneMinute, "1 Minute", "1 Minute"},
        EnumCase<I>{I::fiveMinutes, "5 Minutes", "5 Minutes"},
        EnumCase<I>{I::fifteenMinutes, "15 Minutes", "15 Minutes"},
        EnumCase<I>{I::never, "Never", "Never"},
    };
};
