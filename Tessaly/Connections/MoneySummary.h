#pragma once
// The money overview: this month's and last month's spending, the subscriptions' monthly
// total and the payments due within 30 days.
#include <QDateTime>
#include <QList>
#include <QString>

struct MoneySummary {
    struct Due {
        QString name;
        double amount = 0;
        QDateTime date;
        QString kind;  // "Renewal", "Trial ends", ...
        bool operator==(const Due&) const = default;
    };
    double spentThisMonth = 0;
    double spentLastMonth = 0;
    double subscriptionsMonthly = 0;
    int subscriptionCount = 0;
    QList<Due> upcoming;
    bool operator==(const MoneySummary&) const = default;
};
