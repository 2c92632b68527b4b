#include "Tessaly/Platform/TSAppLockService.h"

#include "System/Authentication/BiometricAuthentication.h"
#include "System/FileProtection/Crypto.h"
#include "System/Foundation/Json.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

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

TSAppLockService& TSAppLockService::shared() {
    static TSAppLockService* service =
        new TSAppLockService(ts::Preferences::standard(), ts::Keychain::standard(), ts::bundleIdentifier());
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
    m_autoLockInterval =
        ts::enumFromRawOr(preferences.stringValue(key(kAutoLockIntervalKey), QString()), AutoLockInterval::immediately);
    m_hidePreviewInSwitcher = preferences.boolValue(key(kHidePreviewKey), true);
    m_screenshotProtection = preferences.boolValue(key(kScreenshotProtectionKey), true);
    if (m_appLockEnabled) {
        m_isAppLocked = true;
        m_isAuthenticated = false;
    }
    loadFailureState();
    m_awayTimer.setSingleShot(true);
    connect(&m_awayTimer, &QTimer::timeout, this, &TSAppLockService::checkAutoLock);
}

QDateTime TSAppLockService::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void TSAppLockService::writeBool(const char* k, bool value) { m_preferences.set(key(k), value); }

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
    if (m_appLockEnabled && length && *length > 0)
        m_awayTimer.start(std::chrono::milliseconds(*length * 1000 + 1));
    else
        m_awayTimer.stop();
}

std::optional<qint64> TSAppLockService::lockoutSecondsRemaining() const {
    if (!m_lockoutEndTime) return std::nullopt;
    const qint64 ms = now().msecsTo(*m_lockoutEndTime);
    if (ms <= 0) return std::nullopt;
    return ms / 1000;
}

void TSAppLockService::setLocked(bool locked) {
    m_isAppLocked = locked;
    m_isAuthenticated = !locked;
    Q_EMIT changed();
}

void TSAppLockService::lock() {
    if (m_appLockEnabled) setLocked(true);
}

void TSAppLockService::checkAutoLock() {
    m_awayTimer.stop();
    if (!m_appLockEnabled) return;
    const auto length = intervalSeconds(m_autoLockInterval);
    // "Immediately" locks when the window is minimised or hidden (lock()); a mere
    // switch to another window does not count as leaving.
    if (!length || *length == 0) return;
    const qint64 elapsedMs = m_lastActiveDate.msecsTo(now());
    if (elapsedMs > *length * 1000) lock();
}

void TSAppLockService::unlockAfterBiometrics() { setLocked(false); }

bool TSAppLockService::unlockWithoutPasscode() {
    if (passcodeStatus().state != PasscodeState::notSet) return false;
    setLocked(false);
    return true;
}

bool TSAppLockService::biometricsAvailable() { return ts::BiometricAuthenticator::current().canEvaluate(); }

QString TSAppLockService::passcodeDigest(const QString& passcode, const QByteArray& salt, int iterations) {
    const QByteArray derived = ts::crypto::pbkdf2Sha256(passcode.toUtf8(), salt, iterations, kKeySize);
    return kDigestScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(derived.toBase64());
}

std::optional<bool> TSAppLockService::passcodeMatches(const QString& passcode, const QString& stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kDigestScheme) return std::nullopt;
    bool numeric = false;
    const int iterations = parts.at(1).toInt(&numeric);
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto expected =
        QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!numeric || iterations < 1 || !salt || (*salt).isEmpty() || !expected || (*expected).size() != kKeySize)
        return std::nullopt;
    const QByteArray derived = ts::crypto::pbkdf2Sha256(passcode.toUtf8(), *salt, iterations, kKeySize);
    if (derived.isEmpty()) return std::nullopt;
    return ts::crypto::constantTimeEquals(derived, *expected);
}

TSAppLockService::PasscodeStatus TSAppLockService::passcodeStatus() const {
    const ts::KeychainRead item = m_keychain.read(m_service, key(kKeychainPasscodeKey));
    if (item.found()) return {PasscodeState::set, {}};
    if (item.notFound()) return {PasscodeState::notSet, {}};
    return {PasscodeState::unreadable, unreadableText(item)};
}

