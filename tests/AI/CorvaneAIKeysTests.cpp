/*
 * Checks where secrets are kept, how older copies are found, and when those copies may be removed.
 * The fixture puts an in-memory backend behind a real Keychain, so a test can lock it, make it
 * fail or fill it unseen, and it collects the log to show that secrets stay out of it.
 * CorvaneAIKeys looks up provider keys and takes over older plain-text entries and accounts;
 * KeychainManager does the like for other secrets and for a companion app's items. The rule in
 * both is that a copy goes away once the keychain has the secret, not before. All tests but the
 * last may wait for the keychain.
 */
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace ai_keys_tests {

constexpr const char* kService = "app.tessaly.Tessaly";

// Members are built in this order and destroyed in reverse: backend must exist before keychain,
// which is made from it, and asWorker goes last, so the permission to wait covers the others'
// destruction.
struct KeysTest : testing::Test {
    // The lookups run here as on the keychain thread, where they may wait (the UI
    // thread's side is the last test).
    std::optional<ts::Keychain::UiThreadCallsAllowed> asWorker{std::in_place};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/keys.json")};
    QStringList logLines;

    void SetUp() override {
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level, const QString& line) { logLines.append(line); });
    }
    // The sink captures this, so it must be removed before the fixture goes; a later log line
    // would otherwise write to a destroyed list.
    void TearDown() override { TSAppLogger::setSinkForTesting({}); }

    // The returned store points to the fixture's keychain and preferences and must not outlive
    // them. Another service name gives a store that sees other items in the same keychain.
    CorvaneAIKeys keys(const QString& service = QString::fromLatin1(kService)) {
        CorvaneAIKeys k;
        k.keychain = CorvaneKeychain{service, &keychain};
        k.preferences = &prefs;
        // Supplies the preference names under which a provider's key was once kept as plain text,
        // in the order in which they are consulted.
        k.legacyDefaults = [](CorvaneProvider p) { return CorvaneTSHost::legacyKeyNames(p); };
        return k;
    }
    // Reads the raw bytes past the key store. To check that an item is gone the tests use
    // notFound(), since empty data may also be an item that was saved empty.
    QByteArray item(const QString& account, const QString& service = QString::fromLatin1(kService)) {
        return keychain.read(service, account).data;
    }
};

}  // namespace ai_keys_tests
using namespace ai_keys_tests;

// The account is "llm_key_" and the display name in lower case with spaces as underscores,
// brackets kept: "Groq (Free)" gives "llm_key_groq_(free)". Changing a display name would
// therefore cut users off from the keys they have stored.
TEST_F(KeysTest, AccountsFollowTheDisplayName) {
    EXPECT_EQ(CorvaneAIKeys::account(CorvaneProvider::groq), QStringLiteral("llm_key_groq_(free)"));
    EXPECT_EQ(CorvaneAIKeys::account(CorvaneProvider::googleGemini), QStringLiteral("llm_key_google_gemini"));
    EXPECT_EQ(CorvaneAIKeys::account(CorvaneProvider::lmStudio), QStringLiteral("llm_key_lm_studio_(local)"));
    EXPECT_EQ(CorvaneAIKeys::account(CorvaneProvider::cloudflare), QStringLiteral("llm_key_cloudflare_workers_ai"));
}

TEST_F(KeysTest, SetKeyTrimsAndEmptyDeletes) {
    const CorvaneAIKeys k = keys();
    k.setKey(QStringLiteral("  sk-abc\n"), CorvaneProvider::openAI);
    EXPECT_EQ(item(QStringLiteral("llm_key_openai")), QByteArray("sk-abc"));
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QStringLiteral("sk-abc"));
    // Trimming comes first, so white space alone counts as empty and deletes the item instead of
    // storing a blank key.
    k.setKey(QStringLiteral(" \n"), CorvaneProvider::openAI);
    EXPECT_TRUE(keychain.read(QString::fromLatin1(kService), QStringLiteral("llm_key_openai")).notFound());
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QString());

    // An empty item counts as no key.
    keychain.save(QString::fromLatin1(kService), QStringLiteral("llm_key_openai"), QByteArray());
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QString());
    EXPECT_TRUE(logLines.join(u'\n').indexOf(QStringLiteral("sk-abc")) < 0);
}

