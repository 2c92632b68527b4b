#pragma once
// The application window: the root view and the menu commands ("Settings…" with
// Ctrl+comma, and the "Go" menu of the five sections with Ctrl+1 … Ctrl+5), and the
// cloud-AI consent sheet, shown while the consent centre asks for it.
#include <QMainWindow>
#include <QPointer>

class ContentView;
class SheetDialog;
class TessalyApp;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TessalyApp& app, ContentView* content = nullptr, QWidget* parent = nullptr);
    ContentView* contentView() const { return m_content; }
    SheetDialog* consentSheet() const { return m_consentSheet; }

private:
    void presentConsentSheet(bool presented);

    ContentView* m_content;
    QPointer<SheetDialog> m_consentSheet;
};
