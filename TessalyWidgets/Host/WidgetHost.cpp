/*
 * Keeps a list of placed widgets in step with their windows, their reload timers and a JSON file
 * on disk. Placements come in through restore() or place(), and show() gives each a window keyed
 * by its id; render() then asks the bundle for a fresh view and sets the next reload. Window
 * signals lead back to remove() and moved(), which change the list and save it. Reload requests,
 * lock changes and timers all end in render(), which replaces a view whole.
 */
#include "TessalyWidgets/Host/WidgetHost.h"

#include "System/Paths/Paths.h"
#include "TessalyWidgets/Host/ReloadWatcher.h"
#include "TessalyWidgets/Host/ScreenLockWatcher.h"
#include "TessalyWidgets/Host/WidgetWindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>

namespace tessaly_widgets {

namespace {

QJsonObject toJson(const WidgetPlacement& p) {
    return {{"id", p.id.toString(QUuid::WithoutBraces)},
            {"kind", p.kind},
            {"family", familyName(p.family)},
            {"x", p.position.x()},
            {"y", p.position.y()}};
}

// An entry is taken only when id, family, kind and both coordinates are usable, so a damaged one
// is skipped without costing the others. The isDouble checks matter because toInt() alone would
// turn a missing coordinate into 0.
std::optional<WidgetPlacement> fromJson(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    const QUuid id = QUuid::fromString(o.value(QStringLiteral("id")).toString());
    const std::optional<WidgetFamily> family = familyNamed(o.value(QStringLiteral("family")).toString());
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (id.isNull() || !family || kind.isEmpty() || !o.value(QStringLiteral("x")).isDouble() ||
        !o.value(QStringLiteral("y")).isDouble())
        return std::nullopt;
    return WidgetPlacement{id, kind, *family,
                           QPoint(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt())};
}

}  // namespace

QString WidgetHost::defaultPlacementsFile() {
    return QDir(ts::paths::configFolder()).filePath(QStringLiteral("widget-placements.json"));
}

WidgetHost::WidgetHost(WidgetBundle& bundle, WidgetActions& actions, QString placementsFile, QObject* parent)
    : QObject(parent), m_bundle(bundle), m_actions(actions), m_file(std::move(placementsFile)) {
    QStringList kinds;
    for (const WidgetDescription& d : m_bundle.widgets()) kinds << d.kind;
    m_reloads = new ReloadWatcher(kinds, this);
    connect(m_reloads, &ReloadWatcher::reloadRequested, this, &WidgetHost::reloadKind);
}

// The windows have no parent widget, so the host has to delete them itself. One that is already
// gone reads as null, and deleting null does nothing.
WidgetHost::~WidgetHost() {
    for (const QPointer<WidgetWindow>& window : m_windows) delete window.data();
}

// Takes the current state first, since the signal covers only what changes after the connection.
// Call it before restore() so the first views are already drawn for the right state.
void WidgetHost::setLockWatcher(ScreenLockWatcher* watcher) {
    m_locked = watcher->isLocked();
    connect(watcher, &ScreenLockWatcher::lockedChanged, this, [this](bool locked) {
        m_locked = locked;
        reloadAll();
    });
    reloadAll();
}

void WidgetHost::restore() {
    QFile file(m_file);
    if (!file.exists()) return;
    QJsonParseError error;
    // At most 1 MiB is read; an array cut off there no longer parses and is kept aside too.
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.read(1 << 20), &error) : QJsonDocument();
    if (!document.isArray()) {
        // Kept aside, never overwritten unread.
        file.close();
        ts::paths::keepAside(m_file);
        return;
    }
    for (const QJsonValue& value : document.array())
        if (const std::optional<WidgetPlacement> placement = fromJson(value)) {
            m_placements << *placement;
            show(*placement);
        }
}

WidgetWindow* WidgetHost::window(const QUuid& id) const { return m_windows.value(id).data(); }

