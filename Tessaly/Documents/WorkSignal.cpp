/*
 * Turns a snapshot of the user's work into a list of short findings, each with an area, a
 * severity, a text and sometimes a suggested task. workSignals() hands one list to a helper per
 * area, which appends what its thresholds catch, and sorts it by severity at the end. The helpers
 * share no state and measure time from the snapshot's own `now`, not the clock, so the same
 * snapshot gives the same findings. workHealthScore() and signalLines() work on any such list and
 * don't need it sorted.
 */
#include "Tessaly/Documents/WorkSignal.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Documents/WorkSnapshot.h"

#include <QStringList>
#include <algorithm>

// Titles often hold a count, so the id changes with it: "2 overdue tasks" and "3 overdue tasks"
// are different signals. Severity and detail take no part.
QString WorkSignal::id() const { return areaTitle(area) + u'|' + title; }

QString areaTitle(WorkSignal::Area area) { return ts::rawValue(area); }

// Higher enumerator values come first, so the order of the Severity enumerators matters. Equal
// severities keep the order in which they were added.
void sortBySeverity(QList<WorkSignal>& signals) {
    std::stable_sort(signals.begin(), signals.end(),
                     [](const WorkSignal& a, const WorkSignal& b) { return a.severity > b.severity; });
}

// Two urgent and three watch signals give 100 - 30 - 18 = 52; info costs nothing. Seven urgent
// ones would give -5, which the clamp turns into 0.
int workHealthScore(const QList<WorkSignal>& signals) {
    int score = 100;
    for (const WorkSignal& s : signals) {
        if (s.severity == WorkSignal::Severity::urgent) score -= 15;
        if (s.severity == WorkSignal::Severity::watch) score -= 6;
    }
    return std::clamp(score, 0, 100);
}

QString signalLines(const QList<WorkSignal>& signals) {
    if (signals.isEmpty()) return QStringLiteral("No open risks detected.");
    QStringList lines;
    lines.reserve(signals.size());
    for (const WorkSignal& s : signals) {
        const char* level = s.severity == WorkSignal::Severity::urgent  ? "URGENT"
                            : s.severity == WorkSignal::Severity::watch ? "WATCH"
                                                                        : "INFO";
        lines << QStringLiteral("- [") + areaTitle(s.area) + QStringLiteral(" · ") + QLatin1String(level) +
                     QStringLiteral("] ") + s.title + QStringLiteral(": ") + s.detail;
    }
    return lines.join(u'\n');
}

