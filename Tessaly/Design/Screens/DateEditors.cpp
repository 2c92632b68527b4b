#include "Tessaly/Design/Screens/DateEditors.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace ts::design {

void showAsLabels(QDateTimeEdit* edit) {
    const bool day = !qobject_cast<QTimeEdit*>(edit);
    const bool time = !qobject_cast<QDateEdit*>(edit);
    const QString locale = Calendar::defaultLocale();
    edit->setLocale(QLocale(locale));
    edit->setDisplayFormat(Formatters::editorFormat(day ? DateStyle::Abbreviated : DateStyle::None,
                                                    time ? TimeStyle::Short : TimeStyle::None, locale));
}

}  // namespace ts::design
