#pragma once
// The security settings: the app lock and its auto-lock interval, the passcode (set,
// change, remove) and the two screen-privacy switches, all kept by the lock service.
// Turning the lock on without a passcode asks for one first; removing the passcode
// turns the lock off.
#include "Tessaly/Platform/Screens/TSPasscodeSetupView.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class TSAppLockService;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TSSecuritySettingsView : public QWidget {
    Q_OBJECT
public:
    explicit TSSecuritySettingsView(TSAppLockService& service, QWidget* parent = nullptr);

    TSPasscodeSetupView* passcodeSetup() const { return m_setup; }
    QMessageBox* removeConfirmation() const { return m_removeConfirm; }

    // Opens the passcode sheet; `thenEnableLock` turns the lock on once a passcode is stored.
    void showPasscodeSetup(bool thenEnableLock = false);

private:
    void refresh();
    void enableToggled(bool on);
    void confirmRemove();
    QCoro::Task<void> removePasscode();

    TSAppLockService& m_service;
    bool m_removing = false;
    bool m_waitingMessage = false;
    QCheckBox* m_enable;
    QCheckBox* m_requireBiometric;
    QWidget* m_autoLockRow;
    QComboBox* m_autoLock;
    QPushButton* m_setPasscode;
    QPushButton* m_changePasscode;
    QPushButton* m_removePasscode;
    QLabel* m_passcodeMessage;
    QCheckBox* m_hidePreview;
    QCheckBox* m_screenshotProtection;
    QPointer<TSPasscodeSetupView> m_setup;
    QPointer<QMessageBox> m_removeConfirm;
};
