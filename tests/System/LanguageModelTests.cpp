/*
 * Runs language model sessions against a scripted fake backend and checks text answers, answers
 * bound to a schema, tool calls and the kind of error each failure gives. While a
 * ScopedFakeLanguageModel lives, the default model answers from it: a test queues answers or
 * steps, awaits the session's task, then looks at the requests the fake recorded. Expected
 * failures go through runThrowing, which turns a failed task into an exception, and kindOf, which
 * turns that exception into a kind to compare. The guided generation and JSON schema tests share
 * one schema, so a change to its guides affects both.
 */
#include "System/Foundation/Cancellation.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "System/LanguageModel/LanguageModel.h"
#include "tests/AI/Caught.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace ts;

namespace language_model_tests {

// The shape of a work-insights answer: a headline and 1 to 6 recommendations, each
// with a timing among three texts.
GenerationSchema insightsSchema() {
    // Built first because the outer schema embeds it as the element type of its array.
    GenerationSchema recommendation{
        QStringLiteral("Recommendation"),
        std::nullopt,
        {{QStringLiteral("action"), QStringLiteral("Short imperative action"), GenerationValueType::string(), {}},
         {QStringLiteral("timing"),
          QStringLiteral("Priority"),
          GenerationValueType::string(),
          {GenerationGuide::anyOf({QStringLiteral("Now"), QStringLiteral("This week"), QStringLiteral("Later")})}}}};
    // Only score is optional, so an answer may leave it out, but one that is given must still be a
    // whole number in its range.
    return GenerationSchema{
        QStringLiteral("Insights"),
        std::nullopt,
        {{QStringLiteral("headline"), QStringLiteral("One-sentence state"), GenerationValueType::string(), {}},
         {QStringLiteral("recommendations"),
          std::nullopt,
          GenerationValueType::arrayOf(GenerationValueType::objectOf(recommendation)),
          {GenerationGuide::count(1, 6)}},
         {QStringLiteral("score"),
          std::nullopt,
          GenerationValueType::integer().asOptional(),
          {GenerationGuide::range(0, 100)}}}};
}

// Awaits the task and throws its error again in the caller's stack, where kindOf can catch it by
// type. A result, if there is one, is dropped.
template <typename T>
void runThrowing(QCoro::Task<T>&& task) {
    if (const Caught caught = caughtFrom(std::move(task))) std::rethrow_exception(caught.error);
}

// Only a GenerationError is caught; an exception of another type passes through and fails the
// test.
GenerationError::Kind kindOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const GenerationError& e) {
        return e.kind();
    }
    // The failure is recorded before a kind is returned, so a body that doesn't throw fails the
    // test even where refusal is the expected kind.
    ADD_FAILURE() << "no GenerationError was thrown";
    return GenerationError::Kind::refusal;
}

// The member names are the JSON keys, through the macro below, so they must match the property
// names in insightsSchema.
struct Recommendation {
    QString action;
    QString timing;
};
TS_JSON_FIELDS(Recommendation, action, timing)

}  // namespace language_model_tests
using namespace language_model_tests;

// The one session test without a fake, so it meets the backend that is there by default. The
// session can be created all the same; the error comes with the first request.
TEST(LanguageModel, DefaultModelIsUnavailableBecauseTheDeviceIsNotEligible) {
    auto& model = SystemLanguageModel::defaultModel();
    EXPECT_FALSE(model.isAvailable());
    EXPECT_EQ(model.availability(),
              LanguageModelAvailability::unavailable(LanguageModelAvailability::Reason::deviceNotEligible));
    EXPECT_FALSE(model.contextSize().has_value());
    LanguageModelSession session;
    EXPECT_EQ(kindOf([&] { runThrowing(session.respond(QStringLiteral("hello"))); }),
              GenerationError::Kind::assetsUnavailable);
    // A failed request must not leave the session busy, or each later one would be refused as
    // concurrent.
    EXPECT_FALSE(session.isResponding());
}

