/*
 * Has the AI plan the user's day and puts chosen blocks of the plan into the device calendar.
 * generate() gathers the day as text through upcomingInterviewsContext(), awaits a structured plan
 * and stores it. addToCalendar() takes one block, turns its clock times into moments of the
 * current day with parseTime() and saves an event. Both check after an await that the model still
 * exists, and they share one error field.
 */
#include "Tessaly/Assistant/PlanMyDay.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/Assistant/DayContext.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QPointer>

namespace plan_my_day {

// Identifies a block in m_added. The category is not part of the key, so two blocks with the same
// times and title count as one.
QString blockKey(const AITimeBlock& block) { return block.start + u'|' + block.end + u'|' + block.title; }

QString categoryTint(const QString& category) {
    if (category == u"Focus") return QStringLiteral("indigo");
    if (category == u"Meeting") return QStringLiteral("purple");
    if (category == u"Break") return QStringLiteral("green");
    if (category == u"Buffer") return QStringLiteral("orange");
    return QStringLiteral("blue");
}

// Accepts a 24-hour "hour:minute" and places it on the day of now: "09:30" gives 9 and 30, while
// "24:00" and "9:30:00" give nothing.
std::optional<QDateTime> parseTime(const QString& text, const QDateTime& now) {
    QList<qint64> numbers;
    for (const QString& piece : text.split(u':', Qt::SkipEmptyParts))
        if (auto n = ts::parseInteger(piece)) numbers << *n;
    if (numbers.size() != 2 || numbers[0] < 0 || numbers[0] > 23 || numbers[1] < 0 || numbers[1] > 59)
        return std::nullopt;
    const QDateTime at = ts::Calendar::setTime(ts::Calendar::startOfDay(now), int(numbers[0]), int(numbers[1]));
    if (!at.isValid()) return std::nullopt;
    return at;
}

QString blockTimes(const AITimeBlock& block, const QDateTime& now) {
    // Text that parseTime() rejects is shown as it came.
    const auto shown = [&now](const QString& text) {
        const auto at = parseTime(text, now);
        return at ? ts::Formatters::time(*at, ts::TimeStyle::Short) : text;
    };
    return shown(block.start) + QStringLiteral("–") + shown(block.end);
}

QString instructions() {
    return QStringLiteral(
        "You are Tessaly's private executive planner. Build a realistic plan for today. Meetings are "
        "fixed. Schedule high-priority and overdue work, add short buffers, avoid overlapping blocks, "
        "and do not invent commitments.");
}

}  // namespace plan_my_day

namespace {

QString time(const QDateTime& d) { return ts::Formatters::time(d, ts::TimeStyle::Short); }

QString taskLines(const QString& heading, const QList<SecretaryTask>& tasks) {
    QStringList lines{heading};
    for (const SecretaryTask& t : tasks)
        lines << QStringLiteral("- ") + t.title + QStringLiteral(" (") + ts::displayText(t.priority) + u')';
    return lines.join(u'\n');
}

}  // namespace

// Builds the whole day's text, of which the interviews are one block; includeTimes decides whether
// the device calendar is read. The profile and the moment are taken by value because the coroutine
// can suspend and a reference might not last; the calendar manager is used again after the wait
// and must outlive it.
QCoro::Task<QString> upcomingInterviewsContext(bool includeTimes, SecretaryManager& secretary,
                                               CalendarManager& calendar, UserProfile profile, QDateTime now,
                                               const CareerManager* career) {
    QStringList blocks;
    blocks << QStringLiteral("DATE: ") + ts::Formatters::dateTime(now, ts::DateStyle::Complete, ts::TimeStyle::Short);
    QString user = QStringLiteral("USER: ") + QString(profile.firstName + u' ' + profile.lastName).trimmed();
    if (!profile.headline.isEmpty()) user += QStringLiteral(", ") + profile.headline;
    blocks << user;
    blocks << taskLines(QStringLiteral("OVERDUE TASKS:"), secretary.overdueTasks());
    // Completed tasks are left out, so the planner is not given finished work to schedule.
    QList<SecretaryTask> dueToday;
    for (const SecretaryTask& t : secretary.todayTasks())
        if (!t.isCompleted) dueToday << t;
    blocks << taskLines(QStringLiteral("TASKS DUE TODAY:"), dueToday);
    QStringList meetings{QStringLiteral("TESSALY MEETINGS:")};
    // The end is the start plus the duration in seconds: 09:00 with 1800 gives 09:00–09:30.
    for (const Meeting& m : secretary.todayMeetings())
        meetings << QStringLiteral("- ") + time(m.startTime) + QStringLiteral("–") +
                        time(m.startTime.addSecs(qint64(m.duration))) + u' ' + m.title;
    blocks << meetings.join(u'\n');
    blocks << QStringLiteral("ACTIVE JOB APPLICATIONS: ") +
                  QString::number(career ? career->activeApplications().size() : 0);
    blocks << (QStringList{QStringLiteral("UPCOMING INTERVIEWS:")} +
               (career ? upcomingInterviewLines(*career) : QStringList()))
                  .join(u'\n');
    if (includeTimes) {
        // A refusal and an exception are treated alike: the calendar block is left out and the
        // rest of the text is still returned.
        bool granted = false;
        try {
            granted = co_await calendar.requestAccess();
        } catch (...) {
            granted = false;
        }
        if (granted) {
            QStringList events{QStringLiteral("DEVICE CALENDAR:")};
            const QDateTime start = ts::Calendar::startOfDay(now);
            for (const auto& e : calendar.events(start, ts::Calendar::startOfNextDay(now)))
                events << QStringLiteral("- ") +
                              (e.isAllDay ? QStringLiteral("All day")
                                          : time(e.startDate) + QStringLiteral("–") + time(e.endDate)) +
                              u' ' + e.title;
            blocks << events.join(u'\n');
        }
    }
    co_return blocks.join(QStringLiteral("\n\n"));
}

