#pragma once
// A float WAV of a 440 Hz tone, the audio the recording tests feed in place of a device.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace ts::test {

// The tone's samples as interleaved little-endian floats, from frame `first` on.
inline QByteArray toneSamples(int rate, int channels, qint64 frames, qint64 first = 0) {
    QByteArray data;
    data.reserve(frames * channels * 4);
    for (qint64 i = first; i < first + frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float value = 0.3f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
            char le[4];
            qToLittleEndian(value, le);
            data.append(le, 4);
        }
    return data;
}

inline void writeToneWav(const QString& path, int rate, int channels, double seconds) {
    const QByteArray data = toneSamples(rate, channels, qint64(rate * seconds));
    QByteArray head;
    auto u32 = [&head](quint32 v) {
        char le[4];
        qToLittleEndian(v, le);
        head.append(le, 4);
    };
    auto u16 = [&head](quint16 v) {
        char le[2];
        qToLittleEndian(v, le);
        head.append(le, 2);
    };
    head += "RIFF";
    u32(quint32(36 + data.size()));
    head += "WAVEfmt ";
    u32(16);
    u16(3);
    u16(quint16(channels));
    u32(quint32(rate));
    u32(quint32(rate * channels * 4));
    u16(quint16(channels * 4));
    u16(32);
    head += "data";
    u32(quint32(data.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head + data);
}

}  // namespace ts::test
