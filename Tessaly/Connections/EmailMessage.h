#pragma once
// One inbox message of any connected mail account, as the readers of mail see it.
#include <QDateTime>
#include <QString>

struct EmailMessage {
    QString id;
    QString fromName;
    QString fromAddress;
    QString subject;
    QString snippet;  // the start of the body
    QDateTime date;
    bool operator==(const EmailMessage&) const = default;
};
