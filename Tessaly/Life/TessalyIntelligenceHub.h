#pragma once
// The one place where the stores turn into cross-area findings: work and life signals,
// the life snapshot, mood correlations, the job search's figures and actions, and the
// state of today. It rebuilds 600 ms after the last change of any watched store, when a
// caller forces it, or when a caller finds it more than 300 seconds old; each rebuild
// also rewrites the life widget's snapshot and asks the glance widget, the chief of staff
// and the search index to renew themselves. Everything runs on the main thread but the
// work rules' run over a large task list, which can go to a worker; a rebuild never
// waits, so two never overlap.
#include "System/Widgets/LifeWidgetSnapshot.h"
#include "Tessaly/Career/CareerAction.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/AttentionItem.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeDaily.h"
#include "Tessaly/Life/LifeSnapshot.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class DailyRitualStore;
class LifeGoalStore;
class LifeReaders;
namespace ts {
class Preferences;
}

class TessalyIntelligenceHub : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Runs `work` on the main thread after `delay`; tests pass their own to step time.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;
    static constexpr std::chrono::milliseconds debounceDelay{600};
    static constexpr qint64 staleAfterSeconds = 300;
    inline static const QString widgetDetailsKey = QStringLiteral("privacy.widgetDetails");

    // What a refresh reads and calls beyond the life stores. Unset entries give nothing
    // (no findings, the funnel's defaults) or do nothing.
    struct Services {
        std::function<QList<WorkSignal>()> workSignals;
        // In place of `workSignals`: reads what the work rules look at (on the UI thread)
        // and returns the rules' run over it, made on a worker. Its findings come in later,
        // with a `refreshed()` of their own when they differ from the last.
        std::function<std::function<QList<WorkSignal>()>()> workSignalsOnWorker;
        std::function<QList<WorkSignal>()> connectionSignals;
        std::function<CareerAnalytics(const QDateTime& now)> careerAnalytics;
        std::function<QList<CareerAction>(const CareerAnalytics&, const QDateTime& now)> careerActions;
        std::function<void(const QDateTime& now)> writeGlanceSnapshot;
        std::function<void()> refreshChiefOfStaff;
        std::function<void()> refreshSearchIndex;
        // Where the life widget's snapshot goes; lifeWidgetSnapshotURL() when unset.
        std::function<std::optional<QString>()> lifeWidgetPath;
        // Writes the widget file; sealed with the standard file protection when unset.
        std::function<bool(const QString& path, const QByteArray& bytes)> writeFile;
        // Runs the widget file's write (and the widgets' reload after it) off the UI thread,
        // in order; on the caller's thread when unset.
        std::function<void(std::function<void()>)> runWrite;
    };

    static TessalyIntelligenceHub& shared();
    TessalyIntelligenceHub(LifeGoalStore& goals, DailyRitualStore& journal, LifeReaders& readers,
                           ts::Preferences& preferences, Clock clock = {}, Scheduler scheduler = {},
                           QObject* parent = nullptr);

    void setServices(Services services) { m_services = std::move(services); }
    // Refreshes 600 ms after the last `signal` of `store` (and of every other watched store).
    void watch(QObject* store, const char* signal);
    // The connection findings changed; an equal list is no change.
    void connectionSignalsChanged();

    // Rebuilds everything when forced or stale.
    void refresh(bool force);
    void refreshIfStale();
    // No refresh yet, or the last one more than 300 seconds ago.
    bool isStale() const;

    const QList<WorkSignal>& workSignals() const { return m_workSignals; }
    const QList<WorkSignal>& lifeSignals() const { return m_lifeSignals; }
    const LifeSnapshot& lifeSnapshot() const { return m_lifeSnapshot; }
    const QList<LifeCorrelation>& lifeCorrelations() const { return m_lifeCorrelations; }
    const CareerAnalytics& careerAnalytics() const { return m_careerAnalytics; }
    const QList<CareerAction>& careerActions() const { return m_careerActions; }
    const LifeTodayState& lifeToday() const { return m_lifeToday; }
    std::optional<QDateTime> lastUpdated() const { return m_lastUpdated; }

    // At most eight items of the today and life tabs, ranked across areas.
    QList<AttentionItem> attentionItems() const;
    // The lines AI prompts put in front of the user's question.
    QString assistantContext() const;
    // Writes the life widget's snapshot when it changed, and reloads the widget.
    void writeLifeWidget();

Q_SIGNALS:
    void refreshed();

private Q_SLOTS:
    void scheduleRefresh();

private:
    void rebuild();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    QList<WorkSignal> connectionSignals() const;

    LifeGoalStore& m_goals;
    DailyRitualStore& m_journal;
    LifeReaders& m_readers;
    ts::Preferences& m_preferences;
    Clock m_clock;
    Scheduler m_scheduler;
    Services m_services;

    quint64 m_changeGeneration = 0;
    quint64 m_workGeneration = 0;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    QList<WorkSignal> m_lastConnectionSignals;

    QList<WorkSignal> m_workSignals;
    QList<WorkSignal> m_lifeSignals;
    LifeSnapshot m_lifeSnapshot;
    QList<LifeCorrelation> m_lifeCorrelations;
    CareerAnalytics m_careerAnalytics;
    QList<CareerAction> m_careerActions;
    LifeTodayState m_lifeToday;
    std::optional<QDateTime> m_lastUpdated;
    std::optional<LifeWidgetSnapshot> m_lastWidgetSnapshot;
};
