/*
 * Builds the life areas grid: four titled sections of tiles, each with a status line and an
 * optional attention mark. sections() is the entry point. It hands the snapshot, today's state and
 * the store counts to small text helpers, and tile() joins the resulting line with the area's
 * title, symbol and colour. Many helpers turn an empty store into a hint about what the area is
 * for. Nothing is cached and no clock is read, so a caller passes the time and zone and calls
 * again when the readings change.
 */
#include "Tessaly/Life/LifeAreas.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The word brings its own leading space and the plural is a bare s, so " list" gives "1 list" and
// "3 lists". Words like "reply" can't go through here; mailText spells out both forms.
QString counted(int n, const QString& word) {
    return QString::number(n) + word + (n == 1 ? QString() : QStringLiteral("s"));
}

LifeAreaTile tile(LifeArea area, const char* symbol, const char* color, QString status = {},
                  bool needsAttention = false) {
    // Filled by position. Four of the members are strings, so reordering LifeAreaTile would still
    // compile here and silently swap texts.
    return {area,          QString::fromLatin1(symbol), QString::fromLatin1(color), LifeAreas::title(area), status,
            needsAttention};
}

// Tests the stored medications, not the doses: a day without doses still reads "0 doses today",
// and the hint is kept for an empty store.
QString medicationsText(const LifeAreaReadings::Medications& meds) {
    if (meds.stored == 0) return QStringLiteral("Reminders & refills");
    return QString::number(meds.dosesToday) + QStringLiteral(" doses today");
}

// Catching zero due first keeps the line from reading "0/0 done today".
QString habitsText(const LifeTodayState& today) {
    if (today.habitsDue == 0) return QStringLiteral("None due today");
    return QStringLiteral("%1/%2 done today").arg(today.habitsDone).arg(today.habitsDue);
}

// Overdue bills hide what is coming up: with 2 overdue and 5 coming, the line is "2 overdue
// bills". sections() marks the tile on the same count, so text and mark agree.
QString lifeAdminText(int overdue, const LifeTodayState& today) {
    if (overdue > 0) return counted(overdue, QStringLiteral(" overdue bill"));
    if (!today.comingUp.isEmpty()) return QString::number(today.comingUp.size()) + QStringLiteral(" coming up");
    return QStringLiteral("All clear");
}

QString renewalsText(const LifeAreaReadings& r) {
    if (r.renewalsNeedingAttention > 0)
        return QString::number(r.renewalsNeedingAttention) + QStringLiteral(" due soon");
    return r.renewalsStored > 0 ? QStringLiteral("All current") : QStringLiteral("Passports, licences, policies");
}

QString calendarsText(int events) {
    return events > 0 ? QString::number(events) + QStringLiteral(" events in 2 weeks")
                      : QStringLiteral("Subscribe by link");
}

QString choresText(const LifeAreaReadings::Chores& chores) {
    if (chores.stored == 0) return QStringLiteral("Fair turns for the household");
    return QString::number(chores.due) + QStringLiteral(" due now");
}

QString listsText(int lists) {
    return lists > 0 ? counted(lists, QStringLiteral(" list")) : QStringLiteral("Groceries, packing, moving\u2026");
}

QString sourcesText(int sources) {
    return sources > 0 ? QString::number(sources) + QStringLiteral(" connected") : QStringLiteral("Feeds, pages, apps");
}

// Mail comes first; meeting hours show only while no mail is connected. Hours that are infinite or
// NaN print as 0.0.
QString mailText(const LifeAreaReadings::Connections& c) {
    if (c.mailConnected) {
        if (c.needsReply == 0) return QStringLiteral("Inbox under control");
        return QString::number(c.needsReply) +
               (c.needsReply == 1 ? QStringLiteral(" reply") : QStringLiteral(" replies")) + QStringLiteral(" waiting");
    }
    if (c.calendarAuthorized)
        return QString::asprintf("%.1f h meetings this week", std::isfinite(c.meetingHours) ? c.meetingHours : 0.0);
    return QStringLiteral("Connect email & calendars");
}

QString socialText(const LifeAreaReadings::Connections& c) {
    if (!c.socialData) return QStringLiteral("Import or connect accounts");
    return QString::number(c.socialActions30) + QStringLiteral(" actions \u00b7 30 days");
}

}  // namespace

