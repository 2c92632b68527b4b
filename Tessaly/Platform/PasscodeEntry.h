#pragma once
// What the passcode sheets do with each key, apart from drawing: the unlock entry
// (four digits checked as the fourth arrives) and the setup (enter, then confirm).
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class TSAppLockService;

namespace ts::lock {
inline constexpr int kPasscodeLength = 4;
}

// The unlock sheet's entry. Emits succeeded() once the lock opened, and
// giveUpRequested() after the last allowed wrong entry (the sheet closes 2 s later).
class PasscodeUnlockEntry : public QObject {
    Q_OBJECT
public:
    PasscodeUnlockEntry(TSAppLockService& service, int maxAttempts, QObject* parent = nullptr);

    const QString& passcode() const { return m_passcode; }
    const std::optional<QString>& error() const { return m_error; }
    int attempts() const { return m_attempts; }
    int maxAttempts() const { return m_maxAttempts; }
    // "4 attempts remaining" once an entry was wrong; empty before.
    QString remainingText() const;
    // The fourth digit is being checked; keys wait until it is done.
    bool isChecking() const { return m_checking; }

    void enterDigit(QChar digit);
    void deleteDigit();

Q_SIGNALS:
    void changed();
    void succeeded();
    void giveUpRequested();

private:
    QCoro::Task<void> check();

    TSAppLockService& m_service;
    int m_maxAttempts;
    QString m_passcode;
    std::optional<QString> m_error;
    int m_attempts = 0;
    bool m_checking = false;
};

// The setup sheet's two entries. Emits stored() once the new passcode is in the
// Keychain; a failed save shows why and starts over.
class PasscodeSetupEntry : public QObject {
    Q_OBJECT
public:
    enum class Step { enter, confirm };

    explicit PasscodeSetupEntry(TSAppLockService& service, QObject* parent = nullptr);

    Step step() const { return m_step; }
    const QString& currentEntry() const { return m_step == Step::enter ? m_firstEntry : m_confirmEntry; }
    const std::optional<QString>& error() const { return m_error; }
    bool isFinished() const { return m_finished; }
    // The new passcode is being saved; keys wait until it is done.
    bool isSaving() const { return m_saving; }
    QString title() const;
    QString instruction() const;

    void enterDigit(QChar digit);
    void deleteDigit();

Q_SIGNALS:
    void changed();
    void stored();

private:
    void startOver(const QString& error);
    QCoro::Task<void> store();

    TSAppLockService& m_service;
    bool m_saving = false;
    Step m_step = Step::enter;
    QString m_firstEntry;
    QString m_confirmEntry;
    std::optional<QString> m_error;
    bool m_finished = false;
};
