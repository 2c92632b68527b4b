#include "Tessaly/App/Screens/MainWindow.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/ScreenCapture/ScreenCaptureMonitor.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/HelpDialogs.h"
#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/App/WindowAdaptations.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Design/Screens/PageFind.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Design/Screens/TextCommands.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/QuitWait.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"
#include "Tessaly/Platform/Screens/DataNoticeBar.h"
#include "Tessaly/Platform/Screens/KeychainNoticeBar.h"
#include "Tessaly/Platform/Screens/QuitWaitBar.h"
#include "Tessaly/Platform/Screens/TSLockScreenModifier.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Secretary/Screens/EmailComposerView.h"
#include "Tessaly/Secretary/Screens/SecretarySheets.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Settings/TSThemeManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// The list action "deleteRows" of the focused widget or its nearest parent that has one.
QAction* focusedDeleteAction() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (QAction* action : w->actions())
            if (action->objectName() == u"deleteRows") return action;
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(TessalyApp& app, ContentView* content, QWidget* parent)
    : QMainWindow(parent), m_content(content ? content : new ContentView) {
    setWindowTitle(QStringLiteral("Tessaly"));
    setObjectName(QStringLiteral("mainWindow"));
    // The text size and the theme, once for the window (the onboarding and the sheets
    // that take the window's font included).
    TSAccessibilityModifier::install(this, TSAccessibility::shared())->setZoom(m_content->display().zoomLevel());
    TSThemeModifier::install(TSThemeManager::shared());
    // The content over the find bar, which Edit › Find opens on a page without a search field.
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_content, 1);
    setCentralWidget(central);
    // Return, Escape, Ctrl+W and the first focus alike in every sheet and window.
    ts::design::installDialogKeys(qApp);
    // The window starts at its least size within the screen; the program fits it to the
    // screen before its show (ContentView::fitWindowToScreen), so that the layout the root
    // view builds first is the one of the first frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(ts::app::minimumWindowSize(QSizeF(screen->availableGeometry().size())).toSize());

    m_undo = ts::design::makeUndoStack(this);
    buildMenus(app);

    // Changes an earlier quit could not write are named once, at this start.
    if (const QStringList notSaved = SecureStore::shared().takeNotSavedAtLastQuit(); !notSaved.isEmpty())
        DataNotices::shared().setNotSavedAtLastQuit(notSaved);

    // What the user must know about the stored data sits above the root view.
    auto* noticeArea = new QToolBar(QStringLiteral("Data Notice"), this);
    noticeArea->setObjectName(QStringLiteral("dataNoticeArea"));
    noticeArea->setMovable(false);
    noticeArea->setFloatable(false);
    noticeArea->toggleViewAction()->setVisible(false);
    m_dataNotice = new DataNoticeBar(DataNotices::shared(), DataNoticeBar::standardActions(), noticeArea);
    noticeArea->addWidget(m_dataNotice);
    addToolBar(Qt::TopToolBarArea, noticeArea);
    // The tool bar hides the widgets it is given until it lays them out: the bar's own
    // answer tells whether a notice is due at start (a change the last quit left unsaved).
    noticeArea->setVisible(m_dataNotice->isNeeded());
    connect(m_dataNotice, &DataNoticeBar::needed, noticeArea, &QToolBar::setVisible);

    // What the keyring makes wait, or refused, shows above the content; a refusal the data
    // notice already tells is not told twice.
    m_keychainNotice = new KeychainNoticeBar(ts::KeychainActivity::shared(), this);
    addToolBar(Qt::TopToolBarArea, m_keychainNotice);
    m_keychainNotice->setRefusalToldElsewhere(m_dataNotice->isNeeded());
    connect(m_dataNotice, &DataNoticeBar::needed, m_keychainNotice, &KeychainNoticeBar::setRefusalToldElsewhere);

    // A quit that waits for the keyring to save changes says so, and can go without them.
    m_quitWait = new QuitWait(SecureStore::shared(), ts::FileProtection::standard(), this);
    m_quitWaitBar = new QuitWaitBar(
        *m_quitWait, [] { QCoreApplication::exit(0); }, this);
    addToolBar(Qt::TopToolBarArea, m_quitWaitBar);

    // The lock screen, the privacy shields and the screenshot banner lie over everything.
    m_lockLayer = new TSLockScreenModifier(this, TSAppLockService::shared(), ts::ApplicationLifecycle::shared(),
                                           ts::ScreenCaptureMonitor::shared());

    // A request that finds cloud consent unanswered raises the centre's flag.
    CorvaneConsentCenter& consent = CorvaneConsentCenter::shared();
    connect(&consent, &CorvaneConsentCenter::presentedChanged, this, &MainWindow::presentConsentSheet);
    presentConsentSheet(consent.isPresented());
}

