#pragma once
// The lock screen laid over the window while the application is locked, and the
// passcode entry sheet it opens. Digits typed on the keyboard go to the entry.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class PasscodeDots;
class PasscodeKeypad;
class PasscodeUnlockEntry;
class TSAppLockService;
class QLabel;
class QPushButton;

// The passcode entry sheet: four dots over the keypad, checked as the fourth digit
// arrives. After `maxAttempts` wrong entries it runs onCancel 2 seconds later.
class TSPasscodeUnlockView : public QWidget {
    Q_OBJECT
public:
    TSPasscodeUnlockView(TSAppLockService& service, int maxAttempts, std::function<void()> onSuccess,
                         std::function<void()> onCancel, QWidget* parent = nullptr);

    PasscodeUnlockEntry& entry() const { return *m_entry; }
    QString errorText() const;
    QString remainingText() const;
    void typeDigit(QChar digit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    PasscodeUnlockEntry* m_entry;
    std::function<void()> m_onCancel;
    PasscodeDots* m_dots;
    PasscodeKeypad* m_keypad;
    QLabel* m_error;
    QLabel* m_remaining;
};

class TSAppLockView : public QWidget {
    Q_OBJECT
public:
    explicit TSAppLockView(TSAppLockService& service, QWidget* parent = nullptr);

    bool showingPasscodeEntry() const { return m_entryView != nullptr; }
    TSPasscodeUnlockView* passcodeEntry() const { return m_entryView; }
    std::optional<QString> authError() const { return m_authError; }
    bool isAuthenticating() const { return m_isAuthenticating; }

    // The biometric unlock; without biometrics it opens the passcode entry.
    void authenticate();
    void setShowingPasscodeEntry(bool showing);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void placeEntry();

    TSAppLockService& m_service;
    QLabel* m_lockout;
    QPushButton* m_biometricButton;
    QPushButton* m_usePasscode;
    QLabel* m_authErrorLabel;
    QLabel* m_keyringText;
    QPushButton* m_tryAgain;
    QPointer<TSPasscodeUnlockView> m_entryView;
    std::optional<QString> m_authError;
    bool m_isAuthenticating = false;
    bool m_prompted = false;
    QTimer m_countdown;
};
