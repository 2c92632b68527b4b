#pragma once
// An input that plays a RIFF WAVE file (16-bit integer or 32-bit float PCM) to its tap as
// float buffers, on a thread of its own: the stand-in for the microphone in tests and
// demonstrations. `pace` 1 delivers at the file's own speed, 0 as fast as the tap takes.
#include "System/Audio/AudioInput.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace ts::audio {

class WavFileInput : public AudioInput {
    Q_OBJECT
public:
    explicit WavFileInput(const QString& path, double pace = 0, QObject* parent = nullptr);
    ~WavFileInput() override;

    // Why the file could not be read; empty when it was.
    QString errorString() const { return m_error; }
    // The file's length in seconds.
    double duration() const;
    bool atEnd() const { return m_position.load() >= m_frames; }

    QAudioFormat inputFormat() const override { return m_format; }
    std::optional<QString> start() override;
    void pause() override;
    void stop() override;

    // Reports the input as gone, as an unplugged device would.
    void simulateFailure(const QString& reason);

Q_SIGNALS:
    // Every frame of the file has reached the tap.
    void finished();

private:
    void run();
    void joinThread();

    QString m_error;
    QAudioFormat m_format;
    QByteArray m_samples;  // float, interleaved
    qint64 m_frames = 0;
    double m_pace = 0;
    std::atomic<qint64> m_position{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_thread;
};

// Reads a WAV file into float samples; false (with why) when it is not 16-bit or float PCM.
bool readWavFile(const QString& path, QByteArray* floatSamples, QAudioFormat* format, QString* error);

}  // namespace ts::audio
