#pragma once
// What the speech module (lib/libtessaly_speech.so, built on Qt TextToSpeech) offers
// AssistantSpeaker: the module is opened with the first answer read aloud, so Qt
// TextToSpeech loads only then.
#include <QLocale>
#include <QString>

class QObject;

namespace ts::speech_engine {

struct Engine {
    // A speech engine, a child of `parent`.
    QObject* (*create)(QObject* parent);
    // Whether it is speaking or paused.
    bool (*isActive)(QObject* speech);
    void (*stop)(QObject* speech);
    // Reads the text, in the locale when the engine has it.
    void (*say)(QObject* speech, const QString& text, const QLocale& locale);
};

}  // namespace ts::speech_engine

// The module's one entry point.
extern "C" const ts::speech_engine::Engine* tessalySpeechEngine();
