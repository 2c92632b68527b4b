/*
 * Writes the user's day as headed text blocks for a prompt. The coroutine overload of
 * dayContextText() collects the shared stores, the profile and, on request, the device calendar's
 * events, then hands them to the plain overload, which formats them. That one takes the moment and
 * the data as arguments and appends the blocks in a fixed order.
 */
#include "Tessaly/Assistant/DayContext.h"

#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"

namespace {

constexpr int kMaximumTasks = 25;

// An empty list is written as "- none" under its heading, so the prompt says that there is nothing
// instead of leaving a gap.
QString block(const QString& heading, const QStringList& lines) {
    return heading + u'\n' + (lines.isEmpty() ? QStringLiteral("- none") : lines.join(u'\n'));
}

QStringList taskLines(const QList<SecretaryTask>& tasks) {
    QStringList out;
    // mid() returns a list shorter than the limit whole. The cap holds here whatever number of
    // tasks the caller passes.
    for (const SecretaryTask& t : tasks.mid(0, kMaximumTasks)) {
        QString line = QStringLiteral("- [") + ts::displayText(t.priority) + QStringLiteral("] ") + t.title;
        if (t.dueDate)
            line += QStringLiteral(" (due ") +
                    ts::Formatters::dateTime(*t.dueDate, ts::DateStyle::Abbreviated, ts::TimeStyle::Short) + u')';
        out << line;
    }
    return out;
}

}  // namespace

QStringList upcomingInterviewLines(const CareerManager& career) {
    QStringList lines;
    for (const Interview& interview : career.upcomingInterviews().mid(0, 5))
        lines << QStringLiteral("- ") + ts::rawValue(interview.interviewType) + QStringLiteral(" on ") +
                     ts::Formatters::dateTime(interview.date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
    return lines;
}

QString dayContextText(SecretaryManager& secretary, const UserProfile& profile, const QDateTime& now,
                       const std::optional<QList<ts::calendar::Event>>& deviceEvents, const CareerManager* career) {
    QStringList blocks;
    blocks << QStringLiteral("DATE: ") + ts::Formatters::dateTime(now, ts::DateStyle::Complete, ts::TimeStyle::Short);
    // Trimming removes the joining space when a name is missing, and the comma is added only after
    // a name: "Ada" with "Engineer" gives "Ada, Engineer", and no name gives "Engineer".
    QString user = QStringList{profile.firstName, profile.lastName}.join(u' ').trimmed();
    if (!profile.headline.isEmpty()) user += (user.isEmpty() ? QString() : QStringLiteral(", ")) + profile.headline;
    blocks << QStringLiteral("USER: ") + user;
    blocks << block(QStringLiteral("OVERDUE TASKS:"), taskLines(secretary.overdueTasks(kMaximumTasks)));
    blocks << block(QStringLiteral("TASKS DUE TODAY:"), taskLines(secretary.todayTasks(kMaximumTasks)));
    QStringList meetings;
    for (const Meeting& m : secretary.todayMeetings())
        meetings << QStringLiteral("- ") + ts::Formatters::time(m.startTime, ts::TimeStyle::Short) + u' ' + m.title;
    blocks << block(QStringLiteral("TESSALY MEETINGS:"), meetings);
    blocks << QStringLiteral("ACTIVE JOB APPLICATIONS: ") +
                  QString::number(career ? career->activeApplications().size() : 0);
    blocks << block(QStringLiteral("UPCOMING INTERVIEWS:"), career ? upcomingInterviewLines(*career) : QStringList());
    // An unset optional means the calendar was not asked for, and the block is left out; an empty
    // list means it was, and the block says "- none".
    if (deviceEvents) {
        QStringList events;
        for (const ts::calendar::Event& e : *deviceEvents)
            events << QStringLiteral("- ") +
                          (e.isAllDay ? QStringLiteral("all day")
                                      : ts::Formatters::time(e.startDate, ts::TimeStyle::Short)) +
                          u' ' + (e.title.isEmpty() ? QStringLiteral("Event") : e.title);
        blocks << block(QStringLiteral("DEVICE CALENDAR:"), events);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QCoro::Task<QString> dayContextText(bool includeDeviceCalendar) {
    // Read once, so the DATE line and the calendar range refer to the same day even around
    // midnight.
    const QDateTime now = SecretaryManager::shared().now();
    std::optional<QList<ts::calendar::Event>> events;
    if (includeDeviceCalendar) {
        const QDateTime start = ts::Calendar::startOfDay(now);
        events = CalendarManager::shared().events(start, ts::Calendar::startOfNextDay(now));
    }
    co_return dayContextText(SecretaryManager::shared(), ProfileManager::shared().profile(), now, events,
                             &CareerManager::shared());
}
