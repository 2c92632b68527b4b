#include "System/Audio/WavFileInput.h"
#include "Tessaly/Meetings/MeetingRecorder.h"
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

// A spoken sentence recorded through the whole chain: the WAV-fed input, the M4A file
// and this computer's speech recognition.
TEST(RecordingFromWav, GivesAnM4aOfTheInputAndATranscriptOfTheSentence) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
        TS_PEER_MISSING("ffprobe and flite");
    if (!SpeechMeetingRecognizer::create(QStringLiteral("en-US"))) TS_PEER_MISSING("the en-US speech model");
    const QString dir = ts::test::homeFolder();
    const QString wav = dir + QStringLiteral("/sentence.wav");
    const QString sentence = QStringLiteral("please call me at nine tomorrow morning");
    ASSERT_EQ(QProcess::execute(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("kal16"),
                                                          QStringLiteral("-t"), sentence, QStringLiteral("-o"), wav}),
              0);

    auto input = std::make_unique<ts::audio::WavFileInput>(wav);
    ts::audio::WavFileInput* feed = input.get();
    ASSERT_TRUE(feed->errorString().isEmpty());
    MeetingRecorder::Services services = MeetingRecorder::defaultServices();
    services.requestRecordPermission = []() -> QCoro::Task<bool> { co_return true; };
    services.setIdleTimerDisabled = [](bool) {};
    MeetingRecorder recorder(std::move(input), services);
    const QString out = dir + QStringLiteral("/meeting.m4a");
    ts::test::run(recorder.startRecording(QStringLiteral("en-US"), out));
    ASSERT_EQ(recorder.state(), MeetingRecorder::State::recording)
        << recorder.error().value_or(QString()).toStdString();
    auto wordsHeard = [&sentence](const QList<TranscriptSegment>& segments) {
        QStringList heard;
        for (const TranscriptSegment& segment : segments) heard << segment.text.toLower();
        const QStringList words = heard.join(u' ').split(u' ', Qt::SkipEmptyParts);
        int matched = 0;
        for (const QString& word : sentence.split(u' '))
            if (words.contains(word)) ++matched;
        return matched;
    };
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
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString().toInt(), feed->inputFormat().sampleRate());
    EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), feed->inputFormat().channelCount());
    const double duration =
        info.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_NEAR(duration, feed->duration(), 0.2);

    QStringList heard;
    for (const TranscriptSegment& segment : recording.segments) heard << segment.text;
    EXPECT_GE(wordsHeard(recording.segments), 4) << heard.join(QStringLiteral(" | ")).toStdString();
}
