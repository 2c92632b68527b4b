/*
 * Checks how spoken text becomes a command, how spelled-out numbers become digits, and how the
 * voice command manager handles its history, settings, permissions and speech. The grammar tests
 * run both ways: a table of sentences goes through parseCommand, and the recogniser's own JSGF
 * rules are expanded into sentences that must parse back to the rule they came from. The manager
 * tests share the fixture's store, preferences, clock and fake synthesizer. Saved state is read
 * when a manager is created, so a test writes to the store or preferences first and then calls
 * makeManager.
 */
#include "System/Foundation/Json.h"
#include "System/Speech/SpeechRecognizer.h"
#include "tests/Capture/VoiceFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"
#include "tests/Support/TestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace voice_fixture;
using voice_grammar::parseCommand;

namespace voice_command_tests {

// The sentences a JSGF rule body says, its rule references expanded from `rules`.
QStringList expand(const QHash<QString, QString>& rules, const QString& body);

// A recursive-descent reader over the tokens of one rule body, where `at` is the next unread token
// and moves only forward. alternatives, sequence and item call each other for nested brackets, and
// item calls expand for a rule reference, which starts a fresh expander. A rule that refers to
// itself, directly or through others, would recurse without end. `rules` is held by reference and
// must outlive the expander.
struct JsgfExpander {
    const QHash<QString, QString>& rules;
    QStringList tokens;
    qsizetype at = 0;

    // Collects the sentences of the branches between "|" marks, in written order and with repeats
    // kept. It stops at a closing bracket without consuming it; item steps over that.
    QStringList alternatives() {
        QStringList out = sequence();
        while (at < tokens.size() && tokens[at] == u"|") {
            ++at;
            out += sequence();
        }
        return out;
    }
    // Joins the items in a row as a cross product. "[please] (stop | quiet)" combines {"",
    // "please"} with {"stop", "quiet"} and gives "stop", "quiet", "please stop", "please quiet".
    QStringList sequence() {
        // Starts from one empty sentence, not an empty list: the loops below pair `out` with the
        // next item, and pairing with an empty list would yield nothing. An empty body therefore
        // says one empty sentence.
        QStringList out{QString()};
        while (at < tokens.size() && tokens[at] != u"|" && tokens[at] != u")" && tokens[at] != u"]") {
            const QStringList next = item();
            QStringList joined;
            // simplified() removes the space that join leaves when either side is empty, as with a
            // skipped optional part, so sentences have single spaces and none at the ends.
            for (const QString& left : out)
                for (const QString& right : next) joined << QStringList{left, right}.join(u' ').simplified();
            out = joined;
        }
        return out;
    }
    // Reads one bracketed group, rule reference or plain word and returns what it can say. Needs
    // an unread token; the loop in sequence checks that before the call.
    QStringList item() {
        const QString token = tokens[at++];
        if (token == u"(" || token == u"[") {
            QStringList inner = alternatives();
            ++at;  // the closing bracket
            // Square brackets mark an optional part, so the empty string joins the choices and
            // stands for leaving it out.
            if (token == u"[") inner.prepend(QString());
            return inner;
        }
        // Strips the angle brackets to get the rule's name. A name that `rules` lacks yields an
        // empty body, which expands to one empty sentence and so drops out of the result silently.
        if (token.startsWith(u'<')) return expand(rules, rules.value(token.mid(1, token.size() - 2)));
        return {token};
    }
};

QStringList expand(const QHash<QString, QString>& rules, const QString& body) {
    // Puts spaces around the marks so that the split makes each its own token: "(<a>|<b>)" becomes
    // "(", "<a>", "|", "<b>", ")". Angle brackets are left alone, so a reference stays one token
    // as long as its name has no space.
    QString spaced = body;
    for (const char* mark : {"(", ")", "[", "]", "|"})
        spaced.replace(QLatin1String(mark), u' ' + QLatin1String(mark) + u' ');
    JsgfExpander expander{rules, spaced.split(u' ', Qt::SkipEmptyParts)};
    // Brackets in the body must balance. A stray closing one would end the reading here, and the
    // tokens after it would be lost.
    return expander.alternatives();
}

// The rules of a JSGF grammar, by name ("<name> = body;" lines).
QHash<QString, QString> jsgfRules(const QString& grammar) {
    // In multiline mode ^ and $ match at each line, so a rule has to fit on one line and end in
    // ";". Other lines, such as a grammar header, are passed over. The captured body leaves out
    // the final ";".
    static const QRegularExpression line(QStringLiteral("^(?:public )?<([^>]+)> = (.*);$"),
                                         QRegularExpression::MultilineOption);
    QHash<QString, QString> rules;
    for (auto match = line.globalMatch(grammar); match.hasNext();) {
        const QRegularExpressionMatch rule = match.next();
        // A name defined twice keeps its later body, because insert replaces.
        rules.insert(rule.captured(1), rule.captured(2));
    }
    return rules;
}

struct VoiceCommandTest : VoiceFixture {
    void failAI() { groq.setDefaultReply(FakeProviderServer::status(401)); }
};

}  // namespace voice_command_tests
using namespace voice_command_tests;

