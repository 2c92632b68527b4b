/*
 * Checks how trips are written and read as JSON, and how the agent stores, sorts and edits them
 * and asks a language model about them. The record tests work on plain values. The agent tests
 * build an agent over the fixture's store, clock, profile and fake provider server, and often
 * compare the agent's list with the bytes in the store, since a change has to reach both. Order
 * matters in them: stored bytes must be in place before the agent is made, and a server reply must
 * be queued before the request that uses it. `sent(n)` then gives the system text and prompt of
 * request n, counted from zero.
 */
#include "Tessaly/AI/LLMError.h"
#include "tests/AI/Caught.h"
#include "tests/Travel/TravelFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace travel_fixture;

namespace travel_agent_tests {

// Encodes the trip and parses the result again, so that tests can look at single keys and alter
// them. `value()` throws if the encoding fails.
QJsonObject tripObject(const Trip& trip) { return QJsonDocument::fromJson(ts::json::encode(trip).value()).object(); }

// The way back from `tripObject`: the edited object becomes bytes again and passes through the
// real decoder, which returns nothing when it refuses the record.
std::optional<Trip> readTrip(const QJsonObject& o) { return ts::json::decode<Trip>(QJsonDocument(o).toJson()); }

TEST(TravelRecords, RoundTripAndStrictReading) {
    Trip trip = makeTrip(QStringLiteral("Lisbon"), berlinTime(2026, 3, 3, 9, 30), berlinTime(2026, 3, 6, 9));
    // The stored text, "Family Visit", has a space and capitals that the enumerator's name lacks.
    // `freeTime` below is the same kind of value, so writing out the bare names would fail the
    // checks.
    trip.purpose = TripPurpose::familyVisit;
    trip.budget = 1200.5;
    trip.travelers = 3;
    trip.timezone = QStringLiteral("Europe/Lisbon");
    // The end time and cost are left unset on purpose: further down their keys must be absent from
    // the JSON, and reading it back must leave them unset again.
    ItineraryItem flight;
    flight.title = QStringLiteral("TP 123");
    flight.startTime = berlinTime(2026, 3, 3, 11, 15);
    flight.category = ItineraryCategory::freeTime;
    trip.itinerary = {flight};
    trip.packingList = {
        PackingItem{QUuid::createUuid(), QStringLiteral("Charger"), PackingCategory::electronics, true, 2}};
    TravelExpense taxi;
    taxi.title = QStringLiteral("Taxi");
    taxi.amount = 12.5;
    taxi.currency = QStringLiteral("EUR");
    trip.expenses = {taxi};
    TravelDocument passport;
    passport.name = QStringLiteral("Passport");
    passport.type = TravelDocType::hotelBooking;
    passport.expiryDate = berlinTime(2030, 1, 1);
    trip.documents = {passport};

    const QJsonObject o = tripObject(trip);
    EXPECT_EQ(o.value(QStringLiteral("purpose")).toString(), QStringLiteral("Family Visit"));
    // Qt prints a UUID in lower case, so the upper-case form without braces is something the
    // encoder has to produce itself.
    EXPECT_EQ(o.value(QStringLiteral("id")).toString(), trip.id.toString(QUuid::WithoutBraces).toUpper());
    const QJsonObject entry = o.value(QStringLiteral("itinerary")).toArray().at(0).toObject();
    EXPECT_FALSE(entry.contains(QStringLiteral("endTime")));
    EXPECT_FALSE(entry.contains(QStringLiteral("cost")));
    EXPECT_EQ(entry.value(QStringLiteral("category")).toString(), QStringLiteral("Free Time"));

    const std::optional<Trip> back = readTrip(o);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, trip.id);
    EXPECT_EQ(back->startDate, trip.startDate);
    EXPECT_EQ(back->createdAt.toMSecsSinceEpoch(), trip.createdAt.toMSecsSinceEpoch());
    EXPECT_EQ(back->purpose, TripPurpose::familyVisit);
    EXPECT_EQ(back->budget, 1200.5);
    EXPECT_FALSE(back->itinerary.at(0).endTime);
    EXPECT_FALSE(back->itinerary.at(0).cost);
    EXPECT_EQ(back->packingList.at(0).quantity, 2);
    EXPECT_EQ(back->expenses.at(0).amount, 12.5);
    EXPECT_EQ(back->documents.at(0).expiryDate, passport.expiryDate);

    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
    };
    // Each change spoils one thing in an object that has just been read successfully, so a refusal
    // can only come from that change. Enum texts must match exactly, in case and in spacing.
    const Case unreadable[] = {
        {"purpose in lower case",
         [](QJsonObject& t) { t[QStringLiteral("purpose")] = QStringLiteral("family visit"); }},
        {"purpose with two spaces",
         [](QJsonObject& t) { t[QStringLiteral("purpose")] = QStringLiteral("Family  Visit"); }},
        {"no timezone", [](QJsonObject& t) { t.remove(QStringLiteral("timezone")); }},
        {"no packing list", [](QJsonObject& t) { t.remove(QStringLiteral("packingList")); }},
        {"travellers as text", [](QJsonObject& t) { t[QStringLiteral("travelers")] = QStringLiteral("2"); }},
        {"entry without its title",
         [](QJsonObject& t) {
             // Qt's JSON containers hand out values, not references into the parent. The array and
             // the entry are therefore taken out, edited and put back level by level; without the
             // last two assignments the trip would keep its title.
             QJsonArray items = t.value(QStringLiteral("itinerary")).toArray();
             QJsonObject item = items.at(0).toObject();
             item.remove(QStringLiteral("title"));
             items[0] = item;
             t[QStringLiteral("itinerary")] = items;
         }},
    };
    for (const Case& c : unreadable) {
        // A fresh copy for each case keeps one case's damage out of the next.
        QJsonObject changed = o;
        c.change(changed);
        EXPECT_FALSE(readTrip(changed)) << c.name;
    }
}

