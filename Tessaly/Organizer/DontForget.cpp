/*
 * Gathers what is still open for the day and turns it into the capped, coloured rows of a card.
 * makeInput reads the stores into plain facts, medicationRows picks the doses separately, and rows
 * joins the two in a fixed group order without touching a store. Calendar events come through a
 * provider function kept for the whole process, which is empty until setEventsProvider is called.
 * footerLinks is independent of the rest.
 */
#include "Tessaly/Organizer/DontForget.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/MedEngine.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <algorithm>

namespace DontForget {

namespace {
// A function-local static, so the provider is constructed on first use, whichever caller comes
// first.
EventsProvider& eventsProvider() {
    static EventsProvider provider;
    return provider;
}

QString shortTime(const QDateTime& at, const QTimeZone& zone) {
    return ts::Formatters::time(at, ts::TimeStyle::Short, {}, zone);
}

// The rows the card shows of each group of tasks.
constexpr qsizetype kOverdueShown = 2;
// Both caps are read twice: makeInput stops collecting at them and rows cuts at them again, so a
// change here reaches both.
constexpr qsizetype kDueTodayShown = 3;

// The rows' symbols, by group.
constexpr const char* kMedicationSymbol = "pills.fill";
constexpr const char* kOverdueSymbol = "exclamationmark.circle.fill";
constexpr const char* kEventSymbol = "calendar";
constexpr const char* kDueTodaySymbol = "checklist";
constexpr const char* kRenewalSymbol = "calendar.badge.exclamationmark";
constexpr const char* kChoreSymbol = "person.3.sequence";
}  // namespace

// Replaces the earlier provider; an empty function turns the calendar's events off again, since
// makeInput tests it before calling.
void setEventsProvider(EventsProvider provider) { eventsProvider() = std::move(provider); }

DontForgetInput makeInput(const QDateTime& now, const SecretaryManager* secretary, const ChoreStore* chores,
                          const RenewalStore* renewals, const QTimeZone& zone) {
    DontForgetInput input;
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    const QDateTime tomorrow = ts::Calendar::addDays(today, 1, zone);
    if (secretary) {
        // Only the tasks the card shows: the walk ends once both groups have theirs.
        const qint64 todayKey = ts::timeOrderKey(today), tomorrowKey = ts::timeOrderKey(tomorrow);
        for (const SecretaryTask& task : secretary->tasks()) {
            // Both groups must be full: with two overdue tasks and one due today the walk goes on.
            // What is kept is the first of each group in the secretary's order, not the earliest
            // due.
            if (input.overdue.size() == kOverdueShown && input.dueToday.size() == kDueTodayShown) break;
            if (task.isCompleted || !task.dueDate) continue;
            const qint64 due = ts::timeOrderKey(*task.dueDate);
            // The cap is tested inside this branch, so a third overdue task is dropped instead of
            // falling through to today's group.
            if (due < todayKey) {
                if (input.overdue.size() < kOverdueShown) input.overdue << task.title;
            } else if (due < tomorrowKey && input.dueToday.size() < kDueTodayShown) {
                input.dueToday << task.title;
            }
        }
        // Meetings are not capped here. One that began before now is left out, and one at the next
        // midnight belongs to tomorrow.
        for (const Meeting& meeting : secretary->meetings())
            if (meeting.startTime >= now && meeting.startTime < tomorrow)
                input.eventsToday.append({meeting.title, meeting.startTime});
    }
    // The provider is asked for the same span, yet its answer is checked again, so an event
    // outside the span cannot enter the card.
    if (eventsProvider())
        for (const auto& event : eventsProvider()(now, tomorrow))
            if (event.second >= now && event.second < tomorrow) input.eventsToday.append(event);
    // Puts both origins in one time order; being stable, it keeps a meeting ahead of a calendar
    // event that starts at the same moment.
    std::stable_sort(input.eventsToday.begin(), input.eventsToday.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    if (renewals)
        for (const RenewalItem& item : renewals->needsAttention()) input.renewalsUrgent << item.displayName();
    if (chores)
        for (const Chore& chore : chores->chores())
            if (chore.isDue(now, zone)) {
                const std::optional<QString> turn = chore.currentAssignee();
                input.choresDue << (turn ? chore.title + QStringLiteral(" (") + *turn + u')' : chore.title);
            }
    return input;
}

QList<DontForgetRow> medicationRows(const QList<Medication>& meds, const QList<DoseLog>& logs, const QDateTime& now,
                                    const QTimeZone& zone) {
    QList<DontForgetRow> rows;
    for (const MedEngine::Dose& dose : MedEngine::doses(now, meds, zone)) {
        // Counts rows, not doses: doses with another status are passed over and leave the two
        // places to later ones.
        if (rows.size() >= 2) break;
        const auto kind = MedEngine::status(dose.medication.id, dose.scheduled, logs, now).kind;
        if (kind != MedEngine::DoseStatus::Kind::due && kind != MedEngine::DoseStatus::Kind::missed) continue;
        rows.append({QString::fromLatin1(kMedicationSymbol),
                     QStringLiteral("Medication ") + shortTime(dose.scheduled, zone) + QStringLiteral(": ") +
                         dose.medication.name,
                     QStringLiteral("red")});
    }
    return rows;
}

QList<DontForgetRow> rows(const DontForgetInput& input, const QList<DontForgetRow>& medication, const QTimeZone& zone) {
    // Cut again, as the caller may hand in a longer list. With the caps below, the card has at
    // most 12 rows: 2 medication, 2 overdue, 2 events, 3 due today, 1 renewal and 2 chores.
    QList<DontForgetRow> out = medication.mid(0, 2);
    const auto group = [&out](const QStringList& entries, qsizetype cap, const QString& prefix, const char* symbol,
                              const char* color) {
        for (const QString& entry : entries.mid(0, cap))
            out.append({QString::fromLatin1(symbol), prefix + entry, QString::fromLatin1(color)});
    };
    group(input.overdue, kOverdueShown, QStringLiteral("Overdue: "), kOverdueSymbol, "red");
    QStringList events;
    // Events are made into text first, since group takes plain strings; the start is shown in the
    // given zone, as in "9:00 AM Standup".
    for (const auto& [title, start] : input.eventsToday.mid(0, 2)) events << shortTime(start, zone) + u' ' + title;
    group(events, 2, {}, kEventSymbol, "blue");
    group(input.dueToday, kDueTodayShown, {}, kDueTodaySymbol, "primary");
    group(input.renewalsUrgent, 1, QStringLiteral("Renew: "), kRenewalSymbol, "orange");
    group(input.choresDue, 2, {}, kChoreSymbol, "purple");
    return out;
}

QList<FooterLink> footerLinks(const QList<OrganizerList>& lists) {
    QList<FooterLink> links;
    for (const OrganizerList& list : lists) {
        // resetsDaily is optional, and an unset value also differs from true, so such a list is
        // skipped too.
        if (list.resetsDaily != true) continue;
        // Five items with three remaining give 2 done, shown as "Morning 2/5".
        const qsizetype done = list.items.size() - list.remaining();
        links.append({list.id, QStringLiteral("%1 %2/%3").arg(list.name).arg(done).arg(list.items.size()), list.icon});
        if (links.size() == 2) break;
    }
    return links;
}

}  // namespace DontForget