TEST(LanguageModel, SessionCarriesInstructionsAndItsTranscriptToEveryTurn) {
    ScopedFakeLanguageModel fake;
    fake->contextSizeValue = 8192;
    EXPECT_EQ(SystemLanguageModel::defaultModel().contextSize(), 8192);
    // Queued answers are handed out in order, one for each request.
    fake->answer(QStringLiteral("first"));
    fake->answer(QStringLiteral("second"));
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, QStringLiteral("Be brief."));
    GenerationOptions options;
    options.temperature = 0.2;
    EXPECT_EQ(test::run(session.respond(QStringLiteral("one"), options)), QStringLiteral("first"));
    EXPECT_EQ(test::run(session.respond(QStringLiteral("two"))), QStringLiteral("second"));

    ASSERT_EQ(fake->requests.size(), 2);
    EXPECT_EQ(fake->requests[0].instructions, QStringLiteral("Be brief."));
    EXPECT_EQ(fake->requests[0].options.temperature, 0.2);
    // History holds the finished turns only. The first request has none, and the second has two
    // entries, the first prompt and its answer; the current prompt and the instructions are not
    // among them.
    EXPECT_TRUE(fake->requests[0].history.isEmpty());
    ASSERT_EQ(fake->requests[1].history.size(), 2);
    EXPECT_EQ(fake->requests[1].history[0].text, QStringLiteral("one"));
    EXPECT_EQ(fake->requests[1].history[1].text, QStringLiteral("first"));
    // Options belong to one request: the 0.2 given with the first must not carry over to the
    // second.
    EXPECT_FALSE(fake->requests[1].options.temperature.has_value());
    EXPECT_EQ(session.transcript().size(), 5);  // instructions, two prompts, two answers
}

TEST(LanguageModel, SecondRequestWhileRespondingIsRefusedAndSessionMayCloseMidAnswer) {
    ScopedFakeLanguageModel fake;
    // A step is a coroutine in place of a fixed answer; the sleep keeps the request open long
    // enough for the checks below.
    fake->step([](LanguageModelRequest) -> QCoro::Task<QString> {
        co_await sleepFor(30);
        co_return QStringLiteral("late");
    });
    auto session = std::make_unique<LanguageModelSession>();
    // QCoro tasks start running when they are called, so the session is already busy here although
    // nothing has awaited the task.
    auto first = session->respond(QStringLiteral("slow"));
    EXPECT_TRUE(session->isResponding());
    // Refused at once, not queued, and the first request goes on undisturbed to its answer.
    EXPECT_EQ(kindOf([&] { runThrowing(session->respond(QStringLiteral("again"))); }),
              GenerationError::Kind::concurrentRequests);
    // The task is suspended in the sleep when its session goes, so whatever it needs to finish
    // must not belong to the session object alone.
    session.reset();  // the answer still arrives safely
    EXPECT_EQ(test::run(std::move(first)), QStringLiteral("late"));
}

TEST(LanguageModel, GuidedGenerationReturnsOnlyValuesThatSatisfyTheSchema) {
    ScopedFakeLanguageModel fake;
    const GenerationSchema schema = insightsSchema();
    fake->answer(
        QStringLiteral(R"({"headline":"Busy week","recommendations":[{"action":"Reply to Ana","timing":"Now"}]})"));
    LanguageModelSession session;
    // The last argument asks for the schema in the prompt, which is checked on the recorded
    // request below.
    const GeneratedContent content = test::run(session.respond(QStringLiteral("data"), schema, true));
    EXPECT_EQ(content.value<QString>(QStringLiteral("headline")), QStringLiteral("Busy week"));
    const auto recs = content.value<std::vector<Recommendation>>(QStringLiteral("recommendations"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].timing, QStringLiteral("Now"));
    // The answer has no score, and for an optional property that reads as no value, not as an
    // error.
    EXPECT_FALSE(content.optionalValue<int>(QStringLiteral("score")).has_value());
    ASSERT_TRUE(fake->requests[0].schema.has_value());
    EXPECT_TRUE(fake->requests[0].includeSchemaInPrompt);

    // Each answer breaks the schema in one way: the session refuses it as a decoding failure.
    const QStringList broken = {
        QStringLiteral(R"({"headline":"x","recommendations":[]})"),                                // fewer than 1
        QStringLiteral(R"({"headline":"x","recommendations":[{"action":"a","timing":"Soon"}]})"),  // not a choice
        QStringLiteral(R"({"recommendations":[{"action":"a","timing":"Now"}]})"),                  // missing headline
        QStringLiteral(R"({"headline":"x","recommendations":[{"action":"a","timing":"Now"}],"score":101})"),
        QStringLiteral(R"({"headline":"x","recommendations":[{"action":"a","timing":"Now"}],"score":2.5})"),
        QStringLiteral("Here is your answer: none"),
    };
    // The answers without a note break the score: 101 is above 100, and 2.5 isn't an integer. The
    // last one isn't JSON at all. The same session is used throughout, so a refused answer must
    // also leave it ready for the next request.
    for (const QString& answer : broken) {
        fake->answer(answer);
        EXPECT_EQ(kindOf([&] { runThrowing(session.respond(QStringLiteral("data"), schema)); }),
                  GenerationError::Kind::decodingFailure)
            << answer.toStdString();
    }
}

