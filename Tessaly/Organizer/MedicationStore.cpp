/*
 * Keeps medications and dose logs in memory, loads and saves them together as one value, and turns
 * the medications into repeating reminders. The setters, edits and dose marks first offer
 * themselves to m_load, which holds them during a background read so that they run on the loaded
 * lists rather than being overwritten by them. Marking a dose removes its old logs, appends the
 * new one, corrects the supply, trims, then announces and saves. In a store that does not persist
 * the same changes run in memory, while saving and rescheduling do nothing.
 */
#include "Tessaly/Organizer/MedicationStore.h"

#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/Organizer/MedEngine.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <algorithm>

using ts::notifications::CalendarTrigger;
using ts::notifications::NotificationRequest;

MedicationStore& MedicationStore::shared() {
    static MedicationStore* store = new MedicationStore(true, &SecureStore::shared());
    return *store;
}

// m_store is null whenever m_persists is false, even if a store is passed in, so reading and
// saving need to test only the pointer.
MedicationStore::MedicationStore(bool persists, SecureStore* store, QObject* parent)
    : QObject(parent), m_persists(persists), m_store(persists ? (store ? store : &SecureStore::shared()) : nullptr) {
    if (!m_store) return;
    // The application's store is read on a worker; a store of a test, at once.
    m_store->loadNowAndOnReload(
        this, [this, background = m_store == &SecureStore::shared() && QCoreApplication::instance() != nullptr] {
            read(background);
        });
}

void MedicationStore::setMeds(QList<Medication> meds) {
    if (m_load.keep([=, this] { setMeds(meds); })) return;
    m_meds = std::move(meds);
    Q_EMIT changed();
}

void MedicationStore::setLogs(QList<DoseLog> logs) {
    if (m_load.keep([=, this] { setLogs(logs); })) return;
    m_logs = std::move(logs);
    Q_EMIT changed();
}

// ---- persistence ----------------------------------------------------------------------------

bool MedicationStore::load() { return read(false); }

bool MedicationStore::read(bool inBackground) {
    if (!m_store) return false;
    bool read = false;
    m_load.read(
        this, inBackground, [store = m_store] { return loadStoredValue<MedicationStorage>(key, *store); },
        [&read, inBackground](MedicationStore& self, std::optional<MedicationStorage> storage) {
            // An absent value leaves both lists and the pending reminders as they were.
            if (!storage) return;
            // A background callback can run after this method has returned, when the local
            // captured by reference is gone, so the flag is written for an immediate read only.
            if (!inBackground) read = true;
            self.publish(std::move(*storage));
            self.rescheduleReminders();
        },
        [](MedicationStore& self, bool changedMeanwhile) {
            if (changedMeanwhile) self.save();
        });
    return read;
}

void MedicationStore::publish(MedicationStorage storage) {
    m_meds = std::move(storage.meds);
    m_logs = std::move(storage.logs);
    Q_EMIT changed();
}

void MedicationStore::save() {
    if (!m_store) return;
    saveStoredValue(MedicationStorage{m_meds, m_logs}, key, *m_store);
}

void MedicationStore::announceAndSave() {
    Q_EMIT changed();
    save();
}

// ---- changes --------------------------------------------------------------------------------

void MedicationStore::upsert(const Medication& medication, bool rebuildReminders) {
    // While the value is read, the change waits for it and is made on what it brings.
    if (m_load.keep([=, this] { upsert(medication, rebuildReminders); })) return;
    const auto it =
        std::find_if(m_meds.begin(), m_meds.end(), [&](const Medication& m) { return m.id == medication.id; });
    if (it != m_meds.end())
        *it = medication;
    else
        m_meds.append(medication);
    announceAndSave();
    if (rebuildReminders) rescheduleReminders();
}

void MedicationStore::deleteMedication(const QUuid& id) {
    if (m_load.keep([=, this] { deleteMedication(id); })) return;
    m_meds.removeIf([&](const Medication& m) { return m.id == id; });
    announceAndSave();
    rescheduleReminders();
}

bool MedicationStore::removeLogsOf(const QUuid& medID, const QDateTime& scheduled) {
    bool taken = false;
    m_logs.removeIf([&](const DoseLog& log) {
        if (!log.matches(medID, scheduled)) return false;
        // Several logs may match one dose; the flag accumulates across them, so the caller
        // corrects the supply by one however many recorded it taken.
        taken = taken || log.takenAt.has_value();
        return true;
    });
    return taken;
}

void MedicationStore::adjustSupply(const QUuid& medID, int delta) {
    const auto it = std::find_if(m_meds.begin(), m_meds.end(), [&](const Medication& m) { return m.id == medID; });
    // An unknown id or an untracked supply changes nothing here, while the marking methods still
    // keep their log.
    if (it == m_meds.end() || !it->supply) return;
    it->supply = std::max(0, *it->supply + delta);
}

