#pragma once
// What the window tells the user about the stored data: stores that cannot be opened
// (and why), the writes refused meanwhile, and damaged data kept aside. The stores
// report here from any thread; changed() comes on the object's thread.
//
// A store that cannot be opened refuses every write, so that a file it could not read
// is never replaced: the notice says so and what the user can do about it (unlock the
// keyring; restore a backup, or start fresh with the old files kept aside).
#include "System/FileProtection/FileProtection.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SecureStore;

class DataNotices : public QObject {
    Q_OBJECT
public:
    struct Lock {
        ts::KeyProblem problem = ts::KeyProblem::none;
        QString reason;  // for the log and the command line, never a secret
        bool operator==(const Lock&) const = default;
    };
    struct KeptAside {
        QString store;   // the store's key or name
        QString keptAs;  // the path of the old bytes
        bool operator==(const KeptAside&) const = default;
    };

    static DataNotices& shared();
    explicit DataNotices(QObject* parent = nullptr);

    // A store's lock, or nothing when it opens again.
    void setLocked(const QString& store, std::optional<Lock> lock);
    // The lock to tell the user about: a key that is lost or not the files' before a
    // locked keyring; nothing while every store opens or the key is only being loaded.
    std::optional<Lock> lock() const;

    // A write to `item` refused because its store cannot be opened.
    void writeRefused(const QString& store, const QString& item);
    // A change to `item` whose file could not be written (`why`: a full disk, a folder that
    // cannot be written); counted with the refused writes, and told with the changes not
    // saved at the last quit.
    void writeFailed(const QString& item, const QString& why);
    quint64 refusedWrites() const;
    // "the change was not saved: ..." for the last refused write.
    QString lastRefusal() const;
    // A function that answers, when called later, why a write refused since now was
    // refused, or nothing when none was (an intent's changes, say).
    std::function<std::optional<QString>()> watchRefusals();

    void keptAside(const QString& store, const QString& keptAs);
    QList<KeptAside> keptAsideItems() const;
    void dismissKeptAside();

    // Stores whose changes the last quit could not write (named by SecureStore::storeName).
    void setNotSavedAtLastQuit(const QStringList& stores);
    QStringList notSavedAtLastQuit() const;
    // Dismisses those and the writes that failed.
    void dismissNotSaved();
    // "Changes to habit tracker habits and chief of staff were not saved when Tessaly last
    // quit: …" and "Changes to document drafts could not be saved: …", or nothing to tell.
    QString notSavedText() const;

    // The notice's texts.
    static QString lockTitle();
    static QString lockText(const Lock& lock);
    // True when starting fresh can help (not a locked keyring).
    static bool offersStartFresh(const Lock& lock);
    // True when a backup can be restored now: a key is at hand to seal what it restores.
    static bool offersRestore(const Lock& lock);
    QString keptAsideText() const;

Q_SIGNALS:
    void changed();

private:
    void announce();

    mutable QMutex m_mutex;
    QMap<QString, Lock> m_locks;
    quint64 m_refused = 0;
    QString m_lastRefusal;
    QList<KeptAside> m_keptAside;
    QStringList m_notSaved;
    QMap<QString, QString> m_unwritten;  // store -> why its last failed write failed
};

namespace ts::data {

// Where "start fresh" keeps the old files: beside the data folder, named by the time.
QString keptFolderFor(const QString& dataFolder, const QDateTime& now);

// Starts afresh when the stored data cannot be opened: on a worker, the sealed files of
// the data folder that the key does not open (and an unusable key) move to a folder
// beside it, then, on the main thread, the stores unlock and reload and `done` hears
// where the files went, or why nothing moved.
struct StartFreshOutcome {
    bool ok = false;
    int moved = 0;
    QString keptFolder;
    QString error;
};
void startFresh(std::function<void(StartFreshOutcome)> done);
void startFresh(SecureStore& store, ts::FileProtection& protection, const QString& dataFolder,
                std::function<void(StartFreshOutcome)> done);

}  // namespace ts::data
