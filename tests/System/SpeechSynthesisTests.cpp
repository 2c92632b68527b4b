/*
 * Exercises the speech synthesizer with the flite voices: one test covers the voice list and the
 * choice of a voice, the other the end reported for utterances that fail. Both report a missing
 * peer when there is no synthesizer or it lists no voices.
 */
#include "System/Speech/SpeechSynthesizer.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(SpeechSynthesis, FliteVoicesAreListedAndAnUnknownVoiceFallsBackToEnUS) {
    std::unique_ptr<ts::SpeechSynthesizer> synth = ts::SpeechSynthesizer::create();
    if (!synth || synth->voices().isEmpty())
        TS_PEER_MISSING("the flite voices of Qt TextToSpeech (qt6-speech-flite-plugin)");
    const QList<ts::SpeechVoice> voices = synth->voices();
    QStringList identifiers;
    for (const ts::SpeechVoice& voice : voices) {
        EXPECT_FALSE(voice.name.isEmpty());
        // An identifier is the language, a dot and the rest, so an en-US voice has one that starts
        // with "en-US.".
        EXPECT_TRUE(voice.identifier.startsWith(voice.language + u'.')) << voice.identifier.toStdString();
        identifiers << voice.identifier;
    }
    // The list shrinks if two voices share an identifier, so equal sizes mean that each is unique.
    identifiers.removeDuplicates();
    EXPECT_EQ(identifiers.size(), voices.size());
    const std::optional<ts::SpeechVoice> fallback =
        ts::SpeechSynthesizer::voiceFor(voices, QStringLiteral("com.apple.voice.compact.en-US.Samantha"));
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->language, QStringLiteral("en-US"));
    // An identifier that is in the list must bring back its own voice, not the en-US fallback.
    EXPECT_EQ(ts::SpeechSynthesizer::voiceFor(voices, voices.last().identifier), voices.last());
    // Speaking and stopping at once leaves the engine usable.
    synth->speak(ts::SpeechUtterance{QStringLiteral("Note saved."), 0.52f, 1.05f, voices.last().identifier});
    synth->stop();
    EXPECT_EQ(synth->voices(), voices);
}

TEST(SpeechSynthesis, AnUtteranceThatCannotPlayStillEnds) {
    // No sound server: the engine never speaks, it fails.
    const ts::test::ScopedEnvironment noSoundServer("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    std::unique_ptr<ts::SpeechSynthesizer> synth = ts::SpeechSynthesizer::create();
    if (!synth || synth->voices().isEmpty())
        TS_PEER_MISSING("the flite voices of Qt TextToSpeech (qt6-speech-flite-plugin)");
    int finished = 0;
    QObject::connect(synth.get(), &ts::SpeechSynthesizer::finished, [&] { ++finished; });
    // The first failure changes the engine's state; the next ones are only reported as errors.
    for (int utterance = 1; utterance <= 3; ++utterance) {
        // The empty identifier names no voice.
        synth->speak(ts::SpeechUtterance{QStringLiteral("Note saved."), 0.52f, 1.05f, QString()});
        // Waiting here keeps the utterances apart: the next is spoken only after this one has
        // ended.
        ASSERT_TRUE(ts::test::waitUntil([&] { return finished == utterance; }, 30000)) << "utterance " << utterance;
    }
    // Lets a surplus end that is still queued arrive before the final count.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 3) << "one end for each";
}
