/*
 * Keeps the planner's record in memory and writes it back as one value. Setters that save hand a
 * closure to change(), while setDone() and setWeather() write to the state directly and leave
 * saving to the caller. The two coroutines check after a request that the store still exists
 * before they touch it. lookUpCity() stores the place before it calls loadForecast(), which reads
 * it from the state.
 */
#include "Tessaly/Organizer/WeekendStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

bool isHorizontalSpace(QChar c) { return c == u' ' || c == u'\t'; }

// Line breaks and other white space stay. In a text of blanks alone the two ends meet, which gives
// an empty string.
QString trimmedOfHorizontalSpace(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isHorizontalSpace(text[start])) ++start;
    while (end > start && isHorizontalSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

}  // namespace

WeekendStore& WeekendStore::shared() {
    // Not deleted, so the reference holds until the process ends. Without an application object
    // the record is read at once and not on the worker.
    static auto* instance = new WeekendStore(&SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

WeekendStore::WeekendStore(SecureStore* store, bool background, Clock clock, std::optional<Endpoints> endpoints,
                           QObject* parent)
    : OrganizerStore(store, background, parent), m_clock(std::move(clock)), m_endpoints(std::move(endpoints)) {
    // Reloads too, so a restored record is what the next save writes on.
    startLoading<WeekendStorage>(key, [this](WeekendStorage state) { m_state = std::move(state); });
}

bool WeekendStore::setPlace(const std::optional<WeatherClient::Place>& place) {
    // Checked before anything changes, so a refused value leaves the state as it was.
    if (!organizer::encodable(place)) return false;
    change([this, place] { m_state.place = place; });
    return true;
}

void WeekendStore::setWithKids(bool on) {
    change([this, on] { m_state.withKids = on; });
}

void WeekendStore::setFreeOnly(bool on) {
    change([this, on] { m_state.freeOnly = on; });
}

bool WeekendStore::setCustomIdeas(const QList<WeekendIdea>& ideas) {
    if (!organizer::encodable(ideas)) return false;
    change([this, ideas] { m_state.customIdeas = ideas; });
    return true;
}

// Does not go through change(): a record whose read ends later replaces the whole state, and with
// it what was set here.
void WeekendStore::setDone(std::map<QString, QDateTime> done) {
    m_state.done = std::move(done);
    announce();
}

bool WeekendStore::setWeather(const QList<DayWeather>& weather) {
    if (!organizer::encodable(weather)) return false;
    m_state.weather = weather;
    announce();
    return true;
}

void WeekendStore::markDone(const QString& title) {
    // The time is taken now and not when the closure runs, so a mark applied again after a read
    // keeps its moment.
    change([this, title, at = now()] { m_state.done[title] = at; });
}

void WeekendStore::save() {
    // Saving while a read is out would replace a stored record that has not been taken in yet.
    if (SecureStore* store = secureStore(); store && !isLoading()) saveStoredValue(m_state, key, *store);
}

void WeekendStore::announce() { Q_EMIT changed(); }

// The limit is 21 × 24 × 3600 = 1814400 seconds, and a mark exactly that old no longer counts. An
// invalid date gives a distance of 0, so it counts as recent.
QSet<QString> WeekendStore::recentDone() const {
    const QDateTime at = now();
    QSet<QString> out;
    for (const auto& [title, date] : m_state.done)
        if (date.secsTo(at) < recentSeconds) out.insert(title);
    return out;
}

QCoro::Task<void> WeekendStore::lookUpCity(QString city) {
    QPointer<WeekendStore> self(this);
    m_error.reset();
    announce();
    const QString trimmed = trimmedOfHorizontalSpace(city);
    const std::optional<QUrl> url = WeatherClient::searchURL(trimmed, geocodingBase());
    // A blank city ends here with the earlier error cleared and no new one set.
    if (trimmed.isEmpty() || !url) co_return;
    QByteArray reply;
    try {
        QCoro::Task<QByteArray> request = WeatherClient::fetch(*url, timeoutMs());
        reply = co_await std::move(request);
    } catch (const std::exception&) {
        if (!self) co_return;
        m_error = unreachableMessage;
        announce();
        co_return;
    }
    if (!self) co_return;
    const std::optional<WeatherClient::Place> found = WeatherClient::parsePlace(reply);
    if (!found) {
        m_error = QStringLiteral("Couldn't find “") + city + QStringLiteral("”.");
        announce();
        co_return;
    }
    setPlace(found);
    QCoro::Task<void> refresh = loadForecast();
    co_await std::move(refresh);
}

QCoro::Task<void> WeekendStore::loadForecast() {
    QPointer<WeekendStore> self(this);
    if (!m_state.place) co_return;
    const std::optional<QUrl> url =
        WeatherClient::forecastURL(m_state.place->latitude, m_state.place->longitude, forecastBase());
    if (!url) co_return;
    QByteArray reply;
    std::optional<QString> reason;
    try {
        QCoro::Task<QByteArray> request = WeatherClient::fetch(*url, timeoutMs());
        reply = co_await std::move(request);
    } catch (const WeatherClient::BadServerResponse& e) {
        reason = e.reason();
    } catch (const WeatherClient::TransportError& e) {
        reason = e.reason();
    }
    // Failed requests come through here as well, so this one check covers both outcomes before any
    // member is used.
    if (!self) co_return;
    const QList<DayWeather> days = reason ? QList<DayWeather>() : WeatherClient::parseForecast(reply);
    // A reply that yields no days is treated as a failure too, so it does not wipe the forecast
    // already held.
    if (!reason && (days.isEmpty() || !organizer::encodable(days))) reason = WeatherClient::unreadableReason;
    if (reason) {
        // What was shown before stays.
        m_error = forecastFailedMessage(*reason);
        announce();
        co_return;
    }
    if (m_error) {
        m_error.reset();
        announce();
    }
    // Saved at once, and applied again on top of a read still under way.
    change([this, days] { m_state.weather = days; });
}

QString WeekendStore::forecastFailedMessage(const QString& reason) {
    return QStringLiteral("Couldn't fetch the forecast: ") + reason + u'.';
}

#include "moc_WeekendStore.cpp"
