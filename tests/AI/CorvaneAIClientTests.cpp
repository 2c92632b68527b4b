/*
 * Runs the AI client against fake provider servers on this machine and checks both what it returns
 * and what it sends. A shared fixture wires preferences, an in-memory keychain, settings, model
 * catalog and usage log into one client. A test typically queues replies, runs a request to its
 * end, then compares the response with the requests the servers received, the last route report
 * and the usage log. The order matters: replies and settings have to be in place before the
 * request starts. Later tests swap the transport, the device conditions or the host adapter to
 * reach cases the two servers alone cannot produce.
 */
#include "Tessaly/AI/CorvaneAIClient.h"

#include "System/Foundation/Errors.h"
#include "System/Keychain/Keychain.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "tests/AI/Caught.h"
#include "tests/AI/FakeProviderServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>
#include <gtest/gtest.h>

namespace ai_client_tests {

using P = CorvaneProvider;

// Default-constructed conditions count as online; tests that need the opposite clear isOnline
// themselves. It is a plain function so that it can be handed straight to setConditions.
CorvaneDeviceConditions online() { return CorvaneDeviceConditions{}; }

// Groq (selected by default) and OpenAI point at two fake servers; consent given; no
// host adapter, so the device model is unavailable and the plan is [Groq, OpenAI].
struct EngineTest : testing::Test {
    // Members are built in the order they are declared, and the order carries the dependencies:
    // prefs comes before the settings, catalog and usage log that take it, and the client comes
    // last because it takes those three. Destruction runs in reverse, so the client goes before
    // what it was built on.
    ts::Preferences& prefs = ts::Preferences::standard();
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    FakeProviderServer groq;
    FakeProviderServer openAI;
    CorvaneAISettings settings{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient client{settings, catalog, usage};

    // The keys object is taken out, pointed at the in-memory keychain and put back before setKey
    // is called. With the steps the other way round, the test keys would be written through
    // whatever keychain the settings started with.
    void SetUp() override {
        CorvaneAIKeys keys = settings.keys();
        keys.keychain.keychain = &keychain;
        settings.setKeys(keys);
        // The base addresses are read from preferences, so overriding them here sends the client's
        // own request code to the fake servers without replacing its transport.
        prefs.set(corvane::endpoints::apiBaseKey(P::groq), groq.baseURL());
        prefs.set(corvane::endpoints::apiBaseKey(P::openAI), openAI.baseURL());
        settings.keys().setKey(QStringLiteral("gsk-test"), P::groq);
        settings.keys().setKey(QStringLiteral("sk-test"), P::openAI);
        prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
        client.setConditions(online);
        // In milliseconds. It keeps tests that run into a retry short; those that measure or
        // interrupt the pause set their own value.
        client.setRetryDelayForTesting(20);
    }

    // Only the prompt is filled in and the other fields keep their defaults. Tests that need a
    // provider, task or system text change the returned copy.
    static CorvaneAIClient::Request request(QString prompt = QStringLiteral("Summarise my week")) {
        CorvaneAIClient::Request r;
        r.prompt = std::move(prompt);
        return r;
    }
    // Uses at() so that a route that was never logged fails the test instead of reading as a row
    // of zeros.
    const CorvaneAIUsage::Stats& stats(const QString& route) { return usage.stats().at(route); }
    // Takes the last message because system text, when there is some, travels first in the list. A
    // missing field gives an empty string, so a malformed request shows up as a failed comparison.
    static QString lastUserText(const FakeProviderServer::Request& r) {
        return r.json()[QStringLiteral("messages")].toArray().last()[QStringLiteral("content")].toString();
    }
};

}  // namespace ai_client_tests
using namespace ai_client_tests;

// One refused key must leave matching traces in four places: the response, the route report, the
// per-route stats and the recent list. Groq is tried first as the selected provider, and OpenAI
// answers as the second step of the same plan.
TEST_F(EngineTest, FailsOverInPlanOrderAndAccountsEveryAttempt) {
    groq.enqueue(FakeProviderServer::status(401, "{\"error\":{\"message\":\"bad key\"}}"));
    openAI.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("Your week was busy."), std::pair{12, 34})});

    const auto response = ts::test::run(client.ask(request()));
    EXPECT_EQ(response.text, QStringLiteral("Your week was busy."));
    EXPECT_EQ(response.route, CorvaneRoute::provider(P::openAI));
    EXPECT_EQ(response.model, corvane::defaultModel(P::openAI));
    EXPECT_EQ(response.usage, (CorvaneTokenUsage{12, 34}));
    EXPECT_FALSE(response.fromDemo);
    EXPECT_EQ(groq.requests().size(), 1);  // 401: no retry
    ASSERT_EQ(openAI.requests().size(), 1);
    EXPECT_EQ(openAI.requests()[0].headers.value("authorization"), "Bearer sk-test");
    EXPECT_EQ(lastUserText(openAI.requests()[0]), QStringLiteral("Summarise my week"));

    ASSERT_TRUE(client.lastRoute());
    EXPECT_EQ(client.lastRoute()->answeredBy, QStringLiteral("OpenAI"));
    EXPECT_EQ(client.lastRoute()->model, corvane::defaultModel(P::openAI));
    EXPECT_EQ(client.lastRoute()->reason, QStringLiteral("Failover: OpenAI"));
    EXPECT_EQ(client.lastRoute()->failures, QStringList{QStringLiteral("Groq: API key rejected")});
    // The report and the response must carry the same measured time, not two separate
    // measurements.
    EXPECT_EQ(client.lastRoute()->latencyMs, response.latencyMs);

    EXPECT_EQ(stats(QStringLiteral("Groq")).failures, 1);
    EXPECT_EQ(stats(QStringLiteral("OpenAI")).requests, 1);
    EXPECT_EQ(stats(QStringLiteral("OpenAI")).inputTokens, 12);  // as reported
    // The newest entry comes first: index 0 is OpenAI's answer and index 1 is Groq's earlier
    // failure.
    ASSERT_EQ(usage.recent().size(), 2u);
    EXPECT_EQ(usage.recent()[1].detail, QStringLiteral("API key rejected"));
    // Saved once the request is over, at the next turn of the event loop.
    EXPECT_TRUE(ts::test::waitUntil([&] { return !usage.hasPendingSave(); }));
    // The stored bytes are compared with a fresh encoding of the live stats and recent list, so
    // the save must contain both attempts and not only the last one.
    EXPECT_EQ(prefs.dataValue(QString::fromLatin1(CorvaneAIUsage::kStorageKey)),
              ts::json::encode(CorvaneAIUsageSaved{usage.stats(), {usage.recent().begin(), usage.recent().end()}}));
    EXPECT_FALSE(client.isProcessing());
}

