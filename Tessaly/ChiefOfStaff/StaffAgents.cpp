/*
 * Turns one snapshot of the user's day, the StaffContext, into suggested actions. Each agent
 * function reads the context, applies its own thresholds and returns proposals without carrying
 * anything out. runStaffAgents joins their results, drops those whose task is already open, and
 * sorts the rest. Proposal ids are built from the kind and the record, often with a day key, so a
 * repeated run over the same facts gives the same ids. Rules about time use context.now, so that
 * one run judges everything by the same moment.
 */
#include "Tessaly/ChiefOfStaff/StaffAgents.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/ChiefOfStaff/BurnoutAssessment.h"
#include "Tessaly/ChiefOfStaff/DayPlanner.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// A day here is a fixed 24 hours. Where a real calendar day matters, as in the lookup of nights,
// the code goes through ts::Calendar instead.
constexpr qint64 kAgentDay = 86'400;

using Action = ProposalAction;

// The creation stamp is the real current time, not context.now, so it differs between runs even
// when the id and the content are the same.
Proposal make(QString id, StaffAgentID agent, QString title, QString rationale, Action::Value action, int priority) {
    return Proposal{std::move(id),
                    agent,
                    std::move(title),
                    std::move(rationale),
                    {std::move(action)},
                    priority,
                    QDateTime::currentDateTimeUtc()};
}

QString quoted(const QString& text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

QString senderName(const EmailMessage& message) {
    return message.fromName.isEmpty() ? message.fromAddress : message.fromName;
}

QDateTime today(const StaffContext& context) { return ts::Calendar::startOfDay(context.now); }

// The clock time on today's date, when it exists and is later than now.
std::optional<QDateTime> laterToday(const StaffContext& context, int hour, int minute) {
    const QDateTime at = ts::Calendar::setTime(context.now, hour, minute);
    // A time equal to now counts as past: at 21:30 sharp, a reminder for 21:30 is no longer
    // offered.
    if (!at.isValid() || at <= context.now) return std::nullopt;
    return at;
}

QString weekdayName(const QDateTime& date) { return ts::Formatters::withSkeleton(date, QStringLiteral("EEEE")); }

QString relative(const QDateTime& date, const QDateTime& now) { return ts::Formatters::relativeDate(date, now); }

// VALUES must not be empty, since the sum is divided by its size. The callers check for three
// nights or at least four days of steps first.
double meanOf(const QList<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / double(values.size());
}

}  // namespace

// One message gives at most one proposal, with an id made from the message alone. Categories
// without a case of their own give none.
QList<Proposal> inboxProposals(const StaffContext& context) {
    QList<Proposal> out;
    const QDateTime& now = context.now;
    for (const EmailTriage& triage : context.email) {
        const EmailMessage& message = triage.message;
        const QString id = QStringLiteral("inbox|") + message.id;
        switch (triage.category) {
        case EmailTriage::Category::needsReply: {
            // The age is in days with a fraction: 216,000,000 ms / 86,400,000 = 2.5. A reply is
            // suggested from 2.0 days on and gets priority 2 from 4.0. The text cuts the fraction
            // off, so 3.9 days reads "3 days" and still has priority 1.
            const double age = double(message.date.msecsTo(now)) / (kAgentDay * 1000.0);
            if (age < 2.0) break;
            const int priority = age >= 4.0 ? 2 : 1;
            out << make(id, StaffAgentID::inbox, QStringLiteral("Reply to ") + senderName(message),
                        quoted(message.subject) + QStringLiteral(" has waited ") + QString::number(qint64(age)) +
                            QStringLiteral(" days."),
                        Action::CreateTask{
                            QStringLiteral("Reply to ") + senderName(message) + QStringLiteral(": ") + message.subject,
                            now,
                            priority,
                            {QStringLiteral("email")}},
                        priority);
            break;
        }
        case EmailTriage::Category::deadline: {
            // The title serves the proposal and the task alike. A deadline found without a date
            // makes the task due now.
            const QString title = triage.suggestedTask.value_or(QStringLiteral("Handle: ") + message.subject);
            out << make(
                id, StaffAgentID::inbox, title, triage.reason,
                Action::CreateTask{
                    title, triage.dueDate.value_or(now), 2, {QStringLiteral("email"), QStringLiteral("deadline")}},
                2);
            break;
        }
        case EmailTriage::Category::bill:
            // A bill without a known due date gets three days from now.
            out << make(id, StaffAgentID::inbox, QStringLiteral("Pay ") + senderName(message),
                        QStringLiteral("Bill email: ") + quoted(message.subject) + u'.',
                        Action::CreateTask{QStringLiteral("Pay ") + senderName(message) + QStringLiteral(" bill"),
                                           triage.dueDate.value_or(now.addSecs(3 * kAgentDay)),
                                           2,
                                           {QStringLiteral("email"), QStringLiteral("money")}},
                        2);
            break;
        default: break;
        }
    }
    // Keeps the first five in the order of the mail, not the five most urgent; sorting happens
    // only in runStaffAgents.
    return out.mid(0, 5);
}

