/*
 * Condenses a list of social activities into one digest of figures for a given moment, then turns
 * those figures into advice. SocialDigest::make walks the activities once, filling counters, an
 * hour histogram and tallies of people and words while grouping the entries by platform; the
 * groups are counted and the tallies ranked after the walk, because both need complete data. The
 * percentage, peak hour and suggestions are derived from the finished digest and consult no clock.
 * Windows run back from the passed moment, and an activity exactly on a window's older edge falls
 * outside it.
 */
#include "Tessaly/Connections/SocialDigest.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Design/DesignSystem.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// 64-bit on purpose: 240 days come to 20,736,000,000 ms, which a 32-bit int can't hold.
constexpr qint64 kSocialDayMSecs = 86400LL * 1000;

// Counts of keys in the order each key was first seen, ordered most first (stable).
class KeyTally {
public:
    // The hash maps a key to its position in the entry vector. Entries are only appended, so a
    // stored position stays valid.
    void add(const QString& key, int amount = 1) {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd()) {
            m_index.insert(key, m_entries.size());
            m_entries.push_back({key, amount});
        } else {
            m_entries[*it].second += amount;
        }
    }
    bool contains(const QString& key) const { return m_index.contains(key); }
    // The keys scoring at least `minimum`, most first, at most `limit`.
    QStringList top(qsizetype limit, int minimum = 0) const {
        std::vector<std::pair<QString, int>> kept;
        for (const auto& e : m_entries)
            if (e.second >= minimum) kept.push_back(e);
        // Stability lets keys with equal counts keep the order in which they were first seen, so
        // the result doesn't depend on hash order.
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList out;
        for (const auto& e : kept) {
            if (out.size() >= limit) break;
            out.append(e.first);
        }
        return out;
    }

private:
    QHash<QString, qsizetype> m_index;
    std::vector<std::pair<QString, int>> m_entries;
};

// Relies on Qt numbering the three mark categories consecutively, and likewise the five letter
// categories. Marks count so that a letter followed by a combining accent stays in one word.
bool isLetterOrMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing) ||
           (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

// The pieces of a text between characters that are neither letters nor marks.
QStringList interestWords(const QString& text) {
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        // A character outside the basic plane takes two UTF-16 units. The pair is classified as
        // one code point and copied whole; the loop then skips its second half.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (isLetterOrMark(c)) {
            current.append(text.mid(i, width));
        } else if (!current.isEmpty()) {
            // Runs of separators add no empty words: "guide2024 tips" gives "guide" and "tips".
            words.append(current);
            current.clear();
        }
        i += width - 1;
    }
    // A text that ends in a letter has no separator to flush its last word.
    if (!current.isEmpty()) words.append(current);
    return words;
}

// A true result also guarantees that the counterpart can be dereferenced.
bool isMessageWithCounterpart(const SocialActivity& a) {
    return a.kind == SocialActivity::Kind::message && a.counterpart.has_value();
}

}  // namespace

