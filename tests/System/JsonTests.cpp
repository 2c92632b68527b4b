/*
 * Checks JSON encoding and decoding of plain structs, and the writing of single JSON strings.
 * TS_JSON_FIELDS lists the members of a struct and an EnumTable specialisation gives the raw
 * values of an enum; json::decode and json::encode work from these. The tests go from a full round
 * trip through optional, refused and lenient input to arrays and bare values. The last one holds
 * json::appendString to the bytes Qt's own compact writer produces.
 */
#include "System/Foundation/Json.h"
#include "System/Foundation/JsonString.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace sample {

enum class Kind { errand, call };
// The number in code, 3, differs from the raw value in the table below, 2. A change to one must
// not be taken for a change to the other: stored JSON depends on the table.
enum class Level { low = 0, high = 3 };

struct Record {
    QUuid id;
    QString title;
    Kind kind = Kind::errand;
    Level priority = Level::low;
    QDateTime created;
    QDateTime updated;
    std::optional<QDateTime> due;
    std::optional<QString> notes;
    QStringList tags;
};
TS_JSON_FIELDS(Record, id, title, kind, priority, created, updated, due, notes, tags)

struct Amount {
    double value = 0;
    int count = 0;
};
// The order here is not the order of output: encoding writes keys alphabetically, so count comes
// before value.
TS_JSON_FIELDS(Amount, value, count)

}  // namespace sample

// The specialisation must come before the first use that needs it, which here is decoding a
// Record.
template <>
struct ts::EnumTable<sample::Kind> {
    // Each row holds the enumerator, the raw value found in JSON and the text for display.
    // "Errand" is therefore no valid raw value.
    static constexpr std::array cases{EnumCase<sample::Kind>{sample::Kind::errand, "errand", "Errand"},
                                      EnumCase<sample::Kind>{sample::Kind::call, "call", "Call"}};
};
template <>
struct ts::EnumTable<sample::Level> {
    // The second template argument makes the raw values integers instead of text.
    static constexpr std::array cases{EnumCase<sample::Level, int>{sample::Level::low, 0, "Low"},
                                      EnumCase<sample::Level, int>{sample::Level::high, 2, "High"}};
};

using namespace ts;

