/*
 * Builds the request addresses for two weather endpoints, runs one HTTP exchange at a time and
 * parses the replies. The intended path is searchURL, fetch and parsePlace, then forecastURL with
 * the coordinates found, fetch again and parseForecast; the caller chains these steps. Trouble in
 * the exchange is thrown by fetch, while an unusable address or reply comes back as none or as an
 * empty list, so a caller has to handle both.
 */
#include "Tessaly/Organizer/WeatherClient.h"

#include "System/Foundation/Calendar.h"
#include "System/Network/HttpFetch.h"
#include "System/Preferences/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <charconv>
#include <cmath>

namespace {

// Gives the fewest digits that read back as the same double, with a point whatever the locale:
// 52.52 stays "52.52". to_chars writes no terminating zero, so the length comes from result.ptr.
QString shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<QUrl> withQuery(const QUrl& base, const QString& path, const QList<std::pair<QString, QString>>& items) {
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty()) return std::nullopt;
    QUrl url = base;
    // Replaces whatever path the base setting had.
    url.setPath(QStringLiteral("/") + path);
    QStringList parts;
    // Values are encoded before joining, so a typed "A&B" becomes "A%26B" and can't start another
    // parameter. Keys are written as they are and must be plain. StrictMode then takes the text as
    // already encoded.
    for (const auto& [key, value] : items) parts << key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QUrl baseSetting(const QString& key, const char* fallback) {
    return QUrl(ts::Preferences::standard().stringValue(key, QString::fromLatin1(fallback)));
}

// The element at i when it is a finite number.
std::optional<double> numberAt(const QJsonArray& list, qsizetype i) {
    // A JSON null is not a double, so it gives none, as does a list shorter than the list of days.
    if (i >= list.size() || !list.at(i).isDouble()) return std::nullopt;
    const double v = list.at(i).toDouble();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Cut toward zero; a value beyond int is not known.
std::optional<int> whole(std::optional<double> v) {
    // The range test has to precede the cast, since converting a double that doesn't fit an int is
    // undefined. 61.9 becomes 61 and -0.5 becomes 0.
    if (!v || std::abs(*v) >= 2147483648.0) return std::nullopt;
    return static_cast<int>(std::trunc(*v));
}

const QString kCelsius = QString::fromUtf8("°C");
const QString kFahrenheit = QString::fromUtf8("°F");

// A daily list and the unit the units block gives it.
struct DailyList {
    QJsonArray values;
    QString unit;
};

// The list under `key` (empty when the answer has none), or none when the answer has it
// without stating its unit or in a unit not among `known`.
std::optional<DailyList> dailyList(const QJsonObject& daily, const QJsonObject& units, const char* key,
                                   const QStringList& known) {
    const QLatin1String name(key);
    // An absent list is no error: its values stay empty and numberAt finds nothing at any index.
    // Returning none instead makes parseForecast drop the whole reply.
    if (!daily.contains(name)) return DailyList{};
    const QJsonValue unit = units.value(name);
    if (!unit.isString() || !known.contains(unit.toString())) return std::nullopt;
    return DailyList{daily.value(name).toArray(), unit.toString()};
}

std::optional<double> celsiusAt(const DailyList& list, qsizetype i) {
    const std::optional<double> v = numberAt(list.values, i);
    // For example, 68 °F becomes (68 - 32) * 5 / 9 = 20.
    if (v && list.unit == kFahrenheit) return (*v - 32) * 5 / 9;
    return v;
}

}  // namespace

QString DayWeather::summary() const {
    // The ranges leave gaps on purpose of the last line: a code in none of them, such as 4 or 90,
    // reads "Mixed".
    const auto word = [](int c) {
        if (c == 0) return "Clear";
        if (c >= 1 && c <= 3) return "Partly cloudy";
        if (c == 45 || c == 48) return "Fog";
        if ((c >= 51 && c <= 67) || (c >= 80 && c <= 82)) return "Rain";
        if ((c >= 71 && c <= 77) || c == 85 || c == 86) return "Snow";
        if (c >= 95) return "Storms";
        return "Mixed";
    };
    QStringList parts;
    if (code) parts << QString::fromUtf8(word(*code));
    if (tMax) {
        // 17.5 shows as "18°". Going through an integer turns -0.4 into "0°" rather than a
        // negative zero, and the bound keeps the cast within qint64; beyond it a dash stands for
        // the number.
        const double rounded = std::round(*tMax);
        const QString degrees = std::isfinite(rounded) && std::abs(rounded) < 9.2e18
                                    ? QString::number(static_cast<qint64>(rounded))
                                    : QStringLiteral("–");
        parts << degrees + QStringLiteral("°");
    }
    return parts.isEmpty() ? WeatherClient::noForecastText : parts.join(QStringLiteral(", "));
}

namespace WeatherClient {

QUrl geocodingBase() { return baseSetting(geocodingBaseKey, "https://geocoding-api.open-meteo.com"); }
QUrl forecastBase() { return baseSetting(forecastBaseKey, "https://api.open-meteo.com"); }

// Asks for a single match, the one parsePlace reads.
std::optional<QUrl> searchURL(const QString& name, const QUrl& base) {
    return withQuery(base, QStringLiteral("v1/search"),
                     {{QStringLiteral("name"), name}, {QStringLiteral("count"), QStringLiteral("1")}});
}

std::optional<QUrl> forecastURL(double latitude, double longitude, const QUrl& base) {
    // Without this test shortest() would write "nan" or "inf" into the address.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return std::nullopt;
    return withQuery(
        base, QStringLiteral("v1/forecast"),
        {{QStringLiteral("latitude"), shortest(latitude)},
         {QStringLiteral("longitude"), shortest(longitude)},
         {QStringLiteral("daily"),
          QStringLiteral("weather_code,temperature_2m_max,temperature_2m_min,precipitation_probability_max")},
         {QStringLiteral("timezone"), QStringLiteral("auto")},
         {QStringLiteral("forecast_days"), QStringLiteral("8")}});
}

// The address is taken by value so that the coroutine owns it across the co_await. The result is
// checked in a fixed order: how the exchange ended, then the HTTP status, then the network error.
QCoro::Task<QByteArray> fetch(QUrl url, int deadlineMs) {
    using ts::network::FetchResult;
    // A client of its own for this one request (the shared fetch's): nothing it keeps
    // outlives it.
    QCoro::Task<FetchResult> exchange = ts::network::fetch(QNetworkRequest(url), {maxReplyBytes, deadlineMs});
    const FetchResult answer = co_await std::move(exchange);
    switch (answer.end) {
    case FetchResult::End::tooLarge: throw TransportError(tooLargeReason, "reply too large");
    case FetchResult::End::timedOut: throw TransportError(timedOutReason, "timed out");
    case FetchResult::End::closed: throw TransportError(unreachableReason, "connection closed");
    case FetchResult::End::failed:
        // A failure without a network error carries no status, so reason() words it as no answer.
        if (answer.error == QNetworkReply::NoError) throw BadServerResponse();
        throw TransportError(unreachableReason, answer.errorText.toStdString());
    case FetchResult::End::answered: break;
    }
    // Tested before the network error because Qt also reports 4xx and 5xx replies as errors; this
    // way a 404 surfaces with its number and not as a cut transfer.
    if (answer.status < 200 || answer.status > 299) throw BadServerResponse(answer.status);
    // A cut transfer is a failure, never a short success.
    if (answer.error != QNetworkReply::NoError) throw TransportError(cutReason, answer.errorText.toStdString());
    co_return answer.body;
}

QString BadServerResponse::reason() const {
    if (m_status == 0) return QStringLiteral("the weather service gave no answer");
    return QStringLiteral("the weather service answered with an error (%1)").arg(m_status);
}

std::optional<Place> parsePlace(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue results = doc.object().value(QStringLiteral("results"));
    if (!results.isArray()) return std::nullopt;
    const QJsonArray list = results.toArray();
    if (list.isEmpty()) return std::nullopt;
    // One element that is not an object refuses the whole reply, even though only the first is
    // used.
    for (const QJsonValue& v : list)
        if (!v.isObject()) return std::nullopt;
    const QJsonObject first = list.first().toObject();
    const QJsonValue lat = first.value(QStringLiteral("latitude"));
    const QJsonValue lon = first.value(QStringLiteral("longitude"));
    if (!lat.isDouble() || !lon.isDouble()) return std::nullopt;
    if (!std::isfinite(lat.toDouble()) || !std::isfinite(lon.toDouble())) return std::nullopt;
    // Parts that are missing or not text are skipped without a stray comma: "Berlin, Germany", or
    // just "Berlin" when there is no country.
    QStringList name;
    for (const char* key : {"name", "country"})
        if (const QJsonValue v = first.value(QLatin1String(key)); v.isString()) name << v.toString();
    return Place{name.join(QStringLiteral(", ")), lat.toDouble(), lon.toDouble()};
}

QList<DayWeather> parseForecast(const QByteArray& bytes, const QTimeZone& zone) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return {};
    const QJsonValue dailyValue = doc.object().value(QStringLiteral("daily"));
    if (!dailyValue.isObject()) return {};
    const QJsonObject daily = dailyValue.toObject();
    // A missing units block becomes an empty object, so the check of the time unit below fails and
    // no days are returned.
    const QJsonObject units = doc.object().value(QStringLiteral("daily_units")).toObject();
    const QJsonValue timeValue = daily.value(QStringLiteral("time"));
    if (!timeValue.isArray() || units.value(QStringLiteral("time")).toString() != u"iso8601") return {};
    const QJsonArray times = timeValue.toArray();
    for (const QJsonValue& t : times)
        if (!t.isString()) return {};
    const QStringList temperature{kCelsius, kFahrenheit};
    const std::optional<DailyList> codes = dailyList(daily, units, "weather_code", {QStringLiteral("wmo code")}),
                                   maxima = dailyList(daily, units, "temperature_2m_max", temperature),
                                   minima = dailyList(daily, units, "temperature_2m_min", temperature),
                                   rain =
                                       dailyList(daily, units, "precipitation_probability_max", {QStringLiteral("%")});
    if (!codes || !maxima || !minima || !rain) return {};
    // The shape is checked first, then the calendar: a one-digit month fails the pattern, while 30
    // February passes it and is stopped by isValid().
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QList<DayWeather> out;
    // The value lists run parallel to times, so i always counts the reply's entries. A skipped day
    // leaves out its own values and doesn't shift those of later days.
    for (qsizetype i = 0; i < times.size(); ++i) {
        const QString text = times.at(i).toString();
        if (!pattern.match(text).hasMatch()) continue;
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) continue;
        DayWeather day;
        day.date = ts::Calendar::dateAt(date, 0, 0, 0, zone);
        if (!day.date.isValid()) continue;
        day.code = whole(numberAt(codes->values, i));
        day.tMax = celsiusAt(*maxima, i);
        day.tMin = celsiusAt(*minima, i);
        day.rainChance = whole(numberAt(rain->values, i));
        out.append(day);
    }
    return out;
}

QList<DayWeather> parseForecast(const QByteArray& bytes) { return parseForecast(bytes, QTimeZone()); }

}  // namespace WeatherClient