TEST_F(KeysTest, PlainTextKeysMoveIntoTheKeychainOnFirstRead) {
    const CorvaneAIKeys k = keys();
    // The second name is written first, which shows that the order of the list decides and not the
    // order of writing.
    prefs.set(QStringLiteral("groq (free)_api_key"), QStringLiteral("gsk_second"));
    prefs.set(QStringLiteral("llm_api_key_Groq (Free)"), QStringLiteral("gsk_first"));
    EXPECT_EQ(k.key(CorvaneProvider::groq), QStringLiteral("gsk_first"));
    EXPECT_EQ(item(QStringLiteral("llm_key_groq_(free)")), QByteArray("gsk_first"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("llm_api_key_Groq (Free)")));
    EXPECT_TRUE(prefs.contains(QStringLiteral("groq (free)_api_key")));  // never consulted
    // Answered from the keychain now. Had the move failed, this read would fall through to the
    // second name and give "gsk_second".
    EXPECT_EQ(k.key(CorvaneProvider::groq), QStringLiteral("gsk_first"));

    // Only when the first name holds nothing is the second consulted.
    prefs.set(QStringLiteral("llm_api_key_OpenAI"), QString());
    prefs.set(QStringLiteral("openai_api_key"), QStringLiteral("sk-old"));
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QStringLiteral("sk-old"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("openai_api_key")));

    // A locked store keeps the plain-text copy where it is, rather than lose it.
    prefs.set(QStringLiteral("llm_api_key_Anthropic"), QStringLiteral("sk-ant"));
    backend->setLocked(true);
    // With the store locked the key can't be saved, but the caller still gets it from the
    // preferences. The copy is removed by the first read after unlocking, once the save has
    // worked.
    EXPECT_EQ(k.key(CorvaneProvider::anthropic), QStringLiteral("sk-ant"));
    EXPECT_TRUE(prefs.contains(QStringLiteral("llm_api_key_Anthropic")));
    backend->setLocked(false);
    EXPECT_EQ(k.key(CorvaneProvider::anthropic), QStringLiteral("sk-ant"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("llm_api_key_Anthropic")));

    // Clearing a key also removes an old plain-text copy, so the key stays gone.
    prefs.set(QStringLiteral("mistral ai_api_key"), QStringLiteral("m-old"));
    // If the copy were left, the next read would take "m-old" for a key still to be moved and
    // bring it back.
    k.setKey(QString(), CorvaneProvider::mistral);
    EXPECT_EQ(k.key(CorvaneProvider::mistral), QString());

    // Two prefixes are needed: "gsk_first" contains "sk_" but not "sk-", so the first check would
    // miss it.
    for (const QString& line : logLines) {
        EXPECT_FALSE(line.contains(QStringLiteral("sk-")));
        EXPECT_FALSE(line.contains(QStringLiteral("gsk_")));
    }
}

