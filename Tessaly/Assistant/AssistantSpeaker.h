#pragma once
// Reads assistant answers aloud in the reply language, one at a time.
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QObject>
#include <optional>

class AssistantSpeaker : public QObject {
    Q_OBJECT
public:
    static AssistantSpeaker& shared();
    explicit AssistantSpeaker(QObject* parent = nullptr);
    ~AssistantSpeaker() override;

    // The message being read; it stays set when the reading ends by itself.
    std::optional<QUuid> speakingID() const { return m_speakingID; }
    // Stops a running reading; reading the same message again only stops it.
    void toggle(const AssistantMessage& message);
    // The language code the answers are read in ("corvane.lang.reply", else the preferred one).
    static QString readingLanguage();

Q_SIGNALS:
    void speakingIDChanged();

private:
    // The speech engine, created on first use; null when the speech module is missing.
    QObject* speech();
    QObject* m_speech = nullptr;
    std::optional<QUuid> m_speakingID;
};
