/*
 * Holds the security settings and the audit log in memory, each backed by its own store. The
 * constructor reads everything, and from then on a change updates the member, writes it out and
 * then emits changed(), so listeners find both up to date. The audit log is written as a whole
 * each time, and it is read again whenever the protected store calls the registered reloader.
 */
#include "Tessaly/Platform/TSSecurityManager.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"

TSSecurityManager& TSSecurityManager::shared() {
    static TSSecurityManager* instance = new TSSecurityManager(ts::Preferences::standard(), SecureStore::shared());
    return *instance;
}

TSSecurityManager::TSSecurityManager(ts::Preferences& preferences, SecureStore& store, QObject* parent)
    : QObject(parent),
      m_preferences(preferences),
      m_store(store),
      m_lastBiometricAuthDate(
          QDateTime::fromMSecsSinceEpoch(ts::json::kReferenceEpochMSecs - 63113904000000LL, Qt::UTC)) {
    m_encryptExports = m_preferences.boolValue(QString::fromLatin1(encryptExportsKey), false);
    m_watermarkExports = m_preferences.boolValue(QString::fromLatin1(watermarkExportsKey), false);
    m_auditLogEnabled = m_preferences.boolValue(QString::fromLatin1(auditLogEnabledKey), false);
    const QString raw =
        m_preferences.stringValue(QString::fromLatin1(sensitiveOpTimeoutKey), QStringLiteral("5 Minutes"));
    // A stored text that matches no case, say "10 Minutes", falls back to five minutes. Changing a
    // raw text in the enum table would therefore reset users who had stored it.
    m_timeout = ts::enumFromRaw<SensitiveOpTimeout>(raw).value_or(SensitiveOpTimeout::fiveMinutes);
    loadAuditLog();
    // The callback keeps a bare `this`, so the manager has to outlive the store's use of it; the
    // instance from shared() is never destroyed.
    m_store.registerReloader([this] { loadAuditLog(); });
}

void TSSecurityManager::setEncryptExports(bool on) {
    m_encryptExports = on;
    m_preferences.set(QString::fromLatin1(encryptExportsKey), on);
    Q_EMIT changed();
}

void TSSecurityManager::setWatermarkExports(bool on) {
    m_watermarkExports = on;
    m_preferences.set(QString::fromLatin1(watermarkExportsKey), on);
    Q_EMIT changed();
}

// Affects only later events: entries already recorded stay when logging is switched off.
void TSSecurityManager::setAuditLogEnabled(bool on) {
    m_auditLogEnabled = on;
    m_preferences.set(QString::fromLatin1(auditLogEnabledKey), on);
    Q_EMIT changed();
}

void TSSecurityManager::setSensitiveOperationTimeout(SensitiveOpTimeout timeout) {
    m_timeout = timeout;
    m_preferences.set(QString::fromLatin1(sensitiveOpTimeoutKey), ts::rawValue(timeout));
    Q_EMIT changed();
}

// Emits changed() only when a log was read, and replaces the entries in memory rather than merging
// them.
void TSSecurityManager::loadAuditLog() {
    if (auto entries = loadStoredValue<QList<AuditEntry>>(QString::fromLatin1(auditLogKey), m_store)) {
        m_auditLog = std::move(*entries);
        Q_EMIT changed();
    }
}

void TSSecurityManager::saveAuditLog() {
    if (const auto bytes = ts::json::encode(m_auditLog)) m_store.setData(*bytes, QString::fromLatin1(auditLogKey));
}

// Works with logging switched off too, and leaves no entry about the clearing itself.
void TSSecurityManager::clearAuditLog() {
    m_auditLog.clear();
    saveAuditLog();
    Q_EMIT changed();
}

void TSSecurityManager::recordAuditEvent(const QString& action, const QString& detail) {
    if (!m_auditLogEnabled) return;
    m_auditLog.append({QUuid::createUuid(), QDateTime::currentDateTimeUtc(), action, detail});
    saveAuditLog();
    Q_EMIT changed();
}

#include "moc_TSSecurityManager.cpp"