TSAppLockService::VerifyResult TSAppLockService::verify(const QString& passcode) {
    if (!m_failureStateLoaded) loadFailureState();
    if (m_lockoutEndTime && now() < *m_lockoutEndTime) return {VerifyOutcome::lockedOut, {}};

    const ts::KeychainRead item = m_keychain.read(m_service, key(kKeychainPasscodeKey));
    if (item.isError()) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("App lock: the passcode could not be read (%1)").arg(ts::keychainStatusText(item.status)));
        return {VerifyOutcome::storeError, unreadableText(item)};
    }
    std::optional<bool> matches = false;  // no passcode stored counts as a wrong one
    if (item.found()) {
        matches = passcodeMatches(passcode, QString::fromUtf8(item.data));
        if (!matches) {
            TSAppLogger::shared().logWarning(QStringLiteral("App lock: the stored passcode is damaged"));
            return {VerifyOutcome::storeError, kDamagedText};
        }
    }
    if (*matches) {
        m_failedAttempts = 0;
        m_lockoutEndTime.reset();
        m_lastActiveDate = now();
        saveFailureState();
        setLocked(false);
        return {VerifyOutcome::unlocked, {}};
    }
    ++m_failedAttempts;
    if (m_failedAttempts >= kMaxFailedAttempts)
        m_lockoutEndTime = now().addSecs(qint64(std::min(m_failedAttempts, 14) - 4) * 60);
    saveFailureState();
    return {VerifyOutcome::wrongPasscode, {}};
}

bool TSAppLockService::setPasscode(const QString& passcode, QString* error) {
    const QByteArray salt = ts::crypto::randomBytes(kSaltSize);
    if (salt.size() != kSaltSize) {
        if (error) *error = QStringLiteral("The passcode couldn't be saved. Try again.");
        return false;
    }
    const ts::KeychainResult saved =
        m_keychain.save(m_service, key(kKeychainPasscodeKey), passcodeDigest(passcode, salt, m_iterations).toUtf8());
    if (!saved.ok()) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("App lock: the passcode could not be saved (%1)").arg(ts::keychainStatusText(saved.status)));
        if (error) *error = QStringLiteral("The passcode couldn't be saved: ") + unreadableText(saved);
        return false;
    }
    Q_EMIT changed();
    return true;
}

bool TSAppLockService::removePasscode(QString* error) {
    const ts::KeychainResult removed = m_keychain.remove(m_service, key(kKeychainPasscodeKey));
    if (removed.isError()) {
        TSAppLogger::shared().logWarning(QStringLiteral("App lock: the passcode could not be removed (%1)")
                                             .arg(ts::keychainStatusText(removed.status)));
        if (error) *error = QStringLiteral("The passcode couldn't be removed: ") + unreadableText(removed);
        return false;
    }
    setAppLockEnabled(false);
    return true;
}

// The stored failure state: {"failedAttempts": n, "lockoutEnd": seconds since 2001}.
void TSAppLockService::loadFailureState() {
    const ts::KeychainRead item = m_keychain.read(m_service, key(kKeychainFailuresKey));
    if (item.isError()) return;  // tried again at the next check
    m_failureStateLoaded = true;
    if (!item.found()) return;
    const QJsonObject object = QJsonDocument::fromJson(item.data).object();
    m_failedAttempts = std::max(0, object.value(QStringLiteral("failedAttempts")).toInt());
    const QJsonValue end = object.value(QStringLiteral("lockoutEnd"));
    if (end.isDouble()) m_lockoutEndTime = ts::json::fromReferenceSeconds(end.toDouble());
}

void TSAppLockService::saveFailureState() {
    ts::KeychainResult result;
    if (m_failedAttempts == 0 && !m_lockoutEndTime) {
        result = m_keychain.remove(m_service, key(kKeychainFailuresKey));
    } else {
        QJsonObject object{{QStringLiteral("failedAttempts"), m_failedAttempts}};
        if (m_lockoutEndTime)
            object.insert(QStringLiteral("lockoutEnd"), ts::json::toReferenceSeconds(*m_lockoutEndTime));
        result =
            m_keychain.save(m_service, key(kKeychainFailuresKey), QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    if (result.isError())
        TSAppLogger::shared().logWarning(QStringLiteral("App lock: the failure count could not be stored (%1)")
                                             .arg(ts::keychainStatusText(result.status)));
}
