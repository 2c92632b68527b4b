#pragma once
#include <QMainWindow>

// The application window: one page per root section.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
