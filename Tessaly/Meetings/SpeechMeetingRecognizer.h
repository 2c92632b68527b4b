#pragma once
// The meeting recorder's recogniser on this computer's speech recognition: one request
// per run, fed from the audio thread, its results handed on as they come.
#include "System/Speech/SpeechRecognizer.h"
#include "Tessaly/Meetings/MeetingRecognizer.h"

class SpeechMeetingRecognizer : public MeetingRecognizer {
public:
    // Null when no model is installed for the locale ("en-US").
    static std::shared_ptr<SpeechMeetingRecognizer> create(const QString& localeID);

    bool isAvailable() const override { return m_recognizer->isAvailable(); }
    bool supportsOnDeviceRecognition() const override { return m_recognizer->supportsOnDeviceRecognition(); }
    std::shared_ptr<MeetingRecognitionRun> startRun(const RunOptions& options, ResultHandler handler) override;

private:
    explicit SpeechMeetingRecognizer(std::unique_ptr<ts::SpeechRecognizer> recognizer)
        : m_recognizer(std::move(recognizer)) {}
    std::unique_ptr<ts::SpeechRecognizer> m_recognizer;
};

// Whether speech recognition is authorised, asked of the platform.
QCoro::Task<bool> meetingSpeechAuthorized();