// Keys, endpoints and switches are kept between requests; a change to any of them is
// seen by the next request.
TEST_F(EngineTest, TheNextRequestSeesChangedKeysAndSettings) {
    // The prompt always holds a mail address, so one helper shows both which key was used and
    // whether masking was on.
    const auto ask = [&] { return ts::test::run(client.ask(request(QStringLiteral("Mail ann@example.com")))); };
    groq.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("ok"))});
    ask();
    ASSERT_EQ(groq.requests().size(), 1);
    EXPECT_EQ(groq.requests()[0].headers.value("authorization"), "Bearer gsk-test");
    EXPECT_EQ(lastUserText(groq.requests()[0]), QStringLiteral("Mail ⟦EMAIL_1⟧"));

    // A new key for Groq, masking off.
    settings.keys().setKey(QStringLiteral("gsk-changed"), P::groq);
    prefs.set(QString::fromLatin1(CorvaneRedactor::kMaskKey), false);
    groq.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("ok"))});
    ask();
    ASSERT_EQ(groq.requests().size(), 2);
    EXPECT_EQ(groq.requests()[1].headers.value("authorization"), "Bearer gsk-changed");
    EXPECT_EQ(lastUserText(groq.requests()[1]), QStringLiteral("Mail ann@example.com"));
    // With the preference absent, masking is on, as the first request of this test shows. Removing
    // it therefore restores the default instead of forcing a value.
    prefs.remove(QString::fromLatin1(CorvaneRedactor::kMaskKey));

    // Groq's key deleted: it leaves the plan; Groq's address moved: the next request goes there.
    settings.keys().setKey(QString(), P::groq);
    openAI.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("from OpenAI"))});
    EXPECT_EQ(ask().route, CorvaneRoute::provider(P::openAI));
    // The count stays at 2: without a key Groq is not even tried, so this differs from a failover
    // after a rejected call.
    EXPECT_EQ(groq.requests().size(), 2);
    FakeProviderServer moved;
    prefs.set(corvane::endpoints::apiBaseKey(P::groq), moved.baseURL());
    settings.keys().setKey(QStringLiteral("gsk-back"), P::groq);
    moved.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("moved"))});
    EXPECT_EQ(ask().text, QStringLiteral("moved"));
    ASSERT_EQ(moved.requests().size(), 1);
    EXPECT_EQ(moved.requests()[0].headers.value("authorization"), "Bearer gsk-back");
    // The old server still has its 2 requests, which proves that the new address replaced the old
    // one and was not tried in addition to it.
    EXPECT_EQ(groq.requests().size(), 2);

    // Consent withdrawn: no cloud request at all.
    prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), false);
    const auto refused = caughtFrom(client.ask(request())).as<CorvaneAIError>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), CorvaneAIError::Kind::cloudConsentRequired);
    EXPECT_EQ(moved.requests().size(), 1);
}

