/*
 * Listens for spoken commands, runs them along with sent ones, and keeps the results as a history.
 * startListening joins an audio input to a recogniser run; results return through onRecognition,
 * which rejects the text, asks for confirmation or hands it to runCommand and so to
 * processCommand. Both audio and recognition events carry the m_period of their session, which
 * stopListening raises, so events of an ended session are dropped. In continuous mode the next
 * session waits until the answer has been spoken. Setters change settings in memory; saveSettings
 * writes them.
 */
#include "Tessaly/Capture/VoiceCommandManager.h"

#include "System/Audio/MicrophoneInput.h"
#include "System/Audio/RecordPermission.h"
#include "System/Audio/WavFileInput.h"
#include "System/Foundation/Text.h"
#include "System/Preferences/Preferences.h"
#include "System/Speech/SpeechRecognizer.h"
#include "System/Speech/SpeechSynthesizer.h"
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QCoreApplication>
#include <atomic>
#include <cmath>

namespace {

// Authorisation alone is not enough: a recogniser is created on trial and has to report itself
// available. This may run on a worker thread (see requestPermissions), so it uses no member of the
// manager.
bool platformSpeechAuthorized() {
    if (ts::SpeechRecognizer::authorizationStatus() != ts::SpeechAuthorizationStatus::authorized) return false;
    const std::unique_ptr<ts::SpeechRecognizer> recognizer = ts::SpeechRecognizer::create(QStringLiteral("en-US"));
    return recognizer && recognizer->isAvailable();
}

// Capture mode and demonstrations listen to a WAV file instead of the microphone, at the
// file's own speed (TESSALY_VOICE_WAV_PACE 0: as fast as it is decoded).
std::unique_ptr<ts::audio::AudioInput> platformInput() {
    const QString wav = VoiceCommandManager::standInRecording();
    if (wav.isEmpty()) return std::make_unique<ts::audio::MicrophoneInput>();
    bool ok = false;
    const double pace = qEnvironmentVariable("TESSALY_VOICE_WAV_PACE").toDouble(&ok);
    // A pace that is unset, negative or not a number becomes 1.0; 0 passes the test and is kept.
    return std::make_unique<ts::audio::WavFileInput>(wav, ok && pace >= 0 ? pace : 1.0);
}

// A recording stands in for the microphone, so no device has to be present then. Otherwise an
// input format without channels is taken as no microphone.
bool platformInputListed() {
    if (!VoiceCommandManager::standInRecording().isEmpty()) return true;
    return ts::audio::MicrophoneInput().inputFormat().channelCount() > 0;
}

// Spoken commands are recognised against the grammar's commands.
std::shared_ptr<const ts::SpeechCommandGrammar> commandGrammar() {
    static const auto grammar = std::make_shared<const ts::SpeechCommandGrammar>(ts::SpeechCommandGrammar{
        voice_grammar::recognitionRules(), voice_grammar::spokenCommands(), [](const QString& sentence) {
            // The recogniser's sentence is read by the same parser processCommand uses, so what
            // counts as a command here is what will run later. "add task buy milk" is read as
            // addTask with the free text "buy milk"; an empty reading means no command.
            const voice_grammar::ParsedCommand parsed = voice_grammar::parseCommand(sentence);
            // A command heard without the free text it is about ("log mood" alone) is none.
            if (parsed.intent == VoiceIntent::quickCapture || (parsed.needsFreeText && parsed.freeText.isEmpty()))
                return ts::SpokenCommandReading{};
            return ts::SpokenCommandReading{ts::rawValue(parsed.intent), parsed.trigger.trimmed(), parsed.freeText};
        }});
    return grammar;
}

// A stored number of any numeric kind; a boolean or a text is not one.
std::optional<float> numberSetting(const QVariantMap& settings, const QString& key) {
    // A missing key gives an invalid QVariant, which also ends in nullopt, so the caller's default
    // applies.
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toFloat();
    default: return std::nullopt;
    }
}

// The type is checked first because toBool would also convert a number or a text; those give
// nullopt here.
std::optional<bool> boolSetting(const QVariantMap& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

}  // namespace

