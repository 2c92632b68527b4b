/*
 * Records the microphone into an audio file while a chain of recognition runs turns the same
 * buffers into text. startRecording asks for both permissions, opens the file, sets up the streams
 * and the tap, and starts the first run before the input. The tap then feeds m_feed on the audio
 * thread, while results, levels and write failures return through the streams to handlers on the
 * main thread. Each run has a number, under which its start time, text and task are kept, so late
 * text still finds its place. Stopping and discarding both end in cleanUp, which makes the
 * recorder idle again.
 */
#include "Tessaly/Meetings/MeetingRecorder.h"

#include "System/Audio/IdleTimer.h"
#include "System/Audio/MicrophoneInput.h"
#include "System/Audio/RecordPermission.h"
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace {

constexpr int kTapFrames = 4096;
constexpr int kClockMsecs = 500;
// A run that ends sooner than this counts as a quick failure; kQuickFailureLimit of them in a row
// stop the immediate restarts.
constexpr double kQuickRunSeconds = 1.5;
constexpr int kQuickFailureLimit = 5;

// Counts from the first call, so only differences between two readings mean anything. Changes to
// the system's date and time do not move it.
double steadySeconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

const QString MeetingRecorder::interruptionText =
    QStringLiteral("Recording paused because of an interruption (such as a call). Click Resume to continue.");
const QString MeetingRecorder::noMicrophoneText = QStringLiteral(
    "No microphone input is available. Connect a microphone, or choose an input device in your system's sound "
    "settings and check that it isn't muted, then click the record button again.");
const QString MeetingRecorder::transcriptionStoppedText = QStringLiteral(
    "Live transcription stopped, but audio is still recording. You can transcribe the recording afterwards.");

QString MeetingRecorder::fileFailedText(const QString& why) {
    return QStringLiteral("Recording stopped: the audio couldn't be written (") + why +
           QStringLiteral("). What was recorded until then is kept; click Stop and save to save it.");
}

MeetingRecorder::Services MeetingRecorder::defaultServices() {
    Services services;
    services.requestRecordPermission = [] { return ts::audio::requestRecordPermission(); };
    services.requestSpeechAuthorization = [] { return meetingSpeechAuthorized(); };
    services.makeRecognizer = [](const QString& localeID) -> std::shared_ptr<MeetingRecognizer> {
        return SpeechMeetingRecognizer::create(localeID);
    };
    services.createFile = [](const QString& path, const QAudioFormat& format, QString* error) {
        return std::unique_ptr<ts::audio::AudioFileWriter>(ts::audio::M4aWriter::create(path, format, error));
    };
    services.languageName = [](const QString& localeID) { return MeetingLanguage::displayName(localeID); };
    services.now = &steadySeconds;
    services.setIdleTimerDisabled = [](bool off) {
        ts::audio::IdleTimer::shared().setDisabled(off, QStringLiteral("Recording a meeting"));
    };
    return services;
}

MeetingRecorder::MeetingRecorder(QObject* parent)
    : MeetingRecorder(std::make_unique<ts::audio::MicrophoneInput>(), defaultServices(), parent) {}

MeetingRecorder::MeetingRecorder(std::unique_ptr<ts::audio::AudioInput> engine, Services services, QObject* parent)
    : QObject(parent),
      m_engine(std::move(engine)),
      m_clock(new QTimer(this)),
      m_rollover(new QTimer(this)),
      m_services(std::move(services)) {
    m_clock->setInterval(kClockMsecs);
    connect(m_clock, &QTimer::timeout, this, [this] { setElapsed(recordedTime()); });
    connect(m_rollover, &QTimer::timeout, this, [this] {
        // The replaced run only has its audio ended, so its last text can still arrive.
        if (m_state == State::recording) startRecognitionRun();
    });
    // The connection lasts as long as the recorder; the flag makes it count only between a
    // successful start and cleanUp.
    connect(m_engine.get(), &ts::audio::AudioInput::interrupted, this, [this] {
        if (m_observingInterruptions) handleInterruption();
    });
}

// The tap goes first, so that no further buffers are sent to a feed being emptied. Finishing the
// streams drops what is still queued, and finishing one that was never set up does nothing.
MeetingRecorder::~MeetingRecorder() {
    m_engine->removeTap();
    m_engine->stop();
    for (const auto& task : std::as_const(m_tasks)) task->cancel();
    if (auto request = m_feed->takeRequest()) request->endAudio();
    m_feed->setFile(nullptr);
    m_events.finish();
    m_levels.finish();
    m_fileFailures.finish();
    if (m_idleTimerOff) m_services.setIdleTimerDisabled(false);
}

void MeetingRecorder::setError(const std::optional<QString>& error) {
    if (m_error == error) return;
    m_error = error;
    Q_EMIT errorChanged();
}

void MeetingRecorder::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    Q_EMIT stateChanged();
}

