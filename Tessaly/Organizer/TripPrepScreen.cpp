/*
 * Turns a trip and its checklist into a stored preference value, a list of tasks and a shareable
 * text. The functions keep no state: callers pass in the stored value or the tasks and do the
 * storing themselves. tasksFor and isDone are linked only by the title that taskTitle builds and
 * by the tag "trip", so both sides have to change together.
 */
#include "Tessaly/Organizer/TripPrepScreen.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Json.h"

#include <algorithm>

namespace TripPrepScreen {

QString idText(const QUuid& trip) { return ts::json::uuidText(trip); }

QSet<QString> internationalIds(const QString& raw) {
    QSet<QString> ids;
    for (const QString& piece : raw.split(u',', Qt::SkipEmptyParts)) ids.insert(piece);
    return ids;
}

bool isInternational(const QString& raw, const QUuid& trip) { return internationalIds(raw).contains(idText(trip)); }

QString withInternational(const QString& raw, const QUuid& trip, bool on) {
    // Going through a set makes marking a trip twice, or unmarking one that isn't there, harmless.
    QSet<QString> ids = internationalIds(raw);
    if (on)
        ids.insert(idText(trip));
    else
        ids.remove(idText(trip));
    QStringList list(ids.begin(), ids.end());
    // A QSet has no fixed order; sorting gives the same set the same stored string each time.
    list.sort();
    return list.join(u',');
}

namespace {

// Tasks already created are recognised by this exact text, so a new format, step title or
// destination cuts them off from their step.
QString taskTitle(const TripPrep::Step& step, const QString& destination) {
    return step.title + QStringLiteral(" (") + destination + u')';
}

}  // namespace

bool isDone(const TripPrep::Step& step, const QString& destination, const QList<SecretaryTask>& tasks) {
    if (step.done) return true;
    const QString title = taskTitle(step, destination);
    return std::any_of(tasks.begin(), tasks.end(), [&](const SecretaryTask& task) {
        return task.isCompleted && task.title == title && task.tags.contains(QStringLiteral("trip"));
    });
}

QList<SecretaryTask> tasksFor(const QList<TripPrep::Step>& steps, const QString& destination, const QDateTime& now,
                              const QTimeZone& zone) {
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    QList<SecretaryTask> tasks;
    for (const TripPrep::Step& step : steps) {
        // Compared with the start of today rather than with now: at 15:00 a step due today at
        // 00:00 is still kept.
        if (step.due < today) continue;
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = taskTitle(step, destination);
        task.description = step.detail;
        task.dueDate = step.due;
        task.priority = step.critical ? TaskPriority::high : TaskPriority::medium;
        task.category = TaskCategory::general;
        task.tags = {QStringLiteral("trip")};
        task.createdAt = now;
        tasks.append(task);
    }
    return tasks;
}

QString itineraryText(const TripPrep::Trip& trip, const QString& locale, const QTimeZone& zone) {
    QStringList lines{trip.destination, ts::Formatters::date(trip.startDate, ts::DateStyle::Long, locale, zone) +
                                            QStringLiteral(" – ") +
                                            ts::Formatters::date(trip.endDate, ts::DateStyle::Long, locale, zone)};
    if (!trip.flightInfo.isEmpty()) lines << QStringLiteral("Flights: ") + trip.flightInfo;
    if (!trip.hotelInfo.isEmpty()) lines << QStringLiteral("Stay: ") + trip.hotelInfo;
    // Sorted as a copy, so the trip keeps its own order; items with equal start times stay as
    // entered.
    QList<TripPrep::ItineraryItem> items = trip.itinerary;
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    for (const TripPrep::ItineraryItem& item : items) {
        // The "j" in the skeleton lets the locale choose between 12- and 24-hour time.
        QString line = QStringLiteral("• ") +
                       ts::Formatters::withSkeleton(item.startTime, QStringLiteral("EEEjmm"), locale, zone) + u' ' +
                       item.title;
        if (!item.location.isEmpty()) line += QStringLiteral(" — ") + item.location;
        lines << line;
    }
    return lines.join(u'\n');
}

}  // namespace TripPrepScreen
