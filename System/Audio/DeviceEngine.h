#pragma once
// What the audio-device module (lib/libtessaly_audio.so, built on Qt Multimedia) offers
// MicrophoneInput: the module is opened with the first use of the microphone, so Qt
// Multimedia and the sound server's libraries load only when something is recorded.
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace ts::audio::device_engine {

// Where a capture hands its samples, on the thread it lives on.
struct CaptureSink {
    std::function<int()> frames;  // frames a buffer
    // Interleaved float samples of `frames` frames.
    std::function<void(const QByteArray& samples, const QAudioFormat& format)> deliver;
    // The device failed, or went away, while in use.
    std::function<void(const QString& reason)> interrupted;
};

struct Engine {
    // The default input's id; empty when there is none.
    QByteArray (*defaultInput)();
    // The format the input is captured in (its own rate and channels, float samples when
    // it offers them); no channels when there is no such input.
    QAudioFormat (*captureFormat)(const QByteArray& id);
    // Whether the input is still there.
    bool (*hasInput)(const QByteArray& id);
    // Calls `changed` whenever the inputs change, until the returned watcher (a child of
    // `parent`) is gone.
    QObject* (*watchInputs)(QObject* parent, std::function<void()> changed);
    // A capture with no device open; it may be moved to another thread and is deleted
    // as a QObject.
    QObject* (*createCapture)(CaptureSink sink);
    // On the capture's thread: opens the input (or resumes it when suspended); the
    // failure's description, empty on success.
    QString (*open)(QObject* capture, const QByteArray& id);
    void (*suspend)(QObject* capture);
    void (*close)(QObject* capture);
};

}  // namespace ts::audio::device_engine

// The module's one entry point.
extern "C" const ts::audio::device_engine::Engine* tessalyAudioDevices();
