/*
 * Tests the path from sound to recording: a WAV input that feeds a tap, the M4A writer, the repair
 * of files cut short, and the microphone permission. Samples come from generated WAV files or
 * straight from a tone function, and the written files are judged by ffprobe and ffmpeg as well as
 * by the writer's own functions. A writer must be finished before its file is read. Tests that
 * need an outside program or the desktop's settings schema look for it first and hand over to
 * TS_PEER_MISSING when it is absent.
 */
#include "System/Audio/IdleTimer.h"
#include "System/Audio/M4aWriter.h"
#include "System/Audio/RecordPermission.h"
#include "System/Audio/WavFileInput.h"
#include "tests/Audio/FfmpegDecode.h"
#include "tests/Audio/ToneWav.h"
#include "tests/Support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

#undef signals
#include <gio/gio.h>

using namespace ts::audio;

namespace {

// Returns ffprobe's JSON report, or an empty object when ffprobe does not start, takes over 20
// seconds or exits with an error. Callers assert that it is not empty before reading fields, since
// missing fields would read as zeros and empty strings.
QJsonObject probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!ffprobe.waitForFinished(20000) || ffprobe.exitCode() != 0) return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// Plays the whole WAV through the input into an M4A writer, as the recorder's tap does.
void recordWav(WavFileInput& input, const QString& out) {
    // The ASSERT macros need a void function and leave only this helper. After a failure here the
    // caller still goes on to its own checks.
    QString why;
    // The writer takes the input's own format, because it refuses buffers of any other.
    std::unique_ptr<M4aWriter> writer = M4aWriter::create(out, input.inputFormat(), &why);
    ASSERT_TRUE(writer) << why.toStdString();
    // Atomic so that the tap may run on another thread than the test.
    std::atomic<int> failedWrites{0};
    input.installTap(4096, [&](const AudioBuffer& buffer) {
        if (!writer->write(buffer)) ++failedWrites;
    });
    // start() returns an optional error, so an empty result is success.
    ASSERT_FALSE(input.start().has_value());
    ASSERT_TRUE(ts::test::waitUntil([&] { return input.atEnd(); }, 20000));
    // The input is stopped and the tap removed before finish(), so no buffer can reach the writer
    // while it closes the file. The tap also refers to locals of this function.
    input.stop();
    input.removeTap();
    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_TRUE(writer->finish());
}

}  // namespace

TEST(M4aWriter, WritesAacThatFfprobeReadsWithTheInputsRateChannelsAndLength) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
        TS_PEER_MISSING("ffprobe and flite");
    const QString dir = ts::test::homeFolder();
    const QString speech = dir + QStringLiteral("/speech.wav");
    ASSERT_EQ(QProcess::execute(QStringLiteral("flite"),
                                {QStringLiteral("-voice"), QStringLiteral("kal16"), QStringLiteral("-t"),
                                 QStringLiteral("The meeting starts at nine."), QStringLiteral("-o"), speech}),
              0);
    const QString tone = dir + QStringLiteral("/tone.wav");
    // 2.3 s at 44100 Hz is about 101430 frames, or 24 × 4096 + 3126, so the recording ends with a
    // buffer that is not full.
    ts::test::writeToneWav(tone, 44100, 2, 2.3);

    for (const QString& wav : {speech, tone}) {
        SCOPED_TRACE(wav.toStdString());
        WavFileInput input(wav);
        ASSERT_TRUE(input.errorString().isEmpty()) << input.errorString().toStdString();
        const QString out = wav + QStringLiteral(".m4a");
        recordWav(input, out);
        const QJsonObject info = probe(out);
        ASSERT_FALSE(info.isEmpty());
        const QJsonObject stream = info.value(QStringLiteral("streams")).toArray().at(0).toObject();
        EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        // ffprobe prints the sample rate as a JSON string but the channel count as a number, hence
        // the different conversions.
        EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString().toInt(), input.inputFormat().sampleRate());
        EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), input.inputFormat().channelCount());
        const QJsonObject format = info.value(QStringLiteral("format")).toObject();
        EXPECT_TRUE(format.value(QStringLiteral("format_name")).toString().contains(QStringLiteral("m4a")));
        const double duration = format.value(QStringLiteral("duration")).toString().toDouble();
        // AAC codes blocks of 1024 samples, 64 ms at 16 kHz, so the length cannot be expected to
        // match exactly.
        EXPECT_NEAR(duration, input.duration(), 0.2);
        // A recording must not be readable by the group or by others.
        EXPECT_EQ(QFile::permissions(out) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
}

