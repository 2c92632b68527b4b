// Carrying out approved proposals: tasks and reminders in the secretary, time blocks in
// the device calendar, new due dates, a job application's new stage; and what an
// approval teaches.
#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QSet>
#include <algorithm>

namespace {

// These notes mark events from approved proposals. The duplicate check in
// addFocusBlocksToCalendar() looks for the other text, so an approved block never counts as a
// copied plan block.
const QString kScheduledNotes = QStringLiteral("Scheduled by Tessaly");
// Compared as well as written: addFocusBlocksToCalendar() recognises its earlier copies partly by
// this exact text. After a change of wording, blocks copied before would no longer match and would
// be added a second time.
const QString kPlannedNotes = QStringLiteral("Planned by Tessaly");
const QString kNoCalendarAccess =
    QStringLiteral("Couldn't add to your calendar. Allow calendar access in Life \u203A Connected Apps.");
// Both the beginning of the stored fact and the prefix learn() searches for. Facts saved under an
// older wording would go unrecognised, and a second preference would be added beside them.
const QString kFocusPreference = QStringLiteral("Prefers focus time");

QString plural(qsizetype count) { return count == 1 ? QString() : QStringLiteral("s"); }

}  // namespace

// An instance set in m_stores takes precedence and the shared one is the fallback, so code here
// must go through this accessor to reach the same calendar as the rest of the class.
CalendarManager& ChiefOfStaff::calendar() const {
    return m_stores.calendar ? *m_stores.calendar : CalendarManager::shared();
}

CareerManager& ChiefOfStaff::career() const { return m_stores.career ? *m_stores.career : CareerManager::shared(); }

// Returns false both when there is no default calendar for new events and when the store does not
// save, so a caller cannot tell the two apart. It does not check access itself; both callers ask
// calendarAccess() first.
bool ChiefOfStaff::saveCalendarEvent(const QString& title, const QDateTime& start, const QDateTime& end,
                                     const QString& notes) const {
    ts::calendar::CalendarStore& store = calendar().eventStore();
    const auto target = store.defaultCalendarForNewEvents();
    if (!target) return false;
    ts::calendar::Event event;
    event.calendarIdentifier = target->identifier;
    event.title = title;
    event.startDate = start;
    event.endDate = end;
    event.notes = notes;
    return store.saveEvent(event);
}

