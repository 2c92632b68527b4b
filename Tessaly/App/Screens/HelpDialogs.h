#pragma once
// The Help menu's dialogs.
class QDialog;
class QMenuBar;
class QWidget;

// Keyboard Shortcuts: each menu's commands with their keys, read from the menus as they
// are, then the keys that lists and sheets take.
QDialog* makeKeyboardShortcutsDialog(const QMenuBar* menus, QWidget* parent);
// About Tessaly: the name, the version and what Tessaly is.
QDialog* makeAboutDialog(QWidget* parent);
