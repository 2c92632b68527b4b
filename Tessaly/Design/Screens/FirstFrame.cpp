#include "Tessaly/Design/Screens/FirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace ts::design {

namespace {

constexpr const char* kPainted = "ts.firstFramePainted";
constexpr const char* kWatcher = "ts.firstFrameWatcher";
constexpr int kFallbackMs = 1000;

// Watches one window for its first paint and then hands out the waiting work.
class FirstFrameWatcher : public QObject {
public:
    explicit FirstFrameWatcher(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
        QTimer::singleShot(kFallbackMs, this, [this] { release(); });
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
        m_window->setProperty(kPainted, true);
        m_window->setProperty(kWatcher, QVariant());
        m_window->removeEventFilter(this);
        // Two turns of the event loop: what the paint itself queued runs first.
        QTimer::singleShot(0, m_window, [waiting = std::move(m_waiting)]() mutable {
            for (auto& [context, work] : waiting)
                if (context) QTimer::singleShot(0, context, std::move(work));
        });
        m_waiting.clear();
        deleteLater();
    }

    QWidget* m_window;
    std::vector<std::pair<QPointer<const QObject>, std::function<void()>>> m_waiting;
};

}  // namespace

bool hasPaintedFirstFrame(const QWidget* widget) { return widget->window()->property(kPainted).toBool(); }

void afterFirstFrame(const QWidget* widget, const QObject* context, std::function<void()> work) {
    if (hasPaintedFirstFrame(widget)) {
        work();
        return;
    }
    FirstFrameWatcher::of(widget->window())->add(context, std::move(work));
}

}  // namespace ts::design
