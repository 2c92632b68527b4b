#include "Tessaly/Organizer/WeatherClient.h"
#include "Tessaly/Organizer/WeekendStore.h"

#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Organizer/WeatherServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace weather_tests {

using organizer_fixture::local;
using weather_server::WeatherServer;

const QUrl base(QStringLiteral("http://127.0.0.1:8080"));

TEST(WeatherClient, RequestAddressesAreExact) {
    EXPECT_EQ(WeatherClient::searchURL(QString::fromUtf8("São Paulo de Olivença"), base)->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/v1/search?name=S%C3%A3o%20Paulo%20de%20Oliven%C3%A7a&count=1"));
    EXPECT_EQ(WeatherClient::searchURL(QStringLiteral("a+b&c=d"), base)->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/v1/search?name=a%2Bb%26c%3Dd&count=1"));
    EXPECT_EQ(WeatherClient::forecastURL(52.52, -0.1, base)->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/v1/forecast?latitude=52.52&longitude=-0.1&daily=weather_code%2C"
                             "temperature_2m_max%2Ctemperature_2m_min%2Cprecipitation_probability_max&timezone=auto"
                             "&forecast_days=8"));
    EXPECT_FALSE(WeatherClient::searchURL(QStringLiteral("Paris"), QUrl()));
    EXPECT_FALSE(WeatherClient::forecastURL(std::nan(""), 1, base));
}

TEST(WeatherClient, TheFirstGeocodingResultGivesThePlace) {
    using P = WeatherClient::Place;
    const struct {
        const char* json;
        std::optional<P> place;
    } cases[] = {
        {R"({"results":[{"name":"Berlin","country":"Germany","latitude":52.52,"longitude":13.41}]})",
         P{"Berlin, Germany", 52.52, 13.41}},
        {R"({"results":[{"name":"Berlin","latitude":1,"longitude":2}]})", P{"Berlin", 1, 2}},
        {R"({"results":[{"latitude":1,"longitude":2}]})", P{"", 1, 2}},
        {R"({"results":[]})", std::nullopt},
        {R"({"generationtime_ms":0.5})", std::nullopt},
        {R"({"results":[{"name":"X","latitude":"1","longitude":2},{"name":"Y","latitude":1,"longitude":2}]})",
         std::nullopt},
        {R"({"results":[{"name":"X","latitude":1,"longitude":2}, 3]})", std::nullopt},
        {R"([1])", std::nullopt},
        {R"({"results":[{"name":"X","latitude":1)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WeatherClient::parsePlace(c.json), c.place) << c.json;
}

TEST(WeatherClient, ForecastDaysTakeDefaultsForMissingValuesAndSkipUndatableDays) {
    const QTimeZone zone("Europe/Berlin");
    const QByteArray json = R"({"daily":{
        "time":["2024-05-06","2024-05-07","","2024-05-08","2024-05-09","2024-05-10","2024-05-11","2024-05-12","2024-05-13"],
        "weather_code":[61,0,2,1,95],
        "temperature_2m_max":[17.6,null,9,"hot",30,31,32,33,34],
        "temperature_2m_min":[8,7,6,5,4],
        "precipitation_probability_max":[80.9,10,0,0,0,0,0,0,0]}})";
    const QList<DayWeather> days = WeatherClient::parseForecast(json, zone);
    ASSERT_EQ(days.size(), 8);
    EXPECT_EQ(days[0], (DayWeather{QDateTime(QDate(2024, 5, 6), QTime(0, 0), zone).toUTC(), 61, 17.6, 8, 80}));
    EXPECT_EQ(days[0].summary(), QStringLiteral("Rain, 18°"));
    EXPECT_EQ(days[1].tMax, 20);
    EXPECT_EQ(days[2].date, QDateTime(QDate(2024, 5, 8), QTime(0, 0), zone).toUTC());
    EXPECT_EQ(days[2].code, 1);
    EXPECT_EQ(days[2].tMax, 20);  // a text is no number
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(days[i].code, 3);
        EXPECT_EQ(days[i].tMin, 10);
        EXPECT_TRUE(days[i].summary().startsWith(QStringLiteral("Partly cloudy")));
    }
    for (const char* bad : {R"({"daily":{"time":"2024-05-06"}})", R"({"daily":[]})", R"([])", "", R"({"daily":{}})"})
        EXPECT_TRUE(WeatherClient::parseForecast(bad, zone).isEmpty()) << bad;
}

TEST(WeatherClient, Summaries) {
    const struct {
        int code;
        double tMax;
        const char* text;
    } cases[] = {{0, 20.4, "Clear, 20°"},  {3, 2.5, "Partly cloudy, 3°"}, {48, 1, "Fog, 1°"},  {66, 1, "Rain, 1°"},
                 {80, 1, "Rain, 1°"},      {68, 1, "Mixed, 1°"},          {86, 1, "Snow, 1°"}, {96, 1, "Storms, 1°"},
                 {-1, -0.5, "Mixed, -1°"}, {44, 1, "Mixed, 1°"}};
    for (const auto& c : cases)
        EXPECT_EQ((DayWeather{{}, c.code, c.tMax, 0, 0}.summary()), QString::fromUtf8(c.text)) << c.code;
}

