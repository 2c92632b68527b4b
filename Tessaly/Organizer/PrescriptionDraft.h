#pragma once
// What a pharmacy label says, as the label reader finds it (PrescriptionParser). The
// values that matter for reminders carry the label text they were read from: a present
// `source` means found on the label (or named by the rule that inferred it), an absent
// one a default or a computed value.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

template <typename Value>
struct ParsedField {
    Value value{};
    std::optional<QString> source;
    bool operator==(const ParsedField&) const = default;

    bool found() const { return source.has_value(); }
};

struct PrescriptionDraft {
    enum class TimeOfDay { morning, noon, evening, bedtime };

    ParsedField<QString> name;
    ParsedField<QString> strength;
    QString form;
    ParsedField<double> unitsPerDose{1.0, std::nullopt};
    ParsedField<std::optional<int>> timesPerDay;
    std::optional<int> everyHours;  // 1 to 24 when present
    std::optional<TimeOfDay> timeOfDay;
    bool weekly = false;
    bool asNeeded = false;
    bool withFood = false;
    bool emptyStomach = false;
    ParsedField<std::optional<int>> durationDays;
    ParsedField<std::optional<int>> quantity;
    ParsedField<std::optional<int>> refills;
    QString rxNumber;
    QString prescriber;
    QString pharmacy;
    QString pharmacyPhone;
    QString patient;
    std::optional<QDateTime> filled;
    std::optional<QDateTime> discardAfter;
    QString directions;
    QStringList warnings;
    QList<int> weekdays;  // 1 = Sunday ... 7 = Saturday, ascending; empty: every day
    bool alternateDays = false;
    std::optional<QString> doseRange;
    QList<TimeOfDay> slots;
    ParsedField<std::optional<int>> daysSupply;
    bool untilFinished = false;
    std::optional<QDateTime> refillDate;
    std::optional<QDateTime> refillsExpire;
    bool operator==(const PrescriptionDraft&) const = default;

    // Average doses per calendar day; 0 for a medicine taken only when needed.
    double dosesPerDay() const;
    // What the reader did not find or had to assume, for the user to check.
    QStringList notes() const;
};

template <>
struct ts::EnumTable<PrescriptionDraft::TimeOfDay> {
    using E = PrescriptionDraft::TimeOfDay;
    static constexpr std::array cases{
        EnumCase<E>{E::morning, "morning"},
        EnumCase<E>{E::noon, "noon"},
        EnumCase<E>{E::evening, "evening"},
        EnumCase<E>{E::bedtime, "bedtime"},
    };
};
