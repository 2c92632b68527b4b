// Spoken commands end to end: WAV files made by flite and espeak-ng go through the WAV
// file input and PocketSphinx into the command pipeline; the check is the intent.
#include "System/Audio/WavFileInput.h"
#include "System/Speech/SpeechRecognizer.h"
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"
#include "tests/Capture/VoiceFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace voice_fixture;

namespace voice_spoken_tests {

struct Speaker {
    const char* program;
    QStringList arguments;  // the text and the output file follow
};

struct VoiceSpokenCommandTest : VoiceFixture {
    QString wavPath;
    void SetUp() override {
        VoiceFixture::SetUp();
        wavPath = QDir(ts::test::homeFolder()).filePath(QStringLiteral("command.wav"));
    }
    // A manager whose input plays the file as it is now (an input reads its file once).
    void makeListener() {
        VoiceCommandManager::Services services;
        services.store = &store;
        services.sources = sources();
        services.synthesizer = [] { return std::make_unique<ts::test::ScriptedSynthesizer>(); };
        services.speechAuthorized = [] { return true; };
        services.microphoneGranted = [] { return true; };
        services.inputListed = [] { return true; };
        services.recognizer = []() -> std::shared_ptr<MeetingRecognizer> {
            return SpeechMeetingRecognizer::create(QStringLiteral("en-US"));
        };
        services.audioInput = [this]() -> std::unique_ptr<ts::audio::AudioInput> {
            return std::make_unique<ts::audio::WavFileInput>(wavPath);
        };
        services.clock = clockFunction();
        voice = std::make_unique<VoiceCommandManager>(std::move(services));
        voice->requestPermissions();
    }
    bool speak(const char* program, const QString& text) {
        QStringList arguments;
        if (QByteArray(program) == "flite")
            arguments = {QStringLiteral("-voice"), QStringLiteral("slt"),
                         QStringLiteral("-t"),     text,
                         QStringLiteral("-o"),     wavPath};
        else
            arguments = {QStringLiteral("-v"),
                         QStringLiteral("en-us"),
                         QStringLiteral("-s"),
                         QStringLiteral("140"),
                         QStringLiteral("-w"),
                         wavPath,
                         text};
        const QString said = wavPath + QStringLiteral(".said.wav");
        arguments.replaceInStrings(wavPath, said);
        QFile::remove(said);
        QFile::remove(wavPath);
        if (QProcess::execute(QString::fromLatin1(program), arguments) != 0) return false;
        // Half a second of quiet before the words and a second after, as a speaker draws
        // breath and pauses: the voice detector hears the start and ends the command.
        return QProcess::execute(
                   QStringLiteral("ffmpeg"),
                   {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), said,
                    QStringLiteral("-af"), QStringLiteral("adelay=500:all=1,apad=pad_dur=1"), QStringLiteral("-ac"),
                    QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wavPath}) == 0 &&
               QFile::exists(wavPath);
    }
    // Listens to the file until its command has run.
    std::optional<CommandHistoryEntry> listenToFile() {
        makeListener();
        const qsizetype before = voice->commandHistory().size();
        voice->startListening();
        if (!voice->isListening()) return std::nullopt;
        ts::test::waitUntil([&] { return voice->commandHistory().size() != before; }, 30000);
        voice->stopListening();
        if (voice->commandHistory().size() == before) return std::nullopt;
        return voice->commandHistory().first();
    }
};

}  // namespace voice_spoken_tests
using namespace voice_spoken_tests;

TEST_F(VoiceSpokenCommandTest, SpokenCommandsGoThroughTheFileSourceIntoTheHistory) {
    // Held for the whole test, so that each listener shares one loaded model, as the
    // program's one listener does.
    const std::unique_ptr<ts::SpeechRecognizer> model = ts::SpeechRecognizer::create(QStringLiteral("en-US"));
    if (!model) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    // The general en-US model hears flite's voice well enough for these commands; the
    // intent is checked, not each word.
    const std::pair<const char*, const char*> understood[]{
        {"check my tasks", "checkTasks"},
        {"check my schedule", "checkSchedule"},
        {"check my inbox", "checkInbox"},
        {"wellness check", "wellnessCheck"},
    };
    // Short commands, and espeak-ng's voice, the model often mishears: what it heard
    // still reaches the pipeline as one command, read by the grammar like typed text.
    const char* heardSomehow[]{"what's my day", "log water", "help", "check my tasks"};
    for (const char* peer : {"flite", "espeak-ng", "ffmpeg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(peer)).isEmpty()) TS_PEER_MISSING(peer);
    for (const auto& [text, intent] : understood) {
        ASSERT_TRUE(speak("flite", QString::fromLatin1(text))) << text;
        const std::optional<CommandHistoryEntry> entry = listenToFile();
        ASSERT_TRUE(entry.has_value()) << "nothing recognised for " << text;
        EXPECT_EQ(entry->parsedIntent, QString::fromLatin1(intent))
            << '"' << text << "\" was heard as \"" << entry->command.toStdString() << '"';
    }
    for (const char* program : {"flite", "espeak-ng"}) {
        for (const char* text : heardSomehow) {
            ASSERT_TRUE(speak(program, QString::fromLatin1(text))) << program << ": " << text;
            const std::optional<CommandHistoryEntry> entry = listenToFile();
            ASSERT_TRUE(entry.has_value()) << program << ": nothing recognised for " << text;
            EXPECT_FALSE(entry->command.trimmed().isEmpty());
            EXPECT_EQ(entry->parsedIntent, ts::rawValue(voice_grammar::parseCommand(entry->command).intent));
        }
    }
}
