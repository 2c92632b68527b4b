/*
 * Prepares two notifications, one for the next 7:45 and one for the next 20:00, each summing up
 * what is open around that moment. schedule clears the pending pair and, if the preference allows,
 * submits what requests returns; there makeInput reads the stores as they will look from each
 * delivery time, and morningText or eveningText words the result. The text is fixed when it is
 * scheduled, so later changes in the stores show up only after another call to schedule.
 */
#include "Tessaly/Organizer/ForgetfulDigest.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/SourceHub.h"

#include <algorithm>

using ts::Calendar;

namespace ForgetfulDigest {

namespace {

// The day `days` after `today`, or today when the calendar cannot add.
QDateTime dayAfter(const QDateTime& today, int days) {
    // Falling back to today makes the span from today to that day empty, so nothing is sorted into
    // it.
    const QDateTime day = Calendar::addDays(today, days);
    return day.isValid() ? day : today;
}

// The end is excluded, so an event at midnight falls into the following day's list only and is not
// named twice.
QList<Event> eventsIn(const QList<Event>& pool, const QDateTime& from, const QDateTime& until) {
    QList<Event> out;
    for (const Event& event : pool)
        if (event.time >= from && event.time < until) out << event;
    std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return out;
}

QString shortTime(const QDateTime& time) { return ts::Formatters::time(time, ts::TimeStyle::Short); }

// The time on the calendar day of `now` (`now` when there is none), a day later when
// that is not after `now`.
QDateTime nextAt(const QDateTime& now, int hour, int minute) {
    QDateTime moment = Calendar::setTime(now, hour, minute);
    if (!moment.isValid()) moment = now;
    // Equality counts as past: at 6:00 the next 7:45 is today, at 7:45 sharp or at 9:00 it is
    // tomorrow.
    if (moment <= now) {
        const QDateTime later = Calendar::addDays(moment, 1);
        if (later.isValid()) moment = later;
    }
    return moment;
}

std::optional<ts::notifications::NotificationRequest> request(const QString& identifier, const QDateTime& moment,
                                                              const std::optional<Text>& text) {
    // A digest with nothing to say produces no request, so no empty notification is shown.
    if (!text) return std::nullopt;
    ts::notifications::NotificationRequest out;
    out.identifier = identifier;
    out.content.title = text->title;
    out.content.body = text->body;
    out.content.sound = ts::notifications::kDefaultSound;
    out.content.userInfo.insert(ts::notifications::kDeepLinkKey, deepLink);
    out.trigger = ts::notifications::minuteTrigger(moment);
    return out;
}

}  // namespace

// On by default: it takes a stored false to turn the digests off.
bool isEnabled(const ts::Preferences& preferences) { return preferences.boolValue(enabledKey, true); }

// `now` may lie in the future, as requests passes the delivery time. For Monday 20:00 the bounds
// are the starts of Monday, Tuesday and Wednesday, and the lists are sorted by them.
Input makeInput(const QDateTime& now, const OrganizerReads& reads) {
    Input input;
    input.now = now;
    const QDateTime today = Calendar::startOfDay(now);
    const QDateTime tomorrow = dayAfter(today, 1);
    const QDateTime afterTomorrow = dayAfter(today, 2);

    QList<Event> pool;
    if (reads.secretary) {
        for (const SecretaryTask& task : reads.secretary->tasks()) {
            if (task.isCompleted || !task.dueDate) continue;
            const QDateTime& due = *task.dueDate;
            // The tests rely on the bounds rising. Lateness goes by day, not hour: a task due at
            // 9:00 today is still in today's group at 20:00, and one due from the day after
            // tomorrow on is in no list.
            if (due < today)
                input.overdue << task.title;
            else if (due < tomorrow)
                input.dueToday << task.title;
            else if (due < afterTomorrow)
                input.dueTomorrow << task.title;
        }
        for (const Meeting& meeting : reads.secretary->meetings()) pool << Event{meeting.title, meeting.startTime};
    }
    // Read from the start of the day into the same pool as the meetings; the two cuts below then
    // apply one rule to both origins.
    if (reads.sources)
        for (const SourceItem& item : reads.sources->upcomingEvents(3, today))
            if (item.date) pool << Event{item.title, *item.date};
    // Starts at `now` rather than at midnight, so events already begun are left out.
    input.eventsToday = eventsIn(pool, now, tomorrow);
    input.eventsTomorrow = eventsIn(pool, tomorrow, afterTomorrow);

    if (reads.chores)
        for (const Chore& chore : reads.chores->chores()) {
            if (!chore.isDue(now)) continue;
            const std::optional<QString> turn = chore.currentAssignee();
            input.choresDue << (turn ? chore.title + QStringLiteral(" (") + *turn + u')' : chore.title);
        }
    // needsAttention() takes no moment, so each item's phase is judged again at `now`, and those
    // still in the later phase are dropped.
    if (reads.renewals)
        for (const RenewalItem& item : reads.renewals->needsAttention())
            if (item.status(now).phase != RenewalItem::Status::Phase::later) input.renewalsUrgent << item.displayName();
    // A routine is recognised by its name: a daily list containing "bed" in any case, such as
    // "Bedtime". An unset resetsDaily counts as not daily.
    if (reads.lists)
        for (const OrganizerList& list : reads.lists->lists())
            if (list.resetsDaily.value_or(false) && list.name.contains(QStringLiteral("bed"), Qt::CaseInsensitive))
                input.routines << list.name;
    return input;
}

// The order of the groups is their priority, since only the first five lines are kept: three
// events and two overdue tasks fill the body and push out everything after them.
std::optional<Text> morningText(const Input& input) {
    QStringList lines;
    for (const Event& event : input.eventsToday.mid(0, 3)) lines << shortTime(event.time) + u' ' + event.title;
    for (const QString& title : input.overdue.mid(0, 2)) lines << QStringLiteral("Overdue: ") + title;
    lines << input.dueToday.mid(0, 3);
    if (!input.renewalsUrgent.isEmpty()) lines << QStringLiteral("Renew: ") + input.renewalsUrgent.first();
    for (const QString& chore : input.choresDue.mid(0, 2)) lines << QStringLiteral("Chore: ") + chore;
    if (lines.isEmpty()) return std::nullopt;
    // Counts the whole lists, not the lines shown: 4 events, 3 overdue and 2 due today give "(9)"
    // over five lines. Renewals and chores are not counted, so a digest of those alone has no
    // number in its title.
    const qsizetype count = input.dueToday.size() + input.overdue.size() + input.eventsToday.size();
    Text text;
    text.title = QStringLiteral("Don't forget today");
    if (count > 0) text.title += QStringLiteral(" (%1)").arg(count);
    text.body = lines.mid(0, 5).join(u'\n');
    return text;
}

// Up to eight lines can be collected, of which five are kept: with three events and three tasks
// due tomorrow, the third task, the overdue line and the routine do not appear.
std::optional<Text> eveningText(const Input& input) {
    QStringList lines;
    for (const Event& event : input.eventsTomorrow.mid(0, 3))
        lines << QStringLiteral("Tomorrow ") + shortTime(event.time) + QStringLiteral(": ") + event.title;
    for (const QString& title : input.dueTomorrow.mid(0, 3)) lines << QStringLiteral("Due tomorrow: ") + title;
    // One line with the number stands for all overdue tasks, where the morning text names them.
    if (const qsizetype overdue = input.overdue.size(); overdue > 0)
        lines << QStringLiteral("Still open: %1 overdue item").arg(overdue) +
                     (overdue == 1 ? QString() : QStringLiteral("s"));
    if (!input.routines.isEmpty()) lines << QStringLiteral("Tonight: ") + input.routines.first();
    if (lines.isEmpty()) return std::nullopt;
    return Text{QStringLiteral("Get tomorrow ready"), lines.mid(0, 5).join(u'\n')};
}

QDateTime morningMoment(const QDateTime& now) { return nextAt(now, 7, 45); }
QDateTime eveningMoment(const QDateTime& now) { return nextAt(now, 20, 0); }

QList<ts::notifications::NotificationRequest> requests(const QDateTime& now, const OrganizerReads& reads) {
    QList<ts::notifications::NotificationRequest> out;
    const QDateTime morning = morningMoment(now);
    const QDateTime evening = eveningMoment(now);
    // Each input is built for its own delivery time, not for `now`. Scheduled Monday at 21:00, the
    // morning digest is for Tuesday 7:45, so Tuesday's tasks count as today's and open ones from
    // Monday as overdue.
    if (auto r = request(morningIdentifier, morning, morningText(makeInput(morning, reads)))) out << *r;
    if (auto r = request(eveningIdentifier, evening, eveningText(makeInput(evening, reads)))) out << *r;
    return out;
}

void schedule(const QDateTime& now, const OrganizerReads& reads) {
    // Comes before the preference check, so a call made after the digests are turned off still
    // withdraws the pair already pending. Clearing also covers a digest that now has no text and
    // would otherwise keep its old request.
    ts::notifications::NotificationCenter::shared().removePendingNotificationRequests(
        {morningIdentifier, eveningIdentifier});
    const ts::Preferences& preferences = reads.preferences ? *reads.preferences : ts::Preferences::standard();
    if (!isEnabled(preferences)) return;
    for (const auto& request : requests(now, reads)) scheduleNotification(request, false);
}

}  // namespace ForgetfulDigest
