#pragma once
// One alert derived from connected data (recalls, renewals, chores, medication supply),
// which the chief of staff turns into a proposal.
#include <QDateTime>
#include <QStringList>
#include <optional>

struct ConnectedSignal {
    QString id;  // stable per alert
    QString title;
    QString rationale;
    std::optional<QDateTime> due;
    std::optional<QDateTime> remindAt;  // present: the alert asks for a reminder then
    int priority = 0;
    QStringList tags;
    bool operator==(const ConnectedSignal&) const = default;
};
