/*
 * Plans a weekend by filling slots from one pool of ideas. weekendDays() gives the days; picks()
 * narrows the ideas by the filters and the left-out titles, judges each day with isFair() and
 * calls choose() for each slot. The slots share one set of used titles, so their order matters:
 * what an earlier slot takes is gone for the later ones. The order of the ideas counts as much as
 * the seed, since choose() goes by position.
 */
#include "Tessaly/Organizer/WeekendEngine.h"

#include "System/Foundation/Calendar.h"

namespace WeekendEngine {

QString Pick::id() const { return QString::number(day.toSecsSinceEpoch()) + u'|' + part + u'|' + idea.title; }

const QList<WeekendIdea>& builtInIdeas() {
    using K = WeekendKind;
    using C = WeekendCost;
    // Built on the first call and then shared, so the returned reference stays valid. Titles act
    // as identities: a reworded one no longer matches done marks stored under the old text, and
    // moving an entry changes what a given seed picks.
    static const QList<WeekendIdea> ideas = [] {
        const auto i = [](const char* title, K kind, C cost, bool outdoor, bool kid, double hours) {
            return WeekendIdea{QString::fromUtf8(title), kind, cost, outdoor, kid, hours};
        };
        return QList<WeekendIdea>{
            i("Walk or hike a new trail", K::outdoors, C::free, true, true, 2.5),
            i("Picnic in the park", K::outdoors, C::low, true, true, 2),
            i("Bike ride", K::active, C::free, true, true, 2),
            i("Farmers' market", K::outdoors, C::low, true, true, 1.5),
            i("Beach or lake afternoon", K::outdoors, C::low, true, true, 4),
            i("Visit a botanical garden or zoo", K::outdoors, C::medium, true, true, 3),
            i("Outdoor sports with friends", K::active, C::free, true, true, 2),
            i("Sunrise or sunset photo walk", K::outdoors, C::free, true, false, 1.5),
            i("Museum or gallery", K::culture, C::low, false, true, 2.5),
            i("Library visit & pick three books", K::culture, C::free, false, true, 1.5),
            i("Cinema matinee", K::culture, C::medium, false, true, 2.5),
            i("Live music or local theatre", K::culture, C::medium, false, false, 3),
            i("Try a new café and read", K::rest, C::low, false, false, 1.5),
            i("Cook a new recipe together", K::home, C::low, false, true, 2),
            i("Board games or puzzle", K::home, C::free, false, true, 2),
            i("Movie night with homemade popcorn", K::home, C::free, false, true, 2.5),
            i("Arts & crafts project", K::home, C::low, false, true, 2),
            i("Indoor climbing or bowling", K::active, C::medium, false, true, 2),
            i("Swim at the local pool", K::active, C::low, false, true, 1.5),
            i("Yoga, stretching or a home workout", K::active, C::free, false, false, 1),
            i("Call or visit family", K::social, C::free, false, true, 2),
            i("Host a potluck", K::social, C::low, false, true, 3),
            i("Coffee with a friend you haven't seen", K::social, C::low, false, false, 1.5),
            i("Volunteer for a local cause", K::social, C::free, false, true, 3),
            i("Lazy morning: no alarms, long breakfast", K::rest, C::free, false, true, 2),
            i("Digital detox afternoon", K::rest, C::free, false, true, 3),
            i("Meal-prep for the week", K::errands, C::low, false, false, 2),
            i("Declutter one room or drawer", K::errands, C::free, false, true, 1),
            i("Plan next week & review budget", K::errands, C::free, false, false, 0.5),
        };
    }();
    return ideas;
}

QList<QDateTime> weekendDays(const QDateTime& now, const QTimeZone& zone) {
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    const int weekday = ts::Calendar::weekday(today, zone);
    // Weekdays run from 1 for Sunday to 7 for Saturday. Wednesday, 4, moves (7 - 4) % 7 = 3 days
    // on and Saturday moves 0, while on Sunday the weekend is already under way, so its Saturday
    // is the day before.
    const QDateTime saturday =
        weekday == 1 ? ts::Calendar::addDays(today, -1, zone) : ts::Calendar::addDays(today, (7 - weekday) % 7, zone);
    const QDateTime sunday = ts::Calendar::addDays(saturday, 1, zone);
    QList<QDateTime> out;
    // On a Sunday this leaves one day, which is then both first and last in picks(): it can get
    // the morning errand, and its last slot reads "Evening".
    for (const QDateTime& day : {saturday, sunday})
        if (day >= today) out.append(day);
    return out;
}

std::optional<WeekendIdea> choose(const QList<WeekendIdea>& candidates, qint64 salt, QSet<QString>& used, qint64 seed) {
    QList<WeekendIdea> left;
    for (const WeekendIdea& idea : candidates)
        if (!used.contains(idea.title)) left.append(idea);
    // Has to come before the remainder below, which would otherwise divide by zero; picks() then
    // leaves the slot out.
    if (left.isEmpty()) return std::nullopt;
    // Wrapping arithmetic; the magnitude as unsigned, so the most negative value works too.
    const quint64 k = quint64(seed) * 31u + quint64(salt);
    // Seed -1 with salt 7 wraps to what reads as -24 when signed, so the magnitude is 24; with 5
    // ideas left the index is 24 % 5 = 4.
    const quint64 magnitude = qint64(k) < 0 ? quint64(0) - k : k;
    const WeekendIdea chosen = left.at(qsizetype(magnitude % quint64(left.size())));
    used.insert(chosen.title);
    return chosen;
}

bool isFair(const DayWeather& day) {
    // A day whose weather or warmth is not known is not fair weather.
    if (!day.code || !day.tMax) return false;
    const int code = *day.code;
    const bool rainCode = (code >= 51 && code <= 67) || (code >= 80 && code <= 82);
    // An unknown chance of rain counts as 0, so the code and the maximum decide alone. At the
    // bounds, 49 % passes and 50 % does not, and a maximum of exactly 3 or 34 is not fair.
    return day.rainChance.value_or(0) <= 49 && !rainCode && code < 95 && *day.tMax > 3 && *day.tMax < 34;
}

QString weatherReason(const DayWeather& day, bool outdoor) {
    return day.summary() +
           (outdoor ? QStringLiteral(" — good for being outside") : QStringLiteral(" — an indoor plan"));
}

QList<Pick> picks(const QList<QDateTime>& days, const QList<DayWeather>& forecast, const QList<WeekendIdea>& ideas,
                  bool freeOnly, bool withKids, const QSet<QString>& leaveOut, int choresDue, qint64 seed,
                  const QTimeZone& zone) {
    QList<WeekendIdea> candidates;
    for (const WeekendIdea& idea : ideas)
        if ((!withKids || idea.kidFriendly) && (!freeOnly || idea.cost == WeekendCost::free) &&
            !leaveOut.contains(idea.title))
            candidates.append(idea);
    const auto where = [&](const std::function<bool(const WeekendIdea&)>& keep) {
        QList<WeekendIdea> out;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(out), keep);
        return out;
    };
    QSet<QString> used;
    QList<Pick> out;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDateTime& day = days.at(i);
        const auto weather = std::find_if(forecast.begin(), forecast.end(), [&](const DayWeather& w) {
            return ts::Calendar::isSameDay(w.date, day, zone);
        });
        const bool hasForecast = weather != forecast.end();
        // A day missing from the forecast is planned as fair, yet a forecast day lacking its code
        // or maximum is not: the first looks for an outdoor idea, the second for an indoor one.
        const bool fair = !hasForecast || isFair(*weather);
        const QString note = hasForecast ? weatherReason(*weather, fair) : QStringLiteral("No forecast yet");
        if (i == 0 && choresDue > 0) {
            const auto errands = where([](const WeekendIdea& idea) { return idea.kind == WeekendKind::errands; });
            if (const auto idea = choose(errands, 7, used, seed))
                out.append(Pick{day, QStringLiteral("Morning"), *idea,
                                QString::number(choresDue) + QStringLiteral(" chore") +
                                    (choresDue == 1 ? QString() : QStringLiteral("s")) +
                                    QStringLiteral(" due — get them done early")});
        }
        // Goes by the outdoor flag and not the kind, so "Bike ride", an active idea, counts as
        // outdoor. On a fair first day with seed 20 and the whole built-in list, 8 ideas qualify:
        // 20 × 31 + 1 = 621 and 621 % 8 = 5, the sixth of them, "Visit a botanical garden or zoo".
        const auto afternoon = where(
            [fair](const WeekendIdea& idea) { return idea.outdoor == fair && idea.kind != WeekendKind::errands; });
        if (const auto idea = choose(afternoon, 13 * i + 1, used, seed))
            out.append(Pick{day, QStringLiteral("Afternoon"), *idea, note});
        // Weather plays no part here. On a day that is not fair this pool overlaps the indoor
        // afternoon one, and the afternoon has already chosen.
        const auto evening = where([](const WeekendIdea& idea) {
            return idea.kind == WeekendKind::social || idea.kind == WeekendKind::home || idea.kind == WeekendKind::rest;
        });
        if (const auto idea = choose(evening, 17 * i + 5, used, seed))
            out.append(Pick{day, i == days.size() - 1 ? QStringLiteral("Evening") : QStringLiteral("Later"), *idea,
                            idea->kind == WeekendKind::rest ? QStringLiteral("Recharge")
                                                            : QStringLiteral("Time with people you like")});
    }
    return out;
}

}  // namespace WeekendEngine
