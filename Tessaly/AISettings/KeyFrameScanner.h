#pragma once
// What the live camera key scanner does with the frames: every 8th frame is recognised,
// one at a time (frames that come meanwhile are dropped), and the keys in its lines are
// looked for. A found key stays reported for a while: each processed frame with text but
// no key takes one step off a counter, and only at 0 is nothing reported again. A frame
// without any text changes nothing.
#include "Tessaly/AISettings/APIKeyRecognition.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>

class KeyFrameScanner : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 frameStride = 8;
    // The lines of a picture; the text recogniser on a worker unless set.
    using Recognize = std::function<QCoro::Task<QStringList>(QImage)>;

    explicit KeyFrameScanner(Recognize recognize = {}, QObject* parent = nullptr);

    void frameArrived(const QImage& frame);
    qint64 frameCount() const { return m_frameCount; }
    bool isProcessing() const { return m_processing; }
    qint64 consecutiveDetections() const { return m_consecutive; }

Q_SIGNALS:
    // After each processed frame with text: its lines, and the keys held now (none when
    // the counter is at 0).
    void result(const QStringList& lines, int count, const QList<DetectedAPIKey>& keys);

private:
    QCoro::Task<void> process(QImage frame);

    Recognize m_recognize;
    qint64 m_frameCount = 0;
    bool m_processing = false;
    qint64 m_consecutive = 0;
    QList<DetectedAPIKey> m_lastKeys;
};
