// A recording that the process does not live to save: killed (kill -9) at several points,
// or ended by the session (SIGTERM). The recording runs in a child process, the test
// program itself, fed from a WAV file; the test then reads what it left with ffmpeg and
// opens the meeting store as the next start would.
#include "System/Audio/M4aWriter.h"
#include "System/Audio/WavFileInput.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "Tessaly/Meetings/MeetingDraftFile.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Meetings/Screens/MeetingRecordingView.h"
#include "tests/Audio/FfmpegDecode.h"
#include "tests/Audio/ToneWav.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr int kRate = 16000;
const QString kTitle = QStringLiteral("Interrupted standup");

QString base() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("base")); }
QString keychainFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("keychain.json")); }
QString wavFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("meeting.wav")); }

// A mono float WAV of a 440 Hz tone.
void writeTone(const QString& path, double seconds) { ts::test::writeToneWav(path, kRate, 1, seconds); }

// Hears one word for each second of audio ("w1 w2 …"), as a recogniser reports a growing text.
// A buffer counts as heard once its words are handed on, so the child, which acts on what
// was heard, never ends the recording between the two (the audio thread only appends).
std::atomic<qint64> g_heardFrames{0};
struct WordPerSecondRun : MeetingRecognitionRun {
    MeetingRecognizer::ResultHandler handler;
    int said = 0;
    void append(const ts::audio::AudioBuffer& buffer) override {
        const qint64 frames = g_heardFrames.load() + buffer.frameCount();
        const int seconds = int(frames / kRate);
        if (seconds > said) {
            said = seconds;
            QStringList words;
            for (int i = 1; i <= said; ++i) words << QStringLiteral("w%1").arg(i);
            handler(MeetingRecognitionResult{words.join(u' '), false}, std::nullopt);
        }
        g_heardFrames = frames;
    }
    void endAudio() override {}
    void cancel() override {}
};
struct WordPerSecondRecognizer : MeetingRecognizer {
    bool isAvailable() const override { return true; }
    bool supportsOnDeviceRecognition() const override { return true; }
    std::shared_ptr<MeetingRecognitionRun> startRun(const RunOptions&, ResultHandler handler) override {
        auto run = std::make_shared<WordPerSecondRun>();
        run->handler = std::move(handler);
        return run;
    }
};

std::optional<MeetingRecord> readDraft(ts::FileProtection& protection, const QString& path) {
    const ts::ProtectedRead read = protection.readFile(path);
    return read.ok() ? ts::json::decode<MeetingRecord>(read.data) : std::nullopt;
}

