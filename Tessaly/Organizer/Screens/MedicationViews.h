#pragma once
// The medications screen (today's doses with Taken, Skip and Undo, the seven-day share
// taken, refill warnings, as-needed doses, every medication and the ways to add one) and
// the medication editor.
#include "Tessaly/Organizer/MedicationRecords.h"

#include <QDialog>
#include <functional>

class HouseholdRowsModel;
class MedicationStore;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
namespace ts {
class Preferences;
}
namespace life_ui {
class ListSection;
}

class MedicationEditor : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    MedicationEditor(Medication medication, MedicationStore& store, Clock clock = {}, QWidget* parent = nullptr);
    const Medication& medication() const { return m_med; }
    bool trackSupply() const;
    // Adds the picked time unless it is listed.
    void addTime();
    // Removes every entry equal to the time shown in the sorted row.
    void deleteTimeRow(int row);

private:
    void refresh();
    QDateTime now() const;

    Medication m_med;
    MedicationStore& m_store;
    Clock m_clock;
    QLabel* m_heading;
    QLineEdit* m_name;
    QCheckBox* m_asNeeded;
    QWidget* m_times;
    QWidget* m_days;
    HouseholdRowsModel* m_timeRows;
    QTimeEdit* m_newTime;
    QCheckBox* m_hasEnd;
    QDateEdit* m_end;
    QCheckBox* m_track;
    QSpinBox* m_supply;
    QLabel* m_supplyLabel;
    QSpinBox* m_refill;
    QLabel* m_refillLabel;
    QPushButton* m_save;
};

class MedicationsView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Store, preferences and clock are the application's unless given.
    explicit MedicationsView(MedicationStore* store = nullptr, ts::Preferences* preferences = nullptr, Clock clock = {},
                             QWidget* parent = nullptr);

    // A row of "Today": press "Taken", "Skip" or "Undo".
    void pressDose(int row, const QString& button);
    void logDose(int asNeededRow);
    MedicationEditor* editMedication(const Medication& medication);
    MedicationEditor* addManually();
    void scan();

private:
    void refresh();
    QDateTime now() const;

    MedicationStore& m_store;
    ts::Preferences& m_preferences;
    Clock m_clock;
    struct Slot {
        Medication medication;
        QDateTime scheduled;
    };
    QList<Slot> m_slots;
    QList<Medication> m_asNeeded;
    QLabel* m_intro;
    life_ui::ListSection* m_today;
    QLabel* m_adherence;
    life_ui::ListSection* m_refill;
    life_ui::ListSection* m_asNeededSection;
    HouseholdRowsModel* m_todayRows;
    HouseholdRowsModel* m_refillRows;
    HouseholdRowsModel* m_asNeededRows;
    HouseholdRowsModel* m_medRows;
    QListView* m_medList;
    QCheckBox* m_showNames;
};
