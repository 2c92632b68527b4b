#pragma once
// Locale formatting through ICU: relative dates, date and time styles, date skeletons,
// currency, percent, decimal numbers and byte counts.
//
// `locale` is an ICU locale name ("en_US", "de_DE"); empty means Calendar::defaultLocale().
// An invalid `zone` means Calendar::defaultTimeZone(). Number formatters take no zone.
// An invalid date formats as an empty text.
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace ts {

enum class DateStyle {
    None,
    Short,        // 12/16/26
    Abbreviated,  // Dec 16, 2026
    Long,         // December 16, 2026
    Complete,     // Wednesday, December 16, 2026
};

enum class TimeStyle {
    None,
    Short,     // 3:04 PM
    Standard,  // 3:04:05 PM
    Complete,  // 3:04:05 PM Eastern Standard Time
};

// The kinds of place a date appears in; each has one style, the same on every screen.
enum class DatePlace {
    heading,  // a page's or a card's title: Friday, January 1, 2027
    row,      // a row, a detail line, a sentence on screen: Jan 2, 2027
    editor,   // a date editor: as a row shows it
};

class Formatters {
public:
    // "now", "in 3 hours", "5 minutes ago" on the same day; "tomorrow", "yesterday",
    // "in 3 days", "in 2 weeks", "3 months ago", "in 2 years" across days.
    static QString relativeDate(const QDateTime& date, const QDateTime& relativeTo = QDateTime::currentDateTimeUtc(),
                                const QString& locale = {}, const QTimeZone& zone = {});
    // Day granularity: "today", "tomorrow", "yesterday", then as relativeDate across days.
    static QString relativeDay(const QDateTime& date, const QDateTime& relativeTo = QDateTime::currentDateTimeUtc(),
                               const QString& locale = {}, const QTimeZone& zone = {});

    static QString date(const QDateTime& date, DateStyle style, const QString& locale = {}, const QTimeZone& zone = {});
    // The style of a kind of place, and a date in it.
    static DateStyle dateStyle(DatePlace place);
    static QString date(const QDateTime& date, DatePlace place, const QString& locale = {}, const QTimeZone& zone = {});
    // A whole hour of the day in the short time style ("9:00 AM", "17:00" in de_DE), on the
    // day of `now`; "H:00" when the hour does not exist that day.
    static QString hourOfDay(int hour, const QDateTime& now = QDateTime::currentDateTimeUtc(),
                             const QString& locale = {}, const QTimeZone& zone = {});
    static QString time(const QDateTime& date, TimeStyle style = TimeStyle::Short, const QString& locale = {},
                        const QTimeZone& zone = {});
    static QString dateTime(const QDateTime& date, DateStyle dateStyle, TimeStyle timeStyle, const QString& locale = {},
                            const QTimeZone& zone = {});
    // The locale's best pattern for an ICU skeleton: "EEE d MMM" gives "Wed, Dec 16" in en_US.
    static QString withSkeleton(const QDateTime& date, const QString& skeleton, const QString& locale = {},
                                const QTimeZone& zone = {});
    // The instant a date pattern ("MMM d, yyyy") reads from the whole text, strictly (not
    // leniently), in the locale and zone; nothing when the text is not entirely that form.
    static std::optional<QDateTime> parse(const QString& text, const QString& pattern, const QString& locale = {},
                                          const QTimeZone& zone = {});
    // The same pattern as a display format of Qt's date and time editors, so an editor
    // shows what the labels show: "yMdjmm" gives "M/d/yy, h:mm AP" in en_US and
    // "dd.MM.yy, HH:mm" in de_DE. Fields an editor cannot show (eras, zones) are left out.
    static QString editorFormat(const QString& skeleton, const QString& locale = {});
    // The same for the date and time styles: "MMM d, yyyy" for Abbreviated in en_US.
    static QString editorFormat(DateStyle dateStyle, TimeStyle timeStyle, const QString& locale = {});

    // The locale's currency code, "USD" when the locale names none. Without a locale and
    // with the system's default locale, the user's money setting ($LC_MONETARY, unless
    // $LC_ALL overrides it) names the country when it is set.
    static QString currencyCode(const QString& locale = {});
    // An empty code means currencyCode(locale); the currency's own fraction digits.
    static QString currency(double amount, const QString& code = {}, const QString& locale = {});
    // The one money text of the screens: the amount in the user's currency with the
    // locale's grouping and the currency's own decimals, whole amounts included:
    // "$1,321.45", "$3,000.00", "-$40.00"; "1.234,50 €" in de_DE.
    static QString money(double amount, const QString& locale = {});
    // 0.45 -> "45%".
    static QString percent(double fraction, int maximumFractionDigits = 0, const QString& locale = {},
                           bool alwaysShowSign = false);
    static QString decimal(double value, int maximumFractionDigits = 3, const QString& locale = {});
    // Exactly `fractionDigits` fraction digits, with grouping: 1234.5 -> "1,234.50".
    static QString fixed(double value, int fractionDigits, const QString& locale = {});
    // File sizes in decimal units: "Zero KB", "1 byte", "999 bytes", "2 KB", "1.5 MB", "1.23 GB".
    static QString byteCount(qint64 bytes, const QString& locale = {});
};

}  // namespace ts
