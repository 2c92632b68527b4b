/*
 * Works out what the user sees for today from a snapshot of their life data, their journal, goals
 * and signals. makeLifeTodayState gathers it all: it reduces journal entries to day starts for the
 * streak, finds today's entry, then asks for the focus line, the upcoming items and the ranked
 * actions. Two separate text formats carry memory between calls: the dismissed ids of a single
 * day, and the moments at which actions were set aside. Both are decoded, changed and encoded
 * again here, while storing the text is left to the caller. Days are compared as starts of days,
 * so both sides of a comparison must use the same time zone.
 */
#include "Tessaly/Life/LifeDaily.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Json.h"
#include "Tessaly/Life/LifeMath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace {

constexpr int kMaximumStreak = 3650;

// Steps back one second into the previous day and takes that day's start, so days of 23 or 25
// hours around a clock change are not skipped or repeated. The argument must itself be a start of
// day: 10 March 00:00 becomes 9 March 23:59:59, then 9 March 00:00. A later time of day would give
// back the same day.
QDateTime dayBefore(const QDateTime& dayStart, const QTimeZone& zone) {
    return ts::Calendar::startOfDay(dayStart.addSecs(-1), zone);
}

bool habitLeft(const LifeSnapshot::HabitInfo& h) { return h.dueToday && !h.doneToday; }

}  // namespace

// Walks backwards one day at a time until a day is missing from the set. The days must have been
// cut in the same zone as the one passed here, or the lookups miss.
int dayStreak(const DaySet& days, const QDateTime& moment, const QTimeZone& zone) {
    QDateTime day = ts::Calendar::startOfDay(moment, zone);
    // A day without an entry yet does not break the streak. With 8 and 9 March in the set and a
    // moment on 10 March, the walk starts at 9 March and gives 2; with only 8 March it gives 0.
    if (!days.contains(day)) day = dayBefore(day, zone);
    int count = 0;
    while (days.contains(day)) {
        // Bounds the walk, however many days the set holds.
        if (count == kMaximumStreak) return kMaximumStreak;
        ++count;
        day = dayBefore(day, zone);
    }
    return count;
}

