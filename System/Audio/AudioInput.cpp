/*
 * Passes each buffer from a source to the one installed tap. A single mutex guards the tap, its
 * frame count and the delivering switch, and deliver() holds it while the tap runs. So removeTap()
 * and setDelivering() wait for a call in progress, and a tap must not call these methods itself.
 */
#include "System/Audio/AudioInput.h"

namespace ts::audio {

QAudioFormat floatFormat(int sampleRate, int channels) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

bool AudioInput::installTap(int frames, Tap tap) {
    std::lock_guard lock(m_tapMutex);
    if (m_tap) return false;
    m_tap = std::move(tap);
    m_frames = frames > 0 ? frames : 4096;
    return true;
}

void AudioInput::removeTap() {
    // Destroyed after the lock is released, so destructors of what the tap captured do not run
    // under the mutex.
    Tap old;
    {
        std::lock_guard lock(m_tapMutex);
        old = std::move(m_tap);
        m_tap = nullptr;
    }
}

bool AudioInput::hasTap() const {
    std::lock_guard lock(m_tapMutex);
    return bool(m_tap);
}

int AudioInput::tapFrames() const {
    std::lock_guard lock(m_tapMutex);
    return m_frames;
}

void AudioInput::setDelivering(bool on) {
    std::lock_guard lock(m_tapMutex);
    m_delivering = on;
}

bool AudioInput::deliver(const AudioBuffer& buffer) {
    std::lock_guard lock(m_tapMutex);
    if (!m_delivering) return false;
    if (m_tap) m_tap(buffer);
    return true;
}

}  // namespace ts::audio

#include "moc_AudioInput.cpp"
