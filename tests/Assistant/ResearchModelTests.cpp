/*
 * Checks web research from the typed query through the sources found to the answer and its
 * handover to the chat, using a fake web server and a fake AI provider. The fixture connects the
 * research model to the search service, the language model client and the chat engine, and counts
 * the calls that ask for the chat to be shown. A test sets the web routes and queues the AI reply
 * before it runs a search, then compares the exact prompt, sources and error text. The last test
 * covers the search settings on their own, without the fixture.
 */
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Assistant/AssistantResearch.h"
#include "tests/Assistant/AssistantFixture.h"

#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace research_model_tests {

struct ResearchModelTest : AssistantFixture {
    std::unique_ptr<LLMSettingsManager> manager;
    std::unique_ptr<LLMClient> llm;
    std::unique_ptr<AIResearchModel> model;
    // Raised by the callback given to the model, which runs when the research is continued in the
    // chat.
    int shown = 0;

    void SetUp() override {
        AssistantFixture::SetUp();
        manager = std::make_unique<LLMSettingsManager>(settings, catalog, prefs);
        llm = std::make_unique<LLMClient>(ai, *manager);
        model = std::make_unique<AIResearchModel>(*research, *llm, *engine, [this] { ++shown; });
        // OpenAlex works without a key, so the tests can search with no further setup.
        search->setProvider(WebSearchProvider::openAlex);
    }
    // The result's link leads back to the same fake server, so fetching the full page stays local.
    // The inverted index gives each word its position: "Sleep" at 0 and "helps" at 1 make the
    // snippet "Sleep helps".
    void serve(const QByteArray& path) {
        web.setRoute(path, {200, QStringLiteral(R"({"results":[{"display_name":"Sleep and memory","doi":"%1/paper",)"
                                                R"("abstract_inverted_index":{"Sleep":[0],"helps":[1]}}]})")
                                     .arg(web.baseURL())
                                     .toUtf8()});
        web.setRoute("/paper", {200, "<p>Full text.</p>"});
    }
};

}  // namespace research_model_tests
using namespace research_model_tests;

TEST_F(ResearchModelTest, PromptAndSystemTextAreExactAndContinueInChatCarriesTheAnswer) {
    // The route has no outer blanks and its inner space is encoded, so it is met only if the query
    // is trimmed before the search.
    serve("/works?search=sleep%20memory&per-page=6");
    // Longer than the 3000 characters the chat message takes, so the cut can be seen.
    groq.enqueue(FakeProviderServer::ok(QString(3500, u'a')));
    model->query = QStringLiteral("  sleep memory\n");
    EXPECT_TRUE(model->canResearch());
    ts::test::run(model->research());
    EXPECT_FALSE(model->isResearching());
    EXPECT_FALSE(model->errorMessage());
    ASSERT_EQ(model->sources().size(), 1);
    EXPECT_EQ(model->sources()[0].snippet, QStringLiteral("Sleep helps"));
    // Uses the trimmed query, since that is what the prompt must quote.
    const QString context = WebResearchService::contextText(QStringLiteral("sleep memory"), model->sources());
    EXPECT_EQ(sentPrompt(),
              QStringLiteral("The user asked: \"sleep memory\"\n\n") + context +
                  QStringLiteral("\n\nWrite a decision-ready brief using only these sources: a 2-sentence "
                                 "answer, key findings as bullets, and open questions. Cite sources "
                                 "inline as [n] in the order given. If the sources don't answer it, say "
                                 "so."));
    EXPECT_TRUE(sentSystem().startsWith(
        QStringLiteral("You are a careful research analyst. Use only the provided sources. Never invent facts.")));
    EXPECT_EQ(model->answer().size(), 3500);

    // Queued first, because continuing in the chat sends a message that needs its own reply.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("ok")));
    model->continueInChat();
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(engine->conversation().messages.isEmpty());
    // The chat message quotes the query as typed, blanks and line break included, unlike the
    // search and the prompt. Of the 3500 characters in the answer, the first 3000 are carried
    // over; the model itself keeps the full text.
    EXPECT_EQ(
        engine->conversation().messages[0].content,
        QString(QStringLiteral("Help me act on this research about “  sleep memory\n”:\n\n") + QString(3000, u'a')));
    ASSERT_TRUE(settle());
}

TEST_F(ResearchModelTest, FailureTexts) {
    // No key has been entered for this provider, so the search ends with advice on setup and no
    // sources.
    search->setProvider(WebSearchProvider::bing);
    model->query = QStringLiteral("x");
    ts::test::run(model->research());
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Add a Bing Search key in search settings, or choose arXiv/OpenAlex (free)."));
    EXPECT_TRUE(model->sources().isEmpty());

    search->setProvider(WebSearchProvider::openAlex);
    // A valid reply with an empty list is told apart from a failed request and gets its own text.
    web.setRoute("/works?search=none&per-page=6", {200, R"({"results":[]})"});
    model->query = QStringLiteral("none");
    ts::test::run(model->research());
    EXPECT_EQ(model->errorMessage(), QStringLiteral("No results. Try different keywords or another source type."));

    // Sources found, then the AI fails: the sources stay.
    serve("/works?search=sleep&per-page=6");
    // Set as the default and not queued, so a repeated request would meet the same refusal.
    groq.setDefaultReply(FakeProviderServer::status(401));
    model->query = QStringLiteral("sleep");
    ts::test::run(model->research());
    EXPECT_EQ(model->sources().size(), 1);
    EXPECT_TRUE(model->answer().isEmpty());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("Research failed: ")))
        << model->errorMessage()->toStdString();

    model->query = QStringLiteral(" \n ");
    EXPECT_FALSE(model->canResearch());
    // Research is started although the model says it cannot be, and the unchanged count shows that
    // a blank query never reaches the web server.
    const qsizetype before = web.requests().size();
    ts::test::run(model->research());
    EXPECT_EQ(web.requests().size(), before);
}

TEST(SearchSettingsRules, KeyFieldsPerProvider) {
    using P = WebSearchProvider;
    // Packs the three flags into a tuple in the order key, Google search id, news key, so each
    // provider is checked in one comparison.
    const auto f = [](P p) {
        const auto k = assistant::ui::keyFields(p);
        return std::tuple{k.apiKey, k.googleCX, k.newsKey};
    };
    EXPECT_EQ(f(P::brave), std::tuple(true, false, false));
    EXPECT_EQ(f(P::serpAPI), std::tuple(true, false, false));
    EXPECT_EQ(f(P::googleCSE), std::tuple(true, true, false));
    // The news provider sets two flags: it needs a key, and that key has its own field.
    EXPECT_EQ(f(P::newsAPI), std::tuple(true, false, true));
    EXPECT_EQ(f(P::arXiv), std::tuple(false, false, false));
    // A mailto link has no host, so the whole link text is shown in its place.
    EXPECT_EQ(assistant::ui::sourceHost(QUrl(QStringLiteral("mailto:a@b.example"))),
              QStringLiteral("mailto:a@b.example"));
}
