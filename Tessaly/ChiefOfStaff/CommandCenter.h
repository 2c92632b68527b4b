#pragma once
// What the command-centre card and the approvals screen show of the chief of staff: the
// proposals and today's plan as item models, and the texts and rules around them.
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"

#include <QAbstractListModel>
#include <optional>

namespace command_center {

// The card's first line: the brief, or "Getting your day ready…" before the first one.
QString briefText(const QString& brief);
// "1 more task didn't fit today." / "3 more tasks didn't fit today."
QString unscheduledLine(qsizetype count);
// "Added 1 item." / "Added 3 items."
QString approveAllMessage(int count);
// The approve button of a proposal row by its action.
QString approveTitle(ProposalAction::Kind kind);
// Whole minutes of a block, truncated.
qint64 blockMinutes(const PlanBlock& block);
// A focus block starting at energy 0.7 or more.
bool isHighEnergy(const PlanBlock& block);
// "45 min", with " · high energy" after a high-energy focus block.
QString blockDetail(const PlanBlock& block);
// The card refreshes when shown without a refresh yet or one more than 300 seconds old.
bool needsRefresh(const std::optional<QDateTime>& lastRefresh, const QDateTime& now);
// Whether any block of the plan is a focus block.
bool hasFocusBlock(const DayPlan& plan);

}  // namespace command_center

// The waiting proposals, optionally one agent's only and at most `limit` of them, in
// the store's order. Follows the store.
class ProposalListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        RationaleRole,
        AgentRole,   // int of StaffAgentID
        SymbolRole,  // the agent's symbol name
        ApproveTitleRole,
        ActionKindRole,  // int of ProposalAction::Kind
    };
    ProposalListModel(ChiefOfStaff& staff, std::optional<StaffAgentID> agent = std::nullopt, int limit = -1,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const Proposal& proposal(int row) const { return m_rows.at(row); }

private:
    void reload();
    ChiefOfStaff& m_staff;
    std::optional<StaffAgentID> m_agent;
    int m_limit;
    QList<Proposal> m_rows;
};

// The blocks of today's plan, at most `limit` of them. Follows the store's refreshes.
class PlanBlockListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        StartTextRole = Qt::UserRole + 1,  // the start as a short time
        DetailRole,                        // "45 min · high energy"
        KindRole,                          // int of PlanBlock::Kind
        HighEnergyRole,
        MinutesRole,
    };
    PlanBlockListModel(ChiefOfStaff& staff, int limit = -1, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PlanBlock& block(int row) const { return m_rows.at(row); }

private:
    void reload();
    ChiefOfStaff& m_staff;
    int m_limit;
    QList<PlanBlock> m_rows;
};
