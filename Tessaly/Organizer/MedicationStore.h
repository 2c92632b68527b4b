#pragma once
// The one store of the user's medications and dose logs, kept as one value in the
// protected store under "organizer_meds_v1". It records doses as taken, skipped or
// undone, keeps a tracked supply in step with the logs, and keeps one repeating
// notification per dose slot and weekday ("tessaly.med.<slot>.<weekday>").
//
// Only a persisting store loads, saves, registers its reload closure and touches
// notifications. Reminders are rebuilt after an upsert that asks, after a deletion,
// on request, and after every load (at start or on a reload) that read a value.
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Organizer/MedicationRecords.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QObject>

class SecureStore;

// The stored form: both keys are required on reading.
struct MedicationStorage {
    QList<Medication> meds;
    QList<DoseLog> logs;
    bool operator==(const MedicationStorage&) const = default;
};
TS_JSON_FIELDS(MedicationStorage, meds, logs)

class MedicationStore : public QObject {
    Q_OBJECT
public:
    static MedicationStore& shared();
    // A persisting store reads now (the application's shared store on a worker) and
    // registers its reload closure; `store` null means the shared protected store.
    explicit MedicationStore(bool persists, SecureStore* store = nullptr, QObject* parent = nullptr);

    inline static const QString key = QStringLiteral("organizer_meds_v1");
    // Boolean, false when absent: reminder bodies name the medications.
    inline static const QString showNamesKey = QStringLiteral("organizer.meds.showNames");
    inline static const QString reminderPrefix = QStringLiteral("tessaly.med.");
    inline static const QString reminderLink = QStringLiteral("tessaly://today");
    static constexpr qsizetype maxLogs = 3000;
    static constexpr qsizetype maxReminderSlots = 30;

    bool persists() const { return m_persists; }
    bool isLoading() const { return m_load.isLoading(); }
    const QList<Medication>& meds() const { return m_meds; }
    const QList<DoseLog>& logs() const { return m_logs; }
    // Replace a list and announce it, without saving (tests).
    void setMeds(QList<Medication> meds);
    void setLogs(QList<DoseLog> logs);

    // Reads the stored value and replaces both lists when one was read; true then.
    bool load();
    void save();

    // Replaces the medication with the same id in place, or appends it; saves.
    void upsert(const Medication& medication, bool rebuildReminders = true);
    // Removes every medication with the id (its logs stay), saves and rebuilds reminders.
    void deleteMedication(const QUuid& id);
    // The dose's logs give way to one taken log. A dose not taken before takes one off a
    // tracked supply (never below 0); taking it again changes no supply.
    void markTaken(const QUuid& medID, const QDateTime& scheduled, const QDateTime& takenAt);
    // The dose's logs give way to one skip; a dose that was taken gives its dose back.
    void markSkipped(const QUuid& medID, const QDateTime& scheduled);
    // Forgets the dose's logs; a dose that was taken gives its dose back.
    void undo(const QUuid& medID, const QDateTime& scheduled);
    // Caps the logs at maxLogs: newest scheduled first once the list grows past it.
    void trimLogs();

    void rescheduleReminders();
    // The requests for the medications' first maxReminderSlots slots, in slot order.
    static QList<ts::notifications::NotificationRequest> reminderRequests(const QList<Medication>& meds,
                                                                          bool showNames);
    static QString reminderBody(const QStringList& names, bool showNames);

Q_SIGNALS:
    void changed();

private:
    // Reads at once or on a worker; true when a value was read at once.
    bool read(bool inBackground);
    void publish(MedicationStorage storage);
    void announceAndSave();
    // Adds `delta` to the tracked supply of the first medication with the id (at least 0).
    void adjustSupply(const QUuid& medID, int delta);
    // Removes the dose's logs; answers whether one of them recorded it taken.
    bool removeLogsOf(const QUuid& medID, const QDateTime& scheduled);

    const bool m_persists;
    SecureStore* m_store = nullptr;
    QList<Medication> m_meds;
    QList<DoseLog> m_logs;
    BackgroundLoad m_load;
};
