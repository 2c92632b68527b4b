#pragma once
// The day planner's preferences: working hours, when energy peaks, the morning brief
// notification and a link to the remembered facts. Every change is stored at once; "Done"
// has the chief of staff plan the day again and closes the screen.
#include <QWidget>

class ChiefOfStaff;
class MemoryView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace ts {
class Preferences;
}

class PlannerSettingsView : public QWidget {
    Q_OBJECT
public:
    // Over the shared chief of staff and the standard preferences.
    explicit PlannerSettingsView(const QString& back = {}, QWidget* parent = nullptr);
    // BACK names the screen the back button returns to; none: no back button.
    PlannerSettingsView(ChiefOfStaff& staff, ts::Preferences& preferences, const QString& back = {},
                        QWidget* parent = nullptr);

    QSpinBox* startStepper() const { return m_start; }
    QSpinBox* endStepper() const { return m_end; }
    QComboBox* chronotypePicker() const { return m_chronotype; }
    QCheckBox* morningToggle() const { return m_morning; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* memoryLink() const { return m_memoryLink; }
    // The memory screen while it is open.
    MemoryView* memory() const { return m_memory; }

Q_SIGNALS:
    // Back or Done: the screen is to close.
    void closeRequested();

private:
    void done();
    void openMemory();
    void closeMemory();
    void updateEndRange();

    ChiefOfStaff& m_staff;
    ts::Preferences& m_preferences;
    QStackedWidget* m_pages;
    QSpinBox* m_start;
    QSpinBox* m_end;
    QComboBox* m_chronotype;
    QCheckBox* m_morning;
    QPushButton* m_done;
    QPushButton* m_memoryLink;
    MemoryView* m_memory = nullptr;
};
