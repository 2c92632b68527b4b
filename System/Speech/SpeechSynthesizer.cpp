#include "System/Speech/SpeechSynthesizer.h"

#include "System/Foundation/LazyLibrary.h"
#include "System/Speech/SpeechSynthesisEngine.h"

#include <algorithm>

namespace ts {

namespace {

const synthesis_engine::Engine* synthesisEngine() {
    static LazyLibrary module(QByteArray(TS_MODULE_DIR "/libtessaly_synthesis.so"));
    static const synthesis_engine::Engine* const loaded =
        moduleEngine<synthesis_engine::Engine>(module, "tessalySynthesisEngine", "Speech output");
    return loaded;
}

// Over the module's engine. An utterance ends when the engine, having begun to speak it,
// comes back to rest; when it comes back to rest without having spoken (nothing to say);
// and on an error, as where no sound server plays it. The return to rest of an utterance
// cut off by the next is never taken for the new one's end.
class QtSpeechSynthesizer : public SpeechSynthesizer {
public:
    QtSpeechSynthesizer(const synthesis_engine::Engine& engine, QObject* speech, QObject* parent)
        : SpeechSynthesizer(parent), m_engine(engine), m_speech(speech) {
        m_speech->setParent(this);
        m_engine.watch(
            m_speech, this,
            [this] {
                if (!m_pending) return;
                m_started = true;
                m_staleRests = 0;  // reports come in order: the cut-off one's is past
            },
            [this] {
                if (!m_started && m_staleRests > 0) {
                    --m_staleRests;
                    return;
                }
                if (m_pending) end();
            },
            [this] {
                if (m_pending) end();
            });
    }

    QList<SpeechVoice> voices() const override {
        if (!m_voices) m_voices = m_engine.voices(m_speech);
        return *m_voices;
    }

    void speak(const SpeechUtterance& utterance) override {
        stop();
        const std::optional<SpeechVoice> voice = voiceFor(voices(), utterance.voiceIdentifier);
        m_pending = true;
        m_engine.say(m_speech, utterance.text, engineRate(utterance.rate), enginePitch(utterance.pitchMultiplier),
                     voice ? voice->identifier : QString());
    }

    void stop() override {
        m_pending = m_started = false;
        // A busy engine comes back to rest once for the utterance stopped, now or later.
        if (m_engine.busy(m_speech)) ++m_staleRests;
        m_engine.stop(m_speech);
    }

private:
    void end() {
        m_pending = m_started = false;
        m_staleRests = 0;
        Q_EMIT finished();
    }

    const synthesis_engine::Engine& m_engine;
    QObject* m_speech;
    mutable std::optional<QList<SpeechVoice>> m_voices;
    bool m_pending = false;  // an utterance was handed over and has not ended
    bool m_started = false;  // the engine has begun to speak it
    int m_staleRests = 0;    // returns to rest still to come from utterances stopped
};

}  // namespace

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizer::create(QObject* parent) {
    const synthesis_engine::Engine* engine = synthesisEngine();
    if (!engine) return nullptr;
    QObject* speech = engine->create(nullptr);
    if (!speech) return nullptr;
    return std::make_unique<QtSpeechSynthesizer>(*engine, speech, parent);
}

std::optional<SpeechVoice> SpeechSynthesizer::voiceFor(const QList<SpeechVoice>& voices, const QString& identifier) {
    for (const SpeechVoice& voice : voices)
        if (voice.identifier == identifier) return voice;
    for (const SpeechVoice& voice : voices)
        if (voice.language == u"en-US") return voice;
    return std::nullopt;
}

double SpeechSynthesizer::engineRate(float rate) { return std::clamp((double(rate) - 0.5) * 2.0, -1.0, 1.0); }

double SpeechSynthesizer::enginePitch(float pitchMultiplier) {
    return std::clamp(double(pitchMultiplier) - 1.0, -1.0, 1.0);
}

}  // namespace ts

#include "moc_SpeechSynthesizer.cpp"
