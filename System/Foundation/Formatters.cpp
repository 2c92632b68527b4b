/*
 * Turns dates, times, distances in time, numbers, money and byte counts into text in a locale's
 * own form, mostly through ICU. An empty locale stands for the default, and zones are resolved
 * before ICU sees them. Date formats and relative formatters are kept in caches per thread, looked
 * up by what they were built from; number formatters are made afresh for each call. The public
 * date and time methods narrow down to dateTime or withSkeleton, which share one cached path. Most
 * methods answer an ICU failure with an empty string, so callers get no error to handle.
 */
#include "System/Foundation/Formatters.h"

#include "System/Foundation/Calendar.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace ts {

namespace {

// Both libraries hold UTF-16, so the buffer can be read as QChar without conversion. The
// constructor copies it, and the result outlives `text`.
QString fromIcuText(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Copies as well, so a temporary QString may be passed in.
icu::UnicodeString toIcuText(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QByteArray formatterLocaleName(const QString& locale) {
    return (locale.isEmpty() ? Calendar::defaultLocale() : locale).toUtf8();
}

// The caller owns the zone returned. Both users hand it straight to adoptTimeZone, which takes
// over its deletion.
icu::TimeZone* createIcuZone(const QTimeZone& zone) {
    const QByteArray id = zone.id();
    const icu::UnicodeString icuId = icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), int32_t(id.size())));
    std::unique_ptr<icu::TimeZone> result(icu::TimeZone::createTimeZone(icuId));
    // ICU answers an unknown id with its "unknown" zone, which behaves like GMT, and not with
    // null. Without this test, times in such a zone would silently be shown in GMT. Qt gives
    // offsets in seconds and ICU wants milliseconds: one hour is 3600 * 1000.
    if (*result == icu::TimeZone::getUnknown()) {
        // Zones ICU does not know by name (fixed offsets such as "UTC+01:00").
        result = std::make_unique<icu::SimpleTimeZone>(zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) * 1000,
                                                       icuId);
    }
    return result.release();
}

// ICU date formatters are costly to build: one per kind, locale and zone and thread.
using CreateDateFormat = std::function<icu::DateFormat*(const icu::Locale&, UErrorCode&)>;

// The locale and zone a formatter is for, the defaults resolved, and its key.
struct DateFormatFor {
    QByteArray localeName;
    QTimeZone zone;
    std::string key;
};

// The defaults are resolved before the key is made. A call that leaves out the locale and one that
// names the default therefore share an entry, and after a change of default the key differs, so no
// outdated format is used.
DateFormatFor dateFormatFor(const std::string& kind, const QString& locale, const QTimeZone& zone) {
    DateFormatFor target{formatterLocaleName(locale), Calendar::resolvedZone(zone), {}};
    target.key = kind + '|' + target.localeName.toStdString() + '|' + target.zone.id().toStdString();
    return target;
}

// `create` may fail through the status or by returning null; both end as null here. The new format
// takes its zone before it reaches the cache, since later users do not set one.
std::unique_ptr<icu::DateFormat> makeDateFormat(const DateFormatFor& target, const CreateDateFormat& create) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(create(icu::Locale(target.localeName.constData()), status));
    if (U_FAILURE(status) || !format) return nullptr;
    format->adoptTimeZone(createIcuZone(target.zone));
    return format;
}

// `create` runs just on a cache miss, so `kind` must express everything in which two creators
// differ; otherwise a format built for another request would be used. The key adds locale and zone
// itself.
QString formatWithCachedDateFormat(const QDateTime& date, const std::string& kind, const QString& locale,
                                   const QTimeZone& zone, const CreateDateFormat& create) {
    if (!date.isValid()) return {};
    // One cache per thread, because an ICU date format changes its inner state while it formats
    // and must not be shared without a lock. Entries stay until the thread ends.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::DateFormat>> cache;
    const DateFormatFor target = dateFormatFor(kind, locale, zone);
    auto found = cache.find(target.key);
    if (found == cache.end()) {
        std::unique_ptr<icu::DateFormat> format = makeDateFormat(target, create);
        // A failure is not stored, so the next call tries again.
        if (!format) return {};
        found = cache.emplace(target.key, std::move(format)).first;
    }
    icu::UnicodeString text;
    found->second->format(UDate(date.toMSecsSinceEpoch()), text);
    return fromIcuText(text);
}

