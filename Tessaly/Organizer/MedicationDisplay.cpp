/*
 * Words medication records and dose states for the screen. The adherence figures are computed here
 * as well, by running the doses of MedEngine for seven days through its status(), and
 * adherenceSentence turns the resulting counts into text. The line builders gather parts and drop
 * the empty ones before joining, so a missing field leaves no stray separator.
 */
#include "Tessaly/Organizer/MedicationDisplay.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QLocale>
#include <algorithm>

namespace MedicationDisplay {

using Kind = MedEngine::DoseStatus::Kind;

StateText stateText(const MedEngine::DoseStatus& status, const QTimeZone& zone) {
    switch (status.kind) {
    case Kind::taken:
        // The dereference relies on a taken status carrying its time, as DoseStatus::taken() sets
        // it.
        return {QStringLiteral("Taken at ") + ts::Formatters::time(*status.takenAt, ts::TimeStyle::Short, {}, zone),
                QStringLiteral("green")};
    case Kind::skipped: return {QStringLiteral("Skipped"), QStringLiteral("secondary")};
    case Kind::upcoming: return {QStringLiteral("Upcoming"), QStringLiteral("secondary")};
    case Kind::due: return {QStringLiteral("Due now"), QStringLiteral("accent")};
    case Kind::missed: return {QStringLiteral("Not marked yet"), QStringLiteral("orange")};
    }
    return {};
}

Adherence adherence(const QList<Medication>& meds, const QList<DoseLog>& logs, const QDateTime& now,
                    const QTimeZone& zone) {
    Adherence out;
    // A dose counts only once its due window has passed, so one that can still be taken in time
    // does not lower the figure. At 12:00 a dose of 10:59 counts and one of 11:00 does not, even
    // if already taken.
    const QDateTime cutoff = now.addSecs(-MedEngine::dueWindowSeconds);
    // Covers today and the six calendar days before it.
    for (int back = 0; back < 7; ++back) {
        const QDateTime day = ts::Calendar::addDays(now, -back, zone);
        if (!day.isValid()) continue;
        for (const MedEngine::Dose& dose : MedEngine::doses(day, meds, zone)) {
            if (dose.scheduled >= cutoff) continue;
            ++out.expected;
            // Skipped doses stay in `expected` without adding to `taken`, so they lower the
            // percentage.
            if (MedEngine::status(dose.medication.id, dose.scheduled, logs, now).kind == Kind::taken) ++out.taken;
        }
    }
    return out;
}

QString adherenceSentence(const Adherence& adherence) {
    // With nothing expected there is no sentence, which also avoids dividing by zero.
    if (adherence.expected == 0) return {};
    return QStringLiteral("Last 7 days: ") + ts::Formatters::percent(double(adherence.taken) / adherence.expected) +
           QStringLiteral(" of doses taken.");
}

QString refillLine(const Medication& medication, const QDateTime& now) {
    // A medication whose supply is not tracked reads as 0 doses left.
    QString line = medication.name + QStringLiteral(": ") + QString::number(medication.supply.value_or(0)) +
                   QStringLiteral(" doses left");
    if (const std::optional<QDateTime> runOut = medication.runOutDate(now))
        line += QStringLiteral(" · runs out ") + ts::Formatters::date(*runOut, ts::DatePlace::row);
    return line;
}

QString lastTakenText(const Medication& medication, const QList<DoseLog>& logs, const QDateTime& now) {
    const DoseLog* latest = nullptr;
    // The latest is chosen by scheduled time, not by when it was taken: an 08:00 dose taken at
    // 21:00 loses to a 20:00 dose taken at 20:05. On a tie the earlier log in the list stays.
    for (const DoseLog& log : logs)
        if (log.medID == medication.id && log.takenAt && (!latest || log.scheduled > latest->scheduled)) latest = &log;
    if (!latest) return QStringLiteral("Not taken yet");
    return QStringLiteral("Last taken ") + ts::Formatters::relativeDate(*latest->takenAt, now);
}

QString nameLine(const Medication& medication) {
    QStringList parts{medication.name, medication.dose};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

namespace {

// "every day" or the weekdays' short names ("Mon Wed Fri").
QString daysText(const Medication& medication) {
    if (medication.weekdays.isEmpty()) return QStringLiteral("every day");
    QList<int> numbers = medication.weekdays;
    // Sorts the stored numbers, so Sunday, as 1, comes first whatever the locale's week.
    std::sort(numbers.begin(), numbers.end());
    const QLocale locale(ts::Calendar::defaultLocale());
    QStringList names;
    for (int n : numbers) {
        // 1 = Sunday; numbers wrap by seven, and those below 1 count back from Saturday.
        const int sundayFirst = ((n - 1) % 7 + 7) % 7;  // 0 = Sunday
        // QLocale counts Monday as 1 and Sunday as 7, so only Sunday needs replacing. A stored 2
        // becomes 1, Monday; a stored 0 wraps to 6, Saturday.
        names << locale.dayName(sundayFirst == 0 ? 7 : sundayFirst, QLocale::ShortFormat);
    }
    return names.join(u' ');
}

}  // namespace

QString scheduleLine(const Medication& medication, const QDateTime& now) {
    QStringList parts{medication.person};
    // An as-needed medication shows neither times nor days.
    if (medication.isAsNeeded()) {
        parts << QStringLiteral("as needed");
    } else {
        QList<DoseTime> times = medication.times;
        // Sorts a copy, so the times read in order of the day even when they were entered
        // otherwise.
        std::sort(times.begin(), times.end());
        QStringList timeTexts;
        for (const DoseTime& t : times) timeTexts << doseTimeText(t.hour, t.minute, now);
        parts << timeTexts.join(QStringLiteral(", ")) << daysText(medication);
    }
    if (medication.withFood) parts << QStringLiteral("with food");
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

}  // namespace MedicationDisplay