TEST(TravelRecords, DaysUntilStartAndPackingProgress) {
    const QTimeZone zone = secretary_fixture::berlin();
    // The default zone is shared by the whole process and decides how days are counted here. It is
    // put back after the loop so that later tests do not inherit Berlin time.
    ts::Calendar::setDefaultTimeZone(zone);
    struct Case {
        const char* name;
        QDateTime now;
        QDateTime start;
        int days;
    };
    const QDateTime evening = berlinTime(2026, 5, 4, 22);
    // Whole days are counted by local clock time and never go below zero. In Berlin, noon on 28
    // March to noon on 29 March 2026 is 23 elapsed hours yet one day. From noon on 24 October, 24
    // elapsed hours reach only 11:00 the next day, because the clock goes back, so the result is
    // 0.
    const Case cases[] = {
        {"36 hours ahead", evening, evening.addSecs(36 * 3600), 1},
        {"23 hours ahead, tomorrow's date", evening, evening.addSecs(23 * 3600), 0},
        {"started an hour ago", evening, evening.addSecs(-3600), 0},
        {"started days ago", evening, evening.addDays(-5), 0},
        {"a day over the spring change is 23 hours", berlinTime(2026, 3, 28, 12), berlinTime(2026, 3, 29, 12), 1},
        {"24 hours over the spring change pass the same time", berlinTime(2026, 3, 28, 12),
         berlinTime(2026, 3, 28, 12).addSecs(24 * 3600), 1},
        {"23 hours in autumn fall short", berlinTime(2026, 10, 24, 12), berlinTime(2026, 10, 24, 12).addSecs(24 * 3600),
         0},
    };
    for (const Case& c : cases) {
        const Trip t = makeTrip(QStringLiteral("X"), c.start, c.start.addDays(2));
        EXPECT_EQ(t.daysUntilStart(c.now), c.days) << c.name;
    }
    ts::Calendar::setDefaultTimeZone(QTimeZone());

    Trip t;
    // An empty list has a progress of 0, which avoids dividing zero by zero.
    EXPECT_EQ(t.packingProgress(), 0.0);
    t.packingList = {PackingItem{QUuid::createUuid(), QStringLiteral("a"), PackingCategory::other, true, 5},
                     PackingItem{QUuid::createUuid(), QStringLiteral("b"), PackingCategory::other, false, 1},
                     PackingItem{QUuid::createUuid(), QStringLiteral("c"), PackingCategory::other, false, 9}};
    // One of the three entries is packed, hence 1/3.
    EXPECT_DOUBLE_EQ(t.packingProgress(), 1.0 / 3.0);
}

