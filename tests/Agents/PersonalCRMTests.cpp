/*
 * Builds PersonalCRM objects over the fixture's store and checks how contacts, interactions and
 * tags pass between memory and stored JSON. Most tests put bytes under a key, construct an object
 * that loads them, change the contacts, save, and then read the key or build a second object from
 * the same store. The store is the shared state: it outlives each PersonalCRM, so a fresh object
 * shows what was really written. Loading happens at construction or in the background, and a
 * reload runs only when the test calls the store's reloaders.
 */
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Platform/BackupService.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace personal_crm_tests {

struct PersonalCRMTest : secretary_fixture::SecretaryFixture {
    static QStringList names(const QList<ContactTag>& tags) {
        QStringList out;
        for (const ContactTag& tag : tags) out << tag.name;
        return out;
    }
    CRMContact contact(const QString& name) {
        CRMContact c;
        c.name = name;
        c.email = name.toLower() + QStringLiteral("@example.com");
        c.relationship = CRMContact::RelationshipType::investor;
        c.tagIds = {QUuid::createUuid()};
        c.lastContactDate = at(1, 9, 30);
        return c;
    }
    // Encodes a list of one contact and takes its only element back out, so a test can drop or
    // alter single keys before handing the object to storeContacts. The encoder's result is
    // dereferenced unchecked, so encoding has to succeed.
    QJsonObject storedContactObject(const CRMContact& c) {
        return QJsonDocument::fromJson(*ts::json::encode(QList<CRMContact>{c})).array().at(0).toObject();
    }
    // Writes the array as it stands, past the contact encoder, which lets a test store records
    // that the encoder itself would not produce.
    void storeContacts(const QJsonArray& array) {
        store.setData(QJsonDocument(array).toJson(QJsonDocument::Compact), PersonalCRM::contactsKey);
    }
};

}  // namespace personal_crm_tests
using namespace personal_crm_tests;

TEST_F(PersonalCRMTest, FirstStartHasDefaultsAndWritesNothingUntilASavedContactComesBack) {
    {
        PersonalCRM crm(store);
        EXPECT_TRUE(crm.contacts().isEmpty());
        EXPECT_TRUE(crm.interactions().isEmpty());
        EXPECT_EQ(names(crm.tags()), (QStringList{"VIP", "Hiring Manager", "Referral Source", "Decision Maker",
                                                  "Industry Expert", "Alumni", "Conference Met"}));
        EXPECT_EQ(crm.tags().first().color, QStringLiteral("red"));
        ASSERT_EQ(crm.pipelines().size(), 3);
        EXPECT_EQ(crm.pipelines()[1].name, QStringLiteral("Job Search"));
        EXPECT_EQ(crm.pipelines()[2].stages.last(), QStringLiteral("Won"));
        // Constructing the object, defaults included, must leave all three keys without data.
        for (const QString& key : {PersonalCRM::contactsKey, PersonalCRM::interactionsKey, PersonalCRM::tagsKey})
            EXPECT_FALSE(store.data(key)) << key.toStdString();

        // The enclosing block destroys this object after the save, so the objects built below can
        // know the contact only from the store.
        crm.setContacts({contact(QStringLiteral("Ada"))});
        crm.save();
    }
    // A temporary object makes its own set of default tags; its first id is kept to compare with
    // the set made by the next object.
    const QUuid firstTag = PersonalCRM(store).tags().first().id;
    PersonalCRM again(store);
    ASSERT_EQ(again.contacts().size(), 1);
    EXPECT_EQ(again.contacts()[0].name, QStringLiteral("Ada"));
    EXPECT_EQ(again.contacts()[0].relationship, CRMContact::RelationshipType::investor);
    EXPECT_EQ(again.contacts()[0].lastContactDate, at(1, 9, 30));
    EXPECT_TRUE(again.interactions().isEmpty());
    EXPECT_EQ(again.tags().size(), 7);
    EXPECT_NE(again.tags().first().id, firstTag);  // defaults are made anew each start
    EXPECT_FALSE(store.data(PersonalCRM::tagsKey));

    // The stored form: raw values, upper-case UUIDs, reference-date seconds.
    const QJsonObject object = QJsonDocument::fromJson(stored(PersonalCRM::contactsKey)).array().at(0).toObject();
    EXPECT_EQ(object[QStringLiteral("relationship")].toString(), QStringLiteral("Investor"));
    EXPECT_EQ(object[QStringLiteral("id")].toString(), again.contacts()[0].id.toString(QUuid::WithoutBraces).toUpper());
    // The subtraction turns seconds since the Unix epoch into seconds since the later reference
    // date, which is the form the store holds.
    EXPECT_DOUBLE_EQ(object[QStringLiteral("lastContactDate")].toDouble(),
                     double(at(1, 9, 30).toSecsSinceEpoch() - 978307200));
}

