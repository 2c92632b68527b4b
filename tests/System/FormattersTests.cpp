/*
 * Compares the text Formatters produces for dates, times, relative dates, numbers, money, hours
 * and byte counts with exact expected strings. Before each test the fixture sets Calendar's
 * default zone to New York and its default locale to en_US, so a call that leaves either out has a
 * known answer. Tests about the system's own settings clear the default locale, then change ICU's
 * default or the LC_ variables and put them back before they end. The last two tests use ICU
 * formatters built for a single call as their reference, first while the defaults change between
 * calls, then on two threads at once.
 */
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QLocale>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace ts;

namespace {

// The text has to end in Z. Without it Qt reads the time as local, and toUTC() would then shift it
// by the offset of whatever machine runs the test.
QDateTime formattersUtc(const char* isoText) {
    return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate).toUTC();
}

// U+202F, the narrow no-break space ICU puts before AM and PM in English. It looks like an
// ordinary space, so it is built from its code point; a plain space in an expected text would not
// match.
QString narrowSpace() { return QString(QChar(0x202F)); }

}  // namespace

class FormattersTest : public testing::Test {
protected:
    void SetUp() override {
        Calendar::setDefaultTimeZone(QTimeZone("America/New_York"));
        Calendar::setDefaultLocale(QStringLiteral("en_US"));
    }
    // An invalid zone and a null string clear the defaults. Tests that set defaults of their own
    // rely on this and do not undo them.
    void TearDown() override {
        Calendar::setDefaultTimeZone(QTimeZone());
        Calendar::setDefaultLocale(QString());
    }
    // Wednesday, December 16, 2026, 3:04:05 PM in New York.
    const QDateTime moment = formattersUtc("2026-12-16T20:04:05Z");
};

TEST_F(FormattersTest, DateAndTimeStyles) {
    // In December Berlin is six hours ahead of New York, so 20:04 UTC reads 9:04 PM there and 3:04
    // PM under the fixture's zone.
    const QTimeZone berlin("Europe/Berlin");
    // An empty {} for the locale means the default one, which lets a row give only a zone. A
    // skeleton names the fields but not their order: the same "EEE d MMM" gives "Wed, Dec 16" in
    // en_US and "Wed, 16 Dec" in en_GB. An invalid date gives an empty text.
    const std::pair<QString, QString> cases[] = {
        {Formatters::date(moment, DateStyle::Short), QStringLiteral("12/16/26")},
        {Formatters::date(moment, DateStyle::Abbreviated), QStringLiteral("Dec 16, 2026")},
        {Formatters::date(moment, DateStyle::Long), QStringLiteral("December 16, 2026")},
        {Formatters::date(moment, DateStyle::Complete), QStringLiteral("Wednesday, December 16, 2026")},
        {Formatters::time(moment), QStringLiteral("3:04") + narrowSpace() + QStringLiteral("PM")},
        {Formatters::time(moment, TimeStyle::Short, {}, berlin),
         QStringLiteral("9:04") + narrowSpace() + QStringLiteral("PM")},
        {Formatters::dateTime(moment, DateStyle::Abbreviated, TimeStyle::Short),
         QStringLiteral("Dec 16, 2026, 3:04") + narrowSpace() + QStringLiteral("PM")},
        {Formatters::withSkeleton(moment, QStringLiteral("EEE d MMM")), QStringLiteral("Wed, Dec 16")},
        {Formatters::withSkeleton(moment, QStringLiteral("EEE d MMM"), QStringLiteral("en_GB")),
         QStringLiteral("Wed, 16 Dec")},
        {Formatters::date(moment, DateStyle::Long, QStringLiteral("de_DE")), QStringLiteral("16. Dezember 2026")},
        // Late evening in New York is already the next day in Berlin.
        {Formatters::date(formattersUtc("2026-12-17T03:00:00Z"), DateStyle::Short, {}, berlin),
         QStringLiteral("12/17/26")},
        {Formatters::date(formattersUtc("2026-12-17T03:00:00Z"), DateStyle::Short), QStringLiteral("12/16/26")},
        {Formatters::date(QDateTime(), DateStyle::Short), QString()},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected) << actual.toStdString();
}

