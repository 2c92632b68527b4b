/*
 * Gives each meeting run one speech recognition request of its own. startRun copies the run's
 * options onto a fresh request and joins its two signals to the single handler; the SpeechRun it
 * returns then passes audio, end and cancel on to that request, and ends it when the run itself is
 * destroyed.
 */
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"

#include "Tessaly/Meetings/MeetingRecords.h"

#include <QPointer>

namespace {

ts::SpeechAudioFormat speechFormat(const QAudioFormat& format) {
    ts::SpeechAudioFormat out;
    out.sampleRate = format.sampleRate();
    out.channelCount = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8: out.sample = ts::SpeechAudioFormat::Sample::uint8; break;
    case QAudioFormat::Int32: out.sample = ts::SpeechAudioFormat::Sample::int32; break;
    case QAudioFormat::Float: out.sample = ts::SpeechAudioFormat::Sample::float32; break;
    // Int16 has no case of its own and lands here, together with an unknown sample format.
    default: out.sample = ts::SpeechAudioFormat::Sample::int16; break;
    }
    return out;
}

// A run: the request, which lives on the main thread and goes with the run.
class SpeechRun : public MeetingRecognitionRun {
public:
    explicit SpeechRun(ts::SpeechRecognitionRequest* request) : m_request(request) {}
    ~SpeechRun() override {
        // deleteLater leaves the deletion to the event loop, so a handler that drops the last
        // reference to its run does not destroy the request while it is still emitting.
        m_request->cancel();
        m_request->deleteLater();
    }
    void append(const ts::audio::AudioBuffer& buffer) override {
        m_request->append(buffer.samples, speechFormat(buffer.format));
    }
    void endAudio() override { m_request->endAudio(); }
    void cancel() override { m_request->cancel(); }

private:
    ts::SpeechRecognitionRequest* m_request;
};

}  // namespace

std::shared_ptr<SpeechMeetingRecognizer> SpeechMeetingRecognizer::create(const QString& localeID) {
    std::unique_ptr<ts::SpeechRecognizer> recognizer = ts::SpeechRecognizer::create(localeID);
    if (!recognizer) return nullptr;
    // The constructor is private and out of std::make_shared's reach, hence the plain new.
    return std::shared_ptr<SpeechMeetingRecognizer>(new SpeechMeetingRecognizer(std::move(recognizer)));
}

std::shared_ptr<MeetingRecognitionRun> SpeechMeetingRecognizer::startRun(const RunOptions& options,
                                                                         ResultHandler handler) {
    // Created without a parent: the SpeechRun returned below owns it.
    auto* request = new ts::SpeechRecognitionRequest(*m_recognizer);
    request->shouldReportPartialResults = options.reportsPartialResults;
    request->addsPunctuation = options.addsPunctuation;
    request->taskHint = options.dictation ? ts::SpeechRecognitionRequest::TaskHint::dictation
                                          : ts::SpeechRecognitionRequest::TaskHint::unspecified;
    request->requiresOnDeviceRecognition = options.requiresOnDeviceRecognition;
    request->endsAtEndOfSpeech = options.endsAtPause;
    request->commands = options.commands;
    // The request is sender and context at once, so both connections end with it. Each handler
    // call fills one argument: a result without an error, or a message without a result.
    QObject::connect(request, &ts::SpeechRecognitionRequest::result, request,
                     [handler](const ts::SpeechRecognitionResult& result) {
                         handler(MeetingRecognitionResult{result.formattedString, result.isFinal, result.outsideGrammar,
                                                          result.freeTextUnsure},
                                 std::nullopt);
                     });
    QObject::connect(request, &ts::SpeechRecognitionRequest::failed, request,
                     [handler](const QString& message) { handler(std::nullopt, message); });
    return std::make_shared<SpeechRun>(request);
}

QCoro::Task<bool> meetingSpeechAuthorized() {
    // Any status other than authorized counts as a refusal.
    const ts::SpeechAuthorizationStatus status = co_await MeetingFileTranscriber::requestSpeech();
    co_return status == ts::SpeechAuthorizationStatus::authorized;
}
