#pragma once
// Follows the application's reload stamps ("WidgetReloads/<kind>.stamp" in the group
// container): a stamp that changes announces its kind. The folder is watched, with a
// check every second besides, so a stamp is seen within a second even where the
// watcher misses a replaced file.
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace tessaly_widgets {

class ReloadWatcher : public QObject {
    Q_OBJECT
public:
    explicit ReloadWatcher(QStringList kinds, QObject* parent = nullptr);

Q_SIGNALS:
    void reloadRequested(const QString& kind);

private:
    void check();

    QStringList m_kinds;
    QHash<QString, qint64> m_seen;  // last stamp per kind, -1: none
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
};

}  // namespace tessaly_widgets
