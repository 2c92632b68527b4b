/*
 * Checks how a meeting record survives a trip through JSON, which languages the catalogue offers,
 * and how a length in seconds reads as text. The record tests take one sample, turn it into a JSON
 * object, alter the object or the record, and compare what decodes with what they expect. The
 * language and duration tests feed plain inputs to functions that need no set-up.
 */
#include "Tessaly/Meetings/MeetingRecords.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace meeting_records_tests {

namespace {

// Makes new UUIDs on each call, so a test takes one record and copies it when it needs two that
// match. The audio file name, minutes and linked meeting stay unset.
MeetingRecord sampleRecord() {
    MeetingRecord r;
    r.title = QStringLiteral("Weekly sync");
    r.date = QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);
    r.duration = 1830.5;
    r.localeIdentifier = QStringLiteral("en-US");
    r.segments = {{QUuid::createUuid(), 0, QStringLiteral("hello everyone")},
                  {QUuid::createUuid(), 240, QStringLiteral("next item")}};
    r.highlights = {{QUuid::createUuid(), 12.5, QStringLiteral("budget")}};
    r.notes = QStringLiteral("notes");
    r.attendees = {QStringLiteral("Ana"), QStringLiteral("Ben")};
    return r;
}

QJsonObject objectOf(const MeetingRecord& record) {
    return QJsonDocument::fromJson(*ts::json::encode(record)).object();
}

