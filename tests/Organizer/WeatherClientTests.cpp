/*
 * Checks the weather client from the addresses it builds, through the answers it parses, to the
 * way a fetch fails, and then the weekend store that puts these together. The parsing tests work
 * on bytes alone; the fetch and store tests talk over real sockets to servers on 127.0.0.1. The
 * store tests share a fixture whose start() builds a new WeekendStore over the same storage, which
 * is how they reload a record or change servers. Their steps build on each other: later checks
 * compare with the place and forecast an earlier look-up left.
 */
#include "Tessaly/Organizer/WeatherClient.h"
#include "Tessaly/Organizer/WeekendStore.h"

#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Organizer/WeatherServer.h"
#include "tests/Support/MisbehavingServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace weather_tests {

using organizer_fixture::local;
using ts::test::MisbehavingServer;
using weather_server::WeatherServer;

// Used for building addresses only; nothing is sent to this port.
const QUrl base(QStringLiteral("http://127.0.0.1:8080"));

// The addresses are compared fully encoded, since toString() would otherwise show some escapes
// decoded and hide a wrong one.
TEST(WeatherClient, RequestAddressesAreExact) {
    EXPECT_EQ(WeatherClient::searchURL(QString::fromUtf8("São Paulo de Olivença"), base)->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/v1/search?name=S%C3%A3o%20Paulo%20de%20Oliven%C3%A7a&count=1"));
    // A bare & or = in a city name would split the query, and a bare + is read as a space by many
    // servers, so all three must arrive as escapes.
    EXPECT_EQ(WeatherClient::searchURL(QStringLiteral("a+b&c=d"), base)->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/v1/search?name=a%2Bb%26c%3Dd&count=1"));
    EXPECT_EQ(WeatherClient::forecastURL(52.52, -0.1, base)->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/v1/forecast?latitude=52.52&longitude=-0.1&daily=weather_code%2C"
                             "temperature_2m_max%2Ctemperature_2m_min%2Cprecipitation_probability_max&timezone=auto"
                             "&forecast_days=8"));
    // Without a base, or with a coordinate that is not a number, there is no address at all rather
    // than a malformed one.
    EXPECT_FALSE(WeatherClient::searchURL(QStringLiteral("Paris"), QUrl()));
    EXPECT_FALSE(WeatherClient::forecastURL(std::nan(""), 1, base));
}

TEST(WeatherClient, TheFirstGeocodingResultGivesThePlace) {
    using P = WeatherClient::Place;
    // A missing country leaves the name without a comma, and a missing name still gives a place,
    // but the coordinates must be numbers. A bad first result is not replaced by a good second
    // one, and a stray 3 after a good result voids the whole answer.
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

// A value as the table below writes it; "-" for one not known.
QString shown(double v) { return QString::number(v, 'f', 1); }
QString shown(int v) { return QString::number(v); }
// The overloads for double and int have to stand above this template: for built-in types the call
// inside finds only what was declared before it.
template <typename T>
QString shown(const std::optional<T>& v) {
    return v ? shown(*v) : QStringLiteral("-");
}
// "2024-05-06 61 17.6 8.0 80": the day (in the zone), code, maximum and minimum in °C, rain chance.
QString shown(const DayWeather& day, const QTimeZone& zone) {
    // The change of zone comes before the formatting because a day is an instant: midnight of 6
    // May in Berlin is 22:00 on 5 May in UTC and would print as the day before.
    return day.date.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd")) + u' ' + shown(day.code) + u' ' +
           shown(day.tMax) + u' ' + shown(day.tMin) + u' ' + shown(day.rainChance);
}

// Content that doesn't parse as a JSON object comes back as an empty object, not as an error, so a
// broken data file shows up as failed expectations in the tests using it.
QJsonObject answer(const char* name) {
    return QJsonDocument::fromJson(
               ts::test::readFileBytes(QStringLiteral(TESSALY_TEST_DATA "/weather/") + QString::fromLatin1(name)))
        .object();
}
// The answer with `change` made to its "daily" and "daily_units" objects.
QByteArray edited(const char* name, const std::function<void(QJsonObject& daily, QJsonObject& units)>& change) {
    QJsonObject whole = answer(name);
    // toObject() gives copies, so what `change` does to them reaches the answer only through the
    // inserts below.
    QJsonObject daily = whole.value(QLatin1String("daily")).toObject();
    QJsonObject units = whole.value(QLatin1String("daily_units")).toObject();
    change(daily, units);
    whole.insert(QLatin1String("daily"), daily);
    // Emptying the units takes the whole block out, so a case can ask for an answer without
    // "daily_units" by assigning {}.
    if (units.isEmpty())
        whole.remove(QLatin1String("daily_units"));
    else
        whole.insert(QLatin1String("daily_units"), units);
    return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

// Answers as the service writes them (its units block with the daily lists): the units
// are read, and a value that is null, missing or not a number is not known.
TEST(WeatherClient, ForecastAnswersAreReadInTheirUnitsAndNothingIsInvented) {
    // One zone serves all the files, also those of Denver and Oslo: days are read and printed in
    // the same zone, so the dates come out as written.
    const QTimeZone zone("Europe/Berlin");
    const auto file = [](const char* name) { return QJsonDocument(answer(name)).toJson(); };
    const QStringList berlin{"2024-05-06 61 17.6 8.0 80", "2024-05-07 3 19.2 9.1 23",  "2024-05-08 80 15.1 10.2 68",
                             "2024-05-09 2 20.3 7.7 3",   "2024-05-10 0 23.4 9.9 0",   "2024-05-11 1 24.8 11.3 0",
                             "2024-05-12 3 22.0 12.0 10", "2024-05-13 95 19.5 13.4 71"};
    // An empty `days` means that the whole answer is refused. Expected temperatures are in °C
    // whatever the unit of the answer, so a Fahrenheit value of 71.6 has to read as 22.0.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList days;
    } cases[] = {
        {"celsius", file("berlin.json"), berlin},
        {"fahrenheit, wind in mph",
         file("denver_fahrenheit.json"),
         {"2024-05-06 3 22.0 5.0 5", "2024-05-07 71 2.0 -4.0 90", "2024-05-08 0 10.0 0.0 0", "2024-05-09 1 15.0 3.0 0",
          "2024-05-10 2 20.0 7.0 3", "2024-05-11 3 25.0 10.0 12", "2024-05-12 61 30.0 13.0 55",
          "2024-05-13 0 35.0 16.0 0"}},
        {"nulls, wind in km/h",
         file("oslo_nulls.json"),
         {"2024-05-06 2 14.2 5.1 10", "2024-05-07 63 9.8 4.0 95", "2024-05-08 - 12.1 6.2 40", "2024-05-09 3 - 7.3 -",
          "2024-05-10 1 16.5 - -", "2024-05-11 0 18.0 8.8 -", "2024-05-12 - - - -", "2024-05-13 - - - -"}},
        {"no units block", edited("berlin.json", [](QJsonObject&, QJsonObject& units) { units = {}; }), {}},
        {"an unknown temperature unit",
         edited("berlin.json", [](QJsonObject&, QJsonObject& units) { units.insert("temperature_2m_max", "K"); }),
         {}},
        {"a list without its unit",
         edited("berlin.json", [](QJsonObject&, QJsonObject& units) { units.remove("precipitation_probability_max"); }),
         {}},
        {"times as numbers",
         edited("berlin.json",
                [](QJsonObject& daily, QJsonObject& units) {
                    // As Unix times these are the midnights of 6 and 7 May 2024 in Berlin, thus
                    // real days; the answer is refused for their form, not their value.
                    daily.insert("time", QJsonArray{1714946400, 1715032800});
                    units.insert("time", "unixtime");
                }),
         {}},
        {"no rain list: the chance is not known",
         edited("berlin.json",
                [](QJsonObject& daily, QJsonObject& units) {
                    // List and unit go together here. With only the unit gone, as two cases above,
                    // the list could not be interpreted and the whole answer is refused; with both
                    // gone just the rain chance is unknown.
                    daily.remove("precipitation_probability_max");
                    units.remove("precipitation_probability_max");
                }),
         {"2024-05-06 61 17.6 8.0 -", "2024-05-07 3 19.2 9.1 -", "2024-05-08 80 15.1 10.2 -", "2024-05-09 2 20.3 7.7 -",
          "2024-05-10 0 23.4 9.9 -", "2024-05-11 1 24.8 11.3 -", "2024-05-12 3 22.0 12.0 -",
          "2024-05-13 95 19.5 13.4 -"}},
        {"short lists, a text and an undatable day",
         edited("berlin.json",
                [](QJsonObject& daily, QJsonObject&) {
                    // The lists are matched by index, and a day that can't be dated is dropped
                    // without shifting the rest. 2024-05-07 stands at index 2 and so takes the
                    // minimum 10.2 and the chance 68 from index 2 of the other lists, not 9.1 and
                    // 23 from index 1.
                    daily.insert("time", QJsonArray{"2024-05-06", "", "2024-05-07", "2024-05-08"});
                    // Two codes for four times: the days at index 2 and 3 have none and show "-".
                    daily.insert("weather_code", QJsonArray{61, 0});
                    // The text at index 2 makes only that maximum unknown; 12 at index 3 is still
                    // read.
                    daily.insert("temperature_2m_max", QJsonArray{17.6, 30, "hot", 12});
                }),
         {"2024-05-06 61 17.6 8.0 80", "2024-05-07 - - 10.2 68", "2024-05-08 - 12.0 7.7 3"}},
        {"an error answer", R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})", {}},
    };
    int right = 0;
    for (const auto& c : cases) {
        QStringList read;
        for (const DayWeather& day : WeatherClient::parseForecast(c.bytes, zone)) read << shown(day, zone);
        // Joined to one text so that a failure prints both forecasts line by line.
        EXPECT_EQ(read.join(u'\n').toStdString(), c.days.join(u'\n').toStdString()) << c.name;
        // The comparison counts as 0 or 1, so `right` ends as the number of cases whose days match
        // entirely.
        right += read == c.days;
    }
    std::printf("forecast answers read right: %d of %zu\n", right, std::size(cases));
}

TEST(WeatherClient, Summaries) {
    // Halves round away from zero: 2.5 gives 3° and -0.5 gives -1°. Codes with no group of their
    // own, such as -1 and 44, fall back to "Mixed" instead of leaving the text empty.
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
QCoro::Task<QString> outcome(QUrl url, int deadlineMs = WeatherClient::timeoutMs) {
    // An exception from the fetch comes out at the co_await, so that has to be inside the try.
    // Exceptions other than the two named below go on to the caller.
    try {
        QCoro::Task<QByteArray> request = WeatherClient::fetch(url, deadlineMs);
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
    // The error replies carry valid JSON, so the failure can come only from the status.
    server.replies["/missing"] = {404, R"({"error":true})"};
    server.replies["/broken"] = {500, R"({"error":true})"};
    EXPECT_EQ(ts::test::run(outcome(server.base().resolved(QUrl("/ok")))), QStringLiteral(R"({"a":1})"));
    for (const char* path : {"/missing", "/broken"})
        EXPECT_EQ(ts::test::run(outcome(server.base().resolved(QUrl(path)))), QStringLiteral("bad server response"))
            << path;
    // With nobody listening there is no status to judge, which is why this failure is told apart
    // from a bad reply.
    EXPECT_EQ(ts::test::run(outcome(weather_server::closedBase().resolved(QUrl("/ok")))),
              QStringLiteral("transport error"));
}

// A stalled or trickling answer fails at the deadline, an endless or compressed bomb at the
// cap (counted as it arrives, unpacked), and the caller goes on outside the reply's signals.
TEST(WeatherClient, StalledTricklingAndEndlessAnswersFail) {
    using Behaviour = MisbehavingServer::Behaviour;
    // The deadline decides which limit is met first: 300 ms ends the stalled answers quickly,
    // while 60000 ms leaves the endless and packed ones so much time that the size cap has to stop
    // them. The expected reason shows which of the two it was.
    const struct {
        Behaviour behaviour;
        int deadlineMs;
        QString reason;
    } cases[] = {
        {Behaviour::stall, 300, WeatherClient::timedOutReason},
        {Behaviour::trickle, 300, WeatherClient::timedOutReason},
        {Behaviour::endlessChunked, 60000, WeatherClient::tooLargeReason},
        {Behaviour::gzipBomb, 60000, WeatherClient::tooLargeReason},
        {Behaviour::deflateBomb, 60000, WeatherClient::tooLargeReason},
    };
    for (const auto& c : cases) {
        MisbehavingServer server(c.behaviour);
        // The address is taken by value and nothing is captured, because the coroutine goes on
        // after the statement that calls it, when the temporary address is already gone.
        auto failing = [](QUrl url, int deadlineMs) -> QCoro::Task<QString> {
            try {
                QCoro::Task<QByteArray> request = WeatherClient::fetch(url, deadlineMs);
                co_await std::move(request);
            } catch (const WeatherClient::TransportError& e) {
                co_return e.reason();
            }
            // Reached only when the fetch succeeds, which no case here allows.
            co_return QString();
        };
        // A QCoro task starts running when it is called, so the request is under way before the
        // next line and run() only has to see it through.
        QCoro::Task<QString> fetching = failing(server.base().resolved(QUrl("/v1/forecast")), c.deadlineMs);
        server.holdCallerOnceSending();
        EXPECT_EQ(ts::test::run(std::move(fetching)), c.reason) << int(c.behaviour);
        // Looks at the sending side: the client must have stopped the transfer, not just have
        // thrown the surplus away after receiving it.
        EXPECT_TRUE(server.sentNoMoreThan(WeatherClient::maxReplyBytes)) << server.bytesSent() << " bytes sent";
    }
}

// ---- the weekend store's look-ups --------------------------------------------------

const QByteArray berlinReply =
    R"({"results":[{"name":"Berlin","country":"Germany","latitude":52.52,"longitude":13.41}]})";
// Two days with all their units, so a forecast read from this reply has a size of 2; the tests
// below rely on that.
const QByteArray forecastReply = R"({"daily_units":{"time":"iso8601","weather_code":"wmo code",
    "temperature_2m_max":"°C","temperature_2m_min":"°C","precipitation_probability_max":"%"},
    "daily":{"time":["2024-05-06","2024-05-07"],"weather_code":[0,61],
    "temperature_2m_max":[20,15],"temperature_2m_min":[10,9],"precipitation_probability_max":[0,70]}})";

