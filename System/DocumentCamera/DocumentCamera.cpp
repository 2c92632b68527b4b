/*
 * Shows a camera's live picture with Cancel, Capture Page and Done buttons, and collects the
 * captured pages until the user finishes. The view talks only to a backend, which comes from an
 * installed factory or else drives the default video input through the camera module. A capture is
 * answered by signal, with a page or a failure, and the answer updates the controls or closes the
 * view. Each way of ending goes through finish(), which stops the camera and reports once.
 */
#include "System/DocumentCamera/DocumentCamera.h"

#include "System/DocumentCamera/CameraEngine.h"
#include "System/Foundation/LazyLibrary.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ts {

// Hands out the queued pages front to back, one per call, and answers before it returns. An empty
// queue counts as a camera failure, which closes a listening view.
void ScriptedDocumentCameraBackend::capture() {
    if (pages.isEmpty()) {
        Q_EMIT failed(QStringLiteral("The camera stopped delivering pictures."));
        return;
    }
    Q_EMIT pageCaptured(pages.takeFirst());
}

namespace {

// The default video input, through the camera module.
class ModuleDocumentCameraBackend : public DocumentCameraBackend {
public:
    // Asks the module without creating a camera, so the question leaves ensureCamera()'s single
    // attempt unused.
    bool isSupported() const override {
        const camera_engine::Engine* engine = camera_engine::engine();
        return engine && engine->hasVideoInput();
    }

    QWidget* makeViewfinder(QWidget* parent) override {
        QObject* camera = ensureCamera();
        if (!camera) return nullptr;
        QWidget* video = m_engine->makeViewfinder(camera, parent);
        video->setMinimumSize(480, 360);
        return video;
    }

    void start() override {
        if (QObject* camera = ensureCamera()) m_engine->start(camera);
    }
    void stop() override {
        // Uses m_camera directly, since ensureCamera() would open a camera just to stop it.
        if (m_camera) m_engine->stop(m_camera);
    }
    void capture() override {
        if (QObject* camera = ensureCamera())
            m_engine->capture(camera);
        else
            Q_EMIT failed(QStringLiteral("The camera isn't available."));
    }

private:
    QObject* ensureCamera() {
        // One attempt per backend: after a failure m_camera stays null and later calls return that
        // at once.
        if (m_camera || m_tried) return m_camera;
        m_tried = true;
        m_engine = camera_engine::engine();
        if (!m_engine) return nullptr;
        camera_engine::CameraSink sink;
        sink.stills = true;
        // Capturing `this` relies on the camera being a child of this backend and so not outliving
        // it.
        sink.captured = [this](const QImage& page) { Q_EMIT pageCaptured(page); };
        sink.failed = [this](const QString& message) { Q_EMIT failed(message); };
        m_camera = m_engine->createCamera(this, std::move(sink));
        return m_camera;
    }

    // Set before m_camera, so it is non-null whenever a camera exists.
    const camera_engine::Engine* m_engine = nullptr;
    QObject* m_camera = nullptr;
    bool m_tried = false;
};

DocumentCamera::Factory& factory() {
    static DocumentCamera::Factory f;
    return f;
}

}  // namespace

namespace camera_engine {

const Engine* engine() {
    static LazyLibrary module(QByteArray(TS_MODULE_DIR "/libtessaly_camera.so"));
    // The first result is kept for the life of the process, null included, so a module that failed
    // to open is not tried again.
    static const Engine* const loaded = moduleEngine<Engine>(module, "tessalyCameraEngine", "The camera");
    return loaded;
}

}  // namespace camera_engine

namespace DocumentCamera {

// Builds a backend just for this question and destroys it afterwards.
bool isSupported() { return makeBackend()->isSupported(); }

std::unique_ptr<DocumentCameraBackend> makeBackend() {
    // The first call gets the stored function and the second pair of parentheses runs it; an empty
    // one would throw, hence the test.
    if (factory()) return factory()();
    return std::make_unique<ModuleDocumentCameraBackend>();
}

// Affects backends made from now on; a view keeps the one it was built with. An empty function
// brings the module backend back.
void setBackendFactory(Factory f) { factory() = std::move(f); }

}  // namespace DocumentCamera

DocumentCameraView::DocumentCameraView(QWidget* parent) : QWidget(parent), m_backend(DocumentCamera::makeBackend()) {
    setObjectName(QStringLiteral("DocumentCameraView"));
    auto* layout = new QVBoxLayout(this);
    if (QWidget* viewfinder = m_backend->makeViewfinder(this)) {
        viewfinder->setObjectName(QStringLiteral("viewfinder"));
        layout->addWidget(viewfinder, 1);
    } else {
        layout->addStretch(1);
    }
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("pageCount"));
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);

    auto* row = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_capture = new QPushButton(QStringLiteral("Capture Page"), this);
    m_capture->setObjectName(QStringLiteral("captureButton"));
    m_capture->setShortcut(QKeySequence(Qt::Key_Space));
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setDefault(true);
    row->addWidget(m_cancel);
    row->addStretch(1);
    row->addWidget(m_capture);
    row->addStretch(1);
    row->addWidget(m_done);
    layout->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_done, &QPushButton::clicked, this, [this] { finish(true); });
    connect(m_capture, &QPushButton::clicked, this, [this] {
        // Disabled before the request, because a backend may answer inside capture(). In the
        // reverse order that answer would enable the button and this line would then leave it off.
        m_capture->setEnabled(false);
        m_backend->capture();
    });
    connect(m_backend.get(), &DocumentCameraBackend::pageCaptured, this, [this](const QImage& page) {
        // A null picture adds no page but still ends the wait, so Capture Page is enabled again.
        if (!page.isNull()) m_pages.append(page);
        updateControls();
    });
    // A camera that fails closes the view and delivers nothing.
    connect(m_backend.get(), &DocumentCameraBackend::failed, this,
            [this](const QString&) { QTimer::singleShot(0, this, [this] { finish(false); }); });
    updateControls();
    // Started after the signals are connected, so a failure during the start is heard. Closing is
    // deferred to the event loop, which lets the creator connect to closed() first.
    m_backend->start();
}

DocumentCameraView::~DocumentCameraView() {
    // Covers a view destroyed without finishing. After finish() this is a second stop, so a
    // backend has to accept repeated calls.
    if (m_backend) m_backend->stop();
}

void DocumentCameraView::updateControls() {
    m_capture->setEnabled(!m_finished);
    m_done->setEnabled(!m_finished && !m_pages.isEmpty());
    m_status->setText(m_pages.isEmpty()     ? QStringLiteral("Hold the page in view, then capture it.")
                      : m_pages.size() == 1 ? QStringLiteral("1 page")
                                            : QStringLiteral("%1 pages").arg(m_pages.size()));
}

void DocumentCameraView::finish(bool deliver) {
    if (m_finished) return;
    // Set before anything is emitted, so a late failure or a second click returns above and
    // closed() is sent once.
    m_finished = true;
    m_backend->stop();
    updateControls();
    // Pages go out before closed(), and cancelling drops them. A receiver of scanned() must not
    // delete the view on the spot, as closed() is still to be emitted from it.
    if (deliver && !m_pages.isEmpty()) Q_EMIT scanned(m_pages);
    Q_EMIT closed();
}

}  // namespace ts
