#pragma once
// The medication records: a medicine with its dose times, weekdays, supply and label
// details, the label details themselves, a time of day and one dose marked taken or
// skipped. Coded as JSON objects keyed by the field names (System/Foundation/Json.h);
// reading is strict: a missing required key or a wrong type fails the whole value.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <compare>
#include <optional>

// A wall-clock time of day. Not range-checked: a time the calendar cannot place gives no date.
struct DoseTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const DoseTime&) const = default;
    auto operator<=>(const DoseTime&) const = default;
};
TS_JSON_FIELDS(DoseTime, hour, minute)

// What a pharmacy label says beside the medicine; every field has a default.
struct PrescriptionInfo {
    QString rxNumber;
    QString pharmacy;
    QString pharmacyPhone;
    QString prescriber;
    std::optional<int> refills;
    std::optional<QDateTime> filled;
    std::optional<QDateTime> discardAfter;
    QString directions;
    QStringList warnings;
    double unitsPerDose = 1.0;
    QString form;
    std::optional<int> daysSupply;
    std::optional<QDateTime> refillDate;
    std::optional<QDateTime> refillsExpire;
    bool operator==(const PrescriptionInfo&) const = default;
};
TS_JSON_FIELDS(PrescriptionInfo, rxNumber, pharmacy, pharmacyPhone, prescriber, refills, filled, discardAfter,
               directions, warnings, unitsPerDose, form, daysSupply, refillDate, refillsExpire)

struct Medication {
    QUuid id = QUuid::createUuid();
    QString name;
    QString dose;           // shown after the name; may be empty
    QString person;         // whom it is for; may be empty
    QList<DoseTime> times;  // in the order given, not sorted
    QList<int> weekdays;    // 1 = Sunday ... 7 = Saturday; empty: every day
    bool withFood = false;
    QDateTime start = QDateTime::currentDateTimeUtc();  // only its calendar day counts
    std::optional<QDateTime> end;                       // last day, inclusive
    std::optional<int> supply;                          // doses on hand; absent: not tracked
    int refillDays = 0;                                 // warn this many days before running out
    QString notes;
    bool active = true;
    std::optional<bool> asNeeded;  // absent counts as false
    std::optional<PrescriptionInfo> prescription;
    bool operator==(const Medication&) const = default;

    bool isAsNeeded() const { return asNeeded.value_or(false); }
    // When the tracked supply runs out counting from `from`; nothing without a supply or doses.
    std::optional<QDateTime> runOutDate(const QDateTime& from) const;
};
TS_JSON_FIELDS(Medication, id, name, dose, person, times, weekdays, withFood, start, end, supply, refillDays, notes,
               active, asNeeded, prescription)

// One dose dealt with. It belongs to the dose of `medID` at `scheduled`; scheduled times
// less than 60 seconds apart are the same dose.
struct DoseLog {
    QUuid medID;
    QDateTime scheduled;
    std::optional<QDateTime> takenAt;  // absent for a skipped dose
    bool skipped = false;
    bool operator==(const DoseLog&) const = default;

    // Whether the log belongs to the dose of `medication` scheduled at `at`.
    bool matches(const QUuid& medication, const QDateTime& at) const;
};
TS_JSON_FIELDS(DoseLog, medID, scheduled, takenAt, skipped)

// The display text of a time of day in the user's locale (short time style), placed on
// the day of `day` (now when invalid): a time in a clock change's gap shows the next
// existing time. A time the calendar cannot place shows the moment itself.
QString doseTimeText(int hour, int minute, const QDateTime& day = {});
