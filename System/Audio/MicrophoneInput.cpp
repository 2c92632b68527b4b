/*
 * Drives a capture object that lives on a thread of its own, through an engine that a lazily
 * loaded module provides. start() picks a device, builds the thread and the capture once, then
 * opens the device; pause() and stop() keep both for the next start, and the destructor tears them
 * down. Calls to the capture are queued to its thread and waited for, so making one from the audio
 * thread would deadlock.
 */
#include "System/Audio/MicrophoneInput.h"

#include "System/Audio/DeviceEngine.h"
#include "System/Foundation/LazyLibrary.h"

#include <QThread>

namespace ts::audio {

namespace {

// The audio-device module, opened with the first use of the microphone.
const device_engine::Engine* devices() {
    static LazyLibrary module(QByteArray(TS_MODULE_DIR "/libtessaly_audio.so"));
    // The outcome of the first call is kept: if the module failed to load, later calls return null
    // without another try.
    static const device_engine::Engine* const loaded =
        moduleEngine<device_engine::Engine>(module, "tessalyAudioDevices", "The microphone");
    return loaded;
}

}  // namespace

MicrophoneInput::MicrophoneInput(QObject* parent) : AudioInput(parent) {}

MicrophoneInput::~MicrophoneInput() {
    stop();
    if (m_thread) {
        // The capture is deleted on the thread it belongs to, while that thread's event loop still
        // runs; after quit() the blocking call would never return.
        QMetaObject::invokeMethod(
            m_capture, [capture = m_capture] { delete capture; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

QAudioFormat MicrophoneInput::inputFormat() const {
    const device_engine::Engine* engine = devices();
    if (!engine) return {};
    const QByteArray device = engine->defaultInput();
    if (device.isEmpty()) return {};
    const QAudioFormat format = engine->captureFormat(device);
    if (format.channelCount() <= 0) return {};
    return floatFormat(format.sampleRate(), format.channelCount());
}

std::optional<QString> MicrophoneInput::start() {
    const device_engine::Engine* engine = devices();
    if (!engine) return QStringLiteral("The microphone is unavailable: Qt Multimedia could not be loaded.");
    // After a pause m_device is still set, so the same device is opened again even if the default
    // has changed.
    if (m_device.isEmpty()) m_device = engine->defaultInput();
    if (m_device.isEmpty()) return QStringLiteral("No microphone input is available.");
    if (!m_devices) m_devices = engine->watchInputs(this, [this] { checkDevices(); });
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("audio input"));
        // The sink is called on the audio thread.
        m_capture = engine->createCapture({
            [this] { return tapFrames(); },
            [this](const QByteArray& samples, const QAudioFormat& format) {
                deliver({samples, format});
            },
            [this](const QString& reason) { Q_EMIT interrupted(reason); },
        });
        m_capture->moveToThread(m_thread);
        m_thread->start();
    }
    // Delivery is turned on before the device opens, so the first samples are not turned away; a
    // failed open turns it off again.
    setDelivering(true);
    QString why;
    const QByteArray device = m_device;
    QMetaObject::invokeMethod(
        m_capture, [engine, capture = m_capture, device, &why] { why = engine->open(capture, device); },
        Qt::BlockingQueuedConnection);
    if (why.isEmpty()) return std::nullopt;
    setDelivering(false);
    return why;
}

void MicrophoneInput::pause() {
    setDelivering(false);
    // A capture exists only once start() has found the engine, so devices() cannot be null inside
    // the call.
    if (m_capture)
        QMetaObject::invokeMethod(
            m_capture, [capture = m_capture] { devices()->suspend(capture); }, Qt::BlockingQueuedConnection);
}

void MicrophoneInput::stop() {
    setDelivering(false);
    if (m_capture)
        QMetaObject::invokeMethod(
            m_capture, [capture = m_capture] { devices()->close(capture); }, Qt::BlockingQueuedConnection);
    m_device.clear();
}

void MicrophoneInput::checkDevices() {
    // The watcher outlives stop(), which empties m_device; changes are then of no interest.
    if (m_device.isEmpty()) return;
    if (devices()->hasInput(m_device)) return;
    Q_EMIT interrupted(QStringLiteral("The microphone was disconnected."));
}

}  // namespace ts::audio

#include "moc_MicrophoneInput.cpp"