TEST(LanguageModel, GuideOnAValueItCannotLimitIsAnUnsupportedGuide) {
    ScopedFakeLanguageModel fake;
    // A range limits numbers, and here it is put on a string.
    GenerationSchema schema{
        QStringLiteral("Bad"),
        std::nullopt,
        {{QStringLiteral("title"), std::nullopt, GenerationValueType::string(), {GenerationGuide::range(1, 3)}}}};
    LanguageModelSession session;
    EXPECT_EQ(kindOf([&] { runThrowing(session.respond(QStringLiteral("p"), schema)); }),
              GenerationError::Kind::unsupportedGuide);
    // No answer was queued and no request recorded: the schema is checked before the backend is
    // asked.
    EXPECT_TRUE(fake->requests.isEmpty());
}

TEST(LanguageModel, SchemaRendersAsJsonSchemaWithGuides) {
    const QJsonObject s = insightsSchema().toJsonSchema();
    // The optional score is not listed as required; the order is that of the schema's properties.
    EXPECT_EQ(s.value(QStringLiteral("required")).toArray(),
              (QJsonArray{QStringLiteral("headline"), QStringLiteral("recommendations")}));
    // The count guide of 1 to 6 becomes minItems and maxItems on the array, and the element's own
    // schema sits inside it under "items".
    const QJsonObject recs =
        s.value(QStringLiteral("properties")).toObject().value(QStringLiteral("recommendations")).toObject();
    EXPECT_EQ(recs.value(QStringLiteral("minItems")).toInt(), 1);
    EXPECT_EQ(recs.value(QStringLiteral("maxItems")).toInt(), 6);
    const QJsonObject timing = recs.value(QStringLiteral("items"))
                                   .toObject()
                                   .value(QStringLiteral("properties"))
                                   .toObject()
                                   .value(QStringLiteral("timing"))
                                   .toObject();
    // The anyOf guide becomes an enum with its three texts.
    EXPECT_EQ(timing.value(QStringLiteral("enum")).toArray().size(), 3);
    EXPECT_EQ(timing.value(QStringLiteral("description")).toString(), QStringLiteral("Priority"));
}

