/*
 * Turns the job search's records into two things: totals with a response rate per source, and a
 * ranked list of suggested next steps. CareerAnalytics::compute() comes first, because
 * nextActions() takes its result and relies on the order of its sources. Both work only from their
 * arguments, including the current time, so the same input gives the same answer. nextActions()
 * appends each kind of suggestion in turn with a priority number, and a final stable sort puts the
 * most pressing first.
 */
#include "Tessaly/Career/CareerAction.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Career/CareerCoachStore.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

using S = ApplicationStatus;

// In seconds, for addSecs() and secsTo(): a day here is 24 elapsed hours, not a calendar date.
constexpr qint64 kDay = 86'400;
constexpr qint64 kWeek = 7 * kDay;

// A rejection counts as a response. This set contains the interviewed statuses, which in turn
// contain the offer statuses, so a later stage also counts for the earlier ones.
const QSet<S>& respondedStatuses() {
    static const QSet<S> set{S::screening,  S::phoneInterview, S::interview, S::technicalRound,
                             S::finalRound, S::offerReceived,  S::accepted,  S::rejected};
    return set;
}

const QSet<S>& interviewedStatuses() {
    static const QSet<S> set{S::phoneInterview, S::interview,     S::technicalRound,
                             S::finalRound,     S::offerReceived, S::accepted};
    return set;
}

const QSet<S>& offerStatuses() {
    static const QSet<S> set{S::offerReceived, S::accepted};
    return set;
}

// The stages where the next word is awaited from the employer. Offers are left out here; pending
// ones with a deadline get their own action.
bool needsFollowUp(S status) {
    static const QSet<S> set{S::applied,   S::screening,      S::phoneInterview,
                             S::interview, S::technicalRound, S::finalRound};
    return set.contains(status);
}

bool hasNoSource(const JobApplication& a) { return !a.source || a.source->isEmpty(); }

// Strictly inside (now, now + seconds).
bool within(const QDateTime& date, const QDateTime& now, qint64 seconds) {
    return date > now && date < now.addSecs(seconds);
}

