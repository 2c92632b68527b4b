#pragma once
// Date and time editors that show what the labels show: a day as the abbreviated date
// ("Jan 2, 2027"), a time as the short time ("2:00 PM"), in the user's locale.
#include <QSpinBox>
#include <optional>

class QDateTimeEdit;

namespace ts::design {

// A spin box of whole hours shown as times of day, in the labels' short time style
// ("9:00 AM"); the arrows and the keyboard step it, typing does not.
class HourSpinBox : public QSpinBox {
public:
    explicit HourSpinBox(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;

private:
    std::optional<int> hourOf(QString text) const;
};

// Gives the editor the display format and locale of the labels: a QDateEdit the day, a
// QTimeEdit the time, any other editor both.
void showAsLabels(QDateTimeEdit* edit);

}  // namespace ts::design
