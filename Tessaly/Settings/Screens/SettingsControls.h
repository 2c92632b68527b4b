#pragma once
// The controls the settings sections are built from: switch, picker and slider rows
// bound to a getter and a setter, each change stored at once by its setter and put on
// the window's undo stack; the rows re-read their values whenever the binder says the
// observed settings changed.
#include <QColor>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class DisplaySettingsManager;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QMessageBox;
class QSlider;
class QWidget;

namespace ts::settings {

class SettingsBinder : public QObject {
    Q_OBJECT
public:
    SettingsBinder(QWidget* screen, DisplaySettingsManager& display);
    QWidget* screen() const { return m_screen; }
    DisplaySettingsManager& display() const { return m_display; }
    // Records a change already made, with the way back and forth.
    void record(const QString& text, std::function<void()> undo, std::function<void()> redo) const;

Q_SIGNALS:
    // An observed setting changed: every bound control reads its value again.
    void refresh();

private:
    QWidget* m_screen;
    DisplaySettingsManager& m_display;
};

// A row's tile and title.
struct RowLook {
    QString icon;
    QColor color;
    QString title;
};

// A switch with its label; the switch is named NAME.
QCheckBox* addSwitchRow(QBoxLayout* into, SettingsBinder& binder, const QString& name, const RowLook& look,
                        std::function<bool()> get, std::function<void(bool)> set);
// A picker of OPTIONS (shown as LABELS when given) with its label; a current value that is
// no option selects nothing.
QComboBox* addPickerRow(QBoxLayout* into, SettingsBinder& binder, const QString& name, const RowLook& look,
                        const QStringList& options, std::function<QString()> get, std::function<void(QString)> set,
                        const QStringList& labels = {});
// A slider on whole hundredths from MIN to MAX by STEP; CAPTION gives the text beside it.
QSlider* addSliderRow(QBoxLayout* into, SettingsBinder& binder, const QString& name, const RowLook& look, int min,
                      int max, int step, std::function<double()> get, std::function<void(double)> set,
                      std::function<QString(double)> caption);

// The text in the secondary colour.
void setSecondaryText(QWidget* widget);

// A value or chip text on a capsule of its colour at 12 %.
class CapsuleLabel : public QLabel {
    Q_OBJECT
public:
    CapsuleLabel(const QString& text, QColor color, double horizontalInset, double verticalInset,
                 QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    double m_h, m_v;
};

}  // namespace ts::settings