TEST(LanguageModel, ToolsAreCalledWithCheckedArgumentsAndRecorded) {
    ScopedFakeLanguageModel fake;
    // Filled by the tool's handler, so it shows how often the tool really ran and with which
    // argument.
    QStringList seen;
    LanguageModelTool lookup{
        QStringLiteral("lookup"), QStringLiteral("Finds a contact"),
        GenerationSchema{QStringLiteral("Args"),
                         std::nullopt,
                         {{QStringLiteral("name"), std::nullopt, GenerationValueType::string(), {}}}},
        [&seen](GeneratedContent args) -> QCoro::Task<QString> {
            seen.append(args.value<QString>(QStringLiteral("name")));
            co_return QStringLiteral("ana@example.org");
        }};
    // The fake calls the tool first, then answers with the tool's result in place of %1.
    fake->callToolThenAnswer(QStringLiteral("lookup"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana")}},
                             QStringLiteral("Her address is %1."));
    // The second script passes the number 3 where the tool's schema wants a string.
    fake->callToolThenAnswer(QStringLiteral("lookup"), QJsonObject{{QStringLiteral("name"), 3}}, QStringLiteral("%1"));
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {lookup}, QStringLiteral("Help."));
    EXPECT_EQ(test::run(session.respond(QStringLiteral("Ana's mail?"))),
              QStringLiteral("Her address is ana@example.org."));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Ana")});
    const auto transcript = session.transcript();
    ASSERT_EQ(transcript.size(), 5);
    // The call and the text it returned are kept as neighbouring entries, 1 and 2 of the five.
    EXPECT_EQ(transcript[1].role, TranscriptEntry::Role::toolCall);
    EXPECT_EQ(transcript[2].text, QStringLiteral("ana@example.org"));

    EXPECT_EQ(kindOf([&] { runThrowing(session.respond(QStringLiteral("again"))); }),
              GenerationError::Kind::decodingFailure);
    // Still one: the arguments are checked against the schema before the handler runs, so the bad
    // call never reached it.
    EXPECT_EQ(seen.size(), 1);
}

TEST(LanguageModel, AKeptRequestHoldsNeitherItsSessionNorTheBackend) {
    // A weak pointer, so that watching the backend doesn't keep it alive.
    std::weak_ptr<LanguageModelBackend> backend;
    std::function<QCoro::Task<QString>(QString, QJsonValue)> keptCall;
    {
        // The inner scope ends the session first and then the fake, in reverse order of
        // declaration; only the copied tool call outlives them.
        ScopedFakeLanguageModel fake;
        backend = SystemLanguageModel::defaultModel().backend();
        fake->answer(QStringLiteral("Hi."));
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, QString());
        EXPECT_EQ(test::run(session.respond(QStringLiteral("Hello"))), QStringLiteral("Hi."));
        ASSERT_EQ(fake->requests.size(), 1);  // the fake keeps every request, its tool call included
        keptCall = fake->requests[0].callTool;
    }
    // keptCall still exists at this point, so if it owned the backend, directly or through the
    // session, the pointer would not have expired.
    EXPECT_TRUE(backend.expired());
    // Calling it without its session gives an error the caller can handle, and the tool's name is
    // never looked up in the destroyed session.
    EXPECT_EQ(kindOf([&] { runThrowing(keptCall(QStringLiteral("lookup"), QJsonValue())); }),
              GenerationError::Kind::concurrentRequests);
}

TEST(LanguageModel, GeneratedContentReadsRequiredAndOptionalProperties) {
    GenerationID id;
    // The id passed in is kept, while content made without one gets an id of its own. The count is
    // text on purpose, for the type check below.
    const GeneratedContent c = GeneratedContent::properties(
        {{QStringLiteral("title"), QStringLiteral("Minutes")}, {QStringLiteral("count"), QStringLiteral("three")}}, id);
    EXPECT_EQ(c.id(), id);
    EXPECT_NE(GeneratedContent(QJsonObject{}).id(), id);
    EXPECT_EQ(c.value<QString>(QStringLiteral("title")), QStringLiteral("Minutes"));
    EXPECT_EQ(c.optionalValue<QString>(QStringLiteral("summary")), std::nullopt);
    // The same missing property gives no value through optionalValue but an error through value.
    EXPECT_EQ(kindOf([&] { c.value<QString>(QStringLiteral("summary")); }), GenerationError::Kind::decodingFailure);
    // Optional covers absence only: "three" is there but isn't an int, so it is an error and not
    // an empty result.
    EXPECT_EQ(kindOf([&] { c.optionalValue<int>(QStringLiteral("count")); }), GenerationError::Kind::decodingFailure);
    // QJsonObject keeps its keys sorted, so count comes before title although title was given
    // first.
    EXPECT_EQ(c.jsonString(), QStringLiteral(R"({"count":"three","title":"Minutes"})"));
}
