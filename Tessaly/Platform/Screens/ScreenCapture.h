#pragma once
// The developer screenshot mode: with "-CorvaneCaptureTag NAME" on the command
// line the application waits for its window, applies the asked overrides,
// renders the front window with its open sheets into NAME.png in the capture
// folder, and quits (status 0 when the image was written, 1 otherwise). Without
// the tag nothing of this runs.
#include "Tessaly/Platform/ScreenCaptureRequest.h"

#include <QImage>
#include <QList>
#include <functional>

class QTabBar;
class QWidget;

namespace ts::capture {

// A segmented control is a tab bar standing on its own (not the tab row of a
// tab widget). Returns those in the widget's tree: the widget itself when it is
// one, then each child in order, depth first.
QList<QTabBar*> segmentedControls(QWidget* view);

// Reads the application's arguments; in capture mode starts the capture and
// returns at once. `openSettings` posts the application's open-settings
// notification.
void startScreenCaptureIfRequested(std::function<void()> openSettings);

// Waits for the window, applies the request's overrides, renders and writes the
// image; `done` gets the written path, or an empty string when nothing was
// written.
void runScreenCapture(ScreenCaptureRequest request, std::function<void()> openSettings,
                      std::function<void(const QString& path)> done);

// The steps without the waits (tests): the overrides, then the rendered front
// window.
// Types the key sequences into the window's focused widget, as the keyboard would.
void typeKeys(const QStringList& keys, QWidget* window);
void applyCaptureOverrides(const ScreenCaptureRequest& request, QWidget* window,
                           const std::function<void()>& openSettings);
QWidget* captureWindow();  // the active window, else the first big visible window
QImage renderFrontWindow(QWidget* window);

}  // namespace ts::capture
