#pragma once
// The private-data context of an assistant reply. Each area of the user's data (tasks,
// reminders, meetings, notes, expenses, and whatever other stores register) gives one
// block of plain text; a question draws on the areas its skill names and its words
// call for, one to four of them.
//
// Stores register their own area (`registerArea`), so the assistant reads every store
// through this one small interface and needs none of their headers.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct AssistantSkill;
class SecretaryManager;
class ExpenseTracker;
class TessalyIntelligenceHub;
class LifeGoalStore;
class ChiefOfStaff;
class ConnectionsHub;

struct AssistantContextArea {
    QString key;
    QStringList keywords;  // lower-case word starts that call for the area
    std::function<QString(const QDateTime& now)> block;
};

class AssistantContextBuilder {
public:
    static constexpr int kMaximumAreas = 4;

    static AssistantContextBuilder& shared();

    // Adds the area, or replaces the one with the same key.
    void registerArea(AssistantContextArea area);
    QStringList registeredKeys() const;

    // The areas a question draws on: the skill's registered areas, then those whose
    // keywords the question uses, else the default ones; one to four.
    QStringList areasFor(const QString& question, const AssistantSkill& skill) const;
    // "Today is …" and the blocks of the areas, separated by blank lines.
    QString build(const QStringList& areas, const QDateTime& now) const;
    // How an area reads in the progress text ("what needs attention" for attention …).
    static QString label(const QString& area);

private:
    QList<AssistantContextArea> m_areas;
};

// Registers the secretary's areas (tasks, reminders, meetings, notes) and expenses.
void registerSecretaryContextAreas(AssistantContextBuilder& builder, SecretaryManager& secretary,
                                   ExpenseTracker& expenses);

// Registers what needs attention across areas (the intelligence hub) and the life goals.
void registerLifeContextAreas(AssistantContextBuilder& builder, TessalyIntelligenceHub& hub, LifeGoalStore& goals);

// Registers the chief of staff's today's plan with the waiting suggestions, the people
// who need attention, and the money overview.
void registerChiefOfStaffContextAreas(AssistantContextBuilder& builder, ChiefOfStaff& chief);
// "connections": the connected inbox, calendar week and social activity.
void registerConnectionsContextArea(AssistantContextBuilder& builder, ConnectionsHub& connections);

namespace assistant {
// True when the user's own words ask for a task or reminder to be created.
bool asksToCreateItem(const QString& text);
// True when the text asks for a web search.
bool asksForWebSearch(const QString& text);
}  // namespace assistant
