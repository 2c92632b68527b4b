#pragma once
// A document, contract or membership that expires on a known day, with the days before
// its expiry on which a reminder fires at 09:00.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "System/Notifications/NotificationTypes.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

enum class RenewalKind {
    passport,
    license,
    idCard,
    visa,
    insurance,
    vehicle,
    inspection,
    warranty,
    membership,
    certification,
    lease,
    domain,
    other
};

// The raw value is the title: changing a title breaks stored data.
template <>
struct ts::EnumTable<RenewalKind> {
    using E = RenewalKind;
    static constexpr std::array cases{
        EnumCase<E>{E::passport, "Passport", "Passport", "globe"},
        EnumCase<E>{E::license, "Driver's licence", "Driver's licence", "person.text.rectangle"},
        EnumCase<E>{E::idCard, "ID card", "ID card", "person.text.rectangle"},
        EnumCase<E>{E::visa, "Visa or permit", "Visa or permit", "globe"},
        EnumCase<E>{E::insurance, "Insurance policy", "Insurance policy", "shield.lefthalf.filled"},
        EnumCase<E>{E::vehicle, "Vehicle registration", "Vehicle registration", "car.fill"},
        EnumCase<E>{E::inspection, "Vehicle inspection", "Vehicle inspection", "car.fill"},
        EnumCase<E>{E::warranty, "Warranty", "Warranty", "wrench.and.screwdriver"},
        EnumCase<E>{E::membership, "Membership", "Membership", "creditcard"},
        EnumCase<E>{E::certification, "Certification", "Certification", "rosette"},
        EnumCase<E>{E::lease, "Lease", "Lease", "house"},
        EnumCase<E>{E::domain, "Domain or website", "Domain or website", "network"},
        EnumCase<E>{E::other, "Other", "Other", "doc.text"},
    };
};

struct RenewalItem {
    using Kind = RenewalKind;
    // The state of a renewal on one day, with its days since expiry (expired) or left.
    struct Status {
        enum class Phase { expired, dueSoon, comingUp, later };
        Phase phase = Phase::later;
        int days = 0;
        bool operator==(const Status&) const = default;
    };
    inline static const QString reminderPrefix = QStringLiteral("tessaly.renewal.");
    inline static const QString reminderLink = QStringLiteral("tessaly://life");

    QUuid id = QUuid::createUuid();
    QString name;
    Kind kind = Kind::other;
    QDateTime expires;
    QString owner;
    QString reference;
    QString notes;
    QList<int> leadDays;
    bool renewed = false;
    bool operator==(const RenewalItem&) const = default;

    // The name, or the kind's title when the name is empty.
    QString displayName() const;
    // By calendar days from the day of `date` to the expiry day; the shortest and longest
    // lead days (7 and 30 without any) bound due soon and coming up.
    Status status(const QDateTime& date) const;

    // 09:00 (the next existing time in a gap) on each lead day before the expiry day, the
    // moments after `after` only, earliest first.
    QList<QDateTime> reminderDates(const QDateTime& after) const;
    // "tessaly.renewal.<id>.<seconds since 1970>"
    QString reminderIdentifier(const QDateTime& moment) const;
    // "tessaly.renewal.<id>.": what every reminder of the renewal begins with.
    static QString reminderIdentifierPrefix(const QUuid& id);
    // The reminder request of one moment, with a calendar trigger at its minute.
    ts::notifications::NotificationRequest reminderRequest(const QDateTime& moment) const;
};
TS_JSON_FIELDS(RenewalItem, id, name, kind, expires, owner, reference, notes, leadDays, renewed)
