// What every household store does with its key: undecodable bytes are set aside and the
// store starts empty, a restart reads everything back, and a change made while the
// application's background read runs lands on top of what it read.
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/ThingStore.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace household_persistence_tests {

using organizer_fixture::local;

// One row per store, so that every test below runs the same steps on each through the common base
// type. The functions of a row cast down to its own store without a check, so they may be used
// only on what that row's make returned.
struct StoreKind {
    const char* name;
    QString key;
    // With background false the contents are there once the constructor returns; with true they
    // arrive later and isLoading() tells when.
    std::function<std::unique_ptr<OrganizerStore>(SecureStore*, bool background)> make;
    std::function<void(OrganizerStore&, int n)> add;  // adds the n-th record
    // Adds a nested or derived value to each name, so comparing lists before and after a restart
    // also catches lost details.
    std::function<QStringList(OrganizerStore&)> names;
    QByteArray undecodable;  // well-formed JSON the store's value type refuses
};

QList<StoreKind> storeKinds() {
    // A byte array rather than a plain literal, because + can't join two string literals.
    const QByteArray when = "725000000";
    return {
        {"chores", ChoreStore::key, [](SecureStore* s, bool bg) { return std::make_unique<ChoreStore>(s, bg); },
         [](OrganizerStore& s, int n) {
             auto& chores = static_cast<ChoreStore&>(s);
             Chore c;
             c.title = QStringLiteral("Chore %1").arg(n);
             c.assignees = {QStringLiteral("Mo")};
             // n is the day of the month here, so it must be a valid one. markDone also gives the
             // chore the history entry that the names function reads.
             chores.update(ChoreStore::markDone(c, std::nullopt, local(2024, 5, n)));
             // Sets the same two members whatever n is, so a second add brings one more chore but
             // no more members.
             chores.setMembers({QStringLiteral("Mo"), QStringLiteral("Jo")});
         },
         [](OrganizerStore& s) {
             QStringList out = static_cast<ChoreStore&>(s).members();
             for (const Chore& c : static_cast<ChoreStore&>(s).chores()) out << c.title + u'/' + c.history[0].who;
             return out;
         },
         R"({"chores":[{"id":"0E1B3C1A-4A53-4C49-9E42-6E9C5B3E5A11","title":"Bins","frequency":"Fortnightly",)"
         R"("assignees":[],"rotationIndex":0,"points":1,"history":[]}],"members":[]})"},
        {"lists", ListStore::key, [](SecureStore* s, bool bg) { return std::make_unique<ListStore>(s, bg); },
         [](OrganizerStore& s, int n) {
             // Taken from a template to get a list with items. The template has to exist and hold
             // at least one item, as neither is checked here.
             OrganizerList list = *OrganizerList::fromTemplate(QStringLiteral("Morning"));
             list.name = QStringLiteral("List %1").arg(n);
             // One ticked item lowers remaining() by one, so a lost tick changes the text that
             // names returns.
             list.items[0].done = true;
             static_cast<ListStore&>(s).upsert(list);
         },
         [](OrganizerStore& s) {
             QStringList out;
             for (const OrganizerList& l : static_cast<ListStore&>(s).lists())
                 out << l.name + u'/' + QString::number(l.remaining()) + (l.resetsDaily ? u'd' : u'-');
             return out;
         },
         R"([{"id":"0E1B3C1A-4A53-4C49-9E42-6E9C5B3E5A11","name":"Groceries","icon":"cart","items":)"
         R"([{"id":"0E1B3C1A-4A53-4C49-9E42-6E9C5B3E5A12","text":"Milk"}],"updated":)" +
             when + "}]"},
        {"things", ThingStore::key, [](SecureStore* s, bool bg) { return std::make_unique<ThingStore>(s, bg); },
         [](OrganizerStore& s, int n) {
             Thing t;
             t.name = QStringLiteral("Thing %1").arg(n);
             t.place = QStringLiteral("drawer");
             // The names function reads history[0], so each thing needs at least one entry.
             t.history = {{QStringLiteral("desk"), local(2024, 1, n)}};
             static_cast<ThingStore&>(s).upsert(t);
         },
         [](OrganizerStore& s) {
             QStringList out;
             for (const Thing& t : static_cast<ThingStore&>(s).things()) out << t.name + u'/' + t.history[0].place;
             return out;
         },
         // a thing without its history
         R"([{"id":"0E1B3C1A-4A53-4C49-9E42-6E9C5B3E5A11","name":"Passport","place":"desk","note":"",)"
         R"("updated":)" +
             when + "}]"},
        {"renewals", RenewalStore::key, [](SecureStore* s, bool bg) { return std::make_unique<RenewalStore>(s, bg); },
         [](OrganizerStore& s, int n) {
             RenewalItem r;
             r.name = QStringLiteral("Renewal %1").arg(n);
             r.kind = RenewalKind::lease;
             // Later records expire earlier: n = 1 gives 10 January and n = 2 gives 9 January. The
             // order of adding and the order of expiry thus differ, and n has to stay below 10 for
             // a valid date.
             r.expires = local(2030, 1, 10 - n);
             static_cast<RenewalStore&>(s).upsert(r, false);
         },
         [](OrganizerStore& s) {
             QStringList out;
             for (const RenewalItem& r : static_cast<RenewalStore&>(s).items())
                 out << r.name + u'/' + ts::rawValue(r.kind);
             return out;
         },
         R"([{"id":"0E1B3C1A-4A53-4C49-9E42-6E9C5B3E5A11","name":"Car","kind":"Car","expires":)" + when +
             R"(,"owner":"","reference":"","notes":"","leadDays":[30],"renewed":false}])"},
    };
}

struct HouseholdPersistenceTest : organizer_fixture::OrganizerFixture {};

TEST_F(HouseholdPersistenceTest, UndecodableBytesStartTheStoreEmptyAndSurviveTheNextSave) {
    for (const StoreKind& kind : storeKinds()) {
        SCOPED_TRACE(kind.name);
        const QString copyKey = kind.key + QStringLiteral(".unreadable");
        // Written before the store is made, because with background off the constructor does the
        // reading. Each store has its own key, so the rows don't disturb each other in the shared
        // secure store.
        store.setData(kind.undecodable, kind.key);
        auto first = kind.make(&store, false);
        EXPECT_TRUE(kind.names(*first).isEmpty());
        EXPECT_EQ(stored(copyKey), kind.undecodable);
        EXPECT_TRUE(logLines.join(u'\n').contains(QStringLiteral("Couldn't read %1; kept a backup copy (%2 bytes)")
                                                      .arg(kind.key)
                                                      .arg(kind.undecodable.size())));
        // Adding a record saves the store, which replaces the undecodable bytes under the main
        // key. From then on the copy is the one place that still holds them.
        kind.add(*first, 1);
        EXPECT_NE(stored(kind.key), kind.undecodable);
        EXPECT_EQ(stored(copyKey), kind.undecodable);

        // A second failure keeps the first copy.
        store.setData(QByteArray("[{"), kind.key);
        // This time the bytes are JSON cut short. The store again starts empty, but the copy must
        // still hold the first bytes and not these.
        auto second = kind.make(&store, false);
        EXPECT_TRUE(kind.names(*second).isEmpty());
        EXPECT_EQ(stored(copyKey), kind.undecodable);
    }
}

TEST_F(HouseholdPersistenceTest, ARestartOverTheSameFolderReadsEverythingBack) {
    QHash<QString, QStringList> before;
    for (const StoreKind& kind : storeKinds()) {
        auto s = kind.make(&store, false);
        kind.add(*s, 1);
        kind.add(*s, 2);
        before[kind.key] = kind.names(*s);
        // Guards the comparison after the restart, which would pass without proof if both sides
        // were empty.
        ASSERT_EQ(before[kind.key].isEmpty(), false) << kind.name;
    }
    // Pending writes have to be on disk before a second SecureStore opens the same directory.
    store.flush();
    SecureStore reopened{store.directory(), preferences, protection, [](auto, auto) {}};
    for (const StoreKind& kind : storeKinds()) {
        auto s = kind.make(&reopened, false);
        EXPECT_EQ(kind.names(*s), before[kind.key]) << kind.name;
    }
}

TEST_F(HouseholdPersistenceTest, AChangeDuringTheBackgroundReadLandsOnTopOfWhatWasRead) {
    for (const StoreKind& kind : storeKinds()) {
        SCOPED_TRACE(kind.name);
        {
            // The inner scope ends this store once record 1 is saved, so the background store
            // below is the only one at work on the key.
            auto s = kind.make(&store, false);
            kind.add(*s, 1);
        }
        auto s = kind.make(&store, true);
        EXPECT_TRUE(s->isLoading());
        kind.add(*s, 2);  // before the read is published
        // The worker finishing isn't enough: its result still has to be published to the store,
        // which the wait on isLoading() covers.
        ts::test::drainWorkers();
        ASSERT_TRUE(ts::test::waitUntil([&] { return !s->isLoading(); }));
        const QStringList names = kind.names(*s);
        // Reads the key afresh, so equal names show that the merged list was saved and doesn't
        // exist in memory alone.
        auto again = kind.make(&store, false);
        EXPECT_EQ(kind.names(*again), names);  // saved once the read was in
        // Two records, one read and one added meanwhile. Chores list their two members as well,
        // which makes 2 + 2 = 4. Losing either record would give one fewer.
        EXPECT_EQ(names.size(), kind.key == ChoreStore::key ? 4 : 2) << names.join(u',').toStdString();
    }
}

TEST_F(HouseholdPersistenceTest, AReloadTakesWhatTheProtectedStoreNowHolds) {
    auto things = std::make_unique<ThingStore>(&store);
    Thing passport;
    passport.name = QStringLiteral("Passport");
    // An empty history is still written out and can be read back, unlike the record above that
    // lacks the field altogether.
    passport.history = {};
    store.setData(ts::json::encode(QList<Thing>{passport}).value(), ThingStore::key);
    // Writing to the secure store doesn't reach a store that has already loaded; the change shows
    // after the reloaders run.
    EXPECT_TRUE(things->things().isEmpty());
    store.runReloaders();
    ASSERT_EQ(things->things().size(), 1);
    EXPECT_EQ(things->things()[0], passport);
    // Unreadable bytes on a reload leave the list as it is.
    store.setData(QByteArray("{"), ThingStore::key);
    // Unlike a first load, which starts empty on unreadable bytes, a failed reload has earlier
    // contents to keep.
    store.runReloaders();
    EXPECT_EQ(things->things().size(), 1);
}

}  // namespace household_persistence_tests
