#pragma once
// The weekend planner's one record under "organizer_weekend_v1": the chosen city, the
// two filters, the last forecast, the done marks and the user's own ideas. It looks the
// city up and refreshes the forecast through the weather client.
#include "Tessaly/Organizer/OrganizerStore.h"
#include "Tessaly/Organizer/WeatherClient.h"
#include "Tessaly/Organizer/WeekendIdea.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <functional>
#include <map>

// The stored form; every key but "place" is required on reading.
struct WeekendStorage {
    std::optional<WeatherClient::Place> place;
    bool withKids = false;
    bool freeOnly = false;
    std::map<QString, QDateTime> done;
    QList<WeekendIdea> customIdeas;
    QList<DayWeather> weather;
    bool operator==(const WeekendStorage&) const = default;
};
TS_JSON_FIELDS(WeekendStorage, place, withKids, freeOnly, done, customIdeas, weather)

class WeekendStore : public OrganizerStore {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    struct Endpoints {
        QUrl geocoding = WeatherClient::geocodingBase();
        QUrl forecast = WeatherClient::forecastBase();
        int timeoutMs = WeatherClient::timeoutMs;  // each request's, for the whole exchange
    };
    inline static const QString key = QStringLiteral("organizer_weekend_v1");
    inline static constexpr qint64 recentSeconds = 21 * 24 * 3600;
    inline static const QString unreachableMessage = QStringLiteral("Couldn't reach the weather service.");

    static WeekendStore& shared();
    // A store on the protected store (none: it does not persist) reads its record (on the
    // worker when `background`) and again on every reload. Empty endpoints are read from
    // the settings at each request; an empty clock is the system clock.
    explicit WeekendStore(SecureStore* store, bool background = false, Clock clock = {},
                          std::optional<Endpoints> endpoints = std::nullopt, QObject* parent = nullptr);

    const std::optional<WeatherClient::Place>& place() const { return m_state.place; }
    bool withKids() const { return m_state.withKids; }
    bool freeOnly() const { return m_state.freeOnly; }
    const QList<DayWeather>& weather() const { return m_state.weather; }
    const std::map<QString, QDateTime>& done() const { return m_state.done; }
    const QList<WeekendIdea>& customIdeas() const { return m_state.customIdeas; }
    const std::optional<QString>& error() const { return m_error; }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    // These save at once. A value holding a number that is not finite is refused (false).
    bool setPlace(const std::optional<WeatherClient::Place>& place);
    void setWithKids(bool on);
    void setFreeOnly(bool on);
    bool setCustomIdeas(const QList<WeekendIdea>& ideas);
    // These do not: the caller saves afterwards.
    void setDone(std::map<QString, QDateTime> done);
    bool setWeather(const QList<DayWeather>& weather);
    // Sets the idea's done mark to now and saves.
    void markDone(const QString& title);
    void save() override;

    // Titles whose done mark is less than 21 days old (a future mark counts).
    QSet<QString> recentDone() const;

    // Finds the city (trimmed of spaces and tabs), keeps the place and refreshes the
    // forecast; a failure leaves its message in error() and keeps the old place.
    QCoro::Task<void> lookUpCity(QString city);
    // Replaces the forecast for the place when a non-empty one comes; a failure leaves
    // forecastFailedMessage(why) in error() and keeps the forecast there was.
    QCoro::Task<void> loadForecast();
    static QString forecastFailedMessage(const QString& reason);

private:
    QUrl geocodingBase() const { return m_endpoints ? m_endpoints->geocoding : WeatherClient::geocodingBase(); }
    QUrl forecastBase() const { return m_endpoints ? m_endpoints->forecast : WeatherClient::forecastBase(); }
    int timeoutMs() const { return m_endpoints ? m_endpoints->timeoutMs : WeatherClient::timeoutMs; }
    void announce();

    Clock m_clock;
    std::optional<Endpoints> m_endpoints;
    WeekendStorage m_state;
    std::optional<QString> m_error;
};