// The names differ from ICU's: Abbreviated is its medium style and Complete its full one. The
// return after the switch serves values outside the enumerators.
icu::DateFormat::EStyle icuDateStyle(DateStyle style) {
    switch (style) {
    case DateStyle::None: return icu::DateFormat::kNone;
    case DateStyle::Short: return icu::DateFormat::kShort;
    case DateStyle::Abbreviated: return icu::DateFormat::kMedium;
    case DateStyle::Long: return icu::DateFormat::kLong;
    case DateStyle::Complete: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

icu::DateFormat::EStyle icuTimeStyle(TimeStyle style) {
    switch (style) {
    case TimeStyle::None: return icu::DateFormat::kNone;
    case TimeStyle::Short: return icu::DateFormat::kShort;
    case TimeStyle::Standard: return icu::DateFormat::kMedium;
    case TimeStyle::Complete: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// The pointer belongs to this thread's cache: callers must neither delete it nor pass it to
// another thread. It stays valid as the map grows, because the map holds pointers and not the
// formatters themselves. Null means that ICU could not build one.
const icu::RelativeDateTimeFormatter* relativeFormatterFor(const QString& locale) {
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> cache;
    const QByteArray localeName = formatterLocaleName(locale);
    auto found = cache.find(localeName.toStdString());
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale(localeName.constData()), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status)) return nullptr;
        found = cache.emplace(localeName.toStdString(), std::move(formatter)).first;
    }
    return found->second.get();
}

// Keeps the lookup and the error checks of both relative forms in one place; `format` just has to
// fill the text and the status.
template <typename Format>
QString formatRelative(const QString& locale, Format format) {
    const auto* formatter = relativeFormatterFor(locale);
    if (!formatter) return {};
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    format(*formatter, text, status);
    return U_SUCCESS(status) ? fromIcuText(text) : QString();
}

// Gives a word where the language has one, such as "tomorrow" or "now", where relativeNumeric
// would write "in 1 day".
QString relativeNamed(const QString& locale, UDateDirection direction, UDateAbsoluteUnit unit) {
    return formatRelative(locale, [&](const icu::RelativeDateTimeFormatter& formatter, icu::UnicodeString& text,
                                      UErrorCode& status) { formatter.format(direction, unit, text, status); });
}

// The sign of the offset carries the direction: in English, 3 days reads "in 3 days" and -3 reads
// "3 days ago".
QString relativeNumeric(const QString& locale, double offset, URelativeDateTimeUnit unit) {
    return formatRelative(locale, [&](const icu::RelativeDateTimeFormatter& formatter, icu::UnicodeString& text,
                                      UErrorCode& status) { formatter.formatNumeric(offset, unit, text, status); });
}

// Whole calendar months from `from` to `to`, counted toward zero.
int wholeMonthsBetween(QDate from, QDate to) {
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    // The difference of the month numbers ignores the day, so it can be one too large. From 15
    // January to 10 February it is 1, but 15 February lies past the target, which leaves 0.
    // addMonths shortens to the month's end, so 31 January to 28 February counts as a whole month
    // in a common year.
    if (months > 0 && from.addMonths(months) > to) --months;
    // The same correction backwards: from 10 March to 15 February starts at -1 and ends at 0.
    if (months < 0 && from.addMonths(months) < to) ++months;
    return months;
}

// Distances of a day or more. Unit choice: one day is "tomorrow"/"yesterday"; up to six
// days counts days; below one whole calendar month counts whole weeks; below twelve
// whole months counts months; beyond that whole years (all truncated toward zero).
QString relativeAcrossDays(const QDateTime& date, const QDateTime& relativeTo, int days, const QString& locale,
                           const QTimeZone& zone) {
    if (days == 1) return relativeNamed(locale, UDAT_DIRECTION_NEXT, UDAT_ABSOLUTE_DAY);
    if (days == -1) return relativeNamed(locale, UDAT_DIRECTION_LAST, UDAT_ABSOLUTE_DAY);
    if (std::abs(days) < 7) return relativeNumeric(locale, days, UDAT_REL_UNIT_DAY);
    // Months are counted in the zone that the day count used, so both speak of the same calendar
    // days.
    const int months = wholeMonthsBetween(relativeTo.toTimeZone(zone).date(), date.toTimeZone(zone).date());
    // Depends on the tests above: at least seven days are left, so the count of weeks cannot be 0.
    // 20 days within a month give 20 / 7 = 2 weeks.
    if (months == 0) return relativeNumeric(locale, days / 7, UDAT_REL_UNIT_WEEK);
    if (std::abs(months) < 12) return relativeNumeric(locale, months, UDAT_REL_UNIT_MONTH);
    // Whole years, truncated: 30 months give 2.
    return relativeNumeric(locale, months / 12, UDAT_REL_UNIT_YEAR);
}

QString formatNumber(const icu::number::LocalizedNumberFormatter& formatter, double value) {
    UErrorCode status = U_ZERO_ERROR;
    // The status passes through both calls. If formatting fails, toString does nothing more, and
    // one check at the end covers both.
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? fromIcuText(text) : QString();
}

// Each setting added to this formatter returns a new one, so callers can chain their own unit,
// precision or sign without affecting one another.
icu::number::LocalizedNumberFormatter numberFormatterFor(const QString& locale) {
    return icu::number::NumberFormatter::withLocale(icu::Locale(formatterLocaleName(locale).constData()));
}

}  // namespace

