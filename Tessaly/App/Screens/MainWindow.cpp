#include "Tessaly/App/Screens/MainWindow.h"

#include "System/Keychain/KeychainActivity.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/ScreenCapture/ScreenCaptureMonitor.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/App/WindowAdaptations.h"
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"
#include "Tessaly/Platform/Screens/KeychainNoticeBar.h"
#include "Tessaly/Platform/Screens/TSLockScreenModifier.h"
#include "Tessaly/Platform/TSAppLockService.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

MainWindow::MainWindow(TessalyApp& app, ContentView* content, QWidget* parent)
    : QMainWindow(parent), m_content(content ? content : new ContentView) {
    setWindowTitle(QStringLiteral("Tessaly"));
    setObjectName(QStringLiteral("mainWindow"));
    setCentralWidget(m_content);
    // The window starts at its least size within the screen, so the layout the root view
    // builds first is the one of the first frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(ts::app::minimumWindowSize(QSizeF(screen->availableGeometry().size())).toSize());

    QMenu* appMenu = menuBar()->addMenu(QStringLiteral("Tessaly"));
    QAction* settings = appMenu->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("command.settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [] { TessalyApp::openSettingsCommand(); });
    appMenu->addSeparator();
    QAction* quit = appMenu->addAction(QStringLiteral("Quit Tessaly"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    QMenu* go = menuBar()->addMenu(QStringLiteral("Go"));
    go->setObjectName(QStringLiteral("goMenu"));
    int position = 0;
    for (RootSection section : ts::allCases<RootSection>()) {
        ++position;
        QAction* item = go->addAction(ts::displayText(section));
        item->setObjectName(QStringLiteral("go.") + ts::rawValue(section));
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(position)));
        connect(item, &QAction::triggered, this, [&app, section] { app.goCommand(section); });
    }

    // What the keyring makes wait, or refused, shows above the content.
    m_keychainNotice = new KeychainNoticeBar(ts::KeychainActivity::shared(), this);
    addToolBar(Qt::TopToolBarArea, m_keychainNotice);

    // The lock screen, the privacy shields and the screenshot banner lie over everything.
    m_lockLayer = new TSLockScreenModifier(this, TSAppLockService::shared(), ts::ApplicationLifecycle::shared(),
                                           ts::ScreenCaptureMonitor::shared());

    // A request that finds cloud consent unanswered raises the centre's flag.
    CorvaneConsentCenter& consent = CorvaneConsentCenter::shared();
    connect(&consent, &CorvaneConsentCenter::presentedChanged, this, &MainWindow::presentConsentSheet);
    presentConsentSheet(consent.isPresented());
}

void MainWindow::presentConsentSheet(bool presented) {
    if (!presented) {
        if (m_consentSheet) {
            m_consentSheet->disconnect(this);
            m_consentSheet->done(QDialog::Rejected);
        }
        return;
    }
    if (m_consentSheet) return;
    m_consentSheet = new CloudAIConsentSheet(CorvaneConsentCenter::shared(), this);
    // Closing the sheet, however, lowers the flag.
    connect(m_consentSheet, &QDialog::finished, this, [] { CorvaneConsentCenter::shared().setPresented(false); });
    m_consentSheet->open();
}

void MainWindow::presentOnboarding(std::function<void()> closed) {
    if (m_onboarding) return;
    m_onboarding = new OnboardingView(this);
    m_onboarding->setGeometry(m_content->geometry());
    // The root view takes no input while it is covered.
    m_content->setEnabled(false);
    connect(m_onboarding, &OnboardingView::closed, this, [this, closed = std::move(closed)] {
        m_content->setEnabled(true);
        m_onboarding->hide();
        m_onboarding->deleteLater();
        m_content->setFocus();
        if (closed) closed();
    });
    m_onboarding->show();
    m_onboarding->raise();
    m_onboarding->setFocus();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_onboarding) m_onboarding->setGeometry(m_content->geometry());
}
