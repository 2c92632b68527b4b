#pragma once
// The root of the window: the five sections as a sidebar beside the section's content
// (regular width) or as tabs (compact width), both following the shared router; the
// place where opened links, dropped files and handed-over files reach the application;
// the settings, hand-off, shared-import and Shared Items sheets.
#include "Tessaly/App/LinkRouting.h"
#include "Tessaly/App/Screens/Placeholders.h"  // SheetDialog, complete for the QPointer accessors
#include "Tessaly/App/Screens/SettingsSheet.h"
#include "Tessaly/Design/AdaptiveDisplay.h"
#include "Tessaly/Navigation/RootSection.h"

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <map>
#include <optional>

class AdaptiveDisplayModifier;
class AppHooks;
class AppRouter;
class AssistantInbox;
class DisplaySettingsManager;
class QStackedLayout;
namespace ts {
class Preferences;
}

class ContentView : public QWidget, public RootLinkTarget {
    Q_OBJECT
public:
    ContentView(AppRouter& router, DisplaySettingsManager& display, ts::Preferences& preferences, AppHooks& hooks,
                QWidget* parent = nullptr);

    // Shared instances.
    explicit ContentView(QWidget* parent = nullptr);

    // Gives `window` its minimum size within its screen, and a larger frame while it is
    // narrow; the view does this for its window when it is first shown.
    static void fitWindowToScreen(QWidget& window);

    AppRouter& router() const { return m_router; }
    ts::Preferences& preferences() const { return m_preferences; }
    AdaptiveDisplayModifier* adaptiveDisplay() const { return m_adaptive; }
    // The layout in use: the sidebar for the regular size class, tabs otherwise.
    bool showsSidebar() const { return m_sidebarShown; }
    // Forces a size class (tests); nothing gives the class of the width.
    void setSizeClass(std::optional<ts::design::SizeClass> sizeClass);

    void selectSection(RootSection section);
    // Moves the keyboard focus into the section's content as soon as the section shows
    // (at once when it already does): to its marked control, else its first one.
    void focusSection(RootSection section);
    // The content of the section on screen (null before the layout is built).
    QWidget* shownContent() const;
    DisplaySettingsManager& display() const { return m_display; }
    void handleOpenURL(const QString& link);
    // A file opened from outside ("tessaly FILE"): it waits in the share inbox.
    void handleOpenFile(const QString& path);
    // A Spotlight-style result: "person:" opens Planner, anything else Today.
    void handleSpotlightActivity(const std::optional<QString>& identifier);
    // The number of captures waiting in the share inbox; a change to 1 or more opens the
    // Shared Items sheet.
    void setPendingCaptureCount(int count);
    // Opens the settings sheet, or returns the open one.
    SettingsSheet* openSettings();
    // Dropped files go to the work documents; the drop is accepted whatever it holds.
    bool handleFileDrop(const class QMimeData* mime);

    // RootLinkTarget
    void refreshShareInbox() override;
    void setIncomingHandoff(std::optional<IncomingHandoff> handoff) override;
    void setSharedImport(std::optional<SharedImportRequest> item) override;

    std::optional<IncomingHandoff> incomingHandoff() const { return m_incomingHandoff; }
    std::optional<SharedImportRequest> sharedImport() const { return m_sharedImport; }
    SettingsSheet* settingsSheet() const { return m_settingsSheet; }
    SheetDialog* handoffSheet() const { return m_handoffSheet; }
    SheetDialog* sharedImportSheet() const { return m_sharedImportSheet; }
    SheetDialog* shareCaptureSheet() const { return m_shareSheet; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    void showSection();
    QWidget* buildSidebarLayout();
    QWidget* buildTabLayout();
    void restyleSidebar();
    void scaleChanged(const ts::design::AdaptiveScale& scale);
    void applyPendingFocus();

    AppRouter& m_router;
    DisplaySettingsManager& m_display;
    ts::Preferences& m_preferences;
    AppHooks& m_hooks;
    AdaptiveDisplayModifier* m_adaptive;
    QStackedLayout* m_stack;
    QPointer<QWidget> m_layoutWidget;
    QPointer<QWidget> m_sidebar;
    QPointer<QWidget> m_content;                          // the sidebar layout's shown section content
    QPointer<QStackedLayout> m_sectionStack;              // the sidebar layout's built sections
    std::map<RootSection, QPointer<QWidget>> m_sections;  // each built at its first visit
    QPointer<class QTabWidget> m_tabs;
    bool m_sidebarShown = false;
    bool m_sectionAwaitsFirstFrame = false;  // the window's first frame shows the sidebar alone
    std::optional<RootSection> m_shownSection;
    std::optional<RootSection> m_pendingFocus;
    std::optional<IncomingHandoff> m_incomingHandoff;
    std::optional<SharedImportRequest> m_sharedImport;
    QPointer<SettingsSheet> m_settingsSheet;
    QPointer<SheetDialog> m_handoffSheet;
    QPointer<SheetDialog> m_sharedImportSheet;
    QPointer<SheetDialog> m_shareSheet;
    int m_pendingCaptures = 0;
};