struct TravelAgentTest : TravelFixture {
    // Reads the trips from the store's bytes and not from the agent, so it shows what was really
    // saved. An empty result means either that the key is absent or that its bytes cannot be
    // decoded.
    std::optional<QList<Trip>> storedTrips() {
        const std::optional<QByteArray> bytes = store.data(TravelAgent::tripsKey);
        if (!bytes) return std::nullopt;
        return ts::json::decode<QList<Trip>>(*bytes);
    }
    // Reduces a list to its destinations in the same order, so that one comparison checks both
    // content and sorting.
    QStringList destinations(const QList<Trip>& trips) {
        QStringList out;
        for (const Trip& t : trips) out << t.destination;
        return out;
    }
};

TEST_F(TravelAgentTest, FirstLaunchInstallsTheFiveTemplatesAndWritesNoTrips) {
    auto agent = makeAgent();
    EXPECT_TRUE(agent->trips().isEmpty());
    QStringList names;
    for (const PackingTemplate& t : agent->packingTemplates()) names << t.name;
    EXPECT_EQ(names,
              (QStringList{"Business Essentials", "Tech Kit", "Toiletry Bag", "Travel Documents", "Health & Safety"}));
    EXPECT_EQ(agent->packingTemplates().at(1).items.size(), 8);
    EXPECT_EQ(agent->packingTemplates().at(4).category, PackingCategory::health);
    const auto templates = ts::json::decode<QList<PackingTemplate>>(stored(TravelAgent::templatesKey));
    ASSERT_TRUE(templates);
    EXPECT_EQ(templates->size(), 5);
    // Only the templates are written at the first start; the trips key appears once there is a
    // trip to save.
    EXPECT_FALSE(store.data(TravelAgent::tripsKey));

    // Kept as stored at the next start; an empty stored list is installed again.
    const QUuid firstId = agent->packingTemplates().at(0).id;
    // The first agent is destroyed before the next one starts on the same store. An unchanged
    // identifier then shows that the templates were read back and not created again.
    agent.reset();
    EXPECT_EQ(makeAgent()->packingTemplates().at(0).id, firstId);
    store.setData(QByteArray("[]"), TravelAgent::templatesKey);
    auto again = makeAgent();
    EXPECT_EQ(again->packingTemplates().size(), 5);
    // Installing creates new identifiers, so a different one shows that the stored empty list was
    // replaced by a new set.
    EXPECT_NE(again->packingTemplates().at(0).id, firstId);
    EXPECT_EQ(ts::json::decode<QList<PackingTemplate>>(stored(TravelAgent::templatesKey))->size(), 5);
    // A reload that brings an empty list leaves it empty until the next start.
    store.setData(QByteArray("[]"), TravelAgent::templatesKey);
    store.runReloaders();
    EXPECT_TRUE(again->packingTemplates().isEmpty());
}

