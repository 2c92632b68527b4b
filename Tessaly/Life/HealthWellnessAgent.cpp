/*
 * Holds four lists of wellness records in memory, mirrors them to the protected store and computes
 * figures from them on demand. Additions and removals go through change(), which applies them,
 * signals and saves, or hands them to the loader while a read is out. When that read ends,
 * publish() installs the stored lists and writeKeptChanges() saves and announces what was added
 * meanwhile. The day and week figures scan the lists against now(), so an injected clock moves
 * them all together. insightPrompt() gathers the figures into the text that generateInsight()
 * sends to the engine.
 */
#include "Tessaly/Life/HealthWellnessAgent.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QMap>
#include <QPointer>
#include <algorithm>
#include <cmath>

using ts::Calendar;

// The agent is made on first use and is not deleted here, so references to it stay valid until the
// process ends. It is the variant that reads its lists in the background, so they can still be
// incomplete when this returns.
HealthWellnessAgent& HealthWellnessAgent::shared() {
    static HealthWellnessAgent* agent =
        new HealthWellnessAgent(SecureStore::shared(), ts::Preferences::standard(), {}, {}, nullptr, true);
    return *agent;
}

// Store and preferences are held by reference and must outlive the agent.
HealthWellnessAgent::HealthWellnessAgent(SecureStore& store, ts::Preferences& preferences, Clock clock, Ask ask,
                                         QObject* parent, bool inBackground)
    : QObject(parent),
      m_store(store),
      m_preferences(preferences),
      m_clock(std::move(clock)),
      m_ask(std::move(ask)),
      m_inBackground(inBackground) {
    if (!m_ask) m_ask = life::sharedEngineAsk();
    loadAll();
    // The closure stays with the store and may be called after this agent is gone; the QPointer is
    // then null and the reload does nothing, where a plain this would dangle.
    m_store.registerReloader([self = QPointer<HealthWellnessAgent>(this)] {
        if (self) self->loadAll();
    });
    loadSettings();
}

QDateTime HealthWellnessAgent::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// Each generated setter replaces the whole list, then emits the list's own signal before the
// general one. It does not save, so publish() can use it without writing back what was just read.
#define TS_WELLNESS_SETTER(Setter, Member, Type, Signal)  \
    void HealthWellnessAgent::Setter(QList<Type> value) { \
        Member = std::move(value);                        \
        Q_EMIT Signal();                                  \
        Q_EMIT changed();                                 \
    }
TS_WELLNESS_SETTER(setWaterLogs, m_waterLogs, WaterLog, waterLogsChanged)
TS_WELLNESS_SETTER(setSleepLogs, m_sleepLogs, SleepLog, sleepLogsChanged)
TS_WELLNESS_SETTER(setMoodEntries, m_moodEntries, MoodEntry, moodEntriesChanged)
TS_WELLNESS_SETTER(setCheckIns, m_checkIns, WellnessCheckIn, checkInsChanged)
#undef TS_WELLNESS_SETTER

// ---- persistence ------------------------------------------------------------------------

void HealthWellnessAgent::loadAll() {
    // The read closure captures the store and not the agent, because it may run on a worker thread
    // where the lists must not be touched.
    SecureStore* store = &m_store;
    auto read = [store] {
        return Stored{loadStoredValue<QList<WaterLog>>(waterKey, *store),
                      loadStoredValue<QList<SleepLog>>(sleepKey, *store),
                      loadStoredValue<QList<MoodEntry>>(moodKey, *store),
                      loadStoredValue<QList<WellnessCheckIn>>(checkInKey, *store)};
    };
    m_load.read(
        this, m_inBackground, read, [](HealthWellnessAgent& self, Stored stored) { self.publish(std::move(stored)); },
        [](HealthWellnessAgent& self, bool changedMeanwhile) {
            // An ordinary load writes nothing back; only changes made during the read need saving.
            if (changedMeanwhile) self.writeKeptChanges();
        });
}

