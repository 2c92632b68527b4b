// Spoken commands end to end: WAV files that flite and espeak-ng make of every command
// phrase of the grammar, at two speeds, go through the WAV file input and PocketSphinx
// into the command pipeline. A command heard must be the one said, or none.
#include "System/Audio/WavFileInput.h"
#include "System/Speech/SpeechRecognizer.h"
#include "Tessaly/Meetings/SpeechMeetingRecognizer.h"
#include "tests/Capture/VoiceFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>

using namespace voice_fixture;

namespace voice_spoken_tests {

// Each trigger phrase of the grammar at least once, said as a person would.
struct SpokenCommand {
    const char* text;
    std::optional<VoiceIntent> intent;  // none: no command may run
};
using I = VoiceIntent;
const SpokenCommand kCommands[]{
    {"add task buy milk", I::addTask},
    {"new task call the bank", I::addTask},
    {"create task book a table", I::addTask},
    {"remind me to call anna", I::addReminder},
    {"set reminder pay the rent", I::addReminder},
    {"add reminder water the plants", I::addReminder},
    {"schedule meeting with the team", I::addMeeting},
    {"add meeting lunch with ben", I::addMeeting},
    {"new meeting project review", I::addMeeting},
    {"take a note the door code is four two", I::addNote},
    {"add note buy stamps", I::addNote},
    {"new note ideas for the garden", I::addNote},
    {"note pick up the keys", I::addNote},
    {"draft email to the landlord", I::draftEmail},
    {"write email thank you note", I::draftEmail},
    {"compose email weekly report", I::draftEmail},
    {"log expense twelve dollars for lunch", I::addExpense},
    {"add expense taxi fare", I::addExpense},
    {"spent ten dollars on coffee", I::addExpense},
    {"i spent twenty dollars on books", I::addExpense},
    {"give me my briefing", I::getBriefing},
    {"daily summary", I::getBriefing},
    {"give me an update", I::getBriefing},
    {"status update", I::getBriefing},
    {"what's my day", I::getBriefing},
    {"what do i have today", I::getBriefing},
    {"check my schedule", I::checkSchedule},
    {"today's meetings", I::checkSchedule},
    {"upcoming meetings", I::checkSchedule},
    {"show my calendar", I::checkSchedule},
    {"check my tasks", I::checkTasks},
    {"pending tasks", I::checkTasks},
    {"what's on my to do list", I::checkTasks},
    {"overdue tasks", I::checkTasks},
    {"read my task list", I::checkTasks},
    {"log habit meditation", I::logHabit},
    {"complete habit reading", I::logHabit},
    {"did my workout", I::logHabit},
    {"finished my run", I::logHabit},
    {"habit progress", I::checkHabits},
    {"how are my habits", I::checkHabits},
    {"habit streak", I::checkHabits},
    {"habit status", I::checkHabits},
    {"log mood happy", I::logMood},
    {"i feel great", I::logMood},
    {"i'm feeling tired", I::logMood},
    {"feeling good", I::logMood},
    {"log water", I::logWater},
    {"drank water", I::logWater},
    {"i had a glass of water", I::logWater},
    {"had water", I::logWater},
    {"wellness check", I::wellnessCheck},
    {"health update", I::wellnessCheck},
    {"how am i doing", I::wellnessCheck},
    {"check my bills", I::checkBills},
    {"financial summary", I::checkBills},
    {"when is my next trip", I::checkTravel},
    {"travel plans", I::checkTravel},
    {"check my inbox", I::checkInbox},
    {"unread messages", I::checkInbox},
    {"check email", I::checkInbox},
    {"read that again", I::repeatLast},
    {"say that again", I::repeatLast},
    {"repeat", I::repeatLast},
    {"stop", I::stopSpeaking},
    {"quiet", I::stopSpeaking},
    {"stop talking", I::stopSpeaking},
    {"help", I::help},
    {"what can you do", I::help},
    {"list commands", I::help},
    // Sentences that are no command.
    {"the weather is lovely this morning", std::nullopt},
    {"my sister lives in a small town", std::nullopt},
    {"please pass the salt and pepper", std::nullopt},
    {"it was a long and quiet evening", std::nullopt},
};

// A speaker: the program and its arguments for a speed (0 normal, 1 fast); the text and
// the output file follow.
struct Speaker {
    const char* name;
    const char* program;
    QStringList arguments[2];
};
const Speaker kSpeakers[]{
    {"flite slt",
     "flite",
     {{"-voice", "slt", "--setf", "duration_stretch=1.0"}, {"-voice", "slt", "--setf", "duration_stretch=0.8"}}},
    {"espeak-ng en-us", "espeak-ng", {{"-v", "en-us", "-s", "140"}, {"-v", "en-us", "-s", "180"}}},
};

struct Outcome {
    std::optional<QString> ranIntent;  // the raw value of the intent run, none when nothing ran
    QString heard;
    QString saidBack;  // what the answer says was heard, when nothing ran
};

struct VoiceSpokenCommandTest : VoiceFixture {
    QString folder;
    void SetUp() override {
        VoiceFixture::SetUp();
        folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("spoken"));
        QDir().mkpath(folder);
    }
    // Each text spoken into a 16 kHz mono file, with half a second of quiet before the
    // words and a second after, as a speaker draws breath and pauses; one ffmpeg run pads
    // and converts them all.
    bool speak(const Speaker& speaker, int speed, const QStringList& texts, const QStringList& wavs) {
        QStringList convert{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-y")};
        QStringList said;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            said << wavs[i] + QStringLiteral(".said.wav");
            QStringList arguments = speaker.arguments[speed];
            if (QByteArray(speaker.program) == "flite")
                arguments << QStringLiteral("-t") << texts[i] << QStringLiteral("-o") << said[i];
            else
                arguments << QStringLiteral("-w") << said[i] << texts[i];
            if (QProcess::execute(QString::fromLatin1(speaker.program), arguments) != 0) return false;
            convert << QStringLiteral("-i") << said[i];
        }
        for (qsizetype i = 0; i < wavs.size(); ++i)
            convert << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i) << QStringLiteral("-af")
                    << QStringLiteral("adelay=500:all=1,apad=pad_dur=1") << QStringLiteral("-ac") << QStringLiteral("1")
                    << QStringLiteral("-ar") << QStringLiteral("16000") << QStringLiteral("-c:a")
                    << QStringLiteral("pcm_s16le") << wavs[i];
        const bool made = QProcess::execute(QStringLiteral("ffmpeg"), convert) == 0;
        for (const QString& file : std::as_const(said)) QFile::remove(file);
        return made && std::all_of(wavs.begin(), wavs.end(), [](const QString& wav) { return QFile::exists(wav); });
    }
    // A manager whose input plays the file (an input reads its file once), with a history
    // of its own.
    std::unique_ptr<VoiceCommandManager> listener(const QString& wav) {
        VoiceCommandManager::Services services;
        services.sources = sources();
        services.synthesizer = [] { return std::make_unique<ts::test::ScriptedSynthesizer>(); };
        services.speechAuthorized = [] { return true; };
        services.microphoneGranted = [] { return true; };
        services.inputListed = [] { return true; };
        services.recognizer = []() -> std::shared_ptr<MeetingRecognizer> {
            return SpeechMeetingRecognizer::create(QStringLiteral("en-US"));
        };
        services.audioInput = [wav]() -> std::unique_ptr<ts::audio::AudioInput> {
            return std::make_unique<ts::audio::WavFileInput>(wav);
        };
        services.clock = clockFunction();
        auto made = std::make_unique<VoiceCommandManager>(std::move(services));
        made->requestPermissions();
        return made;
    }
    // Listens to the file until its command has run or its words were answered as no command.
    std::optional<Outcome> listenTo(const QString& wav) {
        std::unique_ptr<VoiceCommandManager> manager = listener(wav);
        int answers = 0;
        QObject::connect(manager.get(), &VoiceCommandManager::lastCommandResultChanged, [&] { ++answers; });
        manager->startListening();
        if (!manager->isListening()) return std::nullopt;
        ts::test::waitUntil([&] { return answers > 0 && !manager->isProcessing(); }, 30000);
        manager->stopListening();
        if (answers == 0) return std::nullopt;
        Outcome outcome;
        outcome.heard = manager->recognizedText();
        if (!manager->commandHistory().isEmpty())
            outcome.ranIntent = manager->commandHistory().first().parsedIntent;
        else
            outcome.saidBack = manager->lastCommandResult()->data.value(QStringLiteral("heard"));
        return outcome;
    }
};

}  // namespace voice_spoken_tests
using namespace voice_spoken_tests;