// The task is due two hours before the meeting, so 13:00 for one at 15:00. calendarProposals
// passes only meetings more than two hours away, which keeps that time in the future. The id holds
// no date, so a meeting that is moved keeps its proposal id.
Proposal meetingPrepProposal(const Meeting& meeting) {
    const QString title = QStringLiteral("Prepare for ") + meeting.title;
    return make(QStringLiteral("calendar|prep|") + ts::json::uuidText(meeting.id), StaffAgentID::calendar, title,
                ts::Formatters::withSkeleton(meeting.startTime, QStringLiteral("EEEjmm")) + QStringLiteral(" with ") +
                    meeting.attendees.mid(0, 3).join(QStringLiteral(", ")) +
                    QStringLiteral(". Open it on Today for a prep brief."),
                Action::CreateTask{title, meeting.startTime.addSecs(-7200), 2, {QStringLiteral("meeting")}}, 2);
}

// Needs at least four hours of meetings and a free gap of 45 minutes or more that hasn't begun
// yet. The block is capped at 90 minutes: 310 minutes of meetings and a gap of 120 give a
// 90-minute block and the text "5 h of meetings", since the division drops the remainder.
std::optional<Proposal> focusBlockProposal(const CalendarDayLoad& day, const QDateTime& now) {
    if (day.meetingMinutes < 240 || !day.largestFreeStart || *day.largestFreeStart <= now ||
        day.longestFreeMinutes < 45)
        return std::nullopt;
    const int minutes = std::min(day.longestFreeMinutes, 90);
    return make(QStringLiteral("calendar|focus|") + staffDayKey(ts::Calendar::startOfDay(day.date)),
                StaffAgentID::calendar,
                QStringLiteral("Protect %1 min of focus on ").arg(minutes) + weekdayName(day.date),
                QString::number(day.meetingMinutes / 60) +
                    QStringLiteral(" h of meetings that day; this is your largest free gap."),
                Action::BlockTime{QStringLiteral("Focus time"), *day.largestFreeStart, minutes}, 1);
}

