#pragma once
// The state and rules of the prescription review form: the label read into a draft, the
// user's edits, the on-device double-check that fills what is still blank, the notes
// and enabling rules, and the save that stores one medication with its reminders and
// up to two renewals. The form's widgets only show and edit this object.
#include "Tessaly/Organizer/MedicationRecords.h"
#include "Tessaly/Organizer/PrescriptionParser.h"

#include <QObject>
#include <functional>

#include "Tessaly/Organizer/RenewalItem.h"

class MedicationStore;
class RenewalStore;
namespace ts {
class Preferences;
}

class PrescriptionReview : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    inline static const QString wakeHourKey = QStringLiteral("organizer.meds.wakeHour");
    inline static const QString bedHourKey = QStringLiteral("organizer.meds.bedHour");
    inline static const QString editedSource = QStringLiteral("edited");
    inline static const QString pickDaysNote = QStringLiteral("Pick the days to take it.");

    // Stores and preferences are those of the application unless given; an empty clock
    // is the system clock.
    explicit PrescriptionReview(QString text, MedicationStore* meds = nullptr, RenewalStore* renewals = nullptr,
                                ts::Preferences* preferences = nullptr, Clock clock = {}, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    const PrescriptionDraft& draft() const { return m_draft; }
    MedicationStore& medicationStore() const { return *m_meds; }
    RenewalStore& renewalStore() const { return *m_renewals; }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    // Reads the label once; starts the double-check when the patterns left a gap.
    void load();
    bool loaded() const { return m_loaded; }
    // The label read by the device's own model, merged into what is still blank.
    QCoro::Task<void> doubleCheckOnDevice();

    // ---- the form's fields ----
    QString name;
    QString strength;
    double units = 1.0;
    QList<DoseTime> times;
    bool asNeeded = false;
    bool withFood = false;
    std::optional<int> days;
    std::optional<int> quantity;
    QString person;
    bool expiryReminder = true;
    bool refillReminder = true;
    QList<int> weekdays;
    bool someDays = false;
    QTime newTime = QTime(12, 0);
    bool checkingAI() const { return m_checkingAI; }
    const QStringList& aiFilled() const { return m_aiFilled; }

    int wakeHour() const;
    int bedHour() const;

    // Announces an edit made to the fields above.
    void edited() { Q_EMIT changed(); }

    // ---- actions ----
    void addTime();
    void removeTimes(const QList<int>& rows);
    void toggleWeekday(int weekday);
    void respreadTimes();
    void stepWakeHour(int by);
    void stepUnits(int by);
    void stepDays(int by);
    void stepQuantity(int by);

    // ---- what the form shows ----
    PrescriptionDraft reviewedDraft() const;
    QStringList reviewNotes() const;
    PrescriptionParser::RefillPlan refillPlan() const;
    bool showsRefill() const;
    bool showsRefillSwitch() const;
    bool showsFromLabel() const;
    QString statusText() const;  // empty when the status section is hidden
    QString unitsLabel() const;
    QString medicineFooter() const;
    QString wakeLabel() const;
    QString whenFooter() const;
    QString daysLabel() const;
    QString quantityLabel() const;
    QString lastsText() const;    // empty: no row
    QString refillsText() const;  // empty: no row
    QString expiryLabel() const;  // empty: no row
    QString refillSwitchLabel() const;
    QString addButtonText() const;
    QString trimmedName() const;
    bool canSave() const;
    bool hasSaved() const { return m_saved; }

    // Stores the medication and its renewals and answers the summary line; nothing once
    // a save has run or while the rules disable it.
    std::optional<QString> saveMedication();
    // What the save stored, for the way back.
    struct Saved {
        Medication medication;
        QList<RenewalItem> renewals;
    };
    const std::optional<Saved>& lastSaved() const { return m_lastSaved; }

Q_SIGNALS:
    void changed();
    void saved(const QString& line);

private:
    std::optional<RenewalItem> discardAfterItem(const Medication& medication) const;
    std::optional<RenewalItem> refillItem(const Medication& medication) const;
    QList<DoseTime> spread(const PrescriptionDraft& draft) const;

    QString m_text;
    MedicationStore* m_meds;
    RenewalStore* m_renewals;
    ts::Preferences* m_preferences;
    Clock m_clock;
    PrescriptionDraft m_draft;
    bool m_loaded = false;
    bool m_checkingAI = false;
    bool m_saved = false;
    QStringList m_aiFilled;
    std::optional<Saved> m_lastSaved;
};

// Asks for notification permission when nothing is decided yet; the answer is ignored.
QCoro::Task<void> requestMedicationReminderPermission();
