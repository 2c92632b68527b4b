#pragma once
// A local record of fatal crashes, kept as one JSON array under "tessaly_crash_logs" in
// the standard preference store and never sent anywhere.
//
// An uncaught exception (the terminate handler) stores a crash log with the exception's
// type and text and the stack at once. A fatal signal cannot touch the preference
// store safely, so its handler only appends a one-line record to a file prepared at
// installation, with async-signal-safe calls; the next start's load() turns those lines
// into crash logs. load() also writes the newest crash to the log.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace ts {
class Preferences;
}

class TSCrashReporter {
public:
    struct CrashLog {
        QUuid id;
        QString message;
        QString stackTrace;
        QDateTime date;
        QString appVersion;
        QString osVersion;
        bool operator==(const CrashLog&) const = default;
    };

    static constexpr const char* key = "tessaly_crash_logs";

    static TSCrashReporter& shared();
    explicit TSCrashReporter(ts::Preferences& preferences);

    const QList<CrashLog>& crashLogs() const { return m_crashLogs; }
    void setCrashLogs(QList<CrashLog> logs) { m_crashLogs = std::move(logs); }  // tests

    // Folds in the records of fatal signals, then replaces crashLogs with the stored list
    // when it decodes (an unreadable list leaves crashLogs as it is).
    void load();
    // Writes crashLogs under the key.
    void save();

    // Installs the terminate handler and the fatal-signal handlers for this process.
    static void installUncaughtExceptionHandler();
    // The terminate handler's work: appends one crash log to the stored list.
    static void handleUncaughtException(ts::Preferences& preferences, const QString& message,
                                        const QString& stackTrace);
    // The text of the exception in flight ("type: what()"), and the current stack.
    static QString currentExceptionDescription();
    static QString currentStackTrace();

    // The file where fatal signals leave their records.
    static QString signalRecordPath();

    // The application's version, or "unknown", for a crash log; and the texts of the
    // settings' "Version" and "Build" rows.
    static QString crashAppVersion();
    static QString appVersionText();
    static QString appBuildText();

private:
    void foldInSignalRecords();

    ts::Preferences& m_preferences;
    QList<CrashLog> m_crashLogs;
};

TS_JSON_FIELDS(TSCrashReporter::CrashLog, id, message, stackTrace, date, appVersion, osVersion)