// The body, or which failure the fetch threw.
QCoro::Task<QString> outcome(QUrl url) {
    try {
        QCoro::Task<QByteArray> request = WeatherClient::fetch(url);
        const QByteArray body = co_await std::move(request);
        co_return QString::fromUtf8(body);
    } catch (const WeatherClient::BadServerResponse&) {
        co_return QStringLiteral("bad server response");
    } catch (const WeatherClient::TransportError&) {
        co_return QStringLiteral("transport error");
    }
}

TEST(WeatherClient, OnlyA2xxReplyIsASuccess) {
    WeatherServer server;
    server.replies["/ok"] = {200, R"({"a":1})"};
    server.replies["/missing"] = {404, R"({"error":true})"};
    server.replies["/broken"] = {500, R"({"error":true})"};
    EXPECT_EQ(ts::test::run(outcome(server.base().resolved(QUrl("/ok")))), QStringLiteral(R"({"a":1})"));
    for (const char* path : {"/missing", "/broken"})
        EXPECT_EQ(ts::test::run(outcome(server.base().resolved(QUrl(path)))), QStringLiteral("bad server response"))
            << path;
    EXPECT_EQ(ts::test::run(outcome(weather_server::closedBase().resolved(QUrl("/ok")))),
              QStringLiteral("transport error"));
}

// ---- the weekend store's look-ups --------------------------------------------------

const QByteArray berlinReply =
    R"({"results":[{"name":"Berlin","country":"Germany","latitude":52.52,"longitude":13.41}]})";
const QByteArray forecastReply = R"({"daily":{"time":["2024-05-06","2024-05-07"],"weather_code":[0,61],
    "temperature_2m_max":[20,15],"temperature_2m_min":[10,9],"precipitation_probability_max":[0,70]}})";

struct WeekendLookUpTest : organizer_fixture::OrganizerFixture {
    WeatherServer server;
    std::unique_ptr<WeekendStore> weekend;
    void start(QUrl geocoding, QUrl forecast) {
        weekend =
            std::make_unique<WeekendStore>(&store, false, clockUtc(), WeekendStore::Endpoints{geocoding, forecast});
    }
    void SetUp() override {
        OrganizerFixture::SetUp();
        start(server.base(), server.base());
    }
    std::optional<WeekendStorage> storedRecord() { return ts::json::decode<WeekendStorage>(stored(WeekendStore::key)); }
};

TEST_F(WeekendLookUpTest, AFoundCityIsKeptWithItsForecast) {
    server.replies["/v1/search"] = {200, berlinReply};
    server.replies["/v1/forecast"] = {200, forecastReply};
    ts::test::run(weekend->lookUpCity(QStringLiteral(" \tBerlin ")));
    EXPECT_EQ(server.targets.value(0), QStringLiteral("/v1/search?name=Berlin&count=1"));
    EXPECT_TRUE(server.targets.value(1).startsWith(QStringLiteral("/v1/forecast?latitude=52.52&longitude=13.41&")));
    EXPECT_EQ(weekend->place(), (WeatherClient::Place{"Berlin, Germany", 52.52, 13.41}));
    ASSERT_EQ(weekend->weather().size(), 2);
    EXPECT_FALSE(weekend->error());
    const auto record = storedRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->place, weekend->place());
    EXPECT_EQ(record->weather, weekend->weather());
}

TEST_F(WeekendLookUpTest, FailuresLeaveAMessageAndKeepWhatWasThere) {
    server.replies["/v1/search"] = {200, berlinReply};
    server.replies["/v1/forecast"] = {200, forecastReply};
    ts::test::run(weekend->lookUpCity(QStringLiteral("Berlin")));
    const auto weather = weekend->weather();

    server.replies["/v1/search"] = {200, R"({"results":[]})"};
    ts::test::run(weekend->lookUpCity(QStringLiteral("  Atlantis ")));
    EXPECT_EQ(server.targets.last(), QStringLiteral("/v1/search?name=Atlantis&count=1"));
    EXPECT_EQ(weekend->error(), QString::fromUtf8("Couldn't find “  Atlantis ”."));

    const int requests = server.targets.size();
    ts::test::run(weekend->lookUpCity(QStringLiteral(" \t ")));
    EXPECT_EQ(server.targets.size(), requests);
    EXPECT_FALSE(weekend->error());

    // A found place whose forecast then fails stays, saved, with the old forecast.
    server.replies["/v1/search"] = {200, R"({"results":[{"name":"Oslo","latitude":59.9,"longitude":10.7}]})"};
    server.replies["/v1/forecast"] = {500, forecastReply};
    ts::test::run(weekend->lookUpCity(QStringLiteral("Oslo")));
    EXPECT_EQ(weekend->place()->name, QStringLiteral("Oslo"));
    EXPECT_EQ(storedRecord()->place->name, QStringLiteral("Oslo"));
    EXPECT_EQ(weekend->weather(), weather);
    EXPECT_FALSE(weekend->error());

    // A reply without usable dates keeps the old forecast too.
    server.replies["/v1/forecast"] = {200, R"({"daily":{"time":["soon"]}})"};
    ts::test::run(weekend->loadForecast());
    EXPECT_EQ(weekend->weather(), weather);

    // Offline.
    start(weather_server::closedBase(), weather_server::closedBase());
    ts::test::run(weekend->lookUpCity(QStringLiteral("Berlin")));
    EXPECT_EQ(weekend->error(), QStringLiteral("Couldn't reach the weather service."));
    EXPECT_EQ(weekend->place()->name, QStringLiteral("Oslo"));
    EXPECT_EQ(weekend->weather(), weather);
}