TEST_F(VoiceSpokenCommandTest, EachSpokenCommandRunsAsMeantOrNotAtAll) {
    // Held for the whole test, so that each listener shares one loaded model, as the
    // program's one listener does.
    const std::unique_ptr<ts::SpeechRecognizer> model = ts::SpeechRecognizer::create(QStringLiteral("en-US"));
    if (!model) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    for (const char* peer : {"flite", "espeak-ng", "ffmpeg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(peer)).isEmpty()) TS_PEER_MISSING(peer);

    struct Tally {
        int commands = 0, meant = 0, wrong = 0;  // of the commands said
        int others = 0, ran = 0;                 // of the sentences that are no command
    };
    std::map<std::string, Tally> bySpeaker;
    int index = 0;
    for (const Speaker& speaker : kSpeakers) {
        for (int speed = 0; speed < 2; ++speed) {
            QStringList texts, wavs;
            for (const SpokenCommand& command : kCommands) {
                texts << QString::fromLatin1(command.text);
                wavs << QDir(folder).filePath(QString::number(++index) + QStringLiteral(".wav"));
            }
            const std::string voice = std::string(speaker.name) + (speed ? " fast" : " normal");
            ASSERT_TRUE(speak(speaker, speed, texts, wavs)) << voice;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const SpokenCommand& command = kCommands[i];
                const std::string where = voice + ": \"" + command.text + '"';
                const std::optional<Outcome> outcome = listenTo(wavs[i]);
                QFile::remove(wavs[i]);
                ASSERT_TRUE(outcome.has_value()) << where << ": no answer";
                const QString expected = command.intent ? ts::rawValue(*command.intent) : QString();
                Tally& tally = bySpeaker[speaker.name];
                ++(command.intent ? tally.commands : tally.others);
                if (!outcome->ranIntent) {
                    EXPECT_FALSE(outcome->saidBack.isEmpty()) << where << ": what was heard is said";
                    continue;
                }
                if (*outcome->ranIntent == expected) {
                    ++tally.meant;
                } else {
                    ++(command.intent ? tally.wrong : tally.ran);
                    ADD_FAILURE() << where << " ran " << outcome->ranIntent->toStdString() << ", heard as \""
                                  << outcome->heard.toStdString() << '"';
                }
            }
        }
    }
    Tally all;
    for (const auto& [name, tally] : bySpeaker) {
        std::cout << name << ": of " << tally.commands << " commands " << tally.meant << " run as meant, "
                  << tally.wrong << " wrong, " << tally.commands - tally.meant - tally.wrong << " none; " << tally.ran
                  << " of " << tally.others << " sentences that are no command ran one\n";
        all.commands += tally.commands, all.meant += tally.meant;
    }
    // Running nothing is never wrong, but a recogniser that runs nothing is no use: most
    // commands run, and nearly all of those said in flite's clear voice.
    EXPECT_GT(all.meant * 2, all.commands);
    EXPECT_GE(bySpeaker["flite slt"].meant * 10, bySpeaker["flite slt"].commands * 9);
}
