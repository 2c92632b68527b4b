#pragma once
// The application window: the root view and the menu commands ("Settings…" with
// Ctrl+comma, and the "Go" menu of the five sections with Ctrl+1 … Ctrl+5).
#include <QMainWindow>

class ContentView;
class TessalyApp;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TessalyApp& app, ContentView* content = nullptr, QWidget* parent = nullptr);
    ContentView* contentView() const { return m_content; }

private:
    ContentView* m_content;
};
