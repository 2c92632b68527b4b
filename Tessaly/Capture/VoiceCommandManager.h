#pragma once
// The voice assistant's one shared object: its published state (listening, processing,
// speaking, the transcript, the last result, levels), the speech settings (one
// dictionary "voice_command_settings" in the standard preferences, each key falling back
// to its default alone), the permission flag, and the history of the last 50 commands
// (newest first, under "voice_command_history" in the protected store).
//
// processCommand() runs one command text end to end: the grammar picks the intent, the
// executor answers, the answer becomes lastCommandResult, enters the history and, with
// auto-speak on, is read aloud. Commands may overlap; they are recorded in the order they
// finish, and isProcessing is one flag, not a count.
#include "Tessaly/Capture/VoiceCommandExecutor.h"
#include "Tessaly/Capture/VoiceCommandGrammar.h"
#include "Tessaly/Meetings/MeetingRecognizer.h"
#include "Tessaly/Organizer/OrganizerStore.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace ts {
namespace audio {
class AudioInput;
struct AudioBuffer;
}  // namespace audio
class Preferences;
class SpeechSynthesizer;
struct SpeechVoice;
}  // namespace ts

// What listening needs of this computer, as last checked.
struct VoiceReadiness {
    bool speechModel = true;        // the US English speech model is installed
    bool microphoneAllowed = true;  // the desktop's privacy setting lets apps record
    bool microphoneFound = true;    // a sound input is there
    bool ready() const { return speechModel && microphoneAllowed && microphoneFound; }
    friend bool operator==(const VoiceReadiness&, const VoiceReadiness&) = default;
};

class VoiceCommandManager : public OrganizerStore {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    struct Services {
        SecureStore* store = nullptr;            // none: the history is not kept
        ts::Preferences* preferences = nullptr;  // none: the settings are not kept
        bool background = false;                 // reads the history on a worker
        VoiceCommandSources sources;
        // The synthesiser, made with the first utterance; empty: Qt TextToSpeech.
        std::function<std::unique_ptr<ts::SpeechSynthesizer>()> synthesizer;
        // Asked on a worker: speech access (the en-US model loads) and the microphone (an
        // input is listed and the desktop allows recording). Empty: the platform's.
        std::function<bool()> speechAuthorized;
        std::function<bool()> microphoneGranted;
        std::function<bool()> inputListed;   // on the main thread, after the two above
        bool backgroundPermissions = false;  // asks on a worker, else at once
        // The en-US recogniser, made with the first start of listening; empty: PocketSphinx.
        std::function<std::shared_ptr<MeetingRecognizer>()> recognizer;
        // The one audio input of the run, made with the first start; empty: the microphone,
        // or the WAV file named by TESSALY_VOICE_WAV (capture mode).
        std::function<std::unique_ptr<ts::audio::AudioInput>()> audioInput;
        // Runs `work` after `ms` milliseconds on the main thread; empty: a single-shot timer.
        std::function<void(int ms, std::function<void()> work)> later;
        Clock clock;
    };

    inline static const QString historyKey = QStringLiteral("voice_command_history");
    inline static const QString settingsKey = QStringLiteral("voice_command_settings");
    static constexpr qsizetype historyLimit = 50;
    static constexpr qsizetype waveformLength = 30;
    static constexpr int tapFrames = 1024;
    static constexpr int silenceTickMs = 500;
    static constexpr qint64 silenceLimitMs = 2000;
    static constexpr int restartDelayMs = 500;
    static constexpr float defaultSpeed = 0.52f;
    static constexpr float defaultPitch = 1.05f;
    inline static const QString defaultVoiceId = QStringLiteral("com.apple.voice.compact.en-US.Samantha");

    static VoiceCommandManager& shared();
    explicit VoiceCommandManager(Services services, QObject* parent = nullptr);
    ~VoiceCommandManager() override;

    // ---- published state ---------------------------------------------------------------
    bool isListening() const { return m_listening; }
    bool isProcessing() const { return m_processing; }
    bool isSpeaking() const { return m_speaking; }
    const QString& recognizedText() const { return m_recognizedText; }
    const std::optional<CommandResult>& lastCommandResult() const { return m_lastResult; }
    const QList<CommandHistoryEntry>& commandHistory() const { return m_history; }
    bool permissionGranted() const { return m_permissionGranted; }
    float audioLevel() const { return m_audioLevel; }
    const QList<float>& waveformSamples() const { return m_waveform; }
    VoiceMode activeMode() const { return VoiceMode::command; }
    bool continuousListening() const { return m_continuous; }
    void setContinuousListening(bool on);

    // ---- settings ----------------------------------------------------------------------
    float voiceSpeed() const { return m_speed; }
    float voicePitch() const { return m_pitch; }
    const QString& selectedVoiceId() const { return m_voiceId; }
    bool autoSpeak() const { return m_autoSpeak; }
    bool hapticFeedback() const { return m_haptic; }
    void setVoiceSpeed(float speed);
    void setVoicePitch(float pitch);
    void setSelectedVoiceId(const QString& id);
    void setAutoSpeak(bool on);
    void setHapticFeedback(bool on);
    void loadSettings();
    void saveSettings();