VoiceCommandManager& VoiceCommandManager::shared() {
    // Created at the first call and never deleted. Without a QCoreApplication the permission
    // checks run directly on the calling thread instead of on a worker.
    static auto* instance = [] {
        Services services;
        services.store = &SecureStore::shared();
        services.preferences = &ts::Preferences::standard();
        services.background = QCoreApplication::instance() != nullptr;
        services.backgroundPermissions = services.background;
        return new VoiceCommandManager(std::move(services));
    }();
    return *instance;
}

// Each service the caller left empty is filled with the platform's, so a caller can replace just
// the ones it needs. The base reads its arguments before services is moved from, and m_sources is
// built from m_services, which therefore has to be declared before it.
VoiceCommandManager::VoiceCommandManager(Services services, QObject* parent)
    : OrganizerStore(services.store, services.background, parent),
      m_services(std::move(services)),
      m_sources(m_services.sources.withDefaults()),
      m_waveform(waveformLength, 0.0f) {
    if (!m_services.speechAuthorized) m_services.speechAuthorized = platformSpeechAuthorized;
    if (!m_services.microphoneGranted) m_services.microphoneGranted = ts::audio::recordPermissionGranted;
    if (!m_services.inputListed) m_services.inputListed = platformInputListed;
    if (!m_services.synthesizer) m_services.synthesizer = [] { return ts::SpeechSynthesizer::create(); };
    if (!m_services.recognizer)
        m_services.recognizer = []() -> std::shared_ptr<MeetingRecognizer> {
            return SpeechMeetingRecognizer::create(QStringLiteral("en-US"));
        };
    if (!m_services.audioInput) m_services.audioInput = platformInput;
    if (!m_services.later)
        m_services.later = [this](int ms, std::function<void()> work) {
            // With this as context, the timer drops the work if the manager is destroyed first.
            QTimer::singleShot(ms, this, std::move(work));
        };
    m_level = std::make_shared<LevelSlot>();
    m_silenceTimer = new QTimer(this);
    m_silenceTimer->setInterval(silenceTickMs);
    connect(m_silenceTimer, &QTimer::timeout, this, &VoiceCommandManager::checkSilence);
    m_lastSpeechTime = now();
    startLoading<QList<CommandHistoryEntry>>(historyKey, [this](QList<CommandHistoryEntry> entries) {
        // New entries are put at the front, so cutting the tail keeps the newest ones.
        if (entries.size() > historyLimit) entries.resize(historyLimit);
        m_history = std::move(entries);
    });
    loadSettings();
}

// Carries the newest audio level from the tap to the main thread. queued is true while a takeLevel
// call is on its way, so that at most one waits. The tap shares ownership of the slot, so its
// memory stays valid for as long as the tap's callback exists.
struct VoiceCommandManager::LevelSlot {
    std::atomic<float> value{0};
    std::atomic_bool queued{false};
};

// Ends a session that is still open, so the input is stopped and its tap removed before the
// members go.
VoiceCommandManager::~VoiceCommandManager() { stopListening(); }

QString VoiceCommandManager::standInRecording() { return qEnvironmentVariable("TESSALY_VOICE_WAV"); }

