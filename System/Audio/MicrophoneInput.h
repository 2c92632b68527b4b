#pragma once
// The default microphone through Qt Multimedia: a QAudioSource on a thread of its own
// (the audio thread) whose samples reach the tap as float buffers. Without an input
// device the format has no channels. A device that fails, or goes away while in use,
// is reported as an interruption.
#include "System/Audio/AudioInput.h"

#include <QAudioDevice>

class QMediaDevices;
class QThread;

namespace ts::audio {

class MicrophoneWorker;

class MicrophoneInput : public AudioInput {
    Q_OBJECT
public:
    explicit MicrophoneInput(QObject* parent = nullptr);
    ~MicrophoneInput() override;

    QAudioFormat inputFormat() const override;
    std::optional<QString> start() override;
    void pause() override;
    void stop() override;

private:
    friend class MicrophoneWorker;
    void checkDevices();
    // Called by the worker on the audio thread.
    void deliverFromDevice(const AudioBuffer& buffer) { deliver(buffer); }

    QMediaDevices* m_devices;
    QThread* m_thread = nullptr;
    MicrophoneWorker* m_worker = nullptr;
    QAudioDevice m_device;  // the device in use, from start to stop
};

}  // namespace ts::audio
