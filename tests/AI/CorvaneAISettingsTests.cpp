/*
 * Checks the AI settings: the choices kept in the preferences, the list of connected providers,
 * and the one-time takeover of choices from older names. make() builds the settings over the
 * fixture's preferences and puts the in-memory keychain behind their key store, so nothing reaches
 * the real one. The list of providers joins two sources, the keys in the store and the local
 * servers known to a host that may go away. These tests run under the UI thread's rules, so keys
 * must be loaded ahead, and direct saves go through saveAsync and are waited for.
 */
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "tests/Support/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace ai_settings_tests {

struct SettingsTest : testing::Test {
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/settings.json")};

    // Each call gives a new settings object over the same preferences, much like a restart. A test
    // that writes a preference by hand calls it again to have the value read.
    std::unique_ptr<CorvaneAISettings> make() {
        auto s = std::make_unique<CorvaneAISettings>(prefs);
        // This is a copy, so the keychain pointer changed in it has no effect until setKeys hands
        // it back.
        CorvaneAIKeys keys = s->keys();
        keys.keychain.keychain = &keychain;
        s->setKeys(keys);
        // As at launch: the keys are read on the keychain thread; the UI thread finds them in memory.
        ts::KeychainThread::run([keys] { keys.preload(); }).waitForFinished();
        return s;
    }
    CorvaneLegacySettings legacy() { return CorvaneTSHost::legacySettings(QStringLiteral("app.tessaly.Tessaly")); }
};

}  // namespace ai_settings_tests
using namespace ai_settings_tests;

TEST_F(SettingsTest, FreshAndUnrecognisedValuesGiveDefaults) {
    auto s = make();
    EXPECT_EQ(s->engine(), CorvaneAIEngine::smart);
    EXPECT_EQ(s->priority(), CorvaneAIPriority::balanced);
    EXPECT_EQ(s->selectedProvider(), CorvaneProvider::groq);
    EXPECT_TRUE(s->optedIn().empty());
    EXPECT_EQ(s->keys().keychain.service, QStringLiteral("app.tessaly.Tessaly"));

    // An unknown name and a wrong case both fall back to the default: "quality" is not "Quality".
    // In the opt-in list just the unknown entry is dropped, and the known one stays.
    prefs.set(QStringLiteral("corvane.ai.engine"), QStringLiteral("Turbo"));
    prefs.set(QStringLiteral("corvane.ai.priority"), QStringLiteral("quality"));
    prefs.set(QStringLiteral("selected_llm_provider"), QStringLiteral("OpenAI"));
    prefs.set(QStringLiteral("corvane.ai.optIn"), QStringList{QStringLiteral("DeepSeek"), QStringLiteral("Nobody")});
    s = make();
    EXPECT_EQ(s->engine(), CorvaneAIEngine::smart);
    EXPECT_EQ(s->priority(), CorvaneAIPriority::balanced);
    EXPECT_EQ(s->selectedProvider(), CorvaneProvider::openAI);
    EXPECT_EQ(s->optedIn(), std::set<CorvaneProvider>{CorvaneProvider::deepSeek});
}

TEST_F(SettingsTest, WritesThroughOptInsAndModels) {
    auto s = make();
    QSignalSpy spy(s.get(), &CorvaneAISettings::changed);
    s->setEngine(CorvaneAIEngine::custom);
    s->setPriority(CorvaneAIPriority::speed);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("corvane.ai.engine")), QStringLiteral("Custom Provider"));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("corvane.ai.priority")), QStringLiteral("Speed"));
    // A lower bound, as a change may be signalled more than once.
    EXPECT_GE(spy.count(), 2);

    // Selecting this provider also opts in to it, without a call to setOptIn.
    s->setSelectedProvider(CorvaneProvider::deepSeek);
    EXPECT_TRUE(s->isOptedIn(CorvaneProvider::deepSeek));
    EXPECT_EQ(prefs.stringArray(QStringLiteral("corvane.ai.optIn")), QStringList{QStringLiteral("DeepSeek")});
    s->setOptIn(CorvaneProvider::meta, true);
    s->setOptIn(CorvaneProvider::meta, false);
    EXPECT_EQ(s->selectedProvider(), CorvaneProvider::deepSeek);  // another provider: selection stays
    // A provider that is no longer opted in can't remain selected, so the selection returns to the
    // default and is stored that way.
    s->setOptIn(CorvaneProvider::deepSeek, false);
    EXPECT_EQ(s->selectedProvider(), CorvaneProvider::groq);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("selected_llm_provider")), QStringLiteral("Groq (Free)"));

    const int before = s->revision();
    // A blank name stores the default model instead of empty text, and the revision goes up by
    // exactly one.
    s->setModel(QStringLiteral("   "), CorvaneProvider::groq);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("llm_model_Groq (Free)")), corvane::defaultModel(CorvaneProvider::groq));
    EXPECT_EQ(s->revision(), before + 1);
    s->setModel(QStringLiteral(" custom-model\n"), CorvaneProvider::openAI);
    EXPECT_EQ(s->storedModel(CorvaneProvider::openAI), QStringLiteral("custom-model"));
    // No model was stored for this provider, so the default is answered.
    EXPECT_EQ(s->storedModel(CorvaneProvider::mistral), corvane::defaultModel(CorvaneProvider::mistral));
}

