#pragma once
// The sheet that brings a provider's API key in without typing it: the user pastes text
// or opens a picture (PNG or JPEG, recognised like a camera frame); the keys found show
// masked with their provider, and a confirmed key is stored in the keyring as that
// provider's key and the provider selected. The raw text is shown and copied with every
// found key masked. A keyring write that fails is shown and the results stay.
#include "Tessaly/AISettings/APIKeyRecognition.h"
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"
#include "Tessaly/AISettings/Screens/LiveKeyScannerView.h"

#include <QPointer>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

class APIKeyScannerView : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<bool(const QString& title, const QString& message)>;
    static constexpr qint64 maxImageBytes = 40 << 20;
    static constexpr qint64 maxImagePixels = 60'000'000;

    APIKeyScannerView(LLMSettingsView::Services services, std::function<void(const QString&)> onKeyScanned = {},
                      QWidget* parent = nullptr);
    // Opens the sheet in a window of its own over `parent`'s window; Cancel and Done close it.
    static APIKeyScannerView* open(QWidget* parent, LLMSettingsView::Services services,
                                   std::function<void(const QString&)> onKeyScanned = {});

    static QString noKeyMessage() {
        return QStringLiteral("No API keys detected in scanned text. Make sure the full key is visible.");
    }

    // Where the camera scanner takes its frames (the default camera unless set).
    using SourceFactory = std::function<std::unique_ptr<KeyFrameSource>()>;
    void setFrameSourceFactory(SourceFactory factory) { m_sourceFactory = std::move(factory); }
    // Opens the camera scanner in a window of its own; Capture processes its lines.
    void openCamera();
    LiveKeyScannerView* cameraScanner() const { return m_camera; }

    // Asks before a save (a question box unless set).
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    void processScannedText(const QStringList& lines);
    // Recognises the picture's text on a worker and processes its lines.
    QCoro::Task<void> processImage(QImage image);
    // Reads a picture file (PNG or JPEG, bounded in bytes and pixels) and processes it.
    QCoro::Task<void> processImageFile(QString path);
    void requestSave(const DetectedAPIKey& key);
    QCoro::Task<void> saveKey(DetectedAPIKey key);
    void scanAgain();
    void scanAnotherKey();

    const QList<DetectedAPIKey>& scannedKeys() const { return m_scannedKeys; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool savedSuccessfully() const { return m_saved; }
    // The raw text as shown and copied: every found key masked.
    QString shownRawText() const;

Q_SIGNALS:
    // Cancel or Done: the window closes.
    void finished();

private:
    void redraw();
    QWidget* promptView();
    QWidget* resultsView();
    QWidget* savedView();
    QWidget* errorBanner();
    QWidget* keyCard(const DetectedAPIKey& key);
    QCoro::Task<void> refreshAfterSave(DetectedAPIKey key);

    LLMSettingsView::Services m_services;
    std::function<void(const QString&)> m_onKeyScanned;
    Confirm m_confirm;
    SourceFactory m_sourceFactory;
    QPointer<LiveKeyScannerView> m_camera;
    QList<DetectedAPIKey> m_scannedKeys;
    std::optional<DetectedAPIKey> m_selectedKey;
    QString m_manualText;
    bool m_saved = false;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    QString m_rawCapturedText;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
