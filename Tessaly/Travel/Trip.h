/*
 * Defines plain values with no shared state: a Trip owns its itinerary, packing entries, expenses
 * and documents by value, so a copied trip carries all of them along, ids included. Each
 * enumeration has a table with its texts, and some tables add a symbol name. The tables stand
 * ahead of the structs that use the enumerations, and each struct is followed by the list of its
 * fields for the JSON code, with the nested types before Trip. The figures computed by Trip's
 * methods come from these fields and are not part of the stored list.
 */
#pragma once
// A trip and what it holds: itinerary entries, packing entries, expenses and documents,
// and the reusable packing template. Stored as JSON with every field required but the
// optional ones; an enumeration text must match exactly.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <optional>

enum class TripPurpose { business, conference, interview, vacation, familyVisit, relocation, other };
enum class ItineraryCategory { flight, hotel, transport, meeting, dining, activity, freeTime, other };
enum class PackingCategory { clothing, toiletries, electronics, documents, health, entertainment, other };
enum class TravelExpenseCategory { flight, hotel, transport, meals, activities, shopping, tips, other };
enum class TravelDocType { passport, visa, insurance, ticket, hotelBooking, carRental, other };

// A specialization has to be declared before anything makes the compiler instantiate the table for
// that type, so these tables stay above the structs and their field lists.
template <>
struct ts::EnumTable<TripPurpose> {
    // The array takes its length from the rows listed, so its declaration does not notice an
    // enumerator without a row; a new enumerator needs a change in both places.
    static constexpr std::array cases{
        EnumCase<TripPurpose>{TripPurpose::business, "Business", "Business", "briefcase.fill"},
        EnumCase<TripPurpose>{TripPurpose::conference, "Conference", "Conference", "person.3.fill"},
        EnumCase<TripPurpose>{TripPurpose::interview, "Interview", "Interview", "person.text.rectangle"},
        EnumCase<TripPurpose>{TripPurpose::vacation, "Vacation", "Vacation", "sun.max.fill"},
        EnumCase<TripPurpose>{TripPurpose::familyVisit, "Family Visit", "Family Visit", "house.fill"},
        EnumCase<TripPurpose>{TripPurpose::relocation, "Relocation", "Relocation", "box.truck.fill"},
        EnumCase<TripPurpose>{TripPurpose::other, "Other", "Other", "airplane"},
    };
};
template <>
struct ts::EnumTable<ItineraryCategory> {
    // The rows here stop after the two texts: this enumeration, like TravelDocType, names no
    // symbol, so a view cannot draw an icon for it from this table.
    static constexpr std::array cases{
        EnumCase<ItineraryCategory>{ItineraryCategory::flight, "Flight", "Flight"},
        EnumCase<ItineraryCategory>{ItineraryCategory::hotel, "Hotel", "Hotel"},
        EnumCase<ItineraryCategory>{ItineraryCategory::transport, "Transport", "Transport"},
        EnumCase<ItineraryCategory>{ItineraryCategory::meeting, "Meeting", "Meeting"},
        EnumCase<ItineraryCategory>{ItineraryCategory::dining, "Dining", "Dining"},
        EnumCase<ItineraryCategory>{ItineraryCategory::activity, "Activity", "Activity"},
        EnumCase<ItineraryCategory>{ItineraryCategory::freeTime, "Free Time", "Free Time"},
        EnumCase<ItineraryCategory>{ItineraryCategory::other, "Other", "Other"},
    };
};
template <>
struct ts::EnumTable<PackingCategory> {
    static constexpr std::array cases{
        EnumCase<PackingCategory>{PackingCategory::clothing, "Clothing", "Clothing", "tshirt.fill"},
        EnumCase<PackingCategory>{PackingCategory::toiletries, "Toiletries", "Toiletries", "drop.fill"},
        EnumCase<PackingCategory>{PackingCategory::electronics, "Electronics", "Electronics", "laptopcomputer"},
        EnumCase<PackingCategory>{PackingCategory::documents, "Documents", "Documents", "doc.text.fill"},
        EnumCase<PackingCategory>{PackingCategory::health, "Health", "Health", "cross.case.fill"},
        EnumCase<PackingCategory>{PackingCategory::entertainment, "Entertainment", "Entertainment", "book.fill"},
        EnumCase<PackingCategory>{PackingCategory::other, "Other", "Other", "bag.fill"},
    };
};
template <>
struct ts::EnumTable<TravelExpenseCategory> {
    static constexpr std::array cases{
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::flight, "Flight", "Flight", "airplane"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::hotel, "Hotel", "Hotel", "bed.double.fill"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::transport, "Transport", "Transport", "car.fill"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::meals, "Meals", "Meals", "fork.knife"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::activities, "Activities", "Activities", "ticket.fill"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::shopping, "Shopping", "Shopping", "bag.fill"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::tips, "Tips", "Tips", "hand.thumbsup.fill"},
        EnumCase<TravelExpenseCategory>{TravelExpenseCategory::other, "Other", "Other", "ellipsis.circle.fill"},
    };
};
template <>
struct ts::EnumTable<TravelDocType> {
    static constexpr std::array cases{
        EnumCase<TravelDocType>{TravelDocType::passport, "Passport", "Passport"},
        EnumCase<TravelDocType>{TravelDocType::visa, "Visa", "Visa"},
        EnumCase<TravelDocType>{TravelDocType::insurance, "Insurance", "Insurance"},
        EnumCase<TravelDocType>{TravelDocType::ticket, "Ticket", "Ticket"},
        EnumCase<TravelDocType>{TravelDocType::hotelBooking, "Hotel Booking", "Hotel Booking"},
        EnumCase<TravelDocType>{TravelDocType::carRental, "Car Rental", "Car Rental"},
        EnumCase<TravelDocType>{TravelDocType::other, "Other", "Other"},
    };
};

