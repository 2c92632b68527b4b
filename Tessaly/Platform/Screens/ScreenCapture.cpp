/*
 * Takes a picture of the application's own window, writes it as a PNG and ends the program. The
 * command line decides whether this happens: startScreenCaptureIfRequested() passes the parsed
 * request to runScreenCapture(), which waits, picks a window, applies the overrides, waits again,
 * then renders and saves. The steps run from timers, so they need the event loop. Each failure
 * reports an empty path, which becomes exit code 1.
 */
#include "Tessaly/Platform/Screens/ScreenCapture.h"

#include "System/Paths/Paths.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

// Qt's own shortcut dispatch for a key press (exported by Qt GUI; its test library types with it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace ts::capture {

namespace {

constexpr int kFirstWaitMSecs = 700;
constexpr int kSecondWaitMSecs = 500;
constexpr int kActivationWaitMSecs = 2000;
// A window must be wider than this to be preferred, so small helper windows are taken only when
// nothing else is visible.
constexpr int kMinimumWindowWidth = 200;
constexpr int kSheetDimAlpha = 60;
constexpr int kSheetBorderAlpha = 90;

bool isSegmentedControl(QWidget* widget) {
    auto* bar = qobject_cast<QTabBar*>(widget);
    // A QTabWidget is the parent of its own tab bar, so a bar with such a parent switches pages
    // and isn't counted as a segmented control.
    return bar && !qobject_cast<QTabWidget*>(bar->parentWidget());
}

void collectSegmentedControls(QWidget* view, QList<QTabBar*>& out) {
    if (isSegmentedControl(view)) out.append(static_cast<QTabBar*>(view));
    // Children that are windows themselves, such as dialogs, are left out, so only controls inside
    // the given view are found.
    for (QObject* child : view->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            collectSegmentedControls(widget, out);
}

// Visible top-level windows, in creation order.
QList<QWidget*> visibleWindows() {
    QList<QWidget*> windows;
    // Almost transparent windows count as invisible, since they would give an empty picture.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowOpacity() > 0.01) windows.append(widget);
    return windows;
}

// How many windows up from `other` `window` is (1: `other` is its sheet), or 0 when
// `other` does not belong to it.
int ownerDepth(const QWidget* other, const QWidget* window) {
    int depth = 0;
    // Climbs from window to window, as the parent may be a widget deep inside one. For a sheet B
    // opened from sheet A of the window: B counts 1, A counts 2, then the window is reached and
    // the result is 2.
    for (const QWidget* at = other; at && at != window;
         at = at->parentWidget() ? at->parentWidget()->window() : nullptr) {
        if (!at->parentWidget()) return 0;
        ++depth;
    }
    return other == window ? 0 : depth;
}

QPalette lightPalette() {
    QPalette palette;
    // Setting a role without a group covers active, inactive and disabled widgets alike.
    palette.setColor(QPalette::Window, QColor(239, 239, 239));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(239, 239, 239));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 150));  // 4.5:1 on white and the window
    return palette;
}

}  // namespace

QList<QTabBar*> segmentedControls(QWidget* view) {
    QList<QTabBar*> out;
    if (view) collectSegmentedControls(view, out);
    return out;
}

QWidget* captureWindow() {
    const QList<QWidget*> windows = visibleWindows();
    QWidget* active = QApplication::activeWindow();
    // A sheet is drawn over its window, so its window is the one to take.
    while (active && active->parentWidget()) active = active->parentWidget()->window();
    // The topmost owner can be hidden or very narrow even though its sheet is active, so it has to
    // pass the same tests as the others.
    if (active && windows.contains(active) && active->width() > kMinimumWindowWidth) return active;
    for (QWidget* window : windows)
        if (!window->parentWidget() && window->width() > kMinimumWindowWidth) return window;
    return windows.isEmpty() ? nullptr : windows.first();
}

// The order matters: size first, then the segment, then the settings, and the keys last, so that
// they reach whatever the earlier steps have opened. The window must not be null.
void applyCaptureOverrides(const ScreenCaptureRequest& request, QWidget* window,
                           const std::function<void()>& openSettings) {
    // Applied again although runScreenCapture() has done it, to reach windows created during the
    // first wait.
    if (request.forceLight) {
        for (QWidget* widget : QApplication::topLevelWidgets()) widget->setPalette(lightPalette());
    }
    if (request.forceLandscape && window->height() > window->width()) {
        // Swaps the sides: 390 by 844 becomes 844 by 390.
        const int longSide = std::max(window->width(), window->height());
        const int shortSide = std::min(window->width(), window->height());
        // A minimum height above the new short side would otherwise stop the window from
        // shrinking.
        window->setMinimumSize(0, 0);
        window->resize(longSide, shortSide);
        if (window->layout()) window->layout()->activate();
    }
    if (request.tapIndex) {
        const qint64 index = *request.tapIndex;
        for (QTabBar* bar : segmentedControls(window)) {
            // A bar with 2 segments has the indexes 0 and 1, so index 2 skips it. Passing this
            // test also means the value fits into an int.
            if (index < 0 || bar->count() <= index) continue;
            const int segment = static_cast<int>(index);
            if (bar->currentIndex() == segment)
                Q_EMIT bar->currentChanged(segment);  // react as to a tap on the selected segment
            else
                bar->setCurrentIndex(segment);
            // setCurrentIndex() doesn't emit the click signal, so handlers that listen for it need
            // this.
            Q_EMIT bar->tabBarClicked(segment);
        }
    }
    if (request.openSettings && openSettings) openSettings();
    typeKeys(request.keys, window);
}

