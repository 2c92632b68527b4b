#pragma once
// Every window and sheet fits its screen's work area, as the main window does: a
// top-level window taller or wider than the area (less the window manager's frame) is
// made smaller when it is shown, and moved so that all of it is on the screen. Its
// content scrolls or lays out smaller; a window's least size is kept.
class QObject;
class QWidget;

namespace ts::design {

// Fits one top-level window now.
void fitToScreen(QWidget* window);
// Fits every top-level window each time it is shown, through an event filter on the
// application; the filter is returned (deleting it stops the fitting).
QObject* fitWindowsToScreen();

}  // namespace ts::design