namespace LifeDailyFocus {

// The checks run from most to least urgent and the first that matches returns, so their order is
// the priority: overdue bill, ending trial, streak at risk, mood habit, short sleep, then the
// general lines. Moving a block changes which advice wins.
Focus focus(const LifeSnapshot& s, const QList<LifeCorrelation>& correlations, bool hasEntryToday, int hour) {
    const QDateTime& now = s.now;
    for (const auto& b : s.bills)
        if (!b.autoPay && b.isOverdue(now))
            return {QStringLiteral("exclamationmark.circle.fill"),
                    QStringLiteral("Pay ") + b.name + QStringLiteral(" today — it's overdue.")};
    // A trial that has already ended is passed over, as is one ending exactly two days from now or
    // later.
    for (const auto& sub : s.subscriptions)
        if (sub.trialEnd && *sub.trialEnd >= now && *sub.trialEnd < now.addSecs(2 * life::kDaySeconds))
            return {QStringLiteral("hourglass"),
                    QStringLiteral("Decide on ") + sub.name + QStringLiteral(" — the free trial ends soon.")};

    const LifeSnapshot::HabitInfo* atRisk = nullptr;
    // Picks the longest streak among habits due and not yet done. The strict comparison keeps the
    // earlier habit on a tie, and streaks of 1 or 2 are not mentioned.
    for (const auto& h : s.habits)
        if (habitLeft(h) && h.streak >= 3 && (!atRisk || h.streak > atRisk->streak)) atRisk = &h;
    if (atRisk)
        return {QStringLiteral("flame.fill"), QStringLiteral("Protect your ") + QString::number(atRisk->streak) +
                                                  QStringLiteral("-day ") + atRisk->name +
                                                  QStringLiteral(" streak today.")};

    // Takes the first correlation with a positive difference, so the order of the list matters. If
    // its factor contains the name of no habit still left today, later correlations are not tried
    // and the sleep check follows.
    const auto positive = std::find_if(correlations.begin(), correlations.end(),
                                       [](const LifeCorrelation& c) { return c.difference > 0; });
    if (positive != correlations.end())
        for (const auto& h : s.habits)
            if (positive->factor.contains(h.name) && habitLeft(h))
                return {QStringLiteral("heart.text.square.fill"),
                        h.name + QStringLiteral(" tends to lift your mood — make time for it today.")};

    QList<double> sleep;
    const QDateTime from = ts::Calendar::startOfDay(now.addSecs(-3 * life::kDaySeconds));
    for (auto it = s.sleepByDay.lowerBound(from); it != s.sleepByDay.cend(); ++it) sleep.append(*it);
    // Needs two recorded values, so one bad night alone gives no advice, and a mean more than an
    // hour under the target. With a target of 8, nights of 6.5 and 7 average 6.75, which is below
    // 7 and matches; a mean of exactly 7 does not.
    if (sleep.size() >= 2 && life::mean(sleep) < s.sleepTarget - 1)
        return {QStringLiteral("moon.zzz.fill"),
                QString::asprintf("You've averaged %.1fh sleep lately — plan an earlier night.", life::mean(sleep))};

    if (hasEntryToday) {
        // A user with no habits due, or none at all, also gets a count of 0 and so the "on track"
        // line.
        const auto left = std::count_if(s.habits.begin(), s.habits.end(), habitLeft);
        if (left == 0) return {QStringLiteral("sparkles"), QStringLiteral("Everything's on track today. Nice work.")};
        return {QStringLiteral("checklist"), QString::number(left) +
                                                 (left == 1 ? QStringLiteral(" habit") : QStringLiteral(" habits")) +
                                                 QStringLiteral(" left today — you've got this.")};
    }
    return {QStringLiteral("sun.max.fill"), hour < 12
                                                ? QStringLiteral("Start with a 30-second morning check-in.")
                                                : QStringLiteral("Take 30 seconds to check in — how's today going?")};
}

// Ranks areas within one severity. The weights stay below 10, the factor that actions() gives
// severity, so a signal whose severity number is higher always outranks one with a lower number.
// Keep new weights under 10 to preserve that.
int areaWeight(WorkSignal::Area area) {
    using A = WorkSignal::Area;
    switch (area) {
    case A::tasks: return 2;
    case A::projects: return 1;
    case A::money: return 6;
    case A::people: return 3;
    case A::contracts: return 1;
    case A::documents: return 1;
    case A::health: return 5;
    case A::habits: return 4;
    case A::admin: return 3;
    }
    return 0;
}

QList<WorkSignal> actions(const QList<WorkSignal>& signals) {
    QList<WorkSignal> taken;
    QSet<QString> titles;
    for (const WorkSignal& s : signals) {
        // Info signals are skipped before their title is noted, so they do not hide a later, more
        // serious signal with the same title. Among the rest the first one of a title stays,
        // whatever the severity of its repeats.
        if (s.severity == WorkSignal::Severity::info || titles.contains(s.title)) continue;
        titles.insert(s.title);
        taken.append(s);
    }
    auto score = [](const WorkSignal& s) { return areaWeight(s.area) + 10 * static_cast<int>(s.severity); };
    // Equal scores keep the order of the input, so the sequence in which the caller joins its
    // signal lists decides ties.
    std::stable_sort(taken.begin(), taken.end(),
                     [&](const WorkSignal& a, const WorkSignal& b) { return score(a) > score(b); });
    return taken;
}

QList<LifeComingUpItem> comingUp(const LifeSnapshot& s, int days) {
    using K = LifeComingUpItem::Kind;
    const QDateTime& now = s.now;
    const QDateTime horizon = now.addSecs(qint64(days) * life::kDaySeconds);
    // The window includes now and excludes the horizon. It is measured from the current moment,
    // not from midnight: at 09:00 with 7 days, an item exactly 7 days ahead at 09:00 is left out.
    auto inWindow = [&](const QDateTime& d) { return d >= now && d < horizon; };
    QList<LifeComingUpItem> items;
    for (const auto& b : s.bills)
        if (!b.autoPay && !b.isSettled() && b.due < horizon)
            items.append({QStringLiteral("bill-") + ts::json::uuidText(b.id), b.name,
                          ts::Formatters::currency(b.amount), b.due, K::bill, b.id, b.isOverdue(now)});
    for (const auto& sub : s.subscriptions) {
        // A subscription gives at most one item. A trial ending inside the window takes the place
        // of the renewal, which is looked at only when no such trial exists.
        if (sub.trialEnd && inWindow(*sub.trialEnd))
            items.append({QStringLiteral("trial-") + sub.name,
                          sub.name + QStringLiteral(" trial ends"),
                          QStringLiteral("Keep or cancel"),
                          *sub.trialEnd,
                          K::trial,
                          {},
                          false});
        else if (sub.renewal && inWindow(*sub.renewal))
            items.append({QStringLiteral("renew-") + sub.name,
                          sub.name + QStringLiteral(" renews"),
                          ts::Formatters::money(sub.monthlyCost) + QStringLiteral("/mo"),
                          *sub.renewal,
                          K::renewal,
                          {},
                          false});
    }
    for (const auto& d : s.importantDates)
        if (inWindow(d.date))
            items.append(
                {QStringLiteral("date-") + d.name, d.name, QStringLiteral("Plan ahead"), d.date, K::date, {}, false});
    for (const auto& w : s.warranties)
        if (inWindow(w.date))
            items.append({QStringLiteral("warranty-") + w.name,
                          w.name + QStringLiteral(" warranty ends"),
                          QStringLiteral("Check for faults"),
                          w.date,
                          K::warranty,
                          {},
                          false});
    for (const auto& t : s.trips)
        if (t.start >= now && t.start < now.addSecs(14 * life::kDaySeconds))
            items.append({QStringLiteral("trip-") + t.destination,
                          QStringLiteral("Trip to ") + t.destination,
                          QStringLiteral("Packing ") + ts::Formatters::percent(t.packingProgress, 0),
                          t.start,
                          K::trip,
                          {},
                          false});
    // Overdue items come before all others regardless of date, and within each group the earliest
    // is first. Items with equal dates stay in the order of the blocks above, bills before
    // subscriptions and so on.
    std::stable_sort(items.begin(), items.end(), [](const LifeComingUpItem& a, const LifeComingUpItem& b) {
        if (a.overdue != b.overdue) return a.overdue;
        return a.date < b.date;
    });
    return items;
}

// Builds a key that stays the same when only digits, punctuation or letter case in the title
// change, so "Pay 2 bills" and "Pay 3 bills" share one history. Any character that is neither
// letter nor mark ends a word, and runs of them leave no empty words. Stored histories use these
// keys, so a change to the rule cuts actions off from their past.
QString actionKey(const WorkSignal& action) {
    QStringList words;
    QString word;
    // Goes through whole code points rather than UTF-16 units, so letters outside the basic plane
    // are not split into surrogates and lost.
    for (const char32_t c : action.title.toLower().toUcs4()) {
        if (QChar::isLetter(c) || QChar::isMark(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) words << word;
    return areaTitle(action.area) + u'|' + words.join(u' ');
}

int recentSetAsideCount(const WorkSignal& action, const ActionHistory& history, const QDateTime& now) {
    int count = 0;
    // The limit is 14 days in seconds, and a moment exactly 14 days old no longer counts. An
    // action without history yields an empty list and so 0.
    for (const QDateTime& m : history.value(actionKey(action)))
        if (m.secsTo(now) < 1'209'600) ++count;
    return count;
}

QString smallerStep(const WorkSignal& action) {
    using A = WorkSignal::Area;
    // Prefers the signal's own suggested task and falls back to its title. A money signal
    // suggesting "Pay rent" becomes "Schedule 10 minutes for: Pay rent".
    const QString base = action.suggestedTask.value_or(action.title);
    switch (action.area) {
    case A::money:
    case A::admin: return QStringLiteral("Schedule 10 minutes for: ") + base;
    case A::people: return QStringLiteral("Quick 5-minute version: ") + base;
    case A::health: return QStringLiteral("One small step: ") + base;
    case A::habits: return QStringLiteral("2-minute version: ") + base;
    default: return QStringLiteral("5-minute start: ") + base;
    }
}

// Actions set aside three or more times in the last 14 days get an easier suggestion and move
// behind all the others. Both groups keep their own order. The title is left alone because
// actionKey is built from it, so the copy still finds the same history.
QList<WorkSignal> smallerFirstSteps(const QList<WorkSignal>& actions, const ActionHistory& history,
                                    const QDateTime& now) {
    QList<WorkSignal> plain, rewritten;
    for (const WorkSignal& a : actions) {
        const int count = recentSetAsideCount(a, history, now);
        if (count < 3) {
            plain.append(a);
            continue;
        }
        WorkSignal copy = a;
        copy.detail = QStringLiteral("Set aside ") + QString::number(count) +
                      QStringLiteral(" times lately — here's a smaller first step.");
        copy.suggestedTask = smallerStep(a);
        rewritten.append(copy);
    }
    return plain + rewritten;
}

// Decoding is all or nothing: a text that is not a JSON object, a value that is not an array, or a
// single entry that is not a finite number gives an empty history, not a partial one.
ActionHistory decodeActionHistory(const QString& stored) {
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isObject()) return {};
    ActionHistory history;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isArray()) return {};
        QList<QDateTime> moments;
        for (const QJsonValue& v : it->toArray()) {
            if (!v.isDouble() || !std::isfinite(v.toDouble())) return {};
            // Moments are stored as seconds with a fraction, as encodeActionHistory writes them.
            // Rounding restores the exact millisecond when the product lands just beside it: 1.5
            // becomes 1500 ms.
            moments.append(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(v.toDouble() * 1000)), Qt::UTC));
        }
        history.insert(it.key(), moments);
    }
    return history;
}