QDateTime VoiceCommandManager::now() const {
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

void VoiceCommandManager::save() {
    // Writes the whole history under one key. Without a store it stays in memory only.
    if (SecureStore* store = secureStore()) saveStoredValue(m_history, historyKey, *store);
}

void VoiceCommandManager::setProcessing(bool processing) {
    if (m_processing == processing) return;
    m_processing = processing;
    Q_EMIT processingChanged(processing);
}

// The end of speech releases a restart that listenAgainAfterAnswer held back. An unchanged value
// returns early, so setting false twice does not schedule a second restart.
void VoiceCommandManager::setSpeaking(bool speaking) {
    if (m_speaking == speaking) return;
    m_speaking = speaking;
    Q_EMIT speakingChanged(speaking);
    if (!speaking && m_restartPending) scheduleRestart();
}

void VoiceCommandManager::setContinuousListening(bool on) {
    if (m_continuous == on) return;
    m_continuous = on;
    Q_EMIT continuousListeningChanged(on);
}

// ---- settings -------------------------------------------------------------------------------

template <typename T>
void VoiceCommandManager::setSetting(T& field, T value) {
    // An equal value emits nothing, which keeps a control that writes back the value it was just
    // told from looping.
    if (field == value) return;
    field = std::move(value);
    Q_EMIT settingsChanged();
}

void VoiceCommandManager::setVoiceSpeed(float speed) { setSetting(m_speed, speed); }
void VoiceCommandManager::setVoicePitch(float pitch) { setSetting(m_pitch, pitch); }
void VoiceCommandManager::setSelectedVoiceId(const QString& id) { setSetting(m_voiceId, id); }
void VoiceCommandManager::setAutoSpeak(bool on) { setSetting(m_autoSpeak, on); }
void VoiceCommandManager::setHapticFeedback(bool on) { setSetting(m_haptic, on); }

void VoiceCommandManager::loadSettings() {
    if (!m_services.preferences) return;
    const std::optional<QVariantMap> stored = m_services.preferences->dictionaryValue(settingsKey);
    if (!stored) return;
    // Each key falls back on its own: a dictionary that holds just a valid speed keeps that speed
    // and gives the rest their defaults. With no dictionary at all the members keep their initial
    // values.
    m_speed = numberSetting(*stored, QStringLiteral("speed")).value_or(defaultSpeed);
    m_pitch = numberSetting(*stored, QStringLiteral("pitch")).value_or(defaultPitch);
    const QVariant voice = stored->value(QStringLiteral("voiceId"));
    m_voiceId = voice.typeId() == QMetaType::QString ? voice.toString() : defaultVoiceId;
    m_autoSpeak = boolSetting(*stored, QStringLiteral("autoSpeak")).value_or(true);
    m_haptic = boolSetting(*stored, QStringLiteral("haptic")).value_or(true);
    Q_EMIT settingsChanged();
}

void VoiceCommandManager::saveSettings() {
    if (!m_services.preferences) return;
    // Widening a float to double is exact, so numberSetting gives the same float back on the next
    // load.
    m_services.preferences->set(settingsKey, QVariantMap{{QStringLiteral("speed"), double(m_speed)},
                                                         {QStringLiteral("pitch"), double(m_pitch)},
                                                         {QStringLiteral("voiceId"), m_voiceId},
                                                         {QStringLiteral("autoSpeak"), m_autoSpeak},
                                                         {QStringLiteral("haptic"), m_haptic}});
}

// ---- history --------------------------------------------------------------------------------

void VoiceCommandManager::recordCommand(const QString& text, VoiceIntent intent, const CommandResult& result) {
    CommandHistoryEntry entry;
    entry.command = text;
    entry.parsedIntent = ts::rawValue(intent);
    entry.response = result.message;
    entry.success = result.success;
    entry.timestamp = now();
    // When the history is full, prepending makes it one too long and resize drops the last entry,
    // the oldest.
    change([this, entry] {
        m_history.prepend(entry);
        if (m_history.size() > historyLimit) m_history.resize(historyLimit);
    });
}

void VoiceCommandManager::clearHistory() {
    change([this] { m_history.clear(); });
}

// Replaces the whole history. The list has to be newest first, because the limit cuts its tail.
void VoiceCommandManager::restoreHistory(QList<CommandHistoryEntry> entries) {
    if (entries.size() > historyLimit) entries.resize(historyLimit);
    change([this, entries] { m_history = entries; });
}

// ---- commands -------------------------------------------------------------------------------

QCoro::Task<> VoiceCommandManager::processCommand(QString text) {
    // The manager may be destroyed while this coroutine is suspended. The QPointer shows that on
    // resumption, before any member is touched; text is a by-value parameter and so lives in the
    // coroutine itself.
    QPointer<VoiceCommandManager> self(this);
    // A new command displaces one still waiting for confirmation, so the old one can no longer be
    // confirmed. confirmPendingCommand relies on this to clear its own text.
    setPending(std::nullopt);
    setProcessing(true);
    const voice_grammar::ParsedCommand parsed = parseCommand(text);
    auto execution = executeCommand(parsed.intent, parsed.parameters, text);
    const CommandResult result = co_await std::move(execution);
    if (!self) co_return;
    m_lastResult = result;
    Q_EMIT lastCommandResultChanged();
    recordCommand(text, parsed.intent, result);
    // Speech has to begin before this coroutine ends: runCommand then calls
    // listenAgainAfterAnswer, which looks at m_speaking to decide whether the restart must wait.
    if (m_autoSpeak && result.spokenResponse) speak(*result.spokenResponse);
    setProcessing(false);
}

QCoro::Task<CommandResult> VoiceCommandManager::executeCommand(VoiceIntent intent, voice_grammar::Parameters parameters,
                                                               QString text) {
    namespace ex = voice_executor;
    // Answers count what the stores hold: a store's read still out is awaited first, so a
    // change is made over it and counted.
    QPointer<VoiceCommandManager> self(this);
    co_await BackgroundLoad::untilAllRead();
    // This result is never used: processCommand finds the manager gone as well and returns. The
    // check keeps m_sources from being read after destruction.
    if (!self) co_return CommandResult::said(false, QStringLiteral("Stopped"));
    // When the parser gave no content, the whole command text stands in for it.
    const QString content = parameters.value(QStringLiteral("content"), text);
    // The order matters for the switch below: intents read with AI and status answers have
    // returned by then, so its default is reached just by what neither they nor a case handles.
    if (ex::readsWithAI(intent)) {
        auto reading = ex::aiReading(m_sources, intent, content);
        co_return co_await std::move(reading);
    }
    if (ex::isStatusAnswer(intent)) co_return ex::statusAnswer(m_sources, intent);
    switch (intent) {
    case VoiceIntent::addNote: co_return ex::addNote(m_sources, content);
    case VoiceIntent::logHabit: co_return ex::logHabit(m_sources, content);
    case VoiceIntent::logMood: co_return ex::logMood(m_sources, content);
    case VoiceIntent::logWater: {
        // An absent amount is passed on as nullopt rather than as empty text, which leaves the
        // choice of amount to logWater.
        const auto amount = parameters.constFind(QStringLiteral("amount"));
        co_return ex::logWater(m_sources, amount == parameters.cend() ? std::nullopt : std::optional<QString>(*amount));
    }
    // m_lastResult still holds the previous answer here, because processCommand overwrites it
    // after this coroutine has returned.
    case VoiceIntent::repeatLast:
        if (m_lastResult && m_lastResult->spokenResponse)
            co_return CommandResult::said(true, *m_lastResult->spokenResponse);
        co_return CommandResult::said(false, QStringLiteral("Nothing to repeat"),
                                      QStringLiteral("I don't have anything to repeat."));
    case VoiceIntent::stopSpeaking:
        stopSpeaking();
        // There is no spoken response on purpose of the command: with one, processCommand would
        // start speaking again right after the stop.
        co_return CommandResult{true, QStringLiteral("Stopped"), std::nullopt, {}};
    default: co_return CommandResult::said(true, ex::helpText);
    }
}

// ---- listening ------------------------------------------------------------------------------

std::optional<float> VoiceCommandManager::bufferLevel(const ts::audio::AudioBuffer& buffer) {
    const int frames = buffer.frameCount();
    const int channels = buffer.format.channelCount();
    // Buffers without float samples or without frames have no level, and the caller then leaves
    // the meter as it was.
    if (!buffer.hasFloatSamples() || frames == 0 || channels <= 0) return std::nullopt;
    const auto* samples = reinterpret_cast<const float*>(buffer.samples.constData());
    double sum = 0;
    // Samples are interleaved, so stepping by the channel count reads the first channel alone. The
    // index is widened before multiplying so that it cannot overflow an int.
    for (int i = 0; i < frames; ++i) sum += std::fabs(samples[qsizetype(i) * channels]);
    // The mean absolute sample is scaled by 25 and capped: a mean of 0.02 gives 0.5, and 0.04 or
    // more gives 1.
    return std::min(1.0f, float(25.0 * (sum / frames)));
}

void VoiceCommandManager::setRecognizedText(const QString& text) {
    if (m_recognizedText == text) return;
    m_recognizedText = text;
    Q_EMIT recognizedTextChanged();
}

// Does nothing while a session is on or when no recogniser is available. If permissions are
// missing it requests them and returns; the outcome of that request does not start a session, so
// this has to be called again.
void VoiceCommandManager::startListening() {
    if (m_listening) return;
    // Creation is tried once in the manager's life; a failed attempt is not repeated.
    if (!m_recognizerTried) {
        m_recognizerTried = true;
        m_recognizer = m_services.recognizer();
    }
    if (!m_recognizer || !m_recognizer->isAvailable()) return;
    if (!checkPermissions()) {
        requestPermissions();
        return;
    }
    // Called although no session is on, to clear leftovers and raise m_period. It has to come
    // before period is read below: if this session gets 6, the next stop makes it 7, and a late
    // event carrying 6 is ignored.
    stopListening();
    if (!m_input) m_input = m_services.audioInput();
    setPending(std::nullopt);
    setRecognizedText(QString());
    m_listening = true;
    m_audioEnded = false;
    m_lastSpeechTime = now();
    const quint64 period = m_period;
    Q_EMIT listeningChanged(true);

    QPointer<VoiceCommandManager> self(this);
    MeetingRecognizer::RunOptions options;
    options.addsPunctuation = false;
    options.dictation = false;
    options.endsAtPause = true;
    options.commands = commandGrammar();
    // The handler may run on any thread: it only queues the event for the main thread.
    m_run = m_recognizer->startRun(options, [self, period](const std::optional<MeetingRecognitionResult>& result,
                                                           const std::optional<QString>& error) {
        const bool failed = error.has_value();
        QMetaObject::invokeMethod(
            self.data(),
            [self, period, result, failed] {
                if (self) self->onRecognition(period, result, failed);
            },
            Qt::QueuedConnection);
    });

    const QAudioFormat format = m_input ? m_input->inputFormat() : QAudioFormat();
    // stopListening also sends listeningChanged(false), which balances the true already sent
    // above.
    if (!m_run || format.channelCount() <= 0 || format.sampleRate() <= 0) return stopListening();
    // The tap holds its own reference to the run, so the reset of m_run in stopListening does not
    // destroy a run that a buffer is still being appended to.
    m_input->installTap(tapFrames, [self, run = m_run, slot = m_level, period](const ts::audio::AudioBuffer& buffer) {
        run->append(buffer);
        const std::optional<float> level = bufferLevel(buffer);
        if (!level) return;
        // Only the newest level waits for the main thread, so the meter never lags.
        slot->value.store(*level);
        // exchange returns the former flag. If it was true, a takeLevel call is already queued and
        // will pick up the value just stored.
        if (slot->queued.exchange(true)) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, period] {
                if (self) self->takeLevel(period);
            },
            Qt::QueuedConnection);
    });
    // A true result from start() means failure: the session is taken back and the silence timer
    // stays off.
    if (m_input->start()) return stopListening();
    m_silenceTimer->start();
}