QString Formatters::relativeDate(const QDateTime& date, const QDateTime& relativeTo, const QString& locale,
                                 const QTimeZone& zone) {
    if (!date.isValid() || !relativeTo.isValid()) return {};
    const QTimeZone z = Calendar::resolvedZone(zone);
    const int days = Calendar::daysBetween(relativeTo, date, z);
    // A difference in days outranks the hours between the two moments; the units below serve just
    // a day count of 0.
    if (days != 0) return relativeAcrossDays(date, relativeTo, days, locale, z);
    const qint64 seconds = relativeTo.secsTo(date);
    // secsTo counts whole seconds, so moments less than a second apart also read as "now".
    if (seconds == 0) return relativeNamed(locale, UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW);
    if (std::abs(seconds) < 60) return relativeNumeric(locale, double(seconds), UDAT_REL_UNIT_SECOND);
    // The division is done in integers and truncates toward zero: 119 seconds are 1 minute, and
    // -3700 seconds below are -1 hour, "1 hour ago".
    if (std::abs(seconds) < 3600) return relativeNumeric(locale, double(seconds / 60), UDAT_REL_UNIT_MINUTE);
    return relativeNumeric(locale, double(seconds / 3600), UDAT_REL_UNIT_HOUR);
}

QString Formatters::relativeDay(const QDateTime& date, const QDateTime& relativeTo, const QString& locale,
                                const QTimeZone& zone) {
    if (!date.isValid() || !relativeTo.isValid()) return {};
    const QTimeZone z = Calendar::resolvedZone(zone);
    const int days = Calendar::daysBetween(relativeTo, date, z);
    // Unlike relativeDate, a day count of 0 gives "today" whatever the time of day.
    if (days == 0) return relativeNamed(locale, UDAT_DIRECTION_THIS, UDAT_ABSOLUTE_DAY);
    return relativeAcrossDays(date, relativeTo, days, locale, z);
}

namespace {

// The "style:" prefix keeps these keys apart from the "skeleton:" keys in the same cache.
std::string styleKind(DateStyle dateStyle, TimeStyle timeStyle) {
    return "style:" + std::to_string(int(dateStyle)) + ':' + std::to_string(int(timeStyle));
}

// The status stays unused because this ICU call reports failure by returning null, which
// makeDateFormat checks. The styles are captured by value, so the function may outlive this call.
CreateDateFormat styleFormat(DateStyle dateStyle, TimeStyle timeStyle) {
    return [=](const icu::Locale& icuLocale, UErrorCode&) {
        return icu::DateFormat::createDateTimeInstance(icuDateStyle(dateStyle), icuTimeStyle(timeStyle), icuLocale);
    };
}

}  // namespace

