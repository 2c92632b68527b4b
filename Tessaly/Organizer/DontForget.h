#pragma once
// What the "Don't forget" card lists: the facts of the moment (overdue and today's tasks,
// today's events, renewals needing attention, due chores) and the doses due or missed,
// each group capped, and the daily checklists its footer links.
#include "Tessaly/Organizer/MedicationRecords.h"
#include "Tessaly/Organizer/OrganizerList.h"

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <utility>

class ChoreStore;
class RenewalStore;
class SecretaryManager;

struct DontForgetInput {
    QStringList overdue;                               // open tasks due before today (the first two)
    QList<std::pair<QString, QDateTime>> eventsToday;  // title and start, from now to the day's end
    QStringList dueToday;                              // open tasks due today (the first three)
    QStringList renewalsUrgent;                        // renewals needing attention
    QStringList choresDue;                             // "Title (whose turn)"
    bool operator==(const DontForgetInput&) const = default;
};

struct DontForgetRow {
    QString symbol;
    QString text;
    QString color;  // a design colour name
    bool operator==(const DontForgetRow&) const = default;
};

namespace DontForget {

// The calendar's events of a span (title and start), from the calendar reader once it is
// given; nothing until then.
using EventsProvider = std::function<QList<std::pair<QString, QDateTime>>(const QDateTime& from, const QDateTime& to)>;
void setEventsProvider(EventsProvider provider);

// The facts of `now` from the stores (any store may be missing).
DontForgetInput makeInput(const QDateTime& now, const SecretaryManager* secretary, const ChoreStore* chores,
                          const RenewalStore* renewals, const QTimeZone& zone = {});
// Today's doses that are due or missed, at most two: "Medication 8:00 AM: Aspirin".
QList<DontForgetRow> medicationRows(const QList<Medication>& meds, const QList<DoseLog>& logs, const QDateTime& now,
                                    const QTimeZone& zone = {});
// The card's rows in group order, each group capped.
QList<DontForgetRow> rows(const DontForgetInput& input, const QList<DontForgetRow>& medication,
                          const QTimeZone& zone = {});

// The first two daily checklists: "Morning 2/5".
struct FooterLink {
    QUuid listID;
    QString text;
    QString icon;
    bool operator==(const FooterLink&) const = default;
};
QList<FooterLink> footerLinks(const QList<OrganizerList>& lists);

}  // namespace DontForget
