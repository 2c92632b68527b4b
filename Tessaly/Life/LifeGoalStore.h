#pragma once
// The one store of life goals, kept as a JSON array in "Life/goals.json" under the data
// folder, sealed like every record file. Every change goes through one call that also
// saves the whole list; screens never keep copies beyond an editor's working copy.
//
// A file that cannot be decoded is moved aside to "goals.json.unreadable" before the
// store starts empty, so the first save loses nothing. While the file cannot be read at
// all (the data key is locked), changes stay in memory and nothing is written over it.
// The store reads the file again after a backup restore and when protected data becomes
// available.
//
// The application's store reads on the worker pool. A change made while a read is out
// shows at once and is made again, goal by goal, on the list the read brings; nothing is
// written before it is back.
#include "Tessaly/Life/LifeGoal.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>

class SecureStore;
namespace ts {
class FileProtection;
}

class LifeGoalStore : public QObject {
    Q_OBJECT
public:
    static LifeGoalStore& shared();
    // <data folder>/Life/goals.json
    static QString defaultPath();

    // Loads the file at once, or on the worker pool when `inBackground` (the application's
    // store). `reloads` (may be null) runs the store's reload after a restore.
    LifeGoalStore(QString path, ts::FileProtection& protection, SecureStore* reloads = nullptr,
                  QObject* parent = nullptr, bool inBackground = false);

    const QList<LifeGoal>& goals() const { return m_goals; }
    QString path() const { return m_file.path(); }
    // The file exists but could not be read: changes are not written.
    bool isLocked() const { return m_file.isLocked(); }
    // A background read is out: the list is what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }

    // Replaces the whole list. False, and nothing changes, when a value is not finite.
    bool setGoals(QList<LifeGoal> goals);
    // Replaces the first goal with the same id in place, else appends it.
    bool upsert(const LifeGoal& goal);
    // Positions refer to the list before removal; others are ignored.
    void deleteAtOffsets(const QSet<int>& positions);
    // Values below 0 or not a number store 0; +infinity changes nothing.
    void setKeyResultValue(int goalIndex, int keyResultIndex, double value);
    void toggleMilestone(int goalIndex, const QString& milestone);
    // For the goals in `goalIds`: entered values (by key result id) replace the current
    // ones (0 below 0), and lastCheckIn becomes now even when nothing was entered. One save.
    void checkIn(const QSet<QUuid>& goalIds, const QHash<QUuid, double>& values, const QDateTime& now);

    // Writes the whole list; failures are logged and the list in memory keeps the change.
    // Nothing is written while a background read is out.
    void save();
    // Reads the file again (after a restore or an unlock), in the background when the store
    // reads so; `changed` follows once the list is in.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void load();
    void commit(QList<LifeGoal> goals);

    SealedRecordFile m_file;
    QList<LifeGoal> m_goals;
    bool m_inBackground = false;
    BackgroundLoad m_load;
};