QString Formatters::dateTime(const QDateTime& date, DateStyle dateStyle, TimeStyle timeStyle, const QString& locale,
                             const QTimeZone& zone) {
    // date() and time() arrive here with one side set to None, so asking either of them for the
    // style None gives an empty string.
    if (dateStyle == DateStyle::None && timeStyle == TimeStyle::None) return {};
    return formatWithCachedDateFormat(date, styleKind(dateStyle, timeStyle), locale, zone,
                                      styleFormat(dateStyle, timeStyle));
}

QString Formatters::date(const QDateTime& date, DateStyle style, const QString& locale, const QTimeZone& zone) {
    return dateTime(date, style, TimeStyle::None, locale, zone);
}

DateStyle Formatters::dateStyle(DatePlace place) {
    // Headings have room for the full form with the weekday; rows and editors share the medium
    // one.
    switch (place) {
    case DatePlace::heading: return DateStyle::Complete;
    case DatePlace::row:
    case DatePlace::editor: return DateStyle::Abbreviated;
    }
    return DateStyle::Abbreviated;
}

QString Formatters::date(const QDateTime& date, DatePlace place, const QString& locale, const QTimeZone& zone) {
    return dateTime(date, dateStyle(place), TimeStyle::None, locale, zone);
}

QString Formatters::hourOfDay(int hour, const QDateTime& now, const QString& locale, const QTimeZone& zone) {
    // "Today" is the day in the target zone, which can differ from the day in the zone `now`
    // carries.
    const QDate today = now.toTimeZone(Calendar::resolvedZone(zone)).date();
    const QDateTime at = Calendar::dateAt(today, hour, 0, 0, zone);
    // An hour that makes no valid moment on that day is still labelled, without the locale's form:
    // 2 gives "2:00".
    if (!at.isValid()) return QString::number(hour) + QStringLiteral(":00");
    return time(at, TimeStyle::Short, locale, zone);
}

QString Formatters::time(const QDateTime& date, TimeStyle style, const QString& locale, const QTimeZone& zone) {
    return dateTime(date, DateStyle::None, style, locale, zone);
}

std::optional<QDateTime> Formatters::parse(const QString& text, const QString& pattern, const QString& locale,
                                           const QTimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(toIcuText(pattern), icu::Locale(formatterLocaleName(locale).constData()), status);
    if (U_FAILURE(status)) return std::nullopt;
    // A lenient format would roll "31 April" over to 1 May; a strict one refuses it.
    format.setLenient(false);
    format.adoptTimeZone(createIcuZone(Calendar::resolvedZone(zone)));
    icu::ParsePosition position(0);
    const UDate parsed = format.parse(toIcuText(text), position);
    // The error index is -1 after a success. The second test demands that the whole text was read,
    // so a valid date followed by other words is refused. Both lengths count UTF-16 units.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.size()) return std::nullopt;
    // The zone decides how the text is read; the moment returned is expressed in UTC.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(parsed), Qt::UTC);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString Formatters::withSkeleton(const QDateTime& date, const QString& skeleton, const QString& locale,
                                 const QTimeZone& zone) {
    const std::string kind = "skeleton:" + skeleton.toStdString();
    // A skeleton names the fields wanted, and the generator picks their order and punctuation for
    // the locale. Finding the pattern is part of the creator, so a cache hit skips it. Capturing
    // by reference is fine here, because the creator is used just during this call.
    return formatWithCachedDateFormat(
        date, kind, locale, zone, [&](const icu::Locale& icuLocale, UErrorCode& status) -> icu::DateFormat* {
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                icu::DateTimePatternGenerator::createInstance(icuLocale, status));
            if (U_FAILURE(status)) return nullptr;
            const icu::UnicodeString pattern = generator->getBestPattern(toIcuText(skeleton), status);
            if (U_FAILURE(status)) return nullptr;
            auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
            // Ownership passes to makeDateFormat, which wraps the raw pointer at once.
            return U_SUCCESS(status) ? format.release() : nullptr;
        });
}

