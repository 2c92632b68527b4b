#pragma once
// What the synthesis module (lib/libtessaly_synthesis.so, built on Qt TextToSpeech)
// offers SpeechSynthesizer. Private to System/Speech.
#include "System/Speech/SpeechSynthesizer.h"

#include <functional>

namespace ts::synthesis_engine {

struct Engine {
    // A speech engine (flite when installed), a child of `parent`; null when none loads.
    QObject* (*create)(QObject* parent);
    QList<SpeechVoice> (*voices)(QObject* speech);
    // Calls, on `context`'s thread, `started` when the engine begins to speak, `rested`
    // when it is back at rest (ready), and `failed` on every error it reports.
    void (*watch)(QObject* speech, QObject* context, std::function<void()> started, std::function<void()> rested,
                  std::function<void()> failed);
    // Whether the engine is busy with an utterance (speaking or paused):
    // stopping it then brings it back to rest.
    bool (*busy)(QObject* speech);
    // Speaks with the engine's rate and pitch (-1 to 1) in the voice with the identifier
    // (none: the engine's current one).
    void (*say)(QObject* speech, const QString& text, double rate, double pitch, const QString& voiceIdentifier);
    void (*stop)(QObject* speech);
};

}  // namespace ts::synthesis_engine

// The module's one entry point.
extern "C" const ts::synthesis_engine::Engine* tessalySynthesisEngine();