QList<Proposal> calendarProposals(const StaffContext& context) {
    QList<Proposal> out;
    const QDateTime& now = context.now;
    for (const Meeting& meeting : context.meetings) {
        if (out.size() == 3) break;
        // The window runs from 2 to 30 hours ahead, both ends excluded. At 09:00 it takes meetings
        // after 11:00 today and before 15:00 tomorrow. Meetings without attendees are passed over,
        // and the first three matches in list order are used.
        if (meeting.startTime > now.addSecs(7200) && meeting.startTime < now.addSecs(108'000) &&
            !meeting.attendees.isEmpty())
            out << meetingPrepProposal(meeting);
    }
    const QDateTime start = today(context);
    for (const CalendarDayLoad& day : context.calendarDays) {
        // Only workdays from today up to five times 24 hours ahead count. The limit of three
        // applies to the meetings above; here each day that qualifies adds a block.
        if (!day.isWorkday || day.date < start || day.date > now.addSecs(5 * kAgentDay)) continue;
        if (auto focus = focusBlockProposal(day, now)) out << *focus;
    }
    return out;
}

// The new status is part of the id, so a later step of the same application is a proposal of its
// own. An offer ranks above the other stages.
Proposal stageProposal(const StageUpdate& update) {
    const QString status = ts::rawValue(update.to);
    return make(QStringLiteral("career|stage|") + ts::json::uuidText(update.applicationID) + u'|' + status,
                StaffAgentID::career, QStringLiteral("Move ") + update.company + QStringLiteral(" to ") + status,
                QStringLiteral("Email: ") + quoted(update.evidence) + u'.',
                Action::UpdateApplication{update.applicationID, status, update.evidence},
                update.to == ApplicationStatus::offerReceived ? 3 : 2);
}

QList<Proposal> careerProposals(const StaffContext& context) {
    QList<Proposal> out;
    QList<EmailMessage> messages;
    // The detection works on plain messages, so they are unwrapped from their triage first,
    // whatever their category.
    for (const EmailTriage& triage : context.email) messages << triage.message;
    for (const StageUpdate& update : StageUpdate::detect(messages, context.applications)) out << stageProposal(update);
    // Counts the career actions alone; stage updates don't use up this limit of three.
    int actions = 0;
    for (const CareerAction& action : context.careerActions) {
        if (actions == 3) break;
        using K = CareerAction::Kind;
        // Only interview preparation, follow-ups and offer decisions of priority 2 or more become
        // proposals. Skipped actions don't count toward the limit, as the counter rises after this
        // test.
        if (action.priority < 2 ||
            (action.kind != K::prepInterview && action.kind != K::followUp && action.kind != K::decideOffer))
            continue;
        ++actions;
        // Interview preparation is due at once, the other two kinds a day from now.
        const QDateTime due = action.kind == K::prepInterview ? context.now : context.now.addSecs(kAgentDay);
        // The task's priority is held to 2 or 3, while the proposal keeps the action's own value:
        // an action of priority 5 gives a proposal of 5 with a task of 3.
        out << make(QStringLiteral("career|") + ts::rawValue(action.kind) + u'|' + action.title, StaffAgentID::career,
                    action.title, action.detail,
                    Action::CreateTask{action.title, due, action.priority >= 3 ? 3 : 2, {QStringLiteral("career")}},
                    action.priority);
    }
    return out;
}

// TODAY is the start of the day, and the far end is included: with today the 15th, the 8th still
// counts and the 7th doesn't.
bool isInLastSevenDays(const QDateTime& day, const QDateTime& today) { return day >= today.addSecs(-7 * kAgentDay); }

// Each suggestion is a reminder at a set time today, so it is dropped once that time has passed.
// The day key in the ids lets the same advice come up afresh tomorrow.
QList<Proposal> healthProposals(const StaffContext& context) {
    QList<Proposal> out;
    const LifeSnapshot& life = context.life;
    const QDateTime start = today(context);
    const QString key = staffDayKey(start);

    QList<double> nights;
    for (int back = 0; back < 3; ++back) {
        // sleepByDay is looked up by exact start of day. Stepping back by calendar days still hits
        // the key after a clock change, where subtracting 24 hours would miss it.
        const auto night = life.sleepByDay.constFind(ts::Calendar::addDays(start, -back));
        if (night != life.sleepByDay.constEnd()) nights << *night;
    }
    // All three nights must be on record; one missing night means no suggestion rather than an
    // average of two.
    if (nights.size() == 3) {
        const double average = meanOf(nights);
        const auto at = laterToday(context, 21, 30);
        // The average has to be more than an hour short of the target. For a target of 8 hours,
        // 6.9 leads to a proposal and 7.0 doesn't.
        if (average < life.sleepTarget - 1 && at)
            out << make(QStringLiteral("health|winddown|") + key, StaffAgentID::health,
                        QStringLiteral("Wind down earlier tonight"),
                        QString::asprintf("You've averaged %.1f h of sleep for 3 nights (target %.0f h).", average,
                                          life.sleepTarget),
                        Action::CreateReminder{QStringLiteral("Wind down: screens off, prepare for sleep"), *at}, 2);
    }

    QList<double> steps;
    for (auto it = life.stepsByDay.constBegin(); it != life.stepsByDay.constEnd(); ++it)
        if (isInLastSevenDays(it.key(), start)) steps << it.value();
    // At least four recorded days are needed, so that one or two quiet days don't decide the
    // average.
    if (steps.size() >= 4) {
        const double average = meanOf(steps);
        const auto at = laterToday(context, 12, 30);
        if (average < 5000 && at)
            out << make(QStringLiteral("health|walk|") + key, StaffAgentID::health,
                        QStringLiteral("Take a 20-minute walk at lunch"),
                        QStringLiteral("Averaging ") + ts::Formatters::decimal(std::trunc(average), 0) +
                            QStringLiteral(" steps a day this week."),
                        Action::CreateReminder{QStringLiteral("20-minute walk"), *at}, 1);
    }

    const BurnoutAssessment burnout =
        BurnoutAssessment::assess(life, context.meetingHoursWeek, context.lateNights14, context.now);
    // Lower levels give no proposal. The text names the score and at most the first two drivers.
    if (burnout.level == BurnoutAssessment::Level::high) {
        if (const auto at = laterToday(context, 18, 0))
            out << make(QStringLiteral("health|recovery|") + key, StaffAgentID::health,
                        QStringLiteral("Take a recovery evening"),
                        QStringLiteral("Burnout risk %1/100: ").arg(burnout.score) +
                            burnout.drivers.mid(0, 2).join(QStringLiteral("; ")) + u'.',
                        Action::CreateReminder{QStringLiteral("Recovery evening: stop work, no screens after 10"), *at},
                        2);
    }

    const auto evening = laterToday(context, 19, 0);
    for (const LifeSnapshot::HabitInfo& habit : life.habits) {
        // A streak counts from three days on, and only while today's turn is due and still open.
        // All habits share the 19:00 reminder, so after that hour none is offered.
        if (habit.streak < 3 || !habit.dueToday || habit.doneToday || !evening) continue;
        out << make(QStringLiteral("health|streak|") + ts::json::uuidText(habit.id) + u'|' + key, StaffAgentID::health,
                    QStringLiteral("Keep your %1-day ").arg(habit.streak) + habit.name + QStringLiteral(" streak"),
                    QStringLiteral("Not done yet today."),
                    Action::CreateReminder{habit.name + QStringLiteral(" \u2014 keep the streak"), *evening}, 1);
    }
    return out;
}

QList<Proposal> moneyProposals(const StaffContext& context) {
    QList<Proposal> out;
    const QDateTime& now = context.now;
    const QDateTime horizon = now.addSecs(3 * kAgentDay);
    for (const LifeSnapshot::BillInfo& bill : context.life.bills) {
        // The horizon limits only how far ahead a bill may fall due. Nothing limits the past, so
        // unpaid overdue bills stay in, with priority 3 instead of 2.
        if (bill.autoPay || bill.isSettled() || bill.due > horizon) continue;
        const bool overdue = bill.isOverdue(now);
        const int priority = overdue ? 3 : 2;
        // The due day in the id keeps next month's bill apart from this one. QString() gives both
        // titles of the conditional the same type, which it needs wherever + on strings is set up
        // to yield a builder object.
        out << make(
            QStringLiteral("money|bill|") + ts::json::uuidText(bill.id) + u'|' + staffDayKey(bill.due),
            StaffAgentID::money,
            overdue ? QString(QStringLiteral("Pay overdue ") + bill.name)
                    : QString(QStringLiteral("Pay ") + bill.name + QStringLiteral(" before ") + weekdayName(bill.due)),
            ts::Formatters::currency(bill.amount, ts::Formatters::currencyCode()) + QStringLiteral(" due ") +
                relative(bill.due, now) + u'.',
            Action::CreateTask{QStringLiteral("Pay ") + bill.name, bill.due, priority, {QStringLiteral("money")}},
            priority);
    }
    for (const LifeSnapshot::SubscriptionInfo& subscription : context.life.subscriptions) {
        // Subscriptions without a trial, trials already over and those ending more than three days
        // from now are skipped. The end date is part of the id, so a new trial of the same name
        // counts separately.
        if (!subscription.trialEnd || *subscription.trialEnd < now || *subscription.trialEnd > horizon) continue;
        const QDateTime end = *subscription.trialEnd;
        out << make(QStringLiteral("money|trial|") + subscription.name + u'|' + staffDayKey(end), StaffAgentID::money,
                    QStringLiteral("Keep or cancel ") + subscription.name + u'?',
                    QStringLiteral("Free trial ends ") + relative(end, now) + u'.',
                    Action::CreateTask{QStringLiteral("Decide: keep or cancel ") + subscription.name,
                                       end.addSecs(-kAgentDay),
                                       2,
                                       {QStringLiteral("money")}},
                    2);
    }
    return out;
}

Proposal checkInProposal(const PersonCard& person, const QDateTime& now) {
    QString rationale = QStringLiteral("Follow-up is due.");
    if (!person.followUpDue) {
        // Whole days only: 45.9 days since the last contact read as "45 days".
        const qint64 days = person.lastContact ? person.lastContact->secsTo(now) / kAgentDay : 0;
        rationale = QStringLiteral("No contact in %1 days.").arg(days);
    }
    const QString title = QStringLiteral("Check in with ") + person.name;
    return make(QStringLiteral("people|") + person.id, StaffAgentID::people, title, rationale,
                Action::CreateTask{title, now.addSecs(kAgentDay), 1, {QStringLiteral("people")}}, 1);
}

// People with a follow-up overdue or due within 24 hours come first, then cold contacts, and the
// limit of three covers both groups. The second loop demands that no follow-up date is set, so
// nobody is chosen twice. The pointers lead into context.people, which stays unchanged for the
// whole call.
QList<Proposal> peopleProposals(const StaffContext& context) {
    QList<const PersonCard*> chosen;
    for (const PersonCard& person : context.people)
        if (person.followUpDue && *person.followUpDue <= context.now.addSecs(kAgentDay)) chosen << &person;
    for (const PersonCard& person : context.people)
        if (person.sources.contains(PersonSource::contacts) && person.health == RelationshipHealth::cold &&
            !person.followUpDue)
            chosen << &person;
    QList<Proposal> out;
    for (const PersonCard* person : chosen.mid(0, 3)) out << checkInProposal(*person, context.now);
    return out;
}

QList<Proposal> taskProposals(const StaffContext& context) {
    const QDateTime start = today(context);
    const QList<qsizetype> positions = overdueTaskPositions(context);
    const qsizetype overdue = positions.size();
    QList<QUuid> ids;  // the low and medium ones
    // The positions are indexes into this context's task list and are valid for no other.
    for (const qsizetype i : positions) {
        const SecretaryTask& task = context.tasks[i];
        if (task.priority == TaskPriority::low || task.priority == TaskPriority::medium) ids << task.id;
    }
    // The overdue count covers all priorities, but only low and medium tasks are moved. With 6
    // overdue tasks, 2 of them high, the proposal moves 4 and its text still says 6 are overdue.
    // Fewer than 5 overdue or fewer than 2 to move gives nothing.
    if (overdue < 5 || ids.size() < 2) return {};
    ts::MatchingComponents monday;
    // Weekday 2 stands for Monday, and the tasks go to the hour at which the workday starts.
    monday.weekday = 2;
    monday.hour = context.workdayStartHour;
    monday.minute = 0;
    QDateTime to = ts::Calendar::nextDate(context.now, monday);
    // If the calendar finds no such date, the tasks move to now, so the action doesn't carry an
    // invalid date.
    if (!to.isValid()) to = context.now;
    return {make(QStringLiteral("tasks|reschedule|") + staffDayKey(start), StaffAgentID::tasks,
                 QStringLiteral("Move %1 low-priority overdue tasks to Monday").arg(ids.size()),
                 QStringLiteral("%1 tasks are overdue; clearing the backlog keeps today realistic.").arg(overdue),
                 Action::RescheduleTasks{ids, to}, 1)};
}

// A signal with a reminder time becomes a reminder, otherwise a task that is due now when it has
// no date. Both branches are wrapped in Action::Value because a conditional needs one common type.
// The reminder carries no tags or priority; the proposal still holds the signal's priority.
Proposal connectedSignalProposal(const ConnectedSignal& signal, const StaffContext& context) {
    Action::Value action = signal.remindAt
                               ? Action::Value(Action::CreateReminder{signal.title, *signal.remindAt})
                               : Action::Value(Action::CreateTask{signal.title, signal.due.value_or(context.now),
                                                                  signal.priority, signal.tags});
    return make(QStringLiteral("connected|") + signal.id, StaffAgentID::connected, signal.title, signal.rationale,
                std::move(action), signal.priority);
}

QList<Proposal> connectedSignalProposals(const StaffContext& context) {
    QList<Proposal> out;
    for (const ConnectedSignal& signal : context.connected.mid(0, 6)) out << connectedSignalProposal(signal, context);
    return out;
}

// The agents run in this order over the same context. A new agent has to be added to this list and
// must have the same signature as the others, since the loop deduces one function pointer type.
QList<Proposal> runStaffAgents(const StaffContext& context) {
    QList<Proposal> all;
    for (const auto agent : {inboxProposals, calendarProposals, careerProposals, healthProposals, moneyProposals,
                             peopleProposals, taskProposals, connectedSignalProposals})
        all << agent(context);
    // The open tasks' titles are gathered only when a proposal would create a task.
    const bool createsTasks = std::any_of(all.cbegin(), all.cend(), [](const Proposal& proposal) {
        return proposal.action.as<Action::CreateTask>() != nullptr;
    });
    QSet<QString> openTitles;
    if (createsTasks)
        for (const SecretaryTask& task : context.tasks)
            if (!task.isCompleted) openTitles.insert(task.title.toLower());
    // Compares the title of the task to be created, not that of the proposal. "Pay rent before
    // Friday" creates "Pay rent", so an open task "pay rent" removes it. Case is ignored, but
    // otherwise the whole title must match.
    all.removeIf([&](const Proposal& proposal) {
        const auto* task = proposal.action.as<Action::CreateTask>();
        return task && openTitles.contains(task->title.toLower());
    });
    // Ordering comes last, so it works only on the proposals that remain.
    orderProposals(all);
    return all;
}
