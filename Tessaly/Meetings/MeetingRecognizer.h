#pragma once
// What the meeting recorder needs of a speech recogniser: whether it can recognise now
// and on this computer, and recognition runs, each a request fed with audio buffers
// from the audio thread together with the task that reports its results.
#include "System/Audio/AudioBuffer.h"
#include "System/Speech/SpeechRecognizer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct MeetingRecognitionResult {
    QString text;  // the best transcription so far
    bool isFinal = false;
    bool outsideGrammar = false;  // a final result that is none of the run's commands
    bool freeTextUnsure = false;  // a final command whose free text is not sure
};

class MeetingRecognitionRun {
public:
    virtual ~MeetingRecognitionRun() = default;
    // Safe from any thread; ignored once the audio has ended.
    virtual void append(const ts::audio::AudioBuffer& buffer) = 0;
    // No more audio: the last result or an error follows. Safe from any thread.
    virtual void endAudio() = 0;
    // Nothing more is reported afterwards.
    virtual void cancel() = 0;
};

class MeetingRecognizer {
public:
    // Called any number of times, on any thread, with a result, an error or both; a
    // final result or an error ends the run.
    using ResultHandler =
        std::function<void(const std::optional<MeetingRecognitionResult>& result, const std::optional<QString>& error)>;
    struct RunOptions {
        bool reportsPartialResults = true;
        bool addsPunctuation = true;
        bool dictation = true;
        bool requiresOnDeviceRecognition = false;
        bool endsAtPause = false;  // the first pause after words ends the run (a spoken command)
        std::shared_ptr<const ts::SpeechCommandGrammar> commands;  // the final result is held to them
    };

    virtual ~MeetingRecognizer() = default;
    virtual bool isAvailable() const = 0;
    virtual bool supportsOnDeviceRecognition() const = 0;
    virtual std::shared_ptr<MeetingRecognitionRun> startRun(const RunOptions& options, ResultHandler handler) = 0;
};
