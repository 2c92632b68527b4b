/*
 * Drives web research from query to cited answer with fake servers in place of the search
 * services, the web pages and the chat provider. A search reply yields hits, the pages behind them
 * are fetched and reduced to text, and the result becomes a numbered context that the chat engine
 * sends to the model. Routes are matched on path and query together, so each test sets them before
 * it starts a search. The later tests cover the failure texts, stopping in the middle of a fetch,
 * and pages that stall or do not end.
 */
#include "tests/AI/Caught.h"
#include "tests/Assistant/AssistantFixture.h"
#include "tests/Support/MisbehavingServer.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace web_research_tests {

// Starts each test with a Brave key stored, so searches get past the key check; a test that wants
// the missing-key error removes it again.
struct ResearchTest : AssistantFixture {
    void SetUp() override {
        AssistantFixture::SetUp();
        keys.save(QStringLiteral("brave-key"), WebSearchSettings::apiKeyAccount);
    }
    // Brave answers two hits on the fake page server, and a third whose address is not http.
    void serveBrave(const QByteArray& path) {
        // The single arg() call fills both %1 places with the fake server's address. The markup in
        // the first title and the entity in the last description are there to be cleaned: the
        // context must read "Green tea" and "Strong & dark."
        const QString body = QStringLiteral(R"({"web":{"results":[
            {"title":"Green <strong>tea</strong>","url":"%1/green","description":"All about green tea."},
            {"title":"Files","url":"ftp://example.invalid/x","description":"skipped"},
            {"title":"Black tea","url":"%1/black","description":"Strong &amp; dark."}]}})")
                                 .arg(web.baseURL());
        web.setRoute(path, {200, body.toUtf8()});
        // The style, script and nav text must not reach the context. Runs of spaces collapse, the
        // non-breaking space becomes a plain one, and each heading or paragraph ends up on a line
        // of its own.
        web.setRoute("/green", {200,
                                "<html><head><style>p{}</style><script>x()</script></head><body><nav>Menu</nav>"
                                "<h1>Green   tea</h1><p>Steep at 80&nbsp;degrees.</p><p>Two minutes.</p>"
                                "</body></html>"});
        // A page that cannot be read does not drop its source: the hit keeps its title, address
        // and summary and just has no Content line.
        web.setRoute("/black", {404, "gone"});
    }
};

}  // namespace web_research_tests
using namespace web_research_tests;

TEST_F(ResearchTest, ContextTextIsByteExactAgainstFakeSearchAndPageServers) {
    // The route holds the trimmed, percent-encoded query, so a search that kept the outer spaces
    // of "  best tea " would not match it. The count is the 5 passed to research().
    serveBrave("/res/v1/web/search?q=best%20tea&count=5");
    const ResearchResult result =
        ts::test::run(research->research(QStringLiteral("  best tea "), ResearchDomain::general, true, 5));
    const QString base = web.baseURL();
    EXPECT_EQ(result.query, QStringLiteral("best tea"));
    // The ftp hit is left out before numbering, so Black tea, third in the reply, becomes Source
    // 2.
    ASSERT_EQ(result.sources.size(), 2);
    EXPECT_EQ(result.context,
              QStringLiteral("Research query: best tea\n\n"
                             "[Source 1] Green tea\n"
                             "URL: ") +
                  base +
                  QStringLiteral("/green\n"
                                 "Summary: All about green tea.\n"
                                 "Content: Green tea\nSteep at 80 degrees.\nTwo minutes.\n"
                                 "\n"
                                 "[Source 2] Black tea\n"
                                 "URL: ") +
                  base +
                  QStringLiteral("/black\n"
                                 "Summary: Strong & dark.\n"
                                 "\n"
                                 "Use only the sources above to answer. Cite sources by URL when you use them. If "
                                 "the sources do not contain the answer, say so clearly."));
    EXPECT_EQ(research->lastSources(), result.sources);
    EXPECT_FALSE(research->isBusy());
    // The key went in its header, never into the address.
    const auto& search = web.requests().first();
    EXPECT_EQ(search.headers.value("x-subscription-token"), QByteArray("brave-key"));
    EXPECT_FALSE(search.path.contains("brave-key"));
}

