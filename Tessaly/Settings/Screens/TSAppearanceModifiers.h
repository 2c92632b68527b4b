#pragma once
// The desktop forms of the accessibility and theme modifiers.
//
// TSAccessibilityModifier gives a window its text size: the desktop's default font
// (the fourth of the twelve sizes) raised by the magnification's steps, and bold while
// bold text is on, regular otherwise. One per window, so the steps never compound.
//
// TSThemeModifier gives the application its palette: light or dark for "Light" and
// "Dark", the desktop's own for anything else, with the accent colour as the highlight
// (the tint the design's controls draw with).
#include "Tessaly/Settings/TSAccessibility.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QApplication;
class QWidget;
class TSThemeManager;

class TSAccessibilityModifier : public QObject {
    Q_OBJECT
public:
    // The window's modifier, made on first call; a second call returns the same one.
    static TSAccessibilityModifier* install(QWidget* window, TSAccessibility& accessibility);
    static TSAccessibilityModifier* of(const QWidget* window);

    // The font the window gets from a base font (the desktop's default size), at a zoom.
    static QFont adjustedFont(const QFont& base, const TSAccessibility& accessibility, double zoom = 1.0);
    void apply();
    // The window's content zoom, on top of the text size.
    void setZoom(double zoom);

private:
    TSAccessibilityModifier(QWidget* window, TSAccessibility& accessibility);
    QPointer<QWidget> m_window;
    TSAccessibility& m_accessibility;
    QFont m_base;
    double m_zoom = 1.0;
};

class TSThemeModifier : public QObject {
    Q_OBJECT
public:
    // The application's modifier, made on first call; the desktop's palette is kept then.
    static TSThemeModifier* install(TSThemeManager& theme);

    // The palette for the theme and accent over the desktop's palette.
    static QPalette palette(const TSThemeManager& theme, const QPalette& desktop);
    void apply();

private:
    explicit TSThemeModifier(TSThemeManager& theme);
    TSThemeManager& m_theme;
    QPalette m_desktop;
};
