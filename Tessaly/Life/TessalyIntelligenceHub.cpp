/*
 * Gathers life, work and career data into one set of results that screens, the widget and the
 * assistant draw on. A change in a watched store goes through scheduleRefresh, which waits for
 * quiet, then to refresh and rebuild; refreshIfStale covers results that have merely aged. A
 * rebuild runs in a fixed order: snapshot, signals, correlations, today state, then the widget and
 * the outside services, which come after the results they may depend on. Attention items and the
 * assistant's text are computed on request from what the last rebuild left.
 */
#include "Tessaly/Life/TessalyIntelligenceHub.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "System/Widgets/WidgetCenter.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/LifeSignals.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Navigation/TessalyTab.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

TessalyIntelligenceHub& TessalyIntelligenceHub::shared() {
    static TessalyIntelligenceHub* instance = new TessalyIntelligenceHub(
        LifeGoalStore::shared(), DailyRitualStore::shared(), LifeReaders::shared(), ts::Preferences::standard());
    return *instance;
}

// now() is called while the members are still being initialised, so whatever it reads must be
// declared before m_lifeSnapshot.
TessalyIntelligenceHub::TessalyIntelligenceHub(LifeGoalStore& goals, DailyRitualStore& journal, LifeReaders& readers,
                                               ts::Preferences& preferences, Clock clock, Scheduler scheduler,
                                               QObject* parent)
    : QObject(parent),
      m_goals(goals),
      m_journal(journal),
      m_readers(readers),
      m_preferences(preferences),
      m_clock(std::move(clock)),
      m_scheduler(std::move(scheduler)),
      m_lifeSnapshot(LifeSnapshot::empty(now())) {
    if (!m_scheduler)
        m_scheduler = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            // With the hub as the timer's context, Qt drops the call if the hub is destroyed
            // first.
            QTimer::singleShot(delay, this, std::move(work));
        };
    connect(&goals, &LifeGoalStore::changed, this, &TessalyIntelligenceHub::scheduleRefresh);
    connect(&journal, &DailyRitualStore::changed, this, &TessalyIntelligenceHub::scheduleRefresh);
    connect(&readers, &LifeReaders::storeChanged, this, &TessalyIntelligenceHub::scheduleRefresh);
}

void TessalyIntelligenceHub::watch(QObject* store, const char* signal) {
    // This is the string form of connect: the signal must come from the SIGNAL macro and
    // scheduleRefresh must stay a slot. A mismatch is not caught when compiling; it only gives a
    // warning at run time and no connection.
    connect(store, signal, this, SLOT(scheduleRefresh()));
}

void TessalyIntelligenceHub::connectionSignalsChanged() {
    QList<WorkSignal> current = connectionSignals();
    // rebuild stores the findings it used in the same member, so a notice about findings already
    // taken in costs no refresh.
    if (current == m_lastConnectionSignals) return;
    m_lastConnectionSignals = std::move(current);
    scheduleRefresh();
}

QList<WorkSignal> TessalyIntelligenceHub::connectionSignals() const {
    return m_services.connectionSignals ? m_services.connectionSignals() : QList<WorkSignal>();
}

// Each change restarts the quiet period; only the last one's timer refreshes.
void TessalyIntelligenceHub::scheduleRefresh() {
    // Three quick changes might take generations 5, 6 and 7. All three delayed calls still run,
    // but only the one holding 7 matches the counter and refreshes.
    const quint64 generation = ++m_changeGeneration;
    m_scheduler(debounceDelay, [self = QPointer<TessalyIntelligenceHub>(this), generation] {
        if (self && generation == self->m_changeGeneration) self->refresh(true);
    });
}

bool TessalyIntelligenceHub::isStale() const {
    // Results never built are stale; otherwise the age must exceed the limit, so one exactly at it
    // is still fresh.
    return !m_lastUpdated || m_lastUpdated->secsTo(now()) > staleAfterSeconds;
}

void TessalyIntelligenceHub::refreshIfStale() {
    if (isStale()) refresh(true);
}

