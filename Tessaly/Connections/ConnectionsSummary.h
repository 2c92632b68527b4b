#pragma once
// The plain-text lines about the connected inbox, calendar and social data that the
// assistant's private context carries.
#include "Tessaly/Connections/CalendarDigest.h"
#include "Tessaly/Connections/EmailDigest.h"
#include "Tessaly/Connections/SocialDigest.h"

#include <QList>
#include <QString>
#include <optional>

struct ConnectionsSummaryInput {
    std::optional<EmailDigest> email;        // when a mail account is connected
    std::optional<CalendarDigest> calendar;  // when calendar access is held
    QList<SocialPlatform> platforms;         // with stored social data
    SocialDigest social;
};

// The inbox line with up to six action lines, the calendar line and the social line,
// each only with its source; a fixed sentence when there is none.
QString connectionsSummary(const ConnectionsSummaryInput& input);