// Works on its own copy of the history and returns it, so the caller has to keep the result.
// Moments of 30 days or older are dropped for every action, which leaves ample room for the 14
// days that recentSetAsideCount looks at.
ActionHistory recordSetAside(const WorkSignal& action, ActionHistory history, const QDateTime& now) {
    for (auto it = history.begin(); it != history.end();) {
        it->removeIf([&](const QDateTime& m) { return m.secsTo(now) >= 2'592'000; });
        // Removes keys left without moments so the stored text does not grow forever. erase
        // returns the following entry, so the iterator must not be advanced again in that case.
        it = it->isEmpty() ? history.erase(it) : std::next(it);
    }
    history[actionKey(action)].append(now);
    return history;
}

QString encodeActionHistory(const ActionHistory& history) {
    QJsonObject object;
    for (auto it = history.cbegin(); it != history.cend(); ++it) {
        QJsonArray moments;
        for (const QDateTime& m : *it) moments.append(m.toMSecsSinceEpoch() / 1000.0);
        object.insert(it.key(), moments);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString dayKey(const QDateTime& moment, const QTimeZone& zone) {
    const ts::DateComponents c = ts::Calendar::components(moment, zone);
    return QString::asprintf("%04d-%02d-%02d", c.year, c.month, c.day);
}

// The first line of the text is the day it belongs to and each further line is one id. On any
// other day the whole text counts as empty, which is how dismissals expire without a cleanup step.
QSet<QString> dismissedActionKeys(const QString& stored, const QDateTime& now, const QTimeZone& zone) {
    const QStringList lines = stored.split(u'\n');
    // split gives at least one line for any text, so first() has an element to return.
    if (lines.first() != dayKey(now, zone)) return {};
    QSet<QString> keys;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) keys.insert(lines[i]);
    return keys;
}

QList<WorkSignal> undismissedActions(const QList<WorkSignal>& actions, const QSet<QString>& dismissed, int limit) {
    QList<WorkSignal> out;
    for (const WorkSignal& a : actions) {
        // Testing before appending makes a limit of 0 or less return an empty list.
        if (out.size() >= limit) break;
        if (!dismissed.contains(a.id())) out.append(a);
    }
    return out;
}

// Goes through dismissedActionKeys, so the first dismissal of a new day starts from an empty set
// and drops the ids of earlier days. Ids are separated by line breaks and must not contain any.
QString dismiss(const QString& stored, const QString& id, const QDateTime& now, const QTimeZone& zone) {
    QSet<QString> keys = dismissedActionKeys(stored, now, zone);
    keys.insert(id);
    QStringList sorted(keys.begin(), keys.end());
    // A set has no fixed order; sorting makes the same dismissals always give the same text.
    sorted.sort();
    return (QStringList{dayKey(now, zone)} + sorted).join(u'\n');
}

}  // namespace LifeDailyFocus