// Goes back through bytes, since that is what decode reads. The result is empty when decoding
// fails, and an empty optional equals no record, so a direct comparison also catches a failed
// decode.
std::optional<MeetingRecord> decodeObject(const QJsonObject& object) {
    return ts::json::decode<MeetingRecord>(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

TEST(MeetingRecords, OptionalFieldsAreLeftOutAndReadBackAbsent) {
    const MeetingRecord bare = sampleRecord();
    const QJsonObject object = objectOf(bare);
    for (const char* key : {"audioFileName", "minutes", "linkedMeetingID"})
        EXPECT_FALSE(object.contains(QLatin1String(key))) << key;
    // Counts the keys left when the three optionals are absent. Translations are empty here and
    // still written: the next test removes that key and expects decoding to fail.
    EXPECT_EQ(object.keys().size(), 11);
    EXPECT_EQ(decodeObject(object), bare);

    MeetingRecord full = bare;
    full.audioFileName = QStringLiteral("6F1C2C54-5B2A-4C43-9E1F-3C7C1D7A0B11.m4a");
    full.minutes = MeetingMinutes{QStringLiteral("t"),
                                  QStringLiteral("s"),
                                  {},
                                  {QStringLiteral("k")},
                                  {},
                                  {{QStringLiteral("Send"), QStringLiteral("Ana"), QStringLiteral("Friday")}},
                                  {},
                                  {}};
    full.linkedMeetingID = QUuid::createUuid();
    full.translations.insert(QStringLiteral("fr"), QStringLiteral("bonjour"));
    const QJsonObject fullObject = objectOf(full);
    // Pins the written form of the id. The round trip below would pass with any form that encode
    // and decode share.
    EXPECT_EQ(fullObject.value(QStringLiteral("linkedMeetingID")).toString(),
              ts::json::uuidText(*full.linkedMeetingID));
    EXPECT_EQ(decodeObject(fullObject), full);

    // A default QJsonValue is null, so here the three keys are present without a value, while in
    // the bare record they are missing.
    QJsonObject nulls = fullObject;
    for (const char* key : {"audioFileName", "minutes", "linkedMeetingID"})
        nulls.insert(QLatin1String(key), QJsonValue());
    MeetingRecord withoutOptionals = full;
    withoutOptionals.audioFileName.reset();
    withoutOptionals.minutes.reset();
    withoutOptionals.linkedMeetingID.reset();
    EXPECT_EQ(decodeObject(nulls), withoutOptionals) << "null reads as absent";
}

TEST(MeetingRecords, RequiredKeysExtraKeysAndEquality) {
    const MeetingRecord record = sampleRecord();
    const QJsonObject object = objectOf(record);
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool decodes;
    } cases[] = {
        {"without translations", [](QJsonObject& o) { o.remove(QStringLiteral("translations")); }, false},
        {"without reports", [](QJsonObject& o) { o.remove(QStringLiteral("reports")); }, false},
        {"title not text", [](QJsonObject& o) { o.insert(QStringLiteral("title"), 3); }, false},
        {"a segment without text",
         [](QJsonObject& o) {
             // Qt hands out JSON arrays and objects by value, so the shortened segment must go
             // back into the array and the array into the object. Without both steps the record
             // would decode unchanged.
             QJsonArray segments = o.value(QStringLiteral("segments")).toArray();
             QJsonObject first = segments.at(0).toObject();
             first.remove(QStringLiteral("text"));
             segments.replace(0, first);
             o.insert(QStringLiteral("segments"), segments);
         },
         false},
        {"an extra key", [](QJsonObject& o) { o.insert(QStringLiteral("mood"), QStringLiteral("fine")); }, true},
    };
    for (const auto& c : cases) {
        QJsonObject changed = object;
        c.change(changed);
        const std::optional<MeetingRecord> decoded = decodeObject(changed);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.name;
        if (decoded) {
            EXPECT_FALSE(objectOf(*decoded).contains(QStringLiteral("mood"))) << "dropped when written again";
        }
    }

    MeetingRecord other = record;
    // The copy keeps its ids, so one letter in a nested segment is the only difference, and
    // equality has to look inside the list.
    other.segments[1].text = QStringLiteral("next items");
    EXPECT_NE(other, record);
    EXPECT_EQ(qHash(MeetingActionItem{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
              qHash(MeetingActionItem{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(MeetingLanguages, CatalogueDisplayNamesAndSupport) {
    ASSERT_EQ(MeetingLanguage::all().size(), 14);
    EXPECT_EQ(MeetingLanguage::all().first(),
              (MeetingLanguage{QStringLiteral("English (US)"), QStringLiteral("en-US")}));
    EXPECT_EQ(MeetingLanguage::all().last(), (MeetingLanguage{QStringLiteral("Russian"), QStringLiteral("ru-RU")}));

    // A bare language such as "en" finds a catalogue entry, but an identifier without a match
    // comes back as it was given: "en-us" differs only in case and is not matched.
    const struct {
        const char* identifier;
        const char* name;
    } names[] = {
        {"en-GB", "English (UK)"}, {"en", "English (US)"}, {"zh", "Chinese (Mandarin)"},
        {"pt-PT", "pt-PT"},        {"en-us", "en-us"},     {"", ""},
    };
    for (const auto& c : names)
        EXPECT_EQ(MeetingLanguage::displayName(QString::fromLatin1(c.identifier)), QString::fromLatin1(c.name))
            << c.identifier;

    // Underscores match the catalogue's hyphens, and identifiers it lacks are dropped, so only
    // German is left here. When nothing matches, as with de_de in the wrong case or an empty list,
    // the whole catalogue comes back.
    const QList<MeetingLanguage> german =
        MeetingLanguage::supported({QStringLiteral("de_DE"), QStringLiteral("sw_KE")});
    ASSERT_EQ(german.size(), 1);
    EXPECT_EQ(german.first().name, QStringLiteral("German"));
    EXPECT_EQ(MeetingLanguage::supported({QStringLiteral("sw_KE"), QStringLiteral("de_de")}), MeetingLanguage::all());
    EXPECT_EQ(MeetingLanguage::supported(QStringList{}), MeetingLanguage::all());
    const QList<MeetingLanguage> two = MeetingLanguage::supported({QStringLiteral("fr-FR"), QStringLiteral("en_US")});
    EXPECT_EQ(two, (QList<MeetingLanguage>{MeetingLanguage::all().at(0), MeetingLanguage::all().at(3)}))
        << "catalogue order";
}

TEST(MeetingTimeText, FormatDuration) {
    // Fractions are cut, not rounded: 3599.99 stays 59:59. Hours show from 3600 on, without
    // padding, so 3661 gives 1:01:01. Negative, NaN and infinite lengths give 00:00.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},      {59.9, "00:59"},   {61, "01:01"},       {3599.99, "59:59"},
        {3600, "1:00:00"}, {3661, "1:01:01"}, {36000, "10:00:00"}, {360000, "100:00:00"},
        {-5, "00:00"},     {-0.5, "00:00"},   {qQNaN(), "00:00"},  {qInf(), "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(MeetingTimeText, SpeechPermissionIsGranted) {
    EXPECT_EQ(ts::test::run(MeetingFileTranscriber::requestSpeech()), ts::SpeechAuthorizationStatus::authorized);
}

}  // namespace meeting_records_tests