// ---- grammar ------------------------------------------------------------------------------

TEST(VoiceGrammar, RulesInOrderWithTheirParameters) {
    struct Case {
        const char* text;
        VoiceIntent intent;
        const char* key;  // null: no parameter
        const char* value;
    };
    using I = VoiceIntent;
    // Many rows fix which rule wins. "Add task to my calendar: call Anna" contains "my calendar",
    // which alone means checkSchedule, yet must stay a task. "Strip the bed" and "This is helpful"
    // show phrases found inside longer words, while "stop the timer" shows that a bare "stop"
    // counts only as the whole text. Content keeps the speaker's capitals, and a leading space
    // keeps the trigger in it. A water amount too large for an integer falls back to 1.
    const Case cases[]{
        {"Add task Buy milk", I::addTask, "content", "Buy milk"},
        {"Add task to my calendar: call Anna", I::addTask, "content", "to my calendar: call Anna"},
        {" add task milk", I::addTask, "content", " add task milk"},
        {"create task", I::addTask, "content", ""},
        {"remind me to call Anna", I::addReminder, "content", "call Anna"},
        {"Remind me to check my tasks", I::addReminder, "content", "check my tasks"},
        {"remind me about the dentist", I::addReminder, "content", "about the dentist"},
        {"Set reminder  pay rent\t", I::addReminder, "content", "pay rent"},
        {"Schedule meeting budget review", I::addMeeting, "content", "budget review"},
        {"Set up meeting with Ben", I::quickCapture, "content", "Set up meeting with Ben"},
        {"note pick up keys", I::addNote, "content", "pick up keys"},
        {"Note buy bread", I::addNote, "content", "buy bread"},
        {"Notes", I::quickCapture, "content", "Notes"},
        {"Take a note", I::addNote, "content", ""},
        {"Draft email Quarterly numbers", I::draftEmail, "content", "Quarterly numbers"},
        {"Send email to Ben", I::quickCapture, "content", "Send email to Ben"},
        {"I spent 12 dollars on lunch", I::addExpense, "content", "I spent 12 dollars on lunch"},
        {"What's my day", I::getBriefing, nullptr, nullptr},
        {"Give me an update on my trip", I::getBriefing, nullptr, nullptr},
        {"show my calendar", I::checkSchedule, nullptr, nullptr},
        {"What's on my to do list", I::checkTasks, nullptr, nullptr},
        {"Did my reading", I::logHabit, "content", "reading"},
        {"How are my habits", I::checkHabits, nullptr, nullptr},
        {"How am I doing with my habits", I::checkHabits, nullptr, nullptr},
        {"I feel great", I::logMood, "content", "I feel great"},
        {"Feeling tired", I::logMood, "content", "Feeling tired"},
        {"I felt great", I::quickCapture, "content", "I felt great"},
        {"Drank water", I::logWater, "amount", "1"},
        {"log water 3", I::logWater, "amount", "3"},
        {"log water five", I::logWater, "amount", "5"},
        {"log water two", I::logWater, "amount", "1"},
        {"Log water, often", I::logWater, "amount", "10"},
        {"log water twenty-five", I::logWater, "amount", "25"},
        {"log water -2", I::logWater, "amount", "-2"},
        {"log water +4", I::logWater, "amount", "4"},
        {"log water 99999999999999999999", I::logWater, "amount", "1"},
        {"drank 2 glasses of water", I::quickCapture, "content", "drank 2 glasses of water"},
        {"how am I doing", I::wellnessCheck, nullptr, nullptr},
        {"any bills", I::checkBills, nullptr, nullptr},
        {"Strip the bed", I::checkTravel, nullptr, nullptr},
        {"check email", I::checkInbox, nullptr, nullptr},
        {"Repeat the reminder", I::repeatLast, nullptr, nullptr},
        {" STOP ", I::stopSpeaking, nullptr, nullptr},
        {"Quiet", I::stopSpeaking, nullptr, nullptr},
        {"please stop talking", I::stopSpeaking, nullptr, nullptr},
        {"stop the timer", I::quickCapture, "content", "stop the timer"},
        {"This is helpful", I::help, nullptr, nullptr},
        {"", I::quickCapture, "content", ""},
        {"  ", I::quickCapture, "content", "  "},
    };
    for (const Case& c : cases) {
        const voice_grammar::ParsedCommand parsed = parseCommand(QString::fromUtf8(c.text));
        EXPECT_EQ(ts::rawValue(parsed.intent), ts::rawValue(c.intent)) << c.text;
        const voice_grammar::Parameters expected =
            c.key ? voice_grammar::Parameters{{QString::fromUtf8(c.key), QString::fromUtf8(c.value)}}
                  : voice_grammar::Parameters{};
        // Compares the whole map, so an unexpected extra parameter fails as well as a wrong value.
        // For rows with a null key the map must be empty, and `value` is not read.
        EXPECT_EQ(parsed.parameters, expected) << c.text;
    }
    // Adding or removing an intent changes this count. The lookups below show that raw names are
    // case-sensitive: "CheckTravel" finds nothing.
    EXPECT_EQ(ts::allCases<VoiceIntent>().size(), 21u);
    EXPECT_EQ(ts::enumFromRaw<VoiceIntent>(u"checkTravel"), VoiceIntent::checkTravel);
    EXPECT_EQ(ts::enumFromRaw<VoiceIntent>(u"CheckTravel"), std::nullopt);
    EXPECT_EQ(ts::symbolName(VoiceIntent::stopSpeaking), QStringLiteral("speaker.slash.fill"));
}