TEST_F(PersonalCRMTest, StoredTagsReplaceTheDefaultsUnlessThereAreNone) {
    // At construction an empty stored array counts as having no tags, so the seven defaults appear
    // just as on a first start.
    store.setData(QByteArray("[]"), PersonalCRM::tagsKey);
    EXPECT_EQ(PersonalCRM(store).tags().size(), 7);

    store.setData(
        *ts::json::encode(QList<ContactTag>{{QUuid::createUuid(), QStringLiteral("Board"), QStringLiteral("red")},
                                            {QUuid::createUuid(), QStringLiteral("Gym"), QStringLiteral("blue")}}),
        PersonalCRM::tagsKey);
    // Two stored tags take the place of all seven defaults; the lists are not merged.
    PersonalCRM crm(store);
    EXPECT_EQ(names(crm.tags()), (QStringList{"Board", "Gym"}));

    // A reload reads the lists again but makes no defaults: an empty stored list stays empty.
    store.setData(QByteArray("[]"), PersonalCRM::tagsKey);
    // The contact is set but not saved, so the contacts key still holds nothing when the reloaders
    // run.
    crm.setContacts({contact(QStringLiteral("Kept"))});
    store.runReloaders();
    EXPECT_TRUE(crm.tags().isEmpty());
    ASSERT_EQ(crm.contacts().size(), 1);  // nothing stored under the contacts key: kept
}

TEST_F(PersonalCRMTest, OneBadRecordHidesTheListAndItsBytesAreKeptAsideBeforeTheNextSave) {
    const QJsonObject good = storedContactObject(contact(QStringLiteral("Good")));
    QJsonObject missingKey = storedContactObject(contact(QStringLiteral("Missing")));
    // A record without this key does not decode, unlike one without lastContactDate.
    missingKey.remove(QStringLiteral("metAt"));
    QJsonObject caseName = storedContactObject(contact(QStringLiteral("Case")));
    // The stored form is the raw value, as in "Investor", so this lower-case spelling is not
    // recognised.
    caseName[QStringLiteral("relationship")] = QStringLiteral("recruiter");
    for (const QJsonObject& bad : {missingKey, caseName}) {
        // Clears the copy made in the previous pass; otherwise the check after construction could
        // succeed on old bytes.
        store.setData(std::nullopt, PersonalCRM::contactsKey + QStringLiteral(".unreadable"));
        // The good record comes first, so an empty result shows that one failure discards the
        // whole list rather than only what follows it.
        storeContacts({good, bad});
        const QByteArray bytes = stored(PersonalCRM::contactsKey);
        PersonalCRM crm(store);
        EXPECT_TRUE(crm.contacts().isEmpty());
        // The copy exists as soon as the object is constructed, before a save can overwrite the
        // only bytes under the contacts key.
        EXPECT_EQ(stored(PersonalCRM::contactsKey + QStringLiteral(".unreadable")), bytes);
        crm.setContacts({contact(QStringLiteral("New"))});
        crm.save();
        EXPECT_EQ(stored(PersonalCRM::contactsKey + QStringLiteral(".unreadable")), bytes);
        EXPECT_EQ(PersonalCRM(store).contacts().size(), 1);
    }
}

TEST_F(PersonalCRMTest, LastContactDateMayBeAbsentOrNullAndIsLeftOutWhenNone) {
    QJsonObject absent = storedContactObject(contact(QStringLiteral("Absent")));
    absent.remove(QStringLiteral("lastContactDate"));
    QJsonObject null = storedContactObject(contact(QStringLiteral("Null")));
    null[QStringLiteral("lastContactDate")] = QJsonValue::Null;
    storeContacts({absent, null});
    PersonalCRM crm(store);
    ASSERT_EQ(crm.contacts().size(), 2);
    EXPECT_FALSE(crm.contacts()[0].lastContactDate);
    EXPECT_FALSE(crm.contacts()[1].lastContactDate);
    crm.save();
    const QJsonArray written = QJsonDocument::fromJson(stored(PersonalCRM::contactsKey)).array();
    // The second record came in with an explicit null, yet it is written back with no key at all.
    EXPECT_FALSE(written.at(1).toObject().contains(QStringLiteral("lastContactDate")));
}

