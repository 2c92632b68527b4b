/*
 * Carries out what widgets and spoken or typed commands ask of the app, and reports each outcome
 * as an intent result. Planning commands call the chief of staff or the focus manager directly,
 * while widget actions are first checked against the available services and then passed to an
 * installed handler. That handler and its services sit in process-wide slots that have to be
 * filled at startup for those actions to take effect. A separate wait lets background reads and
 * pending writes finish before changes begin.
 */
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Formatters.h"
#include "System/Keychain/Keychain.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

using ts::intents::Arguments;
using ts::intents::Definition;
using ts::intents::Parameter;
using ts::intents::Result;

// ---- focus session ---------------------------------------------------------------

FocusSessionManager& FocusSessionManager::shared() {
    // Never deleted, so its QObject destructor does not run during static destruction at exit.
    static FocusSessionManager* instance = new FocusSessionManager;
    return *instance;
}

FocusSessionManager::FocusSessionManager(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

// The value is stored before the signal goes out, so a slot that reads the session sees the new
// state.
void FocusSessionManager::setCurrent(std::optional<Session> session) {
    m_current = std::move(session);
    Q_EMIT currentChanged();
}

void FocusSessionManager::start(const QString& title, qint64 minutes) {
    // Clearing first makes listeners see the old session end before the new one begins; a start
    // therefore emits currentChanged twice.
    setCurrent(std::nullopt);
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    // The session stores its end, not its length: 45 minutes add 2,700,000 ms to now. The range is
    // not checked here, so 0 gives a session that ends at the moment it starts.
    setCurrent(Session{title, now.addMSecs(qint64(double(minutes) * 60.0 * 1000.0))});
}

// Emits currentChanged even when no session was running.
void FocusSessionManager::end() { setCurrent(std::nullopt); }

// ---- widget intents --------------------------------------------------------------

namespace {

// A function-local static is built on first use, so the slot can be filled from other static
// initialisers whatever their order. It holds an empty handler until then.
WidgetIntentHandler& handlerSlot() {
    static WidgetIntentHandler handler;
    return handler;
}

}  // namespace

const WidgetIntentHandler& widgetIntentHandler() { return handlerSlot(); }
void setWidgetIntentHandler(WidgetIntentHandler handler) { handlerSlot() = std::move(handler); }

// One shared, mutable instance: callers fill its members in place, and readers here test a member
// before relying on it.
WidgetIntentServices& widgetIntentServices() {
    static WidgetIntentServices services;
    return services;
}

// The action is taken by value so that it lives in the coroutine frame across the wait at the end.
QCoro::Task<> handleWidgetIntentAction(WidgetIntentAction action) {
    const WidgetIntentServices& services = widgetIntentServices();
    // Read once, so the completion test and the toggle below refer to the same moment and cannot
    // fall on different days.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    switch (action.kind) {
    case WidgetIntentAction::Kind::logWater:
        if (services.logWater) services.logWater(1);
        break;
    case WidgetIntentAction::Kind::endFocus: FocusSessionManager::shared().end(); break;
    case WidgetIntentAction::Kind::completeHabit:
        // All three functions are needed; with one missing the habit is left alone.
        if (services.activeHabits && services.isHabitCompleted && services.toggleHabitCompletion) {
            for (const QUuid& habit : services.activeHabits()) {
                // Whole, case-sensitive texts: a lower-case identifier matches nothing.
                if (habit.toString(QUuid::WithoutBraces).toUpper() != action.habitID) continue;
                // The service only toggles, so a habit already completed must be skipped:
                // repeating the action would otherwise undo it.
                if (!services.isHabitCompleted(habit, now)) services.toggleHabitCompletion(habit, now);
                break;
            }
        }
        break;
    }
    // Comes after the change so that the hub can pick it up, and runs for every kind, even when
    // nothing was changed.
    if (services.refreshHub) services.refreshHub();
    // The task ends only when this future does, so whoever awaits the action continues after the
    // write has finished.
    if (services.written) {
        QFuture<void> written = services.written();
        co_await written;
    }
}

// ---- planning intents ------------------------------------------------------------

QString planMyDaySummary(const ChiefOfStaff& chief) {
    // Breaks are skipped before the count, so the limit of five applies to the other blocks: two
    // breaks among seven blocks still leave five entries.
    QStringList blocks;
    for (const PlanBlock& block : chief.todayPlan().blocks) {
        if (block.kind == PlanBlock::Kind::breakTime) continue;
        blocks.append(ts::Formatters::time(block.start, ts::TimeStyle::Short) + u' ' + block.title);
        if (blocks.size() == 5) break;
    }
    // With no blocks left the brief stands alone, without an empty "Plan:" part.
    QString summary = chief.brief();
    if (!blocks.isEmpty()) summary += QStringLiteral(" Plan: ") + blocks.join(QStringLiteral("; ")) + u'.';
    return summary;
}