// Ties the recogniser's grammar to the parser: each intent's rule is expanded in full, and each
// sentence must parse to that intent. A phrase added to one side only, or caught by an earlier
// parser rule, fails here with the sentence in the message.
TEST(VoiceGrammar, EverySentenceTheRecogniserMayHearIsReadAsItsOwnCommand) {
    QHash<QString, QString> rules = jsgfRules(voice_grammar::recognitionRules());
    ASSERT_FALSE(rules.contains(QStringLiteral("dictation"))) << "the recogniser defines the free text";
    // Gives the free-text reference one sample sentence. Without it, references to this rule would
    // expand to nothing and the commands would be tested without content. Its words also go
    // through the dictionary check below.
    rules.insert(QStringLiteral("dictation"), QStringLiteral("pick up bread"));
    QStringList intents;
    // quickCapture is left out because it is what parseCommand returns when no command matches, so
    // it has no rule of its own to speak.
    for (const VoiceIntent intent : ts::allCases<VoiceIntent>())
        if (intent != VoiceIntent::quickCapture) intents << ts::rawValue(intent);
    QStringList spoken = voice_grammar::spokenCommands();
    // Both lists are sorted because only their members matter, not their order. A name listed
    // twice would still show up as a difference.
    spoken.sort();
    intents.sort();
    EXPECT_EQ(spoken, intents);
    QSet<QString> words;
    for (const QString& name : intents) {
        ASSERT_TRUE(rules.contains(name)) << name.toStdString();
        const QStringList sentences = expand(rules, rules.value(name));
        EXPECT_FALSE(sentences.isEmpty()) << name.toStdString();
        for (const QString& sentence : sentences) {
            const voice_grammar::ParsedCommand parsed = parseCommand(sentence);
            // Also catches a rule whose parts are all optional: it would expand to an empty
            // sentence, which parses as quickCapture.
            EXPECT_EQ(ts::rawValue(parsed.intent), name) << sentence.toStdString();
            // The trigger is trimmed because one such as "note " ends in a space, which a sentence
            // ending at that word does not have.
            EXPECT_TRUE(sentence.contains(parsed.trigger.trimmed())) << sentence.toStdString();
            for (const QString& word : sentence.split(u' ')) words.insert(word);
        }
    }
    // Every word is one the speech model can say.
    QDirIterator dictionaries(ts::SpeechRecognizer::modelFolder(), {QStringLiteral("*.dict")}, QDir::Files,
                              QDirIterator::Subdirectories);
    // The grammar checks above need no model on disk; only the word check from here on does.
    if (!dictionaries.hasNext()) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    QFile dictionary(dictionaries.next());
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    // A dictionary line holds the word first and its sounds after it, separated by spaces, so the
    // first field is the word. The lookup is case-sensitive, so the grammar must spell words in
    // the dictionary's case.
    QSet<QString> known;
    while (!dictionary.atEnd()) known.insert(QString::fromUtf8(dictionary.readLine()).section(u' ', 0, 0));
    for (const QString& word : words) EXPECT_TRUE(known.contains(word)) << word.toStdString();

    // The trigger is the matched phrase alone, without words before it: "please stop talking"
    // gives "stop talking". Text that falls through to quickCapture has an empty trigger.
    const std::pair<const char*, const char*> triggers[]{
        {"show my calendar", "my calendar"},     {"note pick up keys", "note "}, {"stop", "stop"},
        {"please stop talking", "stop talking"}, {"i feel great", "i feel"},     {"buy milk tomorrow", ""}};
    for (const auto& [sentence, trigger] : triggers)
        EXPECT_EQ(parseCommand(QString::fromLatin1(sentence)).trigger, QString::fromLatin1(trigger)) << sentence;
}