TEST_F(TravelAgentTest, QueriesCompareInstantsAndKeepStoredOrderForEqualStarts) {
    // The clock is set in Berlin time, while the trips are built from its UTC form: 10:00 in June
    // is 08:00 UTC. Comparing wall-clock times instead of instants would be two hours out.
    clock = QDateTime(QDate(2026, 6, 10), QTime(10, 0), secretary_fixture::berlin());
    const QDateTime now = clock.toUTC();
    const QDateTime h = now.addSecs(3600);
    auto agent = makeAgent();
    // Added in reverse, so the store's order is the list below.
    const QList<Trip> trips{
        makeTrip(QStringLiteral("ends now"), now.addDays(-2), now),
        makeTrip(QStringLiteral("under way too"), now.addDays(-1), now.addDays(3)),
        makeTrip(QStringLiteral("end before start"), now.addDays(5), h),
        makeTrip(QStringLiteral("same start A"), now.addDays(9), now.addDays(12)),
        makeTrip(QStringLiteral("same start B"), now.addDays(9), now.addDays(10)),
        makeTrip(QStringLiteral("past A"), now.addDays(-30), now.addDays(-20)),
        makeTrip(QStringLiteral("past B"), now.addDays(-30), now.addDays(-25)),
        makeTrip(QStringLiteral("ended a second ago"), now.addDays(-3), now.addSecs(-1)),
    };
    // A new trip goes to the front of the list, so adding from last to first leaves the agent with
    // the order written above.
    for (auto it = trips.rbegin(); it != trips.rend(); ++it) agent->addTrip(*it);
    EXPECT_EQ(destinations(agent->trips()).first(), QStringLiteral("ends now"));

    // A trip counts as upcoming until its end has passed, and an end equal to now has not. The
    // list is sorted by start, so "ends now", which began two days ago, comes first. The trip with
    // its end before its start is included because that end is still an hour ahead.
    EXPECT_EQ(destinations(agent->upcomingTrips()),
              (QStringList{"ends now", "under way too", "end before start", "same start A", "same start B"}));
    // Past trips run the other way, newest first. A and B start at the same moment and keep their
    // stored order.
    EXPECT_EQ(destinations(agent->pastTrips()), (QStringList{"ended a second ago", "past A", "past B"}));
    ASSERT_TRUE(agent->activeTrip());
    // Two trips are under way at this moment, and the one that started earlier is chosen.
    EXPECT_EQ(agent->activeTrip()->destination, QStringLiteral("ends now"));

    // One second later the first has passed; the trip ending before it starts is never active.
    clock = clock.addSecs(1);
    EXPECT_EQ(agent->activeTrip()->destination, QStringLiteral("under way too"));
    EXPECT_EQ(destinations(agent->pastTrips()).first(), QStringLiteral("ends now"));
    // On 15 June at 10:30 "under way too" has been over since the 13th, and the two trips with the
    // same start begin on the 19th. "end before start" began at 10:00 today, but its end was on
    // the 10th, so it does not count as active.
    clock = QDateTime(QDate(2026, 6, 15), QTime(10, 30), secretary_fixture::berlin());
    EXPECT_FALSE(agent->activeTrip());

    // Saved with each add: a fresh store reads the same order back.
    EXPECT_EQ(destinations(storedTrips().value()), destinations(agent->trips()));
}

TEST_F(TravelAgentTest, TogglingAPackingEntrySavesAndUnknownIdsChangeNothing) {
    auto agent = makeAgent();
    Trip trip = makeTrip(QStringLiteral("Oslo"), clock.addDays(3), clock.addDays(5));
    trip.packingList = {PackingItem{QUuid::createUuid(), QStringLiteral("Boots"), PackingCategory::clothing, false, 1},
                        PackingItem{QUuid::createUuid(), QStringLiteral("Hat"), PackingCategory::clothing, false, 1}};
    agent->addTrip(trip);
    const QUuid hat = trip.packingList.at(1).id;
    int changes = 0;
    // Connected only after the trip has been added, so the counter sees the toggles alone.
    QObject::connect(agent.get(), &TravelAgent::changed, [&] { ++changes; });

    agent->togglePackingItem(hat, trip.id);
    EXPECT_TRUE(agent->trips().at(0).packingList.at(1).isPacked);
    EXPECT_TRUE(storedTrips()->at(0).packingList.at(1).isPacked);
    // Toggling again has to undo the first call, in memory and in the store, with one `changed`
    // signal for each call.
    agent->togglePackingItem(hat, trip.id);
    EXPECT_FALSE(agent->trips().at(0).packingList.at(1).isPacked);
    EXPECT_FALSE(storedTrips()->at(0).packingList.at(1).isPacked);
    EXPECT_EQ(changes, 2);

    // Covers both ways to miss: an unknown entry in a known trip, then a known entry in an unknown
    // trip. Neither may send a signal or alter a stored byte.
    const QByteArray before = stored(TravelAgent::tripsKey);
    agent->togglePackingItem(QUuid::createUuid(), trip.id);
    agent->togglePackingItem(hat, QUuid::createUuid());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(stored(TravelAgent::tripsKey), before);
}

