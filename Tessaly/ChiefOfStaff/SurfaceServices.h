#pragma once
// The chief of staff's system surfaces: the one focus session, and the planning, focus
// and widget intents with the application's widget-intent handler.
#include "System/Intents/Intents.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

class ChiefOfStaff;
class SecretaryManager;
class SecureStore;
namespace ts {
class FileProtection;
}

// The one focus session, in memory only: what the user works on and until when. It
// runs no timer and does not end by itself.
class FocusSessionManager : public QObject {
    Q_OBJECT
public:
    struct Session {
        QString title;
        QDateTime endsAt;
        bool operator==(const Session&) const = default;
    };
    using Clock = std::function<QDateTime()>;

    static FocusSessionManager& shared();
    explicit FocusSessionManager(Clock clock = {}, QObject* parent = nullptr);

    const std::optional<Session>& current() const { return m_current; }
    // Replaces any session (observers see no session in between); the minutes are not
    // clamped: callers bound them.
    void start(const QString& title, qint64 minutes);
    void end();

Q_SIGNALS:
    void currentChanged();

private:
    void setCurrent(std::optional<Session> session);

    Clock m_clock;
    std::optional<Session> m_current;
};

// ---- widget intents --------------------------------------------------------------

struct WidgetIntentAction {
    enum class Kind { logWater, completeHabit, endFocus };
    Kind kind = Kind::logWater;
    QString habitID;  // completeHabit: the habit's identifier text
};

using WidgetIntentHandler = std::function<QCoro::Task<>(WidgetIntentAction)>;
// Empty until the launch sequence installs handleWidgetIntentAction.
const WidgetIntentHandler& widgetIntentHandler();
void setWidgetIntentHandler(WidgetIntentHandler handler);

// What the handler needs of the wellness, habit and hub stores. A store that is not
// part of this build leaves its calls empty; the intents that need it then fail.
struct WidgetIntentServices {
    std::function<void(int glasses)> logWater;
    // The identifiers of the habits that are not archived, in the tracker's order.
    std::function<QList<QUuid>()> activeHabits;
    std::function<bool(const QUuid& habit, const QDateTime& day)> isHabitCompleted;
    std::function<void(const QUuid& habit, const QDateTime& day)> toggleHabitCompletion;
    // The intelligence hub's forced refresh (rewrites the widget snapshots).
    std::function<void()> refreshHub;
    // Finishes once the protected store's changes are on disk.
    std::function<QFuture<void>()> written;
};
WidgetIntentServices& widgetIntentServices();

// Logs a glass of water, completes a habit for today (never takes one back) or ends the
// focus session, then refreshes the hub and answers once the changes are on disk.
QCoro::Task<> handleWidgetIntentAction(WidgetIntentAction action);

// ---- planning intents ------------------------------------------------------------

// The brief, then " Plan: " and the first five blocks that are not breaks.
QString planMyDaySummary(const ChiefOfStaff& chief);

// The stores the intents work on (the shared ones by default).
struct PlanningIntentTargets {
    std::function<ChiefOfStaff&()> chief;
    std::function<FocusSessionManager&()> focus;
};

// Plan My Day, Approve My Suggestions, Start Focus Session, Remember Something and the
// three widget intents.
void registerPlanningIntents(ts::intents::Registry& registry, PlanningIntentTargets targets = {});

// What a call that changes data waits for, so that the save check hears its fate: the
// data key still loading (whether a change can be sealed), and the secretary's and the
// chief of staff's reads still in flight (their changes are kept back until the read is in).
// Then every change made to `store` so far is on disk (or refused): run again after the
// intent, this is what makes its answer wait for its write.
QCoro::Task<> settleBeforeChanges(ts::FileProtection& protection, SecretaryManager& secretary, ChiefOfStaff& chief,
                                  SecureStore& store);
