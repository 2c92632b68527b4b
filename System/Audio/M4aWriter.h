#pragma once
// Writes audio buffers as AAC in an MPEG-4 audio file (".m4a") with FFmpeg's libraries,
// at the rate and channel count it was created with. Not thread-safe: one writer at a
// time (the recorder's feed holds its lock around every call).
#include "System/Audio/AudioBuffer.h"

#include <QString>
#include <memory>

namespace ts::audio {

// Where recorded buffers go; destroying it finishes and closes the file.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    // False when the buffer could not be written (it is then missing from the file).
    virtual bool write(const AudioBuffer& buffer) = 0;
};

class M4aWriter final : public AudioFileWriter {
public:
    // Creates the file for buffers of `format` (integer or float samples); null, with why, on failure.
    static std::unique_ptr<M4aWriter> create(const QString& path, const QAudioFormat& format, QString* error);
    ~M4aWriter() override;

    bool write(const AudioBuffer& buffer) override;
    // Encodes what is left and writes the file's index; later calls do nothing.
    bool finish();

    struct State;

private:
    explicit M4aWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace ts::audio
