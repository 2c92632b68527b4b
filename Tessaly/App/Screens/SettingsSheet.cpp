/*
 * Hosts the settings screen in a window-modal dialog and supplies the parts that belong to the
 * application shell as callbacks. The sheet passes itself to shellPresenters, since the tour has
 * to close it. Settings links reach the sheet through registerSettingsLinks, whose callback
 * obtains a sheet and then calls open(link) to move it to the named place.
 */
#include "Tessaly/App/Screens/SettingsSheet.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/Screens/NotificationSettingsSection.h"
#include "Tessaly/App/Screens/PrivacyLinks.h"
#include "Tessaly/App/Screens/ProfileEditorView.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/Screens/PrivacyCenterView.h"
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Settings/Screens/TSSettingsTabView.h"

#include <QMessageBox>
#include <QPointer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

TSSettingsTabView::Presenters shellPresenters(QDialog* sheet) {
    TSSettingsTabView::Presenters p;
    p.profileEditor = [](QWidget* parent) { (new ProfileEditorView(parent))->open(); };
    // The tour covers the window's content: the sheet steps aside first.
    p.tour = [sheet] {
        // The window is looked up before accept, because the sheet is deleted on close and should
        // not be used afterwards. If the parent is missing or its window is not a MainWindow, the
        // sheet just closes and no tour starts.
        auto* window = qobject_cast<MainWindow*>(sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr);
        sheet->accept();
        if (window) window->presentOnboarding();
    };
    p.privacyCenter = [] {
        return new PrivacyCenterView(TSAppLockService::shared(), LLMSettingsManager::shared(),
                                     CorvaneAISettings::shared(), ts::Preferences::standard(), privacyCenterActions());
    };
    p.notificationSettings = [] { return new NotificationSettingsView; };
    return p;
}

}  // namespace

SettingsSheet::SettingsSheet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("settingsSheet"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_WindowPropagation);  // the window's text size
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new TSSettingsTabView(true, TSSettingsTabView::sharedServices(), shellPresenters(this));
    connect(m_view, &TSSettingsTabView::doneRequested, this, &QDialog::accept);
    column->addWidget(m_view);
    resize(640, 780);
}

void SettingsSheet::open(const QUrl& link) {
    // The path begins with a slash, so part 0 is empty and part 1 is the first name: "/audit-log"
    // gives "audit-log", and an empty path gives an empty string.
    const QString path = link.path().section(u'/', 1, 1).toLower();
    const QString section = QUrlQuery(link).queryItemValue(QStringLiteral("section"), QUrl::FullyDecoded);
    // A recognised section wins over "more"; an unknown one falls back to the path. The audit log
    // is tested separately, so "/audit-log" with a section opens that section and then presents
    // the log.
    if (const auto named = settingsSectionNamed(section))
        m_view->openSection(*named);
    else if (path == u"more")
        m_view->showMoreSettings();
    if (path == u"audit-log") m_view->presentAuditLog();
}

void registerSettingsLinks(QWidget* root, std::function<SettingsSheet*()> open) {
    const QPointer<QWidget> guard(root);
    // The handler does nothing once the root is gone, and it accepts null from the callback as "no
    // sheet".
    ts::app::registerScreenLink(QStringLiteral("settings"), [guard, open = std::move(open)](const QUrl& url) {
        if (!guard) return;
        if (SettingsSheet* sheet = open()) sheet->open(url);
    });
}