TEST_F(SettingsTest, ConnectedProvidersInCatalogueOrder) {
    auto s = make();
    EXPECT_TRUE(s->connectedProviders().empty());
    keychain
        .saveAsync(QStringLiteral("app.tessaly.Tessaly"), QString::fromLatin1(CorvaneAIKeys::kRelayCredentialAccount),
                   "relay12345")
        .waitForFinished();
    // No key was set for it; the hosted relay's credential alone makes it connected.
    EXPECT_EQ(s->connectedProviders(), std::vector<CorvaneProvider>{CorvaneProvider::cloudflare});

    s->keys().setKey(QStringLiteral("g"), CorvaneProvider::groq);
    s->keys().setKey(QStringLiteral("o"), CorvaneProvider::openAI);
    s->keys().setKey(QStringLiteral("ok"), CorvaneProvider::ollamaLocal);
    // The keys were set in another order, so the order here is the catalogue's. The local server
    // is missing in spite of its key, because no host is attached yet.
    EXPECT_EQ(s->connectedProviders(), (std::vector<CorvaneProvider>{CorvaneProvider::openAI, CorvaneProvider::groq,
                                                                     CorvaneProvider::cloudflare}));

    {
        CorvaneTSHost host;
        // The lookup refers to s, which was created earlier and so outlives the host.
        host.setKeyLookup([&](CorvaneProvider p) { return s->keys().key(p); });
        s->setHost(&host);
        prefs.set(CorvaneTSHost::ollamaUseCloudKey(), true);  // Ollama in cloud mode with a key
        // Cloud mode and the key stored above together connect it, which makes four with the three
        // cloud providers.
        EXPECT_EQ(s->connectedProviders().back(), CorvaneProvider::ollamaLocal);
        EXPECT_EQ(s->connectedProviders().size(), 4u);  // LM Studio is not healthy
    }
    // The host is held weakly: once it is gone the local servers are not connected.
    EXPECT_EQ(s->host(), nullptr);
    // The key and the cloud setting are both still there; losing the host is enough to take the
    // local server off the list.
    EXPECT_EQ(s->connectedProviders().size(), 3u);
}

// The keys are kept between requests: every way a key comes or goes is seen at once.
TEST_F(SettingsTest, KeptKeysFollowEveryChange) {
    // Each step reads before and after a change, so a remembered key, or a remembered absence of
    // one, would show up as a wrong answer.
    auto s = make();
    EXPECT_EQ(s->apiKey(CorvaneProvider::openAI), QString());
    s->keys().setKey(QStringLiteral("sk-one"), CorvaneProvider::openAI);
    EXPECT_EQ(s->apiKey(CorvaneProvider::openAI), QStringLiteral("sk-one"));
    s->keys().setKey(QStringLiteral("sk-two"), CorvaneProvider::openAI);
    EXPECT_EQ(s->apiKey(CorvaneProvider::openAI), QStringLiteral("sk-two"));
    EXPECT_EQ(s->connectedProviders(), std::vector<CorvaneProvider>{CorvaneProvider::openAI});

    // Saved straight into the keychain, past the key store.
    keychain.saveAsync(QStringLiteral("app.tessaly.Tessaly"), CorvaneAIKeys::account(CorvaneProvider::mistral), "m-1")
        .waitForFinished();
    EXPECT_EQ(s->connectedProviders(),
              (std::vector<CorvaneProvider>{CorvaneProvider::openAI, CorvaneProvider::mistral}));

    s->keys().setKey(QString(), CorvaneProvider::openAI);
    EXPECT_EQ(s->apiKey(CorvaneProvider::openAI), QString());
    EXPECT_EQ(s->connectedProviders(), std::vector<CorvaneProvider>{CorvaneProvider::mistral});

    // A plain-text key an older version left in the preferences.
    CorvaneAIKeys keys = s->keys();
    keys.legacyDefaults = [](CorvaneProvider p) { return CorvaneTSHost::legacyKeyNames(p); };
    s->setKeys(keys);
    // This read finds nothing, which could be remembered. The next one must still see the
    // plain-text key that is written in between.
    EXPECT_EQ(s->apiKey(CorvaneProvider::groq), QString());
    prefs.set(CorvaneTSHost::legacyKeyNames(CorvaneProvider::groq).first(), QStringLiteral("gsk-old"));
    EXPECT_EQ(s->apiKey(CorvaneProvider::groq), QStringLiteral("gsk-old"));
    EXPECT_EQ(s->connectedProviders(), (std::vector<CorvaneProvider>{CorvaneProvider::groq, CorvaneProvider::mistral}));

    // Another keychain behind the key store.
    ts::Keychain other{std::make_shared<ts::MemoryKeychainBackend>()};
    keys = s->keys();
    keys.keychain.keychain = &other;
    // Without the old names no plain-text copy can stand in for a key, so the list shows what the
    // empty keychain holds and nothing else.
    keys.legacyDefaults = nullptr;
    s->setKeys(keys);
    EXPECT_TRUE(s->connectedProviders().empty());
    // The keychain's backend swapped: what it held before is forgotten.
    keychain.setBackend(std::make_shared<ts::MemoryKeychainBackend>());
    keys.keychain.keychain = &keychain;
    s->setKeys(keys);
    // "m-1" was saved in the first backend. Getting it here would mean that the keychain still
    // answered from memory after the swap.
    EXPECT_EQ(s->apiKey(CorvaneProvider::mistral), QString());
}