namespace {

// Both limits are handed to the parameter definitions; the intent bodies do not measure the text
// again.
constexpr qsizetype kMaximumTitleLength = 200;
constexpr qsizetype kMaximumFactLength = 1000;

// The handler is copied into a local, so replacing the installed one while this coroutine is
// suspended does not destroy the function still running.
QCoro::Task<Result> runWidgetIntent(WidgetIntentAction action) {
    // Without the installed handler a widget intent does nothing.
    if (const WidgetIntentHandler handler = widgetIntentHandler()) co_await handler(std::move(action));
    co_return Result::done();
}

// A widget action whose store this build lacks fails instead of doing nothing.
std::optional<Result> missingStore(WidgetIntentAction::Kind kind) {
    const WidgetIntentServices& services = widgetIntentServices();
    if (kind == WidgetIntentAction::Kind::logWater && !services.logWater)
        return Result::failed(QStringLiteral("water logging is not part of this build of Tessaly"));
    // Must test the same three functions as handleWidgetIntentAction, or a habit action could be
    // reported as done after being skipped there.
    if (kind == WidgetIntentAction::Kind::completeHabit &&
        !(services.activeHabits && services.isHabitCompleted && services.toggleHabitCompletion))
        return Result::failed(QStringLiteral("habits are not part of this build of Tessaly"));
    // Ending a focus session needs no service, so it always passes.
    return std::nullopt;
}

// A habit identifier that names no active habit (an archived or removed habit, another
// letter case) is refused: the call would change nothing.
std::optional<Result> unknownHabit(const WidgetIntentAction& action) {
    if (action.kind != WidgetIntentAction::Kind::completeHabit) return std::nullopt;
    // Calls activeHabits without testing it, which relies on missingStore having run first. The
    // comparison has to stay the same as in handleWidgetIntentAction, so that an identifier
    // accepted here is also found there.
    for (const QUuid& habit : widgetIntentServices().activeHabits())
        if (habit.toString(QUuid::WithoutBraces).toUpper() == action.habitID) return std::nullopt;
    return Result::invalid(QStringLiteral("there is no active habit with the identifier %1").arg(action.habitID));
}

// The order matters: calling an empty std::function throws, so the service check comes before the
// habit lookup. The handler is reached only when both find nothing to object to.
QCoro::Task<Result> widgetIntent(WidgetIntentAction action) {
    if (auto missing = missingStore(action.kind)) co_return *missing;
    if (auto unknown = unknownHabit(action)) co_return *unknown;
    co_return co_await runWidgetIntent(std::move(action));
}

}  // namespace

