/*
 * Records WAV files through the real recorder and checks the resulting M4A with outside tools.
 * Each test makes its own WAV, feeds it in as if it were a microphone, waits for the end of the
 * input or for a failure, then stops and examines the file. The first test uses real speech
 * recognition, while the other two take scripted services from a Rig and replace only the file
 * writer with the real one. The files go into the test's home folder.
 */
#include "System/Audio/WavFileInput.h"
#include "Tessaly/Meetings/MeetingRecorder.h"
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"
#include "tests/Meetings/RecorderFixtures.h"
#include "tests/Support/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <gtest/gtest.h>

// A spoken sentence recorded through the whole chain: the WAV-fed input, the M4A file
// and this computer's speech recognition.
TEST(RecordingFromWav, GivesAnM4aOfTheInputAndATranscriptOfTheSentence) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
        TS_PEER_MISSING("ffprobe and flite");
    // Held through the recording, so that the recorder's recogniser uses the model loaded here.
    const auto model = SpeechMeetingRecognizer::create(QStringLiteral("en-US"));
    if (!model) TS_PEER_MISSING("the en-US speech model");
    const QString dir = ts::test::homeFolder();
    const QString wav = dir + QStringLiteral("/sentence.wav");
    const QString sentence = QStringLiteral("please call me at nine tomorrow morning");
    ASSERT_EQ(QProcess::execute(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("kal16"),
                                                          QStringLiteral("-t"), sentence, QStringLiteral("-o"), wav}),
              0);

    auto input = std::make_unique<ts::audio::WavFileInput>(wav);
    // Kept because the recorder takes over the input below. It stays good as long as the recorder
    // does, which is to the end of the test.
    ts::audio::WavFileInput* feed = input.get();
    ASSERT_TRUE(feed->errorString().isEmpty());
    MeetingRecorder::Services services = MeetingRecorder::defaultServices();
    // The other default services stay in place, so the file writer and recogniser are the real
    // ones; only the permission question and the idle timer are replaced.
    services.requestRecordPermission = []() -> QCoro::Task<bool> { co_return true; };
    services.setIdleTimerDisabled = [](bool) {};
    MeetingRecorder recorder(std::move(input), services);
    const QString out = dir + QStringLiteral("/meeting.m4a");
    ts::test::run(recorder.startRecording(QStringLiteral("en-US"), out));
    ASSERT_EQ(recorder.state(), MeetingRecorder::State::recording)
        << recorder.error().value_or(QString()).toStdString();
    // Counts how many words of the sentence turn up anywhere in the transcript. Joining the
    // segments first means that neither word order nor the place where a segment ends matters. The
    // sentence has seven different words, and the test asks for four, which leaves room for
    // misheard ones.
    auto wordsHeard = [&sentence](const QList<TranscriptSegment>& segments) {
        QStringList heard;
        for (const TranscriptSegment& segment : segments) heard << segment.text.toLower();
        const QStringList words = heard.join(u' ').split(u' ', Qt::SkipEmptyParts);
        int matched = 0;
        for (const QString& word : sentence.split(u' '))
            if (words.contains(word)) ++matched;
        return matched;
    };
    // Stopping before the input has ended would cut the file short and fail the length check
    // below.
    ASSERT_TRUE(ts::test::waitUntil([&] { return feed->atEnd(); }, 20000));
    // On a busy machine decoding trails the input: wait for the words before stopping.
    ts::test::waitUntil([&] { return wordsHeard(recorder.segments()) >= 4; }, 20000);
    const MeetingRecorder::Recording recording = ts::test::run(recorder.stopRecording());
    ASSERT_EQ(recording.audioFile, out);

    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), out});
    ASSERT_TRUE(ffprobe.waitForFinished(20000));
    const QJsonObject info = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const QJsonObject stream = info.value(QStringLiteral("streams")).toArray().at(0).toObject();
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    // ffprobe writes the sample rate and the duration as JSON strings but the channel count as a
    // number, hence the different conversions.
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString().toInt(), feed->inputFormat().sampleRate());
    EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), feed->inputFormat().channelCount());
    const double duration =
        info.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_NEAR(duration, feed->duration(), 0.2);

    QStringList heard;
    for (const TranscriptSegment& segment : recording.segments) heard << segment.text;
    EXPECT_GE(wordsHeard(recording.segments), 4) << heard.join(QStringLiteral(" | ")).toStdString();
}

