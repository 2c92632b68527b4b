/*
 * Turns single key presses into passcode checks and saves through the lock service. A key that is
 * accepted edits the current entry and emits changed(); the digit that completes an entry either
 * moves setup to its second step or starts a coroutine that nobody awaits. That coroutine sets a
 * busy flag, waits for the service and reports through signals. Keys are ignored while the flag is
 * set, so the text under check or being saved stays as it was sent.
 */
#include "Tessaly/Platform/PasscodeEntry.h"

#include "Tessaly/Platform/TSAppLockService.h"

#include <QPointer>

using ts::lock::kPasscodeLength;

PasscodeUnlockEntry::PasscodeUnlockEntry(TSAppLockService& service, int maxAttempts, QObject* parent)
    : QObject(parent), m_service(service), m_maxAttempts(maxAttempts) {}

QString PasscodeUnlockEntry::remainingText() const {
    // With five attempts allowed, two counted failures give 5 - 2, "3 attempts remaining".
    if (m_attempts < 1) return {};
    return QString::number(m_maxAttempts - m_attempts) + QStringLiteral(" attempts remaining");
}

void PasscodeUnlockEntry::enterDigit(QChar digit) {
    if (m_checking || m_passcode.size() >= kPasscodeLength || !digit.isDigit()) return;
    m_passcode.append(digit);
    Q_EMIT changed();
    // Runs after changed(), so listeners have seen the full entry before check() empties it.
    if (m_passcode.size() == kPasscodeLength) check();
}

void PasscodeUnlockEntry::deleteDigit() {
    if (m_checking || m_passcode.isEmpty()) return;
    m_passcode.chop(1);
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<void> PasscodeUnlockEntry::check() {
    m_checking = true;
    // The entry may be destroyed during the wait; the pointer is then null and no member may be
    // touched.
    QPointer<PasscodeUnlockEntry> self(this);
    auto checking = m_service.verify(m_passcode);
    const TSAppLockService::VerifyResult result = co_await checking;
    if (!self) co_return;
    m_checking = false;
    // Emptied whatever the outcome, so the next digit begins a fresh entry.
    m_passcode.clear();
    switch (result.outcome) {
    case TSAppLockService::VerifyOutcome::unlocked:
        Q_EMIT changed();
        Q_EMIT succeeded();
        co_return;
    case TSAppLockService::VerifyOutcome::storeError:
        // Nothing was checked, so nothing counts; the sheet says why.
        m_error = result.message;
        Q_EMIT changed();
        co_return;
    case TSAppLockService::VerifyOutcome::lockedOut:
    case TSAppLockService::VerifyOutcome::wrongPasscode: break;
    }
    ++m_attempts;
    // A refusal during a lockout is no verdict on the passcode.
    m_error = result.outcome == TSAppLockService::VerifyOutcome::lockedOut
                  ? QStringLiteral("Too many attempts. Try again later.")
                  : QStringLiteral("Incorrect passcode");
    if (m_attempts >= m_maxAttempts) m_error = QStringLiteral("Too many attempts. Try again later.");
    Q_EMIT changed();
    // Comes after changed(), so the final message is already readable through error().
    if (m_attempts >= m_maxAttempts) Q_EMIT giveUpRequested();
}

PasscodeSetupEntry::PasscodeSetupEntry(TSAppLockService& service, QObject* parent)
    : QObject(parent), m_service(service) {}

QString PasscodeSetupEntry::title() const {
    return m_step == Step::enter ? QStringLiteral("Set New Passcode") : QStringLiteral("Confirm Passcode");
}

QString PasscodeSetupEntry::instruction() const {
    return m_step == Step::enter ? QStringLiteral("Enter a 4-digit passcode")
                                 : QStringLiteral("Re-enter your passcode");
}

void PasscodeSetupEntry::enterDigit(QChar digit) {
    if (m_finished || m_saving || !digit.isDigit()) return;
    m_error.reset();
    if (m_step == Step::enter) {
        if (m_firstEntry.size() < kPasscodeLength) {
            m_firstEntry.append(digit);
            // From here currentEntry() is the still empty confirmation, which takes the next
            // digit.
            if (m_firstEntry.size() == kPasscodeLength) m_step = Step::confirm;
        }
        Q_EMIT changed();
        return;
    }
    if (m_confirmEntry.size() >= kPasscodeLength) return;
    m_confirmEntry.append(digit);
    if (m_confirmEntry.size() < kPasscodeLength) {
        Q_EMIT changed();
        return;
    }
    if (m_confirmEntry != m_firstEntry) {
        // A mismatch discards both entries, not just the second; startOver() emits changed()
        // itself.
        startOver(QStringLiteral("Passcodes don't match. Try again."));
        return;
    }
    Q_EMIT changed();
    store();
}

QCoro::Task<void> PasscodeSetupEntry::store() {
    m_saving = true;
    QPointer<PasscodeSetupEntry> self(this);
    auto saving = m_service.setPasscode(m_firstEntry);
    const TSAppLockService::ChangeResult saved = co_await saving;
    if (!self) co_return;
    m_saving = false;
    if (!saved.ok) {
        startOver(saved.error);
        co_return;
    }
    // Nothing resets this flag, so one object stores one passcode and ignores keys afterwards.
    m_finished = true;
    m_firstEntry.clear();
    m_confirmEntry.clear();
    Q_EMIT changed();
    Q_EMIT stored();
}

void PasscodeSetupEntry::startOver(const QString& error) {
    // The message stays until the next accepted digit or deletion clears it.
    m_error = error;
    m_firstEntry.clear();
    m_confirmEntry.clear();
    m_step = Step::enter;
    Q_EMIT changed();
}

void PasscodeSetupEntry::deleteDigit() {
    if (m_finished || m_saving) return;
    m_error.reset();
    QString& entry = m_step == Step::enter ? m_firstEntry : m_confirmEntry;
    // Deleting stays within the current step: an empty confirmation does not lead back to the
    // first entry.
    if (!entry.isEmpty()) entry.chop(1);
    Q_EMIT changed();
}

#include "moc_PasscodeEntry.cpp"