namespace LifeAreas {

QString title(LifeArea area) {
    // There is no default label, so a compiler that warns about unhandled enum values can name a
    // new area forgotten here. A value outside the enum gets the null string below.
    switch (area) {
    case LifeArea::medications: return QStringLiteral("Medications");
    case LifeArea::habits: return QStringLiteral("Habits");
    case LifeArea::wellness: return QStringLiteral("Wellness");
    case LifeArea::lifeAdmin: return QStringLiteral("Life Admin");
    case LifeArea::travel: return QStringLiteral("Travel");
    case LifeArea::budgetPlanner: return QStringLiteral("Budget Planner");
    case LifeArea::weekend: return QStringLiteral("Weekend");
    case LifeArea::autopilot: return QStringLiteral("Autopilot");
    case LifeArea::renewals: return QStringLiteral("Renewals");
    case LifeArea::recurringCharges: return QStringLiteral("Recurring Charges");
    case LifeArea::calendars: return QStringLiteral("Calendars");
    case LifeArea::chores: return QStringLiteral("Chores");
    case LifeArea::thingsRegistry: return QStringLiteral("Where Is It?");
    case LifeArea::lists: return QStringLiteral("Lists");
    case LifeArea::sources: return QStringLiteral("Sources & Links");
    case LifeArea::emailCalendars: return QStringLiteral("Email & Calendars");
    case LifeArea::social: return QStringLiteral("Social & Digital");
    }
    return {};
}

QString key(LifeArea area) {
    // Indexed by the enum's numeric value, so the entries must stay in LifeArea's order. An area
    // added to the enum needs its key at the same position, or later areas take a neighbour's key
    // and the last one reads past the end. thingsRegistry is "things", not its enumerator name.
    static const char* const keys[] = {"medications",    "habits",  "wellness",  "lifeAdmin", "travel",
                                       "budgetPlanner",  "weekend", "autopilot", "renewals",  "recurringCharges",
                                       "calendars",      "chores",  "things",    "lists",     "sources",
                                       "emailCalendars", "social"};
    return QString::fromLatin1(keys[int(area)]);
}

QString nextTripText(const std::optional<LifeSnapshot::TripInfo>& trip, const QDateTime& now, const QTimeZone& zone) {
    if (!trip) return QStringLiteral("No trips planned");
    int days = 0;
    // Both times are moved to the start of their day in the zone, so calendar days are counted
    // rather than 24-hour spans: at 23:00, a trip starting at 01:00 is 1 day away, not 0.
    if (trip->start.isValid() && now.isValid())
        days = ts::Calendar::daysBetween(ts::Calendar::startOfDay(now, zone),
                                         ts::Calendar::startOfDay(trip->start, zone), zone);
    // A trip that began on an earlier day gives a negative count and reads "today" as well.
    if (days < 1) return trip->destination + QStringLiteral(" today");
    return trip->destination + QStringLiteral(" in ") + counted(days, QStringLiteral(" day"));
}

// Either part can be missing without affecting the other, and the hint appears when both are.
// Steps are truncated before formatting, so 8432.9 shows as 8,432 and not 8,433.
QString wellnessText(std::optional<double> sleepAverage, std::optional<double> stepsAverage, const QString& locale) {
    QStringList parts;
    if (sleepAverage && std::isfinite(*sleepAverage)) parts << QString::asprintf("%.1f h sleep", *sleepAverage);
    // A step average that is no whole number in range shows no steps.
    if (stepsAverage && std::isfinite(*stepsAverage) &&
        std::abs(*stepsAverage) < double(std::numeric_limits<int>::max()))
        parts << ts::Formatters::fixed(std::trunc(*stepsAverage), 0, locale) + QStringLiteral(" steps/day");
    if (parts.isEmpty()) return QStringLiteral("Log mood & sleep");
    return parts.join(QStringLiteral(" \u00b7 "));
}

QList<LifeAreaSection> sections(const LifeTodayState& today, const LifeSnapshot& snapshot, const LifeAreaReadings& r,
                                const QDateTime& now, const QTimeZone& zone) {
    // Marks Wellness when the seven-day average is more than an hour under the target: for a
    // target of 8, 6.9 is marked and 7.0 is not. Without an average 8 is assumed, so no mark
    // appears unless the target is above 9.
    const bool sleepShort = snapshot.sleepTarget - 1 > today.sleepAverage7.value_or(8);
    const LifeAreaReadings::Connections& c = r.connections;
    // Sections and tiles appear in the order written here. Tiles without a last argument are never
    // marked.
    return {
        {QStringLiteral("Health & Habits"),
         {tile(LifeArea::medications, "pills.fill", "red", medicationsText(r.medications), r.medications.runningOut),
          tile(LifeArea::habits, "arrow.triangle.2.circlepath", "green", habitsText(today)),
          tile(LifeArea::wellness, "heart.fill", "pink", wellnessText(today.sleepAverage7, today.stepsAverage7),
               sleepShort)}},
        {QStringLiteral("Home & Money"),
         {tile(LifeArea::lifeAdmin, "house.fill", "orange", lifeAdminText(r.overdueBills, today), r.overdueBills > 0),
          tile(LifeArea::travel, "airplane", "blue", nextTripText(today.nextTrip, now, zone)),
          tile(LifeArea::budgetPlanner, "chart.pie.fill", "green", QStringLiteral("50/30/20 or every dollar planned")),
          tile(LifeArea::weekend, "sun.max.fill", "yellow", QStringLiteral("Ideas that fit the weather & budget")),
          tile(LifeArea::autopilot, "bolt.badge.clock", "gray", QStringLiteral("Trial, renewal & streak reminders"))}},
        {QStringLiteral("Organize"),
         {tile(LifeArea::renewals, "calendar.badge.exclamationmark", "orange", renewalsText(r),
               r.renewalsNeedingAttention > 0),
          tile(LifeArea::recurringCharges, "arrow.triangle.2.circlepath.circle.fill", "green",
               QStringLiteral("Find subscriptions in a statement")),
          tile(LifeArea::calendars, "calendar.badge.plus", "blue", calendarsText(r.calendarEvents14)),
          tile(LifeArea::chores, "person.3.sequence.fill", "purple", choresText(r.chores), r.chores.overdue),
          tile(LifeArea::thingsRegistry, "magnifyingglass", "brown", QStringLiteral("Find important things fast")),
          tile(LifeArea::lists, "checklist", "mint", listsText(r.lists)),
          tile(LifeArea::sources, "point.3.connected.trianglepath.dotted", "teal", sourcesText(r.sources))}},
        {QStringLiteral("Connected"),
         {tile(LifeArea::emailCalendars, "link.circle.fill", "blue", mailText(c), c.needsReply >= 5),
          tile(LifeArea::social, "person.3.sequence.fill", "pink", socialText(c), c.lateNights14 >= 4)}},
    };
}

}  // namespace LifeAreas
