#pragma once
// The sheet in which the user chooses a new four-digit passcode, typed twice; it
// closes (accepted) once the passcode is stored, and stays open with the reason when
// the Keychain refused it.
#include <QDialog>

class PasscodeDots;
class PasscodeKeypad;
class PasscodeSetupEntry;
class TSAppLockService;
class QLabel;

class TSPasscodeSetupView : public QDialog {
    Q_OBJECT
public:
    explicit TSPasscodeSetupView(TSAppLockService& service, QWidget* parent = nullptr);

    PasscodeSetupEntry& entry() const { return *m_entry; }
    QString titleText() const;
    QString errorText() const;
    void typeDigit(QChar digit);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    PasscodeSetupEntry* m_entry;
    QLabel* m_title;
    QLabel* m_instruction;
    PasscodeDots* m_dots;
    PasscodeKeypad* m_keypad;
    QLabel* m_error;
};