TEST_F(ResearchTest, ChatResearchAnswersWithSourcesAndExactFailureTexts) {
    // The chat searches for the whole sentence as typed; it does not cut out "best tea" first.
    serveBrave("/res/v1/web/search?q=Search%20the%20web%20for%20best%20tea&count=5");
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Green tea [1].")));
    engine->send(QStringLiteral("Search the web for best tea"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(engine->conversation().messages.size(), 2);
    EXPECT_EQ(last().content, QStringLiteral("Green tea [1]."));
    ASSERT_EQ(last().sources.size(), 2);
    EXPECT_EQ(last().sources[0].title, QStringLiteral("Green tea"));
    // The sources reach the model inside the prompt, not just the message shown to the user.
    EXPECT_TRUE(sentPrompt().contains(QStringLiteral("[Source 2] Black tea\n")));

    // No results, a failing provider, a missing key.
    web.setRoute("/res/v1/web/search?q=nothing&count=5", {200, R"({"web":{"results":[]}})"});
    engine->research(QStringLiteral("nothing"), ResearchDomain::general);
    ASSERT_TRUE(settle());
    // The first turn left messages 0 and 1, so index 2 is the user side of this one.
    EXPECT_EQ(engine->conversation().messages[2].content, QStringLiteral("Research: nothing"));
    EXPECT_EQ(last().content,
              QStringLiteral("No results for “nothing”. Try different keywords or a broader source type."));

    web.setRoute("/res/v1/web/search?q=broken&count=5", {500, "{}"});
    engine->research(QStringLiteral("broken"), ResearchDomain::general);
    ASSERT_TRUE(settle());
    EXPECT_EQ(last().content, QStringLiteral("Research failed: The search service could not be reached (HTTP 500)."));

    keys.remove(WebSearchSettings::apiKeyAccount);
    engine->research(QStringLiteral("tea"), ResearchDomain::general);
    ASSERT_TRUE(settle());
    EXPECT_EQ(last().content, QStringLiteral("To search the web, add a Brave Search key in Assistant › Tools › Web "
                                             "Search — or pick arXiv/OpenAlex, which are free."));
    EXPECT_EQ(last().followUps, QStringList{QStringLiteral("Answer from what you know instead")});
    // Called directly, the service throws where the chat turned the failure into an answer, and it
    // keeps the same message in lastError().
    const auto missing =
        caughtFrom(research->research(QStringLiteral("tea"), ResearchDomain::general)).as<WebResearchError>();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), WebResearchError::Kind::missingAPIKey);
    EXPECT_EQ(missing->provider(), WebSearchProvider::brave);
    EXPECT_EQ(research->lastError(), missing->message());
}

TEST_F(ResearchTest, AcademicSearchesArXivAndStopCancelsPageFetches) {
    web.setRoute("/api/query?search_query=all%3Aqubits&start=0&max_results=5",
                 {200, R"(<?xml version="1.0"?><feed xmlns="http://www.w3.org/2005/Atom"><entry>
                          <id>http://arxiv.org/abs/1</id><title>On qubits</title><summary>Qubits, briefly.</summary>
                          <link rel="alternate" href="https://arxiv.org/abs/1"/></entry></feed>)"});
    const ResearchResult result =
        ts::test::run(research->research(QStringLiteral("qubits"), ResearchDomain::academic, false, 5));
    ASSERT_EQ(result.sources.size(), 1);
    // The entry's id is an http address and its alternate link an https one; the source has to
    // carry the https form.
    EXPECT_EQ(result.sources[0].url, QUrl(QStringLiteral("https://arxiv.org/abs/1")));
    EXPECT_EQ(result.sources[0].snippet, QStringLiteral("Qubits, briefly."));

    // A page that never answers: stop() ends the turn at once.
    const QString base = web.baseURL();
    web.setRoute(
        "/res/v1/web/search?q=slow&count=5",
        {200,
         QStringLiteral(R"({"web":{"results":[{"title":"S","url":"%1/hang","description":""}]}})").arg(base).toUtf8()});
    web.setRoute("/hang", {200, {}, 0, true});
    engine->research(QStringLiteral("slow"), ResearchDomain::general);
    // Stopping is only of interest once the search is done and the page fetch is under way, hence
    // the wait for this path. The arXiv request made earlier guarantees that last() has an element
    // to return.
    ASSERT_TRUE(ts::test::waitUntil([this] { return web.requests().last().path == "/hang"; }));
    engine->stop();
    EXPECT_FALSE(engine->isProcessing());
    // The turn ends inside stop(), but the research task may need the event loop to unwind, so it
    // gets up to two seconds. No answer is added: the last message is still the question.
    ASSERT_TRUE(ts::test::waitUntil([this] { return !research->isBusy(); }, 2000));
    EXPECT_EQ(last().content, QStringLiteral("Research: slow"));
}

namespace web_research_tests {

// A page that stalls or trickles past the page time reads as nothing; an endless one is
// read for its beginning and no further.
TEST_F(ResearchTest, StalledTricklingAndEndlessPagesEndAtTheirLimits) {
    using ts::test::MisbehavingServer;
    using B = MisbehavingServer::Behaviour;
    for (const B behaviour : {B::stall, B::trickle, B::endlessChunked, B::gzipBomb}) {
        MisbehavingServer server(behaviour);
        const bool endless = behaviour == B::endlessChunked || behaviour == B::gzipBomb;
        // Each kind of page must meet its own limit. Stalled and trickling pages get 300 ms so
        // that time ends them; for the endless ones a minute is long enough that the byte limit
        // has to act first.
        research->setPageTimeoutForTesting(endless ? 60000 : 300);
        // A QCoro task starts running when it is called, so the request is already on its way
        // before run() waits for the result. The task can only be moved, hence the std::move
        // below.
        QCoro::Task<QString> reading = research->readPage(server.base().resolved(QUrl("/page")), {});
        server.holdCallerOnceSending();
        // Qt treats a null and an empty string as equal, so either one passes here.
        EXPECT_EQ(ts::test::run(std::move(reading)), QString()) << int(behaviour);
        EXPECT_TRUE(server.sentNoMoreThan(WebResearchService::kMaximumPageBytes))
            << server.bytesSent() << " bytes sent";
    }
}

}  // namespace web_research_tests
