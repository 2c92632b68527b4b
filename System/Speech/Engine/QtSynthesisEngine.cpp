// The synthesis module: speech through Qt TextToSpeech, the flite engine when installed.
#include "System/Speech/SpeechSynthesisEngine.h"

#include <QTextToSpeech>
#include <QVoice>

namespace ts::synthesis_engine {

namespace {

// The cast is unchecked: the object must be one that create() returned.
QTextToSpeech* speechOf(QObject* speech) { return static_cast<QTextToSpeech*>(speech); }

// "en-US": the language with its country, also where the engine names the language alone.
QString languageOf(const QLocale& locale) { return locale.name().replace(u'_', u'-'); }

// A voice named Alan in the locale en_US gives "en-US.Alan". say() finds a voice by building the
// same string again, so a saved identifier fits only while this form stays the same.
QString identifierOf(const QVoice& voice, const QLocale& locale) { return languageOf(locale) + u'.' + voice.name(); }

// An empty engine name lets Qt choose its default engine. One that is in error straight after
// construction is deleted and null is returned, so the caller has nothing to free.
QObject* create(QObject* parent) {
    const QStringList engines = QTextToSpeech::availableEngines();
    auto* tts = new QTextToSpeech(engines.contains(u"flite") ? QStringLiteral("flite") : QString(), parent);
    if (tts->state() == QTextToSpeech::Error) {
        delete tts;
        return nullptr;
    }
    return tts;
}

QList<SpeechVoice> voices(QObject* speech) {
    QTextToSpeech* tts = speechOf(speech);
    QList<SpeechVoice> out;
    // availableVoices() lists the voices of the current locale alone, so each locale is set in
    // turn and the one in use is put back afterwards.
    const QLocale current = tts->locale();
    for (const QLocale& locale : tts->availableLocales()) {
        tts->setLocale(locale);
        for (const QVoice& voice : tts->availableVoices())
            out.append(SpeechVoice{identifierOf(voice, locale), voice.name(), languageOf(locale)});
    }
    tts->setLocale(current);
    return out;
}

void watch(QObject* speech, QObject* context, std::function<void()> started, std::function<void()> rested,
           std::function<void()> failed) {
    QTextToSpeech* tts = speechOf(speech);
    // An engine already in error (no sound server) reports the next failure only as an
    // error, with no change of state.
    QObject::connect(tts, &QTextToSpeech::errorOccurred, context, [failed] { failed(); });
    // Other states, such as Paused, call nothing. failed is copied, not moved, because both
    // connections hold it; one error can reach it through each of them. Both connections end when
    // context is destroyed.
    QObject::connect(tts, &QTextToSpeech::stateChanged, context,
                     [started = std::move(started), rested = std::move(rested), failed](QTextToSpeech::State state) {
                         if (state == QTextToSpeech::Speaking)
                             started();
                         else if (state == QTextToSpeech::Ready)
                             rested();
                         else if (state == QTextToSpeech::Error)
                             failed();
                     });
}

bool busy(QObject* speech) {
    const QTextToSpeech::State state = speechOf(speech)->state();
    return state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused;
}

// An empty or unknown identifier does not stop the speech: the text is spoken with the voice that
// is set at that point.
void say(QObject* speech, const QString& text, double rate, double pitch, const QString& voiceIdentifier) {
    QTextToSpeech* tts = speechOf(speech);
    if (!voiceIdentifier.isEmpty()) {
        for (const QLocale& locale : tts->availableLocales()) {
            // The dot keeps a locale "en" from claiming "en-US.Alan". The locale must be set
            // before the voices are listed, as they are those of the current locale.
            if (!voiceIdentifier.startsWith(languageOf(locale) + u'.')) continue;
            tts->setLocale(locale);
            for (const QVoice& voice : tts->availableVoices())
                if (identifierOf(voice, locale) == voiceIdentifier) tts->setVoice(voice);
        }
    }
    tts->setRate(rate);
    tts->setPitch(pitch);
    tts->say(text);
}

void stop(QObject* speech) { speechOf(speech)->stop(); }

// The functions are given by position, so their order must follow the members of Engine.
const Engine kEngine{create, voices, watch, busy, say, stop};

}  // namespace

}  // namespace ts::synthesis_engine

// C linkage and default visibility keep the symbol's name plain and exported, so it can be looked
// up by name in the loaded module. The table is static: the pointer holds as long as the module
// stays loaded.
extern "C" __attribute__((visibility("default"))) const ts::synthesis_engine::Engine* tessalySynthesisEngine() {
    return &ts::synthesis_engine::kEngine;
}
