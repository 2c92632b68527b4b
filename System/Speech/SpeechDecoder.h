#pragma once
// The worker side of a recognition request: converts each buffer to 16 kHz mono 16-bit
// samples and feeds the PocketSphinx decoder, one utterance per stretch of speech.
// Lives on the request's thread of its own; private to System/Speech.
#include "System/Speech/SpeechRecognizer.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct ps_decoder_s;
struct SwrContext;

namespace ts::speech_detail {

// The files of one installed model.
struct ModelFiles {
    QString locale;  // "en_US"
    QString folder;
    QString acousticModel;
    QString languageModel;
    QString dictionary;
    bool operator==(const ModelFiles&) const = default;
};

// A model in use, with its decoders not in use (loading one takes a while).
struct Model {
    explicit Model(ModelFiles files) : files(std::move(files)) {}
    const ModelFiles files;

    // What a decoder is for: any speech, or spoken commands (see acquire).
    enum class Use { general, commands };
    // A decoder of this model for the use, from the idle ones or newly loaded; null (with
    // why) when it cannot load.
    ps_decoder_s* acquire(Use use, QString* error);
    void release(Use use, ps_decoder_s* decoder);
    // The name of the general model's search, the one each decoder starts with.
    QByteArray generalSearch();
    ~Model();

private:
    std::mutex m_mutex;
    std::vector<ps_decoder_s*> m_idle[2];  // by use
    QByteArray m_generalSearch;
};

class Decoder : public QObject {
    Q_OBJECT
public:
    Decoder(std::shared_ptr<Model> model, std::shared_ptr<std::atomic_bool> cancelled);
    ~Decoder() override;

    // With `endsAtPause`, the first pause after words ends the run with the final result;
    // with `commands`, the final result is held to them.
    void feed(const QByteArray& samples, const SpeechAudioFormat& format, bool reportPartials, bool endsAtPause,
              const std::shared_ptr<const SpeechCommandGrammar>& commands);
    void finish(const std::shared_ptr<const SpeechCommandGrammar>& commands);
    // Gives the decoder back; later calls do nothing.
    void stop();

Q_SIGNALS:
    void result(const ts::SpeechRecognitionResult& result);
    void failed(const QString& message);

private:
    bool begin();
    bool convert(const QByteArray& samples, const SpeechAudioFormat& format, std::vector<short>& out);
    void flushConverter(std::vector<short>& out);
    // True when a pause has just ended an utterance with words.
    bool process(const std::vector<short>& samples);
    void fail(const QString& message);
    QString text() const;
    void hear(const std::vector<short>& samples);
    // The final result of a command run: the sentence of the grammar that the whole
    // utterance matches, or what the general model heard, marked outside the grammar.
    SpeechRecognitionResult commandResult(const QString& heard);
    // The sentence the run's audio matches best among the commands (rules of `rules`).
    struct Match {
        QString sentence;  // empty: none matches
        int score = 0;
        int frames = 0;
    };
    Match match(const QStringList& commands, const QString& rules);
    bool spotted(const QString& words);

    std::shared_ptr<Model> m_model;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    ps_decoder_s* m_ps = nullptr;
    Model::Use m_use = Model::Use::general;
    SwrContext* m_swr = nullptr;
    SpeechAudioFormat m_swrFormat;
    bool m_over = false;
    bool m_inSpeech = false;
    QStringList m_committed;  // words of the utterances already ended
    QString m_current;        // the hypothesis of the utterance under way
    QString m_lastReported;
    std::shared_ptr<const SpeechCommandGrammar> m_commands;
    std::vector<short> m_heard;  // the run's audio at 16 kHz, for a command (bounded)
};

}  // namespace ts::speech_detail