void registerPlanningIntents(ts::intents::Registry& registry, PlanningIntentTargets targets) {
    // An empty target falls back to the shared instance. The function is stored, not its result,
    // so the object is looked up at each run and not at registration.
    if (!targets.chief) targets.chief = []() -> ChiefOfStaff& { return ChiefOfStaff::shared(); };
    if (!targets.focus) targets.focus = []() -> FocusSessionManager& { return FocusSessionManager::shared(); };
    const auto chiefOf = targets.chief;
    const auto focusOf = targets.focus;
    // The lambdas that return a task with co_return keep their captures in the closure, not in the
    // coroutine frame. They read them without suspending first; a co_await placed before such a
    // read would need the closure to outlive the wait.
    registry.add(Definition{QStringLiteral("plan-my-day"),
                            QStringLiteral("Plan My Day"),
                            {QStringLiteral("Plan my day in Tessaly"), QStringLiteral("What's my plan in Tessaly")},
                            {}},
                 [chiefOf](Arguments) -> QCoro::Task<Result> {
                     ChiefOfStaff& chief = chiefOf();
                     // Has to precede the summary, which reads the plan and the brief as they
                     // stand.
                     chief.refresh(QDateTime::currentDateTimeUtc());
                     co_return Result::done(planMyDaySummary(chief));
                 });
    registry.add(
        Definition{QStringLiteral("approve-suggestions"), QStringLiteral("Approve My Suggestions"), {}, {}},
        [chiefOf](Arguments) -> QCoro::Task<Result> {
            const int n = chiefOf().approveAll();
            if (n == 0) co_return Result::done(QStringLiteral("Nothing to approve right now."));
            // 1 gives "Added 1 item to Tessaly.", 3 gives "Added 3 items to Tessaly."
            co_return Result::done(
                QStringLiteral("Added %1 item%2 to Tessaly.").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
        });
    registry.add(
        Definition{QStringLiteral("start-focus"),
                   QStringLiteral("Start Focus Session"),
                   {QStringLiteral("Start focus in Tessaly"), QStringLiteral("Start a focus session in Tessaly")},
                   {Parameter::integer(QStringLiteral("minutes"), QStringLiteral("Minutes"), 45, 5, 180),
                    Parameter::text(QStringLiteral("title"), QStringLiteral("What are you working on?"),
                                    QStringLiteral("Focus"), kMaximumTitleLength)}},
        [focusOf](Arguments arguments) -> QCoro::Task<Result> {
            const qint64 minutes = arguments.value(QStringLiteral("minutes")).toLongLong();
            // Replaces a session that is still running.
            focusOf().start(arguments.value(QStringLiteral("title")).toString(), minutes);
            co_return Result::done(QStringLiteral("Focus timer set for %1 minutes.").arg(minutes));
        });
    registry.add(Definition{QStringLiteral("remember"),
                            QStringLiteral("Remember Something"),
                            {},
                            {Parameter::text(QStringLiteral("fact"), QStringLiteral("What should Tessaly remember?"),
                                             std::nullopt, kMaximumFactLength)}},
                 [chiefOf](Arguments arguments) -> QCoro::Task<Result> {
                     const QString fact = arguments.value(QStringLiteral("fact")).toString();
                     // Nothing to remember is a mistake of the call, not something done.
                     if (fact.trimmed().isEmpty())
                         co_return Result::invalid(QStringLiteral("fact is empty: say what Tessaly should remember"));
                     // The text is passed on as given; trimming served only the emptiness test.
                     chiefOf().addMemory(fact, MemoryFact::Kind::other);
                     co_return Result::done(QStringLiteral("Got it. I'll remember that."));
                 });
    registry.add(Definition{QStringLiteral("log-glass"), QStringLiteral("Log a Glass of Water"), {}, {}},
                 [](Arguments) {
                     // Not a coroutine itself: it returns the task of widgetIntent, which owns the
                     // action by value, so nothing refers back to this lambda.
                     return widgetIntent({WidgetIntentAction::Kind::logWater, {}});
                 });
    registry.add(Definition{QStringLiteral("complete-habit"),
                            QStringLiteral("Complete Habit"),
                            {},
                            {Parameter::uuid(QStringLiteral("habitID"), QStringLiteral("Habit ID"))}},
                 [](Arguments arguments) {
                     // The identifier is passed on unchanged; unknownHabit compares it with the
                     // upper-case form without braces.
                     return widgetIntent({WidgetIntentAction::Kind::completeHabit,
                                          arguments.value(QStringLiteral("habitID")).toString()});
                 });
    registry.add(Definition{QStringLiteral("end-focus"), QStringLiteral("End Focus Session"), {}, {}}, [](Arguments) {
        // Reports done even when no session is running.
        return widgetIntent({WidgetIntentAction::Kind::endFocus, {}});
    });
}

namespace {

// Until `store` has no background read in flight.
template <typename Store>
QCoro::Task<> untilRead(Store& store) {
    while (store.isLoading()) co_await qCoro(&store, &Store::loadingChanged);
}

}  // namespace

// Waits in dependency order: the key, then the reads, then the writes. The parameters are
// references held across suspensions, so the caller must keep all four objects alive until the
// task ends.
QCoro::Task<> settleBeforeChanges(ts::FileProtection& protection, SecretaryManager& secretary, ChiefOfStaff& chief,
                                  SecureStore& store) {
    if (protection.knownProblem() == ts::KeyProblem::loading) {
        // The keychain thread takes its work in turn: this runs once the load has ended.
        QFuture<void> loaded = ts::KeychainThread::run([] {});
        co_await loaded;
    }
    // The loading flag is tested again after each loadingChanged, so a signal that announces
    // another read does not end the wait. A store that is not loading is passed without
    // suspending.
    co_await untilRead(secretary);
    co_await untilRead(chief);
    // Every other store's read too: a change made while one is out is written only once it
    // is in.
    co_await BackgroundLoad::untilAllRead();
    // Asked for only now, because changes held back during a read are written after it; a future
    // taken earlier might not cover them.
    QFuture<void> written = store.written();
    co_await written;
}

#include "moc_SurfaceServices.cpp"