// A list that could not be read is left as it is in memory rather than emptied, and its signal is
// not sent.
void HealthWellnessAgent::publish(Stored stored) {
    if (stored.water) setWaterLogs(std::move(*stored.water));
    if (stored.sleep) setSleepLogs(std::move(*stored.sleep));
    if (stored.moods) setMoodEntries(std::move(*stored.moods));
    if (stored.checkIns) setCheckIns(std::move(*stored.checkIns));
}

// Which lists were changed is not tracked, so all four are written and announced. The save methods
// do nothing while a read is out, so this has to run after it has ended.
void HealthWellnessAgent::writeKeptChanges() {
    saveWaterLogs();
    saveSleepLogs();
    saveMoodEntries();
    saveCheckIns();
    // The changes made while the read was out are applied over it now.
    Q_EMIT waterLogsChanged();
    Q_EMIT sleepLogsChanged();
    Q_EMIT moodEntriesChanged();
    Q_EMIT checkInsChanged();
    Q_EMIT changed();
}

void HealthWellnessAgent::change(const std::function<void()>& apply, void (HealthWellnessAgent::*save)(),
                                 void (HealthWellnessAgent::*announce)()) {
    // Once the loader has taken the change, announcing and saving are left to writeKeptChanges().
    // The closure can therefore run after the caller has returned and must hold its data by value.
    if (m_load.keep(apply)) return;
    apply();
    Q_EMIT(this->*announce)();
    Q_EMIT changed();
    (this->*save)();
}

void HealthWellnessAgent::loadSettings() {
    m_settings = WellnessSettings::read(m_preferences);
    Q_EMIT changed();
}

void HealthWellnessAgent::saveWaterLogs() {
    // During a read the list in memory lacks the stored records, so saving it now would overwrite
    // them with the few added since. The other three save methods keep the same rule.
    if (!m_load.isLoading()) saveStoredValue(m_waterLogs, waterKey, m_store);
}
void HealthWellnessAgent::saveSleepLogs() {
    if (!m_load.isLoading()) saveStoredValue(m_sleepLogs, sleepKey, m_store);
}
void HealthWellnessAgent::saveMoodEntries() {
    if (!m_load.isLoading()) saveStoredValue(m_moodEntries, moodKey, m_store);
}
void HealthWellnessAgent::saveCheckIns() {
    if (!m_load.isLoading()) saveStoredValue(m_checkIns, checkInKey, m_store);
}

// ---- changes ------------------------------------------------------------------------------

std::optional<WaterLog> HealthWellnessAgent::logWater(double amount) {
    // One NaN or infinite amount would spoil every sum it enters, such as the day's total. Zero
    // and negative amounts pass.
    if (!std::isfinite(amount)) {
        TSAppLogger::shared().logError(QStringLiteral("Refused a water log with an amount that is not a number"));
        return std::nullopt;
    }
    WaterLog log;
    log.amount = amount;
    log.date = now();
    // The log is complete before it is handed over, so the copy returned equals the one listed,
    // even if it is appended later.
    change([this, log] { m_waterLogs.append(log); }, &HealthWellnessAgent::saveWaterLogs,
           &HealthWellnessAgent::waterLogsChanged);
    return log;
}

bool HealthWellnessAgent::removeLastWaterToday() {
    // While the logs are read it waits for them, and is taken as done.
    if (m_load.keep([this] { removeLastWaterToday(); })) return true;
    // Walks back from the end, so "last" means last in list order, not the latest time. The loop
    // must stop after the removal, which shifts the indexes.
    for (qsizetype i = m_waterLogs.size() - 1; i >= 0; --i) {
        if (!isToday(m_waterLogs[i].date)) continue;
        removeWaterLog(m_waterLogs[i].id);
        return true;
    }
    return false;
}

