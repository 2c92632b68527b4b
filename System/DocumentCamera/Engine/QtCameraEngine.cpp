// The camera module: the default video input through Qt Multimedia.
#include "System/DocumentCamera/CameraEngine.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace ts::camera_engine {

namespace {

// Joins one camera device to the caller's sink: Qt's signals come in here and leave as calls to
// the sink's functions, each tested first because any of them may be empty. The session is a
// member while the camera and still capture are child objects, so on destruction the session goes
// first and its parts after it.
class Camera : public QObject {
public:
    Camera(const QCameraDevice& device, CameraSink sink, QObject* parent)
        : QObject(parent), m_sink(std::move(sink)), m_camera(new QCamera(device, this)) {
        m_session.setCamera(m_camera);
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& message) {
            if (m_sink.failed) m_sink.failed(message);
        });
        // A sink that wants no stills gets no QImageCapture; m_stills then stays null, and
        // capture() answers with a failure.
        if (!m_sink.stills) return;
        m_stills = new QImageCapture(this);
        m_session.setImageCapture(m_stills);
        connect(m_stills, &QImageCapture::imageCaptured, this, [this](int, const QImage& picture) {
            if (m_sink.captured) m_sink.captured(picture);
        });
        connect(m_stills, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString& message) {
                    if (m_sink.failed) m_sink.failed(message);
                });
    }

    QWidget* makeViewfinder(QWidget* parent) {
        auto* video = new QVideoWidget(parent);
        m_session.setVideoOutput(video);
        if (m_sink.frame)
            connect(video->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                // Only the frames asked for are converted; the others count as frames.
                const bool converted = ++m_frames % std::max(1, m_sink.frameStride) == 0;
                // With a stride of 3, frames 1 and 2 arrive as null images and frame 3 as a
                // picture. A stride of 0 or less counts as 1, which also keeps the remainder from
                // dividing by zero.
                m_sink.frame(converted ? frame.toImage() : QImage());
            });
        return video;
    }

    void capture() {
        // Qt isn't ready while the camera is inactive or an earlier still is being taken. The
        // refusal goes through the sink, as later errors do, since nothing is returned.
        if (!m_stills || !m_stills->isReadyForCapture()) {
            if (m_sink.failed) m_sink.failed(QStringLiteral("The camera isn't ready."));
            return;
        }
        m_stills->capture();
    }

    QCamera& camera() { return *m_camera; }

private:
    CameraSink m_sink;
    QMediaCaptureSession m_session;
    QCamera* m_camera;
    QImageCapture* m_stills = nullptr;
    qint64 m_frames = 0;
};

// The cast is unchecked: pass only a non-null object that the table's creating function returned.
Camera& of(QObject* camera) { return *static_cast<Camera*>(camera); }

// The entries are matched by position, so their order has to follow Engine's. Creating comes first
// for a camera; the entries after it take the object it gave.
const Engine kEngine{
    [] { return !QMediaDevices::videoInputs().isEmpty(); },
    [](QObject* parent, CameraSink sink) -> QObject* {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // The default device can be null even after the check above found an input, as one may be
        // unplugged in between.
        if (device.isNull()) return nullptr;
        return new Camera(device, std::move(sink), parent);
    },
    [](QObject* camera, QWidget* parent) { return of(camera).makeViewfinder(parent); },
    [](QObject* camera) { of(camera).camera().start(); },
    [](QObject* camera) { of(camera).camera().stop(); },
    [](QObject* camera) { of(camera).capture(); },
    [](QObject* camera) { return of(camera).camera().isTorchModeSupported(QCamera::TorchOn); },
    [](QObject* camera, bool on) { of(camera).camera().setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff); },
};

}  // namespace

}  // namespace ts::camera_engine

// C linkage keeps the name unmangled, so it can be looked up as written, and the visibility
// attribute exports it even from a build that hides symbols. The table is static: the caller
// doesn't free it.
extern "C" __attribute__((visibility("default"))) const ts::camera_engine::Engine* tessalyCameraEngine() {
    return &ts::camera_engine::kEngine;
}
