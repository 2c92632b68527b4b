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

// A speaker: a program, its arguments (the text and the output file follow), and which
// commands it says (those whose place in the list leaves `offset` when divided by `every`).
struct Speaker {
    const char* name;
    const char* program;
    QStringList arguments;
    int every = 1, offset = 0;
};
// The voices and speeds the recogniser's thresholds were tuned on; each says a third or a
// sixth of the commands, each part said by several of them.
const Speaker kTuning[]{
    {"flite slt", "flite", {"-voice", "slt", "--setf", "duration_stretch=1.0"}, 3, 0},
    {"flite slt fast", "flite", {"-voice", "slt", "--setf", "duration_stretch=0.8"}, 3, 1},
    {"flite rms slow", "flite", {"-voice", "rms", "--setf", "duration_stretch=1.15"}, 3, 2},
    {"espeak-ng en-us", "espeak-ng", {"-v", "en-us", "-s", "140"}, 3, 1},
    {"espeak-ng en-us fast", "espeak-ng", {"-v", "en-us", "-s", "180"}, 3, 2},
    {"espeak-ng en-us+m3", "espeak-ng", {"-v", "en-us+m3", "-s", "160"}, 3, 0},
    {"flite rms", "flite", {"-voice", "rms", "--setf", "duration_stretch=1.0"}, 6, 0},
    {"flite slt slow", "flite", {"-voice", "slt", "--setf", "duration_stretch=1.2"}, 6, 1},
    {"espeak-ng en+f2", "espeak-ng", {"-v", "en+f2", "-s", "150"}, 6, 2},
    {"espeak-ng en-us+klatt", "espeak-ng", {"-v", "en-us+klatt", "-s", "150"}, 6, 3},
    {"espeak-ng en-us+m1 slow", "espeak-ng", {"-v", "en-us+m1", "-s", "130"}, 6, 4},
    {"espeak-ng en-us+f4 fast", "espeak-ng", {"-v", "en-us+f4", "-s", "175"}, 6, 5},
    {"espeak-ng en-029", "espeak-ng", {"-v", "en-029", "-s", "150"}, 6, 0},
};
// Held out: voices and speeds chosen before any tuning and never tuned on. Each says a
// fifth of the commands, a different fifth each.
const Speaker kHeldOut[]{
    {"espeak-ng en-us+f3", "espeak-ng", {"-v", "en-us+f3", "-s", "160"}, 5, 0},
    {"espeak-ng en-gb slow", "espeak-ng", {"-v", "en-gb", "-s", "125"}, 5, 1},
    {"flite awb", "flite", {"-voice", "awb", "--setf", "duration_stretch=1.0"}, 5, 2},
    {"flite kal fast", "flite", {"-voice", "kal", "--setf", "duration_stretch=0.85"}, 5, 3},
};