void typeKeys(const QStringList& keys, QWidget* window) {
    if (keys.isEmpty()) return;
    // Keys go to the active window: without a window manager nothing activates it.
    if (window && QApplication::activeWindow() != window) {
        window->activateWindow();
        QElapsedTimer waited;
        waited.start();
        // Activation arrives as an event, so events are handled while waiting. After two seconds
        // the keys are sent anyway.
        while (QApplication::activeWindow() != window && waited.elapsed() < kActivationWaitMSecs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    for (const QString& text : keys) {
        const QKeySequence sequence(text);
        if (sequence.isEmpty()) continue;
        // Only the first combination of a sequence is typed: "Ctrl+K, Ctrl+C" sends Ctrl+K.
        const int key = sequence[0].key();
        const Qt::KeyboardModifiers modifiers = sequence[0].keyboardModifiers();
        // Looked up anew for each key, as the one before may have moved the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        // As the keyboard does: a shortcut (a menu's Alt letter) first, else the focused widget.
        if (!qt_sendShortcutOverrideEvent(target, 0, key, modifiers)) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, modifiers);
            QApplication::sendEvent(target, &release);
        }
        QApplication::processEvents();
    }
}

QImage renderFrontWindow(QWidget* window) {
    if (!window) return {};
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return image;
    // Sheets and dialogs of this window, and the sheets those open in turn, are painted
    // over it where they stand, each over the window it belongs to.
    QPainter painter(&image);
    const qreal scale = image.devicePixelRatio();
    QList<std::pair<int, QWidget*>> sheets;
    for (QWidget* other : visibleWindows())
        if (const int depth = ownerDepth(other, window); depth > 0) sheets.append({depth, other});
    // Outer sheets are painted before the ones they opened. The stable sort keeps the given order
    // among sheets of equal depth.
    std::stable_sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Behind an open sheet its window is dimmed, as a modal sheet shows it (an open menu dims nothing).
    bool dimmed = false;
    for (const auto& [depth, sheet] : sheets) {
        // The first sheet that isn't a popup always dims; a later one dims again only if it is
        // modal, which darkens the sheets painted before it too.
        if (sheet->windowType() != Qt::Popup && (!dimmed || sheet->isModal())) {
            painter.fillRect(window->rect(), QColor(0, 0, 0, kSheetDimAlpha));
            dimmed = true;
        }
        QRect frame(window->mapFromGlobal(sheet->geometry().topLeft()), sheet->size());
        // A sheet lying wholly outside the window would be missing from the picture, so it is
        // moved to the middle.
        if (!frame.intersects(window->rect())) frame.moveCenter(window->rect().center());
        // The target is in logical units, the source in device pixels: at scale 2 a 400 by 300
        // sheet is read as 800 by 600.
        painter.drawPixmap(QRectF(frame.topLeft() * 1.0, frame.size() * 1.0), sheet->grab(),
                           QRectF(QPointF(0, 0), QSizeF(sheet->size()) * scale));
        painter.setPen(QColor(0, 0, 0, kSheetBorderAlpha));
        painter.drawRect(QRectF(frame).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    return image;
}

void runScreenCapture(ScreenCaptureRequest request, std::function<void()> openSettings,
                      std::function<void(const QString& path)> done) {
    if (request.forceLight)
        for (QWidget* widget : QApplication::topLevelWidgets()) widget->setPalette(lightPalette());
    QTimer::singleShot(kFirstWaitMSecs, qApp, [request, openSettings, done] {
        QWidget* window = captureWindow();
        if (!window) return done({});
        applyCaptureOverrides(request, window, openSettings);
        // The window may be deleted during the wait; the QPointer is then null and a window is
        // chosen afresh.
        QTimer::singleShot(kSecondWaitMSecs, qApp, [request, done, window = QPointer<QWidget>(window)] {
            QWidget* front = window ? window.data() : captureWindow();
            const QImage image = renderFrontWindow(front);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Encoded in memory first, so a failed encoding never touches the disk.
            if (image.isNull() || !image.save(&buffer, "PNG") || png.isEmpty()) return done({});
            paths::ensurePrivateFolder(captureFolder());
            const QString path = captureFile(request.tag);
            QString error;
            if (!paths::writeFileAtomically(path, png, &error)) {
                TSAppLogger::shared().logError(QStringLiteral("Capture not written: %1").arg(error));
                return done({});
            }
            done(path);
        });
    });
}

void startScreenCaptureIfRequested(std::function<void()> openSettings) {
    const CaptureArguments arguments = parseCaptureArguments(QCoreApplication::arguments());
    if (!arguments.request) return;
    runScreenCapture(*arguments.request, std::move(openSettings), [](const QString& path) {
        if (!path.isEmpty()) TSAppLogger::shared().logInfo(QStringLiteral("Capture written to %1").arg(path));
        // done runs from a timer, so the event loop is already running and exit() can end it.
        QCoreApplication::exit(path.isEmpty() ? 1 : 0);
    });
}

}  // namespace ts::capture