// Carries out the action and reports the result, but leaves the proposal itself alone: approve()
// and approveAll() do the marking, learning and saving afterwards. Each branch tests for one kind
// of action and returns, so at most one of them runs.
ApprovalOutcome ChiefOfStaff::apply(const ProposalAction& action) {
    using A = ProposalAction;
    SecretaryManager& secretary = this->secretary();
    if (const auto* task = action.as<A::CreateTask>()) {
        SecretaryTask created;
        created.id = QUuid::createUuid();
        created.title = task->title;
        created.dueDate = task->due;
        // Clamped before the cast, so a proposed priority of 7 is stored as 3 and one of -1 as 0.
        created.priority = TaskPriority(std::clamp(task->priority, 0, 3));
        created.category = TaskCategory::work;
        created.tags = task->tags;
        created.createdAt = now();
        secretary.addTask(created);
        return {true, QStringLiteral("Added task \u201C") + task->title + QStringLiteral("\u201D.")};
    }
    if (const auto* reminder = action.as<A::CreateReminder>()) {
        SecretaryReminder created;
        created.id = QUuid::createUuid();
        created.title = reminder->title;
        created.reminderDate = reminder->at;
        created.createdAt = now();
        secretary.addReminder(created);  // also schedules its notification
        return {true,
                QStringLiteral("Reminder set for ") + ts::Formatters::time(reminder->at, ts::TimeStyle::Short) + u'.'};
    }
    if (const auto* block = action.as<A::BlockTime>()) {
        // The order matters: without access the save is not attempted. A missing default calendar
        // or a failed save ends in the same message. The minutes are widened before the
        // multiplication, and 90 of them become 5400 seconds.
        if (!calendarAccess() || !saveCalendarEvent(block->title, block->start,
                                                    block->start.addSecs(qint64(block->minutes) * 60), kScheduledNotes))
            return {false, kNoCalendarAccess};
        return {true, QStringLiteral("Blocked %1 min on ").arg(block->minutes) +
                          ts::Formatters::dateTime(block->start, ts::DateStyle::Abbreviated, ts::TimeStyle::Short) +
                          u'.'};
    }
    if (const auto* move = action.as<A::RescheduleTasks>()) {
        int moved = 0;
        for (const QUuid& id : move->ids) {
            // The list is fetched and searched again for each id, because updateTask() below may
            // change it and leave an earlier iterator pointing at nothing.
            const QList<SecretaryTask>& tasks = secretary.tasks();
            const auto it =
                std::find_if(tasks.begin(), tasks.end(), [&](const SecretaryTask& t) { return t.id == id; });
            // A task deleted since the proposal was made is skipped and not counted: three ids
            // with one missing give "Moved 2 tasks".
            if (it == tasks.end()) continue;
            SecretaryTask changed = *it;
            changed.dueDate = move->to;
            secretary.updateTask(changed);
            ++moved;
        }
        return {true, QStringLiteral("Moved %1 task").arg(moved) + plural(moved) + QStringLiteral(" to ") +
                          ts::Formatters::withSkeleton(move->to, QStringLiteral("EEEE")) + u'.'};
    }
    // Dereferenced without a test, which holds only because the four branches above have returned
    // for the other kinds. A new kind of action needs its own branch before this line, or the
    // pointer here is null.
    const auto& update = *action.as<A::UpdateApplication>();
    CareerManager& career = this->career();
    const QList<JobApplication>& applications = career.jobApplications();
    const auto it = std::find_if(applications.begin(), applications.end(),
                                 [&](const JobApplication& a) { return a.id == update.id; });
    const auto status = ts::enumFromRaw<ApplicationStatus>(update.status);
    // A status text that matches no ApplicationStatus ends here too, with the same message as a
    // missing application. Past this line both the iterator and the status can be dereferenced.
    if (it == applications.end() || !status) return {false, QStringLiteral("That application no longer exists.")};
    // The list is read-only here, so a copy is edited and handed back whole through
    // updateApplication().
    JobApplication changed = *it;
    changed.status = *status;
    changed.lastUpdated = now();
    const QString line = ts::Formatters::date(now(), ts::DateStyle::Abbreviated) + QStringLiteral(": moved to ") +
                         update.status + QStringLiteral(" from email \u201C") + update.evidence +
                         QStringLiteral("\u201D.");
    // Earlier notes are kept and the new line goes below them. The line break is added only
    // between entries, so the first one does not start with an empty line.
    changed.notes += (changed.notes.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    career.updateApplication(changed);
    return {true, changed.company + QStringLiteral(" moved to ") + update.status + u'.'};
}

bool ChiefOfStaff::calendarAccess() const { return calendar().isAuthorized(); }

// Applies first and marks the proposal handled afterwards, so the early return can leave it
// waiting. save() comes last because it has to cover both the handled mark and anything learn()
// has added.
ApprovalOutcome ChiefOfStaff::approve(const Proposal& proposal) {
    const ApprovalOutcome outcome = apply(proposal.action);
    // A time block that could not be written stays waiting, so the user can allow
    // calendar access and approve it again.
    if (!outcome.succeeded && proposal.action.kind() == ProposalAction::Kind::blockTime) return outcome;
    // Other failures get here as well: a proposal whose application is gone is marked handled,
    // while the caller still receives the failure message.
    markHandled(proposal);
    learn(proposal);
    save();
    return outcome;
}

// Approves the proposals whose action is safe and returns how many succeeded. The batch is a named
// local so that it lasts until the return and each save() in the loop falls inside it.
int ChiefOfStaff::approveAll(QStringList* failures) {
    // Every approval's changes go to the writer together, each file once.
    const SecureStore::Batch batch(m_store);
    // Collected as copies before anything is applied, since markHandled() may change m_proposals
    // and the loop below must not walk a list that shifts under it.
    QList<Proposal> safe;
    for (const Proposal& proposal : std::as_const(m_proposals))
        if (proposal.action.isSafe()) safe << proposal;
    int approved = 0;
    QSet<QString> done;
    for (const Proposal& proposal : safe) {
        // A second proposal of the same subject went with the first.
        if (done.contains(proposal.id)) continue;
        done.insert(proposal.id);
        const ApprovalOutcome outcome = apply(proposal.action);
        markHandled(proposal);
        learn(proposal);
        save();
        // Only successes count towards the result. The list of failures is optional, and with a
        // null pointer the messages are dropped.
        if (outcome.succeeded)
            ++approved;
        else if (failures)
            failures->append(outcome.message);
    }
    return approved;
}

// The first approved time block settles the preference. If that was at 09:00, the fact says "in
// the morning", and a later approval at 15:00 changes nothing, because any fact with the prefix
// counts as known.
void ChiefOfStaff::learn(const Proposal& proposal) {
    const auto* block = proposal.action.as<ProposalAction::BlockTime>();
    if (!block) return;
    const bool known = std::any_of(m_memory.begin(), m_memory.end(),
                                   [](const MemoryFact& fact) { return fact.text.startsWith(kFocusPreference); });
    if (known) return;
    // Noon itself belongs to the afternoon: 11:59 has hour 11 and is morning, 12:00 is not.
    const bool morning = ts::Calendar::components(block->start).hour < 12;
    addMemory(kFocusPreference + (morning ? QStringLiteral(" in the morning") : QStringLiteral(" in the afternoon")),
              MemoryFact::Kind::preference);
}

ApprovalOutcome ChiefOfStaff::addFocusBlocksToCalendar() {
    const ts::calendar::CalendarStore& store = calendar().eventStore();
    // Full access is required because the loop below also reads events, to find the blocks copied
    // earlier.
    if (store.authorizationStatus(ts::calendar::EntityType::event) != ts::calendar::AuthorizationStatus::fullAccess)
        return {false, QStringLiteral("Allow calendar access in Life \u203A Connected Apps first.")};
    int added = 0;
    for (const PlanBlock& block : m_todayPlan.blocks) {
        // A block that has already begun is left out, even if it is still running.
        if (block.kind != PlanBlock::Kind::focus || block.start <= now() || !calendarAccess()) continue;
        const QString title = QStringLiteral("Focus: ") + block.title;
        // A block copied before is not written again.
        const QList<ts::calendar::Event> existing = store.events(block.start, block.end);
        const bool copied = std::any_of(existing.begin(), existing.end(), [&](const ts::calendar::Event& e) {
            // All four fields must agree. The user's own event with the same title and times lacks
            // the notes and does not stand in for a copy, and a block the planner has since moved
            // counts as new.
            return e.title == title && e.startDate == block.start && e.endDate == block.end && e.notes == kPlannedNotes;
        });
        if (!copied && saveCalendarEvent(title, block.start, block.end, kPlannedNotes)) ++added;
    }
    // Also the answer when every upcoming focus block is in the calendar already, so a second call
    // in a row adds nothing and returns false.
    if (added == 0) return {false, QStringLiteral("No upcoming focus blocks to add.")};
    return {true,
            QStringLiteral("Added %1 focus block").arg(added) + plural(added) + QStringLiteral(" to your calendar.")};
}
