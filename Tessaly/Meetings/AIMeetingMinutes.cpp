/*
 * Describes to the language model the shape its meeting minutes must take, and hashes action
 * items, finished or partial. The minutes' schema nests the action's, so a change to the action's
 * properties reaches both.
 */
#include "Tessaly/Meetings/AIMeetingMinutes.h"

#include <QHashFunctions>

namespace {

using ts::GenerationGuide;
using ts::GenerationSchema;
using ts::GenerationValueType;
using ts::qHashOptional;
using ts::schemaProperty;
using ts::textListType;

}  // namespace

// The property names are the same as in the type's JSON field list, so a renamed field has to
// change in both places. All three values are plain strings, with empty text standing for an owner
// or due date nobody stated.
GenerationSchema AIMeetingAction::schema() {
    return {QStringLiteral("AIMeetingAction"),
            std::nullopt,
            {schemaProperty("task", "Imperative task", GenerationValueType::string()),
             schemaProperty("owner", "Owner's name if stated, otherwise empty", GenerationValueType::string()),
             schemaProperty("due",
                            "Due date as YYYY-MM-DD if a specific date is stated, otherwise the phrase used such as "
                            "'Friday', otherwise empty",
                            GenerationValueType::string())}};
}

// Key points are the one list asked to hold at least one entry; the others have only an upper
// limit and may come back empty.
GenerationSchema AIMeetingMinutes::schema() {
    return {
        QStringLiteral("AIMeetingMinutes"),
        std::nullopt,
        {schemaProperty("title", "Short, specific meeting title", GenerationValueType::string()),
         schemaProperty("summary", "Executive summary in three to five sentences", GenerationValueType::string()),
         schemaProperty("attendees", "Participants named or clearly implied in the transcript", textListType(),
                        {GenerationGuide::maximumCount(15)}),
         schemaProperty("keyPoints", "Key discussion points", textListType(), {GenerationGuide::count(1, 10)}),
         schemaProperty("decisions", "Decisions actually made", textListType(), {GenerationGuide::maximumCount(10)}),
         schemaProperty("actionItems", "Action items explicitly agreed",
                        GenerationValueType::arrayOf(GenerationValueType::objectOf(AIMeetingAction::schema())),
                        {GenerationGuide::maximumCount(15)}),
         schemaProperty("openQuestions", "Unresolved questions", textListType(), {GenerationGuide::maximumCount(8)}),
         schemaProperty("nextSteps", "Agreed next steps or follow-ups", textListType(),
                        {GenerationGuide::maximumCount(6)})}};
}

size_t qHash(const AIMeetingAction& a, size_t seed) { return qHashMulti(seed, a.task, a.owner, a.due); }

// Covers the same four members as the type's equality, so equal values hash alike. Two partial
// actions with the same text but different ids are unequal, which is why the id goes in too.
size_t qHash(const AIMeetingAction::PartiallyGenerated& a, size_t seed) {
    seed = qHash(a.id, seed);
    seed = qHashOptional(a.task, seed);
    seed = qHashOptional(a.owner, seed);
    return qHashOptional(a.due, seed);
}
