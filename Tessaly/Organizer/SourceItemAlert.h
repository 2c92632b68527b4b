#pragma once
// The one alert for the items a background refresh brought: product recalls first,
// else a change on a watched page, else a batch of three or more local headlines.
#include "Tessaly/Sources/SourceRecords.h"

#include <QList>
#include <QString>
#include <optional>

class SourceHub;

struct SourceItemAlert {
    QString title;
    QString body;
    bool operator==(const SourceItemAlert&) const = default;
};

// Nothing when the new items deserve no alert. Items of removed sources count only
// as recalls.
std::optional<SourceItemAlert> recallAlert(const QList<SourceItem>& items, const SourceHub& hub);
