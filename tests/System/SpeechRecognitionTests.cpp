/*
 * Has flite speak known sentences, sends the sound through a SpeechRecognitionRequest and checks
 * the results that come back by signal. Sound goes from spoken through readWave into a Wave, which
 * recognise feeds in pieces and then ends, waiting for a final result or a failure. Speech
 * recognition is not exact, so the plain sentence is judged by its share of known words and a
 * command by how its text begins. The remaining tests cover the choice of locale, cancelling and a
 * format that is refused. Tests that recognise speech depend on an installed en-US model, and
 * those that speak also on flite.
 */
#include "System/Speech/SpeechRecognizer.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

namespace speech_tests {

namespace {

// Both what flite says by default and what overlap measures against. It is lower case and
// unpunctuated because overlap compares whole lower-case words split at spaces.
const QString kSentence = QStringLiteral("we will meet again next week to review the budget");

// Raw sample bytes together with the format needed to read them; the header of the file is not
// kept.
struct Wave {
    ts::SpeechAudioFormat format;
    QByteArray samples;
};

// The PCM data of a RIFF WAVE file (16-bit integer samples).
std::optional<Wave> readWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
    Wave wave;
    // The chunks start after the 12-byte RIFF header. Each has an 8-byte head, a name and a size,
    // and the loop ends when no whole head is left.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        if (id == "fmt ") {
            wave.format.channelCount = qFromLittleEndian<quint16>(body + 2);
            wave.format.sampleRate = int(qFromLittleEndian<quint32>(body + 4));
            // Other sample widths are refused here, because the samples are later handed on as
            // int16.
            if (qFromLittleEndian<quint16>(body + 14) != 16) return std::nullopt;
            wave.format.sample = ts::SpeechAudioFormat::Sample::int16;
        } else if (id == "data") {
            // mid stops at the end of the bytes, so a stated size that runs past the file gives
            // what is there.
            wave.samples = bytes.mid(at + 8, size);
        }
        // Chunks begin at even offsets, so an odd size is followed by a padding byte: a size of 5
        // moves on by 8 + 5 + 1 = 14. Without it the next name would be read one byte too early.
        at += 8 + size + (size & 1);
    }
    // The chunks may come in either order, so completeness is judged after the loop. A missing or
    // empty data chunk leaves no samples and gives nothing.
    if (!wave.format.isValid() || wave.samples.isEmpty()) return std::nullopt;
    return wave;
}

// The same sound as interleaved float stereo at three times the rate (linear
// interpolation): what a sound card often gives.
Wave asFloatStereoTripleRate(const Wave& mono) {
    Wave out;
    out.format.sampleRate = mono.format.sampleRate * 3;
    out.format.channelCount = 2;
    out.format.sample = ts::SpeechAudioFormat::Sample::float32;
    const auto* in = reinterpret_cast<const qint16*>(mono.samples.constData());
    const qsizetype count = mono.samples.size() / 2;
    // Each input sample becomes three frames of two floats, so 2 bytes grow to 24. The write
    // pointer is taken after this, since resizing may move the buffer.
    out.samples.resize(count * 3 * 2 * qsizetype(sizeof(float)));
    auto* target = reinterpret_cast<float*>(out.samples.data());
    for (qsizetype i = 0; i < count; ++i) {
        const float a = float(in[i]) / 32768.0f;
        // The last sample has no successor to lead to, so its value is held for its three frames.
        const float b = i + 1 < count ? float(in[i + 1]) / 32768.0f : a;
        for (int k = 0; k < 3; ++k) {
            // Steps a third of the way each time: from 0 to 0.3 the frames are 0, 0.1 and 0.2, and
            // the next sample then starts at 0.3 itself.
            const float v = a + (b - a) * float(k) / 3.0f;
            // Sample i starts at float 6 * i and frame k lies 2 * k further on; left and right get
            // the same value.
            target[6 * i + 2 * k] = target[6 * i + 2 * k + 1] = v;
        }
    }
    return out;
}