// ---- state, settings and history ----------------------------------------------------------

TEST_F(VoiceCommandTest, TheHistoryKeepsFiftyNewestFirstAndClearingStoresAnEmptyList) {
    // One command more than the limit, so "command 1" must be the one dropped. Even numbers
    // succeed and odd ones fail, which is why the newest entry, 51, is stored with success false.
    for (int i = 1; i <= 51; ++i)
        voice->recordCommand(QStringLiteral("command %1").arg(i), VoiceIntent::help,
                             CommandResult::said(i % 2 == 0, QStringLiteral("answer %1").arg(i)));
    ASSERT_EQ(voice->commandHistory().size(), 50);
    EXPECT_EQ(voice->commandHistory().first().command, QStringLiteral("command 51"));
    EXPECT_EQ(voice->commandHistory().last().command, QStringLiteral("command 2"));

    // `this->` is needed because the new local `stored` already hides the fixture's method of that
    // name inside its own initialiser.
    const QJsonArray stored = QJsonDocument::fromJson(this->stored(VoiceCommandManager::historyKey)).array();
    ASSERT_EQ(stored.size(), 50);
    const QJsonObject first = stored[0].toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
    // they were written in.
    EXPECT_EQ(first.keys(), (QStringList{"command", "id", "parsedIntent", "response", "success", "timestamp"}));
    EXPECT_EQ(first[u"parsedIntent"].toString(), QStringLiteral("help"));
    EXPECT_EQ(first[u"response"].toString(), QStringLiteral("answer 51"));
    EXPECT_FALSE(first[u"success"].toBool());
    EXPECT_EQ(first[u"id"].toString(), ts::json::uuidText(voice->commandHistory().first().id));
    // The stored time counts seconds from a point 978307200 seconds after the Unix epoch, so that
    // offset is subtracted from the clock's value.
    EXPECT_DOUBLE_EQ(first[u"timestamp"].toDouble(), clock.toSecsSinceEpoch() - 978307200.0);

    // A new manager over the same store must find the entries, which shows that recordCommand
    // saves without a separate call.
    EXPECT_EQ(makeManager()->commandHistory().size(), 50);
    voice->clearHistory();
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    EXPECT_EQ(this->stored(VoiceCommandManager::historyKey), QByteArray("[]"));
    EXPECT_TRUE(makeManager()->commandHistory().isEmpty());
}

