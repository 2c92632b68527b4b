/*
 * Keeps the list of trips and packing templates, loads and saves them through the store, and asks
 * the language model for help with a trip. Edits to trips go through changeTrips(), which holds
 * them back while a read is running and otherwise applies, saves and announces them in that order.
 * A read ends in publish(), which swaps in what was stored and may install the built-in templates.
 * The AI methods turn a trip into a prompt and pass it to ask(), which counts running requests for
 * the busy state. Reading copies the trips into plain records for the life snapshot.
 */
#include "Tessaly/Travel/TravelAgent.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QPointer>
#include <algorithm>

namespace {

QString dateText(const QDateTime& date) { return ts::Formatters::date(date, ts::DateStyle::Abbreviated); }

int dayCount(const Trip& trip) {
    // With a missing or broken date the length falls back to 1, so the prompts that print it still
    // name a duration.
    if (!trip.startDate.isValid() || !trip.endDate.isValid()) return 1;
    return ts::Calendar::wholeDaysBetween(trip.startDate, trip.endDate);
}

}  // namespace

// Keeps the request count right however the request ends.
struct TravelRequestScope {
    // Must be set, since the destructor calls it unchecked. The scope must not be copied either:
    // each copy would call it once more and the count would drop too far.
    std::function<void()> end;
    ~TravelRequestScope() { end(); }
};

// These three texts set the model's role and are sent as they are. What is known about the trip
// goes into the prompt alone, built by the matching prompt method below.
const QString TravelAgent::itinerarySystem = QStringLiteral(
    "You are an expert travel planner and concierge. Create detailed, practical itineraries with insider knowledge. "
    "Be specific with recommendations — no generic suggestions.");
const QString TravelAgent::packingListSystem = QStringLiteral(
    "You are a seasoned travel expert. Create practical packing lists. Include exact quantities. Flag commonly "
    "forgotten items.");
const QString TravelAgent::travelTipsSystem = QStringLiteral(
    "You are a travel advisor with deep local knowledge. Provide practical, specific tips that go beyond generic "
    "travel guides.");

TravelAgent& TravelAgent::shared() {
    // Made on first use and never deleted, so no destructor runs at exit while other objects may
    // still refer to it.
    static TravelAgent* agent = new TravelAgent(Services{&SecureStore::shared(), &LLMClient::shared(), {}, {}, true});
    return *agent;
}

