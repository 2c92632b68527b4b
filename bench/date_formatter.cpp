// Formatting 100,000 dates as the screens do (Formatters::dateTime, the default locale
// and zone, medium date and short time). The baseline builds an ICU date formatter at
// each call, as formatting without a kept formatter must; the floor formats with one
// ICU formatter kept by the bench itself.
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kDates = 100000;

// Times one run of the whole work, so a figure covers all 100,000 dates and not a single call.
double millis(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The caller owns the returned formatter. Building it, with its locale and zone, is the cost that
// the baseline pays for each date.
std::unique_ptr<icu::DateFormat> icuFormatter(const QTimeZone& zone) {
    auto format = std::unique_ptr<icu::DateFormat>(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                icu::Locale(ts::Calendar::defaultLocale().toUtf8().constData())));
    const QByteArray id = zone.id();
    // adoptTimeZone takes ownership of the new zone, so it must not be deleted here. For an id ICU
    // doesn't know, createTimeZone returns a zone that behaves as GMT, not null.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData())));
    return format;
}

}  // namespace

int main() {
    const QTimeZone zone = ts::Calendar::resolvedZone(QTimeZone());
    const qint64 first = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QList<QDateTime> dates;
    dates.reserve(kDates);
    // Steps of 37 minutes spread the dates over about 2,569 days, into January 2033. The index is
    // widened to qint64 first, since the product in milliseconds would overflow a 32-bit int from
    // i = 968 on.
    for (int i = 0; i < kDates; ++i)
        dates << QDateTime::fromMSecsSinceEpoch(first + qint64(i) * 37 * 60 * 1000, QTimeZone::utc());
    qsizetype sink = 0;
    const double kept = millis([&] {
        for (const QDateTime& d : dates)
            sink += ts::Formatters::dateTime(d, ts::DateStyle::Abbreviated, ts::TimeStyle::Short).size();
    });
    const double fresh = millis([&] {
        for (const QDateTime& d : dates) {
            icu::UnicodeString text;
            // The temporary formatter is destroyed at the end of this statement, so its
            // destruction is timed as well. UDate counts milliseconds since the epoch, as Qt does,
            // so no conversion is needed.
            icuFormatter(zone)->format(UDate(d.toMSecsSinceEpoch()), text);
            sink += text.length();
        }
    });
    // Built outside the timed work, so the floor holds formatting alone.
    const auto one = icuFormatter(zone);
    const double floor = millis([&] {
        for (const QDateTime& d : dates) {
            icu::UnicodeString text;
            one->format(UDate(d.toMSecsSinceEpoch()), text);
            sink += text.length();
        }
    });
    std::printf("%-34s %12s %12s %8s\n", "100,000 dates", "figure ms", "baseline ms", "ratio");
    // A ratio below 1 means dateTime was the faster; the lower limit of 0.001 ms avoids a division
    // by zero.
    std::printf("%-34s %12.1f %12.1f %8.3f\n", "dateTime / a formatter per call", kept, fresh,
                kept / std::max(fresh, 0.001));
    std::printf("%-34s %12.1f %12.1f %8.3f\n", "dateTime / one kept ICU formatter", kept, floor,
                kept / std::max(floor, 0.001));
    return sink > 0 ? 0 : 1;
}