TEST_F(PersonalCRMTest, ABackgroundReadKeepsContactsAddedMeanwhileAndSavesAfterIt) {
    storeContacts({storedContactObject(contact(QStringLiteral("Stored")))});
    PersonalCRM crm(store, true);
    EXPECT_TRUE(crm.isLoading());
    // At this point the list holds only the new contact. When the read finishes, the stored one is
    // placed in front of it instead of replacing it.
    crm.setContacts({contact(QStringLiteral("Captured"))});
    crm.save();  // waits for the read
    ASSERT_TRUE(ts::test::waitUntil([&] { return !crm.isLoading(); }));
    ASSERT_EQ(crm.contacts().size(), 2);
    EXPECT_EQ(crm.contacts()[0].name, QStringLiteral("Stored"));
    EXPECT_EQ(crm.contacts()[1].name, QStringLiteral("Captured"));
    // Finding two contacts shows that the delayed save wrote the merged list, not the single
    // contact held when save was called.
    EXPECT_EQ(PersonalCRM(store).contacts().size(), 2);
}

// A restore replaces the contacts in every way the list loads: at once, in the background,
// and while the first background read is still out. Only a contact added after the
// restore stays beside the restored ones, and the next save keeps that.
TEST_F(PersonalCRMTest, AReloadAfterARestoreReplacesTheContactsInEveryLoadingMode) {
    enum class Mode { atOnce, background, backgroundStillReading };
    // Hides the fixture's function of the same name, which takes tags rather than contacts.
    const auto names = [](const QList<CRMContact>& contacts) {
        QStringList out;
        for (const CRMContact& c : contacts) out << c.name;
        return out;
    };
    const QString support = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data"));
    const QString documents = QDir(ts::test::homeFolder()).filePath(QStringLiteral("documents"));
    for (const Mode mode : {Mode::atOnce, Mode::background, Mode::backgroundStillReading}) {
        SCOPED_TRACE(int(mode));
        const CRMContact backedUp = contact(QStringLiteral("Backed up"));
        storeContacts({storedContactObject(backedUp)});
        // The backup is taken while only the first contact is stored, so whatever is added later
        // must vanish on restore.
        const QByteArray backup = stored(PersonalCRM::contactsKey);
        const CRMContact since = contact(QStringLiteral("Added since"));
        if (mode == Mode::backgroundStillReading) {
            // The object cannot add this contact itself while its read is out, so the store gets
            // both beforehand. The pending read then carries a contact that the restore must drop.
            storeContacts({storedContactObject(backedUp), storedContactObject(since)});
            store.flush();
        }

        PersonalCRM crm(store, mode != Mode::atOnce);
        if (mode == Mode::backgroundStillReading) {
            // Waiting on the pool leaves an outdated result ready for delivery, which must not win
            // over the restored list.
            ts::workerPool().waitForDone();  // read, not yet published
        } else {
            ASSERT_TRUE(ts::test::waitUntil([&] { return !crm.isLoading(); }));
            crm.setContacts(crm.contacts() + QList<CRMContact>{since});
            crm.save();
            store.flush();
        }

        const BackupService::Entry entry{
            QStringLiteral("support"), QStringLiteral("SecureData/") + SecureStore::fileName(PersonalCRM::contactsKey),
            backup};
        // One entry goes in, so a count of 1 means that it was restored.
        ASSERT_EQ(BackupService::restore({entry}, support, documents, store, protection), 1);
        // The restore changes the stored data beneath a live object, which takes it up only
        // through its reloader.
        store.runReloaders();
        crm.setContacts(crm.contacts() + QList<CRMContact>{contact(QStringLiteral("Added after"))});
        crm.save();
        ASSERT_TRUE(ts::test::waitUntil([&] { return !crm.isLoading(); }));

        const QStringList expected{QStringLiteral("Backed up"), QStringLiteral("Added after")};
        // The missing "Added since" proves replacement; a merge would have given three names.
        EXPECT_EQ(names(crm.contacts()), expected);
        store.flush();
        EXPECT_EQ(names(PersonalCRM(store).contacts()), expected);
    }
}
