#include "Tessaly/AI/CorvaneModelList.h"

#include <gtest/gtest.h>

using P = CorvaneProvider;

namespace {

QStringList ids(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list) out.append(QString::fromUtf8(s));
    return out;
}

QStringList parse(const char* body, P provider) { return corvane::parseModelList(QByteArray(body), provider); }

}  // namespace

TEST(CorvaneModelList, FiltersAndOrderPerProvider) {
    struct Case {
        P provider;
        const char* body;
        QStringList expected;
    };
    const Case cases[] = {
        // Together: a top-level array; only chat (or untyped) entries; newest first.
        {P::togetherAI,
         R"([{"id":"a/old","type":"chat","created":1},{"id":"b/embed-x","type":"embedding","created":9},
             {"id":"c/untyped","created":5},{"id":"d/img","type":"image","created":7}])",
         ids({"c/untyped", "a/old"})},
        // LM Studio: llm, vlm, model or untyped stay.
        {P::lmStudio,
         R"({"data":[{"id":"m1"},{"id":"m2","type":"embeddings"},{"id":"m3","type":"vlm"},{"id":"m4","type":7}]})",
         ids({"m1", "m3", "m4"})},
        // Ollama: names sorted ascending; recommended ids first.
        {P::ollamaLocal,
         R"({"models":[{"name":"zephyr:7b"},{"name":"gpt-oss:20b"},{"name":"Alpha"},{"model":"noname"},{"name":"qwen3-embed"}]})",
         ids({"gpt-oss:20b", "Alpha", "zephyr:7b"})},
        // Gemini: "models/" removed, generateContent required when a method list is given,
        // newer versions first, alphabetical within one version, unversioned last.
        {P::googleGemini,
         R"({"models":[
             {"name":"models/gemini-2.0-flash","supportedGenerationMethods":["generateContent"]},
             {"name":"models/gemini-embedding-001","supportedGenerationMethods":["embedContent"]},
             {"name":"models/gemini-exp"},
             {"name":"models/gemini-2.5-pro"},
             {"name":"models/gemini-2.5-flash","supportedGenerationMethods":["countTokens","generateContent"]},
             {"name":"models/gemini-3-zeta","supportedGenerationMethods":[1]},
             {"name":"models/gemini-3.5-flash-lite"},
             {"name":"models/text-bison"},
             {"name":"models/gemini-2.5-flash-live"}]})",
         ids({"gemini-3.5-flash-lite", "gemini-3-zeta", "gemini-2.5-flash", "gemini-2.5-pro", "gemini-2.0-flash",
              "gemini-exp"})},
        // OpenAI: "gpt-" or "o" ids, then non-chat words drop "omni" and "moderation".
        {P::openAI,
         R"({"data":[{"id":"gpt-6-luna","created":3},{"id":"o3","created":2},{"id":"omni-moderation-latest","created":9},
             {"id":"davinci-002","created":8},{"id":"gpt-4o-audio-preview","created":7},{"id":"gpt-6.1-sol","created":1}]})",
         ids({"gpt-6.1-sol", "gpt-6-luna", "o3"})},
        {P::xai, R"({"data":[{"id":"grok-4.7"},{"id":"grok-imagine-1"},{"id":"other"}]})", ids({"grok-4.7"})},
        // OpenRouter: free ids first, then paid ones, router ids dropped unless free.
        {P::openRouter,
         R"({"data":[{"id":"x/paid"},{"id":"y/m:free"},{"id":"openrouter/auto"},{"id":"openrouter/free"},{"id":"z/n:free"}]})",
         ids({"y/m:free", "z/n:free", "x/paid"})},
        // Mistral: archived or non-chat entries dropped.
        {P::mistral,
         R"({"data":[{"id":"m-a","archived":true,"capabilities":{"completion_chat":true}},
             {"id":"m-b","capabilities":{"completion_chat":false}},{"id":"m-c","capabilities":{}},{"id":"m-d","archived":"yes"}]})",
         ids({"m-c", "m-d"})},
        // Every provider: "tool-use" ids dropped, duplicates kept once, entries without
        // "created" after those with one, in the provider's order.
        {P::groq,
         R"({"data":[{"id":"k1"},{"id":"k2","created":10},{"id":"llama-tool-use"},{"id":"k1"},{"id":"k3"},{"id":7}]})",
         ids({"k2", "k1", "k3"})},
        // Recommended ids present move to the front in recommended order; absent ones are not added.
        {P::anthropic,
         R"({"data":[{"id":"claude-x","created":5},{"id":"claude-haiku-4-5","created":4},{"id":"claude-sonnet-5-5","created":3}]})",
         ids({"claude-sonnet-5-5", "claude-haiku-4-5", "claude-x"})},
        {P::openAI, "not json", {}},
        {P::openAI, R"({"data":"nope"})", {}},
        {P::googleGemini, R"([1,2])", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.body, c.provider), c.expected)
            << corvane::displayName(c.provider).toStdString() << " " << c.body;
}

TEST(CorvaneModelList, Helpers) {
    EXPECT_TRUE(corvane::geminiModelOrder(QStringLiteral("gemini-3-pro"), QStringLiteral("gemini-2.5-pro")));
    EXPECT_FALSE(corvane::geminiModelOrder(QStringLiteral("gemini-2.5-pro"), QStringLiteral("gemini-2.5-pro")));
    EXPECT_TRUE(corvane::geminiModelOrder(QStringLiteral("gemini-1.0-pro"), QStringLiteral("gemini-pro")));
    // A run that is not a number ("2.5.1") reads 0.
    EXPECT_TRUE(corvane::geminiModelOrder(QStringLiteral("gemini-1.0"), QStringLiteral("gemini-2.5.1-x")));

    for (const char* id :
         {"whisper-1", "Text-Embedding-3", "tts-1-hd", "llama-guard-4", "codestral-latest", "ByteDance/Sora"})
        EXPECT_TRUE(corvane::isNonChatModel(QString::fromUtf8(id))) << id;
    // A plain substring test: "live" inside "deliver" counts too.
    EXPECT_TRUE(corvane::isNonChatModel(QStringLiteral("deliverance-7b")));
    EXPECT_FALSE(corvane::isNonChatModel(QStringLiteral("gpt-6.1-sol")));
}
