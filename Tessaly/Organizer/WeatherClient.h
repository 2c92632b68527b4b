#pragma once
// A short daily forecast for one city: a place name becomes coordinates through the
// geocoding endpoint, and the coordinates an eight-day forecast through the forecast
// endpoint. Both endpoint bases are settings. No state, cache or connection outlives a
// call; only the typed name and then the coordinates leave the machine.
#include "System/Foundation/Json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QUrl>
#include <optional>
#include <stdexcept>

class QTimeZone;

namespace WeatherClient {

struct Place {
    QString name;  // "<name>, <country>"
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Place&) const = default;
};
TS_JSON_FIELDS(Place, name, latitude, longitude)

}  // namespace WeatherClient

// One forecast day. A value the answer did not give (missing, null, not a number) is not
// known: nothing stands in for it.
struct DayWeather {
    QDateTime date;                 // local midnight at the start of the day
    std::optional<int> code;        // WMO weather interpretation code
    std::optional<double> tMax;     // degrees Celsius
    std::optional<double> tMin;     // degrees Celsius
    std::optional<int> rainChance;  // percent
    bool operator==(const DayWeather&) const = default;

    // "Rain, 18°": the weather word and the rounded maximum, each when known ("Rain",
    // "18°"); "No forecast" when neither is.
    QString summary() const;
};
TS_JSON_FIELDS(DayWeather, date, code, tMax, tMin, rainChance)

namespace WeatherClient {

// Text preferences holding the endpoint bases (scheme and host, maybe a port).
inline const QString geocodingBaseKey = QStringLiteral("weather.geocodingBase");
inline const QString forecastBaseKey = QStringLiteral("weather.forecastBase");
QUrl geocodingBase();
QUrl forecastBase();

// A reply is refused past this size and when the whole exchange takes longer than the timeout.
inline constexpr qint64 maxReplyBytes = 1 << 20;
inline constexpr int timeoutMs = 20000;

// A reply outside 200-299, or no HTTP reply at all. reason(): why, in the user's words
// ("the weather service answered with an error (500)").
class BadServerResponse : public std::runtime_error {
public:
    explicit BadServerResponse(int status = 0) : std::runtime_error("bad server response"), m_status(status) {}
    int status() const { return m_status; }
    QString reason() const;

private:
    int m_status;
};
// The exchange failed: too slow, too large, cut short, or no connection.
class TransportError : public std::runtime_error {
public:
    TransportError(QString reason, const std::string& detail)
        : std::runtime_error(detail), m_reason(std::move(reason)) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};
inline const QString tooLargeReason = QStringLiteral("its answer was too large");
inline const QString timedOutReason = QStringLiteral("the weather service took too long to answer");
inline const QString cutReason = QStringLiteral("its answer was cut short");
inline const QString unreachableReason = QStringLiteral("the weather service couldn't be reached");
inline const QString unreadableReason = QStringLiteral("its answer couldn't be read");

std::optional<QUrl> searchURL(const QString& name, const QUrl& base = geocodingBase());
std::optional<QUrl> forecastURL(double latitude, double longitude, const QUrl& base = forecastBase());
// The body of a 2xx reply; throws BadServerResponse or TransportError. The deadline bounds
// the whole exchange.
QCoro::Task<QByteArray> fetch(QUrl url, int deadlineMs = timeoutMs);
std::optional<Place> parsePlace(const QByteArray& bytes);
// Days in reply order; a day whose date cannot be read is left out. Dates are local
// midnights in the zone (invalid: the shared calendar's default zone). The answer's units
// block ("daily_units") must name the unit of every list it has, and each must be one read
// here (temperatures in °C or °F, read as °C); otherwise the answer gives no days.
inline const QString noForecastText = QStringLiteral("No forecast");
QList<DayWeather> parseForecast(const QByteArray& bytes, const QTimeZone& zone);
QList<DayWeather> parseForecast(const QByteArray& bytes);

}  // namespace WeatherClient