// What a player shows before it plays: the length ffprobe reads from the file's boxes, for
// a recording of several fragments at a microphone's usual rates, is the length written.
TEST(M4aWriter, FfprobeReadsTheLengthWrittenAtAMicrophonesRates) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()) TS_PEER_MISSING("ffprobe");
    const QString dir = ts::test::homeFolder();
    for (const auto& [rate, channels] : {std::pair{48000, 2}, std::pair{44100, 1}, std::pair{16000, 1}}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
        const QString out = dir + QStringLiteral("/twelve-%1-%2.m4a").arg(rate).arg(channels);
        const QAudioFormat format = floatFormat(rate, channels);
        {
            QString why;
            auto writer = M4aWriter::create(out, format, &why);
            ASSERT_TRUE(writer) << why.toStdString();
            // At 48000 Hz this is 576000 frames, or 140 × 4096 + 2560, so std::min shortens the
            // last buffer. Passing `at` as the start lets the tone run on across buffers.
            const qint64 total = qint64(rate) * 12;
            for (qint64 at = 0; at < total; at += 4096)
                ASSERT_TRUE(writer->write(
                    {ts::test::toneSamples(rate, channels, std::min<qint64>(4096, total - at), at), format}));
            // Finished, and then destroyed at the end of this scope, before ffprobe opens the
            // file.
            ASSERT_TRUE(writer->finish());
        }
        const QJsonObject info = probe(out);
        ASSERT_FALSE(info.isEmpty());
        const QJsonObject stream = info.value(QStringLiteral("streams")).toArray().at(0).toObject();
        // The length is checked in three places: the container, the audio stream and the writer's
        // own reader. They must agree, whichever one a player shows.
        EXPECT_NEAR(
            info.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(), 12,
            0.1);
        EXPECT_NEAR(stream.value(QStringLiteral("duration")).toString().toDouble(), 12, 0.1);
        EXPECT_NEAR(M4aWriter::playableSeconds(out).value_or(0), 12, 0.1);
    }
}

TEST(M4aWriter, RefusesWhatItCannotWrite) {
    QString why;
    // The folder does not exist, so the file cannot be opened. Each refusal must also give a
    // reason, which is why `why` is cleared in between.
    EXPECT_FALSE(
        M4aWriter::create(ts::test::homeFolder() + QStringLiteral("/missing/x.m4a"), floatFormat(16000, 1), &why));
    EXPECT_FALSE(why.isEmpty());
    why.clear();
    EXPECT_FALSE(M4aWriter::create(ts::test::homeFolder() + QStringLiteral("/x.m4a"), QAudioFormat(), &why));
    EXPECT_FALSE(why.isEmpty());
    // A buffer of another format is refused, not misread.
    auto writer = M4aWriter::create(ts::test::homeFolder() + QStringLiteral("/y.m4a"), floatFormat(16000, 1), &why);
    ASSERT_TRUE(writer);
    // Both buffers hold 800 bytes, 200 mono float frames, and differ only in rate. The second
    // write shows that a refusal leaves the writer usable.
    EXPECT_FALSE(writer->write(AudioBuffer{QByteArray(800, 0), floatFormat(8000, 1)}));
    EXPECT_TRUE(writer->write(AudioBuffer{QByteArray(800, 0), floatFormat(16000, 1)}));
}

namespace {

// The top-level boxes of an MPEG-4 file: type and offset.
QList<std::pair<QByteArray, qsizetype>> boxes(const QByteArray& file) {
    QList<std::pair<QByteArray, qsizetype>> out;
    // A box begins with a 4-byte big-endian size, which counts the header itself, and a 4-byte
    // type. The loop ends when fewer than 8 bytes are left or when a size points past the end.
    for (qsizetype at = 0; at + 8 <= file.size();) {
        const qsizetype size = qFromBigEndian<quint32>(file.constData() + at);
        out.append({file.mid(at + 4, 4), at});
        // A size below 8 cannot be stepped over, and 0 would loop forever. The box is still
        // listed, since it was appended first.
        if (size < 8) break;
        at += size;
    }
    return out;
}

}  // namespace

