#pragma once
// Plain texts and figures of the household for sharing and the chores screen.
#include "Tessaly/Organizer/ChoreStore.h"

#include <QDateTime>
#include <QList>
#include <utility>

// The week's roster: a heading, then one line per chore by title (whose turn, how
// often, when due).
QString choreRosterText(const QList<Chore>& chores, const QDateTime& now);

// Points per person for the completions of the last `days` days (the chores' current
// points each), every member listed; highest first, then by name.
QList<std::pair<QString, int>> effortPoints(const QList<Chore>& chores, const QStringList& members, int days,
                                            const QDateTime& now);
