/*
 * Picks out the overloaded days of a digest and words them as suggestions. daysWithoutFocusBlock()
 * and heavyDays() select from the day loads, and suggestions() turns their results and the
 * back-to-back counts into at most four signals.
 */
#include "Tessaly/Connections/CalendarDigest.h"

#include "System/Foundation/Formatters.h"

#include <QHash>

namespace {

QString calendarWeekdayName(const QDateTime& date) {
    return ts::Formatters::withSkeleton(date, QStringLiteral("EEEE"));
}

}  // namespace

size_t qHash(const CalendarAccountInfo& a, size_t seed) {
    return qHashMulti(seed, a.title, a.kind, a.calendars, a.isGoogle);
}

QList<CalendarDayLoad> CalendarDigest::daysWithoutFocusBlock() const {
    QList<CalendarDayLoad> out;
    // Exactly 90 free minutes is enough. A day can qualify without meetings, for example today
    // when little of the window is left.
    for (const CalendarDayLoad& day : days)
        if (day.isWorkday && day.longestFreeMinutes < 90) out.append(day);
    return out;
}

QList<CalendarDayLoad> CalendarDigest::heavyDays() const {
    QList<CalendarDayLoad> out;
    // From 300 minutes, that is five hours, inclusive; days off count too.
    for (const CalendarDayLoad& day : days)
        if (day.meetingMinutes >= 300) out.append(day);
    return out;
}

QList<WorkSignal> CalendarDigest::suggestions() const {
    using Area = WorkSignal::Area;
    using Severity = WorkSignal::Severity;
    QList<WorkSignal> out;
    // The first two in date order, not the two heaviest; mid() copes with a shorter list. 330
    // minutes reads as "5.5 h".
    for (const CalendarDayLoad& day : heavyDays().mid(0, 2)) {
        const QString weekday = calendarWeekdayName(day.date);
        out.append({Area::projects, Severity::watch,
                    weekday + QStringLiteral(" has ") + QString::asprintf("%.1f", day.meetingMinutes / 60.0) +
                        QStringLiteral(" h of meetings"),
                    QString::number(day.meetings) + QStringLiteral(" meetings leave ") +
                        QString::number(day.longestFreeMinutes) + QStringLiteral(" min of free time at most."),
                    QStringLiteral("Decline or shorten one meeting on ") + weekday});
    }
    for (const CalendarDayLoad& day : days) {
        if (day.backToBack < 3) continue;
        const QString weekday = calendarWeekdayName(day.date);
        out.append({Area::health, Severity::watch,
                    QString::number(day.backToBack + 1) + QStringLiteral(" back-to-back meetings on ") + weekday,
                    QStringLiteral("No breaks between them."), QStringLiteral("Add 10-minute buffers on ") + weekday});
        // Only the first such day is reported.
        break;
    }
    QStringList crowded;
    for (const CalendarDayLoad& day : daysWithoutFocusBlock())
        if (day.meetings > 0) crowded.append(calendarWeekdayName(day.date));
    // One crowded day alone gives no signal.
    if (crowded.size() >= 2)
        out.append({Area::projects, Severity::watch,
                    QStringLiteral("No 90-minute focus block on ") + QString::number(crowded.size()) +
                        QStringLiteral(" workdays"),
                    crowded.join(QStringLiteral(", ")), QStringLiteral("Block 90 minutes of focus time this week")});
    return out;
}
