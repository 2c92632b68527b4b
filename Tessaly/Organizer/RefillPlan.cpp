// The refill plan over a prescription draft (PrescriptionParser::refillPlan).
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/PrescriptionParser.h"

using ts::Calendar;

namespace PrescriptionParser {

namespace {

// A fill date counts for 90 days.
constexpr qint64 fillDateReachSeconds = 7'776'000;

// Resolves the zone first, so the printed day belongs to the zone that was asked for.
QString dayText(const QDateTime& date, const QTimeZone& zone) {
    return ts::Formatters::date(date, ts::DateStyle::Abbreviated, {}, Calendar::resolvedZone(zone));
}

}  // namespace

// Works through the cases in order of precedence: as-needed use, unknown supply, a supply that
// covers the course, then the general reminder. An earlier case returns with the later fields left
// at their defaults.
RefillPlan refillPlan(const PrescriptionDraft& draft, const QDateTime& now, const QTimeZone& zone) {
    // The count starts at the fill date when that is not in the future and is less than 90 days
    // old, and at `now` otherwise.
    const QDateTime start =
        draft.filled && *draft.filled <= now && draft.filled->secsTo(now) < fillDateReachSeconds ? *draft.filled : now;
    RefillPlan plan;
    // Set before the early returns, so an as-needed draft or one without a supply still carries
    // its own refill date.
    plan.remindOn = draft.refillDate;
    if (draft.asNeeded) {
        plan.message = QStringLiteral("Taken only when needed — check the supply now and then.");
        return plan;
    }
    // A supply of zero or fewer days is treated like a missing one.
    if (!draft.daysSupply.value || *draft.daysSupply.value < 1) {
        plan.message = QStringLiteral("Add the quantity to know when it runs out.");
        return plan;
    }
    const int days = *draft.daysSupply.value;
    // Counts calendar days from the start of the first day: 30 days filled on 1 March run out at
    // the start of 31 March.
    QDateTime runOut = Calendar::addDays(Calendar::startOfDay(start, zone), days, zone);
    if (!runOut.isValid()) runOut = start;
    plan.daysSupply = days;
    plan.runOut = runOut;
    // Ten days of supply for a 7-day or 10-day course need no refill, so even the draft's own
    // refill date is dropped.
    if (draft.durationDays.value && days >= *draft.durationDays.value) {
        plan.remindOn.reset();
        plan.leadDays = 0;
        plan.courseCovered = true;
        plan.message = QStringLiteral("This supply covers the whole ") + QString::number(*draft.durationDays.value) +
                       QStringLiteral("-day course — no refill needed.");
        return plan;
    }
    // The lead grows with the supply: 30 days give 7, 27 give 6, 10 give 2, and 5 or fewer give 1.
    plan.leadDays = days >= 28 ? 7 : days >= 5 ? days / 4 : 1;
    QDateTime orderBy = Calendar::addDays(runOut, -plan.leadDays, zone);
    if (!orderBy.isValid()) orderBy = runOut;
    const QDateTime target = draft.refillDate.value_or(orderBy);
    const QDateTime today = Calendar::startOfDay(now, zone);
    // A target on an earlier day moves up to the start of today; one later today or beyond stays
    // as it is.
    const QDateTime remind = today >= target ? today : target;
    plan.remindOn = remind;

    const QString runOutText = dayText(runOut, zone);
    const QString remindText = dayText(remind, zone);
    const std::optional<int> refills = draft.refills.value;
    if (!refills) {
        plan.message = QStringLiteral("Runs out about ") + runOutText + QStringLiteral(". Order more around ") +
                       remindText + QStringLiteral(".");
    } else if (*refills != 0) {
        plan.message = QString::number(*refills) + QStringLiteral(" refill") +
                       (*refills == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" left. Order around ") +
                       remindText + QStringLiteral("; this supply runs out about ") + runOutText + QStringLiteral(".");
    } else {
        plan.message = QStringLiteral("No refills left. Ask your prescriber for a new prescription before ") +
                       runOutText + QStringLiteral(".");
    }
    // An unknown refill count still gets the expiry sentence, while a known zero does not, having
    // nothing left to use.
    if (draft.refillsExpire && *draft.refillsExpire < runOut && (!refills || *refills > 0))
        plan.message += QStringLiteral(" Your refills expire ") + dayText(*draft.refillsExpire, zone) +
                        QStringLiteral(" — use them before then.");
    return plan;
}

}  // namespace PrescriptionParser