void VoiceCommandManager::takeLevel(quint64 period) {
    // Cleared before the period test, since the slot is shared by all sessions: a stale event that
    // returned first would leave the flag set and block every later level. Cleared before the load
    // too, so a level stored after it queues a new call instead of being missed.
    m_level->queued.store(false);
    if (period != m_period || !m_listening) return;
    m_audioLevel = m_level->value.load();
    // One out at the front and one in at the back keeps the length at waveformLength, newest last.
    m_waveform.removeFirst();
    m_waveform.append(m_audioLevel);
    Q_EMIT levelsChanged();
}

void VoiceCommandManager::onRecognition(quint64 period, std::optional<MeetingRecognitionResult> result, bool failed) {
    if (period != m_period || !m_listening) return;
    if (result) {
        setRecognizedText(result->text);
        // Partial results count as speech as well, so each one puts off the silence limit.
        m_lastSpeechTime = now();
        // A blank final text is passed over, and the session goes on unless the run has also
        // failed.
        if (result->isFinal && !ts::trimmedOfSpaces(result->text).isEmpty()) {
            // The microphone is closed before anything is answered aloud. The raised period also
            // drops further events of this run.
            stopListening();
            // Text outside the grammar is answered but not run. Unsure free text waits for the
            // user, so no restart is arranged here; confirming and cancelling each lead to
            // listenAgainAfterAnswer.
            if (result->outsideGrammar) {
                answerUnknownCommand(result->text);
                listenAgainAfterAnswer();
            } else if (result->freeTextUnsure) {
                askToConfirm(result->text);
            } else {
                QCoro::connect(runCommand(result->text), this, [] {});
            }
            return;
        }
    }
    if (failed) stopListening();
}