// A crash while a fragment is written leaves part of it: the file is cut back to its
// whole fragments, which ffmpeg then decodes without a fault. Whole files, files that are
// not fragmented M4A, and files with no whole header are left as they are.
TEST(M4aWriter, AFileCutInAFragmentIsCutBackToItsWholeFragments) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) TS_PEER_MISSING("ffmpeg");
    const QString dir = ts::test::homeFolder();
    const QString whole = dir + QStringLiteral("/whole.m4a");
    {
        QString why;
        auto writer = M4aWriter::create(whole, floatFormat(16000, 1), &why);
        ASSERT_TRUE(writer) << why.toStdString();
        for (int chunk = 0; chunk < 14; ++chunk)  // 7 s of a tone, in half seconds
            ASSERT_TRUE(writer->write({ts::test::toneSamples(16000, 1, 8000, chunk * 8000), floatFormat(16000, 1)}));
        ASSERT_TRUE(writer->finish());
    }
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    // 64 kbit/s for 7 s is about 56000 bytes, so the limit leaves ample room for the boxes.
    ASSERT_LT(wholeFile.size(), 1 << 20) << "7 s at 64 kbit/s";
    const QByteArray bytes = wholeFile.readAll();
    // The uncut file must decode without errors, or the errors seen after a cut would prove
    // nothing.
    const auto [wholeSeconds, wholeErrors] = ts::test::ffmpegDecode(whole, 16000);
    ASSERT_TRUE(wholeErrors.isEmpty()) << wholeErrors.toStdString();
    EXPECT_NEAR(wholeSeconds, 7, 0.15);
    QList<qsizetype> moofs;
    qsizetype moov = -1;
    for (const auto& [type, at] : boxes(bytes)) {
        if (type == "moof") moofs << at;
        if (type == "moov") moov = at;
    }
    // 7 s makes fragments of 2, 2, 2 and 1 seconds. The cases below index moofs[3], so four are
    // needed.
    ASSERT_GE(moofs.size(), 4) << "a fragment for each two seconds";
    ASSERT_GT(moov, 0);

    struct Case {
        const char* where;
        // The number of bytes kept from the start of the whole file.
        qsizetype cutAt;
        qsizetype expectedSize;  // the file after the repair
        // -1 means the file stays unplayable, so its length is not checked.
        double seconds;          // what then plays
        bool faulty;             // ffmpeg reports the cut before the repair
    };
    // Size of the third moof box. Cutting 4 bytes past its end leaves the moof whole but the box
    // after it with only half a header.
    const qsizetype moofSize = qFromBigEndian<quint32>(bytes.constData() + moofs[2]);
    // The expected size is the start of the fragment that was cut. A cut in the third leaves
    // moofs[2] bytes and two whole fragments, 4 s; a cut in the first leaves just the header and 0
    // s. Cut inside the header, the file keeps its length.
    const Case cases[] = {
        {"in the first fragment's data", moofs[1] - 100, moofs[0], 0, true},
        {"in the third fragment's data", moofs[3] - 100, moofs[2], 4, true},
        {"in a box's size", moofs[2] + 3, moofs[2], 4, false},
        {"in the moof", moofs[2] + 40, moofs[2], 4, true},  // ffmpeg then reads nothing
        {"after a whole moof", moofs[2] + moofSize + 4, moofs[2], 4, true},
        {"in the header", moov + 20, moov + 20, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QString path = dir + QStringLiteral("/cut.m4a");
        QFile::remove(path);
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(c.cutAt));
        cut.close();
        // Decoded before the repair, to show which cuts ffmpeg itself notices. A cut within a
        // box's size field goes unreported.
        EXPECT_EQ(!ts::test::ffmpegDecode(path, 16000).errors.isEmpty(), c.faulty);
        EXPECT_TRUE(M4aWriter::cutToWholeFragments(path));
        EXPECT_EQ(QFileInfo(path).size(), c.expectedSize);
        if (c.seconds < 0) continue;
        const auto [seconds, errors] = ts::test::ffmpegDecode(path, 16000);
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        EXPECT_NEAR(seconds, c.seconds, 0.15);
        // When no whole fragment is left, a missing value and 0 both pass.
        EXPECT_NEAR(M4aWriter::playableSeconds(path).value_or(0), c.seconds, 0.15);
    }

    // True means the file was dealt with, not that something was cut. The missing file at the end
    // gives false.
    EXPECT_TRUE(M4aWriter::cutToWholeFragments(whole));
    EXPECT_EQ(QFileInfo(whole).size(), bytes.size());
    // Not fragmented M4A: nothing cut, whatever its boxes say.
    const QString other = dir + QStringLiteral("/other.m4a");
    // The second content opens with the real file's bytes up to its first moof, so a genuine start
    // alone must not lead to a cut.
    for (const QByteArray& content : {QByteArray("not audio, and longer than a box"),
                                      QByteArray(bytes.left(moofs[0]) + QByteArray::fromHex("000010006d64617400"))}) {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(M4aWriter::cutToWholeFragments(other));
        EXPECT_EQ(QFileInfo(other).size(), content.size());
    }
    EXPECT_FALSE(M4aWriter::cutToWholeFragments(dir + QStringLiteral("/missing.m4a")));
}

