/*
 * Passes each audio buffer to the current recognition run and to the open file, and counts the
 * seconds written. The run and the file can be swapped between buffers, since every member
 * function takes the same lock.
 */
#include "Tessaly/Meetings/MeetingAudioFeed.h"

#include <cmath>

std::optional<QString> MeetingAudioFeed::append(const ts::audio::AudioBuffer& buffer) {
    std::lock_guard lock(m_lock);
    if (m_request) m_request->append(buffer);
    // Comes after the recognition step, so speech is still recognised with no file or once a write
    // failure was reported.
    if (!m_file || m_failureTold) return std::nullopt;
    if (m_file->write(buffer)) {
        // 4800 frames at 48000 Hz add 0.1 seconds.
        if (const int rate = buffer.format.sampleRate(); rate > 0)
            m_writtenSeconds += double(buffer.frameCount()) / rate;
        return std::nullopt;
    }
    std::optional<QString> failure = m_file->failure();
    // A failure is returned once, and writing then stops until setFile() clears the flag.
    m_failureTold = failure.has_value();
    return failure;
}

std::shared_ptr<MeetingRecognitionRun> MeetingAudioFeed::exchangeRequest(
    std::shared_ptr<MeetingRecognitionRun> request) {
    std::lock_guard lock(m_lock);
    // The caller gets the previous run back, or null if there was none.
    std::swap(m_request, request);
    return request;
}

bool MeetingAudioFeed::hasRequest() {
    std::lock_guard lock(m_lock);
    return bool(m_request);
}

void MeetingAudioFeed::setFile(std::unique_ptr<ts::audio::AudioFileWriter> file) {
    std::lock_guard lock(m_lock);
    m_file = std::move(file);
    m_failureTold = false;
    m_writtenSeconds = 0;
}

double MeetingAudioFeed::writtenSeconds() {
    std::lock_guard lock(m_lock);
    return m_writtenSeconds;
}

bool MeetingAudioFeed::hasFile() {
    std::lock_guard lock(m_lock);
    return bool(m_file);
}

std::optional<float> inputLevel(const ts::audio::AudioBuffer& buffer) {
    const int frames = buffer.frameCount();
    if (!buffer.hasFloatSamples() || frames <= 0) return std::nullopt;
    const int channels = buffer.format.channelCount();
    const auto* samples = reinterpret_cast<const float*>(buffer.samples.constData());
    double sum = 0;
    // Samples are interleaved, so this steps over whole frames and reads the first channel only. A
    // mean of 0.02 gives 0.5, and 0.04 or more gives the full 1.
    for (int i = 0; i < frames; ++i) sum += std::fabs(samples[qsizetype(i) * channels]);
    return std::min(1.0f, float(sum / frames) * 25.0f);
}