// Runs nothing and adds nothing to the history, but sets m_lastResult, so a later repeat command
// finds this answer.
void VoiceCommandManager::answerUnknownCommand(const QString& heard) {
    const QString words = ts::cleanOutsideText(heard);
    CommandResult result = CommandResult::said(
        false, u"Not a command I know: \u201C" + words + u"\u201D. Say \u201Chelp\u201D for the commands.",
        u"Sorry, I heard: " + words + u". That is not a command I know.");
    result.data.insert(QStringLiteral("heard"), words);
    m_lastResult = std::move(result);
    Q_EMIT lastCommandResultChanged();
    if (m_autoSpeak) speak(*m_lastResult->spokenResponse);
}

void VoiceCommandManager::askToConfirm(const QString& heard) {
    const QString words = ts::cleanOutsideText(heard);
    CommandResult result = CommandResult::said(false, u"Heard: \u201C" + words + u"\u201D. Run it as heard, or cancel.",
                                               u"I heard: " + words + u". Run it as heard, or cancel, on the screen.");
    result.data.insert(QStringLiteral("heard"), words);
    m_lastResult = std::move(result);
    // The cleaned words are kept, the same ones the question shows, so what the user confirms is
    // what runs.
    setPending(words);
    Q_EMIT lastCommandResultChanged();
    if (m_autoSpeak) speak(*m_lastResult->spokenResponse);
}