struct ItineraryItem {
    // The initializer runs for each entry built without an id, giving it a new one. Copying an
    // entry keeps the id, so a duplicate meant to stand on its own needs a fresh one.
    QUuid id = QUuid::createUuid();
    QString title;
    QDateTime startTime;
    // Absent means no end was given, which stays distinct from a QDateTime that is present but
    // invalid.
    std::optional<QDateTime> endTime;
    QString location;
    ItineraryCategory category = ItineraryCategory::other;
    QString notes;
    // No value differs from a cost of 0. Trip::totalSpent() does not read it: a flight entered
    // here at 300 adds nothing to the total until there is also an expense for it.
    std::optional<double> cost;
    bool isConfirmed = false;
    QString bookingRef;
};
// The macro knows just the names passed to it, so a new member has to be added to this list as
// well as to the struct. As only optional fields may be missing, a new non-optional one makes data
// saved without it undecodable.
TS_JSON_FIELDS(ItineraryItem, id, title, startTime, endTime, location, category, notes, cost, isConfirmed, bookingRef)

struct PackingItem {
    QUuid id = QUuid::createUuid();
    QString name;
    PackingCategory category = PackingCategory::other;
    // One mark covers the whole entry: with a quantity of 3 there is no state for two packed and
    // one missing.
    bool isPacked = false;
    int quantity = 1;
};
TS_JSON_FIELDS(PackingItem, id, name, category, isPacked, quantity)

struct PackingTemplate {
    QUuid id = QUuid::createUuid();
    QString name;
    // One category stands for the whole template, since the items below are bare names with no
    // category, quantity or id of their own.
    PackingCategory category = PackingCategory::other;
    QStringList items;
};
TS_JSON_FIELDS(PackingTemplate, id, name, category, items)

struct TravelExpense {
    QUuid id = QUuid::createUuid();
    QString title;
    // Trip::totalSpent() adds this number without looking at the currency, so 100 in one currency
    // and 50 in another come to 150. A negative amount lowers the total.
    double amount = 0;
    QString currency;
    TravelExpenseCategory category = TravelExpenseCategory::other;
    // Taken when the object is built, in UTC; an expense entered for an earlier day has to set it.
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString notes;
    bool isReimbursable = false;
};
TS_JSON_FIELDS(TravelExpense, id, title, amount, currency, category, date, notes, isReimbursable)

struct TravelDocument {
    QUuid id = QUuid::createUuid();
    QString name;
    TravelDocType type = TravelDocType::other;
    std::optional<QDateTime> expiryDate;
    QString reference;
    QString notes;
};
TS_JSON_FIELDS(TravelDocument, id, name, type, expiryDate, reference, notes)

struct Trip {
    QUuid id = QUuid::createUuid();
    QString destination;
    // Both dates begin as invalid values, not as today. Until a start is set, daysUntilStart()
    // answers 0, the same as for a trip that has begun.
    QDateTime startDate;
    QDateTime endDate;
    // The default here is business, whereas the category and type fields of the nested structs
    // start at other.
    TripPurpose purpose = TripPurpose::business;
    double budget = 0;
    int travelers = 1;
    QString notes;
    QList<ItineraryItem> itinerary;
    QList<PackingItem> packingList;
    QList<TravelExpense> expenses;
    QList<TravelDocument> documents;
    // Plain text that daysUntilStart() does not consult; the zone for counting days is the
    // caller's argument.
    QString timezone;
    QString flightInfo;
    QString hotelInfo;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // Whole days from `now` to the start in the calendar's zone (a day is a time to the
    // same time next date, the rest dropped); 0 once the start is less than a day away.
    int daysUntilStart(const QDateTime& now = QDateTime::currentDateTimeUtc(), const QTimeZone& zone = {}) const;
    // The packed share of the packing list (quantities play no part); 0 for an empty list.
    double packingProgress() const;
    // What the expenses add up to, whatever their currencies.
    double totalSpent() const;
};
// The lists inside a trip are read and written through the field lists of their element types, so
// a change to one of those also changes the stored form of a trip.
TS_JSON_FIELDS(Trip, id, destination, startDate, endDate, purpose, budget, travelers, notes, itinerary, packingList,
               expenses, documents, timezone, flightInfo, hotelInfo, createdAt)
