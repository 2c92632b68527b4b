#pragma once
// Work that need not be on screen in a window's first frame waits until that frame is
// painted: launch steps and the first appearance of screens start right after it.
#include <QObject>
#include <functional>

class QWidget;

namespace ts::design {

// Whether the widget's window has painted its first frame.
bool hasPaintedFirstFrame(const QWidget* widget);

// Runs the work now when the widget's window has painted its first frame; else on the
// event loop right after that frame (or after a second when none comes). Nothing runs
// once the context is gone.
void afterFirstFrame(const QWidget* widget, const QObject* context, std::function<void()> work);

// Runs the work at the first exposure of the widget's window that shows it, in that event
// just before the window paints its first frame. Nothing runs when that frame is painted
// already, or once the context is gone.
void atFirstExposure(QWidget* widget, const QObject* context, std::function<void()> work);

// Counts the window's first frame as awaited from now on, before it is shown: what its
// content hands to afterPendingFirstFrame while it shows waits for that frame.
void awaitFirstFrame(QWidget* window);

// Runs the work now when no window's first frame is awaited (no afterFirstFrame waits
// on one); else right after the first of those frames. What a screen need not show in
// the application's first frame (cards below its frame) is built so, without delaying
// a screen opened later.
void afterPendingFirstFrame(const QObject* context, std::function<void()> work);

}  // namespace ts::design
