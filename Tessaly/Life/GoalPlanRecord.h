#pragma once
// The AI goal plan's record and the reader of its JSON answer (outside text), apart
// from the engine so that it can be checked on its own.
#include "System/Foundation/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

struct AIKeyResult {
    QString title;
    qint64 target = 0;
    QString unit;
    bool operator==(const AIKeyResult&) const = default;
};
TS_JSON_FIELDS(AIKeyResult, title, target, unit)

struct AIGoalPlan {
    QList<AIKeyResult> keyResults;
    QStringList milestones;
    QStringList weeklyActions;
    QStringList habits;
    QStringList obstacles;
    bool operator==(const AIGoalPlan&) const = default;
};
TS_JSON_FIELDS(AIGoalPlan, keyResults, milestones, weeklyActions, habits, obstacles)

// The object between the first "{" and the last "}"; throws LLMError::parseError
// without one, and with the decoder's reason when it does not decode.
AIGoalPlan parseGoalPlanJSON(const QString& reply);
