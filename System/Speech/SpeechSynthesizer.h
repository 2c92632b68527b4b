#pragma once
// Speech output: one utterance at a time, read by Qt TextToSpeech (the flite engine when
// installed) in a module of its own that opens with the first synthesiser, so Qt
// TextToSpeech loads only then.
//
//   auto synth = ts::SpeechSynthesizer::create(owner);  // null without the module
//   connect(synth.get(), &ts::SpeechSynthesizer::finished, ...);
//   synth->speak({text, 0.52f, 1.05f, voiceId});
//
// Rates and pitches are on one scale whatever the engine: rate 0 to 1 with 0.5 the
// engine's normal rate, pitch a multiplier with 1.0 the normal pitch.
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace ts {

struct SpeechVoice {
    QString identifier;  // unique among the installed voices
    QString name;
    QString language;  // BCP 47 ("en-US")
    friend bool operator==(const SpeechVoice&, const SpeechVoice&) = default;
};

struct SpeechUtterance {
    QString text;
    float rate = 0.5f;
    float pitchMultiplier = 1.0f;
    QString voiceIdentifier;  // a voice of voices(); else an "en-US" voice, else the engine's default
};

class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The Qt TextToSpeech synthesiser; null when its module or every engine is missing.
    static std::unique_ptr<SpeechSynthesizer> create(QObject* parent = nullptr);

    virtual QList<SpeechVoice> voices() const = 0;
    // Cuts off what is being spoken (it reports no end) and starts the utterance; returns at once.
    virtual void speak(const SpeechUtterance& utterance) = 0;
    // Stops at once; the stopped utterance reports no end.
    virtual void stop() = 0;

    // The voice named by the identifier, else the first "en-US" voice, else none.
    static std::optional<SpeechVoice> voiceFor(const QList<SpeechVoice>& voices, const QString& identifier);
    // The engine's scales (-1 to 1, 0 normal) from the rate and pitch above.
    static double engineRate(float rate);
    static double enginePitch(float pitchMultiplier);

Q_SIGNALS:
    // The utterance last started has been spoken to its end (or the engine failed on it).
    void finished();
};

}  // namespace ts
