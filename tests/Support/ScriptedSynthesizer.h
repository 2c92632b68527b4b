#pragma once
// A speech synthesiser that speaks nothing: it keeps each utterance, knows the voices it
// is given, and ends the current utterance when the test says so.
#include "System/Speech/SpeechSynthesizer.h"

namespace ts::test {

class ScriptedSynthesizer : public ts::SpeechSynthesizer {
public:
    explicit ScriptedSynthesizer(QList<ts::SpeechVoice> voices = {}) : m_voices(std::move(voices)) {}

    QList<ts::SpeechVoice> voices() const override { return m_voices; }
    void speak(const ts::SpeechUtterance& utterance) override {
        if (speaking) ++cutOff;
        utterances.append(utterance);
        speaking = true;
    }
    void stop() override {
        if (speaking) ++cutOff;
        speaking = false;
    }
    // The engine reaches the end of what it speaks.
    void finishSpeaking() {
        if (!speaking) return;
        speaking = false;
        Q_EMIT finished();
    }

    QList<ts::SpeechUtterance> utterances;
    bool speaking = false;
    int cutOff = 0;  // utterances stopped before their end

private:
    QList<ts::SpeechVoice> m_voices;
};

}  // namespace ts::test
