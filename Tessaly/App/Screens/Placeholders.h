#pragma once
// Small stand-ins for the section contents and sheets whose subsystems are not built
// yet, each named (objectName) as the design names it. Each is replaced by its own
// subsystem's view.
#include "Tessaly/App/LinkRouting.h"
#include "Tessaly/App/SectionModes.h"
#include "Tessaly/Navigation/IncomingHandoff.h"
#include "Tessaly/Navigation/RootSection.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>

class DisplaySettingsManager;
namespace ts {
class Preferences;
}

// A section's stand-in: its title and a line saying the screen is on its way.
class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    PlaceholderView(const QString& designName, const QString& title, QWidget* parent = nullptr);

protected:
    class QVBoxLayout* body() const {
        return m_body;
    }
    // Shows or hides the title, the "on its way" line and the stretch below them.
    void setPlaceholderShown(bool shown);

private:
    class QVBoxLayout* m_body;
    QList<QWidget*> m_placeholderParts;
};

// The Planner's Tasks mode: All Tasks, with the secretary's own lists one step in (their
// links lead there).
class PlannerTasksPage : public QStackedWidget {
    Q_OBJECT
public:
    explicit PlannerTasksPage(QWidget* parent = nullptr);
    class AllTasksView* allTasks() const {
        return m_allTasks;
    }
    class SecretaryListsView* lists() const {  // none until first shown
        return m_lists;
    }
    void showAllTasks();
    void showLists();

private:
    QWidget* makeListsPage();
    class AllTasksView* m_allTasks;
    class SecretaryListsView* m_lists = nullptr;
};

// The button that opens the settings sheet ("Profile and Settings"): the profile's
// initials on the brand gradient, or a person symbol while no name is set.
class ProfileSettingsButton : public QToolButton {
    Q_OBJECT
public:
    explicit ProfileSettingsButton(std::function<void()> openSettings, QWidget* parent = nullptr);
    // What the badge shows: the initials, or empty for the person symbol.
    QString badgeText() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A sheet: a titled dialog over the window with one closing button.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    SheetDialog(const QString& designName, const QString& title, QWidget* parent);
    class QVBoxLayout* body() const {
        return m_body;
    }
    class QPushButton* closeButton() const {
        return m_close;
    }
    // The row of buttons at the bottom, right-aligned.
    class QHBoxLayout* buttonRow() const {
        return m_buttons;
    }

private:
    class QVBoxLayout* m_body;
    class QHBoxLayout* m_buttons;
    class QPushButton* m_close;
};

// The content of a root section (stand-ins until each subsystem brings its view).
QWidget* sectionContent(RootSection section, ts::Preferences& preferences, std::function<void()> openSettings);

// Sheets.
SheetDialog* makeHandoffSheet(const IncomingHandoff& handoff, QWidget* parent);
SheetDialog* makeSharedImportSheet(const SharedImportRequest& item, QWidget* parent);
// The Shared Items sheet over the coordinator; Add takes an item in through `apply`.
SheetDialog* makeShareCaptureSheet(class ShareInboxCoordinator& coordinator,
                                   std::function<QCoro::Task<bool>(struct PendingCapture item)> apply, QWidget* parent);
