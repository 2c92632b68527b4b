#pragma once
// The travel store: the user's trips and the packing templates under "travel_agent_trips"
// and "travel_agent_templates", the three trip queries other areas read, the packed mark
// of a packing entry, and the AI help that writes an itinerary, a packing list or tips.
//
// The shared store reads on a worker, so the window never waits on the disk; a change
// made while that read is out waits for it and is applied over what it brings.
// Undecodable bytes are kept under "<key>.unreadable" and the list stays as it was.
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Travel/Trip.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class LLMClient;
class SecureStore;

class TravelAgent : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Profile = std::function<UserProfile()>;
    struct Services {
        SecureStore* store = nullptr;  // none: nothing is read or written
        LLMClient* llm = nullptr;      // none: the AI help fails as not configured
        Clock clock;                   // empty: the system clock
        Profile profile;               // empty: the shared profile
        bool background = false;       // read on the worker
    };
    inline static const QString tripsKey = QStringLiteral("travel_agent_trips");
    inline static const QString templatesKey = QStringLiteral("travel_agent_templates");

    static TravelAgent& shared();
    explicit TravelAgent(Services services, QObject* parent = nullptr);

    const QList<Trip>& trips() const { return m_trips; }
    const QList<PackingTemplate>& packingTemplates() const { return m_templates; }
    bool isProcessing() const { return m_requests > 0; }
    bool isLoading() const { return m_load.isLoading(); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    // Trips whose end has not passed, by start (ties keep stored order).
    QList<Trip> upcomingTrips() const;
    // Trips whose end has passed, latest start first (ties keep stored order).
    QList<Trip> pastTrips() const;
    // The first trip in stored order that has started and not ended.
    std::optional<Trip> activeTrip() const;
    std::optional<Trip> trip(const QUuid& id) const;

    // Puts a new trip before all others and saves.
    void addTrip(const Trip& trip);
    // Takes a trip back out (the undo of adding it) and saves.
    void removeTrip(const QUuid& id);
    // Flips the packed mark of the entry in the trip and saves; an unknown id changes nothing.
    void togglePackingItem(const QUuid& itemId, const QUuid& tripId);
    void saveTrips();
    void saveTemplates();
    // The five built-in templates, replacing any held, saved.
    void installDefaultTemplates();
    static QList<PackingTemplate> defaultTemplates();
    // Reads both lists again (also run by the protected store's reloads).
    void load();

    // The AI help. The reply comes back as it was received; failures are LLMError or
    // ts::CancelledError.
    QCoro::Task<QString> generateItinerary(Trip trip);
    QCoro::Task<QString> generatePackingList(Trip trip);
    QCoro::Task<QString> generateTravelTips(Trip trip);

    QString itineraryPrompt(const Trip& trip) const;
    QString packingListPrompt(const Trip& trip) const;
    QString travelTipsPrompt(const Trip& trip) const;
    static const QString itinerarySystem;
    static const QString packingListSystem;
    static const QString travelTipsSystem;

    // The trips as the life snapshot reads them.
    TripReading& reading() { return m_reading; }

Q_SIGNALS:
    // After every change of the trips or templates, also after a load.
    void changed();
    void isProcessingChanged(bool processing);

private:
    class Reading : public TripReading {
    public:
        explicit Reading(const TravelAgent& agent) : m_agent(agent) {}
        QList<TripReading::Trip> trips() const override;

    private:
        const TravelAgent& m_agent;
    };
    struct Stored {
        std::optional<QList<Trip>> trips;
        std::optional<QList<PackingTemplate>> templates;
    };
    void publish(Stored stored);
    void changeTrips(const std::function<void()>& apply);
    QCoro::Task<QString> ask(QString prompt, QString system);
    void setRequests(int requests);

    Services m_services;
    Clock m_clock;
    QList<Trip> m_trips;
    QList<PackingTemplate> m_templates;
    int m_requests = 0;
    BackgroundLoad m_load;
    bool m_firstLoad = true;
    Reading m_reading{*this};
};