void MainWindow::buildMenus(TessalyApp& app) {
    const auto command = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& keys,
                                std::function<void()> run) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    const struct {
        const char* name;
        const char* text;
        const char* keys;
        QuickAdd kind;
    } adds[] = {
        {"command.newTask", "New &Task…", "Ctrl+Shift+T", QuickAdd::task},
        {"command.newMeeting", "New &Meeting…", "Ctrl+Shift+M", QuickAdd::meeting},
        {"command.newReminder", "New &Reminder…", "Ctrl+Shift+R", QuickAdd::reminder},
        {"command.newExpense", "New &Expense…", "Ctrl+Shift+X", QuickAdd::expense},
        {"command.quickNote", "Quick &Note…", "Ctrl+Shift+N", QuickAdd::note},
        {"command.draftEmail", "&Draft Email…", "Ctrl+Shift+E", QuickAdd::email},
    };
    for (const auto& add : adds)
        command(file, add.name, QString::fromUtf8(add.text), QKeySequence(QString::fromLatin1(add.keys)),
                [this, kind = add.kind] { quickAdd(kind); });
    file->addSeparator();
    QAction* settings = command(file, "command.settings", QStringLiteral("&Settings…"),
                                QKeySequence(Qt::CTRL | Qt::Key_Comma), [] { TessalyApp::openSettingsCommand(); });
    settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    command(file, "command.quit", QStringLiteral("&Quit"), QKeySequence::Quit, [this] { requestQuit(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // Undo and Redo act on the focused field's typing first, as its own keys do, then on
    // the window's changes.
    QAction* undo = edit->addAction(QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("command.undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = edit->addAction(QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("command.redo"));
    redo->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    const auto fieldCan = [](ts::design::TextCommand c) {
        return ts::design::canRunTextCommand(QApplication::focusWidget(), c);
    };
    const auto syncUndo = [this, undo, redo, fieldCan] {
        const bool typingBack = fieldCan(ts::design::TextCommand::undo);
        const bool typingForth = fieldCan(ts::design::TextCommand::redo);
        const auto name = [](const QString& verb, const QString& change) {
            return change.isEmpty() ? verb : verb + u' ' + change;
        };
        undo->setText(typingBack ? QStringLiteral("&Undo Typing") : name(QStringLiteral("&Undo"), m_undo->undoText()));
        undo->setEnabled(typingBack || m_undo->canUndo());
        redo->setText(typingForth ? QStringLiteral("&Redo Typing") : name(QStringLiteral("&Redo"), m_undo->redoText()));
        redo->setEnabled(typingForth || m_undo->canRedo());
    };
    connect(m_undo, &QUndoStack::indexChanged, this, syncUndo);
    connect(m_undo, &QUndoStack::canUndoChanged, this, syncUndo);
    connect(m_undo, &QUndoStack::canRedoChanged, this, syncUndo);
    connect(m_undo, &QUndoStack::undoTextChanged, this, syncUndo);
    connect(m_undo, &QUndoStack::redoTextChanged, this, syncUndo);
    syncUndo();
    connect(undo, &QAction::triggered, this, [this, fieldCan] {
        if (fieldCan(ts::design::TextCommand::undo))
            ts::design::runTextCommand(QApplication::focusWidget(), ts::design::TextCommand::undo);
        else
            m_undo->undo();
    });
    connect(redo, &QAction::triggered, this, [this, fieldCan] {
        if (fieldCan(ts::design::TextCommand::redo))
            ts::design::runTextCommand(QApplication::focusWidget(), ts::design::TextCommand::redo);
        else
            m_undo->redo();
    });
    edit->addSeparator();
    // The text commands act on the focused field, which owns their keys (as Delete below).
    const struct {
        const char* name;
        const char* text;
        QKeySequence::StandardKey keys;
        ts::design::TextCommand command;
    } textCommands[] = {
        {"command.cut", "Cu&t", QKeySequence::Cut, ts::design::TextCommand::cut},
        {"command.copy", "&Copy", QKeySequence::Copy, ts::design::TextCommand::copy},
        {"command.paste", "&Paste", QKeySequence::Paste, ts::design::TextCommand::paste},
        {"command.selectAll", "Select &All", QKeySequence::SelectAll, ts::design::TextCommand::selectAll},
    };
    QList<std::pair<QAction*, ts::design::TextCommand>> textActions;
    for (const auto& c : textCommands) {
        const QString keys = QKeySequence(c.keys).toString(QKeySequence::NativeText);
        QAction* action = command(edit, c.name, QString::fromUtf8(c.text) + u'\t' + keys, {}, [command = c.command] {
            ts::design::runTextCommand(QApplication::focusWidget(), command);
        });
        textActions.append({action, c.command});
        if (c.command == ts::design::TextCommand::paste) edit->addSeparator();
    }
    edit->addSeparator();
    // Delete belongs to the focused field (its selection) or list, which owns the key; the
    // item names the key only.
    QAction* remove = command(
        edit, "command.delete",
        QStringLiteral("&Delete\t") + QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText), {}, [] {
            QWidget* focus = QApplication::focusWidget();
            if (ts::design::canRunTextCommand(focus, ts::design::TextCommand::eraseSelection))
                ts::design::runTextCommand(focus, ts::design::TextCommand::eraseSelection);
            else if (QAction* action = focusedDeleteAction())
                action->trigger();
        });
    edit->addSeparator();
    // Find goes to the section's own search field, or else to the window's find bar.
    auto* findBar = new ts::design::PageFindBar([this] { return m_content->shownContent(); });
    centralWidget()->layout()->addWidget(findBar);
    QAction* find = command(edit, "command.find", QStringLiteral("&Find…"), QKeySequence::Find, [this, findBar] {
        if (QWidget* field = ts::design::findFieldTarget(m_content->shownContent()))
            field->setFocus(Qt::ShortcutFocusReason);
        else
            findBar->open();
    });
    connect(edit, &QMenu::aboutToShow, this, [this, remove, find, textActions, syncUndo, fieldCan] {
        syncUndo();
        for (const auto& [action, textCommand] : textActions) action->setEnabled(fieldCan(textCommand));
        remove->setEnabled(fieldCan(ts::design::TextCommand::eraseSelection) || focusedDeleteAction() != nullptr);
        find->setEnabled(m_content->shownContent() != nullptr);
    });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    int position = 0;
    for (RootSection section : ts::allCases<RootSection>()) {
        ++position;
        QAction* item = view->addAction(u'&' + ts::displayText(section));
        item->setObjectName(QStringLiteral("go.") + ts::rawValue(section));
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(position)));
        connect(item, &QAction::triggered, this, [this, &app, section] {
            app.goCommand(section);
            m_content->focusSection(section);
        });
    }
    // The Life section's pages, under a name of their own beside the section itself.
    QMenu* lifePages = makeLifeSegmentMenu(
        m_content->preferences(), [&app] { app.goCommand(RootSection::life); }, view);
    lifePages->setTitle(QStringLiteral("Life &Pages"));
    view->addMenu(lifePages);
    view->addSeparator();
    DisplaySettingsManager& display = m_content->display();
    command(view, "command.zoomIn", QStringLiteral("Zoom &In"), QKeySequence::ZoomIn, [&display] {
        display.zoomIn();
    })->setShortcuts({QKeySequence::ZoomIn, QKeySequence(QStringLiteral("Ctrl+="))});
    command(view, "command.zoomOut", QStringLiteral("Zoom &Out"), QKeySequence::ZoomOut,
            [&display] { display.zoomOut(); });
    command(view, "command.actualSize", QStringLiteral("&Actual Size"), QKeySequence(QStringLiteral("Ctrl+0")),
            [&display] { display.setZoomLevel(1.0); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    command(help, "command.shortcuts", QStringLiteral("&Keyboard Shortcuts"), QKeySequence::HelpContents,
            [this] { showKeyboardShortcuts(); });
    command(help, "command.about", QStringLiteral("&About Tessaly"), {}, [this] { showAbout(); });
}

void MainWindow::present(QDialog* sheet) {
    if (m_sheet) m_sheet->close();
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void MainWindow::quickAdd(QuickAdd kind) {
    switch (kind) {
    case QuickAdd::task: return present(new AddTaskView(this));
    case QuickAdd::meeting: return present(new AddMeetingView(this));
    case QuickAdd::reminder: return present(new AddReminderView(this));
    case QuickAdd::expense: return present(new AddExpenseView(this));
    case QuickAdd::note: return present(new AddNoteView(this));
    case QuickAdd::email: return present(new EmailComposerView(this));
    }
}

void MainWindow::requestQuit() {
    if (!holdQuitForKeyring()) QApplication::quit();
}

bool MainWindow::holdQuitForKeyring() {
    const int waiting = m_quitWait->waitingChanges();
    if (waiting == 0) return false;
    m_quitWaitBar->showWaiting(waiting);
    m_quitWait->whenSaved([] { QApplication::quit(); });
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (holdQuitForKeyring()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::showKeyboardShortcuts() { present(makeKeyboardShortcutsDialog(menuBar(), this)); }

void MainWindow::showAbout() { present(makeAboutDialog(this)); }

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

void MainWindow::setVisible(bool visible) {
    if (visible) ts::design::awaitFirstFrame(this);
    QMainWindow::setVisible(visible);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_onboarding) m_onboarding->setGeometry(m_content->geometry());
}

MainWindow::~MainWindow() {
    // The undo stack, a child, goes after this window's own members: its last signals (a
    // stack clears itself as it goes) must not reach the menu's updates.
    m_undo->disconnect(this);
}

#include "moc_MainWindow.cpp"
