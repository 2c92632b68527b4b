/*
 * Works out a trip's figures from its fields at each call, storing nothing.
 */
#include "Tessaly/Travel/Trip.h"

#include "System/Foundation/Calendar.h"

#include <algorithm>

int Trip::daysUntilStart(const QDateTime& now, const QTimeZone& zone) const {
    // Without a usable date the answer is 0; the max below turns a start already past into 0 too.
    if (!startDate.isValid() || !now.isValid()) return 0;
    return std::max(0, ts::Calendar::wholeDaysBetween(now, startDate, zone));
}

double Trip::packingProgress() const {
    if (packingList.isEmpty()) return 0;
    const auto packed =
        std::count_if(packingList.begin(), packingList.end(), [](const PackingItem& p) { return p.isPacked; });
    // Three of four entries packed give 0.75; integer division would give 0.
    return double(packed) / double(packingList.size());
}

double Trip::totalSpent() const {
    double total = 0;
    for (const TravelExpense& e : expenses) total += e.amount;
    return total;
}
