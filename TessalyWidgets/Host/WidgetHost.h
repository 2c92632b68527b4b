#pragma once
// The widget host: the placed widgets, each a frameless window kept below the others and
// sized by its family, their placements in the host's own file, and their timelines,
// renewed at their reload dates, at once when the application stamps their kind, and
// when the screen locks or unlocks (privacy-sensitive parts are hidden while locked).
#include "TessalyWidgets/WidgetBundle.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

class QTimer;

namespace tessaly_widgets {

class ReloadWatcher;
class ScreenLockWatcher;
class WidgetWindow;

struct WidgetPlacement {
    QUuid id;
    QString kind;
    WidgetFamily family = WidgetFamily::systemSmall;
    QPoint position;
    bool operator==(const WidgetPlacement&) const = default;
};

class WidgetHost : public QObject {
    Q_OBJECT
public:
    // The placements file: "widget-placements.json" in the configuration folder.
    static QString defaultPlacementsFile();

    WidgetHost(WidgetBundle& bundle, WidgetActions& actions, QString placementsFile = defaultPlacementsFile(),
               QObject* parent = nullptr);
    ~WidgetHost() override;

    WidgetBundle& bundle() { return m_bundle; }
    WidgetActions& actions() { return m_actions; }
    // Follows the screen saver's lock state from now on.
    void setLockWatcher(ScreenLockWatcher* watcher);
    bool isLocked() const { return m_locked; }

    // Reads the placements and shows their windows; an unreadable file is kept aside.
    void restore();
    const QList<WidgetPlacement>& placements() const { return m_placements; }
    WidgetWindow* window(const QUuid& id) const;

    // Places a widget of the kind and family (refused for a family the kind lacks).
    std::optional<QUuid> place(const QString& kind, WidgetFamily family, std::optional<QPoint> position = std::nullopt);
    void remove(const QUuid& id);
    void moved(const QUuid& id, const QPoint& position);
    // Builds the entries of every placed widget of the kind anew (and says so, for the
    // gallery's previews).
    void reloadKind(const QString& kind);
    void reloadAll();

Q_SIGNALS:
    void galleryRequested();
    void placementsChanged();
    void kindReloaded(const QString& kind);

private:
    void show(const WidgetPlacement& placement);
    void render(const WidgetPlacement& placement);
    void save();

    WidgetBundle& m_bundle;
    WidgetActions& m_actions;
    QString m_file;
    QList<WidgetPlacement> m_placements;
    QHash<QUuid, QPointer<WidgetWindow>> m_windows;
    QHash<QUuid, QTimer*> m_reloadTimers;
    ReloadWatcher* m_reloads = nullptr;
    bool m_locked = false;
};

}  // namespace tessaly_widgets