TEST_F(VoiceCommandTest, AHistoryEntryMissingAKeyMakesTheHistoryUnreadableAndKeptAside) {
    // The first entry is complete and the second lacks "success". One incomplete entry rejects the
    // whole list, so the good one is not loaded either.
    const QByteArray bytes =
        R"([{"id":"6F1C7A2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B","command":"help","parsedIntent":"help",)"
        R"("response":"x","success":true,"timestamp":737000000},)"
        R"({"id":"7F1C7A2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B","command":"stop","parsedIntent":"stopSpeaking",)"
        R"("response":"Stopped","timestamp":737000001}])";
    store.setData(bytes, VoiceCommandManager::historyKey);
    voice = makeManager();
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    EXPECT_EQ(this->stored(VoiceCommandManager::historyKey + QStringLiteral(".unreadable")), bytes);
    // The next save does not lose the copy.
    voice->recordCommand(QStringLiteral("help"), VoiceIntent::help, CommandResult::said(true, QStringLiteral("ok")));
    EXPECT_EQ(this->stored(VoiceCommandManager::historyKey + QStringLiteral(".unreadable")), bytes);
}

TEST_F(VoiceCommandTest, SettingsFallBackKeyByKeyAndReachThePreferencesOnlyWhenSaved) {
    EXPECT_FLOAT_EQ(voice->voiceSpeed(), 0.52f);
    EXPECT_FLOAT_EQ(voice->voicePitch(), 1.05f);
    EXPECT_EQ(voice->selectedVoiceId(), QStringLiteral("com.apple.voice.compact.en-US.Samantha"));
    EXPECT_TRUE(voice->autoSpeak());
    EXPECT_TRUE(voice->hapticFeedback());
    EXPECT_FALSE(voice->continuousListening());
    EXPECT_EQ(voice->activeMode(), VoiceMode::command);
    EXPECT_EQ(voice->waveformSamples(), QList<float>(30, 0.0f));

    struct Case {
        QVariantMap stored;
        float speed, pitch;
        QString voiceId;
        bool autoSpeak, haptic;
    };
    const QString samantha = VoiceCommandManager::defaultVoiceId;
    // A value of the wrong type falls back to its default without affecting its neighbours. In the
    // third row the speed `true` and voice id 3 are ignored, giving 0.52 and the default voice,
    // while the pitch 0.9 beside them is used. The text "false" is not taken as a boolean, so
    // haptic stays true.
    const Case cases[]{
        {{{"speed", 0.6}}, 0.6f, 1.05f, samantha, true, true},
        {{{"haptic", QStringLiteral("false")}}, 0.52f, 1.05f, samantha, true, true},
        {{{"speed", true}, {"pitch", 0.9}, {"voiceId", 3}, {"autoSpeak", false}, {"haptic", false}},
         0.52f,
         0.9f,
         samantha,
         false,
         false},
        {{{"voiceId", QStringLiteral("en-US.slt")}, {"autoSpeak", QStringLiteral("yes")}},
         0.52f,
         1.05f,
         QStringLiteral("en-US.slt"),
         true,
         true},
    };
    for (const Case& c : cases) {
        preferences.set(VoiceCommandManager::settingsKey, c.stored);
        const auto loaded = makeManager();
        EXPECT_FLOAT_EQ(loaded->voiceSpeed(), c.speed);
        EXPECT_FLOAT_EQ(loaded->voicePitch(), c.pitch);
        EXPECT_EQ(loaded->selectedVoiceId(), c.voiceId);
        EXPECT_EQ(loaded->autoSpeak(), c.autoSpeak);
        EXPECT_EQ(loaded->hapticFeedback(), c.haptic);
    }

    // Clears what the last case stored, so that the check below proves the setters wrote nothing.
    preferences.remove(VoiceCommandManager::settingsKey);
    voice->setVoiceSpeed(0.4f);
    voice->setHapticFeedback(false);
    voice->setContinuousListening(true);
    EXPECT_FALSE(preferences.dictionaryValue(VoiceCommandManager::settingsKey).has_value());
    EXPECT_FLOAT_EQ(makeManager()->voiceSpeed(), 0.52f);
    voice->saveSettings();
    const auto again = makeManager();
    EXPECT_FLOAT_EQ(again->voiceSpeed(), 0.4f);
    EXPECT_FALSE(again->hapticFeedback());
    // Was set to true before saving, but continuous listening is not among the saved keys, so a
    // new manager starts with it off.
    EXPECT_FALSE(again->continuousListening());
    EXPECT_EQ(preferences.dictionaryValue(VoiceCommandManager::settingsKey)->keys(),
              (QStringList{"autoSpeak", "haptic", "pitch", "speed", "voiceId"}));
}