// Each row makes Groq fail in one way and lets OpenAI answer, so the request as a whole succeeds.
// What is under test is how often Groq was called, whether its model was put aside, and how the
// failure is worded.
TEST_F(EngineTest, RetriesOnlyPassingFaultsAndBacksOffMissingModelsAndQuotas) {
    // The requests field counts calls to Groq for one ask: 1 means no retry, 2 means the first try
    // plus a single retry. The backoff field tells whether the provider and model pair must be set
    // aside afterwards, and reason is the text that follows "Groq: " in the report.
    struct Row {
        int status;
        QByteArray body;
        int requests;
        bool backoff;
        const char* reason;
    };
    // The 429 rows share one reason but differ in backoff. A message with the word quota counts in
    // capitals too, while the RESOURCE_EXHAUSTED status counts only in exactly that spelling; a
    // plain per-minute limit sets nothing aside. No 429 is retried. Among the retried statuses is
    // 409, although its reason reads "HTTP 409" and not an outage.
    const std::vector<Row> rows{
        {400, "{}", 1, false, "HTTP 400"},
        {401, "{}", 1, false, "API key rejected"},
        {403, "{}", 1, false, "API key rejected"},
        {404, "{}", 1, true, "model not found"},
        {422, "{}", 1, false, "HTTP 422"},
        {429, "{\"error\":{\"message\":\"Too many requests per minute\"}}", 1, false, "rate limit or quota reached"},
        {429, "{\"error\":{\"message\":\"You exceeded your current QUOTA\"}}", 1, true, "rate limit or quota reached"},
        {429, "{\"error\":{\"status\":\"RESOURCE_EXHAUSTED\"}}", 1, true, "rate limit or quota reached"},
        {429, "{\"error\":{\"status\":\"resource_exhausted\"}}", 1, false, "rate limit or quota reached"},
        {500, "{}", 2, false, "provider outage"},
        {503, "", 2, false, "provider outage"},
        {409, "{}", 2, false, "HTTP 409"},
        // A status-200 reply that cannot be read is not retried.
        {200, "not json", 1, false, "unreadable answer"},
        {200, "{\"error\":{\"message\":\"Model is overloaded\"}}", 1, false, "Model is overloaded"},
    };
    // Backoff entries are keyed by route name and model joined with a bar. The route name here is
    // "Groq (Free)", unlike the short "Groq" used in failure lines and stats.
    const QString key = QStringLiteral("Groq (Free)|") + corvane::defaultModel(P::groq);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        SCOPED_TRACE(row.body.constData());
        // Entries left by an earlier row, such as the 404 one, would keep Groq out of the next
        // plan, and that row would then count 0 requests.
        client.setBackoff({});
        // The server's list grows over all rows, so each row is judged by the difference.
        const qsizetype before = groq.requests().size();
        // Set as the default reply, not queued, so that the first try and a possible retry get the
        // same failure. A single queued reply would cover only the first try.
        groq.setDefaultReply(FakeProviderServer::status(row.status, row.body));
        openAI.enqueue(FakeProviderServer::ok(QStringLiteral("fine")));
        EXPECT_EQ(ts::test::run(client.ask(request())).text, QStringLiteral("fine"));
        EXPECT_EQ(groq.requests().size() - before, row.requests);
        EXPECT_EQ(client.backoff().contains(key), row.backoff);
        EXPECT_EQ(client.lastRoute()->failures,
                  QStringList{QStringLiteral("Groq: ") + QString::fromLatin1(row.reason)});
    }
}

// The gap is measured where the requests arrive, so it covers the real pause and not just the
// configured value. The limit of 990 ms leaves 10 ms for timer and clock rounding.
TEST_F(EngineTest, ARetryWaitsOneSecond) {
    client.setRetryDelayForTesting(1000);
    groq.enqueue(FakeProviderServer::status(502));
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("second try")));
    const auto response = ts::test::run(client.ask(request()));
    EXPECT_EQ(response.text, QStringLiteral("second try"));
    ASSERT_EQ(groq.requests().size(), 2);
    EXPECT_GE(groq.requests()[1].receivedMs - groq.requests()[0].receivedMs, 990);
    EXPECT_TRUE(openAI.requests().isEmpty());
    // A retry that succeeds wipes the slate: the first 502 is not listed as a failure and OpenAI
    // is never asked.
    EXPECT_TRUE(client.lastRoute()->failures.isEmpty());
}

TEST_F(EngineTest, ATimeoutIsRetriedOnceAndReportedAsSuch) {
    auto transport = std::make_shared<CorvaneNetworkTransport>();
    // Cuts the wait for an answer to 150 ms; without the cap the two silent tries would each last
    // the transport's normal timeout.
    transport->setTimeoutCapForTesting(150);
    client.setTransport(transport);
    // With the last field set the server accepts the request but holds back its reply, so nothing
    // but the timeout can end the call.
    groq.setDefaultReply({200, {}, 0, true});
    openAI.enqueue(FakeProviderServer::ok(QStringLiteral("late but fine")));
    const auto response = ts::test::run(client.ask(request()));
    EXPECT_EQ(response.text, QStringLiteral("late but fine"));
    EXPECT_EQ(groq.requests().size(), 2);
    // Both tries ran out of time, yet the step leaves one line, because failures are listed per
    // step and not per try.
    EXPECT_EQ(client.lastRoute()->failures, QStringList{QStringLiteral("Groq: timed out")});
}

// A plan is reused between requests; every input it stands on still counts at once.
TEST_F(EngineTest, AReusedPlanFollowsEveryChangeOfItsInputs) {
    // All arguments but the forced provider stay fixed. A plan that differs between two calls must
    // then come from changed settings, conditions or backoff.
    const auto plan = [&](std::optional<P> forced = std::nullopt) {
        return client.planRoutes(QStringLiteral("Summarise my week"), std::nullopt, CorvaneAITask::standard, forced,
                                 std::nullopt, true);
    };
    // Reduces a plan to its first step as "route|model", or an empty string for an empty plan, so
    // that one comparison covers both provider and model.
    const auto first = [&](std::optional<P> forced = std::nullopt) {
        const auto steps = plan(forced);
        return steps.isEmpty() ? QString() : steps[0].route.name() + u'|' + steps[0].model.value_or(QString());
    };
    const QString groqName = CorvaneRoute::provider(P::groq).name() + u'|';
    const QString groqDefault = groqName + corvane::defaultModel(P::groq);
    const QString openAIDefault = CorvaneRoute::provider(P::openAI).name() + u'|' + corvane::defaultModel(P::openAI);
    EXPECT_EQ(first(), groqDefault);
    EXPECT_EQ(first(), groqDefault);  // reused

    settings.setSelectedProvider(P::openAI);
    EXPECT_EQ(first(), openAIDefault);
    settings.setSelectedProvider(P::groq);
    EXPECT_EQ(first(), groqDefault);

    // The forced call sits between two plain ones: a plan made for one set of arguments must not
    // be handed out for another, in either direction.
    EXPECT_EQ(first(P::openAI), openAIDefault);  // a forced provider
    EXPECT_EQ(first(), groqDefault);

    settings.setModel(QStringLiteral("llama-test"), P::groq);
    EXPECT_EQ(first(), groqName + QStringLiteral("llama-test"));

    client.setConditions([] {
        CorvaneDeviceConditions offline;
        offline.isOnline = false;
        return offline;
    });
    // Offline removes both cloud steps, and with no host adapter there is no device model to fall
    // back on, so nothing is left.
    EXPECT_TRUE(plan().isEmpty());
    client.setConditions(online);
    EXPECT_EQ(first(), groqName + QStringLiteral("llama-test"));

    // The entry names the model set above, not the default one, because backoff applies to a pair.
    // It still has 60 seconds to run, so Groq drops out and OpenAI moves to the front.
    client.setBackoff({{QStringLiteral("Groq (Free)|llama-test"), QDateTime::currentDateTimeUtc().addSecs(60)}});
    EXPECT_EQ(first(), openAIDefault);
    client.setBackoff({});
    EXPECT_EQ(first(), groqName + QStringLiteral("llama-test"));
}