    // ---- listening ---------------------------------------------------------------------
    // Listens for one command: partial transcripts into recognizedText, the level of each
    // buffer into audioLevel and the waveform. Recognition is held to the grammar's
    // commands: the final transcript (which more than 2 s without a new one after words
    // asks for) stops listening and runs the command; a command whose free text is not
    // sure waits to be confirmed (pendingCommand); when what was heard is no command,
    // nothing runs and the answer says what was heard. Does nothing while
    // listening, without a recogniser or input, or without permission (then asks).
    void startListening();
    // Safe at any time. The transcript stays as it was.
    void stopListening();
    // One tick of the silence timer (every 0.5 s while listening).
    void checkSilence();
    // The mean magnitude of channel 0 times 25, at most 1; none without float samples.
    static std::optional<float> bufferLevel(const ts::audio::AudioBuffer& buffer);
    // Runs a command to its end whoever asked for it (screens may close meanwhile).
    void sendCommand(const QString& text);

    // A spoken command whose free text the recogniser is not sure of waits here, shown as
    // heard, until the user confirms it (it runs) or cancels it (nothing runs). A new
    // command or listening again drops it.
    const std::optional<QString>& pendingCommand() const { return m_pending; }
    void confirmPendingCommand();
    void cancelPendingCommand();

    // ---- commands ----------------------------------------------------------------------
    static voice_grammar::ParsedCommand parseCommand(const QString& text) { return voice_grammar::parseCommand(text); }
    QCoro::Task<> processCommand(QString text);
    QCoro::Task<CommandResult> executeCommand(VoiceIntent intent, voice_grammar::Parameters parameters, QString text);
    void recordCommand(const QString& text, VoiceIntent intent, const CommandResult& result);
    void clearHistory();
    // Puts back a history taken away (the undo of clearing it) and saves.
    void restoreHistory(QList<CommandHistoryEntry> entries);

    // ---- speech ------------------------------------------------------------------------
    void speak(const QString& text);
    void stopSpeaking();
    // The installed voices (the synthesiser is made when it is not yet).
    QList<ts::SpeechVoice> voices();

    // ---- permissions -------------------------------------------------------------------
    // The flag as the platform last answered (false until a request has been answered).
    bool checkPermissions() const { return m_permissionGranted; }
    // Asks the platform, which shows no prompt on the desktop; the flag and the readiness
    // follow when the answer comes (on a worker for the shared instance). Never starts listening.
    void requestPermissions();
    // What the last answer found missing; none before the first answer.
    const std::optional<VoiceReadiness>& readiness() const { return m_readiness; }
    bool isCheckingPermissions() const { return m_checkingPermissions; }
    // What is missing and how to get it, a paragraph for each thing missing; empty when ready.
    static QString setupAdvice(const VoiceReadiness& readiness);

    QDateTime now() const;
    // The WAV file that stands in for the microphone (TESSALY_VOICE_WAV), for capture mode
    // and demonstrations; empty normally.
    static QString standInRecording();

Q_SIGNALS:
    void processingChanged(bool processing);
    void speakingChanged(bool speaking);
    void listeningChanged(bool listening);
    void recognizedTextChanged();
    void levelsChanged();
    void lastCommandResultChanged();
    void settingsChanged();
    void permissionChanged(bool granted);
    // A permission check started or answered.
    void readinessChanged();
    void continuousListeningChanged(bool on);
    void pendingCommandChanged();

protected:
    void save() override;

private:
    void setProcessing(bool processing);
    void setSpeaking(bool speaking);
    template <typename T>
    void setSetting(T& field, T value);
    ts::SpeechSynthesizer* synthesizer();
    void setRecognizedText(const QString& text);
    void onRecognition(quint64 period, std::optional<MeetingRecognitionResult> result, bool failed);
    // Spoken words that are no command: nothing runs; the answer says what was heard.
    void answerUnknownCommand(const QString& heard);
    // A command heard with free text that is not sure: it waits to be confirmed.
    void askToConfirm(const QString& heard);
    void setPending(std::optional<QString> text);
    void listenAgainAfterAnswer();
    void takeLevel(quint64 period);
    void submitRecognizedText();
    QCoro::Task<> runCommand(QString text);
    void scheduleRestart();

    Services m_services;
    VoiceCommandSources m_sources;
    bool m_listening = false;
    bool m_processing = false;
    bool m_speaking = false;
    QString m_recognizedText;
    std::optional<CommandResult> m_lastResult;
    std::optional<QString> m_pending;
    QList<CommandHistoryEntry> m_history;
    bool m_permissionGranted = false;
    std::optional<VoiceReadiness> m_readiness;
    bool m_checkingPermissions = false;
    float m_audioLevel = 0;
    QList<float> m_waveform;
    bool m_continuous = false;

    float m_speed = defaultSpeed;
    float m_pitch = defaultPitch;
    QString m_voiceId = defaultVoiceId;
    bool m_autoSpeak = true;
    bool m_haptic = true;

    std::shared_ptr<MeetingRecognizer> m_recognizer;
    bool m_recognizerTried = false;
    std::unique_ptr<ts::audio::AudioInput> m_input;
    std::shared_ptr<MeetingRecognitionRun> m_run;
    QTimer* m_silenceTimer = nullptr;
    QDateTime m_lastSpeechTime;
    quint64 m_period = 0;  // counts listening periods; what an earlier one sends is dropped
    struct LevelSlot;      // the newest level from the audio thread not yet taken
    std::shared_ptr<LevelSlot> m_level;
    bool m_restartPending = false;  // continuous listening waits for the answer to be spoken
    bool m_audioEnded = false;      // silence has ended the period's audio; its final result is awaited

    std::unique_ptr<ts::SpeechSynthesizer> m_synthesizer;
    bool m_synthesizerTried = false;
};
