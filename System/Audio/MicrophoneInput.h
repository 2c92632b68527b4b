#pragma once
// The default microphone through Qt Multimedia (in the audio-device module, opened on
// first use): a capture on a thread of its own (the audio thread) whose samples reach
// the tap as float buffers. Without an input device, or without the module, the format
// has no channels. A device that fails, or goes away while in use, is reported as an
// interruption.
#include "System/Audio/AudioInput.h"

#include <QByteArray>

class QThread;

namespace ts::audio {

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
    void checkDevices();

    QObject* m_devices = nullptr;  // watches the inputs once started
    QThread* m_thread = nullptr;
    QObject* m_capture = nullptr;  // on the audio thread
    QByteArray m_device;           // the id of the device in use, from start to stop
};

}  // namespace ts::audio
