#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/Documents/AIDocumentInsights.h"
#include "Tessaly/Documents/KeywordTokens.h"
#include "tests/Support/SchemaText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

using ts::test::schemaGuides;
using ts::test::schemaPropertyNames;

}  // namespace

TEST(KeywordTokens, SplitLowerCaseAndDropShortAndCommonWords) {
    const struct {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"", {}},
        {" -- ,, !", {}},
        {"The NDA and the SOW", {"nda", "sow"}},
        {"Q3 2024 report", {"2024", "report"}},
        {"it's", {}},
        {"follow-up", {"follow"}},
        {"e-mail", {"mail"}},
        {"\u00DCber-Vertrag", {"\u00FCber", "vertrag"}},
        {"risk risk", {"risk", "risk"}},
        {"About the Shall clause", {"clause"}},
        {"snake_case", {"snake", "case"}},
        // Marks belong to the word; three letters with combining accents count as three.
        {"e\u0301te\u0301 cafe\u0301", {"e\u0301te\u0301", "cafe\u0301"}},
        // Letters outside the basic plane are word characters.
        {"\U0001D400\U0001D401\U0001D402 x", {"\U0001D400\U0001D401\U0001D402"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keywordTokens(QString::fromUtf8(c.text)), c.tokens) << c.text;
    EXPECT_EQ(keywordStopWords().size(), 44);
}

TEST(DocumentInsights, SchemasCarryTheirGuidesInFieldOrder) {
    EXPECT_EQ(schemaPropertyNames(AIDocumentBrief::schema()),
              (QStringList{"documentType", "summary", "keyPoints", "parties", "keyFacts", "risks"}));
    EXPECT_EQ(schemaGuides(AIDocumentBrief::schema()),
              (QStringList{"keyPoints: 2..8", "parties: <=8", "keyFacts: <=10", "risks: <=8"}));
    EXPECT_EQ(schemaPropertyNames(AIDocumentAction::schema()),
              (QStringList{"title", "owner", "due", "page", "priority"}));
    EXPECT_EQ(schemaGuides(AIDocumentAction::schema()), (QStringList{"page: 1-10000", "priority: High|Medium|Low"}));
    EXPECT_EQ(schemaGuides(AIDocumentActions::schema()), QStringList{"actions: <=15"});
    EXPECT_EQ(schemaGuides(AIMaterialChange::schema()), QStringList{"severity: High|Medium|Low"});
    EXPECT_EQ(schemaGuides(AIComparisonReport::schema()), (QStringList{"changes: <=12", "recommendations: <=6"}));
    EXPECT_EQ(AIDocumentAction::schema().properties[3].description, QStringLiteral("Page number where it appears"));
    EXPECT_FALSE(AIDocumentBrief::schema().description);
    // Every guide fits its value type, so the model server is handed all of them.
    for (const auto& schema : {AIDocumentBrief::schema(), AIDocumentActions::schema(), AIComparisonReport::schema()})
        EXPECT_FALSE(schema.unsupportedGuide()) << schema.typeName.toStdString();
}

TEST(DocumentInsights, FullFormsNeedEveryPropertyWhilePartialFormsWait) {
    using ts::GeneratedContent;
    const ts::GenerationID id;
    const GeneratedContent noSeverity(object(R"({"change":"Term now 24 months","impact":"Longer lock-in"})"), id);
    EXPECT_THROW(AIMaterialChange::fromGenerated(noSeverity), ts::GenerationError);
    const auto partial = AIMaterialChange::PartiallyGenerated::fromGenerated(noSeverity);
    EXPECT_EQ(partial.id, id);
    EXPECT_EQ(partial.change, QStringLiteral("Term now 24 months"));
    EXPECT_FALSE(partial.severity);
    EXPECT_NE(partial, (AIMaterialChange::PartiallyGenerated{id, partial.change, partial.impact, QStringLiteral("")}));
    EXPECT_EQ(qHash(partial), qHash(AIMaterialChange::PartiallyGenerated{partial}));

    // A mistyped property fails the partial form too.
    EXPECT_THROW(AIDocumentAction::PartiallyGenerated::fromGenerated(GeneratedContent(object(R"({"page":"3"})"))),
                 ts::GenerationError);
    // Nested partial elements, each with an identity of its own.
    const auto actions = AIDocumentActions::PartiallyGenerated::fromGenerated(
        GeneratedContent(object(R"({"actions":[{"title":"Sign"},{"title":"Pay","page":2}]})")));
    ASSERT_TRUE(actions.actions);
    ASSERT_EQ(actions.actions->size(), 2);
    EXPECT_EQ((*actions.actions)[1].page, 2);
    EXPECT_NE((*actions.actions)[0].id, (*actions.actions)[1].id);
    EXPECT_FALSE((*actions.actions)[0].priority);
}

TEST(DocumentInsights, JsonHasExactlyTheFieldNamesAndEveryKeyIsRequired) {
    const AIDocumentAction action{QStringLiteral("Send signed copy"), QString(), QStringLiteral("2024-05-01"), 3,
                                  QStringLiteral("High")};
    const QJsonObject json = ts::json::toJsonValue(action)->toObject();
    EXPECT_EQ(json.keys(), (QStringList{"due", "owner", "page", "priority", "title"}));
    EXPECT_TRUE(json.value(QStringLiteral("page")).isDouble());
    EXPECT_EQ(AIDocumentAction::fromGenerated(action.generatedContent()), action);
    EXPECT_EQ(qHash(action), qHash(AIDocumentAction(action)));

    const AIComparisonReport report{QStringLiteral("s"), {{"c", "i", "Low"}}, {QStringLiteral("r")}};
    EXPECT_EQ(ts::json::toJsonValue(report)->toObject().keys(), (QStringList{"changes", "recommendations", "summary"}));
    EXPECT_EQ(ts::json::toJsonValue(AIDocumentBrief{})->toObject().keys(),
              (QStringList{"documentType", "keyFacts", "keyPoints", "parties", "risks", "summary"}));

    EXPECT_FALSE(
        ts::json::decode<AIDocumentAction>(R"({"title":"t","owner":"","due":"","page":"3","priority":"Low"})"));
    EXPECT_FALSE(ts::json::decode<AIDocumentAction>(R"({"title":"t","owner":"","due":"","page":3})"));
    EXPECT_TRUE(ts::json::decode<AIDocumentAction>(R"({"title":"t","owner":"","due":"","page":3,"priority":"Low"})"));
    const auto brief = ts::json::decode<AIDocumentBrief>(
        R"j({"documentType":"contract","summary":"s","keyPoints":["a (p. 1)"],"parties":[],"keyFacts":[],"risks":[]})j");
    ASSERT_TRUE(brief);
    EXPECT_TRUE(brief->risks.isEmpty());
}
