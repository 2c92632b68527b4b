/*
 * Shows the lock service's settings and writes the user's changes back to it. The service holds
 * the truth: a control calls a setter, and the service's `changed` signal leads to refresh, which
 * rereads everything. Two paths take longer: turning the lock on without a passcode goes through
 * the setup sheet, and removing the passcode goes through a confirmation and a coroutine. Both
 * finish with a refresh.
 */
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"

#include "System/Authentication/BiometricAuthentication.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/Screens/ScreenText.h"
#include "Tessaly/Platform/Screens/TSPasscodeSetupView.h"
#include "Tessaly/Platform/TSAppLockService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using Interval = TSAppLockService::AutoLockInterval;

TSSecuritySettingsView::TSSecuritySettingsView(TSAppLockService& service, QWidget* parent)
    : QWidget(parent), m_service(service) {
    setObjectName(QStringLiteral("TSSecuritySettingsView"));
    setWindowTitle(QStringLiteral("Security & Privacy"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Security & Privacy"), this);
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setFont(ts::design::designFont(24, QFont::Bold));
    layout->addWidget(title);

    // Adds a titled box at the bottom of the page, so the order of the calls is the order on
    // screen.
    const auto section = [&](const QString& header) {
        auto* box = new QGroupBox(header, this);
        layout->addWidget(box);
        auto* inner = new QVBoxLayout(box);
        inner->setSpacing(8);
        return inner;
    };

    QVBoxLayout* lock = section(QStringLiteral("App Lock"));
    m_enable = new QCheckBox(QStringLiteral("Enable App Lock"), this);
    m_enable->setObjectName(QStringLiteral("enableAppLock"));
    lock->addWidget(m_enable);
    m_requireBiometric = new QCheckBox(
        QStringLiteral("Require ") + ts::displayText(ts::BiometricAuthenticator::current().biometryType()), this);
    m_requireBiometric->setObjectName(QStringLiteral("requireBiometric"));
    lock->addWidget(m_requireBiometric);
    // Label and combo box share one widget so that refresh can hide the row as a whole.
    m_autoLockRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_autoLockRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* autoLockLabel = new QLabel(QStringLiteral("Auto-Lock"), m_autoLockRow);
    row->addWidget(autoLockLabel);
    row->addStretch();
    m_autoLock = new QComboBox(m_autoLockRow);
    m_autoLock->setObjectName(QStringLiteral("autoLock"));
    autoLockLabel->setBuddy(m_autoLock);
    // The items follow allCases, and the `activated` handler maps an index back through the same
    // list. refresh selects by the enum's integer value, so each case's value must equal its
    // position in allCases.
    for (Interval interval : ts::allCases<Interval>()) m_autoLock->addItem(ts::rawValue(interval));
    row->addWidget(m_autoLock);
    lock->addWidget(m_autoLockRow);

    QVBoxLayout* passcode = section(QStringLiteral("Passcode"));
    m_setPasscode = new QPushButton(QStringLiteral("Set Passcode"), this);
    m_setPasscode->setObjectName(QStringLiteral("setPasscode"));
    m_changePasscode = new QPushButton(QStringLiteral("Change Passcode"), this);
    m_changePasscode->setObjectName(QStringLiteral("changePasscode"));
    m_removePasscode = new QPushButton(QStringLiteral("Remove Passcode"), this);
    m_removePasscode->setObjectName(QStringLiteral("removePasscode"));
    QPalette red = m_removePasscode->palette();
    red.setColor(QPalette::ButtonText, ts::design::systemRed());
    m_removePasscode->setPalette(red);
    m_passcodeMessage =
        screenLabel(QString(), ts::design::designFont(12), ts::design::systemRed(), this, Qt::AlignLeft);
    m_passcodeMessage->setObjectName(QStringLiteral("passcodeMessage"));
    // The buttons keep their natural width at the left; the message gets no alignment and so fills
    // the row.
    for (QWidget* w : {static_cast<QWidget*>(m_setPasscode), static_cast<QWidget*>(m_changePasscode),
                       static_cast<QWidget*>(m_removePasscode), static_cast<QWidget*>(m_passcodeMessage)})
        passcode->addWidget(w, 0, w == m_passcodeMessage ? Qt::Alignment() : Qt::AlignLeft);

    QVBoxLayout* privacy = section(QStringLiteral("Privacy"));
    m_hidePreview = new QCheckBox(QStringLiteral("Hide Contents When Minimised"), this);
    m_hidePreview->setObjectName(QStringLiteral("hidePreviewInSwitcher"));
    privacy->addWidget(m_hidePreview);
    m_screenshotProtection = new QCheckBox(QStringLiteral("Hide While Recording or Sharing"), this);
    m_screenshotProtection->setObjectName(QStringLiteral("screenshotProtection"));
    privacy->addWidget(m_screenshotProtection);

    auto* note = new QHBoxLayout;
    auto* shield = new ts::design::SymbolLabel(QStringLiteral("lock.shield.fill"), this);
    shield->setColor(ts::design::systemIndigo());
    note->addWidget(shield, 0, Qt::AlignVCenter);
    note->addWidget(
        screenLabel(QStringLiteral("All your data stays on this device. No data is sent to external servers "
                                   "except LLM API queries which are processed and discarded."),
                    ts::design::designFont(12), ts::design::secondaryLabel(palette()), this, Qt::AlignLeft),
        1);
    auto* noteBox = new QGroupBox(this);
    noteBox->setLayout(note);
    layout->addWidget(noteBox);
    layout->addStretch();

    // `toggled` also fires when code changes a check box, which is why refresh blocks these
    // signals. The combo box uses `activated`, which fires only on a user's choice and needs no
    // blocker.
    connect(m_enable, &QCheckBox::toggled, this, &TSSecuritySettingsView::enableToggled);
    connect(m_requireBiometric, &QCheckBox::toggled, &m_service, &TSAppLockService::setRequireBiometric);
    connect(m_autoLock, &QComboBox::activated, this,
            [this](int index) { m_service.setAutoLockInterval(ts::allCases<Interval>().at(size_t(index))); });
    connect(m_hidePreview, &QCheckBox::toggled, &m_service, &TSAppLockService::setHidePreviewInSwitcher);
    connect(m_screenshotProtection, &QCheckBox::toggled, &m_service, &TSAppLockService::setScreenshotProtection);
    // The lambdas drop the bool that `clicked` carries; connected directly, it would be passed as
    // `thenEnableLock`.
    connect(m_setPasscode, &QPushButton::clicked, this, [this] { showPasscodeSetup(); });
    connect(m_changePasscode, &QPushButton::clicked, this, [this] { showPasscodeSetup(); });
    connect(m_removePasscode, &QPushButton::clicked, this, &TSSecuritySettingsView::confirmRemove);
    connect(&m_service, &TSAppLockService::changed, this, &TSSecuritySettingsView::refresh);
    refresh();
}

// Brings every control in line with the service. It is safe to call at any time, since it only
// reads from the service and changes no setting.
void TSSecuritySettingsView::refresh() {
    // Without the blockers, setChecked would run enableToggled and the service's setters as if the
    // user had clicked.
    const QSignalBlocker b1(m_enable), b2(m_requireBiometric), b3(m_hidePreview), b4(m_screenshotProtection);
    const bool enabled = m_service.appLockEnabled();
    m_enable->setChecked(enabled);
    m_requireBiometric->setChecked(m_service.requireBiometric());
    m_requireBiometric->setVisible(enabled && TSAppLockService::biometricsAvailable());
    m_autoLock->setCurrentIndex(int(m_service.autoLockInterval()));
    m_autoLockRow->setVisible(enabled);
    m_hidePreview->setChecked(m_service.hidePreviewInSwitcher());
    m_screenshotProtection->setChecked(m_service.screenshotProtection());

    const auto status = m_service.passcodeStatus();
    // Offered only when the passcode is known to be absent, not when its state is unknown or
    // unreadable.
    m_setPasscode->setVisible(status.state == TSAppLockService::PasscodeState::notSet);
    m_changePasscode->setVisible(status.isSet());
    // Hidden while a removal is running, so that a second one cannot be started from here.
    m_removePasscode->setVisible(status.isSet() && !m_removing);
    if (status.state == TSAppLockService::PasscodeState::unreadable ||
        status.state == TSAppLockService::PasscodeState::unknown) {
        m_passcodeMessage->setText(status.message);
        m_passcodeMessage->show();
        // Remembers that the text describes a state still unknown, so that it can go once the
        // state is known. Other texts, such as a failed removal's error, leave the flag false, and
        // the branch below does not hide them.
        m_waitingMessage = status.state == TSAppLockService::PasscodeState::unknown;
    } else if (m_waitingMessage) {
        m_passcodeMessage->hide();
        m_waitingMessage = false;
    }
}

// Runs when the user flips the switch. Off is passed on at once; on is passed on only if a
// passcode is set. Otherwise the box is unticked again, and it is ticked later by refresh if the
// setup sheet stores a passcode.
void TSSecuritySettingsView::enableToggled(bool on) {
    if (!on) {
        m_service.setAppLockEnabled(false);
        return;
    }
    const auto status = m_service.passcodeStatus();
    if (status.isSet()) {
        m_service.setAppLockEnabled(true);
        return;
    }
    // A lock needs a passcode: ask for one; cancelling leaves the lock off.
    {
        // Unblocked, this would call enableToggled again with false and write the lock setting.
        const QSignalBlocker block(m_enable);
        m_enable->setChecked(false);
    }
    // A passcode may exist although it cannot be read now, so the reason is shown and no setup
    // sheet opens.
    if (status.state == TSAppLockService::PasscodeState::unreadable ||
        status.state == TSAppLockService::PasscodeState::unknown) {
        m_passcodeMessage->setText(status.message);
        m_passcodeMessage->show();
        return;
    }
    showPasscodeSetup(true);
}

void TSSecuritySettingsView::showPasscodeSetup(bool thenEnableLock) {
    // The sheet deletes itself on closing, which sets this QPointer to null; until then a second
    // call does nothing.
    if (m_setup) return;
    m_passcodeMessage->hide();
    m_setup = new TSPasscodeSetupView(m_service, this);
    m_setup->setAttribute(Qt::WA_DeleteOnClose);
    // Runs for accept and cancel alike. The lock is turned on only after an accepted sheet opened
    // for that purpose, and before refresh, so that the switch shows the new value.
    connect(m_setup, &QDialog::finished, this, [this, thenEnableLock](int result) {
        if (result == QDialog::Accepted && thenEnableLock) m_service.setAppLockEnabled(true);
        refresh();
    });
    // open returns at once; the outcome arrives in the handler above.
    m_setup->open();
}

void TSSecuritySettingsView::confirmRemove() {
    if (m_removeConfirm) return;
    m_removeConfirm =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove Passcode"),
                        QStringLiteral("Are you sure you want to remove your passcode?"), QMessageBox::NoButton, this);
    m_removeConfirm->setObjectName(QStringLiteral("removePasscodeConfirm"));
    m_removeConfirm->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = m_removeConfirm->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmRemove"));
    QPushButton* cancel = m_removeConfirm->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelRemove"));
    // Enter thus picks Cancel; removing takes a deliberate choice.
    m_removeConfirm->setDefaultButton(cancel);
    // Only this button starts the removal. The returned task is not awaited, so removePasscode has
    // to report its own result.
    connect(remove, &QPushButton::clicked, this, [this] { removePasscode(); });
    m_removeConfirm->open();
}

// Hides the Remove button, waits for the service, then shows the error or clears the message. The
// view can be destroyed during the wait, so no member may be touched after it before `self` is
// checked.
QCoro::Task<void> TSSecuritySettingsView::removePasscode() {
    m_removing = true;
    refresh();
    QPointer<TSSecuritySettingsView> self(this);
    auto removing = m_service.removePasscode();
    const TSAppLockService::ChangeResult removed = co_await removing;
    if (!self) co_return;
    // Has to come before the last refresh, or the Remove button would stay hidden after a failed
    // removal.
    m_removing = false;
    if (!removed.ok) {
        m_passcodeMessage->setText(removed.error);
        m_passcodeMessage->show();
    } else {
        m_passcodeMessage->hide();
    }
    refresh();
}

#include "moc_TSSecuritySettingsView.cpp"
