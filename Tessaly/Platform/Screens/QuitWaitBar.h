#pragma once
// The bar at the top of the window while a quit waits for the keyring to save changes
// ("Waiting for your keyring to save 3 changes"), with Quit Without Saving beside it.
// Hidden until a quit waits.
#include <QToolBar>
#include <functional>

class QuitWait;
class QLabel;
class QPushButton;

class QuitWaitBar : public QToolBar {
    Q_OBJECT
public:
    // `quitNow` ends the application without waiting.
    QuitWaitBar(QuitWait& wait, std::function<void()> quitNow, QWidget* parent = nullptr);

    // Shows the bar with the changes that wait.
    void showWaiting(int changes);
    QString text() const;
    QPushButton* quitWithoutSavingButton() const { return m_quitNow; }

private:
    QLabel* m_symbol;
    QLabel* m_text;
    QPushButton* m_quitNow;
};
