// From a reviewed prescription draft to a medication: the dose times over the user's
// day, the words of one dose and the medication record itself.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Organizer/PrescriptionParser.h"

#include <algorithm>
#include <cmath>
#include <limits>

using ts::Calendar;

namespace PrescriptionParser {

namespace {

// A fill date counts for 90 days.
constexpr qint64 fillReachSeconds = 7'776'000;

// The hour is folded into 0 to 23, so callers may add to the wake hour freely: wake at 14 plus 12
// gives 26, which becomes 2, and -1 becomes 23. The minute passes through unchanged.
DoseTime at(int hour, int minute) { return DoseTime{((hour % 24) + 24) % 24, minute}; }

QList<DoseTime> sorted(QList<DoseTime> times) {
    std::sort(times.begin(), times.end());
    return times;
}

// The whole part of a non-negative finite value, held within int.
int wholePart(double value) {
    // NaN and infinity count as nothing here, so a later subtraction works on an ordinary number.
    if (!std::isfinite(value) || value <= 0) return 0;
    // The limit is applied before the cast, because converting a double outside int's range is
    // undefined.
    return static_cast<int>(std::min(std::floor(value), double(std::numeric_limits<int>::max())));
}

// Counts the supply in doses, not units: 30 tablets at 2 per dose are 15 doses. If the fill came 5
// days before the start at 2 doses a day, 10 are taken as used and 5 remain. The 0.25 floor keeps
// a zero amount from dividing by zero.
std::optional<int> supplyOf(const PrescriptionDraft& draft, const QDateTime& start, const QTimeZone& zone) {
    if (!draft.quantity.value) return std::nullopt;
    const int inFill = wholePart(*draft.quantity.value / std::max(0.25, draft.unitsPerDose.value));
    // With no fill date, one not before the start, or one that is 90 days old or more, nothing is
    // deducted.
    if (!draft.filled || !(*draft.filled < start) || draft.filled->secsTo(start) >= fillReachSeconds) return inFill;
    const int days = std::max(0, Calendar::daysBetween(*draft.filled, start, zone));
    const int due = wholePart(draft.dosesPerDay() * days);
    return std::max(0, inFill - due);
}

}  // namespace

// The first rule that fits decides: as needed gives no times, then named parts of the day, then an
// hourly interval, then the daily count. An interval of 24 falls through to the count.
QList<DoseTime> doseTimes(const PrescriptionDraft& draft, int wakeHour, int wakeMinute, int bedHour, int bedMinute) {
    if (draft.asNeeded) return {};
    using TimeOfDay = PrescriptionDraft::TimeOfDay;
    if (!draft.slots.isEmpty() && !draft.everyHours) {
        QList<DoseTime> times;
        for (const TimeOfDay slot : draft.slots) {
            switch (slot) {
            case TimeOfDay::morning: times.append(at(wakeHour, wakeMinute)); break;
            case TimeOfDay::noon: times.append(at(13, 0)); break;
            case TimeOfDay::evening: times.append(at(19, 0)); break;
            case TimeOfDay::bedtime: times.append(at(bedHour, bedMinute)); break;
            }
        }
        return sorted(times);
    }
    if (draft.everyHours && *draft.everyHours >= 1 && *draft.everyHours < 24) {
        QList<DoseTime> times;
        // Steps start at the wake time and stop before a full day: every 8 hours from 7:00 gives
        // 7, 15 and 23.
        for (int k = 0; k * *draft.everyHours < 24; ++k) times.append(at(wakeHour + k * *draft.everyHours, wakeMinute));
        return sorted(times);
    }
    const int n = draft.timesPerDay.value.value_or(0);
    if (n < 1) return {};
    if (n == 1) {
        if (draft.timeOfDay == TimeOfDay::evening) return {at(19, 0)};
        if (draft.timeOfDay == TimeOfDay::bedtime) return {at(bedHour, bedMinute)};
        return {at(wakeHour, wakeMinute)};
    }
    if (n == 2) return {at(wakeHour, wakeMinute), at(wakeHour + 12, wakeMinute)};
    if (n == 3) {
        // With food the later doses sit at fixed hours: waking at 9 gives 9, 13 and 19, against 9,
        // 15 and 21 without food.
        if (draft.withFood) return {at(wakeHour, wakeMinute), at(13, 0), at(19, 0)};
        return {at(wakeHour, wakeMinute), at(wakeHour + 6, wakeMinute), at(wakeHour + 12, wakeMinute)};
    }
    // Four or more doses are spread from waking to bedtime, both included. Wake 7 and bed 23 give
    // a span of 16, so four doses fall at 7, 12, 17 and 23. The modulo handles a bedtime after
    // midnight.
    const int span = std::max(1, ((bedHour - wakeHour) % 24 + 24) % 24);
    QList<DoseTime> times;
    for (int j = 0; j < n; ++j) times.append(at(wakeHour + span * j / (n - 1), wakeMinute));
    return times;
}

// An amount up to 1 keeps the singular, so 0.5 reads "½ tablet" and 2 reads "2 tablets"; "mL"
// takes no plural.
QString doseText(const PrescriptionDraft& draft) {
    const double amount = draft.unitsPerDose.value;
    QString unit;
    if (draft.form.isEmpty())
        unit = amount <= 1 ? QStringLiteral("dose") : QStringLiteral("doses");
    else if (amount <= 1 || draft.form == QStringLiteral("mL"))
        unit = draft.form;
    else
        unit = draft.form + QLatin1Char('s');
    return numberText(amount) + QLatin1Char(' ') + unit;
}

Medication medication(const PrescriptionDraft& draft, const QList<DoseTime>& times, const QString& person,
                      const QDateTime& start, const QTimeZone& zone) {
    Medication m;
    m.id = QUuid::createUuid();
    m.name = draft.name.value;
    QStringList dose;
    if (!draft.strength.value.isEmpty()) dose << draft.strength.value;
    if (const QString text = doseText(draft); !text.isEmpty()) dose << text;
    m.dose = dose.join(QStringLiteral(" · "));
    m.person = person.isEmpty() ? draft.patient : person;
    if (!draft.asNeeded) m.times = times;
    // Named weekdays win over the weekly flag, which otherwise uses the weekday of the start in
    // the given zone.
    if (!draft.weekdays.isEmpty())
        m.weekdays = draft.weekdays;
    else if (draft.weekly)
        m.weekdays = {Calendar::weekday(start, zone)};
    m.withFood = draft.withFood;
    m.start = start;
    // The first day counts as part of the course, so 10 days end at the start of the tenth day. A
    // length of 0 is held to the first day.
    if (draft.durationDays.value) {
        const QDateTime end =
            Calendar::addDays(Calendar::startOfDay(start, zone), std::max(*draft.durationDays.value - 1, 0), zone);
        if (end.isValid()) m.end = end;
    }
    m.supply = supplyOf(draft, start, zone);
    const RefillPlan plan = refillPlan(draft, start, zone);
    // A plan without a positive lead falls back to 7 days.
    m.refillDays = plan.leadDays > 0 ? plan.leadDays : 7;
    m.notes = draft.warnings.join(QLatin1Char('\n'));
    m.active = true;
    if (draft.asNeeded) m.asNeeded = true;

    PrescriptionInfo info;
    info.rxNumber = draft.rxNumber;
    info.pharmacy = draft.pharmacy;
    info.pharmacyPhone = draft.pharmacyPhone;
    info.prescriber = draft.prescriber;
    info.refills = draft.refills.value;
    info.filled = draft.filled;
    info.discardAfter = draft.discardAfter;
    info.directions = capitalizedWords(draft.directions);
    info.warnings = draft.warnings;
    info.unitsPerDose = draft.unitsPerDose.value;
    info.form = draft.form;
    info.daysSupply = draft.daysSupply.value;
    info.refillDate = plan.remindOn;
    info.refillsExpire = draft.refillsExpire;
    m.prescription = info;
    return m;
}

}  // namespace PrescriptionParser
