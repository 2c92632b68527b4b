/*
 * Keeps the coach's lists and weekly goal in memory and mirrors them to one sealed file. The
 * setters lead to commit(), which announces the new values and then writes the whole record.
 * load() hands the read to m_load, which may run it in the background. While it is out, save()
 * does nothing and edits are queued with m_load.keep(), to be made again on what the read brings
 * and saved by its last callback.
 */
#include "Tessaly/Career/CareerCoachStore.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/RecordChanges.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDir>
#include <memory>

namespace {

// The file's record.
struct CoachStorage {
    QList<STARStory> stories;
    QList<JobOffer> offers;
    QList<PracticeSession> sessions;
    int weeklyGoal = CareerCoachStore::defaultWeeklyGoal;
    bool operator==(const CoachStorage&) const = default;
};
TS_JSON_FIELDS(CoachStorage, stories, offers, sessions, weeklyGoal)

CoachStorage valuesOf(const CareerCoachStore& store) {
    // The values go in by position, here and in save(), so a new or moved field of CoachStorage
    // must be followed in both.
    return {store.stories(), store.offers(), store.sessions(), store.weeklyGoal()};
}

}  // namespace

CareerCoachStore& CareerCoachStore::shared() {
    // Never deleted, so references to it hold until the process ends.
    static auto* instance =
        new CareerCoachStore(defaultPath(), ts::FileProtection::standard(), &SecureStore::shared(), nullptr, true);
    return *instance;
}

QString CareerCoachStore::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Career/coach.json"));
}

CareerCoachStore::CareerCoachStore(QString path, ts::FileProtection& protection, SecureStore* reloads, QObject* parent,
                                   bool inBackground)
    : QObject(parent),
      m_file(std::move(path), protection, QStringLiteral("CareerCoachStore")),
      m_inBackground(inBackground) {
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

void CareerCoachStore::load() {
    // The values shown when the read is handed over.
    const auto shown = std::make_shared<CoachStorage>();
    m_load.readFile<CoachStorage>(
        this, m_inBackground, m_file, [](const CoachStorage&) { return true; },
        [shown](CareerCoachStore& self, std::optional<CoachStorage> stored) {
            *shown = valuesOf(self);
            // A read that yields no record resets the store to empty lists and a goal of 10 rather
            // than keeping the values shown before.
            CoachStorage storage = std::move(stored).value_or(CoachStorage());
            self.m_stories = std::move(storage.stories);
            self.m_offers = std::move(storage.offers);
            self.m_sessions = std::move(storage.sessions);
            self.m_weeklyGoal = storage.weeklyGoal;
        },
        [shown](CareerCoachStore& self, bool changedMeanwhile) {
            // save() refused every edit made during the read, so this is where they reach the
            // file.
            if (changedMeanwhile) self.save();
            // Those who read the values while the read was out hear of what it changed.
            if (self.m_inBackground && valuesOf(self) != *shown) Q_EMIT self.changed();
        });
}

void CareerCoachStore::reload() {
    load();
    // A background load() returns before the values are in; its last callback then announces them.
    if (!m_inBackground) Q_EMIT changed();
}

template <typename Record>
void CareerCoachStore::replace(QList<Record>& list, QList<Record> records, bool newFirst) {
    if (m_load.isLoading()) {
        using Changes = RecordChanges<Record>;
        // Must run before `list` is overwritten, as the difference needs the old records. A
        // session S added while the list shown is still empty ends up before the P and Q that the
        // read brings: S, P, Q.
        const auto change = Changes::between(list, records);
        const auto added = newFirst ? Changes::Added::atFront : Changes::Added::atEnd;
        m_load.keep([target = &list, change, added] { change.applyTo(*target, added); });
    }
    list = std::move(records);
    commit();
}

void CareerCoachStore::commit() {
    Q_EMIT changed();
    save();
}

void CareerCoachStore::setStories(QList<STARStory> stories) { replace(m_stories, std::move(stories), false); }

void CareerCoachStore::setOffers(QList<JobOffer> offers) { replace(m_offers, std::move(offers), false); }

void CareerCoachStore::setSessions(QList<PracticeSession> sessions) { replace(m_sessions, std::move(sessions), true); }

void CareerCoachStore::addSession(PracticeSession session) {
    // Works on a copy so that replace() can still compare with the old m_sessions.
    QList<PracticeSession> sessions = m_sessions;
    sessions.prepend(std::move(session));
    replace(m_sessions, std::move(sessions), true);
}

void CareerCoachStore::setWeeklyGoal(int goal) {
    m_weeklyGoal = goal;
    m_load.keep([this, goal] { m_weeklyGoal = goal; });
    commit();
}

void CareerCoachStore::save() {
    if (m_load.isLoading()) return;  // nothing replaces the file before it is read
    // Only the written copy is cut. Of 53 sessions the front 50 are written, and the other three
    // stay in memory until the next load.
    const CoachStorage storage{m_stories, m_offers, m_sessions.mid(0, maximumStoredSessions), m_weeklyGoal};
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(storage, &error);
    m_file.write(bytes, error);
}

#include "moc_CareerCoachStore.cpp"