TEST_F(VoiceCommandTest, PermissionNeedsSpeechAccessTheMicrophoneAndAnInput) {
    EXPECT_FALSE(voice->checkPermissions());  // not asked at creation
    voice->requestPermissions();
    EXPECT_TRUE(voice->checkPermissions());
    // Takes away one condition at a time and restores it, so each is shown to be enough to refuse
    // permission on its own. The request must be repeated after each change, and its result can
    // turn a grant back into a refusal.
    for (bool* missing : {&speechAuthorized, &microphoneGranted, &inputListed}) {
        *missing = false;
        voice->requestPermissions();
        EXPECT_FALSE(voice->permissionGranted());
        *missing = true;
        voice->requestPermissions();
        EXPECT_TRUE(voice->checkPermissions());
    }
}

// ---- speech output ------------------------------------------------------------------------

TEST_F(VoiceCommandTest, ASecondUtteranceCutsTheFirstWithoutFlickerAndStopClearsAtOnce) {
    // Attached before the first speak, so that its change to true is counted.
    QSignalSpy speaking(voice.get(), &VoiceCommandManager::speakingChanged);
    voice->speak(QStringLiteral("first"));
    ASSERT_NE(synth, nullptr);
    EXPECT_TRUE(voice->isSpeaking());
    // Refers into the synthesizer's list, which grows with the next speak and may move its
    // elements, so `first` should be used only before that call.
    const ts::SpeechUtterance& first = synth->utterances.first();
    EXPECT_FLOAT_EQ(first.rate, 0.52f);
    EXPECT_FLOAT_EQ(first.pitchMultiplier, 1.05f);
    EXPECT_EQ(first.voiceIdentifier, VoiceCommandManager::defaultVoiceId);

    voice->speak(QStringLiteral("second"));
    EXPECT_EQ(synth->cutOff, 1);
    EXPECT_EQ(synth->utterances.size(), 2);
    EXPECT_TRUE(voice->isSpeaking());
    EXPECT_EQ(speaking.size(), 1);  // true once, no false in between
    // The test itself decides when the utterance ends, and only then may speaking turn false,
    // which makes the second signal.
    synth->finishSpeaking();
    EXPECT_FALSE(voice->isSpeaking());
    EXPECT_EQ(speaking.size(), 2);

    voice->speak(QStringLiteral("third"));
    // No finishSpeaking follows: the state must be false as soon as stopSpeaking returns.
    voice->stopSpeaking();
    EXPECT_FALSE(voice->isSpeaking());
    EXPECT_FALSE(synth->speaking);
}

