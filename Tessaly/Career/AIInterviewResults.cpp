/*
 * Builds the schemas that tell the language model what to fill in for each result type, and the
 * hashes of a question and its partial form. A schema() gives the type's name and its properties,
 * some with a description or with guides such as counts and ranges; the question set nests the
 * question's own schema, so a change there reaches both. The property names are literals that have
 * to match the field names in the header, which are the keys the content is read back under.
 */
#include "Tessaly/Career/AIInterviewResults.h"

#include <QHashFunctions>

namespace {

using ts::GenerationGuide;
using ts::GenerationSchema;
using ts::GenerationValueType;

// Shorthand for one schema entry. With std::nullopt as description the property has only its name
// to explain it, as with most parts of the STAR draft.
GenerationSchema::Property property(const char* name, std::optional<QString> description, GenerationValueType type,
                                    QList<GenerationGuide> guides = {}) {
    return {QString::fromLatin1(name), std::move(description), std::move(type), std::move(guides)};
}

GenerationValueType texts() { return GenerationValueType::arrayOf(GenerationValueType::string()); }

}  // namespace

GenerationSchema AIInterviewQuestion::schema() {
    return {
        QStringLiteral("AIInterviewQuestion"),
        std::nullopt,
        {property("question", QStringLiteral("The question exactly as an interviewer would ask it"),
                  GenerationValueType::string()),
         property("competency",
                  QStringLiteral("Competency tested, e.g. Leadership, Problem solving, Technical depth, Collaboration"),
                  GenerationValueType::string())}};
}

GenerationSchema AIInterviewQuestionSet::schema() {
    return {QStringLiteral("AIInterviewQuestionSet"),
            std::nullopt,
            {property("questions", QStringLiteral("Realistic interview questions for this role"),
                      GenerationValueType::arrayOf(GenerationValueType::objectOf(AIInterviewQuestion::schema())),
                      {GenerationGuide::count(3, 8)})}};
}

// At least one improvement is asked for even when the answer is strong, while strengths has only
// an upper limit of 3 and so may be empty.
GenerationSchema AIAnswerEvaluation::schema() {
    return {QStringLiteral("AIAnswerEvaluation"),
            std::nullopt,
            {property("score", QStringLiteral("Overall score from 1 to 10"), GenerationValueType::integer(),
                      {GenerationGuide::range(1, 10)}),
             property("strengths", QStringLiteral("What was strong"), texts(), {GenerationGuide::maximumCount(3)}),
             property("improvements",
                      QStringLiteral("Specific improvements: STAR structure, specifics, metrics, relevance"), texts(),
                      {GenerationGuide::count(1, 4)}),
             property("improvedAnswer",
                      QStringLiteral("A stronger version using only facts the candidate gave; mark missing numbers as "
                                     "[metric]"),
                      GenerationValueType::string())}};
}

GenerationSchema AISTARDraft::schema() {
    return {
        QStringLiteral("AISTARDraft"),
        std::nullopt,
        {property("title", std::nullopt, GenerationValueType::string()),
         property("situation", std::nullopt, GenerationValueType::string()),
         property("task", std::nullopt, GenerationValueType::string()),
         property("action", std::nullopt, GenerationValueType::string()),
         property("result", QStringLiteral("Result; keep the candidate's numbers, use [metric] where one is missing"),
                  GenerationValueType::string()),
         property("skills", QStringLiteral("Skills demonstrated"), texts(), {GenerationGuide::maximumCount(5)})}};
}

size_t qHash(const AIInterviewQuestion& q, size_t seed) { return qHashMulti(seed, q.question, q.competency); }

// Presence is hashed beside the text: a field not yet streamed gives (false, empty) and one that
// arrived empty gives (true, empty), the same distinction operator== makes.
size_t qHash(const AIInterviewQuestion::PartiallyGenerated& q, size_t seed) {
    return qHashMulti(seed, q.id, q.question.has_value(), q.question.value_or(QString()), q.competency.has_value(),
                      q.competency.value_or(QString()));
}
