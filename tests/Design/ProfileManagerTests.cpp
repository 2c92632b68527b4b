/*
 * Checks how ProfileManager derives texts from a profile and how it loads and saves through a
 * protected store. Each test has its own store; edits go through update, and the stored bytes are
 * read back directly under ProfileManager::key. The manager reads that key when it is constructed,
 * so prepared bytes must be in the store before it, or be announced by running the reloaders.
 */
#include "Tessaly/Design/UserProfile.h"
#include "tests/Design/StoreFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Starts from an encoded default profile so that all fields are present, then applies the edit
// last. The edit can therefore spoil one field of an otherwise readable profile, or replace the
// name set here.
QByteArray storedProfileJson(const std::function<void(QJsonObject&)>& edit) {
    QJsonObject o = QJsonDocument::fromJson(*ts::json::encode(UserProfile{})).object();
    o[QStringLiteral("firstName")] = QStringLiteral("Ada");
    edit(o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

TEST(ProfileManager, DefaultProfileAndDerivedTexts) {
    design_test::ProtectedStore s;
    ProfileManager manager(s.store);
    EXPECT_FALSE(manager.isComplete());
    EXPECT_EQ(manager.fullName(), QString());
    EXPECT_EQ(manager.profile().initials(), QString());
    // These texts are also the stored form of the values, so rewording one makes profiles saved
    // with the old wording unreadable.
    EXPECT_EQ(ts::rawValue(manager.profile().educationLevel), QStringLiteral("Bachelor's Degree"));
    EXPECT_EQ(ts::rawValue(manager.profile().careerStage), QStringLiteral("Early Career (0-3 yrs)"));
    EXPECT_FALSE(s.store.data(ProfileManager::key));  // nothing written until a change

    // A profile is complete when first name, last name and email are all non-empty. The row of
    // blanks shows the difference in trimming: fullName becomes empty, while initials keeps the
    // space and the tab.
    const struct {
        const char* first;
        const char* last;
        const char* email;
        const char* fullName;
        const char* initials;
        bool complete;
    } cases[] = {
        {"ada", "lovelace", "a@x", "ada lovelace", "AL", true},
        {"Ada", "", "a@x", "Ada", "A", false},
        {"", "Lovelace", "", "Lovelace", "L", false},
        {" ", "\t", "  ", "", " \t", true},  // spaces count as filled; nothing is trimmed for isComplete
        {"\u00E9mile", "\u00F6rsted", "", "\u00E9mile \u00F6rsted", "\u00C9\u00D6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // One manager serves all the cases, so each sets all three fields and leaves nothing over
        // from the case before.
        manager.update([&](UserProfile& p) {
            p.firstName = QString::fromUtf8(c.first);
            p.lastName = QString::fromUtf8(c.last);
            p.email = QString::fromUtf8(c.email);
        });
        EXPECT_EQ(manager.fullName(), QString::fromUtf8(c.fullName));
        EXPECT_EQ(manager.profile().initials(), QString::fromUtf8(c.initials));
        EXPECT_EQ(manager.isComplete(), c.complete);
    }
}

TEST(ProfileManager, EveryChangeSavesTheWholeProfileAndReadsBack) {
    design_test::ProtectedStore s;
    {
        ProfileManager manager(s.store);
        QSignalSpy changed(&manager, &ProfileManager::profileChanged);
        manager.update([](UserProfile& p) { p.firstName = QStringLiteral("Grace"); });
        // Three fields changed in one update give one signal, hence two in total.
        manager.update([](UserProfile& p) {
            p.careerStage = CareerStage::executive;
            p.skills = {QStringLiteral("COBOL")};
            p.yearsOfExperience = 50;
        });
        EXPECT_EQ(changed.count(), 2);
    }
    // The first manager is gone, so these values can come from the store alone.
    ProfileManager again(s.store);
    EXPECT_EQ(again.profile().firstName, QStringLiteral("Grace"));
    EXPECT_EQ(again.profile().careerStage, CareerStage::executive);
    EXPECT_EQ(again.profile().skills, QStringList{QStringLiteral("COBOL")});
    EXPECT_EQ(again.profile().yearsOfExperience, 50);
    const auto json = QJsonDocument::fromJson(*s.store.data(ProfileManager::key)).object();
    EXPECT_EQ(json.value(QStringLiteral("careerStage")).toString(), QStringLiteral("Executive / Leadership"));
    // Fields that were not touched are written too. A new field in the profile changes this count.
    EXPECT_EQ(json.size(), 14);
}

// An unreadable stored profile starts the default profile, but its bytes are kept aside
// before the next edit writes over the key.
TEST(ProfileManager, UnreadableProfileIsKeptAsideBeforeAnEditReplacesIt) {
    // Each fault is enough on its own to make the whole profile unreadable: a value in another
    // case, a missing key, a null, and a number given as text.
    const std::function<void(QJsonObject&)> faults[] = {
        [](QJsonObject& o) { o[QStringLiteral("careerStage")] = QStringLiteral("student"); },  // case differs
        [](QJsonObject& o) { o.remove(QStringLiteral("website")); },
        [](QJsonObject& o) { o[QStringLiteral("summary")] = QJsonValue(QJsonValue::Null); },
        [](QJsonObject& o) { o[QStringLiteral("yearsOfExperience")] = QStringLiteral("3"); },
    };
    int n = 0;
    for (const auto& fault : faults) {
        // A numbered store for each fault keeps the copy set aside in one round out of the next.
        design_test::ProtectedStore s(QString::number(++n));
        const QByteArray bytes = storedProfileJson(fault);
        s.store.setData(bytes, ProfileManager::key);
        ProfileManager manager(s.store);
        // The bytes hold the name Ada, yet nothing of them is used: one bad field discards the
        // rest.
        EXPECT_EQ(manager.profile(), UserProfile{});
        manager.update([](UserProfile& p) { p.lastName = QStringLiteral("New"); });
        EXPECT_EQ(s.store.data(ProfileManager::key + QStringLiteral(".unreadable")), bytes);
        const auto saved = ts::json::decode<UserProfile>(*s.store.data(ProfileManager::key));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->lastName, QStringLiteral("New"));
    }
}

TEST(ProfileManager, ExtraKeysAreIgnoredAndARestoreIsSeen) {
    design_test::ProtectedStore s;
    // An unknown key does no harm, whereas a missing one makes the profile unreadable.
    s.store.setData(storedProfileJson([](QJsonObject& o) { o[QStringLiteral("avatar")] = 1; }), ProfileManager::key);
    ProfileManager manager(s.store);
    EXPECT_EQ(manager.profile().firstName, QStringLiteral("Ada"));

    // A restore writes the key and runs the reloaders: the restored profile shows at once.
    s.store.setData(
        storedProfileJson([](QJsonObject& o) { o[QStringLiteral("firstName")] = QStringLiteral("Restored"); }),
        ProfileManager::key);
    // The spy starts after the write, so the one signal counted comes from the reloaders.
    QSignalSpy changed(&manager, &ProfileManager::profileChanged);
    s.store.runReloaders();
    EXPECT_EQ(manager.profile().firstName, QStringLiteral("Restored"));
    EXPECT_EQ(changed.count(), 1);
}
