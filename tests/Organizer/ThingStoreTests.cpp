/*
 * Checks how things are searched, ordered and saved. The search tests call the static
 * ThingStore::search on lists built in memory, so they touch no store. The fixture test instead
 * runs upserts and a delete through a ThingStore, then decodes what reached the underlying store.
 * Results are reduced to names, so one comparison covers both content and order.
 */
#include "Tessaly/Organizer/ThingStore.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace thing_tests {

using organizer_fixture::local;

// The shared default date makes the things in the ranking test tie on recency, so dates can't
// explain the order expected there.
Thing thing(QString name, QString place = {}, QString note = {}, QDateTime updated = local(2024, 1, 1)) {
    Thing t;
    t.name = std::move(name);
    t.place = std::move(place);
    t.note = std::move(note);
    t.updated = std::move(updated);
    return t;
}

QStringList names(const QList<Thing>& things) {
    QStringList out;
    for (const Thing& t : things) out << t.name;
    return out;
}

TEST(ThingSearch, MatchesAcrossFieldsAndRanksNamesThatBeginWithTheQuery) {
    const QList<Thing> registry{
        thing("Spare keys", "hook"),
        thing("Passport", "desk drawer"),
        thing("Car keys"),
        thing("Keys", "bowl"),
        thing("Bike lock", "shed", "keys on the ring"),
        thing("apple"),
        thing("Apple charger", "kitchen"),
    };
    // For "keys", the name that begins with the query leads and the rest follow by name. For
    // "app", both names begin with it and "Apple charger" precedes "apple", as uppercase sorts
    // before lowercase.
    const struct {
        QString query;
        QStringList found;
    } cases[] = {
        {"  KEYS  ", {"Keys", "Bike lock", "Car keys", "Spare keys"}},
        {"app", {"Apple charger", "apple"}},
        {"passport desk", {"Passport"}},  // across name and place
        {"desk", {"Passport"}},
        {"keys\n", {}},  // line breaks are not trimmed
        {"nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(ThingStore::search(c.query, registry)), c.found) << c.query.toStdString();
}

TEST(ThingSearch, ABlankQueryGivesEverythingMostRecentlyUpdatedFirst) {
    // Listed so that neither insertion order, its reverse nor name order gives New, Mid, Old.
    const QList<Thing> registry{thing("Old", {}, {}, local(2023, 1, 1)), thing("New", {}, {}, local(2024, 6, 1)),
                                thing("Mid", {}, {}, local(2024, 1, 1))};
    EXPECT_EQ(names(ThingStore::search(QStringLiteral(" \t "), registry)), (QStringList{"New", "Mid", "Old"}));
}

struct ThingStoreTest : organizer_fixture::OrganizerFixture {};

TEST_F(ThingStoreTest, UpsertStoresTheThingAsGivenAndDeleteSavesEvenWhenNothingMatched) {
    ThingStore things(&store);
    Thing a = thing("A", "desk"), b = thing("B");
    things.upsert(a);
    things.upsert(b);
    a.place = QStringLiteral("shelf");
    a.history = {{QStringLiteral("desk"), a.updated}};
    things.upsert(a);
    EXPECT_EQ(names(things.things()), (QStringList{"A", "B"}));
    EXPECT_EQ(things.things()[0], a);  // nothing stamped
    // Clears the saved copy, so whatever is decoded below must have been written by the delete
    // that matched nothing.
    store.setData(std::nullopt, ThingStore::key);
    things.deleteThing(thing("Unknown"));
    const auto saved = ts::json::decode<QList<Thing>>(stored(ThingStore::key));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, things.things());
}

}  // namespace thing_tests