TEST(SpeechSynthesizerScales, VoicesFallBackToEnUSAndScalesMeetAtTheNormal) {
    const QList<ts::SpeechVoice> voices{{QStringLiteral("en-GB.awb"), QStringLiteral("awb"), QStringLiteral("en-GB")},
                                        {QStringLiteral("en-US.slt"), QStringLiteral("slt"), QStringLiteral("en-US")},
                                        {QStringLiteral("en-US.rms"), QStringLiteral("rms"), QStringLiteral("en-US")}};
    EXPECT_EQ(ts::SpeechSynthesizer::voiceFor(voices, QStringLiteral("en-US.rms"))->name, QStringLiteral("rms"));
    EXPECT_EQ(ts::SpeechSynthesizer::voiceFor(voices, QStringLiteral("en-GB.awb"))->name, QStringLiteral("awb"));
    // The default id is not in the list, so the first en-US voice is chosen, passing over the
    // en-GB one that stands before it. With no en-US voice at all, as in the next check, there is
    // no result.
    EXPECT_EQ(ts::SpeechSynthesizer::voiceFor(voices, VoiceCommandManager::defaultVoiceId)->name,
              QStringLiteral("slt"));
    EXPECT_EQ(ts::SpeechSynthesizer::voiceFor(voices.mid(0, 1), QStringLiteral("x")), std::nullopt);
    // The normal values, 0.5 for rate and 1.0 for pitch, both map to 0 on the engine's scale. A
    // rate 0.2 above normal gives 0.4, twice the distance; at that slope 2.0 would give 3, so the
    // result is capped at 1. Pitch moves one for one: 0.8 gives -0.2.
    EXPECT_DOUBLE_EQ(ts::SpeechSynthesizer::engineRate(0.5f), 0.0);
    EXPECT_DOUBLE_EQ(ts::SpeechSynthesizer::enginePitch(1.0f), 0.0);
    EXPECT_NEAR(ts::SpeechSynthesizer::engineRate(0.7f), 0.4, 1e-6);
    EXPECT_NEAR(ts::SpeechSynthesizer::enginePitch(0.8f), -0.2, 1e-6);
    EXPECT_DOUBLE_EQ(ts::SpeechSynthesizer::engineRate(2.0f), 1.0);
}

TEST(VoiceGrammarNumbers, SpelledOutNumbersAreWrittenInDigits) {
    // Number words join only where they form one number: "two thousand three hundred and four" is
    // 2000 + 300 + 4. "a" means one only before a scale word, so "a coffee" is untouched. Cents
    // become two decimals and the unit moves behind them, so five cents after ten dollars gives
    // "10.05 dollars", not 10.5.
    const std::pair<const char*, const char*> cases[]{
        {"log expense twelve dollars for lunch", "log expense 12 dollars for lunch"},
        {"twenty five", "25"},
        {"twenty-five euros", "25 euros"},
        {"one hundred and fifty dollars", "150 dollars"},
        {"a hundred dollars", "100 dollars"},
        {"two thousand three hundred and four", "2304"},
        {"four dollars and fifty cents on coffee", "4.50 dollars on coffee"},
        {"ten dollars and five cents", "10.05 dollars"},
        // Numbers that do not join stay apart; words that are no number stay.
        {"twelve five", "12 5"},
        {"five twenty", "5 20"},
        {"bread and milk", "bread and milk"},
        {"a coffee and a bun", "a coffee and a bun"},
        {"three and a half", "3 and a half"},
        {"often", "often"},
        {"Ninety Nine", "99"},
        // A scale after its own kind ends the number: no overflow from a run of them.
        {"hundred hundred", "100 100"},
        {"one thousand thousand", "1000 1000"},
    };
    for (const auto& [said, digits] : cases)
        EXPECT_EQ(voice_grammar::spelledNumbersAsDigits(QString::fromUtf8(said)), QString::fromUtf8(digits)) << said;
}
