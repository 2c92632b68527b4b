#pragma once
// What the chief of staff's agents suggest: the eight agents, the action an approved
// suggestion carries out, and the suggestion itself. Stored under "chief_of_staff".
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>
#include <array>
#include <optional>
#include <variant>

enum class StaffAgentID { inbox, calendar, career, health, money, people, tasks, connected };

// Raw value, title, symbol.
template <>
struct ts::EnumTable<StaffAgentID> {
    using E = StaffAgentID;
    static constexpr std::array cases{
        EnumCase<E>{E::inbox, "inbox", "Inbox", "tray.full.fill"},
        EnumCase<E>{E::calendar, "calendar", "Calendar", "calendar"},
        EnumCase<E>{E::career, "career", "Career", "briefcase.fill"},
        EnumCase<E>{E::health, "health", "Health", "heart.fill"},
        EnumCase<E>{E::money, "money", "Money", "banknote.fill"},
        EnumCase<E>{E::people, "people", "People", "person.2.fill"},
        EnumCase<E>{E::tasks, "tasks", "Tasks", "checklist"},
        EnumCase<E>{E::connected, "connected", "Connected", "point.3.connected.trianglepath.dotted"},
    };
};

// The agents whose proposals are kept and shown: every one but career, which runs
// like the others but is never shown.
inline constexpr std::array activeStaffAgents{StaffAgentID::inbox,    StaffAgentID::calendar, StaffAgentID::health,
                                              StaffAgentID::money,    StaffAgentID::people,   StaffAgentID::tasks,
                                              StaffAgentID::connected};
bool isActiveStaffAgent(StaffAgentID agent);
// The areas the application offers, the same as the active agents (career is not one):
// the settings show career's preferences only while it is one.
inline constexpr const auto& enabledStaffAreas = activeStaffAgents;
inline bool isEnabledStaffArea(StaffAgentID area) { return isActiveStaffAgent(area); }

// The values of each action case (ProposalAction::CreateTask and so on).
namespace staff_action {
struct CreateTask {
    QString title;
    std::optional<QDateTime> due;
    int priority = 1;
    QStringList tags;
    bool operator==(const CreateTask&) const = default;
};
struct CreateReminder {
    QString title;
    QDateTime at;
    bool operator==(const CreateReminder&) const = default;
};
struct BlockTime {
    QString title;
    QDateTime start;
    int minutes = 0;
    bool operator==(const BlockTime&) const = default;
};
struct RescheduleTasks {
    QList<QUuid> ids;
    QDateTime to;
    bool operator==(const RescheduleTasks&) const = default;
};
struct UpdateApplication {
    QUuid id;
    QString status;  // the display text of the new application status
    QString evidence;
    bool operator==(const UpdateApplication&) const = default;
};
TS_JSON_FIELDS(CreateTask, title, due, priority, tags)
TS_JSON_FIELDS(CreateReminder, title, at)
TS_JSON_FIELDS(BlockTime, title, start, minutes)
TS_JSON_FIELDS(RescheduleTasks, ids, to)
TS_JSON_FIELDS(UpdateApplication, id, status, evidence)
}  // namespace staff_action

// Stored as an object with exactly one key, the case name, holding the case's values.
struct ProposalAction {
    using CreateTask = staff_action::CreateTask;
    using CreateReminder = staff_action::CreateReminder;
    using BlockTime = staff_action::BlockTime;
    using RescheduleTasks = staff_action::RescheduleTasks;
    using UpdateApplication = staff_action::UpdateApplication;
    enum class Kind { createTask, createReminder, blockTime, rescheduleTasks, updateApplication };
    using Value = std::variant<CreateTask, CreateReminder, BlockTime, RescheduleTasks, UpdateApplication>;

    Value value;

    Kind kind() const { return Kind(value.index()); }
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&value);
    }
    // Task and reminder are what approving all at once carries out.
    bool isSafe() const { return kind() == Kind::createTask || kind() == Kind::createReminder; }
    bool operator==(const ProposalAction&) const = default;
};

template <>
struct ts::json::Codec<ProposalAction> {
    static QJsonValue encode(const ProposalAction& action, Coder& coder);
    // Fails with "Invalid number of keys found, expected one." unless exactly one of the
    // five case names is present; other keys are ignored.
    static bool decode(const QJsonValue& json, ProposalAction& out, Coder& coder);
};

struct Proposal {
    QString id;  // the agent's raw value, a rule word and the subject's keys, joined by "|"
    StaffAgentID agent = StaffAgentID::tasks;
    QString title;
    QString rationale;
    ProposalAction action;
    int priority = 0;  // larger is more important
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    bool operator==(const Proposal&) const = default;
};
TS_JSON_FIELDS(Proposal, id, agent, title, rationale, action, priority, createdAt)

// Proposal order: higher priority first, then titles by their Unicode scalars after
// canonical normalisation (capitals before small letters); a stable sort.
bool proposalPrecedes(const Proposal& a, const Proposal& b);
void orderProposals(QList<Proposal>& proposals);
