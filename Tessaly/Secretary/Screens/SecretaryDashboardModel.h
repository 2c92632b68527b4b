#pragma once
// The Today dashboard's state and its work on each appearance, apart from its widgets.
// An appearance runs, in order: the secretary's daily briefing; today's device calendar
// events, read only while full access is held (the dashboard never asks for access);
// the intelligence hub's refresh when stale; and the AI briefing, which a one-entry
// cache answers without a request while the day's context is unchanged. Disappearing
// cancels the running appearance; what it had already set stays.
#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/Cancellation.h"
#include "Tessaly/Secretary/DashboardSources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class CalendarManager;
class SecretaryManager;

class SecretaryDashboardModel : public QObject {
    Q_OBJECT
public:
    using DayContext = std::function<QCoro::Task<QString>()>;

    // The shared stores and sources.
    explicit SecretaryDashboardModel(QObject* parent = nullptr);
    SecretaryDashboardModel(SecretaryManager& secretary, CalendarManager& calendar, DashboardSources& sources,
                            QObject* parent = nullptr);
    ~SecretaryDashboardModel() override;

    SecretaryManager& secretary() const { return m_secretary; }
    DashboardSources& sources() const { return m_sources; }
    // The day context of the AI briefing (dayContextText without the device calendar).
    void setDayContext(DayContext dayContext) { m_dayContext = std::move(dayContext); }

    const std::optional<QString>& aiBriefing() const { return m_aiBriefing; }
    // The action bar's delete: hides the AI text (the cache keeps it).
    void deleteAIBriefing();
    const QList<ts::calendar::Event>& calendarEvents() const { return m_calendarEvents; }

    // The statistics strip.
    int overdueCount() const;
    int dueChores() const;
    int renewals() const;
    std::optional<int> lifeScore() const;

    // The attention card: ids already turned into a task, and the turning.
    const QSet<QString>& addedAttention() const { return m_addedAttention; }
    void addSuggestedTask(const DashboardAttentionItem& item);

    // Starts the appearance's work (cancelling one still running), and cancels it.
    void appear();
    void disappear();
    // An appearance is on its way (it starts after the window's first frame): loading until it ends.
    void willAppear() { m_appearing = true; }
    bool isLoading() const { return m_running.has_value() || m_appearing; }
    // The whole appearance, awaited (tests).
    QCoro::Task<void> runAppearance(ts::CancellationToken cancel = {});
    // While held, an appearance stops before the AI briefing, still loading, and goes on
    // once released (the view holds it until its cards show the day, so that they paint
    // before the briefing's context is gathered).
    void holdAIBriefing() { m_aiBriefingHeld = true; }
    void releaseAIBriefing();

Q_SIGNALS:
    void aiBriefingChanged();
    void calendarEventsChanged();
    void addedAttentionChanged();
    void appearanceFinished();

private:
    static QCoro::Task<void> appearance(QPointer<SecretaryDashboardModel> self, ts::CancellationToken cancel);
    // The appearance up to the AI briefing.
    static QCoro::Task<void> dayAppearance(QPointer<SecretaryDashboardModel> self, ts::CancellationToken cancel);
    static QCoro::Task<void> loadAIBriefing(QPointer<SecretaryDashboardModel> self, ts::CancellationToken cancel);
    void setAIBriefing(std::optional<QString> text);

    bool m_appearing = false;
    bool m_aiBriefingHeld = false;
    std::function<void()> m_heldAIBriefing;  // the held appearance's rest
    SecretaryManager& m_secretary;
    CalendarManager& m_calendar;
    DashboardSources& m_sources;
    DayContext m_dayContext;
    std::optional<QString> m_aiBriefing;
    QList<ts::calendar::Event> m_calendarEvents;
    QSet<QString> m_addedAttention;
    std::optional<ts::CancellationSource> m_running;
};
