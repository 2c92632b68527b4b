/*
 * Compares each kind's reload stamp with the last one seen, on folder changes and on a timer, and
 * emits a signal for those that differ.
 */
#include "TessalyWidgets/Host/ReloadWatcher.h"

#include "System/Widgets/WidgetCenter.h"

#include <QDir>
#include <QFileInfo>

namespace tessaly_widgets {

namespace {
qint64 stampOf(const QString& kind) {
    const std::optional<QDateTime> last = ts::WidgetCenter::lastReload(kind);
    return last ? last->toMSecsSinceEpoch() : -1;
}
}  // namespace

ReloadWatcher::ReloadWatcher(QStringList kinds, QObject* parent) : QObject(parent), m_kinds(std::move(kinds)) {
    // Starting from the present stamps keeps earlier reloads from being announced.
    for (const QString& kind : m_kinds) m_seen.insert(kind, stampOf(kind));
    if (!m_kinds.isEmpty()) {
        const QString folder = QFileInfo(ts::WidgetCenter::stampPath(m_kinds.first())).path();
        // The watcher cannot add a path that does not exist, so the folder is made first.
        QDir().mkpath(folder);
        m_watcher.addPath(folder);
    }
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ReloadWatcher::check);
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &ReloadWatcher::check);
    m_poll.start();
}

void ReloadWatcher::check() {
    for (const QString& kind : m_kinds) {
        const qint64 stamp = stampOf(kind);
        if (stamp == m_seen.value(kind)) continue;
        // Recorded before emitting, so a check run during a slot does not announce it twice.
        m_seen.insert(kind, stamp);
        Q_EMIT reloadRequested(kind);
    }
}

}  // namespace tessaly_widgets