LifeTodayState makeLifeTodayState(const LifeSnapshot& s, const QList<LifeCorrelation>& correlations,
                                  const QList<WorkSignal>& signals, const QList<JournalEntry>& journal,
                                  const QList<LifeGoal>& goals, const QTimeZone& zone) {
    const QDateTime& now = s.now;
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    LifeTodayState state;

    DaySet entryDays;
    // Several entries on one day fall together into one element, so they count once in the streak.
    for (const JournalEntry& e : journal) entryDays.insert(ts::Calendar::startOfDay(e.date, zone));
    state.streak = dayStreak(entryDays, now, zone);
    const QDateTime weekAgo = today.addSecs(-life::kWeekSeconds);
    for (const QDateTime& d : entryDays)
        if (d > weekAgo) state.checkInDays.insert(d);

    const JournalEntry* entry = nullptr;
    // The first match ends the search. As the journal is newest first, this is the latest entry of
    // today, and its check-ins, mood and intention are the ones shown.
    for (const JournalEntry& e : journal)
        if (ts::Calendar::isSameDay(e.date, now, zone)) {
            entry = &e;
            break;
        }
    state.morningDone = entry && entry->hasMorningCheckIn();
    state.eveningDone = entry && entry->hasEveningCheckIn();
    const int hour = ts::Calendar::components(now, zone).hour;
    state.isEvening = hour >= 15;
    if (entry) {
        state.todayMood = entry->mood;
        state.todayIntention = entry->intention;
    }

    state.focus = LifeDailyFocus::focus(s, correlations, entry != nullptr, hour);
    state.comingUp = LifeDailyFocus::comingUp(s, 7);
    state.actions = LifeDailyFocus::actions(signals);

    for (const auto& h : s.habits)
        if (h.dueToday) {
            ++state.habitsDue;
            if (h.doneToday) ++state.habitsDone;
        }
    state.goalsActive = int(goals.size());
    state.goalsOnTrack =
        int(std::count_if(goals.begin(), goals.end(), [&](const LifeGoal& g) { return g.isOnTrack(now); }));

    auto weekValues = [&](const DaySeries& series) {
        QList<double> values;
        for (auto it = series.lowerBound(weekAgo); it != series.cend(); ++it) values.append(*it);
        return average(values);
    };
    state.sleepAverage7 = s.sleepAverage7;
    state.stepsAverage7 = weekValues(s.stepsByDay);

    // Compares with the start of today, so a trip that began earlier today still counts as next,
    // while comingUp leaves it out once its start has passed. On equal starts the first trip
    // stays.
    for (const auto& t : s.trips)
        if (t.start >= today && (!state.nextTrip || t.start < state.nextTrip->start)) state.nextTrip = t;

    state.goalCheckInsDue = int(goalsDueForCheckIn(goals, now).size());
    return state;
}
