/*
 * Keeps one AI settings dialog alive at a time and lets app links open it. openAISettings() builds
 * the dialog if there is none, then selects the tab and brings the dialog to the front. The
 * handlers from registerAISettingsLink() end in that function or in the key scanner's own window.
 */
#include "Tessaly/AISettings/Screens/AISettingsWindow.h"

#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"

#include "Tessaly/AISettings/Screens/LLMSettingsView.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QDialog>
#include <QPointer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace ts::aisettings {

LLMSettingsView* openAISettings(QWidget* parent, TSSettingsTab tab) {
    // The dialog deletes itself on close, which sets this QPointer to null, so the next call
    // builds a new one.
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("AISettingsWindow"));
        window->setWindowTitle(QStringLiteral("AI Settings"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new LLMSettingsView(LLMSettingsView::sharedServices());
        layout->addWidget(view);
        QObject::connect(view, &LLMSettingsView::doneRequested, window, &QDialog::close);
        window->resize(760, 860);
        ts::design::closeWithKeys(window);
    }
    auto* view = window->findChild<LLMSettingsView*>();
    // Also runs for a dialog that is already open, which therefore switches to the requested tab.
    view->setSelectedTab(tab);
    window->show();
    window->raise();
    window->activateWindow();
    return view;
}

void registerAISettingsLink(QWidget* parent) {
    // The handlers can outlive the widget; the guard then gives null and the window opens without
    // a parent.
    QPointer<QWidget> guard(parent);
    ts::app::registerScreenLink(QString::fromLatin1(kLinkHost), [guard](const QUrl& url) {
        const QString name = QUrlQuery(url).queryItemValue(QStringLiteral("tab")).toLower();
        // A missing or unknown tab name stays at the overview. Both sides are compared in lower
        // case.
        TSSettingsTab tab = TSSettingsTab::overview;
        for (TSSettingsTab each : ts::allCases<TSSettingsTab>())
            if (ts::displayText(each).toLower() == name) tab = each;
        openAISettings(guard, tab);
    });
    // "tessaly://scan-key": the key scanner over the window.
    ts::app::registerScreenLink(QString::fromLatin1(kScanKeyLinkHost), [guard](const QUrl&) {
        APIKeyScannerView::open(guard, LLMSettingsView::sharedServices());
    });
}

}  // namespace ts::aisettings