namespace {

// An ICU date pattern as a display format of Qt's editors: ICU field letters to Qt's;
// quoted text and other characters stay as they are.
QString editorPattern(const QString& pattern) {
    // Reads the pattern run by run: quoted text, single other characters, or a group of one
    // repeated letter. "d MMM y, h:mm a" becomes "d MMM yyyy, h:mm AP".
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Copied with its quotes, since Qt's formats quote literal text in the same way;
            // letters inside must not be read as fields. A quote left open runs to the end.
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            out += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        i += n;
        const auto repeat = [](char letter, qsizetype count) { return QString(count, QChar::fromLatin1(letter)); };
        switch (c.unicode()) {
        case 'y':
        case 'u':
        // In ICU a single y means the full year, while Qt needs four letters for it; two mean the
        // short year in both.
        case 'Y': out += n == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'M':
        // Qt knows up to four M, so ICU's five-letter narrow form becomes the full name. L is the
        // month name standing alone, which Qt does not tell apart here.
        case 'L': out += repeat('M', std::min<qsizetype>(n, 4)); break;
        case 'd': out += repeat('d', std::min<qsizetype>(n, 2)); break;
        case 'E':
        case 'c':
        case 'e': out += n >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd"); break;
        case 'h':
        // Qt reads h as a 12-hour value when the format also holds AP, which the day-period case
        // below supplies.
        case 'K': out += repeat('h', std::min<qsizetype>(n, 2)); break;
        case 'H':
        case 'k': out += repeat('H', std::min<qsizetype>(n, 2)); break;
        case 'm': out += repeat('m', std::min<qsizetype>(n, 2)); break;
        case 's': out += repeat('s', std::min<qsizetype>(n, 2)); break;
        case 'a':
        case 'b':
        case 'B': out += QStringLiteral("AP"); break;
        default: break;  // eras, zones, quarters, weeks: not in an editor
        }
    }
    // A field left out can leave its space behind: "HH:mm z" becomes "HH:mm " before trimming.
    return out.trimmed();
}

}  // namespace

// Takes the same road to a pattern as withSkeleton but stops at the pattern, which needs neither a
// zone nor the cache.
QString Formatters::editorFormat(const QString& skeleton, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(formatterLocaleName(locale).constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status)) return {};
    const QString pattern = fromIcuText(generator->getBestPattern(toIcuText(skeleton), status));
    if (U_FAILURE(status)) return {};
    return editorPattern(pattern);
}

QString Formatters::editorFormat(DateStyle dateStyle, TimeStyle timeStyle, const QString& locale) {
    if (dateStyle == DateStyle::None && timeStyle == TimeStyle::None) return {};
    const icu::Locale icuLocale(formatterLocaleName(locale).constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuDateStyle(dateStyle), icuTimeStyle(timeStyle), icuLocale));
    // Just a SimpleDateFormat can tell its pattern. The cast of a null pointer is null again, so
    // this one test also covers a format that could not be made.
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
    if (!simple) return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return editorPattern(fromIcuText(pattern));
}