TEST(WavFileInput, PauseStopsTheTapAndResumeGoesOnWhereItStopped) {
    const QString wav = ts::test::homeFolder() + QStringLiteral("/tone.wav");
    ts::test::writeToneWav(wav, 16000, 1, 3.0);
    WavFileInput input(wav, 4.0);  // four times the file's speed
    ASSERT_EQ(input.inputFormat().sampleRate(), 16000);
    std::atomic<qint64> frames{0};
    std::atomic<int> shortBuffers{0};
    ASSERT_TRUE(input.installTap(4096, [&](const AudioBuffer& buffer) {
        if (buffer.frameCount() < 4096) ++shortBuffers;
        frames += buffer.frameCount();
    }));
    EXPECT_FALSE(input.installTap(4096, [](const AudioBuffer&) {}));  // one tap only
    ASSERT_FALSE(input.start());
    // Waits for the first buffer, so that the pause falls in the middle of playing.
    ASSERT_TRUE(ts::test::waitUntil([&] { return frames.load() > 0; }));
    input.pause();
    // The count is read right after pause() and must stay final, so no buffer may still be on its
    // way to the tap when pause() returns.
    const qint64 atPause = frames.load();
    // At four times the speed, 300 ms would bring 19200 more frames, over four buffers, so a tap
    // still running would show.
    QTest::qWait(300);
    EXPECT_EQ(frames.load(), atPause);
    bool finished = false;
    // Connected before the restart so that the signal cannot be missed.
    QObject::connect(&input, &WavFileInput::finished, [&] { finished = true; });
    ASSERT_FALSE(input.start());
    ASSERT_TRUE(ts::test::waitUntil([&] { return finished; }, 10000));
    // 3 s at 16000 Hz: no frame is lost or repeated across the pause.
    EXPECT_EQ(frames.load(), 48000);
    // Only the last buffer is short, so pausing does not split one either.
    EXPECT_EQ(shortBuffers.load(), 1);  // 48000 = 11 × 4096 + 2944
}

TEST(WavFileInput, AnUnreadableFileHasNoFormat) {
    const QString path = ts::test::homeFolder() + QStringLiteral("/not.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes, which would otherwise end it after
    // "RIFF".
    file.write("RIFF\0\0\0\0WAVEjunk", 16);
    file.close();
    WavFileInput input(path);
    EXPECT_FALSE(input.errorString().isEmpty());
    // A failed input reports an empty format, and start() returns an error instead of playing
    // nothing.
    EXPECT_EQ(input.inputFormat().channelCount(), 0);
    EXPECT_TRUE(input.start().has_value());
}

TEST(RecordPermission, FollowsTheDesktopsMicrophoneSetting) {
    // An in-memory settings backend: the real desktop's settings are never touched.
    qputenv("GSETTINGS_BACKEND", "memory");
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.privacy", TRUE) : nullptr;
    // g_settings_new ends the program when the schema is not installed, so its presence is checked
    // first.
    if (!schema) TS_PEER_MISSING("the desktop's privacy settings (gsettings-desktop-schemas)");
    // The lookup returned a reference of its own, and only its presence mattered.
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new("org.gnome.desktop.privacy");
    // The setting is a prohibition, so permission is its opposite. Changing it from true to false
    // shows that each request reads the current value.
    for (const bool disabled : {true, false}) {
        g_settings_set_boolean(settings, "disable-microphone", disabled);
        EXPECT_EQ(ts::test::run(requestRecordPermission()), !disabled);
    }
    g_object_unref(settings);
}
