#pragma once
// The specialist agents' records: the six agent kinds with their presentation, the
// result of one run with the sections and action items found in its reply, and the
// entry the agent history keeps of a result.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// The raw value is the agent's title.
enum class AgentType { executive, meetingPrep, negotiation, email, planner, linkedin };

template <>
struct ts::EnumTable<AgentType> {
    using E = AgentType;
    static constexpr std::array cases{
        EnumCase<E>{E::executive, "Executive Assistant", "Executive Assistant", "person.crop.circle.badge.checkmark"},
        EnumCase<E>{E::meetingPrep, "Meeting Prep", "Meeting Prep", "person.2.circle"},
        EnumCase<E>{E::negotiation, "Negotiation Coach", "Negotiation Coach", "chart.line.uptrend.xyaxis"},
        EnumCase<E>{E::email, "Email Intelligence", "Email Intelligence", "envelope.badge.shield.half.filled"},
        EnumCase<E>{E::planner, "Daily Planner", "Daily Planner", "calendar.badge.clock"},
        EnumCase<E>{E::linkedin, "LinkedIn Optimizer", "LinkedIn Optimizer", "link.circle.fill"},
    };
};

// How every screen draws an agent: its symbol, the name of its tint and one line about it.
QString agentIcon(AgentType type);
QString agentColor(AgentType type);
QString agentTagline(AgentType type);
QString agentTitle(AgentType type);

enum class AgentActionPriority { high, medium, low };

template <>
struct ts::EnumTable<AgentActionPriority> {
    using E = AgentActionPriority;
    static constexpr std::array cases{
        EnumCase<E>{E::high, "high", "High"},
        EnumCase<E>{E::medium, "medium", "Medium"},
        EnumCase<E>{E::low, "low", "Low"},
    };
};

struct AgentResultSection {
    QUuid id = QUuid::createUuid();
    QString heading;
    QString body;
    QString icon;
};

struct AgentActionItem {
    QUuid id = QUuid::createUuid();
    QString title;  // at most 80 characters
    QString description;
    AgentActionPriority priority = AgentActionPriority::medium;
    bool isCompleted = false;
};

struct AgentResult {
    QUuid id = QUuid::createUuid();
    AgentType agent = AgentType::executive;
    QString title;
    QString content;  // the reply exactly as received
    QList<AgentResultSection> sections;
    QDateTime timestamp;
    QList<AgentActionItem> actionItems;
};

struct AgentHistoryEntry {
    QUuid id;
    AgentType agentType = AgentType::executive;
    QString title;
    QString content;
    QDateTime timestamp;
    bool operator==(const AgentHistoryEntry&) const = default;
};
TS_JSON_FIELDS(AgentHistoryEntry, id, agentType, title, content, timestamp)

namespace agent_reply {
// The "## " sections of a reply; without any, one "Response" section holding the whole reply.
QList<AgentResultSection> parseResultSections(const QString& reply);
// The bullet and numbered lines under action-like lines ("action item", "checklist",
// "next step", "action plan") up to the next "## " heading.
QList<AgentActionItem> parseActionItems(const QString& reply);
// A symbol chosen by keywords of the heading; "doc.text" when none matches.
QString iconForHeading(const QString& heading);
}  // namespace agent_reply
