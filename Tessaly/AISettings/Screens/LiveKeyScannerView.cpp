/*
 * Shows the camera picture with a status overlay and hands the text lines read from it to whoever
 * listens. Frames go from the KeyFrameSource to the KeyFrameScanner, whose results reach
 * updateDetectionOverlay(), which stores the lines and restyles the overlay. finishCapture() then
 * emits the stored lines, while cancel() emits only that the user left. m_captured closes the view
 * to later results and repeated captures. Without a usable source the constructor builds a smaller
 * layout, so the overlay's pointers stay null.
 */
#include "Tessaly/AISettings/Screens/LiveKeyScannerView.h"

#include "System/DocumentCamera/CameraEngine.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Adapts the camera engine to KeyFrameSource. m_camera is the one test of usability: it stays null
// when there is no engine as well as when the engine makes no camera, and the calls below then do
// nothing.
class CameraFrameSource : public KeyFrameSource {
public:
    CameraFrameSource() : m_engine(ts::camera_engine::engine()) {
        if (!m_engine) return;
        ts::camera_engine::CameraSink sink;
        // Only the frames the scanner reads are converted; the others count as frames.
        sink.frameStride = KeyFrameScanner::frameStride;
        // The callback captures this, so it must not run once this object is gone.
        sink.frame = [this](const QImage& image) { Q_EMIT frame(image); };
        m_camera = m_engine->createCamera(this, std::move(sink));
    }
    bool isAvailable() const override { return m_camera != nullptr; }
    // m_camera can only be set through m_engine, so a non-null camera also vouches for the engine
    // pointer.
    bool hasTorch() const override { return m_camera && m_engine->hasTorch(m_camera); }
    void setTorch(bool on) override {
        if (hasTorch()) m_engine->setTorch(m_camera, on);
    }
    QWidget* makeViewfinder(QWidget* parent) override {
        return m_camera ? m_engine->makeViewfinder(m_camera, parent) : nullptr;
    }
    void start() override {
        if (m_camera) m_engine->start(m_camera);
    }
    void stop() override {
        if (m_camera) m_engine->stop(m_camera);
    }

private:
    const ts::camera_engine::Engine* m_engine;
    QObject* m_camera = nullptr;
};

}  // namespace

std::unique_ptr<KeyFrameSource> makeCameraFrameSource() { return std::make_unique<CameraFrameSource>(); }

