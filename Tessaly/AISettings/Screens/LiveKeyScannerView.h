#pragma once
// The live camera key scanner: the default camera's picture, every 8th frame read for
// keys (KeyFrameScanner), an overlay that says whether a key is in view, and Capture,
// Cancel and, where the camera has one, the torch. Capture hands the lines of the last
// processed frame over once; Cancel hands nothing. Without a camera it says "Camera
// Unavailable" and offers only Close.
#include "Tessaly/AISettings/KeyFrameScanner.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QFrame;

// Where the frames come from: the default camera, or a stand-in in tests.
class KeyFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;
    // The live picture, owned by `parent`; null when the source shows none.
    virtual QWidget* makeViewfinder(QWidget* parent) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void frame(const QImage& image);
};

// The default camera, through the camera module.
std::unique_ptr<KeyFrameSource> makeCameraFrameSource();

class LiveKeyScannerView : public QWidget {
    Q_OBJECT
public:
    LiveKeyScannerView(std::unique_ptr<KeyFrameSource> source, KeyFrameScanner::Recognize recognize = {},
                       QWidget* parent = nullptr);
    ~LiveKeyScannerView() override;

    KeyFrameScanner& scanner() { return *m_scanner; }
    const QStringList& recognizedTexts() const { return m_recognizedTexts; }
    QString countText() const;
    QString keyText() const;

    void updateDetectionOverlay(const QStringList& lines, int count, const QList<DetectedAPIKey>& keys);
    void finishCapture();
    void cancel();

Q_SIGNALS:
    // Capture: the lines of the last processed frame (possibly none), once.
    void recognized(const QStringList& lines);
    // Cancel or Close.
    void cancelled();

private:
    std::unique_ptr<KeyFrameSource> m_source;
    KeyFrameScanner* m_scanner;
    QStringList m_recognizedTexts;
    bool m_captured = false;
    QLabel* m_instruction = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_key = nullptr;
    QFrame* m_overlay = nullptr;
    QPushButton* m_capture = nullptr;
};
