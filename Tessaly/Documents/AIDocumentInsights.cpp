/*
 * Describes, as schemas, the structured answers asked for about a document: a brief, a list of
 * actions and a comparison of changes. Each schema pairs property names with a wording of what to
 * fill in and, where needed, a guide that limits the values. The list schemas embed the schema of
 * their element, so a change to an element's properties reaches its list as well. The hashes below
 * cover the elements of those lists, in their finished form and in the partial form whose fields
 * may still be absent.
 */
#include "Tessaly/Documents/AIDocumentInsights.h"

#include <QHashFunctions>

namespace {

using ts::GenerationGuide;
using ts::GenerationSchema;
using ts::GenerationValueType;
using ts::qHashOptional;
using ts::schemaProperty;

GenerationValueType texts() { return ts::textListType(); }

// Shared by an action's priority and a change's severity, so a new level or a different spelling
// here changes both.
GenerationGuide priorities() {
    return GenerationGuide::anyOf({QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low")});
}

}  // namespace

GenerationSchema AIDocumentBrief::schema() {
    // Key points ask for two to eight items. The other lists set only an upper limit, so an empty
    // list fits when the document names no parties, facts or risks.
    return {
        QStringLiteral("AIDocumentBrief"),
        std::nullopt,
        {schemaProperty("documentType",
                        "Document type, for example contract, invoice, proposal, report, policy, letter",
                        GenerationValueType::string()),
         schemaProperty("summary", "Executive summary in three to five sentences", GenerationValueType::string()),
         schemaProperty("keyPoints", "Most important points, each with its page reference like (p. 3)", texts(),
                        {GenerationGuide::count(2, 8)}),
         schemaProperty("parties", "Parties, companies, or people named", texts(), {GenerationGuide::maximumCount(8)}),
         schemaProperty("keyFacts", "Dates, deadlines, and amounts with page references", texts(),
                        {GenerationGuide::maximumCount(10)}),
         schemaProperty("risks", "Risks, unusual terms, or concerns with page references; empty if none", texts(),
                        {GenerationGuide::maximumCount(8)})}};
}

GenerationSchema AIDocumentAction::schema() {
    // Owner and due are plain strings that are to be left empty when the document states nothing,
    // so readers need to test for empty text. The due date is text too, and only its description
    // asks for the YYYY-MM-DD form.
    return {QStringLiteral("AIDocumentAction"),
            std::nullopt,
            {schemaProperty("title", "Short imperative action, e.g. 'Send signed copy to vendor'",
                            GenerationValueType::string()),
             schemaProperty("owner", "Responsible party if stated, otherwise empty", GenerationValueType::string()),
             schemaProperty("due", "Deadline as YYYY-MM-DD if a specific date is stated, otherwise empty",
                            GenerationValueType::string()),
             schemaProperty("page", "Page number where it appears", GenerationValueType::integer(),
                            {GenerationGuide::range(1, 10000)}),
             schemaProperty("priority", "Priority", GenerationValueType::string(), {priorities()})}};
}

GenerationSchema AIDocumentActions::schema() {
    return {QStringLiteral("AIDocumentActions"),
            std::nullopt,
            {schemaProperty("actions", "Obligations, deadlines, and follow-ups explicitly stated in the document",
                            GenerationValueType::arrayOf(GenerationValueType::objectOf(AIDocumentAction::schema())),
                            {GenerationGuide::maximumCount(15)})}};
}

GenerationSchema AIMaterialChange::schema() {
    return {QStringLiteral("AIMaterialChange"),
            std::nullopt,
            {schemaProperty("change", "What changed, quoting key wording", GenerationValueType::string()),
             schemaProperty("impact", "Why it matters to the user", GenerationValueType::string()),
             schemaProperty("severity", "Severity", GenerationValueType::string(), {priorities()})}};
}

GenerationSchema AIComparisonReport::schema() {
    return {QStringLiteral("AIComparisonReport"),
            std::nullopt,
            {schemaProperty("summary", "Plain-language summary of what changed", GenerationValueType::string()),
             schemaProperty("changes", "Material changes and their business impact",
                            GenerationValueType::arrayOf(GenerationValueType::objectOf(AIMaterialChange::schema())),
                            {GenerationGuide::maximumCount(12)}),
             schemaProperty("recommendations", "Recommended next steps", texts(), {GenerationGuide::maximumCount(6)})}};
}

size_t qHash(const AIDocumentAction& a, size_t seed) {
    return qHashMulti(seed, a.title, a.owner, a.due, a.page, a.priority);
}

// Each result becomes the seed of the next step, so every field adds to the hash and its position
// counts. The id goes in first, which lets two partial actions with no fields filled in yet still
// hash by their identity.
size_t qHash(const AIDocumentAction::PartiallyGenerated& a, size_t seed) {
    seed = qHash(a.id, seed);
    seed = qHashOptional(a.title, seed);
    seed = qHashOptional(a.owner, seed);
    seed = qHashOptional(a.due, seed);
    seed = qHashOptional(a.page, seed);
    return qHashOptional(a.priority, seed);
}

size_t qHash(const AIMaterialChange& c, size_t seed) { return qHashMulti(seed, c.change, c.impact, c.severity); }

// Chained in the same way as the partial action. The finished form above hashes no id, so the two
// forms of one change are not expected to share a hash.
size_t qHash(const AIMaterialChange::PartiallyGenerated& c, size_t seed) {
    seed = qHash(c.id, seed);
    seed = qHashOptional(c.change, seed);
    seed = qHashOptional(c.impact, seed);
    return qHashOptional(c.severity, seed);
}