void MeetingRecorder::setLevel(float level) {
    if (m_level == level) return;
    m_level = level;
    Q_EMIT levelChanged();
}

void MeetingRecorder::setElapsed(double elapsed) {
    if (m_elapsed == elapsed) return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged();
}

// Tells listeners without comparing, unlike the setters above: each assembly gives its segments
// new ids.
void MeetingRecorder::setSegments(QList<TranscriptSegment> segments) {
    m_segments = std::move(segments);
    Q_EMIT segmentsChanged();
}

// Earlier stretches plus the running one: with 60 s before a pause and a resume 10 s ago it gives
// 70, and during the pause it stays at 60.
double MeetingRecorder::recordedTime() const {
    return m_accumulated + (m_segmentStart ? m_services.now() - *m_segmentStart : 0);
}

int MeetingRecorder::rolloverInterval() const { return m_rollover->isActive() ? m_rollover->interval() : 0; }

bool MeetingRecorder::isClockRunning() const { return m_clock->isActive(); }

// ---- start, pause, resume, stop, discard ---------------------------------------------------

QCoro::Task<void> MeetingRecorder::startRecording(QString localeID, QString audioPath) {
    if (m_state != State::idle || m_starting) co_return;
    // The state stays idle while the permission questions are open, so this flag is what turns a
    // second start away.
    m_starting = true;
    setError(std::nullopt);
    QPointer<MeetingRecorder> self(this);
    auto speechRequest = m_services.requestSpeechAuthorization();
    const bool speechAuthorized = co_await std::move(speechRequest);
    // The recorder may be deleted while the coroutine waits, so no member is touched before this
    // test.
    if (!self) co_return;
    auto recordRequest = m_services.requestRecordPermission();
    const bool recordGranted = co_await std::move(recordRequest);
    if (!self) co_return;
    m_starting = false;

    // Both answers are in before either is judged; when both are refused, the microphone message
    // is the one shown.
    if (!recordGranted) {
        setError(QStringLiteral("Allow microphone access in Settings to record meetings."));
        co_return;
    }
    if (!speechAuthorized) {
        setError(QStringLiteral("Allow speech recognition in Settings to transcribe meetings."));
        co_return;
    }
    std::shared_ptr<MeetingRecognizer> recognizer = m_services.makeRecognizer(localeID);
    if (!recognizer || !recognizer->isAvailable()) {
        setError(QStringLiteral("Transcription isn't available for ") + m_services.languageName(localeID) +
                 QStringLiteral(" right now."));
        co_return;
    }
    m_recognizer = recognizer;
    m_localeID = localeID;
    if (m_isOnDevice != recognizer->supportsOnDeviceRecognition()) {
        m_isOnDevice = recognizer->supportsOnDeviceRecognition();
        Q_EMIT isOnDeviceChanged();
    }
    // The desktop has no audio session to set up: the input is opened as it is.
    const QAudioFormat format = m_engine->inputFormat();
    // Tested before the file is created, so that an absent input leaves no empty file behind.
    if (format.channelCount() <= 0 || format.sampleRate() <= 0) {
        setError(noMicrophoneText);
        co_return;
    }
    QString why;
    std::unique_ptr<ts::audio::AudioFileWriter> file = m_services.createFile(audioPath, format, &why);
    if (!file) {
        setError(QStringLiteral("Couldn't create the recording file: ") + why);
        co_return;
    }
    m_feed->setFile(std::move(file));
    m_audioPath = audioPath;

    // Events are all kept, because an ended event must not replace the text posted just before it.
    // Levels, below, need only the newest value.
    m_events = MainThreadStream<Event>(
        [self](const Event& event) {
            if (self) self->handleRecognitionEvent(event);
        },
        false);
    m_levels = MainThreadStream<float>(
        [self](const float& level) {
            if (self) self->setLevel(level);
        },
        true);

    m_fileFailures = MainThreadStream<QString>(
        [self](const QString& why) {
            if (self) self->handleFileFailure(why);
        },
        false);

    // The tap runs on the audio thread, so it works on its own copies and does not touch the
    // recorder.
    m_engine->installTap(kTapFrames, [feed = m_feed, levels = m_levels,
                                      failures = m_fileFailures](const ts::audio::AudioBuffer& buffer) {
        if (const std::optional<QString> failure = feed->append(buffer)) failures.post(*failure);
        if (const std::optional<float> level = inputLevel(buffer)) levels.post(*level);
    });
    // The run listens before the input starts, so the first words reach it too.
    m_segmentStart = m_services.now();
    // Needs the two steps before it: without m_events it would return at once, and m_segmentStart
    // lets the first run begin at about 0 s.
    startRecognitionRun();
    if (const std::optional<QString> failure = m_engine->start()) {
        m_engine->removeTap();
        // Drops the writer, which finishes the file, before the removal below; some platforms
        // refuse to delete an open file.
        cleanUp();
        // Nothing was recorded: the empty file goes too.
        QFile::remove(audioPath);
        setError(QStringLiteral("Couldn't start recording: ") + *failure);
        co_return;
    }
    setState(State::recording);
    m_clock->start();
    scheduleRollover();
    m_observingInterruptions = true;
    m_services.setIdleTimerDisabled(true);
    m_idleTimerOff = true;
}