// The AI client and both managers are held by reference and must outlive the model. The profile
// function may be empty; generate() then uses a default profile.
PlanMyDayModel::PlanMyDayModel(CorvaneAIClient& ai, SecretaryManager& secretary, CalendarManager& calendar,
                               std::function<UserProfile()> profile, Clock clock, QObject* parent)
    : QObject(parent),
      m_ai(ai),
      m_secretary(secretary),
      m_calendar(calendar),
      m_profile(std::move(profile)),
      m_clock(std::move(clock)) {}

QCoro::Task<void> PlanMyDayModel::generate() {
    // One run at a time: a call during a run returns at once and does not wait for it.
    if (m_loading) co_return;
    QPointer<PlanMyDayModel> self(this);
    m_loading = true;
    m_error.reset();
    m_errorNeedsAISettings = false;
    Q_EMIT changed();
    try {
        // Named locals: g++ 12 destroys a temporary made inside a co_await statement twice.
        const UserProfile profile = m_profile ? m_profile() : UserProfile{};
        const QDateTime at = now();
        const QString prompt = co_await upcomingInterviewsContext(true, m_secretary, m_calendar, profile, at, m_career);
        if (!self) co_return;
        const QString instructions = plan_my_day::instructions();
        AIDayPlan plan = co_await generateStructured<AIDayPlan>(prompt, instructions, m_ai);
        if (!self) co_return;
        // The old plan is not cleared when a run starts, so it survives a failed one.
        m_plan = std::move(plan);
    } catch (...) {
        if (!self) co_return;
        m_error = ts::errorDescription(std::current_exception());
        m_errorNeedsAISettings = corvane::needsAISettings(std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

// The block is taken by value, because the caller's copy may be gone by the time access is
// answered.
QCoro::Task<void> PlanMyDayModel::addToCalendar(AITimeBlock block) {
    QPointer<PlanMyDayModel> self(this);
    bool granted = false;
    try {
        granted = co_await m_calendar.requestAccess();
    } catch (...) {}
    // Refused access, or an exception while asking, ends here without a message.
    if (!self || !granted) co_return;
    const auto start = plan_my_day::parseTime(block.start, now());
    const auto end = plan_my_day::parseTime(block.end, now());
    // Both times fall on the same day, so a block past midnight such as "23:30" to "00:15" ends
    // before it starts and is not added.
    if (!start || !end || *end <= *start) co_return;
    if (!m_calendar.isAuthorized()) {
        m_error = QStringLiteral("Calendar access is not allowed.");
        Q_EMIT changed();
        co_return;
    }
    ts::calendar::Event event;
    const auto calendar = m_calendar.eventStore().defaultCalendarForNewEvents();
    if (calendar) event.calendarIdentifier = calendar->identifier;
    event.title = block.title;
    event.startDate = *start;
    event.endDate = *end;
    event.notes = QStringLiteral("Planned by Tessaly · ") + block.category;
    QString failure;
    // Without a default calendar the && skips the save, failure stays empty and the general
    // message is set.
    if (calendar && m_calendar.eventStore().saveEvent(event, &failure))
        m_added.insert(plan_my_day::blockKey(block));
    else
        m_error = failure.isEmpty() ? QStringLiteral("The event could not be saved.") : failure;
    Q_EMIT changed();
}

// Leaves m_added alone, since events already saved stay in the calendar.
void PlanMyDayModel::deletePlan() {
    m_plan.reset();
    Q_EMIT changed();
}

#include "moc_PlanMyDay.cpp"
