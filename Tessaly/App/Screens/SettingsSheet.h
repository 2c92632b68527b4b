#pragma once
// The settings sheet over the window: the settings screen with its Done button, and what
// it opens that lives in the application shell (the profile editor, the tour, the privacy
// centre and the notification switches). Links: tessaly://settings, tessaly://settings/more,
// tessaly://settings/audit-log, each also with "?section=NAME" to open a section.
#include <QDialog>
#include <QUrl>
#include <functional>

class TSSettingsTabView;

class SettingsSheet : public QDialog {
    Q_OBJECT
public:
    explicit SettingsSheet(QWidget* parent);
    TSSettingsTabView* view() const { return m_view; }
    // Shows what a settings link names.
    void open(const QUrl& link);
    using QDialog::open;

private:
    TSSettingsTabView* m_view;
};

// ROOT opens the sheet (at most one) through OPEN.
void registerSettingsLinks(QWidget* root, std::function<SettingsSheet*()> open);