TEST_F(KeysTest, LegacyAccountsAndTheHostedRelayCredential) {
    CorvaneAIKeys k = keys();
    // The same old account is given for every provider. It has to be deleted before the Cloudflare
    // checks below, or they would find "xai-123" there.
    k.legacyAccounts = [](CorvaneProvider) { return QStringList{QStringLiteral("old_account")}; };
    keychain.save(QString::fromLatin1(kService), QStringLiteral("old_account"), "xai-123");
    EXPECT_EQ(k.key(CorvaneProvider::xai), QStringLiteral("xai-123"));
    EXPECT_EQ(item(QStringLiteral("llm_key_xai_grok")), QByteArray("xai-123"));
    EXPECT_EQ(item(QStringLiteral("old_account")), QByteArray("xai-123"));  // left in place
    // Clearing a key deletes the old account as well; left in place, it would supply the key again
    // on the next read.
    k.setKey(QString(), CorvaneProvider::xai);
    EXPECT_TRUE(keychain.read(QString::fromLatin1(kService), QStringLiteral("old_account")).notFound());

    EXPECT_EQ(k.key(CorvaneProvider::cloudflare), QString());
    keychain.save(QString::fromLatin1(kService), QString::fromLatin1(CorvaneAIKeys::kRelayCredentialAccount),
                  "relay12345");
    // Without a key of its own this provider falls back on the relay credential. The fallback
    // holds for neither another provider nor another service, as the next two checks show.
    EXPECT_EQ(k.key(CorvaneProvider::cloudflare), QStringLiteral("relay12345"));
    EXPECT_EQ(k.key(CorvaneProvider::openRouter), QString());
    keychain.save(QStringLiteral("app.tests"), QString::fromLatin1(CorvaneAIKeys::kRelayCredentialAccount),
                  "relay12345");
    EXPECT_EQ(keys(QStringLiteral("app.tests")).key(CorvaneProvider::cloudflare), QString());
}

TEST_F(KeysTest, KeychainManagerReadsSavesDeletesAndTakesFallbackCopies) {
    KeychainManager manager(QString::fromLatin1(kService), QStringLiteral("app.tessaly.Parchly"), keychain, prefs);
    EXPECT_TRUE(manager.save(QStringLiteral("pdf-secret"), QStringLiteral("export_pdf_password")));
    EXPECT_EQ(manager.read(QStringLiteral("export_pdf_password")), QStringLiteral("pdf-secret"));

    // A failed save keeps the old secret.
    backend->setFailing(true);
    // The failure is reported through the return value, and the old item must not be deleted ahead
    // of the new save, or it would be lost here.
    EXPECT_FALSE(manager.save(QStringLiteral("new"), QStringLiteral("export_pdf_password")));
    backend->setFailing(false);
    EXPECT_EQ(manager.read(QStringLiteral("export_pdf_password")), QStringLiteral("pdf-secret"));

    EXPECT_TRUE(manager.remove(QStringLiteral("export_pdf_password")));
    // Removing what isn't there counts as success, since the outcome is the one asked for.
    EXPECT_TRUE(manager.remove(QStringLiteral("never_there")));
    EXPECT_EQ(manager.read(QStringLiteral("export_pdf_password")), std::nullopt);

    // An empty item of its own reads as the empty text.
    keychain.save(QString::fromLatin1(kService), QStringLiteral("empty"), QByteArray());
    EXPECT_EQ(manager.read(QStringLiteral("empty")), QString());

    // A fallback copy is Base64 text under "kcfb_" and the account. It is consulted here because
    // the item itself was removed above; reading it moves it into the keychain.
    prefs.set(QStringLiteral("kcfb_export_pdf_password"), QString::fromLatin1(QByteArray("copied").toBase64()));
    prefs.set(QStringLiteral("kcfb_bad"), QStringLiteral("%%%"));
    EXPECT_EQ(manager.read(QStringLiteral("export_pdf_password")), QStringLiteral("copied"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("kcfb_export_pdf_password")));
    EXPECT_EQ(item(QStringLiteral("export_pdf_password")), QByteArray("copied"));
    // "%%%" is not Base64, so the read finds nothing, and the copy stays because nothing was
    // moved. deleteAll below removes it all the same.
    EXPECT_EQ(manager.read(QStringLiteral("bad")), std::nullopt);
    EXPECT_TRUE(prefs.contains(QStringLiteral("kcfb_bad")));

    // Everything of the service goes, the AI keys with it.
    keys().setKey(QStringLiteral("sk-1"), CorvaneProvider::openAI);
    manager.deleteAll();
    EXPECT_EQ(keys().key(CorvaneProvider::openAI), QString());
    EXPECT_FALSE(prefs.contains(QStringLiteral("kcfb_bad")));
    EXPECT_FALSE(logLines.join(u'\n').contains(QStringLiteral("pdf-secret")));
}

