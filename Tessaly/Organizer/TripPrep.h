#pragma once
// Before a trip: a checklist of what to do by which day, counted back from the day the
// trip starts (for a trip abroad also the passport, entry rules and phone plan), the
// passport expiry among the renewals, and what is left of the budget per day.
#include "Tessaly/Organizer/RenewalItem.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace TripPrep {

// What is read of a trip: travel fills it from its own record.
struct PackingItem {
    bool isPacked = false;
};
struct TravelExpense {
    double amount = 0;
};
struct ItineraryItem {
    QDateTime startTime;
    QString title;
    QString location;  // may be empty
};
struct Trip {
    QString destination;
    QDateTime startDate;
    QDateTime endDate;
    double budget = 0;
    QList<PackingItem> packingList;
    QList<TravelExpense> expenses;
    QUuid id;
    QList<ItineraryItem> itinerary;
    QString flightInfo;  // may be empty
    QString hotelInfo;   // may be empty
};

struct Step {
    QString title;  // distinct within one checklist
    QString detail;
    QDateTime due;  // start of the day by which to do it
    bool critical = false;
    bool done = false;  // known to be done: a passport valid long enough, everything packed
    bool operator==(const Step&) const = default;
};

// The latest expiry among the passports not marked renewed (an expired one counts).
std::optional<QDateTime> passportExpiry(const QList<RenewalItem>& items);
// The same over the shared renewals store (main thread).
std::optional<QDateTime> passportExpiry();

// Ten steps abroad, seven otherwise, by due day (ties keep the order they were added).
QList<Step> steps(const Trip& trip, bool international, const std::optional<QDateTime>& passportExpiry,
                  const QDateTime& now, const QTimeZone& zone = {}, const QString& locale = {});

// What is left of the budget (never below 0) over the days from today or the start,
// whichever is later, to the end day; none without a budget.
std::optional<double> dailyBudgetLeft(const Trip& trip, const QDateTime& now, const QTimeZone& zone = {});

}  // namespace TripPrep
