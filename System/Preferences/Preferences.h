#pragma once
// The typed preference store: one JSON file per suite under the config folder.
// Each value keeps its type (bool, integer, double, text, data, date, array,
// dictionary), so a stored false, a missing key and the text "false" stay apart.
// A file that cannot be opened or parsed is moved aside ("<file>.unreadable") before
// the store starts empty; it is never overwritten.
//
// A change is made in memory and read back at once; the file is written by the
// preferences' writer thread (atomically and synced), in order, once for a burst of
// changes, and not at all when nothing changed. flush() and written() wait for it (an
// intent's answer, quitting: termination signals included, the end of the process,
// destroying the store and opening another store on the same file write what is due).
// A write that fails is undone in memory (the values go back to what the file holds)
// and told to the onWriteFailed() listener; it is never written later unasked.
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace ts {

class Preferences : public QObject {
    Q_OBJECT
public:
    // The standard suite and named suites (for example the application group) of the
    // current data folder. Instances live for the whole process.
    static Preferences& standard();
    static Preferences& suite(const QString& name);
    // Deletes a named suite's values and its file.
    static void removeSuite(const QString& name);

    // A store on its own file (tests).
    explicit Preferences(QString filePath, QObject* parent = nullptr);

    // While one is open on a thread, the changes made there are written when the
    // outermost one closes (a burst of settings in one write).
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    QString filePath() const { return m_path; }

    bool contains(const QString& key) const;
    QStringList keys() const;
    // The stored value as it was set: bool, qint64, double, QString, QByteArray,
    // QDateTime, QVariantList or QVariantMap; invalid when absent.
    QVariant value(const QString& key) const;

    // Typed reads: nothing when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;  // an integer only
    std::optional<double> doubleValue(const QString& key) const;   // a double or an integer
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const;

    bool boolValue(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    qint64 integerValue(const QString& key, qint64 fallback) const { return integerValue(key).value_or(fallback); }
    double doubleValue(const QString& key, double fallback) const { return doubleValue(key).value_or(fallback); }
    QString stringValue(const QString& key, const QString& fallback) const {
        return stringValue(key).value_or(fallback);
    }

    // Stores the value (types as for value(); int, QStringList and QJsonValue-free
    // variants are converted). An unsupported type, a non-finite double and a key (or a
    // dictionary's key) holding a NUL character are refused: false, with a warning logged.
    // A value equal to the stored one changes nothing.
    bool set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void removeAll();
    // Moves on with every change of any value (and with a reload): what was derived from
    // the values under an equal number is still current.
    quint64 generation() const;
    // generation() less the changes of this one key: moves on with every change of any
    // other value (and with a reload or removeAll), not with the key's own changes. For what
    // is derived from every value but one that is written often (a log kept here).
    quint64 generationWithout(const QString& key) const;
    // Reads the file again (another process may have written it).
    void reload();
    // Waits until every change made before the call is written (on the calling thread
    // when the writer has not written it yet); false when the write failed.
    bool flush();
    // flush() for every store of the process.
    static void flushAll();
    // Finishes once every change made before the call, in any store, is written or was
    // refused: for callers outside the window, which must not block its thread.
    static QFuture<void> written();

    // A write that failed: the file, why, and the keys whose changes were undone.
    struct WriteFailure {
        QString path;
        QString why;
        QStringList keys;
    };
    // Hears of every failed write of the process, on the thread that wrote; one
    // listener, the last given.
    static void onWriteFailed(std::function<void(const WriteFailure& failure)> sink);

    // A file that could not be read: where it was moved aside, or nothing when it could
    // not be moved (then it is never written for the life of its store).
    struct Unreadable {
        QString path;
        std::optional<QString> keptAs;
    };
    // Hears of every such file of the process (those found already at once, then each as
    // it is found, on the thread that found it); one listener, the last given.
    static void onUnreadable(std::function<void(const Unreadable& file)> sink);

    ~Preferences() override;

Q_SIGNALS:
    void changed(const QString& key);

private:
    void load();
    static void reportUnreadable(const Unreadable& file);
    // m_mutex held: a write is due (after a change of this key, or of all when null); true
    // when the file may be written.
    bool changedLocked(const QString* key);
    void queueWrite();
    // Writes what is due, if anything; false when the write failed (m_writeMutex not held).
    bool writeDue();
    // m_mutex held: puts back what the file holds for the keys a failed write carried and
    // that did not change since; answers those keys.
    QStringList undoLocked(const QVariantMap& written, quint64 generation);
    friend class PreferenceWriter;

    QString m_path;
    mutable QMutex m_mutex;  // guards the fields below; held only for memory work
    QVariantMap m_values;
    bool m_frozen = false;                   // the file could not be read nor moved aside: never written
    quint64 m_generation = 0;                // moves on with every change
    QHash<QString, quint64> m_keyChanges;    // changes of each key on its own (set, remove)
    QHash<QString, quint64> m_keyChangedAt;  // the generation of each key's last change
    quint64 m_allChangedAt = 0;              // the generation of the last change of every key
    quint64 m_failedAt = 0;                  // the generation of the last write that failed
    bool m_failedSinceFlush = false;         // a write failed since flush() last answered
    QVariantMap m_onDisk;                    // what the file holds; changed under m_writeMutex too
    mutable QString m_askedKey;              // the key generationWithout was last asked about
    mutable quint64 m_askedKeyChanges = 0;   // and its count in m_keyChanges
    // Held by a write from its snapshot to its rename, so writes land in order.
    QMutex m_writeMutex;
    quint64 m_writtenGeneration = 0;  // guarded by m_mutex: written or undone up to here
};

}  // namespace ts
