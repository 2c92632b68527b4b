#include "Tessaly/Meetings/AIMeetingMinutes.h"

#include <QHashFunctions>

namespace {

using ts::GenerationGuide;
using ts::GenerationSchema;
using ts::GenerationValueType;

GenerationValueType meetingTexts() { return GenerationValueType::arrayOf(GenerationValueType::string()); }

GenerationSchema::Property meetingProperty(const char* name, const char* description, GenerationValueType type,
                                           QList<GenerationGuide> guides = {}) {
    return {QString::fromLatin1(name), QString::fromLatin1(description), std::move(type), std::move(guides)};
}

// An absent field hashes apart from every present one.
size_t hashMaybe(const std::optional<QString>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

}  // namespace

GenerationSchema AIMeetingAction::schema() {
    return {QStringLiteral("AIMeetingAction"),
            std::nullopt,
            {meetingProperty("task", "Imperative task", GenerationValueType::string()),
             meetingProperty("owner", "Owner's name if stated, otherwise empty", GenerationValueType::string()),
             meetingProperty("due",
                             "Due date as YYYY-MM-DD if a specific date is stated, otherwise the phrase used such as "
                             "'Friday', otherwise empty",
                             GenerationValueType::string())}};
}

GenerationSchema AIMeetingMinutes::schema() {
    return {
        QStringLiteral("AIMeetingMinutes"),
        std::nullopt,
        {meetingProperty("title", "Short, specific meeting title", GenerationValueType::string()),
         meetingProperty("summary", "Executive summary in three to five sentences", GenerationValueType::string()),
         meetingProperty("attendees", "Participants named or clearly implied in the transcript", meetingTexts(),
                         {GenerationGuide::maximumCount(15)}),
         meetingProperty("keyPoints", "Key discussion points", meetingTexts(), {GenerationGuide::count(1, 10)}),
         meetingProperty("decisions", "Decisions actually made", meetingTexts(), {GenerationGuide::maximumCount(10)}),
         meetingProperty("actionItems", "Action items explicitly agreed",
                         GenerationValueType::arrayOf(GenerationValueType::objectOf(AIMeetingAction::schema())),
                         {GenerationGuide::maximumCount(15)}),
         meetingProperty("openQuestions", "Unresolved questions", meetingTexts(), {GenerationGuide::maximumCount(8)}),
         meetingProperty("nextSteps", "Agreed next steps or follow-ups", meetingTexts(),
                         {GenerationGuide::maximumCount(6)})}};
}

size_t qHash(const AIMeetingAction& a, size_t seed) { return qHashMulti(seed, a.task, a.owner, a.due); }

size_t qHash(const AIMeetingAction::PartiallyGenerated& a, size_t seed) {
    seed = qHash(a.id, seed);
    seed = hashMaybe(a.task, seed);
    seed = hashMaybe(a.owner, seed);
    return hashMaybe(a.due, seed);
}