TEST_F(FormattersTest, RelativeDates) {
    const auto later = [&](qint64 seconds) { return moment.addSecs(seconds); };
    // Exact seconds, not a calendar day. Going back 100 days crosses the end of daylight saving
    // time, which moves the New York clock from 3:04 PM to 4:04 PM but still lands on the
    // hundredth day before.
    const qint64 day = 86400;
    // Incomplete units are dropped, not rounded: 3 h 59 min is "in 3 hours" and 5 min 20 s is "5
    // minutes ago". Hours are used only within the same day, so 00:30 next morning, under ten
    // hours away, is already "tomorrow". relativeDay leaves out the time altogether and says
    // "today" for three hours ahead.
    const std::pair<QString, const char*> cases[] = {
        {Formatters::relativeDate(moment, moment), "now"},
        {Formatters::relativeDate(later(30), moment), "in 30 seconds"},
        {Formatters::relativeDate(later(-5 * 60 - 20), moment), "5 minutes ago"},
        {Formatters::relativeDate(later(3 * 3600 + 59 * 60), moment), "in 3 hours"},
        // Counted in calendar days: 00:30 the next morning is "tomorrow".
        {Formatters::relativeDate(formattersUtc("2026-12-17T05:30:00Z"), moment), "tomorrow"},
        {Formatters::relativeDate(later(-day), moment), "yesterday"},
        {Formatters::relativeDate(later(3 * day), moment), "in 3 days"},
        {Formatters::relativeDate(later(-2 * day), moment), "2 days ago"},
        {Formatters::relativeDate(later(15 * day), moment), "in 2 weeks"},
        {Formatters::relativeDate(later(-100 * day), moment), "3 months ago"},
        {Formatters::relativeDate(later(800 * day), moment), "in 2 years"},
        {Formatters::relativeDay(later(3 * 3600), moment), "today"},
        {Formatters::relativeDay(later(day), moment), "tomorrow"},
        {Formatters::relativeDay(later(day), moment, QStringLiteral("de_DE")), "morgen"},
    };
    // The check after the loop moves four hours on. That is 7:04 PM on the same day in New York,
    // but 1:04 AM on the next day in Berlin.
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, QString::fromUtf8(expected)) << actual.toStdString();
    // In Berlin the same two instants are on different days.
    EXPECT_EQ(Formatters::relativeDate(later(4 * 3600), moment, {}, QTimeZone("Europe/Berlin")),
              QStringLiteral("tomorrow"));
}

TEST_F(FormattersTest, Numbers) {
    const QString nbsp(QChar(0x00A0));
    // With no currency given, the locale's own is used, so de_DE gives euros; a given EUR under
    // en_US keeps the English layout. A language without a region, "en", still has a currency.
    // percent takes a fraction and a number of decimals: 0.1234 with 1 becomes 12.3%. decimal
    // rounds to three places when no number is given.
    const std::pair<QString, QString> cases[] = {
        {Formatters::currency(1234.5), QStringLiteral("$1,234.50")},
        {Formatters::currency(1234.5, QStringLiteral("EUR")), QStringLiteral("€1,234.50")},
        {Formatters::currency(1234.5, {}, QStringLiteral("de_DE")),
         QStringLiteral("1.234,50") + nbsp + QStringLiteral("€")},
        {Formatters::currencyCode(QStringLiteral("de_DE")), QStringLiteral("EUR")},
        {Formatters::currencyCode(QStringLiteral("en")), QStringLiteral("USD")},
        {Formatters::percent(0.45), QStringLiteral("45%")},
        {Formatters::percent(0.1234, 1), QStringLiteral("12.3%")},
        {Formatters::decimal(1234.5678), QStringLiteral("1,234.568")},
        {Formatters::decimal(1234.5678, 3, QStringLiteral("de_DE")), QStringLiteral("1.234,568")},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected) << actual.toStdString();
}

