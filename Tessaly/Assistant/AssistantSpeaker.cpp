/*
 * Toggles the reading of one assistant message at a time. speechEngine() supplies the function
 * table of the loaded module, and speech() creates the object those functions work on. toggle()
 * stops whatever is running, then either ends there or reads the new message as plain text. The
 * speech object and the id of the message last started live in the instance.
 */
#include "Tessaly/Assistant/AssistantSpeaker.h"

#include "System/Foundation/LazyLibrary.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/Assistant/SpeechEngine.h"

namespace {

// The speech module, opened with the first answer read aloud.
const ts::speech_engine::Engine* speechEngine() {
    static ts::LazyLibrary module(QByteArray(TS_MODULE_DIR "/libtessaly_speech.so"));
    // The static keeps the first result, null included, so a failed load is not tried again.
    static const ts::speech_engine::Engine* const loaded =
        ts::moduleEngine<ts::speech_engine::Engine>(module, "tessalySpeechEngine", "Reading answers aloud");
    return loaded;
}

}  // namespace

AssistantSpeaker& AssistantSpeaker::shared() {
    static auto* instance = new AssistantSpeaker;
    return *instance;
}

AssistantSpeaker::AssistantSpeaker(QObject* parent) : QObject(parent) {}
AssistantSpeaker::~AssistantSpeaker() = default;

QString AssistantSpeaker::readingLanguage() {
    const QString stored =
        ts::Preferences::standard().stringValue(QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey), QString());
    if (stored.isEmpty() || stored == u"auto") return CorvaneTSHost::preferredLanguageCode();
    return stored;
}

QObject* AssistantSpeaker::speech() {
    // Created on first use: the engine starts a speech server only when something is read.
    if (!m_speech)
        if (const ts::speech_engine::Engine* engine = speechEngine()) m_speech = engine->create(this);
    return m_speech;
}

void AssistantSpeaker::toggle(const AssistantMessage& message) {
    QObject* tts = speech();
    if (!tts) return;  // without the module nothing is read (its warning says why)
    // A non-null speech() proves that the table was loaded, so the dereference holds.
    const ts::speech_engine::Engine& engine = *speechEngine();
    if (engine.isActive(tts)) {
        engine.stop(tts);
        // The id outlasts a reading that ended by itself, but isActive() is false then and the
        // same message is read again. With another message's id, control falls through to the new
        // reading.
        if (m_speakingID == message.id) {
            m_speakingID.reset();
            Q_EMIT speakingIDChanged();
            return;
        }
    }
    const QString text = plainReplyText(message.content);
    engine.say(tts, text, QLocale(readingLanguage()));
    m_speakingID = message.id;
    Q_EMIT speakingIDChanged();
}

#include "moc_AssistantSpeaker.cpp"
