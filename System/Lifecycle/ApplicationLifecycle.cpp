/*
 * Two sources lead to update(): the application's state signal and an event filter on the
 * application that sees window events. update() works the phase out afresh each time, and
 * setPhase() drops a result equal to the current one, so listeners hear only of changes. The
 * constructor sets the first phase without a signal; a listener reads phase() for it.
 */
#include "System/Lifecycle/ApplicationLifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace ts {

namespace {
bool anyWindowShown() {
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow* w : windows)
        if (w->isVisible() && w->visibility() != QWindow::Minimized && w->type() != Qt::ToolTip &&
            w->type() != Qt::Popup)
            return true;
    return false;
}
}  // namespace

ApplicationLifecycle& ApplicationLifecycle::shared() {
    // The first call must come after the QGuiApplication exists, since only the constructor
    // connects to it.
    static ApplicationLifecycle* instance = new ApplicationLifecycle;
    return *instance;
}

ApplicationLifecycle::ApplicationLifecycle(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_phase = phaseFor(app->applicationState(), anyWindowShown());
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] { update(); });
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_terminating) return;
            m_terminating = true;
            Q_EMIT willTerminate();
        });
        app->installEventFilter(this);
    }
}

ScenePhase ApplicationLifecycle::phaseFor(Qt::ApplicationState state, bool shown) {
    // Visibility wins over the state: an active application whose windows are all minimised is in
    // the background.
    if (!shown) return ScenePhase::background;
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: return ScenePhase::background;
    }
    return ScenePhase::inactive;
}

void ApplicationLifecycle::update() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    setPhase(phaseFor(app->applicationState(), anyWindowShown()));
}

bool ApplicationLifecycle::eventFilter(QObject* watched, QEvent* event) {
    // Window shown, hidden or minimised: look again once the change has settled.
    if (watched->isWindowType()) {
        const auto type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange ||
            type == QEvent::Expose) {
            // Events of one turn, say a Show and its Expose, share one update. The flag is cleared
            // before update() runs, so events that its listeners cause queue another.
            if (!m_updateQueued) {
                m_updateQueued = true;
                QTimer::singleShot(0, this, [this] {
                    m_updateQueued = false;
                    update();
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationLifecycle::setPhase(ScenePhase phase) {
    if (phase == m_phase) return;
    const ScenePhase old = m_phase;
    // Stored before the signals, so slots that call phase() read the new value. Going from
    // background to active emits willEnterForeground, then phaseChanged.
    m_phase = phase;
    if (phase == ScenePhase::background) Q_EMIT didEnterBackground();
    if (old == ScenePhase::background) Q_EMIT willEnterForeground();
    Q_EMIT phaseChanged(phase);
}

}  // namespace ts

#include "moc_ApplicationLifecycle.cpp"