// Taking the request out leaves the tap nothing to append to. The task stays in m_tasks, so the
// run can still deliver its last result.
void MeetingRecorder::endFeedRequest() {
    if (const std::shared_ptr<MeetingRecognitionRun> request = m_feed->takeRequest()) request->endAudio();
}

void MeetingRecorder::pauseRecording() {
    if (m_state != State::recording) return;
    m_engine->pause();
    endFeedRequest();
    // Must be read before m_segmentStart is reset, or the running stretch is lost: with 20 s
    // accumulated, a start at 100 and a pause at 130, it becomes 50.
    m_accumulated = recordedTime();
    m_segmentStart.reset();
    m_rollover->stop();
    // Set before the event loop runs again, so the ended event of the run just closed finds the
    // recorder paused and starts no new one.
    setState(State::paused);
}

void MeetingRecorder::resumeRecording() {
    if (m_state != State::paused) return;
    // A failed file stays failed until cleanUp, so resuming would record into nothing.
    if (m_fileFailure) {
        setError(fileFailedText(*m_fileFailure));
        return;
    }
    // Set before the run starts, so that its start time continues from the accumulated time.
    m_segmentStart = m_services.now();
    startRecognitionRun();
    if (const std::optional<QString> failure = m_engine->start()) {
        // The state is still paused, so another resume can be tried. The abandoned run keeps its
        // number, and assembleSegments skips it if it has no text.
        endFeedRequest();
        m_segmentStart.reset();
        setError(*failure);
        return;
    }
    setState(State::recording);
    scheduleRollover();
}

// The length of the audio the file took, which a player shows; the clock's when none came.
double MeetingRecorder::recordingLength(double clockTime) {
    const double written = m_feed->writtenSeconds();
    return written > 0 ? written : clockTime;
}

QCoro::Task<MeetingRecorder::Recording> MeetingRecorder::stopRecording() {
    if (m_state == State::idle) co_return Recording{};
    // Read before the wait below, which would otherwise count as recorded time.
    const double clockTime = recordedTime();
    endFeedRequest();
    m_engine->stop();
    m_engine->removeTap();
    QPointer<MeetingRecorder> self(this);
    // The last text of the ended run arrives through the event loop, so assembling at once could
    // lose the final words.
    co_await QCoro::sleepFor(std::chrono::milliseconds(m_services.stopWaitMsecs));
    if (!self) co_return Recording{};
    // Put together before cleanUp, which clears the path, the texts and the file's length source.
    Recording recording{m_audioPath, assembleSegments(m_order, m_starts, m_texts), recordingLength(clockTime)};
    cleanUp();
    co_return recording;
}

// Does not return to the event loop, so it keeps only the text handled so far; a result still on
// its way is lost.
MeetingRecorder::Recording MeetingRecorder::stopNow() {
    if (m_state == State::idle) return {};
    const double clockTime = recordedTime();
    endFeedRequest();
    m_engine->stop();
    m_engine->removeTap();
    Recording recording{m_audioPath, assembleSegments(m_order, m_starts, m_texts), recordingLength(clockTime)};
    cleanUp();
    return recording;
}

void MeetingRecorder::discardRecording() {
    endFeedRequest();
    m_engine->stop();
    m_engine->removeTap();
    // Copied because cleanUp resets the path, while the file may be removed only after cleanUp has
    // let go of the writer.
    const std::optional<QString> path = m_audioPath;
    cleanUp();
    if (path) QFile::remove(*path);
}