void HealthWellnessAgent::removeWaterLog(const QUuid& id) {
    if (m_load.keep([=, this] { removeWaterLog(id); })) return;
    // The id is copied into the closure because the caller may pass a reference into the very list
    // element that is being removed.
    const auto remove = [this, id] { m_waterLogs.removeIf([&](const WaterLog& l) { return l.id == id; }); };
    // An unknown id ends here, without a signal or a save.
    if (std::none_of(m_waterLogs.begin(), m_waterLogs.end(), [&](const WaterLog& l) { return l.id == id; })) return;
    change(remove, &HealthWellnessAgent::saveWaterLogs, &HealthWellnessAgent::waterLogsChanged);
}

void HealthWellnessAgent::restoreWaterLog(const WaterLog& log, qsizetype position) {
    const auto listed = [this](const QUuid& id) {
        return std::any_of(m_waterLogs.begin(), m_waterLogs.end(), [&](const WaterLog& l) { return l.id == id; });
    };
    if (listed(log.id)) return;
    change(
        [this, listed, log, position] {
            // Checked again when applied: if the change had to wait for a read, the stored list
            // may by now contain this id. The clamp turns position 5 in a list of two into 2, an
            // append, and -1 into 0.
            if (!listed(log.id)) m_waterLogs.insert(std::clamp<qsizetype>(position, 0, m_waterLogs.size()), log);
        },
        &HealthWellnessAgent::saveWaterLogs, &HealthWellnessAgent::waterLogsChanged);
}

void HealthWellnessAgent::logSleep(const QDateTime& bedtime, const QDateTime& wakeTime, SleepQuality quality) {
    SleepLog log;
    log.bedtime = bedtime;
    log.wakeTime = wakeTime;
    // Milliseconds to hours: 23:30 to 07:00 is 27,000,000 ms, or 7.5. A wake time before the
    // bedtime gives a negative duration.
    log.duration = static_cast<double>(bedtime.msecsTo(wakeTime)) / 1000.0 / 3600.0;
    log.quality = quality;
    change([this, log] { m_sleepLogs.append(log); }, &HealthWellnessAgent::saveSleepLogs,
           &HealthWellnessAgent::sleepLogsChanged);
}

// Several entries on one day are all kept; todaysMood() then answers with the one added last.
void HealthWellnessAgent::addMoodEntry(const MoodEntry& entry) {
    change([this, entry] { m_moodEntries.append(entry); }, &HealthWellnessAgent::saveMoodEntries,
           &HealthWellnessAgent::moodEntriesChanged);
}

void HealthWellnessAgent::addCheckIn(const WellnessCheckIn& checkIn) {
    change([this, checkIn] { m_checkIns.append(checkIn); }, &HealthWellnessAgent::saveCheckIns,
           &HealthWellnessAgent::checkInsChanged);
}

// ---- figures --------------------------------------------------------------------------------

bool HealthWellnessAgent::isToday(const QDateTime& date) const { return Calendar::isSameDay(date, now()); }

QDateTime HealthWellnessAgent::weekStart() const { return WellnessReading::weekStart(now()); }

std::optional<SleepLog> HealthWellnessAgent::lastNightSleep() const {
    // Sorts a copy, since the order of the member list is what gets saved. With equal wake times
    // the stable sort prefers the night added first.
    QList<SleepLog> logs = m_sleepLogs;
    std::stable_sort(logs.begin(), logs.end(),
                     [](const SleepLog& a, const SleepLog& b) { return a.wakeTime > b.wakeTime; });
    const QDateTime at = now();
    const QDateTime yesterday = Calendar::addDays(at, -1);
    // Newest first, so a night that ended today wins over yesterday's; a wake time later than
    // today is passed over.
    for (const SleepLog& log : logs)
        if (Calendar::isSameDay(log.wakeTime, at) || Calendar::isSameDay(log.wakeTime, yesterday)) return log;
    return std::nullopt;
}

std::optional<MoodEntry> HealthWellnessAgent::todaysMood() const {
    // Searching from the back finds the entry added last among today's, whatever their times of
    // day.
    for (auto it = m_moodEntries.crbegin(); it != m_moodEntries.crend(); ++it)
        if (isToday(it->date)) return *it;
    return std::nullopt;
}