TEST_F(EngineTest, BackedOffPairsLeaveThePlanUntilTheyExpire) {
    groq.enqueue(FakeProviderServer::status(404));
    // A default reply, because OpenAI has to answer twice: once after Groq's 404 and once when
    // Groq is skipped.
    openAI.setDefaultReply(FakeProviderServer::ok(QStringLiteral("ok")));
    ts::test::run(client.ask(request()));
    const QString key = QStringLiteral("Groq (Free)|") + corvane::defaultModel(P::groq);
    ASSERT_TRUE(client.backoff().contains(key));
    // The pair is set aside for an hour, 3600 seconds. The margin of 5 allows for the time that
    // passes between the failure and this check.
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(client.backoff().value(key)), 3600, 5);

    ts::test::run(client.ask(request()));
    EXPECT_EQ(groq.requests().size(), 1);  // skipped by the second plan
    // A skipped pair is not a failed one: it was never in the plan, so the report lists nothing
    // for Groq.
    EXPECT_TRUE(client.lastRoute()->failures.isEmpty());
    EXPECT_EQ(client.lastRoute()->answeredBy, QStringLiteral("OpenAI"));

    // The entry expired one second ago. Planning itself must throw it out, as the emptied backoff
    // list after the call shows; no request is needed for that.
    client.setBackoff({{key, QDateTime::currentDateTimeUtc().addSecs(-1)}});
    const auto steps =
        client.planRoutes(QStringLiteral("x"), std::nullopt, CorvaneAITask::standard, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(client.backoff().isEmpty());
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps[0].route, CorvaneRoute::provider(P::groq));
}

// The reply quotes the placeholders, so the test follows an address both ways: replaced before
// sending and put back in the answer.
TEST_F(EngineTest, CloudRequestsAreMaskedAndAnswersUnmasked) {
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Wrote to ⟦EMAIL_1⟧ and ⟦EMAIL_2⟧.")));
    const QString prompt = QStringLiteral("Write to ann@example.com and bob@example.org");
    const auto response = ts::test::run(client.ask(request(prompt)));
    ASSERT_EQ(groq.requests().size(), 1);
    const QString sent = lastUserText(groq.requests()[0]);
    EXPECT_FALSE(sent.contains(QStringLiteral("@example")));
    EXPECT_TRUE(sent.contains(QStringLiteral("⟦EMAIL_1⟧")));
    EXPECT_TRUE(sent.contains(QStringLiteral("⟦EMAIL_2⟧")));
    EXPECT_EQ(response.maskedDetails, 2);
    EXPECT_EQ(client.lastRoute()->maskedDetails, 2);
    // The test does not fix which address gets number 1. If placeholder 1 stands before 2 in the
    // sent text, it belongs to the first address of the prompt, and the expected answer follows
    // from that.
    const bool annFirst = sent.indexOf(QStringLiteral("⟦EMAIL_1⟧")) < sent.indexOf(QStringLiteral("⟦EMAIL_2⟧"));
    EXPECT_EQ(response.text, annFirst ? QStringLiteral("Wrote to ann@example.com and bob@example.org.")
                                      : QStringLiteral("Wrote to bob@example.org and ann@example.com."));
    // No counts reported: the log estimates from the caller's prompt, the response has none.
    EXPECT_FALSE(response.usage);
    // The estimate is a quarter of the length of the unmasked prompt: 44 characters give 11. The
    // masked text is 32 characters long and would give 8, so this also shows which of the two is
    // counted.
    EXPECT_EQ(stats(QStringLiteral("Groq")).inputTokens, prompt.size() / 4);

    prefs.set(QString::fromLatin1(CorvaneRedactor::kMaskKey), false);
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("done")));
    EXPECT_EQ(ts::test::run(client.ask(request(prompt))).maskedDetails, 0);
    EXPECT_EQ(lastUserText(groq.requests()[1]), prompt);
}

TEST_F(EngineTest, OfflineAfterPlanningFailsCloudStepsWithoutTheNetwork) {
    int calls = 0;
    client.setConditions([&calls] {
        CorvaneDeviceConditions c;
        // Only the first call reports online. This relies on planning reading the conditions
        // exactly once; a second read there would already see offline and leave the plan empty,
        // giving another error than allFailed.
        c.isOnline = calls++ == 0;  // online while planning only
        return c;
    });
    const auto error = caughtFrom(client.ask(request())).as<CorvaneAIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CorvaneAIError::Kind::allFailed);
    // The connection is checked again at each step, so both planned providers get their own line,
    // in plan order, without a request being sent.
    EXPECT_EQ(error->lines(), (QStringList{QStringLiteral("Groq: offline"), QStringLiteral("OpenAI: offline")}));
    EXPECT_EQ(error->errorDescription(), QStringLiteral("Every connected AI failed — Groq: offline; OpenAI: offline."));
    EXPECT_TRUE(groq.requests().isEmpty());
    EXPECT_TRUE(openAI.requests().isEmpty());
    // A request that fails at all its steps still publishes a report. It has the failures but no
    // answeredBy.
    ASSERT_TRUE(client.lastRoute());
    EXPECT_FALSE(client.lastRoute()->answeredBy);
    EXPECT_EQ(client.lastRoute()->failures, error->lines());
}