namespace {

// A mono float WAV of a 440 Hz tone.
void writeTone(const QString& path, int rate, double seconds) {
    // At 16000 Hz, six seconds make 96000 frames of 4 bytes each, 384000 bytes in all.
    const qint64 frames = qint64(rate * seconds);
    QByteArray data(frames * 4, Qt::Uninitialized);
    for (qint64 i = 0; i < frames; ++i)
        qToLittleEndian(0.3f * float(std::sin(2 * M_PI * 440 * double(i) / rate)), data.data() + i * 4);
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end. The sizes and rates that depend on the input are filled in below.
    QByteArray head("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\0\0\0\0\0\0\0\0\x04\0\x20\0data\0\0\0\0", 44);
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36 plus the data: 384036
    // for six seconds at 16000 Hz.
    qToLittleEndian(quint32(36 + data.size()), head.data() + 4);
    qToLittleEndian(quint32(rate), head.data() + 24);
    qToLittleEndian(quint32(rate * 4), head.data() + 28);
    qToLittleEndian(quint32(data.size()), head.data() + 40);
    QFile file(path);
    // A fatal assertion needs a function that returns void, and it leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head + data);
}

// Files of this process cannot grow past `bytes` while it lives: a write beyond fails with
// EFBIG, as one on a full disk fails with ENOSPC.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
    // process; once ignored, the write returns an error instead. Only the soft limit changes, so
    // the destructor can raise it again without special rights. Both settings apply to the whole
    // process, so the object should live no longer than needed.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the old limit is back before the signal can act again.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

// The disk fills during a recording: the recording stops at once and says why, Resume is
// refused, and the file keeps what was written, whole, for Stop and save.
TEST(RecordingFromWav, AWriteThatFailsStopsTheRecordingAndKeepsWhatWasWrittenReadable) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) TS_PEER_MISSING("ffmpeg");
    const QString dir = ts::test::homeFolder();
    const QString wav = dir + QStringLiteral("/long.wav");
    // Far more sound than the limited file can hold, so the failed write ends the recording and
    // not the end of the input.
    writeTone(wav, 16000, 120);
    // Declared before the recorder so that it outlives it, as the services point back into the
    // Rig. The Rig's own recorder is not used here.
    meetings_test::Rig rig;
    MeetingRecorder::Services services = rig.services();
    services.createFile = MeetingRecorder::defaultServices().createFile;
    MeetingRecorder recorder(std::make_unique<ts::audio::WavFileInput>(wav), services);
    const QString out = dir + QStringLiteral("/meeting.m4a");
    constexpr qint64 kLimit = 100 * 1024;
    {
        // Lives only in this block, so the limit is lifted before the recorder is stopped and the
        // file is finished.
        FileSizeLimit limit(kLimit);
        ts::test::run(recorder.startRecording(QStringLiteral("en-US"), out));
        ASSERT_EQ(recorder.state(), MeetingRecorder::State::recording);
        ASSERT_TRUE(ts::test::waitUntil([&] { return recorder.fileFailure().has_value(); }, 30000));
    }
    // The recorder is expected to pass on the system's own text for the error, so the test builds
    // the same text from the error number.
    const QString why = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_EQ(recorder.fileFailure(), why);
    EXPECT_EQ(recorder.error(), MeetingRecorder::fileFailedText(why));
    EXPECT_TRUE(recorder.error()->contains(QStringLiteral("couldn't be written")));
    EXPECT_EQ(recorder.state(), MeetingRecorder::State::paused);
    // Cleared first, so that the message found after the refused resume must have been set again
    // by it.
    recorder.setError(std::nullopt);
    recorder.resumeRecording();
    EXPECT_EQ(recorder.state(), MeetingRecorder::State::paused);
    EXPECT_EQ(recorder.error(), MeetingRecorder::fileFailedText(why));

    const MeetingRecorder::Recording recording = ts::test::run(recorder.stopRecording());
    ASSERT_EQ(recording.audioFile, out);
    const qint64 size = QFileInfo(out).size();
    // The limit is gone by now, so this also shows that stopping didn't let the file grow past it.
    EXPECT_LE(size, kLimit);
    // Cut back to whole fragments: ffmpeg decodes it to the end without a fault.
    QProcess ffmpeg;
    // Decodes to raw 16-bit mono on standard output. At this log level ffmpeg prints only errors,
    // so empty error output together with exit code 0 means that the whole file could be decoded.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-i"), out, QStringLiteral("-f"), QStringLiteral("s16le"),
                                            QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-")});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    const QByteArray samples = ffmpeg.readAllStandardOutput();
    EXPECT_EQ(ffmpeg.exitCode(), 0);
    EXPECT_EQ(ffmpeg.readAllStandardError(), QByteArray());
    // Two bytes a sample at 16000 samples a second: 320000 bytes would be ten seconds.
    const double seconds = double(samples.size()) / 2 / 16000;
    // The limit holds some ten seconds at the encoder's rate; the recording stopped there.
    EXPECT_GE(seconds, 4.0);
    EXPECT_LT(seconds, 60.0);
    // With no length the value is -1, which can't come near the four seconds or more found above,
    // so a missing result fails too.
    EXPECT_NEAR(ts::audio::M4aWriter::playableSeconds(out).value_or(-1), seconds, 0.2);
}

