#pragma once
// Records one meeting at a time from an audio input into an AAC ".m4a" file while a
// speech recogniser transcribes it live. The recording screen owns one recorder and
// watches its published values (state, elapsed time, input level, live transcript,
// whether recognition runs on this computer, the last error).
//
// The input's tap (audio thread) writes the file and feeds the current recognition
// request through the feed's lock; recognition results come back to the main thread as
// events, in order. Each recognition run yields at most one transcript segment: its
// latest text, placed at the recorded time at which the run began. Runs are replaced
// every 240 s when recognition runs on this computer (50 s otherwise), restarted when
// they end on their own, and no longer restarted after five in a row ended within 1.5 s.
// A write to the file that fails (a full disk) stops the recording where it is: the
// recorder pauses, says why in error() and refuses to resume; the file keeps what was
// written before, readable, for Stop and save.
#include "System/Audio/AudioInput.h"
#include "System/Audio/M4aWriter.h"
#include "Tessaly/Meetings/MeetingAudioFeed.h"
#include "Tessaly/Meetings/MeetingRecognizer.h"
#include "Tessaly/Meetings/MeetingRecords.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

class MeetingRecorder : public QObject {
    Q_OBJECT
public:
    enum class State { idle, recording, paused };

    struct Event {
        enum class Kind { partial, ended };
        Kind kind = Kind::partial;
        int run = 0;
        QString text;
        bool isFinal = false;
    };

    // What the recorder stands on; tests replace any of it.
    struct Services {
        std::function<QCoro::Task<bool>()> requestRecordPermission;
        // True when speech recognition is authorised.
        std::function<QCoro::Task<bool>()> requestSpeechAuthorization;
        // The recogniser of a locale identifier ("en-US"), or null.
        std::function<std::shared_ptr<MeetingRecognizer>(const QString& localeID)> makeRecognizer;
        std::function<std::unique_ptr<ts::audio::AudioFileWriter>(const QString& path, const QAudioFormat& format,
                                                                  QString* error)>
            createFile;
        // The language's name for a locale identifier; the identifier itself when unknown.
        std::function<QString(const QString& localeID)> languageName;
        // Seconds on a steady clock.
        std::function<double()> now;
        std::function<void(bool off)> setIdleTimerDisabled;
        int stopWaitMsecs = 900;
        int onDeviceRolloverMsecs = 240 * 1000;
        int serverRolloverMsecs = 50 * 1000;
    };
    static Services defaultServices();

    struct Recording {
        std::optional<QString> audioFile;
        QList<TranscriptSegment> segments;
        double duration = 0;
    };

    // Records the default microphone.
    explicit MeetingRecorder(QObject* parent = nullptr);
    MeetingRecorder(std::unique_ptr<ts::audio::AudioInput> engine, Services services, QObject* parent = nullptr);
    ~MeetingRecorder() override;

    State state() const { return m_state; }
    double elapsed() const { return m_elapsed; }
    float level() const { return m_level; }
    const QList<TranscriptSegment>& segments() const { return m_segments; }
    bool isOnDevice() const { return m_isOnDevice; }
    const std::optional<QString>& error() const { return m_error; }
    // Why the file could not be written, once that happened in this recording.
    const std::optional<QString>& fileFailure() const { return m_fileFailure; }
    // The screen clears the error when its alert is dismissed.
    void setError(const std::optional<QString>& error);

    // Success shows as state() == recording, failure as a text in error(). A start while
    // another one waits for its permissions is refused.
    QCoro::Task<void> startRecording(QString localeID, QString audioPath);
    void pauseRecording();
    // A failure shows in error(); the recorder stays paused.
    void resumeRecording();
    // Ends the recording after a short wait for the last results: the file (none when
    // idle), the assembled transcript and the recorded seconds.
    QCoro::Task<Recording> stopRecording();
    // The same at once, without waiting for the last results (the session is ending).
    Recording stopNow();
    // Ends whatever runs and deletes the audio file.
    void discardRecording();

    static QList<TranscriptSegment> assembleSegments(const QList<int>& order, const QHash<int, double>& starts,
                                                     const QHash<int, QString>& texts);

    // Recorded seconds: the stretches before the current one plus the current one.
    double recordedTime() const;
    double recordingLength(double clockTime);
    ts::audio::AudioInput& engine() const { return *m_engine; }
    int generation() const { return m_generation; }
    int quickFailures() const { return m_quickFailures; }
    // The rollover timer's interval while it runs, else 0 (milliseconds).
    int rolloverInterval() const;
    bool isClockRunning() const;
    void handleRecognitionEvent(const Event& event);

    static const QString interruptionText;
    static const QString transcriptionStoppedText;
    static const QString noMicrophoneText;
    static QString fileFailedText(const QString& why);

Q_SIGNALS:
    void stateChanged();
    void elapsedChanged();
    void levelChanged();
    void segmentsChanged();
    void isOnDeviceChanged();
    void errorChanged();

private:
    void startRecognitionRun();
    void scheduleRollover();
    void cleanUp();
    void endFeedRequest();
    void handleInterruption();
    void handleFileFailure(const QString& why);
    void setState(State state);
    void setLevel(float level);
    void setElapsed(double elapsed);
    void setSegments(QList<TranscriptSegment> segments);

    State m_state = State::idle;
    double m_elapsed = 0;
    float m_level = 0;
    QList<TranscriptSegment> m_segments;
    bool m_isOnDevice = false;
    std::optional<QString> m_error;
    std::unique_ptr<ts::audio::AudioInput> m_engine;
    std::shared_ptr<MeetingAudioFeed> m_feed = std::make_shared<MeetingAudioFeed>();
    std::shared_ptr<MeetingRecognizer> m_recognizer;
    QHash<int, std::shared_ptr<MeetingRecognitionRun>> m_tasks;
    int m_generation = 0;
    QHash<int, QString> m_texts;
    QHash<int, double> m_starts;
    QList<int> m_order;
    MainThreadStream<Event> m_events;
    MainThreadStream<float> m_levels;
    MainThreadStream<QString> m_fileFailures;
    std::optional<QString> m_fileFailure;
    QTimer* m_clock;
    QTimer* m_rollover;
    double m_accumulated = 0;
    std::optional<double> m_segmentStart;
    std::optional<QString> m_audioPath;
    QString m_localeID = QStringLiteral("en-US");
    bool m_observingInterruptions = false;
    int m_quickFailures = 0;

    Services m_services;
    bool m_starting = false;
    bool m_idleTimerOff = false;
};