void VoiceCommandManager::setPending(std::optional<QString> text) {
    if (m_pending == text) return;
    m_pending = std::move(text);
    Q_EMIT pendingCommandChanged();
}

void VoiceCommandManager::confirmPendingCommand() {
    if (!m_pending) return;
    const QString text = *m_pending;
    QCoro::connect(runCommand(text), this, [] {});
}

// The cancellation is not spoken or recorded in the history. If the question is still being read
// aloud, the restart waits for its end.
void VoiceCommandManager::cancelPendingCommand() {
    if (!m_pending) return;
    const QString words = *m_pending;
    setPending(std::nullopt);
    m_lastResult = CommandResult::said(false, u"Cancelled: \u201C" + words + u"\u201D", QStringLiteral("Cancelled."));
    Q_EMIT lastCommandResultChanged();
    listenAgainAfterAnswer();
}

// Works in any state, also with nothing open. The input is stopped first so that the tap feeds no
// more audio to a run that is being ended.
void VoiceCommandManager::stopListening() {
    m_silenceTimer->stop();
    if (m_input) {
        m_input->stop();
        m_input->removeTap();
    }
    if (m_run) {
        m_run->endAudio();
        m_run->cancel();
        m_run.reset();
    }
    ++m_period;
    // Remembered so that listeningChanged(false) is sent just for a session that was on. The
    // fields are reset before either signal goes out, so a receiver reads the final state.
    const bool was = m_listening;
    m_listening = false;
    m_audioLevel = 0;
    m_waveform = QList<float>(waveformLength, 0.0f);
    Q_EMIT levelsChanged();
    if (was) Q_EMIT listeningChanged(false);
}

void VoiceCommandManager::checkSilence() {
    // Until some text has been recognised there is no time limit, so a session waits for the first
    // words.
    if (!m_listening || m_recognizedText.isEmpty()) return;
    if (m_lastSpeechTime.msecsTo(now()) > silenceLimitMs) submitRecognizedText();
}

// m_audioEnded lets this act once per session: the timer keeps ticking until the final result
// arrives and would otherwise end the audio again. m_listening stays true, because onRecognition
// ignores results without it.
void VoiceCommandManager::submitRecognizedText() {
    if (ts::trimmedOfSpaces(m_recognizedText).isEmpty() || m_audioEnded || !m_run) return;
    // The words so far are the general model's: the audio ends here, and the final
    // result, held to the commands, decides what runs.
    m_audioEnded = true;
    m_run->endAudio();
}

// Used for spoken and confirmed commands. sendCommand calls processCommand directly, so a command
// sent that way does not itself lead to a new session.
QCoro::Task<> VoiceCommandManager::runCommand(QString text) {
    QPointer<VoiceCommandManager> self(this);
    auto processing = processCommand(text);
    co_await std::move(processing);
    if (self) listenAgainAfterAnswer();
}

void VoiceCommandManager::listenAgainAfterAnswer() {
    if (!m_continuous) return;
    // Listening again while the answer is spoken would hear the answer as a command:
    // the restart waits until speech output has finished.
    m_restartPending = true;
    if (!m_speaking) scheduleRestart();
}

