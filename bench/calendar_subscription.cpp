// A calendar subscription of 36,000 daily events (about 2.9 MB) read as a refresh reads it
// (a window of a day back and 180 days ahead, the 200 earliest occurrences kept), beside
// the same number of single events. Prints both times, the ratio and the peak memory.
#include "Tessaly/Sources/ICSParser.h"

#include "bench/BenchTiming.h"

#include <QCoreApplication>
#include <cstdio>
#include <sys/resource.h>

namespace {

// 36,000 events of about 80 bytes each; `rule` is added to every one.
QByteArray benchCalendar(int count, const QByteArray& rule) {
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Daily//EN\r\n";
    out.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i) {
        const QByteArray day = QDate(2026, 10, 1).addDays(i % 300).toString(u"yyyyMMdd").toLatin1();
        out += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "\r\nDTSTART:" + day + "T0" +
               QByteArray::number(i % 10) + "0000Z\r\n" + rule + "END:VEVENT\r\n";
    }
    return out + "END:VCALENDAR\r\n";
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    const QDateTime from = now.addSecs(-86400), to = now.addSecs(15552000);
    const QByteArray daily = benchCalendar(36000, "RRULE:FREQ=DAILY\r\n");
    const QByteArray single = benchCalendar(36000, "");

    qsizetype sink = 0;
    const double dailyMillis = bench::millisPerCall(
        3, [&] { sink += ICSParser::read(daily, from, to, {}, 200).value_or(QList<ICSParser::Event>()).size(); });
    const double peakAfterDaily = peakMegabytes();
    const double singleMillis = bench::millisPerCall(
        3, [&] { sink += ICSParser::read(single, from, to, {}, 200).value_or(QList<ICSParser::Event>()).size(); });

    std::printf("calendar subscription\n");
    std::printf("  36000 daily events, %.1f MB:  %10.2f ms (peak %.0f MB)\n", daily.size() / 1e6, dailyMillis,
                peakAfterDaily);
    std::printf("  36000 single events, %.1f MB: %10.2f ms\n", single.size() / 1e6, singleMillis);
    std::printf("  ratio (daily / single):          %10.2f\n", dailyMillis / singleMillis);
    return sink > 0 ? 0 : 1;
}
