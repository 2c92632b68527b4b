/*
 * Matches a log to a dose by time distance and derives a run-out moment and a display time,
 * leaving dose rates and day placement to MedEngine.
 */
#include "Tessaly/Organizer/MedicationRecords.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/MedEngine.h"

#include <cmath>

using ts::Calendar;

bool DoseLog::matches(const QUuid& medication, const QDateTime& at) const {
    return medID == medication && std::llabs(scheduled.msecsTo(at)) < MedEngine::sameDoseSeconds * 1000;
}

std::optional<QDateTime> Medication::runOutDate(const QDateTime& from) const {
    if (!supply) return std::nullopt;
    const double perDay = MedEngine::dosesPerDay(*this);
    if (!(perDay > 0)) return std::nullopt;
    // Supply divided by daily doses gives days, then milliseconds: 10 doses at 4 a day last 2.5
    // days, or 216,000,000 ms. The check above keeps zero out of the division.
    return from.addMSecs(static_cast<qint64>(std::llround(*supply / perDay * 86400.0 * 1000.0)));
}

QString doseTimeText(int hour, int minute, const QDateTime& day) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime on = day.isValid() ? day : now;
    const QDate date = on.toTimeZone(Calendar::resolvedZone({})).date();
    QDateTime placed = MedEngine::placeOnDay(date, DoseTime{hour, minute});
    if (!placed.isValid()) placed = now;
    return ts::Formatters::time(placed, ts::TimeStyle::Short);
}