TEST(Json, RoundTripsHandWrittenFixtureByteForByte) {
    QFile f(QStringLiteral(TESSALY_TEST_DATA "/sample-record.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray fixture = f.readAll();

    auto record = json::decode<sample::Record>(fixture);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->created, QDateTime::fromString(QStringLiteral("2001-01-01T00:00:00Z"), Qt::ISODate));
    EXPECT_EQ(record->updated, QDateTime::fromString(QStringLiteral("2001-01-02T00:00:00Z"), Qt::ISODate));
    // One and a half seconds before the reference epoch, which covers instants that lie before it
    // and parts of a second.
    EXPECT_EQ(record->due->toMSecsSinceEpoch(), json::kReferenceEpochMSecs - 1500);
    EXPECT_FALSE(record->notes.has_value());
    EXPECT_EQ(record->priority, sample::Level::high);

    auto bytes = json::encode(*record);
    ASSERT_TRUE(bytes);
    // A comparison of bytes, so key order, number forms and whitespace in the fixture must all be
    // what encode writes.
    EXPECT_EQ(*bytes, fixture);
}

TEST(Json, OptionalsReadFromMissingOrNullAndAreLeftOut) {
    // Left without its closing brace, which each tail supplies. The lower-case id is accepted here
    // and comes back in upper case from uuidText.
    const QByteArray base =
        R"({"created":0,"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","kind":"call","priority":0,"tags":[],"title":"t","updated":0)";
    for (const QByteArray& tail : {QByteArray("}"), QByteArray(R"(,"notes":null,"due":null})")}) {
        auto r = json::decode<sample::Record>(base + tail);
        ASSERT_TRUE(r) << tail.constData();
        EXPECT_FALSE(r->notes);
        EXPECT_EQ(json::uuidText(r->id), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        // An empty optional leaves no key behind, not even one with null.
        EXPECT_FALSE(json::encode(*r)->contains("notes"));
    }
}

TEST(Json, StrictDecodingRefusesBadValues) {
    struct Case {
        const char* name;
        QByteArray json;
    };
    // Valid fields shared by the cases, without braces. The uuid and date cases spell out the
    // whole object because they spoil one of these fields.
    const QByteArray ok =
        R"("created":0,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","tags":[],"title":"t","updated":0)";
    const std::vector<Case> cases{
        {"unknown raw value", "{" + ok + R"(,"kind":"Errand","priority":0})"},
        {"integer raw not in table", "{" + ok + R"(,"kind":"call","priority":1})"},
        {"fractional integer raw", "{" + ok + R"(,"kind":"call","priority":0.5})"},
        {"missing required key", "{" + ok + R"(,"priority":0})"},
        {"bad uuid",
         R"({"created":0,"id":"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}","kind":"call","priority":0,"tags":[],"title":"t","updated":0})"},
        {"date as text",
         R"({"created":"0","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"call","priority":0,"tags":[],"title":"t","updated":0})"},
        {"not json", "{"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(json::decode<sample::Record>(c.json, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(Json, IntegersRefuseFractionsAndNonFiniteIsRefused) {
    // A fraction is refused, not cut down to 1.
    EXPECT_FALSE(json::decode<sample::Amount>(R"({"value":1,"count":1.5})"));
    EXPECT_EQ(json::decode<sample::Amount>(R"({"value":1.25,"count":3})")->count, 3);
    QString error;
    EXPECT_FALSE(json::encode(sample::Amount{std::nan(""), 1}, &error));
    // JSON has no form for NaN or infinity, and the error must name the field that held it.
    EXPECT_TRUE(error.contains(QStringLiteral("value"))) << error.toStdString();
    EXPECT_FALSE(json::encode(sample::Amount{INFINITY, 1}));
}

TEST(Json, LenientDecodingKeepsDefaultsForMissingKeys) {
    auto strict = json::decode<sample::Amount>(R"({"value":2})");
    EXPECT_FALSE(strict);
    // The missing count keeps its member initialiser, 0, where strict decoding fails.
    auto lenient = json::decode<sample::Amount>(R"({"value":2})", nullptr, {.lenient = true});
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->count, 0);
}

TEST(Json, ArraysOfRecordsAndFragments) {
    std::vector<sample::Amount> list{{1.5, 1}, {-2, 2}};
    auto bytes = json::encode(list);
    EXPECT_EQ(*bytes, QByteArray(R"([{"count":1,"value":1.5},{"count":2,"value":-2}])"));
    EXPECT_EQ(json::decode<std::vector<sample::Amount>>(*bytes)->size(), 2u);
    // A bare string is accepted as a whole document in both directions.
    EXPECT_EQ(*json::encode(QStringLiteral("hi")), QByteArray("\"hi\""));
    EXPECT_EQ(*json::decode<QString>("\"hi\""), QStringLiteral("hi"));
}

TEST(RawEnum, TablesGiveRawDisplayAndCases) {
    EXPECT_EQ(rawValue(sample::Kind::call), QStringLiteral("call"));
    EXPECT_EQ(displayText(sample::Kind::call), QStringLiteral("Call"));
    EXPECT_EQ(rawValue(sample::Level::high), 2);
    EXPECT_EQ(enumFromRaw<sample::Kind>(u"errand"), sample::Kind::errand);
    // Raw text is matched with regard to case.
    EXPECT_FALSE(enumFromRaw<sample::Kind>(u"ERRAND"));
    EXPECT_EQ(enumFromRawOr<sample::Kind>(u"nope", sample::Kind::call), sample::Kind::call);
    EXPECT_EQ(allCases<sample::Kind>().size(), 2u);
}

// The hand-written string form is the compact document's, for every kind of character.
TEST(JsonString, AppendsWhatTheDocumentWrites) {
    const QList<QString> texts{
        QString(),
        QStringLiteral("plain ASCII with spaces / and ~"),
        QStringLiteral("quote \" backslash \\ tab \t newline \n return \r"),
        QString(QChar(0x01)) + QChar(0x1f) + QChar(0x08) + QChar(0x0c) + QChar(0x7f),
        QStringLiteral("é ß ñ — ⟦EMAIL_1⟧ 中文"),
        QStringLiteral("emoji 👨‍👩‍👧 and 𝄞 at the end 😀"),
        QStringLiteral("mixed: a\u00e9b⟦c⟧d\U0001F600e\\"),
        QString(300, QChar(0x01)),  // the longest form: six bytes for each unit
        QStringLiteral("⟦").repeated(200) + QStringLiteral("😀").repeated(100),
    };
    for (const QString& text : texts) {
        // The leading x shows that the text is appended and that earlier content survives.
        QByteArray out = "x";
        ASSERT_TRUE(json::appendString(out, text)) << qPrintable(text);
        // The string is wrapped in an array to form a document, and mid() then strips the two
        // brackets: ["hi"] leaves "hi" with its quotes.
        const QByteArray document = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(out, "x" + document.mid(1, document.size() - 2)) << qPrintable(text);
    }
    // Half a surrogate pair has no valid UTF-8 form, whether it stands alone, in the middle or at
    // the end.
    const QList<QString> lone{QString(QChar(0xd800)), QStringLiteral("a") + QChar(0xdc00) + QStringLiteral("b"),
                              QStringLiteral("end ") + QChar(0xd83d)};
    for (const QString& text : lone) {
        QByteArray out = "x";
        EXPECT_FALSE(json::appendString(out, text));
        EXPECT_EQ(out, "x");  // left as it was
    }
}