// The fixture stores no key for this provider. A forced provider still gets its step, which then
// fails, and with failover off no other provider can hide that.
TEST_F(EngineTest, AForcedProviderWithoutAKeyFailsBeforeTheNetwork) {
    CorvaneAIClient::Request r = request();
    r.provider = P::anthropic;
    r.model = QStringLiteral("claude-test");
    r.allowFailover = false;
    const auto error = caughtFrom(client.ask(r)).as<CorvaneAIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->lines(), QStringList{QStringLiteral("Claude: not set up")});
    // The attempt is logged under the requested model even though nothing was sent.
    EXPECT_EQ(usage.recent().at(0).model, QStringLiteral("claude-test"));
}

TEST_F(EngineTest, EmptyPlansAskForConsentOnceThenExplain) {
    // An absent consent value means the user was never asked, which differs from a stored false.
    // Only the first case may open the consent sheet.
    prefs.remove(QString::fromLatin1(CorvaneRedactor::kConsentKey));
    auto& center = CorvaneConsentCenter::shared();
    // The consent center is shared by the whole process, so its state is set explicitly instead of
    // being assumed.
    center.setPresented(false);
    const auto first = caughtFrom(client.ask(request())).as<CorvaneAIError>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), CorvaneAIError::Kind::cloudConsentRequired);
    EXPECT_TRUE(center.isPresented());
    // Waiting providers are not listed in plan order: Groq is selected, yet OpenAI comes first.
    EXPECT_EQ(center.waitingProviders(), (std::vector<P>{P::openAI, P::groq}));
    ASSERT_TRUE(client.lastRoute());
    // An empty report is published here, which is not the same as having no report.
    EXPECT_EQ(*client.lastRoute(), CorvaneRouteReport{});
    EXPECT_TRUE(groq.requests().isEmpty());

    // Cleared again, so that a sheet showing after the next request could only have been opened by
    // that request.
    center.setPresented(false);
    prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), false);
    const auto refused = caughtFrom(client.ask(request())).as<CorvaneAIError>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), CorvaneAIError::Kind::cloudConsentRequired);  // the refusal, not "nothing set up"
    EXPECT_FALSE(center.isPresented());

    // Private-only with the device model switched off: its reason, no sheet.
    prefs.remove(QString::fromLatin1(CorvaneRedactor::kConsentKey));
    prefs.set(QString::fromLatin1(CorvaneAISettings::kPrivateOnlyKey), true);
    CorvaneTSHost host;
    settings.setHost(&host);
    ts::ScopedFakeLanguageModel model;
    model->availabilityValue =
        ts::LanguageModelAvailability::unavailable(ts::LanguageModelAvailability::Reason::turnedOff);
    const auto off = caughtFrom(client.ask(request())).as<CorvaneAIError>();
    ASSERT_TRUE(off);
    EXPECT_EQ(off->kind(), CorvaneAIError::Kind::appleUnavailable);
    EXPECT_EQ(off->errorDescription(),
              QStringLiteral("On-Device Intelligence is turned off on this computer. Turn it on in its settings."));
    EXPECT_FALSE(center.isPresented());
    // The host is a local object while the settings belong to the fixture and live longer, so the
    // pointer is cleared before the host goes away.
    settings.setHost(nullptr);
}

// A plan left empty names what stops it: keys are stored, so never "add a provider key".
TEST_F(EngineTest, EmptyPlansNameTheConditionThatStopsThem) {
    CorvaneTSHost host;
    settings.setHost(&host);  // this computer: no on-device model
    // A precondition for the table: on a machine with a device model the plans would not be empty
    // and no row would hold.
    ASSERT_FALSE(TSAppleIntelligence::isSupported());
    struct Case {
        const char* name;
        std::optional<bool> consent;
        bool privateOnly;
        bool online;
        bool keys;
        CorvaneAIError::Kind kind;
        QString text;
    };
    using K = CorvaneAIError::Kind;
    const QString refusedText = CorvaneAIError::cloudConsentRequired().errorDescription();
    // Each row spoils a single condition and keeps the others good. The private-only row, for
    // instance, has consent, a connection and keys, so its error can have no other cause.
    const Case cases[] = {
        {"consent no", false, false, true, true, K::cloudConsentRequired, refusedText},
        {"offline", true, false, false, true, K::offline, QStringLiteral("You're offline.")},
        {"private only", true, true, true, true, K::notConfigured, corvane::blocked::privateOnly()},
        {"no provider", true, false, true, false, K::notConfigured, corvane::blocked::noProvider()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.consent)
            prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), *c.consent);
        else
            prefs.remove(QString::fromLatin1(CorvaneRedactor::kConsentKey));
        prefs.set(QString::fromLatin1(CorvaneAISettings::kPrivateOnlyKey), c.privateOnly);
        // The value is copied into the lambda because the client keeps the function after this
        // pass of the loop. Inside it, the captured name hides the function online().
        client.setConditions([online = c.online] {
            CorvaneDeviceConditions conditions;
            conditions.isOnline = online;
            return conditions;
        });
        // Keys are written anew for each row, and an empty key deletes the stored one, so the last
        // row starts without the keys of the rows before it.
        for (P p : {P::groq, P::openAI})
            settings.keys().setKey(c.keys ? QStringLiteral("key-") + corvane::shortName(p) : QString(), p);
        const auto error = caughtFrom(client.ask(request())).as<CorvaneAIError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->errorDescription(), c.text);
        EXPECT_FALSE(error->errorDescription().contains(QStringLiteral("add a provider key")));
        EXPECT_FALSE(error->errorDescription().contains(QStringLiteral("On-Device")));
        // The older error says the same, and both send the user to AI Settings.
        const std::exception_ptr older = LLMError::bridge(std::make_exception_ptr(*error));
        // Being offline is exempt, since no setting would cure it; the other kinds must lead to AI
        // Settings.
        EXPECT_TRUE(corvane::needsAISettings(older) || c.kind == K::offline);
        if (c.kind == K::notConfigured) {
            EXPECT_EQ(ts::errorDescription(older), c.text);
        }
    }
    EXPECT_TRUE(groq.requests().isEmpty());
    EXPECT_TRUE(openAI.requests().isEmpty());
    EXPECT_FALSE(CorvaneConsentCenter::shared().isPresented());
    prefs.remove(QString::fromLatin1(CorvaneAISettings::kPrivateOnlyKey));
    settings.setHost(nullptr);
}