void VoiceCommandManager::scheduleRestart() {
    // Cleared first, so that the next end of speech does not schedule another restart.
    m_restartPending = false;
    QPointer<VoiceCommandManager> self(this);
    m_services.later(restartDelayMs, [self] {
        if (self) self->startListening();
    });
}

void VoiceCommandManager::sendCommand(const QString& text) {
    QCoro::connect(processCommand(text), this, [] {});
}

// ---- speech ---------------------------------------------------------------------------------

ts::SpeechSynthesizer* VoiceCommandManager::synthesizer() {
    // The engine is created at first need and tried once. Its finished signal is what clears
    // m_speaking after an answer and so lets a waiting restart go ahead.
    if (!m_synthesizerTried) {
        m_synthesizerTried = true;
        m_synthesizer = m_services.synthesizer();
        if (m_synthesizer)
            connect(m_synthesizer.get(), &ts::SpeechSynthesizer::finished, this, [this] { setSpeaking(false); });
    }
    return m_synthesizer.get();
}

void VoiceCommandManager::speak(const QString& text) {
    ts::SpeechSynthesizer* synth = synthesizer();
    // Set before the engine starts: if finished arrived during speak, setting the flag afterwards
    // would leave it true with nothing being spoken.
    setSpeaking(synth != nullptr);  // without an engine nothing is read
    if (synth) synth->speak(ts::SpeechUtterance{text, m_speed, m_pitch, m_voiceId});
}

void VoiceCommandManager::stopSpeaking() {
    // Uses the member rather than synthesizer(), so that stopping does not create an engine. The
    // flag is cleared here without waiting for the finished signal.
    if (m_synthesizer) m_synthesizer->stop();
    setSpeaking(false);
}

QList<ts::SpeechVoice> VoiceCommandManager::voices() {
    ts::SpeechSynthesizer* synth = synthesizer();
    return synth ? synth->voices() : QList<ts::SpeechVoice>();
}

// ---- permissions ----------------------------------------------------------------------------

void VoiceCommandManager::requestPermissions() {
    m_checkingPermissions = true;
    Q_EMIT readinessChanged();
    // permissionChanged goes out when the verdict differs from the last one, readinessChanged each
    // time, so that a screen learns the check is over even if nothing changed.
    const auto publish = [](VoiceCommandManager& self, std::pair<bool, bool> platform) {
        const VoiceReadiness readiness{platform.first, platform.second, self.m_services.inputListed()};
        self.m_readiness = readiness;
        self.m_checkingPermissions = false;
        const bool granted = readiness.ready();
        if (self.m_permissionGranted != granted) {
            self.m_permissionGranted = granted;
            Q_EMIT self.permissionChanged(granted);
        }
        Q_EMIT self.readinessChanged();
    };
    // The desktop prompts for neither: both are asked, so that all that is missing is told.
    const auto ask = [speech = m_services.speechAuthorized, microphone = m_services.microphoneGranted] {
        // The two functions were captured as copies and the manager was not, so this can run on a
        // worker without touching its members.
        return std::pair<bool, bool>(speech(), microphone());
    };
    if (!m_services.backgroundPermissions) {
        publish(*this, ask());
        return;
    }
    ts::readOnWorker(this, ask, publish);
}

QString VoiceCommandManager::setupAdvice(const VoiceReadiness& readiness) {
    QStringList advice;
    if (!readiness.speechModel)
        advice << QStringLiteral(
            "The US English speech model is not installed. Install it with: "
            "sudo apt install pocketsphinx-en-us");
    if (!readiness.microphoneAllowed)
        advice << QStringLiteral(
            "The desktop's privacy settings keep apps from using the microphone. Turn the "
            "microphone on in Settings \u203A Privacy \u203A Microphone, or run: gsettings set "
            "org.gnome.desktop.privacy disable-microphone false");
    if (!readiness.microphoneFound)
        advice << QStringLiteral(
            "No microphone was found. Plug in a microphone or a headset, or check that the sound "
            "server is running.");
    // An empty text means nothing is missing. The closing line is added after the bullets are put
    // in, so it has none: a missing microphone alone gives one bulleted line and the closing one.
    if (advice.isEmpty()) return QString();
    for (QString& line : advice) line.prepend(u"\u2022 ");
    advice << QStringLiteral("Then press Grant Permission to check again.");
    return advice.join(u'\n');
}

#include "moc_VoiceCommandManager.cpp"
