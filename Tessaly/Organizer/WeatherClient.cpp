#include "Tessaly/Organizer/WeatherClient.h"

#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <memory>

namespace {

QString shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<QUrl> withQuery(const QUrl& base, const QString& path, const QList<std::pair<QString, QString>>& items) {
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty()) return std::nullopt;
    QUrl url = base;
    url.setPath(QStringLiteral("/") + path);
    QStringList parts;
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
    if (i >= list.size() || !list.at(i).isDouble()) return std::nullopt;
    const double v = list.at(i).toDouble();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Cut toward zero; a value beyond int counts as missing.
int wholeOr(std::optional<double> v, int fallback) {
    if (!v || std::abs(*v) >= 2147483648.0) return fallback;
    return static_cast<int>(std::trunc(*v));
}

}  // namespace

QString DayWeather::summary() const {
    const auto word = [](int c) {
        if (c == 0) return "Clear";
        if (c >= 1 && c <= 3) return "Partly cloudy";
        if (c == 45 || c == 48) return "Fog";
        if ((c >= 51 && c <= 67) || (c >= 80 && c <= 82)) return "Rain";
        if ((c >= 71 && c <= 77) || c == 85 || c == 86) return "Snow";
        if (c >= 95) return "Storms";
        return "Mixed";
    };
    const double rounded = std::round(tMax);
    const QString degrees = std::isfinite(rounded) && std::abs(rounded) < 9.2e18
                                ? QString::number(static_cast<qint64>(rounded))
                                : QStringLiteral("–");
    return QString::fromUtf8(word(code)) + QStringLiteral(", ") + degrees + QStringLiteral("°");
}

namespace WeatherClient {

QUrl geocodingBase() { return baseSetting(geocodingBaseKey, "https://geocoding-api.open-meteo.com"); }
QUrl forecastBase() { return baseSetting(forecastBaseKey, "https://api.open-meteo.com"); }

std::optional<QUrl> searchURL(const QString& name, const QUrl& base) {
    return withQuery(base, QStringLiteral("v1/search"),
                     {{QStringLiteral("name"), name}, {QStringLiteral("count"), QStringLiteral("1")}});
}

std::optional<QUrl> forecastURL(double latitude, double longitude, const QUrl& base) {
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

QCoro::Task<QByteArray> fetch(QUrl url) {
    // A client of its own for this one request: nothing it keeps outlives it.
    auto network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* raw = network->get(request);
    QPointer<QNetworkReply> guard(raw);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, tooLarge] {
        body->append(raw->read(maxReplyBytes + 1 - body->size()));
        if (body->size() > maxReplyBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    // A deadline for the whole exchange, not only for silence.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [guard] {
        if (guard) guard->abort();
    });
    deadline.start(timeoutMs);
    co_await raw;
    deadline.stop();
    if (!*tooLarge) body->append(raw->read(maxReplyBytes + 1 - body->size()));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    const QString errorText = raw->errorString();
    if (*tooLarge || body->size() > maxReplyBytes) throw TransportError("reply too large");
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) throw BadServerResponse();
        // A cut transfer is a failure, never a short success.
        if (error != QNetworkReply::NoError) throw TransportError(errorText.toStdString());
        co_return *body;
    }
    if (error != QNetworkReply::NoError) throw TransportError(errorText.toStdString());
    throw BadServerResponse();
}

std::optional<Place> parsePlace(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue results = doc.object().value(QStringLiteral("results"));
    if (!results.isArray()) return std::nullopt;
    const QJsonArray list = results.toArray();
    if (list.isEmpty()) return std::nullopt;
    for (const QJsonValue& v : list)
        if (!v.isObject()) return std::nullopt;
    const QJsonObject first = list.first().toObject();
    const QJsonValue lat = first.value(QStringLiteral("latitude"));
    const QJsonValue lon = first.value(QStringLiteral("longitude"));
    if (!lat.isDouble() || !lon.isDouble()) return std::nullopt;
    if (!std::isfinite(lat.toDouble()) || !std::isfinite(lon.toDouble())) return std::nullopt;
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
    const QJsonValue timeValue = daily.value(QStringLiteral("time"));
    if (!timeValue.isArray()) return {};
    const QJsonArray times = timeValue.toArray();
    for (const QJsonValue& t : times)
        if (!t.isString()) return {};
    const auto list = [&](const char* key) { return daily.value(QLatin1String(key)).toArray(); };
    const QJsonArray codes = list("weather_code"), maxima = list("temperature_2m_max"),
                     minima = list("temperature_2m_min"), rain = list("precipitation_probability_max");
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QList<DayWeather> out;
    for (qsizetype i = 0; i < times.size(); ++i) {
        const QString text = times.at(i).toString();
        if (!pattern.match(text).hasMatch()) continue;
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) continue;
        DayWeather day;
        day.date = ts::Calendar::dateAt(date, 0, 0, 0, zone);
        if (!day.date.isValid()) continue;
        day.code = wholeOr(numberAt(codes, i), 3);
        day.tMax = numberAt(maxima, i).value_or(20);
        day.tMin = numberAt(minima, i).value_or(10);
        day.rainChance = wholeOr(numberAt(rain, i), 0);
        out.append(day);
    }
    return out;
}

QList<DayWeather> parseForecast(const QByteArray& bytes) { return parseForecast(bytes, QTimeZone()); }

}  // namespace WeatherClient
