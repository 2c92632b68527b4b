#pragma once
// The "ACTION: <text> | <days>" lines with which a results plan lists its next actions.
#include <QList>
#include <QString>
#include <optional>

struct PlanAction {
    QString title;  // 1 to 200 characters
    int days = 0;   // 0 to 30 days from today
    bool operator==(const PlanAction&) const = default;
};

// One line: the action it names, or none.
std::optional<PlanAction> parsePlanActionLine(const QString& line);
// The actions of every line of a plan, in line order.
QList<PlanAction> parsePlanActions(const QString& plan);
