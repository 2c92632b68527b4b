/*
 * Checks the minutes a language model generates from three sides: the schema that describes them,
 * the conversion of generated content into full and partial values, and the JSON form. One
 * filled-in sample serves both the schema test and the JSON test. The JSON test ties
 * AIMeetingMinutes to MeetingMinutes: bytes encoded from the first must decode as the second and
 * encode back unchanged, so a key renamed or moved in just one of the two types fails here.
 */
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/Meetings/AIMeetingMinutes.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "tests/Support/SchemaText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace meeting_minutes_tests {

namespace {

// Malformed text gives a null document and so an empty object, not a parse error; a typo in a
// literal shows up as missing properties.
QJsonObject jsonObject(const char* json) { return QJsonDocument::fromJson(json).object(); }

AIMeetingMinutes sampleMinutes() {
    AIMeetingMinutes m;
    m.title = QStringLiteral("Budget review");
    m.summary = QStringLiteral("We reviewed the budget.");
    m.attendees = {QStringLiteral("Ana")};
    m.keyPoints = {QStringLiteral("Travel is over plan")};
    m.decisions = {QStringLiteral("Freeze hiring")};
    // The order matters to the JSON test, which reads the complete action at index 0 and the one
    // without owner and due at index 1.
    m.actionItems = {{QStringLiteral("Draft the forecast"), QStringLiteral("Ana"), QStringLiteral("2026-03-13")},
                     {QStringLiteral("Book the room"), {}, {}}};
    m.openQuestions = {QStringLiteral("Who signs off?")};
    m.nextSteps = {QStringLiteral("Meet on Friday")};
    return m;
}

}  // namespace

TEST(AIMeetingMinutes, SchemasCarryTheGuides) {
    using ts::test::schemaGuides;
    using ts::test::schemaPropertyNames;
    const ts::GenerationSchema minutes = AIMeetingMinutes::schema();
    // The lists are compared in order, so moving a property fails as much as renaming it.
    EXPECT_EQ(schemaPropertyNames(minutes), (QStringList{"title", "summary", "attendees", "keyPoints", "decisions",
                                                         "actionItems", "openQuestions", "nextSteps"}));
    EXPECT_EQ(schemaGuides(minutes), (QStringList{"attendees: <=15", "keyPoints: 1..10", "decisions: <=10",
                                                  "actionItems: <=15", "openQuestions: <=8", "nextSteps: <=6"}));
    // Index 1 is "summary", by the order checked above.
    EXPECT_EQ(minutes.properties[1].description, QStringLiteral("Executive summary in three to five sentences"));
    EXPECT_FALSE(minutes.description);
    EXPECT_FALSE(minutes.unsupportedGuide());
    EXPECT_EQ(schemaPropertyNames(AIMeetingAction::schema()), (QStringList{"task", "owner", "due"}));
    EXPECT_TRUE(schemaGuides(AIMeetingAction::schema()).isEmpty());
    EXPECT_EQ(AIMeetingAction::schema().properties[1].description,
              QStringLiteral("Owner's name if stated, otherwise empty"));
    // The sample has one or two entries in each list, which meets every limit above, including the
    // minimum of one key point.
    EXPECT_FALSE(ts::GeneratedContent::violation(minutes, sampleMinutes().generatedContent().json()));
}

TEST(AIMeetingMinutes, FullFormsNeedEveryPropertyWhilePartialFormsWait) {
    // Two levels are incomplete here: "keyPoints" is absent from the minutes, and "owner" and
    // "due" from the single action.
    const ts::GeneratedContent withoutKeyPoints(jsonObject(R"({"title":"Sync","summary":"s","attendees":[],
        "decisions":[],"actionItems":[{"task":"Send"}],"openQuestions":[],"nextSteps":[]})"));
    EXPECT_THROW(AIMeetingMinutes::fromGenerated(withoutKeyPoints), ts::GenerationError);
    const auto partial = AIMeetingMinutes::PartiallyGenerated::fromGenerated(withoutKeyPoints);
    EXPECT_FALSE(partial.keyPoints);
    EXPECT_EQ(partial.title, QStringLiteral("Sync"));
    ASSERT_TRUE(partial.actionItems);
    ASSERT_EQ(partial.actionItems->size(), 1);
    EXPECT_FALSE(partial.actionItems->at(0).owner);
    EXPECT_EQ(partial.id, withoutKeyPoints.id());

    // Content without an identity gets a new one on each conversion.
    const ts::GeneratedContent action(jsonObject(R"({"task":"Send","owner":"","due":""})"));
    const auto first = AIMeetingAction::PartiallyGenerated::fromGenerated(action);
    // Built from the JSON alone, this content shares the field values of `action` but not its
    // identity, so the inequality below comes from the id.
    const ts::GeneratedContent sameAction(action.json());
    const auto second = AIMeetingAction::PartiallyGenerated::fromGenerated(sameAction);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, AIMeetingAction::PartiallyGenerated{first});
    EXPECT_EQ(qHash(first), qHash(AIMeetingAction::PartiallyGenerated{first}));
    AIMeetingAction::PartiallyGenerated noOwner = first;
    // The id stays the same, so the difference is between an absent owner and the empty string
    // that `first` holds.
    noOwner.owner.reset();
    EXPECT_NE(noOwner, first) << "an absent field equals only an absent one";
}

TEST(AIMeetingMinutes, JsonIsTheStoredMinutesForm) {
    const AIMeetingMinutes minutes = sampleMinutes();
    const QByteArray bytes = *ts::json::encode(minutes);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonObject bareAction = object.value(QStringLiteral("actionItems")).toArray().at(1).toObject();
    // An empty owner is written as an empty string. A dropped key would read back as an undefined
    // value, which doesn't equal one.
    EXPECT_EQ(bareAction.value(QStringLiteral("owner")), QJsonValue(QString()));
    EXPECT_EQ(bareAction.value(QStringLiteral("due")), QJsonValue(QString()));

    const std::optional<MeetingMinutes> stored = ts::json::decode<MeetingMinutes>(bytes);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, minutes.title);
    EXPECT_EQ(stored->keyPoints, minutes.keyPoints);
    EXPECT_EQ(stored->nextSteps, minutes.nextSteps);
    ASSERT_EQ(stored->actionItems.size(), 2);
    EXPECT_EQ(stored->actionItems[0], (MeetingActionItem{QStringLiteral("Draft the forecast"), QStringLiteral("Ana"),
                                                         QStringLiteral("2026-03-13")}));
    // Comparing bytes also checks the key order, which a comparison of QJsonObject values would
    // miss because they sort their keys.
    EXPECT_EQ(*ts::json::encode(*stored), bytes) << "the same keys in the same order";

    QJsonObject missing = object;
    missing.remove(QStringLiteral("openQuestions"));
    EXPECT_FALSE(ts::json::decode<AIMeetingMinutes>(QJsonDocument(missing).toJson()));
}

}  // namespace meeting_minutes_tests