// The child: records the WAV at eight times its speed through the recording screen, into
// the store below base(). "kill <n>": once the draft on the disk holds the word of second
// n, prints the audio file's name and the seconds heard, and kills itself. "term": prints
// the file's name once 3 s were heard and waits for the session to end it. "quit": once
// 3 s were heard, quits the application as its Quit command does, and when the question
// shows, prints the file's name and answers Stop and save.
class RecordingChild : public testing::Environment {
public:
    void SetUp() override {
        const QStringList plan = qEnvironmentVariable("TESSALY_MEETING_CHILD").split(u' ');
        ts::Keychain::UiThreadCallsAllowed allowed;
        ts::quitOnTerminationSignals();
        ts::Keychain keychain(std::make_shared<ts::FileKeychainBackend>(keychainFile()));
        ts::FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
        protection.prepareKey();
        MeetingRecordStore store(base(), protection);

        MeetingRecordingView::Environment env;
        env.makeRecorder = [] {
            MeetingRecorder::Services services = MeetingRecorder::defaultServices();
            services.requestRecordPermission = []() -> QCoro::Task<bool> { co_return true; };
            services.requestSpeechAuthorization = []() -> QCoro::Task<bool> { co_return true; };
            services.makeRecognizer = [](const QString&) { return std::make_shared<WordPerSecondRecognizer>(); };
            services.setIdleTimerDisabled = [](bool) {};
            return std::make_unique<MeetingRecorder>(std::make_unique<ts::audio::WavFileInput>(wavFile(), 8.0),
                                                     services);
        };
        env.save = [&store](const MeetingRecord& record) { return store.upsert(record); };
        env.audioFolder = store.audioFolder();
        env.languages = {{QStringLiteral("English (US)"), QStringLiteral("en-US")}};
        env.now = [] { return QDateTime::currentDateTimeUtc(); };
        env.draftFolder = store.draftFolder();
        env.protection = &protection;
        env.draftIntervalMsecs = 100;
        env.quit = [] { QCoreApplication::quit(); };
        // A window of its own over the application's, as the record link opens it.
        QWidget window;
        window.show();
        MeetingRecordingView view(std::nullopt, {}, env, &window);
        view.setWindowFlag(Qt::Window);
        view.show();
        view.findChild<QLineEdit*>(QStringLiteral("meetingTitle"))->setText(kTitle);
        view.start();

        bool told = false;
        bool quitAsked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!view.draftFile() || !view.draftFile()->isActive()) return;
            const QString name = QFileInfo(view.draftFile()->path()).completeBaseName() + QStringLiteral(".m4a");
            const double heard = double(g_heardFrames.load()) / kRate;
            if (plan.value(0) == u"term") {
                if (heard < 3 || told) return;
                told = true;
                std::printf("meeting-child: %s\n", qPrintable(name));
                std::fflush(stdout);
                return;
            }
            if (plan.value(0) == u"quit") {
                if (heard < 3 || told) return;
                // As the Quit command does; a quit that went through would end the loop untold.
                if (!quitAsked) {
                    quitAsked = true;
                    QCoreApplication::quit();
                    return;
                }
                auto* ask = view.findChild<QMessageBox*>(QStringLiteral("quitConfirmation"));
                if (!ask || !ask->isVisible()) return;
                told = true;
                std::printf("meeting-child: %s\n", qPrintable(name));
                std::fflush(stdout);
                ask->findChild<QPushButton*>(QStringLiteral("quitStopAndSave"))->click();
                return;
            }
            const std::optional<MeetingRecord> draft = readDraft(protection, view.draftFile()->path());
            const QString word = QStringLiteral("w") + plan.value(1);
            if (!draft || draft->segments.isEmpty() || !draft->segments.last().text.split(u' ').contains(word)) return;
            std::printf("meeting-child: %s %.3f\n", qPrintable(name), heard);
            std::fflush(stdout);
            ::raise(SIGKILL);
        });
        poll.start(10);
        QCoreApplication::exec();
        ts::settleAfterQuit(5000);
        std::fflush(stdout);
        std::_Exit(told ? 0 : 3);
    }
};

[[maybe_unused]] const bool childRegistered = [] {
    if (qEnvironmentVariableIsSet("TESSALY_MEETING_CHILD")) testing::AddGlobalTestEnvironment(new RecordingChild);
    return true;
}();

// Runs the child with `plan`; what it told (its line after "meeting-child: ").
QString startChild(QProcess& child, const QString& plan) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_MEETING_CHILD"), plan);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(30000)) return {};
    const QByteArray marker("meeting-child: ");
    QByteArray output;
    const auto told = [&]() -> std::optional<QString> {
        const qsizetype at = output.indexOf(marker);
        const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
        if (end < 0) return std::nullopt;
        return QString::fromUtf8(output.mid(at + marker.size(), end - at - marker.size())).trimmed();
    };
    const QDeadlineTimer deadline(60000);
    while (!told() && child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    if (!told()) child.kill();
    output += child.readAllStandardOutput();
    return told().value_or(QString());
}

QString transcript(const MeetingRecord& record) {
    QStringList texts;
    for (const TranscriptSegment& segment : record.segments) texts << segment.text;
    return texts.join(u' ');
}

}  // namespace