// flite speaks the text into a WAVE file (voice `voice`); nothing when it cannot.
std::optional<Wave> spoken(const QString& voice, const QString& text = kSentence) {
    // Named by voice alone, so a later call writes over the file. Wave keeps its own copy of the
    // bytes, so earlier sounds are not affected.
    const QString path = QDir(ts::test::homeFolder()).filePath(voice + QStringLiteral(".wav"));
    // execute waits for flite to finish, so the file is complete when it is read. A program that
    // cannot be started or that crashes gives a negative code and ends here too.
    if (QProcess::execute(QStringLiteral("flite"), {QStringLiteral("-voice"), voice, QStringLiteral("-t"), text,
                                                    QStringLiteral("-o"), path}) != 0)
        return std::nullopt;
    return readWave(path);
}

void feed(ts::SpeechRecognitionRequest& request, const Wave& wave) {
    // Pieces are whole frames, so no sample is split between two appends: 8192 bytes for 16-bit
    // mono, 32768 for float stereo. The format must be valid, as a step of zero would never end
    // the loop.
    const qsizetype step = 4096 * wave.format.bytesPerFrame();
    for (qsizetype at = 0; at < wave.samples.size(); at += step)
        request.append(wave.samples.mid(at, step), wave.format);
}

// Words of `heard` that are in the sentence, over the sentence's word count.
double overlap(const QString& heard) {
    // Word order does not count, and a word heard twice counts once because of the set. Hearing
    // "we will meet a budget" finds 4 of the 10 words and gives 0.4.
    const QStringList expected = kSentence.split(u' ');
    QSet<QString> words;
    for (const QString& w : heard.toLower().split(u' ', Qt::SkipEmptyParts)) words.insert(w);
    int found = 0;
    for (const QString& w : expected) found += words.contains(w);
    return double(found) / double(expected.size());
}

// What one request emitted, in order of arrival. After a timeout both lists may be empty.
struct Recognition {
    QList<ts::SpeechRecognitionResult> results;
    QStringList failures;
};

// Needs the en-US model: the recogniser is dereferenced without a check, so the tests look at
// modelInstalled first.
Recognition recognise(const Wave& wave, std::shared_ptr<const ts::SpeechCommandGrammar> commands = nullptr) {
    auto recognizer = ts::SpeechRecognizer::create(QStringLiteral("en-US"));
    Recognition run;
    // Declared after the recogniser and the run, so it is destroyed before the object it was made
    // from and the lists its handlers write to.
    ts::SpeechRecognitionRequest request(*recognizer);
    request.commands = std::move(commands);
    // Connected before any audio is fed, so that no early result or failure can be missed.
    QObject::connect(&request, &ts::SpeechRecognitionRequest::result,
                     [&](const ts::SpeechRecognitionResult& r) { run.results.append(r); });
    QObject::connect(&request, &ts::SpeechRecognitionRequest::failed,
                     [&](const QString& m) { run.failures.append(m); });
    feed(request, wave);
    request.endAudio();
    request.append(wave.samples, wave.format);  // ignored: the audio has ended
    // The outcome of the wait is not returned. A run that times out shows as one without a final
    // result, which the callers test for.
    ts::test::waitUntil(
        [&] { return !run.failures.isEmpty() || (!run.results.isEmpty() && run.results.last().isFinal); }, 60000);
    return run;
}

// Supported locales are listed with an underscore, while create is given the hyphenated form.
bool modelInstalled() { return ts::SpeechRecognizer::supportedLocales().contains(QStringLiteral("en_US")); }

}  // namespace

// One recogniser is held for the suite, so that the tests' recognisers share one loaded
// model, as the program's do.
struct SpeechRecognition : ::testing::Test {
    static void SetUpTestSuite() { held = ts::SpeechRecognizer::create(QStringLiteral("en-US")); }
    // Lets go of the model when the suite ends instead of leaving it to the destruction of statics
    // at exit.
    static void TearDownTestSuite() { held.reset(); }
    static inline std::unique_ptr<ts::SpeechRecognizer> held;
};

TEST_F(SpeechRecognition, LocalesAndRecognizers) {
    if (!modelInstalled()) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    EXPECT_EQ(ts::SpeechRecognizer::authorizationStatus(), ts::SpeechAuthorizationStatus::authorized);
    // The lower-case spelling is deliberate: the name is matched without regard to case or
    // separator and reported back as en_US.
    const auto recognizer = ts::SpeechRecognizer::create(QStringLiteral("en-us"));
    ASSERT_TRUE(recognizer);
    EXPECT_EQ(recognizer->locale(), QStringLiteral("en_US"));
    EXPECT_TRUE(recognizer->isAvailable());
    EXPECT_TRUE(recognizer->supportsOnDeviceRecognition());
    EXPECT_FALSE(ts::SpeechRecognizer::create(QStringLiteral("fr-FR"))) << "no French model is installed";
    // An empty name does not fall back to a default locale.
    EXPECT_FALSE(ts::SpeechRecognizer::create(QString()));
}