// Built on the first call and shared afterwards. Entries are lower case and at least four letters
// long, since the caller lowercases its text and drops shorter words before looking here.
const QSet<QString>& socialStopWords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w :
             {"that",   "this",  "with",    "from",  "have",  "your",    "what",  "when",  "will",  "just",
              "about",  "they",  "their",   "there", "would", "could",   "been",  "were",  "into",  "more",
              "than",   "then",  "them",    "like",  "here",  "watched", "liked", "https", "video", "post",
              "shared", "photo", "comment", "reel",  "does",  "dont",    "also",  "some",  "only",  "very"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

// `day` is the length of a day in seconds. Created and consumed cover the latest 30 days only; the
// 30 days before contribute just a total. An activity exactly 30 days old counts as previous.
SocialDigest::PlatformStat SocialDigest::PlatformStat::make(SocialPlatform platform,
                                                            const QList<SocialActivity>& activities,
                                                            const QDateTime& now, double day) {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 start30 = nowMs - qint64(30 * day * 1000);
    const qint64 start60 = nowMs - qint64(60 * day * 1000);
    PlatformStat stat;
    stat.platform = platform;
    for (const SocialActivity& a : activities) {
        const qint64 t = a.date.toMSecsSinceEpoch();
        if (t > start30) {
            ++stat.last30;
            if (isCreatingKind(a.kind)) ++stat.created;
            if (isConsumingKind(a.kind)) ++stat.consumed;
        } else if (t > start60) {
            ++stat.previous30;
        }
    }
    return stat;
}

std::optional<int> SocialDigest::changePercent() const {
    // Under 20 earlier activities a percentage would mean little, and the limit also rules out
    // division by zero. From 40 to 50 activities gives 25; fractions are cut toward zero.
    if (previous30 < 20) return std::nullopt;
    return int(double(total30 - previous30) / double(previous30) * 100);
}

std::optional<int> SocialDigest::peakHour() const {
    // max_element returns the first maximum, so tied hours resolve to the earliest. An all-zero
    // histogram gives no peak.
    const auto top = std::max_element(hourHistogram.begin(), hourHistogram.end());
    if (top == hourHistogram.end() || *top <= 0) return std::nullopt;
    return int(top - hourHistogram.begin());
}

namespace {

// Makes spellings comparable: " @Anna" and "anna" both become "anna". Only one leading @ is
// removed, after trimming.
QString personKey(QString name) {
    name = name.trimmed();
    if (name.startsWith(u'@')) name.remove(0, 1);
    return name.toCaseFolded();
}

}  // namespace

SocialDigest SocialDigest::make(const QList<SocialActivity>& activities, const QDateTime& now, const QTimeZone& zone,
                                const QStringList& ownNames) {
    QSet<QString> own;
    for (const QString& name : ownNames)
        if (const QString key = personKey(name); !key.isEmpty()) own.insert(key);
    using ts::Calendar;
    using Kind = SocialActivity::Kind;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Windows are multiples of 24 hours, not calendar days, so a daylight saving change doesn't
    // alter their length.
    const qint64 start14 = nowMs - 14 * kSocialDayMSecs;
    const qint64 start30 = nowMs - 30 * kSocialDayMSecs;
    const qint64 start60 = nowMs - 60 * kSocialDayMSecs;
    const qint64 start90 = nowMs - 90 * kSocialDayMSecs;
    const qint64 start240 = nowMs - 240 * kSocialDayMSecs;
    const QTimeZone resolved = Calendar::resolvedZone(zone);

    SocialDigest digest;
    // Remembers platforms in order of first appearance, because QHash iterates in no defined
    // order. This decides ties in the later sort.
    std::vector<SocialPlatform> platformOrder;
    QHash<SocialPlatform, QList<SocialActivity>> byPlatform;
    std::array<int, 8> weekdayCounts{};
    std::array<QDateTime, 8> weekdaySample;
    QSet<qint64> nights;
    KeyTally recentPeople;
    KeyTally earlierPeople;
    KeyTally words;
    qint64 engagementSum = 0;
    int engagementCount = 0;

    for (const SocialActivity& a : activities) {
        auto group = byPlatform.find(a.platform);
        if (group == byPlatform.end()) {
            platformOrder.push_back(a.platform);
            group = byPlatform.insert(a.platform, {});
        }
        group->append(a);

        const qint64 t = a.date.toMSecsSinceEpoch();
        const bool in30 = t > start30 && t <= nowMs;
        // Converting to local time is needed only for the histogram, the weekday and the
        // late-night check, so older entries skip it and keep hour -1.
        const bool needsClock = in30 || t > start14;
        const QDateTime local = needsClock ? a.date.toTimeZone(resolved) : QDateTime();
        const int hour = needsClock ? local.time().hour() : -1;

        if (in30) {
            ++digest.total30;
            if (isCreatingKind(a.kind)) ++digest.created30;
            if (isConsumingKind(a.kind)) ++digest.consumed30;
            if (a.kind == Kind::connection) ++digest.newConnections30;
            ++digest.hourHistogram[hour];
            // Qt numbers Monday 1 to Sunday 7; this shifts to Sunday 1 to Saturday 7, so slot 0
            // stays unused.
            const int weekday = local.date().dayOfWeek() % 7 + 1;
            // The first date seen for a weekday is kept so that the formatter can later produce
            // that day's name.
            if (weekdayCounts[weekday]++ == 0) weekdaySample[weekday] = a.date;
        } else if (t > start60 && t <= start30) {
            ++digest.previous30;
        }

        // The window test must stay: hour -1 would otherwise pass as "4 or earlier". Moving back
        // five hours puts both sides of midnight on one date: Monday 23:30 becomes 18:30 and
        // Tuesday 02:00 becomes Monday 21:00, so the set counts one night.
        if (t > start14 && (hour >= 23 || hour <= 4))
            nights.insert(Calendar::startOfDay(a.date.addSecs(-18000), resolved).toMSecsSinceEpoch());

        // Messages to the user's own names are left out. Names are normalised only for this test;
        // the tallies keep the stored spelling, which is what the digest shows.
        if (isMessageWithCounterpart(a) && !own.contains(personKey(*a.counterpart))) {
            if (t > start60)
                recentPeople.add(*a.counterpart);
            else if (t > start240)
                earlierPeople.add(*a.counterpart);
        }

        if (t > start90) {
            if (a.kind == Kind::post || a.kind == Kind::like || a.kind == Kind::view || a.kind == Kind::search) {
                // A search counts three times as much as a post, like or view. The cheap length
                // test comes before the grapheme count, which can't exceed it.
                const int weight = a.kind == Kind::search ? 3 : 1;
                for (const QString& word : interestWords(a.text.value_or(QString()).toLower()))
                    if (word.size() >= 4 && ts::graphemeCount(word) >= 4 && !socialStopWords().contains(word))
                        words.add(word, weight);
            }
            // Posts without an engagement figure stay out of both sum and count, so they don't
            // pull the average down.
            if (a.kind == Kind::post && a.engagement) {
                engagementSum += *a.engagement;
                ++engagementCount;
            }
        }
    }

    for (SocialPlatform platform : platformOrder)
        digest.platforms.append(PlatformStat::make(platform, byPlatform.value(platform), now));
    std::stable_sort(digest.platforms.begin(), digest.platforms.end(),
                     [](const PlatformStat& a, const PlatformStat& b) { return a.last30 > b.last30; });

    digest.lateNights14 = int(nights.size());

    // Slot 0 always holds zero and so means "none yet". The strict comparison gives ties to the
    // earlier day, counting from Sunday.
    int busiest = 0;
    for (int weekday = 1; weekday <= 7; ++weekday)
        if (weekdayCounts[weekday] > weekdayCounts[busiest]) busiest = weekday;
    // Fewer than five activities on the top weekday are too few to name it.
    if (busiest != 0 && weekdayCounts[busiest] >= 5)
        digest.busiestWeekday = ts::Formatters::withSkeleton(weekdaySample[busiest], QStringLiteral("EEEE"), {}, zone);

    digest.topPeople = recentPeople.top(5);
    // Candidates need at least 10 messages between 240 and 60 days ago and none since. The ranking
    // is fetched without a limit because the cap of three applies after recent contacts are
    // skipped; limiting it first could lose valid names.
    for (const QString& name : earlierPeople.top(std::numeric_limits<qsizetype>::max(), 10)) {
        if (digest.driftingPeople.size() >= 3) break;
        if (!recentPeople.contains(name)) digest.driftingPeople.append(name);
    }
    // The +1 turns the inclusive minimum into "strictly above the threshold".
    digest.interests = words.top(8, kInterestThreshold + 1);
    if (engagementCount > 0) digest.averageEngagement = double(engagementSum) / engagementCount;
    return digest;
}

// Each rule is checked independently and appends in a fixed order, so the list is not sorted by
// severity and may be empty.
QList<WorkSignal> SocialDigest::suggestions(bool isJobSearching, bool hasLinkedIn) const {
    using Area = WorkSignal::Area;
    using Severity = WorkSignal::Severity;
    QList<WorkSignal> out;
    if (lateNights14 >= 4)
        out.append({Area::health, Severity::watch,
                    QStringLiteral("Late-night social use on ") + QString::number(lateNights14) +
                        QStringLiteral(" of the last 14 nights"),
                    QStringLiteral("Activity after 11 pm usually costs sleep and next-day focus."),
                    QStringLiteral("Set a 10:30 pm phone wind-down")});
    if (created30 > 0 || consumed30 > 0) {
        // With nothing created, the consumed count itself serves as the ratio, avoiding division
        // by zero. Both limits must hold: 150 against 10 qualifies at 15, while 90 against 2 has a
        // ratio of 45 but too little volume.
        const double ratio = created30 > 0 ? double(consumed30) / created30 : double(consumed30);
        if (ratio >= 15 && consumed30 >= 100)
            out.append({Area::habits, Severity::info,
                        QStringLiteral("You consume ") + QString::number(qint64(ratio)) +
                            QStringLiteral("× more than you create"),
                        QString::number(consumed30) + QStringLiteral(" views/likes/searches vs ") +
                            QString::number(created30) + QStringLiteral(" posts or comments in 30 days."),
                        QStringLiteral("Share one useful post about your work this week")});
    }
    // An absent change means too little earlier activity, and gives no suggestion.
    if (const std::optional<int> change = changePercent(); change && *change >= 40)
        out.append({Area::habits, Severity::watch,
                    QStringLiteral("Social activity up ") + ts::design::formatPercent(*change / 100.0) +
                        QStringLiteral(" this month"),
                    QString::number(total30) + QStringLiteral(" actions vs ") + QString::number(previous30) +
                        QStringLiteral(" the month before."),
                    QStringLiteral("Set a daily social-media time limit")});
    // Names at most two people, though the digest may hold three.
    for (const QString& name : driftingPeople.mid(0, 2))
        out.append({Area::people, Severity::info,
                    QStringLiteral("You haven't messaged ") + name + QStringLiteral(" in 2 months"),
                    QStringLiteral("You used to talk often."), QStringLiteral("Reconnect with ") + name});
    if (isJobSearching && hasLinkedIn && newConnections30 == 0)
        out.append({Area::people, Severity::watch, QStringLiteral("No new LinkedIn connections in 30 days"),
                    QStringLiteral("While job searching, referrals come from your network."),
                    QStringLiteral("Send 5 personalised LinkedIn connection requests")});
    return out;
}

// Mixes in the platform and all four counts; stats that compare equal must hash equally, so keep
// this in step with their equality.
size_t qHash(const SocialDigest::PlatformStat& s, size_t seed) {
    return qHashMulti(seed, int(s.platform), s.last30, s.previous30, s.created, s.consumed);
}
