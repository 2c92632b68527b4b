// The speech module: answers read aloud through Qt TextToSpeech.
#include "Tessaly/Assistant/SpeechEngine.h"

#include <QTextToSpeech>

namespace ts::speech_engine {

namespace {

// The cast is unchecked, so the object must be one that create() returned.
QTextToSpeech* speechOf(QObject* speech) { return static_cast<QTextToSpeech*>(speech); }

QObject* create(QObject* parent) { return new QTextToSpeech(parent); }

// A paused reading counts as active, so toggling its message stops it.
bool isActive(QObject* speech) {
    const QTextToSpeech::State state = speechOf(speech)->state();
    return state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused;
}

void stop(QObject* speech) { speechOf(speech)->stop(); }

void say(QObject* speech, const QString& text, const QLocale& locale) {
    QTextToSpeech* tts = speechOf(speech);
    // When the locale is not among the available ones, the current one stays and the text is still
    // read.
    if (tts->availableLocales().contains(locale)) tts->setLocale(locale);
    tts->say(text);
}

const Engine kEngine{create, isActive, stop, say};

}  // namespace

}  // namespace ts::speech_engine

// C linkage keeps the name unmangled, because the speaker looks it up as the string
// "tessalySpeechEngine"; default visibility exports it from the library.
extern "C" __attribute__((visibility("default"))) const ts::speech_engine::Engine* tessalySpeechEngine() {
    return &ts::speech_engine::kEngine;
}