// The members go in reverse order, so the WeekendStore is destroyed before the server it talks to
// and before the base fixture with the storage it points to.
struct WeekendLookUpTest : organizer_fixture::OrganizerFixture {
    WeatherServer server;
    std::unique_ptr<WeekendStore> weekend;
    void start(QUrl geocoding, QUrl forecast, int timeoutMs = WeatherClient::timeoutMs) {
        // The new object reads what is stored under the key, so start() also acts as a restart of
        // the program: what the former object had not saved is lost.
        weekend = std::make_unique<WeekendStore>(&store, false, clockUtc(),
                                                 WeekendStore::Endpoints{geocoding, forecast, timeoutMs});
    }
    void SetUp() override {
        // The base has to be set up first, since start() uses its storage and its clock.
        OrganizerFixture::SetUp();
        start(server.base(), server.base());
    }
    // Decodes the saved bytes anew on each call, so the tests see what was really written and not
    // what the WeekendStore holds in memory.
    std::optional<WeekendStorage> storedRecord() { return ts::json::decode<WeekendStorage>(stored(WeekendStore::key)); }
};

TEST_F(WeekendLookUpTest, AFoundCityIsKeptWithItsForecast) {
    server.replies["/v1/search"] = {200, berlinReply};
    server.replies["/v1/forecast"] = {200, forecastReply};
    ts::test::run(weekend->lookUpCity(QStringLiteral(" \tBerlin ")));
    // The blanks around the typed name don't reach the service; the target is recorded as it was
    // sent, before any decoding.
    EXPECT_EQ(server.targets.value(0), QStringLiteral("/v1/search?name=Berlin&count=1"));
    // The second request carries the coordinates of the first answer, which ties the two steps of
    // a look-up together.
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
    // The request uses the trimmed name, but the message below quotes the text as typed, blanks
    // included.
    EXPECT_EQ(server.targets.last(), QStringLiteral("/v1/search?name=Atlantis&count=1"));
    EXPECT_EQ(weekend->error(), QString::fromUtf8("Couldn't find “  Atlantis ”."));

    const int requests = server.targets.size();
    // Blank input sends nothing, yet it clears the message about Atlantis.
    ts::test::run(weekend->lookUpCity(QStringLiteral(" \t ")));
    EXPECT_EQ(server.targets.size(), requests);
    EXPECT_FALSE(weekend->error());

    // A found place whose forecast then fails stays, saved, with the old forecast.
    server.replies["/v1/search"] = {200, R"({"results":[{"name":"Oslo","latitude":59.9,"longitude":10.7}]})"};
    // The body is a good forecast on purpose: with status 500 it must not be used.
    server.replies["/v1/forecast"] = {500, forecastReply};
    ts::test::run(weekend->lookUpCity(QStringLiteral("Oslo")));
    EXPECT_EQ(weekend->place()->name, QStringLiteral("Oslo"));
    EXPECT_EQ(storedRecord()->place->name, QStringLiteral("Oslo"));
    // The place is now Oslo while the forecast is still the one fetched for Berlin.
    EXPECT_EQ(weekend->weather(), weather);
    EXPECT_EQ(weekend->error(),
              QStringLiteral("Couldn't fetch the forecast: the weather service answered with an error (500)."));

    // A reply cut short, or without usable dates, keeps the old forecast too, and says so.
    const struct {
        // `announced` promises the full length while only 60 bytes follow, which end inside the
        // units block, and then the connection closes. That must read as a cut answer, not as an
        // unreadable one.
        WeatherServer::Reply reply;
        const char* message;
    } failures[] = {
        {{200, forecastReply.left(60), forecastReply.size()}, "Couldn't fetch the forecast: its answer was cut short."},
        {{200, R"({"daily":{"time":["soon"]}})"}, "Couldn't fetch the forecast: its answer couldn't be read."},
    };
    for (const auto& f : failures) {
        server.replies["/v1/forecast"] = f.reply;
        // loadForecast() asks again for the kept place without a new search, so only the forecast
        // reply has to change.
        ts::test::run(weekend->loadForecast());
        EXPECT_EQ(weekend->weather(), weather);
        EXPECT_EQ(weekend->error(), QString::fromUtf8(f.message));
    }
    // A forecast that comes again clears the message.
    server.replies["/v1/forecast"] = {200, forecastReply};
    ts::test::run(weekend->loadForecast());
    EXPECT_FALSE(weekend->error());

    // Offline.
    start(weather_server::closedBase(), weather_server::closedBase());
    // This WeekendStore was just built from the record, so Oslo and the forecast checked below
    // also prove that both had been saved.
    ts::test::run(weekend->lookUpCity(QStringLiteral("Berlin")));
    EXPECT_EQ(weekend->error(), QStringLiteral("Couldn't reach the weather service."));
    EXPECT_EQ(weekend->place()->name, QStringLiteral("Oslo"));
    EXPECT_EQ(weekend->weather(), weather);
}

