#pragma once
// Date and time editors that show what the labels show: a day as the abbreviated date
// ("Jan 2, 2027"), a time as the short time ("2:00 PM"), in the user's locale.
class QDateTimeEdit;

namespace ts::design {

// Gives the editor the display format and locale of the labels: a QDateEdit the day, a
// QTimeEdit the time, any other editor both.
void showAsLabels(QDateTimeEdit* edit);

}  // namespace ts::design
