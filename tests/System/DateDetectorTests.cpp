/*
 * Reads one table of texts through the three ways to find dates: detectDates for every match,
 * detectDate for the first calendar match, and DateDetector for moments with a time of day. Today
 * and the reference moment are fixed, so dates without a year and words such as "tomorrow" give
 * the same result whenever the test runs. The default zone is set to Berlin for the test and put
 * back at its end.
 */
#include "System/Foundation/Calendar.h"
#include "System/Foundation/DateDetector.h"

#include <gtest/gtest.h>

using ts::DateForms;

// The one table of the date detector, read on Wednesday 8 May 2024 (10:00 in Berlin):
// every date found with its text ("-" for a day that does not exist), with the calendar
// forms only and with the relative ones, and the moment the first existing one stands for.
TEST(DateDetector, OneTableOfDatesAsWrittenInText) {
    const QTimeZone berlin("Europe/Berlin");
    // The default zone is shared static state, so the earlier value is kept here for the last line
    // to restore.
    const QTimeZone before = ts::Calendar::defaultTimeZone();
    ts::Calendar::setDefaultTimeZone(berlin);
    const QDate today(2024, 5, 8);
    const QDateTime reference(today, QTime(10, 0), berlin);
    struct Found {
        const char* matched;
        const char* date;
    };
    // A date without a year is the next one from today on, today included: May 8 is 2024 but May 7
    // is 2025, and Feb 29 waits for 2028. Slashes put the month first and dots the day, so
    // 10/12/2025 and 12.10.2025 are both October 12. "Wednesday" said on a Wednesday is today, and
    // "next Wednesday" is a week later.
    const struct {
        const char* text;
        DateForms forms;
        std::vector<Found> found;
        // Rows that leave this out skip the check of the moment.
        const char* moment = nullptr;  // of the first existing date, in Berlin
    } rows[] = {
        {"see you Oct 12 then", DateForms::calendar, {{"Oct 12", "2024-10-12"}}, "2024-10-12 12:00"},
        {"October 12th, 2026 or later", DateForms::calendar, {{"October 12th, 2026", "2026-10-12"}}},
        {"on December 20, 2027", DateForms::calendarAndRelative, {{"December 20, 2027", "2027-12-20"}}},
        {"by 12 October", DateForms::calendar, {{"12 October", "2024-10-12"}}},
        {"the 3rd of jan", DateForms::calendar, {{"3rd of jan", "2025-01-03"}}},
        {"on 2024-02-29", DateForms::calendar, {{"2024-02-29", "2024-02-29"}}},
        {"on 2023-02-29", DateForms::calendar, {{"2023-02-29", "-"}}},
        {"April 31 or May 2", DateForms::calendar, {{"April 31", "-"}, {"May 2", "2025-05-02"}}, "2025-05-02 12:00"},
        {"Feb 29", DateForms::calendar, {{"Feb 29", "2028-02-29"}}},
        {"May 8", DateForms::calendar, {{"May 8", "2024-05-08"}}},
        {"May 7", DateForms::calendar, {{"May 7", "2025-05-07"}}},
        {"10/12/2025", DateForms::calendar, {{"10/12/2025", "2025-10-12"}}},
        {"due 12/20.", DateForms::calendar, {{"12/20", "2024-12-20"}}},
        {"on 3/4/25 please", DateForms::calendar, {{"3/4/25", "2025-03-04"}}},
        {"12.10.2025", DateForms::calendar, {{"12.10.2025", "2025-10-12"}}},
        {"20 December 2026", DateForms::calendarAndRelative, {{"20 December 2026", "2026-12-20"}}},
        {"10/40 widgets", DateForms::calendarAndRelative, {}},
        {"13/45", DateForms::calendarAndRelative, {}},
        {"3.5 kg rice and 10 eggs", DateForms::calendarAndRelative, {}},
        {"version 1.2", DateForms::calendarAndRelative, {}},
        {"I may call", DateForms::calendarAndRelative, {}},
        // A weekday's short name may be a word: the calendar forms leave it.
        {"Buy sun cream tomorrow", DateForms::calendar, {}},
        {"Buy sun cream tomorrow", DateForms::calendarAndRelative, {{"sun", "2024-05-12"}, {"tomorrow", "2024-05-09"}}},
        {"Moved from Dec 20 to 2026-12-22 at 9:30, or tomorrow",
         DateForms::calendarAndRelative,
         {{"Dec 20", "2024-12-20"}, {"2026-12-22", "2026-12-22"}, {"tomorrow", "2024-05-09"}}},
        {"2026-12-22 at 9:30", DateForms::calendarAndRelative, {{"2026-12-22", "2026-12-22"}}, "2026-12-22 09:30"},
        {"today 5pm", DateForms::calendarAndRelative, {{"today", "2024-05-08"}}, "2024-05-08 17:00"},
        {"tonight", DateForms::calendarAndRelative, {{"tonight", "2024-05-08"}}},
        {"tomorrow, 3:30 p.m.", DateForms::calendarAndRelative, {{"tomorrow", "2024-05-09"}}, "2024-05-09 15:30"},
        {"Wednesday", DateForms::calendarAndRelative, {{"Wednesday", "2024-05-08"}}, "2024-05-08 12:00"},
        {"next Wednesday at 9:15",
         DateForms::calendarAndRelative,
         {{"next Wednesday", "2024-05-15"}},
         "2024-05-15 09:15"},
        {"fri", DateForms::calendarAndRelative, {{"fri", "2024-05-10"}}},
        {"in 3 days", DateForms::calendarAndRelative, {{"in 3 days", "2024-05-11"}}},
        {"in 2 weeks, or May 30",
         DateForms::calendarAndRelative,
         {{"in 2 weeks", "2024-05-22"}, {"May 30", "2024-05-30"}},
         "2024-05-22 12:00"},
        {"no dates here", DateForms::calendarAndRelative, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QString text = QString::fromUtf8(row.text);
        QStringList found, wanted;
        // Text and date are joined into one string, so a failure shows both, and a match with the
        // right date at the wrong place still fails.
        for (const ts::DetectedDate& d : ts::detectDates(text, today, row.forms))
            found << text.mid(d.start, d.length) + u'|' +
                         (d.date.isValid() ? d.date.toString(Qt::ISODate) : QStringLiteral("-"));
        for (const Found& f : row.found) wanted << QString::fromUtf8(f.matched) + u'|' + QString::fromUtf8(f.date);
        EXPECT_EQ(found, wanted);
        if (row.forms == DateForms::calendar) {
            const auto first = ts::detectDate(text, today);
            // detectDate takes no forms and is compared with the calendar rows only. A day that
            // does not exist still counts as found here: for "April 31 or May 2" the first match
            // is "April 31".
            EXPECT_EQ(first.has_value(), !row.found.empty());
            if (first) {
                EXPECT_EQ(text.mid(first->start, first->length), QString::fromUtf8(row.found.front().matched));
            }
        }
        if (row.moment) {
            // Unlike detectDate, firstDate passes over days that do not exist, so "April 31 or May
            // 2" gives May 2, 2025. Without a time in the text the moment is noon; "today 5pm"
            // gives 17:00.
            const auto moment = ts::DateDetector::firstDate(text, reference);
            ASSERT_TRUE(moment.has_value());
            // Converted to Berlin first, so the comparison does not depend on the zone the result
            // is expressed in.
            EXPECT_EQ(moment->toTimeZone(berlin).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                      QString::fromLatin1(row.moment));
        }
    }
    // A day that does not exist is no moment; every moment lies at the place of its text.
    EXPECT_FALSE(ts::DateDetector::firstDate(QStringLiteral("on 2023-02-29"), reference));
    const QString mail = QStringLiteral("Moved from Dec 20 to 2026-12-22 at 9:30, or tomorrow");
    const QList<ts::DateDetector::Found> moments = ts::DateDetector::matches(mail, reference);
    // Stops before moments[1] is read if the list is shorter.
    ASSERT_EQ(moments.size(), 3);
    // The time "at 9:30" sets the moment but is not part of the matched text, which covers the
    // date alone.
    EXPECT_EQ(mail.mid(moments[1].position, moments[1].length), QStringLiteral("2026-12-22"));
    ts::Calendar::setDefaultTimeZone(before);
}