// What came of one recording.
struct Outcome {
    std::optional<QString> ranIntent;  // the raw value of the intent run, none when nothing ran
    QString ran;                       // the words of the command run
    std::optional<QString> asked;      // the words shown for confirmation, when one is asked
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
    bool speak(const Speaker& speaker, const QStringList& texts, const QStringList& wavs) {
        QStringList convert{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-y")};
        QStringList said;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            said << wavs[i] + QStringLiteral(".said.wav");
            QStringList arguments = speaker.arguments;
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
        outcome.asked = manager->pendingCommand();
        if (!manager->commandHistory().isEmpty()) {
            outcome.ranIntent = manager->commandHistory().first().parsedIntent;
            outcome.ran = manager->commandHistory().first().command;
        } else {
            outcome.saidBack = manager->lastCommandResult()->data.value(QStringLiteral("heard"));
        }
        return outcome;
    }
};

// How one recording came out: the command ran as meant (its free text as said), it asks
// to confirm the command as meant, it ran wrongly (another command, other free text, or a
// command for words that are none), or nothing ran (a confirmation of other words, which
// the user cancels, counts here).
enum class Came { meant, confirm, wrong, nothing };

// Whether `words` are the command meant by `command`: the same intent, and for a command
// with free text the same free text.
bool isMeant(const SpokenCommand& command, const QString& words) {
    if (!command.intent) return false;
    const voice_grammar::ParsedCommand said = voice_grammar::parseCommand(QString::fromLatin1(command.text));
    const voice_grammar::ParsedCommand heard = voice_grammar::parseCommand(words);
    return heard.intent == *command.intent && heard.freeText == said.freeText;
}

Came resultOf(const SpokenCommand& command, const Outcome& outcome) {
    if (outcome.ranIntent) return isMeant(command, outcome.ran) ? Came::meant : Came::wrong;
    if (outcome.asked && isMeant(command, *outcome.asked)) return Came::confirm;
    return Came::nothing;
}

struct Tally {
    int commands = 0, meant = 0, confirm = 0, wrong = 0;  // of the commands said
    int others = 0, ran = 0;                              // of the sentences that are no command
    void add(const Tally& t) {
        commands += t.commands, meant += t.meant, confirm += t.confirm, wrong += t.wrong;
        others += t.others, ran += t.ran;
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

    const auto listenToAll = [&](const Speaker& speaker) {
        Tally tally;
        QStringList texts, wavs;
        std::vector<const SpokenCommand*> said;
        for (qsizetype i = 0; i < qsizetype(std::size(kCommands)); ++i) {
            if (i % speaker.every != speaker.offset) continue;
            said.push_back(&kCommands[i]);
            texts << QString::fromLatin1(kCommands[i].text);
            wavs << QDir(folder).filePath(QString::number(i) + QStringLiteral(".wav"));
        }
        EXPECT_TRUE(speak(speaker, texts, wavs)) << speaker.name;
        for (size_t i = 0; i < said.size(); ++i) {
            const SpokenCommand& command = *said[i];
            const std::string where = std::string(speaker.name) + ": \"" + command.text + '"';
            const std::optional<Outcome> outcome = listenTo(wavs[qsizetype(i)]);
            QFile::remove(wavs[qsizetype(i)]);
            if (!outcome) {
                ADD_FAILURE() << where << ": no answer";
                continue;
            }
            if (!outcome->ranIntent && !outcome->asked) {
                EXPECT_FALSE(outcome->saidBack.isEmpty()) << where << ": what was heard is said";
            }
            const Came result = resultOf(command, *outcome);
            ++(command.intent ? tally.commands : tally.others);
            if (!command.intent) {
                tally.ran += outcome->ranIntent.has_value();
                if (outcome->ranIntent) std::cout << where << " ran " << outcome->ran.toStdString() << '\n';
                continue;
            }
            tally.meant += result == Came::meant;
            tally.confirm += result == Came::confirm;
            tally.wrong += result == Came::wrong;
            if (result == Came::wrong) std::cout << where << " ran as \"" << outcome->ran.toStdString() << "\"\n";
        }
        std::cout << speaker.name << ": of " << tally.commands << " commands " << tally.meant << " run as meant, "
                  << tally.confirm << " asked to confirm as meant, " << tally.wrong << " wrong, "
                  << tally.commands - tally.meant - tally.confirm - tally.wrong << " none; " << tally.ran << " of "
                  << tally.others << " sentences that are no command ran one\n";
        return tally;
    };
    Tally tuning, heldOut, clear;  // clear: flite's voices, tuned on or not
    for (const Speaker& speaker : kTuning) {
        const Tally tally = listenToAll(speaker);
        tuning.add(tally);
        if (QByteArray(speaker.program) == "flite") clear.add(tally);
    }
    for (const Speaker& speaker : kHeldOut) {
        const Tally tally = listenToAll(speaker);
        heldOut.add(tally);
        if (QByteArray(speaker.program) == "flite") clear.add(tally);
    }
    for (const auto& [name, tally] : {std::pair("tuning", tuning), std::pair("held out", heldOut)})
        std::cout << name << ": of " << tally.commands << " commands " << tally.meant << " run as meant, "
                  << tally.confirm << " asked to confirm as meant, " << tally.wrong << " wrong; " << tally.ran << " of "
                  << tally.others << " sentences that are no command ran one\n";
    // Nothing runs wrongly, on the voices never tuned on too. Running nothing is never
    // wrong, but a recogniser that runs nothing is no use: in flite's clearer voices most
    // commands run as meant or ask to be confirmed as meant. (espeak-ng's formant voices
    // are mostly not recognised: they run nothing.)
    EXPECT_EQ(heldOut.wrong + heldOut.ran, 0);
    EXPECT_EQ(tuning.wrong + tuning.ran, 0);
    EXPECT_GT((clear.meant + clear.confirm) * 2, clear.commands);
}
