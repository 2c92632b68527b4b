/*
 * Holds the list of goals in memory and keeps it in step with one JSON file. Each edit copies the
 * list, changes the copy and hands it to commit, which replaces the list, emits changed and saves.
 * Loading may run in the background, so edits made while a read is out are recorded and applied
 * again to the goals it brings, and saving waits until then. Refused or empty edits return before
 * commit and so cause neither a signal nor a write.
 */
#include "Tessaly/Life/LifeGoalStore.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/RecordChanges.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Non-finite entries can never be saved again; the sound value for an entered number.
std::optional<double> enteredValue(double value) {
    // Negative infinity also ends here as 0, while positive infinity gives no value and the
    // callers keep the old number.
    if (std::isnan(value) || value < 0) return 0.0;
    if (std::isinf(value)) return std::nullopt;
    return value;
}

bool allFinite(const QList<LifeGoal>& goals) {
    return std::all_of(goals.begin(), goals.end(), [](const LifeGoal& g) { return g.hasFiniteValues(); });
}

}  // namespace

LifeGoalStore& LifeGoalStore::shared() {
    // Created on first use and never deleted, so it stays valid until the process ends. It is the
    // store that loads in the background.
    static LifeGoalStore* instance =
        new LifeGoalStore(defaultPath(), ts::FileProtection::standard(), &SecureStore::shared(), nullptr, true);
    return *instance;
}

QString LifeGoalStore::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Life/goals.json"));
}

LifeGoalStore::LifeGoalStore(QString path, ts::FileProtection& protection, SecureStore* reloads, QObject* parent,
                             bool inBackground)
    : QObject(parent),
      m_file(std::move(path), protection, QStringLiteral("LifeGoalStore")),
      m_inBackground(inBackground) {
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

void LifeGoalStore::load() {
    // The goals shown when the read is handed over.
    const auto shown = std::make_shared<QList<LifeGoal>>();
    // The predicate makes finite numbers a condition for accepting the goals read. The two
    // callbacks share the previous list through a shared pointer: the first swaps in the new
    // goals, or an empty list if there are none, and the second compares against what was there
    // before.
    m_load.readFile<QList<LifeGoal>>(
        this, m_inBackground, m_file, [](const QList<LifeGoal>& goals) { return allFinite(goals); },
        [shown](LifeGoalStore& self, std::optional<QList<LifeGoal>> goals) {
            *shown = std::exchange(self.m_goals, std::move(goals).value_or(QList<LifeGoal>()));
        },
        [shown](LifeGoalStore& self, bool changedMeanwhile) {
            // Edits made during the read were held back by save(), so they are written now, once
            // they sit on top of the loaded goals.
            if (changedMeanwhile) self.save();
            // Those who read the list while the read was out hear of what it changed.
            if (self.m_inBackground && self.m_goals != *shown) Q_EMIT self.changed();
        });
}

void LifeGoalStore::reload() {
    load();
    // Without a background read the new list is already in place here, so the signal is sent
    // directly. Otherwise the load callback sends it, and only if the list differs.
    if (!m_inBackground) Q_EMIT changed();
}

void LifeGoalStore::commit(QList<LifeGoal> goals) {
    // While a read is out, what the change did to the goals shown is made again on the
    // goals it brings.
    if (m_load.isLoading()) {
        // The difference must be taken before m_goals is replaced below, as it needs both the old
        // and the new list.
        const auto change = RecordChanges<LifeGoal>::between(m_goals, goals);
        m_load.keep([this, change] { change.applyTo(m_goals, RecordChanges<LifeGoal>::Added::atEnd); });
    }
    m_goals = std::move(goals);
    Q_EMIT changed();
    save();
}

bool LifeGoalStore::setGoals(QList<LifeGoal> goals) {
    if (!allFinite(goals)) return false;
    commit(std::move(goals));
    return true;
}

bool LifeGoalStore::upsert(const LifeGoal& goal) {
    if (!goal.hasFiniteValues()) return false;
    QList<LifeGoal> goals = m_goals;
    auto it = std::find_if(goals.begin(), goals.end(), [&](const LifeGoal& g) { return g.id == goal.id; });
    // A known id is replaced in place and keeps its position, on which the index-based edits rely;
    // a new one goes to the end.
    if (it != goals.end())
        *it = goal;
    else
        goals.append(goal);
    commit(std::move(goals));
    return true;
}

void LifeGoalStore::deleteAtOffsets(const QSet<int>& positions) {
    QList<LifeGoal> kept;
    for (int i = 0; i < m_goals.size(); ++i)
        if (!positions.contains(i)) kept.append(m_goals.at(i));
    // Positions outside the list match nothing, so an equal size means nothing was deleted.
    if (kept.size() == m_goals.size()) return;
    commit(std::move(kept));
}

void LifeGoalStore::setKeyResultValue(int goalIndex, int keyResultIndex, double value) {
    if (goalIndex < 0 || goalIndex >= m_goals.size()) return;
    if (keyResultIndex < 0 || keyResultIndex >= m_goals.at(goalIndex).keyResults.size()) return;
    const std::optional<double> stored = enteredValue(value);
    if (!stored) return;
    QList<LifeGoal> goals = m_goals;
    goals[goalIndex].keyResults[keyResultIndex].current = *stored;
    commit(std::move(goals));
}

void LifeGoalStore::toggleMilestone(int goalIndex, const QString& milestone) {
    if (goalIndex < 0 || goalIndex >= m_goals.size()) return;
    QList<LifeGoal> goals = m_goals;
    QSet<QString>& done = goals[goalIndex].completedMilestones;
    // remove returns false when the text was not in the set, which makes this pair of calls a
    // toggle.
    if (!done.remove(milestone)) done.insert(milestone);
    commit(std::move(goals));
}

// Stamps every matching goal as checked in, even when no value was entered for it, which restarts
// the week that goalsDueForCheckIn measures. Key results without a usable value keep their current
// number. All goals go through one commit, so listeners hear of one change.
void LifeGoalStore::checkIn(const QSet<QUuid>& goalIds, const QHash<QUuid, double>& values, const QDateTime& now) {
    QList<LifeGoal> goals = m_goals;
    bool matched = false;
    for (LifeGoal& goal : goals) {
        if (!goalIds.contains(goal.id)) continue;
        matched = true;
        for (KeyResult& kr : goal.keyResults) {
            const auto entered = values.constFind(kr.id);
            if (entered == values.constEnd()) continue;
            if (const std::optional<double> stored = enteredValue(*entered)) kr.current = *stored;
        }
        goal.lastCheckIn = now;
    }
    if (matched) commit(std::move(goals));
}

void LifeGoalStore::save() {
    if (m_load.isLoading()) return;  // nothing replaces the file before it is read
    QString error;
    // If encoding fails there are no bytes, and the file object receives the error text along with
    // the empty result.
    const std::optional<QByteArray> bytes = ts::json::encode(m_goals, &error);
    m_file.write(bytes, error);
}

#include "moc_LifeGoalStore.cpp"
