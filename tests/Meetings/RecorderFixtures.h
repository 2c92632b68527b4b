/*
 * Lets a test play every outside part of a recorder: it pushes sound in, answers as the recogniser
 * and decides whether the file can be written. The Rig builds the recorder and hands it callbacks
 * that read the Rig's own fields when called, so a flag changed after construction still takes
 * effect. What the recorder does shows up in counters and flags that the test reads afterwards.
 */
#pragma once
// Stand-ins for the recorder's input and recogniser, a clock the test moves by hand, and
// services made of them.
#include "System/Audio/AudioInput.h"
#include "Tessaly/Meetings/MeetingRecorder.h"

#include <QFile>
#include <atomic>
#include <mutex>

namespace meetings_test {

// An input whose buffers the test pushes (from any thread).
class ScriptedInput : public ts::audio::AudioInput {
public:
    QAudioFormat format = ts::audio::floatFormat(16000, 1);
    std::optional<QString> startFailure;
    int starts = 0, pauses = 0, stops = 0;

    QAudioFormat inputFormat() const override { return format; }
    // Counts the attempt even when it fails. Delivery is switched on only after the failure check,
    // so a refused start leaves it as it was.
    std::optional<QString> start() override {
        ++starts;
        if (startFailure) return startFailure;
        setDelivering(true);
        return std::nullopt;
    }
    void pause() override {
        ++pauses;
        setDelivering(false);
    }
    void stop() override {
        ++stops;
        setDelivering(false);
    }
    int frames() const { return tapFrames(); }
    // Fills the buffer with samples of alternating sign, so a mono buffer has the level of the
    // value and a mean of zero. The default 4096 mono frames make 16384 bytes, or 4096 floats. The
    // format must hold 4-byte floats, as the loop divides by that size.
    bool push(float value, int frames = 4096) {
        QByteArray samples(qsizetype(frames) * format.bytesPerFrame(), Qt::Uninitialized);
        auto* out = reinterpret_cast<float*>(samples.data());
        for (qsizetype i = 0; i < samples.size() / 4; ++i) out[i] = (i % 2) ? -value : value;
        return deliver({samples, format});
    }
    void fail() { Q_EMIT interrupted(QStringLiteral("unplugged")); }
};

struct ScriptedRun : MeetingRecognitionRun {
    MeetingRecognizer::RunOptions options;
    MeetingRecognizer::ResultHandler handler;
    // Atomic because buffers can be pushed on one thread while the test reads the count on
    // another.
    std::atomic<int> frames{0};
    std::atomic<bool> ended{false}, cancelled{false};
    void append(const ts::audio::AudioBuffer& buffer) override { frames += buffer.frameCount(); }
    // Only notes the call. No last result follows by itself: the test has to send one through
    // partial or error, or leave the recorder without it.
    void endAudio() override { ended = true; }
    void cancel() override { cancelled = true; }
    void partial(const QString& text, bool isFinal = false) { handler(MeetingRecognitionResult{text, isFinal}, {}); }
    void error() { handler(std::nullopt, QStringLiteral("no speech")); }
};

struct ScriptedRecognizer : MeetingRecognizer {
    bool available = true;
    bool onDevice = true;
    // Shares ownership of each run in the order they were started, so a test can still send a late
    // result through a run the recorder has let go.
    QList<std::shared_ptr<ScriptedRun>> runs;
    bool isAvailable() const override { return available; }
    bool supportsOnDeviceRecognition() const override { return onDevice; }
    std::shared_ptr<MeetingRecognitionRun> startRun(const RunOptions& options, ResultHandler handler) override {
        auto run = std::make_shared<ScriptedRun>();
        run->options = options;
        run->handler = std::move(handler);
        runs << run;
        return run;
    }
};

// A writer that counts frames, standing in for the M4A file; with `diskFull` set its
// writes fail as on a full disk.
struct CountingWriter : ts::audio::AudioFileWriter {
    // These three are shared with the Rig because the writer belongs to whoever asked for the
    // file, and the test reads them after it is destroyed. They start null and must be set before
    // the first write.
    std::shared_ptr<std::atomic<int>> frames;
    std::shared_ptr<std::atomic<bool>> closed;
    std::shared_ptr<std::atomic<bool>> diskFull;
    bool write(const ts::audio::AudioBuffer& buffer) override {
        if (*diskFull) return false;
        *frames += buffer.frameCount();
        return true;
    }
    std::optional<QString> failure() const override {
        return *diskFull ? std::optional<QString>(QStringLiteral("No space left on device")) : std::nullopt;
    }
    ~CountingWriter() override { *closed = true; }
};

// The callbacks hold a pointer to this object, so it must stay in place and outlive any recorder
// that uses its services. Its own recorder is declared last and so is destroyed first, while the
// fields are still there.
struct Rig {
    double clock = 1000;
    bool recordGranted = true;
    bool speechAuthorized = true;
    bool fileFails = false;
    int idleHolds = 0;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::shared_ptr<std::atomic<int>> fileFrames = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> fileClosed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> diskFull = std::make_shared<std::atomic<bool>>(false);
    // Not owned: the recorder holds the input, and this pointer is good only while that recorder
    // lives.
    ScriptedInput* input = nullptr;
    std::unique_ptr<MeetingRecorder> recorder;

    MeetingRecorder::Services services(int stopWait = 50) {
        MeetingRecorder::Services s;
        s.requestRecordPermission = [this]() -> QCoro::Task<bool> { co_return recordGranted; };
        s.requestSpeechAuthorization = [this]() -> QCoro::Task<bool> { co_return speechAuthorized; };
        s.makeRecognizer = [this](const QString& localeID) -> std::shared_ptr<MeetingRecognizer> {
            // This one locale stands for a language without a recogniser; any other gets the same
            // shared one.
            if (localeID == QStringLiteral("xx-YY")) return nullptr;
            return recognizer;
        };
        s.createFile = [this](const QString& path, const QAudioFormat&,
                              QString* error) -> std::unique_ptr<ts::audio::AudioFileWriter> {
            if (fileFails) {
                *error = QStringLiteral("Disk full.");
                return nullptr;
            }
            // Leaves a real but empty file at the path, so checks for its existence work while the
            // writer only counts frames.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) return nullptr;
            auto writer = std::make_unique<CountingWriter>();
            writer->frames = fileFrames;
            writer->closed = fileClosed;
            writer->diskFull = diskFull;
            return writer;
        };
        s.languageName = [](const QString& id) {
            return id == QStringLiteral("de-DE") ? QStringLiteral("German") : id;
        };
        s.now = [this] { return clock; };
        // Back at zero when each hold has been released; a release too many would make it
        // negative.
        s.setIdleTimerDisabled = [this](bool off) { idleHolds += off ? 1 : -1; };
        s.stopWaitMsecs = stopWait;
        return s;
    }

    explicit Rig(int stopWait = 50) {
        auto in = std::make_unique<ScriptedInput>();
        input = in.get();
        recorder = std::make_unique<MeetingRecorder>(std::move(in), services(stopWait));
    }
};

// Stops the recorder in a task of its own; the result lands in `result`.
inline QCoro::Task<void> stopInto(MeetingRecorder* recorder, MeetingRecorder::Recording* result, bool* done) {
    *result = co_await recorder->stopRecording();
    *done = true;
}

}  // namespace meetings_test
