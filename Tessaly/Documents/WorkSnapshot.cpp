/*
 * Cuts the records of other areas' stores down to the flat values that the work rules read.
 * makeWorkSnapshot calls each set reader of a WorkSources once and copies, or for tasks moves, the
 * needed fields out of what it gets. readNow can run before it: it swaps live readers for ones
 * that return held values, and the result goes to makeWorkSnapshot like any other source. An unset
 * reader passes through both steps and ends as an empty list or zero drafts. The one shared state
 * is the object behind shared(), which other code fills with readers.
 */
#include "Tessaly/Documents/WorkSnapshot.h"

#include "System/Foundation/Calendar.h"

#include <array>

// Built on the first call, once even when threads race for it. Nothing here locks its readers, so
// they need to be set before another thread uses them.
WorkSources& WorkSources::shared() {
    static WorkSources sources;
    return sources;
}

namespace {

template <typename T>
QList<T> readSource(const std::function<QList<T>()>& reader) {
    // Calling an empty std::function throws, so an unset reader has to be caught before the call.
    return reader ? reader() : QList<T>();
}

// A reader that gives what `reader` gave when this was called.
template <typename T>
std::function<T()> heldAs(const std::function<T()>& reader) {
    // Stays unset, so the held copy still tells a missing source from one that read as empty.
    if (!reader) return {};
    // The capture runs the reader here, on the calling thread; the lambda returned only hands out
    // copies of that value.
    return [value = reader()] { return value; };
}

// The text is lowered once and the phrases are matched as substrings, so they must be kept in
// lower case: "Risk Level: HIGH" matches the second one.
bool mentionsHighRisk(const QString& analysis) {
    static const std::array<QLatin1String, 5> phrases{QLatin1String("high risk"), QLatin1String("risk level: high"),
                                                      QLatin1String("risk: high"), QLatin1String("overall risk: high"),
                                                      QLatin1String("red flag")};
    const QString text = analysis.toLower();
    for (const QLatin1String& phrase : phrases)
        if (text.contains(phrase)) return true;
    return false;
}

bool isImportantRelationship(WorkSources::Relationship relationship) {
    using R = WorkSources::Relationship;
    return relationship == R::client || relationship == R::manager || relationship == R::investor;
}

}  // namespace

WorkSources WorkSources::readNow(const QDateTime& now, std::function<QList<Task>()> tasks) const {
    WorkSources held;
    // Moved in without being called: it first runs when a snapshot is made from the held sources.
    held.tasks = std::move(tasks);
    held.expenses = heldAs(expenses);
    held.projects = heldAs(projects);
    // The plan of the month of `now`, whatever moment the snapshot names.
    if (currentMonthPlan) held.currentMonthPlan = [plan = currentMonthPlan(now)](const QDateTime&) { return plan; };
    held.activeDrafts = heldAs(activeDrafts);
    held.contacts = heldAs(contacts);
    held.contracts = heldAs(contracts);
    return held;
}

WorkSnapshot makeWorkSnapshot(const WorkSources& sources, const QDateTime& now) {
    WorkSnapshot snapshot;
    snapshot.now = now;
    const QList<WorkSources::Expense> expenses = readSource(sources.expenses);
    const ts::DateComponents today = ts::Calendar::components(now);
    // For 15 March this gives 1 March and, below, 1 February, both at midnight. An expense of 28
    // February then counts for last month and one of 31 January for neither.
    QDateTime monthStart = ts::Calendar::dateAt(QDate(today.year, today.month, 1), 0, 0);
    if (!monthStart.isValid()) monthStart = now;
    QDateTime lastMonthStart = ts::Calendar::addMonths(monthStart, -1);
    if (!lastMonthStart.isValid()) lastMonthStart = now;
    const std::optional<QList<WorkSources::BudgetItem>> plan =
        sources.currentMonthPlan ? sources.currentMonthPlan(now) : std::nullopt;

    // The read list is this call's own: its fields move into the snapshot.
    QList<WorkSources::Task> tasks = readSource(sources.tasks);
    snapshot.tasks.reserve(tasks.size());
    for (WorkSources::Task& task : tasks)
        snapshot.tasks.emplaceBack(std::move(task.title), std::move(task.dueDate), task.isCompleted,
                                   std::move(task.completedAt), task.priority >= 2);

    using Status = WorkSources::ProjectStatus;
    for (const WorkSources::Project& project : readSource(sources.projects)) {
        WorkSnapshot::ProjectInfo info;
        info.name = project.name;
        info.isActive = project.status == Status::planning || project.status == Status::active;
        // The casts keep the fraction: 3 of 4 tasks gives 0.75, where integers would give 0. A
        // project without tasks has progress 0 instead of a division by zero.
        info.progress =
            project.totalTaskCount >= 1 ? double(project.completedTaskCount) / double(project.totalTaskCount) : 0.0;
        info.targetEnd = project.targetEndDate;
        // Strictly before: a milestone due exactly at `now` is not overdue yet.
        for (const WorkSources::Milestone& milestone : project.milestones)
            if (!milestone.isCompleted && milestone.dueDate < now) ++info.overdueMilestones;
        snapshot.projects.append(info);
    }

    for (const WorkSources::Contact& contact : readSource(sources.contacts))
        snapshot.contacts.append({contact.name, contact.lastContactDate, contact.followUpFrequencyDays,
                                  contact.isFavorite || isImportantRelationship(contact.relationship)});

    // A contract without a stored analysis is not high risk; the test before && also guards the
    // dereference.
    for (const WorkSources::Contract& contract : readSource(sources.contracts))
        snapshot.contracts.append({contract.name.isEmpty() ? QStringLiteral("Untitled contract") : contract.name,
                                   contract.expirationDate,
                                   contract.fullAnalysis && mentionsHighRisk(*contract.fullAnalysis)});

    if (plan)
        for (const WorkSources::BudgetItem& item : *plan)
            snapshot.budgets.append({item.name, item.plannedAmount, item.actualAmount});

    // Expenses dated after this month count for this month too.
    for (const WorkSources::Expense& expense : expenses) {
        // The order matters: the second test has no upper bound and relies on this one having
        // taken the later dates.
        if (expense.date >= monthStart)
            snapshot.spendThisMonth += expense.amount;
        else if (expense.date >= lastMonthStart)
            snapshot.spendLastMonth += expense.amount;
    }
    snapshot.activeDrafts = sources.activeDrafts ? sources.activeDrafts() : 0;
    return snapshot;
}
