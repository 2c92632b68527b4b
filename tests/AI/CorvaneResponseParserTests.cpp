#include "Tessaly/AI/CorvaneResponseParser.h"

#include <gtest/gtest.h>

using P = CorvaneProvider;
using Kind = CorvaneAIRequestError::Kind;

namespace {

// The text, or the error as "providerError: <message>" / "unreadable".
std::string outcome(const char* body, P provider) {
    try {
        return "text: " + corvane::parseReplyText(QByteArray(body), provider).toStdString();
    } catch (const CorvaneAIRequestError& e) {
        switch (e.kind()) {
        case Kind::providerError: return "providerError: " + e.message().toStdString();
        case Kind::unreadable: return "unreadable";
        case Kind::invalidURL: return "invalidURL";
        case Kind::missingAccountID: return "missingAccountID";
        }
    }
    return {};
}

const std::string kBudget =
    "providerError: The model used its whole reply budget on reasoning \u2014 raise Max Output Tokens";

}  // namespace

TEST(CorvaneResponseParser, TextOfEachFamily) {
    struct Case {
        P provider;
        const char* body;
        std::string expected;
    };
    const Case cases[] = {
        // Anthropic: text blocks only (a block without type counts), joined by a line feed.
        {P::anthropic,
         R"({"content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"One"},{"text":"Two"}],
             "usage":{"input_tokens":3}})",
         "text: One\nTwo"},
        {P::anthropic, R"({"content":[{"type":"thinking","thinking":"x"}],"stop_reason":"max_tokens"})", kBudget},
        {P::anthropic, R"({"content":[{"type":"thinking","thinking":"x"}],"stop_reason":"end_turn"})", "unreadable"},
        // Gemini: thought parts dropped.
        {P::googleGemini,
         R"({"candidates":[{"content":{"parts":[{"text":"plan","thought":true},{"text":"Answer"},{"text":"!","thought":"yes"}]}}]})",
         "text: Answer!"},
        {P::googleGemini, R"({"candidates":[]})", "unreadable"},
        // xAI: the top-level output_text wins over output.
        {P::xai,
         R"({"output_text":"Direct","output":[{"type":"message","content":[{"type":"output_text","text":"No"}]}]})",
         "text: Direct"},
        {P::xai,
         R"({"output":[{"type":"reasoning","content":[{"type":"output_text","text":"No"}]},
             {"type":"message","content":[{"type":"output_text","text":"Hel"},{"type":"refusal","text":"X"}]},
             {"type":"message","content":[{"type":"output_text","text":"lo"}]}]})",
         "text: Hello"},
        {P::ollamaLocal, R"({"message":{"role":"assistant","content":"  Local  "},"done":true})", "text: Local"},
        // OpenAI-compatible: string content or an array of parts run together.
        {P::openAI, R"({"choices":[{"message":{"content":"Hi"},"finish_reason":"stop"}]})", "text: Hi"},
        {P::groq, R"({"choices":[{"message":{"content":[{"type":"text","text":"A"},{"type":"other","text":"B"}]}}]})",
         "text: AB"},
        {P::mistral, R"({"choices":[{"message":{"content":""},"finish_reason":"length"}]})", kBudget},
        {P::mistral, R"({"choices":[{"message":{"content":""},"finish_reason":"stop"}]})", "unreadable"},
        {P::deepSeek, R"({"choices":[]})", "unreadable"},
        // Think blocks.
        {P::lmStudio, R"({"choices":[{"message":{"content":"<think>a</think>  Word "}}]})", "text: Word"},
        {P::lmStudio, R"({"choices":[{"message":{"content":"<think>open  and never closed "}}]})",
         "text: <think>open  and never closed"},
        {P::lmStudio, R"({"choices":[{"message":{"content":"x</think>y<think>1</think>z<think>2</think>"}}]})",
         "text: x</think>yz"},
        {P::lmStudio, R"({"choices":[{"message":{"content":"<think>a</think> <think>b</think>\n"}}]})", "unreadable"},
        {P::lmStudio, R"({"choices":[{"message":{"content":"<think>a</think> "},"finish_reason":"length"}]})", kBudget},
        // An error at status 200.
        {P::openAI, R"({"error":{"message":"Rate limited","type":"x"}})", "providerError: Rate limited"},
        {P::anthropic, R"({"error":"plain text"})", "providerError: plain text"},
        {P::openAI, R"({"error":{"code":42}})", "providerError: {\"code\":42}"},
        // Not JSON or not an object.
        {P::openAI, "<html>", "unreadable"},
        {P::openAI, "[1,2]", "unreadable"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.body, c.provider), c.expected) << c.body;
}