QString Formatters::currencyCode(const QString& locale) {
    QByteArray name = formatterLocaleName(locale);
    const bool systemLocale = Calendar::defaultLocale() == Calendar::systemLocale();
    // LC_MONETARY has a say when the caller names no locale and the default is still the system's.
    // LC_ALL overrides the single categories, so once it is set LC_MONETARY must not count.
    if (locale.isEmpty() && systemLocale && qEnvironmentVariableIsEmpty("LC_ALL")) {
        // "de_DE.UTF-8@euro" names the country de_DE; "C" and "POSIX" name none.
        const QByteArray money = qgetenv("LC_MONETARY").split('.').first().split('@').first();
        if (!money.isEmpty() && money != "C" && money != "POSIX") name = money;
    }
    UChar code[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    // Room for three letters and the closing zero. Anything but a three-letter code, as for a
    // locale without a country, falls back to US dollars.
    const int32_t length = ucurr_forLocale(name.constData(), code, 4, &status);
    if (U_FAILURE(status) || length != 3) return QStringLiteral("USD");
    return QString(reinterpret_cast<const QChar*>(code), 3);
}

QString Formatters::currency(double amount, const QString& code, const QString& locale) {
    const QString currencyCodeText = code.isEmpty() ? currencyCode(locale) : code.toUpper();
    UErrorCode status = U_ZERO_ERROR;
    // The temporary string lives until the end of this statement, which is long enough: the unit
    // keeps its own copy of the code.
    const icu::CurrencyUnit unit(icu::StringPiece(currencyCodeText.toStdString()), status);
    if (U_FAILURE(status)) return {};
    // No precision is set, so the currency decides the number of decimals: two for USD, none for
    // JPY.
    return formatNumber(numberFormatterFor(locale).unit(unit), amount);
}

// The empty code makes currency() look up the locale's own.
QString Formatters::money(double amount, const QString& locale) { return currency(amount, {}, locale); }

// The percent unit adds the sign but does not multiply, hence the scale of 10^2: 0.256 is shown as
// 25.6 with one digit allowed. The digits are a maximum, so 0.25 reads 25 and not 25.0.
QString Formatters::percent(double fraction, int maximumFractionDigits, const QString& locale, bool alwaysShowSign) {
    return formatNumber(numberFormatterFor(locale)
                            .unit(icu::MeasureUnit::getPercent())
                            .scale(icu::number::Scale::powerOfTen(2))
                            .precision(icu::number::Precision::maxFraction(maximumFractionDigits))
                            .sign(alwaysShowSign ? UNUM_SIGN_ALWAYS : UNUM_SIGN_AUTO),
                        fraction);
}

// Drops trailing zeros: 2.5 with at most two digits stays 2.5, where fixed() writes 2.50.
QString Formatters::decimal(double value, int maximumFractionDigits, const QString& locale) {
    return formatNumber(
        numberFormatterFor(locale).precision(icu::number::Precision::maxFraction(maximumFractionDigits)), value);
}

QString Formatters::fixed(double value, int fractionDigits, const QString& locale) {
    return formatNumber(numberFormatterFor(locale).precision(icu::number::Precision::fixedFraction(fractionDigits)),
                        value);
}

QString Formatters::byteCount(qint64 bytes, const QString& locale) {
    // Zero has its own wording and does not reach the unit choice below.
    if (bytes == 0) return QStringLiteral("Zero KB");
    // ICU would round halves to even; half up matches std::round in the loop below.
    const auto formatter = numberFormatterFor(locale).roundingMode(UNUM_ROUND_HALFUP);
    // Units are chosen by size without the sign, so -1 also takes "byte" and negative counts scale
    // like positive ones.
    const double magnitude = std::abs(double(bytes));
    if (magnitude < 1000) {
        const QString unitName = magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes");
        return formatNumber(formatter.precision(icu::number::Precision::integer()), double(bytes)) + unitName;
    }
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    // Larger units show more decimals, as one step in them stands for more bytes. The units grow
    // by 1000, not 1024.
    static constexpr Unit units[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};
    double value = double(bytes) / 1000;
    size_t index = 0;
    double rounded = 0;
    // Each turn rounds as the unit would show it and moves on if that reaches 1000. For 1,234,567
    // bytes, 1234.567 rounds to 1235 KB, so the next turn takes 1.234567 and stops at 1.2 MB. The
    // unrounded value is divided, so rounding errors do not add up. The last unit ends the loop at
    // any size.
    for (;;) {
        const double scale = std::pow(10.0, units[index].fractionDigits);
        rounded = std::round(value * scale) / scale;
        // 999,600 bytes rounds to 1,000 KB: shown as 1 MB instead.
        if (std::abs(rounded) < 1000 || index + 1 == std::size(units)) break;
        value /= 1000;
        ++index;
    }
    // The value is already rounded, so the formatter just drops trailing zeros and applies the
    // locale's separators; the unit names stay untranslated.
    return formatNumber(formatter.precision(icu::number::Precision::maxFraction(units[index].fractionDigits)),
                        rounded) +
           QLatin1Char(' ') + QLatin1String(units[index].name);
}

}  // namespace ts
