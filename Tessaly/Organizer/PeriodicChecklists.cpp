// The periodic checklist templates and the weekly and monthly resets.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/OrganizerList.h"

namespace {

// The start of the running week or month; invalid when the calendar cannot place it.
QDateTime periodStart(const QString& period, const QDateTime& now, const QTimeZone& zone, int firstWeekday) {
    // Both day and month are taken in the given zone, so near midnight the period is the one the
    // zone's own date falls in.
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    if (period == u"month") {
        const ts::DateComponents c = ts::Calendar::components(now, zone);
        return ts::Calendar::dateAt(QDate(c.year, c.month, 1), 0, 0, 0, zone);
    }
    // Anything outside 1 to 7, such as a default of 0, falls back to the calendar's own first
    // weekday.
    const int first = firstWeekday >= 1 && firstWeekday <= 7 ? firstWeekday : ts::Calendar::firstWeekday();
    // Days since the week began. With first 2 and today 1 this is (1 - 2 + 7) % 7 = 6; the + 7 is
    // needed because % keeps a negative sign in C++.
    const int back = (ts::Calendar::weekday(today, zone) - first + 7) % 7;
    return ts::Calendar::addDays(today, -back, zone);
}

}  // namespace

// The table is built once, on the first call, and later calls return the same list. The periods
// "week" and "month" must match the words applyPeriodicResets tests for.
const QList<OrganizerList::PeriodicTemplate>& OrganizerList::periodicTemplates() {
    static const QList<PeriodicTemplate> table = [] {
        const auto t = [](const char* name, const char* icon, const char* period,
                          std::initializer_list<const char*> items) {
            PeriodicTemplate out{QString::fromUtf8(name), QString::fromUtf8(icon), QString::fromUtf8(period), {}};
            for (const char* i : items) out.items.append(QString::fromUtf8(i));
            return out;
        };
        return QList<PeriodicTemplate>{
            t("Weekly reset", "arrow.clockwise", "week",
              {"Laundry", "Change bed sheets", "Clear the fridge", "Take out recycling", "Water plants", "Plan meals",
               "Review the week ahead"}),
            t("Monthly home check", "house", "month",
              {"Test smoke alarms", "Clean fridge & oven", "Check filters", "Pay & review bills",
               "Back up phone photos", "Check car tyres & fluids"}),
            t("Before a holiday (home)", "suitcase", "none",
              {"Empty the fridge", "Unplug appliances", "Pause deliveries", "Timer lights on", "Water plants",
               "Lock windows & doors", "Take out bins"}),
            t("Doctor's appointment", "stethoscope", "none",
              {"List symptoms and when they started", "Current medications & doses", "Questions to ask",
               "Insurance card / ID", "Bring someone if helpful"}),
            t("Car care", "car", "month",
              {"Tyre pressure", "Oil & coolant", "Wipers & washer fluid", "Lights", "Clean inside",
               "Check documents & insurance dates"}),
        };
    }();
    return table;
}

// The name must match exactly, case included. Items get new ids on each call, so two lists made
// from one template share none.
std::optional<OrganizerList> OrganizerList::templateNamed(const QString& name, const QDateTime& now) {
    const QList<PeriodicTemplate>& table = periodicTemplates();
    const auto it = std::find_if(table.begin(), table.end(), [&](const PeriodicTemplate& t) { return t.name == name; });
    if (it == table.end()) return std::nullopt;
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTimeUtc();
    OrganizerList list;
    list.name = it->name;
    list.icon = it->icon;
    for (const QString& text : it->items) list.items.append(Item{QUuid::createUuid(), text, false});
    list.updated = at;
    // Counting creation as a reset means a new list keeps its ticks until the next week or month
    // begins.
    list.lastReset = at;
    if (it->period != u"none") list.resetPeriod = it->period;
    return list;
}

void ListStore::applyPeriodicResets(const QDateTime& now, const QTimeZone& zone, int firstWeekday) {
    // Looping over a copy keeps the iteration valid whatever upsert does to m_lists.
    const QList<OrganizerList> current = m_lists;
    for (const OrganizerList& list : current) {
        // An unset period also differs from both words, so it is skipped here and the dereference
        // below is sound.
        if (list.resetPeriod != u"week" && list.resetPeriod != u"month") continue;
        const QDateTime start = periodStart(*list.resetPeriod, now, zone, firstWeekday);
        if (!start.isValid()) continue;
        // A list never reset goes on to be reset. With weeks starting Monday, a reset on Sunday is
        // too old on Wednesday, while one at Monday's first instant still counts.
        if (list.lastReset && *list.lastReset >= start) continue;
        OrganizerList reset = list;
        for (OrganizerList::Item& item : reset.items) item.done = false;
        reset.lastReset = now;
        upsert(reset);
    }
}