void MedicationStore::markTaken(const QUuid& medID, const QDateTime& scheduled, const QDateTime& takenAt) {
    if (m_load.keep([=, this] { markTaken(medID, scheduled, takenAt); })) return;
    // The removal has to come before the append, or the new log would match the same dose and be
    // removed as well. Its answer drives the supply: from 10, a first taking leaves 9, a second
    // still 9, and a skip after that gives 10 again.
    const bool wasTaken = removeLogsOf(medID, scheduled);
    m_logs.append(DoseLog{medID, scheduled, takenAt, false});
    if (!wasTaken) adjustSupply(medID, -1);
    trimLogs();
    announceAndSave();
}

void MedicationStore::markSkipped(const QUuid& medID, const QDateTime& scheduled) {
    if (m_load.keep([=, this] { markSkipped(medID, scheduled); })) return;
    const bool wasTaken = removeLogsOf(medID, scheduled);
    m_logs.append(DoseLog{medID, scheduled, std::nullopt, true});
    if (wasTaken) adjustSupply(medID, +1);
    trimLogs();
    announceAndSave();
}

void MedicationStore::undo(const QUuid& medID, const QDateTime& scheduled) {
    if (m_load.keep([=, this] { undo(medID, scheduled); })) return;
    if (removeLogsOf(medID, scheduled)) adjustSupply(medID, +1);
    announceAndSave();
}

void MedicationStore::trimLogs() {
    if (m_logs.size() <= maxLogs) return;
    // Newest first puts the oldest scheduled doses at the tail, which the resize cuts: with 3001
    // logs, one with the earliest scheduled time goes. Up to the cap the list is left in its
    // existing order.
    std::stable_sort(m_logs.begin(), m_logs.end(),
                     [](const DoseLog& a, const DoseLog& b) { return a.scheduled > b.scheduled; });
    m_logs.resize(maxLogs);
}

// ---- reminders ------------------------------------------------------------------------------

QString MedicationStore::reminderBody(const QStringList& names, bool showNames) {
    if (showNames) return names.join(QStringLiteral(", "));
    const QString what = names.size() == 1 ? QStringLiteral("your medication")
                                           : QString::number(names.size()) + QStringLiteral(" medications");
    return QStringLiteral("Time for ") + what + QStringLiteral(". Open Tessaly to mark taken.");
}

QList<NotificationRequest> MedicationStore::reminderRequests(const QList<Medication>& meds, bool showNames) {
    const QList<MedEngine::Slot> slots = MedEngine::reminderSlots(meds);
    QList<NotificationRequest> out;
    // The cap counts slots, not requests: a slot on three weekdays uses one of the 30 and yields
    // three requests.
    for (qsizetype i = 0; i < std::min(slots.size(), maxReminderSlots); ++i) {
        const MedEngine::Slot& slot = slots[i];
        ts::notifications::NotificationContent content;
        content.title = QStringLiteral("Medication · ") + doseTimeText(slot.time.hour, slot.time.minute);
        content.body = reminderBody(slot.names, showNames);
        content.sound = ts::notifications::kDefaultSound;
        content.userInfo.insert(ts::notifications::kDeepLinkKey, reminderLink);
        // No weekdays means every day, expressed as one trigger without a weekday. Its identifier
        // ends in 0, which no weekday from 1 to 7 uses: slot 2 gives tessaly.med.2.0 when daily,
        // or tessaly.med.2.2 and tessaly.med.2.4 for Monday and Wednesday.
        const QList<std::optional<int>> days =
            slot.weekdays.isEmpty() ? QList<std::optional<int>>{std::nullopt}
                                    : QList<std::optional<int>>(slot.weekdays.begin(), slot.weekdays.end());
        for (const std::optional<int>& day : days) {
            CalendarTrigger trigger;
            trigger.weekday = day;
            trigger.hour = slot.time.hour;
            trigger.minute = slot.time.minute;
            trigger.repeats = true;
            out.append(NotificationRequest{
                reminderPrefix + QString::number(i) + QLatin1Char('.') + QString::number(day.value_or(0)), content,
                trigger});
        }
    }
    return out;
}

void MedicationStore::rescheduleReminders() {
    if (!m_persists) return;
    const QList<NotificationRequest> requests = reminderRequests(m_meds, boolSetting(showNamesKey, false));
    // Slot numbers can shift when medications change, so replacing by identifier alone could leave
    // reminders of dropped slots pending. Everything under the prefix is removed before the new
    // set is scheduled.
    ts::notifications::NotificationCenter::shared().removePendingNotificationRequestsIf(
        [](const NotificationRequest& request) { return request.identifier.startsWith(reminderPrefix); });
    for (const NotificationRequest& request : requests) scheduleNotification(request, true);
}

#include "moc_MedicationStore.cpp"