TEST_F(SettingsTest, MigrationMovesOlderChoicesOnce) {
    // This older value carries two choices in one: the on-device engine and private-only
    // processing.
    prefs.set(QStringLiteral("tessaly_ai_engine"), QStringLiteral("onDevice"));
    prefs.set(QStringLiteral("tessaly_ai_priority"), QStringLiteral("Quality"));
    // Already under the current name, so the migration has to leave it as it is.
    prefs.set(QStringLiteral("llm_model_OpenAI"), QStringLiteral("custom-stays"));
    auto s = make();
    s->migrateLegacySettings(legacy());
    EXPECT_EQ(s->engine(), CorvaneAIEngine::apple);
    EXPECT_TRUE(s->privateOnly());
    EXPECT_EQ(s->priority(), CorvaneAIPriority::quality);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("llm_model_OpenAI")), QStringLiteral("custom-stays"));
    // This mark makes the second run below a no-op, even though the older priority has changed in
    // the meantime.
    EXPECT_EQ(prefs.boolValue(QStringLiteral("corvane.ai.migrated.v1")), true);

    // A second run changes nothing.
    prefs.set(QStringLiteral("tessaly_ai_priority"), QStringLiteral("Speed"));
    s->migrateLegacySettings(legacy());
    EXPECT_EQ(s->priority(), CorvaneAIPriority::quality);
}

TEST_F(SettingsTest, MigrationKeepsNewerEngineAndReadsPrivateOnlyAsBoolean) {
    // A value under the current name wins, so the older engine set on the next line is ignored.
    prefs.set(QStringLiteral("corvane.ai.engine"), QStringLiteral("Google Gemini"));
    prefs.set(QStringLiteral("tessaly_ai_engine"), QStringLiteral("Apple Intelligence"));
    prefs.set(QStringLiteral("tessaly_ai_priority"), QStringLiteral("speed"));  // not exact: ignored
    // Stored as a number: 1 has to count as true.
    prefs.set(QStringLiteral("tessaly_private_processing"), 1);
    auto s = make();
    CorvaneLegacySettings l = legacy();
    // Adds old names for the provider and the models to the standard set, to cover the parts of
    // the migration that the test above leaves out.
    l.providerKey = QStringLiteral("old_provider");
    prefs.set(QStringLiteral("old_provider"), QStringLiteral("DeepSeek"));
    l.modelKey = [](CorvaneProvider p) -> QString { return QStringLiteral("old_model_") + corvane::displayName(p); };
    prefs.set(QStringLiteral("old_model_Mistral AI"), QStringLiteral("mistral-tiny-old"));
    s->migrateLegacySettings(l);
    EXPECT_EQ(s->engine(), CorvaneAIEngine::gemini);
    EXPECT_EQ(s->priority(), CorvaneAIPriority::balanced);
    EXPECT_TRUE(s->privateOnly());
    EXPECT_EQ(s->selectedProvider(), CorvaneProvider::deepSeek);
    // The migrated provider is opted in as well, just as when it is selected by hand.
    EXPECT_TRUE(s->isOptedIn(CorvaneProvider::deepSeek));
    // An old model name goes through currentModel before it is stored, so the expected value is
    // computed the same way instead of being written out here.
    EXPECT_EQ(prefs.stringValue(QStringLiteral("llm_model_Mistral AI")),
              corvane::currentModel(CorvaneProvider::mistral, QStringLiteral("mistral-tiny-old")));

    // "Apple Intelligence" gives the on-device engine and leaves private-only alone.
    ts::Preferences other(ts::test::homeFolder() + QStringLiteral("/other.json"));
    // Separate preferences, since those above already carry a newer engine and the mark of a
    // finished migration.
    other.set(QStringLiteral("tessaly_ai_engine"), QStringLiteral("Apple Intelligence"));
    CorvaneAISettings second(other);
    second.migrateLegacySettings(legacy());
    EXPECT_EQ(second.engine(), CorvaneAIEngine::apple);
    // Checks that the entry is absent, not merely false: the migration must not write a choice the
    // user didn't make.
    EXPECT_FALSE(other.contains(QStringLiteral("corvane.ai.privateOnly")));
}
