/*
 * Shows the state of a PasscodeSetupEntry and feeds it input. Keypad and keyboard digits reach the
 * entry through typeDigit; its `changed` signal brings every label and the dots up to date through
 * refresh, and its `stored` signal accepts the dialog. The view itself keeps no digits and no
 * step.
 */
#include "Tessaly/Platform/Screens/TSPasscodeSetupView.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/PasscodeEntry.h"
#include "Tessaly/Platform/Screens/TSPasscodeButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSPasscodeSetupView::TSPasscodeSetupView(TSAppLockService& service, QWidget* parent)
    : QDialog(parent), m_entry(new PasscodeSetupEntry(service, this)) {
    setObjectName(QStringLiteral("TSPasscodeSetupView"));
    setWindowTitle(QStringLiteral("Passcode"));
    setWindowModality(Qt::WindowModal);
    const PasscodeSheetParts parts = buildPasscodeSheet(this, QStringLiteral("setupCancel"), true);
    connect(parts.cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_title = parts.title;
    m_title->setObjectName(QStringLiteral("setupTitle"));
    m_instruction = parts.instruction;
    m_dots = parts.dots;
    m_keypad = parts.keypad;
    m_error = parts.error;
    m_error->setObjectName(QStringLiteral("setupError"));
    parts.layout->addStretch();

    connect(m_keypad, &PasscodeKeypad::digitPressed, this, &TSPasscodeSetupView::typeDigit);
    connect(m_keypad, &PasscodeKeypad::deletePressed, m_entry, &PasscodeSetupEntry::deleteDigit);
    connect(m_entry, &PasscodeSetupEntry::changed, this, &TSPasscodeSetupView::refresh);
    connect(m_entry, &PasscodeSetupEntry::stored, this, &QDialog::accept);
    // The labels were built empty and `changed` has not fired yet, so the first state is drawn by
    // hand.
    refresh();
    resize(400, 580);
}

QString TSPasscodeSetupView::titleText() const { return m_title->text(); }
// isHidden tells whether refresh hid the label itself; isVisible would also be false while the
// dialog is not on screen.
QString TSPasscodeSetupView::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }
void TSPasscodeSetupView::typeDigit(QChar digit) { m_entry->enterDigit(digit); }

void TSPasscodeSetupView::refresh() {
    m_title->setText(m_entry->title());
    m_instruction->setText(m_entry->instruction());
    m_dots->setFilled(int(m_entry->currentEntry().size()));
    m_error->setText(m_entry->error().value_or(QString()));
    // errorText relies on this: a hidden label means there is no error.
    m_error->setVisible(m_entry->error().has_value());
}

void TSPasscodeSetupView::keyPressEvent(QKeyEvent* event) {
    if (!m_keypad->handleKey(event)) QDialog::keyPressEvent(event);  // Escape cancels
}

#include "moc_TSPasscodeSetupView.cpp"