// ---- the weekend store's record ---------------------------------------------------

TEST_F(WeekendLookUpTest, TheFiltersSaveAtOnceAndTheDoneMarksOnlyWithTheSaveAfter) {
    weekend->setWithKids(true);
    EXPECT_TRUE(storedRecord()->withKids);
    weekend->setFreeOnly(true);
    EXPECT_TRUE(storedRecord()->freeOnly);
    weekend->setDone({{QStringLiteral("Bike ride"), clock.toUTC()}});
    EXPECT_TRUE(storedRecord()->done.empty());
    weekend->save();
    EXPECT_EQ(storedRecord()->done.size(), 1u);
    EXPECT_FALSE(QJsonDocument::fromJson(stored(WeekendStore::key)).object().contains("place"));

    WeekendIdea bad{QStringLiteral("Nap"), WeekendKind::rest, WeekendCost::free, false, true, std::nan("")};
    EXPECT_FALSE(weekend->setCustomIdeas({bad}));
    EXPECT_TRUE(weekend->customIdeas().isEmpty());
    EXPECT_TRUE(storedRecord()->customIdeas.isEmpty());
}

TEST_F(WeekendLookUpTest, ARecordReadsBackAndOneWithoutTheForecastIsKeptAside) {
    WeekendStorage record;
    record.withKids = true;
    record.customIdeas = {WeekendIdea{QStringLiteral("Kite"), WeekendKind::outdoors, WeekendCost::low, true, true, 2}};
    record.done = {{QStringLiteral("Kite"), local(2024, 5, 1)}};
    store.setData(*ts::json::encode(record), WeekendStore::key);
    start(server.base(), server.base());
    EXPECT_FALSE(weekend->place());
    EXPECT_EQ(weekend->customIdeas(), record.customIdeas);
    EXPECT_TRUE(weekend->withKids());

    for (const char* key : {"weather", "withKids"}) {
        QJsonObject o = QJsonDocument::fromJson(*ts::json::encode(record)).object();
        o.remove(QLatin1String(key));
        store.setData(QJsonDocument(o).toJson(), WeekendStore::key);
        start(server.base(), server.base());
        EXPECT_FALSE(weekend->withKids()) << key;
        EXPECT_TRUE(store.data(WeekendStore::key + ".unreadable")) << key;
    }
    QJsonObject badCost = QJsonDocument::fromJson(*ts::json::encode(record)).object();
    badCost.insert("customIdeas", QJsonDocument::fromJson(R"([{"title":"Kite","kind":"Outdoors","cost":3,
        "outdoor":true,"kidFriendly":true,"hours":2}])")
                                      .array());
    store.setData(QJsonDocument(badCost).toJson(), WeekendStore::key);
    start(server.base(), server.base());
    EXPECT_TRUE(weekend->customIdeas().isEmpty());
}

TEST_F(WeekendLookUpTest, ARestoredRecordIsReadSoTheNextSaveKeepsIt) {
    weekend->setWithKids(false);
    WeekendStorage restored;
    restored.freeOnly = true;
    restored.customIdeas = {
        WeekendIdea{QStringLiteral("Kite"), WeekendKind::outdoors, WeekendCost::low, true, true, 2}};
    store.setData(*ts::json::encode(restored), WeekendStore::key);
    store.runReloaders();
    EXPECT_TRUE(weekend->freeOnly());
    weekend->setWithKids(true);
    const auto record = storedRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->freeOnly);
    EXPECT_EQ(record->customIdeas, restored.customIdeas);
}

TEST_F(WeekendLookUpTest, DoneMarksCountForTwentyOneDays) {
    const QDateTime now = clock.toUTC();
    weekend->setDone({{"Almost", now.addSecs(-(21 * 86400 - 3600))},
                      {"Exactly", now.addSecs(-21 * 86400)},
                      {"Future", now.addDays(2)}});
    EXPECT_EQ(weekend->recentDone(), (QSet<QString>{"Almost", "Future"}));
    weekend->markDone(QStringLiteral("Exactly"));
    EXPECT_TRUE(weekend->recentDone().contains("Exactly"));
    EXPECT_EQ(storedRecord()->done.at("Exactly"), now);
}

}  // namespace weather_tests
