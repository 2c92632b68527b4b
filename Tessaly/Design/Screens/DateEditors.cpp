/*
 * Gives editors the same texts as the labels by taking both from Formatters. HourSpinBox turns
 * hours into text there and finds the hour again by comparison, while showAsLabels() chooses its
 * styles by the editor's class.
 */
#include "Tessaly/Design/Screens/DateEditors.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

namespace ts::design {

HourSpinBox::HourSpinBox(QWidget* parent) : QSpinBox(parent) {
    setRange(0, 23);
    lineEdit()->setReadOnly(true);
}

QString HourSpinBox::textFromValue(int value) const { return Formatters::hourOfDay(value); }

// Instead of parsing, it formats each hour in range and compares, so it works with any locale's
// format: "2:00 PM" matches at 14.
std::optional<int> HourSpinBox::hourOf(QString text) const {
    if (text.startsWith(prefix())) text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
    for (int h = minimum(); h <= maximum(); ++h)
        if (textFromValue(h) == text) return h;
    return std::nullopt;
}

// Text that matches no hour leaves the value unchanged.
int HourSpinBox::valueFromText(const QString& text) const { return hourOf(text).value_or(value()); }

QValidator::State HourSpinBox::validate(QString& text, int&) const {
    return hourOf(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

void showAsLabels(QDateTimeEdit* edit) {
    // The parts are found by exclusion: a plain QDateTimeEdit fails both casts and so shows both.
    const bool day = !qobject_cast<QTimeEdit*>(edit);
    const bool time = !qobject_cast<QDateEdit*>(edit);
    const QString locale = Calendar::defaultLocale();
    edit->setLocale(QLocale(locale));
    edit->setDisplayFormat(Formatters::editorFormat(day ? Formatters::dateStyle(DatePlace::editor) : DateStyle::None,
                                                    time ? TimeStyle::Short : TimeStyle::None, locale));
}

}  // namespace ts::design
