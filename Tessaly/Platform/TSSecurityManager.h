#pragma once
// The document-security settings (export encryption, watermark, audit-log switch,
// re-authentication timeout) in the standard preference store, and the activity audit
// log in the protected store under "ts_security_audit_log".
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

namespace ts {
class Preferences;
}
class SecureStore;

class TSSecurityManager : public QObject {
    Q_OBJECT
public:
    enum class SensitiveOpTimeout { oneMinute, fiveMinutes, fifteenMinutes, thirtyMinutes, never };

    struct AuditEntry {
        QUuid id;
        QDateTime date;
        QString action;
        QString detail;
        bool operator==(const AuditEntry&) const = default;
    };

    static constexpr const char* encryptExportsKey = "ts_security_encrypt_exports";
    static constexpr const char* watermarkExportsKey = "ts_security_watermark_exports";
    static constexpr const char* auditLogEnabledKey = "ts_security_audit_log_enabled";
    static constexpr const char* sensitiveOpTimeoutKey = "ts_security_sensitive_op_timeout";
    static constexpr const char* auditLogKey = "ts_security_audit_log";

    static TSSecurityManager& shared();
    TSSecurityManager(ts::Preferences& preferences, SecureStore& store, QObject* parent = nullptr);

    bool encryptExports() const { return m_encryptExports; }
    bool watermarkExports() const { return m_watermarkExports; }
    bool auditLogEnabled() const { return m_auditLogEnabled; }
    SensitiveOpTimeout sensitiveOperationTimeout() const { return m_timeout; }
    const QList<AuditEntry>& auditLog() const { return m_auditLog; }
    // Set on creation to the distant past; nothing reads or changes it.
    QDateTime lastBiometricAuthDate() const { return m_lastBiometricAuthDate; }

    // Each setter stores the value at once, also when it is unchanged.
    void setEncryptExports(bool on);
    void setWatermarkExports(bool on);
    void setAuditLogEnabled(bool on);
    void setSensitiveOperationTimeout(SensitiveOpTimeout timeout);

    // Reads the log from the protected store; an absent or unreadable log leaves it as it is.
    void loadAuditLog();
    // Writes the log in its stored form.
    void saveAuditLog();
    // Empties the log and saves it (an empty array).
    void clearAuditLog();
    // While audit logging is on: appends an entry dated now and saves the log; nothing
    // while it is off. The settings screen records its security changes through it.
    void recordAuditEvent(const QString& action, const QString& detail);
    void setAuditLogForTesting(QList<AuditEntry> entries) {
        m_auditLog = std::move(entries);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    ts::Preferences& m_preferences;
    SecureStore& m_store;
    bool m_encryptExports = false;
    bool m_watermarkExports = false;
    bool m_auditLogEnabled = false;
    SensitiveOpTimeout m_timeout = SensitiveOpTimeout::fiveMinutes;
    QList<AuditEntry> m_auditLog;
    QDateTime m_lastBiometricAuthDate;
};

TS_JSON_FIELDS(TSSecurityManager::AuditEntry, id, date, action, detail)

template <>
struct ts::EnumTable<TSSecurityManager::SensitiveOpTimeout> {
    using T = TSSecurityManager::SensitiveOpTimeout;
    static constexpr std::array cases{
        EnumCase<T>{T::oneMinute, "1 Minute"},
        EnumCase<T>{T::fiveMinutes, "5 Minutes"},
        EnumCase<T>{T::fifteenMinutes, "15 Minutes"},
        EnumCase<T>{T::thirtyMinutes, "30 Minutes"},
        EnumCase<T>{T::never, "Never"},
    };
};