TEST_F(TravelAgentTest, UnreadableTripsAreKeptAsideAndAChangeDuringTheBackgroundReadLandsOnTop) {
    // This is valid JSON, but the trip lacks required fields such as its timezone, so the list
    // cannot be decoded.
    const QByteArray damaged = R"([{"id":"0E1B3C1A-4A53-4C49-9E42-6E9C5B3E5A11","destination":"Rome"}])";
    store.setData(damaged, TravelAgent::tripsKey);
    {
        auto agent = makeAgent();
        EXPECT_TRUE(agent->trips().isEmpty());
        // The original bytes are copied to a second key before anything can overwrite them. The
        // add that follows writes a new list under the main key, and the copy has to outlast that
        // too.
        EXPECT_EQ(stored(TravelAgent::tripsKey + QStringLiteral(".unreadable")), damaged);
        agent->addTrip(makeTrip(QStringLiteral("Rome"), clock, clock.addDays(1)));
        EXPECT_EQ(stored(TravelAgent::tripsKey + QStringLiteral(".unreadable")), damaged);
    }
    // The store now holds the Rome trip saved in the block above. Passing true makes this agent
    // read it in the background, so it starts out loading and without that trip.
    auto agent = makeAgent(true);
    EXPECT_TRUE(agent->isLoading());
    agent->addTrip(makeTrip(QStringLiteral("Paris"), clock, clock.addDays(1)));  // before the read is back
    // Draining lets the worker finish its read; the wait then gives the result time to reach the
    // agent.
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !agent->isLoading(); }));
    // The early add must neither be lost when the read comes back nor replace what was stored.
    // Paris lands in front of Rome, and the store receives the joined list.
    EXPECT_EQ(destinations(agent->trips()), (QStringList{"Paris", "Rome"}));
    EXPECT_EQ(destinations(storedTrips().value()), (QStringList{"Paris", "Rome"}));
    EXPECT_EQ(agent->packingTemplates().size(), 5);

    // A reload takes what the store holds now; unreadable bytes leave the list as it is.
    store.setData(ts::json::encode(QList<Trip>{makeTrip(QStringLiteral("Bern"), clock, clock)}).value(),
                  TravelAgent::tripsKey);
    store.runReloaders();
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !agent->isLoading(); }));
    // Nothing is joined this time: Paris and Rome are gone because the store no longer holds them.
    EXPECT_EQ(destinations(agent->trips()), QStringList{"Bern"});
}

