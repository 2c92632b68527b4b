#pragma once
// The chief of staff's store: the facts the user asked it to remember, the proposals
// waiting for approval and the ids of handled proposals, kept together under
// "chief_of_staff" in the protected store. Its agents, plan and brief come with the
// planning features; until then a refresh only stamps the time of the refresh.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

class SecureStore;
class SecretaryManager;

struct MemoryFact {
    enum class Kind { preference, person, goal, other };
    QUuid id;
    QString text;
    Kind kind = Kind::other;
    QDateTime createdAt;
    bool operator==(const MemoryFact&) const = default;
};
TS_JSON_FIELDS(MemoryFact, id, text, kind, createdAt)

template <>
struct ts::EnumTable<MemoryFact::Kind> {
    using E = MemoryFact::Kind;
    static constexpr std::array cases{
        EnumCase<E>{E::preference, "Preference", "Preference"},
        EnumCase<E>{E::person, "Person", "Person"},
        EnumCase<E>{E::goal, "Goal", "Goal"},
        EnumCase<E>{E::other, "Note", "Note"},
    };
};

// One block of today's plan.
struct PlanBlock {
    enum class Kind { meeting, focus, breakTime, buffer };
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    Kind kind = Kind::focus;
    double energy = 0;
};

template <>
struct ts::EnumTable<PlanBlock::Kind> {
    using E = PlanBlock::Kind;
    static constexpr std::array cases{
        EnumCase<E>{E::meeting, "meeting", "Meeting"},
        EnumCase<E>{E::focus, "focus", "Focus"},
        EnumCase<E>{E::breakTime, "breakTime", "Break"},
        EnumCase<E>{E::buffer, "buffer", "Buffer"},
    };
};

// Today's plan: blocks in the planner's order and a note.
struct DayPlan {
    QList<PlanBlock> blocks;
    QString note;
};

// What approving a proposal does. Stored inside a proposal as
// {"createTask": {"title", "due"?, "priority", "tags"}} or {"createReminder": {"title", "time"}};
// the other actions (blockTime, rescheduleTasks, updateApplication) wait for approval
// on the approvals screen and are kept as stored.
struct ProposalAction {
    enum class Kind { createTask, createReminder };
    Kind kind = Kind::createTask;
    QString title;
    std::optional<QDateTime> due;
    int priority = 1;
    QStringList tags;
    QDateTime time;

    // The action of a stored proposal when it is one of the two above.
    static std::optional<ProposalAction> fromJson(const QJsonValue& action);
};

class ChiefOfStaff : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    inline static const QString storeKey = QStringLiteral("chief_of_staff");
    static constexpr int kMaximumFactLength = 300;
    static constexpr int kMaximumFacts = 200;
    static constexpr qint64 kHandledLifetimeSeconds = 1'209'600;

    // The saved state. Proposals are kept as stored until the agents that read them exist.
    struct Saved {
        QJsonValue proposals;
        QList<MemoryFact> memory;
        QMap<QString, QDateTime> handled;
    };

    static ChiefOfStaff& shared();
    explicit ChiefOfStaff(SecureStore& store, Clock clock = {}, QObject* parent = nullptr);

    const QList<MemoryFact>& memory() const { return m_memory; }
    std::optional<QDateTime> lastRefresh() const { return m_lastRefresh; }

    // Trims the text; adds it first unless it is empty or remembered already (ignoring
    // case), cut to 300 characters, keeping the 200 newest facts, and saves.
    void addMemory(const QString& text, MemoryFact::Kind kind);
    // Forgets the fact with this id; saving is left to the caller.
    void removeMemory(const QUuid& id);
    // The fact a chat message asks to remember ("please remember that …", "remember: …"),
    // or nothing. Stores nothing.
    static std::optional<QString> captureMemory(const QString& message);
    // "What the user has asked you to remember:" and the 15 newest facts; empty without facts.
    QString memoryPromptText() const;
    const QString& brief() const { return m_brief; }
    const DayPlan& todayPlan() const { return m_todayPlan; }
    // The planner's result (tests).
    void setPlan(DayPlan plan, QString brief);
    int proposalCount() const { return int(m_proposals.toArray().size()); }
    // Approves, in order, every proposal that creates a task or a reminder: carries it
    // out, records it as handled and removes it; the others stay waiting. Returns how
    // many were approved.
    int approveSafeProposals();
    // The secretary that approved tasks and reminders go to (the shared one by default).
    void useSecretary(SecretaryManager& secretary) { m_secretary = &secretary; }
    void refresh(const QDateTime& now);
    void save();
    void load();

Q_SIGNALS:
    void memoryChanged();
    void refreshed();
    void proposalsChanged();

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    SecureStore& m_store;
    Clock m_clock;
    QJsonValue m_proposals = QJsonArray();
    QList<MemoryFact> m_memory;
    QMap<QString, QDateTime> m_handled;
    std::optional<QDateTime> m_lastRefresh;
    QString m_brief;
    DayPlan m_todayPlan;
    SecretaryManager* m_secretary = nullptr;
};
TS_JSON_FIELDS(ChiefOfStaff::Saved, proposals, memory, handled)