TEST_F(EngineTest, LocalServersGetTheRealTextAndRemoteOnesCountAsCloud) {
    FakeProviderServer ollama;
    QString ollamaURL = ollama.baseURL();
    CorvaneTSHost host;
    // The address is captured by reference, so assigning to ollamaURL further down moves the
    // server without setting up the host again.
    host.setLocalServerSource({[&ollamaURL](P p) { return p == P::ollamaLocal ? ollamaURL : QString(); },
                               [](P p) { return p == P::ollamaLocal; }});
    settings.setHost(&host);
    settings.setEngine(CorvaneAIEngine::custom);
    settings.setSelectedProvider(P::ollamaLocal);
    prefs.remove(QString::fromLatin1(CorvaneRedactor::kConsentKey));  // never asked: only local work

    // Ollama's own reply format has a single message object, unlike the chat replies the other
    // fake servers send.
    ollama.enqueue({200, QByteArray(R"({"message":{"role":"assistant","content":"Sent."}})")});
    const QString prompt = QStringLiteral("Mail ann@example.com");
    const auto response = ts::test::run(client.ask(request(prompt)));
    EXPECT_EQ(response.text, QStringLiteral("Sent."));
    // Masking is on by default and the prompt holds an address, so a count of 0 shows that the
    // local destination is what switched it off.
    EXPECT_EQ(response.maskedDetails, 0);
    ASSERT_EQ(ollama.requests().size(), 1);
    EXPECT_TRUE(ollama.requests()[0].body.contains("ann@example.com"));
    EXPECT_TRUE(groq.requests().isEmpty());

    // The same server entry at an outside address waits for consent like any cloud provider.
    ollamaURL = QStringLiteral("http://203.0.113.7:11434");
    const auto error = caughtFrom(client.ask(request(prompt))).as<CorvaneAIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CorvaneAIError::Kind::cloudConsentRequired);
    // The moved server joins the cloud providers still waiting for consent, which shows that the
    // address decides and not the kind of provider.
    EXPECT_EQ(CorvaneConsentCenter::shared().waitingProviders(), (std::vector<P>{P::openAI, P::groq, P::ollamaLocal}));
    CorvaneConsentCenter::shared().setPresented(false);
    settings.setHost(nullptr);
}

TEST_F(EngineTest, TheDeviceModelAnswersAfterAFailedProviderAndDemoModeAnswersFirst) {
    CorvaneTSHost host;
    settings.setHost(&host);
    settings.setEngine(CorvaneAIEngine::custom);  // [Groq, on-device, OpenAI]
    ts::ScopedFakeLanguageModel model;
    model->answer(QStringLiteral("From the device."));
    groq.enqueue(FakeProviderServer::status(401));

    const auto response = ts::test::run(client.ask(request()));
    EXPECT_EQ(response.text, QStringLiteral("From the device."));
    EXPECT_EQ(response.route, CorvaneRoute::apple());
    // The response names no model for the device route, while the report fills in the label
    // "on-device".
    EXPECT_FALSE(response.model);
    EXPECT_EQ(client.lastRoute()->model, QStringLiteral("on-device"));
    EXPECT_EQ(client.lastRoute()->reason, QStringLiteral("On-device if Groq fails"));
    EXPECT_EQ(client.lastRoute()->failures, QStringList{QStringLiteral("Groq: API key rejected")});
    EXPECT_EQ(stats(QStringLiteral("On-Device Intelligence")).requests, 1);
    EXPECT_TRUE(openAI.requests().isEmpty());

    host.setDemoAnswers([](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("Demo!")); });
    // Taken before the demo request so that the checks below can show that a sample answer leaves
    // both the route report and the usage log untouched.
    const auto before = client.lastRoute();
    const size_t logged = usage.recent().size();
    const auto demo = ts::test::run(client.ask(request()));
    EXPECT_EQ(demo, (CorvaneAIResponse{QStringLiteral("Demo!"), CorvaneRoute::apple(), QStringLiteral("demo"), 0, 0,
                                       true, std::nullopt}));
    // Both responses carry the same device route, so the route alone cannot tell a sample from a
    // real answer.
    EXPECT_EQ(demo.answeredBy(), QStringLiteral("Demo Mode (sample answer)"));  // never the on-device model
    EXPECT_EQ(response.answeredBy(), QStringLiteral("On-Device Intelligence"));
    EXPECT_EQ(client.lastRoute(), before);
    EXPECT_EQ(usage.recent().size(), logged);
    settings.setHost(nullptr);
}

