// Date and time editors show what the labels beside them show, in the user's locale.
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/DateEditors.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace date_editors_tests {

using ts::Calendar;
using ts::DateStyle;
using ts::Formatters;
using ts::TimeStyle;

struct DateEditorsTest : testing::Test {
    void SetUp() override { Calendar::setDefaultTimeZone(QTimeZone("America/New_York")); }
    void TearDown() override {
        Calendar::setDefaultTimeZone(QTimeZone());
        Calendar::setDefaultLocale(QString());
    }
};

// "Jan 2, 2027", "2:30 PM" and both, as the labels write them: never "1/2/2027" in one
// editor and "2 Jan 2027" in the next.
TEST_F(DateEditorsTest, EditorsShowTheLabelsText) {
    const QDateTime moment = Calendar::dateAt(QDate(2027, 1, 2), 14, 30);
    const QDateTime local = moment.toTimeZone(Calendar::defaultTimeZone());
    for (const char* locale : {"en_US", "de_DE", "en_GB"}) {
        Calendar::setDefaultLocale(QString::fromLatin1(locale));
        SCOPED_TRACE(locale);
        QDateEdit day(local.date());
        QTimeEdit time(local.time());
        QDateTimeEdit both(QDateTime(local.date(), local.time()));
        for (QDateTimeEdit* edit : {static_cast<QDateTimeEdit*>(&day), static_cast<QDateTimeEdit*>(&time), &both})
            ts::design::showAsLabels(edit);
        EXPECT_EQ(day.findChild<QLineEdit*>()->text(), Formatters::date(moment, DateStyle::Abbreviated));
        EXPECT_EQ(time.findChild<QLineEdit*>()->text(), Formatters::time(moment, TimeStyle::Short));
        EXPECT_EQ(both.findChild<QLineEdit*>()->text(),
                  Formatters::dateTime(moment, DateStyle::Abbreviated, TimeStyle::Short));
    }
}

}  // namespace date_editors_tests
