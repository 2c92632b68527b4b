#include "Tessaly/Documents/AIDocumentInsights.h"

#include <QHashFunctions>

namespace {

using ts::GenerationGuide;
using ts::GenerationSchema;
using ts::GenerationValueType;

GenerationValueType texts() { return GenerationValueType::arrayOf(GenerationValueType::string()); }

GenerationSchema::Property property(const char* name, const char* description, GenerationValueType type,
                                    QList<GenerationGuide> guides = {}) {
    return {QString::fromLatin1(name), QString::fromLatin1(description), std::move(type), std::move(guides)};
}

GenerationGuide priorities() {
    return GenerationGuide::anyOf({QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low")});
}

// An absent field hashes apart from every present one.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

}  // namespace

GenerationSchema AIDocumentBrief::schema() {
    return {QStringLiteral("AIDocumentBrief"),
            std::nullopt,
            {property("documentType", "Document type, for example contract, invoice, proposal, report, policy, letter",
                      GenerationValueType::string()),
             property("summary", "Executive summary in three to five sentences", GenerationValueType::string()),
             property("keyPoints", "Most important points, each with its page reference like (p. 3)", texts(),
                      {GenerationGuide::count(2, 8)}),
             property("parties", "Parties, companies, or people named", texts(), {GenerationGuide::maximumCount(8)}),
             property("keyFacts", "Dates, deadlines, and amounts with page references", texts(),
                      {GenerationGuide::maximumCount(10)}),
             property("risks", "Risks, unusual terms, or concerns with page references; empty if none", texts(),
                      {GenerationGuide::maximumCount(8)})}};
}

GenerationSchema AIDocumentAction::schema() {
    return {
        QStringLiteral("AIDocumentAction"),
        std::nullopt,
        {property("title", "Short imperative action, e.g. 'Send signed copy to vendor'", GenerationValueType::string()),
         property("owner", "Responsible party if stated, otherwise empty", GenerationValueType::string()),
         property("due", "Deadline as YYYY-MM-DD if a specific date is stated, otherwise empty",
                  GenerationValueType::string()),
         property("page", "Page number where it appears", GenerationValueType::integer(),
                  {GenerationGuide::range(1, 10000)}),
         property("priority", "Priority", GenerationValueType::string(), {priorities()})}};
}

GenerationSchema AIDocumentActions::schema() {
    return {QStringLiteral("AIDocumentActions"),
            std::nullopt,
            {property("actions", "Obligations, deadlines, and follow-ups explicitly stated in the document",
                      GenerationValueType::arrayOf(GenerationValueType::objectOf(AIDocumentAction::schema())),
                      {GenerationGuide::maximumCount(15)})}};
}

GenerationSchema AIMaterialChange::schema() {
    return {QStringLiteral("AIMaterialChange"),
            std::nullopt,
            {property("change", "What changed, quoting key wording", GenerationValueType::string()),
             property("impact", "Why it matters to the user", GenerationValueType::string()),
             property("severity", "Severity", GenerationValueType::string(), {priorities()})}};
}

GenerationSchema AIComparisonReport::schema() {
    return {QStringLiteral("AIComparisonReport"),
            std::nullopt,
            {property("summary", "Plain-language summary of what changed", GenerationValueType::string()),
             property("changes", "Material changes and their business impact",
                      GenerationValueType::arrayOf(GenerationValueType::objectOf(AIMaterialChange::schema())),
                      {GenerationGuide::maximumCount(12)}),
             property("recommendations", "Recommended next steps", texts(), {GenerationGuide::maximumCount(6)})}};
}

size_t qHash(const AIDocumentAction& a, size_t seed) {
    return qHashMulti(seed, a.title, a.owner, a.due, a.page, a.priority);
}

size_t qHash(const AIDocumentAction::PartiallyGenerated& a, size_t seed) {
    seed = qHash(a.id, seed);
    seed = hashOptional(a.title, seed);
    seed = hashOptional(a.owner, seed);
    seed = hashOptional(a.due, seed);
    seed = hashOptional(a.page, seed);
    return hashOptional(a.priority, seed);
}

size_t qHash(const AIMaterialChange& c, size_t seed) { return qHashMulti(seed, c.change, c.impact, c.severity); }

size_t qHash(const AIMaterialChange::PartiallyGenerated& c, size_t seed) {
    seed = qHash(c.id, seed);
    seed = hashOptional(c.change, seed);
    seed = hashOptional(c.impact, seed);
    return hashOptional(c.severity, seed);
}
