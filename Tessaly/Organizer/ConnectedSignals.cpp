/*
 * Turns the state of several stores at one moment into a single list of signals. connectedSignals
 * calls one helper per group, and each helper filters its store and appends to the shared list, so
 * the call order is the order of the result. A store that is absent skips its group, except that
 * trips are still handled without renewals, only with no passport date. The ids are built from the
 * facts behind a signal, so the same facts give the same id on a later read.
 */
#include "Tessaly/Organizer/ConnectedSignals.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Json.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/MedEngine.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/TripPrep.h"
#include "Tessaly/Sources/SourceHub.h"

using ts::Calendar;

namespace {

// Counted from the epoch in UTC, so an id holding this number does not change with the device's
// time zone.
QString seconds1970(const QDateTime& date) { return QString::number(date.toMSecsSinceEpoch() / 1000); }
QString abbreviatedDate(const QDateTime& date) { return ts::Formatters::date(date, ts::DateStyle::Abbreviated); }

// Fills the fields the groups have in common, with exactly one tag; remindAt keeps its default,
// and tomorrowsEvents sets it afterwards.
ConnectedSignal make(QString id, QString title, QString rationale, std::optional<QDateTime> due, int priority,
                     const char* tag) {
    ConnectedSignal signal;
    signal.id = std::move(id);
    signal.title = std::move(title);
    signal.rationale = std::move(rationale);
    signal.due = std::move(due);
    signal.priority = priority;
    signal.tags = {QString::fromLatin1(tag)};
    return signal;
}

void renewals(QList<ConnectedSignal>& out, const QDateTime& now, const RenewalStore& store) {
    // At most three, in the order the store gives them, so that order decides which renewals are
    // left out.
    for (const RenewalItem& item : store.needsAttention().mid(0, 3)) {
        const RenewalItem::Status status = item.status(now);
        const bool expired = status.phase == RenewalItem::Status::Phase::expired;
        const QString days = QString::number(status.days);
        const QString rationale = ts::displayText(item.kind) +
                                  (expired ? QStringLiteral(" expired ") + days + QStringLiteral(" days ago (")
                                           : QStringLiteral(" expires in ") + days + QStringLiteral(" days (")) +
                                  abbreviatedDate(item.expires) + QStringLiteral(").");
        // The expiry is part of the id, so a renewed item with a new date yields a new signal. The
        // priority condition reads as (expired or fewer than 8 days) ? 3 : 2: 7 days left gives 3,
        // 8 days gives 2.
        out << make(QStringLiteral("renewal|") + ts::json::uuidText(item.id) + u'|' + seconds1970(item.expires),
                    QStringLiteral("Renew ") + item.displayName(), rationale, now, expired || status.days < 8 ? 3 : 2,
                    "renewal");
    }
}

void tomorrowsEvents(QList<ConnectedSignal>& out, const QDateTime& now, const SourceHub& hub) {
    QDateTime tomorrow = Calendar::addDays(Calendar::startOfDay(now), 1);
    if (!tomorrow.isValid()) tomorrow = now;
    QDateTime evening = Calendar::setTime(now, 19, 0);
    if (!evening.isValid()) evening = now;
    int taken = 0;
    for (const SourceItem& item : hub.upcomingEvents(2, now)) {
        if (taken == 3) break;
        // Checked before the count goes up, so today's events do not use up the three places.
        if (!item.date || !Calendar::isSameDay(*item.date, tomorrow)) continue;
        ++taken;
        const std::optional<DataSource> source = hub.source(item.sourceID);
        QString rationale = QStringLiteral("From ") + (source ? source->name : QStringLiteral("a subscribed calendar"));
        if (!item.allDay) rationale += QStringLiteral(" at ") + ts::Formatters::time(*item.date, ts::TimeStyle::Short);
        if (item.location) rationale += QStringLiteral(" · ") + *item.location;
        rationale += u'.';
        ConnectedSignal signal = make(QStringLiteral("event|") + item.id, QStringLiteral("Tomorrow: ") + item.title,
                                      rationale, std::nullopt, 1, "calendar");
        // A reminder is set only while 19:00 today is still ahead: a read at 18:30 sets it, one at
        // 19:30 leaves it unset.
        if (evening > now) signal.remindAt = evening;
        out << signal;
    }
}

void overdueChores(QList<ConnectedSignal>& out, const QDateTime& now, const ChoreStore& store) {
    for (const Chore& chore : store.chores()) {
        // A chore never done has no due day to be late against; this check also guards the
        // dereference of lastDone in the id below.
        if (!chore.lastDone || !chore.nextDue()) continue;
        const int overdue = chore.daysOverdue(now);
        // One day of grace: a weekly chore done on the 1st is due on the 8th, stays quiet on the
        // 9th and appears on the 10th with 2 days overdue.
        if (overdue < 2) continue;
        const std::optional<QString> turn = chore.currentAssignee();
        // With lastDone in the id, completing the chore and letting it lapse again makes a
        // different signal.
        out << make(QStringLiteral("chore|") + ts::json::uuidText(chore.id) + u'|' + seconds1970(*chore.lastDone),
                    chore.title + (turn ? QStringLiteral(" (") + *turn + QStringLiteral("'s turn)") : QString()),
                    ts::displayText(chore.frequency) + QStringLiteral(" chore, ") + QString::number(overdue) +
                        QStringLiteral(" days overdue."),
                    now, 1, "chores");
    }
}

void refills(QList<ConnectedSignal>& out, const QDateTime& now, const MedicationStore& store) {
    for (const Medication& med : store.meds()) {
        if (!med.active || !med.supply) continue;
        const double perDay = MedEngine::dosesPerDay(med);
        // Keeps the division below from a zero rate; written as a negated comparison, it turns
        // away NaN as well.
        if (!(perDay > 0)) continue;
        // Compares the days the supply lasts with the refill lead, both in seconds. At 2 doses a
        // day and a lead of 7 days, 20 doses last 10 days and are skipped, while 14 last exactly 7
        // and are reported.
        if (double(*med.supply) / perDay * 86400.0 > double(med.refillDays) * 86400.0) continue;
        QString rationale = QString::number(*med.supply) + QStringLiteral(" doses left");
        if (const std::optional<QDateTime> runsOut = med.runOutDate(now))
            rationale += QStringLiteral("; runs out around ") + abbreviatedDate(*runsOut);
        rationale += u'.';
        out << make(QStringLiteral("refill|") + ts::json::uuidText(med.id) + u'|' + QString::number(*med.supply),
                    QStringLiteral("Refill ") + med.name, rationale, now, 2, "health");
    }
}

// The reading carries only counts of packing items, so a list is rebuilt from them: 5 items with 2
// packed become two packed entries followed by three unpacked ones. Which entries are marked has
// no meaning, only how many.
TripPrep::Trip preparationTrip(const TripReading::Trip& trip) {
    TripPrep::Trip out;
    out.destination = trip.destination;
    out.startDate = trip.startDate;
    out.endDate = trip.endDate;
    out.budget = trip.budget;
    for (int i = 0; i < trip.packingItems; ++i) out.packingList.append(TripPrep::PackingItem{i < trip.packedItems});
    for (double amount : trip.expenses) out.expenses.append(TripPrep::TravelExpense{amount});
    return out;
}

void tripPreparation(QList<ConnectedSignal>& out, const QDateTime& now, const TripReading& trips,
                     const RenewalStore* renewals, const QString& international) {
    // 120 days of 86,400 seconds. Trips that have already started, or that start at or beyond this
    // point, are passed over.
    const QDateTime horizon = now.addSecs(10'368'000);
    // Worked out once, because the same passport date serves every trip in the loop.
    const std::optional<QDateTime> passport =
        renewals ? TripPrep::passportExpiry(renewals->items()) : std::optional<QDateTime>();
    for (const TripReading::Trip& trip : trips.trips()) {
        if (!(trip.startDate > now && trip.startDate < horizon)) continue;
        const QString id = ts::json::uuidText(trip.id);
        // A plain text search is enough on the joined ids: UUID texts have one length and contain
        // no comma, so one id cannot match inside another.
        const bool abroad = international.contains(id);
        for (const TripPrep::Step& step : TripPrep::steps(preparationTrip(trip), abroad, passport, now)) {
            // The first critical step in the order of TripPrep::steps becomes the signal and the
            // break ends the walk, so a trip gives at most one signal, and none without a critical
            // step.
            if (!step.critical) continue;
            out << make(QStringLiteral("trip|") + id + u'|' + step.title,
                        step.title + QStringLiteral(" (") + trip.destination + u')', step.detail, step.due, 3, "trip");
            break;
        }
    }
}

void recalls(QList<ConnectedSignal>& out, const QDateTime& now, const SourceHub& hub) {
    QList<SourceItem> kept;
    for (const SourceItem& item : hub.latestItems({SourceKind::feed}, 50))
        if (!item.isRead && item.firstSeen.secsTo(now) < 259'200 &&
            QString(item.title + item.summary).contains(QStringLiteral("recall"), Qt::CaseInsensitive))
            kept << item;
    // The kept items are unread, were first seen less than 259,200 seconds (three days) ago and
    // mention "recall" in any case. Without one, first() below would have nothing to read.
    if (kept.isEmpty()) return;
    const qsizetype count = kept.size();
    // All notices share one signal, named after the first kept item. The id follows that item, so
    // a change in the count alone leaves it as it was.
    out << make(QStringLiteral("recall|") + kept.first().id, QStringLiteral("Check this recall: ") + kept.first().title,
                QString::number(count) + QStringLiteral(" new recall notice") +
                    (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from your connected feeds."),
                now, 1, "safety");
}

}  // namespace

QList<ConnectedSignal> connectedSignals(const QDateTime& now, const OrganizerReads& reads) {
    QList<ConnectedSignal> out;
    if (reads.renewals) renewals(out, now, *reads.renewals);
    if (reads.sources) tomorrowsEvents(out, now, *reads.sources);
    if (reads.chores) overdueChores(out, now, *reads.chores);
    if (reads.medications) refills(out, now, *reads.medications);
    if (reads.trips) {
        const ts::Preferences& preferences = reads.preferences ? *reads.preferences : ts::Preferences::standard();
        // The renewals go in as a pointer that may be null; tripPreparation then passes an empty
        // passport date to the steps.
        tripPreparation(out, now, *reads.trips, reads.renewals,
                        preferences.stringValue(kInternationalTripsKey, QString()));
    }
    if (reads.sources) recalls(out, now, *reads.sources);
    return out;
}