std::optional<WellnessCheckIn> HealthWellnessAgent::todaysCheckIn() const {
    for (auto it = m_checkIns.crbegin(); it != m_checkIns.crend(); ++it)
        if (isToday(it->date)) return *it;
    return std::nullopt;
}

double HealthWellnessAgent::todayWaterTotal() const {
    double total = 0;
    for (const WaterLog& log : m_waterLogs)
        if (isToday(log.date)) total += log.amount;
    return total;
}

// The seven whole days before today: today's glasses still to come cannot pull the average down.
bool HealthWellnessAgent::inWaterWeek(const QDateTime& date) const {
    // The range includes its start and excludes today: on 10 March it runs from 3 March 00:00 up
    // to 10 March 00:00. If the start cannot be computed, both ends are today and no date matches.
    const QDateTime today = Calendar::startOfDay(now());
    const QDateTime start = Calendar::addDays(today, -7);
    return date >= (start.isValid() ? start : today) && date < today;
}

// Sums per day first, then divides by the days that have a log, not by seven: two days with 6 and
// 8 glasses average 7.
double HealthWellnessAgent::weeklyWaterAverage() const {
    QMap<QDateTime, double> days;
    for (const WaterLog& log : m_waterLogs)
        if (inWaterWeek(log.date)) days[Calendar::startOfDay(log.date)] += log.amount;
    if (days.isEmpty()) return 0;
    double total = 0;
    for (double day : days) total += day;
    return total / static_cast<double>(days.size());
}

double HealthWellnessAgent::averageSleep7() const {
    // No nights in the week gives 0, which hasWeeklySleep() lets a caller tell from a measured
    // average.
    return WellnessReading::meanSleepSince(m_sleepLogs, weekStart()).value_or(0);
}

double HealthWellnessAgent::weeklyMoodAverage() const {
    const QDateTime start = weekStart();
    double total = 0;
    int entries = 0;
    for (const MoodEntry& entry : m_moodEntries)
        if (entry.date >= start) {
            total += moodScore(entry.mood);
            ++entries;
        }
    // Weighted by entry, not by day: scores 5, 5 and 2 give 4 even if two fall on one day. The 3.0
    // also avoids a division by zero.
    return entries == 0 ? 3.0 : total / entries;
}

// Uses the same day range as weeklyWaterAverage(), so a log made today does not count; the two
// must change together.
bool HealthWellnessAgent::hasWeeklyWater() const {
    return std::any_of(m_waterLogs.begin(), m_waterLogs.end(), [&](const WaterLog& l) { return inWaterWeek(l.date); });
}

bool HealthWellnessAgent::hasWeeklySleep() const {
    const QDateTime start = weekStart();
    return std::any_of(m_sleepLogs.begin(), m_sleepLogs.end(), [&](const SleepLog& l) { return l.wakeTime >= start; });
}

bool HealthWellnessAgent::hasWeeklyMood() const {
    const QDateTime start = weekStart();
    return std::any_of(m_moodEntries.begin(), m_moodEntries.end(), [&](const MoodEntry& e) { return e.date >= start; });
}

int HealthWellnessAgent::wellnessScore() const {
    const std::optional<WellnessCheckIn> c = todaysCheckIn();
    if (!c) return 0;
    // Stress is inverted so that less of it scores higher. Feeling 4, clarity 3 and stress 2 give
    // (80 + 60 + 80) / 3, cut to 73; the bounds of 20 and 100 hold for answers from 1 to 5.
    return (c->physicalFeeling * 20 + c->mentalClarity * 20 + (6 - c->stressLevel) * 20) / 3;
}

// ---- insight ---------------------------------------------------------------------------------

QString HealthWellnessAgent::moodSummaryLine(const MoodEntry& entry) {
    QString line = ts::Formatters::dateTime(entry.date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short) +
                   QStringLiteral(": ") + ts::rawValue(entry.mood) + QStringLiteral(" (energy: ") +
                   ts::rawValue(entry.energy) + QStringLiteral(")");
    if (!entry.notes.isEmpty()) line += QStringLiteral(" \u2014 ") + entry.notes;
    return line;
}

