#include "Tessaly/AISettings/KeyFrameScanner.h"

#include "System/TextRecognition/TextRecognizer.h"

#include <QPointer>

KeyFrameScanner::KeyFrameScanner(Recognize recognize, QObject* parent)
    : QObject(parent), m_recognize(std::move(recognize)) {
    if (!m_recognize)
        m_recognize = [](QImage image) -> QCoro::Task<QStringList> {
            const QString text = co_await ts::recognizeTextAsync(image);
            co_return text.split(u'\n', Qt::SkipEmptyParts);
        };
}

void KeyFrameScanner::frameArrived(const QImage& frame) {
    ++m_frameCount;
    if (m_frameCount % frameStride != 0 || m_processing) return;
    m_processing = true;
    process(frame);
}

QCoro::Task<void> KeyFrameScanner::process(QImage frame) {
    QPointer<KeyFrameScanner> self(this);
    Recognize recognize = m_recognize;
    QStringList lines;
    try {
        lines = co_await recognize(frame);
    } catch (const std::exception&) {
        lines.clear();  // the frame is lost
    }
    if (!self) co_return;
    m_processing = false;
    if (lines.isEmpty()) co_return;
    const QList<DetectedAPIKey> keys = extractAPIKeys(lines.join(u' '));
    if (!keys.isEmpty()) {
        m_lastKeys = keys;
        ++m_consecutive;
    } else if (m_consecutive > 0) {
        --m_consecutive;
    }
    if (m_consecutive > 0)
        Q_EMIT result(lines, int(m_lastKeys.size()), m_lastKeys);
    else
        Q_EMIT result(lines, 0, {});
}

#include "moc_KeyFrameScanner.cpp"
