#include "Tessaly/Design/Screens/WindowFitting.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ts::design {

namespace {

// The window manager's frame: known once the window was mapped; before that, a title
// bar of the style's height.
QMargins frameOf(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull()) return known;
    }
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

class WindowFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
                fitToScreen(widget);
        }
        return false;
    }
};

}  // namespace

void fitToScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QMargins frame = frameOf(window);
    const QRect available = screen->availableGeometry();
    const QRect inner = available.marginsRemoved(frame);
    if (inner.isEmpty()) return;
    const QSize fitted = window->size().boundedTo(inner.size()).expandedTo(window->minimumSize());
    if (fitted != window->size()) window->resize(fitted);
    // All of it on the screen: the frame's corner (a window's position) moves in as far as needed.
    const QSize outer = window->size().grownBy(frame);
    const QPoint at(
        std::clamp(window->x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
        std::clamp(window->y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (at != window->pos()) window->move(at);
}

QObject* fitWindowsToScreen() {
    auto* fitter = new WindowFitter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(fitter);
    return fitter;
}

}  // namespace ts::design
