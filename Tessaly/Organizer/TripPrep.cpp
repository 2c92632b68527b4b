/*
 * Works out a dated checklist for a trip, the passport expiry that checklist asks for, and the
 * budget left per day. The current time is an argument, so the same inputs can be replayed; only
 * the passportExpiry() without arguments reads shared state, the renewals store. Its result is
 * meant to be handed to steps(), which counts due days back from the start of the first trip day
 * and returns the steps sorted.
 */
#include "Tessaly/Organizer/TripPrep.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/RenewalStore.h"

namespace TripPrep {

std::optional<QDateTime> passportExpiry(const QList<RenewalItem>& items) {
    std::optional<QDateTime> latest;
    for (const RenewalItem& item : items)
        if (item.kind == RenewalKind::passport && !item.renewed && (!latest || item.expires > *latest))
            latest = item.expires;
    return latest;
}

std::optional<QDateTime> passportExpiry() { return passportExpiry(RenewalStore::shared().items()); }

QList<Step> steps(const Trip& trip, bool international, const std::optional<QDateTime>& passportExpiry,
                  const QDateTime& now, const QTimeZone& zone, const QString& locale) {
    const QDateTime startDay = ts::Calendar::startOfDay(trip.startDate, zone);
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    // Counts back from the start day but never lands before today: with a start on the 20th and
    // today the 10th, before(7) gives the 13th and before(21) gives the 10th.
    const auto before = [&](int days) {
        QDateTime due = ts::Calendar::addDays(startDay, -days, zone);
        if (!due.isValid()) due = startDay;
        return due < today ? today : due;
    };
    const auto text = [](const char* s) { return QString::fromUtf8(s); };
    QList<Step> out;
    if (international) {
        // Six months run from the end of the trip, not its start. An expiry exactly on the limit
        // passes, and an unknown expiry leads to the check step, marked critical and not done.
        const QDateTime limit = ts::Calendar::addMonths(trip.endDate, 6, zone);
        if (passportExpiry && limit.isValid() && *passportExpiry < limit)
            out << Step{text("Renew your passport now"),
                        text("It expires ") +
                            ts::Formatters::date(*passportExpiry, ts::DateStyle::Abbreviated, locale, zone) +
                            text(" — under 6 months after you return. Many countries won't let you in."),
                        before(90), true};
        else
            out << Step{text("Check passport validity"),
                        passportExpiry ? text("Valid for 6+ months after your return.")
                                       : text("Add your passport in Renewals so this is checked automatically."),
                        before(60), !passportExpiry, passportExpiry.has_value()};
        out << Step{text("Check visa & entry rules"),
                    text("Visas, electronic travel authorisations, vaccinations and transit rules for ") +
                        trip.destination + u'.',
                    before(45), false};
        out << Step{text("Set up roaming or an eSIM"), text("Compare a local eSIM with your carrier's roaming plan."),
                    before(7), false};
    }
    const auto packed = std::count_if(trip.packingList.begin(), trip.packingList.end(),
                                      [](const PackingItem& item) { return item.isPacked; });
    const QString packing =
        trip.packingList.isEmpty()
            ? text("Start a packing list from a template.")
            : QString::number(packed) + text(" of ") + QString::number(trip.packingList.size()) + text(" packed.");
    // "Pack" needs a non-empty list to count as done, because 0 packed of 0 would otherwise match.
    out << Step{text("Buy travel insurance"), text("Cover medical, cancellation and baggage."), before(21), false}
        << Step{text("Arrange home & pet care"), text("Pets, plants, mail and a key holder."), before(14), false}
        << Step{text("Tell your bank you're travelling"), text("Avoid card blocks; note emergency numbers."), before(7),
                false}
        << Step{text("Download tickets, maps & bookings"), text("Offline copies in case there's no signal."), before(3),
                false}
        << Step{text("Pack"), packing, before(2), false,
                !trip.packingList.isEmpty() && packed == trip.packingList.size()}
        << Step{text("Check in & charge devices"), text("Online check-in, boarding passes, power bank."), before(1),
                false}
        << Step{text("Leaving the house checklist"), text("Keys, documents, stove off, windows, door locked."),
                startDay, false};
    // The sort must be stable: for a trip starting tomorrow every step dated through before()
    // falls on today, and those keep the order they were added in.
    std::stable_sort(out.begin(), out.end(), [](const Step& a, const Step& b) { return a.due < b.due; });
    return out;
}

std::optional<double> dailyBudgetLeft(const Trip& trip, const QDateTime& now, const QTimeZone& zone) {
    // Written as a negated comparison so that a NaN budget also gives none.
    if (!(trip.budget > 0)) return std::nullopt;
    const QDateTime first =
        std::max(ts::Calendar::startOfDay(now, zone), ts::Calendar::startOfDay(trip.startDate, zone));
    const QDateTime last = ts::Calendar::startOfDay(trip.endDate, zone);
    const int d = first.isValid() && last.isValid() ? ts::Calendar::daysBetween(first, last, zone) : 0;
    // Both end days count: from the 3rd to the 7th is d = 4, so 5 days, and 200 with 50 spent
    // leaves 30 a day. The floor of 1 keeps the division valid after the trip has ended, when d is
    // negative.
    const int days = std::max(d + 1, 1);
    double spent = 0;
    for (const TravelExpense& e : trip.expenses) spent += e.amount;
    return std::max(trip.budget - spent, 0.0) / days;
}

}  // namespace TripPrep
