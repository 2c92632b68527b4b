#pragma once
// The application window: the root view, the menus and the window-wide commands, the
// cloud-AI consent sheet, shown while the consent centre asks for it, the keyring's
// notice above the content while it makes Tessaly wait or refused, and the lock
// layer over everything. The onboarding covers the root view, sized to the window,
// while it runs.
//
// Menus (each with its Alt letter): File (the quick adds, which open their sheet from
// anywhere in the window; Settings…; Quit), Edit (Undo and Redo over the window's undo
// stack of store changes, Delete of the focused list's selection, Find), View (the five
// sections with Ctrl+1 … Ctrl+5, which also move the focus into the section; zoom) and
// Help (the keyboard shortcuts with F1, About Tessaly). Quit waits while changes wait for
// the keyring (see requestQuit()).
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class ContentView;
class QDialog;
class QUndoStack;
class DataNoticeBar;
class KeychainNoticeBar;
class QuitWait;
class QuitWaitBar;
class TSLockScreenModifier;
class TessalyApp;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TessalyApp& app, ContentView* content = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;
    ContentView* contentView() const { return m_content; }
    CloudAIConsentSheet* consentSheet() const { return m_consentSheet; }
    TSLockScreenModifier* lockLayer() const { return m_lockLayer; }
    QUndoStack* undoStack() const { return m_undo; }
    DataNoticeBar* dataNotice() const { return m_dataNotice; }
    KeychainNoticeBar* keychainNotice() const { return m_keychainNotice; }

    // Shows the onboarding over the root view until the flow finishes, then calls
    // `closed`. Nothing happens while it is already shown.
    void presentOnboarding(std::function<void()> closed = {});
    OnboardingView* onboarding() const { return m_onboarding; }

    // The quick adds of the File menu, and the sheet or dialog the menus opened last,
    // while it is open.
    enum class QuickAdd { task, meeting, reminder, expense, note, email };
    void quickAdd(QuickAdd kind);
    QDialog* presentedSheet() const { return m_sheet; }
    void showKeyboardShortcuts();
    void showAbout();
    // Quit (the menu's, and closing the window): while changes wait for the keyring to
    // save them, the window says so and quits once they are saved, or at Quit Without
    // Saving; otherwise the application quits now.
    void requestQuit();
    QuitWaitBar* quitWaitNotice() const { return m_quitWaitBar; }
    // Before the first show, the first frame is awaited: the content's later parts wait for it.
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus(TessalyApp& app);
    void presentConsentSheet(bool presented);
    void present(QDialog* sheet);
    // True when the quit waits for the keyring (the bar shows why).
    bool holdQuitForKeyring();

    ContentView* m_content;
    QUndoStack* m_undo;
    QPointer<CloudAIConsentSheet> m_consentSheet;
    QPointer<OnboardingView> m_onboarding;
    QPointer<QDialog> m_sheet;
    TSLockScreenModifier* m_lockLayer;
    DataNoticeBar* m_dataNotice;
    KeychainNoticeBar* m_keychainNotice;
    QuitWait* m_quitWait;
    QuitWaitBar* m_quitWaitBar;
};