TEST(RecordingSurvival, KilledAtAnyPointTheAudioPlaysAndTheTranscriptComesBackAtTheNextStart) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) TS_PEER_MISSING("ffmpeg");
    writeTone(wavFile(), 60);
    ts::Keychain::UiThreadCallsAllowed allowed;
    for (const int second : {5, 15, 40}) {
        SCOPED_TRACE(second);
        QDir(base()).removeRecursively();
        QProcess child;
        const QStringList told = startChild(child, QStringLiteral("kill %1").arg(second)).split(u' ');
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "exit code " << child.exitCode() << ": " << child.readAllStandardError().toStdString();
        ASSERT_EQ(told.size(), 2);
        const QString audioName = told[0];
        const double heard = told[1].toDouble();
        ASSERT_GE(heard, second);

        // The sealed draft holds the transcript as far as the child saw it.
        ts::Keychain keychain(std::make_shared<ts::FileKeychainBackend>(keychainFile()));
        ts::FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
        ASSERT_TRUE(protection.prepareKey().ok());
        const QString draftPath = MeetingDraftFile::pathFor(base() + QStringLiteral("/Meetings/Drafts"), audioName);
        ASSERT_TRUE(QFile::exists(draftPath));
        EXPECT_TRUE(ts::FileProtection::isSealed([&] {
            QFile file(draftPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }()));
        const std::optional<MeetingRecord> draft = readDraft(protection, draftPath);
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->title, kTitle);
        EXPECT_TRUE(transcript(*draft).split(u' ').contains(QStringLiteral("w%1").arg(second)));

        // The next start offers it as a record: its audio, its transcript, its title.
        MeetingRecordStore store(base(), protection);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !store.records().isEmpty(); }, 20000));
        ASSERT_EQ(store.records().size(), 1);
        const MeetingRecord& record = store.records().first();
        EXPECT_EQ(record.title, kTitle);
        EXPECT_EQ(record.audioFileName, audioName);
        EXPECT_EQ(transcript(record), transcript(*draft));
        // Its audio plays, without a fault, up to the last fragment before the kill (a
        // fragment the kill cut short is cut off).
        const ts::test::Decoded audio = ts::test::ffmpegDecode(store.audioFolder() + u'/' + audioName, kRate);
        EXPECT_TRUE(audio.errors.isEmpty()) << audio.errors.toStdString();
        EXPECT_GE(audio.seconds, heard - ts::audio::M4aWriter::kFragmentSeconds - 1.0);
        EXPECT_LE(audio.seconds, 60.5);
        EXPECT_NEAR(record.duration, audio.seconds, 0.2);
        EXPECT_TRUE(ts::test::waitUntil([&] { return !QFile::exists(draftPath); }));
        // Saved: a store opened later has it too, and no audio file is left unlisted.
        MeetingRecordStore later(base(), protection);
        ts::test::drainWorkers();
        ASSERT_EQ(later.records().size(), 1);
        EXPECT_EQ(QDir(later.audioFolder()).entryList(QDir::Files), QStringList{audioName});
    }
}

// SIGTERM (logging out) saves at once; the Quit command asks, and Stop and save saves,
// then quits.
TEST(RecordingSurvival, TheSessionEndingOrQuitWithStopAndSaveSavesTheRecording) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) TS_PEER_MISSING("ffmpeg");
    writeTone(wavFile(), 60);
    ts::Keychain::UiThreadCallsAllowed allowed;
    for (const QString& plan : {QStringLiteral("term"), QStringLiteral("quit")}) {
        SCOPED_TRACE(plan.toStdString());
        QDir(base()).removeRecursively();
        QProcess child;
        const QString audioName = startChild(child, plan);
        ASSERT_TRUE(audioName.endsWith(QStringLiteral(".m4a"))) << audioName.toStdString();
        if (plan == u"term") child.terminate();
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

        ts::Keychain keychain(std::make_shared<ts::FileKeychainBackend>(keychainFile()));
        ts::FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
        ASSERT_TRUE(protection.prepareKey().ok());
        MeetingRecordStore store(base(), protection);
        ts::test::drainWorkers();
        ASSERT_EQ(store.records().size(), 1);
        const MeetingRecord& record = store.records().first();
        EXPECT_EQ(record.title, kTitle);
        EXPECT_EQ(record.audioFileName, audioName);
        EXPECT_TRUE(transcript(record).startsWith(QStringLiteral("w1 w2 w3"))) << transcript(record).toStdString();
        EXPECT_TRUE(QDir(store.draftFolder()).entryList(QDir::Files).isEmpty());
        const ts::test::Decoded audio = ts::test::ffmpegDecode(store.audioFolder() + u'/' + audioName, kRate);
        EXPECT_TRUE(audio.errors.isEmpty()) << audio.errors.toStdString();
        EXPECT_GE(audio.seconds, 3 - 0.1);
    }
}