TEST_F(SpeechRecognition, SpokenSentenceIsRecognisedInOrder) {
    if (!modelInstalled()) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()) TS_PEER_MISSING("flite");
    const std::optional<Wave> wave = spoken(QStringLiteral("slt"));
    ASSERT_TRUE(wave) << "flite made no readable WAVE file";
    // Fixes the rate of the plain input, so that the tripled one is really 48 kHz.
    ASSERT_EQ(wave->format.sampleRate, 16000);

    // As flite wrote it (16 kHz 16-bit mono), and as 48 kHz float stereo.
    for (const Wave& input : {*wave, asFloatStereoTripleRate(*wave)}) {
        const Recognition run = recognise(input);
        ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(u'\n').toStdString();
        // ASSERT, since last() below needs a result to be there.
        ASSERT_GT(run.results.size(), 1) << "partial results come before the final one";
        const ts::SpeechRecognitionResult& last = run.results.last();
        EXPECT_TRUE(last.isFinal);
        for (qsizetype i = 0; i + 1 < run.results.size(); ++i)
            EXPECT_FALSE(run.results[i].isFinal) << "one final, last";
        // At least six of the ten words must be heard, which leaves room for a few mistakes.
        EXPECT_GE(overlap(last.formattedString), 0.6) << last.formattedString.toStdString();
        EXPECT_FALSE(last.formattedString.contains(u'.')) << "no punctuation is made up";
    }
}

TEST_F(SpeechRecognition, ACommandGrammarHoldsTheFinalResultToItsCommands) {
    if (!modelInstalled()) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()) TS_PEER_MISSING("flite");
    // Builds a grammar from its rule text, the names of its commands and a function that reads a
    // sentence back into a command name and its fixed words. Only the schedule phrase varies, so a
    // case can put in a word that cannot be said.
    const auto grammar = [](const char* schedule) {
        return std::make_shared<const ts::SpeechCommandGrammar>(ts::SpeechCommandGrammar{
            QStringLiteral("<schedule> = %1;\n<task> = add task <dictation>;\n").arg(QLatin1String(schedule)),
            {QStringLiteral("schedule"), QStringLiteral("task")},
            [](const QString& sentence) {
                // Tested by its beginning because free dictation follows, and tested first: "add
                // task check my schedule" is read as a task, not as the schedule.
                if (sentence.startsWith(u"add task"))
                    return ts::SpokenCommandReading{QStringLiteral("task"), QStringLiteral("add task")};
                if (sentence.endsWith(u"my schedule"))
                    return ts::SpokenCommandReading{QStringLiteral("schedule"), QStringLiteral("my schedule")};
                // An empty reading stands for a sentence that is neither command.
                return ts::SpokenCommandReading{};
            }});
    };
    const auto commands = grammar("check my schedule");
    // Mail and male differ in spelling but not in sound. The reader tells them apart by spelling,
    // so the two readings name different commands and the sound alone has to count as undecided.
    const auto alike = std::make_shared<const ts::SpeechCommandGrammar>(ts::SpeechCommandGrammar{
        QStringLiteral("<one> = check my mail;\n<two> = check my male;\n"),
        {QStringLiteral("one"), QStringLiteral("two")},
        [](const QString& sentence) {
            return sentence.endsWith(u"mail")
                       ? ts::SpokenCommandReading{QStringLiteral("one"), QStringLiteral("my mail")}
                       : ts::SpokenCommandReading{QStringLiteral("two"), QStringLiteral("my male")};
        }});
    // The long command is 13 words said four times, 52 in all, against three for the other. The
    // space at the end of the phrase keeps the repeats apart.
    const auto unmatched = std::make_shared<const ts::SpeechCommandGrammar>(ts::SpeechCommandGrammar{
        QStringLiteral("<schedule> = check my schedule;\n<long> = %1;\n")
            .arg(QStringLiteral("please read me every message that came in from the office this morning ").repeated(4)),
        {QStringLiteral("schedule"), QStringLiteral("long")},
        [](const QString& sentence) {
            return sentence.endsWith(u"my schedule")
                       ? ts::SpokenCommandReading{QStringLiteral("schedule"), QStringLiteral("my schedule")}
                       : ts::SpokenCommandReading{QStringLiteral("long"), QStringLiteral("every message")};
        }});
    struct Case {
        const char* said;
        std::shared_ptr<const ts::SpeechCommandGrammar> grammar;
        const char* sentence;  // null: outside the grammar
    };
    const Case cases[]{
        {"check my schedule", commands, "check my schedule"},
        {"add task buy milk", commands, "add task"},
        {"we will meet again next week to review the budget", commands, nullptr},
        // A word the model cannot say leaves the grammar unusable: nothing is a command.
        {"check my schedule", grammar("check my zqxvw schedule"), nullptr},
        // Two commands that sound the same: neither is taken for the other.
        {"check my mail", alike, nullptr},
        // The other command is far too long to be said in the time: that no match of it is
        // found says nothing of how clearly the one said differs from the others.
        {"check my schedule", unmatched, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Wave> wave = spoken(QStringLiteral("slt"), QString::fromLatin1(c.said));
        ASSERT_TRUE(wave) << c.said;
        const Recognition run = recognise(*wave, c.grammar);
        ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(u'\n').toStdString();
        ASSERT_FALSE(run.results.isEmpty()) << c.said;
        const ts::SpeechRecognitionResult& last = run.results.last();
        ASSERT_TRUE(last.isFinal);
        // The mark must agree with the table both ways: a command wrongly refused fails as much as
        // other speech wrongly accepted.
        EXPECT_EQ(last.outsideGrammar, c.sentence == nullptr) << c.said << " -> " << last.formattedString.toStdString();
        // Only the beginning is compared, because the dictated words after "add task" may be
        // misheard. Outside the grammar the text must still be there, though its wording is left
        // open.
        if (c.sentence)
            EXPECT_TRUE(last.formattedString.startsWith(QLatin1String(c.sentence)))
                << last.formattedString.toStdString();
        else
            EXPECT_FALSE(last.formattedString.isEmpty()) << "what the general model heard";
    }
    // Without a grammar the final result is never marked.
    const std::optional<Wave> wave = spoken(QStringLiteral("slt"));
    ASSERT_TRUE(wave);
    // recognise passes a null grammar when none is given.
    EXPECT_FALSE(recognise(*wave).results.last().outsideGrammar);
}