TEST_F(WeekendLookUpTest, AStalledServiceLeavesAMessageAndKeepsWhatWasThere) {
    server.replies["/v1/search"] = {200, berlinReply};
    server.replies["/v1/forecast"] = {200, forecastReply};
    ts::test::run(weekend->lookUpCity(QStringLiteral("Berlin")));
    // Copies of the good state; each case below must end with exactly these.
    const auto place = weekend->place();
    const auto weather = weekend->weather();
    ASSERT_EQ(weather.size(), 2);
    using Behaviour = MisbehavingServer::Behaviour;
    const QString slow = QStringLiteral("Couldn't fetch the forecast: the weather service took too long to answer.");
    const QString large = QStringLiteral("Couldn't fetch the forecast: its answer was too large.");
    const struct {
        Behaviour behaviour;
        QString message;
    } cases[] = {
        {Behaviour::stall, slow},
        {Behaviour::trickle, slow},
        {Behaviour::endlessChunked, large},
        {Behaviour::gzipBomb, large},
    };
    for (const auto& c : cases) {
        MisbehavingServer stalling(c.behaviour);
        // The stalls end at the deadline; the large answers at the cap, with a minute to spare.
        const bool large = c.behaviour != Behaviour::stall && c.behaviour != Behaviour::trickle;
        // `large` is the bool of this loop here and hides the text of the same name. The new
        // WeekendStore starts from the saved Berlin record in each round.
        start(stalling.base(), stalling.base(), large ? 60000 : 300);
        // A failed search gives the same message whatever went wrong; only the forecast step below
        // names the reason.
        ts::test::run(weekend->lookUpCity(QStringLiteral("Oslo")));
        EXPECT_EQ(weekend->error(), QStringLiteral("Couldn't reach the weather service.")) << int(c.behaviour);
        ts::test::run(weekend->loadForecast());
        EXPECT_EQ(weekend->error(), c.message) << int(c.behaviour);
        // One search and one forecast: after the failed search the look-up did not go on to ask
        // for a forecast.
        EXPECT_EQ(stalling.requests(), 2);
        EXPECT_EQ(weekend->place(), place);
        EXPECT_EQ(weekend->weather(), weather);
    }
}

