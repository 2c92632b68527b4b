#include "Tessaly/Design/Screens/WindowFitting.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QVariant>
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

constexpr const char* kFittedFrame = "ts_fittedFrame";
// Set from the show until the window manager's frame is known: a placement meanwhile that
// runs off the screen (a cascade below a panel) is fitted again.
constexpr const char* kAwaitingPlacement = "ts_awaitingPlacement";

bool isOnScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return true;
    return screen->availableGeometry().contains(QRect(window->pos(), window->size().grownBy(frameOf(window))));
}

bool isFittedWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// Fits the window when it is shown, and again once the window manager's frame is known
// (it arrives after the window is mapped, with the window's first moves), so the
// estimated title bar of the first fit is replaced by the real decorations.
class WindowFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Move) || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!isFittedWindow(widget)) return false;
        if (type == QEvent::Show) {
            fitToScreen(widget);
            widget->setProperty(kFittedFrame, QVariant::fromValue(frameOf(widget)));
            widget->setProperty(kAwaitingPlacement, true);
            return false;
        }
        const QWindow* handle = widget->windowHandle();
        if (widget->property(kAwaitingPlacement).toBool()) {
            if (handle && !handle->frameMargins().isNull()) widget->setProperty(kAwaitingPlacement, false);
            if (!isOnScreen(widget)) {
                widget->setProperty(kFittedFrame, QVariant::fromValue(frameOf(widget)));
                fitToScreen(widget);
                return false;
            }
        }
        const QVariant fitted = widget->property(kFittedFrame);
        if (!fitted.isValid() || !handle || handle->frameMargins().isNull()) return false;
        const QMargins frame = handle->frameMargins();
        if (fitted.value<QMargins>() == frame) return false;
        widget->setProperty(kFittedFrame, QVariant::fromValue(frame));
        fitToScreen(widget);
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