void TessalyIntelligenceHub::refresh(bool force) {
    if (!force && !isStale()) return;
    // A refresh asked for by something a refresh calls runs after it, never inside it.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        // Cleared before the rebuild, so a request made during it survives to the loop's test.
        // Several such requests lead to one further pass, not one each.
        m_refreshAgain = false;
        rebuild();
    } while (m_refreshAgain);
    // Reset before the signal, so a listener that calls refresh starts a new run; with the flag
    // still set, its request would only be noted and no loop would be left to pick it up.
    m_refreshing = false;
    Q_EMIT refreshed();
}

void TessalyIntelligenceHub::rebuild() {
    if (m_services.workSignalsOnWorker) {
        // Only the last rebuild's findings are kept.
        const quint64 generation = ++m_workGeneration;
        // The rebuild goes on with the previous work signals. New ones arrive later and are
        // announced by a second refreshed signal, without another rebuild.
        ts::readOnWorker(this, m_services.workSignalsOnWorker(),
                         [generation](TessalyIntelligenceHub& hub, QList<WorkSignal> found) {
                             if (generation != hub.m_workGeneration || found == hub.m_workSignals) return;
                             hub.m_workSignals = std::move(found);
                             Q_EMIT hub.refreshed();
                         });
    } else {
        m_workSignals = m_services.workSignals ? m_services.workSignals() : QList<WorkSignal>();
    }

    // One instant serves the snapshot and its inputs, so a rebuild that crosses midnight does not
    // mix two days.
    const QDateTime at = now();
    LifeInputs inputs{m_readers.habits(), m_readers.wellness(), m_readers.health(),  m_readers.lifeAdmin(),
                      m_readers.trips(),  m_goals.goals(),      m_journal.entries(), at};
    m_lifeSnapshot = makeLifeSnapshot(at, inputs);
    m_lifeSignals = ::lifeSignals(m_lifeSnapshot);
    m_lifeCorrelations = moodCorrelations(m_lifeSnapshot, 60, 3, 0.3);
    m_lastConnectionSignals = connectionSignals();
    // Connection findings are joined to the life signals for this call only. m_lifeSignals stays
    // without them because attentionItems passes the two lists separately, and they would
    // otherwise be counted twice.
    m_lifeToday = makeLifeTodayState(m_lifeSnapshot, m_lifeCorrelations, m_lifeSignals + m_lastConnectionSignals,
                                     m_journal.entries(), m_goals.goals());

    // Reads the snapshot, signals and today state set above, so it must stay below them.
    writeLifeWidget();
    if (m_services.writeGlanceSnapshot) m_services.writeGlanceSnapshot(now());
    if (m_services.refreshChiefOfStaff) m_services.refreshChiefOfStaff();
    if (m_services.refreshSearchIndex) m_services.refreshSearchIndex();

    m_careerAnalytics = m_services.careerAnalytics ? m_services.careerAnalytics(now()) : CareerAnalytics{};
    // The actions are derived from the analytics of this same rebuild, so the two assignments
    // cannot be swapped.
    m_careerActions =
        m_services.careerActions ? m_services.careerActions(m_careerAnalytics, now()) : QList<CareerAction>();
    m_lastUpdated = now();
}

// Connection findings are asked for anew here, while the other lists date from the last rebuild.
QList<AttentionItem> TessalyIntelligenceHub::attentionItems() const {
    // Only the today and life tabs are kept, before the cut to eight, so work and career
    // findings never take the places of life items.
    return rankAttentionItems(m_workSignals, m_careerActions, m_lifeSignals, connectionSignals(), 8, attentionTabs());
}

QString TessalyIntelligenceHub::assistantContext() const {
    const QList<AttentionItem> items = attentionItems();
    if (items.isEmpty()) return QStringLiteral("Nothing urgent across work, career, or life.");
    QStringList lines;
    for (const AttentionItem& item : items) lines << item.contextLine();
    const std::optional<int> lifeScore = LifeAnalyzer::lifeScore(m_lifeSnapshot, m_lifeSignals);
    // No applications gives a rate of 0 instead of a division by zero. The casts keep the
    // fraction: 3 responses to 12 applications give 0.25, where whole numbers would give 0.
    const double responseRate =
        m_careerAnalytics.applied == 0 ? 0.0 : double(m_careerAnalytics.responded) / double(m_careerAnalytics.applied);
    return lines.join(u'\n') + QStringLiteral("\nSCORES: work health ") +
           QString::number(workHealthScore(m_workSignals)) + QStringLiteral("/100, life score ") +
           (lifeScore ? QString::number(*lifeScore) + QStringLiteral("/100")
                      : QStringLiteral("not known (nothing logged)")) +
           QStringLiteral(", job-search response rate ") + ts::Formatters::percent(responseRate, 0) + u'.';
}