// ---- the weekend store's record ---------------------------------------------------

TEST_F(WeekendLookUpTest, TheFiltersSaveAtOnceAndTheDoneMarksOnlyWithTheSaveAfter) {
    weekend->setWithKids(true);
    EXPECT_TRUE(storedRecord()->withKids);
    weekend->setFreeOnly(true);
    EXPECT_TRUE(storedRecord()->freeOnly);
    // Unlike the two filters, the done marks change only in memory until save() is called, as the
    // empty stored map shows.
    weekend->setDone({{QStringLiteral("Bike ride"), clock.toUTC()}});
    EXPECT_TRUE(storedRecord()->done.empty());
    weekend->save();
    EXPECT_EQ(storedRecord()->done.size(), 1u);
    // With no place known the key is left out of the record, not written as null.
    EXPECT_FALSE(QJsonDocument::fromJson(stored(WeekendStore::key)).object().contains("place"));

    // JSON has no form for NaN, so an idea with such hours could not be read back. It is refused
    // as a whole, and neither the memory nor the record changes.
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
    // A record without a place is complete; the place is optional, unlike the keys taken out
    // below.
    EXPECT_FALSE(weekend->place());
    EXPECT_EQ(weekend->customIdeas(), record.customIdeas);
    EXPECT_TRUE(weekend->withKids());

    // The record says withKids is true, so reading false means that none of it was used, even when
    // only "weather" is gone. The bytes are kept under the second key instead of being lost to the
    // next save.
    for (const char* key : {"weather", "withKids"}) {
        QJsonObject o = QJsonDocument::fromJson(*ts::json::encode(record)).object();
        o.remove(QLatin1String(key));
        store.setData(QJsonDocument(o).toJson(), WeekendStore::key);
        start(server.base(), server.base());
        EXPECT_FALSE(weekend->withKids()) << key;
        EXPECT_TRUE(store.data(WeekendStore::key + ".unreadable")) << key;
    }
    // A cost of 3 is not accepted, and no custom idea is left after reading.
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
    // Without this the WeekendStore would still hold its old state, and the save made by
    // setWithKids() below would write that over the restored record.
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
    // The limit itself is out: 21 days are 1814400 seconds, so a mark 1810800 seconds old counts
    // and one of exactly 1814400 doesn't. A mark in the future counts too.
    weekend->setDone({{"Almost", now.addSecs(-(21 * 86400 - 3600))},
                      {"Exactly", now.addSecs(-21 * 86400)},
                      {"Future", now.addDays(2)}});
    EXPECT_EQ(weekend->recentDone(), (QSet<QString>{"Almost", "Future"}));
    // Marking again replaces the old time with the clock's present one and saves at once, in
    // contrast to setDone().
    weekend->markDone(QStringLiteral("Exactly"));
    EXPECT_TRUE(weekend->recentDone().contains("Exactly"));
    EXPECT_EQ(storedRecord()->done.at("Exactly"), now);
}

}  // namespace weather_tests