std::optional<QUuid> WidgetHost::place(const QString& kind, WidgetFamily family, std::optional<QPoint> position) {
    bool offered = false;
    for (const WidgetDescription& d : m_bundle.widgets())
        if (d.kind == kind && d.families.contains(family)) offered = true;
    if (!offered) return std::nullopt;
    if (!position) {
        // Cascaded from the top left of the primary screen's free area.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
        // Steps by 24 pixels per widget already placed and starts over after ten: with 3 placed
        // the offset is 40 + 72 = 112 both ways, with 10 it is 40 again.
        position = origin + QPoint(40, 40) + QPoint(24, 24) * int(m_placements.size() % 10);
    }
    const WidgetPlacement placement{QUuid::createUuid(), kind, family, *position};
    m_placements << placement;
    save();
    show(placement);
    Q_EMIT placementsChanged();
    return placement.id;
}

void WidgetHost::remove(const QUuid& id) {
    const auto count = m_placements.removeIf([&](const WidgetPlacement& p) { return p.id == id; });
    if (count == 0) return;
    // Deleted later because the request can come from this window's own event handler, and id may
    // refer to the window's own member, which is still read below.
    if (QPointer<WidgetWindow> window = m_windows.take(id)) window->deleteLater();
    delete m_reloadTimers.take(id);
    save();
    Q_EMIT placementsChanged();
}

void WidgetHost::moved(const QUuid& id, const QPoint& position) {
    for (WidgetPlacement& p : m_placements)
        if (p.id == id) p.position = position;
    save();
}

void WidgetHost::reloadKind(const QString& kind) {
    for (const WidgetPlacement& p : m_placements)
        if (p.kind == kind) render(p);
    Q_EMIT kindReloaded(kind);
}

void WidgetHost::reloadAll() {
    for (const WidgetPlacement& p : m_placements) render(p);
    for (const WidgetDescription& d : m_bundle.widgets()) Q_EMIT kindReloaded(d.kind);
}

void WidgetHost::show(const WidgetPlacement& placement) {
    auto* window = new WidgetWindow(placement.id, placement.family);
    window->setWindowTitle(placement.kind);
    connect(window, &WidgetWindow::removeRequested, this, &WidgetHost::remove);
    connect(window, &WidgetWindow::moved, this, &WidgetHost::moved);
    connect(window, &WidgetWindow::galleryRequested, this, &WidgetHost::galleryRequested);
    // Must come before render(), which finds the window through this map and does nothing without
    // an entry.
    m_windows.insert(placement.id, window);
    render(placement);
    window->move(placement.position);
    window->show();
}

void WidgetHost::render(const WidgetPlacement& placement) {
    WidgetWindow* window = m_windows.value(placement.id).data();
    if (!window) return;
    const WidgetContext context{placement.family, false, m_locked};
    std::optional<WidgetTimeline> timeline = m_bundle.timeline(placement.kind, context, m_actions);
    if (!timeline) return;
    window->setView(timeline->view);
    // A render for another reason also replaces the pending timer, so a widget has at most one.
    delete m_reloadTimers.take(placement.id);
    if (timeline->reloadAt) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        // A date already past gives 0 and fires at once from the event loop; a wait beyond the int
        // range, just under 25 days, is cut to it and the widget is drawn early.
        const qint64 wait = std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(*timeline->reloadAt));
        timer->setInterval(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
        const QUuid id = placement.id;
        // Captures the id and looks the placement up again, since the list may have changed by the
        // time the timer fires.
        connect(timer, &QTimer::timeout, this, [this, id] {
            for (const WidgetPlacement& p : m_placements)
                if (p.id == id) render(p);
        });
        m_reloadTimers.insert(placement.id, timer);
        timer->start();
    }
}

void WidgetHost::save() {
    QJsonArray array;
    for (const WidgetPlacement& p : m_placements) array.append(toJson(p));
    ts::paths::writeFileAtomically(m_file, QJsonDocument(array).toJson());
}

}  // namespace tessaly_widgets