// One money text for every screen: the currency with the locale's grouping and the
// currency's own decimals, whole amounts the same way as the others.
TEST_F(FormattersTest, MoneyIsOneStyle) {
    const QString nbsp(QChar(0x00A0));
    // Ties go to the even neighbour: 0.005 becomes $0.00 and 1234.5 yen becomes 1,234, where
    // rounding halves up would give $0.01 and 1,235.
    const struct {
        double amount;
        const char* locale;
        QString expected;
    } cases[] = {
        {1321.45, "en_US", QStringLiteral("$1,321.45")},
        {3000, "en_US", QStringLiteral("$3,000.00")},
        {84, "en_US", QStringLiteral("$84.00")},
        {84.2, "en_US", QStringLiteral("$84.20")},
        {0, "en_US", QStringLiteral("$0.00")},
        {-40, "en_US", QStringLiteral("-$40.00")},
        {0.005, "en_US", QStringLiteral("$0.00")},
        {1234.5, "de_DE", QStringLiteral("1.234,50") + nbsp + QStringLiteral("€")},
        {1234.5, "ja_JP", QString::fromUtf8("￥1,234")},  // the yen has no decimals
        {1234.5, "en_GB", QString::fromUtf8("£1,234.50")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatters::money(c.amount, QString::fromLatin1(c.locale)), c.expected) << c.amount << c.locale;
    EXPECT_EQ(Formatters::money(1321.45), QStringLiteral("$1,321.45"));  // the default locale
}

// A system without a language setting (LANG=C) reads its money and dates as en_US does,
// not as the POSIX locale writes them ("$ 1321.45", no grouping).
TEST_F(FormattersTest, TheCLocaleReadsAsEnglish) {
    // Drops the fixture's en_US. While a default is set here, the changes to ICU's default below
    // would not be what is tested.
    Calendar::setDefaultLocale(QString());
    const icu::Locale system = icu::Locale::getDefault();
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The end of the test needs that difference to restore the environment.
    const QByteArray all = qgetenv("LC_ALL");
    const QByteArray money = qgetenv("LC_MONETARY");
    // Both variables can name a currency, so they must be out of the way for the dollar amount to
    // follow from the locale alone.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MONETARY");
    for (const char* name : {"en_US_POSIX", ""}) {
        UErrorCode status = U_ZERO_ERROR;
        // This default belongs to the whole process, so it has to be put back before other tests
        // run.
        icu::Locale::setDefault(icu::Locale(name), status);
        SCOPED_TRACE(name);
        // These are EXPECT and not ASSERT checks, because a failed ASSERT would return before the
        // locale and the environment are restored.
        EXPECT_EQ(Calendar::defaultLocale(), QStringLiteral("en_US"));
        EXPECT_EQ(Formatters::money(1321.45), QStringLiteral("$1,321.45"));
        EXPECT_EQ(Formatters::date(moment, DateStyle::Abbreviated), QStringLiteral("Dec 16, 2026"));
    }
    UErrorCode status = U_ZERO_ERROR;
    // An ordinary system locale passes through unchanged; only the POSIX kind is read as en_US.
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(Calendar::defaultLocale(), QStringLiteral("de_DE"));
    icu::Locale::setDefault(system, status);
    if (!all.isNull()) qputenv("LC_ALL", all);
    if (!money.isNull()) qputenv("LC_MONETARY", money);
}

// Date editors show what the labels show: the locale's own hour cycle, never seconds.
TEST_F(FormattersTest, EditorFormatsMatchTheLabels) {
    // QLocale writes the clock time the value carries, while Formatters takes an instant and
    // applies the default zone. Without this conversion the editor side would show 20:04 instead
    // of 15:04.
    const QDateTime local = moment.toTimeZone(QTimeZone("America/New_York"));
    for (const char* locale : {"en_US", "de_DE", "en_GB", "ja_JP"}) {
        // In an ICU skeleton, j stands for the hour in the locale's preferred cycle, so one
        // skeleton yields 12-hour and 24-hour patterns.
        for (const char* skeleton : {"yMdjmm", "yMd"}) {
            const QString format = Formatters::editorFormat(QString::fromLatin1(skeleton), QString::fromLatin1(locale));
            SCOPED_TRACE(std::string(locale) + " " + skeleton + " -> " + format.toStdString());
            EXPECT_FALSE(format.contains(u's'));
            // The C locale is enough here because these skeletons hold digits and at most an AM/PM
            // marker. Formats with month names need the real locale, as in the next loop.
            EXPECT_EQ(QLocale::c().toString(local, format),
                      Formatters::withSkeleton(moment, QString::fromLatin1(skeleton), QString::fromLatin1(locale)));
        }
    }
    // Editors of days and times show the labels' styles ("Dec 16, 2026", "3:04 PM").
    for (const char* locale : {"en_US", "de_DE", "en_GB", "ja_JP"}) {
        const QString name = QString::fromLatin1(locale);
        // The editor format only says where the month name goes; the name itself comes from this
        // locale, so it must be the one the label uses.
        const QLocale qt(name);
        for (const auto& [dateStyle, timeStyle] :
             {std::pair{DateStyle::Abbreviated, TimeStyle::None}, std::pair{DateStyle::None, TimeStyle::Short},
              std::pair{DateStyle::Abbreviated, TimeStyle::Short}}) {
            const QString format = Formatters::editorFormat(dateStyle, timeStyle, name);
            SCOPED_TRACE(std::string(locale) + " -> " + format.toStdString());
            EXPECT_FALSE(format.contains(u's'));
            EXPECT_EQ(qt.toString(local, format), Formatters::dateTime(moment, dateStyle, timeStyle, name));
        }
    }
    // AP is Qt's pattern for the AM/PM marker. It must be there for a 12-hour locale and absent
    // for a 24-hour one.
    EXPECT_TRUE(
        Formatters::editorFormat(QStringLiteral("jmm"), QStringLiteral("en_US")).contains(QStringLiteral("AP")));
    EXPECT_FALSE(
        Formatters::editorFormat(QStringLiteral("jmm"), QStringLiteral("de_DE")).contains(QStringLiteral("AP")));
}

// One style per kind of place: a heading names the day in full, a row and an editor show
// the abbreviated date, so an editor shows what the row beside it shows.
TEST_F(FormattersTest, EachKindOfPlaceHasOneDateStyle) {
    // 15:00 UTC is 10 AM in New York, so the date is January 1 there too.
    const QDateTime newYear = formattersUtc("2027-01-01T15:00:00Z");
    EXPECT_EQ(Formatters::date(newYear, DatePlace::heading), QStringLiteral("Friday, January 1, 2027"));
    EXPECT_EQ(Formatters::date(newYear, DatePlace::row), QStringLiteral("Jan 1, 2027"));
    EXPECT_EQ(Formatters::dateStyle(DatePlace::editor), Formatters::dateStyle(DatePlace::row));
    EXPECT_EQ(QLocale(QStringLiteral("en_US"))
                  .toString(newYear.toTimeZone(QTimeZone("America/New_York")),
                            Formatters::editorFormat(Formatters::dateStyle(DatePlace::editor), TimeStyle::None)),
              Formatters::date(newYear, DatePlace::row));

    // Whole hours in the short time style, as every hour picker shows them.
    EXPECT_EQ(Formatters::hourOfDay(9, newYear), QStringLiteral("9:00") + narrowSpace() + QStringLiteral("AM"));
    // newYear itself falls at 10 AM local time, so the hour shown comes from the first argument,
    // counted on the 24-hour clock: 17 is 5 PM.
    EXPECT_EQ(Formatters::hourOfDay(17, newYear), QStringLiteral("5:00") + narrowSpace() + QStringLiteral("PM"));
    EXPECT_EQ(Formatters::hourOfDay(17, newYear, QStringLiteral("de_DE")), QStringLiteral("17:00"));
}

// With the system's locale, the money setting names the currency.
TEST_F(FormattersTest, CurrencyFollowsTheMoneySetting) {
    Calendar::setDefaultLocale(QString());
    const QByteArray all = qgetenv("LC_ALL");
    const QByteArray money = qgetenv("LC_MONETARY");
    // LC_ALL overrides LC_MONETARY, so it must be unset for the value below to count.
    qunsetenv("LC_ALL");
    qputenv("LC_MONETARY", "de_DE.UTF-8");
    EXPECT_EQ(Formatters::currencyCode(), QStringLiteral("EUR"));
    // Only the sign is checked, since its place and the separators follow the locale of the
    // machine.
    EXPECT_TRUE(Formatters::currency(12.5).contains(QStringLiteral("€")));
    // "C" names no country, so the currency falls back to that of the default locale. This varies
    // by machine, so it is computed, not written out.
    qputenv("LC_MONETARY", "C");
    EXPECT_EQ(Formatters::currencyCode(), Formatters::currencyCode(Calendar::defaultLocale()));
    if (!all.isNull()) qputenv("LC_ALL", all);
    if (money.isNull())
        qunsetenv("LC_MONETARY");
    else
        qputenv("LC_MONETARY", money);
}

TEST_F(FormattersTest, ByteCountsInFileStyle) {
    // Units step by 1000, and rounding happens before the unit is settled: 999,499 stays 999 KB,
    // but 999,600 would round to 1000 KB and so becomes 1 MB. Kilobytes are whole, so 1500 gives 2
    // KB; gigabytes keep two decimals, so 12.345678901 gives 12.35. Trailing zeros are dropped.
    const std::pair<qint64, const char*> cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'600, "1 MB"},
        {1'500'000, "1.5 MB"},
        {2'000'000, "2 MB"},
        {1'230'000'000, "1.23 GB"},
        {5'000'000'000'000, "5 TB"},
        {12'345'678'901, "12.35 GB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Formatters::byteCount(bytes).toStdString(), expected) << bytes;
    EXPECT_EQ(Formatters::byteCount(1'500'000, QStringLiteral("de_DE")), QStringLiteral("1,5 MB"));
}

namespace {

// What a formatter built for the one call gives.
QString freshlyFormatted(const QDateTime& date, icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                         const char* locale, const char* zone) {
    // The caller owns the formatter that ICU returns.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icu::Locale(locale)));
    // adoptTimeZone takes over the zone object, so it must not be deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString text;
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    // ICU's buffer need not end in a null, so the length is passed. Both sides use 16-bit units,
    // and QString copies them before text goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

// The kept formatters give what a fresh one gives, whatever locale and zone are in effect:
// the defaults change between calls, and given ones differ from them.
TEST_F(FormattersTest, KeptFormattersMatchFreshOnesAcrossLocalesAndZones) {
    using F = icu::DateFormat;
    // In New York these are 1:59 AM, a minute before clocks go forward; 1:30 AM in the hour that
    // occurs twice in autumn; and the last second of 2025 in UTC, already 2026 in Berlin, Kolkata
    // and Chatham.
    const QDateTime dates[] = {formattersUtc("2024-03-10T06:59:00Z"), formattersUtc("2024-11-03T05:30:00Z"),
                               formattersUtc("2025-12-31T23:59:59Z")};
    // en_US comes first and last, so it is asked for again after other locales, and the step to
    // the next zone changes the zone alone. A formatter kept under too narrow a key would show up
    // in either case.
    const char* locales[] = {"en_US", "de_DE", "ja_JP", "ar_EG", "en_US"};
    // Kolkata and Chatham have offsets that are not whole hours.
    const char* zones[] = {"America/New_York", "Asia/Kolkata", "Pacific/Chatham", "UTC", "Europe/Berlin"};
    for (const char* zone : zones)
        for (const char* locale : locales) {
            Calendar::setDefaultLocale(QString::fromLatin1(locale));
            Calendar::setDefaultTimeZone(QTimeZone(zone));
            for (const QDateTime& d : dates) {
                const auto where = std::string(locale) + " " + zone + " " + d.toString(Qt::ISODate).toStdString();
                // Abbreviated corresponds to ICU's medium style. The calls in this loop alternate
                // between the defaults and a given locale and zone, so neither may leak into the
                // other.
                EXPECT_EQ(Formatters::dateTime(d, DateStyle::Abbreviated, TimeStyle::Short),
                          freshlyFormatted(d, F::kMedium, F::kShort, locale, zone))
                    << where;
                EXPECT_EQ(Formatters::time(d), freshlyFormatted(d, F::kNone, F::kShort, locale, zone)) << where;
                // A given locale and zone, not the defaults.
                EXPECT_EQ(Formatters::dateTime(d, DateStyle::Long, TimeStyle::Short, QStringLiteral("fr_FR"),
                                               QTimeZone("Australia/Sydney")),
                          freshlyFormatted(d, F::kLong, F::kShort, "fr_FR", "Australia/Sydney"))
                    << where;
            }
        }
}

// Each thread keeps its own formatters: two threads formatting at once in different
// locales and zones get what a fresh formatter gives.
TEST_F(FormattersTest, KeptFormattersArePerThread) {
    const QDateTime date = formattersUtc("2024-07-04T16:05:00Z");
    // Both references are made before the threads start. The instant is July 4 in UTC but 1:05 AM
    // on July 5 in Tokyo, so a mixed-up formatter changes the date as well as the language.
    const QString us = freshlyFormatted(date, icu::DateFormat::kMedium, icu::DateFormat::kShort, "en_US", "UTC");
    const QString de = freshlyFormatted(date, icu::DateFormat::kMedium, icu::DateFormat::kShort, "de_DE", "Asia/Tokyo");
    // One slot per thread, read only after both joins, so the counts need no lock.
    int wrong[2] = {0, 0};
    const auto run = [&](int slot, const QString& locale, const QTimeZone& zone, const QString& expected) {
        for (int i = 0; i < 2000; ++i)
            if (Formatters::dateTime(date, DateStyle::Abbreviated, TimeStyle::Short, locale, zone) != expected)
                ++wrong[slot];
    };
    // The lambda refers to locals of this test, so both threads must be joined before it returns.
    std::thread a(run, 0, QStringLiteral("en_US"), QTimeZone::utc(), us);
    std::thread b(run, 1, QStringLiteral("de_DE"), QTimeZone("Asia/Tokyo"), de);
    a.join();
    b.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}