// A device's clock runs at its own speed: here the input gives six seconds of audio while
// the recorder's clock counts two. The saved length is the file's, as ffprobe reads it.
TEST(RecordingFromWav, TheSavedLengthIsTheLengthOfTheAudioInTheFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()) TS_PEER_MISSING("ffprobe");
    const QString dir = ts::test::homeFolder();
    const QString wav = dir + QStringLiteral("/six.wav");
    writeTone(wav, 16000, 6);
    meetings_test::Rig rig;
    // Recogniser and clock stay scripted; with the real writer in place, the file has a length
    // that can be measured.
    MeetingRecorder::Services services = rig.services();
    services.createFile = MeetingRecorder::defaultServices().createFile;
    auto input = std::make_unique<ts::audio::WavFileInput>(wav, 0.0);  // as fast as it is read
    ts::audio::WavFileInput* feed = input.get();
    MeetingRecorder recorder(std::move(input), services);
    const QString out = dir + QStringLiteral("/six.m4a");
    ts::test::run(recorder.startRecording(QStringLiteral("en-US"), out));
    ASSERT_EQ(recorder.state(), MeetingRecorder::State::recording);
    ASSERT_TRUE(ts::test::waitUntil([&] { return feed->atEnd(); }, 20000));
    // Moved before the stop, so a length taken from the clock would come out as 2 and miss the
    // check for 6 below.
    rig.clock += 2;
    const MeetingRecorder::Recording recording = ts::test::run(recorder.stopRecording());
    ASSERT_EQ(recording.audioFile, out);
    EXPECT_NEAR(recording.duration, 6, 0.01);

    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"), QStringLiteral("-of"),
                   QStringLiteral("json"), out});
    ASSERT_TRUE(ffprobe.waitForFinished(20000));
    const double probed = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                              .object()
                              .value(QStringLiteral("format"))
                              .toObject()
                              .value(QStringLiteral("duration"))
                              .toString()
                              .toDouble();
    // Looser than the check above: one AAC frame of 1024 samples lasts 0.064 seconds at 16000 Hz,
    // so a length rounded to a whole frame still passes.
    EXPECT_NEAR(probed, recording.duration, 0.1);
}
