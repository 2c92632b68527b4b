#include "Tessaly/Assistant/AssistantSpeaker.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/Assistant/AssistantText.h"

#include <QTextToSpeech>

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

QTextToSpeech* AssistantSpeaker::speech() {
    // Created on first use: the engine starts a speech server only when something is read.
    if (!m_speech) m_speech = new QTextToSpeech(this);
    return m_speech;
}

void AssistantSpeaker::toggle(const AssistantMessage& message) {
    QTextToSpeech* tts = speech();
    if (tts->state() == QTextToSpeech::Speaking || tts->state() == QTextToSpeech::Paused) {
        tts->stop();
        if (m_speakingID == message.id) {
            m_speakingID.reset();
            Q_EMIT speakingIDChanged();
            return;
        }
    }
    const QString text = plainReplyText(message.content);
    const QLocale locale(readingLanguage());
    if (tts->availableLocales().contains(locale)) tts->setLocale(locale);
    tts->say(text);
    m_speakingID = message.id;
    Q_EMIT speakingIDChanged();
}