// Whole audio is queued before the cancel, so there is work under way or waiting that could still
// report.
TEST_F(SpeechRecognition, NothingArrivesAfterCancel) {
    if (!modelInstalled()) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()) TS_PEER_MISSING("flite");
    const std::optional<Wave> wave = spoken(QStringLiteral("slt"));
    ASSERT_TRUE(wave);
    auto recognizer = ts::SpeechRecognizer::create(QStringLiteral("en-US"));
    ts::SpeechRecognitionRequest request(*recognizer);
    int emitted = 0;
    QObject::connect(&request, &ts::SpeechRecognitionRequest::result, [&] { ++emitted; });
    QObject::connect(&request, &ts::SpeechRecognitionRequest::failed, [&] { ++emitted; });
    feed(request, *wave);
    request.cancel();
    // Ending the audio after the cancel must not bring out a final result.
    request.endAudio();
    // The condition is never true, so the wait runs its full time and a late signal would be
    // counted.
    ts::test::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(emitted, 0);
    EXPECT_TRUE(request.isCancelled());
}

TEST_F(SpeechRecognition, UnsupportedFormatFailsTheRun) {
    if (!modelInstalled()) TS_PEER_MISSING("the en-US speech model (pocketsphinx-en-us)");
    auto recognizer = ts::SpeechRecognizer::create(QStringLiteral("en-US"));
    ts::SpeechRecognitionRequest request(*recognizer);
    QStringList failures;
    QObject::connect(&request, &ts::SpeechRecognitionRequest::failed, [&](const QString& m) { failures.append(m); });
    // A default-made format describes no usable audio. The bytes are not empty, so the refusal is
    // due to the format.
    request.append(QByteArray(64, '\0'), ts::SpeechAudioFormat{});
    // No endAudio is called: the append alone must bring the failure.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !failures.isEmpty(); }, 30000));
    // Compares the whole list, so a second failure received by now would also fail the test.
    EXPECT_EQ(failures, QStringList{QStringLiteral("the audio format is not supported")});
}

}  // namespace speech_tests
