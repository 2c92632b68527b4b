// The audio-device module: the microphone through Qt Multimedia's QAudioSource.
#include "System/Audio/DeviceEngine.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace ts::audio::device_engine {

namespace {

// Looks the id up afresh in the current list, so an unplugged device gives a null QAudioDevice,
// which open(), captureFormat() and hasInput() test for.
QAudioDevice inputWithId(const QByteArray& id) {
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id() == id) return device;
    return {};
}

// The device's own rate and channels, with float samples when it offers them.
QAudioFormat deviceCaptureFormat(const QAudioDevice& device) {
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Float);
    // deliverFloat() relies on this fallback: whatever is not float is read there as 16-bit
    // samples.
    if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QString describe(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("The microphone could not be opened.");
    case QAudio::IOError: return QStringLiteral("The microphone stopped delivering sound.");
    case QAudio::UnderrunError: return QStringLiteral("The microphone fell behind.");
    case QAudio::FatalError: return QStringLiteral("The microphone failed.");
    // Leads to the general text below, which open() needs when start() returns no device and yet
    // reports no error.
    case QAudio::NoError: break;
    }
    return QStringLiteral("The microphone could not be started.");
}

// Owns the QAudioSource, on the thread it was moved to.
class Capture : public QObject {
public:
    explicit Capture(CaptureSink sink) : m_sink(std::move(sink)) {}
    ~Capture() override { close(); }

    QString open(const QByteArray& id) {
        // A suspended source goes on with the device it already has; `id` is not looked at.
        if (m_source && m_source->state() == QAudio::SuspendedState) {
            m_source->resume();
            return m_source->error() == QAudio::NoError ? QString() : describe(m_source->error());
        }
        // In any other state a source left from an earlier open() is stopped and deleted before a
        // new one is made.
        close();
        const QAudioDevice device = inputWithId(id);
        if (device.isNull()) return QStringLiteral("The microphone could not be opened.");
        m_format = deviceCaptureFormat(device);
        m_source = new QAudioSource(device, m_format, this);
        // Only a stop with an error is passed on as an interruption; a stop without one stays
        // silent.
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
                m_sink.interrupted(describe(m_source->error()));
        });
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            // Taken before close() deletes the source that holds the error.
            const QString why = describe(m_source->error());
            close();
            return why;
        }
        connect(m_io, &QIODevice::readyRead, this, &Capture::read);
        return {};
    }
    void suspend() {
        if (m_source) m_source->suspend();
        // The incomplete buffer from before the pause would otherwise be joined to sound from
        // after it.
        m_pending.clear();
    }
    void close() {
        if (m_source) {
            // Disconnected first, so that the stop() below does not reach the stateChanged
            // handler.
            m_source->disconnect(this);
            m_source->stop();
            delete m_source;
        }
        m_source = nullptr;
        // The source owns the device that start() returned, so it went with the source and only
        // the pointer is left to clear.
        m_io = nullptr;
        m_pending.clear();
    }

private:
    void read() {
        if (!m_io) return;
        // readyRead may come with any number of bytes; they gather here and leave in buffers of
        // exactly m_sink.frames() frames. With 4096 stereo Int16 frames a chunk is 4096 * 4 =
        // 16384 bytes, so 20000 bytes give one buffer and 3616 wait for the next read.
        m_pending += m_io->readAll();
        const int frameBytes = m_format.bytesPerFrame();
        const qsizetype chunk = qsizetype(m_sink.frames()) * frameBytes;
        while (frameBytes > 0 && m_pending.size() >= chunk) {
            deliverFloat(m_pending.left(chunk));
            m_pending.remove(0, chunk);
        }
    }

    void deliverFloat(const QByteArray& bytes) const {
        if (m_format.sampleFormat() == QAudioFormat::Float) {
            m_sink.deliver(bytes, m_format);
            return;
        }
        QAudioFormat format;
        format.setSampleRate(m_format.sampleRate());
        format.setChannelCount(m_format.channelCount());
        format.setSampleFormat(QAudioFormat::Float);
        const qsizetype count = bytes.size() / 2;
        QByteArray out(count * qsizetype(sizeof(float)), Qt::Uninitialized);
        const auto* in = reinterpret_cast<const qint16*>(bytes.constData());
        auto* samples = reinterpret_cast<float*>(out.data());
        // Maps -32768 to -1.0 and 32767 to just under 1.0, so the result stays within the usual
        // float range.
        for (qsizetype i = 0; i < count; ++i) samples[i] = float(in[i]) / 32768.0f;
        m_sink.deliver(out, format);
    }

    CaptureSink m_sink;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    QAudioFormat m_format;
    QByteArray m_pending;
};

QByteArray defaultInput() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    return device.isNull() ? QByteArray() : device.id();
}

QAudioFormat captureFormat(const QByteArray& id) {
    const QAudioDevice device = inputWithId(id);
    return device.isNull() ? QAudioFormat() : deviceCaptureFormat(device);
}

bool hasInput(const QByteArray& id) { return !inputWithId(id).isNull(); }

QObject* watchInputs(QObject* parent, std::function<void()> changed) {
    auto* devices = new QMediaDevices(parent);
    // The watcher is both sender and context, so deleting it ends the calls to `changed`.
    QObject::connect(devices, &QMediaDevices::audioInputsChanged, devices, std::move(changed));
    return devices;
}

QObject* createCapture(CaptureSink sink) { return new Capture(std::move(sink)); }
QString open(QObject* capture, const QByteArray& id) { return static_cast<Capture*>(capture)->open(id); }
void suspend(QObject* capture) { static_cast<Capture*>(capture)->suspend(); }
void close(QObject* capture) { static_cast<Capture*>(capture)->close(); }

// The initialisers go by position and must keep the order of Engine's fields; suspend and close
// have the same signature, so swapping them would still compile.
const Engine kEngine{defaultInput, captureFormat, hasInput, watchInputs, createCapture, open, suspend, close};

}  // namespace

}  // namespace ts::audio::device_engine

extern "C" __attribute__((visibility("default"))) const ts::audio::device_engine::Engine* tessalyAudioDevices() {
    return &ts::audio::device_engine::kEngine;
}
