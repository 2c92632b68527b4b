/*
 * Turns the chief of staff's proposals and today's plan into rows, labels and short texts for
 * display. Both models copy the store's data into their rows and answer views from that copy. The
 * proposal model rebuilds its copy when the proposals change, the plan model after a refresh, each
 * within a model reset. The free functions hold the wording and the thresholds, and the models
 * call them, so the roles of one row agree with each other.
 */
#include "Tessaly/ChiefOfStaff/CommandCenter.h"

#include "System/Foundation/Formatters.h"

#include <algorithm>

namespace command_center {

QString briefText(const QString& brief) {
    return brief.isEmpty() ? QStringLiteral("Getting your day ready\u2026") : brief;
}

QString unscheduledLine(qsizetype count) {
    // Only a count of exactly 1 drops the "s", so 0 would read "0 more tasks".
    return QStringLiteral("%1 more task%2 didn't fit today.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString approveAllMessage(int count) {
    return QStringLiteral("Added %1 item%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString approveTitle(ProposalAction::Kind kind) {
    // There is no default case, so a compiler with switch warnings on points out a new kind that
    // has no label here. The empty string after the switch covers values outside the enumeration.
    switch (kind) {
    case ProposalAction::Kind::createTask: return QStringLiteral("Add task");
    case ProposalAction::Kind::createReminder: return QStringLiteral("Remind me");
    case ProposalAction::Kind::blockTime: return QStringLiteral("Block time");
    case ProposalAction::Kind::rescheduleTasks: return QStringLiteral("Reschedule");
    case ProposalAction::Kind::updateApplication: return QStringLiteral("Update");
    }
    return {};
}

// From 09:00:00 to 09:45:50 is 2,750,000 ms, which gives 45.
qint64 blockMinutes(const PlanBlock& block) { return block.start.msecsTo(block.end) / 60'000; }

bool isHighEnergy(const PlanBlock& block) { return block.kind == PlanBlock::Kind::focus && block.energy >= 0.7; }

QString blockDetail(const PlanBlock& block) {
    return QStringLiteral("%1 min").arg(blockMinutes(block)) +
           (isHighEnergy(block) ? QStringLiteral(" \u00B7 high energy") : QString());
}

// The limit itself is still fresh: 300 seconds give false, 301 give true. A last refresh that lies
// in the future, as after the clock was set back, gives a negative age and no refresh.
bool needsRefresh(const std::optional<QDateTime>& lastRefresh, const QDateTime& now) {
    return !lastRefresh || lastRefresh->msecsTo(now) > 300'000;
}

bool hasFocusBlock(const DayPlan& plan) {
    return std::any_of(plan.blocks.begin(), plan.blocks.end(),
                       [](const PlanBlock& b) { return b.kind == PlanBlock::Kind::focus; });
}

}  // namespace command_center

// ---- proposals ---------------------------------------------------------------------------------

ProposalListModel::ProposalListModel(ChiefOfStaff& staff, std::optional<StaffAgentID> agent, int limit, QObject* parent)
    : QAbstractListModel(parent), m_staff(staff), m_agent(agent), m_limit(limit) {
    // The model is the connection's context object, so the connection ends with it. The store is
    // held by reference and must outlive the model.
    connect(&staff, &ChiefOfStaff::proposalsChanged, this, [this] {
        // The reset has to open before the rows change, so that views let go of indexes into the
        // old list.
        beginResetModel();
        reload();
        endResetModel();
    });
    // The first fill needs no reset, since no view can be attached during construction.
    reload();
}

void ProposalListModel::reload() {
    m_rows.clear();
    for (const Proposal& proposal : m_staff.proposals()) {
        // The limit counts rows that passed the filter: with an agent and a limit of 3, the result
        // is that agent's first three proposals, not its share of the first three. A negative
        // limit means no limit, and 0 leaves the list empty.
        if (m_limit >= 0 && m_rows.size() >= m_limit) break;
        if (!m_agent || proposal.agent == *m_agent) m_rows << proposal;
    }
}

// In a flat list a valid parent is one of the rows, and rows have no children.
int ProposalListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ProposalListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid and out-of-range indexes and those of another model, so the row access
    // below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Proposal& p = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return p.title;
    case Qt::ToolTipRole: return p.rationale;
    // The explicit QString gives the variant a real string even where + is built to yield a
    // QStringBuilder expression.
    case Qt::AccessibleTextRole: return QString(p.title + QStringLiteral(". ") + p.rationale);
    case IdRole: return p.id;
    case RationaleRole: return p.rationale;
    case AgentRole: return int(p.agent);
    case SymbolRole: return ts::symbolName(p.agent);
    case ApproveTitleRole: return command_center::approveTitle(p.action.kind());
    case ActionKindRole: return int(p.action.kind());
    default: return {};
    }
}

QHash<int, QByteArray> ProposalListModel::roleNames() const {
    // Starts from the inherited names, so the standard roles such as "display" remain available
    // beside the added ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(RationaleRole, "rationale");
    names.insert(AgentRole, "agent");
    names.insert(SymbolRole, "symbol");
    names.insert(ApproveTitleRole, "approveTitle");
    names.insert(ActionKindRole, "actionKind");
    return names;
}

// ---- plan blocks -------------------------------------------------------------------------------

PlanBlockListModel::PlanBlockListModel(ChiefOfStaff& staff, int limit, QObject* parent)
    : QAbstractListModel(parent), m_staff(staff), m_limit(limit) {
    // Follows refreshed, not proposalsChanged: approving a suggestion does not by itself rebuild
    // these rows.
    connect(&staff, &ChiefOfStaff::refreshed, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
    reload();
}

// A length of -1 makes mid() return everything, so the default limit needs no case of its own.
void PlanBlockListModel::reload() { m_rows = m_staff.todayPlan().blocks.mid(0, m_limit); }

int PlanBlockListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PlanBlockListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const PlanBlock& b = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return b.title;
    case Qt::AccessibleTextRole:
        // Spoken as one phrase: the start time, the title, then for example "45 min" from the same
        // function that fills the detail role.
        return QString(ts::Formatters::time(b.start, ts::TimeStyle::Short) + u' ' + b.title + QStringLiteral(", ") +
                       command_center::blockDetail(b));
    case Qt::AccessibleDescriptionRole:
        // What the row's button does.
        return b.kind == PlanBlock::Kind::focus ? QString(QStringLiteral("Start focus on ") + b.title) : QString();
    case StartTextRole: return ts::Formatters::time(b.start, ts::TimeStyle::Short);
    case DetailRole: return command_center::blockDetail(b);
    case KindRole: return int(b.kind);
    case HighEnergyRole: return command_center::isHighEnergy(b);
    case MinutesRole: return command_center::blockMinutes(b);
    default: return {};
    }
}

#include "moc_CommandCenter.cpp"
