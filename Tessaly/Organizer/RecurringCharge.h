#pragma once
// Charges that repeat weekly, monthly, quarterly or yearly with a steady amount, found
// among a statement's transactions, named by a normalised merchant key.
#include "Tessaly/Life/LifeAdminRecords.h"
#include "Tessaly/Organizer/StatementImporter.h"

struct RecurringCharge {
    QString merchant;
    QString displayName;
    SubscriptionCycle cycle = SubscriptionCycle::monthly;
    double lastAmount = 0;
    std::optional<double> previousAmount;
    QDateTime lastDate;
    QDateTime nextExpected;
    int occurrences = 0;
    double annualCost = 0;
    bool alreadyTracked = false;
    bool operator==(const RecurringCharge&) const = default;

    const QString& id() const { return merchant; }

    // The recurring charges among the transactions, largest yearly cost first; those whose
    // merchant the subscriptions already name are marked tracked.
    static QList<RecurringCharge> detect(const QList<StatementTransaction>& transactions,
                                         const QList<Subscription>& tracked);
    // Lower case, payment prefixes, numbers, company and billing words dropped; the first
    // three words of two letters or more.
    static QString merchantKey(const QString& description);
    static QString displayNameForKey(const QString& key);
    static bool isTracked(const QString& key, const QStringList& trackedKeys);
    // The period of a cycle in days.
    static double periodDays(SubscriptionCycle cycle);

    // A new active subscription for the charge, started and created at `now`.
    Subscription makeSubscription(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
};