TEST_F(TravelAgentTest, PromptsCarryTheTripAsTheEngineReceivesThem) {
    auto agent = makeAgent();
    // From 9:00 on 3 March to 9:00 on 6 March is exactly three days, which the prompt gives as "(3
    // days)".
    Trip trip = makeTrip(QStringLiteral("Tokyo"), berlinTime(2026, 3, 3, 9), berlinTime(2026, 3, 6, 9));
    trip.purpose = TripPurpose::familyVisit;
    trip.travelers = 2;
    profile.firstName = QStringLiteral("Ada");
    profile.lastName = QStringLiteral("Byron");
    profile.headline = QStringLiteral("Engineer");
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Day 1: arrive\n\n- Check in")));
    // The reply has to come back unchanged, blank line and list mark included.
    EXPECT_EQ(ts::test::run(agent->generateItinerary(trip)), QStringLiteral("Day 1: arrive\n\n- Check in"));
    auto [system, prompt] = sent(0);
    EXPECT_EQ(system, TravelAgent::itinerarySystem);
    EXPECT_TRUE(prompt.startsWith(QStringLiteral(
        "Create a detailed travel itinerary:\n\nDESTINATION: Tokyo\nDATES: Mar 3, 2026 to Mar 6, 2026 (3 days)\n"
        "PURPOSE: Family Visit\nBUDGET: Flexible\nTRAVELERS: 2\nNOTES: None\nTRAVELER: Ada Byron, Engineer\n\n"
        "Create a day-by-day itinerary with:\n")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("Be specific with venue names, addresses, and timing.")));
    EXPECT_FALSE(agent->isProcessing());

    struct Case {
        double budget;
        QString notes;
        QString budgetLine;
        QString notesLine;
    };
    // A budget is rounded to whole dollars, so 1499.6 becomes $1500, and a negative one reads as
    // "Flexible". Notes of two spaces are not treated as missing: they follow the label's own
    // space as they are, which makes three spaces before the line break.
    const Case cases[] = {
        {1499.6, QStringLiteral("Window seat"), QStringLiteral("BUDGET: $1500"), QStringLiteral("NOTES: Window seat")},
        {-5, QStringLiteral("  "), QStringLiteral("BUDGET: Flexible"), QStringLiteral("NOTES:   \n")}};
    // With a blank profile the traveller line keeps its separators: the space between the two
    // names and the comma before the headline remain.
    profile = {};
    for (const Case& c : cases) {
        trip.budget = c.budget;
        trip.notes = c.notes;
        // The prompt is built directly, without a request, so the next one sent is still number 1.
        const QString text = agent->itineraryPrompt(trip);
        EXPECT_TRUE(text.contains(c.budgetLine)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.notesLine)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nTRAVELER:  , \n")));
    }

    // Ending an hour earlier makes the trip two days and 23 hours long, and the duration falls to
    // "2 days" because only full days count.
    trip.endDate = berlinTime(2026, 3, 6, 8);
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Socks x3")));
    EXPECT_EQ(ts::test::run(agent->generatePackingList(trip)), QStringLiteral("Socks x3"));
    std::tie(system, prompt) = sent(1);
    EXPECT_EQ(system, TravelAgent::packingListSystem);
    EXPECT_TRUE(
        prompt.startsWith(QStringLiteral("Generate a comprehensive packing list:\n\nDESTINATION: Tokyo\n"
                                         "DURATION: 2 days\nPURPOSE: Family Visit\nTRAVELERS: 2\n\n")))
        << prompt.toStdString();

    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Bow.")));
    EXPECT_EQ(ts::test::run(agent->generateTravelTips(trip)), QStringLiteral("Bow."));
    std::tie(system, prompt) = sent(2);
    EXPECT_EQ(system, TravelAgent::travelTipsSystem);
    EXPECT_TRUE(
        prompt.startsWith(QStringLiteral("Provide essential travel tips for: Tokyo\n\nPURPOSE: Family Visit\n"
                                         "DATES: Mar 3, 2026 to Mar 6, 2026\n\nCover:\n")))
        << prompt.toStdString();
}

TEST_F(TravelAgentTest, AFailedRequestThrowsTheEnginesErrorAndEndsProcessing) {
    auto agent = makeAgent();
    // Set as the default instead of queued once, so a repeated request would meet the same 401.
    groq.setDefaultReply(FakeProviderServer::status(401));
    bool seen = false;
    // The flag is on only while the request runs, so the signal is what shows that it was ever
    // set. The check after the failure can only show that it was cleared.
    QObject::connect(agent.get(), &TravelAgent::isProcessingChanged, [&](bool on) { seen = seen || on; });
    const Trip trip = makeTrip(QStringLiteral("Tokyo"), clock, clock.addDays(1));
    const Caught failed = caughtFrom(agent->generateTravelTips(trip));
    // The caller receives the engine's own error type, not one wrapped by the agent.
    EXPECT_TRUE(failed.as<LLMError>());
    EXPECT_TRUE(seen);
    EXPECT_FALSE(agent->isProcessing());
}

}  // namespace travel_agent_tests