// m_clock is taken from m_services, not from the moved-from parameter, so m_services has to stay
// declared before m_clock in the class.
TravelAgent::TravelAgent(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_clock(m_services.clock) {
    // Without a store the agent works in memory only: nothing is read, and as publish() is not
    // reached, the built-in templates are not installed.
    if (!m_services.store) return;
    load();
    // The store keeps this callback and may call it after the agent is gone, hence the guarded
    // pointer.
    m_services.store->registerReloader([self = QPointer<TravelAgent>(this)] {
        if (self) self->load();
    });
}

void TravelAgent::load() {
    SecureStore* store = m_services.store;
    if (!store) return;
    // Captures the store alone and touches no member of the agent, so it can run in the background
    // while the lists are in use.
    auto read = [store] {
        return Stored{loadStoredValue<QList<Trip>>(tripsKey, *store),
                      loadStoredValue<QList<PackingTemplate>>(templatesKey, *store)};
    };
    m_load.read(
        this, m_services.background, read, [](TravelAgent& self, Stored stored) { self.publish(std::move(stored)); },
        [](TravelAgent& self, bool changedMeanwhile) {
            // Edits held back during the read skipped the save and the signal in changeTrips(), so
            // both are made up for here, once for all of them.
            if (!changedMeanwhile) return;
            self.saveTrips();
            Q_EMIT self.changed();
        });
}

void TravelAgent::publish(Stored stored) {
    // A value that is absent leaves the list in memory as it is; a stored empty list does replace
    // it.
    if (stored.trips) m_trips = std::move(*stored.trips);
    if (stored.templates) m_templates = std::move(*stored.templates);
    // The built-in templates come with the first read only: a later reload that brings
    // an empty list leaves it empty until the next start.
    const bool first = std::exchange(m_firstLoad, false);
    // installDefaultTemplates() emits changed() itself, so either branch signals exactly once.
    if (first && m_templates.isEmpty())
        installDefaultTemplates();
    else
        Q_EMIT changed();
}

// Goes by the end date, so a trip under way counts as upcoming too: on Mar 6 a trip from Mar 4 to
// Mar 9 is returned here and by activeTrip().
QList<Trip> TravelAgent::upcomingTrips() const {
    const QDateTime at = now();
    QList<Trip> out;
    for (const Trip& t : m_trips)
        if (t.endDate >= at) out.append(t);
    // Soonest start first. The stable sort leaves trips with the same start in list order, where
    // the one added last comes first.
    std::stable_sort(out.begin(), out.end(), [](const Trip& a, const Trip& b) { return a.startDate < b.startDate; });
    return out;
}

// The exact complement of upcomingTrips() for the same moment: a trip that ends right now is still
// upcoming, so none is in both lists or in neither. The latest start comes first.
QList<Trip> TravelAgent::pastTrips() const {
    const QDateTime at = now();
    QList<Trip> out;
    for (const Trip& t : m_trips)
        if (t.endDate < at) out.append(t);
    std::stable_sort(out.begin(), out.end(), [](const Trip& a, const Trip& b) { return a.startDate > b.startDate; });
    return out;
}

// Both ends are inclusive. When trips overlap, the first in the list wins, which is the one added
// last, as addTrip() puts new trips in front.
std::optional<Trip> TravelAgent::activeTrip() const {
    const QDateTime at = now();
    for (const Trip& t : m_trips)
        if (t.startDate <= at && t.endDate >= at) return t;
    return std::nullopt;
}

std::optional<Trip> TravelAgent::trip(const QUuid& id) const {
    for (const Trip& t : m_trips)
        if (t.id == id) return t;
    return std::nullopt;
}

// The one path for edits to trips. While a read runs, keep() takes the edit and it is applied
// later, so the read cannot overwrite it. The function passed in must therefore hold its arguments
// by value, as it can outlive the caller's.
void TravelAgent::changeTrips(const std::function<void()>& apply) {
    if (m_load.keep(apply)) return;
    apply();
    saveTrips();
    Q_EMIT changed();
}

// A trip whose id is already in the list is replaced and moves to the front: adding a new B to A,
// B, C gives B, A, C. Ids thus stay unique among the trips.
void TravelAgent::addTrip(const Trip& trip) {
    changeTrips([this, trip] {
        m_trips.removeIf([&](const Trip& t) { return t.id == trip.id; });
        m_trips.prepend(trip);
    });
}

void TravelAgent::removeTrip(const QUuid& id) {
    // An unknown id causes no save and no signal. During a read the list may not hold the trip
    // yet, so the removal is passed on without this check.
    if (!isLoading() && !trip(id)) return;
    changeTrips([this, id] { m_trips.removeIf([&](const Trip& t) { return t.id == id; }); });
}

void TravelAgent::togglePackingItem(const QUuid& itemId, const QUuid& tripId) {
    // While the trips are read, the item is looked for in what the read brings.
    if (m_load.keep([=, this] { togglePackingItem(itemId, tripId); })) return;
    // Both lookups only check that trip and item exist, so that a stale id does not lead to a save
    // and a signal for nothing. The const iterators keep the shared list from being copied.
    auto tripIt = std::find_if(m_trips.cbegin(), m_trips.cend(), [&](const Trip& t) { return t.id == tripId; });
    if (tripIt == m_trips.cend()) return;
    const auto& list = tripIt->packingList;
    if (std::none_of(list.begin(), list.end(), [&](const PackingItem& p) { return p.id == itemId; })) return;
    changeTrips([this, itemId, tripId] {
        // Searches again by id, because the lambda takes ids and not iterators: writing through
        // this loop may detach the shared list, which would leave earlier iterators pointing at
        // the old data.
        for (Trip& t : m_trips) {
            if (t.id != tripId) continue;
            for (PackingItem& p : t.packingList)
                if (p.id == itemId) {
                    p.isPacked = !p.isPacked;
                    return;
                }
            return;
        }
    });
}

void TravelAgent::saveTrips() {
    if (!m_services.store) return;
    // The lambda owns a copy of the list, so edits made before it is encoded do not leak into this
    // save. The copy is cheap, as the data is shared until one side changes.
    m_services.store->setEncodedData([trips = m_trips] { return ts::json::encode(trips); }, tripsKey);
}

void TravelAgent::saveTemplates() {
    if (!m_services.store) return;
    // The templates are the built-in ones until something edits them: a quit does not wait for them.
    m_services.store->setEncodedData([templates = m_templates] { return ts::json::encode(templates); }, templatesKey,
                                     SecureStore::Change::derived);
}

QList<PackingTemplate> TravelAgent::defaultTemplates() {
    // Each template has a single category for all its items. Quantities are part of the item text,
    // as in "Dress pants (2)", not a separate number.
    auto make = [](const char* name, PackingCategory category, QStringList items) {
        PackingTemplate t;
        t.name = QString::fromUtf8(name);
        t.category = category;
        t.items = std::move(items);
        return t;
    };
    return {
        make("Business Essentials", PackingCategory::clothing,
             {QStringLiteral("Dress shirts (2-3)"), QStringLiteral("Suit/Blazer"), QStringLiteral("Dress pants (2)"),
              QStringLiteral("Dress shoes"), QStringLiteral("Belt"), QStringLiteral("Ties (2)"),
              QStringLiteral("Socks (dress)"), QStringLiteral("Undershirts"), QStringLiteral("Pajamas")}),
        make("Tech Kit", PackingCategory::electronics,
             {QStringLiteral("Laptop + charger"), QStringLiteral("Phone charger"), QStringLiteral("Power bank"),
              QStringLiteral("Universal adapter"), QStringLiteral("Earbuds/Headphones"), QStringLiteral("USB-C cable"),
              QStringLiteral("Lightning cable"), QStringLiteral("Portable WiFi (if needed)")}),
        make(
            "Toiletry Bag", PackingCategory::toiletries,
            {QStringLiteral("Toothbrush + toothpaste"), QStringLiteral("Deodorant"), QStringLiteral("Shampoo (travel)"),
             QStringLiteral("Face wash"), QStringLiteral("Moisturizer + SPF"), QStringLiteral("Razor"),
             QStringLiteral("Medications"), QStringLiteral("Hand sanitizer"), QStringLiteral("Tissues")}),
        make("Travel Documents", PackingCategory::documents,
             {QStringLiteral("Passport"), QStringLiteral("Boarding pass"), QStringLiteral("Hotel confirmation"),
              QStringLiteral("Travel insurance docs"), QStringLiteral("ID/Driver's license"),
              QStringLiteral("Credit cards"), QStringLiteral("Cash (local currency)"),
              QStringLiteral("Emergency contact card")}),
        make("Health & Safety", PackingCategory::health,
             {QStringLiteral("First aid kit"), QStringLiteral("Prescription meds"), QStringLiteral("Pain relievers"),
              QStringLiteral("Allergy meds"), QStringLiteral("Vitamins"), QStringLiteral("Face masks"),
              QStringLiteral("Hand sanitizer"), QStringLiteral("Insect repellent")}),
    };
}

void TravelAgent::installDefaultTemplates() {
    // Replaces the whole list, so it may only be called when there are no templates to lose;
    // publish() checks that first.
    m_templates = defaultTemplates();
    saveTemplates();
    Q_EMIT changed();
}

// ---- AI help ------------------------------------------------------------------------------------

QString TravelAgent::itineraryPrompt(const Trip& trip) const {
    // A profile source given in the services wins over the shared profile manager. This is the
    // only one of the three prompts that sends the traveler's name and headline, the budget and
    // the notes.
    const UserProfile profile = m_services.profile ? m_services.profile() : ProfileManager::shared().profile();
    // Rounded to whole dollars without grouping: 1249.6 becomes "$1250". Zero or less means no
    // budget was set and reads "Flexible", which is also where the New Trip sheet's 0 for
    // unreadable text ends up.
    const QString budget = trip.budget > 0 ? u'$' + QString::asprintf("%.0f", trip.budget) : QStringLiteral("Flexible");
    // The parts are joined rather than filled in with arg(), so a "%1" typed into the destination
    // or notes stays plain text.
    return QStringLiteral("Create a detailed travel itinerary:\n\nDESTINATION: ") + trip.destination +
           QStringLiteral("\nDATES: ") + dateText(trip.startDate) + QStringLiteral(" to ") + dateText(trip.endDate) +
           QStringLiteral(" (") + QString::number(dayCount(trip)) + QStringLiteral(" days)\nPURPOSE: ") +
           ts::rawValue(trip.purpose) + QStringLiteral("\nBUDGET: ") + budget + QStringLiteral("\nTRAVELERS: ") +
           QString::number(trip.travelers) + QStringLiteral("\nNOTES: ") +
           (trip.notes.isEmpty() ? QStringLiteral("None") : trip.notes) + QStringLiteral("\nTRAVELER: ") +
           profile.firstName + u' ' + profile.lastName + QStringLiteral(", ") + profile.headline +
           QStringLiteral(
               "\n\nCreate a day-by-day itinerary with:\n- Morning, afternoon, and evening activities\n"
               "- Specific restaurant recommendations\n- Transport suggestions between locations\n"
               "- Estimated costs per activity\n- Pro tips for each location\n"
               "- Buffer time for rest and spontaneity\n\nFor business trips, include:\n"
               "- Pre-meeting prep time\n- Professional dinner spots\n- Networking opportunities\n\n"
               "Be specific with venue names, addresses, and timing.");
}

QString TravelAgent::packingListPrompt(const Trip& trip) const {
    // Gives the length of the trip in days but not its dates, unlike the other two prompts.
    return QStringLiteral("Generate a comprehensive packing list:\n\nDESTINATION: ") + trip.destination +
           QStringLiteral("\nDURATION: ") + QString::number(dayCount(trip)) + QStringLiteral(" days\nPURPOSE: ") +
           ts::rawValue(trip.purpose) + QStringLiteral("\nTRAVELERS: ") + QString::number(trip.travelers) +
           QStringLiteral(
               "\n\nOrganize by category:\n1. Clothing (weather-appropriate)\n2. Toiletries\n"
               "3. Electronics & chargers\n4. Documents (passport, tickets, etc.)\n"
               "5. Business items (if applicable)\n6. Health & safety\n7. Entertainment\n"
               "8. Misc essentials\n\nInclude quantities. Flag items often forgotten. Note what to wear "
               "vs. pack.");
}

QString TravelAgent::travelTipsPrompt(const Trip& trip) const {
    // Gives the dates but neither a day count nor the number of travelers.
    return QStringLiteral("Provide essential travel tips for: ") + trip.destination + QStringLiteral("\n\nPURPOSE: ") +
           ts::rawValue(trip.purpose) + QStringLiteral("\nDATES: ") + dateText(trip.startDate) +
           QStringLiteral(" to ") + dateText(trip.endDate) +
           QStringLiteral(
               "\n\nCover:\n1. Local customs and etiquette\n2. Safety tips\n"
               "3. Currency and tipping norms\n4. Transport options (airport to city, getting around)\n"
               "5. Must-know phrases (if non-English speaking)\n6. Weather expectations and what to wear\n"
               "7. SIM card / connectivity tips\n8. Best apps for this destination\n"
               "9. Things to avoid (tourist traps, scams)\n"
               "10. Emergency numbers and nearest embassy/consulate\n\n"
               "Be practical and specific. Local insider knowledge preferred.");
}

void TravelAgent::setRequests(int requests) {
    // The signal goes out only when the busy state flips. Requests can overlap, so a count is
    // kept: when one of two ends, it goes from 2 to 1 and listeners hear nothing.
    const bool was = isProcessing();
    m_requests = requests;
    if (was != isProcessing()) Q_EMIT isProcessingChanged(isProcessing());
}

QCoro::Task<QString> TravelAgent::ask(QString prompt, QString system) {
    // Thrown before the count goes up, so there is nothing to undo. As this is a coroutine, the
    // caller meets the error when it awaits the task.
    if (!m_services.llm) throw LLMError::notConfigured();
    setRequests(m_requests + 1);
    QPointer<TravelAgent> self(this);
    // Lives in the coroutine's frame, so the count drops on a reply and on an exception alike. The
    // agent may be deleted while the reply is pending; the guarded pointer then skips the update.
    TravelRequestScope scope{[self] {
        if (self) self->setRequests(self->m_requests - 1);
    }};
    QCoro::Task<QString> request = m_services.llm->generate(std::move(prompt), std::move(system));
    QString reply = co_await std::move(request);
    co_return reply;
}

// Takes the trip by value, as the two below do, so the coroutine does not depend on the caller's
// copy. Errors from ask() are not caught here and reach whoever awaits the result.
QCoro::Task<QString> TravelAgent::generateItinerary(Trip trip) {
    QString prompt = itineraryPrompt(trip);
    QCoro::Task<QString> request = ask(std::move(prompt), itinerarySystem);
    QString reply = co_await std::move(request);
    co_return reply;
}

QCoro::Task<QString> TravelAgent::generatePackingList(Trip trip) {
    QString prompt = packingListPrompt(trip);
    QCoro::Task<QString> request = ask(std::move(prompt), packingListSystem);
    QString reply = co_await std::move(request);
    co_return reply;
}

QCoro::Task<QString> TravelAgent::generateTravelTips(Trip trip) {
    QString prompt = travelTipsPrompt(trip);
    QCoro::Task<QString> request = ask(std::move(prompt), travelTipsSystem);
    QString reply = co_await std::move(request);
    co_return reply;
}

// ---- what the life snapshot reads -------------------------------------------------------------

QList<TripReading::Trip> TravelAgent::Reading::trips() const {
    QList<TripReading::Trip> out;
    // The leading :: picks the app's own Trip, since TripReading has a type of the same name. The
    // records come out in list order, past trips included.
    for (const ::Trip& t : m_agent.trips()) {
        TripReading::Trip r;
        r.destination = t.destination;
        r.startDate = t.startDate;
        r.packingItems = int(t.packingList.size());
        // With the total above this gives the packing progress: 12 items of which 3 are marked
        // yield 12 and 3. A trip without a list yields 0 and 0, so a reader has to check before
        // dividing.
        r.packedItems = int(std::count_if(t.packingList.begin(), t.packingList.end(),
                                          [](const ::PackingItem& p) { return p.isPacked; }));
        r.id = t.id;
        r.endDate = t.endDate;
        r.budget = t.budget;
        // Only the amounts are handed on; titles and categories of expenses stay behind.
        for (const ::TravelExpense& e : t.expenses) r.expenses.append(e.amount);
        for (const ::ItineraryItem& i : t.itinerary) r.itinerary.append({i.startTime, i.title, i.location});
        r.flightInfo = t.flightInfo;
        r.hotelInfo = t.hotelInfo;
        out.append(std::move(r));
    }
    return out;
}

#include "moc_TravelAgent.cpp"
