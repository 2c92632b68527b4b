/*
 * Computes two results for the household from the chores passed in: a roster as plain text and a
 * ranking of people by effort. Both sort copies or fresh lists, so the caller's order is kept, and
 * both compare names by code point, which gives the same order under every locale.
 */
#include "Tessaly/Organizer/HouseholdTexts.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QHash>

namespace {
// By Unicode scalar values, not by locale: capitals before small letters.
bool scalarLess(const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); }
}  // namespace

QString choreRosterText(const QList<Chore>& chores, const QDateTime& now) {
    QList<Chore> sorted = chores;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Chore& a, const Chore& b) { return scalarLess(a.title, b.title); });
    QStringList lines{QStringLiteral("Household chores — week of ") +
                      ts::Formatters::date(now, ts::DateStyle::Abbreviated)};
    const QDateTime today = ts::Calendar::startOfDay(now);
    for (const Chore& chore : std::as_const(sorted)) {
        const std::optional<QDateTime> due = chore.nextDue();
        // A chore without a next due day counts as due now. The comparison is with the start of
        // today, so a chore due at that very moment is also "due now".
        const QString when = !due || *due <= today ? QStringLiteral(" · due now")
                                                   : QStringLiteral(" · next ") +
                                                         ts::Formatters::withSkeleton(*due, QStringLiteral("EEEMMMd"));
        lines.append(QStringLiteral("☐ ") + chore.title + QStringLiteral(" — ") +
                     chore.currentAssignee().value_or(QStringLiteral("anyone")) + QStringLiteral(" · ") +
                     ts::displayText(chore.frequency).toLower() + when);
    }
    return lines.join(u'\n');
}

QList<std::pair<QString, int>> effortPoints(const QList<Chore>& chores, const QStringList& members, int days,
                                            const QDateTime& now) {
    // Counts whole spans of 86400 seconds back from `now`, not calendar days: with 7 days at 15:00
    // UTC, a completion at 14:59 UTC a week ago is left out.
    const QDateTime start = now.addSecs(-qint64(days) * 86400);
    QList<std::pair<QString, int>> tally;
    // Maps a name to its position in the tally. Positions stay right when append moves the list's
    // memory, which pointers to its entries would not.
    QHash<QString, qsizetype> row;
    const auto add = [&](const QString& name, int points) {
        auto it = row.find(name);
        if (it == row.end()) {
            it = row.insert(name, tally.size());
            tally.append({name, 0});
        }
        tally[*it].second += points;
    };
    // Adding 0 creates the entry, so members without completions are listed too. Someone outside
    // `members` gets an entry with their first counted completion.
    for (const QString& member : members) add(member, 0);
    for (const Chore& chore : chores)
        for (const Chore::Completion& done : chore.history)
            if (done.at >= start) add(done.who, chore.points);
    std::stable_sort(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return scalarLess(a.first, b.first);
    });
    return tally;
}