QString HealthWellnessAgent::sleepSummaryLine(const SleepLog& log) {
    return ts::Formatters::date(log.wakeTime, ts::DateStyle::Abbreviated) + QStringLiteral(": ") +
           QString::asprintf("%.1f", log.duration) + QStringLiteral("h (") + ts::rawValue(log.quality) +
           QStringLiteral(")");
}

QString HealthWellnessAgent::insightPrompt() const {
    auto section = [](const auto& list, qsizetype last, auto&& line) {
        QStringList lines;
        // Takes the last records by position in the list, not by date. The lower limit covers
        // short lists: with 3 records and 7 wanted, the start is 0 and not -4.
        for (qsizetype i = std::max<qsizetype>(0, list.size() - last); i < list.size(); ++i) lines << line(list[i]);
        return lines.isEmpty() ? QStringLiteral("No data") : lines.join(QLatin1Char('\n'));
    };
    const QString moods = section(m_moodEntries, 14, &moodSummaryLine);
    const QString nights = section(m_sleepLogs, 7, &sleepSummaryLine);
    const double sleep = averageSleep7();
    // Sleeping beyond the target is no negative debt: target 8 and mean 6.5 give 1.5, mean 9 gives
    // 0.
    const double debt = std::max(0.0, targetSleepHours() - sleep);
    auto f1 = [](double v) { return QString::asprintf("%.1f", v); };
    auto f0 = [](double v) { return QString::asprintf("%.0f", v); };
    return QStringLiteral("Analyze this wellness data and provide personalized insights:\n\nWATER: Today ") +
           f1(todayWaterTotal()) + QStringLiteral("/") + f0(dailyWaterGoal()) +
           QStringLiteral(" glasses, Weekly avg: ") + f1(weeklyWaterAverage()) +
           QStringLiteral("\n\nSLEEP (last 7 nights):\n") + nights + QStringLiteral("\nWeekly avg: ") + f1(sleep) +
           QStringLiteral("h, Target: ") + f0(targetSleepHours()) + QStringLiteral("h, Debt: ") + f1(debt) +
           QStringLiteral("h\n\nMOOD (last 14 days):\n") + moods + QStringLiteral("\nWeekly mood avg: ") +
           f1(weeklyMoodAverage()) + QStringLiteral("/5\n\nWELLNESS SCORE: ") + QString::number(wellnessScore()) +
           QStringLiteral(
               "/100\n\nProvide:\n1. Overall wellness assessment (2-3 sentences)\n2. Top pattern noticed (correlation "
               "between sleep/mood/water)\n3. One specific action to improve this week\n4. Energy optimization tip "
               "based on their data\n5. A wellness micro-challenge for today\n\nBe specific to their data. No generic "
               "health advice.");
}

QCoro::Task<QString> HealthWellnessAgent::generateInsight() {
    // The prompt is built before the request is handed on, so later changes to the lists do not
    // alter it. The request counter reports busy changes through isProcessingChanged().
    return m_requests.ask(this, m_ask, insightPrompt(), insightSystemText);
}

// ---- the life analysis's view -------------------------------------------------------------------

QList<WellnessReading::MoodEntry> HealthWellnessAgent::Reading::moodEntries() const {
    QList<WellnessReading::MoodEntry> out;
    // The leading :: is needed because the plain name means the nested type of WellnessReading
    // here. Energy and notes are not passed on.
    for (const ::MoodEntry& e : m_agent.moodEntries()) out.append({e.mood, e.date});
    return out;
}

QList<WellnessReading::SleepLog> HealthWellnessAgent::Reading::sleepLogs() const {
    QList<WellnessReading::SleepLog> out;
    // Only wake time and duration are handed over, in list order; bedtime and quality stay with
    // the agent.
    for (const ::SleepLog& log : m_agent.sleepLogs()) out.append({log.wakeTime, log.duration});
    return out;
}

#include "moc_HealthWellnessAgent.cpp"