TEST_F(KeysTest, CompanionItemsMoveOnceAndOnlyWhenTheStoreAnswers) {
    const QString legacy = QStringLiteral("app.tessaly.Parchly");
    keychain.save(legacy, QStringLiteral("export_pdf_password"), "from-companion");
    // These two bytes are not valid UTF-8, so the item can't pass through the move as text. The
    // emptied account list below shows that it doesn't hold the move up.
    keychain.save(legacy, QStringLiteral("binary"), QByteArray("\xff\xfe", 2));

    backend->setLocked(true);
    // The constructor does the move, so a temporary is enough. The locked store gives no answer,
    // and the mark must stay unset, or the companion's items would never be moved.
    KeychainManager(QString::fromLatin1(kService), legacy, keychain, prefs);
    backend->setLocked(false);
    EXPECT_FALSE(prefs.contains(QString::fromLatin1(KeychainManager::kMigratedKey)));

    KeychainManager manager(QString::fromLatin1(kService), legacy, keychain, prefs);
    EXPECT_EQ(manager.read(QStringLiteral("export_pdf_password")), QStringLiteral("from-companion"));
    EXPECT_TRUE(keychain.accounts(legacy).accounts.isEmpty());
    EXPECT_EQ(prefs.boolValue(QString::fromLatin1(KeychainManager::kMigratedKey)), true);

    // The mark alone decides: an item that turns up after the move stays with the companion.
    keychain.save(legacy, QStringLiteral("later"), "new");
    KeychainManager again(QString::fromLatin1(kService), legacy, keychain, prefs);
    EXPECT_EQ(again.read(QStringLiteral("later")), std::nullopt);
    EXPECT_EQ(keychain.accounts(legacy).accounts, QStringList{QStringLiteral("later")});
}

// On the UI thread nothing waits: a key not read yet answers empty at once (never the
// plain-text copy, which must not replace what the keyring may hold), and once it has
// arrived the copy that remains moves into the keychain in the background.
TEST_F(KeysTest, OnTheUiThreadAKeyNotReadYetIsNeitherWaitedForNorReplaced) {
    // From here on the calls follow the UI thread's rules, so the stored items are read with
    // readAsync.
    asWorker.reset();
    const CorvaneAIKeys k = keys();
    // Saved in the backend directly, so the Keychain object has not seen the key and its first
    // read must fetch it.
    backend->save(QString::fromLatin1(kService), QStringLiteral("llm_key_openai"), "sk-keyring");
    prefs.set(QStringLiteral("llm_api_key_OpenAI"), QStringLiteral("sk-stale"));
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QString());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !k.key(CorvaneProvider::openAI).isEmpty(); }));
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QStringLiteral("sk-keyring"));

    prefs.set(QStringLiteral("llm_api_key_Anthropic"), QStringLiteral("sk-ant"));
    EXPECT_EQ(k.key(CorvaneProvider::anthropic), QString());
    // Lets the pending read finish. The keyring is then known to hold no such key, which is what
    // allows the plain-text copy to be used.
    ts::test::drainKeychainThread();
    EXPECT_EQ(k.key(CorvaneProvider::anthropic), QStringLiteral("sk-ant")) << "the copy, once the keyring has none";
    // The move runs in the background, so the copy disappears some time after the key was first
    // answered; hence the polling.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !prefs.contains(QStringLiteral("llm_api_key_Anthropic")); }));
    EXPECT_EQ(keychain.readAsync(QString::fromLatin1(kService), QStringLiteral("llm_key_anthropic")).result().data,
              QByteArray("sk-ant"));

    k.setKey(QStringLiteral("sk-new"), CorvaneProvider::openAI);
    EXPECT_EQ(k.key(CorvaneProvider::openAI), QStringLiteral("sk-new")) << "at once";
    EXPECT_EQ(keychain.readAsync(QString::fromLatin1(kService), QStringLiteral("llm_key_openai")).result().data,
              QByteArray("sk-new"));
}
