#pragma once
// One buffer of interleaved audio samples with their format, as the inputs deliver
// them to their tap and as writers and recognisers take them.
#include <QAudioFormat>
#include <QByteArray>

namespace ts::audio {

struct AudioBuffer {
    QByteArray samples;  // interleaved, in `format`
    QAudioFormat format;

    int frameCount() const {
        const int bytes = format.bytesPerFrame();
        return bytes > 0 ? int(samples.size() / bytes) : 0;
    }
    bool hasFloatSamples() const { return format.sampleFormat() == QAudioFormat::Float; }
};

// Interleaved float samples of `channels` channels at `sampleRate` frames a second.
QAudioFormat floatFormat(int sampleRate, int channels);

}  // namespace ts::audio
