#pragma once
// The plain-text picture of the user's day that AI features put into their prompts.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

class CareerManager;
class SecretaryManager;
struct UserProfile;

namespace ts::calendar {
struct Event;
}

// Blocks joined by a blank line: "DATE: " with the date and time, "USER: " with the
// profile's name and headline, the overdue tasks and the tasks due today (25 each at
// most), today's meetings, the active job applications and the next five interviews;
// with the flag, today's device calendar events. Only the first line depends on the clock.
QCoro::Task<QString> dayContextText(bool includeDeviceCalendar);
// Without a career store: no applications and no interviews.
QString dayContextText(SecretaryManager& secretary, const UserProfile& profile, const QDateTime& now,
                       const std::optional<QList<ts::calendar::Event>>& deviceEvents,
                       const CareerManager* career = nullptr);

// "- " with the interview type, " on ", the abbreviated date and the short time, for
// the first five upcoming interviews.
QStringList upcomingInterviewLines(const CareerManager& career);
