/*
 * Puts text on the clipboard and takes a protected copy off again once its lifetime has passed.
 * The copied text and its deadline are remembered while one timer runs; when it fires, the
 * clipboard is cleared only if it still holds that copy. A newer copy through this class replaces
 * or cancels the pending deadline.
 */
#include "Tessaly/Platform/ProtectedClipboard.h"

#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ProtectedClipboard& ProtectedClipboard::shared() {
    static ProtectedClipboard clipboard(QGuiApplication::clipboard());
    return clipboard;
}

ProtectedClipboard::ProtectedClipboard(QClipboard* clipboard, Clock clock, QObject* parent)
    : QObject(parent), m_clipboard(clipboard), m_clock(std::move(clock)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ProtectedClipboard::expireIfDue);
}

QDateTime ProtectedClipboard::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QMimeData* ProtectedClipboard::protectedMimeData(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    data->setData(kClipboardSecretHintType, kClipboardSecretHint);
    return data;
}

void ProtectedClipboard::copy(const QString& text, bool protect) {
    if (!protect) {
        // Without this the earlier protected copy's deadline would stay pending.
        m_timer.stop();
        m_text.clear();
        m_expiry.reset();
        m_clipboard->setText(text);
        return;
    }
    m_clipboard->setMimeData(protectedMimeData(text));
    m_text = text;
    m_expiry = now().addSecs(lifetime.count());
    arm();
}

void ProtectedClipboard::arm() {
    if (!m_expiry) return;
    const qint64 left = std::max<qint64>(0, now().msecsTo(*m_expiry));
    // A deadline already past gives 0 and fires on the next event loop pass; a very long wait is
    // cut to what the timer's int milliseconds can hold.
    m_timer.start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

bool ProtectedClipboard::holdsProtectedCopy() const {
    if (!m_expiry) return false;
    const QMimeData* data = m_clipboard->mimeData();
    return data && data->data(kClipboardSecretHintType) == kClipboardSecretHint && data->text() == m_text;
}

void ProtectedClipboard::expireIfDue() {
    if (!m_expiry) return;
    // The timer may fire before the deadline, after a shortened wait or a clock set back, so the
    // rest is waited for.
    if (now() < *m_expiry) {
        arm();
        return;
    }
    // Hint and text must both match, so whatever replaced the copy in the meantime is left alone.
    if (holdsProtectedCopy()) m_clipboard->clear();
    m_timer.stop();
    m_text.clear();
    m_expiry.reset();
}

std::optional<QDateTime> ProtectedClipboard::expiry() const { return m_expiry; }

void copyToPasteboard(const QString& text) {
    if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    ProtectedClipboard::shared().copy(text, boolSetting(kProtectClipboardKey, true));
}

#include "moc_ProtectedClipboard.cpp"