// The pause is set to 10 seconds and the cancellation comes after 200 ms, by which time the 500
// has arrived and the client is waiting to retry. Waiting the pause out would take more than 10000
// ms, so the 8000 ms limit separates the two outcomes.
TEST_F(EngineTest, CancellingStopsBetweenStepsAndDuringTheRetryPause) {
    client.setRetryDelayForTesting(10000);
    groq.setDefaultReply(FakeProviderServer::status(500));
    ts::CancellationSource source;
    QTimer::singleShot(200, [&source] { source.cancel(); });
    QElapsedTimer clock;
    clock.start();
    const auto cancelled = caughtFrom(client.ask(request(), source.token()));
    EXPECT_TRUE(cancelled.as<ts::CancelledError>());
    EXPECT_LT(clock.elapsed(), 8000);  // woken by the cancellation, not by the end of the pause
    // One request only: the cancellation took effect before the retry could be sent.
    EXPECT_EQ(groq.requests().size(), 1);
    EXPECT_TRUE(openAI.requests().isEmpty());
    EXPECT_FALSE(client.isProcessing());
    EXPECT_FALSE(client.lastRoute());  // a cancelled request publishes nothing
    EXPECT_TRUE(usage.recent().empty());

    // Cancelled while the first step's reply is awaited: the reply is aborted, no next step.
    groq.setDefaultReply({200, {}, 0, true});
    // A new source is needed because the first one has already been cancelled.
    ts::CancellationSource second;
    QTimer::singleShot(100, [&second] { second.cancel(); });
    EXPECT_TRUE(caughtFrom(client.ask(request(), second.token())).as<ts::CancelledError>());
    EXPECT_TRUE(openAI.requests().isEmpty());
    EXPECT_FALSE(client.isProcessing());
}

TEST_F(EngineTest, ProcessingStaysOnWhileAnyRequestRuns) {
    // The replies are held back for 50 and 300 ms, so the two requests overlap and the first ends
    // well before the second.
    groq.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("fast")), 50});
    groq.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("slow")), 300});
    QList<bool> changes;
    QObject::connect(&client, &CorvaneAIClient::isProcessingChanged, [&changes](bool on) { changes << on; });
    auto a = catching(client.ask(request()));
    auto b = catching(client.ask(request()));
    // Gives the event loop up to a second to get the requests going before the flag is read.
    ts::test::waitUntil([this] { return client.isProcessing(); }, 1000);
    EXPECT_TRUE(client.isProcessing());
    EXPECT_FALSE(ts::test::run(std::move(a)));
    // The first request is done but the second still runs, so its end must not switch the flag
    // off.
    EXPECT_TRUE(client.isProcessing());
    EXPECT_FALSE(ts::test::run(std::move(b)));
    EXPECT_FALSE(client.isProcessing());
    // Two overlapping requests give one change to true and one to false. A signal for each request
    // would have left four entries.
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

TEST_F(EngineTest, EachRequestSendsItsTierModelAndReplyLanguageAndMasksTheSystemText) {
    settings.keys().setKey(QString(), P::openAI);  // Groq alone answers
    const QString standard = corvane::defaultModel(P::groq);
    const QString best = corvane::model(P::groq, CorvaneProviderTier::best);
    const QString fast = corvane::model(P::groq, CorvaneProviderTier::fast);
    // Guards for the table: if a tier used the same model as the standard one, its rows would pass
    // without proving anything.
    ASSERT_NE(best, standard);
    ASSERT_NE(fast, standard);
    // The cached field is the fetched model list put into the catalog, and stored is the user's
    // own choice of model. An empty list rules out no model.
    struct Row {
        CorvaneAITask task;
        QStringList cached;
        std::optional<QString> stored;
        QString model;
    };
    // A tier model wins over the stored one as long as the list is empty or contains it. In the
    // quick row with only "x" listed, the fast model is missing and nothing is stored, so the
    // standard model is used.
    const std::vector<Row> models{
        {CorvaneAITask::standard, {}, std::nullopt, standard},
        {CorvaneAITask::critical, {}, std::nullopt, best},
        {CorvaneAITask::quick, {}, std::nullopt, fast},
        {CorvaneAITask::standard, {}, QStringLiteral("my-model"), QStringLiteral("my-model")},
        // A tier model missing from the fetched list gives way to the stored model.
        {CorvaneAITask::critical,
         {QStringLiteral("x"), QStringLiteral("y")},
         QStringLiteral("my-model"),
         QStringLiteral("my-model")},
        {CorvaneAITask::quick, {QStringLiteral("x")}, std::nullopt, standard},
        {CorvaneAITask::critical, {best, QStringLiteral("x")}, QStringLiteral("my-model"), best},
    };
    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("ok")));
    for (const auto& row : models) {
        SCOPED_TRACE(row.model.toStdString());
        // Both the list and the stored model are written in each row, even when empty, so that
        // nothing carries over from the row before.
        catalog.store(row.cached, P::groq);
        settings.setModel(row.stored.value_or(QString()), P::groq);
        CorvaneAIClient::Request r = request();
        r.task = row.task;
        ts::test::run(client.ask(r));
        EXPECT_EQ(groq.requests().last().json()[QStringLiteral("model")].toString(), row.model);
    }

    // The reply-language instruction rides in the system text; private details in it are masked.
    struct Language {
        const char* reply;
        const char* write;
        bool writing;
        const char* instruction;
    };
    // The writing flag picks which preference counts. The second row keeps French as the reply
    // language, yet German must win because the request is for written output.
    const Language languages[] = {
        {"fr", "auto", false, "Always reply in French"},
        {"fr", "de", true, "Write the output entirely in German."},
    };
    for (const auto& row : languages) {
        SCOPED_TRACE(row.instruction);
        prefs.set(QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey), QString::fromUtf8(row.reply));
        prefs.set(QString::fromLatin1(CorvaneTSHost::kWriteLanguageKey), QString::fromUtf8(row.write));
        CorvaneAIClient::Request r = request(QStringLiteral("Mail bob@example.org"));
        r.system = QStringLiteral("The user is ann@example.com.");
        r.writing = row.writing;
        const auto response = ts::test::run(client.ask(r));
        const auto& sent = groq.requests().last();
        // The whole body is searched, not just the messages, and the pattern ends at the dot so
        // that it matches both the .com and the .org address.
        EXPECT_FALSE(sent.body.contains("@example.")) << sent.body.constData();
        const QJsonObject system = sent.json()[QStringLiteral("messages")].toArray().first().toObject();
        EXPECT_EQ(system[QStringLiteral("role")].toString(), QStringLiteral("system"));
        EXPECT_TRUE(system[QStringLiteral("content")].toString().contains(QString::fromUtf8(row.instruction)));
        // Numbering runs through the prompt and the system text together: the prompt's address
        // takes 1 and the one in the system text takes 2, which also explains the count of 2
        // below.
        EXPECT_TRUE(system[QStringLiteral("content")].toString().contains(QStringLiteral("⟦EMAIL_2⟧")));
        EXPECT_EQ(response.maskedDetails, 2);
    }
    prefs.remove(QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey));
    prefs.remove(QString::fromLatin1(CorvaneTSHost::kWriteLanguageKey));
}

