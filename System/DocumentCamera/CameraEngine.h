#pragma once
// What the camera module (lib/libtessaly_camera.so, built on Qt Multimedia) offers the
// document camera and the key scanner: the module is opened with the first use of a
// camera, so Qt Multimedia and the sound server's libraries it pulls in load only then.
#include <QImage>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace ts::camera_engine {

// Where a camera hands what it sees, on the UI thread.
struct CameraSink {
    // Whether capture() takes pictures (an image capture is attached to the session).
    bool stills = false;
    // A picture capture() took.
    std::function<void(const QImage& picture)> captured;
    std::function<void(const QString& message)> failed;
    // Each frame the viewfinder shows: every `frameStride`-th converted to a picture, a
    // null picture for the others.
    std::function<void(const QImage& frame)> frame;
    int frameStride = 1;
};

struct Engine {
    // Whether a video input exists.
    bool (*hasVideoInput)();
    // A camera on the default video input, a child of `parent`; null when there is none.
    QObject* (*createCamera)(QObject* parent, CameraSink sink);
    // The live picture, owned by `parent`.
    QWidget* (*makeViewfinder)(QObject* camera, QWidget* parent);
    void (*start)(QObject* camera);
    void (*stop)(QObject* camera);
    // Answers through `captured` or `failed`.
    void (*capture)(QObject* camera);
    bool (*hasTorch)(QObject* camera);
    void (*setTorch)(QObject* camera, bool on);
};

// The module's engine, opened on the first call; null (with a warning) when it cannot be.
const Engine* engine();

}  // namespace ts::camera_engine

// The module's one entry point.
extern "C" const ts::camera_engine::Engine* tessalyCameraEngine();
