#include "Tessaly/Design/Screens/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

namespace ts::design {

namespace {

constexpr const char* kPainted = "ts.firstFramePainted";
constexpr const char* kWatcher = "ts.firstFrameWatcher";
constexpr int kFallbackMs = 1000;

using Waiting = std::vector<std::pair<QPointer<const QObject>, std::function<void()>>>;

// Windows whose first frame is awaited, and the work that waits for the first of them.
int pendingWindows = 0;
Waiting& waitingForAnyWindow() {
    static Waiting waiting;
    return waiting;
}

// Work released by first frames, run one item a turn of the event loop, after a turn
// in which what the paint itself queued runs: the items would otherwise all run in
// one pass of the loop, which then answers nothing else until the last is done.
Waiting& released() {
    static Waiting waiting;
    return waiting;
}
bool draining = false;

void runNextReleased() {
    Waiting& queue = released();
    while (!queue.empty()) {
        auto [context, work] = std::move(queue.front());
        queue.erase(queue.begin());
        if (!context) continue;
        work();
        break;
    }
    if (queue.empty())
        draining = false;
    else
        QTimer::singleShot(0, QCoreApplication::instance(), runNextReleased);
}

void handOut(Waiting waiting) {
    if (waiting.empty()) return;
    Waiting& queue = released();
    for (auto& item : waiting) queue.push_back(std::move(item));
    if (std::exchange(draining, true)) return;
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { QTimer::singleShot(0, QCoreApplication::instance(), runNextReleased); });
}

// Watches one window for its first paint and then hands out the waiting work.
class FirstFrameWatcher : public QObject {
public:
    explicit FirstFrameWatcher(QWidget* window) : QObject(window), m_window(window) {
        ++pendingWindows;
        window->installEventFilter(this);
        QTimer::singleShot(kFallbackMs, this, [this] { release(); });
    }
    ~FirstFrameWatcher() override {
        // A window gone before it painted awaits nothing any more.
        if (m_released || --pendingWindows > 0) return;
        if (QCoreApplication::instance()) handOut(std::exchange(waitingForAnyWindow(), {}));
    }

    static FirstFrameWatcher* of(QWidget* window) {
        if (auto* watcher = static_cast<FirstFrameWatcher*>(window->property(kWatcher).value<QObject*>()))
            return watcher;
        auto* watcher = new FirstFrameWatcher(window);
        window->setProperty(kWatcher, QVariant::fromValue(static_cast<QObject*>(watcher)));
        return watcher;
    }

    void add(const QObject* context, std::function<void()> work) {
        m_waiting.push_back({QPointer<const QObject>(context), std::move(work)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint) release();
        return QObject::eventFilter(watched, event);
    }

private:
    void release() {
        if (m_released) return;
        m_released = true;
        --pendingWindows;
        m_window->setProperty(kPainted, true);
        m_window->setProperty(kWatcher, QVariant());
        m_window->removeEventFilter(this);
        handOut(std::exchange(m_waiting, {}));
        handOut(std::exchange(waitingForAnyWindow(), {}));
        deleteLater();
    }

    QWidget* m_window;
    Waiting m_waiting;
    bool m_released = false;
};

// Watches a window for its first exposure that shows it, then runs its work and goes.
class FirstExposureWatcher : public QObject {
public:
    FirstExposureWatcher(QWindow* window, const QObject* context, std::function<void()> work)
        : QObject(window), m_window(window), m_context(context), m_work(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed() && m_work) {
            m_window->removeEventFilter(this);
            if (m_context) std::exchange(m_work, nullptr)();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow* m_window;
    QPointer<const QObject> m_context;
    std::function<void()> m_work;
};

}  // namespace

void atFirstExposure(QWidget* widget, const QObject* context, std::function<void()> work) {
    QWindow* handle = widget->window()->windowHandle();
    if (!handle || hasPaintedFirstFrame(widget)) return;
    new FirstExposureWatcher(handle, context, std::move(work));
}

bool hasPaintedFirstFrame(const QWidget* widget) { return widget->window()->property(kPainted).toBool(); }

void afterFirstFrame(const QWidget* widget, const QObject* context, std::function<void()> work) {
    if (hasPaintedFirstFrame(widget)) {
        work();
        return;
    }
    FirstFrameWatcher::of(widget->window())->add(context, std::move(work));
}

void awaitFirstFrame(QWidget* window) {
    if (!hasPaintedFirstFrame(window)) FirstFrameWatcher::of(window->window());
}

void afterPendingFirstFrame(const QObject* context, std::function<void()> work) {
    if (pendingWindows == 0) {
        work();
        return;
    }
    waitingForAnyWindow().push_back({QPointer<const QObject>(context), std::move(work)});
}

}  // namespace ts::design
