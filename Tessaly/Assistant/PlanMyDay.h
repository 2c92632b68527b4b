#pragma once
// Plan My Day: today's context (date, user, overdue and due tasks, meetings, job
// applications, interviews and, with access, the device calendar), an AI day plan made
// with structured generation, and the plan's blocks added to the calendar one by one.
#include "Tessaly/Assistant/TodayAIFeatures.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class CorvaneAIClient;
class SecretaryManager;
class CalendarManager;
class CareerManager;
struct UserProfile;

namespace plan_my_day {
// start + "|" + end + "|" + title.
QString blockKey(const AITimeBlock& block);
// "indigo" Focus, "purple" Meeting, "green" Break, "orange" Buffer, "blue" otherwise.
QString categoryTint(const QString& category);
// "HH:mm" as today's time; nothing unless exactly two whole numbers are read.
std::optional<QDateTime> parseTime(const QString& text, const QDateTime& now);
// The block's start and end in the locale's time form ("9:00 AM–10:30 AM" in en_US,
// "09:00–10:30" in de_DE); the model's own text where a time does not read.
QString blockTimes(const AITimeBlock& block, const QDateTime& now);
QString instructions();
}  // namespace plan_my_day

// Today's context text, its blocks joined by blank lines. With `includeTimes` it first
// asks for calendar access and, when granted, adds today's device calendar events.
// Without a career store there are no applications and no interviews.
QCoro::Task<QString> upcomingInterviewsContext(bool includeTimes, SecretaryManager& secretary,
                                               CalendarManager& calendar, UserProfile profile, QDateTime now,
                                               const CareerManager* career = nullptr);

class PlanMyDayModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    PlanMyDayModel(CorvaneAIClient& ai, SecretaryManager& secretary, CalendarManager& calendar,
                   std::function<UserProfile()> profile, Clock clock = {}, QObject* parent = nullptr);

    // The career store whose applications and interviews the context counts.
    void useCareer(const CareerManager& career) { m_career = &career; }

    const std::optional<AIDayPlan>& plan() const { return m_plan; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // The error is mended in AI Settings (nothing connected, cloud AI not allowed, ...).
    bool errorNeedsAISettings() const { return m_errorNeedsAISettings; }
    bool isAdded(const AITimeBlock& block) const { return m_added.contains(plan_my_day::blockKey(block)); }

    QCoro::Task<void> generate();
    QCoro::Task<void> addToCalendar(AITimeBlock block);
    void deletePlan();

Q_SIGNALS:
    void changed();

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    CorvaneAIClient& m_ai;
    SecretaryManager& m_secretary;
    CalendarManager& m_calendar;
    std::function<UserProfile()> m_profile;
    Clock m_clock;
    const CareerManager* m_career = nullptr;
    std::optional<AIDayPlan> m_plan;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_errorNeedsAISettings = false;
    QSet<QString> m_added;
};