namespace ai_client_tests {

// Sends to the fake server whatever address the engine chose, and keeps that address.
class RedirectingTransport : public CorvaneAITransport {
public:
    // Only the port is copied from the server; no reference to it is kept.
    explicit RedirectingTransport(const FakeProviderServer& target) : m_port(QUrl(target.baseURL()).port()) {}
    QCoro::Task<CorvaneHTTPResponse> send(CorvaneProviderRequest request, ts::CancellationToken cancel) override {
        // The address is noted before it is rewritten, because afterwards the engine's choice
        // could no longer be seen. Scheme, host and port are replaced, while path and query stay,
        // so the server gets the request as the engine built it.
        asked << request.url;
        QUrl url = request.url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        request.url = url;
        // The inner task is returned as it is, without awaiting it here, so this object and its
        // inner transport must stay alive until the task has ended.
        return m_inner.send(std::move(request), cancel);
    }
    QList<QUrl> asked;

private:
    int m_port;
    CorvaneNetworkTransport m_inner;
};

}  // namespace ai_client_tests

TEST_F(EngineTest, ALocalServerAtAnOutsideAddressGetsMaskedText) {
    struct Row {
        P provider;
        QByteArray reply;
    };
    // The two kinds of local server answer in different formats, so the placeholder has to be put
    // back for each of them.
    const Row rows[] = {
        {P::ollamaLocal, R"({"message":{"role":"assistant","content":"Mailed ⟦EMAIL_1⟧."}})"},
        {P::lmStudio, FakeProviderServer::chatReply(QStringLiteral("Mailed ⟦EMAIL_1⟧."))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(corvane::displayName(row.provider).toStdString());
        FakeProviderServer server;
        // A new transport for each row, because it is tied to the port of that row's server.
        // Shared ownership lets the client use it while the test reads the recorded addresses.
        auto transport = std::make_shared<RedirectingTransport>(server);
        client.setTransport(transport);
        CorvaneTSHost host;
        const P provider = row.provider;
        host.setLocalServerSource(
            {[provider](P p) { return p == provider ? QStringLiteral("http://203.0.113.7:8080") : QString(); },
             [provider](P p) { return p == provider; }});
        settings.setHost(&host);
        settings.setEngine(CorvaneAIEngine::custom);
        settings.setSelectedProvider(provider);
        server.enqueue({200, row.reply});

        CorvaneAIClient::Request r = request(QStringLiteral("Mail ann@example.com"));
        r.provider = provider;
        // Without failover a failed call ends in an exception; otherwise a different provider
        // could answer and hide it.
        r.allowFailover = false;
        r.system = QStringLiteral("The user is bob@example.org.");
        const auto response = ts::test::run(client.ask(r));
        ASSERT_EQ(server.requests().size(), 1);
        ASSERT_EQ(transport->asked.size(), 1);
        // Proves that the engine really aimed at the outside address, although the request itself
        // arrived at the fake server.
        EXPECT_EQ(transport->asked[0].host(), QStringLiteral("203.0.113.7"));
        EXPECT_FALSE(server.requests()[0].body.contains("@example.")) << server.requests()[0].body.constData();
        EXPECT_TRUE(server.requests()[0].body.contains("⟦EMAIL_1⟧"));
        // One address from the prompt and one from the system text. The answer quotes placeholder
        // 1, which must turn back into the prompt's address.
        EXPECT_EQ(response.maskedDetails, 2);
        EXPECT_EQ(response.text, QStringLiteral("Mailed ann@example.com."));
        settings.setHost(nullptr);
    }
}
