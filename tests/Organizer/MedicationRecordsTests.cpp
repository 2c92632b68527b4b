/*
 * Pins the JSON form in which medications, prescriptions, dose logs and dose times are stored,
 * together with the order and the display text of dose times. Records are encoded and decoded
 * again to show that nothing is lost, or a known object is altered by one key to see whether it
 * still reads. The rule throughout is that optional values are left out when unset, while a
 * missing required key makes the whole record unreadable. A change to a key or a type here would
 * therefore affect data already saved.
 */
#include "Tessaly/Organizer/MedicationRecords.h"

#include "tests/Organizer/MedicationFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using organizer_test::at;

namespace medication_records_tests {

// Parses the encoded bytes back into an object, so tests can ask which keys were written without
// depending on key order or spacing.
QJsonObject encoded(const auto& record) { return QJsonDocument::fromJson(ts::json::encode(record).value()).object(); }

// Holds the required keys and no others: end, supply, asNeeded and prescription are absent. Tests
// take a fresh copy and change one key at a time.
QJsonObject storedMedication() {
    return QJsonObject{
        {"id", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"},
        {"name", "Metformin"},
        {"dose", "500 mg"},
        {"person", ""},
        {"times", QJsonArray{QJsonObject{{"hour", 8}, {"minute", 0}}}},
        {"weekdays", QJsonArray{}},
        {"withFood", true},
        {"start", 760000000.5},
        {"refillDays", 7},
        {"notes", ""},
        {"active", true},
    };
}

// Goes through bytes, the form in which stored data arrives. An empty result means the record was
// refused.
std::optional<Medication> decodeMedication(const QJsonObject& object) {
    return ts::json::decode<Medication>(QJsonDocument(object).toJson());
}

}  // namespace medication_records_tests

using namespace medication_records_tests;

TEST(MedicationRecords, AFullMedicationRoundTripsAndAbsentOptionalsAreLeftOut) {
    Medication m;
    m.name = QStringLiteral("Amoxicillin");
    // Times are stored late first to show that a round trip keeps their order and doesn't sort
    // them.
    m.times = {{20, 0}, {8, 0}};
    m.weekdays = {2, 4, 6};
    m.end = at(2025, 3, 20);
    m.supply = 21;
    // An explicit false has to survive as false and not turn into an unset value.
    m.asNeeded = false;
    PrescriptionInfo info;
    info.rxNumber = QStringLiteral("1234567");
    info.refills = 2;
    info.filled = at(2025, 3, 1);
    info.warnings = {QStringLiteral("Finish the whole course")};
    info.unitsPerDose = 0.5;
    m.prescription = info;
    EXPECT_EQ(ts::json::decode<Medication>(ts::json::encode(m).value()), m);

    Medication bare;
    bare.name = QStringLiteral("Vitamin D");
    const QJsonObject object = encoded(bare);
    // Unset optionals must be missing altogether, not written as null.
    for (const char* key : {"end", "supply", "asNeeded", "prescription"}) EXPECT_FALSE(object.contains(key)) << key;
    EXPECT_EQ(object.value("id").toString(), ts::json::uuidText(bare.id));
    EXPECT_EQ(ts::json::decode<Medication>(ts::json::encode(bare).value()), bare);
}

TEST(MedicationRecords, AStoredMedicationWithoutOptionalKeysReadsAndOneWithoutARequiredKeyDoesNot) {
    const std::optional<Medication> read = decodeMedication(storedMedication());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->end);
    EXPECT_FALSE(read->supply);
    EXPECT_FALSE(read->prescription);
    // An absent asNeeded key reads as not as needed.
    EXPECT_FALSE(read->isAsNeeded());
    // The start is stored as a number of seconds, and its half second must not be rounded away.
    EXPECT_EQ(read->start, ts::json::fromReferenceSeconds(760000000.5));

    // Nulls aren't written by the encoder but are accepted on reading, with the same meaning as an
    // absent key.
    QJsonObject withNulls = storedMedication();
    withNulls.insert("supply", QJsonValue::Null);
    withNulls.insert("end", QJsonValue::Null);
    ASSERT_TRUE(decodeMedication(withNulls));
    EXPECT_FALSE(decodeMedication(withNulls)->supply);

