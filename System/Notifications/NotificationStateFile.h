#pragma once
// The notifications' one JSON file ("notifications.json" in its folder), shared by the
// application and the reminder agent. Every change runs under an exclusive lock on a
// separate lock file, reading the file afresh first, so the two processes never lose
// each other's changes and a due request is claimed by exactly one of them. The file
// holds the titles and bodies of reminders, so it is sealed like the records they come
// from (FileProtection); while its data key cannot be had it reads as empty and is
// never written, and a file that cannot be read is kept aside before it starts again.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/UiThreadCheck.h"
#include "System/Notifications/NotificationTypes.h"

#include <QUuid>
#include <atomic>
#include <functional>
#include <optional>

namespace ts::notifications {

// A request waiting to fire. The next fire time is the trigger's first time after
// `after` (the time it was added, or the last time it fired), computed whenever it
// is needed, so a trigger follows the local time zone in force.
struct PendingNotification {
    NotificationRequest request;
    QDateTime after;
    QUuid token;  // new for every addition and every firing: tells a claim from a later change
    bool operator==(const PendingNotification&) const = default;
};

struct NotificationState {
    QList<PendingNotification> pending;
    QList<DeliveredNotification> delivered;
    QList<NotificationCategory> categories;
    bool operator==(const NotificationState&) const = default;
};

TS_JSON_FIELDS(PendingNotification, request, after, token)
TS_JSON_FIELDS(NotificationState, pending, delivered, categories)

class NotificationStateFile {
public:
    NotificationStateFile(QString folder, FileProtection& protection);

    QString filePath() const;

    // The state as stored (empty when there is no file, or it cannot be read or opened).
    NotificationState read() const;
    // Reads, changes and writes the state under the exclusive lock. The change returns
    // false when it changed nothing (then nothing is written). False when the file
    // could not be written.
    bool update(const std::function<bool(NotificationState&)>& change);
    // The same, answering the state as it is afterwards: unavailable when the file could
    // not be read or opened (then nothing was changed), and whether a change was written.
    struct Outcome {
        bool available = false;
        bool written = false;  // also true when the change changed nothing
        NotificationState state;
    };
    Outcome apply(const std::function<bool(NotificationState&)>& change);

    // The UI thread never reads or writes the file: the notification centre keeps the
    // state in memory and does that on its worker. A call made on the main thread of an
    // application with windows is reported to the handler (the tests fail on it); without
    // one, a warning is logged once per kind of call.
    static bool onUiThread();
    // Returns the handler it replaces.
    static std::function<void(const QString& call)> setUiThreadCallHandler(
        std::function<void(const QString& call)> handler);
    // While one lives, the UI thread counts as a worker (tests that seed or inspect the file).
    class UiThreadCallsAllowed : public UiThreadCheck::Allowed {
    public:
        UiThreadCallsAllowed();
    };

private:
    std::optional<NotificationState> load() const;
    bool save(const NotificationState& state) const;

    QString m_folder;
    FileProtection& m_protection;
    std::atomic_bool m_temporariesCleared{false};
};

// Holds an flock(2) lock on a file for its lifetime.
class FileLock {
public:
    enum class Mode { shared, exclusive };
    FileLock() = default;  // holds nothing
    // Blocks until the lock is held (or the file cannot be opened).
    FileLock(const QString& path, Mode mode);
    // Does not block: check held().
    static FileLock tryLock(const QString& path, Mode mode);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    bool held() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

}  // namespace ts::notifications
