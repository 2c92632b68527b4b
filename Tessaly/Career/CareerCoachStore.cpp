#include "Tessaly/Career/CareerCoachStore.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDir>

namespace {

// The file's record.
struct CoachStorage {
    QList<STARStory> stories;
    QList<JobOffer> offers;
    QList<PracticeSession> sessions;
    int weeklyGoal = CareerCoachStore::defaultWeeklyGoal;
};
TS_JSON_FIELDS(CoachStorage, stories, offers, sessions, weeklyGoal)

}  // namespace

CareerCoachStore& CareerCoachStore::shared() {
    static auto* instance = new CareerCoachStore(defaultPath(), ts::FileProtection::standard(), &SecureStore::shared());
    return *instance;
}

QString CareerCoachStore::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Career/coach.json"));
}

CareerCoachStore::CareerCoachStore(QString path, ts::FileProtection& protection, SecureStore* reloads, QObject* parent)
    : QObject(parent), m_file(std::move(path), protection, QStringLiteral("CareerCoachStore")) {
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

void CareerCoachStore::load() {
    m_loading = true;
    std::optional<CoachStorage> loaded;
    m_file.read([&](const QByteArray& bytes) {
        loaded = ts::json::decode<CoachStorage>(bytes);
        return loaded.has_value();
    });
    const CoachStorage storage = loaded.value_or(CoachStorage());
    m_stories = storage.stories;
    m_offers = storage.offers;
    m_sessions = storage.sessions;
    m_weeklyGoal = storage.weeklyGoal;
    m_loading = false;
}

void CareerCoachStore::reload() {
    load();
    Q_EMIT changed();
}

void CareerCoachStore::commit() {
    Q_EMIT changed();
    save();
}

void CareerCoachStore::setStories(QList<STARStory> stories) {
    m_stories = std::move(stories);
    commit();
}

void CareerCoachStore::setOffers(QList<JobOffer> offers) {
    m_offers = std::move(offers);
    commit();
}

void CareerCoachStore::setSessions(QList<PracticeSession> sessions) {
    m_sessions = std::move(sessions);
    commit();
}

void CareerCoachStore::addSession(PracticeSession session) {
    m_sessions.prepend(std::move(session));
    commit();
}

void CareerCoachStore::setWeeklyGoal(int goal) {
    m_weeklyGoal = goal;
    commit();
}

void CareerCoachStore::save() {
    if (m_loading) return;
    const CoachStorage storage{m_stories, m_offers, m_sessions.mid(0, maximumStoredSessions), m_weeklyGoal};
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(storage, &error);
    m_file.write(bytes, error);
}

#include "moc_CareerCoachStore.cpp"
