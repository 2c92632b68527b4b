#pragma once
// The one way features copy text. With "privacy.protectClipboard" on (the default) the
// copy carries the clipboard managers' "secret" hint, so history tools and clipboard
// sync between devices leave it alone, and it is cleared after two minutes, but only
// while the clipboard still holds it: whatever the user copied since stays.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>

class QClipboard;
class QMimeData;

// Boolean, true when absent.
inline const QString kProtectClipboardKey = QStringLiteral("privacy.protectClipboard");
// The MIME type by which clipboard managers (Klipper, KDE Connect, GPaste and others)
// recognise a password-like item, and its value.
inline const QString kClipboardSecretHintType = QStringLiteral("x-kde-passwordManagerHint");
inline const QByteArray kClipboardSecretHint = QByteArrayLiteral("secret");

class ProtectedClipboard : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds lifetime{120};

    // The application's clipboard; created on first use (needs a GUI application).
    static ProtectedClipboard& shared();
    // An empty clock means the system clock.
    explicit ProtectedClipboard(QClipboard* clipboard, Clock clock = {}, QObject* parent = nullptr);

    // Puts the text on the clipboard; `protect` adds the hint and the expiry.
    void copy(const QString& text, bool protect);
    // Clears the clipboard when the protected copy has expired and is still there; runs
    // from the timer, which fires again for what is left when it fired early.
    void expireIfDue();
    // While a protected copy waits for its expiry: when it expires.
    std::optional<QDateTime> expiry() const;
    // True when the clipboard holds the protected copy made last.
    bool holdsProtectedCopy() const;

    static QMimeData* protectedMimeData(const QString& text);

private:
    QDateTime now() const;
    void arm();
    QClipboard* m_clipboard;
    Clock m_clock;
    QTimer m_timer;
    QString m_text;
    std::optional<QDateTime> m_expiry;
};

// Empty text is not copied; otherwise the text goes to the application's clipboard,
// protected unless "privacy.protectClipboard" is off.
void copyToPasteboard(const QString& text);