TEST(CorvaneResponseParser, TokenUsageOfEachFamily) {
    struct Case {
        P provider;
        const char* body;
        std::optional<CorvaneTokenUsage> expected;
    };
    const Case cases[] = {
        {P::anthropic, R"({"usage":{"input_tokens":12,"output_tokens":34}})", CorvaneTokenUsage{12, 34}},
        {P::xai, R"({"usage":{"input_tokens":5}})", CorvaneTokenUsage{5, 0}},
        {P::googleGemini, R"({"usageMetadata":{"promptTokenCount":7,"candidatesTokenCount":8}})",
         CorvaneTokenUsage{7, 8}},
        {P::googleGemini, R"({"usage":{"input_tokens":1}})", std::nullopt},
        {P::ollamaLocal, R"({"prompt_eval_count":9})", CorvaneTokenUsage{9, 0}},
        {P::ollamaLocal, R"({})", CorvaneTokenUsage{0, 0}},
        {P::openRouter, R"({"usage":{"prompt_tokens":2,"completion_tokens":"3"}})", CorvaneTokenUsage{2, 0}},
        {P::openAI, R"({"usage":{"prompt_tokens":2.5,"completion_tokens":4}})", CorvaneTokenUsage{0, 4}},
        {P::openAI, R"({"choices":[]})", std::nullopt},
        {P::openAI, R"({"usage":7})", std::nullopt},
        {P::ollamaLocal, "not json", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvane::parseTokenUsage(QByteArray(c.body), c.provider), c.expected) << c.body;
}

// The quick reader of chat replies reads what QJsonDocument reads, or gives up.
TEST(CorvaneResponseParser, QuickChatReaderMatchesQJsonDocument) {
    const QByteArray replies[] = {
        R"({"choices":[{"message":{"role":"assistant","content":"Done."}}],"usage":{"prompt_tokens":12,"completion_tokens":3}})",
        R"( {"id":"x","object":"chat.completion","created":1700000000,"model":"m","choices":[{"index":0,"message":{"role":"assistant","content":"  Hi <think>a</think>there \n"},"logprobs":null,"finish_reason":"stop"}],"usage":{"prompt_tokens":-4,"completion_tokens":0,"total_tokens":7,"cost":0.00012,"x":1.5e-7,"details":{"a":[1,2,{"b":[]}]}}} )",
        R"({"choices":[{"message":{"content":"esc \" \\ \/ \b\f\n\r\t \u00e9\u4E2D\u0000 end"}}]})",
        "{\"choices\":[{\"message\":{\"content\":\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xe2\x9f\xa6"
        "EMAIL_1\xe2\x9f\xa7\"}}]}",
        R"({"choices":[{"message":{"content":"pair \ud83d\ude00 and lone \ud83d"}}]})",
        "{\"choices\":[{\"message\":{\"content\":\"bad \xc3\x28\"}}]}",
        "{\"choices\":[{\"message\":{\"content\":\"overlong \xc0\xaf\"}}]}",
        "{\"choices\":[{\"message\":{\"content\":\"surrogate \xed\xa0\x80\"}}]}",
        "{\"choices\":[{\"message\":{\"content\":\"raw\ttab\"}}]}",
        R"({"choices":[{"message":{"content":"a"}}],"usage":{"prompt_tokens":1.0,"completion_tokens":2.5}})",
        R"({"choices":[{"message":{"content":"a"}}],"usage":{"prompt_tokens":"7","completion_tokens":null}})",
        R"({"choices":[{"message":{"content":"a"}}],"usage":{"prompt_tokens":123456789012345678,"completion_tokens":1e2}})",
        R"({"choices":[{"message":{"content":"a"}}],"usage":null})",
        R"({"choices":[{"message":{"content":"first"}},{"message":{"content":"second"}}]})",
        R"({"choices":["text",{"message":{"content":"object after a string"}}]})",
        R"({"choices":[{"message":{"content":[{"type":"text","text":"parts"}]}}]})",
        R"({"choices":[{"message":{"content":"   "}}],"stop_reason":"max_tokens"})",
        R"({"choices":[{"message":{"content":""},"finish_reason":"length"}]})",
        R"({"error":{"message":"quota"},"choices":[{"message":{"content":"a"}}]})",
        R"({"choices":[{"message":{"content":"a"}}],"error":null})",
        R"({"choices":[{"message":{"content":"one"}}],"choices":[{"message":{"content":"two"}}]})",
        R"({"choices":[{"message":{"content":"one","content":"two"}}]})",
        R"({"choices":[{"message":{"content":"a"}}]} trailing)",
        R"({"choices":[{"message":{"content":"a"}}],})",
        R"({"choices":[{"message":{"content":"a"}}],"n":01})",
        R"({"choices":[{"message":{"content":"a"}}],"n":-})",
        R"({"choices":[{"message":{"content":"a"}}],"n":1.})",
        R"({"choices":[{"message":{"content":"a"}}],"n":1e400})",
        R"({"choices":[{"message":{"content":"a"}}],"n":tru})",
        R"({"choices":[{"message":{"content":"a\x"}}]})",
        R"({"choices":[{"message":{"content":"a\u12G4"}}]})",
        R"({"choices":[{"message":{"content":"a"}}])",
        "\xef\xbb\xbf{\"choices\":[{\"message\":{\"content\":\"bom\"}}]}",
        R"([{"choices":[]}])",
        "",
        // Members read past: their strings are still checked as the document checks them.
        "{\"id\":\"bad \xc3\x28\",\"choices\":[{\"message\":{\"content\":\"a\"}}]}",
        "{\"choices\":[{\"message\":{\"content\":\"a\",\"role\":\"raw\ttab\"}}]}",
        R"({"id":"esc \" \u00e9 \ud83d\ude00","choices":[{"message":{"content":"a"}}],"model":"m\u00f6del"})",
        R"({"id":"bad \q","choices":[{"message":{"content":"a"}}]})",
        "{\"model\":\"m\xc3\xb6"
        "del\",\"choices\":[{\"message\":{\"content\":\"<b>caf\xc3\xa9</b>\"}}]}",
        // Keys written with escapes or non-ASCII characters.
        R"({"cho\u0069ces":[{"message":{"content":"a"}}]})",
        R"({"choices":[{"message":{"content":"a","c\u006fntent":"b"}}]})",
        "{\"choices\":[{\"message\":{\"content\":\"a\"}}],\"\xc3\xa9\":1}",
        "{\"choices\":[{\"message\":{\"content\":\"a\"}}],\"\xc3\x28\":1}",
    };
    int quick = 0;
    for (const QByteArray& body : replies) {
        std::optional<corvane::ParsedReply> generic;  // through QJsonDocument
        try {
            generic =
                corvane::ParsedReply{corvane::parseReplyText(body, P::groq), corvane::parseTokenUsage(body, P::groq)};
        } catch (const CorvaneAIRequestError&) {}
        const auto fast = corvane::quickChatReply(body);
        if (!fast) continue;
        ++quick;
        ASSERT_TRUE(generic.has_value()) << body.toStdString();
        EXPECT_EQ(fast->text, generic->text) << body.toStdString();
        EXPECT_EQ(fast->usage, generic->usage) << body.toStdString();
    }
    EXPECT_GE(quick, 6);  // the usual shapes are read quickly
}
