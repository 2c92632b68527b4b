#pragma once
// A source of audio buffers: the microphone, or a WAV file for tests. It delivers
// buffers of a fixed number of frames to one tap, on a thread of its own (the audio
// thread), while it runs. Lives on the main thread.
#include "System/Audio/AudioBuffer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

namespace ts::audio {

class AudioInput : public QObject {
    Q_OBJECT
public:
    using Tap = std::function<void(const AudioBuffer&)>;

    explicit AudioInput(QObject* parent = nullptr) : QObject(parent) {}
    ~AudioInput() override = default;

    // The format of the buffers; no channels and no rate when there is no input.
    virtual QAudioFormat inputFormat() const = 0;

    // Installs the one tap, called with buffers of `frames` frames (the last one of a
    // file may be shorter); false when a tap is installed already.
    bool installTap(int frames, Tap tap);
    // Once it returns the tap is not called again.
    void removeTap();
    bool hasTap() const;

    // Starts delivering buffers, or goes on after pause(); the failure's description.
    virtual std::optional<QString> start() = 0;
    // No buffer reaches the tap once it returns, until start(); the input keeps its place.
    virtual void pause() = 0;
    // Stops and forgets what was not delivered.
    virtual void stop() = 0;

Q_SIGNALS:
    // The input failed or went away while in use (such as an unplugged microphone).
    void interrupted(const QString& reason);

protected:
    int tapFrames() const;
    // Whether deliver() passes buffers on; pause() switches it off before it returns.
    void setDelivering(bool on);
    // Hands a buffer to the tap on the calling thread; false when it was not delivered.
    bool deliver(const AudioBuffer& buffer);

private:
    mutable std::mutex m_tapMutex;
    Tap m_tap;
    int m_frames = 4096;
    bool m_delivering = false;
};

}  // namespace ts::audio