void TessalyIntelligenceHub::writeLifeWidget() {
    using Pillar = LifeAnalyzer::Pillar;
    const LifeAnalyzer::PillarScores scores = LifeAnalyzer::pillarScores(m_lifeSnapshot, m_lifeSignals);
    const QDateTime at = now();

    LifeWidgetSnapshot snapshot;
    snapshot.lifeScore = LifeAnalyzer::totalScore(scores);
    // A pillar without a score is written as 0, so the widget gets an entry for each pillar, in
    // the order of the enum.
    for (Pillar p : ts::allCases<Pillar>()) snapshot.pillars.append({ts::rawValue(p), scores.value(p, 0)});
    snapshot.streak = m_lifeToday.streak;
    snapshot.habitsDone = m_lifeToday.habitsDone;
    snapshot.habitsDue = m_lifeToday.habitsDue;
    const QSet<QString> dismissed = LifeDailyFocus::dismissedActionKeys(
        m_preferences.stringValue(LifeDailyFocus::dismissedActionsKey, QString()), at);
    const QList<WorkSignal> next = LifeDailyFocus::undismissedActions(m_lifeToday.actions, dismissed, 1);
    // The suggested task is preferred as the wording, with the title standing in when there is
    // none.
    if (!next.isEmpty()) snapshot.nextAction = next.first().suggestedTask.value_or(next.first().title);
    QStringList ids;
    for (const LifeSnapshot::HabitInfo& h : m_lifeSnapshot.habits)
        if (h.dueToday && !h.doneToday) {
            // Name and id are added together, so the same index in both lists means the same
            // habit.
            snapshot.remainingHabits << h.name;
            ids << ts::json::uuidText(h.id);
        }
    snapshot.remainingHabitIDs = ids;
    snapshot.showDetails = true;
    snapshot.updatedAt = at;
    // With details off, names, ids and the next action are removed while scores, counts and streak
    // stay. This comes before the comparison below, so switching the preference counts as a change
    // and gets written.
    if (!m_preferences.boolValue(widgetDetailsKey, true)) {
        snapshot.nextAction.reset();
        snapshot.remainingHabits.clear();
        snapshot.remainingHabitIDs.reset();
        snapshot.showDetails = false;
    }

    if (m_lastWidgetSnapshot) {
        LifeWidgetSnapshot same = snapshot;
        // The time is evened out first, so it never counts as a change by itself: two refreshes
        // with equal figures write once, and the file keeps the earlier time.
        same.updatedAt = m_lastWidgetSnapshot->updatedAt;
        if (same == *m_lastWidgetSnapshot) return;
    }
    // Remembered only once written, so a failed write is tried again at the next refresh.
    const std::optional<QString> path =
        m_services.lifeWidgetPath ? m_services.lifeWidgetPath() : lifeWidgetSnapshotURL();
    const std::optional<QByteArray> bytes = ts::json::encode(snapshot);
    // Everything is captured by value and the hub is left out, because runWrite may call this
    // after the method has returned.
    auto write = [path, bytes, writeFile = m_services.writeFile] {
        bool written = false;
        if (path && bytes)
            // Sealed: habit names and the next action are private text.
            written = writeFile ? writeFile(*path, *bytes) : ts::FileProtection::standard().writeFile(*path, *bytes);
        ts::WidgetCenter::reloadTimelines(QString::fromLatin1(kLifeWidgetKind));
        return written;
    };
    if (!m_services.runWrite) {
        // Without runWrite the write happens here, and its result is known at once.
        if (write()) m_lastWidgetSnapshot = snapshot;
        return;
    }
    m_services.runWrite([write = std::move(write), snapshot, self = QPointer<TessalyIntelligenceHub>(this)] {
        if (!write()) return;
        // The result is recorded through the application object's event loop, so the hub is
        // checked and changed on that thread and not where the write ran. Until then, a refresh
        // with the same content writes again.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, snapshot] {
                if (self) self->m_lastWidgetSnapshot = snapshot;
            },
            Qt::QueuedConnection);
    });
}

#include "moc_TessalyIntelligenceHub.cpp"