namespace {

constexpr double kSecondsPerDay = 86400;

// The noun brings its own leading space: 1 and " overdue task" give "1 overdue task", while 0 and
// 2 take the plural.
QString countedNoun(qsizetype count, const QString& noun) {
    return QString::number(count) + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString signalPercent(double share) { return ts::Formatters::percent(share, 0); }
QString signalAmount(double amount) { return ts::Formatters::money(amount); }
// Keeps fractions and the sign: 36 hours ahead is 1.5, and a `to` before `from` is negative.
// Callers compare this value and cut it to whole days only for display.
double signalDays(const QDateTime& from, const QDateTime& to) {
    return double(from.msecsTo(to)) / 1000.0 / kSecondsPerDay;
}

WorkSignal makeWorkSignal(WorkSignal::Area area, WorkSignal::Severity severity, QString title, QString detail,
                          std::optional<QString> task = std::nullopt) {
    // The values are matched to the members by position, so reordering the fields of WorkSignal
    // would mix them up here.
    return WorkSignal{area, severity, std::move(title), std::move(detail), std::move(task)};
}

void taskSignals(const WorkSnapshot& s, QList<WorkSignal>& out) {
    using A = WorkSignal::Area;
    using S = WorkSignal::Severity;
    // Counts, and the first three overdue titles in list order: no list of every overdue task.
    qsizetype overdue = 0, dueSoon = 0;
    bool anyHigh = false;
    QStringList titles;
    // The bounds as numbers, computed once: no comparison of times converts one.
    const qint64 now = ts::timeOrderKey(s.now), soon = ts::timeOrderKey(s.now.addSecs(259200));
    for (const WorkSnapshot::TaskInfo& task : s.tasks) {
        if (task.isCompleted || !task.due) continue;
        const qint64 due = ts::timeOrderKey(*task.due);
        if (due < now) {
            ++overdue;
            // Looks at every overdue task, so a high-priority one raises the severity even when it
            // isn't among the three titles shown.
            anyHigh = anyHigh || task.isHighPriority;
            if (titles.size() < 3) titles << task.title;
        } else if (due < soon) {
            ++dueSoon;
        }
    }
    // Two ordinary overdue tasks give watch; a third, or a single one of high priority, gives
    // urgent. The detail names up to three, the suggested task up to two.
    if (overdue > 0)
        out << makeWorkSignal(A::tasks, overdue >= 3 || anyHigh ? S::urgent : S::watch,
                              countedNoun(overdue, QStringLiteral(" overdue task")), titles.join(u" · "),
                              QStringLiteral("Triage overdue tasks: ") + titles.mid(0, 2).join(QStringLiteral(", ")));
    if (dueSoon >= 4)
        out << makeWorkSignal(A::tasks, S::watch, QString::number(dueSoon) + QStringLiteral(" tasks due in 3 days"),
                              QStringLiteral("Heavy load ahead — consider rescheduling or delegating."),
                              QStringLiteral("Block focus time for tasks due this week"));
    // 604800 seconds are seven days, so "this week" is a rolling week and not a calendar one. What
    // counts is the completion time, not isCompleted.
    const qint64 weekAgo = ts::timeOrderKey(s.now.addSecs(-604800));
    const auto completed = std::count_if(s.tasks.begin(), s.tasks.end(), [&](const WorkSnapshot::TaskInfo& t) {
        return t.completedAt && ts::timeOrderKey(*t.completedAt) > weekAgo;
    });
    if (completed >= 1)
        out << makeWorkSignal(A::tasks, S::info,
                              QString::number(completed) + QStringLiteral(" tasks completed this week"),
                              QStringLiteral("Momentum is building."));
}

void projectSignals(const WorkSnapshot& s, QList<WorkSignal>& out) {
    using A = WorkSignal::Area;
    using S = WorkSignal::Severity;
    for (const WorkSnapshot::ProjectInfo& p : s.projects) {
        if (!p.isActive) continue;
        const double daysLeft = signalDays(s.now, p.targetEnd);
        // The order of the tests decides, as a project gets at most one signal. With 13.9 days
        // left and 59% done it is at risk and shows "13 days left"; with 14 days left, or 60%
        // done, it is reported only for overdue milestones.
        if (daysLeft < 0)
            out << makeWorkSignal(A::projects, S::urgent, p.name + QStringLiteral(" is past its deadline"),
                                  signalPercent(p.progress) + QStringLiteral(" complete."),
                                  QStringLiteral("Re-plan ") + p.name + QStringLiteral(" and agree a new date"));
        else if (daysLeft < 14 && p.progress < 0.6)
            out << makeWorkSignal(A::projects, S::watch, p.name + QStringLiteral(" is at risk"),
                                  signalPercent(p.progress) + QStringLiteral(" done with ") +
                                      QString::number(qint64(daysLeft)) + QStringLiteral(" days left."),
                                  QStringLiteral("Review scope and blockers for ") + p.name);
        else if (p.overdueMilestones >= 1)
            out << makeWorkSignal(
                A::projects, S::watch,
                p.name + QStringLiteral(": ") + countedNoun(p.overdueMilestones, QStringLiteral(" overdue milestone")),
                QStringLiteral("Milestones are slipping."), QStringLiteral("Update milestones for ") + p.name);
    }
}

// Gathers all contacts that are due into one signal, unlike projects, contracts and budgets, which
// get their own.
void peopleSignals(const WorkSnapshot& s, QList<WorkSignal>& out) {
    // Points into the snapshot's list, which outlives this call and isn't changed by it.
    QList<const WorkSnapshot::ContactInfo*> due;
    for (const WorkSnapshot::ContactInfo& c : s.contacts) {
        // With followUpDays of 30, a contact is due after 30.5 days but not at exactly 30. An
        // interval of 0 or less counts as one day, and someone never contacted is due only if
        // important.
        const bool needs = c.lastContact
                               ? signalDays(*c.lastContact, s.now) > double(std::max<qint64>(c.followUpDays, 1))
                               : c.isImportant;
        if (needs) due.append(&c);
    }
    if (due.isEmpty()) return;
    // Checked over everyone due, not just the three named below.
    const bool anyImportant = std::any_of(due.begin(), due.end(), [](const auto* c) { return c->isImportant; });
    QStringList names;
    for (const auto* c : due.mid(0, 3)) names << c->name;
    out << makeWorkSignal(
        WorkSignal::Area::people, anyImportant ? WorkSignal::Severity::watch : WorkSignal::Severity::info,
        countedNoun(due.size(), QStringLiteral(" relationship")) + QStringLiteral(" need a follow-up"),
        names.join(u" · "), QStringLiteral("Reach out to ") + names.join(QStringLiteral(", ")));
}

void contractSignals(const WorkSnapshot& s, QList<WorkSignal>& out) {
    using A = WorkSignal::Area;
    using S = WorkSignal::Severity;
    // The two checks are independent, so one contract can give two signals, and its risk is
    // reported without an expiration date too.
    for (const WorkSnapshot::ContractInfo& c : s.contracts) {
        if (c.expiration) {
            const double days = signalDays(s.now, *c.expiration);
            // Both bounds are included, and a date already past gives no expiry signal. The
            // severity uses the fraction but the title drops it: 14.5 days is watch and reads "14
            // days".
            if (days >= 0 && days <= 45)
                out << makeWorkSignal(
                    A::contracts, days <= 14 ? S::urgent : S::watch,
                    c.name + QStringLiteral(" expires in ") + QString::number(qint64(days)) + QStringLiteral(" days"),
                    QStringLiteral("Decide whether to renew, renegotiate, or exit."),
                    QStringLiteral("Decide renewal for ") + c.name);
        }
        if (c.highRisk)
            out << makeWorkSignal(A::contracts, S::watch, c.name + QStringLiteral(" has high-risk terms"),
                                  QStringLiteral("Review flagged clauses before signing or renewing."),
                                  QStringLiteral("Review risk clauses in ") + c.name);
    }
}

void moneySignals(const WorkSnapshot& s, QList<WorkSignal>& out) {
    using A = WorkSignal::Area;
    using S = WorkSignal::Severity;
    for (const WorkSnapshot::BudgetInfo& b : s.budgets) {
        // Leaving out budgets without a positive plan also keeps the division below from a zero
        // divisor.
        if (b.planned <= 0 || b.actual <= b.planned) continue;
        // A plan of 1000 with 1250 spent is an overrun of 0.25, so urgent; 1200 spent is exactly
        // 0.2 and stays watch.
        const double overrun = (b.actual - b.planned) / b.planned;
        out << makeWorkSignal(A::money, overrun > 0.2 ? S::urgent : S::watch,
                              b.name + QStringLiteral(" is ") + signalPercent(overrun) + QStringLiteral(" over budget"),
                              QStringLiteral("Spent ") + signalAmount(b.actual) + QStringLiteral(" of ") +
                                  signalAmount(b.planned) + QStringLiteral("."),
                              QStringLiteral("Review spending in ") + b.name);
    }
    // Without spending last month there is no base for a ratio. A rise from 400 to 500 is exactly
    // 0.25 and gives nothing; one to 520 is 0.3 and is reported.
    if (s.spendLastMonth > 0) {
        const double change = (s.spendThisMonth - s.spendLastMonth) / s.spendLastMonth;
        if (change > 0.25)
            out << makeWorkSignal(
                A::money, S::watch,
                QStringLiteral("Spending up ") + signalPercent(change) + QStringLiteral(" vs last month"),
                QStringLiteral("Check for one-off or unplanned costs."),
                QStringLiteral("Categorise this month's expenses"));
    }
}

}  // namespace

// The order of these calls shows in the result: among signals of equal severity, tasks come before
// projects, then people, contracts, money and documents.
QList<WorkSignal> workSignals(const WorkSnapshot& snapshot) {
    QList<WorkSignal> out;
    taskSignals(snapshot, out);
    projectSignals(snapshot, out);
    peopleSignals(snapshot, out);
    contractSignals(snapshot, out);
    moneySignals(snapshot, out);
    if (snapshot.activeDrafts >= 5)
        out << makeWorkSignal(WorkSignal::Area::documents, WorkSignal::Severity::info,
                              QString::number(snapshot.activeDrafts) + QStringLiteral(" documents in progress"),
                              QStringLiteral("Finish or archive drafts to keep work moving."),
                              QStringLiteral("Finish or archive open drafts"));
    // Has to follow the last append, since a signal added later would stay at the end whatever its
    // severity.
    sortBySeverity(out);
    return out;
}