// Only appends an "s", so the word has to form its plural that way: 1 gives "1 more role", 3 gives
// "3 more roles".
QString plural(qint64 count, const QString& word) {
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

CareerAnalytics CareerAnalytics::compute(const QList<JobApplication>& applications, int weeklyGoal,
                                         const QDateTime& now) {
    CareerAnalytics a;
    a.weeklyGoal = weeklyGoal;
    const QDateTime weekAgo = now.addSecs(-kWeek);
    QList<QString> order;
    QHash<QString, SourceStat> bySource;
    for (const JobApplication& app : applications) {
        // Saved jobs have not been applied for, so they enter no total and no source.
        if (app.status == S::saved) continue;
        ++a.applied;
        const bool responded = respondedStatuses().contains(app.status);
        a.responded += responded;
        // The linked interviews count too, since the status shows only the latest stage: an
        // application rejected after an interview still counts as interviewed.
        a.interviewed += interviewedStatuses().contains(app.status) || !app.interviewIds.isEmpty();
        a.offers += offerStatuses().contains(app.status);
        a.rejected += app.status == S::rejected;
        a.appliedLast7Days += app.dateApplied > weekAgo;
        const QString source = hasNoSource(app) ? QStringLiteral("Unknown") : *app.source;
        // QHash has no dependable order, so the order of first appearance is kept apart; it
        // decides between sources that tie in the sort below.
        if (!bySource.contains(source)) {
            order << source;
            bySource.insert(source, SourceStat{source, 0, 0});
        }
        SourceStat& stat = bySource[source];
        ++stat.applied;
        stat.responded += responded;
    }
    for (const QString& source : order) a.sources << bySource.value(source);
    // Best response rate first; at equal rates the source with more applications leads, so 4
    // applied comes before 2. nextActions() depends on this order.
    std::stable_sort(a.sources.begin(), a.sources.end(), [](const SourceStat& x, const SourceStat& y) {
        if (x.responseRate() != y.responseRate()) return x.responseRate() > y.responseRate();
        return x.applied > y.applied;
    });
    return a;
}

// Derived from kind and title alone, so it survives a changed detail or priority but not a changed
// title: "Apply to 3 more roles this week" and the same with 2 have different ids.
QString CareerAction::id() const { return ts::rawValue(kind) + u'|' + title; }

QList<CareerAction> CareerAction::nextActions(const QList<JobApplication>& applications,
                                              const QList<Interview>& interviews, const QList<JobOffer>& offers,
                                              const CareerAnalytics& analytics, int newJobMatches,
                                              const QDateTime& now) {
    // One application per id: the first wins.
    QHash<QUuid, const JobApplication*> byId;
    for (const JobApplication& app : applications)
        if (!byId.contains(app.id)) byId.insert(app.id, &app);

    QList<CareerAction> actions;
    for (const Interview& interview : interviews) {
        // Notes of nothing but spaces count as no notes.
        if (!within(interview.date, now, 3 * kDay) || !ts::trimmedOfSpaces(interview.prepNotes).isEmpty()) continue;
        // Null when no application has that id; the title then reads "Prepare your interview".
        const JobApplication* app = byId.value(interview.applicationId);
        actions << CareerAction{
            Kind::prepInterview,
            QStringLiteral("Prepare ") + (app ? app->company : QStringLiteral("your")) + QStringLiteral(" interview"),
            ts::rawValue(interview.interviewType) + u' ' + ts::Formatters::relativeDate(interview.date, now) +
                QStringLiteral(" \u2014 no prep notes yet."),
            100};
    }
    for (const JobOffer& offer : offers) {
        if (offer.status != JobOffer::Status::pending || !offer.deadline || !within(*offer.deadline, now, 5 * kDay))
            continue;
        actions << CareerAction{
            Kind::decideOffer, QStringLiteral("Decide on ") + offer.company + QStringLiteral(" offer"),
            QStringLiteral("Deadline ") + ts::Formatters::relativeDate(*offer.deadline, now) + u'.', 95};
    }
    for (const JobApplication& app : applications) {
        if (!needsFollowUp(app.status) || !(app.lastUpdated < now.addSecs(-kWeek))) continue;
        // Whole days, rounded down, and at least 7 because of the check above. The priority thus
        // runs from 67 to 90: 12 days give 72, and from 30 days on it stays at 90, below offers
        // (95) and interviews (100).
        const qint64 days = app.lastUpdated.secsTo(now) / kDay;
        actions << CareerAction{
            Kind::followUp, QStringLiteral("Follow up with ") + app.company,
            app.position + QStringLiteral(" \u2014 no update for ") + QString::number(days) + QStringLiteral(" days."),
            int(60 + std::min<qint64>(days, 30))};
    }
    if (analytics.appliedLast7Days < analytics.weeklyGoal) {
        const int remaining = analytics.weeklyGoal - analytics.appliedLast7Days;
        // The sources are sorted by rate, so the first match is the best one. Sources with fewer
        // than 3 applications are passed over, as a single lucky reply would otherwise lead; with
        // no match the detail shows progress, such as "You're at 2 of 5."
        const auto best = std::find_if(analytics.sources.begin(), analytics.sources.end(),
                                       [](const auto& s) { return s.source != u"Unknown" && s.applied > 2; });
        const QString detail =
            best != analytics.sources.end()
                ? best->source + QStringLiteral(" has your best response rate (") +
                      ts::Formatters::percent(best->responseRate(), 0) + QStringLiteral(").")
                : QStringLiteral("You're at %1 of %2.").arg(analytics.appliedLast7Days).arg(analytics.weeklyGoal);
        actions << CareerAction{
            Kind::apply,
            QStringLiteral("Apply to ") + plural(remaining, QStringLiteral("more role")) + QStringLiteral(" this week"),
            detail, 40};
    }
    if (newJobMatches > 0)
        actions << CareerAction{Kind::apply,
                                QStringLiteral("Review ") + plural(newJobMatches, QStringLiteral("new matching job")),
                                QStringLiteral("From your job alerts, ranked against your resume skills."), 70};
    // Counted afresh rather than read from the "Unknown" source, which would also include
    // applications whose source was typed in as that word.
    const auto untracked = std::count_if(applications.begin(), applications.end(), [](const JobApplication& a) {
        return a.status != S::saved && hasNoSource(a);
    });
    if (untracked > 2)
        actions << CareerAction{Kind::logSource,
                                QStringLiteral("Record where %1 applications came from").arg(untracked),
                                QStringLiteral("Sources unlock response-rate-by-channel insights."), 15};
    // One suggestion however many interviews are near, and whether or not they have prep notes.
    if (std::any_of(interviews.begin(), interviews.end(),
                    [&](const Interview& i) { return within(i.date, now, 10 * kDay); }))
        actions << CareerAction{Kind::practice, QStringLiteral("Run a mock interview"),
                                QStringLiteral("Practise with AI scoring before your upcoming interviews."), 50};
    // Stable, so equal priorities keep the order they were added in: a follow-up after 10 days
    // (70) stays ahead of new job matches (70).
    std::stable_sort(actions.begin(), actions.end(),
                     [](const CareerAction& a, const CareerAction& b) { return a.priority > b.priority; });
    return actions;
}