LiveKeyScannerView::LiveKeyScannerView(std::unique_ptr<KeyFrameSource> source, KeyFrameScanner::Recognize recognize,
                                       QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_scanner(new KeyFrameScanner(std::move(recognize), this)) {
    setObjectName(QStringLiteral("LiveKeyScannerView"));
    setWindowTitle(QStringLiteral("Camera Scanner"));
    auto* column = new QVBoxLayout(this);
    // A null source is treated like a camera that cannot be used. The early return skips the
    // overlay, the connections and start(), which is why other methods test m_count, m_key and
    // m_source.
    if (!m_source || !m_source->isAvailable()) {
        auto* title = plainTextLabel(QStringLiteral("Camera Unavailable"), TextStyle::title2, QFont::Bold);
        title->setObjectName(QStringLiteral("cameraUnavailableLabel"));
        title->setAlignment(Qt::AlignCenter);
        column->addStretch();
        column->addWidget(title);
        auto* lead = plainTextLabel(QStringLiteral("No camera was found, or it cannot be used. Paste the key's text or "
                                                   "open a picture of it instead."),
                                    TextStyle::subheadline);
        lead->setAlignment(Qt::AlignCenter);
        column->addWidget(lead);
        column->addStretch();
        auto* close = new QPushButton(QStringLiteral("Close"));
        close->setObjectName(QStringLiteral("closeButton"));
        close->setShortcut(QKeySequence::Cancel);
        connect(close, &QPushButton::clicked, this, &LiveKeyScannerView::cancel);
        column->addWidget(close);
        return;
    }
    // The stretch of 1 gives the picture the spare height; a source without a picture still gets
    // the overlay and buttons.
    if (QWidget* finder = m_source->makeViewfinder(this)) column->addWidget(finder, 1);
    m_overlay = new QFrame;
    m_overlay->setObjectName(QStringLiteral("keyOverlay"));
    m_overlay->setFrameShape(QFrame::Box);
    auto* overlay = new QVBoxLayout(m_overlay);
    m_instruction = new QLabel(QStringLiteral("Hold the API key inside the frame"));
    m_instruction->setObjectName(QStringLiteral("instructionLabel"));
    m_count = new QLabel(QStringLiteral("Scanning for API keys..."));
    m_count->setObjectName(QStringLiteral("detectedCountLabel"));
    m_key = new QLabel;
    m_key->setObjectName(QStringLiteral("detectedKeyLabel"));
    // Plain text keeps characters such as < in a detected key from being read as markup.
    m_key->setTextFormat(Qt::PlainText);
    m_key->hide();
    for (QLabel* l : {m_instruction, m_count, m_key}) {
        l->setAlignment(Qt::AlignCenter);
        overlay->addWidget(l);
    }
    column->addWidget(m_overlay);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setShortcut(QKeySequence::Cancel);
    connect(cancel, &QPushButton::clicked, this, &LiveKeyScannerView::cancel);
    buttons->addWidget(cancel);
    if (m_source->hasTorch()) {
        auto* torch = new QPushButton(symbolIcon(QStringLiteral("flashlight.on.fill"), systemYellow(), 16),
                                      QStringLiteral("Torch"));
        torch->setObjectName(QStringLiteral("torchButton"));
        torch->setCheckable(true);
        connect(torch, &QPushButton::toggled, this, [this](bool on) { m_source->setTorch(on); });
        buttons->addWidget(torch);
    }
    buttons->addStretch();
    m_capture = new QPushButton(QStringLiteral("Capture"));
    m_capture->setObjectName(QStringLiteral("captureButton"));
    m_capture->setDefault(true);
    connect(m_capture, &QPushButton::clicked, this, &LiveKeyScannerView::finishCapture);
    buttons->addWidget(m_capture);
    column->addLayout(buttons);

    // Both connections are made before start(), so a frame delivered at once already finds its way
    // to the overlay.
    connect(m_source.get(), &KeyFrameSource::frame, m_scanner, &KeyFrameScanner::frameArrived);
    connect(m_scanner, &KeyFrameScanner::result, this, &LiveKeyScannerView::updateDetectionOverlay);
    m_source->start();
}

LiveKeyScannerView::~LiveKeyScannerView() {
    // Stops the frames while this object is still whole. m_source is destroyed next, as a member,
    // and m_scanner only later, as a child of the widget.
    if (m_source) m_source->stop();
}

QString LiveKeyScannerView::countText() const { return m_count ? m_count->text() : QString(); }
// isVisibleTo(this) asks whether the label itself was hidden, so the text is also returned while
// the window is not on screen.
QString LiveKeyScannerView::keyText() const { return m_key && m_key->isVisibleTo(this) ? m_key->text() : QString(); }

void LiveKeyScannerView::updateDetectionOverlay(const QStringList& lines, int count,
                                                const QList<DetectedAPIKey>& keys) {
    // Results that arrive after Capture are dropped, so the lines handed over stay the ones last
    // stored.
    if (m_captured || !m_count) return;
    // Stored before the count is looked at: Capture hands over the text even when no key was
    // detected in it.
    m_recognizedTexts = lines;
    if (count < 1) {
        m_count->setText(QStringLiteral("Scanning for API keys..."));
        return;  // an earlier detection's look stays
    }
    // A count of 1 gives "1 API key detected", 3 gives "3 API keys detected".
    m_count->setText(QString::number(count) + QStringLiteral(" API key") +
                     (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" detected"));
    QPalette green = m_count->palette();
    green.setColor(QPalette::WindowText, systemGreen());
    m_count->setPalette(green);
    m_instruction->setText(QStringLiteral("Key found!"));
    m_instruction->setPalette(green);
    // The #keyOverlay selector limits the border to the frame; a bare rule would also draw it
    // around the labels inside.
    m_overlay->setStyleSheet(QStringLiteral("#keyOverlay { border: 2px solid %1; }").arg(systemGreen().name()));
    m_capture->setText(QStringLiteral("Save Detected Key"));
    // Only the first key is shown, and masked. With an empty list the label keeps its earlier
    // state.
    if (!keys.isEmpty()) {
        m_key->setText(corvane::displayName(keys.first().provider) + QStringLiteral(": ") +
                       maskedAPIKey(keys.first().rawKey));
        m_key->show();
    }
}

void LiveKeyScannerView::finishCapture() {
    if (m_captured) return;
    // Set before stop() and the signal, so a result or second click that either one triggers finds
    // the capture already closed.
    m_captured = true;
    m_source->stop();
    Q_EMIT recognized(m_recognizedTexts);
}

void LiveKeyScannerView::cancel() {
    if (m_source) m_source->stop();
    Q_EMIT cancelled();
}

#include "moc_LiveKeyScannerView.cpp"