void MeetingRecorder::cleanUp() {
    m_clock->stop();
    m_rollover->stop();
    for (const auto& task : std::as_const(m_tasks)) task->cancel();
    m_tasks.clear();
    m_feed->exchangeRequest(nullptr);
    m_feed->setFile(nullptr);
    m_events.finish();
    // An empty stream also keeps startRecognitionRun from starting anything until the next
    // recording sets up a new one.
    m_events = {};
    m_levels.finish();
    m_levels = {};
    m_fileFailures.finish();
    m_fileFailures = {};
    m_fileFailure.reset();
    m_observingInterruptions = false;
    if (m_idleTimerOff) {
        m_services.setIdleTimerDisabled(false);
        m_idleTimerOff = false;
    }
    setState(State::idle);
    setLevel(0);
    setElapsed(0);
    m_accumulated = 0;
    m_segmentStart.reset();
    // The next recording numbers its runs from 1 again. Late events of the old runs cannot be
    // mistaken for them, as their stream was finished above.
    m_generation = 0;
    m_quickFailures = 0;
    m_texts.clear();
    m_starts.clear();
    m_order.clear();
    setSegments({});
    m_audioPath.reset();
}

// When the recording is already paused, only the message changes.
void MeetingRecorder::handleInterruption() {
    pauseRecording();
    setError(interruptionText);
}

void MeetingRecorder::handleFileFailure(const QString& why) {
    // The first failure is the one kept; later ones would only repeat the pause and the message.
    if (m_state == State::idle || m_fileFailure) return;
    m_fileFailure = why;
    pauseRecording();
    setError(fileFailedText(why));
}

// ---- live transcription --------------------------------------------------------------------

void MeetingRecorder::startRecognitionRun() {
    if (!m_recognizer || !m_events) return;
    const int run = ++m_generation;
    MeetingRecognizer::RunOptions options;
    options.requiresOnDeviceRecognition = m_recognizer->supportsOnDeviceRecognition();
    // Taken on the recording's own time, so pauses leave no gaps between the segments' start
    // times.
    m_starts.insert(run, recordedTime());
    m_order.append(run);
    // The handler may be called on any thread, so it holds a copy of the stream and only posts.
    std::shared_ptr<MeetingRecognitionRun> task =
        m_recognizer->startRun(options, [events = m_events, run](const std::optional<MeetingRecognitionResult>& result,
                                                                 const std::optional<QString>& error) {
            // A final result posts twice, its text first and then the end, so the text is stored
            // before the run is closed.
            if (result) events.post(Event{Event::Kind::partial, run, result->text, result->isFinal});
            if (error || (result && result->isFinal)) events.post(Event{Event::Kind::ended, run, {}, false});
        });
    // Even a handler called inside startRun only queues its event, so the task is in the table
    // before that event removes it.
    m_tasks.insert(run, task);
    // The new run takes over the buffers before the old one's audio is ended, so no buffer falls
    // between the two.
    if (const std::shared_ptr<MeetingRecognitionRun> old = m_feed->exchangeRequest(task)) old->endAudio();
}

void MeetingRecorder::handleRecognitionEvent(const Event& event) {
    if (event.kind == Event::Kind::partial) {
        // Each result replaces the run's earlier text. Results of an older run are taken too,
        // under its own number.
        m_texts.insert(event.run, event.text);
        setSegments(assembleSegments(m_order, m_starts, m_texts));
        return;
    }
    m_tasks.remove(event.run);
    // A run already replaced by a rollover, or ended by a pause, needs no successor.
    if (event.run != m_generation || m_state != State::recording) return;
    // A run begun at 12.0 s and ended at 12.8 s lasted 0.8 s, which is below 1.5 and counts as
    // quick.
    const double length = recordedTime() - m_starts.value(event.run, 0);
    if (length >= kQuickRunSeconds) {
        m_quickFailures = 0;
        startRecognitionRun();
        return;
    }
    // Four quick ends in a row each start a new run at once; the fifth shows the message instead.
    // A longer run in between sets the count back to 0.
    if (++m_quickFailures < kQuickFailureLimit) {
        startRecognitionRun();
        return;
    }
    setError(transcriptionStoppedText);
}

void MeetingRecorder::scheduleRollover() {
    m_rollover->stop();
    // Counts a full interval from the start or resume; runs restarted in between do not move it.
    m_rollover->start(m_isOnDevice ? m_services.onDeviceRolloverMsecs : m_services.serverRolloverMsecs);
}

// Goes by the order of the runs, not by when their text came. Run 1 at 0 s with "Hello ", run 2 at
// 55 s with blanks and run 3 at 110 s with "Next" give two segments, "Hello" at 0 and "Next" at
// 110.
QList<TranscriptSegment> MeetingRecorder::assembleSegments(const QList<int>& order, const QHash<int, double>& starts,
                                                           const QHash<int, QString>& texts) {
    QList<TranscriptSegment> segments;
    for (const int run : order) {
        const auto text = texts.constFind(run);
        if (text == texts.constEnd()) continue;
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty()) continue;
        // The id is new on each call, so it does not identify a segment from one update to the
        // next.
        segments.append(TranscriptSegment{QUuid::createUuid(), starts.value(run, 0), trimmed});
    }
    return segments;
}

#include "moc_MeetingRecorder.cpp"
