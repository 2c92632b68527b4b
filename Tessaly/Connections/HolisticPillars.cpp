/*
 * Builds the list of pillars from two given scores and up to three digests. Work and Life come
 * first, then Communication, Focus and Digital wellbeing, each of which starts without a score and
 * with a headline asking for its source. A pillar is filled in only when its digest has something
 * to measure; penalties are then taken off a starting value. Relationships is appended only in the
 * branch that has social data.
 */
#include "Tessaly/Connections/HolisticPillars.h"

#include <algorithm>

namespace {

// The penalties have no limit of their own and can push a sum below zero, so the result is held to
// 0 to 100.
int clampScore(int score) { return std::clamp(score, 0, 100); }

const QString kDot = QStringLiteral(" \u00B7 ");

}  // namespace

QList<HolisticPillar> makeHolisticPillars(const std::optional<EmailDigest>& email,
                                          const std::optional<CalendarDigest>& calendar,
                                          const std::optional<SocialDigest>& social, int workScore, int lifeScore) {
    // These two scores are stored as given, without clamping.
    QList<HolisticPillar> pillars{
        {QStringLiteral("Work"), QStringLiteral("briefcase.fill"), workScore,
         QStringLiteral("Tasks, projects, contracts & money")},
        {QStringLiteral("Life"), QStringLiteral("heart.fill"), lifeScore,
         QStringLiteral("Health, habits, money & admin")},
    };

    HolisticPillar communication{QStringLiteral("Communication"), QStringLiteral("envelope.fill"), std::nullopt,
                                 QStringLiteral("Connect email to measure")};
    // An account with no messages is treated like no account; otherwise an empty inbox would score
    // a full 100.
    if (email && email->total > 0) {
        const int replies = int(email->items(EmailTriage::Category::needsReply).size());
        const int deadlines = int(email->items(EmailTriage::Category::deadline).size());
        const int base = email->oldestUnansweredDays < 3 ? 100 : 85;
        // With the oldest reply at 4 days, 3 replies and 2 deadlines this gives 85 - 18 - 10 = 57.
        // The headline below looks at the replies alone.
        communication.score = clampScore(base - 6 * replies - 5 * deadlines);
        communication.headline = replies > 0 ? QString::number(replies) + QStringLiteral(" replies waiting") + kDot +
                                                   QString::number(email->unread) + QStringLiteral(" unread")
                                             : QStringLiteral("Inbox under control");
    }
    pillars << communication;

    HolisticPillar focus{QStringLiteral("Focus"), QStringLiteral("scope"), std::nullopt,
                         QStringLiteral("Allow calendar access to measure")};
    if (calendar && !calendar->days.isEmpty()) {
        const int heavy = int(calendar->heavyDays().size());
        const int withoutFocus = int(calendar->daysWithoutFocusBlock().size());
        // A day counts from three back-to-back meetings on. The three counts are independent, so
        // one bad day can be charged under each of them.
        const int chained = int(std::count_if(calendar->days.begin(), calendar->days.end(),
                                              [](const CalendarDayLoad& day) { return day.backToBack > 2; }));
        // Two heavy days, one without a focus block and one chained day give 100 - 24 - 10 - 6 =
        // 60.
        focus.score = clampScore(100 - 12 * heavy - 10 * withoutFocus - 6 * chained);
        focus.headline = QString::asprintf("%.1f", calendar->meetingHours()) + QStringLiteral(" h of meetings") + kDot +
                         QString::number(withoutFocus) + QStringLiteral(" days without a focus block");
    }
    pillars << focus;

    HolisticPillar wellbeing{QStringLiteral("Digital wellbeing"), QStringLiteral("iphone.gen3"), std::nullopt,
                             QStringLiteral("Import a social archive to measure")};
    // Activity in either 30-day window is enough, and so is a listed platform without any
    // activity.
    if (social && (social->total30 + social->previous30 > 0 || !social->platforms.isEmpty())) {
        // With nothing created there is no divisor, so the consumed count itself serves as the
        // ratio: 40 consumed and 0 created give 40, which is above the limit of 15 used below.
        const double ratio = social->created30 > 0     ? double(social->consumed30) / social->created30
                             : social->consumed30 >= 1 ? double(social->consumed30)
                                                       : 0.0;
        const std::optional<int> change = social->changePercent();
        // Three late nights, a ratio of 20 and a rise of 50 percent give 100 - 18 - 15 - 10 = 57.
        // An unknown change costs nothing.
        wellbeing.score =
            clampScore(100 - 6 * social->lateNights14 - (ratio >= 15 ? 15 : 0) - (change && *change >= 40 ? 10 : 0));
        wellbeing.headline = QString::number(social->total30) + QStringLiteral(" actions in 30 days") + kDot +
                             QString::number(social->lateNights14) + QStringLiteral(" late nights");
        pillars << wellbeing;
        // The bonus reaches its cap of 15 at five people. As 85 + 15 is 100, the score needs only
        // a lower bound: four people and two drifting contacts give 12 + 85 - 24 = 73.
        const int people = std::min(3 * int(social->topPeople.size()), 15);
        const int relationships = std::max(0, people + 85 - 12 * int(social->driftingPeople.size()));
        pillars << HolisticPillar{
            QStringLiteral("Relationships"), QStringLiteral("person.2.fill"), relationships,
            social->driftingPeople.isEmpty()
                ? QStringLiteral("Staying in touch")
                : QStringLiteral("Reconnect with ") + social->driftingPeople.join(QStringLiteral(", "))};
        // Wellbeing has already been appended in this branch; going on to the code below would add
        // it a second time.
        return pillars;
    }
    pillars << wellbeing;
    return pillars;
}
