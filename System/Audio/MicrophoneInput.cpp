#include "System/Audio/MicrophoneInput.h"

#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

namespace ts::audio {

namespace {

// The device's own rate and channels, with float samples when it offers them.
QAudioFormat captureFormat(const QAudioDevice& device) {
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

// Owns the QAudioSource; lives on the audio thread.
class MicrophoneWorker : public QObject {
    Q_OBJECT
public:
    explicit MicrophoneWorker(MicrophoneInput* input) : m_input(input) {}
    ~MicrophoneWorker() override { close(); }

    // Opens the device, or resumes it; the failure's description.
    QString open(const QAudioDevice& device) {
        if (m_source && m_source->state() == QAudio::SuspendedState) {
            m_source->resume();
            return m_source->error() == QAudio::NoError ? QString() : describe(m_source->error());
        }
        close();
        m_format = captureFormat(device);
        m_source = new QAudioSource(device, m_format, this);
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
                Q_EMIT m_input->interrupted(describe(m_source->error()));
        });
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            const QString why = describe(m_source->error());
            close();
            return why;
        }
        connect(m_io, &QIODevice::readyRead, this, &MicrophoneWorker::read);
        return {};
    }
    void suspend() {
        if (m_source) m_source->suspend();
        m_pending.clear();
    }
    void close() {
        if (m_source) {
            m_source->disconnect(this);
            m_source->stop();
            delete m_source;
        }
        m_source = nullptr;
        m_io = nullptr;
        m_pending.clear();
    }

private:
    static QString describe(QAudio::Error error) {
        switch (error) {
        case QAudio::OpenError: return QStringLiteral("The microphone could not be opened.");
        case QAudio::IOError: return QStringLiteral("The microphone stopped delivering sound.");
        case QAudio::UnderrunError: return QStringLiteral("The microphone fell behind.");
        case QAudio::FatalError: return QStringLiteral("The microphone failed.");
        case QAudio::NoError: break;
        }
        return QStringLiteral("The microphone could not be started.");
    }

    void read() {
        if (!m_io) return;
        m_pending += m_io->readAll();
        const int frameBytes = m_format.bytesPerFrame();
        const qsizetype chunk = qsizetype(m_input->tapFrames()) * frameBytes;
        while (frameBytes > 0 && m_pending.size() >= chunk) {
            m_input->deliverFromDevice(toFloat(m_pending.left(chunk)));
            m_pending.remove(0, chunk);
        }
    }

    AudioBuffer toFloat(const QByteArray& bytes) const {
        if (m_format.sampleFormat() == QAudioFormat::Float) return {bytes, m_format};
        const QAudioFormat format = floatFormat(m_format.sampleRate(), m_format.channelCount());
        const qsizetype count = bytes.size() / 2;
        QByteArray out(count * qsizetype(sizeof(float)), Qt::Uninitialized);
        const auto* in = reinterpret_cast<const qint16*>(bytes.constData());
        auto* samples = reinterpret_cast<float*>(out.data());
        for (qsizetype i = 0; i < count; ++i) samples[i] = float(in[i]) / 32768.0f;
        return {out, format};
    }

    MicrophoneInput* m_input;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    QAudioFormat m_format;
    QByteArray m_pending;
};

MicrophoneInput::MicrophoneInput(QObject* parent) : AudioInput(parent), m_devices(new QMediaDevices(this)) {
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &MicrophoneInput::checkDevices);
}

MicrophoneInput::~MicrophoneInput() {
    stop();
    if (m_thread) {
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

QAudioFormat MicrophoneInput::inputFormat() const {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return {};
    const QAudioFormat format = captureFormat(device);
    return floatFormat(format.sampleRate(), format.channelCount());
}

std::optional<QString> MicrophoneInput::start() {
    if (m_device.isNull()) m_device = QMediaDevices::defaultAudioInput();
    if (m_device.isNull()) return QStringLiteral("No microphone input is available.");
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("audio input"));
        m_worker = new MicrophoneWorker(this);
        m_worker->moveToThread(m_thread);
        m_thread->start();
    }
    setDelivering(true);
    QString why;
    const QAudioDevice device = m_device;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, device, &why] { why = worker->open(device); }, Qt::BlockingQueuedConnection);
    if (why.isEmpty()) return std::nullopt;
    setDelivering(false);
    return why;
}

void MicrophoneInput::pause() {
    setDelivering(false);
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { worker->suspend(); }, Qt::BlockingQueuedConnection);
}

void MicrophoneInput::stop() {
    setDelivering(false);
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    m_device = QAudioDevice();
}

void MicrophoneInput::checkDevices() {
    if (m_device.isNull()) return;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id() == m_device.id()) return;
    Q_EMIT interrupted(QStringLiteral("The microphone was disconnected."));
}

}  // namespace ts::audio

#include "MicrophoneInput.moc"