    // Removes one required key at a time from an otherwise valid object, so each refusal can be
    // traced to that key.
    for (const char* key :
         {"id", "name", "dose", "person", "times", "weekdays", "withFood", "start", "refillDays", "notes", "active"}) {
        QJsonObject missing = storedMedication();
        missing.remove(key);
        EXPECT_FALSE(decodeMedication(missing)) << key;
    }
    // A number held as text isn't converted; the record is refused.
    QJsonObject wrongType = storedMedication();
    wrongType.insert("refillDays", "7");
    EXPECT_FALSE(decodeMedication(wrongType));
    // Supply counts whole units. Although it is optional, a fraction refuses the whole medication
    // and isn't read as an unset supply.
    QJsonObject fraction = storedMedication();
    fraction.insert("supply", 2.5);
    EXPECT_FALSE(decodeMedication(fraction));
}

TEST(MedicationRecords, PrescriptionInfoAndDoseLogWriteTheirDefaultsAndRequireTheirKeys) {
    const QJsonObject info = encoded(PrescriptionInfo{});
    // The default of one unit per dose is written out, because the key is required on reading.
    EXPECT_EQ(info.value("unitsPerDose").toDouble(), 1.0);
    for (const char* key : {"refills", "filled", "discardAfter", "daysSupply", "refillDate", "refillsExpire"})
        EXPECT_FALSE(info.contains(key)) << key;
    // Empty texts and lists are required keys too, so even a prescription with nothing filled in
    // must carry them.
    for (const char* key :
         {"rxNumber", "pharmacy", "pharmacyPhone", "prescriber", "directions", "warnings", "unitsPerDose", "form"}) {
        QJsonObject missing = info;
        missing.remove(key);
        EXPECT_FALSE(ts::json::decode<PrescriptionInfo>(QJsonDocument(missing).toJson())) << key;
    }

    // A skipped dose has no time taken, so takenAt is left out, while the skipped flag is written.
    const DoseLog skipped{QUuid::createUuid(), at(2025, 3, 3, 8), std::nullopt, true};
    const QJsonObject log = encoded(skipped);
    EXPECT_FALSE(log.contains("takenAt"));
    EXPECT_TRUE(log.value("skipped").toBool());
    EXPECT_EQ(ts::json::decode<DoseLog>(ts::json::encode(skipped).value()), skipped);
    QJsonObject noSkipped = log;
    noSkipped.remove("skipped");
    EXPECT_FALSE(ts::json::decode<DoseLog>(QJsonDocument(noSkipped).toJson()));
    // An hour without its minute isn't read as the full hour.
    EXPECT_FALSE(ts::json::decode<DoseTime>(QByteArrayLiteral(R"({"hour":8})")));
}

TEST(MedicationRecords, DoseTimesOrderByHourThenMinute) {
    QList<DoseTime> times{{23, 59}, {9, 15}, {0, 0}, {23, 5}, {8, 30}, {9, 0}};
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (QList<DoseTime>{{0, 0}, {8, 30}, {9, 0}, {9, 15}, {23, 5}, {23, 59}}));
    // Equal times must not be less than each other, as std::sort needs a strict ordering.
    EXPECT_FALSE(DoseTime({8, 0}) < DoseTime({8, 0}));
}

TEST(MedicationRecords, DoseTimeTextUsesTheLocaleAndTheNextExistingTimeInAGap) {
    const organizer_test::ZoneScope scope;
    // ICU writes a narrow no-break space before the day period.
    const QDateTime springForward = at(2025, 3, 30, 12);
    // On this day Berlin clocks jump from 2:00 to 3:00, so 2:30 doesn't exist and is shown as
    // 3:00. The day passed in matters, not only the hour and minute.
    EXPECT_EQ(doseTimeText(2, 30, springForward), QString::fromUtf8("3:00\u202FAM"));
    EXPECT_EQ(doseTimeText(8, 0, springForward), QString::fromUtf8("8:00\u202FAM"));
    // The text follows the default locale of the moment, so the same function now writes a 24-hour
    // time.
    ts::Calendar::setDefaultLocale(QStringLiteral("en_GB"));
    EXPECT_EQ(doseTimeText(20, 5, springForward), QStringLiteral("20:05"));
}
