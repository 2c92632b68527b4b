#pragma once
// Writes audio buffers as AAC in an MPEG-4 audio file (".m4a") with FFmpeg's libraries,
// at the rate and channel count it was created with. The file is fragmented: a fragment
// of about two seconds goes to the disk (and is synced) as soon as it is complete, so a
// crash or a power cut leaves a file that plays up to its last whole fragment. A write
// that fails (a full disk) ends writing: the file is cut back to its last whole fragment
// and failure() says why. Not thread-safe: one writer at a time (the recorder's feed
// holds its lock around every call).
#include "System/Audio/AudioBuffer.h"

#include <QString>
#include <memory>
#include <optional>

namespace ts::audio {

// Where recorded buffers go; destroying it finishes and closes the file.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    // False when the buffer could not be written (it is then missing from the file).
    virtual bool write(const AudioBuffer& buffer) = 0;
    // Why writing ended for good (the disk is full, say); nothing while it goes on.
    virtual std::optional<QString> failure() const { return std::nullopt; }
};

class M4aWriter final : public AudioFileWriter {
public:
    // Creates the file for buffers of `format` (integer or float samples); null, with why, on failure.
    static std::unique_ptr<M4aWriter> create(const QString& path, const QAudioFormat& format, QString* error);
    ~M4aWriter() override;

    bool write(const AudioBuffer& buffer) override;
    std::optional<QString> failure() const override;
    // Encodes what is left and writes the last fragment; later calls do nothing.
    bool finish();
    // Seconds of audio a fragment holds at most before it goes to the disk.
    static constexpr int kFragmentSeconds = 2;

    // The seconds of audio a file plays, found by reading its packets as a player would;
    // nothing when it holds no readable audio. For a file cut short, up to the cut.
    static std::optional<double> playableSeconds(const QString& path);
    // Cuts a file of ours that a crash left inside a fragment back to its last whole
    // fragment, so that it plays to its end without a fault. Files that are whole, or
    // that are not fragmented M4A files with a whole header, are left as they are. False
    // when the file could not be read or cut, or is not a regular file.
    static bool cutToWholeFragments(const QString& path);

    struct State;

private:
    explicit M4aWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace ts::audio
