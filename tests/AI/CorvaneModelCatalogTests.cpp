/*
 * Checks how the catalogue fetches each provider's model list, stores it with its date in the
 * preferences, and decides when a list is old enough to fetch again. The settings supply the key
 * and the address; the transport sends the request to a local fake server, and a usable reply
 * replaces the stored list and date. A failed or empty reply leaves both as they were. Time is a
 * variable that the tests move by hand, so ageing needs no waiting.
 */
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace model_catalog_tests {

// Builds a body such as {"data":[{"id":"a"},{"id":"b"}]}. The entries carry no creation time.
QByteArray openAIList(const QStringList& ids) {
    QJsonArray data;
    for (const QString& id : ids) data.append(QJsonObject{{QStringLiteral("id"), id}});
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// Members are built from top to bottom and destroyed in reverse, so the keychain follows its
// backend, and the settings and the catalogue follow the preferences they use.
struct CatalogTest : testing::Test {
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::Preferences& prefs = ts::Preferences::standard();  // the endpoint settings live here
    std::unique_ptr<FakeProviderServer> server = std::make_unique<FakeProviderServer>();
    CorvaneAISettings settings{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

    void SetUp() override {
        // This is a copy, so the change takes effect only when it is handed back with setKeys().
        // It directs key lookups to the fixture's in-memory keychain.
        CorvaneAIKeys keys = settings.keys();
        keys.keychain.keychain = &keychain;
        settings.setKeys(keys);
        // The catalogue asks this function for the time, so assigning to the clock member is
        // enough to make lists age.
        catalog.setClockForTesting([this] { return clock; });
        // Each test has its own server with its own address, so the addresses must be written
        // afresh before each one.
        for (CorvaneProvider p : {CorvaneProvider::openAI, CorvaneProvider::groq})
            prefs.set(corvane::endpoints::apiBaseKey(p), server->baseURL());
    }
    // Waits for the fetch to end. The result is the fetched list, or an empty one when nothing
    // usable came, even if an older list is still stored.
    QStringList refresh(CorvaneProvider p) { return ts::test::run(catalog.refresh(p, &settings)); }
};

}  // namespace model_catalog_tests
using namespace model_catalog_tests;

TEST_F(CatalogTest, FetchesStoresAndKeepsTheLastGoodList) {
    EXPECT_TRUE(refresh(CorvaneProvider::openAI).isEmpty());  // no key: no request
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_EQ(catalog.updatedAt(CorvaneProvider::openAI), std::nullopt);

    settings.keys().setKey(QStringLiteral("sk-test"), CorvaneProvider::openAI);
    server->enqueue({200, openAIList({QStringLiteral("gpt-chat-1"), QStringLiteral("gpt-chat-2")})});
    const QStringList fetched = refresh(CorvaneProvider::openAI);
    EXPECT_TRUE(fetched.contains(QStringLiteral("gpt-chat-1")));
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests()[0].method, QByteArray("GET"));
    EXPECT_EQ(server->requests()[0].path, QByteArray("/v1/models"));
    EXPECT_EQ(server->requests()[0].headers.value("authorization"), QByteArray("Bearer sk-test"));
    EXPECT_EQ(catalog.cachedModels(CorvaneProvider::openAI), fetched);
    EXPECT_EQ(catalog.updatedAt(CorvaneProvider::openAI), clock);
    EXPECT_TRUE(catalog.refreshing().empty());

    // A 200 that parses to no models, an error status and a server that is down all
    // leave the stored list and its date alone.
    const QDateTime first = clock;
    // Moves the time on, so that a date wrongly renewed by one of the failures would differ from
    // the first.
    clock = clock.addSecs(60);
    server->enqueue({200, openAIList({})});
    server->enqueue({500, QByteArray("oops")});
    EXPECT_TRUE(refresh(CorvaneProvider::openAI).isEmpty());
    EXPECT_TRUE(refresh(CorvaneProvider::openAI).isEmpty());
    // Both queued replies are used up by now; with the server destroyed, the third refresh finds
    // nobody at the address.
    server.reset();
    EXPECT_TRUE(refresh(CorvaneProvider::openAI).isEmpty());
    EXPECT_TRUE(catalog.refreshing().empty());
    EXPECT_EQ(catalog.cachedModels(CorvaneProvider::openAI), fetched);
    EXPECT_EQ(prefs.dateValue(CorvaneModelCatalog::cacheDateKey(CorvaneProvider::openAI)), first);

    // After a restart the stored date decides.
    CorvaneModelCatalog restarted(prefs, std::make_unique<CorvaneNetworkTransport>());
    EXPECT_EQ(restarted.updatedAt(CorvaneProvider::openAI), first);
    EXPECT_EQ(restarted.cachedModels(CorvaneProvider::openAI), fetched);
}

TEST_F(CatalogTest, LocalServerAddressLosesItsSlashes) {
    CorvaneTSHost host;
    // With the slash left in place, the joined address would have the path //api/tags instead of
    // /api/tags.
    const QString base = server->baseURL() + QStringLiteral("/");
    host.setLocalServerSource({[base](CorvaneProvider) { return base; }, [](CorvaneProvider) { return true; }});
    // No key is found for any provider, yet the local server is still asked, and the request then
    // carries no authorization header.
    host.setKeyLookup([](CorvaneProvider) { return QString(); });
    settings.setHost(&host);
    server->enqueue({200, QByteArray(R"({"models":[{"name":"llama3:8b"}]})")});
    EXPECT_EQ(refresh(CorvaneProvider::ollamaLocal), QStringList{QStringLiteral("llama3:8b")});
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests()[0].path, QByteArray("/api/tags"));
    EXPECT_FALSE(server->requests()[0].headers.contains("authorization"));
}

TEST_F(CatalogTest, RefreshAllFetchesOnlyStaleListsUnlessForced) {
    settings.keys().setKey(QStringLiteral("sk-o"), CorvaneProvider::openAI);
    settings.keys().setKey(QStringLiteral("gsk-g"), CorvaneProvider::groq);
    // A default reply answers each request, so the request counts below do not depend on how many
    // replies were queued.
    server->setDefaultReply(
        {200, openAIList({QStringLiteral("gpt-chat-1"), QStringLiteral("llama-3.3-70b-versatile")})});

    ts::test::run(catalog.refreshAll(false, &settings));  // never fetched: both, in catalogue order
    EXPECT_FALSE(catalog.cachedModels(CorvaneProvider::groq).isEmpty());
    ASSERT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->requests()[0].headers.value("authorization"), QByteArray("Bearer sk-o"));
    EXPECT_EQ(server->requests()[1].path, QByteArray("/openai/v1/models"));

    // One second short of a day: the lists still count as fresh, and no request is sent.
    clock = clock.addSecs(86399);
    ts::test::run(catalog.refreshAll(false, &settings));
    EXPECT_EQ(server->requests().size(), 2);
    // At exactly 86,400 seconds both lists are stale, so the count rises from 2 to 4 and their
    // dates move to the present time.
    clock = clock.addSecs(1);
    ts::test::run(catalog.refreshAll(false, &settings));
    EXPECT_EQ(server->requests().size(), 4);

    // The lists were fetched at this very clock time, so only the force flag can explain the two
    // further requests.
    ts::test::run(catalog.refreshAll(true, &settings));
    EXPECT_EQ(server->requests().size(), 6);
}
