#pragma once
// The picture drawn from all social activity: activity of the last 30 days against the
// 30 before, creating against consuming, hours, weekdays, late nights, people, interests
// and engagement; with the findings drawn from it.
#include "Tessaly/Connections/SocialRecords.h"
#include "Tessaly/Documents/WorkSignal.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// Words never counted as interests.
const QSet<QString>& socialStopWords();
// A word becomes an interest when its score is above this.
inline constexpr int kInterestThreshold = 2;

struct SocialDigest {
    struct PlatformStat {
        SocialPlatform platform = SocialPlatform::instagram;
        int last30 = 0;      // after now − 30 days, later than now included
        int previous30 = 0;  // the 30 days before that
        int created = 0;     // of last30
        int consumed = 0;    // of last30
        bool operator==(const PlatformStat&) const = default;

        // The counts of one platform's activities; `day` is the length of a day in seconds.
        static PlatformStat make(SocialPlatform platform, const QList<SocialActivity>& activities, const QDateTime& now,
                                 double day = 86400);
    };

    QList<PlatformStat> platforms;  // most active first
    int total30 = 0;
    int previous30 = 0;
    int created30 = 0;
    int consumed30 = 0;
    int lateNights14 = 0;
    QList<int> hourHistogram = QList<int>(24, 0);
    std::optional<QString> busiestWeekday;
    QStringList topPeople;
    QStringList driftingPeople;
    QStringList interests;
    int newConnections30 = 0;
    std::optional<double> averageEngagement;
    bool operator==(const SocialDigest&) const = default;

    // The change of total30 against previous30 in percent, truncated; none below 20 before.
    std::optional<int> changePercent() const;
    // The busiest hour, the earliest on ties; none when every count is 0.
    std::optional<int> peakHour() const;

    // The digest of activities of any platforms in any order, hours and days in the zone
    // (the default zone when invalid). A counterpart that is one of the user's own names
    // (case aside, a leading "@" aside) is not one of the people they talk with.
    static SocialDigest make(const QList<SocialActivity>& activities, const QDateTime& now, const QTimeZone& zone = {},
                             const QStringList& ownNames = {});

    // Late nights, consuming over creating, rising activity, drifting contacts and the
    // network while job searching, in that order.
    QList<WorkSignal> suggestions(bool isJobSearching, bool hasLinkedIn) const;
};

size_t qHash(const SocialDigest::PlatformStat& stat, size_t seed = 0);
