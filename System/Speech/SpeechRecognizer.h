#pragma once
// Speech recognition on this computer with PocketSphinx: authorisation (always granted,
// nothing leaves the machine), the locales of the installed models, one recogniser per
// locale, and requests fed with audio buffers that are decoded on a worker thread.
//
//   auto recognizer = ts::SpeechRecognizer::create(QStringLiteral("en-US"));  // null without a model
//   auto* request = new ts::SpeechRecognitionRequest(*recognizer, owner);
//   connect(request, &ts::SpeechRecognitionRequest::result, ...);   // on the request's thread
//   request->append(bytes, format);  // any thread, any rate and channel count
//   request->endAudio();             // the final result follows
//
// Results carry the words only: the recogniser adds no punctuation.
//
// A request for a spoken command is held to the commands a grammar names: the general
// model hears the words as they come (partial results, the end of speech, a command's
// free text), and the final result is the sentence of the grammar that the whole
// utterance matches, once its key words have also been spotted on their own and no other
// command matches nearly as well. An utterance that matches no command well enough ends
// with what the general model heard, marked as outside the grammar.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace ts {

enum class SpeechAuthorizationStatus { notDetermined, denied, restricted, authorized };

namespace speech_detail {
struct Model;
class Decoder;
}  // namespace speech_detail

class SpeechRecognizer {
public:
    // Calls `handler` once, on a worker thread, with the status.
    static void requestAuthorization(std::function<void(SpeechAuthorizationStatus)> handler);
    static SpeechAuthorizationStatus authorizationStatus() { return SpeechAuthorizationStatus::authorized; }

    // The installed models' locales, as locale names ("en_US"), sorted.
    static QStringList supportedLocales();
    // The folder holding one sub-folder per model ("en-us"): acoustic model, language model, dictionary.
    static QString modelFolder();

    // A recogniser for "en-US" or "en_US" (any case); null when no model is installed for it.
    static std::unique_ptr<SpeechRecognizer> create(const QString& localeIdentifier);

    // The locale name of the model ("en_US").
    QString locale() const;
    // Whether the model's files are still there.
    bool isAvailable() const;
    bool supportsOnDeviceRecognition() const { return true; }

private:
    friend class SpeechRecognitionRequest;
    explicit SpeechRecognizer(std::shared_ptr<speech_detail::Model> model);
    std::shared_ptr<speech_detail::Model> m_model;
};

// The layout of interleaved audio samples handed to a request.
struct SpeechAudioFormat {
    enum class Sample { uint8, int16, int32, float32 };
    int sampleRate = 0;
    int channelCount = 0;
    Sample sample = Sample::int16;

    int bytesPerSample() const { return sample == Sample::uint8 ? 1 : sample == Sample::int16 ? 2 : 4; }
    int bytesPerFrame() const { return bytesPerSample() * channelCount; }
    bool isValid() const { return sampleRate > 0 && channelCount > 0; }
    friend bool operator==(const SpeechAudioFormat&, const SpeechAudioFormat&) = default;
};

struct SpeechRecognitionResult {
    QString formattedString;  // the best transcription so far
    bool isFinal = false;
    // With a command grammar, on the final result: the words match none of its commands
    // well enough (formattedString is then what the general model heard).
    bool outsideGrammar = false;
    // With a command grammar, on a final result of a command: the command is sure but the
    // free text it holds is not, and should be confirmed before it runs.
    bool freeTextUnsure = false;
};

// What a sentence heard under a command grammar is.
struct SpokenCommandReading {
    QString command;   // the rule of the command it is; empty: it is none
    QString keyWords;  // its words that must also be spotted on their own, against every other sound
    QString freeText;  // its words that are free text, none for a fixed phrase
};

// The commands a spoken command may be (see SpeechRecognitionRequest::commands).
struct SpeechCommandGrammar {
    // JSGF rule definitions ("<name> = ...;"). The rule <dictation> is left undefined: it
    // stands for free text, any of the words the general model heard, in their order.
    QString rules;
    QStringList commands;  // the rule of each command
    // Reads a sentence of the grammar; called on the decoding thread.
    std::function<SpokenCommandReading(const QString& sentence)> read;
};

// One recognition run. Decoding starts at once on a thread of its own; results and the
// failure are emitted on the thread the request lives in, in order. A final result or a
// failure ends the run. After cancel() (or the request's destruction) nothing more is
// emitted on that thread. The decoding thread stays until the request is destroyed.
class SpeechRecognitionRequest : public QObject {
    Q_OBJECT
public:
    enum class TaskHint { unspecified, dictation, search, confirmation };

    SpeechRecognitionRequest(const SpeechRecognizer& recognizer, QObject* parent = nullptr);
    ~SpeechRecognitionRequest() override;

    // Settings made before the first buffer. Punctuation is asked for but never added;
    // recognition always runs on this computer.
    bool shouldReportPartialResults = true;
    bool addsPunctuation = false;
    TaskHint taskHint = TaskHint::unspecified;
    bool requiresOnDeviceRecognition = false;
    // The first pause after words (the decoder's voice detector) ends the run with the
    // final result, as a spoken command ends; otherwise only endAudio does.
    bool endsAtEndOfSpeech = false;
    // The commands the final result is held to; none: the general model's words.
    std::shared_ptr<const SpeechCommandGrammar> commands;

    // Interleaved samples in `format` (any rate and channel count). Safe from any
    // thread; ignored after endAudio or cancel.
    void append(const QByteArray& samples, const SpeechAudioFormat& format);
    // No more audio: the final result (or a failure) follows. Safe from any thread.
    void endAudio();
    // Stops decoding; nothing is emitted afterwards. Safe from any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled->load(); }

Q_SIGNALS:
    void result(const ts::SpeechRecognitionResult& result);
    void failed(const QString& message);

private:
    void deliver(const ts::SpeechRecognitionResult& result);
    void deliverFailure(const QString& message);

    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::atomic_bool m_ended{false};
    speech_detail::Decoder* m_decoder = nullptr;  // lives on m_thread
    QThread* m_thread = nullptr;
};

}  // namespace ts

Q_DECLARE_METATYPE(ts::SpeechRecognitionResult)
