#include "Tessaly/Travel/Trip.h"

#include "System/Foundation/Calendar.h"

#include <algorithm>

int Trip::daysUntilStart(const QDateTime& now, const QTimeZone& zone) const {
    if (!startDate.isValid() || !now.isValid()) return 0;
    return std::max(0, ts::Calendar::wholeDaysBetween(now, startDate, zone));
}

double Trip::packingProgress() const {
    if (packingList.isEmpty()) return 0;
    const auto packed =
        std::count_if(packingList.begin(), packingList.end(), [](const PackingItem& p) { return p.isPacked; });
    return double(packed) / double(packingList.size());
}

double Trip::totalSpent() const {
    double total = 0;
    for (const TravelExpense& e : expenses) total += e.amount;
    return total;
}

TripPrep::Trip prepTrip(const Trip& trip) {
    TripPrep::Trip out;
    out.destination = trip.destination;
    out.startDate = trip.startDate;
    out.endDate = trip.endDate;
    out.budget = trip.budget;
    for (const PackingItem& p : trip.packingList) out.packingList.append(TripPrep::PackingItem{p.isPacked});
    for (const TravelExpense& e : trip.expenses) out.expenses.append(TripPrep::TravelExpense{e.amount});
    out.id = trip.id;
    for (const ItineraryItem& i : trip.itinerary)
        out.itinerary.append(TripPrep::ItineraryItem{i.startTime, i.title, i.location});
    out.flightInfo = trip.flightInfo;
    out.hotelInfo = trip.hotelInfo;
    return out;
}
