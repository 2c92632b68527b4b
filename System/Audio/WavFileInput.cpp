/*
 * Loads a whole WAV file into memory as interleaved floats and feeds it to the tap in blocks from
 * a worker thread. The constructor parses the file; start() launches the thread or wakes a paused
 * one, pause() parks it at its place, and stop() joins it and rewinds. m_mutex guards m_running
 * and m_quit, the two flags the thread waits on, while the position is atomic so that other
 * threads can read it.
 */
#include "System/Audio/WavFileInput.h"

#include <QFile>
#include <QMetaObject>
#include <QtEndian>
#include <chrono>
#include <cstring>

namespace ts::audio {

bool readWavFile(const QString& path, QByteArray* floatSamples, QAudioFormat* format, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        *error = QStringLiteral("Not a WAV file.");
        return false;
    }
    int formatTag = 0, channels = 0, rate = 0, bits = 0;
    QByteArray data;
    bool haveFormat = false, haveData = false;
    // Walks the chunks after the 12-byte header, each an id, a 32-bit size and a body. Unknown
    // chunks are skipped, and a loop turn needs 8 bytes left for the next chunk header.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk may claim more than the file holds, as in a recording cut short; only the bytes
        // that are there are used.
        const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
        if (id == "fmt " && available >= 16) {
            const char* f = bytes.constData() + body;
            formatTag = qFromLittleEndian<quint16>(f);
            channels = qFromLittleEndian<quint16>(f + 2);
            rate = int(qFromLittleEndian<quint32>(f + 4));
            bits = qFromLittleEndian<quint16>(f + 14);
            // The extensible format keeps the real tag in the first two bytes of its sub-format,
            // at offset 24.
            if (formatTag == 0xFFFE && available >= 26) formatTag = qFromLittleEndian<quint16>(f + 24);
            haveFormat = true;
        } else if (id == "data") {
            data = bytes.mid(body, available);
            haveData = true;
        }
        // Bodies are padded to an even length: a 5-byte body in a chunk at 12 puts the next chunk
        // at 12 + 8 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }
    const bool pcm16 = formatTag == 1 && bits == 16;
    const bool float32 = formatTag == 3 && bits == 32;
    if (!haveFormat || !haveData || channels <= 0 || rate <= 0 || !(pcm16 || float32)) {
        *error = QStringLiteral("Only 16-bit or float PCM WAV files can be read.");
        return false;
    }
    *format = floatFormat(rate, channels);
    if (float32) {
        // Rounds down to whole samples, so 10 bytes of data give 8 bytes, or two floats.
        floatSamples->resize(data.size() / 4 * 4);
        for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
            const float value = qFromLittleEndian<float>(data.constData() + i);
            std::memcpy(floatSamples->data() + i, &value, 4);
        }
    } else {
        const qsizetype count = data.size() / 2;
        floatSamples->resize(count * qsizetype(sizeof(float)));
        auto* out = reinterpret_cast<float*>(floatSamples->data());
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
        for (qsizetype i = 0; i < count; ++i)
            out[i] = float(qFromLittleEndian<qint16>(data.constData() + 2 * i)) / 32768.0f;
    }
    return true;
}

WavFileInput::WavFileInput(const QString& path, double pace, QObject* parent) : AudioInput(parent), m_pace(pace) {
    if (!readWavFile(path, &m_samples, &m_format, &m_error)) {
        m_format = QAudioFormat();
        return;
    }
    // Division drops an incomplete last frame: with two channels a frame is 8 bytes, so 20 bytes
    // count as 2 frames.
    m_frames = m_samples.size() / m_format.bytesPerFrame();
}

// The thread uses the members, so it must have ended before they are destroyed.
WavFileInput::~WavFileInput() { joinThread(); }

double WavFileInput::duration() const {
    return m_format.sampleRate() > 0 ? double(m_frames) / m_format.sampleRate() : 0;
}

std::optional<QString> WavFileInput::start() {
    if (!m_error.isEmpty()) return m_error;
    // Comes before the wake-up, so that the thread's first buffer is accepted.
    setDelivering(true);
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    return std::nullopt;
}

void WavFileInput::pause() {
    setDelivering(false);
    std::lock_guard lock(m_mutex);
    m_running = false;
}

void WavFileInput::stop() {
    setDelivering(false);
    // Joining first matters: a running thread could otherwise store its own position after the
    // rewind.
    joinThread();
    m_position = 0;
}

void WavFileInput::simulateFailure(const QString& reason) { Q_EMIT interrupted(reason); }

void WavFileInput::joinThread() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    // Cleared again so that a later start() gets a thread that does not quit at once.
    m_quit = false;
}

void WavFileInput::run() {
    using clock = std::chrono::steady_clock;
    const int bytesPerFrame = m_format.bytesPerFrame();
    auto due = clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            const bool wasRunning = m_running;
            m_wake.wait(lock, [this] { return m_running || m_quit; });
            if (m_quit) return;
            // After a wait in the paused state the schedule restarts from now; otherwise the
            // overdue blocks would be delivered in one burst.
            if (!wasRunning) due = clock::now();
        }
        const qint64 at = m_position.load();
        if (at >= m_frames) return;
        const qint64 count = std::min<qint64>(tapFrames(), m_frames - at);
        AudioBuffer buffer{m_samples.mid(at * bytesPerFrame, count * bytesPerFrame), m_format};
        // A pause that came first leaves the buffer undelivered and the place unchanged.
        if (!deliver(buffer)) continue;
        m_position = at + count;
        if (m_position.load() >= m_frames) {
            // Queued, so the signal is emitted on this object's thread and not on the worker.
            QMetaObject::invokeMethod(this, &WavFileInput::finished, Qt::QueuedConnection);
            return;
        }
        if (m_pace > 0) {
            // Adding to the previous due time, not to the current time, keeps small delays from
            // piling up. With 4800 frames at 48000 Hz and pace 2, the next block is due 0.05 s
            // later.
            due += std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(double(count) / m_format.sampleRate() / m_pace));
            std::unique_lock lock(m_mutex);
            // Only a quit ends this wait early, so stop() need not sit out the block.
            m_wake.wait_until(lock, due, [this] { return m_quit; });
        }
    }
}

}  // namespace ts::audio

#include "moc_WavFileInput.cpp"
